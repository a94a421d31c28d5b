#include "world/model/pipe_path.h"

#include "engine/scene/material_library.h"
#include "world/model/face_textures.h"
#include "world/model/shape_file.h"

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
    const bool withRadius = ShapeVersionAbove(version, 2.037);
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
