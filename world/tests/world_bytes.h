#pragma once
// Archive bytes put together by hand, value by value, as the record tables
// give them: tag 3 longs big-endian, tag 4 floats little-endian, tag 6
// strings, tag 11 blocks.
#include "core/archive/archive.h"
#include "core/math/oriented_box.h"

#include <cstring>
#include <string>
#include <string_view>

namespace tarvik::testing {

struct Bytes {
    std::string s;

    Bytes& Long(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        s += '\x03';
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((u >> shift) & 0xff);
        return *this;
    }
    Bytes& Float(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        s += '\x04';
        for (int shift = 0; shift < 32; shift += 8)
            s += static_cast<char>((u >> shift) & 0xff);
        return *this;
    }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float f : values)
            Float(f);
        return *this;
    }
    Bytes& String(std::string_view text)
    {
        s += '\x06';
        Long(static_cast<int32_t>(text.size()));
        s += text;
        return *this;
    }
    Bytes& Block(std::string_view raw)
    {
        s += '\x0b';
        Long(static_cast<int32_t>(raw.size()));
        s += raw;
        return *this;
    }
    // A block holding a little-endian int32 (or a float's bits).
    Bytes& Block4(int32_t v)
    {
        std::string raw(4, '\0');
        std::memcpy(raw.data(), &v, 4);
        return Block(raw);
    }
    Bytes& BlockF(float f)
    {
        std::string raw(4, '\0');
        std::memcpy(raw.data(), &f, 4);
        return Block(raw);
    }
    Bytes& Block1(uint8_t b) { return Block(std::string(1, static_cast<char>(b))); }
    Bytes& BlockVec3(float x, float y, float z)
    {
        std::string raw(12, '\0');
        const float v[3] = {x, y, z};
        std::memcpy(raw.data(), v, 12);
        return Block(raw);
    }
    Bytes& Chunk(int32_t id) { return Long(187).Long(id).Block4(0); }
    // Records of other Parts (boxes) through their own writers.
    Bytes& Box(const OrientedBox& box)
    {
        MemoryStream stream;
        {
            Archive archive(&stream, true);
            box.Save(archive);
        }
        s += stream.View();
        return *this;
    }
};

} // namespace tarvik::testing
