/*
 * Saves and loads the points of a pipe's path, turns an old colour block into a library material
 * and tests a segment against the path. The default radius is one value shared by the whole
 * program: ReadPipePath copies it into points whose body holds no radius, so it must be set before
 * such a body is read and reset before the next configuration. A failed read leaves no partial
 * path and adds no material.
 */
#include "world/model/pipe_path.h"

#include "engine/scene/material_library.h"
#include "world/model/face_textures.h"
#include "world/model/shape_file.h"

#include <algorithm>

namespace tarvik {

namespace {

float pipeDefaultRadius = 0.0f;

} // namespace

float GetPipeDefaultRadius()
{
    return pipeDefaultRadius;
}

void SetPipeDefaultRadius(float radius)
{
    pipeDefaultRadius = radius;
}

void ResetPipeReadState()
{
    pipeDefaultRadius = 0.0f;
}

void WritePipePath(Archive& archive, const std::vector<PipePoint>& path)
{
    archive.WriteLong(static_cast<int32_t>(path.size()));
    for (const PipePoint& point : path) {
        point.position.Save(archive);
        archive.WriteFloat(point.radius);
    }
}

bool ReadPipePath(Archive& archive, float version, std::vector<PipePoint>& out)
{
    out.clear();
    const int32_t n = archive.ReadLong();
    if (!archive.Good() || n < 0) {
        archive.MarkFailed();
        return false;
    }
    const bool withRadius = VersionAbove(version, 2.037);
    // Each point is read before it is kept: a count beyond the data ends at
    // the first read that fails, and nothing is reserved from it.
    for (int32_t i = 0; i < n; ++i) {
        PipePoint point;
        point.position.Load(archive);
        point.radius = withRadius ? archive.ReadFloat() : pipeDefaultRadius;
        if (!archive.Good()) {
            out.clear();
            archive.MarkFailed();
            return false;
        }
        out.push_back(point);
    }
    return true;
}

float SegmentDistance(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1)
{
    // The closest points of the two segments, each parameter clamped to its segment.
    const Vec3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
    // r runs from b0 to a0. Points stand at a0 + d1 * s and b0 + d2 * t; a segment of no length
    // skips the division by its squared length.
    const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    constexpr float Small = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= Small && e <= Small)
        return r.Length();
    if (a <= Small) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.Dot(r);
        if (e <= Small) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.Dot(d2);
            const float denominator = a * e - b * b;
            // Parallel segments make the denominator about 0, so s starts at 0 and t follows from
            // it.
            s = denominator > Small ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                // Once t is clamped, s must be solved again for that end. For (0,0,0)-(4,0,0) and
                // (1,1,0)-(1,3,0), t comes out as -0.5 and becomes 0, s is 4 / 16 = 0.25, and the
                // distance is 1.
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((a0 + d1 * s) - (b0 + d2 * t)).Length();
}

bool PipePathHitTest(const std::vector<PipePoint>& path, const Segment3& segment)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float r = std::max(path[i].radius, path[i + 1].radius);
        if (SegmentDistance(segment.p0, segment.p1, path[i].position, path[i + 1].position) <= r)
            return true;
    }
    return false;
}

MaterialId ReadOldPipeColours(Archive& archive, float version)
{
    auto material = std::make_unique<Material>(g_MaterialKindSwitch ? 3 : 1);
    ReadMaterialColours(archive, version, *material);
    if (!archive.Good())
        return {};
    MaterialId equal = TheMaterialContainer.FindMatching(*material, false, -1);
    if (!equal.IsEmpty())
        return equal;
    material->name = "Pipe material";
    MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

} // namespace tarvik
