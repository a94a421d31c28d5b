/*
 * Turns a four-cornered footprint into a stairway: its frames, bounding box, mesh, outlines and
 * archive record. ComputeBaseFrame is the root of the geometry: it combines the footprint, the
 * orientation and the parent shape's floor and ceiling, and the box, the flights, the connection,
 * the wall and the cut in the floor above derive from it. The nine surfaces hold pointers into the
 * interior node, so BindSurfaces has to run again after the node or the surfaces are replaced.
 * Because heights come from the parent, an edit travels through RefreshWithParent in a fixed
 * order: parent, stairway, area above.
 */
#include "world/model/portal_stairway.h"

#include "engine/scene/box_fitting.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_data.h"
#include "world/meshgen/stairway.h"
#include "world/model/shape_file.h"

#include <algorithm>

namespace tarvik {

namespace {

// Drops the height, so that a footprint corner contributes its place in plan only.
Vec3 Flat(const Vec3& v)
{
    return {v.x, 0.0f, v.z};
}

// Null for a null item, for an item without a parent and for a parent that is not a shape; callers
// then fall back to default heights.
PortalShape* ParentShapeOf(const EngineItem* item)
{
    return item ? dynamic_cast<PortalShape*>(item->GetParentItem()) : nullptr;
}

} // namespace

// The axes keep their lengths, so the matrix scales as well as turns: an x axis 200 long sends the
// cube's x = 1 to 200 units from the origin.
Matrix4 StairFrame::ToMatrix() const
{
    Matrix4 m;
    m.FromAxes(origin, x, y, z);
    return m;
}

// Both the parent and the shape found above it must be process areas, otherwise the result is null
// and ComputeBaseFrame takes the rise from the ceiling instead.
PolygonalPortalShape* FindProcessAreaAboveParent(const EngineItem* item)
{
    auto* parent = item ? dynamic_cast<PolygonalPortalShape*>(item->GetParentItem()) : nullptr;
    if (!parent || !parent->IsProcessAreaShape())
        return nullptr;
    PolygonalPortalShape* above = parent->FindProcessAreaAbove(parent);
    return above && above->IsProcessAreaShape() ? above : nullptr;
}

// A stairway has an interior mesh node only, and none at all when the shape was made without a
// node record. Its walk data is created here, so it exists from the start.
PortalStairway::PortalStairway(const ShapeContext& context, bool withPlaceholder) : PolygonalPortalShape(context, 0)
{
    GetWalkData() = WalkDataReference(new WalkData());
    owner = this;
    variant = 1;
    outlineInset = 10.0f;
    outlineOutset = 10.0f;
    if (nodes) {
        nodes->interiorNode = std::make_unique<SceneNodeTriMesh>(this);
        // A plain pointer to the node that interiorNode owns; replacing interiorNode means setting
        // this one again too.
        nodes->interiorLightNode = nodes->interiorNode.get();
        SetDepthBias(depthBias);
        // Has to follow the creation of the node, since the bindings are looked up in it.
        BindSurfaces();
    }
    LightParameters light = DefaultShapeLight();
    light.type = LightTypeDirectional;
    light.diffuse = Vec4(0.8f, 0.8f, 0.8f, 1.0f);
    light.specular = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    light.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    light.position = Vec3();
    interiorLights.push_back(light);
    if (withPlaceholder)
        childTypeCodes.push_back(9);
    walkable = true;
    useParentLights = true;
}

// Points each surface at its face group in this shape's own node, for example LeftStairTop (2) at
// group 0. Without a node both pointers become null. The exterior side is always unbound, as no
// exterior mesh is built.
void PortalStairway::BindSurfaces()
{
    SceneNodeTriMesh* node = InteriorMesh();
    for (int32_t s = 0; s < StairwaySurfaceCount; ++s) {
        surfaces[static_cast<size_t>(s)].interior.node = node;
        surfaces[static_cast<size_t>(s)].interior.faceGroup =
            node ? node->GetGroup(static_cast<uint32_t>(StairwayFaceGroup[s])) : nullptr;
        surfaces[static_cast<size_t>(s)].exterior.node = nullptr;
        surfaces[static_cast<size_t>(s)].exterior.faceGroup = nullptr;
    }
}

// Falls back to the first polygon when currentPolygon is out of range, and is null only when there
// are no polygons. The pointer refers into polygons, so don't keep it across a change to that
// container.
const OnePolygon* PortalStairway::Footprint() const
{
    if (polygons.empty())
        return nullptr;
    const OnePolygon* ring = currentPolygon >= 0 && currentPolygon < static_cast<int32_t>(polygons.size())
                                 ? &polygons[static_cast<size_t>(currentPolygon)]
                                 : &polygons.front();
    return ring;
}

bool PortalStairway::HasFootprint() const
{
    const OnePolygon* ring = Footprint();
    return ring && ring->Count() >= 4;
}

// Fits the box to the eight corners of the whole frame, or sets a default box without a footprint.
// While g_ShapeBoxesFromFile is set the present box stays untouched.
void PortalStairway::UpdateBoundingBox()
{
    if (g_ShapeBoxesFromFile)
        return;
    OrientedBox box;
    if (HasFootprint()) {
        StairFrame whole;
        ComputeWholeFrame(*this, whole);
        const Matrix4 m = whole.ToMatrix();
        std::vector<Vec3> corners;
        // The three bits of i pick the corner of the unit cube: i = 5 is binary 101 and gives (1,
        // 0, 1).
        for (int i = 0; i < 8; ++i)
            corners.push_back(TransformCoord(
                Vec3(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1)),
                m));
        FitBoxToPoints(corners, box);
    }
    SetBox(box);
}

// The mean of the first four vertices in plan, raised to midway between floor and ceiling: a
// parent floor at 0 and ceiling at 300 give -2 and 302 here, so 150.
Vec3 PortalStairway::GetCenter() const
{
    if (!HasFootprint())
        return Vec3();
    const OnePolygon& ring = *Footprint();
    Vec3 mean;
    for (int32_t i = 0; i < 4; ++i)
        mean = mean + ring.GetVertex(i).position;
    return mean / 4.0f + (GetFloorPoint(false) + GetCeilingPoint(false)) / 2.0f;
}

// Two units below the parent's floor; GetCeilingPoint goes two above its ceiling. The stairs thus
// reach slightly past the room at both ends, and the rise is 4 more than the room's height.
Vec3 PortalStairway::GetFloorPoint(bool flag) const
{
    if (PortalShape* parent = ParentShapeOf(this))
        return parent->GetFloorPoint(flag) + Vec3(0.0f, -2.0f, 0.0f);
    return Vec3();
}

Vec3 PortalStairway::GetCeilingPoint(bool flag) const
{
    if (PortalShape* parent = ParentShapeOf(this))
        return parent->GetCeilingPoint(flag) + Vec3(0.0f, 2.0f, 0.0f);
    // Without a parent the ceiling stands a default storey above the floor.
    return Vec3(0.0f, DefaultHeight, 0.0f);
}

// Origin at the foot of the stairs, x across, y the full rise, z along the flight. Without a
// footprint the frame stays at its default.
void PortalStairway::ComputeBaseFrame(const PortalStairway& s, StairFrame& f)
{
    f = StairFrame();
    if (!s.HasFootprint())
        return;
    const OnePolygon& ring = *s.Footprint();
    Vec3 p[4];
    for (int32_t i = 0; i < 4; ++i)
        p[i] = ring.GetVertex(i).position;
    // The orientation picks the corner that becomes the origin; x runs to the next vertex and z to
    // the previous one. For 90 the origin is p[2], x is p[3] - p[2] and z is p[1] - p[2]. With any
    // other angle than these four, origin, x and z keep their defaults.
    int start = -1;
    switch (s.orientation) {
    case 0: start = 1; break;
    case 90: start = 2; break;
    case 180: start = 3; break;
    case 270: start = 0; break;
    default: break;
    }
    if (start >= 0) {
        f.origin = p[start];
        f.x = p[(start + 1) % 4] - p[start];
        f.z = p[(start + 3) % 4] - p[start];
    }
    const Vec3 floor = s.GetFloorPoint(false);
    f.origin = Flat(f.origin) + floor;
    f.x = Flat(f.x);
    f.z = Flat(f.z);
    // With a process area above, the stairs climb to its floor, taken through world space into the
    // parent's coordinates because the two shapes have separate matrices. If that floor lies at
    // 320 and the stair floor at -2, the rise is 322. Otherwise the rise runs to this stairway's
    // own ceiling.
    PolygonalPortalShape* above = FindProcessAreaAboveParent(&s);
    auto* parent = ParentShapeOf(&s);
    if (above && parent) {
        const Vec3 inWorld = TransformCoord(above->GetFloorPoint(false), above->GetWorldMatrix());
        const Vec3 inParent = TransformCoord(inWorld, parent->GetWorldMatrix().Inverse());
        f.y = Vec3(0.0f, inParent.y - floor.y, 0.0f);
    } else {
        f.y = s.GetCeilingPoint(false) - floor;
    }
}

// The lower flight: width is the share of the footprint both flights take together, depth the
// share the connection takes. With 0.9 and 0.25 it covers 0 to 0.45 across, 0 to 0.75 along and
// the lower half of the rise.
void PortalStairway::ComputeLeftFlightFrame(const PortalStairway& s, StairFrame& f)
{
    StairFrame b;
    ComputeBaseFrame(s, b);
    f = {b.origin, b.x * (s.width / 2.0f), b.y / 2.0f, b.z * (1.0f - s.depth)};
}

// The upper flight starts at the opposite side on the connection, with x and z reversed, so its
// local z again points uphill. With width 0.9 and depth 0.25 it covers 1 down to 0.55 across and
// climbs from 0.75 back to 0 along, ending above the edge where the left flight began.
void PortalStairway::ComputeRightFlightFrame(const PortalStairway& s, StairFrame& f)
{
    StairFrame b;
    ComputeBaseFrame(s, b);
    f = {b.origin + b.x + b.y / 2.0f + b.z * (1.0f - s.depth), b.x * (-s.width / 2.0f), b.y / 2.0f,
         b.z * (s.depth - 1.0f)};
}

// A slab one step thick whose top lies at half the rise, where the flights meet. Ten steps over a
// rise of 360 make it 36 thick, from 144 to 180. A single step would make it as thick as the whole
// rise, so a tenth of the rise is used then.
void PortalStairway::ComputeConnectionFrame(const PortalStairway& s, StairFrame& f)
{
    StairFrame b;
    ComputeBaseFrame(s, b);
    const int32_t n = std::max(1, s.stepCount);
    const Vec3 t = n > 1 ? b.y / static_cast<float>(n) : b.y * (0.2f * 0.5f);
    f = {b.origin + b.y / 2.0f + b.z * (1.0f - s.depth) - t, b.x, t, b.z * s.depth};
}

void PortalStairway::ComputeWallFrame(const PortalStairway& s, StairFrame& f)
{
    StairFrame b;
    ComputeBaseFrame(s, b);
    f = {b.origin + b.x * (s.width / 2.0f), b.x * (1.0f - s.width), b.y, b.z * (1.0f - s.depth)};
}

// Stores the frames in the order left, right, connection, whole, with the inverse of entry i at i
// + 4. The stored matrices go stale when the footprint, the orientation, width, depth, stepCount
// or the parent's heights change, until this runs again.
void PortalStairway::UpdatePartFrames()
{
    StairFrame whole, left, right, connection;
    ComputeWholeFrame(*this, whole);
    ComputeLeftFlightFrame(*this, left);
    ComputeRightFlightFrame(*this, right);
    ComputeConnectionFrame(*this, connection);
    partFrames[0] = left.ToMatrix();
    partFrames[1] = right.ToMatrix();
    partFrames[2] = connection.ToMatrix();
    partFrames[3] = whole.ToMatrix();
    for (size_t i = 0; i < 4; ++i)
        partFrames[i + 4] = partFrames[i].Inverse();
}

// Each generator call runs with currentFaceTextures set to the surface being built, so the
// editor's selection is saved first and put back at the end. A single flight builds only StairTop
// and StairFront; a double flight builds the other seven.
void PortalStairway::BuildInteriorMesh()
{
    SceneNodeTriMesh* node = InteriorMesh();
    if (!node)
        return;
    MeshGenerator::Reset();
    if (!HasFootprint()) {
        MeshGenerator::FinishNode(*node, wireframe); // nothing to build: the node is cleared
        return;
    }
    FACE_TEX_INFO* remembered = currentFaceTextures;
    MeshGeneratorStairway* generator = MeshGeneratorStairway::GetInstance();
    auto group = [node](int32_t surface) {
        return node->GetGroup(static_cast<uint32_t>(StairwayFaceGroup[surface]));
    };
    auto use = [this](int32_t surface) { currentFaceTextures = &surfaces[static_cast<size_t>(surface)]; };
    if (singleFlight) {
        use(StairTop);
        generator->BuildSingleFlightSurface(*this, *group(StairTop), false);
        use(StairFront);
        generator->BuildSingleFlightSurface(*this, *group(StairFront), true);
    } else {
        using Build = void (MeshGeneratorStairway::*)(PortalStairway&, MaterialGroup&);
        const std::pair<int32_t, Build> order[] = {
            {LeftStairTop, &MeshGeneratorStairway::BuildLeftStairTop},
            {RightStairTop, &MeshGeneratorStairway::BuildRightStairTop},
            {WallFrontBack, &MeshGeneratorStairway::BuildWallFrontBack},
            {WallSide, &MeshGeneratorStairway::BuildWallSide},
            {StairConnection, &MeshGeneratorStairway::BuildStairConnection},
            {LeftStairFront, &MeshGeneratorStairway::BuildLeftStairFront},
            {RightStairFront, &MeshGeneratorStairway::BuildRightStairFront},
        };
        for (const auto& [surface, build] : order) {
            use(surface);
            (generator->*build)(*this, *group(surface));
        }
    }
    currentFaceTextures = remembered;
    MeshGenerator::FinishNode(*node, wireframe);
}

// The inset form ignores outlineInset and returns all the ring's vertices in world x/z, not just
// the first four. It returns true even when there is no polygon, with the outline left empty.
bool PortalStairway::GetOutline(ClosedPolygon& outline, bool inset) const
{
    if (!inset)
        return PolygonalPortalShape::GetOutline(outline, false);
    // The walk outline is the footprint itself: the flights reach its edges.
    outline.points.clear();
    if (const OnePolygon* ring = Footprint()) {
        const Matrix4& world = GetWorldMatrix();
        for (const PolygonVertex& v : ring->vertices) {
            const Vec3 w = TransformCoord(v.position, world);
            outline.points.push_back({w.x, w.z});
        }
    }
    return true;
}

// An index out of range is still stored, but currentFaceTextures keeps its old target and
// AssignTextureByName then does nothing.
void PortalStairway::SelectSurface(int32_t surface)
{
    currentSurface = surface;
    if (surface >= 0 && surface < StairwaySurfaceCount)
        currentFaceTextures = &surfaces[static_cast<size_t>(surface)];
}

void PortalStairway::AssignSurfaceMaterial(int32_t surface, const MaterialId& material)
{
    if (surface >= 0 && surface < StairwaySurfaceCount)
        surfaces[static_cast<size_t>(surface)].interior.AssignMaterial(material);
}

void PortalStairway::AssignTextureByName(const MaterialId& material, int)
{
    AssignSurfaceMaterial(currentSurface, material);
}

// Measures the edge from vertex 1 to 2 whatever the orientation. At 90 or 270 that edge is the z
// axis of the base frame, not its x axis.
float PortalStairway::GetXAxisLength() const
{
    return HasFootprint() ? Footprint()->GetVertex(1).position.Distance(Footprint()->GetVertex(2).position) : 0.0f;
}

float PortalStairway::GetYAxisLength() const
{
    return HasFootprint() ? Footprint()->GetVertex(0).position.Distance(Footprint()->GetVertex(1).position) : 0.0f;
}

// Directions start at vertex 1 and, like the two lengths above, ignore the orientation. Without a
// footprint the arguments are left as the caller set them.
void PortalStairway::GetAxes(Vec3& centre, Vec3& xDirection, Vec3& yDirection) const
{
    if (!HasFootprint())
        return;
    const OnePolygon& ring = *Footprint();
    centre = (ring.GetVertex(0).position + ring.GetVertex(2).position) / 2.0f;
    xDirection = (ring.GetVertex(2).position - ring.GetVertex(1).position).Normalized();
    yDirection = (ring.GetVertex(0).position - ring.GetVertex(1).position).Normalized();
}

void PortalStairway::GetOpeningOutline(std::vector<Vec2>& outline, bool world) const
{
    outline.clear();
    const Matrix4 w = world ? GetWorldMatrix() : Matrix4();
    auto add = [&](const Vec3& p) {
        const Vec3 q = TransformCoord(p, w);
        outline.push_back({q.x, q.z});
    };
    // A full hole is the entire footprint; so is the hole over a single flight, whatever the flag
    // says.
    if (singleFlight || fullHoleGeneration) {
        if (const OnePolygon* ring = Footprint())
            for (const PolygonVertex& v : ring->vertices)
                add(v.position);
        return;
    }
    if (!HasFootprint())
        return;
    StairFrame left, right, connection;
    ComputeLeftFlightFrame(*this, left);
    ComputeRightFlightFrame(*this, right);
    ComputeConnectionFrame(*this, connection);
    // The partial hole leaves the floor above the left flight closed. With width 0.9, p0 is (0.45,
    // 0), p1 (1, 0) and p2 (1, 1) as shares across and along, and p0 + p2 - p1 completes the
    // rectangle at (0.45, 1). Heights play no part, since add keeps x and z only.
    const Vec3 p0 = TransformCoord(Vec3(1, 0, 0), left.ToMatrix());
    const Vec3 p1 = TransformCoord(Vec3(0, 0, 1), right.ToMatrix());
    const Vec3 p2 = TransformCoord(Vec3(1, 0, 1), connection.ToMatrix());
    add(p0);
    add(p1);
    add(p2);
    add(p0 + p2 - p1);
}

// The order is the file format and must match Read step by step. The two ones hold places that
// Read skips.
void PortalStairway::Write(Archive& archive)
{
    PolygonalPortalShape::Write(archive);
    PortalPositionable::Write(archive);
    archive.WriteLong(orientation);
    archive.WriteLong(stepCount);
    archive.WriteLong(1);
    archive.WriteLong(1);
    archive.Write(width);
    archive.Write(depth);
    archive.WriteLong(currentSurface);
    archive.WriteLong(singleFlight ? 1 : 0);
    for (FACE_TEX_INFO& surface : surfaces)
        surface.Write(archive);
    archive.WriteLong(fullHoleGeneration ? 1 : 0);
}

void PortalStairway::Read(Archive& archive, float version)
{
    PolygonalPortalShape::Read(archive, version);
    if (!archive.Good() || !PortalPositionable::Read(archive, version))
        return;
    orientation = archive.ReadLong();
    // A damaged count would divide the rise by zero or less.
    stepCount = std::max(1, archive.ReadLong());
    archive.ReadLong();
    archive.ReadLong();
    width = archive.ReadFloat();
    depth = archive.ReadFloat();
    currentSurface = archive.ReadLong();
    singleFlight = archive.ReadBool();
    for (FACE_TEX_INFO& surface : surfaces) {
        if (!archive.Good())
            return;
        surface.Read(archive, version);
    }
    // Files up to this version have no such value; the flag then keeps what it had, which is true
    // for a new stairway.
    if (VersionAbove(version, 2.161))
        fullHoleGeneration = archive.ReadBool();
    BindSurfaces();
}

// Chunk 36 differs from 24 by a placement body after the surfaces, and each closes with the next
// number, 37 or 25. The old body has no full-hole flag, so that member is left alone.
bool PortalStairway::ReadOldFormat(Archive& archive)
{
    if (!PolygonalPortalShape::ReadOldFormat(archive))
        return false;
    int32_t id = 0;
    if (ReadChunkHeader(archive, 0, &id) != 0 || (id != 24 && id != 36))
        return false;
    int32_t ignored = 0;
    float value = 0.0f;
    ReadBlockInt32(archive, orientation);
    ReadBlockInt32(archive, stepCount);
    stepCount = std::max(1, stepCount);
    // These two values are not kept, but must be read to reach the width behind them.
    ReadBlockInt32(archive, ignored);
    ReadBlockInt32(archive, ignored);
    ReadBlockFloat(archive, value);
    width = value;
    ReadBlockFloat(archive, value);
    depth = value;
    ReadBlockInt32(archive, currentSurface);
    uint8_t flag = 0;
    ReadBlockByte(archive, flag);
    singleFlight = flag != 0;
    for (FACE_TEX_INFO& surface : surfaces)
        if (!surface.ReadOldFormat(archive))
            return false;
    if (id == 36)
        PortalPositionable::ReadOldFormat(archive);
    int32_t closing = 0;
    ReadChunkHeader(archive, id == 36 ? 37 : 25, &closing);
    BindSurfaces();
    return archive.Good();
}

std::unique_ptr<PortalShape> PortalStairway::Clone(bool createNodes) const
{
    std::unique_ptr<PortalStairway> copy;
    {
        ShapeNodeSwitch nodeSwitch(createNodes);
        copy = std::make_unique<PortalStairway>(ShapeContext(), true);
    }
    copy->CopyFrom(*this);
    return copy;
}

// From a shape that is not a stairway only the two base parts are taken over. A new body field has
// to be added here as well as in Write and Read, or clones will lose it.
void PortalStairway::CopyFrom(const PortalShape& base)
{
    PolygonalPortalShape::CopyFrom(base);
    PortalPositionable::CopyFrom(base);
    const auto* other = dynamic_cast<const PortalStairway*>(&base);
    if (!other)
        return;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        surfaces[i].interior = other->surfaces[i].interior;
        surfaces[i].exterior = other->surfaces[i].exterior;
        surfaces[i].connections = other->surfaces[i].connections;
        surfaces[i].value = other->surfaces[i].value;
    }
    // The assigned surfaces may still refer to the other stairway's node; this points them at the
    // node of this one.
    BindSurfaces();
    width = other->width;
    depth = other->depth;
    singleFlight = other->singleFlight;
    // Every body field, so that a copy builds the same stairs.
    orientation = other->orientation;
    stepCount = other->stepCount;
    fullHoleGeneration = other->fullHoleGeneration;
    currentSurface = other->currentSurface;
}

// The parent goes first because the item takes its floor and ceiling from it, and the area above
// goes last because its floor opening follows the item's finished geometry.
void RefreshWithParent(PortalShape& item)
{
    PortalShape* parent = ParentShapeOf(&item);
    if (!parent) {
        item.Refresh();
        return;
    }
    parent->Refresh();
    item.Refresh();
    if (auto* polygonal = dynamic_cast<PolygonalPortalShape*>(parent))
        if (PolygonalPortalShape* above = polygonal->FindProcessAreaAbove(polygonal))
            above->Refresh();
}

void RegisterStairwayShape()
{
    RegisterShapeMaker(StairwayShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalStairway>(context, true));
    });
}


// Goes through all nine surfaces whichever layout is in use, so it also covers those that the
// current mesh does not build.
void PortalStairway::ShowFaceMaterials()
{
    for (const FACE_TEX_INFO& surface : surfaces) {
        surface.interior.ShowMaterial();
        surface.exterior.ShowMaterial();
    }
}

} // namespace tarvik
