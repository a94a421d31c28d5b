#pragma once
// Textures and cube textures on the OpenGL device. GL has one memory pool:
// the pool kinds and the order of the fall-backs are kept, each try being one
// texture creation that GL may refuse for lack of memory.
//
// Formats: the layer accepts DXT1 exactly when the context offers S3TC
// compression (GL compresses the staged texels as they are uploaded), and
// A8R8G8B8 otherwise; no other format of the table is taken. The choice
// decides the size rule (a DXT1 texture keeps its size, any other is made
// square within 256).
#include "engine/gfx/texture.h"
#include "engine/render/gl/gl_api.h"
#include "engine/scene/cube_texture.h"

namespace tarvik::gl {

class GFX_GL;

enum TextureFormat : int {
    FormatDXT1 = 1,
    FormatA8R8G8B8 = 2,
};

struct ChosenFormat {
    TextureFormat format;
    float bytesPerTexel;
};
// The first format of the table that a device with or without S3TC accepts.
ChosenFormat ChooseTextureFormat(bool s3tc);

class ObjectTextureGL : public ObjectTexture {
public:
    explicit ObjectTextureGL(GFX_GL* gfx) : gfx(gfx) {}
    ~ObjectTextureGL() override;

    int32_t Allocate() override;
    void ReleaseSurface() override;
    bool CreateDynamic(int width, int height, int levels) override;
    void* LockStaging(int& pitch) override;
    void UnlockStaging() override {}
    void UploadFromStaging(bool keepStaging) override;
    void DownloadToStaging() override;
    void ReleaseStaging() override;
    bool Lock(int level, int& pitch, void*& bits) override;
    bool Unlock() override;

    GLuint GetName() const { return name; }
    TextureFormat GetFormat() const { return format; }

    // Tests make every creation fail.
    static bool failCreationForTests;

private:
    bool TryCreate(int w, int h, int levelCount);

    GFX_GL* gfx;
    GLuint name = 0;
    TextureFormat format = FormatA8R8G8B8;
    unsigned char* lockedBits = nullptr;
    int lockedLevel = 0;
};

class ObjectCubeTextureGL : public ObjectCubeTexture {
public:
    explicit ObjectCubeTextureGL(GFX_GL* gfx) : gfx(gfx) {}
    ~ObjectCubeTextureGL() override;

    void ReleaseSurface() override;
    int32_t Allocate() override;
    // The GL cube map, made on first need; with giveUpAfterFailure a failed
    // creation is not tried again.
    GLuint GetTexture(bool giveUpAfterFailure);

private:
    void LoadFace(int face, int edge);

    GFX_GL* gfx;
    GLuint name = 0;
    bool creationFailed = false;
};

} // namespace tarvik::gl
