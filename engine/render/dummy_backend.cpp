/*
 * Implements a back end that draws nothing. Constructing GFX_Dummy installs its factory in the
 * global TheObjectFactory, and Start and the destructor then make the objects they need through
 * it. Textures share one staging image held in this file, while dynamic pixels and sound data
 * belong to their own objects.
 */
#include "engine/render/dummy_backend.h"

#include "engine/render/dummy_shaders.h"
#include "engine/render/time_event_clock.h"
#include "engine/scene/engine_log.h"

#include <new>

namespace tarvik {

namespace {

// Must not be smaller than the 1024 that GetMaxTextureSize reports, because ObjectTexture::Create
// clamps edges to that limit and expects the image to hold them. The block takes 4096 * 1024 =
// 4194304 bytes.
constexpr int StagingEdge = 1024;
constexpr int StagingPitch = StagingEdge * 4;
std::unique_ptr<unsigned char[]> staging;

// Gives an empty pointer when the allocation fails, so users of the factory test the result, as
// Start does with the sound system.
template <typename T, typename... A> std::unique_ptr<T> Make(A&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<A>(args)...));
}

} // namespace

GFX_Dummy::GFX_Dummy(InstanceHandle instance)
{
    GetEngineLog().Write("Starting Dummy renderer");
    CreateObjectFactory(instance);
}

bool GFX_Dummy::Start(InstanceHandle, bool)
{
    if (TheObjectFactory)
        soundSystem = TheObjectFactory->CreateSoundSystem();
    if (soundSystem)
        soundSystem->Init(nullptr);
    PostStart();
    return true;
}

GFX_Dummy::~GFX_Dummy()
{
    GetEngineLog().Write("Releasing texture cache");
    // The staging image belongs to no single texture, so a temporary one is enough to free it.
    if (TheObjectFactory)
        if (std::unique_ptr<ObjectTexture> texture = TheObjectFactory->CreateTexture())
            texture->ReleaseStaging();
    ReleaseBackEnd();
}

void GFX_Dummy::CreateObjectFactory(InstanceHandle instance)
{
    TheObjectFactory = new (std::nothrow) ObjectFactoryDummy(this, instance);
}

std::unique_ptr<NodeRenderer> ObjectFactoryDummy::CreateTriMeshRenderer()
{
    return Make<NodeRendererDummy>();
}

std::unique_ptr<NodeRendererFloor> ObjectFactoryDummy::CreateFloorRenderer()
{
    return Make<NodeRendererFloorDummy>();
}

std::unique_ptr<NodeRenderer> ObjectFactoryDummy::CreatePolygonRenderer()
{
    return Make<NodeRendererDummy>();
}

std::unique_ptr<NodeRenderer> ObjectFactoryDummy::CreateCoordSystemRenderer()
{
    return Make<NodeRendererDummy>();
}

std::unique_ptr<ObjectTexture> ObjectFactoryDummy::CreateTexture()
{
    return Make<ObjectTextureDummy>();
}

ObjectCubeTexture* ObjectFactoryDummy::CreateCubeTexture()
{
    return new (std::nothrow) ObjectCubeTextureDummy;
}

GFXView* ObjectFactoryDummy::CreateView()
{
    return new (std::nothrow) GFXViewDummy;
}

std::unique_ptr<SND> ObjectFactoryDummy::CreateSoundSystem()
{
    return Make<SND_Dummy>();
}

std::unique_ptr<ObjectSound> ObjectFactoryDummy::CreateSound(SND* system)
{
    return Make<ObjectSoundDummy>(system);
}

VertexStream* ObjectFactoryDummy::CreateVertexStream(VertexStreamOwner* owner)
{
    return new (std::nothrow) VertexStreamDummy(owner);
}

// Always a handler, though the dummy has no input device.
InputDeviceHandler* ObjectFactoryDummy::CreateInputDeviceHandler(WindowHandle window)
{
    return new (std::nothrow) InputDeviceHandlerDummy(window);
}

InputDevice* ObjectFactoryDummy::CreateInputDevice()
{
    return new (std::nothrow) InputDeviceDummy;
}

// The shader objects of the dummy come with the shader library.
ShaderProgram* ObjectFactoryDummy::CreateShaderProgram()
{
    return new ShaderProgramDummy;
}

ShaderProcedure* ObjectFactoryDummy::CreateShaderProcedure(ShaderProgram* owner)
{
    return new ShaderProcedureDummy(owner);
}

std::unique_ptr<TimeEvent> ObjectFactoryDummy::CreateTimeEvent()
{
    return Make<TimeEventClock>();
}

// Reserves every level at full size: 64 x 32 with 2 levels takes 64 * 32 * 2 * 4 = 16384 bytes.
// The result is true even when no pixels exist, after a non-positive size or a failed allocation;
// Lock is what reports their absence.
bool ObjectTextureDummy::CreateDynamic(int w, int h, int l)
{
    pixels.reset();
    pixelWidth = 0;
    if (w <= 0 || h <= 0 || l <= 0)
        return true;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(l) * 4u;
    pixels.reset(new (std::nothrow) unsigned char[bytes]());
    if (pixels)
        pixelWidth = w;
    return true;
}

void* ObjectTextureDummy::LockStaging(int& pitch)
{
    if (!staging)
        staging.reset(new (std::nothrow) unsigned char[static_cast<size_t>(StagingPitch) * StagingEdge]());
    // Set even when the allocation failed, so only the returned pointer tells whether there is an
    // image.
    pitch = StagingPitch;
    return staging.get();
}

void ObjectTextureDummy::UnlockStaging()
{
    staging.reset();
}

void ObjectTextureDummy::ReleaseStaging()
{
    staging.reset();
}

bool ObjectTextureDummy::Lock(int, int& pitch, void*& bits)
{
    // On this path pitch and bits keep the caller's values.
    if (!pixels)
        return false;
    pitch = pixelWidth;
    bits = pixels.get();
    return true;
}

void* ObjectSoundDummy::Lock()
{
    if (dataSize == 0)
        return nullptr;
    if (!data)
        data.reset(new (std::nothrow) unsigned char[dataSize]());
    return data.get();
}

void ObjectSoundDummy::Play(bool)
{
    // The block may be missing while dataSize is set, before the first Lock or after
    // ReleaseBuffer; the size passed is then 0 to match the null pointer.
    if (SoundFilePlayer* player = GetSoundFilePlayer())
        player->PlayOnce(*this, data.get(), data ? dataSize : 0);
}

} // namespace tarvik
