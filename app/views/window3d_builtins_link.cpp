// The 3D window built-ins reach the view windows through the command hub and
// the walk window through the engine editor.
#include "app/views/window3d_builtins_link.h"

#include <wx/window.h>

#include <string>

#include "app/central_command.h"
#include "app/document.h"
#include "app/document/simulation_document.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_window.h"
#include "builtins/scene_variable_builtins.h"
#include "builtins/shell_requests.h"
#include "builtins/walk_view_links.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/walk_window.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {
namespace {

// Serves the view window requests through the command hub. Windows are passed as plain wxWindow
// pointers, and the hub's panes record tells whether one of them is a view window.
class HubViewWindows final : public ViewWindowRequests {
public:
    wxWindow* OpenViewWindow(const int32_t position[2], const int32_t size[2]) override
    {
        // A procedure that opens windows every interval would otherwise grow
        // without bound until the machine runs out of memory.
        if (g_CentralCommand.floatingWindows.size() >= kMaxViewWindows) {
            GetMessageLog().PostText("A view window was not opened: " + std::to_string(kMaxViewWindows) +
                                     " view windows are open, the most there may be.");
            // With 63 windows open one more is made; with 64 the caller gets null and the log a
            // message.
            return nullptr;
        }
        // Only -1 in both coordinates asks for the default position; a pair such as (-1, 200) is
        // passed on as a point.
        const wxPoint at = position[0] == -1 && position[1] == -1 ? wxDefaultPosition : wxPoint(position[0], position[1]);
        return g_CentralCommand.OpenFloatingWindow(at, wxSize(size[0], size[1]));
    }

    void ShowItemInViewWindow(wxWindow* window, int32_t itemId) override
    {
        g_CentralCommand.ShowItemInWindow(window, GetSimulationExecutive().system.FindItem(itemId));
    }

    void DestroyViewWindow(wxWindow* window) override
    {
        // A window for which the hub has no panes record is left alone. Destroy is virtual, so a
        // floating window also takes itself off the hub here.
        if (window && g_CentralCommand.PanesOf(window))
            window->Destroy();
    }

    // Climbs from the hub's current picture to the pane that owns it and on to the pane's parent.
    // The result is null if there is no current picture, if it is not 2D, if its owner is not a
    // picture pane, or if the hub has no panes for the parent. The mouse over a border pane leads
    // to the same dialog, as it makes the centre picture current.
    wxWindow* CurrentViewWindow() override
    {
        auto* picture = dynamic_cast<PictureBase_2D*>(g_CentralCommand.GetCurrentPicture());
        auto* pane = picture ? dynamic_cast<wxPictureWindow*>(picture->GetOwner()) : nullptr;
        wxWindow* floating = pane ? pane->GetParent() : nullptr;
        return floating && g_CentralCommand.PanesOf(floating) ? floating : nullptr;
    }

    void ShowItemInMainPicture(int32_t itemId) override
    {
        // Uses savedPicture because the current picture follows the mouse and may belong to a view
        // window.
        if (auto* picture = dynamic_cast<PictureBase_2D*>(g_CentralCommand.savedPicture))
            picture->SetDisplayItem(itemId);
    }

    void LiveRefresh() override
    {
        if (auto* document = dynamic_cast<SimulationDocument*>(g_TarvikDoc))
            document->LiveRefresh();
    }
};

// Asks the engine editor for the walk window on each call that needs it and keeps no pointer, so a
// window closed between two calls is not reached through an old address. While there is none, the
// queries about it answer null, false or 0, and the calls that act on it do nothing.
class EngineEditorWalkWindow final : public Walk3DExViews {
public:
    GFXView* Current3DExView() override
    {
        WalkWindow* window = TheEngineEditor.GetWalkWindow();
        return window ? window->GetView() : nullptr;
    }

    bool IsOpen() override { return TheEngineEditor.GetWalkWindow() != nullptr; }

    // The qualified name matters: a plain EngineRuns() would call this method again without end.
    bool EngineRuns() override { return tarvik::EngineRuns(); }

    void OpenAt(const ItemLocation& at, const int32_t position[2], const int32_t size[2]) override
    {
        OpenWalkWindowAt(at, wxPoint(position[0], position[1]), wxSize(size[0], size[1]));
    }

    void GetRect(int32_t position[2], int32_t size[2]) override
    {
        WalkWindow* window = TheEngineEditor.GetWalkWindow();
        // Both arrays then keep what the caller put in them, so a caller must fill them first or
        // ask IsOpen.
        if (!window)
            return;
        const wxPoint at = window->GetScreenPosition();
        const wxSize extent = window->GetSize();
        position[0] = at.x;
        position[1] = at.y;
        size[0] = extent.x;
        size[1] = extent.y;
    }

    int32_t GetReplacedViewWindowMark() override
    {
        WalkWindow* window = TheEngineEditor.GetWalkWindow();
        // A mark of 0 and a missing window give the same answer.
        return window ? window->switchedFrom2D : 0;
    }

    void SetReplacedViewWindowMark(int32_t mark) override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->switchedFrom2D = mark;
    }

    void Close() override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->Close(false);
    }

    void InvalidatePlacement() override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->InvalidatePlacement();
    }

    void ForgetMousePosition() override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->ForgetMousePosition();
    }
};

} // namespace

void InstallWindow3DBuiltInsLink()
{
    // The links are installed by address, so both objects are statics that last until the program
    // ends.
    static HubViewWindows views;
    static EngineEditorWalkWindow walk;
    InstallViewWindowRequests(&views);
    SetWalk3DExViews(&walk);
    // The sound sets, the engine sound and tracking reach the editor host,
    // unless a viewer was installed before.
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    if (!system.soundViewer)
        system.soundViewer = &HostSoundViewer();
}

} // namespace tarvik
