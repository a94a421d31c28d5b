/*
 * Checks the 4 x 4 and 3 x 3 matrices with small cases worked out by hand and with random
 * transforms from fixed seeds. Points are row vectors, so a translation sits in the last row and
 * the left factor of a product acts first. A fresh matrix is the identity, or all zeros when built
 * with false, and the setters return the matrix so that they can be chained. The last test sends
 * both kinds through an archive in memory and back.
 */
#include "core/archive/archive.h"
#include "core/math/matrix.h"
#include "core/tests/math_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace tarvik {
namespace {

// This overload hides the Vec3 one for plain lookup in this namespace; calls with a Vec3 still
// reach that one through the type of their argument.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << ", " << c;
}

TEST(MathMatrix4, PointTransformsFollowRowVectors)
{
    // Positive quarter turns go from x to y, from y to z and from z to x.
    ExpectNear(TransformCoord({1, 2, 3}, Matrix4().SetTranslation(10, 0, 0)), {11, 2, 3});
    ExpectNear(TransformCoord({1, 0, 0}, Matrix4().SetRotationZ(HALF_PI)), {0, 1, 0}, 1e-4f);
    ExpectNear(TransformCoord({0, 1, 0}, Matrix4().SetRotationX(HALF_PI)), {0, 0, 1}, 1e-4f);
    ExpectNear(TransformCoord({0, 0, 1}, Matrix4().SetRotationY(HALF_PI)), {1, 0, 0}, 1e-4f);
    ExpectNear(Vec3(1, 2, 3) * Matrix4().SetScaling(2, 3, 4), {2, 6, 12});

    // a * b applies a first: moved to (2, 0, 0), then turned to (0, 2, 0).
    const Matrix4 moveThenTurn = Matrix4().SetTranslation(1, 0, 0) * Matrix4().SetRotationZ(1.5707963f);
    ExpectNear(TransformCoord({1, 0, 0}, moveThenTurn), {0, 2, 0});

    Matrix4 projective(false);
    projective.m[0][0] = projective.m[1][1] = projective.m[2][2] = 1.0f;
    projective.m[0][3] = projective.m[3][3] = 1.0f; // w' = x + 1
    // At x = 1, w' is 2, so (1, 4, 6) is divided down to (0.5, 2, 3); the homogeneous version
    // below keeps the undivided values.
    ExpectNear(TransformCoord({1, 4, 6}, projective), {0.5f, 2, 3});
    const Vec4 h = TransformHomogeneous({1, 4, 6}, projective);
    EXPECT_EQ(h, Vec4(1, 4, 6, 2));
    // At x = -1, w' is 0 and the division gives values that are not finite rather than an error.
    EXPECT_FALSE(TransformCoord({-1, 0, 0}, projective).IsFinite());
}

TEST(MathMatrix4, ProductMatchesTheDefinition)
{
    Matrix4 a(false), b(false);
    // a holds 1 to 16 and b holds 8 down to 0.5, so all products and sums are exact in float and
    // can be compared without a tolerance.
    for (int i = 0; i < 16; ++i) {
        a.m[i / 4][i % 4] = static_cast<float>(i + 1);
        b.m[i / 4][i % 4] = static_cast<float>(16 - i) * 0.5f;
    }
    const Matrix4 p = a * b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            EXPECT_EQ(p.m[r][c], sum);
        }
    Matrix4 inPlace = a;
    // The product must not read elements that it has already overwritten, or it would differ from
    // p.
    inPlace.MultiplyInPlace(b);
    EXPECT_TRUE(inPlace.Equals(p));
    EXPECT_TRUE(inPlace.NotEquals(a));
}

TEST(MathMatrix4, DeterminantAndInverse)
{
    EXPECT_FLOAT_EQ(Matrix4().SetScaling(2, 3, 4).Determinant(), 24.0f);
    // Exchanging two rows of the identity turns the sign of its determinant.
    Matrix4 swapRows = Matrix4();
    swapRows.m[0][0] = swapRows.m[1][1] = 0.0f;
    swapRows.m[0][1] = swapRows.m[1][0] = 1.0f;
    EXPECT_FLOAT_EQ(swapRows.Determinant(), -1.0f);

    std::mt19937 random(7);
    // Scales of at least 0.2 keep the determinant at 0.008 or more, so the inverse stays well
    // conditioned.
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f), coord(-50.0f, 50.0f), scale(0.2f, 5.0f);
    for (int trial = 0; trial < 20; ++trial) {
        const Matrix4 m = Matrix4().SetScaling(scale(random), scale(random), scale(random)) *
                          Matrix4().SetRotationX(angle(random)) * Matrix4().SetRotationY(angle(random)) *
                          Matrix4().SetTranslation(coord(random), coord(random), coord(random));
        ExpectNear(m.Inverse() * m, Matrix4(), 1e-4f);
        const Vec3 p(coord(random), coord(random), coord(random));
        // The tolerance is wider here because transformed coordinates can reach several hundred,
        // which costs float precision.
        ExpectNear(TransformCoord(TransformCoord(p, m), m.Inverse()), p, 1e-3f);
    }

    const Matrix4 zeroInverse = Matrix4(false).Inverse();
    // The determinant is zero, and the caller learns of it only from elements that are not finite.
    EXPECT_FALSE(std::isfinite(zeroInverse.m[0][0]));
}

TEST(MathMatrix4, AxisAngleRoundTrip)
{
    // All angles stay below a half turn, where an axis and an angle can be recovered without
    // ambiguity.
    for (float a : {0.3f, 1.0f, 2.5f, 3.0f}) {
        Matrix4 m;
        m.SetRotation({0, 0, 1}, a);
        // SetRotation turns the opposite way to SetRotationZ, hence the minus sign; ToAxisAngle
        // follows SetRotation and returns +a.
        const Matrix4 z = Matrix4().SetRotationZ(-a);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m.m[r][c], z.m[r][c], 1e-6f);
        Vec3 axis;
        float angle = 0.0f;
        m.ToAxisAngle(&axis, &angle);
        ExpectNear(axis, {0, 0, 1});
        EXPECT_NEAR(angle, a, 1e-4f);
    }
    Vec3 axis;
    // The start value 5 shows that the zero is really written. The identity has no axis of its
    // own, so x is reported.
    float angle = 5.0f;
    Matrix4().ToAxisAngle(&axis, &angle);
    EXPECT_EQ(axis, Vec3(1, 0, 0));
    EXPECT_EQ(angle, 0.0f);
    // A half turn about y.
    Matrix4 half;
    // At a half turn the sine is almost zero, so the differences across the diagonal hardly show
    // the axis; the check is looser for that reason.
    half.SetRotation({0, 1, 0}, 3.14159265f);
    half.ToAxisAngle(&axis, &angle);
    ExpectNear(axis, {0, 1, 0}, 1e-3f);
    // Missing outputs: nothing happens.
    half.ToAxisAngle(nullptr, &angle);

    // SetRotation writes only the upper 3 x 3.
    Matrix4 moved = Matrix4().SetTranslation(1, 2, 3);
    moved.SetRotation({1, 0, 0}, 0.5f);
    EXPECT_EQ(moved.Translation(), Vec3(1, 2, 3));
}

TEST(MathMatrix4, CameraAndProjection)
{
    const Matrix4 view = Matrix4().LookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    // The eye is at z = -5 looking along +z, so the origin lies 5 in front of it.
    ExpectNear(TransformCoord({0, 0, 0}, view), {0, 0, 5});
    ExpectNear(TransformCoord({1, 0, 0}, view), {1, 0, 5}); // left-handed: +x stays right

    const float nearZ = 0.5f, farZ = 100.0f;
    // The first argument is the full vertical angle in radians, so at depth 10 the upper edge is
    // at 10 * tan(0.5). Depth runs from 0 at the near plane to 1 at the far one.
    const Matrix4 projection = Matrix4().PerspectiveFovLH(1.0f, 4.0f / 3.0f, nearZ, farZ);
    EXPECT_NEAR(TransformCoord({0, 0, nearZ}, projection).z, 0.0f, 1e-6f);
    EXPECT_NEAR(TransformCoord({0, 0, farZ}, projection).z, 1.0f, 1e-6f);
    // The edge of the field of view maps to y = 1.
    EXPECT_NEAR(TransformCoord({0, std::tan(0.5f) * 10.0f, 10.0f}, projection).y, 1.0f, 1e-5f);

    const Matrix4 ortho = Matrix4().OrthoLH(8, 6, 1, 11);
    // Half of the 8 x 6 view is 4 by 3, so (4, -3) is a corner.
    ExpectNear(TransformCoord({4, -3, 1}, ortho), {1, -1, 0});
    ExpectNear(TransformCoord({0, 0, 11}, ortho), {0, 0, 1});
}

TEST(MathMatrix4, AxesFrames)
{
    const Vec3 position(1, 2, 3), x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
    const Matrix4 frame = Matrix4().FromAxes(position, x, y, z);
    ExpectNear(TransformCoord({1, 0, 0}, frame), position + x);
    // The offset from the position is (1, 1, 1); its dot products with x, y and z are 1, -1 and 1.
    ExpectNear(TransformCoord({2, 3, 4}, Matrix4().WorldToAxes(position, x, y, z)), {1, -1, 1});
    EXPECT_EQ(frame.AxisY(), y);
    EXPECT_EQ(frame.RotationPart().Translation(), Vec3(0, 0, 0));
    // The frame is a quarter turn about z, and the trace of a rotation is 1 + 2 cos(angle), here
    // 1.
    EXPECT_FLOAT_EQ(frame.Trace3(), 1.0f);
}

TEST(MathMatrix3, QuaternionRoundTrips)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 50; ++trial) {
        // A positive w picks one of the two quaternions q and -q that stand for the same rotation,
        // and it keeps the length above zero for the division.
        Vec4 q(u(random), u(random), u(random), std::fabs(u(random)) + 0.01f);
        q = q.Divided(std::sqrt(Quaternion::Dot(q, q)));
        // The trace of the matrix is 4w² - 1, which is positive exactly when w is above 0.5.
        const Vec4 back = Matrix3().FromQuaternion(q).ToQuaternion();
        // The same rotation always; the same quaternion where the trace decides (w > 0.5).
        EXPECT_NEAR(std::fabs(Quaternion::Dot(back, q)), 1.0f, 1e-4f);
        if (q.w > 0.5f) {
            EXPECT_NEAR(back.x, q.x, 1e-4f);
            EXPECT_NEAR(back.y, q.y, 1e-4f);
            EXPECT_NEAR(back.z, q.z, 1e-4f);
            EXPECT_NEAR(back.w, q.w, 1e-4f);
        }
    }
    // Half turns (trace -1) take the diagonal branches.
    for (const Vec4& q : {Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0)}) {
        const Vec4 back = Matrix3().FromQuaternion(q).ToQuaternion();
        EXPECT_NEAR(std::fabs(Quaternion::Dot(back, q)), 1.0f, 1e-6f);
    }
    Matrix3 notANumber;
    notANumber.Set(NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN);
    // Order comparisons with NaN are false, so they cannot pick a usable branch, and the result
    // has to be the identity rotation.
    EXPECT_EQ(notANumber.ToQuaternion(), Vec4(0, 0, 0, 1));

    // Row form turns points by +angle.
    const Matrix3 r = Matrix3().FromQuaternion(Quaternion::FromAxisAngle(1.5707963f, {0, 0, 1}));
    ExpectNear(TransformByMatrix3({1, 0, 0}, r), {0, 1, 0});
}

TEST(MathMatrix3, FramesInverseAndAxisAngle)
{
    const Vec2 origin(2, 1), u(2, 0), v(1, 3);
    // The third coordinate 1 brings in the origin: 0.5 * (2, 0) + 2 * (1, 3) + (2, 1) = (5, 7).
    // The axes are neither unit length nor perpendicular, so the way back needs a true inverse.
    const Vec3 world = TransformByMatrix3({0.5f, 2.0f, 1.0f}, Matrix3().FromAxes2D(origin, u, v));
    ExpectNear(world, {2 + 1 + 2, 1 + 6, 1});
    ExpectNear(TransformByMatrix3(world, Matrix3().WorldToAxes2D(origin, u, v)), {0.5f, 2.0f, 1.0f});
    Matrix3 m = Matrix3().FromAxes2D(origin, u, v);
    EXPECT_FLOAT_EQ(m.Determinant(), 6.0f);
    const Matrix3 product = m * m.Inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
    EXPECT_FALSE(std::isfinite(Matrix3(false).Inverse().m[1][1]));

    const Matrix3 turn = Matrix3().FromAxisAngle({0, 0, 1}, MatrixHalfPi);
    ExpectNear(turn.Transform({1, 0, 0}), {0, 1, 0}, 1e-6f);
    // The transpose of a rotation is its inverse, so this turns by the same angle the other way.
    ExpectNear(turn.TransformTransposed({1, 0, 0}), {0, -1, 0}, 1e-6f);
    EXPECT_EQ(turn.Column(0), Vec3(turn.m[0][0], turn.m[1][0], turn.m[2][0]));
    EXPECT_FLOAT_EQ(MatrixPi, static_cast<float>(4.0L * std::atan(1.0L)));
}

TEST(MathMatrix, SaveAndLoadRowByRow)
{
    Matrix4 m4(false);
    Matrix3 m3(false);
    for (int i = 0; i < 16; ++i)
        m4.m[i / 4][i % 4] = static_cast<float>(i) + 0.25f;
    for (int i = 0; i < 9; ++i)
        m3.m[i / 3][i % 3] = -static_cast<float>(i);
    std::stringbuf buffer;
    {
        // The writing archive ends with this scope, before the buffer's bytes are looked at.
        Archive out(&buffer, true);
        m4.Save(out);
        m3.Save(out);
    }
    const std::string bytes = buffer.str();
    // 16 + 9 elements take five bytes each.
    ASSERT_EQ(bytes.size(), 25u * 5u);
    float second = 0.0f;
    // One byte stands ahead of each four-byte float, so the second float starts at 5 + 1 = 6.
    std::memcpy(&second, bytes.data() + 6, 4); // element (0, 1) follows (0, 0)
    EXPECT_EQ(second, 1.25f);
    Archive in(&buffer, false);
    // The matrices start as zeros, so an element that is not loaded fails the comparison unless
    // its saved value was zero.
    Matrix4 l4(false);
    Matrix3 l3(false);
    l4.Load(in);
    l3.Load(in);
    EXPECT_TRUE(l4.Equals(m4));
    EXPECT_TRUE(l3 == m3);
}

} // namespace
} // namespace tarvik
