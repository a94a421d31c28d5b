// The data compiled into the run-time: the default shader library loads and
// builds on the dummy back end when the engine starts, and the engine's chime
// plays from its compiled-in bytes.
#include "engine/render/engine_data.h"

#include "engine/gfx/sound.h"
#include "engine/render/engine_start.h"
#include "engine/render/shader_library.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

class RenderEngineData : public ::testing::Test {
protected:
    RenderEngineData() { EXPECT_TRUE(StartEngine(2)); }
    ~RenderEngineData() override
    {
        StopEngine();
        GetEngineLog().Close();
    }
};

TEST_F(RenderEngineData, TheDefaultLibraryIsReadyOnceTheEngineRuns)
{
    ShaderLibrary& library = TheShaderLibrary();
    ASSERT_EQ(library.GetRoot().children.size(), 1u);
    const ShaderProgramNode& standard = *library.GetRoot().children[0];
    EXPECT_EQ(standard.name, "Standard");
    ShaderProgram* lit = library.FindProgram(1);
    ShaderProgram* morph = library.FindProgram(2);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(lit->name, "Lit");
    EXPECT_EQ(morph->name, "Morph");
    EXPECT_FALSE(lit->NeedsBuild());
    EXPECT_FALSE(morph->NeedsBuild());
    EXPECT_TRUE(lit->HasProcedureNamed("lit_vs"));
    EXPECT_NE(lit->GetSource().find("void lit_ps("), std::string::npos);
    EXPECT_EQ(FindShaderProgram(1), lit); // the scene resolves stored ids through it

    // A textured mesh of format 274 with one light takes the lit pair.
    SceneNodeTriMesh node(nullptr);
    node.SetFormat(274, 3, false);
    node.FindStream(0, true);
    node.lights = {0};
    const auto [vertex, pixel] = lit->SelectProcedures(&node);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->name, "lit_vs");
    EXPECT_EQ(pixel->name, "lit_ps");
    node.lights.clear();
    EXPECT_EQ(lit->SelectProcedures(&node).first->name, "flat_vs");
    node.FindStream(10, true);
    EXPECT_EQ(morph->SelectProcedures(&node).first->name, "morph_vs");

    std::string error;
    EXPECT_TRUE(library.BuildAll(nullptr, nullptr, &error)) << error;
}

// Remembers what the dummy's sounds hand to the sound layer.
class RecordingPlayer : public SoundFilePlayer {
public:
    RecordingPlayer() : previous(SetSoundFilePlayer(this)) {}
    ~RecordingPlayer() override { SetSoundFilePlayer(previous); }
    RecordingPlayer(const RecordingPlayer&) = delete;
    RecordingPlayer& operator=(const RecordingPlayer&) = delete;

    void PlayOnce(const ObjectSound& sound, const void* samples, uint32_t bytes) override
    {
        names.push_back(sound.fileName);
        played.emplace_back(static_cast<const char*>(samples), bytes);
    }

    std::vector<std::string> names;
    std::vector<std::string> played;

private:
    SoundFilePlayer* previous;
};

TEST_F(RenderEngineData, TheChimePlaysFromTheProgram)
{
    RecordingPlayer player;
    PlayEngineSound("ding.wav");
    // Once, with the samples that follow the file's 44-byte header.
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.names[0], "ding.wav");
    EXPECT_EQ(player.played[0], std::string(EmbeddedEngineFile("ding.wav").substr(44)));
    SND* system = TheObjectFactory->GetOwner()->GetSoundSystem();
    ASSERT_NE(system, nullptr);
    ObjectSound* sound = system->GetCurrentSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->fileName, "ding.wav");
    EXPECT_EQ(sound->format.channels, 1);
    EXPECT_EQ(sound->format.samplesPerSecond, 22050u);
    EXPECT_EQ(sound->format.bitsPerSample, 16);
    EXPECT_EQ(sound->dataSize, 22050u * 7 / 10 * 2);
    EXPECT_NEAR(sound->GetDuration(), 0.7f, 1e-3f);
    EXPECT_EQ(EmbeddedEngineFile("nothing").size(), 0u);

    // The loop flag is ignored: each call plays the sound once more.
    sound->Play(true);
    EXPECT_EQ(player.played.size(), 2u);
    EXPECT_FALSE(sound->IsPlaying());

    PlayEngineSound("no such sound.wav"); // a media file that is not there: silent
    EXPECT_EQ(system->GetCurrentSound()->dataSize, 0u);
    EXPECT_EQ(player.played.size(), 2u);
    StopEngineSound();
    EXPECT_EQ(system->GetCurrentSound(), nullptr);
}

TEST(RenderEngineDataWithoutEngine, NothingPlaysAndTheLibraryStaysEmpty)
{
    RecordingPlayer player;
    PlayEngineSound("ding.wav");
    EXPECT_TRUE(player.played.empty());
    StopEngineSound();
    EXPECT_FALSE(TheShaderLibrary().BuildAll(nullptr, nullptr, nullptr));
    EXPECT_TRUE(TheShaderLibrary().GetRoot().children.empty());
}

} // namespace
} // namespace tarvik
