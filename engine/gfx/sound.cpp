/*
 * Keeps the register of live sounds and the behaviour that does not depend on a device. Sounds
 * enter the register in their constructor and leave it in their destructor, and the stop, pause
 * and resume functions walk it. A pause stores its position in each sound itself, where the next
 * resume picks it up.
 */
#include "engine/gfx/sound.h"

#include "core/base/float_to_int.h"
#include "engine/gfx/media.h"
#include "engine/gfx/object_factory.h"

#include <cmath>

namespace tarvik {

namespace {

std::set<ObjectSound*>& LiveSounds()
{
    // Built at the latest while the first sound is constructed, so it outlives sounds with static
    // lifetime.
    static std::set<ObjectSound*> sounds;
    return sounds;
}

} // namespace

// ---------------------------------------------------------------- SND

SND::~SND()
{
    ReleaseCurrentSound();
}

std::unique_ptr<ObjectSound> SND::CreateSound()
{
    return TheObjectFactory ? TheObjectFactory->CreateSound(this) : nullptr;
}

void SND::DeleteSound(std::unique_ptr<ObjectSound> sound)
{
    sound.reset();
}

ObjectSound* SND::NewCurrentSound()
{
    // The old sound goes before the new one is made, so a failed creation leaves no current sound.
    ReleaseCurrentSound();
    currentSound = CreateSound();
    return currentSound.get();
}

void SND::PlayFile(const std::string& fileName, bool loop)
{
    NewCurrentSound();
    if (currentSound && OpenMediaFile(*currentSound, fileName)) {
        currentSound->Enable3D(false);
        currentSound->Play(loop);
    }
}

void SND::ReleaseCurrentSound()
{
    currentSound.reset();
}

// ---------------------------------------------------------------- ObjectSound

ObjectSound::ObjectSound(SND* system) : system(system)
{
    LiveSounds().insert(this);
}

ObjectSound::~ObjectSound()
{
    LiveSounds().erase(this);
}

float ObjectSound::GetPositionFraction()
{
    if (dataSize == 0)
        return 0.0f;
    return static_cast<float>(GetPlayCursor()) / static_cast<float>(dataSize);
}

void ObjectSound::SetPositionFraction(float fraction)
{
    if (dataSize == 0)
        return;
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    uint32_t offset = static_cast<uint32_t>(TruncateToInt64(static_cast<double>(fraction) * dataSize));
    // Bytes in one sample of all channels: 16-bit stereo gives 4, so a quarter of 1000 bytes, 250,
    // is cut to 248. A format not filled in gives 0, which must not reach the remainder.
    const uint32_t frame = static_cast<uint32_t>(format.channels) * format.bitsPerSample / 8;
    if (frame != 0)
        offset -= offset % frame;
    SetPlayCursor(offset);
}

float ObjectSound::GetDuration() const
{
    if (dataSize == 0 || format.averageBytesPerSecond == 0)
        return 0.0f;
    return static_cast<float>(dataSize) / static_cast<float>(format.averageBytesPerSecond);
}

const std::set<ObjectSound*>& GetLiveSounds()
{
    return LiveSounds();
}

void StopAllSounds()
{
    // Stop must not create or delete a sound, since that would change the set during the walk.
    for (ObjectSound* sound : LiveSounds())
        sound->Stop();
}

void PauseAllSounds()
{
    for (ObjectSound* sound : LiveSounds()) {
        if (sound->IsPlaying()) {
            sound->savedFraction = sound->GetPositionFraction();
            sound->savedLooping = sound->IsLooping();
            sound->Stop();
        } else {
            // Marks a silent sound as having nothing saved, so that the next resume does not start
            // it.
            sound->savedFraction = -1.0f;
            sound->savedLooping = false;
        }
    }
}

void ResumeAllSounds()
{
    for (ObjectSound* sound : LiveSounds()) {
        // Saved fractions are never below 0 and the empty mark is -1, so any limit between them
        // avoids an exact float comparison.
        if (sound->savedFraction > -0.5f) {
            sound->SetPositionFraction(sound->savedFraction);
            sound->Play(sound->savedLooping);
            sound->savedFraction = -1.0f;
        }
    }
}

namespace {
SoundFilePlayer* filePlayer = nullptr;
} // namespace

SoundFilePlayer* SetSoundFilePlayer(SoundFilePlayer* player)
{
    SoundFilePlayer* previous = filePlayer;
    filePlayer = player;
    return previous;
}

SoundFilePlayer* GetSoundFilePlayer()
{
    return filePlayer;
}

} // namespace tarvik
