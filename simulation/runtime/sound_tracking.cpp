// The executive's per-step work on the sound sets, and the recording and
// replay of the trainee's walk through the 3D window.
#include "core/archive/paths.h"
#include "core/base/clock.h"
#include "language/values/queue_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/sound_set.h"
#include "simulation/runtime/sound_viewer.h"

#include <cmath>
#include <vector>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace tarvik {

namespace {

// Holds the dynamic data saved when recording starts. It is loaded back and removed when recording
// finishes, and its name also serves for the result when the caller gave none.
const char kPlaybackFile[] = "~playback.sos";

// Moves the set to the next file, or marks it finished after the last.
void NextFile(SoundSet& set, SoundViewer* viewer) {
    ++set.fileIndex;
    // Returns with `fileIndex` one past the end, so a finished set must not index its files again.
    // The sound object stays until PreSimulateSounds stops it and erases the set.
    if (set.fileIndex >= static_cast<int32_t>(set.files.size())) {
        set.finished = true;
        return;
    }
    // A set that is being heard loads the next file into the same engine object and goes on at
    // once. A silent one only has the file measured, so it keeps moving through its list unheard.
    if (set.sound) {
        set.unplayable = !set.sound->Load(MakeFullPath(set.files[set.fileIndex]));
        set.playLength = set.unplayable ? 0.0f : set.sound->Length();
        // Written as a negated comparison so that NaN also counts as no length.
        if (!(set.playLength > 0.0f) || !std::isfinite(set.playLength)) {
            set.playLength = 0.0f;
            set.unplayable = true;
        }
        set.looping = set.repetitions[set.fileIndex] < 0;
        if (!set.unplayable) {
            set.sound->SetStartPosition(0.0f);
            set.sound->Start(set.looping);
        }
    } else {
        set.PrepareCurrentFile(viewer);
        set.looping = set.repetitions[set.fileIndex] < 0;
    }
    set.plays = 0;
    set.elapsed = 0.0f;
}

} // namespace

int SimulationExecutive::AddSoundEntry(SimObjBase* object, const std::vector<std::string>& files,
                                       const std::vector<int32_t>& repetitions) {
    return system.PlaySoundSet(object, files, repetitions);
}

// Compares the nearest flagged areas, not the areas themselves. Two chains without a flagged area
// both give null and count as the same place, the outside; a null second item never matches.
bool SimulationExecutive::IsSameProcessArea(const SimObjBase* first, const SimObjBase* second) const {
    if (!second)
        return false;
    // The first item may be an area itself; the walk then starts at it.
    const ProcessArea* a = nullptr;
    if (first)
        a = SoundBoundaryArea(first->IsKindOf(kTypeProcessArea) ? static_cast<const ProcessArea*>(first)
                                                                 : first->processArea);
    const ProcessArea* b = SoundBoundaryArea(second->processArea);
    return a == b;
}

// Advances the counts of every set first, whatever its state, then drops the finished ones, and
// only then reacts to where the avatar stands. That way no finished set is started again by the
// area update.
void SimulationExecutive::PreSimulateSounds() {
    SoundViewer* viewer = system.soundViewer;
    bool anyFinished = false;
    for (auto& entry : system.soundSets) {
        SoundSet& set = *entry;
        if (set.finished) {
            anyFinished = true;
            continue;
        }
        // The first step is not counted. With a playLength of 3, a new set has an elapsed of 0, 1,
        // 2 and 3 on its first four steps, and its file ends on the fourth.
        if (set.justStarted)
            set.justStarted = false;
        else
            set.elapsed += 1.0f;
        // A file that does not play counts as played once, whatever its count,
        // so that the set moves on instead of looping on nothing.
        if (set.unplayable) {
            NextFile(set, viewer);
            anyFinished = anyFinished || set.finished;
            continue;
        }
        if (set.elapsed < set.playLength)
            continue;
        // The engine repeats a looping file by itself, so only the count goes back to zero. Such a
        // set never reaches NextFile from here.
        if (set.looping) {
            set.elapsed = 0.0f;
            continue;
        }
        // With a repetition count of 2, the first end gives 1 and restarts the file, and the
        // second gives 2 and moves on. A count of 0 still plays the file once, as the test comes
        // after the increment.
        ++set.plays;
        if (set.plays < set.repetitions[set.fileIndex]) {
            set.elapsed = 0.0f;
            if (set.sound)
                set.sound->Restart();
            continue;
        }
        NextFile(set, viewer);
        anyFinished = anyFinished || set.finished;
    }
    // Erasing waits until the loop above is done, since it would invalidate the loop's iterators.
    // The remaining sets keep their order, which FindSoundSet needs.
    if (anyFinished)
        std::erase_if(system.soundSets, [](const std::unique_ptr<SoundSet>& set) {
            if (!set->finished)
                return false;
            if (set->sound)
                set->sound->Stop();
            return true;
        });

    ProcessArea* avatarArea = viewer ? viewer->AvatarArea() : nullptr;
    const bool walkView = viewer && viewer->WalkViewActive();
    const int32_t avatarId = avatarArea ? avatarArea->id : 0;
    // PostSimulateSounds sets `areaSoundsReset` when it may have started sets. If the walk view is
    // not active by the next step, the other branch stops the playing sets once and clears the
    // flag.
    if (!areaSoundsReset || walkView) {
        if (avatarId != lastAvatarAreaId) {
            // The last area is kept by id because it may have been deleted since. If it is gone,
            // IsSameProcessArea returns false and the sets are updated.
            const SimObjBase* last = lastAvatarAreaId ? system.FindItem(lastAvatarAreaId) : nullptr;
            if (!IsSameProcessArea(avatarArea, last))
                for (auto& set : system.soundSets)
                    set->UpdateSoundSet(viewer, avatarArea);
        }
    } else {
        for (auto& set : system.soundSets)
            if (set->state == SoundSet::kPlaying)
                set->StopSoundSet(SoundSet::kStopped);
        areaSoundsReset = false;
    }
    lastAvatarAreaId = avatarId;
}

// Gives every stopped set a chance to start, which is also how a set just made by PlaySoundSet is
// first heard. Paused sets are passed over.
void SimulationExecutive::PostSimulateSounds() {
    SoundViewer* viewer = system.soundViewer;
    if (!viewer || (!viewer->WalkViewActive() && !viewer->Window3DExists()))
        return;
    ProcessArea* avatarArea = viewer->AvatarArea();
    for (auto& set : system.soundSets)
        if (set->state == SoundSet::kStopped)
            set->UpdateSoundSet(viewer, avatarArea);
    areaSoundsReset = true;
}

// --- Tracking ------------------------------------------------------------------

bool SimulationExecutive::StartTracking() {
    // Only empties the tracks and files a request; recording begins in EndOfStepTracking. A
    // recording in progress is dropped, and so are tracks given to SetPlayback, which uses the
    // same vectors.
    trackPositions.clear();
    trackTimes.clear();
    trackItems.clear();
    trackImages.clear();
    trackHandlers.clear();
    trackingClock = 0;
    trackingTick = GetClock().TickMilliseconds();
    trackingActive = false;
    startRequested = true;
    return true;
}

bool SimulationExecutive::FinishTracking(const std::string& fileName, const std::array<TrackingTarget, 5>& targets) {
    // Targets are kept as names and ids, not pointers, because the work is done later, at the end
    // of the step.
    finishTargets = targets;
    finishFileName = fileName;
    finishRequested = true;
    return true;
}

void SimulationExecutive::SetPlayback(std::vector<Location3D> positions, std::vector<int32_t> times,
                                      std::vector<int32_t> items, std::vector<int32_t> images,
                                      std::vector<int32_t> handlers) {
    trackPositions = std::move(positions);
    trackTimes = std::move(times);
    trackItems = std::move(items);
    trackImages = std::move(images);
    trackHandlers = std::move(handlers);
    playbackRequested = true;
}

void SimulationExecutive::AdvanceTrackingClock() {
    const uint32_t now = GetClock().TickMilliseconds();
    if (trackingActive) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. The sum is made in 64 bits so that it can be held at INT32_MAX instead of
        // overflowing.
        const int64_t total = static_cast<int64_t>(trackingClock) + static_cast<uint32_t>(now - trackingTick);
        trackingClock = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    }
    trackingTick = now;
}

void SimulationExecutive::RecordTrackingEvent(const SimObjBase* object, int32_t imageId, int32_t kind) {
    if (!trackingActive || !object)
        return;
    // Events come between steps: they carry the run time up to now.
    if (runState == 1)
        AdvanceTrackingClock();
    // The four tracks grow together, so one index names one event in all of them.
    trackTimes.push_back(trackingClock);
    trackItems.push_back(object->id);
    trackImages.push_back(imageId);
    trackHandlers.push_back(kind);
}

namespace {

NumObj* FindTarget(SimulationObjectSystem& system, const SimulationExecutive::TrackingTarget& target) {
    if (target.variableName.empty())
        return nullptr;
    // If the item is gone, the search ends. If it exists but has no such variable, the dynamic
    // globals are tried and then the static ones.
    if (target.itemId != 0) {
        SimObjBase* item = system.FindItem(target.itemId);
        if (!item)
            return nullptr;
        if (NumObj* value = item->FindVariable(target.variableName))
            return value;
    }
    if (NumObj* value = system.globalDynamic.FindExact(target.variableName))
        return value;
    return system.globalStatic.FindExact(target.variableName);
}

// A missing target or one of another type fails the cast and is skipped, so each track can be left
// out by itself.
void FillLongs(NumObj* value, const std::vector<int32_t>& track) {
    auto* queue = dynamic_cast<NumObjQueueLong*>(value);
    if (!queue)
        return;
    queue->Elements().assign(track.begin(), track.end());
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

void SimulationExecutive::EndOfStepTracking() {
    if (trackingActive && runState == 1)
        AdvanceTrackingClock();
    SoundViewer* viewer = system.soundViewer;
    // A finish comes before a start and also cancels one that is still waiting. A playback request
    // stays pending until a step has neither.
    if (finishRequested) {
        if (trackingActive) {
            trackingActive = false;
            const std::string playback = kPlaybackFile;
            // The saved data is loaded before its file is removed and before the targets are
            // filled, so the recorded tracks are put on top of it and go into the save below.
            LoadDynamicData(&playback, 0);
            const std::string full = MakeFullPath(playback);
            RemoveQuietly(full);
            RemoveQuietly(full + ".dcs");
            // The targets are found again now: the variables they named may
            // have gone with a rebuild or a deletion since the request.
            std::vector<Location3D> positions;
            if (viewer)
                positions = viewer->FinishTracking();
            if (auto* queue = dynamic_cast<NumObjQueueLocation3D*>(FindTarget(system, finishTargets[0])))
                queue->Elements().assign(positions.begin(), positions.end());
            FillLongs(FindTarget(system, finishTargets[1]), trackTimes);
            FillLongs(FindTarget(system, finishTargets[2]), trackItems);
            FillLongs(FindTarget(system, finishTargets[3]), trackImages);
            FillLongs(FindTarget(system, finishTargets[4]), trackHandlers);
            // Comes after the removal above, because without a file name it writes to that same
            // playback file.
            SaveDynamicData(finishFileName.empty() ? playback : finishFileName);
        }
        startRequested = false;
        finishRequested = false;
    } else if (startRequested) {
        startRequested = false;
        SaveDynamicData(kPlaybackFile);
        if (viewer)
            viewer->StartTracking();
        trackingActive = true;
        // Taken again here so that the time between the request and this step is not counted.
        trackingTick = GetClock().TickMilliseconds();
    } else if (playbackRequested) {
        playbackRequested = false;
        if (viewer)
            viewer->StartPlayback(trackPositions, trackTimes, trackItems, trackImages, trackHandlers);
    }
}

} // namespace tarvik
