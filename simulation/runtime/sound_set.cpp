// Sound sets and the object system's operations on them.
#include "simulation/runtime/sound_set.h"

#include "core/archive/paths.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/object_system.h"
#include "simulation/runtime/sound_viewer.h"

#include <cmath>

namespace tarvik {

const ProcessArea* SoundBoundaryArea(const ProcessArea* area) {
    // Bounded, so that a corrupt chain that loops cannot hang the run step.
    for (int depth = 0; area && depth < 4096; ++depth) {
        if (area->drawing.flags & kSoundBoundaryFlag)
            return area;
        area = area->processArea;
    }
    return nullptr;
}

SoundSet::SoundSet() = default;
SoundSet::~SoundSet() = default;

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
        if (std::isfinite(length) && length > 0.0f) {
            playLength = length;
            unplayable = false;
        }
    }
}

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
    if (level != 0.0f)
        sound->SetLevel(level);
    sound->Start(looping);
    state = kPlaying;
}

void SoundSet::StopSoundSet(int16_t newState) {
    if (sound) {
        sound->Stop();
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
    if (state != kStopped && state != kPlaying)
        return;
    const ProcessArea* reached = SoundBoundaryArea(viewerArea);
    const int32_t reachedId = reached ? reached->id : 0;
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
    if (files.empty() || repetitions.size() != files.size())
        return -1;
    std::array<float, 3> position{};
    if (object && soundViewer)
        soundViewer->ItemPosition(*object, position);
    const int32_t objectId = object ? object->id : 0;
    for (const auto& [id, set] : soundSets)
        if (set->objectId == objectId && set->atViewer == (object == nullptr) && set->files == files &&
            set->position == position)
            return id;

    auto set = std::make_unique<SoundSet>();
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
        if (own)
            AddAreaChain(set->audibleAreas, own, 0.0f, true);
        else
            AddLinkedAreas(set->audibleAreas, *object);
        if (object->processArea)
            AddLinkedAreas(set->audibleAreas, *object->processArea);
    }
    set->PrepareCurrentFile(soundViewer);
    const int32_t id = set->id;
    soundSets[id] = std::move(set);
    return id;
}

int SimulationObjectSystem::PauseSoundSet(int32_t id, int16_t newState) {
    const auto found = soundSets.find(id);
    if (found == soundSets.end())
        return -1;
    found->second->StopSoundSet(newState);
    return 0;
}

int SimulationObjectSystem::ResumeSoundSet(int32_t id) {
    const auto found = soundSets.find(id);
    if (found == soundSets.end())
        return -1;
    found->second->PlaySound(soundViewer, 0.0f);
    return 0;
}

int SimulationObjectSystem::DeleteSoundSet(int32_t id) {
    const auto found = soundSets.find(id);
    if (found == soundSets.end())
        return -1;
    if (found->second->sound)
        found->second->sound->Stop();
    soundSets.erase(found);
    return 0;
}

void SimulationObjectSystem::StopAllSoundSets() {
    for (auto& [id, set] : soundSets)
        set->StopSoundSet(-1);
    soundSets.clear();
}

} // namespace tarvik
