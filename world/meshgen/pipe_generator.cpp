/*
 * Turns a path of points with radii into the triangles of a tube. Generate keeps the input in pipe
 * and computes the frames of all segments before it builds the first one, because a segment reads
 * its neighbours' frames as well as its own. BuildSegment makes the two rings, derives normals
 * from them, blends these at joints and passes the result to EmitTube, which adds the triangles to
 * the open face group. Rings and normals live only for one segment; pipe and frames are the state
 * the steps share.
 */
#include "world/meshgen/pipe_generator.h"

#include "engine/scene/material_group.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// A shade under 2 pi. The rings do not rely on it to close, since BuildRings copies the first
// point to the end.
constexpr float FullTurn = 6.283f;
// Complexity comes from files: a ring of more points than this is damage.
constexpr int32_t MaxRingPoints = 1024;
// A texture length of about 0 would divide by zero; the default length stands in.
constexpr float DefaultTextureLength = 100.0f;

// Catches NaN, infinity and lengths within 1e-6 of zero. A negative length such as -50 passes and
// gives negative texture coordinates.
float TextureLength(float length)
{
    return std::isfinite(length) && std::fabs(length) >= 1e-6f ? length : DefaultTextureLength;
}

// A frame whose y axis is d, the other two chosen from d alone.
PipeFrame FrameFromDirection(const Vec3& origin, const Vec3& d)
{
    // The helper must not be nearly parallel to d, or the cross product shrinks towards zero. For
    // d = (0, 1, 0) the x axis is taken as helper, giving x = (0, 0, 1) and z = (1, 0, 0).
    const Vec3 helper = std::fabs(d.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    PipeFrame f;
    f.origin = origin;
    f.y = d;
    f.x = helper.Cross(d).Normalized();
    f.z = d.Cross(f.x).Normalized();
    return f;
}

} // namespace

int32_t MeshGeneratorPipe::RingPoints() const
{
    // Gives 3 to 1024 points: complexity 5 makes 8, -2 makes 3 and 5000 makes 1024. Clamping
    // before adding 3 keeps a huge complexity from overflowing.
    return std::clamp(pipe ? pipe->complexity : 0, 0, MaxRingPoints - 3) + 3;
}

void MeshGeneratorPipe::Generate(const PipeInput& input, MaterialGroup& group)
{
    if (input.path.size() < 2)
        return;
    pipe = &input;
    BeginFaceGroup(group);
    ComputeFrames();
    for (size_t a = 0; a + 1 < input.path.size(); ++a)
        BuildSegment(a);
    EndFaceGroup(group);
}

// Looks for the first real bend and lays z along its normal, so that x and z line up with the
// plane in which the path first turns. A path without a bend falls back on a frame chosen from its
// direction alone.
PipeFrame MeshGeneratorPipe::InitialFrame() const
{
    const std::vector<PipePoint>& path = pipe->path;
    const Vec3 p = path[0].position;
    const Vec3 d = (path[1].position - p).Normalized();
    for (size_t c = 0; c + 2 < path.size(); ++c) {
        const Vec3 in = (path[c + 1].position - path[c].position).Normalized();
        const Vec3 out = (path[c + 2].position - path[c + 1].position).Normalized();
        const Vec3 bend = out.Cross(in);
        // For unit directions this length is the sine of the angle between them, so turns under
        // about 0.06 degrees count as straight.
        if (bend.Length() > 0.001f) {
            PipeFrame f;
            f.origin = p;
            f.z = bend.Normalized();
            f.x = f.z.Cross(d).Normalized();
            f.y = d;
            return f;
        }
    }
    return FrameFromDirection(p, d);
}

// Describes the mitre plane at an inner point: x halves the angle between the two neighbours, z is
// normal to the bend, and y is normal to the mitre plane. It needs a neighbour on both sides, so
// point may be neither the first nor the last.
PipeFrame MeshGeneratorPipe::JointFrame(size_t point, const PipeFrame& previous) const
{
    const std::vector<PipePoint>& path = pipe->path;
    const Vec3 p = path[point].position;
    const Vec3 s = (path[point - 1].position - p).Normalized();
    const Vec3 t = (path[point + 1].position - p).Normalized();
    const Vec3 k = s.Cross(t);
    if (k.Length() > 0.001f) {
        PipeFrame f;
        f.origin = p;
        f.z = k.Normalized();
        f.x = (s + t).Normalized();
        f.y = f.z.Cross(f.x).Normalized();
        return f;
    }
    // On a straight joint the previous axes serve. Mirroring the previous x in its own x/z plane
    // leaves it unchanged, so the ring orientation carries over.
    PipeFrame f = previous;
    f.origin = p;
    return f;
}

void MeshGeneratorPipe::ComputeFrames()
{
    frames.clear();
    const std::vector<PipePoint>& path = pipe->path;
    if (path.size() < 2)
        return;
    frames.push_back(InitialFrame());
    for (size_t p = 1; p + 1 < path.size(); ++p) {
        // This reference is into frames and is valid only until the push_back below, which may
        // reallocate.
        const PipeFrame& previous = frames.back();
        const PipeFrame j = JointFrame(p, previous);
        // The previous x axis mirrored in the joint's x/z plane, so that the
        // frames follow the bend without twisting.
        const Vec3& v = previous.x;
        // Only the y part changes sign. On the path (0,0,0), (0,1,0), (1,1,0) the previous x of
        // (-1,0,0) becomes (0,1,0), which is perpendicular to the new direction (1,0,0), while z
        // stays (0,0,1).
        const Vec3 mirrored = j.x * v.Dot(j.x) - j.y * v.Dot(j.y) + j.z * v.Dot(j.z);
        PipeFrame f;
        f.origin = path[p].position;
        f.x = mirrored.Normalized();
        f.y = (path[p + 1].position - path[p].position).Normalized();
        f.z = f.y.Cross(f.x).Normalized();
        frames.push_back(f);
    }
}

void MeshGeneratorPipe::BuildRings(size_t a, std::vector<Vec3>& ringA, std::vector<Vec3>& ringB, Vec3* centreA,
                                   Vec3* centreB) const
{
    const std::vector<PipePoint>& path = pipe->path;
    const PipeFrame& f = frames[a];
    const int32_t n = RingPoints();
    const float step = FullTurn / static_cast<float>(n);
    const float length = (path[a + 1].position - path[a].position).Length();
    const float ra = path[a].radius, rb = path[a + 1].radius;
    ringA.clear();
    ringB.clear();
    Vec3 sumA, sumB;
    float theta = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        const float c = std::cos(theta), s = std::sin(theta);
        ringA.push_back(f.Apply(Vec3(ra * c, 0.0f, ra * s)));
        ringB.push_back(f.Apply(Vec3(rb * c, length, rb * s)));
        sumA = sumA + ringA.back();
        sumB = sumB + ringB.back();
        theta += step;
    }
    // The average is taken before the closing point is added, which would otherwise count the
    // first point twice.
    if (centreA)
        *centreA = sumA / static_cast<float>(n);
    if (centreB)
        *centreB = sumB / static_cast<float>(n);
    ringA.push_back(ringA.front());
    ringB.push_back(ringB.front());
}

void MeshGeneratorPipe::ComputeRingNormals(const std::vector<Vec3>& x, const std::vector<Vec3>& y,
                                           std::vector<Vec3>& out) const
{
    // Both rings must be closed and of equal size, so n + 1 points give n faces. Face i owns
    // out[2i] at its first edge and out[2i + 1] at its second.
    const size_t f = x.size() - 1;
    std::vector<Vec3> faces(f);
    for (size_t i = 0; i < f; ++i)
        faces[i] = (x[i + 1] - x[i]).Cross(y[i] - x[i]).Normalized();
    out.assign(2 * f, Vec3());
    for (size_t i = 0; i < f; ++i) {
        if (pipe && pipe->smooth) {
            // The modulo joins the last face to the first, and adding f before subtracting 1 keeps
            // the unsigned index from wrapping below zero.
            out[2 * i] = (faces[i] + faces[(i + f - 1) % f]).Normalized();
            out[2 * i + 1] = (faces[i] + faces[(i + 1) % f]).Normalized();
        } else {
            out[2 * i] = out[2 * i + 1] = faces[i];
        }
    }
}

void MeshGeneratorPipe::BuildSegment(size_t a)
{
    const size_t last = pipe->path.size() - 1;
    std::vector<Vec3> ringA, ringB, normalsA, normalsB, other, otherEnd, joint;
    Vec3 centreA, centreB;
    BuildRings(a, ringA, ringB, &centreA, &centreB);
    ComputeRingNormals(ringA, ringB, normalsA);
    // Copied before the start is blended, so that the joint at a does not leak into the normals at
    // the far end.
    normalsB = normalsA;
    if (a > 0) {
        BuildRings(a - 1, other, otherEnd, nullptr, nullptr);
        // The normals mixed in belong to the band from the previous segment's end ring to this
        // start ring.
        ComputeRingNormals(otherEnd, ringA, joint);
        for (size_t k = 0; k < normalsA.size(); ++k)
            normalsA[k] = (normalsA[k] + joint[k]).Normalized();
    }
    if (a + 1 < last) {
        BuildRings(a + 1, other, otherEnd, nullptr, nullptr);
        ComputeRingNormals(ringB, other, joint);
        for (size_t k = 0; k < normalsB.size(); ++k)
            normalsB[k] = (normalsB[k] + joint[k]).Normalized();
    }
    EmitTube(ringA, ringB, centreA, centreB, normalsA, normalsB, a == 0, a + 1 == last, pipe->path[a].radius);
}

void MeshGeneratorPipe::EmitTube(const std::vector<Vec3>& ringA, const std::vector<Vec3>& ringB, const Vec3& centreA,
                                 const Vec3& centreB, const std::vector<Vec3>& normalsA,
                                 const std::vector<Vec3>& normalsB, bool capStart, bool capEnd, float radiusA)
{
    // Counts texture repeats from the start radius alone: radius 50 with a length of 100 gives
    // about 3.14.
    const float uExtent = radiusA * FullTurn / TextureLength(pipe->lengthU);
    const float vExtent = (centreB - centreA).Length() / TextureLength(pipe->lengthV);
    const size_t m = ringA.size();
    const float du = uExtent / static_cast<float>(m);
    float u0 = 0.0f, u1 = du;
    for (size_t i = 0; i + 1 < m; ++i) {
        const Vec3 &a0 = ringA[i], &a1 = ringA[i + 1], &b0 = ringB[i], &b1 = ringB[i + 1];
        AddVertex(a1, normalsA[2 * i + 1], Vec2(u1, 0.0f));
        AddVertex(a0, normalsA[2 * i], Vec2(u0, 0.0f));
        AddVertex(b0, normalsB[2 * i], Vec2(u0, vExtent));
        AddVertex(a1, normalsA[2 * i + 1], Vec2(u1, 0.0f));
        AddVertex(b0, normalsB[2 * i], Vec2(u0, vExtent));
        AddVertex(b1, normalsB[2 * i + 1], Vec2(u1, vExtent));
        // Points back along the segment, away from the tube. The end ring lies in a parallel
        // plane, so its cap uses the negated normal and the reverse vertex order.
        const Vec3 capNormal = -((a1 - a0).Cross(centreA - a1).Normalized());
        if (capStart) {
            AddVertex(a0, capNormal, Vec2());
            AddVertex(a1, capNormal, Vec2());
            AddVertex(centreA, capNormal, Vec2());
        }
        if (capEnd) {
            AddVertex(b1, -capNormal, Vec2());
            AddVertex(b0, -capNormal, Vec2());
            AddVertex(centreB, -capNormal, Vec2());
        }
        u0 += du;
        u1 += du;
    }
}

} // namespace tarvik
