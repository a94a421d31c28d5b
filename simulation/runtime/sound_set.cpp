// Sound sets and the object system's operations on them.
#include "simulation/runtime/sound_set.h"

#include "core/archive/paths.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/object_system.h"
#include "simulation/runtime/sound_viewer.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

const ProcessArea* SoundBoundaryArea(const ProcessArea* area) {
    // Bounded, so that a corrupt chain that loops cannot hang the run step.
    for (int depth = 0; area && depth < 4096; ++depth) {
        if (area->drawing.flags & kSoundBoundaryFlag)
            return area;
        area = area->processArea;
    }
    // An exhausted depth limit ends here as well; UpdateSoundSet turns the null into area id 0,
    // the outside.
    return nullptr;
}

SoundSet::SoundSet() = default;
SoundSet::~SoundSet() = default;

// Measures with a throwaway engine object and leaves `sound` alone, so measuring starts nothing.
// Both results are set to failure first, so an early return leaves the file marked unplayable.
void SoundSet::PrepareCurrentFile(SoundViewer* viewer) {
    playLength = 0.0f;
    unplayable = true;
    if (!viewer || fileIndex < 0 || fileIndex >= static_cast<int32_t>(files.size()))
        return;
    std::unique_ptr<EngineSound> passing = viewer->MakeSound();
    if (!passing)
        return;
    if (passing->Load(MakeFullPath(files[fileIndex]))) {
        const float length = passing->Length();
        // `elapsed` could never reach an infinite length, and NaN would fail every comparison with
        // it.
        if (std::isfinite(length) && length > 0.0f) {
            playLength = length;
            unplayable = false;
        }
    }
}

// Starts or resumes the current file, making an engine object only when none is held. The start
// point comes from `elapsed`: with a playLength of 40 and an elapsed of 10, playing begins at
// 0.25.
void SoundSet::PlaySound(SoundViewer* viewer, float level) {
    if (!sound) {
        if (!viewer || fileIndex < 0 || fileIndex >= static_cast<int32_t>(files.size()))
            return;
        sound = viewer->MakeSound();
        if (!sound)
            return;
        sound->Load(MakeFullPath(files[fileIndex]));
    }
    sound->SetPlaced(!atViewer);
    sound->SetPosition(position);
    float fraction = playLength > 0.0f ? elapsed / playLength : 0.0f;
    if (!std::isfinite(fraction) || fraction < 0.0f)
        fraction = 0.0f;
    sound->SetStartPosition(fraction > 1.0f ? 1.0f : fraction);
    // Zero means that no level is given, and SetLevel is then not called.
    if (level != 0.0f)
        sound->SetLevel(level);
    sound->Start(looping);
    state = kPlaying;
}

void SoundSet::StopSoundSet(int16_t newState) {
    if (sound) {
        sound->Stop();
        // Must be read before `sound` is destroyed below. A fraction of 0.25 with a playLength of
        // 40 puts 10 back into `elapsed`, where PlaySound picks it up.
        const float fraction = sound->CurrentPosition();
        if (std::isfinite(fraction))
            elapsed = fraction * playLength;
        sound.reset();
    }
    state = newState;
}

void SoundSet::UpdateSoundSet(SoundViewer* viewer, const ProcessArea* viewerArea) {
    if (atViewer) {
        if (state != kPlaying)
            PlaySound(viewer, 0.0f);
        return;
    }
    // A placed set in one of the paused states does not follow the viewer; it waits for
    // ResumeSoundSet.
    if (state != kStopped && state != kPlaying)
        return;
    const ProcessArea* reached = SoundBoundaryArea(viewerArea);
    const int32_t reachedId = reached ? reached->id : 0;
    // The first entry with the id decides, so when two chains added the same area, the level added
    // first is used.
    for (const auto& [areaId, level] : audibleAreas) {
        if (areaId != reachedId)
            continue;
        if (state == kPlaying) {
            if (sound)
                sound->SetLevel(level);
        } else {
            PlaySound(viewer, level);
        }
        return;
    }
    // kStopped rather than a paused state lets a later update start the set again.
    StopSoundSet(kStopped);
}

namespace {

// Adds the area and the areas around it, up to and including the first with
// the boundary flag; a chain that ends without one adds the outside (id 0).
void AddAreaChain(std::vector<std::pair<int32_t, float>>& into, const ProcessArea* area, float level,
                  bool outsideAtEnd) {
    for (int depth = 0; area && depth < 4096; ++depth) {
        into.emplace_back(area->id, level);
        if (area->drawing.flags & kSoundBoundaryFlag)
            return;
        area = area->processArea;
    }
    if (outsideAtEnd)
        into.emplace_back(0, level);
}

void AddLinkedAreas(std::vector<std::pair<int32_t, float>>& into, const SimObjBase& item) {
    for (const auto& [area, level] : item.drawing.areaEntries)
        if (area)
            AddAreaChain(into, area, level, false);
}

} // namespace

int SimulationObjectSystem::PlaySoundSet(SimObjBase* object, const std::vector<std::string>& files,
                                         const std::vector<int32_t>& repetitions) {
    // The run step indexes `repetitions` by `fileIndex` without a check, so both lists must have
    // the same length.
    if (files.empty() || repetitions.size() != files.size())
        return -1;
    std::array<float, 3> position{};
    if (object && soundViewer)
        soundViewer->ItemPosition(*object, position);
    const int32_t objectId = object ? object->id : 0;
    // A repeated request gets the existing set's id and does not restart it. The position is part
    // of the match, so an object that has moved gets a new set.
    for (const auto& set : soundSets)
        if (set->objectId == objectId && set->atViewer == (object == nullptr) && set->files == files &&
            set->position == position)
            return set->id;

    auto set = std::make_unique<SoundSet>();
    // Ids grow and new sets go to the end, which keeps `soundSets` sorted for the binary search in
    // FindSoundSet. Inserting anywhere else would break the lookup.
    set->id = ++soundSetCounter;
    set->files = files;
    set->repetitions = repetitions;
    set->looping = repetitions.front() < 0;
    set->position = position;
    set->objectId = objectId;
    set->atViewer = object == nullptr;
    if (object) {
        const ProcessArea* own = object->IsKindOf(kTypeProcessArea) ? static_cast<const ProcessArea*>(object)
                                                                     : object->processArea;
        // The object's own chain may end in the outside, while chains reached through links never
        // add it.
        if (own)
            AddAreaChain(set->audibleAreas, own, 0.0f, true);
        else
            AddLinkedAreas(set->audibleAreas, *object);
        if (object->processArea)
            AddLinkedAreas(set->audibleAreas, *object->processArea);
    }
    // Nothing starts here: the set begins as kStopped, and PostSimulateSounds starts it when the
    // viewer is within reach.
    set->PrepareCurrentFile(soundViewer);
    const int32_t id = set->id;
    soundSets.push_back(std::move(set));
    return id;
}

SoundSet* SimulationObjectSystem::FindSoundSet(int32_t id) const {
    const auto found = std::lower_bound(soundSets.begin(), soundSets.end(), id,
                                        [](const std::unique_ptr<SoundSet>& set, int32_t key) { return set->id < key; });
    return found != soundSets.end() && (*found)->id == id ? found->get() : nullptr;
}

int SimulationObjectSystem::PauseSoundSet(int32_t id, int16_t newState) {
    SoundSet* set = FindSoundSet(id);
    if (!set)
        return -1;
    set->StopSoundSet(newState);
    return 0;
}

int SimulationObjectSystem::ResumeSoundSet(int32_t id) {
    SoundSet* set = FindSoundSet(id);
    if (!set)
        return -1;
    set->PlaySound(soundViewer, 0.0f);
    return 0;
}

int SimulationObjectSystem::DeleteSoundSet(int32_t id) {
    SoundSet* set = FindSoundSet(id);
    if (!set)
        return -1;
    if (set->sound)
        set->sound->Stop();
    // `set` dangles once the entry is erased, so it must not be used after this.
    soundSets.erase(std::find_if(soundSets.begin(), soundSets.end(),
                                 [set](const std::unique_ptr<SoundSet>& entry) { return entry.get() == set; }));
    return 0;
}

void SimulationObjectSystem::StopAllSoundSets() {
    for (auto& set : soundSets)
        set->StopSoundSet(-1);
    soundSets.clear();
}

} // namespace tarvik
