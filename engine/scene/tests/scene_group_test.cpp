/*
 * Saves lists of scene groups into memory and checks the bytes value by value, then loads such
 * bytes again: whole, cut short and with inflated counts. Values turns bytes into text tokens and
 * LinkValues gives the tokens of one link, so a record can be compared as one flat list of
 * strings. Each test starts from the list of TwoMirrors, which Saved writes through an archive of
 * its own.
 */
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "engine/scene/scene_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// Every tagged value of the bytes, as text: "L3", "F0.5", "S:name".
std::vector<std::string> Values(std::string_view bytes)
{
    // A tag of 0 ends the loop. An unknown tag gives "?" and stops, because without the length of
    // its data the next tag could not be found.
    std::vector<std::string> values;
    MemoryStream stream(bytes);
    Archive in(&stream, false);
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
            // A null string shows as "S:(null)" and so differs from an empty one, which shows as
            // "S:".
            values.push_back("S:" + in.ReadBinaryString().value_or("(null)"));
        } else {
            values.push_back("?");
            break;
        }
    }
    return values;
}

// A link without item or children: name, 0, remembered path, value, pickable, hook, 0 children.
std::vector<std::string> LinkValues(const std::string& name, int32_t value)
{
    // The hook takes two tokens, L0 and L-1, which are the object and procedure ids of a hook
    // after Reset.
    return {"S:" + name, "L0", "S:", "L" + std::to_string(value), "L1", "L0", "L-1", "L0"};
}

ItemLink Link(const std::string& name, int32_t value)
{
    ItemLink link;
    link.SetName(name);
    link.SetValue(value);
    return link;
}

SceneGroupList TwoMirrors()
{
    // All changes through first come before the second emplace_back, since a container that moves
    // its elements as it grows would leave that reference dangling.
    SceneGroupList list;
    SceneGroup& first = list.groups.emplace_back("Pond");
    first.link = Link("pond surface", 1);
    first.value = 0.25f;
    first.transform.m[1][1] = -1.0f;
    first.members.push_back(Link("tree", 2));
    first.members.push_back(Link("house", 3));
    first.secondValue = 5.0f; // not saved
    SceneGroup& second = list.groups.emplace_back("Window");
    second.link = Link("glass", 4);
    return list;
}

std::string Saved(const SceneGroupList& list)
{
    // The inner block destroys the archive before the bytes are taken, so anything it still writes
    // at its end is included.
    MemoryStream stream;
    {
        Archive out(&stream, true);
        list.Save(out);
    }
    return std::string(stream.View());
}

TEST(SceneGroups, RecordIsTheValuesInOrder)
{
    // After the group count, each group is its name, link, value, 16 matrix floats, member count
    // and members.
    std::vector<std::string> expected = {"L2", "S:Pond"};
    const auto append = [&expected](const std::vector<std::string>& more) {
        expected.insert(expected.end(), more.begin(), more.end());
    };
    append(LinkValues("pond surface", 1));
    append({"F0.250000"});
    // Row by row this is the identity, except for the -1 that TwoMirrors put at [1][1].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expected.push_back(r == 1 && c == 1 ? "F-1.000000" : r == c ? "F1.000000" : "F0.000000");
    append({"L2"});
    append(LinkValues("tree", 2));
    append(LinkValues("house", 3));
    append({"S:Window"});
    append(LinkValues("glass", 4));
    // TwoMirrors leaves the value, matrix and members of Window alone, so these are the defaults:
    // 0, the identity and no members.
    append({"F0.000000"});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expected.push_back(r == c ? "F1.000000" : "F0.000000");
    append({"L0"});
    // The 5.0 in secondValue has no token in the expected list, so saving that field would fail
    // here.
    EXPECT_EQ(Values(Saved(TwoMirrors())), expected);
    EXPECT_EQ(Values(Saved(SceneGroupList())), std::vector<std::string>{"L0"});
}

TEST(SceneGroups, ReadBackInFileOrder)
{
    const std::string bytes = Saved(TwoMirrors());
    MemoryStream stream(bytes);
    Archive in(&stream, false);
    SceneGroupList back;
    // Load must replace this group; appending to it would make the size below 3.
    back.groups.emplace_back("stale");
    back.Load(in, CurrentFileVersion);
    EXPECT_TRUE(in.Good());
    ASSERT_EQ(back.groups.size(), 2u);
    const SceneGroup& pond = back.groups[0];
    EXPECT_EQ(pond.name, "Pond");
    EXPECT_EQ(pond.link.GetName(), "pond surface");
    EXPECT_EQ(pond.link.GetValue(), 1);
    EXPECT_EQ(pond.value, 0.25f);
    EXPECT_EQ(pond.transform.m[1][1], -1.0f);
    // The saved group held 5.0 here, so -1 shows that the field did not travel with the record.
    EXPECT_EQ(pond.secondValue, -1.0f);
    ASSERT_EQ(pond.members.size(), 2u);
    EXPECT_EQ(pond.members[0].GetName(), "tree");
    EXPECT_EQ(pond.members[1].GetName(), "house");
    EXPECT_EQ(back.groups[1].name, "Window");
    EXPECT_TRUE(back.groups[1].members.empty());
    EXPECT_EQ(Saved(back), bytes);

    // Copies take every field.
    SceneGroup copy = pond;
    EXPECT_EQ(copy.members.size(), 2u);
    EXPECT_EQ(copy.link.GetName(), "pond surface");
    EXPECT_EQ(copy.transform.m[1][1], -1.0f);

    // On the first pass back still holds two groups, so a count of 0 has to clear them. A negative
    // count must give an empty list too.
    for (int32_t count : {0, -5}) {
        MemoryStream none;
        {
            Archive out(&none, true);
            out.WriteLong(count);
        }
        Archive reader(&none, false);
        back.Load(reader, CurrentFileVersion);
        EXPECT_TRUE(back.groups.empty());
    }
}

TEST(SceneGroups, ShortAndHostileRecordsEndWithTheData)
{
    std::string bytes = Saved(TwoMirrors());
    // Tries each proper prefix, from no bytes to all but one. Load may return or throw an
    // ExceptionCode; an exception of another type fails the test.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MemoryStream stream(bytes.substr(0, cut));
        Archive in(&stream, false);
        SceneGroupList list;
        try {
            list.Load(in, CurrentFileVersion);
        } catch (const ExceptionCode&) {
        }
        EXPECT_LE(list.groups.size(), 2u) << cut;
    }
    // Counts far beyond the data make no more groups or members than it holds.
    MemoryStream hostile;
    {
        Archive out(&hostile, true);
        // One whole group follows a count of 2147483647, and in it one whole member follows a
        // count of 2147483632, so the counts alone must not decide how much is built.
        out.WriteLong(0x7fffffff);
        out.Write("g");
        Link("l", 0).Save(out);
        out.WriteFloat(0.5f);
        Matrix4().Save(out);
        out.WriteLong(0x7ffffff0);
        Link("m", 0).Save(out);
    }
    Archive in(&hostile, false);
    SceneGroupList list;
    list.Load(in, CurrentFileVersion);
    EXPECT_FALSE(in.Good());
    // Two leaves room for the complete group and one more begun when the data ran out.
    ASSERT_LE(list.groups.size(), 2u);
    EXPECT_LE(list.groups[0].members.size(), 2u);
}

} // namespace
} // namespace tarvik
