#pragma once
// The bitmap of a material's image as the 2D windows draw it: made from the
// material library's pixels on first use, with the colour of the image's
// top-left pixel as its mask, and made again once the library has changed
// (a material added or removed, a configuration read).
#include <wx/bitmap.h>

#include "language/values/scene_links.h"

namespace tarvik {

// An invalid bitmap when the library has no image for the material.
wxBitmap MaterialBitmap(const MaterialId& material);
// Forgets the bitmaps made so far (the library's images changed).
void ForgetMaterialBitmaps();

} // namespace tarvik
