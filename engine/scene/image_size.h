#pragma once
// The pixel size of a picture file, read from its header before anything is
// decoded, so that a small file cannot make the image library ask for
// gigabytes. It knows every format the image library reads: PNG, JPEG, GIF,
// BMP, TIFF, PCX, PNM, IFF, ICO and CUR, XPM and TGA. Animated cursors (ANI)
// are not measured. TGA has no signature and the library falls back to it
// when another reader fails, so bytes that also read as a TGA header are
// measured both ways and the reading with more pixels is given.
//
// Where a file holds several pictures the size covers what the library
// decodes from it: the largest icon, the first TIFF page, and for a GIF the
// bounds of every frame and the pixels of all of them (it keeps them all).
#include <cstdint>
#include <istream>

namespace tarvik {

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t pixels = 0; // all that decoding holds: width x height but for GIFs
};

// False when the bytes are in no known format or their header is cut short
// or contradicts itself.
bool ReadImageSize(std::istream& in, ImageSize& size);

} // namespace tarvik
