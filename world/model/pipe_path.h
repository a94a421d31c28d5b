#pragma once
// What a pipe's record holds besides its base and placement bodies: the path
// body (long n; n times vec3 position and float radius, the radius only in
// bodies above 2.037) and the colour block of bodies from 2.028 to below
// 2.039, which becomes the shared material "Pipe material".
#include "core/archive/archive.h"
#include "core/math/plane.h"
#include "language/values/scene_links.h"
#include "world/meshgen/pipe_generator.h"

#include <vector>

namespace tarvik {

// The radius of points from bodies of 2.037 or older: the float that follows
// an earlier pipe's texture data in the same configuration. It lives for one
// configuration read, so that one file's value never reaches the next.
float GetPipeDefaultRadius();
void SetPipeDefaultRadius(float radius);
// Called as a configuration starts to load.
void ResetPipeReadState();

void WritePipePath(Archive& archive, const std::vector<PipePoint>& path);
// False, with the archive failed and out empty, for a negative count or a
// count beyond the data; points are kept only once read.
bool ReadPipePath(Archive& archive, float version, std::vector<PipePoint>& out);
// The colours into a new material; an equal one of the library is taken
// instead, else the new one joins the library as "Pipe material".
MaterialId ReadOldPipeColours(Archive& archive, float version);

// True when the segment passes within r of a path segment, r being the larger
// radius of that segment's two points; the path is tested from its start.
bool PipePathHitTest(const std::vector<PipePoint>& path, const Segment3& segment);
// The shortest distance between the segments a0-a1 and b0-b1.
float SegmentDistance(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1);

} // namespace tarvik
