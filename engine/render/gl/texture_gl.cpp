/*
 * Creates, fills and reads back the 2D and cube textures of the GL device. Allocate picks a format
 * and retries creation, at smaller sizes if need be, until GL reports no lack of memory. Pixels
 * then arrive through the shared staging image (LockStaging, then UploadFromStaging) or, for
 * lockable textures, through a block of their own (Lock, then Unlock); cube textures fill their
 * faces from material images while allocating. Since the staging image is shared, one texture's
 * upload must be finished before another texture is staged.
 */
#include "engine/render/gl/texture_gl.h"

#include "engine/render/gl/gfx_gl.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tarvik::gl {

namespace {

constexpr GLenum CompressedDXT1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT

// The one staging image of 4-byte texels (B, G, R, A in memory), as wide and
// high as the largest texture.
struct Staging {
    // Null means there is no staging image; width and height are 0 then, so size checks against
    // them fail too.
    std::unique_ptr<uint32_t[]> texels;
    int width = 0;
    int height = 0;
};
Staging staging;

bool EnsureStaging()
{
    if (staging.texels)
        return true;
    int w = 0;
    int h = 0;
    EnsureMaxTextureSize(w, h);
    // The edges are kept at 1 or more, so a zero or negative limit cannot turn into a huge size_t
    // below.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The nothrow form turns a failed allocation into null, and the trailing parentheses zero the
    // texels.
    staging.texels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]());
    if (!staging.texels)
        return false;
    staging.width = w;
    staging.height = h;
    return true;
}

GLenum InternalFormat(TextureFormat format)
{
    return format == FormatDXT1 ? CompressedDXT1 : GL_RGBA8;
}

// Uploads bind on whatever unit is active: the stages' bindings are stale then.
void ForgetStageBindings()
{
    // Textures can be released while no device is live; there is no binding record to drop then.
    if (GFX_GL* live = GFX_GL::Current(); live && live->IsDeviceReady())
        live->GetDevice().ForgetTextureBindings();
}

// Empties the whole error queue, because GL can hold several errors and the memory one need not
// come first. Other errors are dropped and do not count as failure.
bool OutOfMemory()
{
    bool failed = false;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        failed = failed || e == GL_OUT_OF_MEMORY;
    return failed;
}

} // namespace

bool ObjectTextureGL::failCreationForTests = false;

ChosenFormat ChooseTextureFormat(bool s3tc)
{
    // DXT1 packs 4 by 4 texels into 8 bytes, hence half a byte per texel.
    if (s3tc)
        return {FormatDXT1, 0.5f};
    return {FormatA8R8G8B8, 4.0f};
}

ObjectTextureGL::~ObjectTextureGL()
{
    ReleaseSurface();
}

// Reserves storage for every level without filling it. On failure name is 0 again, so the caller
// can simply try another size. Edges stop at 1: level 7 of a 256 by 64 texture is 2 by 1.
bool ObjectTextureGL::TryCreate(int w, int h, int levelCount)
{
    if (failCreationForTests)
        return false;
    // Errors left by earlier calls would otherwise be taken for a failure of this creation.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name);
    ForgetStageBindings();
    glBindTexture(GL_TEXTURE_2D, name);
    for (int level = 0; level < levelCount; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(InternalFormat(format)), std::max(w >> level, 1),
                     std::max(h >> level, 1), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // GL by default expects levels down to 1 by 1; without this a shorter chain would be
    // incomplete under a mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    if (OutOfMemory()) {
        ForgetStageBindings();
        glDeleteTextures(1, &name);
        name = 0;
        return false;
    }
    return true;
}

// Returns the estimated size in bytes, or 0 when the texture already exists or no size could be
// made. Width, height and levels are overwritten with what was really created, and later uploads
// go by them.
int32_t ObjectTextureGL::Allocate()
{
    if (name)
        return 0;
    const ChosenFormat chosen = ChooseTextureFormat(gfx && gfx->HasS3TC());
    format = chosen.format;
    if (levels < 1)
        levels = 1;
    // Size rule: compressed textures keep their size; others become square
    // within the limit with a single level.
    const int limit = GetSmallTextures() ? 64 : (format == FormatDXT1 ? 0 : 256);
    if (limit > 0) {
        // The longer edge decides: without small textures, 300 by 100 becomes 256 by 256, and 200
        // by 50 becomes 200 by 200.
        width = height = std::min(std::max(width, height), limit);
        levels = 1;
    }
    // The pool the caller asked for, then system memory, then the default
    // pool while the texture shrinks: all one pool here, tried in that order.
    bool made = TryCreate(width, height, levels) || TryCreate(width, height, levels);
    while (!made) {
        // Extra levels are given up before any resolution. A DXT1 texture of 64 by 16 with 3
        // levels is tried with one level, then at 32 by 8 and 16 by 4; 8 by 2 ends the search.
        if (levels > 1) {
            levels = 1;
        } else {
            width /= 2;
            height /= 2;
        }
        if (width < 4 || height < 4)
            return 0;
        made = TryCreate(width, height, levels);
    }
    double bytes = 0;
    int w = width;
    int h = height;
    for (int level = 0; level < levels; ++level) {
        // Each level is truncated to whole bytes, and edges are not held at 1 here. DXT1 at 8 by 8
        // with 4 levels counts 32 + 8 + 2 + 0 = 42 bytes.
        bytes += static_cast<int64_t>(chosen.bytesPerTexel * static_cast<float>(w) * static_cast<float>(h));
        w /= 2;
        h /= 2;
    }
    return static_cast<int32_t>(bytes);
}

void ObjectTextureGL::ReleaseSurface()
{
    if (name) {
        // GL may reuse a deleted name, so a stale record could make a new texture look already
        // bound.
        ForgetStageBindings();
        glDeleteTextures(1, &name);
    }
    name = 0;
    delete[] lockedBits;
    lockedBits = nullptr;
}

bool ObjectTextureGL::CreateDynamic(int w, int h, int levelCount)
{
    format = FormatA8R8G8B8;
    if (!gfx || !gfx->SupportsDynamicTextures())
        return false;
    // TryCreate overwrites name, so the old texture has to be deleted first or its name would be
    // lost.
    ReleaseSurface();
    width = w;
    height = h;
    levels = std::max(levelCount, 1);
    if (w > 0 && h > 0 && TryCreate(w, h, levels))
        lockable = true;
    return true;
}

void* ObjectTextureGL::LockStaging(int& pitch)
{
    if (!EnsureStaging()) {
        pitch = 0;
        return nullptr;
    }
    // The pitch belongs to the staging image, not to this texture: with a staging width of 2048,
    // rows lie 8192 bytes apart even for a texture 256 wide.
    pitch = staging.width * 4;
    return staging.texels.get();
}

// With more than one level the halving overwrites the top left of the staging image, so
// keepStaging keeps the memory but not the full-size picture.
void ObjectTextureGL::UploadFromStaging(bool keepStaging)
{
    // Each level comes from the staging image, which is then halved in place
    // by point sampling for the next level.
    int w = width;
    int h = height;
    if (staging.texels && name && w > 0 && h > 0) {
        ForgetStageBindings();
        glBindTexture(GL_TEXTURE_2D, name);
        // Makes GL step by staging rows, as the level is usually narrower than the staging image.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, staging.width);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        uint32_t* texels = staging.texels.get();
        const size_t pitch = static_cast<size_t>(staging.width);
        for (int level = 0; level < levels; ++level) {
            const int lw = std::max(w, 1);
            const int lh = std::max(h, 1);
            // A level larger than the staging image is skipped, since GL would read past its end.
            if (lw <= staging.width && lh <= staging.height)
                glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(InternalFormat(format)), lw, lh, 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, texels);
            if (w > 1 && h > 1 && level + 1 < levels) {
                // Working in place is possible because the source texel never lies before its
                // target: column 3, row 1 takes column 6, row 2, which has not been overwritten
                // yet.
                for (int j = 0; j < h / 2; ++j)
                    for (int k = 0; k < w / 2; ++k)
                        texels[static_cast<size_t>(j) * pitch + static_cast<size_t>(k)] =
                            texels[static_cast<size_t>(2 * j) * pitch + static_cast<size_t>(2 * k)];
            }
            w /= 2;
            h /= 2;
        }
        // Row length is context state; Unlock and LoadFace upload tightly packed rows and rely on
        // it being 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    if (!keepStaging)
        ReleaseStaging();
}

void ObjectTextureGL::DownloadToStaging()
{
    int pitch = 0;
    LockSharedStaging(pitch);
    UnlockSharedStaging();
    // The staging image is left as it was when there is no texture or level 0 does not fit.
    if (!staging.texels || !name || width > staging.width || height > staging.height)
        return;
    std::vector<uint32_t> level(static_cast<size_t>(width) * static_cast<size_t>(height));
    ForgetStageBindings();
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
    // GL delivered rows spaced by the texture's width; they are spread out here to the staging
    // image's spacing.
    for (int y = 0; y < height; ++y)
        std::memcpy(staging.texels.get() + static_cast<size_t>(y) * static_cast<size_t>(staging.width),
                    level.data() + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
}

void ObjectTextureGL::ReleaseStaging()
{
    // This drops the image for all textures; the next EnsureStaging makes a new, zeroed one.
    staging = Staging{};
}

// Hands out a zeroed, tightly packed block for one level; the texture itself changes only in
// Unlock. On failure bits is null and pitch is not written.
bool ObjectTextureGL::Lock(int level, int& pitch, void*& bits)
{
    bits = nullptr;
    if (!lockable || !name || level < 0 || level >= levels)
        return false;
    const int w = std::max(width >> level, 1);
    const int h = std::max(height >> level, 1);
    // A second Lock without Unlock throws away the first block, so pointers into it become
    // invalid.
    delete[] lockedBits;
    // The old contents are discarded, as a locked dynamic texture's are.
    lockedBits = new (std::nothrow) unsigned char[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]();
    if (!lockedBits)
        return false;
    lockedLevel = level;
    pitch = w * 4;
    bits = lockedBits;
    return true;
}

bool ObjectTextureGL::Unlock()
{
    // Only a texture that is not lockable gives false; Unlock without a pending block does nothing
    // and returns true.
    if (!lockable)
        return false;
    if (lockedBits && name) {
        ForgetStageBindings();
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, lockedLevel, 0, 0, std::max(width >> lockedLevel, 1),
                        std::max(height >> lockedLevel, 1), GL_BGRA, GL_UNSIGNED_BYTE, lockedBits);
    }
    delete[] lockedBits;
    lockedBits = nullptr;
    return true;
}

ObjectCubeTextureGL::~ObjectCubeTextureGL()
{
    ReleaseSurface();
}

void ObjectCubeTextureGL::ReleaseSurface()
{
    if (name) {
        ForgetStageBindings();
        glDeleteTextures(1, &name);
    }
    name = 0;
}

// Returns the bytes of six faces, or 0 if creation failed: an edge of 128 in DXT1 gives 49152. An
// existing cube map is kept and only has its faces loaded again.
int32_t ObjectCubeTextureGL::Allocate()
{
    const ChosenFormat chosen = ChooseTextureFormat(gfx && gfx->HasS3TC());
    int edge = faceSize;
    if (!name) {
        // The default pool, then system memory, then system memory halving the edge.
        auto tryCreate = [&](int e) {
            if (ObjectTextureGL::failCreationForTests || e < 1)
                return false;
            while (glGetError() != GL_NO_ERROR) {
            }
            glGenTextures(1, &name);
            ForgetStageBindings();
            glBindTexture(GL_TEXTURE_CUBE_MAP, name);
            for (int face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                             static_cast<GLint>(InternalFormat(chosen.format)), e, e, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             nullptr);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
            if (OutOfMemory()) {
                ForgetStageBindings();
                glDeleteTextures(1, &name);
                name = 0;
                return false;
            }
            return true;
        };
        bool made = tryCreate(edge) || tryCreate(edge);
        // An edge of 20 is tried twice, then 10, then 5; the next half, 2, is below 4 and ends the
        // search.
        while (!made && edge / 2 >= 4) {
            edge /= 2;
            made = tryCreate(edge);
        }
        if (!made)
            return 0;
        faceSize = edge;
    }
    for (int face = 0; face < 6; ++face)
        LoadFace(face, edge);
    return static_cast<int32_t>(static_cast<float>(edge) * static_cast<float>(edge) * chosen.bytesPerTexel * 6.0f);
}

// A face without a material, an image or a valid picture keeps its present contents.
void ObjectCubeTextureGL::LoadFace(int face, int edge)
{
    Material* material = TheMaterialContainer.Find(GetFace(face));
    if (!name || !material || !material->image)
        return;
    wxImage picture = material->image->GetPicture();
    if (!picture.IsOk())
        return;
    // Must come before GetData, as the loop below reads exactly edge by edge RGB texels.
    picture.Rescale(edge, edge);
    std::vector<uint32_t> texels(static_cast<size_t>(edge) * static_cast<size_t>(edge));
    const unsigned char* rgb = picture.GetData();
    // Red 0x10, green 0x20, blue 0x30 gives 0xFF102030, with alpha always opaque.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    // The same choice as in Allocate, so that the face is respecified in the format the other
    // faces have.
    const ChosenFormat chosen = ChooseTextureFormat(gfx && gfx->HasS3TC());
    ForgetStageBindings();
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                 static_cast<GLint>(InternalFormat(chosen.format)), edge, edge, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texels.data());
    // The temporary owns no GL texture, so this frees nothing but the shared staging image.
    ObjectTextureGL(gfx).ReleaseStaging();
}

GLuint ObjectCubeTextureGL::GetTexture(bool giveUpAfterFailure)
{
    if (name)
        return name;
    // Without giveUpAfterFailure, each call with no texture tries the creation again.
    if (giveUpAfterFailure && creationFailed)
        return 0;
    Create();
    if (!name)
        creationFailed = true;
    return name;
}

} // namespace tarvik::gl
