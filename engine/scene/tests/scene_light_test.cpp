/*
 * Checks a light that holds parameters by key frame and shows one evaluated set for its current
 * frame: defaults, interpolation, key search, stepping and the saved record. Lit derives the
 * parameters from a single level, so the values between two keys can be worked out by hand. Values
 * turns a saved archive into text, so that a record can be compared by position. The record tests
 * write through an archive in a block of its own and read the stream's bytes only after that
 * archive is gone.
 */
#include "core/archive/archive.h"
#include "engine/scene/object_light.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// The fields scale with the level, so half way between Lit(0) and Lit(1) they equal those of
// Lit(0.5): diffuse 0.5, position (5, 0, -0.5), range 50 and phi 0.5. Alpha stays at 1.
LightParameters Lit(float level, int32_t type = LightTypePoint)
{
    LightParameters p;
    p.type = type;
    p.diffuse = {level, level, level, 1.0f};
    p.position = {level * 10, 0, -level};
    p.range = 100 * level;
    p.phi = level;
    return p;
}

// Every tagged value of an archive, as text: "L3", "F0.5", "S:name".
std::vector<std::string> Values(MemoryStream& stream)
{
    std::vector<std::string> values;
    // Reading from a copy leaves the caller's stream where it was, so the same bytes can be loaded
    // again afterwards.
    MemoryStream copy(stream.View());
    Archive in(&copy, false);
    for (uint8_t tag; (tag = in.ReadType()) != 0;) {
        if (tag == Archive::TagLong) {
            int32_t v = 0;
            in.ReadBinary(v);
            values.push_back("L" + std::to_string(v));
        } else if (tag == Archive::TagFloat) {
            float v = 0;
            in.ReadBinary(v);
            values.push_back("F" + std::to_string(v));
        } else if (tag == Archive::TagString) {
            values.push_back("S:" + in.ReadBinaryString().value_or("(null)"));
        } else {
            // The payload of an unknown tag has no known length, so reading on would run out of
            // step.
            values.push_back("?");
            break;
        }
    }
    return values;
}

TEST(SceneLight, ANewLightShowsTheDefaults)
{
    ObjectLight light;
    EXPECT_EQ(light.GetFirstFrame(), 0u);
    EXPECT_EQ(light.GetLastFrame(), 0u);
    EXPECT_EQ(light.GetCurrentFrame(), 0u);
    EXPECT_EQ(light.GetParameters(), LightParameters());
    EXPECT_EQ(light.GetKeys().size(), 1u);
    EXPECT_EQ(light.GetParameters().range, 1.8446743e19f);
    EXPECT_FLOAT_EQ(light.GetParameters().attenuation1, 0.00028571428f);
}

TEST(SceneLight, FramesInterpolateBetweenKeysAndClamp)
{
    ObjectLight light;
    light.SetKey(0, Lit(0.0f, LightTypeSpot));
    light.SetKey(10, Lit(1.0f));
    light.SetFrame(5);
    EXPECT_EQ(light.GetCurrentFrame(), 5u);
    EXPECT_FLOAT_EQ(light.GetParameters().diffuse.x, 0.5f);
    EXPECT_FLOAT_EQ(light.GetParameters().position.x, 5.0f);
    EXPECT_FLOAT_EQ(light.GetParameters().range, 50.0f);
    EXPECT_FLOAT_EQ(light.GetParameters().phi, 0.5f);
    EXPECT_EQ(light.GetParameters().type, LightTypeSpot); // the earlier key's
    light.SetFrame(20);
    EXPECT_EQ(light.GetCurrentFrame(), 10u);
    EXPECT_EQ(light.GetParameters(), Lit(1.0f)); // the last key shows itself
    // The frame it shows is not evaluated again.
    light.GetKey(10)->phi = 9.0f;
    // The light shows a copy of the key's values, so the edited 9 stays hidden until another frame
    // has been shown and the light comes back to this one.
    light.SetFrame(10);
    EXPECT_FLOAT_EQ(light.GetParameters().phi, 1.0f);
    light.SetFrame(0);
    EXPECT_EQ(light.GetParameters(), Lit(0.0f, LightTypeSpot));
    EXPECT_EQ(light.GetKey(3), nullptr);

    // Stepping wraps as every animation does and shows the frame reached.
    light.SetFrame(8);
    // The keys span 0 to 10, so 8 + 4 = 12 wraps to 12 - 10 = 2, and the level there is 2 / 10 =
    // 0.2.
    light.Step(4);
    EXPECT_EQ(light.GetCurrentFrame(), 2u);
    EXPECT_FLOAT_EQ(light.GetParameters().diffuse.y, 0.2f);
}

TEST(SceneLight, NearestAndNextKeys)
{
    ObjectLight light;
    light.SetKey(10, Lit(1));
    light.SetKey(20, Lit(2));
    // The default key has to go, or frame 0 would find that key instead of the one at 10.
    light.RemoveKey(0);
    // Frame 15 is equally far from both keys and goes to the later one. A key counts as its own
    // next key, as 20 shows, and beyond the last key both searches stay on it.
    const struct {
        uint32_t frame, nearest, next;
    } cases[] = {{0, 10, 10}, {14, 10, 20}, {15, 20, 20}, {16, 20, 20}, {20, 20, 20}, {99, 20, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(light.NearestKey(c.frame), c.nearest) << c.frame;
        EXPECT_EQ(light.NextKey(c.frame), c.next) << c.frame;
    }
    light.RemoveKey(10);
    light.RemoveKey(20);
    EXPECT_EQ(light.NearestKey(5), 0u);
    EXPECT_EQ(light.NextKey(5), 0u);
    light.SetFrame(3); // without keys nothing happens
    EXPECT_EQ(light.GetCurrentFrame(), 0u);
}

TEST(SceneLight, RecordIsTheValuesInOrder)
{
    ObjectLight light;
    light.SetKey(0, Lit(0.5f));
    light.SetKey(30, Lit(1.0f));
    light.SetFrame(30);
    light.SetName("Lamp 1");
    MemoryStream stream;
    {
        Archive out(&stream, true);
        light.Save(out);
    }
    const std::vector<std::string> values = Values(stream);
    ASSERT_EQ(values.size(), 1u + 2 * (1 + 26) + 2); // a key: its frame and 26 values
    EXPECT_EQ(values[0], "L2");
    EXPECT_EQ(values[1], "L0");
    EXPECT_EQ(values[2], "L1");        // the first key's type
    EXPECT_EQ(values[3], "F0.500000"); // its diffuse red
    // The second key starts after the count and the 27 values of the first, at 1 + 27 = 28; the
    // current frame follows both keys, at 1 + 2 * 27 = 55.
    EXPECT_EQ(values[28], "L30");
    EXPECT_EQ(values[55], "L30");      // the current frame
    EXPECT_EQ(values[56], "S:Lamp 1");

    MemoryStream copy(stream.View());
    Archive in(&copy, false);
    ObjectLight back;
    back.Load(in, CurrentFileVersion);
    EXPECT_TRUE(in.Good());
    EXPECT_EQ(back.GetKeys(), light.GetKeys());
    EXPECT_EQ(back.GetCurrentFrame(), 30u);
    EXPECT_EQ(back.GetName(), "Lamp 1");
    EXPECT_EQ(back.GetParameters(), Lit(1.0f));
}

TEST(SceneLight, OldFilesHaveNeitherFrameNorName)
{
    // 2.253 stored as a float is just above the double 2.253, so such a file
    // carries both, as the files written by that version do.
    const struct {
        float version;
        bool readsFrameAndName;
    } gates[] = {{2.2529f, false}, {2.253f, true}, {2.2531f, true}, {2.252f, false}, {2.296f, true}};
    for (const auto& gate : gates) {
        MemoryStream stream;
        {
            Archive out(&stream, true);
            out.WriteLong(2);
            out.WriteLong(0);
            Lit(0).Save(out);
            out.WriteLong(10);
            Lit(1).Save(out);
            if (gate.readsFrameAndName) {
                out.WriteLong(10);
                out.Write("Sun");
            }
            out.WriteLong(77); // whatever follows the record
        }
        Archive in(&stream, false);
        ObjectLight light;
        light.Load(in, gate.version);
        SCOPED_TRACE(gate.version);
        EXPECT_EQ(light.GetCurrentFrame(), gate.readsFrameAndName ? 10u : 0u);
        EXPECT_EQ(light.GetName(), gate.readsFrameAndName ? "Sun" : "");
        // Without a stored frame the light stays at 0 and shows the key there; with it, Load
        // itself evaluates frame 10.
        EXPECT_EQ(light.GetParameters(), gate.readsFrameAndName ? Lit(1) : Lit(0));
        EXPECT_EQ(in.ReadLong(), 77); // the record read exactly its own values
    }
}

TEST(SceneLight, EmptyShortAndHostileRecords)
{
    const auto load = [](const std::string& bytes, ObjectLight& light) {
        MemoryStream stream(bytes);
        Archive in(&stream, false);
        light.Load(in, CurrentFileVersion);
        return in.Good();
    };
    MemoryStream none;
    {
        Archive out(&none, true);
        out.WriteLong(0);
        out.WriteLong(0);
        out.Write("");
    }
    ObjectLight empty;
    // This key must vanish, as a load replaces the keys instead of adding to them.
    empty.SetKey(5, Lit(1));
    EXPECT_TRUE(load(std::string(none.View()), empty));
    ASSERT_EQ(empty.GetKeys().size(), 1u); // one default key at 0
    EXPECT_EQ(empty.GetKeys().begin()->first, 0u);
    EXPECT_EQ(empty.GetParameters(), LightParameters());

    MemoryStream hostile;
    {
        Archive out(&hostile, true);
        // The count promises 2147483647 keys while only one follows, so the loader has to stop at
        // the end of the data instead of going by the count.
        out.WriteLong(0x7fffffff);
        out.WriteLong(4);
        Lit(1).Save(out);
    }
    const std::string whole(hostile.View());
    // Each length from nothing to the whole record is tried, so the data also ends in the middle
    // of values. The light must be left with at least one key whatever the cut.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        ObjectLight light;
        load(whole.substr(0, cut), light);
        EXPECT_LE(light.GetKeys().size(), 2u) << cut;
        EXPECT_FALSE(light.GetKeys().empty());
    }
}

} // namespace
} // namespace tarvik
