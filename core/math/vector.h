#pragma once
// The value types of every geometric computation: 2D, 3D and 4D float vectors
// (the 4D one doubles as an RGBA colour and a rotation quaternion), the
// engine's angle helpers, a cyclic index for polygon walks, and Bezier curves.
// Plain values: no virtual functions, no heap, copied by value.
#include <cmath>
#include <cstdint>

namespace tarvik {

class Archive;

// The engine's own pi. Every degree/radian conversion and angle limit of the
// engine uses it (stored files depend on the resulting values); it is not 3.14159265.
inline constexpr float EnginePi = 3.1415f;
inline constexpr float HALF_PI = 1.57075f;
inline constexpr float TWO_PI = 6.283f;
// Zero-length and parallel tests throughout the geometry.
inline constexpr float GeomEpsilon = 1e-8f;

struct Vec3;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : x(x), y(y) {}

    constexpr void Clear() { x = y = 0.0f; }
    constexpr void Set(float nx, float ny) { x = nx; y = ny; }
    constexpr void Assign(const Vec2& v) { *this = v; }

    constexpr Vec2 Add(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 Subtract(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 Negated() const { return {-x, -y}; }
    constexpr Vec2 Scaled(float s) const { return {x * s, y * s}; }
    constexpr void AddInPlace(const Vec2& v) { x += v.x; y += v.y; }
    constexpr void SubtractInPlace(const Vec2& v) { x -= v.x; y -= v.y; }
    constexpr void Scale(float s) { x *= s; y *= s; }

    constexpr float Dot(const Vec2& v) const { return x * v.x + y * v.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
    float Distance(const Vec2& p) const { return Subtract(p).Length(); }
    // Leaves a vector shorter than GeomEpsilon unchanged.
    void Normalize();
    Vec2 Normalized() const { Vec2 v = *this; v.Normalize(); return v; }

    constexpr Vec2 PerpLeft() const { return {-y, x}; }
    constexpr Vec2 PerpRight() const { return {y, -x}; }
    constexpr Vec3 ToVec3XY() const;
    constexpr Vec3 ToVec3XZ() const;
    constexpr Vec3 ToHomogeneous() const;
    constexpr void FlipV() { y = 1.0f - y; }
    void SnapToInteger(bool snapX, bool snapY);

    bool NearlyEqual(const Vec2& p, const Vec2& tolerance) const
    {
        return std::fabs(x - p.x) <= tolerance.x && std::fabs(y - p.y) <= tolerance.y;
    }
    bool NearlyEqual(const Vec2& p) const { return NearlyEqual(p, {GeomEpsilon, GeomEpsilon}); }

    // Unsigned angle between the two directions.
    float AngleTo(const Vec2& p) const;
    // Counter-clockwise angle from this direction to p, in [0, TWO_PI).
    float SignedAngleTo(const Vec2& p) const;
    // Turned counter-clockwise about center.
    Vec2 RotateAbout(const Vec2& center, float angle) const;

    static constexpr Vec2 Lerp(const Vec2& a, const Vec2& b, float t)
    {
        return {(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y};
    }

    // Record: x, y as floats.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    constexpr Vec2 operator+(const Vec2& v) const { return Add(v); }
    constexpr Vec2 operator-(const Vec2& v) const { return Subtract(v); }
    constexpr Vec2 operator-() const { return Negated(); }
    constexpr Vec2 operator*(float s) const { return Scaled(s); }
    constexpr Vec2& operator+=(const Vec2& v) { AddInPlace(v); return *this; }
    constexpr Vec2& operator-=(const Vec2& v) { SubtractInPlace(v); return *this; }
    constexpr Vec2& operator*=(float s) { Scale(s); return *this; }
    constexpr bool operator==(const Vec2&) const = default;
};
constexpr Vec2 operator*(float s, const Vec2& v) { return v.Scaled(s); }

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr void Clear() { x = y = z = 0.0f; }
    constexpr void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    constexpr void Assign(const Vec3& v) { *this = v; }

    constexpr Vec3 Add(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 Subtract(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 Negated() const { return {-x, -y, -z}; }
    constexpr Vec3 Scaled(float s) const { return {x * s, y * s, z * s}; }
    // v scaled by s.
    static constexpr Vec3 ScaledBy(float s, const Vec3& v) { return v.Scaled(s); }
    constexpr Vec3 Divided(float s) const { return {x / s, y / s, z / s}; }
    // Component by component.
    constexpr Vec3 Modulate(const Vec3& v) const { return {x * v.x, y * v.y, z * v.z}; }

    constexpr void AddInPlace(const Vec3& v) { x += v.x; y += v.y; z += v.z; }
    constexpr void SubtractInPlace(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    constexpr void Scale(float s) { x *= s; y *= s; z *= s; }
    constexpr void Divide(float s) { x /= s; y /= s; z /= s; }
    void Abs() { x = std::fabs(x); y = std::fabs(y); z = std::fabs(z); }
    constexpr void SwapYZ() { float t = y; y = z; z = t; }

    constexpr float Dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vec3 Cross(const Vec3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    float Length() const { return std::sqrt(LengthSquared()); }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Distance(const Vec3& p) const { return Subtract(p).Length(); }
    // A vector shorter than GeomEpsilon becomes (0, 0, 0).
    void Normalize();
    Vec3 Normalized() const { Vec3 v = *this; v.Normalize(); return v; }
    // A zero vector gives non-finite components.
    void SetLength(float s) { Scale(s / Length()); }

    bool IsNearlyZero() const { return std::fabs(x) + std::fabs(y) + std::fabs(z) < 3e-8f; }
    bool Equals(const Vec3& v) const;
    bool NearlyEqual(const Vec3& v, const Vec3& tolerance) const
    {
        return std::fabs(x - v.x) <= tolerance.x && std::fabs(y - v.y) <= tolerance.y &&
               std::fabs(z - v.z) <= tolerance.z;
    }
    bool NearlyEqual(const Vec3& v) const { return NearlyEqual(v, {GeomEpsilon, GeomEpsilon, GeomEpsilon}); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    void SnapToInteger(bool snapX, bool snapY, bool snapZ);

    // 0 when either direction is (nearly) zero.
    float AngleBetween(const Vec3& v) const;
    // (b - a) x (a - c), not normalised.
    static constexpr Vec3 NormalOfPoints(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        return b.Subtract(a).Cross(a.Subtract(c));
    }
    static Vec3 UnitNormalOfPoints(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        return NormalOfPoints(a, b, c).Normalized();
    }
    constexpr Vec2 ToVec2XZ() const { return {x, z}; }

    // Record: x, y, z as floats.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    constexpr Vec3 operator+(const Vec3& v) const { return Add(v); }
    constexpr Vec3 operator-(const Vec3& v) const { return Subtract(v); }
    constexpr Vec3 operator-() const { return Negated(); }
    constexpr Vec3 operator*(float s) const { return Scaled(s); }
    constexpr Vec3 operator/(float s) const { return Divided(s); }
    constexpr Vec3& operator+=(const Vec3& v) { AddInPlace(v); return *this; }
    constexpr Vec3& operator-=(const Vec3& v) { SubtractInPlace(v); return *this; }
    constexpr Vec3& operator*=(float s) { Scale(s); return *this; }
    constexpr Vec3& operator/=(float s) { Divide(s); return *this; }
    constexpr bool operator==(const Vec3&) const = default;
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v.Scaled(s); }

constexpr Vec3 Vec2::ToVec3XY() const { return {x, y, 0.0f}; }
constexpr Vec3 Vec2::ToVec3XZ() const { return {x, 0.0f, y}; }
constexpr Vec3 Vec2::ToHomogeneous() const { return {x, y, 1.0f}; }

// A point with w, an RGBA colour (x, y, z, w = r, g, b, a) or a quaternion
// ((x, y, z) the vector part, w the scalar part). Constructed as (0, 0, 0, 1).
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
    constexpr void Assign(const Vec4& v) { *this = v; }
    constexpr Vec4 Scaled(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vec4 Divided(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vec4 Add(const Vec4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr void AddInPlace(const Vec4& v) { x += v.x; y += v.y; z += v.z; w += v.w; }
    constexpr void SubtractInPlace(const Vec4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; }
    // x, y, z each into [0, 1]; w untouched.
    void ClampRGB();
    void ClampAll(float low, float high);
    // Reads the vector as (value 0, key 0, value 1, key 1) and interpolates
    // (or extrapolates) the value at key v.
    float RangeLerp(float v) const;

    // Record: x, y, z, w as floats.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    constexpr Vec4 operator+(const Vec4& v) const { return Add(v); }
    constexpr Vec4 operator-(const Vec4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr Vec4 operator*(float s) const { return Scaled(s); }
    constexpr Vec4 operator/(float s) const { return Divided(s); }
    constexpr Vec4& operator+=(const Vec4& v) { AddInPlace(v); return *this; }
    constexpr Vec4& operator-=(const Vec4& v) { SubtractInPlace(v); return *this; }
    constexpr bool operator==(const Vec4&) const = default;
};

inline constexpr Vec2 Vec2Zero{};
inline constexpr Vec3 Vec3Zero{};

// A 32-bit A << 24 | R << 16 | G << 8 | B from a colour, each component
// clamped to [0, 1] and scaled by 255, truncated.
uint32_t PackColorARGB(const Vec4& colour);
Vec4 UnpackColorARGB(uint32_t value);

// Quaternions are Vec4 values; these are their operations.
struct Quaternion {
    // The identity (0, 0, 0, 1) for an axis shorter than GeomEpsilon.
    static Vec4 FromAxisAngle(float angle, const Vec3& axis);
    static constexpr float Dot(const Vec4& a, const Vec4& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Vec4 Scale(const Vec4& q, float s) { return q.Scaled(s); }
    static float Angle(const Vec4& a, const Vec4& b);
    // Along the shorter way.
    static Vec4 Slerp(const Vec4& a, const Vec4& b, float t);
};

constexpr float RadiansToDegrees(float x) { return x * 180.0f / EnginePi; }
constexpr float DegreesToRadians(float x) { return x * EnginePi * 0.0055555557f; }
inline float AbsoluteValue(float x) { return std::fabs(x); }
// A value below low, or not a number, becomes low; above high, high.
// Returns whether the value changed.
bool ClampFloat(float& value, float low, float high);
// Adds or subtracts (high - low) until the value lies in [low, high]. A value
// that is not finite, or a range that is empty or reversed, leaves it unchanged.
void WrapAngle(float& value, float low, float high);
// Interpolates the short way round between two angles; the result is not wrapped.
float LerpAngle(float a0, float a1, float t);

// An index into a ring of count items that may run past either end and is
// wrapped when read.
class CyclicIndex {
public:
    constexpr CyclicIndex(int32_t index, int32_t count) : index_(index), count_(count) {}
    constexpr void SetIndex(int32_t index) { index_ = index; }
    constexpr CyclicIndex Plus(int32_t k) const { return {index_ + k, count_}; }
    constexpr CyclicIndex Minus(int32_t k) const { return {index_ - k, count_}; }
    constexpr CyclicIndex& operator++() { ++index_; return *this; }
    constexpr CyclicIndex& operator--() { --index_; return *this; }
    constexpr bool IsBelow(int32_t n) const { return index_ < n; }
    // In [0, count); 0 for an empty ring.
    constexpr int32_t Get() const
    {
        if (count_ <= 0)
            return 0;
        int64_t i = index_;
        if (i < 0)
            i = count_ - ((-i) % count_);
        return static_cast<int32_t>(i % count_);
    }
    constexpr int32_t Count() const { return count_; }

private:
    int32_t index_;
    int32_t count_;
};

float Binomial(int n, int i);
// Degrees 0 to 3 at t in [0, 1] come from a table at steps of 0.01 (t is
// lowered to the hundredth below it); other arguments are computed exactly.
float Bernstein(int n, int i, float t);
// The curve of degree n through points[0..n].
Vec3 BezierPoint(const Vec3* points, int n, float t);
// A bicubic patch of 4 rows of 4 control points: the point and the
// (unnormalised) normal at (u, v).
void BezierPatch(const Vec3 (&points)[16], float u, float v, Vec3& point, Vec3& normal);

} // namespace tarvik
