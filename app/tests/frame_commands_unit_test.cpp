// What the main frame's commands compute without a display: the tag file's
// names, the bulk creation's lists, the profiling texts' numbers, and the
// object search and dump of the object system.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bulk_tags.h"
#include "app/dialogs/profiling_dialog.h"
#include "dcs/interfaces.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {
namespace {

TEST(TagFile, NamesAreTrimmedAndTheFirstEmptyLineEndsTheRead)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> names;
    };
    // The third row shows that blanks, tabs and carriage returns go from both ends of a name,
    // while the blank inside "FIC 101" stays. In "A\r\n\r\nC\r\n" the second line holds just a
    // carriage return, so it counts as empty and C is not read.
    const Case cases[] = {
        {"", {}},
        {"A\nB", {"A", "B"}},
        {"  FIC 101 \r\n\tTIC2\t\r\nLIC3\r\n", {"FIC 101", "TIC2", "LIC3"}},
        {"A\nB\n\nC\n", {"A", "B"}},
        {"A\r\n\r\nC\r\n", {"A"}},
        {"A\n   \nB\n", {"A", "B"}}, // blanks only name nothing
        {"\nA\n", {}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        EXPECT_EQ(ReadTagNames(in), c.names) << c.bytes;
    }
}

TEST(TagFile, CreationCountsNewNamesAndListsDuplicatesInFileOrder)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    ASSERT_TRUE(factory);
    Ptr<DCSIServer> server = factory->CreateServer(factory->GetConnectionName(kUserDefined));
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->CreateItem({"OLD"}));
    // OLD clashes with the item made above, and the second A with the one this same call has just
    // made. A and B are new, so two are created and the server ends with three.
    const BulkTagResult result = CreateTags(*server, {"A", "OLD", "B", "A"});
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(result.duplicates, (std::vector<std::string>{"OLD", "A"}));
    EXPECT_TRUE(result.notCreated.empty());
    EXPECT_EQ(server->GetCount(), 3);
    server->Shutdown();
}

TEST(ProfilingText, OnlyAWholeNumberInTheThirtyTwoBitRangeCounts)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // The limits are tested from both sides: 2147483647 passes, one more does not. The
    // twenty-digit text would overflow 64 bits too, so widening the number first is not enough. An
    // empty optional keeps a refused text apart from a valid 0.
    const Case cases[] = {
        {"12", 12},     {"-5", -5},      {"0", 0},     {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},    {"99999999999999999999", std::nullopt},   {"abc", std::nullopt},
        {"12abc", std::nullopt},         {"", std::nullopt}, {" 12", std::nullopt}, {"+3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeInt32(c.text), c.value) << c.text;
}

class ObjectSystemCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        executive.Install();
        executive.system.BuildTypeLibrary();
        // The names serve both tests: two hold "pump" in different case for the search, while the
        // slashes, the ".." and the leading dot try the file names of the dump.
        for (const char* name : {"P101 Feed Pump", "pump house", "../../etc/passwd", "T101 Tank", ".hidden"}) {
            auto* item = static_cast<SimObj*>(executive.system.Add(kTypeSimObj, true));
            item->SetName(name);
        }
    }
    SimulationExecutive executive;
};

TEST_F(ObjectSystemCommands, FindItemsMatchesPartsOfNamesWhateverTheCase)
{
    auto names = [&](const std::string& text) {
        std::vector<std::string> found;
        for (const MessageLocation& location : executive.system.FindItems(text))
            found.push_back(location.text);
        return found;
    };
    EXPECT_EQ(names("PUMP"), (std::vector<std::string>{"P101 Feed Pump", "pump house"}));
    EXPECT_EQ(names("t101"), (std::vector<std::string>{"T101 Tank"}));
    EXPECT_TRUE(names("nothing").empty());
    // Every name contains the empty text, so finding nothing here is a rule of its own.
    EXPECT_TRUE(names("").empty());
}

TEST_F(ObjectSystemCommands, DumpWritesOneFilePerObjectInsideItsFolder)
{
    // The process id keeps runs going on at the same time apart. A folder left by an earlier
    // process with the same id would spoil the file count, so it is removed first.
    const auto folder = std::filesystem::temp_directory_path() / ("tarvik-dump-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    EXPECT_EQ(executive.system.DumpToFiles((folder / "objects").string()), 5);
    std::vector<std::string> files;
    // The walk starts one level above the dump folder, so a file that climbed out by one level
    // fails the parent check. One that climbed farther leaves fewer than five.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(entry.path().parent_path(), folder / "objects");
        files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting makes files[0] the same file on each run.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 5u);
    for (const std::string& name : files) {
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_NE(name.front(), '.');
    }
    std::ifstream in(folder / "objects" / files[0], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // rfind with position 0 tries only the start of the text, so this is a "starts with" check.
    EXPECT_EQ(text.str().rfind("Name: ", 0), 0u);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tarvik
