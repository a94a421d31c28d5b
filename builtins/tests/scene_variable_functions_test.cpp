// The built-ins on scene variables as a running procedure reaches them: the
// scene is the fake back end's, its clock the fake clock, and procedure calls
// go to a recording caller.
#include "builtins_test_support.h"

#include "core/exception_code.h"
#include "builtins/scene_variable_builtins.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/node_modifiers.h"
#include "engine/scene/object_light.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/testing/scene_fakes.h"
#include "language/values/location_values.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// These tests drive the sound, animation and scheduling built-ins against a fake scene, checking
// return values, error texts and the state left in the scene engine. The fixture gives Probe one
// variable for each case, including an empty reference and a light index with no light behind it.
// Delayed calls go from a procedure into the engine's schedule and run when a later tick finds
// them due, so those tests first run the procedure and then move the clock. This recorder takes
// the place of the real procedure caller and keeps object ids in the order they ran.
class RecordingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        ran.push_back(hook.objectId);
        return 1;
    }
    // Accepting every hook lets the tests use made-up object and procedure ids.
    bool Check(const ProcedureHook&) override { return true; }
    std::vector<int32_t> ran;
};

// Builds the scene and Probe's variables before each test and undoes the global changes
// afterwards. The procedure caller and the scene engine outlive a test, so whatever is set on them
// has to be reset in TearDown.
class SceneVariableBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        probe = Make("Probe");
        // The number passed to MakeVariable picks the kind: 5 is accepted as a sound and 3 as an
        // item link, while 8 and 9 are cast below to a procedure call and a light. Kind 6 serves
        // only as a wrong argument.
        Add("snd", MakeVariable(5));
        Add("text", MakeVariable(6));
        Add("link", MakeVariable(3));
        Add("empty", nullptr);
        probe->dynamicVariables.AddLocalFloat("number");
        // The calls differ only in object id, which is the value the recorder keeps, so the
        // recorded list tells which call ran.
        for (int32_t id : {1, 2, 3}) {
            auto call = MakeVariable(8);
            static_cast<ProcCallVariable&>(*call).hook.objectId = id;
            static_cast<ProcCallVariable&>(*call).hook.procedureId = 1;
            Add("call" + std::to_string(id), std::move(call));
        }
        auto lamp = std::make_unique<ObjectLight>();
        // Copying key 0 to frame 10 gives the light a range of 0 to 10; the animation tests depend
        // on both ends.
        lamp->SetKey(10, *lamp->GetKey(0));
        // The raw pointer is taken before the move, because lamp is null afterwards. It stays
        // usable until TearDown deletes the lights.
        light = lamp.get();
        TheSceneEngine.AddLight(std::move(lamp));
        TheSceneEngine.AddLight(std::make_unique<ObjectLight>()); // one frame only
        // Indices 0 and 1 match the two lights just added, while 5 points past them.
        for (int32_t index : {0, 1, 5}) {
            auto variable = MakeVariable(9);
            static_cast<LightVariable&>(*variable).light = index;
            Add("light" + std::to_string(index), std::move(variable));
        }
    }
    void TearDown() override
    {
        // The caller is put back for every test, including those that never replaced it, so a test
        // that ends early leaves no recorder behind.
        SetProcedureCaller(previousCaller);
        TheSceneEngine.Resume();
        TheSceneEngine.DeleteLights();
        BuiltInsTest::TearDown();
    }
    // Wraps a scene variable in a value that the procedure can name. A null variable leaves the
    // reference empty, which is how "empty" comes about.
    void Add(const std::string& name, std::unique_ptr<Variable> variable)
    {
        VariableReference reference;
        if (variable) {
            // The name has to be set before release(), which leaves the unique_ptr null.
            variable->name = name;
            reference = VariableReference(variable.release());
        }
        auto value = std::make_unique<NumObj3D>(reference);
        value->SetName(name);
        probe->dynamicVariables.Append(std::move(value));
    }
    // The fake clock only moves when told to, so each step advances it first and then lets the
    // engine look at the new time.
    void Tick(double ms)
    {
        scene.factory.time.AdvanceMilliseconds(ms);
        TheSceneEngine.Tick();
    }

    testing::FakeScene scene;
    SimObj* probe = nullptr;
    ObjectLight* light = nullptr;
    RecordingCaller caller;
    // This is read while the fixture is being built, before a test body can install its recorder.
    ProcedureCaller* previousCaller = GetProcedureCaller();
};

TEST_F(SceneVariableBuiltIns, PrototypesHelpTextsAndFlagAreTheLibrarys)
{
    const char* const cases[][2] = {
        {"_SetItemTime(item, time)", "Sets the current time for a given 3D item."},
        {"_PlaySoundVar(sound, loop)", "Plays a sound variable."},
        {"_PlaySoundVarAndCallProc(sound, proc_call, delta)",
         "Plays a sound variable and calls a procedure when the sound finishes and the given delta time elapses "
         "after it has done so."},
        {"_PlaySoundVar3D(sound, location, loop)", "Plays a sound variable at the given 3D location."},
        {"_StopSoundVar(sound)", "Stops the playback of a sound variable."},
        {"_IsSoundVarPlaying(sound)", "Checks wether the given sound variable is playing."},
        {"_SetSoundVarVolume(sound, vol_dB)", "Sets the volume of the given sound variable."},
        {"_LoopItemAnimation(item, speed)", "Starts an animation loop."},
        {"_ItemTimeDecrease(item, destin_time)",
         "Starts an animation which decreases the current time value to the given one."},
        {"_ItemTimeIncrease(item, destin_time)",
         "Starts an animation which increases the current time value to the given one."},
        {"_ItemTimePlayAnimAndCallProc(item, start_time, end_time, proc_call, delta, start_avatar_height, "
         "end_avatar_height)",
         "Plays an animation and executes some code when finished."},
        {"_ScheduleProcCall(proc_call, time_delta)", "Schedules a procedure."},
    };
    // The prototype is both the lookup key and the expected name. Help texts are compared whole,
    // so spelling and spacing count.
    for (const auto& c : cases) {
        Function* function = GetFunctionLibrary().Find(c[0]);
        // A missing function ends the test here, since the lines below would dereference null.
        ASSERT_NE(function, nullptr) << c[0];
        EXPECT_EQ(function->GetName(), c[0]);
        EXPECT_EQ(function->GetHelpText(), std::string("Internally defined.\n") + c[1]);
        EXPECT_EQ(function->flag, 1) << c[0];
        EXPECT_FALSE(function->NeedsOwnInstance()) << c[0];
    }
}

// Every call returns 0 (a number where a scene variable belongs does nothing),
// or fails with its text.
TEST_F(SceneVariableBuiltIns, CallsAgainstResultsAndErrorTexts)
{
    struct Case {
        const char* call;
        const char* error; // null: runs and returns 0
    };
    // The messages are written out in full because they differ in detail: some have a space before
    // the bracket and some do not, and the accepted kinds are worded differently.
    const Case cases[] = {
        {"_SetItemTime(number, 3)", nullptr},
        {"_SetItemTime(link, 3)", nullptr}, // a link without an item
        {"_SetItemTime(light5, 3)", nullptr},
        {"_SetItemTime(snd, 3)", "Invalid 1st parameter in _SetItemTime (item_link_3d or light expected)."},
        {"_SetItemTime(empty, 3)", "Invalid 1st parameter in _SetItemTime (item_link_3d or light expected)."},
        {"_PlaySoundVar(snd, 0)", nullptr},
        {"_PlaySoundVar(number, 0)", nullptr},
        {"_PlaySoundVar(text, 0)", "Invalid 1st parameter in _PlaySoundVar (sound_3d expected)."},
        {"_PlaySoundVarAndCallProc(number, call1, 1)", nullptr},
        {"_PlaySoundVarAndCallProc(link, call1, 1)",
         "Invalid 1st parameter in _PlaySoundVarAndCallProc(sound expected)."},
        {"_PlaySoundVarAndCallProc(snd, snd, 1)",
         "Invalid 2nd parameter in _PlaySoundVarAndCallProc(proc_call expected)."},
        {"_PlaySoundVar3D(snd, link, 1)", nullptr},
        {"_PlaySoundVar3D(call1, link, 1)", "Invalid 1st parameter in _PlaySoundVar3D (sound_3d expected)."},
        {"_PlaySoundVar3D(snd, light0, 1)", "Invalid 2nd parameter in _PlaySoundVar3D (link_3d expected)."},
        {"_StopSoundVar(snd)", nullptr},
        {"_StopSoundVar(empty)", "Invalid 1st parameter in _StopSoundVar (sound_3d expected)."},
        {"_IsSoundVarPlaying(snd)", nullptr}, // no sound object: not playing
        {"_IsSoundVarPlaying(link)", "Invalid 1st parameter in _IsSoundVarPlaying (sound_3d expected)."},
        {"_SetSoundVarVolume(snd, 6)", nullptr},
        {"_SetSoundVarVolume(text, 6)", "Invalid 1st parameter in _SetSoundVarVolume (sound_3d expected)."},
        {"_LoopItemAnimation(number, 1)", nullptr},
        {"_LoopItemAnimation(empty, 1)", "Invalid 1st parameter in _LoopItemAnimation(link_3d or light expected)."},
        {"_LoopItemAnimation(snd, 1)", "Invalid 1st parameter in _LoopItemAnimation(link_3d or light expected)."},
        {"_ItemTimeDecrease(text, 0)", "Invalid 1st parameter in _ItemTimeDecrease (link_3d or light expected)."},
        {"_ItemTimeIncrease(call1, 0)", "Invalid 1st parameter in _ItemTimeIncrease (link_3d or light expected)."},
        {"_ItemTimePlayAnimAndCallProc(snd, 0, 10, snd, 0, 0, 0)", nullptr}, // no walk window: nothing checked
        {"_ScheduleProcCall(number, 1)", nullptr},
        {"_ScheduleProcCall(snd, 1)", "Invalid 1st parameter in _ScheduleProcCall (procedure_call expected)."},
    };
    for (const Case& c : cases) {
        Program(probe, {c.call});
        // The case before may have left RunOnce through an exception, so the run mode is set again
        // each time.
        executive().SetRunMode(0);
        // This stays empty unless something is thrown, and that is what the cases without an error
        // text check.
        std::string failure;
        try {
            RunOnce();
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 6) << c.call;
            failure = e.text;
        }
        if (c.error) {
            EXPECT_EQ(failure, c.error) << c.call;
            EXPECT_EQ(R(probe, 0), -99.0f) << c.call; // the statement never finished
        } else {
            EXPECT_EQ(failure, "") << c.call;
            EXPECT_EQ(R(probe, 0), 0.0f) << c.call << ::testing::PrintToString(Log());
        }
    }
    // Nothing was scheduled by a call that failed or was given a number.
    EXPECT_TRUE(TheSceneEngine.GetScheduledCalls().empty());
}

TEST_F(SceneVariableBuiltIns, LightAnimationsStartOnlyWhereTheyHaveSomewhereToGo)
{
    Program(probe, {"_SetItemTime(light0, 4)", "_ItemTimeIncrease(light0, -1)"});
    RunOnce();
    // The animation has only been started, not advanced, so the light still stands at the frame
    // that _SetItemTime gave it.
    EXPECT_EQ(light->GetCurrentFrame(), 4u);
    auto* modifier = dynamic_cast<NodeModifierAnimation*>(light->currentAnimation);
    ASSERT_NE(modifier, nullptr);
    EXPECT_TRUE(modifier->IsActive());
    EXPECT_EQ(modifier->GetMode(), NodeModifierAnimation::ForwardTo);
    // A destination of -1 means the end of the range in the direction of travel: frame 10 when
    // increasing and, further down, frame 0 when decreasing.
    EXPECT_EQ(modifier->GetTargetFrame(), 10u);

    // The same modifier is reused; a target behind the current time leaves it idle.
    Program(probe, {"_ItemTimeIncrease(light0, 2)"});
    RunOnce();
    EXPECT_EQ(light->currentAnimation, modifier);
    // The light is still at frame 4, so an increase towards 2 has nowhere to go.
    EXPECT_FALSE(modifier->IsActive());

    Program(probe, {"_ItemTimeDecrease(light0, -1)"});
    RunOnce();
    EXPECT_TRUE(modifier->IsActive());
    EXPECT_EQ(modifier->GetMode(), NodeModifierAnimation::BackwardTo);
    EXPECT_EQ(modifier->GetTargetFrame(), 0u);

    // Speeds of zero or below fall back to 1, while a positive one such as 2.5 is kept.
    for (const char* speed : {"0", "-3", "2.5"}) {
        Program(probe, {std::string("_LoopItemAnimation(light0, ") + speed + ")"});
        RunOnce();
        EXPECT_EQ(modifier->GetMode(), NodeModifierAnimation::Loop);
        EXPECT_EQ(modifier->speed, std::string(speed) == "2.5" ? 2.5f : 1.0f) << speed;
    }

    // A light of one frame ignores the animations but takes its time.
    const auto& lights = TheSceneEngine.GetLights();
    // Index 1 is the light that SetUp added without a second key.
    ObjectLight* still = lights[1].get();
    Program(probe, {"_LoopItemAnimation(light1, 1)", "_ItemTimeIncrease(light1, -1)"});
    RunOnce();
    // The modifier is created even though there is nothing to animate; it just never becomes
    // active.
    ASSERT_NE(still->currentAnimation, nullptr);
    EXPECT_FALSE(still->currentAnimation->IsActive());
}

TEST_F(SceneVariableBuiltIns, ScheduledCallsRunMostOverdueFirstAndPausedTimeDoesNotCount)
{
    Program(probe, {"_ScheduleProcCall(call1, 0.1)", "_ScheduleProcCall(call2, 0.05)",
                    "_ScheduleProcCall(call3, 1.9999)"});
    RunOnce();
    ASSERT_EQ(TheSceneEngine.GetScheduledCalls().size(), 3u) << ::testing::PrintToString(Log());
    // The recorder goes in after the procedure has scheduled its calls and before the first tick
    // that could run one.
    SetProcedureCaller(&caller);
    TheSceneEngine.Tick(); // the first tick starts the frame clock
    // Delays are given in seconds, so the calls fall due at 100 and 50 ms. At 120 ms call1 is 20
    // ms late and call2 is 70 ms late, which puts call2 first.
    Tick(120);
    EXPECT_EQ(caller.ran, (std::vector<int32_t>{2, 1}));

    TheSceneEngine.Pause(false);
    // The clock moves without a tick while paused. Were these 5000 ms counted, call3 would run at
    // the next tick.
    scene.factory.time.AdvanceMilliseconds(5000);
    TheSceneEngine.Resume();
    Tick(1870); // 1990 ms of running time
    EXPECT_EQ(caller.ran.size(), 2u);
    Tick(8); // 1998: the delay was truncated to 1999
    EXPECT_EQ(caller.ran.size(), 2u);
    // Running time is now 2018 ms, past the 1999 at which call3 falls due.
    Tick(20);
    EXPECT_EQ(caller.ran, (std::vector<int32_t>{2, 1, 3}));
}

TEST_F(SceneVariableBuiltIns, ASoundAndCallIsDueAfterTheSoundsLengthAndTheDelta)
{
    // No sound system: the sound has no length, so the call waits for the delta alone.
    Program(probe, {"_PlaySoundVarAndCallProc(snd, call1, 0.5)"});
    RunOnce();
    ASSERT_EQ(TheSceneEngine.GetScheduledCalls().size(), 1u) << ::testing::PrintToString(Log());
    SetProcedureCaller(&caller);
    TheSceneEngine.Tick();
    // The delta of 0.5 is 500 ms, so the call must still wait at 490 and have run at 510.
    Tick(490);
    EXPECT_TRUE(caller.ran.empty());
    Tick(20);
    EXPECT_EQ(caller.ran, (std::vector<int32_t>{1}));
}

// Supplies a walk view backed by a dummy, returning the same view on every request.
class OneWalkView : public Walk3DExViews {
public:
    GFXView* Current3DExView() override { return &view; }
    GFXViewDummy view;
};

TEST_F(SceneVariableBuiltIns, PlayAndCallNeedsTheWalkViewChecksTheCallFirstAndRunsItAtTheEnd)
{
    OneWalkView walk;
    // The setter returns the views it replaces, kept here so that the last line can put them back.
    Walk3DExViews* previous = SetWalk3DExViews(&walk);
    // The first call has a sound in both checked places and gets the message for the 4th
    // parameter, which shows that the procedure call is tested before the item. With no walk view,
    // the same call returned 0 in the table of cases above.
    const std::pair<const char*, const char*> failures[] = {
        {"_ItemTimePlayAnimAndCallProc(snd, 0, 10, snd, 0, 0, 0)",
         "Invalid 4th parameter in _ItemTimePlayAnimAndCallProc (proc_call expected)."},
        {"_ItemTimePlayAnimAndCallProc(snd, 0, 10, call1, 0, 0, 0)",
         "Invalid 1st parameter in _ItemTimePlayAnimAndCallProc (link_3d or light expected)."},
    };
    for (const auto& [call, text] : failures) {
        Program(probe, {call});
        executive().SetRunMode(0);
        std::string failure;
        try {
            RunOnce();
        } catch (const ExceptionCode& e) {
            failure = e.text;
        }
        EXPECT_EQ(failure, text) << call;
    }

    Program(probe, {"_ItemTimePlayAnimAndCallProc(light0, 0, 10, call1, 0, 0, 100)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    auto* modifier = dynamic_cast<NodeModifierAnimation*>(light->currentAnimation);
    ASSERT_NE(modifier, nullptr);
    // Start 0 and end 10 are both given, so the modifier plays a range instead of heading for a
    // single target.
    EXPECT_EQ(modifier->GetMode(), NodeModifierAnimation::RangeForward);
    SetProcedureCaller(&caller);
    SetFrameTime(20);
    // One step with a frame time of 20 reaches the end. The light stops at frame 10, and as the
    // delta is 0 the call runs within this same step, without an engine tick.
    modifier->Advance();
    EXPECT_EQ(caller.ran, (std::vector<int32_t>{1}));
    EXPECT_EQ(light->GetCurrentFrame(), 10u);
    SetWalk3DExViews(previous);
}

} // namespace
} // namespace tarvik
