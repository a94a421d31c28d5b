// The 2D pictures under a display: a plant built in code (areas, an inline
// area, item images, elements of every display kind, external elements) shown
// in the real main frame, in the layout that PICTURE_LAYOUT names ("editor" or
// "runtime"); the order list, history, notifications, overlaps and change
// zones; painting into memory contexts; the mouse editing of the picture view;
// hot keys routed by the command hub; floating windows.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/floating_panes.h"
#include "app/generic_event.h"
#include "app/main_frame.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "core/exception_code.h"
#include "language/values/numobj.h"
#include "platform/mail.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

// Stands in for the real document: main hands it to the document factory. Each override has an
// empty body, so document callbacks reaching it during a test change nothing, and what the tests
// observe comes from the hub, the pictures and the fakes.
class CountingDocument : public CTarvikDoc {
public:
    void New() override {}
    void Tick() override {}
    void RefreshTitle() override {}
    void EndOfRun() override {}
};

// Decides the layout for the whole run. An unset variable and any text other than exactly
// "runtime" both mean the editor, so "Runtime" with a capital also starts the editor. The null
// test has to come first, because building a std::string from a null pointer is undefined.
bool EditorLayout()
{
    const char* layout = std::getenv("PICTURE_LAYOUT");
    return !layout || std::string(layout) != "runtime";
}

// Turns the chosen layout into the command line the program sees. The tests ask the same
// EditorLayout() for their expectations, so the started layout and the expected one agree as long
// as the environment stays unchanged during the run.
class TestApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override
    {
        if (EditorLayout())
            return {"studio", "/editor"};
        return {"studio"};
    }
};

} // namespace tarvik

// Supplies the application object without a main function, because main is defined at the end and
// has to install the links first. The macro stands at global scope, hence the qualified class name
// and the closed namespace around it.
wxIMPLEMENT_APP_NO_MAIN(tarvik::TestApp);

namespace tarvik {
namespace {


// --- Fakes of the windows and of the material library -------------------------

int g_raiseCounter = 0;

// An element window: a plain child window in the element's background colour.
class FakeElementWindow : public ElementWindow {
public:
    // The element is borrowed, not owned. Create reads its background colour through this pointer,
    // so the element has to be alive whenever the picture creates the window.
    explicit FakeElementWindow(NODrawingData* element) : element_(element) {}
    ~FakeElementWindow() override
    {
        // The wx window goes together with the fake. When a picture drops an element's copy, its
        // child window disappears from the view too. A fake created without a parent never had
        // one, hence the test.
        if (window_)
            window_->Destroy();
    }
    // Stores the rectangle and leaves an existing wx window where it is; moving the real window is
    // the work of Create. GetRect therefore reports the latest rectangle given by either call.
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override { rect_ = {x, y, width, height}; }
    void Create(PictureBase_2D*, wxWindow* parent, const Rect& rect) override
    {
        rect_ = rect;
        // Set before the parent is looked at, so that a picture without an owner window also sees
        // its elements as created. The list, order and zone tests rely on this: they run the full
        // build with no wx window at all.
        created_ = true;
        if (!parent)
            return;
        // A repeated Create keeps the existing window and just moves and resizes it. The colour is
        // taken from the element the first time, so a later change of the background does not show
        // in this fake.
        if (!window_) {
            window_ = new wxWindow(parent, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
                                   wxBORDER_SIMPLE);
            const int32_t* c = element_->format.background;
            window_->SetBackgroundColour(wxColour(c[0], c[1], c[2]));
        } else {
            window_->SetSize(rect.x, rect.y, rect.width, rect.height);
        }
    }
    void Attach(void* context, SimObjBase*, NODrawingData*) override { context_ = context; }
    void Show(bool show) override
    {
        shown_ = show;
        if (window_)
            window_->Show(show);
    }
    bool IsCreated() const override { return created_; }
    bool IsShown() const override { return shown_; }
    Rect GetRect() const override { return rect_; }
    void Raise() override
    {
        // Element and image fakes draw from one global counter, so a larger value means raised
        // later, across both kinds. The counter is never reset between tests, so comparing two
        // values makes sense while an absolute value does not.
        raised = ++g_raiseCounter;
        if (window_)
            window_->Raise();
    }
    bool Update(bool) override
    {
        // Counts the refreshes the picture asks for. Building a picture may already call this, so
        // a test takes the count before its own step and compares the difference.
        ++updates;
        return false;
    }
    void BeginEdit() override { ++edits; }

    int raised = 0, updates = 0, edits = 0;
    wxWindow* Window() const { return window_; }

private:
    NODrawingData* element_;
    wxWindow* window_ = nullptr;
    Rect rect_;
    bool created_ = false, shown_ = false;
    void* context_ = nullptr;
};

// Installed by main after the program has started. From then on each element window the picture
// obtains through the factory is a FakeElementWindow, which is what makes the static_cast in
// WindowOf valid.
class FakeElementFactory : public ElementWindowFactory {
public:
    std::unique_ptr<ElementWindow> MakeElementWindow(NODrawingData* element) override
    {
        return std::make_unique<FakeElementWindow>(element);
    }
};

// An item's image: 40 x 30 pixels; a press starts moving the item in the view.
class FakeImageWindow : public ItemWindow {
public:
    explicit FakeImageWindow(int32_t itemId) : itemId_(itemId) {}
    ~FakeImageWindow() override
    {
        if (window_)
            window_->Destroy();
    }
    bool IsShown() const override { return shown_; }
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        rect_ = {x, y, width, height};
        // Unlike the element fake, this one moves the real window at once, so the screen position
        // where the drag test presses the mouse matches the stored rectangle.
        if (window_)
            window_->SetSize(x, y, width, height);
    }
    void ShowPicture(const MaterialId&) override {}
    void SetColour(int32_t, int32_t, int32_t) override {}
    void SetStyle(int32_t) override {}
    void GetImageSize(int32_t& width, int32_t& height) const override
    {
        // A fixed size that ignores the material. It matches the rectangles in BuildPlant, where
        // corners are inclusive: 20 to 59 is 40 pixels and 20 to 49 is 30. A picture sizing an
        // item's drawing to its image therefore works with these numbers.
        width = 40;
        height = 30;
    }
    void Create(wxWindow* parent, const Rect& rect) override
    {
        rect_ = rect;
        // An image counts as shown as soon as it is created, whereas an element waits for
        // Show(true). As with elements, the state is set before the parent test so that pictures
        // without a window work too.
        shown_ = true;
        if (!parent)
            return;
        window_ = new wxWindow(parent, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height),
                               wxBORDER_SIMPLE);
        window_->SetBackgroundColour(wxColour(90, 140, 200));
        // The id is copied into a local so the handler carries it by value; the item is then
        // looked up by id in the view instead of through a pointer that might be gone.
        const int32_t id = itemId_;
        window_->Bind(wxEVT_LEFT_DOWN, [this, id](wxMouseEvent& event) {
            // The press starts a move only when the parent is a wxPictureView; in another kind of
            // parent the cast gives null and the click has no effect.
            if (auto* view = dynamic_cast<wxPictureView*>(window_->GetParent()))
                view->StartMoveObject(view->ScreenToClient(window_->ClientToScreen(event.GetPosition())), id);
        });
    }
    void Show(bool show) override
    {
        shown_ = show;
        if (window_)
            window_->Show(show);
    }
    Rect GetRect() const override { return rect_; }
    void Raise() override
    {
        raised = ++g_raiseCounter;
        if (window_)
            window_->Raise();
    }

    int raised = 0;

private:
    int32_t itemId_;
    wxWindow* window_ = nullptr;
    Rect rect_;
    bool shown_ = false;
};

class FakeImageFactory : public ItemWindowFactory {
public:
    // The material and the drawing are ignored: the image size is constant and the item id is
    // enough for the drag handler.
    std::unique_ptr<ItemWindow> MakeItemWindow(const MaterialId&, int32_t itemId, SOBDrawingData*) override
    {
        return std::make_unique<FakeImageWindow>(itemId);
    }
};

// Materials 1 and 2: 8 x 6 images, green with a magenta top-left pixel.
class FakeMaterials : public MaterialImages {
public:
    bool GetImageSize(const MaterialId& id, int32_t& width, int32_t& height) override
    {
        // An unknown id returns false and leaves width and height untouched, so a caller must not
        // read them then. GetPixels relies on this test and stops before it allocates anything.
        if (id.GetId() != 1 && id.GetId() != 2)
            return false;
        width = 8;
        height = 6;
        return true;
    }
    std::string GetName(const MaterialId& id) override { return "image" + std::to_string(id.GetId()); }
    bool GetPixels(const MaterialId& id, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) override
    {
        if (!GetImageSize(id, width, height))
            return false;
        // Three bytes per pixel, row by row: 8 * 6 * 3 = 144 bytes, all zero at first. The loop
        // then sets the middle byte of each triple, which gives the pixel colour (0, 200, 0).
        rgb.assign(static_cast<size_t>(width * height * 3), 0);
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgb[i + 1] = 200;
        // The first pixel has to be written after the loop, which would otherwise put 200 back
        // into rgb[1]. Its distinct colour lets the paint test check that pixel (0, 0) of the
        // image really reaches the target.
        rgb[0] = 255;
        rgb[1] = 0;
        rgb[2] = 255;
        return true;
    }
};

// These three live for the whole process, because main passes their addresses to the picture code,
// which goes on calling them each time it makes a window or needs an image.
FakeElementFactory g_elementFactory;
FakeImageFactory g_imageFactory;
FakeMaterials g_materials;

// Runs an element's handler as the engine would; tests put an action here.
class HandlerLink : public SimulationLink {
public:
    void RunHandler(ProcedureForSimObj*) override
    {
        // Counted before the action runs, so the count is right even if the action rebuilds
        // pictures or throws. Which procedure was passed is not recorded; tests that care give a
        // handler to a single element.
        ++runs;
        if (action)
            action();
    }
    void EvaluateProcedure(SimObjBase* object) override
    {
        // Recorded before the possible throw, so that the hot key test can check both that the
        // right item was evaluated and that the failure was reported. A null object is recorded as
        // -1.
        evaluated = object ? object->id : -1;
        if (failEvaluation)
            throw ExceptionCode(8, -1, "key procedure failed");
    }
    void PostMessage(const std::string& text) override { posted.push_back(text); }

    std::function<void()> action;
    int runs = 0;
    int32_t evaluated = 0;
    bool failEvaluation = false;
    std::vector<std::string> posted;
};
// A borrowed pointer. main creates the link, keeps this address and then gives up ownership to the
// installed link; SetUp resets the fields through it before each test.
HandlerLink* g_handlers = nullptr;

// The 3D editor as the picture view sees it.
class EditorLink : public EngineLink {
public:
    bool IsEditorBusy() const override { return busy; }
    // Appends, so a test can see both how many calls came and their order. A null item is recorded
    // as well: it is how a cleared selection arrives here.
    void SelectEditorItem(ItemShape* item, bool) override { selected.push_back(item); }
    // Replaces the previous chain instead of adding to it, so after several selections just the
    // last chain can be checked.
    void CreateMissingEditorItems(const std::vector<SimObjBase*>& chain) override { created = chain; }
    void ReselectEditorSelection() override { ++reselected; }
    void ResizeEditorOutput(int width, int height) override { outputSize = wxSize(width, height); }
    void RefreshEditorOutput() override { ++refreshed; }
    // The answer decides what follows on a live value notification: with true the picture view
    // goes on to refresh the editor's output, which the selection test counts through the field
    // refreshed.
    bool RefreshAllPolyObjectTexts() override { return textsChanged; }

    bool busy = false, textsChanged = false;
    std::vector<ItemShape*> selected;
    std::vector<SimObjBase*> created;
    int reselected = 0, refreshed = 0;
    wxSize outputSize;
};
EditorLink* g_editor = nullptr;

// --- The plant ----------------------------------------------------------------------

SimulationObjectSystem& System()
{
    return GetSimulationExecutive().system;
}

// Shortcuts into the object system, which owns all the items and elements. They hold until the
// next BuildPlant clears the system or a test deletes the item; after DeleteItem(plant.pumps), for
// instance, the pointers pumps, pump and button must not be followed.
struct Plant {
    ProcessArea* plant = nullptr;  // top-level area
    ProcessArea* pumps = nullptr;  // inline area inside it
    ProcessArea* other = nullptr;  // a second top-level area
    SimObj* tank = nullptr;
    SimObj* pump = nullptr;
    SimObj* loose = nullptr;       // a top-level item
    std::vector<NODrawingData*> tankElements; // display kinds 0 to 11
    NODrawingData* button = nullptr;
    NODrawingData* looseElement = nullptr;
    NODrawingData* rootElement = nullptr;
};

// Creates the item in the system and returns it as T. The static_cast checks nothing at run time,
// so the type number and T have to fit each other, as kTypeProcessArea and ProcessArea do.
template <class T>
T* Make(int32_t type, const std::string& name)
{
    auto* item = static_cast<T*>(System().Add(type, true));
    item->SetName(name);
    return item;
}

// Adds an element at x, y measured from the owner's corner. BindVariable is given picture
// coordinates, so the corner is added here: x = 50 on the tank, whose left is 20, is passed as 70.
// The owner's rectangle must therefore be set before its elements are added.
NODrawingData* AddElement(SimObjBase* owner, NumObj* value, int32_t x, int32_t y, int32_t kind, int w = 60,
                          int h = 20)
{
    NODrawingData* e = owner->drawing.AddElement();
    e->BindVariable(value, owner->drawing.left + x, owner->drawing.top + y);
    e->SetDisplayKind(kind, &System());
    // The size is written after the display kind, so the width and height asked for are the last
    // values set here whatever choosing a kind does to the element.
    e->width = w;
    e->height = h;
    e->SetBackground(200, 220, 255);
    return e;
}

Plant BuildPlant()
{
    // Every picture lets go of the items before they are deleted.
    g_CentralCommand.Broadcast(kNotifyDocumentClosing);
    // The hub must let go of the selected item before Clear deletes it; otherwise its selection
    // would point to a destroyed object during the next broadcast.
    g_CentralCommand.SetSelectedObject(nullptr, false);
    System().Clear();
    // The elements without an owner, the zone registry and the global variables belong to the
    // system itself and not to an item. Emptying them here keeps a zone set up by one test from
    // turning up in the pictures of the next.
    System().rootDrawing.Clear(false, false);
    System().changeZones.clear();
    System().globalDynamic.Clear();
    Plant p;
    p.plant = Make<ProcessArea>(kTypeProcessArea, "Plant");
    // Corners are inclusive: 10 to 49 and 10 to 39 describe 40 x 30 pixels, the size that the
    // image fake reports. The rectangles of the other items follow the same pattern.
    p.plant->drawing.SetRect(10, 10, 49, 39);
    p.other = Make<ProcessArea>(kTypeProcessArea, "Other");
    p.other->drawing.SetRect(60, 10, 99, 39);
    p.loose = Make<SimObj>(kTypeSimObj, "Loose");
    p.loose->drawing.SetRect(120, 10, 159, 39);
    // The variable has to exist before the next statement looks it up by name. The element goes 40
    // below the item's top edge and so clears the 30 pixel high image.
    p.loose->dynamicVariables.AddLocalFloat("X")->SetFloat(1);
    p.looseElement = AddElement(p.loose, p.loose->FindVariable("X"), 0, 40, 0);

    p.tank = Make<SimObj>(kTypeCustom, "Tank");
    p.plant->AddMember(p.tank);
    p.tank->drawing.SetRect(20, 20, 59, 49);
    p.tank->drawing.SetPicture(MaterialId::FromId(1));
    p.tank->dynamicVariables.AddLocalFloat("Level")->SetFloat(3);
    p.tank->dynamicVariables.AddLocalString("Name")->SetString("T101");
    p.tank->dynamicVariables.AddQueueFloat("History");
    p.tank->dynamicVariables.AddResource("Photo")->SetResource(MaterialId::FromId(2));
    // Lays the twelve kinds out in three rows of four, 70 apart across and 30 down. Kind 6 lands
    // in column 2 of row 1, at x = 50 + 2 * 70 = 190 and y = 30. Elements are 60 x 20, so no two
    // overlap until a test moves them. The index in tankElements equals the display kind.
    for (int kind = 0; kind <= 11; ++kind) {
        // Kinds 6, 7 and 8 are bound to the string, the resource and the queue, and the remaining
        // nine to the float Level. The click tests use this: element 0 changes Level and element 6
        // is the text.
        const char* value = kind == 6 ? "Name" : kind == 7 ? "Photo" : kind == 8 ? "History" : "Level";
        p.tankElements.push_back(AddElement(p.tank, p.tank->FindVariable(value), 50 + (kind % 4) * 70,
                                            (kind / 4) * 30, kind));
    }

    p.pumps = Make<ProcessArea>(kTypeProcessArea, "Pumps");
    p.plant->AddMember(p.pumps);
    p.pumps->drawing.SetRect(20, 200, 59, 229);
    // With this style the members of Pumps appear in the picture of the area around it, so showing
    // Plant also lists the pump and its button without opening Pumps.
    p.pumps->drawing.style = SOBDrawingData::kStyleInline;
    p.pump = Make<SimObj>(kTypeCustom, "Pump");
    p.pumps->AddMember(p.pump);
    p.pump->drawing.SetRect(100, 200, 139, 229);
    p.pump->dynamicVariables.AddLocalShort("Running")->SetShort(0);
    p.button = AddElement(p.pump, p.pump->FindVariable("Running"), 50, 0, 4);

    System().globalDynamic.AddLocalFloat("Global")->SetFloat(5);
    // Built by hand because AddElement needs an owning item and this element has none. It appears
    // at the top level, and the view addresses it with owner id 0.
    p.rootElement = System().rootDrawing.AddElement();
    p.rootElement->BindVariable(System().globalDynamic.Find("Global"), System().rootDrawing.left + 300,
                                System().rootDrawing.top + 300);
    p.rootElement->width = 50;
    p.rootElement->height = 20;
    return p;
}

// Gives null when there is no main frame or when its picture is of another class, so the first
// test can report a wrong start-up with an assertion.
wxPictureView* MainView()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    return frame ? dynamic_cast<wxPictureView*>(frame->pictureView) : nullptr;
}

// A picture of its own, without an owner window: the list logic alone.
std::unique_ptr<PictureBase_2D> LonePicture(bool inView = false)
{
    // With neither a window nor a parent picture the fakes create no wx windows, yet all the lists
    // are built. The flag inView makes the picture follow the rules of the main picture view,
    // which differ for some notifications.
    return std::make_unique<PictureBase_2D>(nullptr, nullptr, inView);
}

// The element owns its window, and the pointer returned here dies with the copy. After anything
// that rebuilds the picture, look the copy up again with Shown before asking for its window.
FakeElementWindow* WindowOf(const NODrawingData* e)
{
    return static_cast<FakeElementWindow*>(e->window.get());
}

// A picture shows copies of the items' elements and each copy remembers its source. This finds the
// first copy of a source, or null when the picture does not show it. Tests keep the source and
// search again after each rebuild, since the old copies are destroyed.
NODrawingData* Shown(const PictureBase_2D& picture, const NODrawingData* source)
{
    for (NODrawingData* e : picture.Elements())
        if (e->source == source)
            return e;
    return nullptr;
}

// Common ground of nearly all tests: a new plant and the same options each time. The program, its
// main frame and the hub live on from test to test, so what a test leaves changed there would
// reach the next one if it were not put back here.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it makes the pictures drop the previous test's items and deletes
        // them; the options below are then set for the new plant.
        plant = BuildPlant();
        g_UserOptions.gridActive = 0;
        g_UserOptions.gridVisible = 1;
        g_UserOptions.gridWidth = g_UserOptions.gridHeight = 10;
        // Flag 0x10 has to be on for hot keys to act, and 0x400 makes pictures independent of the
        // selection. Several tests change them, so both get a known value here.
        g_UserOptions.SetFlag(0x10, true);
        g_UserOptions.SetFlag(0x400, false);
        g_UserOptions.hotKeysOnlyRunning = 0;
        g_handlers->action = nullptr;
        g_handlers->runs = 0;
        g_handlers->posted.clear();
        GetSimulationExecutive().tables.areaHotKeys.keys.clear();
    }
    void TearDown() override
    {
        // Floating windows go first, so that their pictures take part neither in the change of
        // selection nor in the refresh that follows. Settle comes last to let the resulting window
        // work finish inside this test.
        g_CentralCommand.CloseFloatingWindows();
        g_CentralCommand.SetSelectedObject(nullptr, false);
        g_CentralCommand.Broadcast(kNotifyFullRefresh);
        Settle();
    }

    Plant plant;
};

// --- The plant in the main frame --------------------------------------------

TEST_F(PictureTest, MainFrameShowsThePlantInItsLayout)
{
    wxPictureView* view = MainView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), "panel");
    EXPECT_TRUE(view->HasFlag(wxCLIP_CHILDREN));
    EXPECT_TRUE(view->HasFlag(wxFULL_REPAINT_ON_RESIZE));
    wxMainFrame* frame = GetMainFrameOrNull();
    // In the editor the view sits in a container and fills it; in the run-time layout the frame
    // itself is the parent. The rest of the test holds for both layouts.
    if (EditorLayout()) {
        ASSERT_NE(frame->pictureContainer, nullptr);
        EXPECT_EQ(view->GetParent(), frame->pictureContainer);
        EXPECT_EQ(view->GetSize(), frame->pictureContainer->GetClientSize());
    } else {
        EXPECT_EQ(view->GetParent(), frame);
    }
    EXPECT_EQ(g_CentralCommand.savedPicture, view->GetPicture());
    EXPECT_EQ(g_CentralCommand.pictures.count(view->GetPicture()), 1u);

    // The top level: two areas and the loose item, its element and the element of no owner.
    g_CentralCommand.Broadcast(kNotifyFullRefresh);
    PictureBase_2D& picture = view->Picture();
    ASSERT_EQ(picture.TopLevel().size(), 3u);
    EXPECT_EQ(picture.ObjectDrawings().size(), 3u);
    ASSERT_NE(Shown(picture, plant.looseElement), nullptr);
    NODrawingData* root = Shown(picture, plant.rootElement);
    ASSERT_NE(root, nullptr);
    // A real parent here shows that the main view creates wx windows for its elements, unlike the
    // lone pictures of the later tests.
    EXPECT_EQ(WindowOf(root)->Window()->GetParent(), view);

    // The plant area: the tank with every display kind, and the inline pumps area's members.
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    Settle();
    EXPECT_EQ(picture.DisplayedAreaId(), plant.plant->id);
    EXPECT_EQ(picture.ObjectDrawings().size(), 3u); // tank, pumps (hidden image), pump
    for (NODrawingData* source : plant.tankElements) {
        NODrawingData* e = Shown(picture, source);
        ASSERT_NE(e, nullptr) << source->displayKind;
        FakeElementWindow* window = WindowOf(e);
        ASSERT_TRUE(window->IsShown());
        // Both corners belong to the element.
        ElementWindow::Rect r = window->GetRect();
        // An element's position counts from its owner's corner, and 20 is the tank's left edge.
        EXPECT_EQ(r.x, 20 + source->x);
        // An element of width 60 covers columns 0 to 60, so its window is 61 wide. The resize test
        // meets the same difference from the other side.
        EXPECT_EQ(r.width, e->width + 1);
        EXPECT_EQ(window->Window()->GetParent(), view);
        // The resource element takes its image's size.
        EXPECT_EQ(e->width, source->displayKind == 7 ? 8 : source->width);
    }
    ASSERT_NE(Shown(picture, plant.button), nullptr);
    EXPECT_EQ(picture.Background(), plant.plant->drawing.GetPicture());

    Settle();
    wxRect rect = frame->GetScreenRect();
    // Copies the frame from the screen as it really appears, child windows included, and saves it
    // as picture_editor.png or picture_runtime.png. The frame has to be visible and uncovered for
    // the image to be useful.
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // A bitmap has to be released from the memory context before it is used elsewhere; saving it
    // while still selected is not dependable on all platforms.
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(std::string(TARVIK_SHOT_FOLDER) + "/picture_" + (EditorLayout() ? "editor" : "runtime") +
                                  ".png",
                              wxBITMAP_TYPE_PNG));
}

// --- Stacking ----------------------------------------------------------------------

TEST_F(PictureTest, ZOrderRenumbersAndStacks)
{
    struct Case {
        std::vector<int32_t> elements; // order numbers of the tank's first elements, in list order
        int32_t drawing;               // order number of the tank's drawing
        std::vector<int32_t> expected; // order numbers after ApplyZOrder, in the elements' order
    };
    // A number is kept unless it is negative or already taken by an earlier element. In {0, 7, 7}
    // the second 7 moves on to 8; in {-1, -1, 2} the highest kept number is 2, so the new ones
    // become 3 and 4. The pump's image also has 3, yet in the first case an element keeps 3:
    // images and elements are numbered apart.
    const Case cases[] = {
        {{3, 3, 3}, 1, {3, 4, 5}},    // a run of equal numbers
        {{-1, -1, 2}, 1, {3, 4, 2}},  // new ones follow the kept ones
        {{5, 2, 3}, 1, {5, 2, 3}},    // nothing to renumber
        {{0, 7, 7}, 1, {0, 7, 8}},    // 0 stays lowest
    };
    for (const Case& c : cases) {
        // A new plant for each case, because showing the area writes the new numbers back into the
        // items and because elements are removed below.
        plant = BuildPlant();
        // Only the first three elements of the tank stay.
        while (plant.tank->drawing.elements.size() > 3)
            plant.tank->drawing.elements.pop_back();
        std::vector<NODrawingData*> sources;
        for (auto& e : plant.tank->drawing.elements)
            sources.push_back(e.get());
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i]->orderNumber = c.elements[i];
        plant.tank->drawing.orderNumber = c.drawing;
        // Fixed, distinct numbers for the other things in the picture, so that the expected values
        // depend on the case alone.
        plant.pumps->drawing.orderNumber = 2;
        plant.pump->drawing.orderNumber = 3;
        plant.button->orderNumber = 1;
        auto picture = LonePicture();
        picture->ShowArea(plant.plant);
        // Checks the sources and not the copies: the renumbering has to reach the items
        // themselves, or the next build would start from the old numbers.
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(sources[i]->orderNumber, c.expected[i]) << "case " << &c - cases << " element " << i;
        // Images below elements, higher numbers on top: the raise order follows.
        std::vector<PictureBase_2D::OrderRow> rows = picture->OrderRows();
        // Compares neighbours within one zone. Kind 2 is an image and kind 1 an element, so a 1
        // followed by a 2 would put an image above an element. Among rows of one kind the numbers
        // must rise strictly, which also rules out duplicates.
        for (size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].zone != rows[i - 1].zone)
                continue;
            EXPECT_FALSE(rows[i - 1].kind == 1 && rows[i].kind == 2);
            if (rows[i].kind == rows[i - 1].kind) {
                EXPECT_LT(rows[i - 1].order, rows[i].order);
            }
        }
        NODrawingData* top = nullptr;
        for (NODrawingData* source : sources)
            if (!top || source->orderNumber > top->orderNumber)
                top = source;
        // The window raised last lies on top. The copy of the source with the largest number must
        // therefore hold the highest counter value among the shown elements.
        int highest = 0;
        for (NODrawingData* e : picture->Elements())
            highest = std::max(highest, WindowOf(e)->raised);
        EXPECT_EQ(WindowOf(Shown(*picture, top))->raised, highest);
    }
}

TEST_F(PictureTest, BringToFrontAndSendToBack)
{
    wxPictureView* view = MainView();
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    PictureBase_2D& picture = view->Picture();
    NODrawingData* first = plant.tankElements[0];
    picture.BringElementToFront(first); // broadcasts 10: the picture rebuilds
    // The maximum runs over images and elements together, so the element brought to the front must
    // hold the largest number of the whole picture and not just of its own kind.
    int32_t highest = 0;
    for (const auto& row : picture.OrderRows())
        highest = std::max(highest, row.order);
    EXPECT_EQ(first->orderNumber, highest);
    // Looked up after the call, because the rebuild has replaced the copy that was shown before.
    NODrawingData* shown = Shown(picture, first);
    EXPECT_EQ(picture.OrderRows().back().target, shown);

    picture.SendElementToBack(first);
    EXPECT_EQ(first->orderNumber, 0);
    const auto rows = picture.OrderRows();
    // Images come before elements in the rows, so the lowest element is the first row of kind 1
    // and not simply the first row.
    auto firstElement = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.kind == 1; });
    EXPECT_EQ(firstElement->target, Shown(picture, first));
    // Not shown here: nothing changes.
    NODrawingData stranger(nullptr);
    stranger.orderNumber = 9;
    picture.SendElementToBack(&stranger);
    EXPECT_EQ(stranger.orderNumber, 9);
}

// --- History -----------------------------------------------------------------------

TEST_F(PictureTest, HistoryGoesBackAndForward)
{
    // Uses a picture outside the main frame, so nothing but the steps below adds to its history.
    auto picture = LonePicture();
    const int32_t a = plant.plant->id, b = plant.other->id, c = plant.pumps->id;
    struct Step {
        char op; // 's' show, 'b' back, 'f' forward
        ProcessArea* area;
        int32_t displayed;
        std::vector<int32_t> history;
    };
    // Id 0 stands for the top level and opens each history. Going back and forward moves a
    // position and leaves the list alone. Before the pumps are shown, the list is {0, a, b} with
    // the position on a; the new area cuts off b and gives {0, a, c}, so a following forward step
    // has nowhere to go.
    const std::vector<Step> steps = {
        {'s', plant.plant, a, {0, a}},
        {'s', plant.plant, a, {0, a}}, // the same area again adds nothing
        {'s', plant.other, b, {0, a, b}},
        {'b', nullptr, a, {0, a, b}},
        {'b', nullptr, 0, {0, a, b}},
        {'f', nullptr, a, {0, a, b}},
        {'s', plant.pumps, c, {0, a, c}}, // after going back the forward entries go
        {'f', nullptr, c, {0, a, c}},
    };
    for (const Step& step : steps) {
        if (step.op == 's')
            picture->ShowArea(step.area);
        else if (step.op == 'b')
            picture->GoBack();
        else
            picture->GoForward();
        // The streamed pointer difference is the index of the step, so a failure names the row of
        // the table.
        EXPECT_EQ(picture->DisplayedAreaId(), step.displayed) << &step - steps.data();
        EXPECT_EQ(picture->History(), step.history) << &step - steps.data();
    }
    // A deleted area in the history is skipped.
    picture->ShowArea(plant.other);
    // The history is {0, a, c, b} at this point and the position is on b, so a plain step back
    // would land on c, the area just deleted.
    System().DeleteItem(plant.pumps);
    picture->GoBack();
    EXPECT_NE(picture->DisplayedAreaId(), c);
}

TEST_F(PictureTest, ShowingAnotherAreaEnablesHotKeys)
{
    auto picture = LonePicture();
    picture->ShowArea(plant.plant);
    g_UserOptions.SetFlag(0x10, false);
    // Showing the same area again must leave the switched-off flag alone; the change to another
    // area further down is what turns it on again.
    picture->ShowArea(plant.plant);
    EXPECT_FALSE(g_UserOptions.IsFlagSet(0x10));
    picture->ShowArea(plant.other);
    EXPECT_TRUE(g_UserOptions.IsFlagSet(0x10));
}

// --- Notifications ------------------------------------------------------------------

TEST_F(PictureTest, NotificationsAsTheTableSays)
{
    // The area that a picture following the selection is expected to take. Each case starts from
    // Other, so the displayed id tells whether the picture moved to the current area or kept its
    // own.
    System().currentArea = plant.plant;
    struct Case {
        int32_t code;
        bool fixed, independent, inView;
        ProcessArea* own;     // shown before the code
        ProcessArea* expected;
    };
    const Case cases[] = {
        {4, false, false, true, plant.other, plant.plant},   // selection: the selected area
        {5, false, true, false, plant.other, plant.other},   // independent window keeps its own area
        {5, false, true, true, plant.other, plant.plant},    // ...but not the picture view
        {10, true, false, false, plant.other, plant.other},  // a fixed picture keeps its item
        {11, false, true, true, plant.other, plant.other},   // after load: own area when independent
        {16, false, false, true, plant.other, plant.plant},
        {19, false, false, true, plant.other, plant.other},  // run state: own area whatever the option
    };
    // A picture that is given a parent picture counts as fixed. The cases use this one as the
    // parent when they need that state.
    auto parent = LonePicture();
    for (const Case& c : cases) {
        g_UserOptions.SetFlag(0x400, c.independent);
        PictureBase_2D picture(nullptr, c.fixed ? parent.get() : nullptr, c.inView);
        picture.SetItem(c.own->id);
        // Calls the picture directly instead of broadcasting, so the code reaches this one picture
        // and the main view does not react.
        picture.OnNotify({c.code, 0});
        EXPECT_EQ(picture.DisplayedAreaId(), c.expected->id) << "code " << c.code;
    }
    PictureBase_2D picture(nullptr, nullptr, true);
    picture.SetItem(plant.plant->id);
    // Makes sure there is something to lose; without it the check for an empty list after the
    // closing notification would prove nothing.
    ASSERT_FALSE(picture.Elements().empty());
    picture.OnNotify({kNotifyDocumentClosing, 0});
    EXPECT_TRUE(picture.Elements().empty());
    EXPECT_EQ(picture.DisplayedAreaId(), 0);

    // Redraw: every shown element updates; a pending item is shown instead.
    picture.SetItem(plant.plant->id);
    NODrawingData* e = Shown(picture, plant.tankElements[0]);
    const int before = WindowOf(e)->updates;
    picture.OnNotify({kNotifyLiveValues, 0});
    EXPECT_EQ(WindowOf(e)->updates, before + 1);
    // Notes the item without showing it yet; the next live value notification does that. The id
    // belongs to the tank, which is no area, so the picture has to find the area that contains it.
    picture.SetDisplayItem(plant.tank->id);
    picture.OnNotify({kNotifyLiveValues, 0});
    EXPECT_EQ(picture.DisplayedAreaId(), plant.plant->id); // the area that holds the tank
    picture.SetDisplayItem(987654);
    picture.RefreshValues();
    EXPECT_EQ(picture.DisplayedAreaId(), 0); // a missing item: the top level
}

TEST_F(PictureTest, HostileSizesAndPlacesStayWithinWhatTheDisplayTakes)
{
    // Uses the main view, so the sizes go through a real window and a real paint as well as
    // through the list logic.
    wxPictureView* view = MainView();
    struct Case {
        int32_t x, y, width, height;
    };
    // The cases go to the first four tank elements, one each. They cover the largest sizes,
    // positions at both ends of the range, a negative width with a zero height, and a width of
    // 100000, beyond the upper limit checked below.
    const Case cases[] = {
        {0, 0, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN, 10, 10}, {-50, -50, -7, 0}, {10, 10, 100000, 3},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        NODrawingData* e = plant.tankElements[i];
        e->x = cases[i].x;
        e->y = cases[i].y;
        e->width = cases[i].width;
        e->height = cases[i].height;
    }
    // The corner is as extreme as the elements: adding an x of INT32_MAX to a left of INT32_MAX -
    // 5 leaves the 32-bit range, so a plain int32_t sum would be undefined behaviour.
    plant.tank->drawing.SetRect(INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 5);
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    Settle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        NODrawingData* shown = Shown(view->Picture(), plant.tankElements[i]);
        ASSERT_NE(shown, nullptr);
        const ElementWindow::Rect r = WindowOf(shown)->GetRect();
        // Bounds for the result: at least one pixel even for width -7 or height 0, and at most
        // 32767, the largest signed 16-bit value. The position is not checked, just that the copy
        // exists and has a size in range.
        EXPECT_GE(r.width, 1);
        EXPECT_LE(r.width, 32767);
        EXPECT_GE(r.height, 1);
        EXPECT_LE(r.height, 32767);
    }
    // Painting with these values must also get through, so the view is redrawn before the test
    // ends.
    view->Refresh();
    Settle();
}

// --- Overlaps ----------------------------------------------------------------------

TEST_F(PictureTest, OverlappingWindowsUpdateAlways)
{
    auto picture = LonePicture();
    // Two elements on top of each other, one apart, and one over the tank's image.
    NODrawingData* a = plant.tankElements[0];
    NODrawingData* b = plant.tankElements[1];
    NODrawingData* c = plant.tankElements[2];
    NODrawingData* d = plant.tankElements[3];
    // Ten pixels to the right of an element 60 wide leaves a broad common strip, so both have to
    // be marked. The positions are changed before ShowArea, because the picture tests the copies
    // it makes then.
    b->x = a->x + 10;
    b->y = a->y;
    c->x = 400;
    c->y = 300;
    d->x = 0;
    d->y = 0; // on the tank's own image (20, 20, 40 x 30)
    // The remaining elements go far to the right, 70 apart, which at a width of 60 keeps them
    // clear of each other and of the four under test.
    for (size_t i = 4; i < plant.tankElements.size(); ++i) {
        plant.tankElements[i]->x = 600 + 70 * static_cast<int32_t>(i);
        plant.tankElements[i]->y = 500;
    }
    picture->ShowArea(plant.plant);
    // Reads the flag from the copy, which is where the picture records an overlap it found.
    auto always = [&](NODrawingData* source) {
        return (Shown(*picture, source)->FlagsA() & NODrawingData::kAlwaysUpdate) != 0;
    };
    EXPECT_TRUE(always(a));
    EXPECT_TRUE(always(b));
    EXPECT_FALSE(always(c));
    EXPECT_TRUE(always(d));
    SOBDrawingData* tank = picture->FindObjectDrawing(plant.tank);
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->flags & SOBDrawingData::kFlagOverlaps);
}

// --- Change zones --------------------------------------------------------------------

TEST_F(PictureTest, ZonesFollowTheRegistry)
{
    auto picture = LonePicture();
    // The entry holds the zone's number, its left and top corner and the item shown in it. Zone 1
    // starts with the tank at (300, 200) and zone 2 starts empty.
    System().changeZones[1] = {1, 300, 200, plant.tank};
    System().changeZones[2] = {2, 500, 200, nullptr};
    // Showing an area also takes over the registered zones, so no separate call is needed here.
    // Other has no elements of its own, which leaves the base display nearly empty.
    picture->ShowArea(plant.other);
    EXPECT_EQ(picture->ZoneNumbers(), (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(picture->ZoneObject(1), plant.tank);
    EXPECT_EQ(picture->ZoneContent(1)->left, 300);
    EXPECT_TRUE(picture->ZoneContent(1)->flags & SOBDrawingData::kFlagMarked);
    EXPECT_EQ(picture->ZoneObject(2), nullptr);
    // The zone's elements are listed with its number, and above the base display.
    NODrawingData* inZone = Shown(*picture, plant.tankElements[0]);
    ASSERT_NE(inZone, nullptr);
    EXPECT_EQ(inZone->zone, 1);
    // Inside a zone the zone's corner replaces the item's own, so 300 is the base here and not the
    // tank's left of 20.
    EXPECT_EQ(WindowOf(inZone)->GetRect().x, 300 + plant.tankElements[0]->x);
    EXPECT_EQ(picture->OrderRows().back().zone, 1);

    // Setting again shows a fresh copy; another item first empties the zone.
    picture->ZoneContent(1)->value120 = 777;
    // The value 777 written to the copy acts as a marker: if the old copy were kept, it would
    // still be there afterwards. The last argument is false, so no element is activated by the
    // fill.
    picture->SetChangeZone(1, plant.tank, false);
    EXPECT_NE(picture->ZoneContent(1)->value120, 777);
    picture->SetChangeZone(1, plant.loose, false);
    EXPECT_EQ(Shown(*picture, plant.tankElements[0]), nullptr);
    ASSERT_NE(Shown(*picture, plant.looseElement), nullptr);
    EXPECT_EQ(Shown(*picture, plant.looseElement)->zone, 1);

    // Zones the registry does not list, or that are not synchronised yet, are ignored.
    picture->SetChangeZone(7, plant.tank, false);
    EXPECT_EQ(picture->ZoneContent(7), nullptr);
    System().changeZones[3] = {3, 0, 0, nullptr};
    // Zone 3 is in the registry by now, but the picture has not taken it over yet, so the call
    // must leave no content behind.
    picture->SetChangeZone(3, plant.tank, false);
    EXPECT_EQ(picture->ZoneContent(3), nullptr);

    // The registry drops zone 2 and clears the item of zone 1.
    System().changeZones.erase(2);
    System().changeZones[1].item = nullptr;
    // Takes over all three changes at once: zone 2 goes, zone 1 loses its item, and zone 3,
    // refused a moment ago, becomes known.
    picture->SyncChangeZones();
    EXPECT_EQ(picture->ZoneNumbers(), (std::vector<int32_t>{1, 3}));
    picture->ClearChangeZone(-1);
    EXPECT_EQ(picture->ZoneContent(1), nullptr);
    EXPECT_EQ(Shown(*picture, plant.looseElement), nullptr);

    // A fixed picture ignores every zone operation; a deleted item leaves its zone.
    PictureBase_2D fixed(nullptr, picture.get(), false);
    fixed.SyncChangeZones();
    EXPECT_TRUE(fixed.ZoneNumbers().empty());
    System().changeZones[1].item = plant.tank;
    // The registry refers to the item by pointer, so deleting the tank has to empty that entry;
    // otherwise the next picture to read the zones would follow a dangling pointer.
    System().DeleteItem(plant.tank);
    EXPECT_EQ(System().changeZones[1].item, nullptr);
}

TEST_F(PictureTest, AnElementThatFillsItsOwnZoneActivatesOnce)
{
    auto picture = LonePicture();
    // The zone starts empty, so the tank can get there solely through the call below or through
    // the element itself.
    System().changeZones[1] = {1, 300, 200, nullptr};
    picture->ShowArea(plant.other);
    NODrawingData* source = plant.tankElements[0];
    // The two flags could feed each other: filling the zone activates the element, and the
    // activated element puts its owner, the tank, into zone 1 again. Without a guard that fill
    // would activate it once more, and so on without end.
    source->SetFlagsA(NODrawingData::kActShowOwnerInZone | NODrawingData::kActActivateInZone);
    source->targetZone = 1;
    // Gives the activation a handler to run, so each activation shows up in the run count.
    source->handlers.FindOrCreate(5);
    picture->SetChangeZone(1, plant.tank, true);
    // Activated once on the way in; its own fill of the zone activates nothing.
    EXPECT_EQ(g_handlers->runs, 1);
    EXPECT_EQ(picture->ZoneObject(1), plant.tank);
    ASSERT_NE(Shown(*picture, source), nullptr);
}

TEST_F(PictureTest, DeletingAShownItemDropsItsCopies)
{
    auto picture = LonePicture();
    System().changeZones[1] = {1, 300, 200, plant.loose};
    picture->ShowArea(plant.plant);
    // The zone's item and the inline area's pump are both on display before the deletion, so the
    // checks after it really test that something was removed.
    ASSERT_NE(picture->ZoneContent(1), nullptr);
    ASSERT_NE(picture->FindObjectDrawing(plant.pump), nullptr);
    // The inline area goes with its pump: nothing of them may stay behind.
    System().DeleteItem(plant.pumps);
    // The deletion empties the whole picture, the zone included, instead of picking out single
    // copies. It stays empty until an area is shown again.
    EXPECT_TRUE(picture->Elements().empty());
    EXPECT_EQ(picture->ZoneContent(1), nullptr);
    picture->ShowArea(plant.plant);
    EXPECT_NE(picture->FindObjectDrawing(plant.tank), nullptr);
    // The loose item comes back because the registry still names it for zone 1; just the picture's
    // copy had been dropped.
    EXPECT_EQ(picture->ZoneObject(1), plant.loose);
    // An item the picture does not show leaves it alone.
    picture->ShowArea(plant.other);
    const size_t shown = picture->Elements().size();
    System().DeleteItem(plant.tank);
    EXPECT_EQ(picture->Elements().size(), shown);
}

// --- Element actions ---------------------------------------------------------------

TEST_F(PictureTest, ClickActions)
{
    // The picture acts on what it copied from the items when it was built.
    auto picture = LonePicture(true);
    NODrawingData* level = plant.tankElements[0];
    const int32_t tank = plant.tank->id;

    // Flags and values are set on the item's element before ShowArea. Setting them afterwards
    // would change the source, while the picture went on acting on its older copy.
    level->SetFlagsA(NODrawingData::kActSetClickValue);
    level->clickValue = 7.5f;
    picture->ShowArea(plant.plant);
    // The element is named by its owner's id and its own id rather than by pointer, so the request
    // stays meaningful even if the copies have been replaced in the meantime.
    picture->ActivateElement(tank, level->id);
    EXPECT_FLOAT_EQ(plant.tank->FindVariable("Level")->GetFloat(), 7.5f);

    // Show target area wins over forward.
    level->SetFlagsA(NODrawingData::kActShowTargetArea | NODrawingData::kActGoForward);
    level->targetAreaId = plant.other->id;
    picture->ShowArea(plant.plant);
    picture->ActivateElement(tank, level->id);
    EXPECT_EQ(picture->DisplayedAreaId(), plant.other->id);

    // Text elements start editing in the picture view; numbers only with bit 4.
    picture->ShowArea(plant.plant);
    NODrawingData* text = Shown(*picture, plant.tankElements[6]);
    picture->ActivateElement(tank, text->id);
    // A single call on the text element begins editing although no edit flag was set for it; the
    // number further down gets its flag first.
    EXPECT_EQ(WindowOf(text)->edits, 1);
    level->SetFlagsA(NODrawingData::kActEditValue);
    picture->ShowArea(plant.plant);
    picture->ActivateElement(tank, level->id);
    // Searched again, since ShowArea has built new copies and a new window whose count starts at
    // 0.
    EXPECT_EQ(WindowOf(Shown(*picture, level))->edits, 1);

    // Mail goes to the element's recipient with its subject, through the
    // platform's mail hand-off (its test file in place of the mail program).
    const std::string mailFile = (std::filesystem::current_path() / "mail.txt").string();
    SetMailTestFile(mailFile);
    level->SetFlagsA(0);
    // The bit for mail is kept in the format's state word and not among the flags set by
    // SetFlagsA, which are cleared just before so that no other action runs.
    level->format.state |= NODrawingData::kActSendMail;
    level->mailAddress = "operator@example.org";
    // A carriage return and line feed end a header line in a mail message. Passed on unchanged,
    // the rest of this subject would start a header of its own, so the check below looks for
    // "Bcc:" at the start of a line.
    level->mailSubject = "Level alarm\r\nBcc: intruder@example.org";
    picture->ShowArea(plant.plant);
    picture->ActivateElement(tank, level->id);
    SetMailTestFile("");
    std::ifstream mail(mailFile);
    std::stringstream sent;
    sent << mail.rdbuf();
    EXPECT_NE(sent.str().find("operator@example.org"), std::string::npos);
    EXPECT_NE(sent.str().find("Level alarm"), std::string::npos);
    EXPECT_EQ(sent.str().find("\nBcc:"), std::string::npos); // the subject cannot add a header

    // Nothing for an element that is not shown.
    picture->ActivateElement(tank, 99999);
    // First an unknown element of a known item, then an unknown item with a known element id; both
    // have to return quietly. The last check covers an element that is shown but has no handler
    // for a double click.
    picture->ActivateElement(plant.pump->id + 1000, level->id);
    EXPECT_FALSE(picture->RunDoubleClickProcedure(tank, level->id));
}

TEST_F(PictureTest, AHandlerThatRebuildsThePictureLeavesNothingDangling)
{
    wxPictureView* view = MainView();
    NODrawingData* source = plant.tankElements[0];
    source->handlers.FindOrCreate(5);
    source->handlers.FindOrCreate(10);
    // Both actions come into play together with the handler, so the picture still needs the
    // element's settings after the handler has destroyed the copy that was clicked.
    source->SetFlagsA(NODrawingData::kActShowTargetArea | NODrawingData::kActClearOwnZone);
    source->targetAreaId = plant.other->id;
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    PictureBase_2D& picture = view->Picture();
    // The handler rebuilds every picture: the clicked element's copy is destroyed.
    g_handlers->action = [] { g_CentralCommand.Broadcast(kNotifyPictureContent); };
    // Sends the click the way an element window would, as an event carrying the item's id and the
    // element's id. This tests the view's event path and not just the picture's own method.
    GenericEvent activate(2);
    activate.value = plant.tank->id;
    activate.secondValue = source->id;
    EXPECT_TRUE(view->GetEventHandler()->ProcessEvent(activate));
    EXPECT_EQ(g_handlers->runs, 1);
    // Arriving at Other proves that the target area was still known after the rebuild inside the
    // handler.
    EXPECT_EQ(picture.DisplayedAreaId(), plant.other->id);

    view->StartMoveElement(wxPoint(1, 1), plant.tank->id, source->id); // not shown now: nothing
    EXPECT_EQ(view->GetDragMode(), wxPictureView::kDragNone);
    // Going through Other makes selecting Plant a change again, whatever the hub held before, so
    // the view builds the tank's elements anew for the double click.
    g_CentralCommand.SetSelectedObject(plant.other, true);
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    source->SetFlagsA(0);
    EXPECT_TRUE(view->RunDoubleClickProcedure(plant.tank->id, source->id));
    EXPECT_EQ(g_handlers->runs, 2);
}

TEST_F(PictureTest, SelectAndRemoveFromTheView)
{
    wxPictureView* view = MainView();
    // The tank is no area, so the selection becomes the tank while the view shows the area that
    // contains it.
    view->SelectObject(plant.tank->id);
    EXPECT_EQ(g_CentralCommand.selectedObject, plant.tank);
    EXPECT_EQ(view->Picture().DisplayedAreaId(), plant.plant->id);
    view->SelectObject(987654); // no such item: the selection stays
    EXPECT_EQ(g_CentralCommand.selectedObject, plant.tank);

    NODrawingData* doomed = plant.tankElements[3];
    // The id is copied now because removing the element destroys it, and the loop below still has
    // to look for it.
    const int32_t doomedId = doomed->id;
    ASSERT_NE(Shown(view->Picture(), doomed), nullptr);
    view->RemoveElement(plant.tank->id, doomedId);
    EXPECT_EQ(plant.tank->drawing.FindElementById(doomedId), nullptr);
    // Compares owner and id instead of using Shown with the old pointer, which no longer refers to
    // a living element.
    for (NODrawingData* e : view->Picture().Elements())
        EXPECT_FALSE(e->owner == plant.tank && e->id == doomedId);
    // An element of no owner comes from the run-time's own drawing.
    const int32_t rootId = plant.rootElement->id;
    view->RemoveElement(0, rootId);
    EXPECT_EQ(System().rootDrawing.FindElementById(rootId), nullptr);
}

// --- Keys -------------------------------------------------------------------------

wxKeyEvent KeyDown(int key, bool control = false)
{
    // Builds a key event by hand for RouteKey, without focus or the system's event queue. Letters
    // use their capital as key code, as key-down events do, so Ctrl+L is given as 'L' with control
    // set.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(control);
    return event;
}

TEST_F(PictureTest, HotKeysThroughTheHub)
{
    wxPictureView* view = MainView();
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    // The hub passes keys to its current picture, so the main view's picture has to be made
    // current before a key can reach the hot keys below.
    g_CentralCommand.SetCurrentPicture(view->GetPicture());
    PictureBase_2D& picture = view->Picture();

    // The table entries use Windows virtual key codes such as 0x70, whereas the events further
    // down carry wx codes such as WXK_F1. A match therefore also shows that the one is translated
    // into the other.
    HotKey areaKey;
    areaKey.SetArea(plant.other);
    areaKey.keyCode = 0x70; // F1
    GetSimulationExecutive().tables.areaHotKeys.keys.push_back(areaKey);
    NODrawingData* level = plant.tankElements[0];
    // A key stored on the element itself, not in the table. Pressing it activates the element,
    // which writes 42 into Level, so the variable shows whether the key arrived.
    level->hotKeyCode = 'L';
    level->hotKeyModifiers = 1;
    level->SetFlagsA(NODrawingData::kActSetClickValue);
    level->clickValue = 42;
    HotKey itemKey;
    itemKey.SetItem(plant.pump);
    itemKey.keyCode = 0x71; // F2
    GetSimulationExecutive().tables.areaHotKeys.keys.push_back(itemKey);
    g_CentralCommand.Broadcast(kNotifyPictureContent);
    // The rebuild has collected keys from two places: the area key and the item key from the
    // table, and the element's own key.
    ASSERT_EQ(picture.HotKeys().size(), 3u);

    // Typed on the keyboard: the program's key filter hands it to the hub.
    view->SetFocus();
    Settle();
    wxUIActionSimulator().Char('l', wxMOD_CONTROL);
    Settle();
    EXPECT_FLOAT_EQ(plant.tank->FindVariable("Level")->GetFloat(), 42);
    // Put back to 3, so that the next check for 42 can pass only if the routed key event sets the
    // value again.
    plant.tank->FindVariable("Level")->SetFloat(3);
    wxKeyEvent element = KeyDown('L', true);
    EXPECT_TRUE(g_CentralCommand.RouteKey(element));
    EXPECT_FLOAT_EQ(plant.tank->FindVariable("Level")->GetFloat(), 42);
    wxKeyEvent plain = KeyDown('L');
    EXPECT_FALSE(g_CentralCommand.RouteKey(plain)); // Ctrl is part of the key

    // An item's procedure runs; its failure is reported and the key passed on.
    g_handlers->failEvaluation = true;
    // F2 belongs to the pump. The evaluation throws, the picture catches that and posts the text,
    // and the key counts as not handled. The three checks that follow look at each of these
    // effects.
    wxKeyEvent f2 = KeyDown(WXK_F2);
    EXPECT_FALSE(g_CentralCommand.RouteKey(f2));
    g_handlers->failEvaluation = false;
    EXPECT_EQ(g_handlers->evaluated, plant.pump->id);
    ASSERT_FALSE(g_handlers->posted.empty());
    EXPECT_EQ(g_handlers->posted.back(), "key procedure failed");

    // Disabled hot keys pass every key on, Escape too in the main view.
    g_UserOptions.SetFlag(0x10, false);
    wxKeyEvent f1 = KeyDown(WXK_F1);
    EXPECT_FALSE(g_CentralCommand.RouteKey(f1));
    wxKeyEvent escape = KeyDown(WXK_ESCAPE);
    EXPECT_FALSE(g_CentralCommand.RouteKey(escape));
    g_UserOptions.SetFlag(0x10, true);
    // Hot keys are enabled again, but now limited to a running simulation. This test never starts
    // one, so the same F1 event is refused until the option is cleared.
    g_UserOptions.hotKeysOnlyRunning = 1;
    EXPECT_FALSE(g_CentralCommand.RouteKey(f1));
    g_UserOptions.hotKeysOnlyRunning = 0;
    EXPECT_TRUE(g_CentralCommand.RouteKey(f1));
    EXPECT_EQ(picture.DisplayedAreaId(), plant.other->id);
    level->hotKeyCode = 0;
}

// --- Painting ----------------------------------------------------------------------

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    // Converts the whole bitmap for each pixel asked for, which is affordable for the tiny bitmaps
    // here. The memory context that drew the bitmap has to be gone by then, which is why the paint
    // calls sit in blocks of their own.
    wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(PictureTest, PaintFillsTheBackgroundAndDrawsTheGrid)
{
    PictureBase_2D picture(nullptr, nullptr, false);
    // The picture has no window to take a size from, so it is set by hand to match the 60 x 40
    // target bitmap.
    picture.Resize(60, 40);
    g_UserOptions.screenColorRed = 250;
    g_UserOptions.screenColorGreen = 240;
    g_UserOptions.screenColorBlue = 230;
    g_UserOptions.gridColorRed = 0;
    g_UserOptions.gridColorGreen = 0;
    g_UserOptions.gridColorBlue = 255;
    struct Case {
        int16_t active, visible;
        int32_t step;
        std::vector<int> lines; // x positions of the vertical lines
    };
    // Lines fall on multiples of the step inside the width: 10 to 50 for a step of 10 and 60
    // pixels. Lines appear just when the grid is both active and visible. For steps below 1 the
    // list stays empty and the loop expects grid colour at each position.
    const Case cases[] = {
        {1, 1, 10, {10, 20, 30, 40, 50}},
        {1, 0, 10, {}}, // snapping still applies, no lines drawn
        {0, 1, 10, {}},
        {1, 1, 0, {}},  // a step of 0 counts as 1: every pixel is grid
        {1, 1, -5, {}},
    };
    const wxColour grid(0, 0, 255), back(250, 240, 230);
    for (const Case& c : cases) {
        g_UserOptions.gridActive = c.active;
        g_UserOptions.gridVisible = c.visible;
        g_UserOptions.gridWidth = g_UserOptions.gridHeight = c.step;
        wxBitmap target(60, 40);
        {
            wxMemoryDC dc(target);
            picture.Paint(dc);
        }
        // Row 5 lies between the horizontal lines at a step of 10, so it crosses the vertical ones
        // alone. Column 0 is left out of the check.
        for (int x = 1; x < 60; ++x) {
            const bool line = c.step < 1 || std::find(c.lines.begin(), c.lines.end(), x) != c.lines.end();
            EXPECT_EQ(PixelAt(target, x, 5), line ? grid : back) << "step " << c.step << " x " << x;
        }
    }
    // A local colour of the shown area wins.
    g_UserOptions.gridActive = 0;
    // The flag says that the area has a colour of its own; the screen colour from the options is
    // then not used for this area.
    plant.other->drawing.flags |= SOBDrawingData::kFlagLocalColour;
    plant.other->drawing.SetColour(10, 100, 50);
    picture.ShowArea(plant.other);
    wxBitmap target(60, 40);
    {
        wxMemoryDC dc(target);
        picture.Paint(dc);
    }
    EXPECT_EQ(PixelAt(target, 30, 20), wxColour(10, 100, 50));

    // The area's image lies over the colour at the top-left corner, unmasked.
    plant.other->drawing.SetPicture(MaterialId::FromId(1));
    picture.ShowArea(plant.other);
    {
        wxMemoryDC dc(target);
        picture.Paint(dc);
    }
    EXPECT_EQ(PixelAt(target, 0, 0), wxColour(255, 0, 255));
    EXPECT_EQ(PixelAt(target, 5, 3), wxColour(0, 200, 0));
    // The image is 8 pixels wide, so column 9 is just outside it and must show the area's colour:
    // the image is neither stretched nor repeated.
    EXPECT_EQ(PixelAt(target, 9, 3), wxColour(10, 100, 50));
}

// The frame is two pixels thick, so in a 20 x 10 bitmap the outer ring is row 0, row 9, column 0
// and column 19, and the inner ring lies one pixel inside. Pressing exchanges the light and dark
// sides: the outer top goes from 230 to 140 and the outer bottom from 100 to 255. The samples keep
// away from the corners, where two sides meet.
TEST(Bevel, FourGreysRaisedAndPressed)
{
    for (bool pressed : {false, true}) {
        wxBitmap bitmap(20, 10);
        {
            wxMemoryDC dc(bitmap);
            // Black is none of the four greys, so a pixel of the interior that is still black was
            // not touched by the frame.
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            DrawBevelFrame(dc, 0, 0, 20, 10, pressed);
        }
        const wxColour white(255, 255, 255), light(230, 230, 230), mid(140, 140, 140), dark(100, 100, 100);
        EXPECT_EQ(PixelAt(bitmap, 5, 0), pressed ? mid : light);   // outer top
        EXPECT_EQ(PixelAt(bitmap, 5, 1), pressed ? dark : white);  // inner top
        EXPECT_EQ(PixelAt(bitmap, 5, 9), pressed ? white : dark);  // outer bottom
        EXPECT_EQ(PixelAt(bitmap, 5, 8), pressed ? light : mid);   // inner bottom
        EXPECT_EQ(PixelAt(bitmap, 0, 5), pressed ? mid : light);   // outer left
        EXPECT_EQ(PixelAt(bitmap, 19, 5), pressed ? white : dark); // outer right
        EXPECT_EQ(PixelAt(bitmap, 18, 5), pressed ? light : mid);  // inner right
        EXPECT_EQ(PixelAt(bitmap, 5, 5), *wxBLACK);                // inside untouched
    }
}

// --- Mouse editing in the editor layout -----------------------------------------

void DragWithMouse(wxWindow* from, wxPoint start, wxPoint end)
{
    // Plays a drag with the real pointer, in the coordinates of the given window. Settle after
    // each step lets the program handle it before the next one, so press, movement and release are
    // not merged.
    wxUIActionSimulator mouse;
    mouse.MouseMove(from->ClientToScreen(start));
    Settle();
    mouse.MouseDown();
    Settle();
    // Half of the sum is the midpoint: from (25, 25) to (128, 142) the pointer stops at (76, 83).
    // The stop makes sure that the view sees movement before it reaches the end.
    wxPoint step = (start + end);
    mouse.MouseMove(from->ClientToScreen(wxPoint(step.x / 2, step.y / 2)));
    Settle();
    mouse.MouseMove(from->ClientToScreen(end));
    Settle();
    mouse.MouseUp();
    Settle();
}

TEST_F(PictureTest, DraggingAnImageMovesTheItemSnappedToTheGrid)
{
    if (!EditorLayout())
        GTEST_SKIP() << "moving items is an editor's operation";
    wxPictureView* view = MainView();
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    Settle();
    struct Case {
        int16_t grid;
        wxPoint drop;
        wxPoint expected;
    };
    // Snapping goes down to the next multiple of the step and does not round: with a step of 10,
    // 137 becomes 130 and not 140. With the grid off, the dropped point is kept exactly.
    const Case cases[] = {{1, {123, 137}, {120, 130}}, {0, {123, 137}, {123, 137}}};
    for (const Case& c : cases) {
        g_UserOptions.gridActive = c.grid;
        // The previous case has moved the tank, so it goes back to its start and the pictures are
        // rebuilt; otherwise the press at (25, 25) would miss the image.
        plant.tank->drawing.SetRect(20, 20, 59, 49);
        g_CentralCommand.Broadcast(kNotifyPictureContent);
        Settle();
        // Press 5, 5 inside the tank's image and drop the image's corner at the case's point.
        DragWithMouse(view, wxPoint(25, 25), c.drop + wxPoint(5, 5));
        EXPECT_EQ(view->GetDragMode(), wxPictureView::kDragNone);
        EXPECT_EQ(wxPoint(plant.tank->drawing.left, plant.tank->drawing.top), c.expected) << "grid " << c.grid;
        // Every build sizes the item's own drawing to its image again.
        EXPECT_EQ(plant.tank->drawing.right - plant.tank->drawing.left, 40);
        // A capture that outlived the drag would keep sending all mouse input to the view.
        EXPECT_FALSE(view->HasCapture());
    }
}

TEST_F(PictureTest, MovingAndResizingElements)
{
    wxPictureView* view = MainView();
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    Settle();
    g_UserOptions.gridActive = 1;
    NODrawingData* level = plant.tankElements[0];
    const int32_t tank = plant.tank->id;
    ASSERT_NE(Shown(view->Picture(), level), nullptr);
    wxUIActionSimulator mouse;

    // Move: grabbed at its corner, dropped at (93, 47) and snapped to (90, 40).
    const ElementWindow::Rect r = WindowOf(Shown(view->Picture(), level))->GetRect();
    mouse.MouseMove(view->ClientToScreen(wxPoint(r.x, r.y)));
    // The button really has to be down, so that the later release ends the drag. The element fake
    // has no mouse handler of its own, so the move itself is started by a direct call.
    mouse.MouseDown();
    Settle();
    view->StartMoveElement(wxPoint(r.x, r.y), tank, level->id);
    EXPECT_EQ(view->GetDragMode(), wxPictureView::kDragElement);
    EXPECT_TRUE(view->HasCapture());
    mouse.MouseMove(view->ClientToScreen(wxPoint(93, 47)));
    Settle();
    mouse.MouseUp();
    Settle();
    EXPECT_EQ(view->GetDragMode(), wxPictureView::kDragNone);
    // The element stores its position relative to the tank, so the tank's corner is added to
    // compare picture coordinates. 93 becomes 90 and 47 becomes 40 at a step of 10.
    EXPECT_EQ(level->x + plant.tank->drawing.left, 90);
    EXPECT_EQ(level->y + plant.tank->drawing.top, 40);

    // Resize: never snapped, and at least 3 x 3 left of or above the corner.
    NODrawingData* shown = Shown(view->Picture(), level);
    ASSERT_NE(shown, nullptr);
    // Read again, since the drop has rebuilt the picture and placed the element somewhere else.
    const ElementWindow::Rect placed = WindowOf(shown)->GetRect();
    mouse.MouseMove(view->ClientToScreen(wxPoint(placed.x + 10, placed.y + 10)));
    mouse.MouseDown();
    Settle();
    view->StartResizeElement(tank, level->id);
    mouse.MouseMove(view->ClientToScreen(wxPoint(placed.x + 57, placed.y + 23)));
    Settle();
    // The rectangle runs from the element's corner to the pointer. The grid is still on with a
    // step of 10, so 57 and 23 show that a resize ignores it.
    EXPECT_EQ(view->GetDragRect().GetSize(), wxSize(57, 23));
    mouse.MouseMove(view->ClientToScreen(wxPoint(placed.x - 20, placed.y - 20)));
    Settle();
    EXPECT_EQ(view->GetDragRect().GetSize(), wxSize(3, 3));
    // Back to the earlier point, so that the release stores a normal size and not the minimum just
    // tested.
    mouse.MouseMove(view->ClientToScreen(wxPoint(placed.x + 57, placed.y + 23)));
    Settle();
    mouse.MouseUp();
    Settle();
    // One less than the drag rectangle in each direction, because the window is one pixel larger
    // than the element: 57 gives 56 and 23 gives 22.
    EXPECT_EQ(level->width, 56);
    EXPECT_EQ(level->height, 22);
    g_UserOptions.gridActive = 0;
}

// --- The view's calls into the 3D editor and its menu ---------------------------

TEST_F(PictureTest, TheViewFollowsTheSelectionInThe3DEditor)
{
    wxPictureView* view = MainView();
    wxWindow* window = g_CentralCommand.OpenFloatingWindow(wxPoint(50, 50), wxSize(300, 200));
    ASSERT_NE(window, nullptr);
    // Of the five panes in a floating window, the centre is the one that follows the selection, so
    // it is compared with the main view here.
    auto* centre = static_cast<wxPictureWindow*>(g_CentralCommand.PanesOf(window)->panes[FloatingViewPanes::Centre]);

    // With independent graphics a selection reaches neither the floating windows nor
    // the main picture's area choice beyond its own; the editor gets the item and
    // the counterparts it lacks, innermost first.
    g_UserOptions.SetFlag(0x400, true);
    // Setting up the plant has already changed the selection, so earlier calls are dropped before
    // exact counts are taken.
    g_editor->selected.clear();
    g_CentralCommand.SetSelectedObject(plant.pump, true);
    EXPECT_EQ(centre->Picture().DisplayedAreaId(), 0);
    ASSERT_EQ(g_editor->created.size(), 3u);
    EXPECT_EQ(g_editor->created[0], plant.pump);
    EXPECT_EQ(g_editor->created[1], plant.pumps);
    EXPECT_EQ(g_editor->created[2], plant.plant);
    ASSERT_EQ(g_editor->selected.size(), 1u);

    g_UserOptions.SetFlag(0x400, false);
    g_CentralCommand.SetSelectedObject(plant.other, true);
    EXPECT_EQ(centre->Picture().DisplayedAreaId(), plant.other->id);
    EXPECT_EQ(view->Picture().DisplayedAreaId(), plant.other->id);
    g_CentralCommand.SetSelectedObject(nullptr, true);
    EXPECT_EQ(g_editor->selected.back(), nullptr);

    // While the editor is busy nothing is asked of it.
    g_editor->busy = true;
    // The list is not emptied again; an unchanged size is enough to show that the busy editor was
    // not asked.
    const size_t calls = g_editor->selected.size();
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    g_CentralCommand.Broadcast(kNotifyPortDisconnected);
    EXPECT_EQ(g_editor->selected.size(), calls);
    EXPECT_EQ(g_editor->reselected, 0);
    g_editor->busy = false;
    // The same notification as before, now with the editor free: it asks the editor to renew its
    // selection, exactly once.
    g_CentralCommand.Broadcast(kNotifyPortDisconnected);
    EXPECT_EQ(g_editor->reselected, 1);

    g_editor->textsChanged = true;
    // The editor reports changed texts, so the view has to follow up with a refresh of the output.
    g_CentralCommand.Broadcast(kNotifyLiveValues);
    EXPECT_EQ(g_editor->refreshed, 1);
    g_editor->textsChanged = false;

    // Code 14 enables and shows the view, and every picture rebuilds.
    view->Hide();
    view->Disable();
    // Empties the floating picture, so that its area id further down can come solely from the
    // rebuild and not from the earlier selection.
    centre->Picture().ClearAll();
    g_CentralCommand.Broadcast(kNotifyRunState3D);
    EXPECT_TRUE(view->IsShown());
    EXPECT_TRUE(view->IsEnabled());
    EXPECT_EQ(centre->Picture().DisplayedAreaId(), plant.plant->id);
    Settle();
    EXPECT_EQ(g_editor->outputSize, view->GetClientSize());
    window->Close(true);
    Settle();
}

TEST_F(PictureTest, ValueMenuAndFetch)
{
    wxPictureView* view = MainView();
    g_CentralCommand.SetSelectedObject(plant.tank, true);
    Settle();
    bool opened = false, fetchEnabled = false, addEnabled = false;
    // The menu exists just while it is open, so its state is copied out at that moment. Menus
    // without the fetch entry are passed over, as other parts of the program may open theirs.
    view->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        if (wxMenu* menu = event.GetMenu(); menu && menu->FindItem(wxPictureView::kIdFetch)) {
            opened = true;
            fetchEnabled = menu->IsEnabled(wxPictureView::kIdFetch);
            addEnabled = menu->IsEnabled(wxPictureView::kIdAddValue);
        }
        event.Skip();
    });
    // The popup menu is modal: a timer closes it, and fails the test if it stays.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    // Started before the click, because the popup holds up this function until it is closed.
    closer.StartOnce(300);
    wxUIActionSimulator mouse;
    // An empty spot of the picture, away from the images and elements. The fetch further down
    // reuses it as the target, and its odd numbers make snapping visible.
    mouse.MouseMove(view->ClientToScreen(wxPoint(333, 247)));
    Settle();
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle();
    wxStopWatch watch;
    // Waits for the timer in the layout where no menu blocks, and gives up after three seconds.
    while (closer.IsRunning() && watch.Time() < 3000)
        Settle();
    view->Unbind(wxEVT_MENU_OPEN, [](wxMenuEvent&) {});
    if (!EditorLayout()) {
        EXPECT_FALSE(opened); // no menu in the run-time layout
        return;
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(fetchEnabled);
    EXPECT_TRUE(addEnabled); // the tank's area is the current one

    // Fetch moves the selected item to the click, snapped to the grid when it is on.
    g_UserOptions.gridActive = 1;
    g_UserOptions.gridWidth = 0; // a step of 0 counts as 1
    g_UserOptions.gridHeight = 20;
    // Sent straight to the view instead of choosing the entry in the menu. The view takes the
    // position from the right click before it: 333 stays as it is, and 247 goes down to 240 at a
    // step of 20.
    wxCommandEvent fetch(wxEVT_MENU, wxPictureView::kIdFetch);
    view->GetEventHandler()->ProcessEvent(fetch);
    EXPECT_EQ(plant.tank->drawing.left, 333);
    EXPECT_EQ(plant.tank->drawing.top, 240);
    EXPECT_TRUE(g_CentralCommand.IsModified());

    // "Properties" opens the background options where they are installed.
    ProcessArea* asked = nullptr;
    wxPictureView::SetPropertiesDialog([&](wxWindow*, ProcessArea* area) {
        asked = area;
        return true;
    });
    wxCommandEvent properties(wxEVT_MENU, wxPictureView::kIdProperties);
    view->GetEventHandler()->ProcessEvent(properties);
    // The installed function refers to the local variable asked, so it must be taken out before
    // this test returns.
    wxPictureView::SetPropertiesDialog(nullptr);
    // The selected item is the tank, yet the dialog is given the area on display.
    EXPECT_EQ(asked, plant.plant);
}

// --- Floating windows ----------------------------------------------------------------

TEST_F(PictureTest, FloatingWindowLaysOutItsPanesAndUnregistersThemOnClose)
{
    // Sizes for the four border panes: two are visible, while east and south have no extent. The
    // expected rectangles below follow from these numbers.
    g_UserOptions.northHeight = 40;
    g_UserOptions.westWidth = 30;
    g_UserOptions.eastWidth = 0;
    g_UserOptions.southHeight = 0;
    g_UserOptions.flags &= ~(0x20000 | 0x40000 | 0x80000 | 0x100000);
    System().borderPaneItemIds[0] = plant.other->id; // north
    const size_t before = g_CentralCommand.pictures.size();
    wxWindow* window = g_CentralCommand.OpenFloatingWindow(wxPoint(50, 50), wxSize(400, 300));
    ASSERT_NE(window, nullptr);
    Settle();
    // One picture for the centre and one for each border, counting those of size 0 as well.
    EXPECT_EQ(g_CentralCommand.pictures.size(), before + 5);
    FloatingViewPanes* panes = g_CentralCommand.PanesOf(window);
    ASSERT_NE(panes, nullptr);
    wxSize client = window->GetClientSize();
    auto* centre = static_cast<wxPictureWindow*>(panes->panes[FloatingViewPanes::Centre]);
    auto* north = static_cast<wxPictureWindow*>(panes->panes[FloatingViewPanes::North]);
    // The centre begins where the west and north panes end. A client area of 400 x 300 would give
    // it 370 x 260 at (30, 40), and the north pane 370 x 40 at the top-left corner.
    EXPECT_EQ(centre->GetRect(), wxRect(30, 40, client.x - 30, client.y - 40));
    EXPECT_EQ(north->GetRect(), wxRect(0, 0, client.x - 30, 40));
    EXPECT_EQ(north->Picture().DisplayedAreaId(), plant.other->id);

    // The centre follows the selection; the border pane keeps its item.
    g_CentralCommand.SetSelectedObject(plant.plant, true);
    EXPECT_EQ(centre->Picture().DisplayedAreaId(), plant.plant->id);
    EXPECT_EQ(north->Picture().DisplayedAreaId(), plant.other->id);

    // Escape in the floating picture is consumed by it.
    wxUIActionSimulator keys;
    centre->SetFocus();
    wxUIActionSimulator().MouseMove(centre->GetScreenRect().GetPosition() + wxPoint(20, 20));
    Settle();
    // Focus and pointer are now in the centre pane, and the hub has to treat its picture as the
    // current one; the keys that follow depend on it.
    EXPECT_EQ(g_CentralCommand.currentPicture, centre->GetPicture());
    keys.Char(WXK_ESCAPE);
    Settle();
    EXPECT_TRUE(window->IsShown());
    wxKeyEvent escape = KeyDown(WXK_ESCAPE);
    // The main view let Escape pass in the hot key test; here the floating picture reports it as
    // handled.
    EXPECT_TRUE(g_CentralCommand.RouteKey(escape));

    // Kept as a plain address to search the hub's list with. The picture is destroyed by then, so
    // the pointer must not be followed.
    PictureBase* centrePicture = centre->GetPicture();
    window->Close(true);
    Settle();
    EXPECT_EQ(g_CentralCommand.pictures.size(), before);
    EXPECT_EQ(g_CentralCommand.pictures.count(centrePicture), 0u);
    EXPECT_TRUE(g_CentralCommand.floatingWindows.empty());
    // The closed picture was the current one, so the hub has to forget it, or the next key would
    // go to a destroyed object.
    EXPECT_EQ(g_CentralCommand.currentPicture, nullptr);
    g_CentralCommand.Broadcast(kNotifyFullRefresh); // reaches no destroyed pane
}

TEST_F(PictureTest, AFloatingWindowWithoutDestroyOnCloseOnlyHides)
{
    // Created with plain new, because wx windows are freed through Destroy. The false asks for a
    // window that survives being closed.
    auto* window = new wxFloatingWindow(false);
    ASSERT_TRUE(window->Create(nullptr, wxPoint(10, 10), wxSize(200, 100), "kept"));
    window->Show();
    Settle();
    // A close that may be refused, handed to the window directly. The window must treat it as a
    // request to hide and stay alive.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    close.SetCanVeto(true);
    window->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(window->IsShown());
    // Closing has just hidden the window, so the test has to destroy it itself.
    window->Destroy();
    Settle();
}

} // namespace
} // namespace tarvik

// Prepares the program in two stages around its start and then runs the tests inside it; the
// result of RunGuiTests becomes the exit code.
int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_picture_";
    // The document factory, the views and the links have to be in place before the program starts,
    // because it builds its main frame and document from them.
    program.beforeStart = [] {
        tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::CountingDocument>(); });
        tarvik::InstallPictureViews();
        auto editor = std::make_unique<tarvik::EditorLink>();
        // The address is saved before the move, since the unique_ptr is empty afterwards. The same
        // holds for the handler link below.
        tarvik::g_editor = editor.get();
        tarvik::InstallEngineLink(std::move(editor));
        auto handlers = std::make_unique<tarvik::HandlerLink>();
        tarvik::g_handlers = handlers.get();
        tarvik::InstallSimulationLink(std::move(handlers));
    };
    program.afterStart = [] {
        // Windows of our own in place of the program's, so that the pictures' lists can be read back.
        tarvik::SetElementWindowFactory(&tarvik::g_elementFactory);
        tarvik::SetItemWindowFactory(&tarvik::g_imageFactory);
        tarvik::SetMaterialImages(&tarvik::g_materials);
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
