#pragma once
// A material's image as the element windows and item icons draw it, with or
// without its mask. Device contexts over Cairo always apply a bitmap's mask,
// and a masked bitmap converted back to an image has lost the colour under
// its mask, so the unmasked forms are made from the library's own pixels.
#include <wx/bitmap.h>
#include <wx/image.h>

#include "language/values/scene_links.h"

namespace tarvik {

// An invalid bitmap when the library has no image for the material.
wxBitmap MaterialBitmapFor(const MaterialId& material, bool masked);
// The material's pixels without a mask; an invalid image when there is none.
wxImage MaterialImageFor(const MaterialId& material);

} // namespace tarvik
