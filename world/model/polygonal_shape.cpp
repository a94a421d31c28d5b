// The polygonal shapes' geometry: where they stand, their bounds, hits and
// outline, the overlay and the copy. The editor's selection and edits are in
// polygonal_shape_editing.cpp, the body's reading and writing in
// polygonal_shape_io.cpp.
#include "world/model/polygonal_shape.h"

#include "engine/scene/box_fitting.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/material_library.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/editor_markers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik {

namespace {

// Null until SetEditorMarkers is called, so whoever uses GetEditorMarkers must be ready for a null
// result.
EditorMarkers* TheEditorMarkers = nullptr;

// Serves both as the starting value for minimum searches and as the mark for "nothing hit" in
// HitTestSegment.
constexpr float LargestFloat = 3.4028235e38f;
const Vec4 White(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);

} // namespace

EditorMarkers* GetEditorMarkers() { return TheEditorMarkers; }

// Returns the markers that were set before, so a caller can put them back later. The previous
// object is not deleted here.
EditorMarkers* SetEditorMarkers(EditorMarkers* markers)
{
    EditorMarkers* previous = TheEditorMarkers;
    TheEditorMarkers = markers;
    return previous;
}

PolygonalPortalShape::PolygonalPortalShape(const ShapeContext& context, int)
    : PortalShape(context, 0)
{
    tesselationV = 1;
    // With no current face, AssignTextureByName changes no placement while MultiWallMode is 0.
    currentFaceTextures = nullptr;
    MakeOverlayNode();
}

PolygonalPortalShape::~PolygonalPortalShape() = default;


namespace {

// Takes both points through the world matrix and keeps only their y, so shapes with different
// local frames can be compared by height. The result is always true, and FindLevel does not look
// at it.
bool LevelsOf(const PortalShape& shape, float& floor, float& ceiling)
{
    floor = TransformCoord(shape.GetFloorPoint(true), shape.GetWorldMatrix()).y;
    ceiling = TransformCoord(shape.GetCeilingPoint(true), shape.GetWorldMatrix()).y;
    return true;
}

// Searches the items in the slots directly under the parent's slot for the process area that suits
// best. The better callback gets the candidate's floor and ceiling, then the item's own, rejects
// or accepts the candidate and writes a value; the lowest value wins. On a tie the first one found
// stays. The result is null if the item is not a PortalShape, its parent is not a polygonal shape,
// or the parent has no slot.
template <typename Better>
PolygonalPortalShape* FindLevel(EngineItem* item, Better better)
{
    auto* parentShape = item ? dynamic_cast<PolygonalPortalShape*>(item->GetParentItem()) : nullptr;
    auto* self = dynamic_cast<PortalShape*>(item);
    if (!parentShape || !self || !parentShape->GetSlot())
        return nullptr;
    float f = 0.0f, c = 0.0f;
    LevelsOf(*self, f, c);
    PolygonalPortalShape* best = nullptr;
    float bestValue = 0.0f;
    for (EngineSlot* child : parentShape->GetSlot()->GetChildren())
        for (EngineItem* candidateItem : child->GetItems()) {
            auto* candidate = dynamic_cast<PolygonalPortalShape*>(candidateItem);
            // A candidate needs at least three vertices in its first ring, since fewer enclose no
            // area.
            if (!candidate || candidate == self || !candidate->IsProcessAreaShape() ||
                !candidate->IsBoundToProcessArea() || candidate->polygons.empty() ||
                candidate->polygons.front().Count() <= 2)
                continue;
            float cf = 0.0f, cc = 0.0f;
            LevelsOf(*candidate, cf, cc);
            float value = 0.0f;
            if (!better(cf, cc, f, c, value))
                continue;
            // The test for a null best lets the first accepted candidate in whatever its value, so
            // the initial 0 in bestValue is never compared. That matters above ground for
            // FindProcessAreaBelow, whose values are then negative.
            if (!best || value < bestValue) {
                best = candidate;
                bestValue = value;
            }
        }
    return best;
}

} // namespace

PolygonalPortalShape* PolygonalPortalShape::FindProcessAreaBelow(EngineItem* item) const
{
    return FindLevel(item, [](float cf, float cc, float f, float, float& value) {
        // FindLevel keeps the lowest value, so the ceiling is negated to make the highest one win.
        // For an item with its floor at 6, ceilings at 3 and 5 give -3 and -5, and the one at 5 is
        // chosen.
        value = -cc; // the greatest ceiling
        // Areas without positive height are rejected. The comparison with the item's floor is
        // strict, so a ceiling at exactly that height does not count as below.
        return cc > cf && cc < f;
    });
}

PolygonalPortalShape* PolygonalPortalShape::FindProcessAreaAbove(EngineItem* item) const
{
    return FindLevel(item, [](float cf, float cc, float, float c, float& value) {
        // No negation is needed here: over an item whose ceiling is at 3, floors at 4 and 7 give 4
        // and 7, and the one at 4 wins. A floor at exactly 3 is left out.
        value = cf; // the smallest floor
        return cc > cf && cf > c;
    });
}

void PolygonalPortalShape::AddCutTriangles(MeshGeneratorFloorCeiling& generator, const std::vector<Vec3>& triangles,
                                           const Matrix4& matrix, std::deque<ClosedPolygon>* outlines,
                                           bool collectOutlines)
{
    const Matrix4 toShape = GetWorldMatrix().Inverse();
    const Matrix4 m = toShape * matrix;
    // Each three points form one triangle. A remainder of one or two points is dropped, so seven
    // points give two triangles.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        PlanarTriangle t;
        for (int k = 0; k < 3; ++k)
            t.corner[k] = TransformCoord(triangles[i + static_cast<size_t>(k)], m);
        generator.cutTriangles.push_back(t);
    }
    if (outlines && collectOutlines && !polygons.empty() && !polygons.front().vertices.empty()) {
        ClosedPolygon outline;
        for (const Vec3& p : triangles) {
            const Vec3 q = TransformCoord(p, toShape);
            outline.points.push_back({q.x, q.z});
        }
        outlines->push_back(std::move(outline));
    }
}

Vec3 PolygonalPortalShape::GetAnchor() const
{
    return polygons.empty() ? Vec3() : polygons.front().GetCentroid();
}

// Halfway between the centroids of the first and last rings, in the shape's own coordinates. With
// a single ring both are the same, and the result is that ring's centroid. A simple plane gives
// the origin even if it has rings.
Vec3 PolygonalPortalShape::GetCenter() const
{
    if (polygons.empty() || simplePlane)
        return Vec3();
    return (polygons.front().GetCentroid() + polygons.back().GetCentroid()) / 2.0f;
}

namespace {

struct FirstRingBounds {
    // The limits start crossed over, so the first vertex replaces all four of them.
    float minX = LargestFloat, maxX = -LargestFloat, minZ = LargestFloat, maxZ = -LargestFloat, y = 0.0f;
};

FirstRingBounds BoundsOf(const std::vector<OnePolygon>& polygons)
{
    FirstRingBounds b;
    if (polygons.empty())
        return b;
    const OnePolygon& ring = polygons.front();
    // The height comes from the first vertex alone; the heights of the other vertices do not
    // affect the base corners.
    if (!ring.vertices.empty())
        b.y = ring.vertices.front().position.y;
    for (const PolygonVertex& v : ring.vertices) {
        b.minX = std::min(b.minX, v.position.x);
        b.maxX = std::max(b.maxX, v.position.x);
        b.minZ = std::min(b.minZ, v.position.z);
        b.maxZ = std::max(b.maxZ, v.position.z);
    }
    return b;
}

} // namespace

// Corners 0 and 1 lie diagonally opposite each other, as do 2 and 3. Walking around the rectangle
// therefore takes the order 0, 2, 1, 3.
Vec3 PolygonalPortalShape::GetBaseCorner0() const
{
    if (polygons.empty())
        return Vec3();
    const FirstRingBounds b = BoundsOf(polygons);
    return Vec3(b.minX, b.y, b.minZ);
}

Vec3 PolygonalPortalShape::GetBaseCorner1() const
{
    if (polygons.empty())
        return Vec3();
    const FirstRingBounds b = BoundsOf(polygons);
    return Vec3(b.maxX, b.y, b.maxZ);
}

Vec3 PolygonalPortalShape::GetBaseCorner2() const
{
    if (polygons.empty())
        return Vec3();
    const FirstRingBounds b = BoundsOf(polygons);
    return Vec3(b.maxX, b.y, b.minZ);
}

Vec3 PolygonalPortalShape::GetBaseCorner3() const
{
    if (polygons.empty())
        return Vec3();
    const FirstRingBounds b = BoundsOf(polygons);
    return Vec3(b.minX, b.y, b.maxZ);
}

// Measures from the mean of all vertices, not from GetCenter, so a ring with more vertices pulls
// the centre towards itself. A single flat square with corners from (0, 0) to (4, 4) has its mean
// at (2, 2) and a radius of about 2.83.
float PolygonalPortalShape::GetRadius() const
{
    Vec3 sum;
    size_t n = 0;
    for (const OnePolygon& p : polygons)
        for (const PolygonVertex& v : p.vertices) {
            sum += v.position;
            ++n;
        }
    // Without vertices the mean below would divide by zero.
    if (n == 0)
        return 0.0f;
    const Vec3 c = sum / static_cast<float>(n);
    float r = 0.0f;
    for (const OnePolygon& p : polygons)
        for (const PolygonVertex& v : p.vertices)
            r = std::max(r, c.Distance(v.position));
    return r;
}

void PolygonalPortalShape::UpdateBoundingBox()
{
    // While this flag is set the box keeps its present value, whatever the vertices are.
    if (g_ShapeBoxesFromFile)
        return;
    std::vector<Vec3> points;
    for (const OnePolygon& p : polygons)
        for (const PolygonVertex& v : p.vertices)
            points.push_back(v.position);
    // With no vertices the default box is still set, so the box of an earlier geometry does not
    // linger.
    OrientedBox box;
    if (!points.empty())
        FitBoxToPoints(points, box);
    SetBox(box);
}

bool PolygonalPortalShape::HitTest(const Segment3& segment) const
{
    return HitTestSegment(segment, nullptr, nullptr);
}

// Finds the hit with the smallest parameter among floor, ceiling and walls, all in world
// coordinates. Both outputs may be null and are written only when something is hit.
bool PolygonalPortalShape::HitTestSegment(const Segment3& segment, Vec3* point, float* t) const
{
    if (polygons.empty())
        return false;
    float best = LargestFloat;
    Vec3 bestPoint;
    auto consider = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
        Vec3 p;
        float s = 0.0f;
        if (!IntersectLineTriangle(a, b, c, segment.p0, segment.p1, &p, &s) || s < 0.0f)
            return false;
        if (s < best) {
            best = s;
            bestPoint = p;
        }
        // True means this triangle was hit, even if an earlier hit was nearer. The callers use it
        // to skip triangles in the same plane.
        return true;
    };
    const Matrix4& world = GetWorldMatrix();
    const OnePolygon& ring = polygons.front();
    const int32_t n = ring.Count();
    // Floors of three vertices count as floors too.
    if (n >= 3) {
        ClosedPolygon outline;
        for (const PolygonVertex& v : ring.vertices) {
            const Vec3 w = TransformCoord(v.position, world);
            outline.points.push_back({w.x, w.z});
        }
        outline.MakeCounterClockwise();
        std::deque<Triangle2> triangles;
        outline.Triangulate(triangles);
        // All triangles of one level lie at the same height, and a line that is not itself level
        // crosses that plane once. After the first hit the rest of the level cannot give a nearer
        // one.
        for (const float level : {TransformCoord(GetFloorPoint(true), world).y,
                                  TransformCoord(GetCeilingPoint(true), world).y})
            for (const Triangle2& tri : triangles)
                if (consider(Vec3(tri.corner[0].x, level, tri.corner[0].y), Vec3(tri.corner[1].x, level, tri.corner[1].y),
                             Vec3(tri.corner[2].x, level, tri.corner[2].y)))
                    break;
    }
    // The walls are tested where they stand, in world coordinates.
    const Vec3 f = GetFloorPoint(true), g = GetCeilingPoint(true);
    // GetVertex wraps around, so the last wall runs from the last vertex back to the first.
    for (int32_t j = 0; j < n; ++j) {
        const Vec3 a = ring.GetVertex(j).position, b = ring.GetVertex(j + 1).position;
        // The floor and ceiling points are added as offsets in shape coordinates before the
        // transform, so the walls follow the shape's rotation and scale.
        const Vec3 q0 = TransformCoord(a + f, world), q1 = TransformCoord(b + f, world);
        const Vec3 q2 = TransformCoord(b + g, world), q3 = TransformCoord(a + g, world);
        // The wall is a parallelogram split along q0 to q2. Both halves share a plane, so the
        // second is needed only if the first is missed.
        if (!consider(q0, q1, q2))
            consider(q0, q2, q3);
    }
    if (best >= LargestFloat)
        return false;
    if (point)
        *point = bestPoint;
    if (t)
        *t = best;
    return true;
}

// Gives the first ring in world x and z, moved inwards or outwards. An open ring or one with fewer
// than three vertices returns false and leaves the caller's outline as it was.
bool PolygonalPortalShape::GetOutline(ClosedPolygon& outline, bool inset) const
{
    if (polygons.empty() || polygons.front().Count() <= 2 || !polygons.front().closed)
        return false;
    const Matrix4& world = GetWorldMatrix();
    outline.points.clear();
    for (const PolygonVertex& v : polygons.front().vertices) {
        const Vec3 w = TransformCoord(v.position, world);
        outline.points.push_back({w.x, w.z});
    }
    if (inset)
        outline.Inset(outlineInset, false);
    else
        outline.Offset(outlineOutset, false);
    return true;
}

// Only adds to the overlay node. Nothing is cleared here, so lines and points already in it stay.
void PolygonalPortalShape::DrawShapeOverlay()
{
    if (!overlayNode)
        return;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // An empty set means that all polygons are shown, not none.
        if (!shownPolygons.empty() && !shownPolygons.contains(index))
            continue;
        polygons[i].AppendOutline(*overlayNode, selectedPolygons.contains(index) ? Red : White);
    }
    // The upright lines join vertices of equal index, so they need rings that match in count. They
    // are also left out while only some polygons are shown.
    if (polygons.size() >= 2 && polygons[0].Count() == polygons[1].Count() && shownPolygons.empty()) {
        for (int32_t v = 0; v < polygons[0].Count(); ++v) {
            const uint32_t colour = PackColorARGB(selectedColumns.contains(v) ? Red : White);
            for (size_t j = 0; j + 1 < polygons.size(); ++j) {
                // Lines are stored as pairs of end points. Three rings of four vertices give four
                // columns of two segments, or 16 entries.
                overlayNode->lines.push_back({polygons[j].GetVertex(v).position, colour});
                overlayNode->lines.push_back({polygons[j + 1].GetVertex(v).position, colour});
            }
        }
    }
    for (int32_t b : pointPolygons) {
        // Indices that no longer fit the list of polygons are skipped.
        if (b < 0 || b >= static_cast<int32_t>(polygons.size()))
            continue;
        const OnePolygon& ring = polygons[static_cast<size_t>(b)];
        for (int32_t i = 0; i < ring.Count(); ++i) {
            // Each ring has a vertex with this index, so the polygon must match as well for the
            // point to turn red.
            const bool selected = i == selectedVertex && b == selectedVertexPolygon;
            overlayNode->points.push_back({ring.vertices[static_cast<size_t>(i)].position,
                                           PackColorARGB(selected ? Red : White)});
        }
    }
}

// Side 0 is the interior, 1 the exterior and 2 both. Each chosen side has its placements changed
// first and its mesh rebuilt afterwards, so that the mesh is built from the new values.
void PolygonalPortalShape::AssignTextureByName(const MaterialId& material, int side)
{
    if (currentFace == -3)
        return;
    Material* record = TheMaterialContainer.Find(material);
    auto give = [&](INT_EXT_FACE_TEX_INFO& placement) {
        placement.AssignMaterial(material);
        // For a material the container does not know, the id is still assigned but the mapping
        // lengths keep their old values.
        if (record) {
            placement.lengthU = record->faceMappingU;
            placement.lengthV = record->faceMappingV;
        }
    };
    for (const bool interior : {true, false}) {
        if (side != 2 && side != (interior ? 0 : 1))
            continue;
        // Mode 0 changes only the current face. Any other mode changes all walls, and mode 2 adds
        // the floor and ceiling.
        if (MultiWallMode != 0) {
            for (FACE_TEX_INFO& wall : wallTextures)
                give(wall.Select(interior));
            if (MultiWallMode == 2) {
                give(floorTextures.Select(interior));
                give(ceilingTextures.Select(interior));
            }
        } else if (currentFaceTextures) {
            give(currentFaceTextures->Select(interior));
        }
        if (interior)
            BuildInteriorMesh();
        else
            BuildExteriorMesh();
    }
    SelectFace(currentFace, false);
}

void PolygonalPortalShape::CopyFrom(const PortalShape& base)
{
    PortalShape::CopyFrom(base);
    // A source of another type passes on only what the base class copies.
    const auto* other = dynamic_cast<const PolygonalPortalShape*>(&base);
    if (!other)
        return;
    simplePlane = other->simplePlane;
    wallTextureMode = other->wallTextureMode;
    polygons.resize(other->polygons.size(), OnePolygon(this));
    for (size_t i = 0; i < polygons.size(); ++i) {
        // Set for rings that were already here as well as for those added by the resize, so each
        // one points to this shape and not to the source's.
        polygons[i].owner = this;
        polygons[i].CopyVerticesFrom(other->polygons[i]);
    }
    wallTextures.resize(other->wallTextures.size());
    for (size_t i = 0; i < wallTextures.size(); ++i) {
        if (nodes)
            LinkFaceTextures(wallTextures[i], static_cast<int32_t>(i));
        // Only these four members are taken over. Assigning the whole structure would also replace
        // any others that belong to this shape's own face.
        wallTextures[i].interior = other->wallTextures[i].interior;
        wallTextures[i].exterior = other->wallTextures[i].exterior;
        wallTextures[i].connections = other->wallTextures[i].connections;
        wallTextures[i].value = other->wallTextures[i].value;
    }
    auto copySides = [](FACE_TEX_INFO& to, const FACE_TEX_INFO& from) {
        to.interior = from.interior;
        to.exterior = from.exterior;
        to.connections = from.connections;
        to.value = from.value;
    };
    copySides(floorTextures, other->floorTextures);
    copySides(ceilingTextures, other->ceilingTextures);
    // The mode was copied above, so this tests the source's mode. In other modes allWallsTextures
    // keeps what it had.
    if (wallTextureMode == 0) {
        if (nodes)
            LinkFaceTextures(allWallsTextures, 0);
        copySides(allWallsTextures, other->allWallsTextures);
    }
}


// The groups by face: floor -3, ceiling -2, the walls from 0.
void PolygonalPortalShape::ShowFaceMaterials()
{
    // Handles both sides of a face, each with the stream and the material that belong to that
    // side.
    const auto show = [this](const FACE_TEX_INFO& face, int32_t index) {
        for (const bool interior : {true, false})
            ShowMaterialOn(GetFaceStream(index, interior).second, face.Select(interior).material);
    };
    show(floorTextures, -3);
    show(ceilingTextures, -2);
    for (size_t i = 0; i < wallTextures.size(); ++i)
        show(wallTextures[i], static_cast<int32_t>(i));
}

} // namespace tarvik
