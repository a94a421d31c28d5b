#include "core/math/closed_polygon.h"
#include "core/math/plane_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tarvik {
namespace {

void ExpectRow(const Matrix4& m, int r, const Vec3& expected)
{
    EXPECT_NEAR(m.m[r][0], expected.x, 1e-6f) << "row " << r;
    EXPECT_NEAR(m.m[r][1], expected.y, 1e-6f) << "row " << r;
    EXPECT_NEAR(m.m[r][2], expected.z, 1e-6f) << "row " << r;
}

double Area(const std::vector<Vec2>& p)
{
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += static_cast<double>(p[i].x) * p[(i + 1) % p.size()].y -
                 static_cast<double>(p[(i + 1) % p.size()].x) * p[i].y;
    return twice / 2.0;
}

TEST(MathPlaneFrame, FrameFromNormalPutsYOnTheNormal)
{
    const Matrix4 up = FrameFromNormal({0, 1, 0});
    ExpectRow(up, 0, {-1, 0, 0});
    ExpectRow(up, 1, {0, 1, 0});
    ExpectRow(up, 2, {0, 0, 1});
    ExpectRow(up, 3, {0, 0, 0});
    const Matrix4 forward = FrameFromNormal({0, 0, 1});
    ExpectRow(forward, 0, {-1, 0, 0});
    ExpectRow(forward, 1, {0, 0, 1});
    ExpectRow(forward, 2, {0, -1, 0});
    const Matrix4 slanted = FrameFromNormal({1, 2, 3});
    EXPECT_NEAR(slanted.AxisX().Dot(slanted.AxisY()), 0.0f, 1e-6f);
    EXPECT_NEAR(slanted.AxisY().Dot(Vec3(1, 2, 3).Normalized()), 1.0f, 1e-6f);
    EXPECT_TRUE(FrameFromNormal({0, 0, 0}).Equals(Matrix4()));
}

TEST(MathPlaneFrame, FrameOfASquareInTheGround)
{
    const float square[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    const Matrix4 frame = PlaneFrameOfRecords(square, sizeof(square[0]), 4, nullptr);
    std::vector<Vec2> inPlane;
    for (const auto& p : square) {
        const Vec3 q = TransformCoord({p[0], p[1], p[2]}, frame);
        EXPECT_NEAR(q.z, 0.0f, 1e-5f);
        inPlane.emplace_back(q.x, q.y);
    }
    const Vec3 centre = TransformCoord({1, 0, 1}, frame);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(Area(inPlane), 4.0, 1e-4); // counter-clockwise, lengths kept
    EXPECT_FALSE(IsWoundClockwise(square, sizeof(square[0]), 4, frame));

    // The same square as points, and listed the other way round: still counter-clockwise.
    std::vector<Vec3> points = {{0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {0, 0, 0}};
    const Matrix4 pointFrame = PlaneFrameOfPoints(points);
    std::vector<Vec2> turned;
    for (const Vec3& p : points) {
        const Vec3 q = TransformCoord(p, pointFrame);
        turned.emplace_back(q.x, q.y);
    }
    EXPECT_NEAR(Area(turned), 4.0, 1e-4);

    const Vec3 normal(0, 5, 0);
    const Matrix4 given = PlaneFrameOfRecords(square, sizeof(square[0]), 4, &normal);
    EXPECT_TRUE(given.Inverse().AxisZ().NearlyEqual(normal, {1e-5f, 1e-5f, 1e-5f}));
}

TEST(MathPlaneFrame, DegeneratePointsGiveTheIdentity)
{
    const std::vector<Vec3> same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const std::vector<Vec3> line = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {-2, -2, 0}};
    const std::vector<Vec3> two = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(PlaneFrameOfPoints(same).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfPoints(line).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfPoints(two).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfRecords(nullptr, 12, 3, nullptr).Equals(Matrix4()));
}

TEST(MathPlaneFrame, WindingOfRecords)
{
    const float ccw[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float cw[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_FALSE(IsWoundClockwise(ccw, sizeof(ccw[0]), 4, Matrix4()));
    EXPECT_TRUE(IsWoundClockwise(cw, sizeof(cw[0]), 4, Matrix4()));
    EXPECT_FALSE(IsWoundClockwise(cw, sizeof(cw[0]), 2, Matrix4()));
}

TEST(MathEarClip, LShapeAndTriangle)
{
    const float lShape[6][2] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    float out[4 * 3][2];
    EarClipTriangulate(lShape, sizeof(lShape[0]), 6, out);
    ClosedPolygon outline;
    for (const auto& p : lShape)
        outline.points.emplace_back(p[0], p[1]);
    double sum = 0.0;
    for (int t = 0; t < 4; ++t) {
        std::vector<Vec2> corners;
        for (int k = 0; k < 3; ++k)
            corners.emplace_back(out[3 * t + k][0], out[3 * t + k][1]);
        EXPECT_GT(Area(corners), 0.0) << "triangle " << t;
        sum += Area(corners);
        const Vec2 centroid = (corners[0] + corners[1] + corners[2]) * (1.0f / 3.0f);
        EXPECT_TRUE(outline.Contains(centroid)) << "triangle " << t << " covers the notch";
    }
    EXPECT_NEAR(sum, 64.0, 1e-4);

    const float triangle[3][2] = {{1, 1}, {3, 1}, {2, 5}};
    float one[3][2] = {};
    EarClipTriangulate(triangle, sizeof(triangle[0]), 3, one);
    EXPECT_EQ(std::memcmp(one, triangle, sizeof(one)), 0);
}

TEST(MathEarClip, WholeRecordsInAnyPlane)
{
    // Position in the x-z plane plus a texture coordinate that must travel with it.
    struct Record { float x, y, z, u, v; };
    const Record quad[4] = {{0, 0, 0, 0.0f, 0.5f}, {4, 0, 0, 1.0f, 0.5f}, {4, 0, 4, 1.0f, 1.5f}, {0, 0, 4, 0.0f, 1.5f}};
    Record out[6] = {};
    EarClipTriangulate(quad, sizeof(Record), 4, out);
    for (const Record& r : out) {
        EXPECT_EQ(r.u, r.x / 4.0f);
        EXPECT_EQ(r.v, r.z / 4.0f + 0.5f);
    }
    EXPECT_FALSE(out[0].x == out[1].x && out[1].x == out[2].x && out[0].z == out[1].z);

    // The output may start where the input is.
    Record inPlace[6] = {quad[0], quad[1], quad[2], quad[3]};
    EarClipTriangulate(inPlace, sizeof(Record), 4, inPlace);
    EXPECT_EQ(std::memcmp(inPlace, out, sizeof(out)), 0);

    // Records too short to hold a position are refused.
    char tiny[4][4] = {};
    char untouched[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EarClipTriangulate(tiny, 4, 4, untouched);
    EXPECT_EQ(untouched[0], 7);
}

} // namespace
} // namespace tarvik
