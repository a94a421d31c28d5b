/*
 * Finds a small oriented box around points by treating its volume as a function of three angles.
 * Fit tries a coarse grid, hands the best grid point to the minimiser as its start, and builds the
 * box from the angles that come back. Both stages call VolumeAt, which rotates the points and
 * measures their bounds, so they judge a rotation by the same measure.
 */
#include "engine/scene/box_fitting.h"

#include "engine/scene/direction_set_minimiser.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

// The rows of the rotation by angle c about the axis at azimuth a and polar
// angle b: a point p turns to (r0 . p, r1 . p, r2 . p), and the rows are the
// axes of the box in the points' frame.
struct Rotation {
    Vec3 rows[3];
};

// The axis (x, y, z) has unit length by construction, which makes the rows perpendicular unit
// vectors. With b = 0 and c a quarter turn, the rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1).
Rotation RotationOf(float a, float b, float c)
{
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const double x = sb * ca, y = sb * sa, z = cb;
    const double s = std::sin(c), k = std::cos(c), t = 1.0 - k;
    Rotation r;
    r.rows[0] = Vec3(static_cast<float>(t * x * x + k), static_cast<float>(t * x * y - s * z),
                     static_cast<float>(t * x * z + s * y));
    r.rows[1] = Vec3(static_cast<float>(t * x * y + s * z), static_cast<float>(t * y * y + k),
                     static_cast<float>(t * y * z - s * x));
    r.rows[2] = Vec3(static_cast<float>(t * x * z - s * y), static_cast<float>(t * y * z + s * x),
                     static_cast<float>(t * z * z + k));
    return r;
}

struct Bounds {
    Vec3 low, high;
};

Bounds RotatedBounds(std::span<const Vec3> points, const Rotation& r)
{
    constexpr float big = std::numeric_limits<float>::max();
    // The bounds start inside out so that the first point sets both. With no points they would
    // stay so, which is why Fit handles an empty set beforehand.
    Bounds bounds{{big, big, big}, {-big, -big, -big}};
    for (const Vec3& p : points) {
        const Vec3 q(r.rows[0].Dot(p), r.rows[1].Dot(p), r.rows[2].Dot(p));
        bounds.low = {std::min(bounds.low.x, q.x), std::min(bounds.low.y, q.y), std::min(bounds.low.z, q.z)};
        bounds.high = {std::max(bounds.high.x, q.x), std::max(bounds.high.y, q.y), std::max(bounds.high.z, q.z)};
    }
    return bounds;
}

float Volume(const Bounds& b)
{
    return (b.high.x - b.low.x) * (b.high.y - b.low.y) * (b.high.z - b.low.z);
}

// The minimiser passes userData through untyped; it must point to the span itself, not to the
// points.
float VolumeAt(const float* angles, void* userData)
{
    const auto& points = *static_cast<const std::span<const Vec3>*>(userData);
    return Volume(RotatedBounds(points, RotationOf(angles[0], angles[1], angles[2])));
}

} // namespace

BoxFit SceneBoxFitter::Fit(std::span<const Vec3> points) const
{
    if (points.empty())
        return AxisAlignedFit(points);
    const float pi = static_cast<float>(4.0 * std::atan(1.0));
    const float lower[3] = {0.0f, 0.0f, 0.0f};
    const float upper[3] = {pi, pi / 2.0f, pi};
    // Coarse search: four values per angle, c innermost; the first smallest wins.
    float best[3] = {0.0f, 0.0f, 0.0f};
    float bestVolume = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                // Dividing by 3 includes both ends: a and c take 0, 60, 120 and 180 degrees, b
                // takes 0, 30, 60 and 90. The first of the 64 trials has no rotation, so the
                // grid's best is no larger than the axis-aligned box.
                const float angles[3] = {upper[0] * static_cast<float>(i) / 3.0f,
                                         upper[1] * static_cast<float>(j) / 3.0f,
                                         upper[2] * static_cast<float>(k) / 3.0f};
                const float v = VolumeAt(angles, &points);
                if (v < bestVolume) {
                    bestVolume = v;
                    best[0] = angles[0];
                    best[1] = angles[1];
                    best[2] = angles[2];
                }
            }
        }
    }
    DirectionSetMinimiser minimiser(3, VolumeAt, 8, 8, 32, &points);
    float angles[3];
    float volume = 0.0f;
    minimiser.Minimise(lower, upper, best, angles, volume);

    const Rotation r = RotationOf(angles[0], angles[1], angles[2]);
    const Bounds bounds = RotatedBounds(points, r);
    const Vec3 middle = (bounds.low + bounds.high) * 0.5f;
    BoxFit fit;
    // The middle is measured along the box's axes and must be turned back into the points' frame.
    // For the quarter turn above, the point (1, 2, 0) measures (-2, 1, 0), and -2 times the first
    // row plus the second restores (1, 2, 0).
    fit.centre = r.rows[0] * middle.x + r.rows[1] * middle.y + r.rows[2] * middle.z;
    fit.axes[0] = r.rows[0];
    fit.axes[1] = r.rows[1];
    fit.axes[2] = r.rows[2];
    fit.halfSize = (bounds.high - bounds.low) * 0.5f;
    return fit;
}

const SceneBoxFitter& GetSceneBoxFitter()
{
    // SetBoxFitter receives this object's address, so it must outlive the call.
    static const SceneBoxFitter fitter;
    return fitter;
}

void InstallSceneBoxFitter()
{
    SetBoxFitter(&GetSceneBoxFitter());
}

void FitBoxToPoints(std::span<const Vec3> points, OrientedBox& box)
{
    const BoxFit fit = GetSceneBoxFitter().Fit(points);
    box.transform.FromAxes(fit.centre, fit.axes[0], fit.axes[1], fit.axes[2]);
    box.halfSize = fit.halfSize;
    box.valid = true;
}

} // namespace tarvik
