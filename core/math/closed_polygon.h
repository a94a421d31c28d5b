#pragma once
// The plain 2D outline: a ring of points whose last point connects back to the
// first (never repeated at the end). Operations that need a direction expect
// counter-clockwise order with x right and y up (MakeCounterClockwise).
#include "core/math/plane.h"

#include <deque>

namespace tarvik {

class Archive;
class EarRing;

class ClosedPolygon {
public:
    std::deque<Vec2> points;

    ClosedPolygon() = default;
    explicit ClosedPolygon(std::initializer_list<Vec2> list) : points(list) {}
    virtual ~ClosedPolygon() = default;
    ClosedPolygon(const ClosedPolygon&) = default;
    ClosedPolygon& operator=(const ClosedPolygon&) = default;
    ClosedPolygon(ClosedPolygon&&) = default;
    ClosedPolygon& operator=(ClosedPolygon&&) = default;

    // Record (no version of its own): a long n, then x and y of every point as floats.
    virtual void Save(Archive& archive) const;
    // The version is accepted and not used.
    virtual void Load(Archive& archive, float version);

    size_t Count() const { return points.size(); }
    // The point at a wrapped index (taken modulo n, made non-negative).
    const Vec2& At(int64_t i) const;

    void Reverse();
    // By the sum of vertex angles; false for fewer than 3 points.
    bool IsClockwise() const;
    void MakeCounterClockwise();
    // The old first point becomes the last.
    void RotateStart();
    // Crossing count; edge ranges closed at both ends.
    bool Contains(const Vec2& p) const;
    // Crossing count; edge parameters open at both ends.
    bool ContainsExcludingVertices(const Vec2& p) const;
    // Writes each output given; an empty polygon writes none.
    void GetBounds(float* minX, float* maxX, float* minY, float* maxY) const;
    // 0 for an empty polygon.
    void GetExtent(float* width, float* depth) const;
    float GetMaxExtent() const;
    // Moves every edge by distance to its right (outward for a counter-clockwise
    // polygon); bevel cuts the corners that would grow a long spike.
    void Offset(float distance, bool bevel);
    void Inset(float distance, bool bevel) { Offset(-distance, bevel); }

    // --- Triangulation (triangulate.cpp): appended, never cleared.
    void Triangulate(std::deque<Triangle2>& triangles) const;
    EarRing MakeEarRing() const; // scanline_slicer.h
    void CutIntoGrid(float x0, float y0, float cell, std::deque<ClosedPolygon>& cells) const;
    void TriangulateOnGrid(float x0, float y0, float cell, std::deque<Triangle2>& triangles) const;

    // --- Band slicing (scanline_slicer.cpp). Mode 0 writes (x, y), 1 (-y, x), 2 (y, -x).
    void SliceIntoBands(float y0, float step, std::deque<ClosedPolygon>& rest, std::deque<ClosedPolygon>* firstBand,
                        int mode) const;

    // --- Cuts the convex counter-clockwise b out of this polygon and appends
    // the pieces outside it (subtract_convex.cpp).
    void SubtractConvex(const ClosedPolygon& b, std::deque<ClosedPolygon>& output) const;

    bool operator==(const ClosedPolygon& o) const { return points == o.points; }
};

// The outline with the elevation of the plane that holds it.
class ClosedPolygon3D : public ClosedPolygon {
public:
    float height = 0.0f;

    void Save(Archive& archive) const override;
    void Load(Archive& archive, float version) override;
};

// The angle at b between a and c, measured on the left of a -> b; along a
// counter-clockwise polygon the interior angle.
float VertexAngle(const Vec2& a, const Vec2& b, const Vec2& c);
// The angle of the turn from direction e1 to e2, in [0, TWO_PI): 0 straight on,
// above 3.1415 for a right turn.
float TurnAngle(const Vec2& e1, const Vec2& e2);

} // namespace tarvik
