/*
 * Builds a complete AVI file in a byte vector and, as a separate step, writes a byte vector to
 * disk. The Put helpers append to the vector, while OpenChunk and CloseChunk bracket a body: the
 * position the first returns is what the second needs to fill in the length. Chunks nest, so an
 * inner one has to be closed before the one around it, or the outer length would miss bytes.
 * MakeSolidAvi lays down the headers, then the frames, noting where each begins, and last the
 * index made from those notes.
 */
#pragma once
// A small uncompressed AVI written byte by byte: one video stream of 24-bit
// frames of one colour, no audio (the tests run without a sound card).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tarvik::testing {

struct AviColour {
    uint8_t red, green, blue;
};

// Shifting the value instead of copying its memory puts the lowest byte first on every machine:
// 0x01020304 goes out as 04 03 02 01.
inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters, so the closing zero of a literal stays out.
inline void PutTag(std::vector<uint8_t>& out, const char tag[4]) { out.insert(out.end(), tag, tag + 4); }
// Chunks and lists carry their length after the tag; it is patched once the body is in.
inline size_t OpenChunk(std::vector<uint8_t>& out, const char tag[4])
{
    PutTag(out, tag);
    PutU32(out, 0);
    // The body starts here, just past the length field, which CloseChunk finds four bytes back.
    return out.size();
}
inline void CloseChunk(std::vector<uint8_t>& out, size_t bodyStart)
{
    const uint32_t length = static_cast<uint32_t>(out.size() - bodyStart);
    for (int i = 0; i < 4; ++i)
        out[bodyStart - 4 + i] = static_cast<uint8_t>(length >> (8 * i));
    // The pad byte is added after the length is taken and so is not counted: a body of 5 bytes
    // says 5 but fills 6, and the next chunk starts at an even distance.
    if (length & 1)
        out.push_back(0);
}

inline std::vector<uint8_t> MakeSolidAvi(int width, int height, int frames, int fps, AviColour colour)
{
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, cut down to 16, so
    // one zero ends each row.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t frameBytes = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    const size_t riff = OpenChunk(out, "RIFF");
    PutTag(out, "AVI ");
    const size_t hdrl = OpenChunk(out, "LIST");
    PutTag(out, "hdrl");
    const size_t avih = OpenChunk(out, "avih");
    // fps must not be 0. The division drops the remainder (30 gives 33333), while the stream
    // header below keeps the exact rate as 30 over 1.
    PutU32(out, 1000000u / static_cast<uint32_t>(fps)); // microseconds per frame
    PutU32(out, frameBytes * static_cast<uint32_t>(fps));
    PutU32(out, 0);
    PutU32(out, 0x10); // has an index
    PutU32(out, static_cast<uint32_t>(frames));
    PutU32(out, 0);
    PutU32(out, 1); // streams
    PutU32(out, frameBytes);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    CloseChunk(out, avih);
    const size_t strl = OpenChunk(out, "LIST");
    PutTag(out, "strl");
    const size_t strh = OpenChunk(out, "strh");
    PutTag(out, "vids");
    PutU32(out, 0); // uncompressed
    PutU32(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, 0);
    PutU32(out, 1);                              // scale
    PutU32(out, static_cast<uint32_t>(fps));     // rate
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(frames));  // length
    PutU32(out, frameBytes);
    PutU32(out, 0xffffffffu);
    PutU32(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<uint16_t>(width));
    PutU16(out, static_cast<uint16_t>(height));
    CloseChunk(out, strh);
    const size_t strf = OpenChunk(out, "strf");
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height)); // bottom-up rows
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0); // BI_RGB
    PutU32(out, frameBytes);
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    CloseChunk(out, strf);
    CloseChunk(out, strl);
    CloseChunk(out, hdrl);

    const size_t movi = OpenChunk(out, "LIST");
    PutTag(out, "movi");
    std::vector<uint32_t> offsets;
    for (int f = 0; f < frames; ++f) {
        // Taken before the frame's tag goes in, so it points at the chunk header. The first is 4,
        // just past "movi"; with 2 x 2 frames of 16 bytes the second is 4 + 8 + 16 = 28.
        offsets.push_back(static_cast<uint32_t>(out.size() - movi));
        const size_t frame = OpenChunk(out, "00db");
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                out.push_back(colour.blue);
                out.push_back(colour.green);
                out.push_back(colour.red);
            }
            for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad)
                out.push_back(0);
        }
        CloseChunk(out, frame);
    }
    CloseChunk(out, movi);
    // Index offsets count from the "movi" tag.
    const size_t idx1 = OpenChunk(out, "idx1");
    for (uint32_t offset : offsets) {
        PutTag(out, "00db");
        PutU32(out, 0x10); // key frame
        PutU32(out, offset);
        PutU32(out, frameBytes);
    }
    CloseChunk(out, idx1);
    CloseChunk(out, riff);
    return out;
}

// Replaces an existing file. If it cannot be opened, the stream is already in its failed state,
// the write does nothing and the result is false.
inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace tarvik::testing
