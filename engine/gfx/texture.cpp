#include "engine/gfx/texture.h"

#include "engine/gfx/object_factory.h"

#include <algorithm>

namespace tarvik {

namespace {
int64_t textureMemory = 0;
int maxTextureWidth = -1;
int maxTextureHeight = -1;
bool smallTextures = false;
} // namespace

ObjectTexture::~ObjectTexture()
{
    textureMemory -= sizeBytes;
}

int32_t ObjectTexture::Create(int newWidth, int newHeight, int maxLevels)
{
    int maxWidth = 0, maxHeight = 0;
    EnsureMaxTextureSize(maxWidth, maxHeight);
    // The staging image has the maximum size: a larger texture would overrun
    // it, so edges and levels are brought within the limits, never trusted.
    newWidth = std::clamp(newWidth, 1, std::max(maxWidth, 1));
    newHeight = std::clamp(newHeight, 1, std::max(maxHeight, 1));
    maxLevels = std::clamp(maxLevels, 0, 8);
    // The level count stops at a width of 2 but at a height below 3: stored
    // textures were sized so, and their level data relies on it.
    int count = 0;
    for (int w = newWidth, h = newHeight; count < maxLevels && w > 2 && h >= 3; w /= 2, h /= 2)
        ++count;
    width = newWidth;
    height = newHeight;
    levels = count;
    lockable = false;
    textureMemory -= sizeBytes;
    sizeBytes = Allocate();
    textureMemory += sizeBytes;
    return sizeBytes;
}

void ObjectTexture::Release()
{
    ReleaseSurface();
    textureMemory -= sizeBytes;
    sizeBytes = 0;
}

void* ObjectTexture::LockSharedStaging(int& pitch)
{
    pitch = 0;
    ObjectTexture* own = TheObjectFactory && TheObjectFactory->GetOwner()
                             ? TheObjectFactory->GetOwner()->GetOwnTexture()
                             : nullptr;
    return own ? own->LockStaging(pitch) : nullptr;
}

void ObjectTexture::UnlockSharedStaging()
{
    ObjectTexture* own = TheObjectFactory && TheObjectFactory->GetOwner()
                             ? TheObjectFactory->GetOwner()->GetOwnTexture()
                             : nullptr;
    if (own)
        own->UnlockStaging();
}

int64_t GetTextureMemoryTotal()
{
    return textureMemory;
}

void EnsureMaxTextureSize(int& width, int& height)
{
    if (maxTextureWidth <= 0 || maxTextureHeight <= 0) {
        GFX* gfx = TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
        if (gfx) {
            gfx->GetMaxTextureSize(maxTextureWidth, maxTextureHeight);
        } else {
            maxTextureWidth = 2048;
            maxTextureHeight = 2048;
        }
    }
    // A device that has not read its limits yet (-1) is asked again next time.
    const bool known = maxTextureWidth > 0 && maxTextureHeight > 0;
    width = known ? maxTextureWidth : 2048;
    height = known ? maxTextureHeight : 2048;
}

void ForgetMaxTextureSize()
{
    maxTextureWidth = -1;
    maxTextureHeight = -1;
}

bool GetSmallTextures()
{
    return smallTextures;
}

void SetSmallTextures(bool value)
{
    smallTextures = value;
}

} // namespace tarvik
