// The avatar, walk-window view, fade and exclusion-zone built-ins as a
// running procedure reaches them: the scene is the fake back end's, the walk
// window a fake whose view renders without output, and time the fake clock.
#include "builtins_test_support.h"

#include <cmath>
#include <memory>

#include "builtins/scene_variable_builtins.h"
#include "core/exception_code.h"
#include "engine/render/gfx_view.h"
#include "engine/render/node_modifiers.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/testing/scene_fakes.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "language/values/location_values.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// Each frame takes 40 ms of the fake clock and leaves what it showed.
class FrameView final : public testing::SurfaceViewDummy {
public:
    // Presenting a frame is what moves the time forward, so a fade that waits for its duration
    // gets to its end. The step is computed in clock ticks: at a frequency of 1,000,000 the 40 ms
    // are 40,000 ticks.
    void Present() override
    {
        levels.push_back(shadeFactor);
        // The flag is sticky: a single frame shown while the engine runs turns it false for the
        // rest of the test.
        pausedWhileShown = pausedWhileShown && TheSceneEngine.IsPaused();
        if (clock)
            clock->counter += 40 * clock->frequency / 1000;
    }
    testing::FakeClock* clock = nullptr;
    std::vector<float> levels;
    bool pausedWhileShown = true;
};

// Stands in for the walk window. While open is false it hands out no view, so the same fixture
// serves the calls with and without a window.
class OneWalkWindow final : public Walk3DExViews {
public:
    GFXView* Current3DExView() override { return open ? &view : nullptr; }
    void InvalidatePlacement() override { ++invalidations; }
    FrameView view;
    bool open = false;
    int invalidations = 0;
};

// The probe's dynamic variables are the arguments the calls name: "snd", "empty", "text", "place",
// "zone0", "zone7", "valve" and the plain float "number". The tests change the scene through calls
// on these and then look at the view, zone or link directly.
class AvatarBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        // The previously registered windows are kept so that TearDown can put them back; the
        // fixture's own window dies with the test.
        previous = SetWalk3DExViews(&window);
        window.view.clock = &clock;
        probe = Make("Probe");
        probe->dynamicVariables.AddLocalFloat("number");
        Add("snd", MakeVariable(5));
        // A 3D value with no variable behind it, for the error case of an unset argument.
        Add("empty", nullptr);
        auto text = MakeVariable(6);
        // Taken before Add moves the variable away. Through this pointer the test reads the text
        // that the built-in writes.
        zoneName = static_cast<StringVariable*>(text.get());
        Add("text", std::move(text));

        auto place = MakeVariable(4);
        auto& location = static_cast<LocationVariable&>(*place).location;
        location.placement.position = Vec3(3.0f, 1.75f, -4.0f);
        location.placement.firstAngle = 0.5f;
        Add("place", std::move(place));

        // A walking area whose walk graph and exclusion zones both hold zone 1 of layer 0.
        area = WalkingAreaReference(new WalkingArea);
        area->SetName("Hall");
        TheSceneEngine.GetWalkingAreas().push_back(area);
        WalkData* walk = area->GetWalkData().Get();
        // Two zones here and two regions in the graph below make index 1 valid on both sides, so
        // Zone() and Region() speak of the same zone.
        walk->GetZones().layers[0].zones.resize(2);
        auto graph = std::make_unique<EngineWalkData>();
        graph->areas.resize(1);
        graph->areas[0].regions.resize(2);
        walk->SetWalkGraph(std::move(graph));
        // Layer 0 exists in the graph, which has one area; layer 7 does not. The two variables
        // become "zone0" and "zone7" and differ in the layer alone.
        for (int32_t layer : {0, 7}) {
            auto zone = MakeVariable(7);
            auto& variable = static_cast<ExclusionZoneVariable&>(*zone);
            variable.SetArea(area);
            variable.layer = layer;
            variable.zone = 1;
            Add("zone" + std::to_string(layer), std::move(zone));
        }

        // A link to an item in the scene graph.
        auto* item = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        item->SetName("Valve");
        auto link = MakeVariable(3);
        linked = new ItemLink(item);
        static_cast<LinkVariable&>(*link).link = ItemLinkReference(linked);
        Add("valve", std::move(link));
    }
    void TearDown() override
    {
        SetWalk3DExViews(previous);
        // A fade that was broken off could leave the shared engine paused, and the next test would
        // start with it.
        TheSceneEngine.Resume();
        TheSceneEngine.GetWalkingAreas().clear();
        BuiltInsTest::TearDown();
    }
    // Puts a named 3D value on the probe. The name goes on the variable and on the value that
    // holds it; with a null variable the value is still added, but its reference stays empty.
    void Add(const std::string& name, std::unique_ptr<Variable> variable)
    {
        VariableReference reference;
        if (variable) {
            variable->name = name;
            reference = VariableReference(variable.release());
        }
        auto value = std::make_unique<NumObj3D>(reference);
        value->SetName(name);
        probe->dynamicVariables.Append(std::move(value));
    }
    // The call's result, or the failure's text.
    std::string Call(const std::string& call, float& result)
    {
        // The procedure is replaced by this single statement, whose result lands in r0.
        Program(probe, {call});
        // RunOnce leaves run mode 2 behind, so it is set back to 0 before the next build.
        executive().SetRunMode(0);
        try {
            RunOnce();
        } catch (const ExceptionCode& e) {
            // A failing built-in ends the step with an exception. Its code must be 6; the caller
            // gets the text, and result keeps the value it had.
            EXPECT_EQ(e.code, 6) << call;
            return e.text;
        }
        result = R(probe, 0);
        return "";
    }
    // The exclusion zone as the walking area stores it: layer 0, zone 1. It does not depend on the
    // walk graph.
    ExclusionZone& Zone() { return *area->GetWalkData()->GetZones().ZoneAt(0, 1); }
    // The same zone as a region of the walk graph. It goes through the graph pointer, so it must
    // not be called once DiscardWalkGraph has run.
    WalkRegion& Region() { return area->GetWalkData()->GetWalkGraph()->areas[0].regions[1]; }

    testing::FakeScene scene;
    testing::FakeClock clock;
    OneWalkWindow window;
    Walk3DExViews* previous = nullptr;
    SimObj* probe = nullptr;
    StringVariable* zoneName = nullptr;
    WalkingAreaReference area;
    ItemLink* linked = nullptr;
};

TEST_F(AvatarBuiltIns, PrototypesHelpTextsAndFlagAreTheLibrarys)
{
    const char* const cases[][2] = {
        {"_EnableExclusionZone(exclusion_zone)", "Enables an exclusion zone."},
        {"_DisableExclusionZone(exclusion_zone)", "Disables an exclusion zone."},
        {"_SetAllowProcExec(item_link, allow)",
         "Determines wether an item link may or may not execute its procedure based on user interaction."},
        {"_MoveAvatarToArea(location)", "Moves the avatar to the given location."},
        {"_LockAvatarMovement()", "Prevents the user to move the avatar. Moving the head is still allowed."},
        {"_UnlockAvatarMovement()", "Allows the user to move the avatar."},
        {"_GetLocationHeight(location)", "Gets the height component of a given location."},
        {"_JumpToLocation(location)", "Changes the current 3D location of the avatar."},
        {"_FadeScreenIn(fade_speed)", "Fades the 3D view in."},
        {"_FadeScreenOut(fade_speed)", "Fades the 3D view out."},
        {"_GetOnChangeTriggerZoneName(zone_name)",
         "Returns the name of the zone which caused this OnChangeZone event."},
    };
    for (const auto& c : cases) {
        // The lookup key is the full prototype with its parameter list, and the function must give
        // the same text back as its name.
        Function* function = GetFunctionLibrary().Find(c[0]);
        ASSERT_NE(function, nullptr) << c[0];
        EXPECT_EQ(function->GetName(), c[0]);
        EXPECT_EQ(function->GetHelpText(), std::string("Internally defined.\n") + c[1]);
        EXPECT_EQ(function->flag, 1) << c[0];
        EXPECT_FALSE(function->NeedsOwnInstance()) << c[0];
    }
}

// With and without an open walk window: a number where a scene variable
// belongs does nothing, the wrong kind is the family's error (the trigger
// zone's only while a window is open).
TEST_F(AvatarBuiltIns, CallsAgainstResultsAndErrorTexts)
{
    struct Case {
        const char* call;
        bool open;
        const char* error; // null: runs and returns `result`
        float result;
    };
    // The cases differ in the kind of the argument. "number" is a plain float and passes silently,
    // while "snd", "text" or "valve" are scene variables of another kind and raise the error. The
    // trigger zone call appears twice with the same wrong argument: closed it returns 0, open it
    // fails.
    const Case cases[] = {
        {"_EnableExclusionZone(number)", false, nullptr, 0},
        {"_EnableExclusionZone(snd)", false, "Invalid 1st parameter in _EnableExclusionZone (exclusion_zone expected).", 0},
        {"_DisableExclusionZone(empty)", true,
         "Invalid 1st parameter in _DisableExclusionZone (exclusion_zone expected).", 0},
        {"_SetAllowProcExec(place, 1)", false, "Invalid 1st parameter in _SetAllowProcExec (item_link_3d expected).",
         0},
        {"_SetAllowProcExec(number, 1)", false, nullptr, 0},
        {"_MoveAvatarToArea(valve)", false, "Invalid 1st parameter in _MoveAvatarToArea (location_3d expected).", 0},
        {"_MoveAvatarToArea(place)", false, nullptr, 0},
        {"_GetLocationHeight(place)", false, nullptr, 1.75f},
        {"_GetLocationHeight(place)", true, nullptr, 1.75f},
        {"_GetLocationHeight(text)", false, "Invalid 1st parameter in _GetLocationHeight (location_3d expected).", 0},
        {"_GetLocationHeight(number)", false, nullptr, 0},
        {"_JumpToLocation(snd)", false, "Invalid 1st parameter in _JumpToLocation (location_3d expected).", 0},
        {"_JumpToLocation(place)", false, nullptr, 0},
        {"_GetOnChangeTriggerZoneName(snd)", false, nullptr, 0},
        {"_GetOnChangeTriggerZoneName(snd)", true,
         "Invalid 1st parameter in _GetOnChangeTriggerZoneName(string expected).", 0},
        {"_LockAvatarMovement()", false, nullptr, 0},
        {"_FadeScreenIn(1)", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.open ? " (open)" : ""));
        window.open = c.open;
        // Starts at a value that no case expects, so a 0 must really have come from the call.
        float result = -1;
        EXPECT_EQ(Call(c.call, result), c.error ? c.error : "");
        if (!c.error) {
            EXPECT_EQ(result, c.result);
        }
    }
    // Without a window nothing reached a view.
    EXPECT_TRUE(window.view.levels.empty());
    // _LockAvatarMovement was among the calls run with the window closed, so the view must not
    // have been locked.
    EXPECT_FALSE(window.view.holdPosition);
}

// Walking obeys the region's bounding flag as well as the zone's affectsWalking, so each call has
// to change both or neither. The steps build on each other: the zone is enabled again before the
// two cases that must leave it alone.
TEST_F(AvatarBuiltIns, ExclusionZonesSwitchTheWalkGraphAndTheZoneTogether)
{
    float result = -1;
    ASSERT_EQ(Call("_DisableExclusionZone(zone0)", result), "");
    EXPECT_FALSE(Zone().affectsWalking);
    EXPECT_FALSE(Region().bounding);
    ASSERT_EQ(Call("_EnableExclusionZone(zone0)", result), "");
    EXPECT_TRUE(Zone().affectsWalking);
    EXPECT_TRUE(Region().bounding);

    // A layer the graph does not have changes neither.
    ASSERT_EQ(Call("_DisableExclusionZone(zone7)", result), "");
    EXPECT_TRUE(Zone().affectsWalking);
    EXPECT_TRUE(Region().bounding);

    // Without a walk graph no layer is found, so the zones stay too.
    area->GetWalkData()->DiscardWalkGraph();
    ASSERT_EQ(Call("_DisableExclusionZone(zone0)", result), "");
    EXPECT_TRUE(Zone().affectsWalking);
}

// The second parameter is a truth value: 0 makes the link unpickable, and 2 allows it just as 1
// would.
TEST_F(AvatarBuiltIns, AllowingAProcedureSetsTheLinksFlag)
{
    float result = -1;
    ASSERT_EQ(Call("_SetAllowProcExec(valve, 0)", result), "");
    EXPECT_FALSE(linked->IsPickable());
    ASSERT_EQ(Call("_SetAllowProcExec(valve, 2)", result), "");
    EXPECT_TRUE(linked->IsPickable());
}

TEST_F(AvatarBuiltIns, MovingResetsTheHeightOffsetAndJumpingKeepsIt)
{
    window.open = true;
    GFXView& view = window.view;
    float result = -1;
    // Both calls must put the camera at the x, z and yaw of "place", that is 3, -4 and 0.5. The
    // camera and the offset are reset in each round, so the second call cannot pass on the work of
    // the first.
    for (const char* call : {"_MoveAvatarToArea(place)", "_JumpToLocation(place)"}) {
        SCOPED_TRACE(call);
        view.eyeHeightOffset = 0.5f;
        view.Camera().SetPosition(Vec3(0, 0, 0));
        ASSERT_EQ(Call(call, result), "");
        EXPECT_EQ(view.GetCamera().GetPosition().x, 3.0f);
        EXPECT_EQ(view.GetCamera().GetPosition().z, -4.0f);
        EXPECT_EQ(view.GetCamera().GetYaw(), 0.5f);
        // The expected offset depends on the call's name: 0 after _MoveAvatarToArea, and the 0.5
        // set above after _JumpToLocation.
        EXPECT_EQ(view.eyeHeightOffset, std::string(call).find("_Move") == 0 ? 0.0f : 0.5f);
    }

    ASSERT_EQ(Call("_LockAvatarMovement()", result), "");
    EXPECT_TRUE(view.holdPosition);
    ASSERT_EQ(Call("_UnlockAvatarMovement()", result), "");
    EXPECT_FALSE(view.holdPosition);

    // The name comes from the view's current region and is written into the string variable passed
    // as argument.
    view.currentRegionName = "Stairs";
    ASSERT_EQ(Call("_GetOnChangeTriggerZoneName(text)", result), "");
    EXPECT_EQ(zoneName->value, "Stairs");
}

TEST_F(AvatarBuiltIns, AFadeRendersUntilItsDurationHasPassed)
{
    window.open = true;
    FrameView& view = window.view;
    // The inverse of the step in Present: ticks back to milliseconds, so that one frame reads as
    // 40.
    const auto milliseconds = [&] { return clock.counter * 1000 / clock.frequency; };
    // A pending walk key is dropped with the fade.
    if (NodeModifierWalk* walk = view.GetWalkModifier())
        walk->AddDirection(WalkRight);

    float result = -1;
    int64_t start = milliseconds();
    ASSERT_EQ(Call("_FadeScreenOut(2)", result), "");
    // The fade may stop at the first frame at or after 2000 ms and may show one more for the end
    // level, hence the allowance of less than two frames.
    EXPECT_GE(milliseconds() - start, 2000);
    EXPECT_LT(milliseconds() - start, 2000 + 2 * 40);
    // 2000 ms at 40 ms a frame makes at least 50 frames.
    ASSERT_GE(view.levels.size(), 50u);
    EXPECT_EQ(view.levels.front(), 1.0f);
    EXPECT_EQ(view.levels.back(), 0.0f);
    // Read backwards the levels must be ascending, so in time they never rise; equal neighbours
    // are allowed.
    EXPECT_TRUE(std::is_sorted(view.levels.rbegin(), view.levels.rend())) << "the level only falls";
    EXPECT_TRUE(view.pausedWhileShown);
    EXPECT_FALSE(TheSceneEngine.IsPaused());
    // The placement is invalidated once for the whole fade, not once per frame.
    EXPECT_EQ(window.invalidations, 1);
    if (NodeModifierWalk* walk = view.GetWalkModifier()) {
        EXPECT_EQ(walk->GetDirections(), 0);
    }

    // None, or no duration that is a number, completes at once with the end level.
    for (const char* call : {"_FadeScreenIn(0)", "_FadeScreenIn(-1)", "_FadeScreenIn(_PositiveInfinity())"}) {
        SCOPED_TRACE(call);
        view.levels.clear();
        start = milliseconds();
        ASSERT_EQ(Call(call, result), "");
        // Just one frame is shown, already at level 1, and the clock check below confirms it: one
        // Present is 40 ms.
        EXPECT_EQ(view.levels, (std::vector<float>{1.0f}));
        EXPECT_EQ(milliseconds() - start, 40);
    }

    // A fade longer than a procedure may hold the program stops at 30 seconds.
    view.levels.clear();
    start = milliseconds();
    ASSERT_EQ(Call("_FadeScreenIn(100)", result), "");
    EXPECT_GE(milliseconds() - start, 30000);
    EXPECT_LT(milliseconds() - start, 30000 + 2 * 40);
    // Although cut off after 30 of the 100 seconds, the fade still finishes on its end level and
    // does not stay half dark.
    EXPECT_EQ(view.levels.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(view.levels.begin(), view.levels.end()));
}

} // namespace
} // namespace tarvik
