// The back ends' shared view list and their common shutdown.
#include "engine/gfx/input_device.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/gfx/texture.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/engine_log.h"

#include <algorithm>

namespace tarvik {

GFXView* GFX::CreateView(WindowHandle window, const std::string& title, int width, int height, bool fullScreen,
                         int spare)
{
    if (devicePerView && !views.empty())
        return nullptr;
    if (!TheObjectFactory)
        return nullptr;
    GFXView* view = TheObjectFactory->CreateView();
    if (!view)
        return nullptr;
    if (!view->Attach(window, width, height, fullScreen, spare, title)) {
        delete view;
        return nullptr;
    }
    view->title = title;
    views.push_back(view);
    SetActiveView(view);
    return view;
}

void GFX::DestroyView(GFXView* view)
{
    const auto found = std::find(views.begin(), views.end(), view);
    if (found != views.end()) {
        views.erase(found);
        delete view;
    }
    if (views.size() == 1)
        views.front()->viewportRefresh = true;
}

void GFX::SetActiveView(GFXView* view)
{
    for (GFXView* listed : views)
        listed->active = false;
    if (view)
        view->active = true;
}

void GFX::ReleaseBackEnd()
{
    ownTexture.reset();
    GetEngineLog().Write("Releasing all sound objects");
    soundSystem.reset();
    // A hardware factory without an input device hands out no handler (the
    // usual case after a fallback): there is nothing to release then.
    if (TheObjectFactory)
        if (InputDeviceHandler* handler = TheObjectFactory->CreateInputDeviceHandler(nullptr)) {
            handler->ReleaseAll();
            delete handler;
        }
    delete inputDevice;
    inputDevice = nullptr;
    delete TheObjectFactory;
    TheObjectFactory = nullptr;
    views.clear();
}

} // namespace tarvik
