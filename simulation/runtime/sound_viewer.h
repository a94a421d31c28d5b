#pragma once
// What the run-time needs of the 3D engine's sound objects and of the 3D
// viewer (the walk view of the world editor), so that the run step's sound
// and tracking work reach the engine without depending on it. The editor host
// implements it; tests use a fake. Without one installed there is no sound
// and no viewer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class ProcessArea;
class SimObjBase;
struct Location3D;

// One engine sound object: one file loaded and played.
class EngineSound {
public:
    virtual ~EngineSound() = default;
    // False when the file does not open.
    virtual bool Load(const std::string& fullPath) = 0;
    // The loaded file's length in run intervals; 0 when nothing is loaded.
    virtual float Length() = 0;
    // Placed at a point in 3D space, or heard around the viewer.
    virtual void SetPlaced(bool placed) = 0;
    virtual void SetPosition(const std::array<float, 3>& position) = 0;
    // Where the next start begins, as a fraction of the length.
    virtual void SetStartPosition(float fraction) = 0;
    virtual void SetLevel(float level) = 0;
    virtual void Start(bool looping) = 0;
    virtual void Stop() = 0;
    // From the beginning, while playing.
    virtual void Restart() = 0;
    // How far it has played, as a fraction of the length.
    virtual float CurrentPosition() = 0;
};

class SoundViewer {
public:
    virtual ~SoundViewer() = default;
    virtual std::unique_ptr<EngineSound> MakeSound() = 0;
    // The engine's one sound without placement: a new one replaces the last.
    virtual void PlayEngineSound(const std::string& fullPath, bool loop) = 0;
    virtual void StopEngineSounds() = 0;
    // Every sound object that exists is told to stop (the sets stay).
    virtual void StopAllSoundObjects() = 0;
    // The position of the item's 3D shape; false when it has none.
    virtual bool ItemPosition(const SimObjBase& item, std::array<float, 3>& position) = 0;
    // The process area in which the avatar stands, or null.
    virtual ProcessArea* AvatarArea() = 0;
    virtual bool WalkViewActive() = 0;
    // The separate 3D window is open.
    virtual bool Window3DExists() = 0;

    // Tracking: false, doing nothing, when the walk view is not active.
    virtual bool StartTracking() = 0;
    // The positions recorded since StartTracking.
    virtual std::vector<Location3D> FinishTracking() = 0;
    virtual void StartPlayback(const std::vector<Location3D>& positions, const std::vector<int32_t>& times,
                               const std::vector<int32_t>& items, const std::vector<int32_t>& images,
                               const std::vector<int32_t>& handlers) = 0;
};

} // namespace tarvik
