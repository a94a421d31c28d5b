// The shell's way to the 3D world editor's tool panes: the frame's pane
// tools and the application's focus filter reach the pane manager of the
// editor document, and nothing happens while there is none.
#include "app/menus.h"
#include "app/subsystem_links.h"
#include "world/editor/panels/tool_panes.h"

namespace tarvik {

namespace {

// The panes ask the frame to refresh its pane tools whenever their set changes.
const bool PaneToolsInstalled = [] {
    RefreshPaneTools = &UpdatePaneToolStates;
    return true;
}();

} // namespace

wxWindow* EngineLink::FindToolWindow(wxWindow* window) const
{
    PaneManager* panes = EditorPanes();
    return panes ? panes->FindToolWindowOf(window) : nullptr;
}

void EngineLink::ActivateToolWindow(wxWindow* toolWindow)
{
    if (auto* pane = dynamic_cast<wxToolWindow*>(toolWindow))
        pane->OnFocus();
}

void SceneEditorLink::TogglePane(int pane)
{
    if (PaneManager* panes = EditorPanes())
        panes->TogglePane(pane);
}

bool SceneEditorLink::IsPaneShown(int pane) const
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* window = panes ? panes->FindPane(pane) : nullptr;
    return window && window->IsShown();
}

bool SceneEditorLink::IsPaneInSet(int pane) const
{
    PaneManager* panes = EditorPanes();
    return panes && panes->IsPaneInSet(pane);
}

} // namespace tarvik
