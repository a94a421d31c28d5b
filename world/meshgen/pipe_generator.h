#pragma once
// The pipe's tube: every segment between two path points becomes a band of
// complexity + 3 faces between a ring at each end, in a frame that follows the
// path without twisting; flat or smooth normals, blended with the neighbouring
// segment's at a joint (the rings of a bend lie in different planes and are
// not joined); fan caps at the two open ends; texture coordinates that wrap
// the texture around the circumference and along the length.
#include "world/meshgen/mesh_generator.h"

#include <vector>

namespace tarvik {

struct MaterialGroup;

struct PipePoint {
    Vec3 position;
    float radius = 0.0f;
};

// Origin and axes; the ring plane is spanned by x and z, y runs along the segment.
struct PipeFrame {
    Vec3 origin;
    Vec3 x{1.0f, 0.0f, 0.0f};
    Vec3 y{0.0f, 1.0f, 0.0f};
    Vec3 z{0.0f, 0.0f, 1.0f};

    Vec3 Apply(const Vec3& local) const { return origin + x * local.x + y * local.y + z * local.z; }
};

// What a build reads of the pipe.
struct PipeInput {
    std::vector<PipePoint> path;
    int32_t complexity = 0; // a ring has complexity + 3 points
    bool smooth = true;
    float lengthU = 100.0f; // world length of one texture repeat around the pipe
    float lengthV = 100.0f; // and along it
};

class MeshGeneratorPipe : public MeshGenerator, public GeneratorSingleton<MeshGeneratorPipe> {
public:
    // Nothing is built, and the group is not touched, for fewer than two points.
    void Generate(const PipeInput& pipe, MaterialGroup& group);

    // The frames of the segments that start at each point but the last. Each
    // follows from the one before, so they are made once per build.
    void ComputeFrames();
    PipeFrame InitialFrame() const;
    PipeFrame JointFrame(size_t point, const PipeFrame& previous) const;
    const std::vector<PipeFrame>& Frames() const { return frames; }

    // The rings at the two ends of the segment from point a to a + 1, each
    // closed by its first point again, and their centres.
    void BuildRings(size_t a, std::vector<Vec3>& ringA, std::vector<Vec3>& ringB, Vec3* centreA, Vec3* centreB) const;
    void ComputeRingNormals(const std::vector<Vec3>& x, const std::vector<Vec3>& y, std::vector<Vec3>& out) const;
    void BuildSegment(size_t a);
    void EmitTube(const std::vector<Vec3>& ringA, const std::vector<Vec3>& ringB, const Vec3& centreA,
                  const Vec3& centreB, const std::vector<Vec3>& normalsA, const std::vector<Vec3>& normalsB,
                  bool capStart, bool capEnd, float radiusA);

    const PipeInput* pipe = nullptr; // the build in hand, not owned

private:
    int32_t RingPoints() const;
    std::vector<PipeFrame> frames;
};

} // namespace tarvik
