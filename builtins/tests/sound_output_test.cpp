// The engine sound as procedures play it and the sound sets' sounds, through
// the editor host as the run-time's sound viewer to the OpenGL back end's
// OpenAL Soft sounds, written by OpenAL Soft's wave writer into a file that
// the test reads once the engine has stopped.
#include "builtins_test_support.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/render/engine_start.h"
#include "engine/scene/engine_log.h"
#include "language/values/location3d.h"
#include "simulation/runtime/sound_viewer.h"
#include "builtins/walk_view_links.h"
#include "engine/render/sound/openal_sound.h"
#include "world/editor/editor_host.h"

#include <AL/al.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::BuiltInsTest;

constexpr uint32_t kRate = 22050;
constexpr double kToneSeconds = 0.1;

void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit tone of 440 Hz.
std::string ToneWave()
{
    const auto frames = static_cast<uint32_t>(kRate * kToneSeconds);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i)
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::sin(2 * M_PI * 440.0 * i / kRate) * 20000.0))));
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    Put32(file, 16);
    Put16(file, 1);
    Put16(file, 1);
    Put32(file, kRate);
    Put32(file, kRate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<uint32_t>(data.size()));
    return file + data;
}

// The seconds of output up to its last loud sample (mono 16-bit at kRate).
double LastLoudSecond(const std::string& wave, int& loudest)
{
    loudest = 0;
    const size_t at = wave.find("data");
    if (at == std::string::npos)
        return 0.0;
    size_t last = 0;
    for (size_t i = at + 8, n = 0; i + 1 < wave.size(); i += 2, ++n) {
        const int v = static_cast<int16_t>(static_cast<uint8_t>(wave[i]) | (static_cast<uint8_t>(wave[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(v));
        if (std::abs(v) > 4000)
            last = n;
    }
    return static_cast<double>(last) / kRate;
}

class SoundOutput : public BuiltInsTest {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tarvik_sound_output_" + std::to_string(getpid()));
        fs::create_directories(folder);
        previousFolder = fs::current_path();
        fs::current_path(folder); // the engine log goes here
        std::ofstream(folder / "tone.wav", std::ios::binary) << ToneWave();
        std::ofstream(folder / "alsoft.conf") << "[general]\nchannels=mono\nsample-type=int16\nfrequency=22050\n"
                                                 "[wave]\nfile="
                                              << (folder / "played.wav").string() << "\n";
        setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        BuiltInsTest::SetUp();
        system().soundViewer = &HostSoundViewer();
    }
    void TearDown() override
    {
        system().soundViewer = nullptr;
        StopEngine();
        GetEngineLog().Close();
        BuiltInsTest::TearDown();
        setenv("ALSOFT_DRIVERS", "null", 1);
        fs::current_path(previousFolder);
        fs::remove_all(folder);
    }
    static ObjectSound* Current()
    {
        SND* sound = TheObjectFactory && TheObjectFactory->GetOwner() ? TheObjectFactory->GetOwner()->GetSoundSystem() : nullptr;
        return sound ? sound->GetCurrentSound() : nullptr;
    }

    fs::path folder, previousFolder;
};

TEST_F(SoundOutput, APlayedFileLoopsUntilItIsCancelled)
{
    ASSERT_TRUE(StartEngine(0));
    if (!TheObjectFactory || !TheObjectFactory->GetOwner() || !TheObjectFactory->GetOwner()->GetSoundSystem())
        GTEST_SKIP() << "no OpenGL back end here, so no OpenAL sounds";
    SimObj* probe = Make("Probe");
    const std::string tone = (folder / "tone.wav").string();
    Program(probe, {"_PlaySoundFile(\"" + tone + "\", -1)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f);
    ObjectSound* sound = Current();
    ASSERT_NE(sound, nullptr);
    // Four times the tone's length: a sound played once would have ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsLooping());

    Program(probe, {"_CancelSound()"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_FALSE(Current() && Current()->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    StopEngine(); // the wave writer finishes its file

    std::ifstream in(folder / "played.wav", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    int loudest = 0;
    const double last = LastLoudSecond(bytes.str(), loudest);
    EXPECT_GT(loudest, 8000) << "the tone reached the output";
    EXPECT_GT(last, 3 * kToneSeconds) << "the tone went on past its own length";
    const double written = static_cast<double>(bytes.str().size()) / (2.0 * kRate);
    EXPECT_LT(last, written - 0.1) << "and stopped when it was cancelled";
}

// What a sound set asks of its sound: the file's length in seconds, and a
// placed sound's source standing at the set's position (z mirrored into
// OpenAL's right-handed space).
TEST_F(SoundOutput, ASetsSoundTakesItsLengthAndStandsWhereItIsPlaced)
{
    ASSERT_TRUE(StartEngine(0));
    if (!TheObjectFactory || !TheObjectFactory->GetOwner() || !TheObjectFactory->GetOwner()->GetSoundSystem())
        GTEST_SKIP() << "no OpenGL back end here, so no OpenAL sounds";
    SoundViewer& viewer = HostSoundViewer();
    std::unique_ptr<EngineSound> sound = viewer.MakeSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Load((folder / "missing.wav").string()));
    ASSERT_TRUE(sound->Load((folder / "tone.wav").string()));
    EXPECT_NEAR(sound->Length(), kToneSeconds, 1e-3);
    sound->SetPlaced(true);
    sound->SetPosition({120.0f, 40.0f, -300.0f});
    sound->SetLevel(-1.5f);
    sound->Start(true);
    ObjectSoundOpenAL* played = nullptr;
    for (ObjectSound* live : GetLiveSounds())
        if (auto* openal = dynamic_cast<ObjectSoundOpenAL*>(live); openal && openal->IsPlaying())
            played = openal;
    ASSERT_NE(played, nullptr);
    ALfloat at[3] = {0, 0, 0};
    alGetSource3f(played->GetSourceName(), AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ(at[0], 120.0f);
    EXPECT_EQ(at[1], 40.0f);
    EXPECT_EQ(at[2], 300.0f);
    EXPECT_NEAR(played->GetGain(), SoundGainForHundredths(-150), 1e-6f) << "the level's fraction of a decibel counts";
    sound->Stop();
    EXPECT_FALSE(played->IsPlaying());
    sound.reset(); // handed back to the engine's sound system

    // An object without a 3D shape has no place to play at.
    std::array<float, 3> position{7, 7, 7};
    EXPECT_FALSE(viewer.ItemPosition(*Make("Silent"), position));
    EXPECT_FALSE(viewer.WalkViewActive());
    EXPECT_EQ(viewer.AvatarArea(), nullptr);
}

} // namespace
} // namespace tarvik
