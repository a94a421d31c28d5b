/*
 * Builds small WAVE files in memory or on disk and checks how they are parsed, limited in size and
 * looked up by name. Wave turns a WaveSpec into bytes, including malformed ones, which go to
 * LoadMediaStream directly or to OpenMediaFile through a file. The media and program folders are
 * settings of the whole process, so the look-up test clears them before it ends.
 */
#include "engine/gfx/media.h"
#include "engine/gfx/testing/recording_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvik {
namespace {

using testing::FakeSound;
using testing::FakeSoundSystem;

// Writes the low byte first, as RIFF files need, whatever the byte order of the machine.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

// The defaults describe a valid file with a single frame: 2 channels of 2 bytes, "abcd". A case
// changes only the fields it is about.
struct WaveSpec {
    uint16_t formatTag = 1;
    uint32_t formatChunkSize = 16;
    uint16_t channels = 2;
    uint16_t bits = 16;
    bool junkChunk = false;
    // Kept apart from the length of the samples so that a header can promise more than follows.
    uint32_t declaredData = 4;
    std::string samples = "abcd";
};

std::string Wave(const WaveSpec& spec)
{
    std::string s = "RIFF";
    // The overall RIFF size stays 0, and such files must still load, so the reader cannot rely on
    // it.
    Put32(s, 0);
    s += "WAVE";
    if (spec.junkChunk) {
        s += "LIST";
        Put32(s, 3);
        s += "xyz";
        s.push_back('\0'); // the pad byte of an odd chunk
    }
    s += "fmt ";
    Put32(s, spec.formatChunkSize);
    Put16(s, spec.formatTag);
    Put16(s, spec.channels);
    Put32(s, 22050);
    // Bytes per second are 22050 frames of 4 bytes, which gives 88200.
    Put32(s, 88200);
    Put16(s, 4);
    Put16(s, spec.bits);
    // The 16 fixed bytes are already written. A size of 18 adds 2 bytes, 17 adds 1 and a pad byte,
    // and 14 cuts off the last 2, which hold the bits per sample.
    if (spec.formatChunkSize >= 16)
        s.append(spec.formatChunkSize - 16 + (spec.formatChunkSize & 1), '\0');
    else
        s.resize(s.size() - (16 - spec.formatChunkSize));
    s += "data";
    Put32(s, spec.declaredData);
    s += spec.samples;
    return s;
}

TEST(GfxMedia, ReadsPcmWavesAndRefusesOthers)
{
    // A data size beyond the end of the stream is not an error: the last case promises almost 4
    // GiB, has 2 bytes and loads those 2.
    const struct {
        const char* what;
        WaveSpec spec;
        bool loads;
        uint32_t dataSize;
    } cases[] = {
        {"plain", {}, true, 4},
        {"long format chunk", {.formatChunkSize = 18}, true, 4},
        {"odd chunk before the format", {.junkChunk = true}, true, 4},
        {"odd format chunk", {.formatChunkSize = 17}, true, 4},
        {"not PCM", {.formatTag = 3}, false, 0},
        {"format chunk too short", {.formatChunkSize = 14}, false, 0},
        {"no channels", {.channels = 0}, false, 0},
        {"no bits", {.bits = 0}, false, 0},
        {"bits not whole bytes", {.bits = 12}, false, 0},
        {"data cut short", {.declaredData = 0xFFFFFFF0u, .samples = "ab"}, true, 2},
    };
    for (const auto& c : cases) {
        FakeSoundSystem system;
        FakeSound sound(&system);
        std::istringstream in(Wave(c.spec));
        EXPECT_EQ(LoadMediaStream(sound, in, "x.wav"), c.loads) << c.what;
        if (!c.loads)
            continue;
        EXPECT_EQ(sound.dataSize, c.dataSize) << c.what;
        EXPECT_EQ(sound.format.channels, 2);
        EXPECT_EQ(sound.format.samplesPerSecond, 22050u);
        EXPECT_EQ(sound.format.averageBytesPerSecond, 88200u);
        EXPECT_EQ(sound.format.blockAlignment, 4);
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        EXPECT_EQ(std::string(sound.samples.begin(), sound.samples.end()), c.spec.samples.substr(0, c.dataSize));
        // A successful load unlocks the sample buffer exactly once.
        EXPECT_EQ(sound.unlocks, 1);
    }
    const std::string whole = Wave({});
    // The whole file has 48 bytes. The cuts fall in or after the RIFF header (up to 12), after the
    // format chunk's header (20), one byte before that chunk ends (35) and between the name and
    // the size of the data chunk (40).
    for (size_t cut : {0u, 4u, 11u, 12u, 20u, 35u, 40u}) {
        FakeSound sound(nullptr);
        std::istringstream in(whole.substr(0, cut));
        EXPECT_FALSE(LoadMediaStream(sound, in, "x.wav")) << cut;
    }
}

// A stream that claims more bytes than it delivers, as a file does that
// shrinks while it is read.
class ShrinkingBuffer : public std::stringbuf {
public:
    explicit ShrinkingBuffer(const std::string& bytes) : std::stringbuf(bytes) {}

protected:
    // Seeking to the end and asking where that is reports 100 bytes more.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        // Asking for the position arrives as a seek by 0 from the current place. It must not clear
        // the flag, or the extra 100 bytes would never be reported.
        const bool asksWhere = dir == std::ios_base::cur && off == 0;
        const pos_type at = std::stringbuf::seekoff(off, dir, which);
        if (dir == std::ios_base::end)
            atEnd = true;
        else if (!asksWhere)
            atEnd = false;
        // A failed seek returns -1 and stays -1; adding 100 would turn it into a valid position.
        return atEnd && at != pos_type(-1) ? at + off_type(100) : at;
    }
    pos_type seekpos(pos_type at, std::ios_base::openmode which) override
    {
        // An absolute seek leaves the end, so positions are true again.
        atEnd = false;
        return std::stringbuf::seekpos(at, which);
    }

private:
    bool atEnd = false;
};

TEST(GfxMedia, AShortReadOfTheSamplesFailsAndKeepsNothing)
{
    // The samples start at byte 44 of 48, but the stream claims 148 bytes, so 104 seem to remain.
    // The declared 50 is therefore not cut down, and the read gets only 4 of them.
    ShrinkingBuffer buffer(Wave({.declaredData = 50}));
    std::istream in(&buffer);
    FakeSoundSystem system;
    FakeSound sound(&system);
    EXPECT_FALSE(LoadMediaStream(sound, in, "x.wav"));
    EXPECT_EQ(sound.dataSize, 0u);
    EXPECT_TRUE(sound.samples.empty());
}

// A sparse file costs no disk but claimed gigabytes once decoded: the samples
// are capped, and a sound beyond the cap is refused with its reason.
TEST(GfxMedia, ASoundOverTheCapIsRefusedWithItsReason)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("tarvik-gfx-media-cap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The cap itself is allowed, and one frame of 4 bytes more is already refused.
    const struct {
        uint64_t samples;
        bool loads;
    } cases[] = {{kMaxSoundDataBytes, true}, {kMaxSoundDataBytes + 4ull, false}, {1ull << 30, false}};
    for (const auto& c : cases) {
        const std::filesystem::path path = root / "sparse.wav";
        {
            // The inner scope closes the file, so the header is on disk before its size is read
            // and extended below.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << Wave({.declaredData = static_cast<uint32_t>(c.samples), .samples = ""});
        }
        // The file grows by a hole that reads as zeros, which stand for the samples.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) + c.samples);
        FakeSoundSystem system;
        FakeSound sound(&system);
        std::string problem;
        EXPECT_EQ(OpenMediaFile(sound, path.string(), &problem), c.loads) << c.samples;
        if (c.loads) {
            EXPECT_EQ(sound.dataSize, kMaxSoundDataBytes);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_TRUE(sound.samples.empty()) << c.samples;
            // Shifting by 20 bits rounds down to whole MiB: 4 bytes over the cap is reported as 64
            // MiB, and 1 << 30 as 1024 MiB.
            EXPECT_EQ(problem, "The sound file '" + path.string() + "' holds " + std::to_string(c.samples >> 20) +
                                   " MiB of samples; a sound may hold at most 64 MiB, so it is not played.");
        }
    }
    std::filesystem::remove_all(root);
}

TEST(GfxMedia, NamesAreTriedAsGivenThenInTheMediaFolders)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tarvik-gfx-media";
    // The folder name is the same for each run, so leftovers of an earlier one are removed first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scene");
    std::filesystem::create_directories(root / "program" / "media");
    std::ofstream(root / "scene" / "near.wav", std::ios::binary) << Wave({});
    std::ofstream(root / "program" / "media" / "far.wav", std::ios::binary) << Wave({});
    // The media folder may end in a backslash and must still be found.
    SetMediaFolder((root / "scene").string() + "\\");
    SetProgramFolder((root / "program").string());
    FakeSoundSystem system;
    // The names take the three routes in turn: a full path, a file in the media folder, and a file
    // in "media" below the program folder.
    for (const std::string& name : {(root / "scene" / "near.wav").string(), std::string("near.wav"),
                                    std::string("far.wav")}) {
        FakeSound sound(&system);
        EXPECT_TRUE(OpenMediaFile(sound, name)) << name;
        // The sound keeps the name it was asked for, not the path where the file was found.
        EXPECT_EQ(sound.fileName, name);
    }
    FakeSound missing(&system);
    EXPECT_FALSE(OpenMediaFile(missing, "none.wav"));

    // A folder of the sound's name is not a sound: the look-up goes on.
    std::filesystem::create_directories(root / "scene" / "far.wav");
    FakeSound beyondFolder(&system);
    EXPECT_TRUE(OpenMediaFile(beyondFolder, "far.wav"));
    EXPECT_GT(beyondFolder.dataSize, 0u);

    // Unset, the program folder is the running program's own.
    SetProgramFolder("");
    // On Linux this link names the running executable, which gives the expected folder
    // independently of the tested code.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path own = self / "media" / "tarvik-gfx-media-own.wav";
    std::filesystem::create_directories(own.parent_path());
    std::ofstream(own, std::ios::binary) << Wave({});
    FakeSound beside(&system);
    EXPECT_TRUE(OpenMediaFile(beside, "tarvik-gfx-media-own.wav"));
    // This file lies beside the executable and outside root, so the final clean-up would not
    // remove it.
    std::filesystem::remove(own);
    SetMediaFolder("");
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tarvik
