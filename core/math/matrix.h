#pragma once
// 4 x 4 transforms of the 3D engine and the 3 x 3 matrices of 2D frames and
// rotations. Points are row vectors: (x, y, z, 1) times the matrix, so rows 0
// to 2 hold the images of the axes and row 3 the translation, and a * b
// applies a first, then b. Camera and projection matrices are left-handed.
#include "core/math/vector.h"

#include <cstring>

namespace tarvik {

class Archive;
struct Triangle;
struct Matrix3;

struct alignas(16) Matrix4 {
    float m[4][4];

    // With identity false the elements are zero.
    explicit constexpr Matrix4(bool identity = true) : m{}
    {
        if (identity)
            m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    }

    constexpr void Assign(const Matrix4& o) { *this = o; }
    constexpr Matrix4& SetIdentity() { *this = Matrix4(true); return *this; }

    static inline Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
    void MultiplyInPlace(const Matrix4& b) { *this = Multiply(*this, b); }

    bool Equals(const Matrix4& o) const;
    bool NotEquals(const Matrix4& o) const { return !Equals(o); }

    float Determinant() const;
    // A singular matrix gives non-finite elements; nothing is reported.
    Matrix4 Inverse() const;
    void Invert() { *this = Inverse(); }

    // Each setter below starts from the identity unless it says otherwise.
    Matrix4& SetTranslation(float x, float y, float z);
    Matrix4& SetTranslation(const Vec3& v) { return SetTranslation(v.x, v.y, v.z); }
    Matrix4& SetScaling(float x, float y, float z);
    Matrix4& SetScaling(const Vec3& v) { return SetScaling(v.x, v.y, v.z); }
    Matrix4& SetScaling(float s) { return SetScaling(s, s, s); }
    Matrix4& SetRotationX(float angle);
    Matrix4& SetRotationY(float angle);
    Matrix4& SetRotationZ(float angle);
    // Writes only the upper 3 x 3, from the quaternion of (angle, axis) in
    // column form: applied to row vectors it turns points by -angle.
    Matrix4& SetRotation(const Vec3& axis, float angle);
    Matrix4& FromAxes(const Vec3& position, const Vec3& x, const Vec3& y, const Vec3& z);
    Matrix4& FromTriangle(const Triangle& triangle);
    Matrix4& WorldToAxes(const Vec3& position, const Vec3& x, const Vec3& y, const Vec3& z);
    Matrix4& WorldToTriangle(const Triangle& triangle);
    Matrix4& LookAtLH(const Vec3& eye, const Vec3& target, const Vec3& up);
    Matrix4& PerspectiveFovLH(float fov, float aspect, float nearZ, float farZ);
    Matrix4& OrthoLH(float width, float height, float nearZ, float farZ);
    // Writes only the upper 3 x 3.
    Matrix4& FromMatrix3(const Matrix3& r);

    constexpr Vec3 AxisX() const { return {m[0][0], m[0][1], m[0][2]}; }
    constexpr Vec3 AxisY() const { return {m[1][0], m[1][1], m[1][2]}; }
    constexpr Vec3 AxisZ() const { return {m[2][0], m[2][1], m[2][2]}; }
    constexpr Vec3 Translation() const { return {m[3][0], m[3][1], m[3][2]}; }
    // The upper 3 x 3 with the rest of an identity.
    Matrix4 RotationPart() const;
    constexpr float Trace3() const { return m[0][0] + m[1][1] + m[2][2]; }
    // The inverse of SetRotation; does nothing when an output is missing.
    void ToAxisAngle(Vec3* axis, float* angle) const;

    // Record: 16 floats, row by row.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    Matrix4 operator*(const Matrix4& b) const { return Multiply(*this, b); }
    Matrix4& operator*=(const Matrix4& b) { MultiplyInPlace(b); return *this; }
    bool operator==(const Matrix4& o) const { return Equals(o); }
};

struct Matrix3 {
    float m[3][3];

    // With identity false the elements are zero.
    explicit constexpr Matrix3(bool identity = true) : m{}
    {
        if (identity)
            m[0][0] = m[1][1] = m[2][2] = 1.0f;
    }

    constexpr void Assign(const Matrix3& o) { *this = o; }
    constexpr void Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
    {
        m[0][0] = m00; m[0][1] = m01; m[0][2] = m02;
        m[1][0] = m10; m[1][1] = m11; m[1][2] = m12;
        m[2][0] = m20; m[2][1] = m21; m[2][2] = m22;
    }
    // All nine elements.
    void Scale(float s);
    Matrix3 Multiply(const Matrix3& b) const;
    float Determinant() const;
    constexpr float Trace() const { return m[0][0] + m[1][1] + m[2][2]; }
    Matrix3 Inverse() const;
    void Invert() { *this = Inverse(); }

    Matrix3& SetRotationZ(float angle);
    // Rows (u, 0), (v, 0), (origin, 1): maps frame coordinates to the plane.
    Matrix3& FromAxes2D(const Vec2& origin, const Vec2& u, const Vec2& v);
    // Maps a point of the plane to its coordinates along u and v.
    Matrix3& WorldToAxes2D(const Vec2& origin, const Vec2& u, const Vec2& v);
    // Row form: with row vectors it turns points by +angle of the quaternion.
    Matrix3& FromQuaternion(const Vec4& q);
    Vec4 ToQuaternion() const;
    // Rotation by angle about the unit axis (not normalised here); with
    // Transform it turns counter-clockwise in a right-handed frame.
    Matrix3& FromAxisAngle(const Vec3& axis, float angle);

    constexpr Vec3 Column(int i) const { return {m[0][i], m[1][i], m[2][i]}; }
    // The matrix times v as a column vector.
    Vec3 Transform(const Vec3& v) const;
    // v as a row vector times the matrix.
    Vec3 TransformTransposed(const Vec3& v) const;

    // Record: 9 floats, row by row.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    Matrix3 operator*(const Matrix3& b) const { return Multiply(b); }
    bool operator==(const Matrix3& o) const;
};

struct Matrix2 {
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
};

inline Matrix4 Matrix4::Multiply(const Matrix4& a, const Matrix4& b)
{
    // Row r of the product is a weighted sum of b's rows: four multiply-adds of
    // whole rows held in vector registers (the same sums, in the same order, as
    // the element-by-element definition).
    typedef float Row __attribute__((vector_size(16)));
    Row b0, b1, b2, b3;
    std::memcpy(&b0, b.m[0], sizeof(Row));
    std::memcpy(&b1, b.m[1], sizeof(Row));
    std::memcpy(&b2, b.m[2], sizeof(Row));
    std::memcpy(&b3, b.m[3], sizeof(Row));
    Matrix4 out(false);
    for (int r = 0; r < 4; ++r) {
        const Row sum = a.m[r][0] * b0 + a.m[r][1] * b1 + a.m[r][2] * b2 + a.m[r][3] * b3;
        std::memcpy(out.m[r], &sum, sizeof(sum));
    }
    return out;
}

inline constexpr Matrix4 Matrix4Identity{true};
inline constexpr Matrix3 Matrix3Identity{true};
inline constexpr Matrix3 Matrix3Zero{false};
inline constexpr Matrix2 Matrix2Identity{};

// The box fitting's pi: 4 * atan(1) rounded to float, not the engine's 3.1415.
inline constexpr float MatrixPi = 3.14159265358979323846f;
inline constexpr float MatrixTwoPi = 2.0f * MatrixPi;
inline constexpr float MatrixHalfPi = 0.5f * MatrixPi;
// Float functions of the rotation helpers, computed in extended precision.
inline float FloatAbs(float x) { return std::fabs(x); }
inline float FloatCos(float x) { return static_cast<float>(std::cos(static_cast<long double>(x))); }
inline float FloatSin(float x) { return static_cast<float>(std::sin(static_cast<long double>(x))); }
inline float FloatSqrt(float x) { return static_cast<float>(std::sqrt(static_cast<long double>(x))); }

// (x, y, z, 1) * m, divided by w'. w' = 0 gives non-finite coordinates.
inline Vec3 TransformCoord(const Vec3& p, const Matrix4& a)
{
    const float x = p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0];
    const float y = p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1];
    const float z = p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2];
    const float w = p.x * a.m[0][3] + p.y * a.m[1][3] + p.z * a.m[2][3] + a.m[3][3];
    return {x / w, y / w, z / w};
}
inline void TransformCoordInPlace(Vec3& p, const Matrix4& a) { p = TransformCoord(p, a); }
// (x, y, z, 1) * m without the division.
inline Vec4 TransformHomogeneous(const Vec3& p, const Matrix4& a)
{
    return {p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0],
            p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1],
            p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2],
            p.x * a.m[0][3] + p.y * a.m[1][3] + p.z * a.m[2][3] + a.m[3][3]};
}
// The row vector v times the 3 x 3 matrix.
inline Vec3 TransformByMatrix3(const Vec3& v, const Matrix3& a)
{
    return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
            v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
            v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}
inline void TransformByMatrix3InPlace(Vec3& v, const Matrix3& a) { v = TransformByMatrix3(v, a); }

inline Vec3 operator*(const Vec3& p, const Matrix4& a) { return TransformCoord(p, a); }
inline Vec3 operator*(const Vec3& v, const Matrix3& a) { return TransformByMatrix3(v, a); }

} // namespace tarvik
