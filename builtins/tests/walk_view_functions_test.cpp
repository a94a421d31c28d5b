// The 3D window, 3DEx window and view window built-ins as a running
// procedure reaches them. The walk view, the walk window, the view windows
// and the current 2D window are fakes that write what they are asked into
// one log.
#include "builtins_test_support.h"

#include <memory>
#include <stdexcept>

#include "builtins/scene_variable_builtins.h"
#include "builtins/shell_requests.h"
#include "builtins/walk_view_links.h"
#include "core/exception_code.h"
#include "engine/render/dummy_backend.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walking_area.h"
#include "language/functions/function.h"
#include "language/values/location_values.h"
#include "simulation/objects/process_area.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

using Lines = std::vector<std::string>;

// Gives both fakes and expectations the same wording: position 10,20 with size 300,200 reads
// "10,20 300x200". Tests compare these strings whole, so a change of format here must be followed
// in the expected lines.
std::string Rect(const int32_t position[2], const int32_t size[2])
{
    return std::to_string(position[0]) + "," + std::to_string(position[1]) + " " + std::to_string(size[0]) + "x" +
           std::to_string(size[1]);
}

// Stands in for the 3D window and keeps just enough state to answer the built-ins: whether it is
// open and the mark that tells a view window was replaced. Requests that change something are
// logged; plain queries are not, so the expected lines stay independent of how often a built-in
// asks.
class FakeWalkView final : public WalkView3D {
public:
    explicit FakeWalkView(Lines& record) : log(record) {}
    bool IsOpen() override { return open; }
    void Start(bool show, const Location3D& at, const int32_t position[2], const int32_t size[2]) override
    {
        // Throws before anything is logged or changed, so a failed start leaves the view closed
        // and the log without a Start line.
        if (throwOnStart)
            throw std::runtime_error("no walk data");
        log.push_back("Start " + std::string(show ? "shown" : "hidden") + " area " + std::to_string(at.area_id) +
                      " at " + Rect(position, size));
        // The mark is cleared only when a closed view opens. A start over an open view moves it
        // and keeps the mark, so the way back to a replaced view window is not lost.
        if (!open) {
            open = true;
            mark = 0;
        }
    }
    void End() override
    {
        log.push_back("End");
        open = false;
    }
    void Show() override { log.push_back("Show"); }
    void GetRect(int32_t position[2], int32_t size[2]) override
    {
        // These numbers differ from those of the walk window (30,40 500x400) and of the locator
        // (10,20 300x200), so a logged rectangle tells which window it was taken from.
        position[0] = 70;
        position[1] = 80;
        size[0] = 640;
        size[1] = 480;
    }
    // The switch to 3D sets the mark to 1 when it takes the place of a view window. The switch
    // back then reopens a view window; with mark 0 it shows the item in the main picture instead.
    int32_t GetReplacedViewWindowMark() override { return mark; }
    void SetReplacedViewWindowMark(int32_t value) override
    {
        log.push_back("Mark " + std::to_string(value));
        mark = value;
    }
    void SetViewerPosition(const Location3D& at, bool positionOnly) override
    {
        log.push_back("Viewer area " + std::to_string(at.area_id) + (positionOnly ? " position only" : " with angles"));
    }
    Location3D GetLastViewerPosition() override { return last; }
    void SetFreezeState(int32_t state) override { log.push_back("Freeze " + std::to_string(state)); }
    void LockCursor(bool lock) override { log.push_back(lock ? "Lock" : "Release"); }
    void SetItemExistence(SimObjBase* item, bool exists) override
    {
        // A null item is logged as "none" rather than dereferenced, so a call that finds no item
        // shows up as a differing line and not as a crash.
        log.push_back("Exists " + (item ? item->GetName() : std::string("none")) + (exists ? " yes" : " no"));
    }
    bool SetExclusionZoneState(int32_t areaId, int32_t region, int32_t zone, bool enabled) override
    {
        log.push_back("Zone " + std::to_string(areaId) + " " + std::to_string(region) + " " + std::to_string(zone) +
                      (enabled ? " on" : " off"));
        // Just one zone exists: region 0, zone 1 of the area in zoneArea. The request is logged
        // either way, so a test sees both the arguments and how the answer becomes the built-in's
        // result; region -1, for instance, gives false and a result of 0.
        return areaId == zoneArea && region == 0 && zone == 1;
    }
    const SimObjBase* AvatarArea() override { return avatar; }

    Lines& log;
    bool open = false;
    bool throwOnStart = false;
    int32_t mark = 0;
    int32_t zoneArea = -1;
    Location3D last;
    const SimObjBase* avatar = nullptr;
};

// The walk window's counterpart, which also answers whether the graphics back end runs. Its state
// is set directly by the tests: open for a window already there, engine for the back end, and
// opens for whether the next OpenAt succeeds.
class FakeExWindow final : public Walk3DExViews {
public:
    explicit FakeExWindow(Lines& record) : log(record) {}
    // No view is handed out while the window is closed, which is how _GetEx3DLocationName comes to
    // leave its variable alone in that state.
    GFXView* Current3DExView() override { return open ? &view : nullptr; }
    bool IsOpen() override { return open; }
    bool EngineRuns() override { return engine; }
    void OpenAt(const ItemLocation& at, const int32_t position[2], const int32_t size[2]) override
    {
        // The id is logged beside the name because two of the fixture's walking areas are both
        // called "Hall"; only "#1" or "#3" tells them apart. An empty reference is written as
        // "none #0".
        log.push_back("OpenEx " + (at.walkingArea.IsEmpty() ? std::string("none") : at.walkingArea->GetName()) +
                      " #" + std::to_string(at.walkingArea.IsEmpty() ? 0 : at.walkingArea->simItemId) + " at " +
                      Rect(position, size));
        // With opens false the request is still logged but the window stays closed, so a caller
        // has to ask IsOpen afterwards to learn that the open failed.
        open = opens;
        mark = 0;
    }
    void GetRect(int32_t position[2], int32_t size[2]) override
    {
        position[0] = 30;
        position[1] = 40;
        size[0] = 500;
        size[1] = 400;
    }
    int32_t GetReplacedViewWindowMark() override { return mark; }
    void SetReplacedViewWindowMark(int32_t value) override
    {
        log.push_back("ExMark " + std::to_string(value));
        mark = value;
    }
    void Close() override
    {
        log.push_back("CloseEx");
        open = false;
    }

    Lines& log;
    GFXViewDummy view;
    bool open = false;
    bool engine = true;
    bool opens = true; // an open that finds its walking area
    int32_t mark = 0;
};

// One view window at a time is enough here: it is "w1".
class FakeViewWindows final : public ViewWindowRequests {
public:
    explicit FakeViewWindows(Lines& record) : log(record) {}
    wxWindow* OpenViewWindow(const int32_t position[2], const int32_t size[2]) override
    {
        log.push_back("OpenView " + Rect(position, size));
        // The request is logged before the outcome is decided, so a window that cannot be made
        // still leaves its OpenView line, followed by no ShowInView line.
        return opens ? Window() : nullptr;
    }
    void ShowItemInViewWindow(wxWindow* window, int32_t itemId) override
    {
        log.push_back("ShowInView " + Name(window) + " " + std::to_string(itemId));
    }
    void DestroyViewWindow(wxWindow* window) override
    {
        log.push_back("DestroyView " + Name(window));
        // Once destroyed, the window no longer holds the current 2D picture. A test that switches
        // from a view window twice must therefore set current again before the second switch.
        current = false;
    }
    wxWindow* CurrentViewWindow() override { return current ? Window() : nullptr; }
    void ShowItemInMainPicture(int32_t itemId) override { log.push_back("ShowInMain " + std::to_string(itemId)); }
    void LiveRefresh() override { log.push_back("LiveRefresh"); }

    // The handle is merely the address of a static int. It is compared and passed around but never
    // dereferenced in this fake, so no real window has to exist; any other handle is logged as
    // "?".
    static wxWindow* Window() { return reinterpret_cast<wxWindow*>(&token); }
    static std::string Name(wxWindow* window) { return window == Window() ? "w1" : "?"; }

    Lines& log;
    bool opens = true;
    bool current = false; // the current 2D picture is in a view window
    static inline int token = 0;
};

// Supplies the rectangle that new 3D windows take over from the current 2D window.
class FakeLocator final : public Current2DWindowLocator {
public:
    bool Locate(int32_t position[2], int32_t size[2]) override
    {
        // Without a window the output arrays are left untouched, so a caller may use them only
        // after a true return.
        if (!found)
            return false;
        position[0] = 10;
        position[1] = 20;
        size[0] = 300;
        size[1] = 200;
        return true;
    }
    bool found = true;
};

// Carries no geometry. Its presence alone is what makes a process area a place where a 3D window
// may be launched.
class ItemShapeStub final : public ItemShape {};

// Puts the fakes in place of the real windows and builds a small world for the calls: Plant holds
// Tank and Pump, Tank holds Probe, and Bare stands alone without a shape. Probe runs the
// statements, so its variables are the ones they can name.
class WalkViewBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        // The earlier links are kept so that TearDown can put them back. The view window requests
        // have no earlier value saved here and are simply set to null at the end.
        previousWalk = InstallWalkView3D(&walk);
        previousEx = SetWalk3DExViews(&ex);
        InstallViewWindowRequests(&views);
        previousLocator = SetCurrent2DWindowLocator(&locator);

        plant = MakeArea("Plant", nullptr, true);
        tank = MakeArea("Tank", plant, true);
        bare = MakeArea("Bare", nullptr, false); // a process area without a 3D shape
        probe = Make("Probe");
        tank->AddMember(probe);
        pump = Make("Pump");
        plant->AddMember(pump);
        // The statements under test refer to these by name, one for each kind of parameter: a 3D
        // location, a number and a string. They have to exist before a procedure that uses them is
        // compiled.
        probe->dynamicVariables.AddLocation3D("loc");
        probe->dynamicVariables.AddLocalFloat("flag");
        probe->dynamicVariables.AddString("where");
        // The names test the lookup: "Hall" occurs twice and must give the first, "hall" must give
        // the second entry because case counts, and "HALL" must find nothing.
        for (const char* name : {"Hall", "hall", "Hall"}) {
            WalkingAreaReference area(new WalkingArea);
            area->SetName(name);
            // The id is the list's size before the push plus one, so from an empty list the three
            // areas get 1, 2 and 3. The expected "Hall #1" and "hall #2" depend on that.
            area->simItemId = static_cast<int32_t>(TheSceneEngine.GetWalkingAreas().size()) + 1;
            TheSceneEngine.GetWalkingAreas().push_back(area);
        }
    }
    void TearDown() override
    {
        // The scene engine outlives the fixture. Areas left in its list would make the next test
        // number its own from 4 and find the old "Hall" first.
        TheSceneEngine.GetWalkingAreas().clear();
        // The links are undone in reverse order and before the base class tears down, so none of
        // them points at a fake once the fixture's members are gone.
        SetCurrent2DWindowLocator(previousLocator);
        InstallViewWindowRequests(nullptr);
        SetWalk3DExViews(previousEx);
        InstallWalkView3D(previousWalk);
        BuiltInsTest::TearDown();
    }
    // The parent may be null for an area at the top level. Without a shape the area is still a
    // process area, but the launches refuse it as a location.
    static ProcessArea* MakeArea(const std::string& name, ProcessArea* parent, bool withShape)
    {
        auto* area = static_cast<ProcessArea*>(system().Add(kTypeProcessArea, true));
        area->SetName(name);
        if (parent)
            parent->AddMember(area);
        if (withShape)
            area->drawing.shape3D = std::make_unique<ItemShapeStub>();
        return area;
    }
    void At(int32_t areaId)
    {
        // Only the area id of "loc" is changed; the coordinates and angles stay as they were,
        // since the fakes log no more than the area.
        static_cast<NumObjLocation3D*>(probe->FindVariable("loc"))->Location().area_id = areaId;
    }
    // Runs the statement; the result, or the failure's text.
    std::string Call(const std::string& call, float& result)
    {
        Program(probe, {call});
        executive().SetRunMode(0);
        try {
            RunOnce();
        } catch (const ExceptionCode& e) {
            // The result argument is not written on this path. Callers that preset it to -1 still
            // find -1 after a failure, and must read r0 from the probe themselves if they want its
            // value.
            return e.text;
        }
        result = R(probe, 0);
        return "";
    }

    // Declared ahead of the fakes because they hold references to it: members are constructed in
    // this order and destroyed in the reverse, so the log outlives its writers.
    Lines record;
    FakeWalkView walk{record};
    FakeExWindow ex{record};
    FakeViewWindows views{record};
    FakeLocator locator;
    WalkView3D* previousWalk = nullptr;
    Walk3DExViews* previousEx = nullptr;
    Current2DWindowLocator* previousLocator = nullptr;
    ProcessArea* plant = nullptr;
    ProcessArea* tank = nullptr;
    ProcessArea* bare = nullptr;
    SimObj* probe = nullptr;
    SimObj* pump = nullptr;
};

// Looks up each built-in by prototype and argument count, then compares its name, its help text
// word for word, its flag and whether it needs an instance of its own.
TEST_F(WalkViewBuiltIns, PrototypesHelpTextsAndInstancesAreTheLibrarys)
{
    const std::string switchTo3D =
        "If a 3D window already exists, it is first destroyed.\nIf the current window is 3D, nothing happens.\n"
        "If the current window is the base 2D window, then the functions simply creates a 3D window.\n"
        "If the current window is a view window, then that window is destroyed and a 3D window is created in the "
        "same position with the same size.\n\nA return of 1 indicates a 3D window was created, otherwise the return "
        "is 1.";
    const std::string switchTo2D =
        "If the current window is 3D, then it is destroyed and a view window is created in the same position with "
        "the same size.\n\nSee _ChangeDisplay for the description of the parameter.\n\nThe return is meaningless.";
    const std::string launch = "Launches a 3D window at the specified location, if the location is valid.\n\nThe "
                               "return value is 0 if the location is not valid, otherwise the value is 1.";
    // Starts with a blank line because it is appended to a first sentence that differs between the
    // two viewer position functions.
    const std::string position = "\n\nA return value of zero is normal, an non-zero value indicates that the "
                                 "function failed, probably because the first value, id, does not match an area.";
    const struct {
        const char* prototype;
        int arguments;
        std::string help;
    } cases[] = {
        {"_Launch3DWindow(location)", 1, launch},
        {"_Launch3DWindowEx(area_path)", 1, launch},
        {"_Check3DExOpenState(state)", 1, "Checks for the state of the 3DEx window"},
        {"_CreateViewWindow()", 0, "Launches an additional view window.  Return is 0."},
        {"_CreateViewWindow(area)", 1, "Launches an additional view window with the specified area.  Return is 0."},
        {"_Switch2DWindowTo3D(location_3D)", 1, switchTo3D},
        {"_Switch2DWindowTo3DEx(area_path)", 1, switchTo3D},
        {"_Switch3DWindowTo2D(item)", 1, switchTo2D},
        {"_Switch3DExWindowTo2D(item)", 1, switchTo2D},
        {"_Set3DViewerPosition(3D location)", 1, "Sets the avatar location in the 3D world." + position},
        {"_Set3DViewerPositionOnly(3D location)", 1,
         "Sets the avatar position in the 3D world. It doesn't change the head orientation." + position},
        {"_Freeze3DViewerPosition(int window_id, int state)", 2,
         "This function freezes the user in 3D based on the state.\n\n0 = unfrozen\n1 = movement frozen, but the "
         "'head' can turn\n2 = both movement and viewing are frozen.  The return value is 0.\n\nNote: the first "
         "parameter, window_id, is currently unused and must be zero for future compatibility."},
        {"_Get3DViewerLastPosition()", 0, "This function returns the 3D value defining the most recent viewer position."},
        {"_Lock3DCursor(lock_state)", 1,
         "If lock_state is 0, then the cursor is not locked to the view, otherwise it is.  The return value has no "
         "meaning."},
        {"_IsAvatarInArea(area_id)", 1,
         "If the avatar is in the area or any sub-areas, the return value is 1, otherwise it is 0."},
        {"_Set3DExistence(exists)", 1,
         "If the 'exists' parameter is zero, the item will be removed from the 3D world.\n\nIf the 'exists' parameter "
         "is non-zero, the item will be restored to the visible world.\n\nThe return value is meaningless"},
        {"_ExclusionZoneEnable(int area_id, int region, zone_id, on_off)", 4,
         "\nEnables or disables the specified zone based on the state.\n\nstate=0/1 means disabled/enabled.\n\nThe "
         "return is 0 if the zone does not exist, 1 otherwise."},
        {"_GetEx3DLocationName(name)", 1, "Returns the 3D position"},
    };
    for (const auto& c : cases) {
        // The count is part of the lookup, as _CreateViewWindow exists both with no argument and
        // with one. The assertion stops the test on a missing function, since the checks below
        // dereference the pointer.
        Function* function = GetFunctionLibrary().FindWithCount(c.prototype, c.arguments);
        ASSERT_NE(function, nullptr) << c.prototype;
        EXPECT_EQ(function->GetName(), c.prototype);
        // The library puts "Internally defined." and a line break ahead of the text, so the table
        // holds only what follows.
        EXPECT_EQ(function->GetHelpText(), "Internally defined.\n" + c.help) << c.prototype;
        // True for _Set3DExistence alone in this table. Its call names no item, yet the existence
        // cases below log Probe, the object whose procedure runs. The prototype is turned into a
        // string so that the contents are compared and not the pointers.
        EXPECT_EQ(function->NeedsOwnInstance(), std::string(c.prototype) == "_Set3DExistence(exists)") << c.prototype;
        EXPECT_EQ(function->flag, 0) << c.prototype;
    }
}

// Each call from a procedure against its result and what the windows were asked.
TEST_F(WalkViewBuiltIns, CallsAgainstResultsAndWhatTheWindowsAreAsked)
{
    // One call with the state of the windows before it, the number left in r0 and the complete
    // list of requests expected, in order. An empty list means that the built-in must refuse or
    // finish without touching a window.
    struct Case {
        const char* title;
        std::string call;
        // 0 stands for the tank, -1 for the area without a shape and -2 for the pump, which is no
        // area; another number, such as 999, is used as the id itself.
        int32_t area;      // the location's area
        bool walkOpen;     // a walk view (3D window) is open
        bool exOpen;       // a walk window (3DEx window) is open
        bool engine;       // the graphics back end runs
        bool rect;         // the current 2D picture has a window
        bool inViewWindow; // the current 2D picture is in a view window
        float result;
        Lines asked;
    };
    // The rectangle FakeLocator reports, which a launched or switched window must take over.
    const std::string at = " at 10,20 300x200";
    // A launch gives 0 when it opens and 1 when refused. The refusals of _Switch2DWindowTo3D start
    // with an open walk view and still expect no "End", so location and 2D window must be checked
    // before the old view is ended. A view window is destroyed last, after the new window is open
    // and marked. Switching to 3DEx with an unknown area asks nothing yet gives 0, unlike the
    // launch, which gives 1. The size 410x335 equals an extent of 400 by 300 with the margins of
    // 10 and 35 that an area's display gets.
    const Case cases[] = {
        {"launch", "_Launch3DWindow(loc)", 0, false, false, true, true, false, 0, {"Start shown area @" + at}},
        {"launch over an open one", "_Launch3DWindow(loc)", 0, true, false, true, true, false, 0,
         {"Start shown area @" + at}},
        {"launch, an area without shape", "_Launch3DWindow(loc)", -1, false, false, true, true, false, 1, {}},
        {"launch, not an area", "_Launch3DWindow(loc)", -2, false, false, true, true, false, 1, {}},
        {"launch, no such object", "_Launch3DWindow(loc)", 999, false, false, true, true, false, 1, {}},
        {"launch, no 2D window", "_Launch3DWindow(loc)", 0, false, false, true, false, false, 1, {}},
        {"launch ex", "_Launch3DWindowEx(\"Hall\")", 0, false, false, true, true, false, 0, {"OpenEx Hall #1" + at}},
        {"launch ex, case counts", "_Launch3DWindowEx(\"hall\")", 0, false, false, true, true, false, 0,
         {"OpenEx hall #2" + at}},
        {"launch ex, no such area", "_Launch3DWindowEx(\"Yard\")", 0, false, false, true, true, false, 1, {}},
        {"launch ex, no back end", "_Launch3DWindowEx(\"Hall\")", 0, false, false, false, true, false, 1, {}},
        {"launch ex, one open", "_Launch3DWindowEx(\"Hall\")", 0, false, true, true, true, false, 1, {}},
        {"launch ex, no 2D window", "_Launch3DWindowEx(\"Hall\")", 0, false, false, true, false, false, 1, {}},
        {"view window", "_CreateViewWindow()", 0, false, false, true, true, false, 0, {"OpenView -1,-1 300x400"}},
        {"view window of no area", "_CreateViewWindow(\"Nowhere\")", 0, false, false, true, true, false, 0,
         {"OpenView -1,-1 410x335"}},
        {"view window of an item", "_CreateViewWindow(\"Pump\")", 0, false, false, true, true, false, 0,
         {"OpenView -1,-1 410x335"}},
        {"switch to 3D from the main picture", "_Switch2DWindowTo3D(loc)", 0, false, false, true, true, false, 0,
         {"Start hidden area @" + at, "Show"}},
        {"switch to 3D from a view window", "_Switch2DWindowTo3D(loc)", 0, false, false, true, true, true, 0,
         {"Start hidden area @" + at, "Show", "Mark 1", "DestroyView w1"}},
        {"switch to 3D ends an open one", "_Switch2DWindowTo3D(loc)", 0, true, false, true, true, false, 0,
         {"End", "Start hidden area @" + at, "Show"}},
        {"switch to 3D, invalid location", "_Switch2DWindowTo3D(loc)", -1, true, false, true, true, true, 1, {}},
        {"switch to 3D, no 2D window", "_Switch2DWindowTo3D(loc)", 0, true, false, true, false, false, 1, {}},
        {"switch to 3DEx from a view window", "_Switch2DWindowTo3DEx(\"Hall\")", 0, false, false, true, true, true, 0,
         {"OpenEx Hall #1" + at, "ExMark 1", "DestroyView w1"}},
        {"switch to 3DEx, no such area", "_Switch2DWindowTo3DEx(\"HALL\")", 0, false, false, true, true, true, 0, {}},
        {"switch to 3DEx, one open", "_Switch2DWindowTo3DEx(\"Hall\")", 0, false, true, true, true, true, 1, {}},
        {"switch to 3DEx, no back end", "_Switch2DWindowTo3DEx(\"Hall\")", 0, false, false, false, true, true, 1, {}},
        {"switch to 3DEx, no 2D window", "_Switch2DWindowTo3DEx(\"Hall\")", 0, false, false, true, false, true, 1, {}},
        {"3D to 2D", "_Switch3DWindowTo2D(7)", 0, true, false, true, true, false, 0, {"End", "ShowInMain 7"}},
        {"3D to 2D, no walk view", "_Switch3DWindowTo2D(7)", 0, false, true, true, true, false, 0, {}},
        {"3DEx to 2D", "_Switch3DExWindowTo2D(7)", 0, false, true, true, true, false, 0,
         {"CloseEx", "ShowInMain 7", "LiveRefresh"}},
        {"3DEx to 2D, no walk window", "_Switch3DExWindowTo2D(7)", 0, true, false, true, true, false, 0, {}},
        {"viewer position", "_Set3DViewerPosition(loc)", 0, true, false, true, true, false, 1,
         {"Viewer area @ with angles"}},
        {"viewer position without a walk view", "_Set3DViewerPositionOnly(loc)", 999, false, false, true, true, false,
         1, {"Viewer area 999 position only"}},
        {"freeze", "_Freeze3DViewerPosition(5, 2)", 0, false, false, true, true, false, 0, {"Freeze 2"}},
        {"lock", "_Lock3DCursor(3)", 0, true, false, true, true, false, 0, {"Lock"}},
        {"release", "_Lock3DCursor(0)", 0, true, false, true, true, false, 0, {"Release"}},
        {"lock without a walk view", "_Lock3DCursor(1)", 0, false, false, true, true, false, 0, {}},
        {"existence", "_Set3DExistence(0)", 0, false, false, true, true, false, 0, {"Exists Probe no"}},
        {"existence again", "_Set3DExistence(-2)", 0, true, false, true, true, false, 0, {"Exists Probe yes"}},
        {"zone that exists", "_ExclusionZoneEnable(@, 0, 1, 5)", 0, false, false, true, true, false, 1,
         {"Zone @ 0 1 on"}},
        {"zone that does not", "_ExclusionZoneEnable(@, -1, 1, 0)", 0, false, false, true, true, false, 0,
         {"Zone @ -1 1 off"}},
        {"state open", "_Check3DExOpenState(flag)", 0, false, true, true, true, false, 1, {}},
        {"location name", "_GetEx3DLocationName(where)", 0, false, false, true, true, false, 0, {}},
    };
    // "@" stands for the tank's id.
    auto expand = [&](std::string text) {
        // Replaces each "@" in turn, searching again from the start; this ends because the digits
        // put in contain no "@". With a tank id of 12, "Zone @ 0 1 on" becomes "Zone 12 0 1 on".
        for (std::size_t found; (found = text.find('@')) != std::string::npos;)
            text.replace(found, 1, std::to_string(tank->id));
        return text;
    };
    // Makes the tank the area that has the zone, so the two zone cases differ in their answer by
    // the region alone.
    walk.zoneArea = tank->id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        At(c.area == 0 ? tank->id : c.area == -1 ? bare->id : c.area == -2 ? pump->id : c.area);
        // The calls themselves change this state: a start leaves the walk view open, and a
        // destroyed view window clears current. Each case therefore sets all of it anew, and the
        // result of one does not depend on the one before.
        walk.open = c.walkOpen;
        walk.mark = 0;
        ex.open = c.exOpen;
        ex.engine = c.engine;
        ex.mark = 0;
        locator.found = c.rect;
        views.current = c.inViewWindow;
        record.clear();
        // No case expects -1, so a result that was never written cannot pass for a right one.
        float result = -1;
        EXPECT_EQ(Call(expand(c.call), result), "");
        EXPECT_EQ(result, c.result);
        Lines asked;
        for (const std::string& line : c.asked)
            asked.push_back(expand(line));
        // Compares the whole log, so an additional request or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(record, asked);
    }
}

TEST_F(WalkViewBuiltIns, SwitchingBackReopensTheReplacedViewWindowWhereTheWalkViewStood)
{
    At(tank->id);
    // Makes the current picture that of a view window, the condition under which the switch to 3D
    // leaves a mark.
    views.current = true;
    float result = -1;
    ASSERT_EQ(Call("_Switch2DWindowTo3D(loc)", result), "");
    EXPECT_EQ(walk.mark, 1);
    record.clear();
    ASSERT_EQ(Call("_Switch3DWindowTo2D(12)", result), "");
    // The new view window takes the rectangle of the walk view, 70,80 640x480, and not the 10,20
    // 300x200 of the window it once replaced, so it appears where the user last had the 3D window.
    EXPECT_EQ(record, (Lines{"End", "OpenView 70,80 640x480", "ShowInView w1 12"}));

    // The same for the walk window, and a view window that cannot be made shows nothing.
    views.current = true;
    // current had to be set again above because the first switch destroyed the view window.
    ASSERT_EQ(Call("_Switch2DWindowTo3DEx(\"Hall\")", result), "");
    EXPECT_EQ(ex.mark, 1);
    views.opens = false;
    record.clear();
    ASSERT_EQ(Call("_Switch3DExWindowTo2D(12)", result), "");
    // The item is not shown since there is no window to show it in, and the main picture does not
    // take its place. The live refresh still follows, as it does in each switch back from the walk
    // window that closes one.
    EXPECT_EQ(record, (Lines{"CloseEx", "OpenView 30,40 500x400", "LiveRefresh"}));

    // A walk window that does not open takes no mark and the view window stays.
    views.current = true;
    ex.opens = false;
    record.clear();
    ASSERT_EQ(Call("_Switch2DWindowTo3DEx(\"Hall\")", result), "");
    // The result is 0 although no window opened, so a procedure cannot tell this failure from
    // success by the return value.
    EXPECT_EQ(result, 0.0f);
    // Neither "ExMark 1" nor "DestroyView w1" may follow: destroying the view window before the
    // open is known to have worked would leave the user with neither window.
    EXPECT_EQ(record, (Lines{"OpenEx Hall #1 at 10,20 300x200"}));
}

// The exception from the window must not reach the procedure's caller as it is. The built-in's own
// message replaces "no walk data", and r0 is read straight from the probe because Call leaves its
// result unset on a failure.
TEST_F(WalkViewBuiltIns, AFailingSwitchTo3DIsAnExecutionErrorOfItsOwn)
{
    At(tank->id);
    walk.throwOnStart = true;
    float result = -1;
    EXPECT_EQ(Call("_Switch2DWindowTo3D(loc)", result), "Error in Switch2DWindowTo3D call to The3DEditor.");
    EXPECT_EQ(R(probe, 0), -99.0f);
}

TEST_F(WalkViewBuiltIns, AViewWindowOfAnAreaIsSizedToItsDisplayAndShowsIt)
{
    // The extent is asked of the tank rather than written as numbers, so the test holds whatever
    // size the display has.
    int32_t right = 0, bottom = 0;
    tank->GetExtent(right, bottom);
    float result = -1;
    ASSERT_EQ(Call("_CreateViewWindow(\"Plant/Tank\")", result), "");
    EXPECT_EQ(result, 0.0f);
    // The window is 10 wider and 35 higher than the extent: 200 by 100 would give 210x135. The
    // position -1,-1 is passed for every view window made by _CreateViewWindow in these tests.
    EXPECT_EQ(record, (Lines{"OpenView -1,-1 " + std::to_string(right + 10) + "x" + std::to_string(bottom + 35),
                        "ShowInView w1 " + std::to_string(tank->id)}));
}

// The id may name any object, not just an area. The answer is 1 when that object is the avatar's
// area or lies inside it at any depth: with the avatar in Plant, Probe counts because it is in
// Tank, which is in Plant. With the avatar in Tank, Pump does not, being a member of Plant only.
// Without an avatar area, any object that exists gives 1 and an unknown id gives 0.
TEST_F(WalkViewBuiltIns, TheAvatarIsInAnAreaWhenItStandsInItOrAnAreaAroundIt)
{
    const struct {
        const char* title;
        const SimObjBase* avatar;
        int32_t id;
        float result;
    } cases[] = {
        {"no walk: any object", nullptr, probe->id, 1},
        {"no walk: no such object", nullptr, 999, 0},
        {"the area itself", tank, tank->id, 1},
        {"an item of a sub-area", plant, probe->id, 1},
        {"an item of the area around", tank, pump->id, 0},
        {"standing in what is no process area", pump, probe->id, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Null, the fake's default, stands for no walk. Pump is given in the last case to show
        // that an avatar place that is no process area contains nothing.
        walk.avatar = c.avatar;
        float result = -1;
        ASSERT_EQ(Call("_IsAvatarInArea(" + std::to_string(c.id) + ")", result), "");
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WalkViewBuiltIns, ResultsComeBackThroughTheirVariables)
{
    walk.last = Location3D{1.5f, 2.0f, -3.0f, tank->id, 0.25f, -0.5f};
    probe->dynamicVariables.AddLocation3D("seen");
    Program(probe, {"_Check3DExOpenState(flag)", "flag", "_GetEx3DLocationName(where)"});
    // Replaces the procedure's text, because the results must go to chosen variables. Reading flag
    // into r1 right after the call shows that the value written through the parameter is already
    // visible to the next statement of the same run.
    probe->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(
        "r0 = _Check3DExOpenState(flag);\nr1 = flag;\nr2 = _GetEx3DLocationName(where);\n"
        "seen = _Get3DViewerLastPosition();\n");
    probe->MarkChangedAndRecompile();
    ex.open = true;
    // The name comes from the walking area the view's camera is in. The last entry of the list is
    // the second "Hall".
    ex.view.Camera().walkingArea = TheSceneEngine.GetWalkingAreas().back();
    // A known text beforehand tells a variable that was left alone from one that was overwritten
    // with an empty string.
    probe->FindVariable("where")->SetString("unchanged");
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(R(probe, 1), 1.0f);
    EXPECT_EQ(R(probe, 2), 0.0f);
    EXPECT_EQ(probe->FindVariable("where")->GetString(), "Hall");
    EXPECT_EQ(static_cast<NumObjLocation3D*>(probe->FindVariable("seen"))->Location(), walk.last);

    // Closed, the flag reads 0 and the name stays; so does it for a view in no walking area.
    ex.open = false;
    probe->FindVariable("where")->SetString("unchanged");
    RunOnce();
    // The return value is 1 whether the window is open or closed; only the variable passed in
    // carries the state, 1 before and 0 now.
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(R(probe, 1), 0.0f);
    EXPECT_EQ(probe->FindVariable("where")->GetString(), "unchanged");
    ex.open = true;
    // An open window whose camera is in no walking area has no name to give, so the variable must
    // keep its text here too.
    ex.view.Camera().walkingArea = WalkingAreaReference();
    RunOnce();
    EXPECT_EQ(probe->FindVariable("where")->GetString(), "unchanged");
}

TEST_F(WalkViewBuiltIns, ResultVariablesAreCheckedWhenTheProcedureCompiles)
{
    // The literal 3 breaks two rules at once, being neither a variable nor of type number. flag is
    // a defined variable but holds a number where a string is wanted, so only the complaint about
    // its type is looked for.
    Program(probe, {"_Check3DExOpenState(3)", "_GetEx3DLocationName(flag)"});
    // Only builds and never runs the procedure, so the messages must come from compiling.
    executive().Build(false);
    const Lines messages = Log();
    // Searches for the text within each message, so whatever else a log line carries around it
    // does not matter.
    auto has = [&](const std::string& text) {
        for (const std::string& message : messages)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Parameter 0 (counting from 0) of _Check3DExOpenState(state) must be a defined variable."))
        << ::testing::PrintToString(messages);
    EXPECT_TRUE(has("Parameter 0 (counting from 0) of _Check3DExOpenState(state) must be a variable of type number."));
    EXPECT_TRUE(has("Parameter 0 (counting from 0) of _GetEx3DLocationName(name) must be a variable of type string."));
}

} // namespace
} // namespace tarvik
