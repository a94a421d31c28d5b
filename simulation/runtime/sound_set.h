#pragma once
// A sound set: a list of sound files, each with a repetition count, played at
// a simulation object's place (heard only in the process areas it reaches) or
// around the viewer. The object system keeps the sets by id; the executive
// advances them once per run step.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class EngineSound;
class ProcessArea;
class SoundViewer;

class SoundSet {
public:
    enum State : int16_t { kStopped = 0, kPlaying = 1, kPausedByCall = 2, kPausedByRun = 3 };

    SoundSet();
    ~SoundSet();
    SoundSet(const SoundSet&) = delete;
    SoundSet& operator=(const SoundSet&) = delete;

    void PlaySound(SoundViewer* viewer, float level);
    void StopSoundSet(int16_t newState);
    void UpdateSoundSet(SoundViewer* viewer, const ProcessArea* viewerArea);
    // Loads the current file into a passing sound object for its length;
    // a file that does not open or has no length is marked unplayable.
    void PrepareCurrentFile(SoundViewer* viewer);

    // What the run step counts with first, together, as it walks every set each step.
    float elapsed = 0.0f;    // run intervals; kept while stopped
    float playLength = 0.0f; // run intervals
    int32_t plays = 0;
    int32_t fileIndex = 0;
    bool justStarted = true;
    bool looping = false;
    bool finished = false;
    // The current file did not open or has no length: it counts as played once.
    bool unplayable = false;
    bool atViewer = false;
    int16_t state = kStopped;
    int32_t id = 0;
    std::unique_ptr<EngineSound> sound; // null while not playing
    std::vector<std::string> files;
    std::vector<int32_t> repetitions;
    std::array<float, 3> position{};
    // By id, so that deleting the item or an area never leaves the set
    // pointing at freed memory; 0 for a set at the viewer.
    int32_t objectId = 0;
    // Areas (by id, 0 for "outside every flagged area") where the set is heard, with their level.
    std::vector<std::pair<int32_t, float>> audibleAreas;
};

// An area's drawing flag that closes the chain of areas a sound reaches.
constexpr int32_t kSoundBoundaryFlag = 0x100;

// The first area with the boundary flag walking outwards from `area` (itself
// included), or null at the end of the chain.
const ProcessArea* SoundBoundaryArea(const ProcessArea* area);

} // namespace tarvik
