/*
 * Holds a fixed table of vertex layouts and searches it by exact format code, so a code that
 * merely shares flags with an entry finds nothing. A layout's offsets can then be condensed into a
 * presence mask.
 */
#include "engine/scene/vertex_formats.h"

namespace tarvik {

namespace {

//                                   code pos  rhw  nrm  psz  dif  tx1  tx2 sets size
constexpr VertexInfo Formats[] = {
    {274, 0, -1, 12, -1, -1, 24, -1, 1, 32},
    {18, 0, -1, 12, -1, -1, -1, -1, 0, 24},
    {530, 0, -1, 12, -1, -1, 24, 32, 2, 40},
    {2, 0, -1, -1, -1, -1, -1, -1, 0, 12},
    {66, 0, -1, -1, -1, 12, -1, -1, 0, 16},
    {82, 0, -1, 12, -1, 24, -1, -1, 0, 28},
    {338, 0, -1, 12, -1, 24, 28, -1, 1, 36},
    {98, 0, -1, -1, 12, 16, -1, -1, 0, 20},
    {68, -1, 0, -1, -1, 16, -1, -1, 0, 20},
    {258, 0, -1, -1, -1, -1, 12, -1, 1, 20},
    {322, 0, -1, -1, -1, 12, 16, -1, 1, 24},
    {514, 0, -1, -1, -1, -1, 12, 20, 2, 28},
};

} // namespace

const VertexInfo* VertexInfoForFVF(int32_t code)
{
    for (const VertexInfo& info : Formats) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

uint32_t ElementMask(const VertexInfo& info)
{
    const int32_t offsets[] = {info.position, info.transformedPosition, info.normal, info.pointSize,
                               info.diffuse,  info.texture1,            info.texture2};
    uint32_t mask = 0;
    // Offset 0 is a real element, so absence is tested against -1. Code 274 has offsets 0, 12 and
    // 24 in slots 0, 2 and 5, which gives 1 + 4 + 32 = 37.
    for (uint32_t bit = 0; bit < 7; ++bit) {
        if (offsets[bit] != -1)
            mask |= 1u << bit;
    }
    return mask;
}

} // namespace tarvik
