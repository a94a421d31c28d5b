#pragma once
// The main frame's menu bar and toolbar (editor layout), the scenario choice
// on the toolbar, and the small popup menus that other windows show.
#include <string_view>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace tarvik {

// Command ids of the popup menus (the windows that show them handle them).
enum PopupCommandIds : int {
    kIdPortAdd = 6022, kIdPortDelete = 6023,
    kIdMoveUp = 6028, kIdMoveDown = 6029,
    kIdElementProperties = 6034, kIdElementCopyToDefault, kIdElementResizeToDefault, kIdElementAddTrend,
    kIdElementRemoveTrend, kIdElementMoveToBottom, kIdElementMoveToTop, kIdElementDelete,
    kIdValueAdd = 6042, kIdTagAdd = 6043, kIdTest2DElement = 6044, kIdFetch = 6046, kIdValueProperties = 6047,
    kIdMessageClear = 6048, kIdMessageCopy = 6049,
};

// Command ids of the menu bar and toolbar that the frame itself handles here.
enum FrameCommandIds : int {
    kIdFileNew = 6059,
    kIdFileExit = 6071,
    // The "Toggle" tool and its View menu item: the 3D output window in the
    // picture's place, or the picture again.
    kIdToggle3DView = 6125,
    // The output window's two views.
    kIdTopView = 6148,
    kIdPerspectiveView = 6149,
};

wxMenuBar* CreateMainMenuBar(bool saveTrendData, bool independentGraphics);

class wxScenarioChoice : public wxChoice {
public:
    explicit wxScenarioChoice(wxWindow* parent);
    // "Default" first, then every scenario by name; selects the current one.
    void Refill();
    // Selects the current scenario's item; no match leaves the selection.
    void SelectCurrent();

private:
    void OnChoice(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

void CreateMainToolBar(wxToolBar* toolbar, wxScenarioChoice** choice);
// The same with one of our own tool pictures (tool_icons.h).
void AddToolWithIcon(wxToolBar* toolbar, int id, const wxString& label, const wxBitmapBundle& icon,
                     const wxString& tooltip, wxItemKind kind);
void AddToolWithImage(wxToolBar* toolbar, int id, const wxString& label, std::string_view image,
                      const wxString& tooltip, wxItemKind kind);

// Shows in the pane tools which of the 3D editor's tool panes are shown; the
// editor calls it whenever it chooses the panes for the selected shape.
void UpdatePaneToolStates();

wxMenu* CreatePortListPopupMenu();
wxMenu* CreateMoveUpDownPopupMenu();
wxMenu* CreateDisplayElementPopupMenu();
wxMenu* CreateValuePopupMenu();
wxMenu* CreateMessagePopupMenu();

} // namespace tarvik
