// Display elements as the user handles them, in the real main frame and in
// the layout that PICTURE_LAYOUT names ("editor" or "runtime"): dragging and
// resizing in the editor, the element menu and its commands, the hand cursor
// and the enter, leave, click and double-click procedures at run time (counted
// by the procedures themselves), and typing a value into the edit box. The
// elements are the program's own windows, driven with wxUIActionSimulator.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/floating_panes.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/display_element_window.h"
#include "app/views/edit_window.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/numobj.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

// The document that the factory in main hands to the application. With these four overrides empty,
// a new document, a tick, a title refresh and the end of a run do no document work, so the plant
// that a test has built stays as it is while the test holds pointers into it.
class QuietDocument : public CTarvikDoc {
public:
    void New() override {}
    void Tick() override {}
    void RefreshTitle() override {}
    void EndOfRun() override {}
};

// An unset variable and any text other than exactly "runtime" mean the editor, so "Runtime" also
// gives the editor. The start arguments and the tests' expectations both ask here, so the variable
// must keep its value for the whole run.
bool EditorLayout()
{
    const char* layout = std::getenv("PICTURE_LAYOUT");
    return !layout || std::string(layout) != "runtime";
}

class TestApp : public ThrowingAssertApp {
protected:
    // The main function passes wxWidgets nothing but the program name, so the switch that picks
    // the layout comes from here. It follows EditorLayout, which keeps the frame and the
    // expectations in step.
    std::vector<std::string> Arguments() const override
    {
        if (EditorLayout())
            return {"studio", "/editor"};
        return {"studio"};
    }
};

} // namespace tarvik

// Registers how the application object is made without defining main, because main has to set the
// folder and install the factory, the views and the link before that object exists.
wxIMPLEMENT_APP_NO_MAIN(tarvik::TestApp);

namespace tarvik {
namespace {

// Input from the simulator comes back through the window system and may arrive a little late, so
// each round also sleeps 5 ms: the default ten rounds wait at least 50 ms. Yield(true) returns
// quietly when a yield is already under way, so this may be called from nested event handling.
void Settle(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// The real handler runner; a test may have the picture rebuilt right after
// a handler ran, as a procedure that changes the display does.
class RebuildingLink : public SimulationLink {
public:
    // The handler has finished, and its count is made, before the broadcast goes out. The
    // broadcast still happens inside the mouse event that led to the handler, so a window may lose
    // its element while its own code is on the stack.
    void RunHandler(ProcedureForSimObj* handler) override
    {
        SimulationLink::RunHandler(handler);
        if (rebuild)
            g_CentralCommand.Broadcast(kNotifyPictureContent);
    }
    // SetUp and TearDown both switch it off, so a test that fails half way does not pass it on.
    bool rebuild = false;
};
// Borrowed: main stores the address just before it gives the link away to InstallSimulationLink,
// and the tests use it to switch rebuild.
RebuildingLink* g_link = nullptr;

SimulationObjectSystem& System()
{
    return GetSimulationExecutive().system;
}

// Null when there is no main frame or when its picture view is of another class. The tests count
// on the frame that main has started.
wxPictureView* MainView()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    return frame ? dynamic_cast<wxPictureView*>(frame->pictureView) : nullptr;
}

// One area with one item whose variables the handlers count in.
struct Plant {
    // Both pointers are borrowed from the object system, and the struct frees nothing. After
    // another BuildPlant, the earlier pair and every element added to it must not be used.
    ProcessArea* area = nullptr;
    SimObj* unit = nullptr;
};

// Starts from an empty system each time. SetUp calls it, and the tests with a case table call it
// again for each case, so no count, flag or element carries over from one case to the next.
Plant BuildPlant()
{
    // The closing notice and the empty selection come while the old objects still exist, so that
    // the views can let go of them before Clear takes them away.
    g_CentralCommand.Broadcast(kNotifyDocumentClosing);
    g_CentralCommand.SetSelectedObject(nullptr, false);
    System().Clear();
    System().rootDrawing.Clear(false, false);
    Plant p;
    p.area = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
    p.area->SetName("Plant");
    p.area->drawing.SetRect(10, 10, 49, 39);
    p.unit = static_cast<SimObj*>(System().Add(kTypeCustom, true));
    p.unit->SetName("Unit");
    // The tests add their elements to the unit, while Show selects the area, so the unit has to
    // belong to the area for its elements to appear.
    p.area->AddMember(p.unit);
    p.unit->drawing.SetRect(400, 300, 439, 329);
    // The handler texts name these variables, so a renamed variable needs the texts changed too. A
    // float holds such small whole counts exactly, which is why the tests can compare them with
    // EXPECT_EQ.
    for (const char* name : {"Level", "Flow", "Clicks", "Doubles", "Enters", "Leaves"})
        p.unit->dynamicVariables.AddLocalFloat(name)->SetFloat(0);
    p.unit->dynamicVariables.AddLocalString("Tag")->SetString("P101");
    return p;
}

// The element belongs to the owner's drawing, and the pointer is for the test's use. With the
// format "%.2f" a value of 3 shows as 3.00, which several tests expect; a test that needs another
// look changes the element before Show.
NODrawingData* AddElement(SimObj* owner, const char* value, int32_t x, int32_t y, int32_t kind, int w = 80,
                          int h = 24)
{
    NODrawingData* e = owner->drawing.AddElement();
    e->BindVariable(owner->FindVariable(value), x, y);
    e->SetDisplayKind(kind, &System());
    e->width = w;
    e->height = h;
    e->formatText = "%.2f";
    e->SetBackground(220, 230, 255);
    // This is an assignment, so it drops whatever state was there. Callers add flags such as
    // kB_Clickable with |= afterwards.
    e->format.state = NODrawingData::kStateVisible;
    e->format.options = 0;
    return e;
}

// Stores source text and nothing more. The Build in Show compiles it, so handlers have to be set
// before Show.
void SetHandler(NODrawingData* e, int32_t kind, const std::string& text)
{
    e->handlers.FindOrCreate(kind, &System())->SetText(text);
}

float Value(const Plant& p, const char* name)
{
    return p.unit->FindVariable(name)->GetFloat();
}

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plant = BuildPlant();
        // The drag test expects moves of exactly 40 and 30 pixels, so positions must not be
        // rounded to a grid.
        g_UserOptions.gridActive = 0;
        g_link->rebuild = false;
        // StartRun and some tests set the run state to 1, and one test counts the waiting entries,
        // so both are put back here even if the test before stopped early.
        GetSimulationExecutive().runState = -1;
        GetSimulationExecutive().userEntries.clear();
    }
    // The order matters: rebuilding and the run are switched off first, because taking the pointer
    // away can make an element handle a leave. The selection goes next, and Settle lets the
    // windows finish before the next plant replaces this one.
    void TearDown() override
    {
        g_link->rebuild = false;
        GetSimulationExecutive().runState = -1;
        wxUIActionSimulator().MouseMove(wxPoint(0, 0));
        g_CentralCommand.SetSelectedObject(nullptr, false);
        g_CentralCommand.Broadcast(kNotifyFullRefresh);
        Settle();
    }

    // Compiles the handlers and shows the area.
    void Show()
    {
        // An ASSERT returns from this function alone, so after a failed build the calling test
        // still goes on to its next line.
        ASSERT_TRUE(GetSimulationExecutive().Build(true));
        g_CentralCommand.SetSelectedObject(plant.area, true);
        Settle();
    }
    // The window that shows the element on the main view now.
    wxDisplayNO* WindowOf(const NODrawingData* source)
    {
        // The picture may hold copies that point to the plant's element through source, so both
        // ways of matching are tried. Only the head of each chain is looked at, so a trend's
        // further members are not found here. A rebuild can replace the windows, which is why
        // tests ask again instead of keeping a pointer.
        for (NODrawingData* e : MainView()->Picture().Elements())
            if (e->source == source || e == source)
                return DisplayWindowOf(e);
        return nullptr;
    }
    // Screen point at (x, y) of the element's window.
    wxPoint At(const NODrawingData* source, int x, int y)
    {
        wxDisplayNO* w = WindowOf(source);
        // Without a window the answer is (0, 0), the screen corner where the tests also park the
        // pointer, so a following click would miss the element without a message.
        return w ? w->ClientToScreen(wxPoint(x, y)) : wxPoint();
    }
    // Run time in either layout: the editor layout takes the mouse as the run
    // time does while a run is in progress.
    void StartRun()
    {
        if (EditorLayout())
            GetSimulationExecutive().runState = 1;
    }

    Plant plant;
    wxUIActionSimulator mouse;
};

// --- The editor ---------------------------------------------------------------------

TEST_F(InteractionTest, DraggingMovesAndTheHandleResizesMovableElementsOnly)
{
    struct Case {
        const char* name;
        bool movable, blocked;
        bool moves; // in the editor layout
    };
    const Case cases[] = {
        {"movable", true, false, true},
        {"not movable", false, false, false},
        {"in a blocked drawing", true, true, false},
    };
    // The plant is built anew for each case, so the element of the case before is gone. That is
    // also why each round ends with the pointer parked away from the windows.
    for (const Case& c : cases) {
        plant = BuildPlant();
        NODrawingData* e = AddElement(plant.unit, "Level", 40, 40, 0);
        if (c.movable)
            e->SetFlagsA(e->FlagsA() | wxDisplayNO::kA_Movable);
        // The block is set on the unit's drawing while the element keeps its movable flag, so this
        // case shows that the drawing has the last word.
        if (c.blocked)
            plant.unit->drawing.flags |= SOBDrawingData::kFlagMarked;
        Show();
        ASSERT_NE(WindowOf(e), nullptr) << c.name;
        // In the run time layout the same gestures are made for every case and must change
        // nothing.
        const bool expected = c.moves && EditorLayout();
        const int32_t x = e->x, y = e->y;

        mouse.MouseMove(At(e, 10, 10));
        Settle();
        mouse.MouseDown();
        Settle();
        mouse.MouseMove(At(e, 30, 25));
        Settle();
        // At asks for the window's place at the moment of the call. The press was at (10, 10) and
        // this is (50, 40), which gives the expected 40 and 30 as long as the window stays where
        // it is until the button is released.
        mouse.MouseMove(At(e, 50, 40));
        Settle();
        mouse.MouseUp();
        Settle();
        EXPECT_EQ(e->x, expected ? x + 40 : x) << c.name;
        EXPECT_EQ(e->y, expected ? y + 30 : y) << c.name;
        EXPECT_EQ(MainView()->GetDragMode(), wxPictureView::kDragNone) << c.name;

        // The 8 x 8 square at the bottom-right corner resizes.
        wxDisplayNO* w = WindowOf(e);
        ASSERT_NE(w, nullptr);
        const wxSize size = w->GetClientSize();
        // For an element of 80 x 24 the window is 81 x 25, so this is the point (78, 22), inside
        // the corner square, which begins at (73, 17).
        mouse.MouseMove(At(e, size.x - 3, size.y - 3));
        Settle();
        EXPECT_EQ(w->IsResizeHover(), expected) << c.name;
        mouse.MouseDown();
        Settle();
        mouse.MouseMove(At(e, size.x + 10, size.y + 5));
        Settle();
        // The corner follows the pointer itself and not the distance moved. The pointer goes from
        // 78 to 101, which is 23 pixels, yet the width grows by 20: a window 101 wide belongs to
        // an element 100 wide. In the same way 25 + 16 = 41 gives a height of 40.
        mouse.MouseMove(At(e, size.x + 20, size.y + 16));
        Settle();
        mouse.MouseUp();
        Settle();
        // The window is one pixel larger than the element each way.
        EXPECT_EQ(e->width, expected ? 80 + 20 : 80) << c.name;
        EXPECT_EQ(e->height, expected ? 24 + 16 : 24) << c.name;
        mouse.MouseMove(wxPoint(0, 0));
        Settle();
    }
}

// Opens the element menu with a real right click, notes its items as it
// shows, and then types `keys` into it.
std::vector<std::pair<int, bool>> RightClickMenu(wxWindow* window, const wxPoint& at,
                                                 std::vector<int> keys = {WXK_ESCAPE})
{
    std::vector<std::pair<int, bool>> items;
    // Separators are left out, so a position in the list counts commands only. The ids and states
    // are copied while the menu is open, because the menu may be gone when the caller looks at
    // them.
    auto record = [&items](wxMenuEvent& event) {
        if (wxMenu* menu = event.GetMenu())
            for (wxMenuItem* item : menu->GetMenuItems())
                if (!item->IsSeparator())
                    items.emplace_back(item->GetId(), item->IsEnabled());
        event.Skip();
    };
    // Unbind recognises a functor by the object itself, so the same named record has to go to both
    // calls. It writes to a local list through a reference and must not stay bound after this
    // function returns.
    window->Bind(wxEVT_MENU_OPEN, record);
    // Turns null by itself when the window is destroyed, which a plain pointer would not do.
    wxWeakRef<wxWindow> self(window);
    // The menu's own loop runs until Escape closes it.
    wxTimer closer;
    // An open menu holds the program in its own event loop, so the lines after the click cannot
    // type into it. The timer fires inside that loop instead and sends the keys from there.
    closer.Bind(wxEVT_TIMER, [&keys](wxTimerEvent&) {
        for (int key : keys) {
            wxUIActionSimulator().Char(key);
            wxMilliSleep(50);
        }
    });
    closer.Start(400, wxTIMER_ONE_SHOT);
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(at));
    Settle();
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle();
    // Where no menu opens, the timer may still be waiting. After this pause its 400 ms are surely
    // over, and the Settle that follows lets it fire while keys and closer still exist.
    wxMilliSleep(600);
    Settle();
    // A command may have rebuilt the picture, and the window gone with it.
    if (self)
        self->Unbind(wxEVT_MENU_OPEN, record);
    return items;
}

TEST_F(InteractionTest, TheElementMenuEnablesItsItemsByKindChainAndLegendRow)
{
    NODrawingData* number = AddElement(plant.unit, "Level", 10, 10, 0);
    NODrawingData* lone = AddElement(plant.unit, "Level", 10, 60, 5, 160, 80);
    NODrawingData* trend = AddElement(plant.unit, "Level", 200, 60, 5, 160, 80);
    // The member hangs on the trend through next. It has no window of its own, and the user
    // reaches it through its row in the trend's legend.
    NODrawingData* member = trend->AddMember(plant.unit);
    member->BindVariable(plant.unit->FindVariable("Flow"), 200, 60);
    member->SetDisplayKind(5, &System());
    Show();
    wxDisplayNO* trendWindow = WindowOf(trend);
    ASSERT_NE(trendWindow, nullptr);
    // The legend is laid out when the element is drawn.
    {
        // The bitmap is larger than the 160 x 80 element, so the whole element is drawn, wherever
        // the legend lies in it.
        wxBitmap bitmap(200, 100);
        wxMemoryDC dc(bitmap);
        trendWindow->PaintTo(dc);
    }
    const wxRect legend = trendWindow->GetLegendRect();
    const int row = trendWindow->GetRowHeight();
    ASSERT_GT(legend.width, 5);

    // The field disabled lists the ids that must be greyed, and each other id of the menu must be
    // enabled. The field selected is the element whose id the window must hold as its chosen row
    // after the menu is made.
    struct Case {
        const char* name;
        const NODrawingData* element;
        wxPoint at;
        std::vector<int> disabled;
        const NODrawingData* selected;
    };
    // The same chain gives three menus, depending on the point. One pixel into the legend is the
    // trend's own row; one row height further down is the member's row, where nothing is greyed.
    // Outside the legend no single row is meant, so the properties are greyed as well.
    const Case cases[] = {
        {"a number", number, {5, 5}, {kIdElementAddTrend, kIdElementRemoveTrend}, number},
        {"a trend alone", lone, {5, 5}, {kIdElementRemoveTrend}, lone},
        {"a chain, outside the legend", trend, {2, 70}, {kIdElementProperties, kIdElementRemoveTrend}, trend},
        {"a chain, its own legend row", trend, {legend.x + 1, legend.y + 1}, {kIdElementRemoveTrend}, trend},
        {"a chain, the next row", trend, {legend.x + 1, legend.y + row + 1}, {}, member},
    };
    for (const Case& c : cases) {
        wxDisplayNO* w = WindowOf(c.element);
        ASSERT_NE(w, nullptr) << c.name;
        // Making the menu also chooses the row under the point, and the check of GetSelectedRow
        // below relies on that.
        std::unique_ptr<wxMenu> menu = w->MakePopupMenu(c.at);
        // Counts through the command ids, so they have to stay consecutive from the properties to
        // the delete command.
        for (int id = kIdElementProperties; id <= kIdElementDelete; ++id) {
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(menu->IsEnabled(id), !disabled) << c.name << ", item " << id;
        }
        const NODrawingData* selectedCopy = nullptr;
        // Follows next as well, because the row expected in the last case is a chain member, which
        // the list of elements does not hold directly.
        for (NODrawingData* e : MainView()->Picture().Elements())
            for (NODrawingData* m = e; m; m = m->next.get())
                if (m->source == c.selected)
                    selectedCopy = m;
        ASSERT_NE(selectedCopy, nullptr);
        EXPECT_EQ(w->GetSelectedRow(), selectedCopy->id) << c.name;
    }

    // From its real opener: the editor's right click shows it, the run time's shows nothing.
    const auto items = RightClickMenu(WindowOf(number), wxPoint(5, 5));
    // Eight commands without the separators. Adding a trend and removing one stand at positions 3
    // and 4 and are greyed for a plain number, which is also why choosing by keyboard skips them.
    if (EditorLayout()) {
        ASSERT_EQ(items.size(), 8u);
        EXPECT_EQ(items[0], std::make_pair(int(kIdElementProperties), true));
        EXPECT_EQ(items[3], std::make_pair(int(kIdElementAddTrend), false));
        EXPECT_EQ(items[4], std::make_pair(int(kIdElementRemoveTrend), false));
    } else {
        EXPECT_TRUE(items.empty());
    }
}

TEST_F(InteractionTest, ACommandChosenInTheRealMenuRunsOnceTheMenuIsClosed)
{
    if (!EditorLayout())
        GTEST_SKIP() << "the element menu is the editor's";
    NODrawingData* first = AddElement(plant.unit, "Level", 10, 10, 0);
    // Overlaps the first element on purpose. The click in this test goes to (40, 15) of this
    // window, which is (70, 35) in the picture, just below the first window's rows 10 to 34, so it
    // meets this element whatever lies on top.
    NODrawingData* second = AddElement(plant.unit, "Flow", 30, 20, 0);
    first->orderNumber = 1;
    second->orderNumber = 2;
    Show();
    // Checks that the build in Show has kept the numbers, since the test shows nothing unless the
    // order really turns round.
    ASSERT_LT(first->orderNumber, second->orderNumber);
    // Down to the fourth enabled item, "Move to bottom", and choose it; the
    // picture rebuilds from inside the command.
    RightClickMenu(WindowOf(second), wxPoint(40, 15), {WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Settle();
    EXPECT_LT(second->orderNumber, first->orderNumber);
    ASSERT_NE(WindowOf(second), nullptr);
    EXPECT_TRUE(WindowOf(second)->IsShown());
}

// Sends a menu choice without a menu. The command acts on the row chosen by the last MakePopupMenu
// and has run when ProcessEvent returns. It may have rebuilt the picture by then, so look the
// window up again afterwards.
void Command(wxDisplayNO* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

TEST_F(InteractionTest, MenuCommandsActOnTheElementThatTheirLabelsName)
{
    NODrawingData* first = AddElement(plant.unit, "Level", 10, 10, 0);
    NODrawingData* second = AddElement(plant.unit, "Flow", 30, 20, 0);
    NODrawingData* trend = AddElement(plant.unit, "Level", 200, 60, 5, 160, 80);
    NODrawingData* member = trend->AddMember(plant.unit);
    member->BindVariable(plant.unit->FindVariable("Flow"), 200, 60);
    member->SetDisplayKind(5, &System());
    Show();
    auto order = [](const NODrawingData* e) { return e->orderNumber; };
    // The menu is made for its side effect, which is to choose the row; the menu itself is dropped
    // at once. Each command needs a fresh call, as the one before may have replaced the window.
    auto select = [this](const NODrawingData* e) {
        wxDisplayNO* w = WindowOf(e);
        w->MakePopupMenu(wxPoint(1, 1));
        return w;
    };

    // "Move to bottom" puts the element below every other; "Move to top" above.
    Command(select(second), kIdElementMoveToBottom);
    Settle();
    EXPECT_LT(order(second), order(first));
    EXPECT_LT(order(second), order(trend));
    Command(select(second), kIdElementMoveToTop);
    Settle();
    EXPECT_GT(order(second), order(first));
    EXPECT_GT(order(second), order(trend));

    // "Copy to default" keeps the element's look for new elements and the options.
    first->SetForeground(10, 20, 30);
    // These values are set after the element was shown and with no rebuild, so the command has to
    // take them from the element as it now stands.
    first->fontName = "Liberation Mono";
    first->field0to50 = 17;
    first->width = 133;
    first->SetFlagsA(first->FlagsA() | wxDisplayNO::kA_Bold | wxDisplayNO::kA_Blink);
    Command(select(first), kIdElementCopyToDefault);
    EXPECT_EQ(g_UserOptions.foregroundRed, 10);
    EXPECT_EQ(g_UserOptions.foregroundBlue, 30);
    EXPECT_EQ(g_UserOptions.fontName, "Liberation Mono");
    EXPECT_EQ(g_UserOptions.fontHeightPoint2D, 17);
    EXPECT_EQ(g_UserOptions.fontBold, 1);
    EXPECT_EQ(g_UserOptions.fontItalics, 0);
    EXPECT_EQ(g_UserOptions.enableBlinkOption, 1);
    EXPECT_EQ(DefaultElementAttributes().width, 133);
    EXPECT_EQ(DefaultElementAttributes().fontName, "Liberation Mono");

    // "Resize to default" gives another element that size.
    Command(select(second), kIdElementResizeToDefault);
    Settle();
    EXPECT_EQ(second->width, 133);
    // The default width of 133 comes from the copy command above, so the two steps must keep this
    // order. The window adds its one extra pixel.
    EXPECT_EQ(WindowOf(second)->GetSize().x, 134);

    // "Remove trend" takes the chosen row's value out of the chain.
    wxDisplayNO* trendWindow = WindowOf(trend);
    {
        // The commands above may have replaced the window, so the new one has to be drawn before
        // its legend has a place.
        wxBitmap bitmap(200, 100);
        wxMemoryDC dc(bitmap);
        trendWindow->PaintTo(dc);
    }
    const wxRect legend = trendWindow->GetLegendRect();
    trendWindow->MakePopupMenu(wxPoint(legend.x + 1, legend.y + trendWindow->GetRowHeight() + 1));
    // Cleared just before the command, so that the flag checked below can come from nothing else.
    g_CentralCommand.SetModified(false);
    Command(trendWindow, kIdElementRemoveTrend);
    Settle();
    // The chain is back to its head, and the test must not use member from here on.
    EXPECT_EQ(trend->next, nullptr);
    EXPECT_TRUE(g_CentralCommand.IsModified());
    ASSERT_NE(WindowOf(trend), nullptr);
    EXPECT_EQ(WindowOf(trend)->GetElement()->next, nullptr);

    // "Delete" removes the element from its owner.
    const int32_t id = second->id;
    Command(select(second), kIdElementDelete);
    Settle();
    EXPECT_EQ(plant.unit->drawing.FindElementById(id), nullptr);
    // Three elements were shown and second is deleted, which leaves first and trend.
    EXPECT_EQ(MainView()->Picture().Elements().size(), 2u);
    g_CentralCommand.SetModified(false);
}

// --- Run time -----------------------------------------------------------------------

TEST_F(InteractionTest, HoverShowsTheHandAndRunsEnterAndLeaveProcedures)
{
    NODrawingData* clickable = AddElement(plant.unit, "Level", 10, 10, 0);
    clickable->format.state |= wxDisplayNO::kB_Clickable;
    SetHandler(clickable, ProcedureKind::LeftClick2D, "Clicks = Clicks + 1;\n");
    NODrawingData* hovered = AddElement(plant.unit, "Flow", 10, 100, 0);
    SetHandler(hovered, ProcedureKind::MouseOver, "Enters = Enters + 1;\n");
    SetHandler(hovered, ProcedureKind::MouseNotOver, "Leaves = Leaves + 1;\n");
    Show();
    StartRun();

    mouse.MouseMove(At(clickable, 20, 10));
    Settle();
    wxDisplayNO* w = WindowOf(clickable);
    EXPECT_TRUE(w->IsHovering());
    EXPECT_TRUE(w->GetCursor().IsOk());
    // The window is 25 pixels high, so 60 is well below it: 70 down in the picture, still above
    // the other element at 100. The pointer leaves one element without entering the next, and
    // Enters stays 0.
    mouse.MouseMove(At(clickable, 20, 60));
    Settle();
    EXPECT_FALSE(w->IsHovering());
    EXPECT_FALSE(w->GetCursor().IsOk());
    EXPECT_EQ(Value(plant, "Enters"), 0);

    // Three moves inside the window are one visit, so the enter procedure counts 1.
    for (int x : {20, 25, 30}) {
        mouse.MouseMove(At(hovered, x, 10));
        Settle();
    }
    EXPECT_EQ(Value(plant, "Enters"), 1);
    EXPECT_EQ(Value(plant, "Leaves"), 0);
    mouse.MouseMove(At(hovered, 20, 60));
    Settle();
    EXPECT_EQ(Value(plant, "Leaves"), 1);

    // Keeping the hover state, the enter procedure runs at every move inside.
    hovered->format.state |= wxDisplayNO::kB_KeepHover;
    // The flag is set on the element after Show and works without a rebuild. Three moves now add
    // three, 1 + 3 = 4, while leaving still counts once for the visit.
    for (int x : {20, 25, 30}) {
        mouse.MouseMove(At(hovered, x, 10));
        Settle();
    }
    EXPECT_EQ(Value(plant, "Enters"), 4);
    mouse.MouseMove(At(hovered, 20, 60));
    Settle();
    EXPECT_EQ(Value(plant, "Leaves"), 2);
}

TEST_F(InteractionTest, ClicksAndDoubleClicksReachTheirProcedures)
{
    struct Case {
        const char* name;
        bool doubleHandler;
        float clicks, doubles; // after one double click
    };
    // A double click brings a first press and then a double-click event. Without a procedure for
    // the latter, both run the click procedure and give 2 and 0; with one, the first press gives 1
    // click and the second 1 double click.
    const Case cases[] = {
        {"without a double-click procedure each click counts", false, 2, 0},
        {"with one the second click is the double click", true, 1, 1},
    };
    for (const Case& c : cases) {
        plant = BuildPlant();
        NODrawingData* e = AddElement(plant.unit, "Level", 10, 10, 4);
        e->format.state |= wxDisplayNO::kB_Clickable;
        SetHandler(e, ProcedureKind::LeftClick2D, "Clicks = Clicks + 1;\n");
        if (c.doubleHandler)
            SetHandler(e, ProcedureKind::LeftDoubleClick, "Doubles = Doubles + 1;\n");
        Show();
        StartRun();
        mouse.MouseMove(At(e, 20, 10));
        Settle();
        mouse.MouseClick();
        Settle();
        EXPECT_EQ(Value(plant, "Clicks"), 1) << c.name;
        // Back to zero, so that the numbers in the table are those of the double click alone.
        plant.unit->FindVariable("Clicks")->SetFloat(0);
        wxMilliSleep(600); // not part of a double click
        mouse.MouseDblClick();
        Settle();
        EXPECT_EQ(Value(plant, "Clicks"), c.clicks) << c.name;
        EXPECT_EQ(Value(plant, "Doubles"), c.doubles) << c.name;
        mouse.MouseMove(wxPoint(0, 0));
        Settle();
        // The next case starts with a single click, which must not join this case's last one into
        // a double click.
        wxMilliSleep(600);
    }
}

// An element in a floating window hands its clicks to the window's pane, and
// offers no element menu there.
TEST_F(InteractionTest, AFloatingWindowsElementsReachTheirProceduresThroughThePane)
{
    NODrawingData* e = AddElement(plant.unit, "Level", 10, 10, 4);
    e->format.state |= wxDisplayNO::kB_Clickable;
    SetHandler(e, ProcedureKind::LeftClick2D, "Clicks = Clicks + 1;\n");
    SetHandler(e, ProcedureKind::LeftDoubleClick, "Doubles = Doubles + 1;\n");
    Show();
    wxWindow* window = g_CentralCommand.OpenFloatingWindow(wxPoint(560, 120), wxSize(400, 300));
    ASSERT_NE(window, nullptr);
    // The window was opened after Show had selected the area, so the selection is made again for
    // its panes to take it up.
    g_CentralCommand.SetSelectedObject(plant.area, true);
    Settle();
    auto* centre = static_cast<wxPictureWindow*>(g_CentralCommand.PanesOf(window)->panes[FloatingViewPanes::Centre]);
    wxDisplayNO* w = nullptr;
    // WindowOf searches the main view, so the pane's own picture is searched here for the window
    // that shows the same element.
    for (NODrawingData* shown : centre->Picture().Elements())
        if (shown->source == e)
            w = DisplayWindowOf(shown);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetParent(), centre);
    StartRun();
    mouse.MouseMove(w->ClientToScreen(wxPoint(20, 10)));
    Settle();
    mouse.MouseClick();
    Settle();
    EXPECT_EQ(Value(plant, "Clicks"), 1);
    wxMilliSleep(600);
    mouse.MouseDblClick();
    Settle();
    // The count is not reset in this test: 1 from the single click and 1 from the first half of
    // the double click.
    EXPECT_EQ(Value(plant, "Clicks"), 2);
    EXPECT_EQ(Value(plant, "Doubles"), 1);
    // The run is ended first, so that in the editor layout the missing menu is due to the floating
    // window and not to the run.
    GetSimulationExecutive().runState = -1;
    EXPECT_TRUE(RightClickMenu(w, wxPoint(20, 10)).empty());
    // The fixture does not close floating windows, so the test does it.
    g_CentralCommand.CloseFloatingWindows();
    Settle();
}

// Every procedure that the mouse runs may rebuild the picture, which takes the
// window's element away while the window is still handling the event.
TEST_F(InteractionTest, ProceduresThatRebuildThePictureLeaveNothingDangling)
{
    NODrawingData* e = AddElement(plant.unit, "Level", 10, 10, 0);
    SetHandler(e, ProcedureKind::MouseOver, "Enters = Enters + 1;\n");
    SetHandler(e, ProcedureKind::MouseNotOver, "Leaves = Leaves + 1;\n");
    NODrawingData* button = AddElement(plant.unit, "Flow", 10, 100, 4);
    button->format.state |= wxDisplayNO::kB_Clickable;
    SetHandler(button, ProcedureKind::LeftClick2D, "Clicks = Clicks + 1;\n");
    SetHandler(button, ProcedureKind::LeftDoubleClick, "Doubles = Doubles + 1;\n");
    Show();
    StartRun();

    mouse.MouseMove(At(e, 20, 10));
    Settle();
    EXPECT_EQ(Value(plant, "Enters"), 1);
    // The first enter ran without a rebuild. From here on each procedure that runs has the picture
    // rebuilt before its window's event handler returns.
    g_link->rebuild = true;
    mouse.MouseMove(At(e, 20, 60));
    Settle();
    EXPECT_EQ(Value(plant, "Leaves"), 1);
    mouse.MouseMove(At(e, 20, 10));
    Settle();
    EXPECT_EQ(Value(plant, "Enters"), 2);

    mouse.MouseMove(At(button, 20, 10));
    Settle();
    mouse.MouseClick();
    Settle();
    EXPECT_EQ(Value(plant, "Clicks"), 1);
    // The double click comes to the window that shows the button now.
    wxDisplayNO* w = WindowOf(button);
    ASSERT_NE(w, nullptr);
    // The event is made by hand because the rebuild after the first click may put a new window
    // under the pointer, which would make a real double click hard to foresee.
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    dclick.SetEventObject(w);
    dclick.SetPosition(wxPoint(20, 10));
    // The procedure rebuilds the picture during this call, so w must not be used after it.
    w->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_EQ(Value(plant, "Doubles"), 1);
    mouse.MouseMove(At(button, 20, 60));
    Settle();
    // The windows that lost their elements are gone once their events are over.
    for (wxWindow* child : MainView()->GetChildren()) {
        if (auto* element = dynamic_cast<wxDisplayNO*>(child)) {
            EXPECT_NE(element->GetElement(), nullptr);
        }
    }
}

// --- Editing ------------------------------------------------------------------------

wxEditWindow* EditBoxOf(wxDisplayNO* w)
{
    return w ? w->GetEditBox() : nullptr;
}

class EditTest : public InteractionTest {
protected:
    // A number the user edits by clicking it.
    NODrawingData* EditableNumber()
    {
        NODrawingData* e = AddElement(plant.unit, "Level", 10, 10, 0, 120, 28);
        e->format.state |= wxDisplayNO::kB_Clickable;
        // Movable, so that the editor's click reaches the picture too.
        e->SetFlagsA(e->FlagsA() | wxDisplayNO::kA_EditOnClick | wxDisplayNO::kA_Movable);
        // Set before Show, so the window and the box both start from 3.00.
        plant.unit->FindVariable("Level")->SetFloat(3);
        return e;
    }
    void ClickOn(const NODrawingData* e)
    {
        mouse.MouseMove(At(e, 30, 10));
        Settle();
        mouse.MouseClick();
        Settle();
    }
    void Type(const char* text)
    {
        // The keys go to whichever window has the focus, so the box must have been opened by a
        // click first.
        mouse.Text(text);
        Settle();
    }
};

TEST_F(EditTest, TypedNumbersApplyOnEnterEscapeOrLeavingTheBox)
{
    struct Case {
        const char* name;
        std::function<void(wxUIActionSimulator&)> finish;
    };
    const Case cases[] = {
        {"Enter", [](wxUIActionSimulator& m) { m.Char(WXK_RETURN); }},
        {"Escape applies too", [](wxUIActionSimulator& m) { m.Char(WXK_ESCAPE); }},
        {"a click elsewhere", [](wxUIActionSimulator& m) {
             // The point is far below the element, which ends near 38. Clicking there takes the
             // focus from the box, and that has to apply the number as Enter does.
             m.MouseMove(MainView()->ClientToScreen(wxPoint(5, 400)));
             Settle();
             m.MouseClick();
         }},
    };
    for (const Case& c : cases) {
        plant = BuildPlant();
        NODrawingData* e = EditableNumber();
        Show();
        ClickOn(e);
        wxEditWindow* box = EditBoxOf(WindowOf(e));
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->GetValue(), "3.00") << c.name;
        EXPECT_EQ(box->GetName(), "text");
        EXPECT_FALSE(box->IsMultiLine());
        // The box opens with its whole text selected, so typing replaces it: 42.5 and not
        // 3.0042.5.
        Type("42.5");
        c.finish(mouse);
        Settle();
        EXPECT_FLOAT_EQ(Value(plant, "Level"), 42.5f) << c.name;
        EXPECT_EQ(EditBoxOf(WindowOf(e)), nullptr) << c.name;
        EXPECT_EQ(WindowOf(e)->GetText(), "42.50") << c.name;
    }
}

TEST_F(EditTest, TextThatIsNoNumberChangesNothingAndTheBoxStillCloses)
{
    NODrawingData* e = EditableNumber();
    Show();
    ClickOn(e);
    ASSERT_NE(EditBoxOf(WindowOf(e)), nullptr);
    Type("abc");
    mouse.Char(WXK_RETURN);
    Settle();
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 3.0f);
    EXPECT_EQ(EditBoxOf(WindowOf(e)), nullptr);
}

TEST_F(EditTest, KindZeroEditsTheNumberThroughItsFormatWithoutLabelOrUnits)
{
    NODrawingData* e = EditableNumber();
    // The text after the number comes from the label through %s: 3 is shown as 3.0 m3, while the
    // box offers just 3.0, three characters, all selected.
    e->formatText = "%.1f%s";
    e->label = " m3";
    Show();
    EXPECT_EQ(WindowOf(e)->GetText(), "3.0 m3");
    ClickOn(e);
    wxEditWindow* box = EditBoxOf(WindowOf(e));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetValue(), "3.0");
    long from = 0, to = 0;
    box->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 3); // all of it
    mouse.Char(WXK_ESCAPE);
    Settle();
}

TEST_F(EditTest, EnterBreaksTheLineOfAMultiLineBox)
{
    NODrawingData* e = AddElement(plant.unit, "Tag", 10, 10, 6, 160, 60);
    // This assignment replaces the element's flags, unlike the |= of the state below it.
    e->SetFlagsA(wxDisplayNO::kA_MultiLine | wxDisplayNO::kA_EditOnClick | wxDisplayNO::kA_Movable);
    e->format.state |= wxDisplayNO::kB_Clickable;
    Show();
    ClickOn(e);
    wxEditWindow* box = EditBoxOf(WindowOf(e));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsMultiLine());
    EXPECT_TRUE(box->HasFlag(wxTE_MULTILINE));
    EXPECT_EQ(box->GetValue(), "P101");
    Type("P");
    // In a multi-line box Enter belongs to the text, so Escape is the key that applies it. P
    // replaces P101, Enter adds the break, and Q follows, which is stored with a single \n.
    mouse.Char(WXK_RETURN);
    Type("Q");
    EXPECT_EQ(EditBoxOf(WindowOf(e)), box); // still open
    mouse.Char(WXK_ESCAPE);
    Settle();
    EXPECT_EQ(plant.unit->FindVariable("Tag")->GetString(), "P\nQ");
    EXPECT_EQ(e->label, "P\nQ");
    EXPECT_EQ(EditBoxOf(WindowOf(e)), nullptr);
}

TEST_F(EditTest, WhichKeysFinishABox)
{
    struct Case {
        bool multiLine;
        int key;
        bool finishes;
    };
    const Case cases[] = {
        {false, WXK_RETURN, true},  {false, WXK_NUMPAD_ENTER, true}, {false, WXK_ESCAPE, true},
        {false, 'A', false},        {true, WXK_RETURN, false},        {true, WXK_NUMPAD_ENTER, false},
        {true, WXK_ESCAPE, true},   {true, WXK_TAB, false},
    };
    // Boxes without a parent are enough here, because nothing but the rule for keys is asked of
    // them.
    for (const Case& c : cases)
        EXPECT_EQ(wxEditWindow(c.multiLine).IsFinishingKey(c.key), c.finishes) << c.multiLine << " " << c.key;
}

// The box finishes from inside its own key handler: it goes only once that
// handler is over, and a second commit (the focus leaving the box) does nothing.
TEST_F(EditTest, TheBoxOutlivesItsOwnKeyEventAndCommitsOnce)
{
    NODrawingData* e = EditableNumber();
    Show();
    wxDisplayNO* w = WindowOf(e);
    ASSERT_NE(w, nullptr);
    w->BeginEdit();
    wxWeakRef<wxEditWindow> box(EditBoxOf(w));
    ASSERT_TRUE(box);
    // ChangeValue sets the text without sending a text event, so this edit looks different from
    // typing; the commit must apply it all the same.
    box->ChangeValue("7");
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_NUMPAD_ENTER;
    enter.SetEventObject(box.get());
    // The key handler runs inside this call, and no event loop runs before the next lines. They
    // see the box as its own handler left it: hidden, taken off the element and waiting to be
    // destroyed.
    box->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(box); // still there, hidden, until the event is over
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(w->GetEditBox(), nullptr);
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 7.0f);
    // The value is moved away from 7, so a second commit of the old text would be seen at once.
    plant.unit->FindVariable("Level")->SetFloat(1);
    w->CommitEdit();
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    box->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 1.0f);
    // The events that run here carry out the delayed destruction, after which the weak reference
    // is null.
    Settle();
    EXPECT_FALSE(box);
}

// While the box is open, a new value shows in it until the user types.
TEST_F(EditTest, AnOpenBoxFollowsTheValueUntilTheUserTypes)
{
    NODrawingData* e = EditableNumber();
    Show();
    ClickOn(e);
    wxDisplayNO* w = WindowOf(e);
    ASSERT_NE(EditBoxOf(w), nullptr);
    plant.unit->FindVariable("Level")->SetFloat(4);
    w->Update(false);
    EXPECT_EQ(EditBoxOf(w)->GetValue(), "4.00");
    // The 8 has to replace the 4.00 that the update put there, not add to it. From this key on the
    // box belongs to the user, so the 5 set next is not shown, and Enter writes 8 over it.
    Type("8");
    plant.unit->FindVariable("Level")->SetFloat(5);
    w->Update(false);
    EXPECT_EQ(EditBoxOf(w)->GetValue(), "8");
    mouse.Char(WXK_RETURN);
    Settle();
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 8.0f);
}

TEST_F(EditTest, DuringARunTheValueChangesAtTheNextIntervalAndNotBefore)
{
    NODrawingData* e = EditableNumber();
    NODrawingData* text = AddElement(plant.unit, "Tag", 10, 60, 6, 160, 28);
    text->SetFlagsA(wxDisplayNO::kA_EditOnClick);
    text->format.state |= wxDisplayNO::kB_Clickable;
    Show();
    SimulationExecutive& executive = GetSimulationExecutive();
    // Set directly, because StartRun changes the state in the editor layout only and this test
    // needs a run in both.
    executive.runState = 1;
    for (auto [element, typed] : {std::pair{e, "9.5"}, std::pair{text, "P102"}}) {
        wxDisplayNO* w = WindowOf(element);
        w->BeginEdit();
        ASSERT_NE(w->GetEditBox(), nullptr);
        w->GetEditBox()->ChangeValue(typed);
        w->CommitEdit();
    }
    Settle();
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 3.0f);
    EXPECT_EQ(plant.unit->FindVariable("Tag")->GetString(), "P101");
    // One waiting entry for each commit, the number and the text. RunStep must apply both and
    // leave the list empty.
    ASSERT_EQ(executive.userEntries.size(), 2u);
    executive.RunStep();
    EXPECT_FLOAT_EQ(Value(plant, "Level"), 9.5f);
    EXPECT_EQ(plant.unit->FindVariable("Tag")->GetString(), "P102");
    EXPECT_TRUE(executive.userEntries.empty());
    executive.runState = -1;
}

TEST_F(EditTest, ScreenshotWithAnOpenEditBox)
{
    NODrawingData* e = EditableNumber();
    AddElement(plant.unit, "Tag", 10, 60, 6, 160, 28);
    NODrawingData* bar = AddElement(plant.unit, "Level", 200, 10, 1, 120, 20);
    bar->SetForeground(0, 150, 0);
    Show();
    ClickOn(e);
    ASSERT_NE(EditBoxOf(WindowOf(e)), nullptr);
    Type("12.75");
    Settle();
    wxMainFrame* frame = GetMainFrameOrNull();
    const wxRect rect = frame->GetScreenRect();
    // Copies from the screen and not from the window, so the picture shows the open box as the
    // user sees it, and also anything that happens to cover the frame.
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    {
        // The inner block ends the memory context, which releases the bitmap before it is saved.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    EXPECT_TRUE(shot.SaveFile(std::string(TARVIK_SHOT_FOLDER) + "/edit_box_" + (EditorLayout() ? "editor" : "runtime") +
                                  ".png",
                              wxBITMAP_TYPE_PNG));
    mouse.Char(WXK_ESCAPE);
    Settle();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests ends here, before a folder is made or a display is needed.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    namespace fs = std::filesystem;
    // The process id keeps the folders apart when both layouts are tested at the same time.
    fs::path config = fs::temp_directory_path() / ("tarvik_interaction_" + std::to_string(getpid()));
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    fs::current_path(config);

    // The installs come before CallOnInit, so that the start of the application already finds the
    // quiet document, the picture views and the counting link.
    tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::QuietDocument>(); });
    tarvik::InstallPictureViews();
    auto link = std::make_unique<tarvik::RebuildingLink>();
    tarvik::g_link = link.get();
    tarvik::InstallSimulationLink(std::move(link));

    int wxArgc = 1;
    char name[] = "studio";
    char* wxArgv[] = {name, nullptr};
    // The exit codes tell the stages apart: 2 when wxWidgets cannot start, 3 when the application
    // refuses to start, and 4 when the frame does not close.
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 3;
    int result = RUN_ALL_TESTS();
    // The tests leave the plant changed, and closing a changed document could ask the user, whom
    // nobody plays here.
    tarvik::g_CentralCommand.SetModified(false);
    tarvik::wxMainFrame* frame = tarvik::GetMainFrameOrNull();
    // Close(false) lets the frame refuse, and a refusal fails the run with 4 even if all the tests
    // passed.
    if (!frame || !frame->Close(false))
        result = 4;
    // Closing a frame only marks it for destruction. The main loop carries that out and returns
    // once the last top-level window is gone, so OnExit and the cleanup come after it.
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    fs::remove_all(config);
    return result;
}
