/*
 * Builds the curved skin between consecutive rings of a polygonal shape. Generate picks the ring
 * pairs and faces, and BuildPatch turns each into a 4 by 4 Bezier control net, samples points,
 * normals and texture coordinates on a grid, and emits two triangles per grid cell. The target is
 * kept in shape for the helpers, and faceIndex decides both which faces are built and how the
 * corner coordinates are found. The sample buffers are shared by successive patches, so their
 * contents are valid only within one BuildPatch call.
 */
#include "world/meshgen/poly_skin.h"

#include "engine/scene/material_group.h"
#include "world/model/polygonal_shape.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Tesselation counts come from files: held to the textures panel's range.
constexpr int32_t MaxTesselation = 100;

// Returns the number of cells, 1 to 101: a count of 0 or less gives one cell, 3 gives four.
int32_t Steps(int32_t tesselation)
{
    return std::clamp(tesselation, 0, MaxTesselation) + 1;
}

// Cubic weights, which sum to 1. At s = 0.5 they are 1/8, 3/8, 3/8, 1/8; at s = 0 only the first
// remains, so a patch starts exactly on its first control point.
void Bernstein3(float s, float (&b)[4])
{
    const float r = 1.0f - s;
    b[0] = r * r * r;
    b[1] = 3.0f * s * r * r;
    b[2] = 3.0f * s * s * r;
    b[3] = s * s * s;
}

// Quadratic weights, needed because the derivative of a cubic Bezier curve is a quadratic one over
// the differences of its control points.
void Bernstein2(float s, float (&b)[3])
{
    const float r = 1.0f - s;
    b[0] = r * r;
    b[1] = 2.0f * s * r;
    b[2] = s * s;
}

// The callers pass k up to Count() for the second corner of the last face, so GetVertex has to
// accept that index.
float RingLengthTo(const OnePolygon& ring, int32_t k)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < k; ++i)
        sum += ring.GetVertex(i).position.Distance(ring.GetVertex(i + 1).position);
    return sum;
}

// Below the common tolerance a length gives 0, never a division by it.
float Scaled(float value, float length, float largest)
{
    return length < 1e-8f ? 0.0f : value / length * largest;
}

} // namespace

// Blends each row along s first and then the four results along t. The derivatives leave out their
// constant factor of 3, which alters the length of the normal but not its direction.
void EvaluateSkinPatch(const Vec3 (&net)[16], float s, float t, Vec3& point, Vec3& normal)
{
    float bs3[4], bt3[4], bs2[3], bt2[3];
    Bernstein3(s, bs3);
    Bernstein3(t, bt3);
    Bernstein2(s, bs2);
    Bernstein2(t, bt2);
    auto p = [&net](int row, int column) { return net[4 * row + column]; };
    Vec3 rows[4];
    for (int i = 0; i < 4; ++i)
        rows[i] = p(i, 0) * bs3[0] + p(i, 1) * bs3[1] + p(i, 2) * bs3[2] + p(i, 3) * bs3[3];
    point = rows[0] * bt3[0] + rows[1] * bt3[1] + rows[2] * bt3[2] + rows[3] * bt3[3];
    Vec3 ds, dt;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            ds = ds + (p(i, k + 1) - p(i, k)) * (bs2[k] * bt3[i]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            dt = dt + (p(i + 1, k) - p(i, k)) * (bs3[k] * bt2[i]);
    // The order of the factors sets the side: with s running along x and t along y, the normal
    // points along -z.
    normal = dt.Cross(ds);
}

void MeshGeneratorPolySkin::Generate(PolygonalPortalShape& target, MaterialGroup& group, bool inside)
{
    shape = &target;
    BeginFaceGroup(group);
    interior = inside;
    const auto& rings = target.polygons;
    // Writing a + 1 < size() rather than subtracting keeps the unsigned bound from wrapping when
    // there are no rings.
    for (size_t a = 0; a + 1 < rings.size(); ++a) {
        if (rings[a].Count() == 0 || rings[a + 1].Count() == 0)
            continue;
        // A chosen faceIndex applies to every ring pair, so with four rings it builds three
        // patches, one above the other. The vertex count of the lower ring also indexes the upper
        // one.
        for (int32_t j = 0; j < rings[a].Count(); ++j)
            if (faceIndex < 0 || j == faceIndex)
                BuildPatch(static_cast<int32_t>(a), j, inside);
    }
    EndFaceGroup(group);
}

// The two ring edges fill rows 0 and 3 with all four corners. The side curves then supply only
// their inner points, and the inner net comes last because it is derived from the border.
void MeshGeneratorPolySkin::BuildControlNet(const PolygonalPortalShape& shape, int32_t a, int32_t b, int32_t j,
                                            int32_t k, Vec3 (&net)[16])
{
    const OnePolygon& ringA = shape.polygons[static_cast<size_t>(a)];
    const OnePolygon& ringB = shape.polygons[static_cast<size_t>(b)];
    Vec3 curve[4];
    MakeBezierSegment(ringA.GetVertex(j), ringA.GetVertex(k), true, curve);
    for (int c = 0; c < 4; ++c)
        net[c] = curve[c];
    MakeBezierSegment(ringB.GetVertex(j), ringB.GetVertex(k), true, curve);
    for (int c = 0; c < 4; ++c)
        net[12 + c] = curve[c];
    MakeBezierSegment(ringA.GetVertex(j), ringB.GetVertex(j), false, curve);
    net[4] = curve[1];
    net[8] = curve[2];
    MakeBezierSegment(ringA.GetVertex(k), ringB.GetVertex(k), false, curve);
    net[7] = curve[1];
    net[11] = curve[2];
    // Each inner point completes a parallelogram with its corner and the two border points beside
    // it. With net[0] = (0,0,0), net[1] = (1,0,0) and net[4] = (0,1,0), net[5] becomes (1,1,0).
    net[5] = net[1] + net[4] - net[0];
    net[6] = net[2] + net[7] - net[3];
    net[9] = net[8] + net[13] - net[12];
    net[10] = net[11] + net[14] - net[15];
}

void MeshGeneratorPolySkin::ComputeWrapTexCoords(bool inside, int32_t a, int32_t j, Vec2 (&out)[4]) const
{
    const auto& rings = shape->polygons;
    const float largestPerimeter = shape->GetMaxPerimeter();
    const float largestColumn = shape->GetMaxColumnLength();
    const INT_EXT_FACE_TEX_INFO* record =
        shape->currentFaceTextures ? &shape->currentFaceTextures->Select(inside) : nullptr;
    const int32_t corners[4][2] = {{a, j}, {a, j + 1}, {a + 1, j}, {a + 1, j + 1}};
    for (int i = 0; i < 4; ++i) {
        const int32_t r = corners[i][0], k = corners[i][1];
        const OnePolygon& ring = rings[static_cast<size_t>(r)];
        float u = RingLengthTo(ring, k);
        float v = 0.0f;
        for (int32_t q = 1; q <= r; ++q)
            v += rings[static_cast<size_t>(q)].GetVertex(k).position.Distance(
                rings[static_cast<size_t>(q - 1)].GetVertex(k).position);
        // Stretches every ring to the largest perimeter so that the wrap stays aligned between
        // rings of different size: 10 along a ring of 40 becomes 20 if the largest is 80. Columns
        // are treated alike in v.
        u = Scaled(u, ring.GetPerimeter(), largestPerimeter);
        v = Scaled(v, shape->GetColumnLength(k), largestColumn);
        if (!record) {
            out[i] = {u, v};
            continue;
        }
        // Rotation is in degrees. The added pi / 2 sets axisV at a right angle to axisU.
        const float theta = static_cast<float>(record->rotation) * EnginePi / 180.0f;
        const float halfTurn = EnginePi / 2.0f;
        const Vec2 axisU = Vec2(std::cos(theta), std::sin(theta)) * record->lengthU;
        const Vec2 axisV = Vec2(std::cos(theta + halfTurn), std::sin(theta + halfTurn)) * record->lengthV;
        const Vec2 d = Vec2(u, v) - Vec2(record->shiftU, record->shiftV);
        const float det = axisU.x * axisV.y - axisU.y * axisV.x;
        // A zero texture length makes the axes span no area, so the corner gets (0, 0) instead of
        // a division by zero.
        if (std::fabs(det) < 1e-12f || !std::isfinite(det)) {
            out[i] = {0.0f, 0.0f};
            continue;
        }
        // Solves d = x * axisU + y * axisV by Cramer's rule. With rotation 0, lengths 100 and 50
        // and no shift, d = (200, 25) gives (2, 0.5).
        out[i] = {(d.x * axisV.y - d.y * axisV.x) / det, (axisU.x * d.y - axisU.y * d.x) / det};
    }
}

void MeshGeneratorPolySkin::BuildPatch(int32_t a, int32_t j, bool inside)
{
    const int32_t nu = Steps(shape->GetTesselationU());
    const int32_t nv = Steps(shape->GetTesselationV());
    const OnePolygon& ringA = shape->polygons[static_cast<size_t>(a)];
    const OnePolygon& ringB = shape->polygons[static_cast<size_t>(a + 1)];
    const INT_EXT_FACE_TEX_INFO* mapping =
        shape->currentFaceTextures ? &shape->currentFaceTextures->Select(inside) : nullptr;
    // Computed once per patch and reused for every sample. Without a mapping the identity of this
    // value does not matter, since mapped then returns a default Vec2.
    const Matrix4 mappingFrame = mapping ? mapping->MappingFrame() : Matrix4();
    auto mapped = [mapping, &mappingFrame](const Vec3& p) {
        return mapping ? INT_EXT_FACE_TEX_INFO::MapPointWith(mappingFrame, p) : Vec2();
    };
    Vec2 uv[4];
    if (faceIndex == -1) {
        ComputeWrapTexCoords(inside, a, j, uv);
    } else {
        uv[0] = mapped(ringA.GetVertex(j).position);
        uv[1] = mapped(ringA.GetVertex(j + 1).position);
        uv[2] = mapped(ringB.GetVertex(j).position);
        uv[3] = mapped(ringB.GetVertex(j + 1).position);
    }
    Vec3 net[16];
    BuildControlNet(*shape, a, a + 1, j, j + 1, net);

    const size_t columns = static_cast<size_t>(nu) + 1;
    const size_t samples = columns * (static_cast<size_t>(nv) + 1);
    // The three buffers grow together and never shrink here, so testing one is enough. They may
    // hold more than samples entries; only the first samples are used.
    if (positions.size() < samples) {
        positions.resize(samples);
        normals.resize(samples);
        texCoords.resize(samples);
    }
    // In mode 1 each sample is mapped from its own position. Otherwise the four corner values are
    // blended across the patch and v is turned over, so 0.25 becomes 0.75.
    const bool ownMapping = shape->wallTextureMode == 1;
    float t = 0.0f;
    for (int32_t r = 0; r <= nv; ++r) {
        float s = 0.0f;
        for (int32_t c = 0; c <= nu; ++c) {
            const size_t at = static_cast<size_t>(r) * columns + static_cast<size_t>(c);
            EvaluateSkinPatch(net, s, t, positions[at], normals[at]);
            if (ownMapping) {
                texCoords[at] = mapped(positions[at]);
            } else {
                const Vec2 left = uv[0] * (1.0f - t) + uv[2] * t;
                const Vec2 right = uv[1] * (1.0f - t) + uv[3] * t;
                Vec2 value = left * (1.0f - s) + right * s;
                value.y = 1.0f - value.y;
                texCoords[at] = value;
            }
            s += 1.0f / static_cast<float>(nu);
        }
        t += 1.0f / static_cast<float>(nv);
    }
    auto emit = [&](int32_t r, int32_t c) {
        const size_t at = static_cast<size_t>(r) * columns + static_cast<size_t>(c);
        AddVertex(positions[at], inside ? normals[at].Negated() : normals[at], texCoords[at]);
    };
    // The inside view swaps two vertices of each triangle and negates the normals; both must
    // change together to keep winding and normal in agreement. With 2 by 2 cells this emits 24
    // vertices from 9 samples.
    for (int32_t r = 0; r < nv; ++r)
        for (int32_t c = 0; c < nu; ++c) {
            if (inside) {
                emit(r, c), emit(r + 1, c), emit(r, c + 1);
                emit(r + 1, c), emit(r + 1, c + 1), emit(r, c + 1);
            } else {
                emit(r, c), emit(r, c + 1), emit(r + 1, c);
                emit(r + 1, c), emit(r, c + 1), emit(r + 1, c + 1);
            }
        }
}

} // namespace tarvik
