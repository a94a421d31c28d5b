// The walk actions' input mappings: their defaults, their text, and the
// device list that names their devices.
#include "engine/gfx/input_device.h"
#include "engine/gfx/input_mappings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

TEST(InputMappings, TheKeyboardWalksAndTheMouseTurnsTheHead)
{
    const InputMappings mappings = DefaultInputMappings();
    // The actions are numbered 0 to 6, and each has an entry even where its device is empty.
    ASSERT_EQ(mappings.primary.size(), 7u);
    for (int32_t action = 0; action < 5; ++action)
        EXPECT_EQ(mappings.primary.at(action).device, "keyboard") << action;
    EXPECT_EQ(mappings.primary.at(5).device, "mouse");
    EXPECT_EQ(mappings.primary.at(6).device, "mouse");
    EXPECT_TRUE(mappings.alternatives.empty());
}

TEST(InputMappings, WrittenMappingsReadBackTheSame)
{
    InputMappings mappings = DefaultInputMappings();
    mappings.primary[0].device = "030000005e0400008e02000010010000";
    // Empty devices must survive the round trip too. They are written as "-", because a line
    // without its third word would be skipped on reading and the default would come back.
    mappings.primary[3].device.clear();
    mappings.alternatives[2] = {{"mouse"}, {""}, {"030000005e0400008e02000010010000"}};
    mappings.alternatives[6] = {{"keyboard"}};
    const std::string text = WriteInputMappings(mappings);
    EXPECT_EQ(ReadInputMappings(text), mappings);
    EXPECT_NE(text.find("alternative 2 -\n"), std::string::npos) << text;
    // Written on Windows, with CR LF, it reads the same.
    std::string crlf;
    // Each LF becomes CR LF. If the CR stayed attached to the device value, the comparison below
    // would fail.
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadInputMappings(crlf), mappings);
}

TEST(InputMappings, LinesThatAreNotMappingsAreSkipped)
{
    // Lines are applied over the defaults, where action 1 has the keyboard. A taken line therefore
    // shows as "stick" and a skipped one as "keyboard".
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"primary 1 stick", true},
        {"  primary\t1   stick  ", true},
        {"primary 7 stick", false},          // no such action
        {"primary -1 stick", false},
        {"primary 1x stick", false},
        {"primary 99999999999999999999 stick", false},
        {"primary 1", false},
        {"primary 1 stick extra", false},
        {"secondary 1 stick", false},
        {"primary 1 st;ck", false},          // not a device value
        {"primary 1 ../../etc", false},
        {"# primary 1 stick", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const InputMappings read = ReadInputMappings(c.line);
        EXPECT_EQ(read.primary.at(1).device, c.taken ? "stick" : "keyboard") << c.line;
        // A number out of range, such as 7 or -1, must not add an action to the map.
        EXPECT_EQ(read.primary.size(), 7u) << c.line;
    }
    // A device value may have 64 characters: 65 are refused, and the same text one shorter is
    // taken whole.
    const std::string longValue(65, 'a');
    EXPECT_EQ(ReadInputMappings("primary 1 " + longValue).primary.at(1).device, "keyboard");
    EXPECT_EQ(ReadInputMappings("primary 1 " + longValue.substr(1)).primary.at(1).device, longValue.substr(1));
}

TEST(InputMappings, AFileCannotGrowAnActionsAlternativesWithoutEnd)
{
    // Every line is valid by itself, so only the limit on alternatives can stop the list from
    // reaching 1000 entries.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "alternative 4 mouse\n";
    const InputMappings read = ReadInputMappings(text);
    ASSERT_EQ(read.alternatives.size(), 1u);
    EXPECT_EQ(read.alternatives.at(4).size(), kMaxAlternativeMappings);
}

// Lists two devices through AddDevice, which keeps names and values at matching indexes.
class NamedDevices : public InputDevice {
public:
    void EnumerateDevices() override
    {
        AddDevice("Keyboard", kKeyboardDeviceValue);
        AddDevice("Pad", "0300aa");
    }
};

TEST(InputMappings, TheDeviceListNamesEachDeviceValue)
{
    NamedDevices device;
    // This entry gets a name but no value. The first AddDevice has to fill the gap with an empty
    // value, or "0300aa" would sit at index 1 while its name is at index 2.
    device.deviceNames.push_back("Listed by name alone");
    device.EnumerateDevices();
    ASSERT_EQ(device.deviceValues.size(), device.deviceNames.size());
    EXPECT_EQ(device.DeviceValue(0), "");
    EXPECT_EQ(device.DeviceValue(2), "0300aa");
    // An index past the end gives an empty value, just as an entry without one does.
    EXPECT_EQ(device.DeviceValue(3), "");
    EXPECT_EQ(device.DeviceNameOf("0300aa"), "Pad");
    EXPECT_EQ(device.DeviceNameOf("keyboard"), "Keyboard");
    EXPECT_EQ(device.DeviceNameOf("unplugged"), "");
    // Entry 0 has an empty value, yet looking up the empty value does not return its name.
    EXPECT_EQ(device.DeviceNameOf(""), "");
}

TEST(InputMappings, TheDeviceKeepsItsMappingsInItsFile)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart, and the removal clears what an
    // earlier run with the same id left behind.
    const fs::path folder = fs::temp_directory_path() / ("tarvik_mappings_" + std::to_string(getpid()));
    fs::remove_all(folder);
    NamedDevices device;
    EXPECT_FALSE(device.SaveMappings()) << "without a file nothing is kept";
    // Neither the folder nor "inner" exists yet, so the load must cope with a missing path and the
    // save has to create both.
    device.mappingFile = (folder / "inner" / "inputmappings.txt").string();
    device.LoadMappings();
    EXPECT_EQ(device.mappings, DefaultInputMappings()) << "no file yet: the defaults";

    device.mappings.primary[0].device = "0300aa";
    device.mappings.alternatives[1].push_back({"mouse"});
    std::string error;
    ASSERT_TRUE(device.SaveMappings(&error)) << error;
    // A second device starts without the changes, so equal mappings must have come from the file.
    NamedDevices next;
    next.mappingFile = device.mappingFile;
    next.LoadMappings();
    EXPECT_EQ(next.mappings, device.mappings);
    fs::remove_all(folder);
}

// A FIFO or a folder in the file's place is no mappings file: the defaults
// stay, and the read does not wait for a writer.
TEST(InputMappings, AFileThatIsNotARegularFileIsNotRead)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tarvik_mappings_fifo_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "folder");
    const fs::path fifo = folder / "inputmappings.txt";
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, folder / "folder"}) {
        NamedDevices device;
        // This value differs from the default "keyboard", so finding it afterwards shows that the
        // mappings were left alone and not reset.
        device.mappings.primary[0].device = "changed";
        device.mappingFile = path.string();
        // The load runs on its own thread so that the wait can be timed. It uses the device by
        // reference and must finish before the device leaves scope.
        auto load = std::async(std::launch::async, [&device] { device.LoadMappings(); });
        if (load.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            // Lets the blocked open go on (and the read end), so the test
            // fails instead of hanging.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
            load.wait();
            ADD_FAILURE() << path << ": the read waited";
        }
        EXPECT_EQ(device.mappings.primary[0].device, "changed") << path;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tarvik
