#pragma once
// Environment (cube) maps: six library materials in cube-face order, kept in
// one registry under small ids by which the scene file refers to them. The
// back ends derive the device side.
//
// Cube textures section: long n, then per cube texture: long id, string
// name, six material references (faces in order), long face size (files
// above 2.271). Writing renumbers the registry 1..n first.
#include "language/values/scene_links.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class Archive;

class ObjectCubeTexture {
public:
    // Enters the registry under the largest id + 1.
    ObjectCubeTexture();
    ObjectCubeTexture(const ObjectCubeTexture&) = delete;
    ObjectCubeTexture& operator=(const ObjectCubeTexture&) = delete;

    virtual void ReleaseSurface() = 0; // 0
    virtual int32_t Allocate() = 0;    // 1: the device texture's bytes
    // Leaves the registry; its bytes leave the texture-memory total.
    virtual ~ObjectCubeTexture();      // 2

    void SetFace(int index, const MaterialId& material);
    const MaterialId& GetFace(int index) const { return faces[static_cast<size_t>(index)]; }
    void Create();
    void Release();
    void WriteId(Archive& archive) const;

    int32_t GetId() const { return id; }
    int32_t GetSizeBytes() const { return sizeBytes; }

    std::string name;
    int32_t faceSize = 128;

private:
    friend void WriteAllCubeTextures(Archive& archive);
    int32_t sizeBytes = 0;
    std::array<MaterialId, 6> faces;
    int32_t id = 0;
};

// A cube texture without a device, for scenes read while no back end runs.
class DeviceLessCubeTexture final : public ObjectCubeTexture {
public:
    void ReleaseSurface() override {}
    int32_t Allocate() override { return 0; }
};

const std::map<int32_t, ObjectCubeTexture*>& GetCubeTextures();
// The registered cube texture of the next long, or null.
ObjectCubeTexture* ReadCubeTextureId(Archive& archive);
void WriteAllCubeTextures(Archive& archive);
// False when the section is cut short or damaged (what was read stays).
bool ReadAllCubeTextures(Archive& archive, float version);
void ReleaseAllCubeTextures();
void DeleteAllCubeTextures();
// Lets the tri-mesh record find cube textures by id.
void InstallCubeTextureIds();

} // namespace tarvik
