#pragma once
// The vertex formats the engine uses, named by their flexible-vertex-format
// codes (0x002 position, 0x004 transformed position, 0x010 normal, 0x020 point
// size, 0x040 diffuse, 0x100 one texture set, 0x200 two): the byte offset of
// every element (-1 when absent) and the vertex size. Shared, read-only.
#include <cstdint>

namespace tarvik {

struct VertexInfo {
    int32_t code;
    int32_t position;
    int32_t transformedPosition;
    int32_t normal;
    int32_t pointSize;
    int32_t diffuse;
    int32_t texture1;
    int32_t texture2;
    int32_t textureSets;
    int32_t size;
};

// The descriptor of a code, or null for a code the engine does not use.
const VertexInfo* VertexInfoForFVF(int32_t code);
// Bit n set when element n is present: position, transformed position,
// normal, point size, diffuse, first and second texture set.
uint32_t ElementMask(const VertexInfo& info);

} // namespace tarvik
