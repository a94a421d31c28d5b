// The poly skin generator: patches between rings, their grid, winding on both
// sides, the continuous texture wrap, and large tesselations checked against
// Bezier patches worked out here.
#include "engine/scene/material_group.h"
#include "world/meshgen/poly_skin.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

// Checks the vertices the poly skin generator writes for shapes built from stacked rings. A test
// sets up a shape, runs it through Build and then reads the shared TheMeshVertices, which the next
// Build replaces, so results to be compared later must be copied first. Flat prisms have corners
// that can be written down by hand. The curved shape from Cylinder is compared with points that
// Casteljau evaluates without the generator.
class SkinTest : public WorldTest {
protected:
    // Face -1 generates the whole skin, any other value one side. The generator is a shared
    // instance that keeps its faceIndex, so the index is set on every call.
    void Build(PolygonalPortalShape& shape, int32_t face, bool interior)
    {
        MaterialGroup group;
        MeshGenerator::Reset();
        MeshGeneratorPolySkin* skin = MeshGeneratorPolySkin::GetInstance();
        skin->faceIndex = face;
        skin->Generate(shape, group, interior);
        // Holds because the group is new and the shared vertices were reset just before, so both
        // counts cover this run alone.
        EXPECT_EQ(group.count, static_cast<int32_t>(TheMeshVertices.size()));
    }
    // Radii grow by a tenth of the first per ring, so the sides flare: four rings from 100 have
    // radii 100, 110, 120 and 130.
    std::unique_ptr<TestPrismShape> Cylinder(int rings, float radius, float spacing)
    {
        auto shape = std::make_unique<TestPrismShape>(ShapeContext{});
        for (int r = 0; r < rings; ++r) {
            OnePolygon ring(shape.get());
            ring.MakeRegularPolygon(8, radius * (1.0f + 0.1f * static_cast<float>(r)), spacing * static_cast<float>(r));
            shape->polygons.push_back(ring);
        }
        for (int r = 0; r < rings; ++r)
            shape->SetPolygonSmooth(r, true);
        return shape;
    }
};

// de Casteljau on four points.
Vec3 Casteljau(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t)
{
    auto lerp = [t](const Vec3& p, const Vec3& q) { return p * (1.0f - t) + q * t; };
    // Three rounds of blending: t = 0 gives a, t = 1 gives d, and t = 0.5 gives (a + 3b + 3c + d)
    // / 8.
    const Vec3 ab = lerp(a, b), bc = lerp(b, c), cd = lerp(c, d);
    return lerp(lerp(ab, bc), lerp(bc, cd));
}

TEST_F(SkinTest, FlatPatchesGridAndWinding)
{
    auto shape = MakePrism(200.0f, 100.0f);
    shape->SetTesselationU(0);
    shape->SetTesselationV(0);
    Build(*shape, -1, false);
    // With no tesselation each of the four sides is one quad, two triangles of three unshared
    // vertices.
    ASSERT_EQ(TheMeshVertices.size(), 4u * 6u);
    // Face 0 runs from (-100, 0, -100) to (100, 0, -100) and up to 100.
    const Vec3 p00(-100, 0, -100), p01(100, 0, -100), p10(-100, 100, -100), p11(100, 100, -100);
    // Both triangles share the diagonal p01 to p10. For the first, (b - a) x (c - a) is (0, 0,
    // 20000), so the winding points against the outward normal, which is along -z.
    const Vec3 outside[6] = {p00, p01, p10, p10, p01, p11};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(TheMeshVertices[i].position.Distance(outside[i]), 0.0f, 1e-3f) << i;
        EXPECT_LT(TheMeshVertices[i].normal.z, 0.0f); // away from the room
    }
    const std::vector<MeshVertex> exterior = TheMeshVertices;
    Build(*shape, -1, true);
    ASSERT_EQ(TheMeshVertices.size(), exterior.size());
    for (size_t i = 0; i < exterior.size(); i += 6) {
        // (p00, p10, p01) and (p10, p11, p01): the exterior order reversed, normals negated.
        const size_t order[6] = {0, 2, 1, 3, 5, 4};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(TheMeshVertices[i + k].position, exterior[i + order[k]].position);
            EXPECT_EQ(TheMeshVertices[i + k].normal, exterior[i + order[k]].normal.Negated());
        }
    }

    struct Case {
        int32_t u, v, face;
        // Tesselation u, v cuts a side into (u + 1) x (v + 1) cells of two triangles: 2, 1 gives 3
        // x 2 x 2 = 12, and 48 over four sides. Face 4 is past the last side and yields nothing.
        size_t triangles;
    } cases[] = {{2, 1, 0, 12}, {2, 1, -1, 48}, {0, 0, 3, 2}, {0, 0, 4, 0}};
    for (const Case& c : cases) {
        shape->SetTesselationU(c.u);
        shape->SetTesselationV(c.v);
        Build(*shape, c.face, false);
        EXPECT_EQ(TheMeshVertices.size(), 3 * c.triangles) << c.u << " " << c.v << " " << c.face;
    }
    auto lone = MakePrism(200.0f, 100.0f);
    // A patch needs a ring at both ends, so a single ring produces no vertices.
    lone->polygons.pop_back();
    Build(*lone, -1, false);
    EXPECT_TRUE(TheMeshVertices.empty());
}

TEST_F(SkinTest, WrapRunsContinuouslyAroundTheObject)
{
    auto shape = MakePrism(200.0f, 100.0f);
    shape->SetTesselationU(0);
    shape->SetTesselationV(0);
    shape->wallTextureMode = 0;
    // Texture lengths of 1 leave coordinates in shape units: four sides of 200 add up to u = 800.
    shape->allWallsTextures.exterior.lengthU = 1.0f;
    shape->allWallsTextures.exterior.lengthV = 1.0f;
    shape->currentFaceTextures = &shape->allWallsTextures;
    Build(*shape, -1, false);
    ASSERT_EQ(TheMeshVertices.size(), 24u);
    // The last face's right edge reaches the whole perimeter; v runs 1 - height share.
    EXPECT_NEAR(TheMeshVertices[18 + 1].uv.x, 800.0f, 1e-3f);
    // Vertex 18 starts the fourth patch, after three sides of 200. Its right edge goes on to 800
    // instead of returning to 0 at the seam.
    EXPECT_NEAR(TheMeshVertices[18 + 0].uv.x, 600.0f, 1e-3f);
    EXPECT_NEAR(TheMeshVertices[0].uv.y, 1.0f, 1e-4f);
    EXPECT_NEAR(TheMeshVertices[2].uv.y, 1.0f - 100.0f, 1e-3f);

    // A ring collapsed to a point and rings of no height give finite coordinates.
    for (PolygonVertex& v : shape->polygons[1].vertices)
        v.position = Vec3(0, 0, 0);
    // Now both rings sit on one point, so perimeter and height are zero together, and dividing by
    // either would give infinity or NaN.
    for (PolygonVertex& v : shape->polygons[0].vertices)
        v.position = Vec3(0, 0, 0);
    Build(*shape, -1, false);
    for (const MeshVertex& v : TheMeshVertices) {
        EXPECT_TRUE(std::isfinite(v.uv.x) && std::isfinite(v.uv.y));
        EXPECT_TRUE(v.position.IsFinite());
    }
}

TEST_F(SkinTest, LargeTesselationsLieOnTheirBezierPatches)
{
    auto shape = Cylinder(4, 100.0f, 80.0f);
    shape->SetTesselationU(30);
    shape->SetTesselationV(30);
    shape->SyncFaceTextures();
    shape->wallTextureMode = 1;
    shape->currentFaceTextures = &shape->wallTextures[0];
    Build(*shape, -1, false);
    const size_t perPatch = 31u * 31u * 6u;
    // Three gaps between four rings times eight sides make 24 patches of 5766 vertices.
    ASSERT_EQ(TheMeshVertices.size(), 3u * 8u * perPatch);
    for (int a = 0; a < 3; ++a)
        for (int j = 0; j < 8; ++j) {
            // The net as the rings' edges, the joining curves and the parallelograms give it.
            const OnePolygon &ra = shape->polygons[static_cast<size_t>(a)], &rb = shape->polygons[static_cast<size_t>(a + 1)];
            Vec3 bottom[4], top[4], left[4], right[4];
            MakeBezierSegment(ra.GetVertex(j), ra.GetVertex(j + 1), true, bottom);
            MakeBezierSegment(rb.GetVertex(j), rb.GetVertex(j + 1), true, top);
            MakeBezierSegment(ra.GetVertex(j), rb.GetVertex(j), false, left);
            MakeBezierSegment(ra.GetVertex(j + 1), rb.GetVertex(j + 1), false, right);
            // Inner control points complete a parallelogram at the nearest corner: with the corner
            // at the origin, bottom[1] = (1, 0, 0) and left[1] = (0, 1, 0) give (1, 1, 0).
            const Vec3 row1[4] = {left[1], bottom[1] + left[1] - bottom[0], bottom[2] + right[1] - bottom[3], right[1]};
            const Vec3 row2[4] = {left[2], left[2] + top[1] - top[0], right[2] + top[2] - top[3], right[2]};
            // Patches are stored gap by gap, then side by side: a = 1, j = 2 is patch 10, starting
            // at vertex 57660.
            const size_t base = (static_cast<size_t>(a) * 8 + static_cast<size_t>(j)) * perPatch;
            // Cell (r, c)'s first vertex is grid point (r, c).
            for (int r = 0; r < 31; r += 5)
                for (int c = 0; c < 31; c += 6) {
                    // s and t are running sums, so they carry the rounding of repeated addition; c
                    // = 6 gives about 0.1935.
                    float s = 0.0f, t = 0.0f;
                    for (int k = 0; k < c; ++k)
                        s += 1.0f / 31.0f;
                    for (int k = 0; k < r; ++k)
                        t += 1.0f / 31.0f;
                    // Evaluating the four rows at s gives the control points of one curve in t,
                    // which reduces the surface to a single further evaluation.
                    const Vec3 q[4] = {Casteljau(bottom[0], bottom[1], bottom[2], bottom[3], s),
                                       Casteljau(row1[0], row1[1], row1[2], row1[3], s),
                                       Casteljau(row2[0], row2[1], row2[2], row2[3], s),
                                       Casteljau(top[0], top[1], top[2], top[3], s)};
                    const Vec3 expected = Casteljau(q[0], q[1], q[2], q[3], t);
                    // Cells run row by row with six vertices each: r = 5, c = 6 is (155 + 6) * 6 =
                    // 966 past the base.
                    const MeshVertex& v = TheMeshVertices[base + (static_cast<size_t>(r) * 31 + static_cast<size_t>(c)) * 6];
                    EXPECT_LT(v.position.Distance(expected), 1e-2f) << a << " " << j << " " << r << " " << c;
                    // Each sample maps by its own position.
                    const Vec2 mapped = shape->wallTextures[0].exterior.MapPoint(v.position);
                    // The expected mapping uses the generated position, so the looser position
                    // tolerance does not leak into this tighter check.
                    EXPECT_NEAR(v.uv.x, mapped.x, 1e-4f);
                    EXPECT_NEAR(v.uv.y, mapped.y, 1e-4f);
                }
        }
}

} // namespace
} // namespace tarvik::testing
