/*
 * Keeps a registry of live cube textures by id, through which archives refer to them. Construction
 * registers a texture and destruction removes it, while Create and Release keep the byte total in
 * step. Saving renumbers the textures from 1 and loading gives out ids by construction order, so
 * stored references resolve when the registry is empty before loading.
 */
#include "engine/scene/cube_texture.h"

#include "core/archive/archive.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/version_gate.h"

#include <vector>

namespace tarvik {

namespace {

std::map<int32_t, ObjectCubeTexture*>& Registry()
{
    static std::map<int32_t, ObjectCubeTexture*> registry;
    return registry;
}

// The memory total of cube textures, beside the plain textures' own.
int64_t cubeTextureBytes = 0;

} // namespace

ObjectCubeTexture::ObjectCubeTexture()
{
    auto& registry = Registry();
    // The map is sorted, so its last key is the highest: with ids 1 and 5 in use the next is 6,
    // and gaps are not filled.
    id = registry.empty() ? 1 : registry.rbegin()->first + 1;
    registry[id] = this;
}

ObjectCubeTexture::~ObjectCubeTexture()
{
    auto& registry = Registry();
    auto it = registry.find(id);
    // The entry is erased only if it is this texture's own, so a texture no longer registered
    // cannot remove another that has its id.
    if (it != registry.end() && it->second == this)
        registry.erase(it);
    cubeTextureBytes -= sizeBytes;
}

void ObjectCubeTexture::SetFace(int index, const MaterialId& material)
{
    if (index >= 0 && index < 6)
        faces[static_cast<size_t>(index)].Assign(material);
}

void ObjectCubeTexture::Create()
{
    sizeBytes = Allocate();
    cubeTextureBytes += sizeBytes;
}

void ObjectCubeTexture::Release()
{
    ReleaseSurface();
    cubeTextureBytes -= sizeBytes;
    // Zeroing the size keeps the destructor, or a second Release, from subtracting the same bytes
    // again.
    sizeBytes = 0;
}

void ObjectCubeTexture::WriteId(Archive& archive) const
{
    archive.WriteLong(id);
}

const std::map<int32_t, ObjectCubeTexture*>& GetCubeTextures()
{
    return Registry();
}

ObjectCubeTexture* ReadCubeTextureId(Archive& archive)
{
    int32_t id = archive.ReadLong();
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

void WriteAllCubeTextures(Archive& archive)
{
    auto& registry = Registry();
    std::vector<ObjectCubeTexture*> ordered;
    for (const auto& [id, texture] : registry)
        ordered.push_back(texture);
    // Emptied before the renumbering so that no old key survives: ids 3 and 7 become 1 and 2. Ids
    // written to an archive before this call may therefore no longer match.
    registry.clear();
    int32_t next = 0;
    for (ObjectCubeTexture* texture : ordered) {
        texture->id = ++next;
        registry[texture->id] = texture;
    }
    archive.WriteLong(static_cast<int32_t>(ordered.size()));
    for (ObjectCubeTexture* texture : ordered) {
        archive.WriteLong(texture->id);
        archive.WriteString(texture->name);
        for (const MaterialId& face : texture->faces)
            TheMaterialContainer.WriteReference(face, archive);
        archive.WriteLong(texture->faceSize);
    }
}

bool ReadAllCubeTextures(Archive& archive, float version)
{
    int32_t count = archive.ReadLong();
    // Every cube texture takes at least its id, name and six references, so
    // a count is good for no more entries than the data holds; the loop ends
    // with the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        // The stored id is read only to move past it, as the constructor assigns one. Three
        // textures loaded into an empty registry get 1 to 3; if id 4 is already taken, they get 5
        // to 7.
        archive.ReadLong();
        if (!archive.Good())
            break;
        ObjectCubeTexture* texture = TheObjectFactory ? TheObjectFactory->CreateCubeTexture() : nullptr;
        // Without a factory, or when it yields nothing, a device-less texture still takes the
        // entry, which keeps the ids and the reading position right.
        if (!texture)
            texture = new DeviceLessCubeTexture;
        texture->name = archive.ReadStringObject();
        for (int face = 0; face < 6; ++face)
            texture->SetFace(face, TheMaterialContainer.ReadReference(archive, version));
        // Data up to this version holds no face size, and reading one would consume the next
        // entry's bytes.
        if (VersionAbove(version, 2.271))
            texture->faceSize = archive.ReadLong();
    }
    return archive.Good();
}

void ReleaseAllCubeTextures()
{
    for (const auto& [id, texture] : Registry())
        texture->Release();
}

void DeleteAllCubeTextures()
{
    std::vector<ObjectCubeTexture*> all;
    for (const auto& [id, texture] : Registry())
        all.push_back(texture);
    // Each destructor looks itself up in the registry, so the textures are deleted from a separate
    // list after it is emptied, not while it is being walked.
    Registry().clear();
    for (ObjectCubeTexture* texture : all)
        delete texture;
}

namespace {

class RegistryIds final : public CubeTextureIds {
public:
    // Ids are given out from 1, which leaves 0 free to mean no texture.
    int32_t IdOf(const ObjectCubeTexture* texture) const override { return texture ? texture->GetId() : 0; }
    ObjectCubeTexture* Find(int32_t id) const override
    {
        auto it = Registry().find(id);
        return it == Registry().end() ? nullptr : it->second;
    }
};

} // namespace

void InstallCubeTextureIds()
{
    static RegistryIds ids;
    SetCubeTextureIds(&ids);
}

} // namespace tarvik
