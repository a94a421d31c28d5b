#pragma once
// Sound over OpenAL Soft: one device and context for the sound system, one
// source and one buffer per sound. The engine's coordinates are left-handed
// and OpenAL's right-handed, so every position and direction that reaches
// OpenAL has its z negated. Listener and 3D positions are held back until
// `CommitListener` and then applied together, as the engine expects of a
// deferred listener. Mono sounds play in 3D; stereo sounds never do.
#include "engine/gfx/sound.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

class SND_OpenAL : public SND {
public:
    SND_OpenAL() = default;
    // The current sound and every source go before the context and the device.
    ~SND_OpenAL() override;
    bool Init(void* window) override;
    bool CreateBuffer(ObjectSound* sound) override;
    void SetListener(const Vec3& position, const Vec3& front, const Vec3& top) override;
    void CommitListener() override;
    // OpenAL has no hardware buffers to count: the outputs stay 0.
    void GetCaps(uint32_t* freeMixing, uint32_t* maxMixing, uint32_t* free3D, uint32_t* max3D) override;

    bool IsReady() const { return ready; }
    // Makes this system's context current (one context per process in practice).
    bool MakeCurrent() const;

    // The rolloff every 3D source gets (the listener's, in DirectSound terms).
    static constexpr float kRolloff = 0.0025f;

private:
    struct PendingListener {
        Vec3 position, front, top;
    };
    void* device = nullptr;  // ALCdevice
    void* context = nullptr; // ALCcontext
    void* window = nullptr;
    bool ready = false;
    std::optional<PendingListener> pendingListener;
};

class ObjectSoundOpenAL : public ObjectSound {
public:
    explicit ObjectSoundOpenAL(SND* system);
    ~ObjectSoundOpenAL() override;

    void SetPlayCursor(uint32_t offset) override;
    uint32_t GetPlayCursor() override;
    bool CreateBuffer() override;
    void ReleaseBuffer() override;
    void* Lock() override;
    void Unlock() override;
    void Play(bool loop) override;
    void Stop() override;
    void SetPosition3D(const Vec3& position) override;
    void Enable3D(bool enable) override;
    bool IsPlaying() override;
    bool IsLooping() override { return looping; }
    // Hundredths of a decibel, clamped to -10000 .. 0, as gain.
    void SetVolume(float decibels) override;

    bool Has3D() const { return is3D; }
    // The OpenAL source, 0 for none.
    uint32_t GetSourceName() const { return source; }
    // The gain last given to OpenAL (1 = full volume).
    float GetGain() const { return gain; }

private:
    friend class SND_OpenAL;

    // Called by the system: its buffer and source for this sound's format.
    bool MakeBuffer();
    void ApplyPendingPosition();
    // Lets go of OpenAL before the system goes; the sound then stays silent.
    void Detach();

    SND_OpenAL* openal;        // the system, cast; null when it is another kind
    uint32_t source = 0;       // ALuint, 0 for none
    uint32_t buffer = 0;       // ALuint, 0 for none
    bool is3D = false;
    bool enabled3D = true;
    Vec3 position{};           // the last committed 3D position
    bool looping = false;
    float gain = 1.0f;
    // Where the next Play starts while the source is neither playing nor paused.
    uint32_t idleCursor = 0;
    std::vector<unsigned char> locked; // the samples between Lock and Unlock
    bool isLocked = false;
    std::optional<Vec3> pendingPosition;
};

// A file played once, start to end, on a sound system of its own: what the
// back end without graphics plays. A compiled-in engine sound is found by its
// name, any other name as a media file. Each Play starts again; silent
// without a sound device (OpenAL is opened on the first Play).
class OpenALFilePlayer {
public:
    OpenALFilePlayer();
    ~OpenALFilePlayer();
    OpenALFilePlayer(const OpenALFilePlayer&) = delete;
    OpenALFilePlayer& operator=(const OpenALFilePlayer&) = delete;

    void Play(const std::string& fileName);
    bool IsPlaying();

private:
    std::unique_ptr<SND_OpenAL> system;
    std::unique_ptr<ObjectSoundOpenAL> sound;
    bool opened = false;
};

// Hundredths of a decibel for the engine's decibels: truncated, clamped to
// -10000 .. 0. And the OpenAL gain for them.
int32_t SoundVolumeHundredths(float decibels);
float SoundGainForHundredths(int32_t hundredths);

} // namespace tarvik
