#pragma once
// The icon of one item in a 2D picture: the item's image from the material
// library (plain, as a solid colour, or with the black area around its centre
// recoloured), or a framed box with the item's name. In the editor the icon
// can be dragged; a click selects the item.
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/window.h>

#include "language/values/scene_links.h"

class wxDC;
class wxImage;

namespace tarvik {

class SOBDrawingData;
class SimObjBase;

class wxDibWnd : public wxWindow {
public:
    enum Mode { kImage = 1, kSolidColour = 2, kRecoloured = 3 };
    // The drawing's flag bits the icon reads.
    enum : int32_t { kMasked = 0x1, kNameBox = 0x4, kLocked = 0x8 };

    wxDibWnd(const MaterialId& image, int32_t objectId, SOBDrawingData* drawing);
    ~wxDibWnd() override;
    wxDibWnd(const wxDibWnd&) = delete;
    wxDibWnd& operator=(const wxDibWnd&) = delete;

    bool Create(const wxRect& rect, bool show, wxWindow* parent);
    bool IsCreated() const { return GetHandle() != nullptr; }
    // The image's size less one pixel each way; 20 x 10 without an image.
    void GetImageSize(int32_t& width, int32_t& height) const;
    void SetImage(const MaterialId& image);
    void SetColour(int32_t red, int32_t green, int32_t blue);
    void SetMode(int32_t mode);
    bool Destroy() override;
    // Forgets the item and its drawing (they are going away before the window).
    void Detach();

    // What the paint handler draws, onto any target.
    void PaintTo(wxDC& target);

    int32_t GetObjectId() const { return objectId_; }
    int32_t GetMode() const { return mode_; }
    const MaterialId& GetImage() const { return image_; }
    bool IsDragging() const { return dragging_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void DrawNameBox(wxDC& dc);
    void DrawBehind(wxDC& dc, const wxSize& size);
    int32_t Flags() const;
    void EndDrag();

    SimObjBase* object_;
    bool dragging_ = false;
    int32_t objectId_;
    SOBDrawingData* drawing_;
    int32_t mode_ = kImage;
    wxColour colour_;
    wxColour boxFill_{255, 255, 255};
    wxColour boxLine_{0, 0, 0};
    wxPoint pressPosition_{0, 0};
    MaterialId image_;
    // The recoloured image of mode 3, kept while image and colour stay.
    wxBitmap recoloured_;
    int32_t recolouredImage_ = 0;
    wxColour recolouredColour_;
    bool recolouredMasked_ = false;

    wxDECLARE_EVENT_TABLE();
};

// Fills the 4-connected area of `surface`-coloured pixels that holds (x, y)
// with `fill`; nothing when that pixel has another colour. The image's mask
// and alpha stay as they are.
void FloodFillSurface(wxImage& image, int x, int y, const wxColour& surface, const wxColour& fill);

// Items get their image windows from here once the program starts.
void InstallImageWindows();

// How a name box sets its font: the application object installs the display
// font scaled to the screen (`app/tarvik_app.cpp`, from its constructor, so
// that every program with one has it); without it the box uses the toolkit's
// normal font as it is.
using NameBoxFontSetter = void (*)(wxDC& dc);
void SetNameBoxFont(NameBoxFontSetter setFont);

} // namespace tarvik
