#pragma once
// One polygon of a polygonal shape: a ring of vertices, open while the editor
// draws it and closed afterwards, with the drawing rules the editor relies on.
//
// Record: long closed 1/0; vec4 (0, 0, 0, 1); long 0; long n; per vertex:
// vec3 position, vec3 aux vector, long colour, vec2 aux point, long smooth,
// vec3 ring tangent, vec3 cross tangent, float ring weight, float cross
// weight; long 1.
#include "core/archive/archive.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"

#include <memory>
#include <vector>

namespace tarvik {

class PolygonalPortalShape;
class SceneNodePolygon;

struct PolygonVertex {
    Vec3 position;
    Vec3 auxVector;
    int32_t colour = -1;
    Vec2 auxPoint;
    int32_t smooth = 0;
    Vec3 ringTangent;
    Vec3 crossTangent;
    float ringWeight = 1.0f;
    float crossWeight = 1.0f;

    // Position, aux vector, colour and aux point only.
    void CopyFrom(const PolygonVertex& other);
};

class OnePolygon : public Archiver {
public:
    explicit OnePolygon(PolygonalPortalShape* owner = nullptr) : owner(owner) {}
    OnePolygon(const OnePolygon& other) : Archiver() { Assign(other); }
    OnePolygon& operator=(const OnePolygon& other) { Assign(other); return *this; }
    ~OnePolygon() override = default;

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    // The old chunked body (chunks 18 and 19); it always loses its last vertex.
    bool ReadOldFormat(Archive& archive);

    void Assign(const OnePolygon& other);
    void CopyVerticesFrom(const OnePolygon& other);
    void ResetToOneVertex();
    void Reset(int32_t n);

    int32_t Count() const { return static_cast<int32_t>(vertices.size()); }
    // Cyclic access; t moves the vertex's x and z to its offset corner.
    PolygonVertex GetVertex(int32_t i, float t = 0.0f) const;
    void SetVertex(int32_t i, const PolygonVertex& v) { vertices[static_cast<size_t>(i)] = v; }
    void SetVertexPosition(int32_t i, const Vec3& p) { vertices[static_cast<size_t>(i)].position = p; }
    void TranslateVertex(int32_t i, const Vec3& d) { vertices[static_cast<size_t>(i)].position += d; }
    void ClearSmooth(int32_t i) { vertices[static_cast<size_t>(i)].smooth = 0; }
    bool GetLastVertexPosition(Vec3& out) const;
    bool GetLastEdge(Vec3& out) const;
    void GetPositions(std::vector<Vec3>& out) const;
    // Vertex i moved by distance to the left of both of its edges (x, z).
    Vec3 GetOffsetCorner(int32_t i, float distance) const;

    void SetHeights(float value, int mode);
    void SetColour(const Vec4& rgba);
    void MakeRectangle(float width, float depth);
    void MakeSquare(float size, float height);
    void MakeRegularPolygon(int32_t count, float radius, float height);
    void SetWidth(float width);
    void SetDepth(float depth);
    void Reverse();

    float GetWidth() const;
    float GetDepth() const;
    Vec3 GetCentroid() const;
    float GetPerimeter() const;

    // --- Drawing.
    bool CommitLastVertex(const Vec3& point);
    void MoveLastVertex(const Vec3& point);
    bool TryClose();
    bool IsLastVertexAllowed();
    bool IsLastEdgeValid() const;
    bool IsReversed() const;
    // (ok, angle in degrees, length) of the turn at the second-last vertex.
    bool GetLastTurn(float& angle, float& length) const;
    bool IsInsideParent(const Vec3& point) const;
    bool IsLastEdgeClearOfParent() const;
    bool IsClearOfParentOutline(const Vec3& a, const Vec3& b) const;

    bool FindVertexNear(const Vec3& worldPoint, float tolerance, PolygonVertex** out);
    void WorldToLocalXZ(Vec3& point, const Vec3& worldPoint) const;
    void AppendOutline(SceneNodePolygon& node, const Vec4& rgba) const;
    void SetParentTriangles(std::vector<Vec3> corners);

    bool closed = false;
    std::vector<PolygonVertex> vertices;
    PolygonalPortalShape* owner = nullptr; // not owned
    const OnePolygon* parentOutline = nullptr; // not owned
    std::unique_ptr<std::vector<Vec3>> parentTriangles;
    int32_t parentTriangleCount = -1;
    bool limitToParent = false;

private:
    Matrix4 WorldToShape() const;
};

// The four control points of the edge from start to end, along the ring or across the rings.
void MakeBezierSegment(const PolygonVertex& start, const PolygonVertex& end, bool alongRing, Vec3 (&out)[4]);
// The angle at b from a to c in the ground plane (x, z), over the full circle, in radians.
float SignedAngleXZ(const Vec3& a, const Vec3& b, const Vec3& c);

} // namespace tarvik
