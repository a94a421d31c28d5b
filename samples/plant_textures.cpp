/*
 * Computes the sample plant's surface pictures pixel by pixel from arithmetic alone, with no image
 * files and no stored state. MakePlantTexture turns each pixel's centre into u and v between 0 and
 * 1 and hands them to the painter of the chosen picture, which returns one colour. The painters
 * lay out their pattern with floor and fractional parts, then vary its brightness with Noise or
 * Grain, which both rest on Hash. Since Hash depends only on its arguments, the pixels can be
 * computed in any order and come out the same.
 */
#include "samples/plant_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvik {

namespace {

// Channels run on a 0 to 255 scale but are not held to it; shading may leave fractions or
// overshoot until MakePlantTexture clamps them.
struct Rgb {
    float r, g, b;
};

// A repeatable hash of a lattice point into [0, 1).
float Hash(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic lets the products wrap modulo 2^32, where overflow in signed ints would
    // be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216. Keeping more bits
    // could round up to 1.0 and break the half-open range.
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Smooth noise over a lattice of `cells` cells an edge, wrapping at the edge
// so that the picture tiles.
float Noise(float u, float v, int cells, uint32_t seed)
{
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The double modulo also brings negative indices into range. With 8 cells and u = 0.99, x is
    // 7.92, so the right-hand neighbour 8 wraps to point 0, the one that the next repeat starts
    // from.
    const auto at = [&](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Noise of a few octaves, about 0.5 on average.
float Grain(float u, float v, int cells, uint32_t seed)
{
    // The weights add up to 1, so the sum keeps to the range of Noise. Doubling the cells keeps
    // each octave wrapping at the same edge. A call uses up seed, seed + 1 and seed + 2.
    return 0.5f * Noise(u, v, cells, seed) + 0.3f * Noise(u, v, cells * 2, seed + 1) +
           0.2f * Noise(u, v, cells * 4, seed + 2);
}

Rgb Shade(Rgb c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Brick(float u, float v)
{
    // Eight courses, four bricks a course, every other course offset by half.
    const float courses = 8.0f, across = 4.0f;
    const float row = std::floor(v * courses);
    const float shifted = u * across + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
    const float fu = shifted - std::floor(shifted), fv = v * courses - row;
    const Rgb mortar{206, 198, 184};
    // The two limits give joints of equal thickness: 0.06 of a quarter and 0.12 of an eighth are
    // both 0.015 of the picture.
    if (fu < 0.06f || fv < 0.12f)
        return Shade(mortar, 0.9f + 0.2f * Noise(u, v, 32, 7));
    // The modulo gives both halves of a brick cut by the picture's edge one tone. In row 1, u =
    // 0.95 gives 4.3 and so brick 0, as does u = 0.05 with 0.7.
    const int brick = static_cast<int>(std::floor(shifted)) % static_cast<int>(across);
    const float tone = 0.8f + 0.35f * Hash(brick, static_cast<int>(row), 11);
    return Shade(Rgb{158, 70, 48}, tone * (0.85f + 0.3f * Grain(u, v, 16, 3)));
}

Rgb Plaster(float u, float v)
{
    return Shade(Rgb{232, 222, 198}, 0.92f + 0.12f * Grain(u, v, 8, 21));
}

Rgb Concrete(float u, float v)
{
    Rgb c = Shade(Rgb{128, 130, 134}, 0.8f + 0.35f * Grain(u, v, 8, 31));
    // Speckles sit on a fixed 128 by 128 grid, about 3 in 100 cells: single pixels at edge 128,
    // squares of 2 by 2 at 256. One that falls on a joint is darkened twice, to 0.42.
    if (Hash(static_cast<int>(u * 128.0f), static_cast<int>(v * 128.0f), 33) > 0.97f)
        c = Shade(c, 0.7f);
    // The joint between the poured bays.
    if (u < 0.015f || v < 0.015f)
        c = Shade(c, 0.6f);
    return c;
}

Rgb Steel(float u, float v)
{
    // Streaks along u.
    const float streak = Noise(u * 0.1f, v, 64, 41);
    return Shade(Rgb{112, 132, 150}, 0.85f + 0.25f * streak + 0.05f * Noise(u, v, 16, 43));
}

Rgb Grating(float u, float v)
{
    // Bearing bars along v, cross bars along u, the gaps dark below.
    const float bars = 8.0f, cross = 4.0f;
    const float fu = u * bars - std::floor(u * bars), fv = v * cross - std::floor(v * cross);
    const Rgb bar{150, 154, 150};
    if (fu < 0.28f || fv < 0.12f)
        return Shade(bar, 0.85f + 0.3f * Noise(u, v, 16, 51));
    return Rgb{36, 38, 40};
}

Rgb Grass(float u, float v)
{
    const float g = Grain(u, v, 8, 61);
    const Rgb dark{52, 104, 40}, light{104, 150, 62};
    Rgb c = Mix(dark, light, g);
    if (Hash(static_cast<int>(u * 128.0f), static_cast<int>(v * 128.0f), 63) > 0.93f)
        c = Shade(c, 1.25f);
    return c;
}

Rgb Paving(float u, float v)
{
    const float flags = 2.0f;
    const float fu = u * flags - std::floor(u * flags), fv = v * flags - std::floor(v * flags);
    if (fu < 0.04f || fv < 0.04f)
        return Rgb{96, 94, 90};
    // Numbers the four flags 0 to 3 so that each gets its own tone: u = 0.7, v = 0.6 gives 1 + 2 *
    // 1 = 3. The factor 2 must match the flags per row.
    const int flag = static_cast<int>(u * flags) + 2 * static_cast<int>(v * flags);
    return Shade(Rgb{190, 184, 172}, (0.9f + 0.15f * Hash(flag, 0, 71)) * (0.9f + 0.15f * Grain(u, v, 16, 73)));
}

Rgb Tank(float u, float v)
{
    Rgb c = Shade(Rgb{60, 130, 96}, 0.9f + 0.15f * Grain(u, v, 8, 81));
    // Weld seams between the shell's plates.
    if (std::fabs(v - 0.5f) < 0.012f || u < 0.01f)
        c = Shade(c, 0.6f);
    return c;
}

Rgb Yellow(float u, float v)
{
    // Black stripes at 45 degrees along the first tenth, yellow elsewhere.
    if (v < 0.1f && static_cast<int>(std::floor((u + v) * 8.0f)) % 2 == 0)
        return Rgb{30, 30, 30};
    return Shade(Rgb{232, 184, 24}, 0.92f + 0.12f * Grain(u, v, 8, 91));
}

} // namespace

// The scene test finds the saved plant's materials by these names, so a changed name no longer
// matches a plant saved earlier.
const char* PlantTextureName(PlantTexture which)
{
    switch (which) {
    case PlantTexture::Brick: return "Brick";
    case PlantTexture::Plaster: return "Plaster";
    case PlantTexture::Concrete: return "Concrete";
    case PlantTexture::Steel: return "Steel";
    case PlantTexture::Grating: return "Grating";
    case PlantTexture::Grass: return "Grass";
    case PlantTexture::Paving: return "Paving";
    case PlantTexture::Tank: return "Tank paint";
    case PlantTexture::Yellow: return "Safety yellow";
    }
    return "";
}

wxImage MakePlantTexture(PlantTexture which, int edge)
{
    // Raises small, zero or negative edges to 16 but does not round to a power of two. Thin lines
    // can fall between pixel centres at small edges: at 16 the first centre is 0.031, past the
    // concrete joint's 0.015.
    edge = std::max(edge, 16);
    wxImage picture(edge, edge);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(edge);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(edge);
            Rgb c{};
            switch (which) {
            case PlantTexture::Brick: c = Brick(u, v); break;
            case PlantTexture::Plaster: c = Plaster(u, v); break;
            case PlantTexture::Concrete: c = Concrete(u, v); break;
            case PlantTexture::Steel: c = Steel(u, v); break;
            case PlantTexture::Grating: c = Grating(u, v); break;
            case PlantTexture::Grass: c = Grass(u, v); break;
            case PlantTexture::Paving: c = Paving(u, v); break;
            case PlantTexture::Tank: c = Tank(u, v); break;
            case PlantTexture::Yellow: c = Yellow(u, v); break;
            }
            const auto channel = [](float value) {
                // Clamping has to come before the cast, as converting a float outside the range of
                // unsigned char is undefined. The cast drops the fraction.
                return static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
            };
            picture.SetRGB(x, y, channel(c.r), channel(c.g), channel(c.b));
        }
    return picture;
}

} // namespace tarvik
