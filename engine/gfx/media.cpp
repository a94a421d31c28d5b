#include "engine/gfx/media.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarvik {

namespace {

std::string mediaFolder;
std::string programFolder;
bool programFolderSet = false;

struct ChunkHeader {
    char id[4];
    uint32_t size;
};

uint32_t Little32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Little16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool ReadChunkHeader(std::istream& in, ChunkHeader& header)
{
    unsigned char bytes[8];
    if (!in.read(reinterpret_cast<char*>(bytes), 8))
        return false;
    std::memcpy(header.id, bytes, 4);
    header.size = Little32(bytes + 4);
    return true;
}

// A chunk of odd size is followed by one pad byte, as every RIFF writer puts
// it; skipping the stated size alone would read the next header one byte off.
bool Skip(std::istream& in, uint32_t bytes)
{
    const std::streamoff distance = static_cast<std::streamoff>(bytes) + (bytes & 1u);
    return static_cast<bool>(in.seekg(distance, std::ios::cur));
}

bool FindFormat(std::istream& in, SoundFormat& format)
{
    ChunkHeader header;
    for (;;) {
        if (!ReadChunkHeader(in, header))
            return false;
        if (std::memcmp(header.id, "fmt", 3) == 0)
            break;
        if (!Skip(in, header.size))
            return false;
    }
    // A shorter chunk would take its fields from the next chunk's bytes.
    if (header.size < 16)
        return false;
    unsigned char bytes[16];
    if (!in.read(reinterpret_cast<char*>(bytes), 16))
        return false;
    format.formatTag = Little16(bytes);
    format.channels = Little16(bytes + 2);
    format.samplesPerSecond = Little32(bytes + 4);
    format.averageBytesPerSecond = Little32(bytes + 8);
    format.blockAlignment = Little16(bytes + 12);
    format.bitsPerSample = Little16(bytes + 14);
    if (header.size > 16 && !Skip(in, header.size - 16))
        return false;
    // Seeking divides by the frame size: a frame must be a whole, non-zero
    // number of bytes.
    const bool wholeFrames = format.bitsPerSample != 0 && format.bitsPerSample % 8 == 0;
    return format.formatTag == 1 && format.channels != 0 && wholeFrames;
}

bool FindData(std::istream& in, uint32_t& dataBytes)
{
    ChunkHeader header;
    for (;;) {
        if (!ReadChunkHeader(in, header))
            return false;
        if (std::memcmp(header.id, "data", 4) == 0) {
            dataBytes = header.size;
            return true;
        }
        if (!Skip(in, header.size))
            return false;
    }
}

// Bytes from the read position to the end of the stream.
uint64_t BytesLeft(std::istream& in)
{
    const std::streampos here = in.tellg();
    if (here < 0 || !in.seekg(0, std::ios::end))
        return 0;
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// Stored names may use either separator.
std::string LocalName(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string ProgramFolder()
{
    if (programFolderSet)
        return programFolder;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

} // namespace

bool WaveHeader::Read(std::istream& in)
{
    ChunkHeader riff;
    if (!ReadChunkHeader(in, riff) || std::memcmp(riff.id, "RIFF", 4) != 0)
        return false;
    char form[4];
    if (!in.read(form, 4) || std::memcmp(form, "WAVE", 4) != 0)
        return false;
    return FindFormat(in, format) && FindData(in, dataBytes);
}

bool LoadMediaStream(ObjectSound& sound, std::istream& in, const std::string& fileName, std::string* problem)
{
    WaveHeader header;
    if (!header.Read(in))
        return false;
    // The sound's buffer is sized from the header: never beyond what the file holds.
    const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(header.dataBytes, BytesLeft(in)));
    if (dataBytes > kMaxSoundDataBytes) {
        if (problem)
            *problem = "The sound file '" + fileName + "' holds " + std::to_string(dataBytes >> 20) +
                       " MiB of samples; a sound may hold at most " + std::to_string(kMaxSoundDataBytes >> 20) +
                       " MiB, so it is not played.";
        return false;
    }
    sound.fileName = fileName;
    sound.format = header.format;
    sound.dataSize = dataBytes;
    if (!sound.CreateBuffer())
        return true;
    if (void* buffer = sound.Lock()) {
        const bool complete = static_cast<bool>(in.read(static_cast<char*>(buffer), dataBytes));
        sound.Unlock();
        if (!complete) {
            // Half a sound is not kept.
            sound.ReleaseBuffer();
            sound.dataSize = 0;
            return false;
        }
    }
    return true;
}

namespace {

// Only plain files: a folder of the name would end the look-up with a failed
// read, and a pipe or device could block the program or never end.
bool OpenRegular(std::ifstream& in, const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    in.open(path, std::ios::binary);
    return static_cast<bool>(in);
}

} // namespace

bool OpenMediaFile(ObjectSound& sound, const std::string& fileName, std::string* problem)
{
    const std::string name = LocalName(fileName);
    std::ifstream in;
    if (!OpenRegular(in, name) && !OpenRegular(in, Join(LocalName(mediaFolder), name)) &&
        !OpenRegular(in, Join(Join(ProgramFolder(), "media"), name)))
        return false;
    return LoadMediaStream(sound, in, fileName, problem);
}

void SetMediaFolder(const std::string& folder)
{
    mediaFolder = folder;
}

const std::string& GetMediaFolder()
{
    return mediaFolder;
}

void SetProgramFolder(const std::string& folder)
{
    programFolder = folder;
    programFolderSet = !folder.empty();
}

} // namespace tarvik
