/*
 * Exercises the sound, texture, light and load-progress code through fake objects, so the expected
 * cursors, sizes and records can be given as exact numbers. Much of the state involved belongs to
 * the whole process: the list of live sounds, the texture memory total, the size ceiling and the
 * default lights. The tests therefore measure against a value read at the start, put back what
 * they change, or let objects leave scope before the next check. Where the tested code creates
 * objects itself, a ScopedObjectFactory makes the fake factory the live one until its scope ends.
 */
#include "core/archive/archive.h"
#include "engine/gfx/light_parameters.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/gfx/testing/recording_backend.h"
#include "engine/gfx/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

using testing::FakeGFX;
using testing::FakeObjectFactory;
using testing::FakeSound;
using testing::FakeTexture;
using testing::ScopedObjectFactory;

TEST(GfxSound, PositionFractionSeeksWholeFrames)
{
    // Two channels of 16 bits make a frame of 4 bytes, and 1000003 is 3 bytes more than a whole
    // number of frames. A cursor at the full size would split a frame, so the fractions 1 and 7
    // both land on 1000000.
    FakeSound sound(nullptr);
    sound.format.channels = 2;
    sound.format.bitsPerSample = 16;
    sound.dataSize = 1000003;
    const struct {
        float fraction;
        uint32_t cursor;
    } cases[] = {
        {0.5f, 500000}, // 500001 rounded down to a multiple of 4
        {-3.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {7.0f, 1000000},
        {1.0f, 1000000},
    };
    for (const auto& c : cases) {
        sound.SetPositionFraction(c.fraction);
        EXPECT_EQ(sound.cursor, c.cursor) << c.fraction;
    }
    // The getter divides by the full data size, not by the size rounded to frames, so setting 0.5
    // and reading it back gives 500000 / 1000003, slightly less than 0.5.
    sound.cursor = 250000;
    EXPECT_FLOAT_EQ(sound.GetPositionFraction(), 250000.0f / 1000003.0f);

    // Without data there is nowhere to seek: the setter leaves the cursor at 7, and the fraction
    // and the duration are 0 instead of the result of a division by zero.
    FakeSound empty(nullptr);
    empty.cursor = 7;
    empty.SetPositionFraction(0.5f);
    EXPECT_EQ(empty.cursor, 7u);
    EXPECT_EQ(empty.GetPositionFraction(), 0.0f);
    EXPECT_EQ(empty.GetDuration(), 0.0f);
    // The duration is bytes over bytes per second, here about 5.67 seconds.
    sound.format.averageBytesPerSecond = 176400;
    EXPECT_FLOAT_EQ(sound.GetDuration(), 1000003.0f / 176400.0f);
}

TEST(GfxSound, PauseAndResumeRestartWhatWasPlaying)
{
    // One channel of 8 bits makes a frame of one byte, so rounding to whole frames cannot change
    // the cursors 400 and 100.
    FakeSound looping(nullptr), once(nullptr), silent(nullptr);
    for (FakeSound* s : {&looping, &once, &silent}) {
        s->format.channels = 1;
        s->format.bitsPerSample = 8;
        s->dataSize = 1000;
    }
    looping.Play(true);
    looping.cursor = 400;
    once.Play(false);
    once.cursor = 100;
    PauseAllSounds();
    EXPECT_FALSE(looping.playing);
    EXPECT_FALSE(once.playing);
    // With the cursors cleared, only places remembered at the pause can bring back 400 and 100.
    looping.cursor = once.cursor = silent.cursor = 0;
    ResumeAllSounds();
    EXPECT_TRUE(looping.playing);
    EXPECT_TRUE(looping.looping);
    EXPECT_EQ(looping.cursor, 400u);
    EXPECT_TRUE(once.playing);
    EXPECT_FALSE(once.looping);
    EXPECT_EQ(once.cursor, 100u);
    // A sound that was not playing at the pause is not remembered, so the resume does not start
    // it.
    EXPECT_FALSE(silent.playing);
    EXPECT_TRUE(silent.plays.empty());
    // Resuming again plays nothing: the remembered places are spent.
    looping.Stop();
    ResumeAllSounds();
    EXPECT_FALSE(looping.playing);
    // Stopped sounds count as live too. The exact 3 holds only while no sound from elsewhere in
    // the process is still alive.
    EXPECT_EQ(GetLiveSounds().size(), 3u);
}

TEST(GfxSound, SystemsMakeSoundsThroughTheLiveFactory)
{
    testing::FakeSoundSystem system;
    EXPECT_EQ(system.CreateSound(), nullptr); // no back end
    // Declared before the scope object, the factory is destroyed after it and so is never live
    // once it is gone.
    FakeObjectFactory factory;
    ScopedObjectFactory live(&factory);
    std::unique_ptr<ObjectSound> sound = system.CreateSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSystem(), &system);
    // The file does not exist, so a current sound is made but never told to play.
    system.PlayFile("/nonexistent/tarvik/none.wav", true);
    ASSERT_NE(system.GetCurrentSound(), nullptr); // a silent sound stays current
    EXPECT_TRUE(static_cast<FakeSound*>(system.GetCurrentSound())->plays.empty());
    system.DeleteSound(std::move(sound));
    // Of the two sounds made here, deleting the first leaves the one PlayFile made current.
    EXPECT_EQ(GetLiveSounds().size(), 1u);
}

TEST(GfxTexture, CreateCountsLevelsAndBytes)
{
    FakeGFX gfx;
    FakeObjectFactory factory(&gfx);
    ScopedObjectFactory live(&factory);
    // The total is shared by the process, so the checks compare with this starting value and not
    // with 0.
    const int64_t before = GetTextureMemoryTotal();
    // Each further level halves both edges, and a level needs both to be at least 3. From 8 x 3
    // the next would be 4 x 1, so one level remains; from 256 x 256 the edges 256 down to 4 give
    // 7.
    const struct {
        int width, height, maxLevels;
        int levels;
    } cases[] = {
        {256, 256, 4, 4},
        {256, 256, 8, 7},  // stops at a width of 2
        {64, 2, 4, 0},     // a height below 3 allows no level
        {8, 3, 4, 1},
        {1024, 512, 0, 0},
    };
    for (const auto& c : cases) {
        // The texture dies at the end of each round and gives its bytes back; kept alive, it would
        // be counted in the next round's total.
        FakeTexture texture;
        const int32_t bytes = texture.Create(c.width, c.height, c.maxLevels);
        EXPECT_EQ(texture.GetLevels(), c.levels) << c.width << "x" << c.height;
        EXPECT_EQ(texture.GetWidth(), c.width);
        EXPECT_EQ(bytes, texture.GetSizeBytes());
        EXPECT_EQ(GetTextureMemoryTotal(), before + bytes);
    }
    EXPECT_EQ(GetTextureMemoryTotal(), before);

    // What the caller asks beyond the limits is brought within them: the
    // staging image has the device's size, and a larger texture would overrun it.
    const struct {
        // The level count has a limit of its own: the edges 1024 down to 4 would allow 9 levels,
        // yet a request for 40 gives 8. At the low end, edges below 1 become 1 and a negative
        // level count becomes 0.
        int width, height, maxLevels;
        int clampedWidth, clampedHeight, levels;
    } beyond[] = {
        {2048, 16, 1, 1024, 16, 1},   // wider than the device's 1024
        {16, 4096, 1, 16, 1024, 1},
        {1024, 1024, 40, 1024, 1024, 8},
        {0, -5, -3, 1, 1, 0},
    };
    for (const auto& c : beyond) {
        FakeTexture clamped;
        const int32_t bytes = clamped.Create(c.width, c.height, c.maxLevels);
        EXPECT_EQ(clamped.GetWidth(), c.clampedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(clamped.GetHeight(), c.clampedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(clamped.GetLevels(), c.levels) << c.width << "x" << c.height;
        EXPECT_EQ(GetTextureMemoryTotal(), before + bytes);
    }
    {
        FakeTexture again;
        again.Create(16, 16, 1);
        again.Create(32, 32, 1); // a second Create counts only the new size
        EXPECT_EQ(GetTextureMemoryTotal(), before + again.GetSizeBytes());
    }

    FakeTexture released;
    released.Create(16, 16, 1);
    // Release itself gives the bytes back: the object is still alive when the total is checked.
    released.Release();
    EXPECT_EQ(released.releases, 1);
    EXPECT_EQ(released.GetSizeBytes(), 0);
    EXPECT_EQ(GetTextureMemoryTotal(), before);
}

TEST(GfxTexture, ADeviceThatHasNotReadItsLimitsIsAskedAgain)
{
    FakeGFX gfx;
    // An edge of -1 marks limits not read yet. The 2048 given in their place must not be
    // remembered, or the real 4096 set below would go unseen.
    gfx.maxWidth = -1;
    gfx.maxHeight = -1;
    FakeObjectFactory factory(&gfx);
    ScopedObjectFactory live(&factory);
    int width = 0, height = 0;
    EnsureMaxTextureSize(width, height);
    EXPECT_EQ(width, 2048) << "not an edge of -1, which would clamp every texture to one texel";
    EXPECT_EQ(height, 2048);
    gfx.maxWidth = 4096;
    gfx.maxHeight = 2048;
    EnsureMaxTextureSize(width, height);
    EXPECT_EQ(width, 4096);
    EXPECT_EQ(height, 2048);
}

TEST(GfxTexture, PostStartLowersTheCeilingOnly)
{
    // The ceiling outlives the test, so it is read here and put back at the end.
    const int ceiling = GetTextureSizeCeiling();
    for (const auto& [width, height, expected] : {std::tuple{1024, 1024, 512}, std::tuple{256, 512, 256}}) {
        // Each round starts from 512 because a round may lower the ceiling: 1024 x 1024 leaves it
        // at 512, 256 x 512 brings it down to 256.
        SetTextureSizeCeiling(512);
        FakeGFX gfx;
        gfx.maxWidth = width;
        gfx.maxHeight = height;
        FakeObjectFactory factory(&gfx);
        ScopedObjectFactory live(&factory);
        // The result is the device's smaller edge, not the ceiling: the first round returns 1024
        // while the ceiling stays 512.
        EXPECT_EQ(gfx.PostStart(), std::min(width, height));
        EXPECT_EQ(GetTextureSizeCeiling(), expected);
        ASSERT_NE(gfx.GetOwnTexture(), nullptr);
        int pitch = -1;
        // The static lock has no texture argument; it reaches the texture the device owns after
        // PostStart, which counts it.
        ObjectTexture::LockSharedStaging(pitch);
        EXPECT_EQ(static_cast<FakeTexture*>(gfx.GetOwnTexture())->stagingLocks, 1);
    }
    SetTextureSizeCeiling(ceiling);
}

TEST(GfxLights, FactoriesFillTheDefaultLights)
{
    // The lights are reset first, so the values below can only come from constructing the factory.
    GetDefaultLights() = DefaultLights();
    FakeObjectFactory factory;
    const DefaultLights& lights = GetDefaultLights();
    EXPECT_EQ(lights.directional.type, LightTypeDirectional);
    EXPECT_EQ(lights.directional.diffuse, Vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(lights.directional.ambient, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lights.directional.direction, Vec3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(lights.directional.attenuation1, 1.0f / 3500.0f);
    const Vec3 positions[4] = {{2315, -4964, 11747}, {-11746, -5477, 1.0804400f}, {-2316, 4963, -11747},
                               {11746, 5478, -2.1708901f}};
    for (int i = 0; i < 4; ++i) {
        const LightParameters& light = lights.points[i];
        EXPECT_EQ(light.type, LightTypePoint);
        EXPECT_EQ(light.position, positions[i]);
        EXPECT_EQ(light.specular, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(light.attenuation1, 5.01494e-05f);
        // About 1.8e19, the largest range whose square still fits in a float.
        EXPECT_FLOAT_EQ(light.range, std::sqrt(std::numeric_limits<float>::max()));
    }
}

TEST(GfxLights, RecordIsTheValuesInOrder)
{
    LightParameters light;
    light.type = 3;
    light.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    light.position = {1, 2, 3};
    light.direction = {4, 5, 6};
    light.range = 100;
    light.phi = 0.5f;
    MemoryStream stream;
    {
        Archive out(&stream, true);
        light.Save(out);
    }
    Archive in(&stream, false);
    // long, 3 x 4 floats, 2 x 3 floats, 7 floats: each tagged.
    EXPECT_EQ(in.ReadType(), Archive::TagLong);
    int32_t type = 0;
    in.ReadBinary(type);
    EXPECT_EQ(type, 3);
    std::vector<float> values;
    // Reading stops at the first tag that is not a float, so a float too many or too few in the
    // record changes the list's length and fails the comparison.
    while (in.ReadType() == Archive::TagFloat) {
        float v = 0;
        in.ReadBinary(v);
        values.push_back(v);
    }
    // These are 25 floats. Fields not set above appear with their defaults, such as the two
    // colours between the diffuse one and the position 1, 2, 3.
    const std::vector<float> expected = {0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6,
                                         100,  0,    1,    1.0f / 3500.0f, 0, 0, 0.5f};
    EXPECT_EQ(values, expected);

    // The first reader has used up its stream, so the load starts on a fresh one over the same
    // bytes.
    MemoryStream copy(stream.View());
    Archive reader(&copy, false);
    LightParameters back;
    back.Load(reader, 2.296f);
    EXPECT_EQ(back, light);
}

TEST(GfxLoadProgress, StepsNeverPassTheTotal)
{
    testing::RecordingLoadProgress progress;
    progress.Begin(2);
    EXPECT_TRUE(progress.Step());
    EXPECT_TRUE(progress.Step());
    // The third step of two is refused and leaves the count at 2.
    EXPECT_FALSE(progress.Step());
    EXPECT_EQ(progress.GetStepsDone(), 2u);
    // Begin drops the steps already done, so the new total of 5 starts from 0.
    progress.Begin(5);
    EXPECT_EQ(progress.GetStepsDone(), 0u);
    EXPECT_EQ(progress.GetTotalSteps(), 5u);
}

} // namespace
} // namespace tarvik
