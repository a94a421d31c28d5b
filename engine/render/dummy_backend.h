#pragma once
// The back end without output: every object succeeds and draws nothing, so
// that the scene, the views and all editing run on a machine without a
// graphics device. The engine falls back to it when the hardware back end
// cannot start.
#include "engine/gfx/input_device.h"
#include "engine/gfx/node_renderer.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/gfx/texture.h"
#include "engine/render/gfx_view.h"
#include "engine/render/sound/openal_sound.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/vertex_stream.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class GFX_Dummy : public GFX {
public:
    // Logs its start and makes its factory at once.
    explicit GFX_Dummy(InstanceHandle instance);
    // The sound system, then the shared post-start step; always true.
    bool Start(InstanceHandle instance, bool devicePerView) override;
    void ResetDevice() override {}
    ~GFX_Dummy() override;
    void GetMaxTextureSize(int& width, int& height) override
    {
        width = 1024;
        height = 1024;
    }
    bool SupportsDynamicTextures() override { return false; }
    void SetCullMode(int) override {}
    void SetStencil(bool, int, int, int, int, int, unsigned, unsigned) override {}
    void SetColorWriteMask(bool, bool, bool, bool) override {}
    void SetDepthWrite(bool) override {}
    void CreateObjectFactory(InstanceHandle instance) override;
};

class ObjectFactoryDummy : public ObjectFactory {
public:
    using ObjectFactory::ObjectFactory;

    std::unique_ptr<NodeRenderer> CreateTriMeshRenderer() override;
    std::unique_ptr<NodeRendererFloor> CreateFloorRenderer() override;
    std::unique_ptr<NodeRenderer> CreatePolygonRenderer() override;
    std::unique_ptr<NodeRenderer> CreateCoordSystemRenderer() override;
    std::unique_ptr<ObjectTexture> CreateTexture() override;
    ObjectCubeTexture* CreateCubeTexture() override;
    GFXView* CreateView() override;
    std::unique_ptr<SND> CreateSoundSystem() override;
    std::unique_ptr<ObjectSound> CreateSound(SND* system) override;
    VertexStream* CreateVertexStream(VertexStreamOwner* owner) override;
    InputDeviceHandler* CreateInputDeviceHandler(WindowHandle window) override;
    InputDevice* CreateInputDevice() override;
    ShaderProgram* CreateShaderProgram() override;
    ShaderProcedure* CreateShaderProcedure(ShaderProgram* owner) override;
    std::unique_ptr<TimeEvent> CreateTimeEvent() override;
};

// A view that is never bound to a surface: its frames return at once.
class GFXViewDummy : public GFXView {
public:
    void BeginScene() override {}
    void EndScene() override {}
    void Present() override {}
    void SetDefaultStates() override {}
    void SetLighting(bool) override {}
    void ApplyViewTransform() override {}
    void ApplyProjectionTransform() override {}
    bool Attach(WindowHandle, int, int, bool, int, const std::string&) override { return true; }
    bool Resize(int, int, bool) override { return true; }
    void SetTextureFilter(int, int, int, unsigned) override {}
    void EnableDepthTest(int) override {}
    void DisableDepthTest() override {}
    void Clear() override {}
    void SetDepthBias(int) override {}
    void LightEnable(int, bool) override {}
    void SetLight(int, const LightParameters&) override {}
};

class NodeRendererDummy : public NodeRenderer {
public:
    bool Render(SceneNode*, ViewSurface*) override { return true; }
};

class NodeRendererFloorDummy : public NodeRendererFloor {
public:
    bool Render(SceneNode*, ViewSurface*) override { return true; }
    void ReleaseGeometry() override {}
};

class ObjectTextureDummy : public ObjectTexture {
public:
    // Counts no bytes into the texture memory.
    int32_t Allocate() override { return 0; }
    void ReleaseSurface() override {}
    bool CreateDynamic(int width, int height, int levels) override;
    // The shared 1024 x 1024 scratch image, made on first need; pitch 4096.
    void* LockStaging(int& pitch) override;
    // Frees the scratch image: staged pixels do not outlive an unlock.
    void UnlockStaging() override;
    void UploadFromStaging(bool) override {}
    void DownloadToStaging() override {}
    void ReleaseStaging() override;
    // The pitch is the width in texels; every level starts at the block.
    bool Lock(int level, int& pitch, void*& bits) override;
    bool Unlock() override { return true; }

private:
    std::unique_ptr<unsigned char[]> pixels;
    int pixelWidth = 0;
};

class ObjectCubeTextureDummy : public ObjectCubeTexture {
public:
    void ReleaseSurface() override {}
    int32_t Allocate() override { return 0; }
};

class SND_Dummy : public SND {
public:
    SND_Dummy();
    ~SND_Dummy() override;
    bool Init(void*) override { return true; }
    bool CreateBuffer(ObjectSound*) override { return true; }
    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    void CommitListener() override {}
    void GetCaps(uint32_t*, uint32_t*, uint32_t*, uint32_t*) override {}

    // The dummy's only output: the file of a sound, played once through the
    // sound layer (silent without a sound device).
    void PlayFileOnce(const std::string& fileName);
    bool IsFilePlaying();

private:
    std::unique_ptr<OpenALFilePlayer> player; // made on the first sound
};

class ObjectSoundDummy : public ObjectSound {
public:
    using ObjectSound::ObjectSound;

    void SetPlayCursor(uint32_t) override {}
    uint32_t GetPlayCursor() override { return 0; }
    bool CreateBuffer() override
    {
        bufferReady = true;
        return true;
    }
    void ReleaseBuffer() override { data.reset(); }
    // Null for an empty sound; the same block on every call.
    void* Lock() override;
    void Unlock() override {}
    // Plays once from the start, whatever the loop flag, through the installed
    // sound-file player if there is one, else the file through OpenAL; Stop
    // leaves it to its end.
    void Play(bool loop) override;
    void Stop() override {}
    void SetPosition3D(const Vec3&) override {}
    void Enable3D(bool) override {}
    bool IsPlaying() override { return false; }
    bool IsLooping() override { return false; }
    void SetVolume(float) override {}

private:
    std::unique_ptr<unsigned char[]> data;
};

class VertexStreamDummy : public VertexStream {
public:
    using VertexStream::VertexStream;
    ~VertexStreamDummy() override { FreeBuffer(); }
    void Allocate(uint32_t size) override { bytes.assign(size, 0); }
    void Release() override { bytes = {}; }
    void* Lock() override { return bytes.empty() ? nullptr : bytes.data(); }
    void Unlock() override {}

private:
    std::vector<unsigned char> bytes;
};

// Input that never reports a key or the mouse.
class InputDeviceHandlerDummy : public InputDeviceHandler {
public:
    using InputDeviceHandler::InputDeviceHandler;
    void ReleaseAll() override {}
    void UpdateAcquisition() override {}
    void Poll() override {}
};

class InputDeviceDummy : public InputDevice {
public:
    void EnumerateDevices() override {}
};

} // namespace tarvik
