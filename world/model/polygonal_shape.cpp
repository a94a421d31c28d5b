#include "world/model/polygonal_shape.h"

#include "engine/scene/box_fitting.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/material_library.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/editor_markers.h"
#include "world/model/shape_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {

EditorMarkers* TheEditorMarkers = nullptr;

constexpr float LargestFloat = 3.4028235e38f;
const Vec4 White(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);

Vec4 Clamped(Vec4 c)
{
    c.ClampAll(0.0f, 1.0f);
    return c;
}

} // namespace

EditorMarkers* GetEditorMarkers() { return TheEditorMarkers; }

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
    currentFaceTextures = nullptr;
    MakeOverlayNode();
}

PolygonalPortalShape::~PolygonalPortalShape() = default;

OnePolygon* PolygonalPortalShape::GetCurrentPolygon()
{
    if (polygons.empty())
        return nullptr;
    // An index past the list (a stale selection) counts as none.
    if (currentPolygon < 0 || currentPolygon >= static_cast<int32_t>(polygons.size()))
        return &polygons.front();
    return &polygons[static_cast<size_t>(currentPolygon)];
}

void PolygonalPortalShape::ClearSelection()
{
    selectedVertex = selectedVertexPolygon = -1;
    selectedPolygons.clear();
    selectedColumns.clear();
    Rebuild();
    if (EditorMarkers* markers = GetEditorMarkers())
        markers->SetVertexMarkerHidden(true);
}

void PolygonalPortalShape::SelectPolygon(int32_t index, bool clearFirst)
{
    if (clearFirst)
        ClearSelection();
    currentPolygon = index;
    currentColumn = -1;
    if (index != -1) {
        selectedPolygons.insert(index);
        Rebuild();
    }
}

void PolygonalPortalShape::SelectColumn(int32_t index, bool clearFirst)
{
    if (clearFirst)
        ClearSelection();
    currentPolygon = -1;
    currentColumn = index;
    if (index != -1) {
        selectedColumns.insert(index);
        Rebuild();
    }
}

void PolygonalPortalShape::SelectVertex(int32_t polygonIndex, int32_t vertexIndex)
{
    ClearSelection();
    if (polygonIndex == -1 || vertexIndex == -1)
        return;
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    selectedVertex = vertexIndex;
    selectedVertexPolygon = polygonIndex;
    Rebuild();
    EditorMarkers* markers = GetEditorMarkers();
    if (!markers)
        return;
    markers->SetVertexMarkerHidden(false);
    const PolygonVertex v = polygons[static_cast<size_t>(polygonIndex)].GetVertex(vertexIndex);
    const Matrix4& world = GetWorldMatrix();
    const Matrix4 turn = world.RotationPart();
    Vec3 ring, cross;
    if (!v.smooth) {
        markers->SetVertexMarkerHidden(true);
    } else {
        ring = TransformCoord(v.ringTangent.Normalized(), turn);
        cross = TransformCoord(v.crossTangent.Normalized(), turn);
    }
    markers->PlaceVertexMarker(TransformCoord(v.position, world), ring, cross);
}

std::pair<SceneNodeTriMesh*, MaterialGroup*> PolygonalPortalShape::GetFaceStream(int32_t faceIndex, bool interior)
{
    SceneNodeTriMesh* node = interior ? InteriorMesh() : ExteriorMesh();
    if (!node || faceIndex + 3 < 0)
        return {nullptr, nullptr};
    return {node, node->GetGroup(static_cast<uint32_t>(faceIndex + 3))};
}

Triangle PolygonalPortalShape::GetFacePlane(int32_t face) const
{
    Triangle plane;
    if (polygons.empty())
        return plane;
    std::vector<Vec3> points;
    if (face == -1 || face == -2) {
        (face == -1 ? polygons.front() : polygons.back()).GetPositions(points);
        plane.FromPoints(points);
        return plane;
    }
    const OnePolygon& ring = currentPolygon >= 0 && currentPolygon < static_cast<int32_t>(polygons.size())
                                 ? polygons[static_cast<size_t>(currentPolygon)]
                                 : polygons.front();
    const Vec3 a = ring.GetVertex(face).position;
    const Vec3 b = ring.GetVertex(face + 1).position;
    const Vec3 h = GetCeilingPoint(true) - GetFloorPoint(true);
    const Matrix4& world = GetWorldMatrix();
    const Matrix4 turn = world.RotationPart();
    plane.corner = TransformCoord(a + h, world);
    plane.edge1 = TransformCoord(b - a, turn);
    plane.edge2 = TransformCoord(h, turn);
    return plane;
}

Vec3 PolygonalPortalShape::GetFaceNormal() const
{
    if (currentFace == -1)
        return Vec3(0.0f, -1.0f, 0.0f);
    if (currentFace == -2)
        return Vec3(0.0f, 1.0f, 0.0f);
    const Triangle plane = GetFacePlane(currentFace);
    return (-plane.edge1.Cross(plane.edge2)).Normalized();
}

void PolygonalPortalShape::FillColouredMesh(SceneNodeTriMesh& node, const std::vector<ColouredVertex>& vertices)
{
    node.SetFormat(66, static_cast<int32_t>(vertices.size()), false);
    if (VertexStream* stream = node.FindStream(0, true)) {
        stream->EnsureSize();
        if (void* bytes = stream->LockVertices()) {
            static_assert(sizeof(ColouredVertex) == 16);
            std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(ColouredVertex));
            stream->UnlockVertices();
        }
    }
    MaterialGroup* group = node.GetGroup(0);
    group->first = 0;
    group->count = static_cast<int32_t>(vertices.size());
    node.RebuildBatches();
    node.hidden = false;
}

void PolygonalPortalShape::SelectFace(int32_t face, bool single)
{
    EditorMarkers* markers = GetEditorMarkers();
    SceneNodeTriMesh* highlight = markers ? markers->FaceHighlight() : nullptr;
    if (face == -3) {
        if (highlight)
            highlight->hidden = true;
        if (currentFace != -3)
            currentFaceTextures = nullptr;
    }
    currentFace = face;
    if (face == -3 || polygons.empty())
        return;
    const Vec4 base = markers ? markers->FaceHighlightColour() : Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    const uint32_t outer = PackColorARGB(Clamped(base.Scaled(1.5f)));
    const uint32_t inner = PackColorARGB(Clamped(base));
    const Matrix4& world = GetWorldMatrix();
    std::vector<ColouredVertex> band;
    auto addBand = [&](const std::vector<Vec3>& first, const std::vector<Vec3>& second) {
        const size_t n = first.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p0 = TransformCoord(first[i], world), p1 = TransformCoord(first[(i + 1) % n], world);
            const Vec3 q0 = TransformCoord(second[i], world), q1 = TransformCoord(second[(i + 1) % n], world);
            const ColouredVertex P0{p0, outer}, P1{p1, outer}, Q0{q0, inner}, Q1{q1, inner};
            for (const ColouredVertex& v : {P0, P1, Q1, P0, Q1, P1, P0, Q1, Q0, P0, Q0, Q1})
                band.push_back(v);
        }
    };
    const bool together = face >= 0 && !single && (wallTextureMode == 0 || MultiWallMode != 0);
    auto ringBand = [&](const OnePolygon& ring) {
        std::vector<Vec3> outerRing, innerRing;
        ring.GetPositions(outerRing);
        const float d = -0.2f * GetRadius();
        for (int32_t i = 0; i < ring.Count(); ++i)
            innerRing.push_back(ring.GetOffsetCorner(i, d));
        addBand(outerRing, innerRing);
    };
    if (face == -1 || together) {
        ringBand(polygons.front());
        currentFaceTextures = &floorTextures;
    }
    if (face == -2 || together) {
        ringBand(polygons.back());
        currentFaceTextures = &ceilingTextures;
    }
    if (face >= 0) {
        if (wallTextureMode == 0)
            currentFaceTextures = &allWallsTextures;
        if (single || (wallTextureMode == 1 && MultiWallMode == 0)) {
            if (face < static_cast<int32_t>(wallTextures.size()))
                currentFaceTextures = &wallTextures[static_cast<size_t>(face)];
            const OnePolygon& bottom = polygons.front();
            const OnePolygon& top = polygons.back();
            const Vec3 a = bottom.GetVertex(face).position, b = bottom.GetVertex(face + 1).position;
            const Vec3 c = top.GetVertex(face + 1).position, d = top.GetVertex(face).position;
            const Vec3 rise = GetCeilingPoint(true) - GetFloorPoint(true);
            const Vec3 e = (b - a).Normalized();
            const Vec3 up = rise.Normalized();
            const float k = 0.1f * ((b - a).Length() + rise.Length());
            const Vec3 E = e * k, U = up * k;
            addBand({a + E * 2 + U * 2, b - E * 2 + U * 2, c - E * 2 - U * 2, d + E * 2 - U * 2},
                    {a + E + U, b - E + U, c - E - U, d + E - U});
        }
    }
    if (!highlight)
        return;
    if (band.empty()) {
        highlight->hidden = true;
        highlight->ClearGeometry();
        return;
    }
    FillColouredMesh(*highlight, band);
}

void PolygonalPortalShape::SelectNextFace(bool wrap)
{
    if (currentFaceTextures)
        currentFaceTextures->value = -1;
    openingPreview = nullptr;
    ShowOpeningPreview(true);
    ShowOpeningPreview(false);
    int32_t f = 0;
    if (simplePlane || currentFace == -3) {
        f = 0;
    } else {
        f = currentFace + 1;
        if (f >= static_cast<int32_t>(wallTextures.size()))
            f = wrap ? 0 : -2;
        else if ((wallTextureMode == 0 || MultiWallMode == 1) && f > 0)
            f = wrap ? 0 : -2;
        if (MultiWallMode == 2)
            f = 0;
    }
    SelectFace(f, false);
}

void PolygonalPortalShape::ShowOpeningPreview(bool skip)
{
    EditorMarkers* markers = GetEditorMarkers();
    SceneNodeTriMesh* node = markers ? markers->OpeningPreview() : nullptr;
    if (skip || !node)
        return;
    if (!openingPreview || openingPreview->points.size() < 4) {
        node->hidden = true;
        return;
    }
    Matrix4 frame;
    frame.FromTriangle(openingPreview->frame);
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2& q = openingPreview->points[static_cast<size_t>(i)];
        p[i] = TransformCoord(Vec3(q.x, q.y, -0.15f), frame);
    }
    const uint32_t yellow = PackColorARGB(Vec4(1.0f, 1.0f, 0.0f, 1.0f));
    std::vector<ColouredVertex> v;
    for (int k : {0, 1, 2, 0, 2, 1, 2, 3, 0, 2, 0, 3})
        v.push_back({p[k], yellow});
    FillColouredMesh(*node, v);
}

void PolygonalPortalShape::GetCurrentPolygonExtent(Vec3& origin, Vec3& uAxis, Vec3& vAxis)
{
    OnePolygon* ring = GetCurrentPolygon();
    if (!ring || ring->vertices.empty()) {
        origin = uAxis = vAxis = Vec3();
        return;
    }
    Vec3 lo = ring->vertices.front().position, hi = lo;
    for (const PolygonVertex& v : ring->vertices) {
        lo = Vec3(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z));
        hi = Vec3(std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z));
    }
    origin = lo;
    uAxis = Vec3(hi.x - lo.x, 0.0f, 0.0f);
    vAxis = Vec3(0.0f, 0.0f, hi.z - lo.z);
}

void PolygonalPortalShape::FitCeilingTexture(bool interior)
{
    Vec3 o, u, v;
    GetCurrentPolygonExtent(o, u, v);
    ceilingTextures.Select(interior).SetFrame(o, u, v);
}

void PolygonalPortalShape::FitFloorTexture(bool interior)
{
    Vec3 o, u, v;
    GetCurrentPolygonExtent(o, u, v);
    floorTextures.Select(interior).SetFrame(o + u + v, -u, -v);
}

void PolygonalPortalShape::FitWallTexture(int32_t wall, bool interior)
{
    if (wallTextureMode == 0) {
        allWallsTextures.Select(interior).SetFrame(Vec3(), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        return;
    }
    if (polygons.empty() || wall < 0 || wall >= static_cast<int32_t>(wallTextures.size()))
        return;
    const Vec3 a = polygons.front().GetVertex(wall).position, b = polygons.front().GetVertex(wall + 1).position;
    const Vec3 c = polygons.back().GetVertex(wall).position, d = polygons.back().GetVertex(wall + 1).position;
    const Vec3 up = (c + d) / 2.0f - (a + b) / 2.0f;
    FACE_TEX_INFO& record = wallTextures[static_cast<size_t>(wall)];
    if (interior)
        record.interior.SetFrame(a, b - a, up);
    else
        record.exterior.SetFrame(b, a - b, up);
}

void PolygonalPortalShape::LinkFaceTextures(FACE_TEX_INFO& record, int32_t faceIndex)
{
    auto [inNode, inGroup] = GetFaceStream(faceIndex, true);
    auto [outNode, outGroup] = GetFaceStream(faceIndex, false);
    record.interior.node = inNode;
    record.interior.faceGroup = inGroup;
    record.exterior.node = outNode;
    record.exterior.faceGroup = outGroup;
}

void PolygonalPortalShape::SyncFaceTextures()
{
    OnePolygon* ring = GetCurrentPolygon();
    const size_t walls = ring ? ring->vertices.size() : 0;
    if (wallTextures.size() != walls)
        wallTextures.resize(walls);
    for (size_t i = 0; i < walls; ++i) {
        LinkFaceTextures(wallTextures[i], static_cast<int32_t>(i));
        FitWallTexture(static_cast<int32_t>(i), true);
        FitWallTexture(static_cast<int32_t>(i), false);
    }
    if (wallTextureMode == 0) {
        LinkFaceTextures(allWallsTextures, 0);
        FitWallTexture(0, true);
        FitWallTexture(0, false);
    }
    LinkFaceTextures(floorTextures, -3);
    LinkFaceTextures(ceilingTextures, -2);
    FitFloorTexture(true);
    FitFloorTexture(false);
    FitCeilingTexture(true);
    FitCeilingTexture(false);
}

float PolygonalPortalShape::GetMaxWidth() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetWidth());
    return m;
}

float PolygonalPortalShape::GetMaxDepth() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetDepth());
    return m;
}

float PolygonalPortalShape::GetMaxPerimeter() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetPerimeter());
    return m;
}

float PolygonalPortalShape::GetColumnLength(int32_t vertexIndex) const
{
    if (polygons.size() < 2)
        return 0.0f;
    const int32_t n = polygons.front().Count();
    if (n == 0)
        return 0.0f;
    const int32_t k = ((vertexIndex % n) + n) % n;
    float sum = 0.0f;
    // Each ring is indexed cyclically by its own count, so rings of differing
    // counts never read past their vertices.
    for (size_t i = 0; i + 1 < polygons.size(); ++i)
        sum += polygons[i].GetVertex(k).position.Distance(polygons[i + 1].GetVertex(k).position);
    return sum;
}

float PolygonalPortalShape::GetMaxColumnLength() const
{
    if (polygons.empty())
        return 0.0f;
    float m = 0.0f;
    for (int32_t v = 0; v < polygons.front().Count(); ++v)
        m = std::max(m, GetColumnLength(v));
    return m;
}

void PolygonalPortalShape::SetWidth(float width)
{
    const float max = GetMaxWidth();
    if (max < 1e-8f)
        return;
    const float factor = width / max;
    for (OnePolygon& p : polygons)
        p.SetWidth(p.GetWidth() * factor);
}

void PolygonalPortalShape::SetDepth(float depth)
{
    const float max = GetMaxDepth();
    if (max < 1e-8f)
        return;
    const float factor = depth / max;
    for (OnePolygon& p : polygons)
        p.SetDepth(p.GetDepth() * factor);
}

void PolygonalPortalShape::SetLayerSpacing(int32_t polygonIndex, float spacing)
{
    if (spacing <= 0.0f || polygons.empty())
        return;
    // The step is between a ring and the next one: both must exist.
    if (polygonIndex < 0 || polygonIndex + 1 >= static_cast<int32_t>(polygons.size()))
        return;
    const OnePolygon& lower = polygons[static_cast<size_t>(polygonIndex)];
    const OnePolygon& upper = polygons[static_cast<size_t>(polygonIndex + 1)];
    if (lower.vertices.empty() || upper.vertices.empty())
        return;
    const float dy = spacing - (upper.vertices[0].position.y - lower.vertices[0].position.y);
    for (size_t i = static_cast<size_t>(polygonIndex) + 1; i < polygons.size(); ++i)
        for (int32_t v = 0; v < polygons[i].Count(); ++v)
            polygons[i].TranslateVertex(v, Vec3(0.0f, dy, 0.0f));
    Rebuild();
}

void PolygonalPortalShape::SetPolygonHeightsFromFirst(int32_t bottom, int32_t top)
{
    if (polygons.empty())
        return;
    const int32_t count = static_cast<int32_t>(polygons.size());
    // A single ring has no step: it goes to the bottom.
    const int32_t step = count > 1 ? (top - bottom) / (count - 1) : 0;
    const OnePolygon first = polygons.front();
    for (int32_t i = 0; i < count; ++i) {
        polygons[static_cast<size_t>(i)].CopyVerticesFrom(first);
        polygons[static_cast<size_t>(i)].SetHeights(static_cast<float>(bottom + i * step), 0);
    }
}

void PolygonalPortalShape::SpreadPolygonHeights(float height)
{
    if (polygons.empty() || polygons.front().vertices.empty())
        return;
    const size_t count = polygons.size();
    const float step = count > 1 ? height / static_cast<float>(count - 1) : 0.0f;
    const float y0 = polygons.front().vertices[0].position.y;
    for (size_t i = 0; i < count; ++i)
        polygons[i].SetHeights(y0 + static_cast<float>(i) * step, 0);
}

void PolygonalPortalShape::ScaleAbout(const Vec3& centre, float factor)
{
    for (OnePolygon& p : polygons)
        for (PolygonVertex& v : p.vertices)
            v.position *= factor;
    if (IsPlaceable())
        SetPlacementPosition(centre + (GetPlacementPosition() - centre) * factor);
    if (EngineSlot* slot = GetSlot())
        slot->Refresh(false);
}

void PolygonalPortalShape::ScaleRingTangentsByEdges(bool multiply)
{
    for (OnePolygon& p : polygons) {
        const int32_t n = p.Count();
        for (int32_t j = 0; j < n; ++j) {
            const float l = p.GetVertex(j).position.Distance(p.GetVertex(j + 1).position);
            PolygonVertex& v = p.vertices[static_cast<size_t>(j)];
            if (multiply)
                v.ringTangent *= l;
            else if (l >= 1e-8f)
                v.ringTangent /= l;
        }
    }
}

void PolygonalPortalShape::ScaleRingTangents(float factor)
{
    for (OnePolygon& p : polygons)
        for (PolygonVertex& v : p.vertices)
            v.ringTangent *= factor;
}

namespace {

// The unit vector of (b - a) x (a - c); zero for a degenerate triangle.
Vec3 TriangleNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (b - a).Cross(a - c).Normalized();
}

} // namespace

void PolygonalPortalShape::ComputeVertexHandles(int32_t r, int32_t k, Vec3& along, Vec3& across) const
{
    along = across = Vec3();
    const int32_t rings = static_cast<int32_t>(polygons.size());
    if (r < 0 || r >= rings || polygons[static_cast<size_t>(r)].Count() == 0)
        return;
    const OnePolygon& ring = polygons[static_cast<size_t>(r)];
    const Vec3 p = ring.GetVertex(k).position;
    const Vec3 next = ring.GetVertex(k + 1).position;
    const Vec3 previous = ring.GetVertex(k - 1).position;
    const bool first = r == 0, last = r == rings - 1;
    Vec3 above = p, below = p;
    if (!last)
        above = polygons[static_cast<size_t>(r + 1)].GetVertex(k).position;
    if (!first)
        below = polygons[static_cast<size_t>(r - 1)].GetVertex(k).position;
    if (last && !first)
        above = p + (p - below);
    if (first && !last)
        below = p - (above - p);
    Vec3 na = TriangleNormal(p, above, previous), nb = TriangleNormal(p, next, above);
    Vec3 nc = TriangleNormal(p, previous, below), nd = TriangleNormal(p, below, next);
    if (last) {
        na = nc;
        nb = nd;
    }
    if (first) {
        nc = na;
        nd = nb;
    }
    const Vec3 n = (((na + nc) / 2.0f + (nb + nd) / 2.0f) / 2.0f).Normalized();
    const Vec3 c = next - p, d = previous - p;
    Vec3 f = (c + d) / 2.0f;
    if (f.Dot(n) < 0.0f)
        f = -f;
    const Vec3 dc = d.Cross(c);
    along = (f.Length() > 1e-8f && dc.Length() > 1e-8f) ? f.Cross(dc).Normalized() : (c - d).Normalized();
    const Vec3 l = above - p, o = below - p;
    Vec3 u = (l + o) / 2.0f;
    if (u.Dot(n) < 0.0f)
        u = -u;
    const Vec3 lo = l.Cross(o);
    across = (u.Length() > 1e-8f && lo.Length() > 1e-8f) ? n.Cross(lo).Normalized() : (l - o).Normalized();
    if (along.Cross(across).Dot(n) > 0.0f)
        across = -across;
}

void PolygonalPortalShape::SetVertexSmooth(int32_t polygonIndex, int32_t vertexIndex, bool smooth)
{
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    OnePolygon& ring = polygons[static_cast<size_t>(polygonIndex)];
    if (vertexIndex < 0 || vertexIndex >= ring.Count())
        return;
    PolygonVertex& v = ring.vertices[static_cast<size_t>(vertexIndex)];
    if (!smooth) {
        v.smooth = 0;
        return;
    }
    v.smooth = 1;
    ComputeVertexHandles(polygonIndex, vertexIndex, v.ringTangent, v.crossTangent);
}

void PolygonalPortalShape::SetPolygonSmooth(int32_t polygonIndex, bool smooth)
{
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    for (int32_t v = 0; v < polygons[static_cast<size_t>(polygonIndex)].Count(); ++v)
        SetVertexSmooth(polygonIndex, v, smooth);
}

void PolygonalPortalShape::SetColumnSmooth(int32_t vertexIndex, bool smooth)
{
    for (size_t r = 0; r < polygons.size(); ++r)
        SetVertexSmooth(static_cast<int32_t>(r), vertexIndex, smooth);
}

void PolygonalPortalShape::ClearFaceMesh(bool interior)
{
    if (SceneNodeTriMesh* node = interior ? InteriorMesh() : ExteriorMesh())
        node->ClearGeometry();
}

namespace {

bool LevelsOf(const PortalShape& shape, float& floor, float& ceiling)
{
    floor = TransformCoord(shape.GetFloorPoint(true), shape.GetWorldMatrix()).y;
    ceiling = TransformCoord(shape.GetCeilingPoint(true), shape.GetWorldMatrix()).y;
    return true;
}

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
            if (!candidate || candidate == self || !candidate->IsProcessAreaShape() ||
                !candidate->IsBoundToProcessArea() || candidate->polygons.empty() ||
                candidate->polygons.front().Count() <= 2)
                continue;
            float cf = 0.0f, cc = 0.0f;
            LevelsOf(*candidate, cf, cc);
            float value = 0.0f;
            if (!better(cf, cc, f, c, value))
                continue;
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
        value = -cc; // the greatest ceiling
        return cc > cf && cc < f;
    });
}

PolygonalPortalShape* PolygonalPortalShape::FindProcessAreaAbove(EngineItem* item) const
{
    return FindLevel(item, [](float cf, float cc, float, float c, float& value) {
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

Vec3 PolygonalPortalShape::GetCenter() const
{
    if (polygons.empty() || simplePlane)
        return Vec3();
    return (polygons.front().GetCentroid() + polygons.back().GetCentroid()) / 2.0f;
}

namespace {

struct FirstRingBounds {
    float minX = LargestFloat, maxX = -LargestFloat, minZ = LargestFloat, maxZ = -LargestFloat, y = 0.0f;
};

FirstRingBounds BoundsOf(const std::vector<OnePolygon>& polygons)
{
    FirstRingBounds b;
    if (polygons.empty())
        return b;
    const OnePolygon& ring = polygons.front();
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

float PolygonalPortalShape::GetRadius() const
{
    Vec3 sum;
    size_t n = 0;
    for (const OnePolygon& p : polygons)
        for (const PolygonVertex& v : p.vertices) {
            sum += v.position;
            ++n;
        }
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
    if (g_ShapeBoxesFromFile)
        return;
    std::vector<Vec3> points;
    for (const OnePolygon& p : polygons)
        for (const PolygonVertex& v : p.vertices)
            points.push_back(v.position);
    OrientedBox box;
    if (!points.empty())
        FitBoxToPoints(points, box);
    SetBox(box);
}

bool PolygonalPortalShape::HitTest(const Segment3& segment) const
{
    return HitTestSegment(segment, nullptr, nullptr);
}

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
        for (const float level : {TransformCoord(GetFloorPoint(true), world).y,
                                  TransformCoord(GetCeilingPoint(true), world).y})
            for (const Triangle2& tri : triangles)
                if (consider(Vec3(tri.corner[0].x, level, tri.corner[0].y), Vec3(tri.corner[1].x, level, tri.corner[1].y),
                             Vec3(tri.corner[2].x, level, tri.corner[2].y)))
                    break;
    }
    // The walls are tested where they stand, in world coordinates.
    const Vec3 f = GetFloorPoint(true), g = GetCeilingPoint(true);
    for (int32_t j = 0; j < n; ++j) {
        const Vec3 a = ring.GetVertex(j).position, b = ring.GetVertex(j + 1).position;
        const Vec3 q0 = TransformCoord(a + f, world), q1 = TransformCoord(b + f, world);
        const Vec3 q2 = TransformCoord(b + g, world), q3 = TransformCoord(a + g, world);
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

void PolygonalPortalShape::DrawShapeOverlay()
{
    if (!overlayNode)
        return;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        if (!shownPolygons.empty() && !shownPolygons.contains(index))
            continue;
        polygons[i].AppendOutline(*overlayNode, selectedPolygons.contains(index) ? Red : White);
    }
    if (polygons.size() >= 2 && polygons[0].Count() == polygons[1].Count() && shownPolygons.empty()) {
        for (int32_t v = 0; v < polygons[0].Count(); ++v) {
            const uint32_t colour = PackColorARGB(selectedColumns.contains(v) ? Red : White);
            for (size_t j = 0; j + 1 < polygons.size(); ++j) {
                overlayNode->lines.push_back({polygons[j].GetVertex(v).position, colour});
                overlayNode->lines.push_back({polygons[j + 1].GetVertex(v).position, colour});
            }
        }
    }
    for (int32_t b : pointPolygons) {
        if (b < 0 || b >= static_cast<int32_t>(polygons.size()))
            continue;
        const OnePolygon& ring = polygons[static_cast<size_t>(b)];
        for (int32_t i = 0; i < ring.Count(); ++i) {
            const bool selected = i == selectedVertex && b == selectedVertexPolygon;
            overlayNode->points.push_back({ring.vertices[static_cast<size_t>(i)].position,
                                           PackColorARGB(selected ? Red : White)});
        }
    }
}

void PolygonalPortalShape::AssignTextureByName(const MaterialId& material, int side)
{
    if (currentFace == -3)
        return;
    Material* record = TheMaterialContainer.Find(material);
    auto give = [&](INT_EXT_FACE_TEX_INFO& placement) {
        placement.AssignMaterial(material);
        if (record) {
            placement.lengthU = record->faceMappingU;
            placement.lengthV = record->faceMappingV;
        }
    };
    for (const bool interior : {true, false}) {
        if (side != 2 && side != (interior ? 0 : 1))
            continue;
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

void PolygonalPortalShape::Write(Archive& archive)
{
    PortalShape::Write(archive);
    archive.WriteLong(static_cast<int32_t>(polygons.size()));
    for (OnePolygon& p : polygons)
        p.Write(archive);
    archive.WriteBool(noMaterialRefs);
    archive.WriteLong(static_cast<int32_t>(wallTextures.size()));
    for (FACE_TEX_INFO& wall : wallTextures)
        wall.Write(archive);
    if (hasFloorTextures)
        floorTextures.Write(archive);
    if (hasCeilingTextures)
        ceilingTextures.Write(archive);
    archive.WriteLong(wallTextureMode);
    if (wallTextureMode == 0)
        allWallsTextures.Write(archive);
    archive.WriteBool(walkable);
    archive.WriteBool(simplePlane);
}

void PolygonalPortalShape::Read(Archive& archive, float v)
{
    PortalShape::Read(archive, v);
    if (!archive.Good())
        return;
    const int32_t n = archive.ReadLong();
    if (!archive.Good())
        return;
    if (n < 0) {
        archive.MarkFailed();
        return;
    }
    polygons.clear();
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        OnePolygon ring(this);
        ring.Read(archive, v);
        if (archive.Good())
            polygons.push_back(std::move(ring));
    }
    if (!archive.Good())
        return;
    if (VersionAtLeastF(v, 2.032f))
        noMaterialRefs = archive.ReadBool();
    const int32_t w = archive.ReadLong();
    if (!archive.Good())
        return;
    if (w < 0) {
        archive.MarkFailed();
        return;
    }
    wallTextures.clear();
    for (int32_t i = 0; i < w && archive.Good(); ++i) {
        FACE_TEX_INFO record;
        LinkFaceTextures(record, i);
        record.Read(archive, v);
        if (archive.Good())
            wallTextures.push_back(std::move(record));
    }
    if (!archive.Good())
        return;
    if (hasFloorTextures)
        floorTextures.Read(archive, v);
    if (hasCeilingTextures && archive.Good())
        ceilingTextures.Read(archive, v);
    wallTextureMode = archive.ReadLong();
    if (wallTextureMode == 0 && archive.Good())
        allWallsTextures.Read(archive, v);
    if (VersionAtLeastF(v, 1.8f))
        walkable = archive.ReadBool();
    if (VersionAtLeastF(v, 2.03f))
        simplePlane = archive.ReadBool();
    if (VersionBelowF(v, 2.077f))
        pivot = GetCenter();
}

bool PolygonalPortalShape::ReadOldFormat(Archive& archive)
{
    int32_t id = 0;
    if (ReadChunkHeader(archive, 0, &id) != 0 || (id != 16 && id != 40))
        return false;
    if (!PortalShape::ReadOldFormat(archive))
        return false;
    int32_t n = 0;
    ReadBlockInt32(archive, n);
    if (overlayNode)
        overlayNode->hidden = true;
    if (n < 0 || !archive.Good()) {
        archive.MarkFailed();
        return false;
    }
    polygons.clear();
    for (int32_t i = 0; i < n; ++i) {
        OnePolygon ring(this);
        if (!ring.ReadOldFormat(archive))
            return false;
        polygons.push_back(std::move(ring));
    }
    int32_t w = 0;
    ReadBlockInt32(archive, w);
    if (w < 0 || !archive.Good()) {
        archive.MarkFailed();
        return false;
    }
    wallTextures.clear();
    for (int32_t i = 0; i < w; ++i) {
        FACE_TEX_INFO record;
        LinkFaceTextures(record, i);
        if (!record.ReadOldFormat(archive))
            return false;
        wallTextures.push_back(std::move(record));
    }
    if (id == 40) {
        if (hasFloorTextures && !floorTextures.ReadOldFormat(archive))
            return false;
        if (hasCeilingTextures && !ceilingTextures.ReadOldFormat(archive))
            return false;
    }
    ReadBlockInt32(archive, wallTextureMode);
    if (wallTextureMode == 0 && !allWallsTextures.ReadOldFormat(archive))
        return false;
    if (!archive.Good())
        return false;
    ReadChunkHeader(archive, id == 16 ? 17 : 41, nullptr);
    return true;
}

void PolygonalPortalShape::CopyFrom(const PortalShape& base)
{
    PortalShape::CopyFrom(base);
    const auto* other = dynamic_cast<const PolygonalPortalShape*>(&base);
    if (!other)
        return;
    simplePlane = other->simplePlane;
    wallTextureMode = other->wallTextureMode;
    polygons.resize(other->polygons.size(), OnePolygon(this));
    for (size_t i = 0; i < polygons.size(); ++i) {
        polygons[i].owner = this;
        polygons[i].CopyVerticesFrom(other->polygons[i]);
    }
    wallTextures.resize(other->wallTextures.size());
    for (size_t i = 0; i < wallTextures.size(); ++i) {
        if (nodes)
            LinkFaceTextures(wallTextures[i], static_cast<int32_t>(i));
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
    if (wallTextureMode == 0) {
        if (nodes)
            LinkFaceTextures(allWallsTextures, 0);
        copySides(allWallsTextures, other->allWallsTextures);
    }
}


// The groups by face: floor -3, ceiling -2, the walls from 0.
void PolygonalPortalShape::ShowFaceMaterials()
{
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
