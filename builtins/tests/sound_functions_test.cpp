// The sound and tracking built-ins as a running procedure reaches them; the
// engine and the 3D viewer are a recording fake.
#include "builtins_test_support.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "core/archive/paths.h"
#include "builtins/engine_builtins.h"
#include "language/values/queue_values.h"
#include "simulation/runtime/sound_set.h"
#include "simulation/tests/fake_sound_viewer.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// These tests call the sound and viewer tracking built-ins from procedures and compare the results
// with what a fake viewer recorded and with the sound sets kept by the system. The fixture
// attaches the fake to the system before each test. Its teardown stops the sound sets while the
// fake is still attached and only then clears the pointer, because the fake is destroyed along
// with the fixture. Wrong queue types are checked at build time, and tracking is followed through
// a start, a finish and a replay over successive steps.
class SoundBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        system().soundViewer = &viewer;
        // Both files are known to the fake with the same length, so no result can depend on which
        // one ends first.
        viewer.lengths = {{"a.wav", 50.0f}, {"b.wav", 50.0f}};
    }
    void TearDown() override
    {
        system().StopAllSoundSets();
        system().soundViewer = nullptr;
        BuiltInsTest::TearDown();
    }
    testing::FakeSoundViewer viewer;
};

TEST_F(SoundBuiltIns, HelpTextsAndRowsAreTheLibrarys)
{
    struct Case {
        const char* prototype;
        const char* helpStart;
    };
    const Case cases[] = {
        {"_PlaySoundFile(filename,count)", "Internally defined.\nPlays the indicated sound.\n\nloop = -1"},
        {"_CancelSound()", "Internally defined.\nCancels any sound file currently being played by the computer."},
        {"_DeleteAllSounds3D()", "Internally defined.\nCancels all current 3D sounds.  The return value is 0."},
        {"_PlaySoundFile3D(viewer,filename,iterations)",
         "Internally defined.\nPlays the indicated sound file in 3D space.\n\nviewer = 1 makes"},
        {"_PlaySoundFiles3D(viewer,filenames,repetitions)",
         "Internally defined.\nPlays the indicated sound files in 3D space."},
        {"_PauseSound3D(identifier)", "Internally defined.\nPauses the indicated sound.  The sound identifier"},
        {"_DeleteSound3D(identifier)", "Internally defined.\nStops the indicated sound, and removes the entry"},
        {"_Start3DViewerTracking()", "Internally defined.\nStarts tracking the viewer location in the 3D window."},
        {"_Finish3DViewerTracking(queue 3D, queue int time, queue int items, queue int images, queue int handlers)",
         "Internally defined./nStops tracking the 3D viewer.  _Start3DViewerTracking must"},
        {"_Start3DViewerPlayback(queue 3D, queue int time, queue int items, queue int images, queue int handlers)",
         "Internally defined.\nStarts a 3D playback.  The data passed would have been returned by "
         "_Finish3DViewerTracking../n/nThe return value is 0."},
    };
    for (const Case& c : cases) {
        Function* function = GetFunctionLibrary().Find(c.prototype);
        ASSERT_NE(function, nullptr) << c.prototype;
        EXPECT_EQ(function->GetName(), c.prototype);
        // rfind with position 0 matches only at the very start, so each row needs just the opening
        // of its help text.
        EXPECT_EQ(function->GetHelpText().rfind(c.helpStart, 0), 0u) << function->GetHelpText();
    }
}

TEST_F(SoundBuiltIns, SoundSetsFromProcedures)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddQueueString("names");
    probe->dynamicVariables.AddQueueLong("counts");
    auto* names = static_cast<NumObjQueueString*>(probe->FindVariable("names"));
    auto* counts = static_cast<NumObjQueueLong*>(probe->FindVariable("counts"));
    // The two queues are read in pairs: one repetition count for each file name.
    names->Elements() = {"a.wav", "b.wav"};
    counts->Elements() = {2, -1};
    Program(probe, {"_PlaySoundFile3D(0, \"a.wav\", 3)", "_PlaySoundFile3D(0, \"a.wav\", 3)",
                    "_PlaySoundFile3D(1, \"a.wav\", 3)", "_PlaySoundFile3D(2, \"a.wav\", 3)",
                    "_PlaySoundFiles3D(0, names, counts)", "_PauseSound3D(5)", "_PauseSound3D(3)",
                    "_DeleteSound3D(1)", "_DeleteSound3D(1)", "_DeleteAllSounds3D()", "_DeleteSound3D(4)",
                    "_PlaySoundFile(\"b.wav\", -1)", "_PlaySoundFile(\"a.wav\", 5)", "_CancelSound()"});
    RunOnce();
    // Playing a.wav twice away from the viewer gives set 1 both times. Viewer values 1 and 2 both
    // give set 2, so any difference is only between zero and these. The file list becomes set 3.
    // Pausing or deleting an unknown set gives -1, as does deleting set 1 a second time.
    const float expected[] = {1, 1, 2, 2, 3, -1, 0, 0, -1, 0, -1, 1, 1, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(R(probe, i), expected[i]) << i << ::testing::PrintToString(Log());
    // Two engine sounds were started, and _CancelSound, as the last statement, cleared the one
    // still playing.
    EXPECT_TRUE(viewer.engineSound.empty());
    // Set 1 was deleted by its number. Sets 2 and 3 are still listed after _DeleteAllSounds3D,
    // whose effect shows in the viewer's log as "stop all".
    EXPECT_EQ(system().soundSets.size(), 2u); // 2 at the viewer and the queued 3
    ASSERT_NE(system().FindSoundSet(3), nullptr);
    ASSERT_NE(system().FindSoundSet(2), nullptr);
    // The pause made by statement 6 is still in force after the later calls.
    EXPECT_EQ(system().FindSoundSet(3)->state, SoundSet::kPausedByCall);
    EXPECT_EQ(system().FindSoundSet(3)->files, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_TRUE(system().FindSoundSet(2)->atViewer);
    EXPECT_FALSE(system().FindSoundSet(3)->atViewer);
    EXPECT_NE(std::find(viewer.log.begin(), viewer.log.end(), "stop all"), viewer.log.end());
}

TEST_F(SoundBuiltIns, TheEngineSoundLoopsOnlyForMinusOne)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddLocalFloat("n");
    Program(probe, {"_PlaySoundFile(\"a.wav\", n)"});
    // The count is a variable, so one compiled program serves all four values.
    for (float n : {-1.0f, 0.0f, 1.0f, 5.0f}) {
        probe->FindVariable("n")->SetFloat(n);
        RunOnce();
        // Only exactly -1 loops; 0, 1 and 5 all start the plain sound.
        EXPECT_EQ(viewer.engineSound, n == -1.0f ? "a.wav loop" : "a.wav") << n;
    }
}

TEST_F(SoundBuiltIns, QueuesOfTheWrongKindAreReportedWhenCompiled)
{
    SimObj* probe = Make("Probe");
    // This queue holds floats, where one function wants strings and the other wants 3D locations.
    // The other queues have the right type, so each call has a single fault to report.
    probe->dynamicVariables.AddQueueFloat("wrong");
    probe->dynamicVariables.AddQueueLong("counts");
    probe->dynamicVariables.AddQueueLong("times");
    Program(probe, {"_PlaySoundFiles3D(0, wrong, counts)",
                    "_Finish3DViewerTracking(wrong, times, times, times, times)"});
    // One build has to report both calls, so compiling must go on past the first error.
    executive().Build(false);
    const std::vector<std::string> log = Log();
    // Looks for the text anywhere in a line, since a log line may hold more than the message
    // itself.
    auto has = [&](const std::string& text) {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    // Parameters are counted from 0, so the second argument is reported as number 1.
    EXPECT_TRUE(has("Parameter 1 (counting from 0) of _PlaySoundFiles3D(viewer,filenames,repetitions) must be a "
                    "variable of type queue<string>."))
        << ::testing::PrintToString(log);
    EXPECT_TRUE(has("Parameter 0 (counting from 0) of _Finish3DViewerTracking(queue 3D, queue int time, queue int "
                    "items, queue int images, queue int handlers) has the wrong variable type."))
        << ::testing::PrintToString(log);
}

TEST_F(SoundBuiltIns, TrackingFromProceduresFillsTheQueuesAtTheNextStepEnd)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddQueueLocation3D("where");
    for (const char* name : {"times", "items", "images", "handlers"})
        probe->dynamicVariables.AddQueueLong(name);
    probe->dynamicVariables.AddLocalFloat("phase");
    auto* items = static_cast<NumObjQueueLong*>(probe->FindVariable("items"));
    // Phase 0 starts, phase 1 finishes, phase 2 replays.
    probe->dynamicVariables.AddLocalFloat("r0");
    // The phase variable picks one call per step, so the test can move through the sequence
    // without recompiling. The result goes to r0, the name that R(probe, 0) reads.
    probe->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(
        "if (phase == 0) r0 = _Start3DViewerTracking();\n"
        "if (phase == 1) r0 = _Finish3DViewerTracking(where, times, items, images, handlers);\n"
        "if (phase == 2) r0 = _Start3DViewerPlayback(where, times, items, images, handlers);\n");
    probe->MarkChangedAndRecompile();
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvik-sound-builtins-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Tracking writes its state file next to the simulation file, so the path has to be set before
    // tracking starts.
    executive().simulationFileName = (folder / "plant.sos").string();
    StoreFolderOfPath(executive().simulationFileName);
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_TRUE(executive().trackingActive);
    // This is the only event recorded, and its item id is what must turn up in the items queue
    // after the finish.
    executive().RecordTrackingEvent(probe, 0, 5);
    viewer.positions = {Location3D{1, 2, 3, 0, 0, 0}};
    probe->FindVariable("phase")->SetFloat(1);
    // The queues are filled at the end of this step, not while the statement runs, so they are
    // read only after RunStep returns.
    executive().RunStep();
    // The state at the start came back (r0 as the start left it), then the queues were filled.
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_TRUE(std::filesystem::exists(folder / "testdy.sos"));
    EXPECT_FALSE(std::filesystem::exists(folder / "~playback.sos"));
    // The pointer taken before the run is still used here, so bringing back the start state must
    // keep the same queue object.
    EXPECT_EQ(std::vector<int32_t>(items->Elements().begin(), items->Elements().end()),
              std::vector<int32_t>{probe->id});
    probe->FindVariable("phase")->SetFloat(2);
    executive().RunStep();
    EXPECT_EQ(R(probe, 0), 1.0f);
    // The extra element goes in after the replay has started and must not appear in playedItems
    // below.
    items->Elements().push_back(77); // the replay has its own copies
    EXPECT_EQ(viewer.playbacks, 1);
    EXPECT_EQ(viewer.playedItems, std::vector<int32_t>{probe->id});
    EXPECT_EQ(viewer.playedPositions.size(), 1u);
    // The file name and stored folder are cleared before the directory goes, so that later tests
    // do not inherit a path that no longer exists.
    executive().simulationFileName.clear();
    StoreFolderOfPath("");
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace tarvik
