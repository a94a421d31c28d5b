#pragma once
// The bounding volume of the 3D scene: a box of given half sizes placed by a
// transform into its parent's frame. A box without `valid` is empty and takes
// part in no test.
#include "core/math/plane.h"

#include <span>

namespace tarvik {

class Archive;

// The corners of the cube [-1, 1]^3, x changing fastest, then y, then z.
inline constexpr Vec3 UnitCubeCorners[8] = {
    {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1},
};

// An enclosing box of a set of points, as the scene model fits it.
struct BoxFit {
    Vec3 centre;
    Vec3 axes[3];
    Vec3 halfSize;
};

// The scene model chooses the orientation of a fitted box; it installs its
// fitter at start-up. Without one, boxes are fitted along the parent's axes.
class BoxFitter {
public:
    virtual ~BoxFitter() = default;
    virtual BoxFit Fit(std::span<const Vec3> points) const = 0;
};
// The fitter is not owned; null restores the axis-aligned fit.
void SetBoxFitter(const BoxFitter* fitter);
// The box along the coordinate axes that encloses the points.
BoxFit AxisAlignedFit(std::span<const Vec3> points);

struct OrientedBox {
    Matrix4 transform;
    Vec3 halfSize;
    bool valid = false;

    void Clear() { *this = OrientedBox(); }
    // The eight corners in the parent's frame.
    void Corners(Vec3 (&out)[8]) const;
    // Every corner of this box within other placed by placement (bounds
    // included); the valid flags are not consulted.
    bool IsInside(const OrientedBox& other, const Matrix4& placement) const;
    // Grows this box to enclose other placed by placement.
    void Extend(const OrientedBox& other, const Matrix4& placement);
    // The nearest crossing of the segment (placed by placement) with the box's
    // faces; distance is measured in the box's own frame.
    bool IntersectSegment(const Segment3& segment, const Matrix4& placement, float& distance, Vec3* point) const;
    // 100 for an empty box.
    float Radius() const;
    // The enclosing box along the parent's axes; its valid flag is clear.
    OrientedBox AxisAlignedBounds() const;

    // Record: the transform, the three half sizes as floats, a long 1 or 0.
    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);
};

} // namespace tarvik
