#pragma once
// The sample plant's texture images, generated when the sample is built:
// each is drawn from a fixed seed, so every build makes the same pictures.
// They tile seamlessly, one picture per repeat of the material on a face.
#include <wx/image.h>

namespace tarvik {

// What each picture shows, and the colour it averages to (0xRRGGBB), which
// tests look for in frames.
enum class PlantTexture {
    Brick,    // running bond of red bricks in light mortar
    Plaster,  // warm off-white render with a fine grain
    Concrete, // grey floor with speckles and board joints
    Steel,    // blue-grey painted steel with brushed streaks
    Grating,  // dark open steel grating of the upper floor
    Grass,    // the yard's ground, mottled green
    Paving,   // the apron's square flags
    Tank,     // the feed tank's green paint with weld seams
    Yellow,   // safety yellow with black hazard stripes at the nosings
};

inline constexpr PlantTexture AllPlantTextures[] = {
    PlantTexture::Brick, PlantTexture::Plaster, PlantTexture::Concrete, PlantTexture::Steel, PlantTexture::Grating,
    PlantTexture::Grass, PlantTexture::Paving,  PlantTexture::Tank,     PlantTexture::Yellow,
};

// The picture at the given edge (a power of two, 16 or more).
wxImage MakePlantTexture(PlantTexture which, int edge = 128);

// The material name the sample gives the picture.
const char* PlantTextureName(PlantTexture which);

} // namespace tarvik
