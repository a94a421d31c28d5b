// Painting of a 2D picture's background (colour, image, grid) and the frames
// that the element windows draw.
#include "app/views/picture_base_2d.h"

#include <algorithm>
#include <map>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include "app/user_options.h"
#include "app/views/material_bitmap.h"
#include "simulation/objects/process_area.h"

namespace tarvik {

namespace {

// The bitmaps by material id, made at one revision of the library.
struct BitmapCache {
    // Only bitmaps that were really made are stored, so a material that failed is tried again at
    // the next call.
    std::map<int32_t, wxBitmap> bitmaps;
    uint64_t revision = 0;
};

// One cache serves all pictures. It is built at the first call.
BitmapCache& Bitmaps()
{
    static BitmapCache cache;
    return cache;
}

// Without the clamp the cast would wrap: 300 would become 44 instead of 255.
unsigned char ColourByte(int32_t value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

} // namespace

wxBitmap MaterialBitmap(const MaterialId& material)
{
    MaterialImages* images = GetMaterialImages();
    // Id 0 means no material. Callers must test the result with IsOk, since every failure here
    // returns an invalid bitmap.
    if (!images || material.GetId() == 0)
        return wxBitmap();
    BitmapCache& cache = Bitmaps();
    // A changed library may hold another image under the same id.
    if (const uint64_t revision = images->GetRevision(); revision != cache.revision) {
        // Bitmaps handed out earlier stay valid, because wxBitmap counts references to its data.
        cache.bitmaps.clear();
        cache.revision = revision;
    }
    if (auto found = cache.bitmaps.find(material.GetId()); found != cache.bitmaps.end())
        return found->second;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // The size check protects the copy below, which trusts the length of rgb. With both sides at
    // least 1 there are at least three bytes, so reading rgb[0] to rgb[2] is in range too. For 4
    // by 2 pixels exactly 24 bytes are needed.
    if (!images->GetPixels(material, width, height, rgb) || width <= 0 || height <= 0 ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return wxBitmap();
    // The false skips clearing the pixels, as the copy overwrites all of them.
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    // The colour of the top left pixel becomes transparent wherever it occurs in the image. Paint
    // draws without the mask, so a background shows those pixels as they are.
    image.SetMaskColour(rgb[0], rgb[1], rgb[2]);
    wxBitmap bitmap(image);
    cache.bitmaps[material.GetId()] = bitmap;
    return bitmap;
}

void ForgetMaterialBitmaps()
{
    Bitmaps().bitmaps.clear();
}

void PictureBase_2D::Paint(wxDC& target)
{
    if (!backBuffer_.IsOk())
        return;
    // Everything is drawn into the back buffer and reaches the target in one copy, so no
    // half-painted state is seen.
    wxMemoryDC dc(backBuffer_);
    const int width = backBuffer_.GetWidth(), height = backBuffer_.GetHeight();
    wxColour colour(ColourByte(g_UserOptions.screenColorRed), ColourByte(g_UserOptions.screenColorGreen),
                    ColourByte(g_UserOptions.screenColorBlue));
    // The displayed area's own colour replaces the one from the options only when its flag is set.
    if (ProcessArea* area = GetDisplayedArea(); area && (area->drawing.flags & SOBDrawingData::kFlagLocalColour))
        colour = wxColour(ColourByte(area->drawing.red), ColourByte(area->drawing.green), ColourByte(area->drawing.blue));
    // DrawRectangle outlines with the pen, so the pen takes the fill colour to leave no border.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
    if (background_.GetId() != 0) {
        wxBitmap image = MaterialBitmap(background_);
        if (image.IsOk())
            dc.DrawBitmap(image, 0, 0, false);
    }
    if (g_UserOptions.gridActive)
        DrawGrid(dc, owner_ ? owner_->GetSize().x : width, owner_ ? owner_->GetSize().y : height);
    target.Blit(0, 0, width, height, &dc, 0, 0, wxCOPY, false);
    dc.SelectObject(wxNullBitmap);
}

void PictureBase_2D::DrawGrid(wxDC& dc, int width, int height) const
{
    // gridActive also governs snapping in the view, while gridVisible concerns the lines alone. A
    // grid can therefore snap without being seen.
    if (!g_UserOptions.gridActive || !g_UserOptions.gridVisible)
        return;
    dc.SetPen(wxPen(wxColour(ColourByte(g_UserOptions.gridColorRed), ColourByte(g_UserOptions.gridColorGreen),
                             ColourByte(g_UserOptions.gridColorBlue)),
                    1, wxPENSTYLE_SOLID));
    // The loops end only with positive steps. Snapping in the view takes its steps from the same
    // GridStep. With a step of 20 and a width of 100 the lines stand at 20, 40, 60 and 80.
    const int stepX = GridStep(g_UserOptions.gridWidth), stepY = GridStep(g_UserOptions.gridHeight);
    for (int x = stepX; x < width; x += stepX)
        dc.DrawLine(x, 0, x, height);
    for (int y = stepY; y < height; y += stepY)
        dc.DrawLine(0, y, width, y);
    dc.SetPen(wxNullPen);
}

// Draws two nested rings, one pixel wide each. With x 0 and w 20 the outer ring has its sides at 0
// and 19, the inner one at 1 and 18. Pressed puts the dark tones at the top left and the light
// ones at the bottom right, so the frame looks sunken.
void DrawBevelFrame(wxDC& dc, int x, int y, int w, int h, bool pressed)
{
    const wxColour white(255, 255, 255), light(230, 230, 230), mid(140, 140, 140), dark(100, 100, 100);
    auto line = [&dc](const wxColour& colour, int x1, int y1, int x2, int y2) {
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.DrawLine(x1, y1, x2, y2);
    };
    line(pressed ? mid : light, x, y, x + w - 2, y);
    line(pressed ? mid : light, x, y, x, y + h - 2);
    line(pressed ? dark : white, x + 1, y + 1, x + w - 3, y + 1);
    line(pressed ? dark : white, x + 1, y + 1, x + 1, y + h - 3);
    line(pressed ? white : dark, x, y + h - 1, x + w - 1, y + h - 1);
    line(pressed ? white : dark, x + w - 1, y + h - 1, x + w - 1, y);
    line(pressed ? light : mid, x + 1, y + h - 2, x + w - 2, y + h - 2);
    line(pressed ? light : mid, x + w - 2, y + h - 2, x + w - 2, y + 1);
    dc.SetPen(wxNullPen);
}

} // namespace tarvik
