/*
 * Lets tests run sound and viewer code without audio or a 3D window. A test fills in the answers
 * it wants, such as lengths, walkView or positions, runs the code and then reads what was
 * recorded. Starts, stops and restarts go to the log in order, while most other calls only
 * overwrite a field with their last value. The sounds write into the viewer that made them, so it
 * must outlive them.
 */
#pragma once
// A recording stand-in for the engine's sounds and the 3D viewer, shared by
// the run-time's and the built-ins' tests.
#include "language/values/location3d.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/sound_viewer.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::testing {

// The engine's sounds and the 3D viewer, as a log of what was asked of them.
// Each sound object writes its calls to the shared log; files named in
// `lengths` open with that length in intervals, any other does not open.
class FakeSoundViewer : public SoundViewer {
public:
    struct Sound : EngineSound {
        // live goes up here and down in the destructor, so a test can tell whether the sounds were
        // released.
        explicit Sound(FakeSoundViewer& owner) : viewer(owner) { ++viewer.live; }
        ~Sound() override { --viewer.live; }
        bool Load(const std::string& path) override {
            // Only the file name counts, so "a/horn.wav" is looked up as "horn.wav" and tests need
            // no real folders. An unknown name gives length 0 and a failed load.
            file = std::filesystem::path(path).filename().string();
            const auto found = viewer.lengths.find(file);
            length = found == viewer.lengths.end() ? 0.0f : found->second;
            return found != viewer.lengths.end();
        }
        float Length() override { return length; }
        void SetPlaced(bool on) override { placed = on; }
        void SetPosition(const std::array<float, 3>& p) override { viewer.lastPosition = p; }
        void SetStartPosition(float fraction) override { start = fraction; }
        void SetLevel(float value) override { level = value; }
        void Start(bool looping) override {
            viewer.log.push_back("start " + file + (looping ? " loop" : "") + (placed ? " placed" : ""));
            // playing counts sounds, not calls. Two starts in a row make two log entries but raise
            // it once, and a stop without a start does not lower it.
            if (!started)
                ++viewer.playing;
            started = true;
        }
        void Stop() override {
            viewer.log.push_back("stop " + file);
            if (started)
                --viewer.playing;
            started = false;
        }
        void Restart() override { viewer.log.push_back("restart " + file); }
        // One value for all sounds, set by the test in the viewer.
        float CurrentPosition() override { return viewer.stopFraction; }
        FakeSoundViewer& viewer;
        std::string file;
        float length = 0, start = 0, level = 0;
        bool placed = false, started = false;
    };
    std::unique_ptr<EngineSound> MakeSound() override {
        auto sound = std::make_unique<Sound>(*this);
        // A plain pointer for the test to look at; the caller owns the sound, and the pointer
        // dangles once the caller drops it.
        last = sound.get();
        return sound;
    }
    void PlayEngineSound(const std::string& path, bool loop) override {
        engineSound = std::filesystem::path(path).filename().string() + (loop ? " loop" : "");
    }
    void StopEngineSounds() override { engineSound.clear(); }
    void StopAllSoundObjects() override { log.push_back("stop all"); }
    bool ItemPosition(const SimObjBase& item, std::array<float, 3>& p) override {
        // The id serves as x, so a position tells which item was asked for: item 12 stands at 12,
        // 0, 0.
        p = {static_cast<float>(item.id), 0.0f, 0.0f};
        return true;
    }
    ProcessArea* AvatarArea() override { return avatar; }
    bool WalkViewActive() override { return walkView; }
    bool Window3DExists() override { return window; }
    // Counts the attempt even when the walk view is off and the answer is false.
    bool StartTracking() override { ++trackingStarts; return walkView; }
    std::vector<Location3D> FinishTracking() override { return positions; }
    void StartPlayback(const std::vector<Location3D>& p, const std::vector<int32_t>& times,
                       const std::vector<int32_t>& items, const std::vector<int32_t>&,
                       const std::vector<int32_t>&) override {
        // The last two lists are not recorded.
        ++playbacks;
        playedPositions = p;
        playedTimes = times;
        playedItems = items;
    }

    std::map<std::string, float> lengths;
    std::vector<std::string> log;
    std::string engineSound;
    Sound* last = nullptr;
    int live = 0, playing = 0;
    float stopFraction = 0.5f;
    std::array<float, 3> lastPosition{};
    ProcessArea* avatar = nullptr;
    bool walkView = true, window = false;
    int trackingStarts = 0, playbacks = 0;
    std::vector<Location3D> positions, playedPositions;
    std::vector<int32_t> playedTimes, playedItems;
};

} // namespace tarvik::testing
