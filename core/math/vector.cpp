/*
 * Does the arithmetic behind the vectors, colours, quaternions, angles and Bezier curves. The 2D
 * angle functions go through Vec3::AngleBetween, which relies on normalisation turning a too-short
 * vector into zero. Colour packing limits its components with ClampFloat, LerpAngle first brings
 * both angles into one turn with WrapAngle, and curves and patches are sums weighted by Bernstein.
 * Apart from the weight table that Bernstein builds on first use, nothing is kept between calls.
 */
#include "core/math/vector.h"

#include "core/base/float_to_int.h"
#include "core/math/matrix.h"

#include <algorithm>

namespace tarvik {

void Vec2::Normalize()
{
    const float length = Length();
    if (length >= GeomEpsilon) {
        x /= length;
        y /= length;
    }
}

// Truncation goes toward zero: -1.7 becomes -1, not -2.
void Vec2::SnapToInteger(bool snapX, bool snapY)
{
    if (snapX)
        x = std::trunc(x);
    if (snapY)
        y = std::trunc(y);
}

float Vec2::AngleTo(const Vec2& p) const
{
    return ToVec3XY().AngleBetween(p.ToVec3XY());
}

float Vec2::SignedAngleTo(const Vec2& p) const
{
    const float angle = AngleTo(p);
    const Vec2 a = Normalized();
    const Vec2 b = p.Normalized();
    // The sign of the cross product tells the side. From (1,0) to (0,-1) it is -1, so the unsigned
    // 1.5708 becomes 6.283 - 1.5708 = 4.7122.
    return a.x * b.y - a.y * b.x >= 0.0f ? angle : TWO_PI - angle;
}

Vec2 Vec2::RotateAbout(const Vec2& center, float angle) const
{
    Matrix3 rotation;
    rotation.SetRotationZ(angle);
    const Vec3 turned = TransformByMatrix3(Subtract(center).ToVec3XY(), rotation);
    return {turned.x + center.x, turned.y + center.y};
}

void Vec3::Normalize()
{
    const float length = Length();
    if (length >= GeomEpsilon) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        // A NaN length ends here too; AngleBetween recognises a missing direction by this zero.
        Clear();
    }
}

bool Vec3::Equals(const Vec3& v) const
{
    // The bounds are strict, unlike NearlyEqual's: a difference of exactly GeomEpsilon counts as
    // unequal, and so does NaN.
    const Vec3 d = Subtract(v);
    return d.x > -GeomEpsilon && d.x < GeomEpsilon && d.y > -GeomEpsilon && d.y < GeomEpsilon &&
           d.z > -GeomEpsilon && d.z < GeomEpsilon;
}

void Vec3::SnapToInteger(bool snapX, bool snapY, bool snapZ)
{
    if (snapX)
        x = std::trunc(x);
    if (snapY)
        y = std::trunc(y);
    if (snapZ)
        z = std::trunc(z);
}

float Vec3::AngleBetween(const Vec3& v) const
{
    const Vec3 a = Normalized();
    const Vec3 b = v.Normalized();
    if (a.IsNearlyZero() || b.IsNearlyZero())
        return 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    return std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
}

void Vec4::ClampRGB()
{
    ClampFloat(x, 0.0f, 1.0f);
    ClampFloat(y, 0.0f, 1.0f);
    ClampFloat(z, 0.0f, 1.0f);
}

void Vec4::ClampAll(float low, float high)
{
    // NaN fails both tests and stays, unlike in ClampFloat.
    for (float* c : {&x, &y, &z, &w}) {
        if (*c < low)
            *c = low;
        if (*c > high)
            *c = high;
    }
}

float Vec4::RangeLerp(float v) const
{
    const float span = w - y;
    // With (10, 0, 20, 4) and v = 1, t is 0.25 and the result 12.5. Keys that coincide give t = 0,
    // hence the first value.
    const float t = std::fabs(span) > GeomEpsilon ? (v - y) / span : 0.0f;
    return (1.0f - t) * x + t * z;
}

uint32_t PackColorARGB(const Vec4& colour)
{
    auto channel = [](float c) {
        // Clamping first also turns NaN into 0 before the integer conversion; 0.5 gives 127.5 and
        // is stored as 127.
        ClampFloat(c, 0.0f, 1.0f);
        return static_cast<uint32_t>(TruncateToInt32(c * 255.0f)) & 0xffu;
    };
    return channel(colour.w) << 24 | channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

Vec4 UnpackColorARGB(uint32_t value)
{
    constexpr float f = 0.003921569f;
    return {static_cast<float>((value >> 16) & 0xff) * f, static_cast<float>((value >> 8) & 0xff) * f,
            static_cast<float>(value & 0xff) * f, static_cast<float>((value >> 24) & 0xff) * f};
}

Vec4 Quaternion::FromAxisAngle(float angle, const Vec3& axis)
{
    const float length = axis.Length();
    // Written as a negation so that a NaN length also yields the identity.
    if (!(length >= GeomEpsilon))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const float s = std::sin(angle / 2.0f);
    return {s * axis.x / length, s * axis.y / length, s * axis.z / length, std::cos(angle / 2.0f)};
}

// Expects unit quaternions. This is the angle between them as 4D vectors, half the angle of the
// rotation that separates them.
float Quaternion::Angle(const Vec4& a, const Vec4& b)
{
    return std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
}

Vec4 Quaternion::Slerp(const Vec4& a, const Vec4& b, float t)
{
    Vec4 other = b;
    // q and -q are the same rotation; flipping one keeps the angle within a quarter turn and so
    // takes the shorter way.
    if (Dot(a, b) < 0.0f)
        other = b.Scaled(-1.0f);
    const float angle = Angle(a, other);
    const float s = std::sin(angle);
    // Equal inputs give a zero sine, which the weights below would divide by.
    if (s == 0.0f)
        return a;
    const float wa = std::sin((1.0f - t) * angle) / s;
    const float wb = std::sin(t * angle) / s;
    return a.Scaled(wa).Add(other.Scaled(wb));
}

bool ClampFloat(float& value, float low, float high)
{
    if (value < low || std::isnan(value)) {
        value = low;
        return true;
    }
    if (value > high) {
        value = high;
        return true;
    }
    return false;
}

void WrapAngle(float& value, float low, float high)
{
    const float range = high - low;
    // With any of these inputs the stepping loops below might never end.
    if (!std::isfinite(value) || !(range > 0.0f) || !std::isfinite(range))
        return;
    // Far outside, a step no longer changes the value: jump by whole turns instead.
    if (value < low - 1024.0f * range || value > high + 1024.0f * range) {
        // fmod keeps the dividend's sign, hence the correction after it: in [0, 4], -4099 leaves
        // -3 and becomes 1.
        value = low + std::fmod(value - low, range);
        if (value < low)
            value += range;
    }
    while (value < low)
        value += range;
    while (value > high)
        value -= range;
}

float LerpAngle(float a0, float a1, float t)
{
    WrapAngle(a0, 0.0f, TWO_PI);
    WrapAngle(a1, 0.0f, TWO_PI);
    // More than half a turn apart, the lower angle is raised by a turn: 0.1 and 6.2 become 6.383
    // and 6.2, with 6.2915 halfway.
    if (std::fabs(a0 - a1) > EnginePi) {
        if (a0 < a1)
            a0 += TWO_PI;
        else
            a1 += TWO_PI;
    }
    return (1.0f - t) * a0 + t * a1;
}

float Binomial(int n, int i)
{
    // An i outside 0..n gives 1 here, not the usual 0.
    if (i < 0 || n < i || i == 0 || i == n)
        return 1.0f;
    // The recursive definition reaches its edges only at i = 0 and i = n, so it is
    // the ordinary coefficient; the product form avoids exponential recursion.
    double c = 1.0;
    // By symmetry the smaller index gives the same coefficient in fewer steps. For n = 5, i = 2, c
    // goes 1, 4, 10; each division comes out whole.
    const int k = std::min(i, n - i);
    for (int j = 1; j <= k; ++j)
        c = c * (n - k + j) / j;
    return static_cast<float>(std::round(c));
}

namespace {

// Exponent 0 gives 1 even for base 0, which the end weights at t = 0 and t = 1 need.
float Power(float base, int exponent)
{
    float result = 1.0f;
    for (int k = 0; k < exponent; ++k)
        result *= base;
    return result;
}

float BernsteinExact(int n, int i, float t)
{
    return Binomial(n, i) * Power(t, i) * Power(1.0f - t, n - i);
}

struct BernsteinTable {
    // Indexed by degree, i and hundredths of t; entries with i above the degree are not filled,
    // and Bernstein's range check keeps them from being read.
    float value[4][4][101];
    BernsteinTable()
    {
        for (int n = 0; n <= 3; ++n)
            for (int i = 0; i <= n; ++i)
                for (int k = 0; k <= 100; ++k)
                    value[n][i][k] = BernsteinExact(n, i, static_cast<float>(k) * 0.01f);
    }
};

} // namespace

float Bernstein(int n, int i, float t)
{
    if (n >= 0 && n <= 3 && i >= 0 && i <= n && t >= 0.0f && t <= 1.0f) {
        static const BernsteinTable table;
        // t = 0.256 reads entry 25, the weight at 0.25; t = 1 reads the last entry, 100.
        return table.value[n][i][TruncateToInt32(t * 100.0f)];
    }
    return BernsteinExact(n, i, t);
}

Vec3 BezierPoint(const Vec3* points, int n, float t)
{
    Vec3 sum;
    for (int i = 0; i <= n; ++i)
        sum += points[i] * Bernstein(n, i, t);
    return sum;
}

void BezierPatch(const Vec3 (&points)[16], float u, float v, Vec3& point, Vec3& normal)
{
    auto p = [&](int r, int c) -> const Vec3& { return points[4 * r + c]; };
    Vec3 rows[4];
    // Each row is reduced to one point at u; those four points then form the curve evaluated at v.
    for (int r = 0; r < 4; ++r) {
        const Vec3 row[4] = {p(r, 0), p(r, 1), p(r, 2), p(r, 3)};
        rows[r] = BezierPoint(row, 3, u);
    }
    point = BezierPoint(rows, 3, v);

    // The tangents weight differences of neighbouring control points by degree 2 along their own
    // direction and degree 3 across it. The derivative's factor 3 is left out, which changes the
    // normal's length but not its direction.
    Vec3 tangentU;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            tangentU += (p(r, c + 1) - p(r, c)) * (Bernstein(3, r, v) * Bernstein(2, c, u));
    Vec3 tangentV;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            tangentV += (p(r + 1, c) - p(r, c)) * (Bernstein(2, r, v) * Bernstein(3, c, u));
    // The order of the factors fixes the side: with u along x and v along y, the normal points to
    // -z.
    normal = tangentV.Cross(tangentU);
}

} // namespace tarvik
