/*
 * Fits boxes around point sets, merges them and tests them against other boxes and segments. A
 * box's cube corners are scaled by its half sizes and carried by its transform into the parent's
 * frame, where they are tested or refitted. Matrices compose left to right: transform * placement
 * applies the box's own transform first, and the inverses multiply in the opposite order. The
 * fitter set through SetBoxFitter is shared by all boxes and is read by Extend; AxisAlignedBounds
 * keeps to the axis-aligned fit.
 */
#include "core/math/oriented_box.h"

#include <algorithm>
#include <limits>

namespace tarvik {

namespace {

// Borrowed pointer: the fitter has to stay alive until another one or null replaces it.
const BoxFitter* installedFitter = nullptr;

float Component(const Vec3& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

} // namespace

void SetBoxFitter(const BoxFitter* fitter)
{
    installedFitter = fitter;
}

BoxFit AxisAlignedFit(std::span<const Vec3> points)
{
    // The range starts inverted so that the first point sets both limits. Points (0, 0, 0) and (4,
    // 2, 0) give centre (2, 1, 0) and half size (2, 1, 0).
    Vec3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max());
    Vec3 high = -low;
    for (const Vec3& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    BoxFit fit;
    if (points.empty())
        return fit;
    fit.centre = (low + high) * 0.5f;
    fit.axes[0] = {1.0f, 0.0f, 0.0f};
    fit.axes[1] = {0.0f, 1.0f, 0.0f};
    fit.axes[2] = {0.0f, 0.0f, 1.0f};
    fit.halfSize = (high - low) * 0.5f;
    return fit;
}

void OrientedBox::Corners(Vec3 (&out)[8]) const
{
    for (int i = 0; i < 8; ++i)
        out[i] = TransformCoord(UnitCubeCorners[i].Modulate(halfSize), transform);
}

bool OrientedBox::IsInside(const OrientedBox& other, const Matrix4& placement) const
{
    const Matrix4 toOther = (other.transform * placement).Inverse();
    Vec3 corners[8];
    Corners(corners);
    const Vec3& h = other.halfSize;
    for (const Vec3& corner : corners) {
        const Vec3 p = TransformCoord(corner, toOther);
        // Stated positively and then negated, so a NaN coordinate counts as outside.
        if (!(-h.x <= p.x && p.x <= h.x && -h.y <= p.y && p.y <= h.y && -h.z <= p.z && p.z <= h.z))
            return false;
    }
    return true;
}

void OrientedBox::Extend(const OrientedBox& other, const Matrix4& placement)
{
    if (!other.valid)
        return;
    // An empty box has no corners worth merging, so it takes over the other box and folds
    // placement into the transform, with no refit.
    if (!valid) {
        *this = other;
        transform = other.transform * placement;
        valid = true;
        return;
    }
    Vec3 points[16];
    Vec3 own[8];
    Corners(own);
    std::copy(own, own + 8, points);
    const Matrix4 otherToParent = other.transform * placement;
    for (int i = 0; i < 8; ++i)
        points[8 + i] = TransformCoord(UnitCubeCorners[i].Modulate(other.halfSize), otherToParent);
    const BoxFit fit = installedFitter ? installedFitter->Fit(points) : AxisAlignedFit(points);
    transform.FromAxes(fit.centre, fit.axes[0], fit.axes[1], fit.axes[2]);
    halfSize = fit.halfSize;
}

bool OrientedBox::IntersectSegment(const Segment3& segment, const Matrix4& placement, float& distance,
                                   Vec3* point) const
{
    if (!valid)
        return false;
    // In the box's own frame the faces are coordinate planes at -h and h, which reduces the test
    // to one division per face.
    const Matrix4 toLocal = placement.Inverse() * transform.Inverse();
    const Vec3 s0 = TransformCoord(segment.p0, toLocal);
    const Vec3 s1 = TransformCoord(segment.p1, toLocal);
    bool found = false;
    Vec3 nearest;
    float nearestDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float h = Component(halfSize, axis);
        const float a = Component(s0, axis), b = Component(s1, axis);
        for (const float value : {-h, h}) {
            if (std::fabs(b - a) < GeomEpsilon)
                continue;
            const float t = (value - a) / (b - a);
            // Crossings beyond either end are dropped, so a segment lying wholly inside the box
            // reports no hit. With h = 1, a segment from x = -3 to 3 along the axis meets the
            // faces at t = 1/3 and 2/3; the first wins with distance 2.
            if (t < 0.0f || t > 1.0f)
                continue;
            const Vec3 p = s0 * (1.0f - t) + s1 * t;
            bool within = true;
            for (int other = 0; other < 3; ++other) {
                if (other == axis)
                    continue;
                const float c = Component(p, other), limit = Component(halfSize, other);
                within = within && -limit <= c && c <= limit;
            }
            if (!within)
                continue;
            const float d = p.Distance(s0);
            if (!found || d < nearestDistance) {
                found = true;
                nearestDistance = d;
                nearest = p;
            }
        }
    }
    if (!found)
        return false;
    distance = nearestDistance;
    if (point)
        *point = TransformCoord(TransformCoord(nearest, transform), placement);
    return true;
}

float OrientedBox::Radius() const
{
    if (!valid)
        return 100.0f;
    const float hx = halfSize.x, hy = halfSize.y, hz = halfSize.z;
    // The longest half diagonal of the three face rectangles: half sizes 1, 2, 3 give sqrt(4 + 9),
    // about 3.61.
    return std::max({std::sqrt(hx * hx + hy * hy), std::sqrt(hx * hx + hz * hz), std::sqrt(hy * hy + hz * hz)});
}

OrientedBox OrientedBox::AxisAlignedBounds() const
{
    Vec3 corners[8];
    Corners(corners);
    const BoxFit fit = AxisAlignedFit(corners);
    OrientedBox box;
    // valid stays false here; a caller that wants Extend or IntersectSegment to use the result
    // must set it.
    box.transform.SetTranslation(fit.centre);
    box.halfSize = fit.halfSize;
    return box;
}

} // namespace tarvik
