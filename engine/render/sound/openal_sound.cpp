/*
 * Plays sounds through OpenAL, with a system that owns the device and context and sounds that each
 * own a source and a buffer. A sound's CreateBuffer goes through the system and comes back to
 * MakeBuffer; samples are then written between Lock and Unlock, which uploads them, and Play
 * starts the source. OpenAL calls act on the current context, so methods make the system's context
 * current before they touch a source. New positions wait in the objects until CommitListener sends
 * them. Failures leave their error name in the engine's message buffer. A system that goes away
 * detaches its sounds first, so they may outlive it.
 */
#include "engine/render/sound/openal_sound.h"

#include "core/base/float_to_int.h"
#include "engine/gfx/media.h"
#include "engine/render/engine_data.h"
#include "engine/render/engine_message.h"
#include "engine/scene/engine_log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>

namespace tarvik {

namespace {

const char* ErrorName(ALenum error)
{
    switch (error) {
    case AL_NO_ERROR: return "AL_NO_ERROR";
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "AL_UNKNOWN_ERROR";
    }
}

// Kept apart from ErrorName because the two sets share numbers: 0xA001 is an invalid name as an
// OpenAL error, but an invalid device as a context error.
const char* ContextErrorName(ALCenum error)
{
    switch (error) {
    case ALC_NO_ERROR: return "ALC_NO_ERROR";
    case ALC_INVALID_DEVICE: return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT: return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM: return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE: return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY: return "ALC_OUT_OF_MEMORY";
    default: return "ALC_UNKNOWN_ERROR";
    }
}

// The last error text of the sound system.
void StoreError(const char* name)
{
    EngineMessageBuffer() = name;
}

// Stores the pending OpenAL error, if any; true when there was none.
bool CheckAL()
{
    // Reading the error also clears it, and OpenAL holds the first one until it is read. Code that
    // must judge its own calls therefore calls alGetError once beforehand, or an older error would
    // be blamed on it.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    StoreError(ErrorName(error));
    return false;
}

// The engine is left-handed, OpenAL right-handed.
void ToOpenAL(const Vec3& v, ALfloat out[3])
{
    // Mirrors the z axis: (1, 2, 3) becomes (1, 2, -3). Exactly three floats are written, so a
    // caller can fill a longer array piece by piece.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Returns 0 for a format that cannot be played, which no OpenAL sample format uses; MakeBuffer
// refuses the sound on it.
ALenum FormatFor(const SoundFormat& format)
{
    if (format.formatTag != 1)
        return 0;
    if (format.channels == 1 && format.bitsPerSample == 8)
        return AL_FORMAT_MONO8;
    if (format.channels == 1 && format.bitsPerSample == 16)
        return AL_FORMAT_MONO16;
    if (format.channels == 2 && format.bitsPerSample == 8)
        return AL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bitsPerSample == 16)
        return AL_FORMAT_STEREO16;
    return 0;
}

uint32_t FrameBytes(const SoundFormat& format)
{
    // Multiplies before dividing: 2 channels of 16 bits give 4 bytes. The result is 0 when a frame
    // has fewer than 8 bits, so callers that divide by it need a check first.
    return static_cast<uint32_t>(format.channels) * format.bitsPerSample / 8;
}

} // namespace

int32_t SoundVolumeHundredths(float decibels)
{
    // Minus infinity is the quietest; NaN and plus infinity are full volume.
    if (!std::isfinite(decibels))
        return decibels < 0 ? -10000 : 0;
    // Clamped before the scaling: far below the floor, decibels x 100 leaves
    // the integer range, and what is out of range converts to full volume.
    const double clamped = std::clamp(static_cast<double>(decibels), -100.0, 0.0);
    // Truncation goes toward zero, so -12.345 dB becomes -1234. Anything below -100 dB has already
    // been clamped and gives -10000.
    return static_cast<int32_t>(TruncateToInt64(clamped * 100.0));
}

float SoundGainForHundredths(int32_t hundredths)
{
    // Twenty decibels are a factor of ten in amplitude, and the input is in hundredths, hence
    // 2000: 0 gives 1, -2000 gives 0.1. The lowest volume, -10000, still gives 0.00001 and not 0.
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// ---------------------------------------------------------------- SND_OpenAL

SND_OpenAL::~SND_OpenAL()
{
    // The sources of live sounds must go while the context is still there.
    ReleaseCurrentSound();
    // Sounds belong to others and may live on after the system. Detach frees their OpenAL objects
    // and clears their pointers to this system, so that their own destructors do not reach for it
    // later.
    for (ObjectSound* sound : GetLiveSounds())
        if (sound->GetSystem() == this)
            if (auto* own = dynamic_cast<ObjectSoundOpenAL*>(sound))
                own->Detach();
    // A context must not be current when it is destroyed, and a device cannot be closed while it
    // still has a context, so the order is: let go, destroy, close.
    if (context) {
        if (alcGetCurrentContext() == static_cast<ALCcontext*>(context))
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
    }
    if (device)
        alcCloseDevice(static_cast<ALCdevice*>(device));
}

bool SND_OpenAL::Init(void* givenWindow)
{
    window = givenWindow;
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        GetEngineLog().Write("OpenAL init failed.");
        StoreError("ALC_INVALID_DEVICE");
        return false;
    }
    // Stored before the context is tried: if that fails, the destructor still finds the device and
    // closes it. In that case ready stays false, and the methods that test it do nothing.
    device = dev;
    GetEngineLog().Write("OpenAL initialized");
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        // The error is read before the cleanup below can replace it. When the device reports none,
        // an invalid context is stored instead, so that a failure does not leave "ALC_NO_ERROR" as
        // its text.
        const ALCenum error = alcGetError(dev);
        if (ctx)
            alcDestroyContext(ctx);
        GetEngineLog().Write("Creating the primary 3d sound buffer failed");
        StoreError(ContextErrorName(error == ALC_NO_ERROR ? ALC_INVALID_CONTEXT : error));
        return false;
    }
    context = ctx;
    // DirectSound's distance law: minimum distance 1, gain 1 / (1 + rolloff (d - 1)).
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Drops whatever error the setup left, so the first CheckAL of a sound does not report it.
    alGetError();
    ready = true;
    return true;
}

bool SND_OpenAL::MakeCurrent() const
{
    if (!context)
        return false;
    if (alcGetCurrentContext() == static_cast<ALCcontext*>(context))
        return true;
    return alcMakeContextCurrent(static_cast<ALCcontext*>(context)) == ALC_TRUE;
}

// The system's half of creating a sound: it checks that it is usable and makes its context
// current, then the sound builds its own source and buffer. A sound of another class fails the
// cast and is refused like a failed buffer.
bool SND_OpenAL::CreateBuffer(ObjectSound* sound)
{
    if (!ready || !device || !sound || !MakeCurrent())
        return false;
    auto* own = dynamic_cast<ObjectSoundOpenAL*>(sound);
    if (!own || !own->MakeBuffer()) {
        GetEngineLog().Write("Sound buffer creation failed");
        return false;
    }
    return true;
}

void SND_OpenAL::SetListener(const Vec3& position, const Vec3& front, const Vec3& top)
{
    if (!ready)
        return;
    // Replaces a listener that is still waiting, so the last call before CommitListener is the one
    // that counts.
    pendingListener = PendingListener{position, front, top};
}

void SND_OpenAL::CommitListener()
{
    if (!ready || !MakeCurrent())
        return;
    if (pendingListener) {
        ALfloat position[3];
        ALfloat orientation[6];
        ToOpenAL(pendingListener->position, position);
        ToOpenAL(pendingListener->front, orientation);
        // OpenAL takes the orientation as six floats, the front vector first and the top vector
        // after it.
        ToOpenAL(pendingListener->top, orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
        CheckAL();
        pendingListener.reset();
    }
    // Runs even when the listener has not changed, since sounds may have positions of their own
    // waiting. The context is already current here, and ApplyPendingPosition relies on that.
    for (ObjectSound* sound : GetLiveSounds())
        if (sound->GetSystem() == this)
            if (auto* own = dynamic_cast<ObjectSoundOpenAL*>(sound))
                own->ApplyPendingPosition();
}

void SND_OpenAL::GetCaps(uint32_t* freeMixing, uint32_t* maxMixing, uint32_t* free3D, uint32_t* max3D)
{
    for (uint32_t* out : {freeMixing, maxMixing, free3D, max3D})
        if (out)
            *out = 0;
}

// ---------------------------------------------------------------- ObjectSoundOpenAL

ObjectSoundOpenAL::ObjectSoundOpenAL(SND* system)
    : ObjectSound(system), openal(dynamic_cast<SND_OpenAL*>(system))
{
}

ObjectSoundOpenAL::~ObjectSoundOpenAL()
{
    ReleaseBuffer();
}

// The format and data size must be set before this. The members are filled in after both OpenAL
// objects exist, so a failure leaves the sound without either.
bool ObjectSoundOpenAL::MakeBuffer()
{
    const ALenum alFormat = FormatFor(format);
    const uint32_t frame = FrameBytes(format);
    // OpenAL takes sizes, rates and offsets as signed 32-bit numbers.
    if (alFormat == 0 || frame == 0 || dataSize < frame || dataSize > 0x7fffffffu || format.samplesPerSecond == 0 ||
        format.samplesPerSecond > 0x7fffffffu) {
        StoreError(ErrorName(AL_INVALID_ENUM));
        return false;
    }
    alGetError();
    ALuint newSource = 0, newBuffer = 0;
    alGenSources(1, &newSource);
    if (!CheckAL())
        return false;
    alGenBuffers(1, &newBuffer);
    if (!CheckAL()) {
        alDeleteSources(1, &newSource);
        return false;
    }
    source = newSource;
    buffer = newBuffer;
    is3D = format.channels == 1;
    if (is3D) {
        // With the rolloff of 0.0025, a sound at distance 401 has the gain 1 / (1 + 0.0025 * 400),
        // which is one half. Up to distance 1 it plays at full gain.
        alSourcef(source, AL_ROLLOFF_FACTOR, SND_OpenAL::kRolloff);
        alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    } else {
        // A sound that is not placed plays at the listener.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    // ReleaseBuffer leaves the gain as it was, so a volume set on an earlier buffer carries over
    // to the new source.
    alSourcef(source, AL_GAIN, gain);
    idleCursor = 0;
    CheckAL();
    return true;
}

void ObjectSoundOpenAL::SetPlayCursor(uint32_t offset)
{
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return;
    offset = std::min(offset, dataSize);
    // Rounds down to a whole frame so that playback cannot start in the middle of a sample: with
    // 4-byte frames, offset 1003 becomes 1000.
    const uint32_t frame = FrameBytes(format);
    if (frame)
        offset -= offset % frame;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(offset));
        CheckAL();
    } else {
        // A source that is neither playing nor paused has no running position, so the offset is
        // kept here; GetPlayCursor reports it and the next Play uses it.
        idleCursor = offset;
    }
}

uint32_t ObjectSoundOpenAL::GetPlayCursor()
{
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return 0;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // After a sound has run to its end this gives 0, unless a new cursor was set since, because
    // Play clears idleCursor when it starts.
    if (state != AL_PLAYING && state != AL_PAUSED)
        return idleCursor;
    ALint offset = 0;
    alGetSourcei(source, AL_BYTE_OFFSET, &offset);
    return offset > 0 ? static_cast<uint32_t>(offset) : 0;
}

bool ObjectSoundOpenAL::CreateBuffer()
{
    ReleaseBuffer();
    // ReleaseBuffer does not touch this flag, so it is cleared here and set again only once the
    // system has built the new buffer.
    bufferReady = false;
    if (!system || !system->CreateBuffer(this))
        return false;
    bufferReady = true;
    return true;
}

void ObjectSoundOpenAL::ReleaseBuffer()
{
    // OpenAL will not change the buffer of a playing source, nor delete a buffer that is still
    // attached to one. The source is therefore stopped, emptied and deleted before the buffer
    // goes.
    if ((source || buffer) && openal && openal->MakeCurrent()) {
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (buffer)
            alDeleteBuffers(1, &buffer);
        alGetError();
    }
    // Done even when OpenAL could not be reached, so the sound never keeps names that may no
    // longer be valid. The loop flag and the gain are deliberately absent from this list of
    // resets.
    source = 0;
    buffer = 0;
    is3D = false;
    enabled3D = true;
    position = {};
    locked = {};
    isLocked = false;
    pendingPosition.reset();
    idleCursor = 0;
}

void* ObjectSoundOpenAL::Lock()
{
    if (!bufferReady || !buffer)
        return nullptr;
    try {
        // The caller gets dataSize zeroed bytes, not the samples uploaded earlier, so it has to
        // write the whole sound again. The pointer holds until Unlock succeeds or the buffer is
        // released.
        locked.assign(dataSize, 0);
    } catch (const std::bad_alloc&) {
        GetEngineLog().Write("OpenAL buffer Lock failed");
        StoreError(ErrorName(AL_OUT_OF_MEMORY));
        return nullptr;
    }
    isLocked = true;
    return locked.data();
}

void ObjectSoundOpenAL::Unlock()
{
    if (!bufferReady || !isLocked || !openal || !openal->MakeCurrent())
        return;
    const uint32_t frame = FrameBytes(format);
    // Uploads whole frames: 1003 bytes with 4-byte frames become 1000. MakeBuffer has refused a
    // frame size of 0, so the format must not change between the two.
    const uint32_t bytes = dataSize - dataSize % frame;
    alGetError();
    // A buffer cannot be refilled while a source holds it, so it is taken off first. OpenAL
    // refuses that on a playing or paused source, and the upload is then reported as failed.
    alSourcei(source, AL_BUFFER, 0);
    alBufferData(buffer, FormatFor(format), locked.data(), static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(format.samplesPerSecond));
    if (CheckAL()) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        if (!CheckAL())
            GetEngineLog().Write("OpenAL buffer Unlock failed");
    } else {
        GetEngineLog().Write("OpenAL buffer Unlock failed");
        // Leaves the samples and the lock in place, so Unlock can be called again.
        return;
    }
    // OpenAL has made its own copy by now, so the samples here are no longer needed.
    locked = {};
    isLocked = false;
}

void ObjectSoundOpenAL::Play(bool loop)
{
    looping = loop;
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return;
    // Turns a playing source into a paused one, so playing again goes on from the present
    // position; alSourcePlay on a source that is still playing would restart it. The state has to
    // be read after this call.
    Stop();
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A paused source goes on where it stopped; any other starts at the cursor.
    const bool fromIdle = state != AL_PAUSED;
    if (fromIdle && idleCursor != 0)
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(idleCursor));
    alSourcePlay(source);
    // The cursor has been used; left in place, it would shift the next start after the sound has
    // ended.
    idleCursor = 0;
    CheckAL();
}

void ObjectSoundOpenAL::Stop()
{
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Pausing keeps the play cursor where it stopped; OpenAL's stop would rewind it.
    if (state == AL_PLAYING)
        alSourcePause(source);
    CheckAL();
}

void ObjectSoundOpenAL::SetPosition3D(const Vec3& position)
{
    if (!bufferReady || !is3D)
        return;
    pendingPosition = position;
}

void ObjectSoundOpenAL::Detach()
{
    ReleaseBuffer();
    bufferReady = false;
    openal = nullptr;
    system = nullptr;
}

void ObjectSoundOpenAL::ApplyPendingPosition()
{
    if (!bufferReady || !is3D || !source || !pendingPosition)
        return;
    // Recorded even when 3D is switched off, so that Enable3D(true) can put the sound at the
    // latest committed position.
    position = *pendingPosition;
    pendingPosition.reset();
    if (!enabled3D)
        return;
    ALfloat at[3];
    ToOpenAL(position, at);
    alSourcefv(source, AL_POSITION, at);
    CheckAL();
}

void ObjectSoundOpenAL::Enable3D(bool enable)
{
    if (!bufferReady || !is3D || !source || !openal || !openal->MakeCurrent())
        return;
    enabled3D = enable;
    // Without 3D a mono sound plays at the listener, unattenuated; with it,
    // at the last committed position.
    ALfloat at[3] = {0.0f, 0.0f, 0.0f};
    if (enable)
        ToOpenAL(position, at);
    // Relative to the listener, a position of zero is the listener itself. The rolloff of 0 then
    // rules out any loss by distance.
    alSourcei(source, AL_SOURCE_RELATIVE, enable ? AL_FALSE : AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, enable ? SND_OpenAL::kRolloff : 0.0f);
    alSourcefv(source, AL_POSITION, at);
    CheckAL();
}

bool ObjectSoundOpenAL::IsPlaying()
{
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A paused source counts as not playing, so this turns false after Stop, though the sound can
    // still go on from there.
    return state == AL_PLAYING;
}

void ObjectSoundOpenAL::SetVolume(float decibels)
{
    if (!bufferReady || !source || !openal || !openal->MakeCurrent())
        return;
    // The decibels go through whole hundredths first, so -20 dB becomes -2000 and then a gain of
    // 0.1. Without a buffer the call has no effect and the old gain stays.
    gain = SoundGainForHundredths(SoundVolumeHundredths(decibels));
    alSourcef(source, AL_GAIN, gain);
    CheckAL();
}

// ---------------------------------------------------------------- OpenALFilePlayer

OpenALFilePlayer::OpenALFilePlayer() = default;

OpenALFilePlayer::~OpenALFilePlayer()
{
    // The sound goes first, because releasing its source and buffer needs the system's context.
    sound.reset();
    system.reset();
}

void OpenALFilePlayer::Play(const std::string& fileName)
{
    if (!opened) {
        // Set before the attempt, so that a machine without a sound device is asked once and not
        // on each Play.
        opened = true;
        system = std::make_unique<SND_OpenAL>();
        if (!system->Init(nullptr))
            system.reset();
    }
    if (!system)
        return;
    // Replacing the old sound destroys it, which stops it and frees its source, so at most one
    // sound of this player is heard.
    sound = std::make_unique<ObjectSoundOpenAL>(system.get());
    const std::string_view embedded = EmbeddedEngineFile(fileName);
    bool loaded = false;
    if (!embedded.empty()) {
        std::istringstream in{std::string(embedded)};
        loaded = LoadMediaStream(*sound, in, fileName);
    } else {
        loaded = OpenMediaFile(*sound, fileName);
    }
    if (loaded) {
        // This player places no listener, so a mono file is taken out of 3D and plays at full
        // level. For a stereo file the call returns without doing anything.
        sound->Enable3D(false);
        sound->Play(false);
    }
}

bool OpenALFilePlayer::IsPlaying()
{
    return sound && sound->IsPlaying();
}

} // namespace tarvik
