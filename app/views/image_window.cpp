/*
 * Shows one item's icon in a 2D picture as a child window and turns mouse presses on it into
 * selecting or moving the item. Pictures reach the window through a handle made by the factory
 * below, and the handle's calls test a weak reference first, because the parent may already have
 * destroyed the window. The window object exists before its native window: image, colour and mode
 * can be set early, and Create() makes it visible later. Painting composes the icon in a buffer
 * from those settings and the drawing's flags, then copies it out once.
 */
#include "app/views/image_window.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include "app/central_command.h"
#include "app/shell_state.h"
#include "app/views/handle_window.h"
#include "app/views/window_bitmaps.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/window_limits.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/simobj_base.h"

namespace tarvik {

namespace {

// The icon as the pictures and the drawing data see it (handle_window.h says
// who owns the window when).
class ImageWindowHandle final : public ItemWindow {
public:
    ImageWindowHandle(const MaterialId& picture, int32_t itemId, SOBDrawingData* drawing)
        : alive_(new wxDibWnd(picture, itemId, drawing))
    {
    }
    ~ImageWindowHandle() override
    {
        ReleaseHandleWindow(alive_.get());
    }
    ImageWindowHandle(const ImageWindowHandle&) = delete;
    ImageWindowHandle& operator=(const ImageWindowHandle&) = delete;

    bool IsShown() const override { return Created() && alive_->IsShown(); }
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        if (Created())
            alive_->SetSize(X11Rect(x, y, width, height));
    }
    void ShowPicture(const MaterialId& picture) override
    {
        if (wxDibWnd* w = alive_.get())
            w->SetImage(picture);
    }
    void SetColour(int32_t r, int32_t g, int32_t b) override
    {
        if (wxDibWnd* w = alive_.get())
            w->SetColour(r, g, b);
    }
    void SetStyle(int32_t style) override
    {
        if (wxDibWnd* w = alive_.get())
            w->SetMode(style);
    }
    void GetImageSize(int32_t& width, int32_t& height) const override
    {
        // Set before the test, so a caller whose window is gone reads 0 x 0 instead of whatever
        // its variables held.
        width = height = 0;
        if (wxDibWnd* w = alive_.get())
            w->GetImageSize(width, height);
    }
    void Create(wxWindow* parent, const Rect& rect) override
    {
        wxDibWnd* w = alive_.get();
        if (!w || !parent)
            return;
        const wxRect area = X11Rect(rect.x, rect.y, rect.width, rect.height);
        // A second call only moves and resizes the window; it keeps its first parent even when
        // another one is passed.
        if (w->IsCreated())
            w->SetSize(area);
        else
            w->Create(area, true, parent);
    }
    void Show(bool show) override
    {
        if (Created())
            alive_->Show(show);
    }
    Rect GetRect() const override
    {
        if (!Created())
            return {};
        wxRect r = alive_->GetRect();
        return {r.x, r.y, r.width, r.height};
    }
    void Raise() override
    {
        if (Created())
            alive_->Raise();
    }
    void Redraw() override
    {
        if (Created())
            alive_->Refresh(false);
    }

private:
    // Both tests are needed: the reference turns null when the window is destroyed, and a living
    // window may still lack its native window.
    bool Created() const { return alive_ && alive_->IsCreated(); }

    // Not an owning pointer: wxWidgets clears it when the window dies, by whichever side that
    // happens.
    wxWeakRef<wxDibWnd> alive_;
};

class ImageWindowFactory final : public ItemWindowFactory {
public:
    std::unique_ptr<ItemWindow> MakeItemWindow(const MaterialId& picture, int32_t itemId,
                                               SOBDrawingData* drawing) override
    {
        return std::make_unique<ImageWindowHandle>(picture, itemId, drawing);
    }
};

bool IsEditorMode()
{
    return g_ShellState.displayInteraction;
}

} // namespace

void InstallImageWindows()
{
    // Static, because SetItemWindowFactory gets only the address; a second call installs the same
    // object again.
    static ImageWindowFactory factory;
    SetItemWindowFactory(&factory);
}

void FloodFillSurface(wxImage& image, int x, int y, const wxColour& surface, const wxColour& fill)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    // A start outside the image does nothing, which also covers an image of no size.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    unsigned char* data = image.GetData();
    // Rows of three-byte pixels without padding: in an image 10 wide, pixel (3, 2) starts at byte
    // (2 * 10 + 3) * 3 = 69. The cast keeps the product from overflowing int in large images.
    auto at = [data, width](int px, int py) { return data + (static_cast<size_t>(py) * width + px) * 3; };
    auto isSurface = [&](int px, int py) {
        const unsigned char* p = at(px, py);
        return p[0] == surface.Red() && p[1] == surface.Green() && p[2] == surface.Blue();
    };
    // With equal colours a painted pixel would still count as surface and be pushed again without
    // end.
    if (!isSurface(x, y) || surface == fill)
        return;
    // Each pixel is coloured when it is pushed, so that none is pushed twice.
    std::vector<std::pair<int, int>> pending;
    auto paint = [&](int px, int py) {
        unsigned char* p = at(px, py);
        p[0] = fill.Red();
        p[1] = fill.Green();
        p[2] = fill.Blue();
        pending.emplace_back(px, py);
    };
    paint(x, y);
    while (!pending.empty()) {
        // A copy, since paint() appends to the same vector and could move its contents.
        auto [px, py] = pending.back();
        pending.pop_back();
        // The bounds test stands first in each of these conditions, so that isSurface never reads
        // outside the pixel data.
        if (px > 0 && isSurface(px - 1, py))
            paint(px - 1, py);
        if (px + 1 < width && isSurface(px + 1, py))
            paint(px + 1, py);
        if (py > 0 && isSurface(px, py - 1))
            paint(px, py - 1);
        if (py + 1 < height && isSurface(px, py + 1))
            paint(px, py + 1);
    }
}

wxBEGIN_EVENT_TABLE(wxDibWnd, wxWindow)
    EVT_PAINT(wxDibWnd::OnPaint)
    EVT_ERASE_BACKGROUND(wxDibWnd::OnEraseBackground)
    EVT_LEFT_DOWN(wxDibWnd::OnLeftDown)
    EVT_LEFT_UP(wxDibWnd::OnLeftUp)
    EVT_MOTION(wxDibWnd::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(wxDibWnd::OnCaptureLost)
wxEND_EVENT_TABLE()

wxDibWnd::wxDibWnd(const MaterialId& image, int32_t objectId, SOBDrawingData* drawing)
    : object_(drawing ? drawing->owner : nullptr), objectId_(objectId), drawing_(drawing), image_(image)
{
}

wxDibWnd::~wxDibWnd()
{
    // wxWidgets does not allow a window to die while it holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
}

bool wxDibWnd::Create(const wxRect& rect, bool show, wxWindow* parent)
{
    // The system then leaves the background alone, and the paint handler has to cover the whole
    // window; together with the empty erase handler this avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE, "panel"))
        return false;
    Show(show);
    return true;
}

void wxDibWnd::Detach()
{
    // The window lives on until its delayed destruction and may still get events. With both
    // pointers null, Flags() reads 0 and a name box shows the unknown text instead of reading a
    // dead item.
    EndDrag();
    object_ = nullptr;
    drawing_ = nullptr;
}

int32_t wxDibWnd::Flags() const
{
    return drawing_ ? drawing_->flags : 0;
}

void wxDibWnd::GetImageSize(int32_t& width, int32_t& height) const
{
    MaterialImages* images = GetMaterialImages();
    int32_t w = 0, h = 0;
    // A 32 x 32 image gives 31 x 31, and a 1 x 1 image gives 0 x 0. A size the library reports as
    // zero or less counts as no image.
    if (!image_.IsEmpty() && images && images->GetImageSize(image_, w, h) && w > 0 && h > 0) {
        width = w - 1;
        height = h - 1;
        return;
    }
    width = 20;
    height = 10;
}

void wxDibWnd::SetImage(const MaterialId& image)
{
    if (image == image_)
        return;
    image_ = image;
    // Before creation only the id is kept; position and size come with Create().
    if (!IsCreated())
        return;
    // An icon at x = 100 and 31 wide that changes to a width of 20 moves to 100 + 15 - 10 = 105.
    // The sums are 64-bit so that extreme positions cannot overflow.
    const wxRect old = GetRect();
    int32_t width = 0, height = 0;
    GetImageSize(width, height);
    // The icon keeps its centre; halves of odd sizes truncate toward zero.
    SetSize(X11Rect(int64_t{old.x} + old.width / 2 - width / 2, int64_t{old.y} + old.height / 2 - height / 2, width,
                    height));
    Refresh(false);
}

void wxDibWnd::SetColour(int32_t red, int32_t green, int32_t blue)
{
    auto c = [](int32_t v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    colour_ = wxColour(c(red), c(green), c(blue));
    if (IsCreated())
        Refresh(false);
}

void wxDibWnd::SetMode(int32_t mode)
{
    mode_ = mode;
    if (IsCreated())
        Refresh(false);
}

// Deletes at once, so it must not be called from one of this window's own handlers;
// ReleaseHandleWindow() puts the call off until the event is over.
bool wxDibWnd::Destroy()
{
    delete this;
    return true;
}

void wxDibWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PaintTo(dc);
}

// A child window is never see-through: what a masked image leaves free shows
// the picture's background under the icon.
void wxDibWnd::DrawBehind(wxDC& dc, const wxSize& size)
{
    auto* holder = dynamic_cast<PictureHolder*>(GetParent());
    auto* picture = holder ? dynamic_cast<PictureBase_2D*>(holder->GetPicture()) : nullptr;
    if (picture && picture->BackBuffer().IsOk()) {
        wxMemoryDC under;
        under.SelectObjectAsSource(picture->BackBuffer());
        // The icon's position in its parent is also the place to copy from: an icon at (40, 25)
        // takes the back buffer's pixels from (40, 25) on.
        const wxPoint at = GetPosition();
        dc.Blit(0, 0, size.x, size.y, &under, at.x, at.y, wxCOPY);
        under.SelectObject(wxNullBitmap);
        return;
    }
    // Without a picture or a finished back buffer, the parent's flat background colour has to do.
    const wxColour behind = GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE;
    dc.SetPen(wxPen(behind));
    dc.SetBrush(wxBrush(behind));
    dc.DrawRectangle(wxPoint(0, 0), size);
}

void wxDibWnd::PaintTo(wxDC& target)
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const bool masked = Flags() & kMasked;
    wxBitmap buffer(size);
    wxMemoryDC dc(buffer);
    // The name box flag goes before any mode, so once it is set the image and colour settings no
    // longer show.
    if (Flags() & kNameBox) {
        DrawNameBox(dc);
    } else if (mode_ == kSolidColour) {
        dc.SetPen(wxPen(colour_));
        dc.SetBrush(wxBrush(colour_));
        dc.DrawRectangle(wxPoint(0, 0), size);
    } else {
        wxBitmap bitmap = image_.IsEmpty() ? wxNullBitmap : MaterialBitmapFor(image_, masked);
        if (bitmap.IsOk()) {
            if (mode_ == kRecoloured) {
                // Filling is costly, so the result is kept until the image id, the colour or the
                // masking differs from what it was made with.
                if (!recoloured_.IsOk() || recolouredImage_ != image_.GetId() || recolouredColour_ != colour_ ||
                    recolouredMasked_ != masked) {
                    wxImage image = MaterialImageFor(image_);
                    // The mask colour is read before the fill, which may reach and recolour the
                    // top-left pixel itself.
                    if (masked)
                        image.SetMaskColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
                    // Starts at the centre, (16, 16) in a 32 x 32 image. If that pixel is not pure
                    // black, the image stays unchanged.
                    FloodFillSurface(image, image.GetWidth() / 2, image.GetHeight() / 2, *wxBLACK, colour_);
                    recoloured_ = wxBitmap(image);
                    recolouredImage_ = image_.GetId();
                    recolouredColour_ = colour_;
                    recolouredMasked_ = masked;
                }
                bitmap = recoloured_;
            }
            if (masked)
                DrawBehind(dc, size);
            dc.DrawBitmap(bitmap, 0, 0, masked);
        } else if (mode_ == kImage && !image_.IsEmpty()) {
            DrawBehind(dc, size); // a plain image that is missing shows nothing of its own
        } else {
            // No image to show: the drawing shows the name box from now on.
            if (drawing_)
                drawing_->flags |= kNameBox;
            // Reached with an empty image id, or with a missing image in a mode other than kImage.
            // Without a drawing to keep the flag, each paint comes here again.
            DrawNameBox(dc);
        }
    }
    // A bitmap can be selected into only one DC at a time, and the source DC below needs this one.
    dc.SelectObject(wxNullBitmap);
    // The name box may have sized the window afresh; the next paint shows it whole.
    const wxSize shown = GetClientSize();
    wxMemoryDC source(buffer);
    // Copies only what both sizes share: if a 31 x 31 window became an 80 x 16 box, 31 x 16 pixels
    // go out now.
    target.Blit(0, 0, std::min(size.x, shown.x), std::min(size.y, shown.y), &source, 0, 0, wxCOPY);
}

namespace {

NameBoxFontSetter nameBoxFont = nullptr;

} // namespace

void SetNameBoxFont(NameBoxFontSetter setFont)
{
    // Null brings back the toolkit's normal font.
    nameBoxFont = setFont;
}

void wxDibWnd::DrawNameBox(wxDC& dc)
{
    // Takes each byte as one character code, so names with bytes beyond ASCII convert without
    // failing.
    wxString name = object_ ? wxString::From8BitData(object_->GetName().c_str()) : wxString("?? unknown ??");
    if (nameBoxFont)
        nameBoxFont(dc);
    else
        dc.SetFont(*wxNORMAL_FONT);
    wxCoord textWidth = 0, textHeight = 0;
    dc.GetTextExtent(name, &textWidth, &textHeight);
    // Text of 50 x 13 gives a box of 54 x 15. The font must be set by now, as the extent depends
    // on it.
    const int width = std::max(12, static_cast<int>(textWidth) + 4);
    const int height = std::max(10, static_cast<int>(textHeight) + 2);
    // Resized only on a difference; doing it in every paint would keep asking for new paints.
    if (IsCreated() && GetClientSize() != wxSize(width, height))
        SetClientSize(X11Side(width), X11Side(height));
    dc.SetPen(wxPen(boxLine_, 1));
    dc.SetBrush(wxBrush(boxFill_));
    dc.DrawRectangle(0, 0, width, height);
    dc.SetTextForeground(boxLine_);
    dc.SetTextBackground(boxFill_);
    dc.DrawText(name, width / 2 - textWidth / 2, height / 2 - textHeight / 2);
}

void wxDibWnd::EndDrag()
{
    dragging_ = false;
    // Releasing a capture the window does not hold is an error in wxWidgets, hence the test.
    if (HasCapture())
        ReleaseMouse();
}

void wxDibWnd::OnLeftDown(wxMouseEvent& event)
{
    // Outside the editor, or on a locked drawing, no press is recorded, so the release selects
    // nothing either.
    if (!IsEditorMode() || (Flags() & kLocked))
        return;
    dragging_ = true;
    pressPosition_ = event.GetPosition();
    // wxWidgets refuses a second capture of the same window.
    if (!HasCapture())
        CaptureMouse();
}

void wxDibWnd::OnLeftUp(wxMouseEvent&)
{
    // Only a press that is still pending counts as a click; OnMotion() ends it once the pointer
    // leaves the pressed spot.
    if (!dragging_)
        return;
    EndDrag();
    if (auto* view = dynamic_cast<wxPictureView*>(GetParent()))
        view->SelectObject(objectId_); // may rebuild the picture: nothing of this window is touched after it
}

void wxDibWnd::OnMotion(wxMouseEvent& event)
{
    // Also gives up the capture before the view takes over the move.
    if (dragging_ && event.GetPosition() != pressPosition_)
        EndDrag();
    if (!IsEditorMode() || (Flags() & kLocked) || !event.LeftIsDown())
        return;
    auto* view = dynamic_cast<wxPictureView*>(GetParent());
    if (!view)
        return;
    // The view wants the grabbed point in its own coordinates: a press at (5, 6) in an icon at
    // (40, 25) becomes (45, 31).
    const wxPoint grab = view->ScreenToClient(ClientToScreen(pressPosition_));
    view->StartMoveObject(grab, objectId_);
}

void wxDibWnd::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so EndDrag() with its release is not used.
    dragging_ = false;
}

} // namespace tarvik
