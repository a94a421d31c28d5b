/*
 * Builds, inverts and decomposes the 4 x 4 and 3 x 3 transforms. The setters overwrite the matrix
 * they are called on and return it, so calls can be chained, but a second setter replaces elements
 * instead of composing with the first. Some setters fill every element and others only the upper 3
 * x 3, in which case the previous contents of the rest survive. The world-to-frame builders first
 * make the frame-to-world matrix and then invert it in place. Determinants and the 4 x 4 inverse
 * all come down to one 3 x 3 determinant helper.
 */
#include "core/math/matrix.h"

#include "core/math/plane.h"

#include <algorithm>

namespace tarvik {

namespace {

// A rotation about one coordinate axis turns the plane of axes a and b, in
// that order (x: y then z, y: z then x, z: x then y).
void SetAxisRotation(float (&m)[4][4], int a, int b, float angle)
{
    // Only four elements are written, so the matrix must already be an identity. Row a becomes the
    // image of axis a: with a = 0, b = 1 and a quarter turn, (1, 0, 0) goes to (0, 1, 0). Swapping
    // a and b reverses the turn, which is why the Y rotation passes 2, 0.
    const float c = std::cos(angle), s = std::sin(angle);
    m[a][a] = c;
    m[a][b] = s;
    m[b][a] = -s;
    m[b][b] = c;
}

float Det3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21, float a22)
{
    return a00 * (a11 * a22 - a12 * a21) - a01 * (a10 * a22 - a12 * a20) + a02 * (a10 * a21 - a11 * a20);
}

// The determinant of the 3 x 3 matrix left after removing row r and column c.
float Minor(const Matrix4& a, int r, int c)
{
    float e[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r)
            continue;
        for (int j = 0; j < 4; ++j)
            if (j != c)
                e[k++] = a.m[i][j];
    }
    return Det3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

} // namespace

bool Matrix4::Equals(const Matrix4& o) const
{
    // Exact comparison without tolerance. A NaN is neither less nor greater, so here it counts as
    // equal to anything, whereas Matrix3::operator== uses != and finds it different.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] < o.m[r][c] || m[r][c] > o.m[r][c])
                return false;
    return true;
}

float Matrix4::Determinant() const
{
    float sum = 0.0f;
    // Cofactor expansion down column 0, with the sign alternating by row.
    for (int r = 0; r < 4; ++r) {
        const float term = m[r][0] * Minor(*this, r, 0);
        sum += (r % 2 == 0) ? term : -term;
    }
    return sum;
}

Matrix4 Matrix4::Inverse() const
{
    const float det = Determinant();
    Matrix4 out(false);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The indices are swapped on purpose: the inverse is the transposed cofactor matrix
            // over the determinant. For a scaling by 2, 4, 5 the determinant is 40 and the first
            // minor 20, giving 0.5.
            const float cofactor = Minor(*this, j, i);
            out.m[i][j] = ((i + j) % 2 == 0 ? cofactor : -cofactor) / det;
        }
    return out;
}

Matrix4& Matrix4::SetTranslation(float x, float y, float z)
{
    SetIdentity();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return *this;
}

Matrix4& Matrix4::SetScaling(float x, float y, float z)
{
    SetIdentity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return *this;
}

Matrix4& Matrix4::SetRotationX(float angle)
{
    SetIdentity();
    SetAxisRotation(m, 1, 2, angle);
    return *this;
}

Matrix4& Matrix4::SetRotationY(float angle)
{
    SetIdentity();
    SetAxisRotation(m, 2, 0, angle);
    return *this;
}

Matrix4& Matrix4::SetRotationZ(float angle)
{
    SetIdentity();
    SetAxisRotation(m, 0, 1, angle);
    return *this;
}

Matrix4& Matrix4::SetRotation(const Vec3& axis, float angle)
{
    // These elements are the transpose of those in Matrix3::FromQuaternion. ToAxisAngle relies on
    // this layout: m[1][0] - m[0][1] is 4zw, which has the sign of the axis for a positive w.
    const Vec4 q = Quaternion::FromAxisAngle(angle, axis);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1 - 2 * y * y - 2 * z * z;
    m[0][1] = 2 * x * y - 2 * z * w;
    m[0][2] = 2 * x * z + 2 * w * y;
    m[1][0] = 2 * x * y + 2 * z * w;
    m[1][1] = 1 - 2 * x * x - 2 * z * z;
    m[1][2] = 2 * y * z - 2 * w * x;
    m[2][0] = 2 * x * z - 2 * w * y;
    m[2][1] = 2 * y * z + 2 * w * x;
    m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return *this;
}

Matrix4& Matrix4::FromAxes(const Vec3& position, const Vec3& x, const Vec3& y, const Vec3& z)
{
    const Vec3 rows[4] = {x, y, z, position};
    for (int r = 0; r < 4; ++r) {
        m[r][0] = rows[r].x;
        m[r][1] = rows[r].y;
        m[r][2] = rows[r].z;
        m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4& Matrix4::FromTriangle(const Triangle& t)
{
    // Maps (u, v, d) to corner + u * edge1 + v * edge2 + d * unit normal. WorldToTriangle
    // therefore returns a point's edge weights in x and y and its signed distance from the plane
    // in z; it needs edges that are not parallel.
    return FromAxes(t.corner, t.edge1, t.edge2, t.edge1.Cross(t.edge2).Normalized());
}

Matrix4& Matrix4::WorldToAxes(const Vec3& position, const Vec3& x, const Vec3& y, const Vec3& z)
{
    FromAxes(position, x, y, z);
    Invert();
    return *this;
}

Matrix4& Matrix4::WorldToTriangle(const Triangle& t)
{
    FromTriangle(t);
    Invert();
    return *this;
}

Matrix4& Matrix4::LookAtLH(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    // The axes go into columns because the inverse of an orthonormal rotation is its transpose,
    // and the dot products move the eye to the origin. With eye (0, 0, -5), target at the origin
    // and up (0, 1, 0), the target lands at z = 5. The up vector must not be parallel to the view
    // direction.
    const Vec3 z = (target - eye).Normalized();
    const Vec3 x = up.Cross(z).Normalized();
    const Vec3 y = z.Cross(x);
    const Vec3 axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = axes[c].x;
        m[1][c] = axes[c].y;
        m[2][c] = axes[c].z;
        m[3][c] = -axes[c].Dot(eye);
    }
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][3] = 1.0f;
    return *this;
}

Matrix4& Matrix4::PerspectiveFovLH(float fov, float aspect, float nearZ, float farZ)
{
    *this = Matrix4(false);
    // h is the height of the view at the near plane, so fov is the vertical angle. w' becomes the
    // view z, and depth runs from 0 to 1: with near 1 and far 3 the terms are 1.5 and -1.5, so z =
    // 3 gives (4.5 - 1.5) / 3 = 1.
    const float h = nearZ * 2.0f * std::tan(fov / 2.0f);
    m[0][0] = 2.0f * nearZ / (h * aspect);
    m[1][1] = 2.0f * nearZ / h;
    m[2][2] = farZ / (farZ - nearZ);
    m[3][2] = nearZ * farZ / (nearZ - farZ);
    m[2][3] = 1.0f;
    return *this;
}

Matrix4& Matrix4::OrthoLH(float width, float height, float nearZ, float farZ)
{
    *this = Matrix4(false);
    // Here w' stays 1 and depth is linear from 0 at nearZ to 1 at farZ.
    m[0][0] = 2.0f / width;
    m[1][1] = 2.0f / height;
    m[2][2] = 1.0f / (farZ - nearZ);
    m[3][2] = nearZ / (nearZ - farZ);
    m[3][3] = 1.0f;
    return *this;
}

Matrix4& Matrix4::FromMatrix3(const Matrix3& r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = r.m[i][j];
    return *this;
}

Matrix4 Matrix4::RotationPart() const
{
    Matrix4 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m[i][j];
    return out;
}

void Matrix4::ToAxisAngle(Vec3* axis, float* angle) const
{
    if (!axis || !angle)
        return;
    // The trace of a rotation is 1 + 2 cos(angle). Rounding can push the quotient just past 1 or
    // -1, where acos would return NaN, hence the clamp.
    const float c = std::clamp((m[0][0] + m[1][1] + m[2][2] - 1.0f) / 2.0f, -1.0f, 1.0f);
    const float a = std::acos(c);
    *angle = a;
    // Without a turn any axis fits, so x is returned. Near a half turn the off-diagonal
    // differences vanish with the sine, so the axis comes from the diagonal instead, starting at
    // its largest element to keep the divisor away from zero.
    if (std::fabs(a) < GeomEpsilon) {
        *axis = {1.0f, 0.0f, 0.0f};
    } else if (std::fabs(a) < 3.1415f) {
        *axis = Vec3(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]).Normalized();
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float x = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f) / 2.0f;
        *axis = {x, m[1][0] / (2.0f * x), m[2][0] / (2.0f * x)};
    } else if (m[0][0] > m[1][1] || m[1][1] < m[2][2]) {
        // The x case has already failed, so m[0][0] > m[1][1] implies that m[2][2] is the largest.
        const float z = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f) / 2.0f;
        *axis = {m[2][0] / (2.0f * z), m[2][1] / (2.0f * z), z};
    } else {
        const float y = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f) / 2.0f;
        *axis = {m[1][0] / (2.0f * y), y, m[2][1] / (2.0f * y)};
    }
}

void Matrix3::Scale(float s)
{
    for (auto& row : m)
        for (float& e : row)
            e *= s;
}

Matrix3 Matrix3::Multiply(const Matrix3& b) const
{
    Matrix3 out(false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
    return out;
}

float Matrix3::Determinant() const
{
    return Det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

Matrix3 Matrix3::Inverse() const
{
    const float inv = 1.0f / Determinant();
    Matrix3 out(false);
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return out;
}

Matrix3& Matrix3::SetRotationZ(float angle)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Set(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

Matrix3& Matrix3::FromAxes2D(const Vec2& origin, const Vec2& u, const Vec2& v)
{
    Set(u.x, u.y, 0.0f, v.x, v.y, 0.0f, origin.x, origin.y, 1.0f);
    return *this;
}

Matrix3& Matrix3::WorldToAxes2D(const Vec2& origin, const Vec2& u, const Vec2& v)
{
    FromAxes2D(origin, u, v);
    Invert();
    return *this;
}

Matrix3& Matrix3::FromQuaternion(const Vec4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Set(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y,
        2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x,
        2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y);
    return *this;
}

Vec4 Matrix3::ToQuaternion() const
{
    // For a unit quaternion the trace is 4w² - 1. A positive trace means w > 0.5, so the divisor
    // exceeds 2. A quarter turn about z has trace 1, w = 0.7071 and z = 2 / 2.828 = 0.7071.
    const float t = m[0][0] + m[1][1] + m[2][2];
    if (t > 0.0f) {
        const float w = std::sqrt(t + 1.0f) / 2.0f;
        const float d = 4.0f * w;
        return {(m[1][2] - m[2][1]) / d, (m[2][0] - m[0][2]) / d, (m[0][1] - m[1][0]) / d, w};
    }
    // With w at most 0.5, the largest of x, y and z is at least 0.5, so solving for that one first
    // keeps the divisor at 2 or more for a rotation. max absorbs a slightly negative rounding
    // result before the root.
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float x = std::sqrt(std::max(0.0f, m[0][0] - m[1][1] - m[2][2] + 1.0f)) / 2.0f;
        const float d = 4.0f * x;
        return {x, (m[0][1] + m[1][0]) / d, (m[0][2] + m[2][0]) / d, (m[1][2] - m[2][1]) / d};
    }
    if (m[1][1] >= m[2][2]) {
        const float y = std::sqrt(std::max(0.0f, m[1][1] - m[0][0] - m[2][2] + 1.0f)) / 2.0f;
        const float d = 4.0f * y;
        return {(m[0][1] + m[1][0]) / d, y, (m[1][2] + m[2][1]) / d, (m[2][0] - m[0][2]) / d};
    }
    if (m[2][2] > m[1][1]) {
        const float z = std::sqrt(std::max(0.0f, m[2][2] - m[0][0] - m[1][1] + 1.0f)) / 2.0f;
        const float d = 4.0f * z;
        return {(m[0][2] + m[2][0]) / d, (m[1][2] + m[2][1]) / d, z, (m[0][1] - m[1][0]) / d};
    }
    return {0.0f, 0.0f, 0.0f, 1.0f}; // elements that are not numbers
}

Matrix3& Matrix3::FromAxisAngle(const Vec3& axis, float angle)
{
    // Column form: about z, m[0][1] is -s, the opposite of SetRotationZ. Use Transform to turn by
    // +angle; TransformTransposed turns back.
    const float c = FloatCos(angle);
    const float s = FloatSin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Set(c + t * x * x, t * x * y - s * z, t * x * z + s * y,
        t * x * y + s * z, c + t * y * y, t * y * z - s * x,
        t * x * z - s * y, t * y * z + s * x, c + t * z * z);
    return *this;
}

Vec3 Matrix3::Transform(const Vec3& v) const
{
    Vec3 out;
    float* o[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        // The x and z terms are added before y. Float addition is not associative, so another
        // order can change the last bits of the result.
        const float partial = m[i][0] * v.x + m[i][2] * v.z;
        *o[i] = partial + m[i][1] * v.y;
    }
    return out;
}

Vec3 Matrix3::TransformTransposed(const Vec3& v) const
{
    Vec3 out;
    float* o[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        const float partial = m[0][i] * v.x + m[2][i] * v.z;
        *o[i] = partial + m[1][i] * v.y;
    }
    return out;
}

bool Matrix3::operator==(const Matrix3& o) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

} // namespace tarvik
