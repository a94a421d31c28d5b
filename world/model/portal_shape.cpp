/*
 * Supplies what the plant's shapes have in common: scene nodes, lights, editor overlay and the
 * fixed sequence in which a shape is rebuilt. Whether a shape has nodes at all is decided at
 * construction by a global switch, and the node methods do nothing for a shape without them.
 * Refresh drives the virtual build steps of the derived classes, interior before exterior. The
 * functions ending in InSlot apply one operation to a whole subtree of slots. Two geometry
 * helpers, for rectangles and for lines crossing a polygon, close the file.
 */
#include "world/model/portal_shape.h"

#include "engine/scene/exclusion_zones.h"
#include "engine/scene/walk_data.h"

#include "engine/render/gfx_view.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "world/model/polygonal_shape.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj_base.h"
#include "world/model/shape_handle.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

// Read once, in the constructor. Changing it later neither adds nodes to an existing shape nor
// takes them away.
bool g_CreateShapeNodes = true;
int32_t g_ShapeCount = 0;
PortalShape* g_ShapeBeingSaved = nullptr;
bool g_ShapeReadFlag = false;
bool g_ShapeBoxesFromFile = false;
int32_t MultiWallMode = 0;
bool CreateRectangle = false;

// Created on the first call, so it can be used during static initialisation whatever the order of
// the source files.
ShapeLoadSwitches& GetShapeLoadSwitches()
{
    static ShapeLoadSwitches switches;
    return switches;
}

// With the usual falloff 1 / (a0 + a1 * distance), this light drops to about half at distance
// 3500, as 0.000285714 * 3500 is about 1. MakeDefaultLights replaces a1 by 1 / (radius * factor),
// which moves the half point to radius * factor.
LightParameters DefaultShapeLight()
{
    LightParameters light;
    light.type = LightTypePoint;
    light.diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    light.specular = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    light.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    light.range = 1.8446743e19f;
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.000285714f;
    light.attenuation2 = 0.0f;
    return light;
}

PortalShape::PortalShape(const ShapeContext& context, int)
    : EngineItem(context.parentSlot, nullptr, false, false), simObject(context.simObject), parent(context.parent)
{
    ++g_ShapeCount;
    if (g_CreateShapeNodes) {
        nodes = std::make_unique<ShapeNodeRecord>();
        // The nodes point at the light lists inside this shape and do not own them.
        // SetUseParentLights may later redirect one side to another shape.
        nodes->interiorLights = &interiorLights;
        nodes->exteriorLights = &exteriorLights;
        SetExteriorLighting(true);
    }
    // No meshes exist yet, so this merely records the value; MakeMeshNodes applies it once they
    // do.
    SetDepthBias(0);
}

PortalShape::~PortalShape()
{
    // The flash outlives the members below (the item deletes it); it must not
    // reach back into a shape that is half gone.
    if (auto* flash = dynamic_cast<NodeModifierFlashingForEditor*>(*FlashModifierSlot()))
        flash->shape = nullptr;
    // The nodes hold pointers to the light lists, so they are released while those lists still
    // exist.
    nodes.reset();
    --g_ShapeCount;
    // Keeps the global from pointing at a destroyed shape.
    if (g_ShapeBeingSaved == this)
        g_ShapeBeingSaved = nullptr;
}

void PortalShape::MakeMeshNodes()
{
    if (!nodes)
        return;
    nodes->interiorNode = std::make_unique<SceneNodeTriMesh>(this);
    nodes->exteriorNode = std::make_unique<SceneNodeTriMesh>(this);
    // By default each side is lit relative to its own node. These are plain pointers; the unique
    // pointers above own the nodes.
    nodes->interiorLightNode = nodes->interiorNode.get();
    nodes->exteriorLightNode = nodes->exteriorNode.get();
    SetDepthBias(depthBias);
}

void PortalShape::MakeOverlayNode()
{
    if (!nodes)
        return;
    auto overlay = std::make_unique<SceneNodePolygon>(this, false);
    overlay->hidden = true;
    overlay->hiddenAlt = true; // never drawn while walking
    // The pointer is taken before the move, after which extraNodes owns the node. overlayNode
    // stays null for shapes that never call this, so its users have to test it.
    overlayNode = overlay.get();
    nodes->extraNodes.push_back(std::move(overlay));
}

NodeModifier* PortalShape::MakeSelectionFlash()
{
    return new NodeModifierFlashingForEditor(this, FlashModifierSlot());
}

// One hidden mesh is enough to make the shape count as hidden. A mesh that does not exist does not
// count against it, and a shape without nodes counts as visible.
bool PortalShape::AreNodesVisible() const
{
    if (!nodes)
        return true;
    if (nodes->interiorNode && nodes->interiorNode->IsHidden())
        return false;
    if (nodes->exteriorNode && nodes->exteriorNode->IsHidden())
        return false;
    return true;
}

// A call draws either the two sides or the extra nodes, such as the overlay, so a complete picture
// takes two calls.
void PortalShape::Render(ViewSurface* view, int extrasOnly)
{
    if (!nodes)
        return;
    auto* gfxView = dynamic_cast<GFXView*>(view);
    if (extrasOnly)
        nodes->Render(gfxView, false, false, true);
    else
        nodes->Render(gfxView, true, true, false);
}

void PortalShape::SetNodeTransforms(bool identity)
{
    const Matrix4 m = identity ? Matrix4() : GetWorldMatrix();
    if (!nodes)
        return;
    if (nodes->interiorNode)
        nodes->interiorNode->matrix = m;
    if (nodes->exteriorNode)
        nodes->exteriorNode->matrix = m;
    // The overlay lines are stored in the shape's own coordinates, so the overlay must move
    // together with the meshes.
    if (overlayNode)
        overlayNode->matrix = m;
}

void PortalShape::SetDepthBias(int32_t value)
{
    depthBias = value;
    if (SceneNodeTriMesh* mesh = InteriorMesh())
        mesh->depthBias = value;
    if (SceneNodeTriMesh* mesh = ExteriorMesh())
        mesh->depthBias = value;
}

// The setting lives in the nodes alone. For a shape without nodes it is lost, and
// GetExteriorLighting then answers false.
void PortalShape::SetExteriorLighting(bool on)
{
    if (!nodes)
        return;
    nodes->interiorTransparent = 0;
    nodes->exteriorTransparent = on ? 1 : 0;
}

bool PortalShape::GetExteriorLighting() const
{
    return nodes && nodes->exteriorTransparent != 0;
}

// The numbers do not match the corner names: 1 gives corner 0, 3 gives corner 2, and any other
// value, 2 included, gives corner 3. The result is in world coordinates.
Vec3 PortalShape::GetWorldCorner(int which) const
{
    Vec3 corner;
    switch (which) {
    case 1: corner = GetBaseCorner0(); break;
    case 3: corner = GetBaseCorner2(); break;
    default: corner = GetBaseCorner3(); break;
    }
    return TransformCoord(corner, GetWorldMatrix());
}

bool PortalShape::IsBoundToProcessArea() const
{
    return simObject && simObject->IsKindOf(kTypeProcessArea);
}

// Follows the simulation's link to the enclosing process area, not the slot tree that FindGround
// climbs. The two can give different answers.
PortalShape* PortalShape::GetParentShape() const
{
    if (!simObject || !simObject->processArea)
        return nullptr;
    return ShapeOfItem(simObject->processArea);
}

// Climbs the slots to the nearest shape that is ground or bound to a process area, and returns
// null if the root is passed without one. A shape that is itself ground is returned even when
// includeSelf is false.
PortalShape* PortalShape::FindGround(bool includeSelf)
{
    if (IsGround())
        return this;
    EngineSlot* slot = GetSlot();
    if (slot && !includeSelf)
        slot = slot->GetParent();
    for (; slot; slot = slot->GetParent()) {
        // Slots with no item or with several are stepped over, and the climb continues above them.
        if (slot->GetItems().size() != 1)
            continue;
        auto* shape = dynamic_cast<PortalShape*>(slot->GetItem());
        if (shape && (shape->IsBoundToProcessArea() || shape->IsGround()))
            return shape;
    }
    return nullptr;
}

// Redirects one side's lights to the nearest ground or process area among the parents. Without
// nodes just the flag is kept. If no such parent is found, or on is false, both sides return to
// the shape's own lights and the flag is cleared.
void PortalShape::SetUseParentLights(bool on)
{
    useParentLights = on;
    if (!nodes)
        return;
    PortalShape* ancestor = nullptr;
    if (on) {
        int guard = 0; // parents form a tree; a damaged chain must still end
        for (PortalShape* p = GetParentShape(); p && guard < 1024; p = p->GetParentShape(), ++guard)
            if (p->IsGround() || p->IsProcessAreaShape()) {
                ancestor = p;
                break;
            }
    }
    if (!ancestor) {
        nodes->interiorLights = &interiorLights;
        nodes->exteriorLights = &exteriorLights;
        nodes->interiorLightNode = nodes->interiorNode.get();
        nodes->exteriorLightNode = nodes->exteriorNode.get();
        useParentLights = false;
        return;
    }
    SceneNode* placing = ancestor->nodes ? ancestor->nodes->exteriorNode.get() : nullptr;
    // A stairway takes the room's interior lights on its inside, any other shape on its outside;
    // the opposite side is left as it was. The pointers lead into the ancestor without owning
    // anything, so they are valid only while it lives.
    if (IsStairway()) {
        nodes->interiorLights = &ancestor->interiorLights;
        nodes->interiorLightNode = placing;
    } else {
        nodes->exteriorLights = &ancestor->interiorLights;
        nodes->exteriorLightNode = placing;
    }
}

void PortalShape::MakeDefaultLights()
{
    // Emptied first, so that a repeated call replaces the lights instead of adding a second set.
    interiorLights.clear();
    exteriorLights.clear();
    const float r = GetRadius();
    const Vec3 c = GetCenter();
    const float f = GetFloorPoint(true).y;
    const float h = GetCeilingPoint(true).y;
    const Vec3 p1(c.x, f, c.z);
    const Vec3 p2(c.x, h, c.z);
    const Vec3 d = (p2 - p1).Normalized();
    const Vec3 k[4] = {GetBaseCorner0(), GetBaseCorner1(), GetBaseCorner2(), GetBaseCorner3()};
    // A quarter radius beyond the ceiling. With floor 0, ceiling 3000 and radius 4000, the upper
    // lights sit at 4000 and the single light beneath the floor at -1000.
    const float y = h + d.y * r / 4.0f;
    const bool ground = IsGround();
    float blend = 0.2f;
    float cornerFactor = 0.25f;
    // Ground gets no light over the centre. It therefore ends with five interior lights, the other
    // shapes with six.
    if (!ground) {
        LightParameters light = DefaultShapeLight();
        light.position = Vec3(c.x, y, c.z);
        light.attenuation1 = 1.0f / (r * 0.16666667f);
        interiorLights.push_back(light);
        blend = -0.1f;
        cornerFactor = 0.6666667f;
    }
    // Weights for mixing a corner with its neighbour. For corner x = 0 and neighbour x = 1000,
    // ground uses 0.8 and 0.2 and places the light at 200, between the two. Other shapes use 1.1
    // and -0.1 and place it at -100, outside the corner.
    const float w = 1.0f - blend;
    const int pairs[4][2] = {{3, 2}, {2, 3}, {1, 0}, {0, 1}};
    for (const auto& pair : pairs) {
        const Vec3& a = k[pair[0]];
        const Vec3& b = k[pair[1]];
        LightParameters light = DefaultShapeLight();
        light.position = Vec3(w * a.x + blend * b.x, y, w * a.z + blend * b.z);
        light.attenuation1 = 1.0f / (r * cornerFactor);
        interiorLights.push_back(light);
    }
    LightParameters below = DefaultShapeLight();
    below.position = p1 - d * (r / 4.0f);
    below.attenuation1 = 1.0f / (r * 0.33333334f);
    interiorLights.push_back(below);

    Matrix4 rx, rz;
    rx.SetRotationX(DegreesToRadians(25.0f));
    rz.SetRotationZ(DegreesToRadians(25.0f));
    const Matrix4 turn = rx * rz;
    // Four lights a quarter turn apart on a circle of 1.3 radii around the centre. The tilt of 25
    // degrees about two axes takes them out of a level plane, so the outside is not lit from one
    // height. At the centre the divisor is 0.7 + 1.3 / 2 = 1.35.
    for (int i = 1; i <= 4; ++i) {
        const float angle = static_cast<float>(i) * 0.25f * 6.283f;
        LightParameters light = DefaultShapeLight();
        light.position = TransformCoord(Vec3(1.3f * r * std::cos(angle), 0.0f, 1.3f * r * std::sin(angle)), turn) + c;
        light.attenuation0 = 0.7f;
        light.attenuation1 = 1.0f / (2.0f * r);
        exteriorLights.push_back(light);
    }
}

// Brings the shape up to date after a change. The order counts: old geometry goes first, then
// transforms, box and derived geometry are renewed, then lights and meshes, and materials and
// batches come last.
void PortalShape::Refresh()
{
    SetDepthBias(depthBias);
    // Geometry loaded from a file survives exactly one refresh. The flag is cleared below, so the
    // next refresh discards that geometry and generates it anew.
    if (!meshFromFile) {
        if (SceneNodeTriMesh* mesh = InteriorMesh())
            mesh->ClearGeometry();
        if (SceneNodeTriMesh* mesh = ExteriorMesh())
            mesh->ClearGeometry();
    }
    const bool polygonal = IsPolygonal();
    const bool ground = IsGround();
    SetNodeTransforms(false);
    UpdateBoundingBox();
    UpdateDerivedGeometry();
    // The overlay is drawn on the first refresh alone; after that a change shows up once Rebuild
    // is called directly. The flag is set even for shapes that are neither polygonal nor ground.
    if (!builtOnce) {
        if (polygonal || ground)
            Rebuild();
        builtOnce = true;
    }
    // For a shape that is not polygonal the request stays pending and no lights are made here.
    if (needsDefaultLights && polygonal) {
        MakeDefaultLights();
        needsDefaultLights = false;
    }
    // Wireframe leaves the inside empty, even if it came from a file, while the outside is still
    // produced.
    if (wireframe) {
        if (SceneNodeTriMesh* mesh = InteriorMesh())
            mesh->ClearGeometry();
    } else if (meshFromFile) {
        if (SceneNodeTriMesh* mesh = InteriorMesh())
            mesh->RebuildBatches();
    } else {
        // The inside must be built before the outside: PortalProcessArea lets its generators reuse
        // work between the two.
        BuildInteriorMesh();
    }
    if (!meshFromFile)
        BuildExteriorMesh();
    else if (SceneNodeTriMesh* mesh = ExteriorMesh())
        mesh->RebuildBatches();
    meshFromFile = false;
    ShowFaceMaterials();
    // Runs after the materials have been assigned, and for both sides, including one whose batches
    // were already rebuilt above.
    for (SceneNodeTriMesh* mesh : {InteriorMesh(), ExteriorMesh()})
        if (mesh)
            mesh->RebuildBatches();
}

// Redraws the overlay from nothing: its lines and points are emptied before the drawing steps add
// theirs, or old marks would remain. Exclusion zones appear only if the shape has walk data.
void PortalShape::Rebuild()
{
    if (!overlayNode)
        return;
    overlayNode->rebuild = true;
    overlayNode->lines.clear();
    overlayNode->points.clear();
    DrawShapeOverlay();
    DrawFootprintOverlay();
    if (const WalkData* walk = GetWalkData().Get()) {
        const WalkEditorSelection& selection = TheWalkEditorSelection;
        DrawExclusionZones(walk->GetZones(), overlayNode, selection.layer, selection.zone, selection.edited, false);
    }
}

void PortalShape::DrawFootprintOverlay()
{
    if (!overlayNode)
        return;
    // The outlines are in world coordinates at height 0, while the overlay node carries the
    // shape's matrix, so each point is taken back into shape coordinates.
    const Matrix4 toShape = GetWorldMatrix().Inverse();
    const uint32_t colour = PackColorARGB(highlighted ? Vec4(0, 1, 0, 1) : Vec4(1, 1, 0, 1));
    // Every edge adds its own pair of points, and the modulo joins the last point to the first. A
    // ring of four corners therefore gives eight line points, an empty ring none.
    auto addRing = [&](const ClosedPolygon& ring, uint32_t argb) {
        const size_t n = ring.Count();
        for (size_t i = 0; i < n; ++i) {
            const Vec2& a = ring.points[i];
            const Vec2& b = ring.points[(i + 1) % n];
            overlayNode->lines.push_back({TransformCoord(Vec3(a.x, 0.0f, a.y), toShape), argb});
            overlayNode->lines.push_back({TransformCoord(Vec3(b.x, 0.0f, b.y), toShape), argb});
        }
    };
    ClosedPolygon outline;
    if (GetOutline(outline, true))
        addRing(outline, colour);
    // The same polygon is used for the second outline, so the points of the first must not remain
    // in it.
    outline.points.clear();
    if (GetOutline(outline, false))
        addRing(outline, colour);
    std::vector<WalkRecord> records;
    BuildWalkData(records, this, -1);
    const uint32_t magenta = PackColorARGB(Vec4(1, 0, 1, 1));
    // Draws the first outline of each record, which must therefore have at least one.
    for (const WalkRecord& record : records)
        addRing(record.outlines[0], magenta);
}

// Copies settings and lights but no geometry, so the copy needs a Refresh to show them. The light
// pointers in the nodes are not touched.
void PortalShape::CopyFrom(const PortalShape& other)
{
    interiorLights = other.interiorLights;
    exteriorLights = other.exteriorLights;
    tesselationU = other.tesselationU;
    tesselationV = other.tesselationV;
    tesselationTB = other.tesselationTB;
    wireframe = other.wireframe;
    noMaterialRefs = other.noMaterialRefs;
    childTypeCodes = other.childTypeCodes;
    needsDefaultLights = other.needsDefaultLights;
    outlineInset = other.outlineInset;
    outlineOutset = other.outlineOutset;
    reservedByte = other.reservedByte;
    // Copies just the flag. The pointers to the ancestor's lights are set later by
    // SetUseParentLights, for example through ApplyParentLightsInSlot.
    useParentLights = other.useParentLights;
    SetDepthBias(other.depthBias);
    pivot = other.pivot;
    SetAnchor(other.IsAnchor());
}

// Handles the items of a slot before its children, so a parent shape is refreshed ahead of the
// shapes inside it. A null slot does nothing.
void RefreshShapesInSlot(EngineSlot* slot)
{
    if (!slot)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            shape->Refresh();
    for (EngineSlot* child : slot->GetChildren())
        RefreshShapesInSlot(child);
}

void SetNodeTransformsInSlot(EngineSlot* slot, bool identity)
{
    if (!slot)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            shape->SetNodeTransforms(identity);
    for (EngineSlot* child : slot->GetChildren())
        SetNodeTransformsInSlot(child, identity);
}

// Changes the hidden flag alone; hiddenAlt keeps its value, so the overlay stays out of view while
// walking.
void SetOverlayHiddenInSlot(EngineSlot* slot, bool hide)
{
    if (!slot)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            if (shape->overlayNode)
                shape->overlayNode->hidden = hide;
    for (EngineSlot* child : slot->GetChildren())
        SetOverlayHiddenInSlot(child, hide);
}

// Turns stored flags into actual light pointers, which needs the ancestors to be reachable. A
// shape for which none is found loses its flag in the process.
void ApplyParentLightsInSlot(EngineSlot* slot)
{
    if (!slot)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            if (shape->useParentLights)
                shape->SetUseParentLights(true);
    for (EngineSlot* child : slot->GetChildren())
        ApplyParentLightsInSlot(child);
}

void ApplyParentLightsInScene()
{
    ApplyParentLightsInSlot(TheSceneEngine.GetWorldRoot());
}

// Visits the subtree and passes a and b unchanged to the operation; shapes that are not polygonal
// are skipped, but their children are still visited.
void ApplyToPolygonalShapesInSlot(EngineSlot* slot, void (*operation)(PolygonalPortalShape&, int32_t, int32_t),
                                  int32_t a, int32_t b)
{
    if (!slot || !operation)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PolygonalPortalShape*>(item))
            operation(*shape, a, b);
    for (EngineSlot* child : slot->GetChildren())
        ApplyToPolygonalShapesInSlot(child, operation, a, b);
}

// Takes two opposite corners. From (0, 0) and (4, 3) come (0, 0), (0, 3), (4, 3), (4, 0),
// clockwise with y pointing up. Swapping just one coordinate between the corners reverses the
// winding, so callers that depend on it must order them.
void SetRectangleOutline(std::vector<Vec2>& outline, const Vec2& a, const Vec2& b)
{
    outline.clear();
    outline.push_back({a.x, a.y});
    outline.push_back({a.x, b.y});
    outline.push_back({b.x, b.y});
    outline.push_back({b.x, a.y});
}

namespace {

int CompareFloats(float a, float b)
{
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

} // namespace

// Finds where the lines through the point, parallel to x and to z, cross the polygon's edges seen
// from above. For a square from 0 to 10 and the point (3, 4), alongX gets x = 0 and 10 at z = 4,
// and alongZ gets z = 0 and 10 at x = 3. Heights are ignored and come back as 0.
void FindPolygonCrossings(const std::vector<Vec3>& polygon, const Vec3& point, std::vector<Vec3>& alongX,
                          std::vector<Vec3>& alongZ)
{
    alongX.clear();
    alongZ.clear();
    // Without a polygon there is nothing to cross, so each line gets two ends 100000 to either
    // side of the point.
    if (polygon.empty()) {
        alongX = {Vec3(point.x - 100000.0f, 0.0f, point.z), Vec3(point.x + 100000.0f, 0.0f, point.z)};
        alongZ = {Vec3(point.x, 0.0f, point.z - 100000.0f), Vec3(point.x, 0.0f, point.z + 100000.0f)};
        return;
    }
    std::vector<Vec3> ring = polygon;
    ring.push_back(polygon.front());
    std::vector<float> xs, zs;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[i + 1];
        // An edge parallel to the line has no single crossing and would divide by zero.
        if (std::fabs(b.z - a.z) > 1e-8f) {
            const float t = (point.z - a.z) / (b.z - a.z);
            // The ends of an edge are excluded, so a line passing exactly through a vertex gets no
            // crossing there.
            if (t > 0.0f && t < 1.0f)
                xs.push_back(a.x + t * (b.x - a.x));
        }
        if (std::fabs(b.x - a.x) > 1e-8f) {
            const float t = (point.x - a.x) / (b.x - a.x);
            if (t > 0.0f && t < 1.0f)
                zs.push_back(a.z + t * (b.z - a.z));
        }
    }
    auto sorted = [](std::vector<float>& v) {
        std::sort(v.begin(), v.end(), [](float a, float b) { return CompareFloats(a, b) < 0; });
        // Callers can take the sorted crossings two by two as start and end. An odd count,
        // possible when a vertex is hit, loses its largest value to keep the pairs complete.
        if (v.size() % 2)
            v.pop_back();
    };
    sorted(xs);
    sorted(zs);
    for (float x : xs)
        alongX.emplace_back(x, 0.0f, point.z);
    for (float z : zs)
        alongZ.emplace_back(point.x, 0.0f, z);
}

} // namespace tarvik
