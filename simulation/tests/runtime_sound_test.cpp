// Sound sets in the run step (counting plays against the file's length,
// repetitions, looping, files that do not open, the areas a sound reaches,
// pause and resume with the run), and the recording and replay of the walk
// through the 3D window carried out at the end of a run step.
#include "core/archive/paths.h"
#include "language/values/queue_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/sound_set.h"
#include "runtime_test_support.h"

#include <filesystem>

namespace tarvik {
namespace {

using testing::ExecutiveTest;

// Fixture for sets played against a fake viewer. The tests move the avatar and set file lengths
// through the viewer's fields, drive the executive's sound calls by hand, and read back what the
// viewer logged.
class Sounds : public ExecutiveTest {
protected:
    void SetUp() override {
        ExecutiveTest::SetUp();
        System().soundViewer = &viewer;
    }
    void TearDown() override {
        // The sets go first, while the executive and the viewer that made their sounds both still
        // exist; the base class then ends the executive.
        System().StopAllSoundSets();
        ExecutiveTest::TearDown();
    }
    ProcessArea* Area(const std::string& name, ProcessArea* outer, bool boundary) {
        auto* area = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
        area->SetName(name);
        if (outer)
            area->SetProcessArea(outer);
        // The flag decides how far a sound carries: one made in an area inside a boundary area
        // reaches that boundary area, and with it the sibling areas there.
        if (boundary)
            area->drawing.flags |= kSoundBoundaryFlag;
        return area;
    }
    SoundSet* Set(int id) {
        return System().FindSoundSet(id);
    }
    // Runs only the sound part that precedes a step, so no procedures run and PostSimulateSounds,
    // which also starts sets, stays a separate call in the tests.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            executive->PreSimulateSounds();
    }
    testing::FakeSoundViewer viewer; // outlives the executive's sets
};

TEST_F(Sounds, TheStepCountsPlaysAgainstTheLengthAndRemovesFinishedSets) {
    viewer.lengths = {{"a.wav", 3.0f}, {"b.wav", 2.0f}, {"silent.wav", 0.0f}};
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<int32_t> counts;
        // Each step counts one unit of length. For a.wav (3) played twice, step 1 clears the flag,
        // steps 2 to 4 are the first play and steps 5 to 7 the second, so after step 6 one play is
        // counted and after step 7 the set is gone. With 0 here the check for a living set is left
        // out.
        int stepsAlive;  // the set is still there after this many steps...
        int fileIndex;   // ...at this file
        int plays;       // ...with these plays of it
        int stepsGone;   // and gone after this many (0: never within 60)
    };
    const Case cases[] = {
        // The first step only clears the just-started flag.
        {"one file played twice", {"a.wav"}, {2}, 6, 0, 1, 7},
        {"a negative count loops", {"a.wav"}, {-1}, 60, 0, 0, 0},
        {"two files once each", {"a.wav", "b.wav"}, {1, 1}, 5, 1, 0, 6},
        {"a file that does not open counts as played once", {"missing.wav", "b.wav"}, {3, 1}, 2, 1, 0, 3},
        {"even when it would loop", {"missing.wav"}, {-1}, 0, 0, 0, 1},
        {"a file without length too", {"silent.wav"}, {5}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The looping case never ends by itself, so its set has to be cleared before the next case
        // starts.
        System().StopAllSoundSets();
        const int id = System().PlaySoundSet(nullptr, c.files, c.counts);
        ASSERT_GT(id, 0) << c.what;
        if (c.stepsAlive > 0) {
            Steps(c.stepsAlive);
            SoundSet* set = Set(id);
            ASSERT_NE(set, nullptr) << c.what;
            EXPECT_EQ(set->fileIndex, c.fileIndex) << c.what;
            EXPECT_EQ(set->plays, c.plays) << c.what;
            EXPECT_FALSE(set->finished) << c.what;
        }
        if (c.stepsGone > 0) {
            // Both step numbers count from the start of the set, so only the difference is still
            // to be run.
            Steps(c.stepsGone - c.stepsAlive);
            EXPECT_EQ(Set(id), nullptr) << c.what;
        }
    }
    // However a set ended, by its count, by a file that did not open or by StopAllSoundSets, no
    // sound object may be left over.
    EXPECT_EQ(viewer.live, 0);
}

TEST_F(Sounds, APlayingSetRestartsItsFileAndPlaysTheNextInItsSoundObject) {
    viewer.lengths = {{"a.wav", 2.0f}, {"b.wav", 2.0f}};
    const int id = System().PlaySoundSet(nullptr, {"a.wav", "b.wav"}, {2, 1});
    executive->PostSimulateSounds(); // a set at the viewer starts at the first update
    ASSERT_EQ(Set(id)->state, SoundSet::kPlaying);
    // One step for the flag and two for each of the two plays of a.wav make five, so six steps are
    // enough to reach b.wav. The two steps after the check then cover the rest of it.
    Steps(6);
    // The second play must restart the existing sound; only a change of file shows up as another
    // start.
    EXPECT_EQ(viewer.log, (std::vector<std::string>{"start a.wav", "restart a.wav", "start b.wav"}));
    Steps(2);
    EXPECT_EQ(Set(id), nullptr);
    EXPECT_EQ(viewer.live, 0);
    EXPECT_EQ(viewer.playing, 0);
}

TEST_F(Sounds, IdentifiersRiseAndEqualRequestsShareOneSet) {
    viewer.lengths = {{"a.wav", 3.0f}};
    SimObj* pump = Make("Pump");
    // An empty file list and a list of counts that differs in size from the files are both refused
    // with -1, and neither uses up an identifier: the next set still gets 1.
    EXPECT_EQ(System().PlaySoundSet(pump, {}, {}), -1);
    EXPECT_EQ(System().PlaySoundSet(pump, {"a.wav"}, {1, 2}), -1);
    const int first = System().PlaySoundSet(pump, {"a.wav"}, {1});
    EXPECT_EQ(first, 1);
    // The same item and files find the existing set even though the count differs. A different
    // item, here none, makes a set of its own.
    EXPECT_EQ(System().PlaySoundSet(pump, {"a.wav"}, {4}), first);
    EXPECT_EQ(System().PlaySoundSet(nullptr, {"a.wav"}, {1}), 2);
    EXPECT_EQ(System().DeleteSoundSet(first), 0);
    EXPECT_EQ(System().DeleteSoundSet(first), -1);
    // The deleted set's number is not given out again: 1 and 2 have been used, so the same request
    // now gets 3.
    EXPECT_EQ(System().PlaySoundSet(pump, {"a.wav"}, {1}), 3);
    EXPECT_EQ(System().PauseSoundSet(99, 2), -1);
    EXPECT_EQ(System().ResumeSoundSet(99), -1);
    // The item going leaves the set holding nothing of it.
    System().DeleteItem(pump);
    // A file of length 3 played once needs four steps with the flag, so five finish whatever sets
    // are left.
    Steps(5);
    EXPECT_TRUE(System().soundSets.empty());
}

TEST_F(Sounds, ASoundAtAnObjectIsHeardOnlyInTheAreasItReaches) {
    viewer.lengths = {{"hum.wav", 100.0f}};
    ProcessArea* hall = Area("Hall", nullptr, true);
    ProcessArea* north = Area("North", hall, false);
    ProcessArea* south = Area("South", hall, false);
    ProcessArea* yard = Area("Yard", nullptr, false);
    SimObj* pump = Make("Pump");
    pump->SetProcessArea(north);
    const int id = System().PlaySoundSet(pump, {"hum.wav"}, {-1});
    SoundSet* set = Set(id);
    ASSERT_NE(set, nullptr);
    // The list climbs from the pump's area to the boundary area and ends there. South is not in
    // it, yet the moves below expect the sound to play there, because South lies in Hall.
    EXPECT_EQ(set->audibleAreas,
              (std::vector<std::pair<int32_t, float>>{{north->id, 0.0f}, {hall->id, 0.0f}}));
    struct Move {
        ProcessArea* to;
        int16_t state;
    };
    // The moves alternate between places within and out of reach, so one call has to both stop and
    // start the set. A null area stands for an avatar that is nowhere.
    for (const Move& m : {Move{south, SoundSet::kPlaying}, Move{yard, SoundSet::kStopped},
                          Move{north, SoundSet::kPlaying}, Move{nullptr, SoundSet::kStopped}}) {
        viewer.avatar = m.to;
        executive->PreSimulateSounds();
        EXPECT_EQ(set->state, m.state) << (m.to ? m.to->GetName() : "nowhere");
    }
    EXPECT_EQ(viewer.log.front(), "start hum.wav loop placed");
    EXPECT_EQ(viewer.lastPosition, (std::array<float, 3>{static_cast<float>(pump->id), 0, 0}));
}

TEST_F(Sounds, MovesInsideOneBoundaryAreaUpdateNothing) {
    viewer.lengths = {{"hum.wav", 100.0f}};
    ProcessArea* hall = Area("Hall", nullptr, true);
    ProcessArea* north = Area("North", hall, false);
    ProcessArea* south = Area("South", hall, false);
    SimObj* pump = Make("Pump");
    pump->SetProcessArea(north);
    SoundSet* set = Set(System().PlaySoundSet(pump, {"hum.wav"}, {-1}));
    viewer.avatar = north;
    executive->PreSimulateSounds();
    ASSERT_EQ(set->state, SoundSet::kPlaying);
    // Stopped behind the executive's back: only an update starts it again.
    set->StopSoundSet(SoundSet::kStopped);
    // South and North lie in the same boundary area, so this move counts as no change and the set
    // stays stopped.
    viewer.avatar = south;
    executive->PreSimulateSounds();
    EXPECT_EQ(set->state, SoundSet::kStopped);
    // Hall itself counts as different from the areas inside it, so going there and back to North
    // brings the update that the move to South did not.
    viewer.avatar = hall;
    executive->PreSimulateSounds();
    viewer.avatar = north;
    executive->PreSimulateSounds();
    EXPECT_EQ(set->state, SoundSet::kPlaying);
    EXPECT_TRUE(executive->IsSameProcessArea(south, north));
    EXPECT_FALSE(executive->IsSameProcessArea(north, hall));
    EXPECT_FALSE(executive->IsSameProcessArea(north, nullptr));
}

TEST_F(Sounds, PauseAndResumeFollowTheRunAndKeepThePosition) {
    viewer.lengths = {{"a.wav", 10.0f}};
    const int id = System().PlaySoundSet(nullptr, {"a.wav"}, {-1});
    executive->SetRunMode(2);
    executive->PostSimulateSounds();
    SoundSet* set = Set(id);
    ASSERT_EQ(set->state, SoundSet::kPlaying);
    // The fake reports this share of the file as played when a sound is stopped: 0.25 of length 10
    // gives the 2.5 expected in elapsed.
    viewer.stopFraction = 0.25f;
    executive->SetRunMode(3);
    EXPECT_EQ(set->state, SoundSet::kPausedByRun);
    // Pausing gives up the sound object, so elapsed is the only record of the position. Resuming
    // makes a new sound that starts at 2.5 / 10 = 0.25.
    EXPECT_EQ(set->sound, nullptr);
    EXPECT_FLOAT_EQ(set->elapsed, 2.5f);
    // A paused set at an object is not restarted by an update.
    SimObj* pump = Make("Pump");
    ProcessArea* hall = Area("Hall", nullptr, true);
    pump->SetProcessArea(hall);
    // The file is the same but the item is not, so this is a second set and not the one paused
    // above.
    SoundSet* placed = Set(System().PlaySoundSet(pump, {"a.wav"}, {-1}));
    placed->state = SoundSet::kPausedByRun;
    viewer.avatar = hall;
    // The avatar enters the pump's area, which would start a set that was merely stopped.
    executive->PreSimulateSounds();
    EXPECT_EQ(placed->state, SoundSet::kPausedByRun);
    executive->SetRunMode(2);
    EXPECT_EQ(set->state, SoundSet::kPlaying);
    EXPECT_EQ(placed->state, SoundSet::kPlaying);
    ASSERT_NE(set->sound, nullptr);
    EXPECT_FLOAT_EQ(static_cast<testing::FakeSoundViewer::Sound*>(set->sound.get())->start, 0.25f);
    // A set paused by a call stays paused through the run's pause and start.
    EXPECT_EQ(System().PauseSoundSet(id, SoundSet::kPausedByCall), 0);
    executive->SetRunMode(3);
    executive->SetRunMode(2);
    // The two paused states are kept apart so that starting the run wakes only the sets the run
    // itself paused; this one waits for ResumeSoundSet.
    EXPECT_EQ(set->state, SoundSet::kPausedByCall);
    EXPECT_EQ(System().ResumeSoundSet(id), 0);
    EXPECT_EQ(set->state, SoundSet::kPlaying);
}

TEST_F(Sounds, ClosingTheWalkViewStopsEveryPlayingSetAtTheNextStep) {
    viewer.lengths = {{"a.wav", 10.0f}};
    ProcessArea* hall = Area("Hall", nullptr, true);
    SimObj* pump = Make("Pump");
    pump->SetProcessArea(hall);
    SoundSet* set = Set(System().PlaySoundSet(pump, {"a.wav"}, {-1}));
    viewer.avatar = hall;
    executive->PostSimulateSounds(); // stopped sets start where the avatar stands
    EXPECT_EQ(set->state, SoundSet::kPlaying);
    viewer.walkView = false;
    // The avatar has not moved, so it is the closed view alone that stops the set.
    executive->PreSimulateSounds();
    EXPECT_EQ(set->state, SoundSet::kStopped);
    EXPECT_EQ(viewer.playing, 0);
    // Without a walk view or a 3D window, nothing starts.
    executive->PostSimulateSounds();
    EXPECT_EQ(set->state, SoundSet::kStopped);
}

// --- Tracking ---------------------------------------------------------------------

class Tracking : public Sounds {
protected:
    // Items and their queues must exist before this call, since it builds the simulation. The file
    // name comes first because the recording's state files are looked for in the same folder.
    void Ready() {
        executive->simulationFileName = Path("walk.sos");
        StoreFolderOfPath(executive->simulationFileName);
        ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        executive->RequestInitialisation(1);
        executive->SetRunMode(2);
    }
    // Queues on an item named Log, in the order of the five targets.
    std::array<SimulationExecutive::TrackingTarget, 5> Targets(SimObj* item) {
        item->dynamicVariables.AddQueueLocation3D("positions");
        for (const char* name : {"times", "items", "images", "handlers"})
            item->dynamicVariables.AddQueueLong(name);
        // A target names its item by id and its queue by name, not by pointer, so an item deleted
        // before the step end can be noticed and passed over. The order is fixed: positions,
        // times, items, images, handlers.
        return {{{item->id, "positions"}, {item->id, "times"}, {item->id, "items"}, {item->id, "images"},
                 {item->id, "handlers"}}};
    }
    // The cast is unchecked, so the name must be that of a long queue on the item. The result is a
    // copy.
    std::vector<int32_t> Longs(SimObj* item, const std::string& name) {
        auto& elements = static_cast<NumObjQueueLong*>(item->FindVariable(name))->Elements();
        return {elements.begin(), elements.end()};
    }
};

TEST_F(Tracking, ARecordingCarriesTheEventsWithTheirRunTimesIntoTheTargets) {
    SimObj* log = Make("Log");
    SimObj* valve = Make("Valve");
    const auto targets = Targets(log);
    Ready();
    executive->RecordTrackingEvent(valve, 0, 1); // not tracking: ignored
    // This only asks for the recording; the state file and the viewer's tracking come with the end
    // of the next step.
    executive->StartTracking();
    executive->RunStep();
    ASSERT_TRUE(executive->trackingActive);
    EXPECT_TRUE(std::filesystem::exists(Path("~playback.sos")));
    EXPECT_EQ(viewer.trackingStarts, 1);
    clock.tick += 40;
    executive->RecordTrackingEvent(valve, 0, 7);
    clock.tick += 60;
    executive->RunStep();
    // Recorded at 40 + 60 = 100, in the middle of the recording; the step just run must not
    // restart the count.
    executive->RecordTrackingEvent(log, 3, 8);
    // Time stopped does not count.
    executive->SetRunMode(3);
    clock.tick += 5000;
    executive->SetRunMode(2);
    clock.tick += 25;
    // Recorded at 125: the 100 before the pause plus the 25 after it, without the 5000 that passed
    // in run mode 3.
    executive->RecordTrackingEvent(valve, 2, 9);
    viewer.positions = {Location3D{1, 2, 3, 0, 0, 0}, Location3D{4, 5, 6, 0, 0, 0}};
    executive->FinishTracking("testdy.sos", targets);
    // The finish is carried out here, at the step end: the queues are filled, and the state kept
    // under the playback name ends up under the name given.
    executive->RunStep();
    EXPECT_FALSE(executive->trackingActive);
    EXPECT_EQ(Longs(log, "times"), (std::vector<int32_t>{40, 100, 125}));
    EXPECT_EQ(Longs(log, "items"), (std::vector<int32_t>{valve->id, log->id, valve->id}));
    EXPECT_EQ(Longs(log, "images"), (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ(Longs(log, "handlers"), (std::vector<int32_t>{7, 8, 9}));
    auto& positions = static_cast<NumObjQueueLocation3D*>(log->FindVariable("positions"))->Elements();
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(Path("testdy.sos")));
    EXPECT_FALSE(std::filesystem::exists(Path("~playback.sos")));

    // Replaying hands the tracks to the viewer at the next step end.
    executive->SetPlayback({positions.begin(), positions.end()}, Longs(log, "times"), Longs(log, "items"), {}, {});
    executive->RunStep();
    EXPECT_EQ(viewer.playbacks, 1);
    EXPECT_EQ(viewer.playedTimes, (std::vector<int32_t>{40, 100, 125}));
    EXPECT_EQ(viewer.playedPositions.size(), 2u);

    // A new recording starts empty.
    executive->StartTracking();
    // The old tracks are cleared by the request itself, before any step runs.
    EXPECT_TRUE(executive->trackTimes.empty());
}

TEST_F(Tracking, ATargetThatGoesBeforeTheStepEndIsSkipped) {
    SimObj* log = Make("Log");
    SimObj* kept = Make("Kept");
    auto targets = Targets(log);
    const auto keptTargets = Targets(kept);
    // Only the times go to Kept; the other four targets stay on Log, which is deleted below.
    targets[1] = keptTargets[1];
    Ready();
    executive->StartTracking();
    executive->RunStep();
    executive->RecordTrackingEvent(kept, 0, 4);
    executive->FinishTracking("", targets);
    // Deleted between the request and the step that carries it out, so the targets already handed
    // over now name a missing item.
    System().DeleteItem(log);
    executive->RunStep();
    // The one recorded event still arrives, although the target before it and the three after it
    // are gone.
    EXPECT_EQ(Longs(kept, "times").size(), 1u);
    // Without a name the state goes back under the playback name.
    EXPECT_TRUE(std::filesystem::exists(Path("~playback.sos")));
}

} // namespace
} // namespace tarvik
