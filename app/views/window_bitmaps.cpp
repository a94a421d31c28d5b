/*
 * Fetches a material's image either as plain pixels or as a bitmap with or without its mask. The
 * masked form is the library's own bitmap; the unmasked one is built from the pixels and kept for
 * each material id until the library's bitmap changes.
 */
#include "app/views/window_bitmaps.h"

#include <map>
#include <vector>

#include "app/views/material_bitmap.h"

namespace tarvik {

wxImage MaterialImageFor(const MaterialId& material)
{
    MaterialImages* images = GetMaterialImages();
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!images || material.IsEmpty() || !images->GetPixels(material, width, height, rgb) || width <= 0 ||
        height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return wxImage();
    // The check above makes the copy fit exactly: 4 by 2 pixels need 4 * 2 * 3 = 24 bytes.
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

wxBitmap MaterialBitmapFor(const MaterialId& material, bool masked)
{
    wxBitmap bitmap = MaterialBitmap(material);
    if (masked || !bitmap.IsOk())
        return bitmap;
    struct Plain {
        wxBitmap source, plain;
    };
    static std::map<int32_t, Plain> plainCopies;
    Plain& kept = plainCopies[material.GetId()];
    // The library's bitmap is made afresh when its image changes; so is the copy.
    if (!kept.source.IsSameAs(bitmap)) {
        wxImage image = MaterialImageFor(material);
        if (!image.IsOk())
            return wxBitmap();
        // Holding the source keeps its shared data alive, so a newer bitmap cannot be mistaken for
        // it by a reused address.
        kept.source = bitmap;
        kept.plain = wxBitmap(image);
    }
    return kept.plain;
}

} // namespace tarvik
