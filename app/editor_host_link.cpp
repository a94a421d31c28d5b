#include "app/editor_host_link.h"

#include "app/central_command.h"
#include "app/notification_codes.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "builtins/display_links.h"
#include "engine/gfx/sound.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/scene/flag_rotation_modifier.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/objects/type_names.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/walk_view.h"
#include "world/model/shape_handle.h"

#include <wx/frame.h>
#include <wx/log.h>

#include <typeinfo>

namespace tarvik {

namespace {

class EditorHostLink final : public EngineLink {
public:
    // The host keeps the start's own result; the shell asks whether the
    // hardware back end runs.
    bool StartEngine(int renderer) override
    {
        // On screen the OpenGL back end makes its context through the wx
        // window host, before any 3D window exists.
        if (onScreen && !windowHost) {
            windowHost = std::make_unique<gl::WxWindowHost>();
            previousHost = gl::SetGLWindowHost(windowHost.get());
        }
        {
            // A context the toolkit cannot make is the engine's to report
            // (its log, then the dummy); the toolkit's own error box would
            // hold the program up.
            wxLogNull quiet;
            TheEditorHost.StartEngine(renderer);
        }
        TheEditorPreferences.Load();
        return EngineHardwareActive();
    }
    void StopEngine() override
    {
        TheEditorHost.StopEngine();
        TheEditorPreferences.Save();
        // The host's hidden window would keep the program's event loop alive.
        if (windowHost) {
            gl::SetGLWindowHost(previousHost);
            windowHost.reset();
        }
    }
    void PlayEngineSound(const std::string& name) override { TheEditorHost.PlayEngineSound(name, false); }
    void StopEngineSounds() override
    {
        TheEditorHost.StopEngineSounds();
        // The run's sound objects stop with it.
        StopAllSounds();
    }
    bool IsWalkViewActive() const override { return TheEditorHost.IsWalkViewActive(); }
    void EndWalkView() override { TheEditorHost.EndWalkView(); }
    bool IsInOutputWindow(wxWindow* window) const override
    {
        wxWindow* output = TheEditorHost.outputWindow;
        for (wxWindow* at = window; output && at; at = at->GetParent())
            if (at == output)
                return true;
        return false;
    }
    wxWindow* Get3DWindow() const override { return TheEditorHost.walkWindow; }
    void CreateEditorWindows(wxWindow* parent) override
    {
        const bool first = EditorDocumentPointer == nullptr;
        TheEditorHost.CreateEditorWindows(std::string(), nullptr, 0, parent, nullptr);
        // The editor starts on the picture; the loaded configuration's own
        // view is shown once its load has finished.
        if (first && !g_ShellState.IsLaunchDone()) {
            g_ShellState.show3DPane = false;
            g_CentralCommand.show3DPane = false;
            g_CentralCommand.Broadcast(kNotifyRunState3D);
        }
    }

    bool IsEditorBusy() const override { return TheEditorHost.builderBusy; }
    void SelectEditorItem(ItemShape* item, bool force) override
    {
        auto* handle = dynamic_cast<ShapeHandle*>(item);
        TheEditorHost.SelectItem(handle ? handle->Get() : nullptr, force);
    }
    // The chain runs from the object out to the first area that has a
    // shape. Outermost first, so that each new anchor hangs inside its
    // area's shape; an object that has a shape keeps it.
    void CreateMissingEditorItems(const std::vector<SimObjBase*>& chain) override
    {
        ItemShapeServices* services = GetItemShapeServices();
        if (!services)
            return;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            SimObjBase* object = *it;
            if (object && !object->drawing.shape3D)
                object->drawing.shape3D = services->MakeEmptyShape(object, object->IsKindOf(kTypeProcessArea));
        }
    }
    void ReselectEditorSelection() override { TheEditorHost.ReselectCurrentItem(); }
    void ResizeEditorOutput(int width, int height) override { TheEditorHost.ResizeEditorOutput(width, height); }
    void RefreshEditorOutput() override { TheEditorHost.RefreshEditorOutput(); }
    bool RefreshAllPolyObjectTexts() override { return TheEditorHost.RefreshAllPolyObjectTexts(); }

    static inline bool onScreen = false;

private:
    std::unique_ptr<gl::WxWindowHost> windowHost;
    gl::GLWindowHost* previousHost = nullptr;
};

// The display built-ins' existence of an item's 3D shape.
class EditorHostWorld final : public DisplayWorld {
public:
    void Set3DItemExistence(ItemShape* shape, bool exists) override
    {
        auto* handle = dynamic_cast<ShapeHandle*>(shape);
        if (handle)
            TheEditorHost.Set3DItemExistence(handle->Get(), exists);
    }
    void RotateFlags(int32_t angle, int32_t degreesPerSecond) override { RotateSceneFlag(angle, degreesPerSecond); }
};

} // namespace

std::unique_ptr<EngineLink> MakeEditorHostLink()
{
    return std::make_unique<EditorHostLink>();
}

void InstallEditorHost(bool editorLayout)
{
    static EditorHostWorld world;
    SetEditorLayout(editorLayout);
    // A link or world that was installed before start-up (a test's) stays.
    const EngineLink& current = Engine();
    if (typeid(current) == typeid(EngineLink))
        InstallEngineLink(MakeEditorHostLink());
    if (DisplayWorld* previous = InstallDisplayWorld(&world))
        InstallDisplayWorld(previous);
    // The pick pane's choice becomes the program's selection, told to every view.
    SelectProgramObject = [](SimObjBase* object) { g_CentralCommand.SetSelectedObject(object, true); };
}

void UseOnScreen3D(bool onScreen)
{
    EditorHostLink::onScreen = onScreen;
}

void SetEditorHostFrame(wxFrame* frame)
{
    SetEditorMainFrame(frame);
}

} // namespace tarvik
