#pragma once
// Sound as the engine plays it: `SND` is the sound system of the live back
// end, `ObjectSound` one playable sound with its PCM format and data. Every
// live sound is known here, so that all of them can be stopped, paused and
// resumed together. The back ends implement the device side.
#include "core/math/vector.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace tarvik {

class ObjectSound;

// The PCM format of a sound, as its file's format chunk gives it.
struct SoundFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlignment = 0;
    uint16_t bitsPerSample = 0;
};

class SND {
public:
    SND() = default;
    SND(const SND&) = delete;
    SND& operator=(const SND&) = delete;

    // Deletes the current sound first.
    virtual ~SND();                                                             // 0
    virtual bool Init(void* window) = 0;                                        // 1
    // The device buffer of a sound whose format and size are filled in.
    virtual bool CreateBuffer(ObjectSound* sound) = 0;                          // 2
    // Deferred until CommitListener.
    virtual void SetListener(const Vec3& position, const Vec3& front, const Vec3& top) = 0; // 3
    virtual void CommitListener() = 0;                                          // 4
    // A new sound bound to this system, made by the live factory; null without one.
    virtual std::unique_ptr<ObjectSound> CreateSound();                         // 5
    virtual void DeleteSound(std::unique_ptr<ObjectSound> sound);               // 6
    // Each output that is not null is set to 0 first.
    virtual void GetCaps(uint32_t* freeMixing, uint32_t* maxMixing, uint32_t* free3D, uint32_t* max3D) = 0; // 7

    // Replaces the current sound by a new one and plays the file in it (not
    // in 3D); a file that does not load leaves the new sound silent.
    void PlayFile(const std::string& fileName, bool loop);
    // Replaces the current sound by a new, empty one; null without a factory.
    ObjectSound* NewCurrentSound();
    void ReleaseCurrentSound();
    ObjectSound* GetCurrentSound() const { return currentSound.get(); }

private:
    std::unique_ptr<ObjectSound> currentSound;
};

class ObjectSound {
public:
    explicit ObjectSound(SND* system);
    ObjectSound(const ObjectSound&) = delete;
    ObjectSound& operator=(const ObjectSound&) = delete;

    virtual void SetPlayCursor(uint32_t offset) = 0;                            // 0
    virtual uint32_t GetPlayCursor() = 0;                                       // 1
    virtual bool CreateBuffer() = 0;                                            // 2
    virtual void ReleaseBuffer() = 0;                                           // 3
    // The whole data buffer for writing the samples; null when it cannot be had.
    virtual void* Lock() = 0;                                                   // 4
    virtual void Unlock() = 0;                                                  // 5
    // Plays from the play cursor.
    virtual void Play(bool loop) = 0;                                           // 6
    // The play cursor stays where it stopped.
    virtual void Stop() = 0;                                                    // 7
    virtual void SetPosition3D(const Vec3& position) = 0;                       // 8
    virtual void Enable3D(bool enable) = 0;                                     // 9
    virtual bool IsPlaying() = 0;                                               // 10
    virtual bool IsLooping() = 0;                                               // 11
    // The play cursor as a fraction of the data; 0 for an empty sound.
    virtual float GetPositionFraction();                                        // 12
    // Clamped to 0..1 (NaN counts as 0) and rounded down to a whole sample frame.
    virtual void SetPositionFraction(float fraction);                           // 13
    // Decibels; 0 is full volume.
    virtual void SetVolume(float decibels) = 0;                                 // 14
    virtual ~ObjectSound();                                                     // 15

    // Seconds of sound; 0 when the size or the rate is 0.
    float GetDuration() const;

    // Null once the system has gone (the engine stopped while the sound was held).
    SND* GetSystem() const { return system; }
    bool IsBufferReady() const { return bufferReady; }

    std::string fileName;
    SoundFormat format;
    uint32_t dataSize = 0;

protected:
    SND* system; // not owned
    bool bufferReady = false;

private:
    friend class SND;
    friend void PauseAllSounds();
    friend void ResumeAllSounds();

    float savedFraction = -1.0f; // -1: nothing saved
    bool savedLooping = false;
};

// A layer that plays a loaded sound once, to its end, outside any back end's
// sound system. The dummy back end's sounds play through it when one is
// installed and are silent otherwise.
class SoundFilePlayer {
public:
    virtual ~SoundFilePlayer() = default;
    // The sound's file name and format with its samples; the player copies
    // what it keeps, since the sound may go at once.
    virtual void PlayOnce(const ObjectSound& sound, const void* samples, uint32_t bytes) = 0;
};
// Returns the player installed before; null installs none.
SoundFilePlayer* SetSoundFilePlayer(SoundFilePlayer* player);
SoundFilePlayer* GetSoundFilePlayer();

// Every live sound, ordered by address.
const std::set<ObjectSound*>& GetLiveSounds();
void StopAllSounds();
// Stops every playing sound, remembering where it was and whether it looped.
void PauseAllSounds();
// Plays every paused sound again from where it stopped.
void ResumeAllSounds();

} // namespace tarvik
