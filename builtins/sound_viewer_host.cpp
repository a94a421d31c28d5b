// The run-time's sound objects and 3D viewer, answered by the editor host:
// the sound sets' sounds are the engine's sound objects, the viewer is the
// walk view with its recorded walks.
#include "builtins/walk_view_links.h"

#include "engine/gfx/sound.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/sound_viewer.h"
#include "world/editor/editor_host.h"
#include "world/model/shape_handle.h"

namespace tarvik {
namespace {

// The seconds between two recorded walk positions, and between two replayed.
constexpr int kTrackingSeconds = 1;

class HostSound final : public EngineSound {
public:
    explicit HostSound(std::unique_ptr<ObjectSound> made) : sound(std::move(made)) {}
    ~HostSound() override { TheEditorHost.ReleaseSoundObject(std::move(sound)); }
    HostSound(const HostSound&) = delete;
    HostSound& operator=(const HostSound&) = delete;

    bool Load(const std::string& fullPath) override { return TheEditorHost.OpenSoundFile(sound.get(), fullPath); }
    // The engine reports seconds; the run's intervals are a second each unless
    // the author changed them.
    float Length() override { return TheEditorHost.GetSoundDuration(sound.get()); }
    void SetPlaced(bool placed) override { TheEditorHost.SetSound3D(sound.get(), placed); }
    void SetPosition(const std::array<float, 3>& at) override
    {
        TheEditorHost.SetSoundPosition(sound.get(), Vec3(at[0], at[1], at[2]));
    }
    void SetStartPosition(float fraction) override { TheEditorHost.SetSoundPlayPosition(sound.get(), fraction); }
    // Decibels with their fraction, which the host's integer volume would drop.
    void SetLevel(float level) override
    {
        if (sound)
            sound->SetVolume(level);
    }
    void Start(bool looping) override { TheEditorHost.PlaySoundObject(sound.get(), looping); }
    void Stop() override { TheEditorHost.StopSoundObject(sound.get()); }
    void Restart() override
    {
        if (!sound)
            return;
        TheEditorHost.SetSoundPlayPosition(sound.get(), 0.0f);
        if (!sound->IsPlaying())
            TheEditorHost.PlaySoundObject(sound.get(), sound->IsLooping());
    }
    float CurrentPosition() override { return TheEditorHost.GetSoundPlayPosition(sound.get()); }

private:
    std::unique_ptr<ObjectSound> sound;
};

class HostViewer final : public SoundViewer {
public:
    std::unique_ptr<EngineSound> MakeSound() override
    {
        std::unique_ptr<ObjectSound> made = TheEditorHost.CreateSoundObject();
        return made ? std::make_unique<HostSound>(std::move(made)) : nullptr;
    }
    void PlayEngineSound(const std::string& fullPath, bool loop) override
    {
        TheEditorHost.PlayEngineSound(fullPath, loop);
    }
    void StopEngineSounds() override { TheEditorHost.StopEngineSounds(); }
    void StopAllSoundObjects() override { StopAllSounds(); }
    bool ItemPosition(const SimObjBase& item, std::array<float, 3>& position) override
    {
        PortalShape* shape = ShapeOfItem(&item);
        if (!shape)
            return false;
        const Vec3 at = shape->GetWorldMatrix().Translation();
        position = {at.x, at.y, at.z};
        return true;
    }
    ProcessArea* AvatarArea() override
    {
        return TheEditorHost.walkWindow ? GetSimulationExecutive().system.currentArea : nullptr;
    }
    bool WalkViewActive() override { return TheEditorHost.IsWalkViewActive(); }
    bool Window3DExists() override { return TheEditorHost.walkWindow != nullptr; }
    bool StartTracking() override { return TheEditorHost.StartWalkRecording(kTrackingSeconds); }
    std::vector<Location3D> FinishTracking() override
    {
        std::vector<Location3D> walk;
        TheEditorHost.TakeRecordedWalk(walk);
        return walk;
    }
    void StartPlayback(const std::vector<Location3D>& positions, const std::vector<int32_t>&,
                       const std::vector<int32_t>&, const std::vector<int32_t>&, const std::vector<int32_t>&) override
    {
        // The walk view replays the positions; the handler tracks stay the executive's.
        TheEditorHost.PlayRecordedWalk(positions, kTrackingSeconds);
    }
};

} // namespace

SoundViewer& HostSoundViewer()
{
    static HostViewer viewer;
    return viewer;
}

} // namespace tarvik
