/*
 * Builds the main frame's menu bar, its toolbar and the popup menus from tables of rows, so an
 * entry is changed by editing its row. Menu bar and toolbar share ids for the same command (6095
 * is Run in both), so one handler can serve both. The scenario choice maps its items to scenario
 * indexes through client data: Refill writes it, SelectCurrent and OnChoice read it. The functions
 * that add a tool mark it with its own address, and UpdatePaneToolStates later touches only tools
 * with that mark.
 */
#include "app/menus.h"

#include <cstdint>
#include <memory>
#include <string>

#include <wx/stattext.h>

#include "app/central_command.h"
#include "app/forms.h"
#include "app/subsystem_links.h"
#include "app/tool_icons.h"
#include "app/main_frame.h"
#include "app/tarvik_app.h"

namespace tarvik {
namespace {

// One line of a menu, or a marker that opens or closes a submenu. A kind 3 row carries neither id
// nor label; they come from the kind 2 row before it.
struct MenuRow {
    int id;           // 0: separator
    const char* label;
    int kind;         // 0 normal, 1 check, 2 submenu start, 3 submenu end
    bool enabled;
};

// Walks the rows once and appends to target, which is the menu itself or, between a kind 2 and a
// kind 3 row, the open submenu. Submenus go one level deep, since only one is held at a time: a
// second kind 2 row before the kind 3 row would delete the first submenu with its items. A kind 2
// row without its kind 3 row loses its items too, because only kind 3 attaches them.
wxMenu* MenuFromRows(std::initializer_list<MenuRow> rows, bool saveTrendData, bool independentGraphics)
{
    auto* menu = new wxMenu;
    wxMenu* target = menu;
    std::unique_ptr<wxMenu> sub;
    int subId = 0;
    const char* subLabel = nullptr;
    for (const MenuRow& row : rows) {
        if (row.kind == 2) {
            sub = std::make_unique<wxMenu>();
            target = sub.get();
            subId = row.id;
            subLabel = row.label;
            continue;
        }
        // Has to come before the separator test: end rows also have id 0 and would otherwise add a
        // separator and leave the submenu open.
        if (row.kind == 3) {
            // The parent menu takes ownership of the submenu, hence release(). In the Edit menu,
            // row 6072 opens Find, 6073 to 6075 go into it, and this call places it ahead of 6076.
            menu->Append(subId, subLabel, sub.release(), wxEmptyString);
            target = menu;
            continue;
        }
        // The separator goes into target, so one placed between a submenu's start and end divides
        // the submenu, not the menu around it.
        if (row.id == 0) {
            target->AppendSeparator();
            continue;
        }
        wxMenuItem* item = target->Append(row.id, row.label, wxEmptyString, row.kind == 1 ? wxITEM_CHECK : wxITEM_NORMAL);
        // The two flags give only the starting check marks. The rows with these ids must stay kind
        // 1, because wxWidgets allows Check only on checkable items.
        if (row.id == 6069)
            item->Check(saveTrendData);
        if (row.id == 6091)
            item->Check(independentGraphics);
        if (!row.enabled)
            item->Enable(false);
    }
    return menu;
}

} // namespace

// The bar owns the menus appended to it, and the caller owns the bar until a frame takes it. Both
// flags are passed for every menu, but they matter only where ids 6069 (File) and 6091 (View)
// occur.
wxMenuBar* CreateMainMenuBar(bool saveTrendData, bool independentGraphics)
{
    auto* bar = new wxMenuBar;
    auto menu = [&](std::initializer_list<MenuRow> rows) { return MenuFromRows(rows, saveTrendData, independentGraphics); };
    // wxWidgets reads the part of a label after the tab as the accelerator key, so a key must not
    // appear twice in the whole bar.
    bar->Append(menu({{6059, "&New\tCtrl+N", 0, true}, {6060, "&Open...\tCtrl+O", 0, true},
                      {6061, "Open using xml", 0, false}, {6062, "&Save\tCtrl+S", 0, true},
                      {6063, "Save &As...", 0, true}, {6064, "Save binary...", 0, true},
                      {6065, "Create Executable...", 0, true}, {6070, "Export 3D to VRML...", 0, true},
                      {0, nullptr, 0, true}, {6067, "Save Dynamic State...", 0, true},
                      {6068, "Load Dynamic State...", 0, true}, {6069, "Save Trend Data", 1, true},
                      {0, nullptr, 0, true}, {6071, "E&xit", 0, true}}),
                "&File");
    bar->Append(menu({{6072, "Find", 2, true}, {6073, "DCS Tag...", 0, true}, {6074, "Item...", 0, true},
                      {6075, "String in code or variable...", 0, true}, {0, nullptr, 3, true},
                      {6076, "New multiple items...", 0, true}, {6077, "Make multiple connections...", 0, true},
                      {6078, "Notes...", 0, true}, {6079, "Auto-start...", 0, true}, {6080, "Hotkeys...", 0, true},
                      {6081, "Change template name...", 0, false}, {6082, "Test options...", 0, true}}),
                "&Edit");
    bar->Append(menu({{6083, "Refresh", 0, true}, {6084, "Libraries", 2, true}, {6085, "Data objects...", 0, true},
                      {6086, "Functions...", 0, true}, {6087, "Metrics...\tAlt+M", 0, true},
                      {6088, "Ports...", 0, true}, {6089, "Templates...", 0, true},
                      {6090, "Shader Library (experimental)...", 0, true}, {0, nullptr, 3, true},
                      {6091, "Independent graphics", 1, true}, {0, nullptr, 0, true},
                      {kIdToggle3DView, "3D view\tCtrl+3", 1, true}, {kIdTopView, "Top view\tCtrl+T", 1, true},
                      {kIdPerspectiveView, "Perspective view\tCtrl+P", 1, true}, {0, nullptr, 0, true},
                      {6129, "Free camera", 1, true}, {6130, "Freeze camera", 1, true},
                      {6131, "Reset camera keeps the eye", 1, true}}),
                "&View");
    bar->Append(menu({{6092, "Initialize\tF3", 0, true}, {6093, "Build\tF7", 0, true},
                      {6094, "Build clean", 0, true}, {0, nullptr, 0, true}, {6095, "Run\tF5", 0, true},
                      {6096, "Run burst...\tCtrl+F5", 0, true}, {6097, "Run once\tF10", 0, true},
                      {0, nullptr, 0, true}, {6098, "Stop engine\tPause", 0, true}, {0, nullptr, 0, true},
                      {6099, "Options...", 0, true}}),
                "Build");
    // Build clean and Save have ids of their own here (6101 and 6108), apart from 6094 in Build
    // and 6062 in File, so each pair can be handled separately.
    bar->Append(menu({{6100, "Recombine libraries...", 0, true}, {6101, "Build clean...", 0, true},
                      {6102, "Copy template to item...", 0, true}, {6103, "Copy item to template...", 0, true},
                      {6104, "Update Images", 2, true}, {6105, "Individual...", 0, true}, {6106, "All", 0, true},
                      {0, nullptr, 3, true}, {0, nullptr, 0, true}, {6107, "Open library...", 0, true},
                      {6108, "Save", 0, true}}),
                "Templates");
    bar->Append(menu({{6109, "Read tuning data", 0, true}, {0, nullptr, 0, true},
                      {6110, "Change I/O system...", 0, true}, {6111, "Bulk tag create...", 0, true},
                      {6112, "Dump tags to file...", 0, true}}),
                "I/O");
    bar->Append(menu({{6113, "3D Settings...", 0, true}, {6114, "Input devices...", 0, false},
                      {6115, "Profiling...", 0, true}}),
                "Tools");
    bar->Append(menu({{6116, "&Help Topics", 0, false}, {0, nullptr, 0, true}, {6117, "&About Tarvik...", 0, true}}),
                "&Help");
    return bar;
}

// Takes the control's own choice events whatever its id. OnChoice does not skip the event, so it
// does not travel on to the parent windows; others learn of the change from the broadcast.
wxBEGIN_EVENT_TABLE(wxScenarioChoice, wxChoice)
    EVT_CHOICE(wxID_ANY, wxScenarioChoice::OnChoice)
wxEND_EVENT_TABLE()

namespace {
const wxString kDefaultScenario[] = {"Default"};
} // namespace

wxScenarioChoice::wxScenarioChoice(wxWindow* parent)
    : wxChoice(parent, wxID_ANY, wxPoint(0, 0), wxSize(150, -1), 1, kDefaultScenario, 0, wxDefaultValidator,
               "choice")
{
    SetSelection(0);
}

// Item client data: 0 for "Default", else the scenario's index plus one.
void wxScenarioChoice::Refill()
{
    Clear();
    // The cast to void* picks untyped client data, which the control merely stores. A wxClientData
    // pointer would be deleted by the control.
    Append("Default", reinterpret_cast<void*>(static_cast<intptr_t>(0)));
    std::vector<std::string> names = Simulation().ScenarioNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        Append(wxString::From8BitData(names[i].c_str()), reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    int current = Simulation().CurrentScenario();
    // With three scenarios, current 1 selects position 2, while current -1 or 3 selects position
    // 0, "Default". Position and index stay one apart because the items are appended in order and
    // the control does not sort them.
    SetSelection(current >= 0 && current < static_cast<int>(names.size()) ? current + 1 : 0);
}

// Finds the item by its client data, not its position; scenario -1 gives 0 and so finds "Default".
// SetSelection sends no choice event, so calling this in answer to kNotifyScenarioChanged does not
// run OnChoice again.
void wxScenarioChoice::SelectCurrent()
{
    intptr_t wanted = Simulation().CurrentScenario() + 1;
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (reinterpret_cast<intptr_t>(GetClientData(i)) == wanted) {
            SetSelection(static_cast<int>(i));
            return;
        }
    }
}

void wxScenarioChoice::OnChoice(wxCommandEvent&)
{
    int selection = GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    // Takes the one off again: 0 for "Default" becomes -1, and 3 becomes index 2. The scenario is
    // set before the broadcast, so a view that reacts to it can read the new one.
    Simulation().SetScenario(static_cast<int>(reinterpret_cast<intptr_t>(GetClientData(selection))) - 1);
    g_CentralCommand.Broadcast(kNotifyScenarioChanged);
}


void AddToolWithImage(wxToolBar* toolbar, int id, const wxString& label, std::string_view image,
                      const wxString& tooltip, wxItemKind kind)
{
    // The toolbar keeps its own reference to the picture, so this bitmap can go when the function
    // ends.
    std::unique_ptr<wxBitmap> bitmap(BitmapFromImageData(image, 16, 16));
    wxToolBarToolBase* tool = toolbar->AddTool(id, label, *bitmap, wxNullBitmap, kind, tooltip, wxEmptyString);
    // The address is a mark to compare with, not an object to use through the pointer.
    // UpdatePaneToolStates passes over a tool without it.
    if (tool)
        tool->SetClientData(reinterpret_cast<wxObject*>(tool));
}

void AddToolWithIcon(wxToolBar* toolbar, int id, const wxString& label, const wxBitmapBundle& icon,
                     const wxString& tooltip, wxItemKind kind)
{
    wxToolBarToolBase* tool = toolbar->AddTool(id, label, icon, wxNullBitmap, kind, tooltip, wxEmptyString);
    if (tool)
        tool->SetClientData(reinterpret_cast<wxObject*>(tool));
}

// Adds the tools in table order, then the scenario choice and its edit tool. The choice is a child
// of the toolbar and is deleted with it, so the caller must not delete what it receives. It lists
// just "Default" until Refill is called.
void CreateMainToolBar(wxToolBar* toolbar, wxScenarioChoice** choice)
{
    struct ToolRow {
        int id; // 0: separator
        const char* label;
        const char* tooltip;
    };
    // A new pane tool needs an id from 6132 to 6146 to become a check tool below, and a row in
    // kPaneTools for UpdatePaneToolStates to keep its state.
    static const ToolRow kTools[] = {
        {6059, "New", "Create a new document"}, {6060, "Open", "Open an existing document"},
        {6062, "Save", "Save the active document"}, {0, nullptr, nullptr},
        {6118, "GlobalStatic", "Static global variables"},
        {6119, "GlobalDynamic", "Dynamic global variables"},
        {6078, "Notes", "Display the 'Notes' window"}, {0, nullptr, nullptr},
        {6120, "Quickaccess1", "Shows quick access list #1"},
        {6121, "Quickaccess2", "Shows quick access list #2"}, {0, nullptr, nullptr},
        {6095, "Run", "Start the simulation"}, {6098, "Stop", "Stop the simulation"},
        {0, nullptr, nullptr}, {6122, "SoundStop", "Stop the current sound"},
        {6045, "ShowGrid", "Show or hide the grid"}, {0, nullptr, nullptr},
        {6123, "", "Launch 2D window"}, {6124, "", "Launch 3D window"}, {0, nullptr, nullptr},
        {6128, "Walk", "Launch the walk window"}, {6125, "Toggle", "Switch between the 2D and 3D view"},
        {6126, "Reset camera", "Reset the camera"}, {6127, "Camera options", "Camera options"},
        {0, nullptr, nullptr}, {6132, "Main", "Main"}, {6135, "Placement", "Placement"},
        {6133, "Textures", "Textures"}, {6134, "Lights", "Lights"},
        {6136, "Polygon editor", "Polygon editor"}, {6143, "Images", "Images"},
        {6137, "Connections", "Connections"}, {6144, "Placeholder", "Placeholder"},
        {6140, "Stairway", "Stairway"}, {6145, "Pipes", "Pipes"}, {6141, "Empty", "Empty"},
        {6146, "Pick", "Pick"},
    };
    for (const ToolRow& row : kTools) {
        if (row.id == 0)
            toolbar->AddSeparator();
        else
            // The pane tools show whether their pane is shown, so they hold a toggled state.
            AddToolWithIcon(toolbar, row.id, row.label, ToolIcon(row.id), row.tooltip,
                            (row.id >= 6132 && row.id <= 6146) || row.id == kIdToggle3DView ? wxITEM_CHECK
                                                                                             : wxITEM_NORMAL);
    }
    toolbar->AddSeparator();
    toolbar->AddSeparator();
    toolbar->AddControl(new wxStaticText(toolbar, wxID_ANY, "Scenario: "));
    auto* scenarios = new wxScenarioChoice(toolbar);
    toolbar->AddControl(scenarios);
    AddToolWithIcon(toolbar, 6147, "Edit Scenarios", ToolIcon(6147), "Edit Scenarios", wxITEM_NORMAL);
    // wxWidgets needs this after tools were added; without it they may not appear.
    toolbar->Realize();
    *choice = scenarios;
}

// Sets two separate states for each pane tool: enabled when one of its panes is in the editor's
// set, pressed when one is shown. Without an editor document or a toolbar the tools stay as they
// are. ToggleTool sends no tool event, so this does not act like a click.
void UpdatePaneToolStates()
{
    SceneEditorLink& editor = SceneEditor();
    wxFrame* frame = GetMainFrameOrNull();
    wxToolBar* toolbar = frame ? frame->GetToolBar() : nullptr;
    if (!editor.HasEditorDocument() || !toolbar)
        return;
    struct PaneTool {
        int id;
        int pane;
        int otherPane; // -1: none
    };
    // Tool 6133 stands for panes 1 and 2, so with 1 hidden and 2 shown it is pressed. Ids and pane
    // numbers do not run in step (6141 is pane 8, 6143 is pane 9), so one cannot be computed from
    // the other.
    static constexpr PaneTool kPaneTools[] = {
        {6132, 0, -1}, {6133, 1, 2}, {6134, 3, -1},  {6135, 4, -1},  {6136, 5, -1},  {6137, 6, -1},
        {6140, 7, -1}, {6141, 8, -1}, {6143, 9, -1}, {6144, 10, -1}, {6145, 11, -1}, {6146, 15, -1},
    };
    for (const PaneTool& row : kPaneTools) {
        wxToolBarToolBase* tool = toolbar->FindById(row.id);
        if (!tool || tool->GetClientData() != reinterpret_cast<wxObject*>(tool))
            continue;
        // The check on otherPane keeps -1 from being passed to the editor as a pane number.
        const bool shown = editor.IsPaneShown(row.pane) || (row.otherPane >= 0 && editor.IsPaneShown(row.otherPane));
        const bool offered =
            editor.IsPaneInSet(row.pane) || (row.otherPane >= 0 && editor.IsPaneInSet(row.otherPane));
        toolbar->EnableTool(row.id, offered);
        toolbar->ToggleTool(row.id, shown);
    }
    toolbar->Realize();
}

namespace {

// Id 0 makes a separator, and its label is not read. The caller owns the returned menu, since
// showing a popup does not delete it.
wxMenu* PopupFromRows(std::initializer_list<std::pair<int, const char*>> rows)
{
    auto* menu = new wxMenu(0L);
    for (const auto& [id, label] : rows) {
        if (id == 0) {
            menu->AppendSeparator();
        } else {
            menu->Append(id, label, wxEmptyString);
            menu->Enable(id, true);
        }
    }
    return menu;
}

} // namespace

wxMenu* CreatePortListPopupMenu()
{
    return PopupFromRows({{kIdPortAdd, "Add Port"}, {0, nullptr}, {kIdPortDelete, "Delete"}});
}

wxMenu* CreateMoveUpDownPopupMenu()
{
    return PopupFromRows({{kIdMoveUp, "Move up"}, {kIdMoveDown, "Move down"}});
}

// The ids from kIdElementProperties on count up from 6034, which makes kIdElementDelete 6041. The
// next one, kIdValueAdd, is fixed at 6042, so an id inserted into that run would collide with it.
wxMenu* CreateDisplayElementPopupMenu()
{
    return PopupFromRows({{kIdElementProperties, "Properties"}, {kIdElementCopyToDefault, "Copy to default"},
                          {kIdElementResizeToDefault, "Resize to default"}, {kIdElementAddTrend, "Add trend"},
                          {kIdElementRemoveTrend, "Remove trend"}, {kIdElementMoveToBottom, "Move to bottom"},
                          {kIdElementMoveToTop, "Move to top"}, {0, nullptr}, {0, nullptr},
                          {kIdElementDelete, "Delete"}});
}

wxMenu* CreateValuePopupMenu()
{
    return PopupFromRows({{kIdValueAdd, "Add value"}, {kIdTagAdd, "Add tag"}, {kIdTest2DElement, "(test)Add 2D element"},
                          {kIdFetch, "Fetch"}, {0, nullptr}, {kIdValueProperties, "Properties"}});
}

wxMenu* CreateMessagePopupMenu()
{
    return PopupFromRows({{kIdMessageClear, "Clear"}, {0, nullptr}, {kIdMessageCopy, "Copy"}});
}

} // namespace tarvik
