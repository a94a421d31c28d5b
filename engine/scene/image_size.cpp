/*
 * Finds the pixel size of a picture from its header bytes. ReadImageSize fetches the first 32
 * bytes, BySignature picks one parser from them, and that parser fetches further fields by
 * absolute offset through Source. The parsers hand width and height to Found, or widen the result
 * with Grow where one file holds several pictures, and give false for input that is cut short or
 * does not fit. The same first bytes are then also tried as a TGA header.
 */
#include "engine/scene/image_size.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace tarvik {

namespace {

// Headers are walked chunk by chunk; a hostile file may list many of them.
constexpr int kMaxSteps = 4096;

// Reads by absolute offset, so callers need not care where the last read ended. The stream must
// outlive it.
class Source {
public:
    explicit Source(std::istream& in) : in(in) {}

    // Exactly `count` bytes at `offset`.
    bool At(uint64_t offset, unsigned char* out, std::size_t count)
    {
        // A short read leaves eofbit and failbit set, and seekg fails while failbit is set, so
        // without this one probe past the end would spoil the later reads.
        in.clear();
        if (!in.seekg(static_cast<std::streamoff>(offset), std::ios::beg))
            return false;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in.gcount()) == count;
    }
    // Up to `count` bytes at `offset`; how many there were.
    std::size_t Some(uint64_t offset, unsigned char* out, std::size_t count)
    {
        in.clear();
        if (!in.seekg(static_cast<std::streamoff>(offset), std::ios::beg))
            return 0;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in.gcount());
    }

private:
    std::istream& in;
};

uint32_t Le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
uint32_t Be32(const unsigned char* p) { return Be16(p) << 16 | Be16(p + 2); }

// A signed 32-bit field (BMP heights are negative for top-down rows).
uint32_t Magnitude(uint32_t value)
{
    // Negating in 64 bits covers the lowest value: 0x80000000 is -2147483648, whose magnitude does
    // not fit an int32_t. 0xffffff9c is -100 and gives 100.
    const int64_t v = static_cast<int32_t>(value);
    return static_cast<uint32_t>(v < 0 ? -v : v);
}

// The fields are written before the check, so size may hold a zero side after false; callers go by
// the result.
bool Found(ImageSize& size, uint32_t width, uint32_t height)
{
    size.width = width;
    size.height = height;
    // Without the widening, 65536 x 65536 would wrap to 0 in 32 bits.
    size.pixels = uint64_t(width) * height;
    return width > 0 && height > 0;
}

void Grow(ImageSize& size, uint32_t width, uint32_t height)
{
    size.width = std::max(size.width, width);
    size.height = std::max(size.height, height);
}

const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

bool PngAt(Source& source, uint64_t offset, ImageSize& size)
{
    unsigned char b[24];
    // IHDR must be the first chunk: 8 signature bytes, 4 of length, the name at 12, then
    // big-endian width at 16 and height at 20.
    return source.At(offset, b, sizeof b) && std::memcmp(b, kPng, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0 &&
           Found(size, Be32(b + 16), Be32(b + 20));
}

bool Jpeg(Source& source, ImageSize& size)
{
    uint64_t at = 2;
    for (int step = 0; step < kMaxSteps; ++step) {
        unsigned char b[9];
        if (!source.At(at, b, 2) || b[0] != 0xff)
            return false;
        const unsigned char marker = b[1];
        if (marker == 0xff) { // fill byte
            // One byte, not two: in ff ff c0 the second ff begins the real marker.
            at += 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // end of image, or scan data before any frame
            return false;
        if (!source.At(at, b, 9))
            return false;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame)
            return Found(size, Be16(b + 7), Be16(b + 5));
        const uint32_t length = Be16(b + 2);
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20. Below 2 it contradicts itself.
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

bool Gif(Source& source, ImageSize& size)
{
    unsigned char b[13];
    if (!source.At(0, b, 13))
        return false;
    size = {Le16(b + 6), Le16(b + 8), 0};
    uint64_t at = 13;
    // The low three bits n mean a palette of 2 to the power n + 1 three-byte colours: 7 gives 3 <<
    // 8 = 768 bytes.
    if (b[10] & 0x80)
        at += 3u << ((b[10] & 7) + 1);
    // The library decodes every frame and keeps them all.
    int frames = 0;
    for (int step = 0; step < kMaxSteps; ++step) {
        unsigned char kind = 0;
        if (!source.At(at, &kind, 1) || kind == 0x3b)
            break;
        if (kind == 0x2c) {
            unsigned char d[10];
            if (!source.At(at, d, 10))
                break;
            const uint32_t width = Le16(d + 5), height = Le16(d + 7);
            // A frame may reach past the screen: one 20 wide at left 90 widens a 100-pixel screen
            // to 110.
            Grow(size, Le16(d + 1) + width, Le16(d + 3) + height);
            size.pixels += uint64_t(width) * height;
            ++frames;
            at += 10;
            if (d[9] & 0x80)
                at += 3u << ((d[9] & 7) + 1);
            at += 1; // the LZW code size
        } else if (kind == 0x21) {
            at += 2;
        } else {
            break;
        }
        // The data sub-blocks that follow an extension or a frame.
        for (uint32_t block = 0;; ++block) {
            unsigned char length = 0;
            if (block >= (1u << 24) || !source.At(at, &length, 1))
                return frames > 0 && size.width > 0 && size.height > 0;
            // Each sub-block is a length byte and that many data bytes; length 0 closes the chain,
            // and at then stands on the next block's kind.
            at += 1 + length;
            if (length == 0)
                break;
        }
    }
    return frames > 0 && size.width > 0 && size.height > 0;
}

// An icon's bitmap stores the picture and its mask one above the other, so halfHeight turns a
// stored 32 x 64 into 32 x 32.
bool Bmp(Source& source, uint64_t offset, ImageSize& size, bool halfHeight)
{
    unsigned char b[12];
    if (!source.At(offset, b, sizeof b))
        return false;
    const uint32_t header = Le32(b);
    // The header's size tells its layout: 12 is the old form with 16-bit sides, from 16 on the
    // sides are 32 bits wide.
    if (header == 12)
        return Found(size, Le16(b + 4), Le16(b + 6) / (halfHeight ? 2 : 1));
    if (header < 16)
        return false;
    return Found(size, Magnitude(Le32(b + 4)), Magnitude(Le32(b + 8)) / (halfHeight ? 2 : 1));
}

// The first page: the one the library decodes.
bool Tiff(Source& source, bool little, ImageSize& size)
{
    const auto u16 = [little](const unsigned char* p) { return little ? Le16(p) : Be16(p); };
    const auto u32 = [little](const unsigned char* p) { return little ? Le32(p) : Be32(p); };
    unsigned char b[12];
    if (!source.At(4, b, 4))
        return false;
    const uint64_t directory = u32(b);
    if (!source.At(directory, b, 2))
        return false;
    const uint32_t entries = u16(b);
    uint32_t width = 0, height = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (!source.At(directory + 2 + 12ull * i, b, 12))
            return false;
        const uint32_t tag = u16(b), type = u16(b + 2);
        // A 16-bit value (type 3) fills the first two bytes of the field in either byte order.
        // Types other than 3 and 4 give 0, which Found refuses if it is a side.
        const uint32_t value = type == 3 ? u16(b + 8) : type == 4 ? u32(b + 8) : 0;
        if (tag == 256)
            width = value;
        else if (tag == 257)
            height = value;
    }
    return Found(size, width, height);
}

bool Iff(Source& source, ImageSize& size)
{
    uint64_t at = 12;
    for (int step = 0; step < kMaxSteps; ++step) {
        unsigned char b[12];
        if (!source.At(at, b, 8))
            return false;
        const uint32_t length = Be32(b + 4);
        if (std::memcmp(b, "BMHD", 4) == 0)
            return source.At(at + 8, b, 4) && Found(size, Be16(b), Be16(b + 2));
        // Chunks are padded to an even length: 5 data bytes take 8 + 5 + 1 = 14.
        at += 8 + uint64_t(length) + (length & 1);
    }
    return false;
}

// The library picks one icon: each of them must fit.
bool Icon(Source& source, uint32_t count, ImageSize& size)
{
    if (count == 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char entry[16];
        if (!source.At(6 + 16ull * i, entry, 16))
            return false;
        // A side of 256 does not fit the entry's byte and is stored as 0.
        Grow(size, entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
        // The picture's own header governs what is decoded.
        const uint64_t offset = Le32(entry + 12);
        ImageSize own;
        if (!PngAt(source, offset, own) && !Bmp(source, offset, own, true))
            return false;
        Grow(size, own.width, own.height);
    }
    // The sides may come from different icons: 16 x 64 and 64 x 16 give 64 x 64, at least as many
    // pixels as either one.
    size.pixels = uint64_t(size.width) * size.height;
    return true;
}

// PNM and XPM headers are text: the first two numbers after `from`.
bool TwoNumbers(Source& source, uint64_t from, bool comments, ImageSize& size)
{
    unsigned char text[4096];
    const std::size_t count = source.Some(from, text, sizeof text);
    uint64_t numbers[2] = {0, 0};
    int found = 0;
    for (std::size_t i = 0; i < count && found < 2;) {
        if (comments && text[i] == '#') {
            while (i < count && text[i] != '\n')
                ++i;
        } else if (std::isdigit(text[i])) {
            uint64_t value = 0;
            // The cap keeps value from overflowing on a long run of digits; a number stopped by it
            // is above UINT32_MAX and refused below.
            while (i < count && std::isdigit(text[i]) && value < (1ull << 40))
                value = value * 10 + (text[i++] - '0');
            numbers[found++] = value;
            // i already stands behind the last digit, so the step at the end of the loop would
            // skip a character.
            continue;
        } else if (!std::isspace(text[i])) {
            return false;
        }
        ++i;
    }
    if (found < 2 || numbers[0] > UINT32_MAX || numbers[1] > UINT32_MAX)
        return false;
    return Found(size, static_cast<uint32_t>(numbers[0]), static_cast<uint32_t>(numbers[1]));
}

bool Xpm(Source& source, ImageSize& size)
{
    // The values string: the first quoted text after the opening brace.
    std::string text(65536, '\0');
    text.resize(source.Some(0, reinterpret_cast<unsigned char*>(text.data()), text.size()));
    const std::size_t brace = text.find('{');
    const std::size_t quote = brace == std::string::npos ? brace : text.find('"', brace);
    if (quote == std::string::npos)
        return false;
    return TwoNumbers(source, quote + 1, false, size);
}

bool Tga(const unsigned char* b, std::size_t count, ImageSize& size)
{
    if (count < 18 || b[1] > 1)
        return false;
    static const unsigned char kinds[] = {1, 2, 3, 9, 10, 11};
    if (std::find(std::begin(kinds), std::end(kinds), b[2]) == std::end(kinds))
        return false;
    return Found(size, Le16(b + 12), Le16(b + 14));
}

} // namespace

namespace {

// The first signature that matches decides alone: when its parser fails, no other is tried.
bool BySignature(Source& source, const unsigned char* b, std::size_t count, ImageSize& size)
{
    if (count >= 8 && std::memcmp(b, kPng, 8) == 0)
        return PngAt(source, 0, size);
    if (count >= 3 && b[0] == 0xff && b[1] == 0xd8)
        return Jpeg(source, size);
    if (count >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return Gif(source, size);
    if (count >= 2 && b[0] == 'B' && b[1] == 'M')
        return Bmp(source, 14, size, false);
    if (count >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0))
        return Tiff(source, b[0] == 'I', size);
    if (count >= 12 && b[0] == 0x0a && b[1] <= 5 && b[2] <= 1) {
        // The corners are inclusive: 0 to 639 is 640 wide. They are compared before the result is
        // used, as the unsigned difference would wrap.
        const uint32_t xmin = Le16(b + 4), ymin = Le16(b + 6), xmax = Le16(b + 8), ymax = Le16(b + 10);
        return xmax >= xmin && ymax >= ymin && Found(size, xmax - xmin + 1, ymax - ymin + 1);
    }
    if (count >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && std::isspace(b[2]))
        return TwoNumbers(source, 2, true, size);
    if (count >= 12 && std::memcmp(b, "FORM", 4) == 0 &&
        (std::memcmp(b + 8, "ILBM", 4) == 0 || std::memcmp(b + 8, "PBM ", 4) == 0))
        return Iff(source, size);
    if (count >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0)
        return Icon(source, Le16(b + 4), size);
    if (count >= 9 && std::memcmp(b, "/* XPM */", 9) == 0)
        return Xpm(source, size);
    return false; // an animated cursor (RIFF), or no signature at all
}

} // namespace

bool ReadImageSize(std::istream& in, ImageSize& size)
{
    size = {};
    Source source(in);
    unsigned char b[32] = {};
    const std::size_t count = source.Some(0, b, sizeof b);
    const bool signed_ = BySignature(source, b, count, size);
    // TGA has no signature: the library tries it on whatever another reader
    // failed to decode, so bytes that look like one may be read as one. Of
    // the two readings the one with more pixels counts.
    ImageSize tga;
    if (!Tga(b, count, tga))
        return signed_;
    // On equal pixels the reading by signature stays. An icon file can pass Tga as well, its third
    // byte being 1 or 2; its first entry's bit count and data size then read as width and height.
    if (!signed_ || tga.pixels > size.pixels)
        size = tga;
    return true;
}

} // namespace tarvik
