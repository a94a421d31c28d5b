/*
 * Turns an offset and a rotation into a world matrix and carries neighbouring placements along
 * when one is moved or turned. Geometry and the slot come from owner, which the shape's
 * constructor must set; several methods treat a null owner as one at the origin without a slot.
 * Moves and lock changes end in Update, which sets the single shared axes node according to the
 * global tool switches. A fixed matrix overrides position and rotation in GetWorldMatrix but is
 * neither saved nor recorded in the undo history.
 */
#include "world/model/portal_positionable.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_file.h"

#include <cmath>
#include <cstring>

namespace tarvik {

namespace {

Matrix4 Translation(const Vec3& v)
{
    Matrix4 m;
    m.SetTranslation(v);
    return m;
}

bool IsFinite(const Matrix4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// Every positionable item of every slot below slot, each child's items before
// its own children.
template <typename Action> void ForEachPlacementBelow(const EngineSlot* slot, Action& action, int depth = 0)
{
    // The depth limit ends the recursion even if the slots were linked in a circle.
    if (!slot || depth > 4096)
        return;
    // The starting slot's own items are not visited. Items that are not shapes, and shapes without
    // a placement, come out as null and are skipped.
    for (EngineSlot* child : slot->GetChildren()) {
        for (EngineItem* item : child->GetItems())
            if (PortalPositionable* p = PlacementOf(dynamic_cast<PortalShape*>(item)))
                action(*p);
        ForEachPlacementBelow(child, action, depth + 1);
    }
}

template <typename Action> void ForEachPlacementInSlot(const EngineSlot* slot, Action& action)
{
    if (!slot)
        return;
    for (EngineItem* item : slot->GetItems())
        if (PortalPositionable* p = PlacementOf(dynamic_cast<PortalShape*>(item)))
            action(*p);
}

// Counts all items of the slot, not only those with a placement.
int PositionableCount(const EngineSlot* slot)
{
    return slot ? static_cast<int>(slot->GetItems().size()) : 0;
}

std::unique_ptr<SceneNodeCoordSystem> placementAxesNode;

} // namespace

// A cast across to a sibling base: it succeeds only if the actual object derives from both
// classes. Null gives null.
PortalPositionable* PlacementOf(PortalShape* shape)
{
    return dynamic_cast<PortalPositionable*>(shape);
}

const PortalPositionable* PlacementOf(const PortalShape* shape)
{
    return dynamic_cast<const PortalPositionable*>(shape);
}

PortalPositionable::~PortalPositionable() = default;

// The result lives in this placement and the next call overwrites it, so copy it to keep it.
// Factors apply from left to right: with c (10,0,0) and position (5,0,0), the point c goes to the
// origin, is unmoved by the rotation, returns to 10 and ends at 15.
const Matrix4& PortalPositionable::GetWorldMatrix() const
{
    if (fixedWorldMatrix) {
        worldResult = *fixedWorldMatrix;
        return worldResult;
    }
    const Vec3 c = owner ? owner->GetReferencePoint() : Vec3();
    worldResult = Translation(c.Negated()) * rotation * Translation(c) * Translation(position);
    return worldResult;
}

// Built on the centre, not the reference point, and blind to a fixed matrix.
Vec3 PortalPositionable::GetWorldPosition() const
{
    return (owner ? owner->GetCenter() : Vec3()).Add(position);
}

void PortalPositionable::LockPosition()
{
    // Set before Update, which places the axes only for a locked shape unless they are forced.
    positionLocked = true;
    Update();
}

void PortalPositionable::UnlockPosition()
{
    positionLocked = false;
    Update();
}

void PortalPositionable::MoveTo(const Vec3& target, bool moveChildren)
{
    if (!target.IsFinite())
        return;
    // r is the new offset and d the step the others take. With centre (10,0,0), position (5,0,0)
    // and target (20,0,0), r is (10,0,0) and d is (5,0,0). Finite operands can still overflow when
    // subtracted, hence the checks after each step.
    Vec3 r = target.Subtract(owner ? owner->GetCenter() : Vec3());
    if (!r.IsFinite())
        r = Vec3();
    if (!position.IsFinite())
        position = Vec3();
    Vec3 d = r.Subtract(position);
    if (!d.IsFinite())
        d = Vec3();
    EngineSlot* slot = owner ? owner->GetSlot() : nullptr;
    auto shift = [&d](PortalPositionable& p) { p.position = p.position.Add(d); };
    // This placement is itself one of the slot's items, so the loop moves it too. Slots below are
    // not carried along here, whatever moveChildren says.
    if (PositionableCount(slot) > 1 && ApplyOnMainAndSubImages) {
        ForEachPlacementInSlot(slot, shift);
        Update();
        return;
    }
    if (moveChildren)
        ForEachPlacementBelow(slot, shift);
    position = r;
    Update();
}

void PortalPositionable::Rotate(const Matrix4& r)
{
    EngineSlot* slot = owner ? owner->GetSlot() : nullptr;
    // Taken before anything turns, because turning changes position and each placement must use
    // the same pivot.
    const Vec3 q = GetWorldPosition();
    if (!q.IsFinite() || !IsFinite(r))
        return;
    // Turns a placement's reference point about q and adds r to its own rotation. For a half turn
    // about y with c at the origin, q (4,0,0) and position (10,0,0): 10 - 4 = 6 becomes -6, and
    // adding 4 gives -2.
    auto turn = [&q, &r](PortalPositionable& p) {
        const Vec3 c = p.owner ? p.owner->GetReferencePoint() : Vec3();
        const Matrix4 m = Translation(c.Subtract(q)) * r * Translation(q.Subtract(c));
        p.rotation = p.rotation * r;
        p.position = TransformCoord(p.position, m);
    };
    if (PositionableCount(slot) > 1 && ApplyOnMainAndSubImages) {
        ForEachPlacementInSlot(slot, turn);
        return;
    }
    // Only the rotation changes here, so the shape turns in place about its reference point while
    // the placements below swing round q.
    rotation = rotation * r;
    ForEachPlacementBelow(slot, turn);
}

void PortalPositionable::MoveReferencePointTo(const Vec3& target)
{
    if (!owner)
        return;
    // Adds just the missing distance: from (3,0,0) to (5,0,0) the position grows by 2 in x. Other
    // placements stay where they are.
    position = position.Add(target.Subtract(owner->GetWorldReferencePoint()));
}

void PortalPositionable::Update()
{
    SceneNodeCoordSystem* axes = g_PlacementAxes;
    if (!axes || !owner)
        return;
    auto atPosition = [this, axes] {
        Matrix4 m;
        m.SetScaling(20000.0f);
        // Lifts the axes by a hundredth of the floor-to-ceiling height, so 3 for a height of 300.
        const Vec3 lift = owner->GetCeilingPoint(false).Subtract(owner->GetFloorPoint(false)).Scaled(0.01f);
        const Vec3 t = GetWorldPosition().Add(lift);
        m.m[3][0] = t.x;
        m.m[3][1] = t.y;
        m.m[3][2] = t.z;
        axes->matrix = m;
        axes->hidden = false;
    };
    if (g_PlacementMode == 0 && positionLocked && g_PlacementAxesShown)
        atPosition();
    if (g_PlacementMode == 3 && positionLocked && g_PlacementAxesShown) {
        auto* polygonal = dynamic_cast<PolygonalPortalShape*>(owner);
        if (!polygonal)
            return;
        const Matrix4 w = GetWorldMatrix();
        const auto& rings = polygonal->polygons;
        // Stays at the shape's own origin if the chosen ring or vertex does not exist.
        Vec3 corner;
        if (g_ResizeCornerSwitch == 0) {
            if (rings.size() > 1 && !rings[1].vertices.empty())
                corner = rings[1].vertices[0].position;
        } else if (!rings.empty() && rings[0].vertices.size() > 1) {
            corner = rings[0].vertices[1].position;
        }
        const Vec3 o = TransformCoord(corner, w);
        // The axes are directions, so only the rotation part may act on them; the translation is
        // already in o.
        const Matrix4 turn = w.RotationPart();
        const Vec3 x = TransformCoord(Vec3(20000.0f, 0.0f, 0.0f), turn);
        const Vec3 y = TransformCoord(Vec3(0.0f, 20000.0f, 0.0f), turn);
        Matrix4 m;
        m.FromAxes(o, x, y, x.Cross(y).Normalized());
        axes->matrix = m;
        axes->hidden = false;
    }
    if (g_PlacementMode == 2 && positionLocked && g_PlacementAxesShown) {
        Matrix4 m;
        // Scales by the diameter: a radius of 50 gives 100.
        m.SetScaling(2.0f * owner->GetRadius());
        const Vec3 t = GetWorldPosition();
        m.m[3][0] = t.x;
        m.m[3][1] = t.y;
        m.m[3][2] = t.z;
        axes->matrix = m;
        axes->hidden = false;
    }
    // Comes last, so forcing overrides what a mode has set above.
    if (g_PlacementAxesForced)
        atPosition();
}

// position and rotation stay untouched underneath and take effect again once the fixed matrix is
// cleared.
void PortalPositionable::SetFixedWorldMatrix(const Matrix4& m)
{
    if (!fixedWorldMatrix)
        fixedWorldMatrix = std::make_unique<Matrix4>();
    *fixedWorldMatrix = m;
}

void PortalPositionable::BakeFixedWorldMatrix(const Matrix4& r, const Vec3& p)
{
    if (!fixedWorldMatrix)
        return;
    rotation = r;
    position = p;
    ClearFixedWorldMatrix();
}

bool PortalPositionable::HasSameUpDirection(const PortalPositionable* other) const
{
    if (!other)
        return false;
    const Vec3 mine = TransformCoord(Vec3(0.0f, 1.0f, 0.0f), GetWorldMatrix().RotationPart());
    const Vec3 theirs = TransformCoord(Vec3(0.0f, 1.0f, 0.0f), other->GetWorldMatrix().RotationPart());
    // For rotations without scale the dot product is the cosine of the tilt: 5 degrees gives 0.996
    // and passes, 10 degrees gives 0.985 and fails.
    return mine.Dot(theirs) > 0.99f;
}

bool PortalPositionable::IsCurrent(const PlacementRecord& record) const
{
    if (std::fabs(record.position.x - position.x) > 1e-8f || std::fabs(record.position.y - position.y) > 1e-8f ||
        std::fabs(record.position.z - position.z) > 1e-8f)
        return false;
    // The position has a tolerance but the rotation must match bit for bit, so even 0 and -0
    // differ.
    return std::memcmp(record.rotation.m, rotation.m, sizeof rotation.m) == 0;
}

void PortalPositionable::PushHistory()
{
    if (!history.empty() && IsCurrent(history.back()))
        return;
    history.push_back({position, rotation});
}

void PortalPositionable::UndoPlacement()
{
    // Records equal to the present placement would undo nothing, so they are dropped first. With
    // history A, B and the shape at B, B is discarded, A restored and the history left empty.
    while (!history.empty() && IsCurrent(history.back()))
        history.pop_back();
    if (history.empty())
        return;
    position = history.back().position;
    rotation = history.back().rotation;
    history.pop_back();
    if (owner)
        owner->SetNodeTransforms(false);
}

void PortalPositionable::CopyFrom(const PortalShape& other)
{
    const PortalPositionable* source = PlacementOf(&other);
    if (!source)
        return;
    position = source->position;
    rotation = source->rotation;
    variant = source->variant;
    // With nodes, the offset is measured afresh: a centre at (130,0,0) in an area centred at
    // (100,0,0) gives (30,0,0). Without them the stored offset is taken over.
    if (other.GetNodes()) {
        const Vec3 centre = other.GetWorldCenter();
        PortalShape* area = other.GetParentShape();
        processAreaOffset = area ? centre.Subtract(area->GetWorldCenter()) : centre;
    } else {
        processAreaOffset = source->processAreaOffset;
    }
    // Cleared first, so an earlier fixed matrix does not outlive a copy from a source that has
    // none. owner, the lock and the history are left as they are.
    ClearFixedWorldMatrix();
    if (source->fixedWorldMatrix)
        SetFixedWorldMatrix(*source->fixedWorldMatrix);
}

void PortalPositionable::Write(Archive& archive) const
{
    position.Save(archive);
    archive.WriteLong(positionLocked ? 1 : 0);
    archive.WriteLong(variant);
    rotation.Save(archive);
    processAreaOffset.Save(archive);
}

bool PortalPositionable::Read(Archive& archive, float version)
{
    position.Load(archive);
    if (VersionBelow(version, 2.095)) {
        // The values are not used, but reading them keeps the archive in step for the fields that
        // follow.
        Matrix4 dropped;
        dropped.Load(archive);
        dropped.Load(archive);
    }
    positionLocked = archive.ReadLong() == 1;
    variant = archive.ReadLong();
    rotation.Load(archive);
    if (VersionAtLeast(version, 1.792))
        processAreaOffset.Load(archive);
    return archive.Good();
}

namespace {

bool ReadBlockMatrix(Archive& archive, Matrix4& out)
{
    uint8_t bytes[64];
    const bool ok = ReadBlockBytes(archive, bytes, sizeof bytes);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* b = bytes + 4 * i;
        // Assembling the bits by shifts gives the same value on any byte order: bytes 00 00 80 3F
        // make 0x3F800000, which is 1.0. Value 14 lands in row 3, column 2.
        const uint32_t bits = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        std::memcpy(&out.m[i / 4][i % 4], &bits, sizeof(float));
    }
    return ok;
}

} // namespace

bool PortalPositionable::ReadOldFormat(Archive& archive)
{
    ReadBlockVec3(archive, position);
    Matrix4 dropped;
    ReadBlockMatrix(archive, dropped);
    ReadBlockMatrix(archive, dropped);
    uint8_t locked = 0;
    ReadBlockByte(archive, locked);
    // Any non-zero byte means locked here, whereas Read accepts only 1.
    positionLocked = locked != 0;
    ReadBlockInt32(archive, variant);
    ReadBlockMatrix(archive, rotation);
    return true;
}

void CreatePlacementAxes()
{
    if (placementAxesNode)
        return;
    placementAxesNode = std::make_unique<SceneNodeCoordSystem>(nullptr);
    // Hidden until Update places it.
    placementAxesNode->hidden = true;
    placementAxesNode->hiddenAlt = true;
    g_PlacementAxes = placementAxesNode.get();
}

void DestroyPlacementAxes()
{
    // The shared pointer is cleared before the node is destroyed, so Update finds null rather than
    // a dead node.
    g_PlacementAxes = nullptr;
    placementAxesNode.reset();
}

} // namespace tarvik
