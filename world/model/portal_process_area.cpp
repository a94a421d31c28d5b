/*
 * Builds the room mesh of the plant: floor, ceiling and walls, each with an inside and an outside,
 * cut where stairways and placeholder zones pass through. Refresh works out which walls are flat
 * and hands over to PortalShape::Refresh, which calls back into BuildInteriorMesh and
 * BuildExteriorMesh; both end in BuildMesh. BuildMesh gathers the cuts first and then runs the
 * generators, which are shared between shapes, so cut triangles and openings are emptied around
 * each use. Neighbouring storeys influence each other's cuts and wall lengths, so a change in one
 * area can require a refresh of the next.
 */
#include "world/model/portal_process_area.h"

#include "core/math/plane.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_data.h"
#include "world/editor/editor_preferences.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/meshgen/poly_skin.h"
#include "world/meshgen/walls.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_file.h"

#include <cmath>

namespace tarvik {

namespace {

// The triangles (corners in threes, at height y) of a ground outline.
std::vector<Vec3> OutlineTriangles(const ClosedPolygon& outline, float y)
{
    // Fewer than three points enclose no area, so the caller gets an empty list and nothing is
    // cut.
    std::vector<Vec3> corners;
    if (outline.Count() < 3)
        return corners;
    std::deque<Triangle2> triangles;
    outline.Triangulate(triangles);
    // The outline's second coordinate becomes z, because y is the height: the point (2, 5) at
    // height 0 becomes (2, 0, 5).
    for (const Triangle2& t : triangles)
        for (const Vec2& p : t.corner)
            corners.push_back(Vec3(p.x, y, p.y));
    return corners;
}

std::vector<Vec3> OutlineTriangles(const std::vector<Vec2>& points, float y)
{
    ClosedPolygon outline;
    for (const Vec2& p : points)
        outline.points.push_back(p);
    // Loose points may run either way round, so the winding is settled here. The ClosedPolygon
    // overload takes its winding as given.
    outline.MakeCounterClockwise();
    return OutlineTriangles(outline, y);
}

PortalProcessArea* AsProcessArea(EngineItem* item)
{
    return dynamic_cast<PortalProcessArea*>(item);
}

} // namespace

PortalProcessArea::PortalProcessArea(const ShapeContext& context, bool addChildTypes)
    : PolygonalPortalShape(context, 0)
{
    owner = this;
    GetWalkData() = WalkDataReference(new WalkData());
    tesselationU = 8;
    tesselationV = 3;
    tesselationTB = 10;
    walkable = true;
    if (addChildTypes)
        for (int32_t code : {9, 10, 6, 8, 17, 18, 19, 21, 20, 5, 13})
            childTypeCodes.push_back(code);
    // The nodes must exist before the faces are linked, because linking takes pointers to their
    // material groups. If the shape was made without nodes, both calls return without effect.
    MakeMeshNodes();
    LinkHorizontalFaces();
}

// Points the floor and ceiling entries at this shape's own meshes: group 0 is the floor, group 1
// the ceiling. It runs again after reading and copying, so that the entries refer to this shape's
// nodes whatever the base class step left in them.
void PortalProcessArea::LinkHorizontalFaces()
{
    SceneNodeTriMesh* inside = InteriorMesh();
    SceneNodeTriMesh* outside = ExteriorMesh();
    if (!inside || !outside)
        return;
    floorTextures.interior.node = inside;
    floorTextures.interior.faceGroup = inside->GetGroup(0);
    floorTextures.exterior.node = outside;
    floorTextures.exterior.faceGroup = outside->GetGroup(0);
    ceilingTextures.interior.node = inside;
    ceilingTextures.interior.faceGroup = inside->GetGroup(1);
    ceilingTextures.exterior.node = outside;
    ceilingTextures.exterior.faceGroup = outside->GetGroup(1);
}

// Only y carries information; x and z are zero. The height is that of the first vertex in the
// first ring, in the shape's own coordinates, and the flag has no influence. Without rings or
// vertices the result is the zero vector.
Vec3 PortalProcessArea::GetFloorPoint(bool) const
{
    if (polygons.empty() || polygons.front().vertices.empty())
        return Vec3();
    return Vec3(0.0f, polygons.front().vertices[0].position.y, 0.0f);
}

// Same rule as the floor point, taken from the last ring. The rings must therefore be ordered from
// floor to ceiling.
Vec3 PortalProcessArea::GetCeilingPoint(bool) const
{
    if (polygons.empty() || polygons.back().vertices.empty())
        return Vec3();
    return Vec3(0.0f, polygons.back().vertices[0].position.y, 0.0f);
}

// A wall spans the vertices wall and wall + 1, and one smooth vertex at either end in any ring
// makes it curved. With four vertices, wall 3 asks for vertex 4, so this depends on GetVertex
// accepting an index past the last one. Empty rings are skipped.
bool PortalProcessArea::IsWallFlat(int32_t wall) const
{
    for (const OnePolygon& ring : polygons) {
        if (ring.Count() == 0)
            continue;
        if (ring.GetVertex(wall).smooth != 0 || ring.GetVertex(wall + 1).smooth != 0)
            return false;
    }
    return true;
}

void PortalProcessArea::Refresh()
{
    // BuildMesh picks the generator for each wall from these flags, so they must be up to date
    // before the base class starts building.
    flatWalls.resize(wallTextures.size(), false);
    for (size_t i = 0; i < flatWalls.size(); ++i)
        flatWalls[i] = IsWallFlat(static_cast<int32_t>(i));
    // Both sides of the floor and of the ceiling are cut alike.
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
    floor->ReuseBetweenSides(true);
    ceiling->ReuseBetweenSides(true);
    PortalShape::Refresh();
    // Switched off again at once, because the generators are shared and the next shape must not
    // pick up this area's floor and ceiling cuts.
    floor->ReuseBetweenSides(false);
    ceiling->ReuseBetweenSides(false);
    TheWallOpenings.clear();
    floor->cutTriangles.clear();
    ceiling->cutTriangles.clear();
}

// Stairways standing in this area cut its ceiling; stairways in the area below that lead up to
// this one cut its floor. Both passes must make the same cuts, but the exterior pass hands in null
// because it collects no outlines.
void PortalProcessArea::CutStairwayOpenings(std::deque<ClosedPolygon>* outlines)
{
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
    // The opening outline is in the stairway's own coordinates, so the stairway's world matrix
    // goes along with the triangles.
    auto openingOf = [](const PortalStairway& stairs) {
        std::vector<Vec2> outline;
        stairs.GetOpeningOutline(outline, false);
        return OutlineTriangles(outline, 0.0f);
    };
    if (GetSlot())
        for (EngineSlot* child : GetSlot()->GetChildren())
            if (auto* stairs = dynamic_cast<PortalStairway*>(child->GetItem()))
                AddCutTriangles(*ceiling, openingOf(*stairs), stairs->GetWorldMatrix(), outlines, false);
    PolygonalPortalShape* below = FindProcessAreaBelow(this);
    // The lowest area has nothing beneath it, so no stairway can come up through its floor.
    if (!below || !below->GetSlot())
        return;
    for (EngineSlot* child : below->GetSlot()->GetChildren())
        if (auto* stairs = dynamic_cast<PortalStairway*>(child->GetItem()))
            if (FindProcessAreaAboveParent(stairs) == this)
                AddCutTriangles(*floor, openingOf(*stairs), stairs->GetWorldMatrix(), outlines, true);
}

// Zones come from three areas. This area's own zones cut its ceiling or floor by their flags. A
// zone from the storey below or above reaches in only if it also has holeInAdjacentFloors: one
// below with holeToCeiling cuts this floor, one above with holeToFloor cuts this ceiling.
void PortalProcessArea::CutPlaceholderHoles(std::deque<ClosedPolygon>* outlines)
{
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
    // Calls act for each zone that yields a polygon. A missing area or missing walk data counts as
    // having no zones, so below and above can be passed on unchecked.
    auto zonesOf = [](const PolygonalPortalShape* area, auto&& act) {
        const WalkData* data = area ? area->GetWalkData().Get() : nullptr;
        if (!data)
            return;
        const Matrix4& world = area->GetWorldMatrix();
        for (const ExclusionZoneLayer& layer : data->GetZones().layers)
            for (const ExclusionZone& zone : layer.zones) {
                ClosedPolygon outline;
                if (ZoneToWorldPolygon(outline, zone, world)) {
                    // The overload used here does not set the winding itself, so it has to be done
                    // before triangulating.
                    outline.MakeCounterClockwise();
                    act(zone, OutlineTriangles(outline, 0.0f));
                }
            }
    };
    PolygonalPortalShape* below = FindProcessAreaBelow(this);
    PolygonalPortalShape* above = FindProcessAreaAbove(this);
    // The zone polygons are already in world coordinates, unlike the stairway outlines, so no
    // further transform may be applied.
    const Matrix4 identity;
    zonesOf(this, [&](const ExclusionZone& zone, const std::vector<Vec3>& triangles) {
        if (zone.holeToCeiling)
            AddCutTriangles(*ceiling, triangles, identity, outlines, false);
        if (zone.holeToFloor)
            AddCutTriangles(*floor, triangles, identity, outlines, below != nullptr);
    });
    zonesOf(below, [&](const ExclusionZone& zone, const std::vector<Vec3>& triangles) {
        if (zone.holeToCeiling && zone.holeInAdjacentFloors)
            AddCutTriangles(*floor, triangles, identity, outlines, true);
    });
    zonesOf(above, [&](const ExclusionZone& zone, const std::vector<Vec3>& triangles) {
        if (zone.holeToFloor && zone.holeInAdjacentFloors)
            AddCutTriangles(*ceiling, triangles, identity, outlines, false);
    });
}

void PortalProcessArea::BuildInteriorMesh()
{
    BuildMesh(true);
}

void PortalProcessArea::BuildExteriorMesh()
{
    BuildMesh(false);
}

// Builds one side of the area. Group 0 takes the floor, 1 the ceiling, 2 the strips along the cut
// edges, and 3 + i wall i. Fewer than three walls cannot enclose a room, so nothing is built then.
void PortalProcessArea::BuildMesh(bool interior)
{
    SceneNodeTriMesh* node = interior ? InteriorMesh() : ExteriorMesh();
    MeshGenerator::Reset();
    if (!node || polygons.empty() || wallTextures.size() < 3)
        return;
    // The generators read their textures through this global, which is redirected for every face
    // below and put back at the end.
    FACE_TEX_INFO* remembered = currentFaceTextures;
    ClearFaceMesh(interior);
    ShowOpeningPreview(true);
    std::deque<ClosedPolygon> collected;
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
    MeshGeneratorWalls* walls = MeshGeneratorWalls::GetInstance();
    MeshGeneratorPolySkin* skin = MeshGeneratorPolySkin::GetInstance();
    // Leftovers from the previous pass must go before new cuts are added, and the cuts must be
    // complete before Generate uses them.
    TheWallOpenings.clear();
    floor->cutTriangles.clear();
    ceiling->cutTriangles.clear();
    CutStairwayOpenings(interior ? &collected : nullptr);
    CutPlaceholderHoles(interior ? &collected : nullptr);

    currentFaceTextures = &floorTextures;
    floor->Generate(*this, *node->GetGroup(0), interior);
    if (interior) {
        float gap = 0.0f;
        if (PolygonalPortalShape* below = FindProcessAreaBelow(this)) {
            // Height in world units between this floor and the ceiling below. With this floor at
            // 3600 and that ceiling at 3300, the gap is 300; the strips line the openings over
            // that depth and the walls are extended by it.
            gap = TransformCoord(GetFloorPoint(true), GetWorldMatrix()).y -
                  TransformCoord(below->GetCeilingPoint(true), below->GetWorldMatrix()).y;
            std::vector<LevelOutline> levels;
            for (ClosedPolygon& outline : collected)
                levels.push_back({std::move(outline), GetFloorPoint(true).y});
            floor->BuildEdgeStrips(levels, gap, *node->GetGroup(2));
        }
        // Assigned even when there is no area below, so that zero replaces the gap of whichever
        // area was built before.
        walls->bottomExtension = gap;
    }
    currentFaceTextures = &ceilingTextures;
    ceiling->Generate(*this, *node->GetGroup(1), interior);
    for (size_t i = 0; i < wallTextures.size(); ++i) {
        currentFaceTextures = &wallTextures[i];
        MaterialGroup& group = *node->GetGroup(static_cast<uint32_t>(3 + i));
        // A missing flag counts as curved. The flags are filled in Refresh, so building without it
        // works with the flags of the last refresh.
        if (i < flatWalls.size() && flatWalls[i]) {
            walls->faceIndex = static_cast<int32_t>(i);
            walls->Generate(*this, group, interior);
        } else {
            skin->faceIndex = static_cast<int32_t>(i);
            skin->Generate(*this, group, interior);
        }
    }
    currentFaceTextures = remembered;
    MeshGenerator::FinishNode(*node, wireframe);
    floor->cutTriangles.clear();
    ceiling->cutTriangles.clear();
}

void PortalProcessArea::DivideIntoStoreys(int32_t count)
{
    const float t = TheEditorPreferences.wallThickness;
    const float h = TheEditorPreferences.floorHeight;
    const float d = TheEditorPreferences.floorDistance;
    // Every storey takes a clear height plus the distance beneath it, and one more distance closes
    // the top. Height 3000, distance 300 and two storeys give 3300 * 2 + 300 = 6900. The double
    // and the limit of 2.0e9 keep the cast within int32_t; anything beyond becomes 0.
    const double top = (static_cast<double>(h) + d) * count + d;
    SetPolygonHeightsFromFirst(0, std::isfinite(top) && std::fabs(top) < 2.0e9 ? static_cast<int32_t>(top) : 0);
    SyncFaceTextures();
    Refresh();
    if (polygons.empty() || !GetSlot())
        return;
    OnePolygon inner(nullptr);
    const OnePolygon& first = polygons.front();
    for (int32_t i = 0; i < first.Count(); ++i)
        inner.vertices.push_back(first.GetVertex(i, t));
    inner.closed = true;
    // The first storey starts one distance up. Continuing the example, the storeys run from 300 to
    // 3300 and from 3600 to 6600. The height moves up once per child area in slot order; count
    // affects only this area's own height.
    float y = d;
    for (EngineSlot* child : GetSlot()->GetChildren())
        for (EngineItem* item : child->GetItems()) {
            PortalProcessArea* area = AsProcessArea(item);
            if (!area)
                continue;
            area->polygons.clear();
            for (const float level : {y, y + h}) {
                OnePolygon ring = inner;
                // The template ring has no owner, so each copy gets the area that stores it.
                ring.owner = area;
                for (PolygonVertex& v : ring.vertices)
                    v.position.y = level;
                area->polygons.push_back(ring);
            }
            y += h + d;
            // Refresh sizes the flat-wall flags by the wall textures, so the textures have to
            // match the new rings first. The lights come last because they are placed by the new
            // floor and ceiling heights.
            area->SyncFaceTextures();
            area->Refresh();
            area->MakeDefaultLights();
        }
}

// The floors above take their openings from the stairways standing here, so they have to be
// rebuilt when those stairways change.
void PortalProcessArea::RefreshAreasAboveStairways()
{
    if (!GetSlot())
        return;
    for (EngineSlot* child : GetSlot()->GetChildren())
        if (auto* stairs = dynamic_cast<PortalStairway*>(child->GetItem()))
            if (PolygonalPortalShape* above = FindProcessAreaAboveParent(stairs))
                above->Refresh();
}

void PortalProcessArea::RefreshNextAreaStairways()
{
    PortalProcessArea* parent = AsProcessArea(GetParentItem());
    if (!parent || !parent->GetSlot())
        return;
    const auto& siblings = parent->GetSlot()->GetChildren();
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (*it == GetSlot()) {
            // The iterator moves on before the test, so the last sibling ends the search without a
            // neighbour. A neighbour that is not a process area is passed over too.
            if (++it != siblings.end())
                if (PortalProcessArea* next = AsProcessArea((*it)->GetItem()))
                    next->RefreshAreasAboveStairways();
            return;
        }
}

// The order of the fields is the file format, and Read must follow it exactly. Missing walk data
// is replaced by an empty record, because Read expects one in every case.
void PortalProcessArea::Write(Archive& archive)
{
    PolygonalPortalShape::Write(archive);
    PortalPositionable::Write(archive);
    archive.Write(wallThickness);
    archive.Write(floorHeight);
    if (!GetWalkData().Get())
        GetWalkData() = WalkDataReference(new WalkData());
    GetWalkData().Get()->Save(archive);
}

void PortalProcessArea::Read(Archive& archive, float version)
{
    PolygonalPortalShape::Read(archive, version);
    // After a failure the remaining fields keep their values instead of being filled from a
    // misplaced reading position.
    if (!archive.Good() || !PortalPositionable::Read(archive, version))
        return;
    wallThickness = archive.ReadFloat();
    floorHeight = archive.ReadFloat();
    if (!GetWalkData().Get())
        GetWalkData() = WalkDataReference(new WalkData());
    GetWalkData().Get()->Load(archive, version);
    LinkHorizontalFaces();
}

bool PortalProcessArea::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 34, nullptr) != 0)
        return false;
    if (!PolygonalPortalShape::ReadOldFormat(archive))
        return false;
    PortalPositionable::ReadOldFormat(archive);
    ReadBlockFloat(archive, wallThickness);
    ReadBlockFloat(archive, floorHeight);
    // The values are not used, but the blocks must be consumed so that the next header is read
    // from the right place.
    for (int i = 0; i < 10; ++i) {
        int32_t dropped = 0;
        ReadBlockInt32(archive, dropped);
    }
    SetNodeTransforms(false);
    ReadChunkHeader(archive, 35, nullptr);
    LinkHorizontalFaces();
    return true;
}

std::unique_ptr<PortalShape> PortalProcessArea::Clone(bool createNodes) const
{
    std::unique_ptr<PortalProcessArea> copy;
    {
        // The node switch matters only while the constructor runs, since that is where nodes are
        // made; the inner scope ends it before the contents are copied.
        ShapeNodeSwitch nodeSwitch(createNodes);
        copy = std::make_unique<PortalProcessArea>(ShapeContext(), true);
    }
    copy->CopyFrom(*this);
    return copy;
}

void PortalProcessArea::CopyFrom(const PortalShape& base)
{
    PolygonalPortalShape::CopyFrom(base);
    PortalPositionable::CopyFrom(base);
    // Linked before the type test, so that a copy from another kind of shape also ends up with its
    // faces tied to its own nodes. Such a copy skips the fields below.
    LinkHorizontalFaces();
    const auto* other = dynamic_cast<const PortalProcessArea*>(&base);
    if (!other)
        return;
    flatWalls = other->flatWalls;
    wallThickness = other->wallThickness;
    floorHeight = other->floorHeight;
}

void RegisterProcessAreaShape()
{
    RegisterShapeMaker(ProcessAreaShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalProcessArea>(context, true));
    });
}

} // namespace tarvik
