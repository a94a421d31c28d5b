#pragma once
// The engine's texture: a device texture of a given size and number of mip
// levels, filled through one shared staging image of 4-byte texels. The back
// ends implement the device side; the sizing rules and the texture-memory
// total are shared here.
#include <cstdint>

namespace tarvik {

class ObjectTexture {
public:
    ObjectTexture() = default;
    ObjectTexture(const ObjectTexture&) = delete;
    ObjectTexture& operator=(const ObjectTexture&) = delete;

    // Creates the device texture for the stored size and levels; its bytes.
    virtual int32_t Allocate() = 0;                                                // 0
    virtual void ReleaseSurface() = 0;                                             // 1
    virtual bool CreateDynamic(int width, int height, int levels) = 0;             // 2
    // The staging image's texels and its pitch in bytes; made on first need.
    virtual void* LockStaging(int& pitch) = 0;                                     // 3
    virtual void UnlockStaging() = 0;                                              // 4
    // Copies the staging image into every level, halving it in between;
    // without keepStaging the staging image is released afterwards.
    virtual void UploadFromStaging(bool keepStaging) = 0;                          // 5
    virtual void DownloadToStaging() = 0;                                          // 6
    // Takes the texture's bytes out of the total.
    virtual ~ObjectTexture();                                                      // 7
    virtual void ReleaseStaging() = 0;                                             // 8
    virtual bool Lock(int level, int& pitch, void*& bits) = 0;                     // 9
    virtual bool Unlock() = 0;                                                     // 10

    // Sizes the texture (edges brought within 1 and the device's maximum,
    // at most 8 levels) and allocates it; its bytes.
    int32_t Create(int width, int height, int maxLevels);
    // Releases the device texture; its bytes leave the total.
    void Release();
    // The staging image through the back end's own texture, for code without a texture.
    static void* LockSharedStaging(int& pitch);
    static void UnlockSharedStaging();

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetLevels() const { return levels; }
    int32_t GetSizeBytes() const { return sizeBytes; }

    int poolKind = 0; // 1 managed, 2 system memory, else the default pool

protected:
    int32_t sizeBytes = 0;
    bool lockable = false;
    int width = -1;
    int height = -1;
    int levels = -1;
    int spare = 0;
};

// Bytes of all live textures.
int64_t GetTextureMemoryTotal();
// The device's largest texture, asked once (2048 x 2048 without a back end or
// while the device has not read its limits, which it is asked again for).
void EnsureMaxTextureSize(int& width, int& height);
// Forgets the asked size, so that the next back end is asked again.
void ForgetMaxTextureSize();
// The editor's small-textures setting: every texture at most 64 x 64, one level.
bool GetSmallTextures();
void SetSmallTextures(bool value);

} // namespace tarvik
