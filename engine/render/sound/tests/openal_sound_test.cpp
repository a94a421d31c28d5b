// The OpenAL sound layer on OpenAL Soft's software outputs: the wave writer,
// whose file shows what was played, and a driver list that finds no device.
#include "engine/gfx/media.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/engine_data.h"
#include "engine/render/engine_message.h"
#include "engine/render/sound/openal_sound.h"
#include "engine/scene/engine_log.h"

#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// The low byte goes first, since RIFF files store numbers little-endian: 0x1234 is appended as 34
// 12.
void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// Works like Put16 for four bytes. The shift grows by 8 each round, so 36 is appended as 24 00 00
// 00 in hex.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 16-bit PCM tone of the given length.
std::string ToneWave(uint16_t channels, double seconds, uint32_t rate = 22050)
{
    // The fraction of a frame is dropped. Half a second at 22050 Hz gives 11025 frames.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        // A peak of 20000 stays inside the 16-bit range of 32767, so the rounded sample cannot
        // overflow, yet it is loud enough to stand out in the written output.
        const double s = std::sin(2 * M_PI * 440.0 * i / rate) * 20000.0;
        for (uint16_t c = 0; c < channels; ++c)
            Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s))));
    }
    std::string file = "RIFF";
    // The RIFF size leaves out its own 8 bytes. The 36 are 4 for WAVE, 8 + 16 for the format chunk
    // and 8 for the header of the data chunk.
    Put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    Put32(file, 16);
    // Format tag 1 stands for plain PCM.
    Put16(file, 1);
    Put16(file, channels);
    Put32(file, rate);
    // Bytes per second at two bytes a sample: 44100 for mono at 22050 Hz, 88200 for stereo.
    Put32(file, rate * 2u * channels);
    Put16(file, static_cast<uint16_t>(2 * channels));
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<uint32_t>(data.size()));
    return file + data;
}

// A file that cannot be opened gives an empty string, so a missing output shows up in the callers'
// checks and not here.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The largest 16-bit sample of a wave file's data chunk, and how many samples it has.
std::pair<int, size_t> LoudestSample(const std::string& wave)
{
    // The first occurrence of the word is taken as the chunk, without walking the chunk list. The
    // 8 bytes skipped below are the chunk's name and size.
    const size_t at = wave.find("data");
    if (at == std::string::npos || wave.size() < at + 8)
        return {0, 0};
    size_t loudest = 0, count = 0;
    // Reading goes on to the end of the string and does not consult the size field. An odd last
    // byte is ignored. Samples of all channels are counted, so one stereo frame adds two.
    for (size_t i = at + 8; i + 1 < wave.size(); i += 2, ++count) {
        // Both bytes pass through uint8_t first. A negative char would otherwise be sign-extended,
        // and a low byte of 0x80 or more would overwrite the high byte with ones.
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(wave[i]) | (static_cast<uint8_t>(wave[i + 1]) << 8));
        // Widened to int before abs, so that -32768 becomes 32768, which int16_t cannot hold.
        loudest = std::max<size_t>(loudest, static_cast<size_t>(std::abs(static_cast<int>(v))));
    }
    return {static_cast<int>(loudest), count};
}

// Each test runs in its own process (ctest), so OpenAL reads the driver
// settings made here on its first call.
class OpenALSound : public ::testing::Test {
protected:
    // The process id in the folder name keeps tests running in parallel apart. The working folder
    // and the state folder are both moved there before the log opens.
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tarvik_openal_" + std::to_string(getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
        GetEngineLog().Open();
    }
    // Undoes SetUp in reverse: the log is closed and the working folder left before the folder is
    // deleted.
    void TearDown() override
    {
        GetEngineLog().Close();
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    // OpenAL Soft's wave writer: 16-bit stereo into out.wav.
    void UseWaveOutput()
    {
        // Has to run before the first OpenAL call of the process, because the settings are read
        // then.
        std::ofstream conf(folder / "alsoft.conf");
        // LoudestSample depends on the 16-bit format set here. At 22050 Hz in stereo, one second
        // of output is 44100 samples.
        conf << "[general]\nchannels=stereo\nsample-type=int16\nfrequency=22050\n[wave]\nfile="
             << (folder / "out.wav").string() << "\n";
        conf.close();
        setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    std::string Log()
    {
        // Closed first so that all lines are in the file when it is read. Call this after the
        // steps whose lines are wanted.
        GetEngineLog().Close();
        return ReadAll(EngineLogPath());
    }
    bool Load(ObjectSound& sound, const std::string& bytes)
    {
        // The bytes are read from memory; no file named tone.wav is written.
        std::istringstream in(bytes);
        return LoadMediaStream(sound, in, "tone.wav");
    }

    fs::path folder, previous;
};

TEST(OpenALVolume, DecibelsBecomeClampedHundredthsAndGain)
{
    // Decibels times 100 are truncated and held between -10000 and 0, and the gain is 10 to the
    // power of hundredths / 2000. So -20 dB gives -2000 and 0.1, and -99.995 dB gives -9999. NaN
    // counts as full volume.
    const struct {
        float decibels;
        int32_t hundredths;
        float gain;
    } cases[] = {
        {5, 0, 1.0f}, {0, 0, 1.0f}, {-20, -2000, 0.1f}, {-40, -4000, 0.01f}, {-150, -10000, 1e-5f},
        {-2147483647.0f, -10000, 1e-5f},
        // At and beyond the floor, also where decibels x 100 leaves the 64-bit range.
        {-100.0f, -10000, 1e-5f}, {-99.995f, -9999, 1.00115e-5f}, {-100.01f, -10000, 1e-5f},
        {-9.2e16f, -10000, 1e-5f}, {-1e17f, -10000, 1e-5f}, {-1e30f, -10000, 1e-5f},
        {-std::numeric_limits<float>::max(), -10000, 1e-5f},
        {1e30f, 0, 1.0f}, {std::numeric_limits<float>::max(), 0, 1.0f},
        // The fraction of a decibel counts; below a hundredth it is truncated.
        {-1.5f, -150, 0.841395f}, {-0.005f, 0, 1.0f},
        {-std::numeric_limits<float>::infinity(), -10000, 1e-5f},
        {std::numeric_limits<float>::infinity(), 0, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SoundVolumeHundredths(c.decibels), c.hundredths) << c.decibels;
        // The expected hundredths go in, not the result of the first function, so each conversion
        // is judged alone. The tolerance scales with the gain: a fixed 1e-4 would accept even zero
        // at the floor of 1e-5.
        EXPECT_NEAR(SoundGainForHundredths(c.hundredths), c.gain, c.gain * 1e-4f) << c.decibels;
    }
}

TEST_F(OpenALSound, WithoutADeviceInitFailsWithItsLogLineAndNoBufferIsMade)
{
    // Set before the system exists, so that OpenAL finds no driver on its first call.
    setenv("ALSOFT_DRIVERS", "no_such_driver", 1);
    {
        SND_OpenAL system;
        EXPECT_FALSE(system.Init(nullptr));
        EXPECT_FALSE(system.IsReady());
        EXPECT_EQ(EngineMessageBuffer(), "ALC_INVALID_DEVICE");
        ObjectSoundOpenAL sound(&system);
        // Loading and buffer creation report separately: the wave is parsed and Load returns true,
        // while IsBufferReady stays false.
        EXPECT_TRUE(Load(sound, ToneWave(1, 0.1))) << "the file is understood though nothing can play it";
        EXPECT_FALSE(sound.IsBufferReady());
        EXPECT_EQ(sound.Lock(), nullptr);
        sound.Play(true);
        EXPECT_FALSE(sound.IsPlaying());
        EXPECT_TRUE(sound.IsLooping()) << "the flag of the last Play is kept regardless";
        // The sevens mark cells that nobody has written, which tells a reported 0 from an
        // untouched value.
        uint32_t caps[4] = {7, 7, 7, 7};
        system.GetCaps(&caps[0], nullptr, &caps[2], &caps[3]);
        EXPECT_EQ(caps[0], 0u);
        EXPECT_EQ(caps[1], 7u) << "a null output is skipped";
    }
    // Read after the inner block, when both the sound and the system are gone.
    const std::string log = Log();
    EXPECT_NE(log.find("OpenAL init failed.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("OpenAL initialized"), std::string::npos) << log;
}

TEST_F(OpenALSound, APlayedWaveReachesTheOutputAndPauseAndResumeKeepItsPosition)
{
    UseWaveOutput();
    {
        SND_OpenAL system;
        ASSERT_TRUE(system.Init(nullptr));
        ObjectSoundOpenAL sound(&system);
        ASSERT_TRUE(Load(sound, ToneWave(1, 1.2)));
        ASSERT_TRUE(sound.IsBufferReady());
        EXPECT_TRUE(sound.Has3D());
        // Without 3D the sound plays at the listener, so distance does not weaken the tone
        // measured below.
        sound.Enable3D(false);
        sound.Play(false);
        EXPECT_TRUE(sound.IsPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        PauseAllSounds();
        EXPECT_FALSE(sound.IsPlaying());
        // The cursor counts bytes. 300 ms of mono at 22050 Hz are about 13230 of the 52920 bytes,
        // and a frame is 2 bytes.
        const uint32_t paused = sound.GetPlayCursor();
        EXPECT_GT(paused, 0u);
        EXPECT_LT(paused, sound.dataSize);
        EXPECT_EQ(paused % 2, 0u) << "whole sample frames";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(sound.GetPlayCursor(), paused) << "a stopped sound keeps its cursor";

        ResumeAllSounds();
        EXPECT_TRUE(sound.IsPlaying());
        EXPECT_FALSE(sound.IsLooping());
        // The 64 bytes, 32 mono frames, allow for a small step back on resuming. They are added on
        // the left because subtracting from an unsigned cursor could wrap.
        EXPECT_GE(sound.GetPlayCursor() + 64, paused) << "resumed where it stopped, not from the start";
        // About 0.9 s of the 1.2 s tone are left after the pause, so this wait outlasts it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_FALSE(sound.IsPlaying()) << "a sound played once ends";
    }
    // The block above has ended and the system is destroyed, so the wave writer has closed its
    // file before it is read.
    const auto [loudest, samples] = LoudestSample(ReadAll(folder / "out.wav"));
    // Two samples make a stereo frame, so 22050 samples are 11025 frames, or half a second.
    EXPECT_GT(samples, 22050u) << "more than half a second of stereo output was written";
    EXPECT_GT(loudest, 8000) << "the tone is in the output";
    EXPECT_NE(Log().find("OpenAL initialized\n"), std::string::npos);
}

TEST_F(OpenALSound, SilenceIsWrittenWhenNothingPlays)
{
    UseWaveOutput();
    {
        SND_OpenAL system;
        ASSERT_TRUE(system.Init(nullptr));
        ObjectSoundOpenAL sound(&system);
        ASSERT_TRUE(Load(sound, ToneWave(1, 0.5)));
        // The sound does play here, but its volume is clamped to -100 dB. A gain of 1e-5 turns the
        // peak of 20000 into 0.2, less than one 16-bit step.
        sound.SetVolume(-150);
        sound.Enable3D(false);
        sound.Play(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto [loudest, samples] = LoudestSample(ReadAll(folder / "out.wav"));
    // Without this check a missing output file would pass as silence, since LoudestSample returns
    // 0 for it.
    EXPECT_GT(samples, 0u);
    EXPECT_LT(loudest, 8) << "at -100 dB the tone is gone";
}

// A short silent wave of any PCM shape.
std::string ShapedWave(uint16_t channels, uint16_t bits, uint16_t tag = 1)
{
    // 800 frames at 8000 Hz last 0.1 s. The block is one frame in bytes: 3 for one channel of 24
    // bits, 6 for three channels of 16.
    const uint32_t rate = 8000, frames = 800, block = channels * bits / 8u;
    std::string file = "RIFF";
    Put32(file, 36 + frames * block);
    file += "WAVEfmt ";
    Put32(file, 16);
    Put16(file, tag);
    Put16(file, channels);
    Put32(file, rate);
    Put32(file, rate * block);
    Put16(file, static_cast<uint16_t>(block));
    Put16(file, bits);
    file += "data";
    Put32(file, frames * block);
    return file + std::string(frames * block, '\0');
}

TEST_F(OpenALSound, OneAndTwoChannelsOfEightOrSixteenBitsMakeBuffers)
{
    // The null driver gives a working device whose output is discarded, enough for tests that
    // don't listen.
    setenv("ALSOFT_DRIVERS", "null", 1);
    SND_OpenAL system;
    ASSERT_TRUE(system.Init(nullptr));
    const struct {
        uint16_t channels, bits;
        bool made;
    } cases[] = {{1, 8, true}, {1, 16, true}, {2, 8, true}, {2, 16, true}, {1, 24, false}, {3, 16, false},
                 {2, 32, false}};
    for (const auto& c : cases) {
        ObjectSoundOpenAL sound(&system);
        // Cleared for each case, so that the message of an earlier refusal is not taken for this
        // one's.
        EngineMessageBuffer().clear();
        // The result is left unused, because only the buffer decides the case.
        Load(sound, ShapedWave(c.channels, c.bits));
        EXPECT_EQ(sound.IsBufferReady(), c.made) << c.channels << " x " << c.bits;
        if (!c.made) {
            EXPECT_EQ(EngineMessageBuffer(), "AL_INVALID_ENUM");
        }
    }
    EXPECT_NE(Log().find("Sound buffer creation failed\n"), std::string::npos);
}

TEST_F(OpenALSound, CursorsSeekToWholeFramesOnABuffer)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    SND_OpenAL system;
    ASSERT_TRUE(system.Init(nullptr));
    ObjectSoundOpenAL sound(&system);
    ASSERT_TRUE(Load(sound, ToneWave(2, 0.5)));
    ASSERT_TRUE(sound.IsBufferReady());
    EXPECT_FALSE(sound.Has3D()) << "stereo sounds are never placed";
    const uint32_t size = sound.dataSize; // 11025 frames of 4 bytes
    sound.SetPositionFraction(0.5f);
    // Half of 44100 bytes is 22050, which is no multiple of 4, so the cursor drops to 22048.
    EXPECT_EQ(sound.GetPlayCursor(), size / 2 - (size / 2) % 4);
    sound.SetPositionFraction(-3.0f);
    EXPECT_EQ(sound.GetPlayCursor(), 0u);
    // Fractions are clamped to 0 through 1. At 1 the cursor stands at the very end, 44100, which
    // is already a whole frame.
    sound.SetPositionFraction(7.0f);
    EXPECT_EQ(sound.GetPlayCursor(), size - size % 4);
    sound.SetPositionFraction(0.25f);
    const uint32_t quarter = sound.GetPlayCursor();
    sound.Play(true);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(sound.IsLooping());
    // Not an equality, as the device may already have mixed some frames.
    EXPECT_GE(sound.GetPlayCursor(), quarter) << "playing starts at the cursor";
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
    // Stop keeps the position. The tolerance allows 0.1 s of playing in this half-second sound,
    // but a rewind to 0 would be off by 0.25 and fail.
    EXPECT_NEAR(sound.GetPositionFraction(), 0.25f, 0.2f);
}

TEST_F(OpenALSound, ListenerAndPositionsWaitForTheCommitAndArriveMirroredInZ)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    SND_OpenAL system;
    ASSERT_TRUE(system.Init(nullptr));
    ObjectSoundOpenAL mono(&system), stereo(&system);
    ASSERT_TRUE(Load(mono, ToneWave(1, 0.1)));
    ASSERT_TRUE(Load(stereo, ToneWave(2, 0.1)));
    ALfloat rolloff = 0;
    // The al calls here query OpenAL itself, past the engine's classes, and rely on the context
    // that Init made current.
    alGetSourcef(mono.GetSourceName(), AL_ROLLOFF_FACTOR, &rolloff);
    EXPECT_FLOAT_EQ(rolloff, SND_OpenAL::kRolloff);

    system.SetListener({1, 2, 3}, {0, 0, 1}, {0, 1, 0});
    mono.SetPosition3D({10, 20, 30});
    stereo.SetPosition3D({10, 20, 30});
    ALfloat at[3] = {};
    alGetListenerfv(AL_POSITION, at);
    EXPECT_EQ(at[2], 0.0f) << "nothing reaches OpenAL before the commit";
    alGetSourcefv(mono.GetSourceName(), AL_POSITION, at);
    EXPECT_EQ(at[0], 0.0f);

    // One commit sends both the listener and the waiting source positions.
    system.CommitListener();
    alGetListenerfv(AL_POSITION, at);
    EXPECT_EQ(at[0], 1.0f);
    EXPECT_EQ(at[2], -3.0f);
    // The first three values are the forward vector, the last three the up vector.
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(orientation[2], -1.0f) << "the engine's forward +z is OpenAL's -z";
    EXPECT_EQ(orientation[4], 1.0f);
    alGetSourcefv(mono.GetSourceName(), AL_POSITION, at);
    EXPECT_EQ(at[0], 10.0f);
    EXPECT_EQ(at[2], -30.0f);
    alGetSourcefv(stereo.GetSourceName(), AL_POSITION, at);
    EXPECT_EQ(at[0], 0.0f) << "a stereo sound has no 3D position";

    // Unlike a position, this switch takes effect without a commit.
    mono.Enable3D(false);
    ALint relative = 0;
    alGetSourcei(mono.GetSourceName(), AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(relative, AL_TRUE) << "without 3D it plays at the listener";
    mono.Enable3D(true);
    alGetSourcefv(mono.GetSourceName(), AL_POSITION, at);
    EXPECT_EQ(at[2], -30.0f) << "and back at its position with 3D";
}

TEST_F(OpenALSound, TheBackEndWithoutGraphicsPlaysItsSoundsOnceThroughOpenAL)
{
    UseWaveOutput();
    {
        GFX_Dummy gfx(nullptr);
        ASSERT_TRUE(gfx.Start(nullptr, false));
        // The back end without graphics must hand out the dummy sound system; the cast gives null
        // for another type.
        auto* system = dynamic_cast<SND_Dummy*>(gfx.GetSoundSystem());
        ASSERT_NE(system, nullptr);
        PlayEngineSound("ding.wav");
        ASSERT_NE(system->GetCurrentSound(), nullptr);
        EXPECT_FALSE(system->GetCurrentSound()->IsPlaying()) << "the dummy's sounds report nothing";
        EXPECT_TRUE(system->IsFilePlaying()) << "but the chime is heard";
        system->GetCurrentSound()->Stop();
        EXPECT_TRUE(system->IsFilePlaying()) << "a stop leaves it to its end";
        // Gives the chime time to reach the file before the back end is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    const auto [loudest, samples] = LoudestSample(ReadAll(folder / "out.wav"));
    EXPECT_GT(samples, 0u);
    EXPECT_GT(loudest, 4000) << "the compiled-in chime is in the output";
}

TEST_F(OpenALSound, SoundsOutlivingTheirSystemFallSilent)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Held by pointer so that the system can go before the sound, the reverse of the order in
    // which locals end.
    auto system = std::make_unique<SND_OpenAL>();
    ASSERT_TRUE(system->Init(nullptr));
    ObjectSoundOpenAL sound(system.get());
    ASSERT_TRUE(Load(sound, ToneWave(1, 0.1)));
    sound.Play(true);
    // The sound is still looping at this point and must let go of its buffer and source.
    system.reset();
    EXPECT_FALSE(sound.IsBufferReady());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(sound.CreateBuffer());
    // Without a buffer a seek is ignored and the cursor reads 0.
    sound.SetPlayCursor(10);
    EXPECT_EQ(sound.GetPlayCursor(), 0u);
}

} // namespace
} // namespace tarvik
