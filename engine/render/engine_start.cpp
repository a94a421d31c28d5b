#include "engine/render/engine_start.h"

#include "engine/gfx/texture.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/shader_library.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/scene_engine.h"

#include <new>

namespace tarvik {

namespace {
bool videoOutput = false;
constexpr int DummyRenderer = 2;
} // namespace

GFX* CreateGraphicsBackend(int, InstanceHandle instance)
{
    return new (std::nothrow) GFX_Dummy(instance);
}

bool StartEngine(int type)
{
    // One back end at a time: a second start would orphan the running one.
    if (TheObjectFactory)
        StopEngine();
    ForgetMaxTextureSize(); // the size known before any engine was a guess
    GetEngineLog().Open(); // the engine runs without its log too
    // The program has no module handle; the back end only passes it on.
    constexpr InstanceHandle instance = nullptr;
    GFX* gfx = CreateGraphicsBackend(type, instance);
    const bool hardware = gfx && dynamic_cast<GFX_Dummy*>(gfx) == nullptr;
    if (gfx && gfx->Start(nullptr, false)) {
        videoOutput = hardware;
    } else {
        delete gfx;
        TheObjectFactory = nullptr;
        gfx = CreateGraphicsBackend(DummyRenderer, instance);
        if (!gfx)
            return false;
        gfx->Start(nullptr, false);
        videoOutput = false;
    }
    // The library's programs must exist before a scene names them by id.
    TheShaderLibrary().SetEngine(gfx);
    TheShaderLibrary().LoadDefault();
    TheSceneEngine.CreateSceneGraph();
    return true;
}

void StopEngine()
{
    TheSceneEngine.DeleteSceneGraph();
    // The programs are back-end objects: they go before their back end.
    TheShaderLibrary().Clear();
    TheShaderLibrary().SetEngine(nullptr);
    if (TheObjectFactory)
        delete TheObjectFactory->GetOwner();
    TheObjectFactory = nullptr;
    // The next back end may allow other texture sizes.
    ForgetMaxTextureSize();
    videoOutput = false;
}

bool HasVideoOutput()
{
    return videoOutput;
}

} // namespace tarvik
