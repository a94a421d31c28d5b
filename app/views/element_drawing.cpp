// How a display element window draws: text, wrapped text, bars, trends with
// their legend, buttons, images and the overlay shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "app/tarvik_app.h"
#include "app/views/display_element_window.h"
#include "app/views/window_bitmaps.h"
#include "app/views/picture_base_2d.h"
#include "app/views/window_limits.h"
#include "core/base/float_to_int.h"
#include "language/values/numobj.h"
#include "simulation/runtime/trend.h"

namespace tarvik {

namespace {

// Coordinates computed from element data stay well inside what a device
// context takes; anything further out is off the window anyway.
constexpr double kFarOut = 1.0e6;

// Clamps before converting, so that 5e9 becomes 1000000 instead of falling outside what an int32
// holds.
int ToPixel(double value)
{
    return TruncateToInt32(std::clamp(value, -kFarOut, kFarOut));
}

wxColour ColourOf(const int32_t triple[3])
{
    // Limiting each channel first keeps the cast from wrapping: 300 gives 255 and -5 gives 0.
    auto c = [](int32_t v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    return wxColour(c(triple[0]), c(triple[1]), c(triple[2]));
}

void Fill(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    // The pen takes the fill colour too, because DrawRectangle draws the outline with the pen and
    // only the inside with the brush.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

// The element's trend history, or its primary's.
const TrendHistory* TrendOf(const NODrawingData& element)
{
    if (element.trend)
        return static_cast<const TrendHistory*>(element.trend);
    if (element.linked && element.linked->trend)
        return static_cast<const TrendHistory*>(element.linked->trend);
    return nullptr;
}

// Samples newest first: the trend plot starts at its newest end.
class TrendSamples {
public:
    // Borrows both pointers and must not outlive them. The history wins when both are given; with
    // neither, Count is 0 and At must not be called.
    TrendSamples(const TrendHistory* history, NumObj* queue) : history_(history), queue_(queue) {}
    size_t Count() const
    {
        if (history_)
            return history_->samples.size();
        return queue_ ? static_cast<size_t>(std::max(0, queue_->GetElementCount())) : 0;
    }
    double At(size_t k) const
    {
        if (!history_)
            return queue_->GetIndexedValue(static_cast<int>(k));
        const std::vector<float>& s = history_->samples;
        // A wrapped history is a ring whose newest sample is read at head, with k stepping back
        // from there: for 4 slots and head 1, k = 0, 1, 2 reads slots 1, 0, 3. Adding the size
        // first keeps the unsigned subtraction from going below zero.
        if (history_->wrapped)
            return s[(history_->head + s.size() - k) % s.size()];
        return s[s.size() - 1 - k];
    }

private:
    const TrendHistory* history_;
    NumObj* queue_;
};

// The program's font scaling when the program runs; the font as it is otherwise.
wxFont ScaledFor(wxDC& dc, const wxFont& font)
{
    // The scaled font is read back from the device context, so this call also changes the font
    // selected in dc; both callers select their font straight afterwards.
    if (wxTarvikApp* app = GetTarvikApp()) {
        app->SetDCFontScaled(dc, font);
        return dc.GetFont();
    }
    return font;
}

} // namespace

void wxDisplayNO::SelectElementFont(wxDC& dc)
{
    // Scaled once and then kept: code that changes font_ has to reset scaledFont_ as well, or the
    // old font stays in use.
    if (!scaledFont_.IsOk())
        scaledFont_ = ScaledFor(dc, font_.IsOk() ? font_ : *wxNORMAL_FONT);
    dc.SetFont(scaledFont_);
}

void wxDisplayNO::SelectDefaultFont(wxDC& dc)
{
    static wxFont source, scaled;
    const wxFont& wanted = g_DefaultFont.IsOk() ? g_DefaultFont : *wxNORMAL_FONT;
    // One scaled copy serves all element windows; it is remade only when the default font differs
    // from the one it was made from.
    if (!scaled.IsOk() || source != wanted) {
        source = wanted;
        scaled = ScaledFor(dc, wanted);
    }
    dc.SetFont(scaled);
}

wxRect wxDisplayNO::GetLegendRect() const
{
    return wxRect(legendX_, legendY_, legendWidth_, legendHeight_);
}

// Measures the chain's names in the default font and places the legend at the top right.
// DrawLegend and the element menu both rely on the row height and rectangle set here.
void wxDisplayNO::LayoutLegend(wxDC& dc, int width)
{
    // DrawTrends compares this with the width it is drawing at and lays the legend out again when
    // they differ.
    legendLaidOutFor_ = width;
    const int kind = source_->displayKind;
    if ((kind != 5 && kind != 8) || element_->IsHidden())
        return;
    SelectDefaultFont(dc);
    int widest = 0, total = 0;
    rowHeight_ = 5;
    for (const NODrawingData* e = element_; e; e = e->next.get()) {
        if (!e->variable)
            continue;
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(wxString::From8BitData(e->variable->GetName().c_str()), &w, &h);
        rowHeight_ = std::max(rowHeight_, static_cast<int>(h));
        total += h;
        widest = std::max(widest, static_cast<int>(w));
    }
    // In a window 200 wide with a widest name of 50, the legend starts at 148 and is 198 - 148 =
    // 50 wide. A name wider than the window makes it start at 0.
    legendX_ = std::max(0, width - widest - 2);
    legendY_ = 0;
    legendWidth_ = std::max(5, (width - 2 > 0 ? width - 2 : 1) - legendX_);
    legendHeight_ = std::max(5, total);
}

// Leaves the bitmap selected in dc, so that the caller can copy from it as PaintTo does. Kinds 7
// and 10 get only their shapes here; PaintTo draws their image itself.
void wxDisplayNO::DrawContent(wxMemoryDC& dc, wxBitmap& bitmap, const wxRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (!bitmap.IsOk() || bitmap.GetSize() != rect.GetSize()) {
        // A bitmap must be out of the device context before it is created anew.
        if (dc.GetSelectedBitmap().IsSameAs(bitmap))
            dc.SelectObject(wxNullBitmap);
        bitmap.Create(rect.GetSize());
    }
    if (!dc.GetSelectedBitmap().IsSameAs(bitmap))
        dc.SelectObject(bitmap);
    if (!element_)
        return;
    const int kind = source_->displayKind;
    switch (kind) {
    case 0:
    case 3:
    case 6:
    case 11: DrawText(dc, rect); break;
    case 1:
    case 2: DrawBar(dc, rect, kind); break;
    case 4:
        // The frame comes second because DrawText fills the whole rectangle, which would wipe it
        // out.
        DrawText(dc, rect);
        DrawBevelFrame(dc, rect.x, rect.y, rect.width, rect.height, buttonDown_);
        break;
    case 5:
    case 8:
        if (!element_->IsHidden())
            DrawTrends(dc, rect, kind);
        break;
    default: break;
    }
    DrawShapes(dc, rect);
}

// Composes the element off screen and copies it over in one step, so the user doesn't see the
// background being filled before the content. A playing video is the exception.
void wxDisplayNO::PaintTo(wxDC& target)
{
    if (!element_ || element_->IsHidden())
        return;
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const wxRect rect(size);
    const int kind = source_->displayKind;
    if (kind == 7 && mediaState_ == kPlaying && videoPlayer_) {
        // The player paints the video; the shapes go over what is left.
        DrawShapes(target, rect);
        return;
    }
    // Kept between paints; it is created again only when the client size changes.
    if (!paintBitmap_)
        paintBitmap_ = std::make_unique<wxBitmap>();
    wxMemoryDC memory;
    if (kind == 7 || kind == 10) {
        if (!paintBitmap_->IsOk() || paintBitmap_->GetSize() != size)
            paintBitmap_->Create(size);
        memory.SelectObject(*paintBitmap_);
        // A child window is never see-through: a masked image first takes the
        // picture's background under the window.
        const wxBitmap* under = ownerPicture_ ? &ownerPicture_->BackBuffer() : nullptr;
        if ((source_->FlagsA() & kA_MaskedImage) && under && under->IsOk()) {
            wxMemoryDC background;
            background.SelectObjectAsSource(*under);
            const wxPoint at = GetPosition();
            // The window's position in its parent is the offset into the back buffer: a window at
            // (40, 30) starts out with the pixels from (40, 30) on.
            memory.Blit(0, 0, size.x, size.y, &background, at.x, at.y, wxCOPY);
            background.SelectObject(wxNullBitmap);
        } else {
            Fill(memory, rect, background_);
        }
        DrawImage(memory, rect, kind);
        DrawShapes(memory, rect);
    } else {
        DrawContent(memory, *paintBitmap_, rect);
    }
    target.Blit(0, 0, size.x, size.y, &memory, 0, 0, wxCOPY);
    memory.SelectObject(wxNullBitmap);
}

void wxDisplayNO::DrawText(wxDC& dc, const wxRect& rect)
{
    // Filled before the test for empty text, so that clearing the text also clears what was drawn
    // before.
    Fill(dc, rect, background_);
    dc.SetTextForeground(foreground_);
    dc.SetTextBackground(background_);
    SelectElementFont(dc);
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(text_, &width, &height);
    if (width == 0 || height == 0)
        return;
    if (source_->FlagsA() & kA_MultiLine) {
        DrawWrappedText(dc, rect);
        return;
    }
    const uint32_t flagsB = source_->FlagsB();
    int x = rect.x, y = rect.y;
    // For a window 100 wide and text 40 wide the offset is 50 - 20 + 2 = 32. Text wider than the
    // window gets a negative offset and is clipped at both ends.
    if (flagsB & kB_CentreX)
        x += rect.width / 2 - width / 2 + 2;
    if (flagsB & kB_CentreY)
        y += rect.height / 2 - height / 2;
    dc.DrawText(text_, x, y);
}

// Fills each line with as many words as fit; a joined line must measure strictly less than width.
// With every character counted as 1 and a width of 6, "ab cd efg" gives "ab cd" and "efg", because
// "ab cd" measures 5 and adding the third word makes 9.
std::vector<wxString> WrapTextLines(const wxString& text, int width,
                                    const std::function<int(const wxString&)>& widthOf)
{
    // Words and line breaks: an empty token is a break.
    std::vector<wxString> tokens;
    wxString word;
    const size_t n = text.length();
    for (size_t i = 0; i < n;) {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n') {
            const wxUniChar pair = c == '\r' ? '\n' : '\r';
            // A carriage return and line feed in either order count as one break, while the same
            // character twice counts as two.
            i += (i + 1 < n && text[i + 1] == pair) ? 2 : 1;
            // A break with no word before it gets a space as its word, so that the blank line has
            // something to measure: "a\n\nb" becomes "a", " " and "b".
            tokens.push_back(word.empty() ? wxString(" ") : word);
            tokens.emplace_back();
            word.clear();
        } else if (c == ' ') {
            // A run of spaces separates words just once, so extra spaces between words do not
            // survive wrapping.
            while (i < n && text[i] == ' ')
                ++i;
            if (!word.empty())
                tokens.push_back(word);
            word.clear();
        } else {
            word += c;
            ++i;
        }
    }
    if (!word.empty())
        tokens.push_back(word);

    std::vector<wxString> lines;
    wxString line;
    for (const wxString& token : tokens) {
        if (token.empty()) {
            lines.push_back(line); // an empty line keeps its place
            line.clear();
            continue;
        }
        if (!line.empty()) {
            wxString longer = line + " " + token;
            if (widthOf(longer) < width) {
                line = longer;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        // A word as wide as the rectangle stands alone; it is never broken.
        if (widthOf(token) >= width)
            lines.push_back(token);
        else
            line = token;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void wxDisplayNO::DrawWrappedText(wxDC& dc, const wxRect& rect)
{
    if (text_.empty())
        return;
    const std::vector<wxString> lines = WrapTextLines(text_, rect.width, [&dc](const wxString& text) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        return static_cast<int>(w);
    });
    // The lines are measured before any is drawn, because vertical centring needs their total
    // height.
    std::vector<wxSize> sizes;
    int total = 0;
    for (const wxString& line : lines) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(line, &w, &h);
        sizes.emplace_back(w, h);
        total += h;
    }
    const uint32_t flagsB = source_->FlagsB();
    // Three lines of 20 in a window 100 high start at 50 - 30 = 20. Horizontally, each line is
    // centred by its own width.
    int y = rect.y + ((flagsB & kB_CentreY) ? rect.height / 2 - total / 2 : 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        int x = rect.x + ((flagsB & kB_CentreX) ? rect.width / 2 - sizes[i].x / 2 : 0);
        dc.DrawText(lines[i], x, y);
        y += sizes[i].y;
    }
}

void wxDisplayNO::DrawBar(wxDC& dc, const wxRect& rect, int kind)
{
    Fill(dc, rect, background_);
    // With a minimum of 0, a span of 200 and a value of 50 the fraction is 0.25, which fills 20
    // pixels of a window 80 wide. The division relies on a span other than zero.
    const double fraction = (shownNumber_ - rangeMinimum_) / rangeSpan_;
    const uint32_t flagsA = source_->FlagsA();
    wxRect bar = rect;
    // A value outside the range gives a bar longer than the window or a
    // negative one: either is clipped to the window.
    if (kind == 1) {
        bar.width = std::clamp(ToPixel(fraction * rect.width), 0, rect.width);
        // GetRight is the last pixel inside, hence the + 1: a bar of 20 in a window 80 wide starts
        // at 79 + 1 - 20 = 60 and ends flush with the edge.
        if (!(flagsA & kA_FromLeft))
            bar.x = rect.GetRight() + 1 - bar.width;
    } else {
        bar.height = std::clamp(ToPixel(fraction * rect.height), 0, rect.height);
        if (flagsA & kA_FromBottom)
            bar.y = rect.GetBottom() + 1 - bar.height;
    }
    if (bar.width > 0 && bar.height > 0)
        Fill(dc, bar, foreground_);
}

void wxDisplayNO::DrawTrends(wxDC& dc, const wxRect& rect, int kind)
{
    if (legendLaidOutFor_ != rect.width)
        LayoutLegend(dc, rect.width);
    const bool graphic = source_->usePicture;
    if (graphic) {
        wxBitmap picture = MaterialBitmapFor(image_, false);
        if (picture.IsOk())
            dc.DrawBitmap(picture, rect.x, rect.y, false);
        else
            Fill(dc, rect, background_);
    } else {
        Fill(dc, rect, background_);
    }
    // Drawn in chain order, so where lines cross, the later member lies on top.
    for (NODrawingData* e = element_; e; e = e->next.get())
        DrawTrendLine(dc, rect, e, kind);
    if (!graphic) {
        // The legend's ground is filled after the lines, so that they don't run through the names.
        // A trend over a picture has no legend.
        Fill(dc, wxRect(rect.x + legendX_, rect.y + legendY_, legendWidth_, legendHeight_), background_);
        DrawLegend(dc, rect);
    }
}

void wxDisplayNO::DrawTrendLine(wxDC& dc, const wxRect& rect, NODrawingData* e, int kind)
{
    // Only kind 8 can fall back on the variable's own queue; another kind without a history has no
    // samples and draws nothing.
    const TrendSamples samples(TrendOf(*e), kind == 8 ? e->variable : nullptr);
    const size_t count = samples.Count();
    if (count == 0)
        return;
    const NODrawingData& a = *source_;
    const int border = std::clamp(a.format.trendSettings0, 0, std::max(0, rect.width));
    const int plotHeight = std::max(1, rect.height - 2 * border);
    const int plotWidth = std::max(1, rect.width - 2 * border);
    const uint32_t flagsA = a.FlagsA();
    const bool leftward = flagsA & kA_FromLeft;
    const int visible = a.format.trendSettings1;
    // More visible samples than pixels would give a step of 0 and stack every
    // sample on one column: then the samples share the pixels instead.
    double step = (flagsA & kA_PixelPerSample) ? 1 : visible <= 1 ? plotWidth : plotWidth / (visible - 1);
    // The division above is between integers: 200 pixels give a step of 4 for 51 visible samples
    // but 0 for 401, which becomes 200 / 400 = 0.5 here. A step of 0 needs more than one visible
    // sample, so the divisor is not zero.
    if (step == 0)
        step = static_cast<double>(plotWidth) / (static_cast<double>(visible) - 1);
    double span = static_cast<double>(e->highLimit) - e->lowLimit;
    // Equal limits would divide by zero in yOf.
    if (span == 0.0)
        span = 1.0;
    const double maximum = e->highLimit;
    // Pixel rows grow downwards, so the high limit lies at the top. With limits 0 to 100, a plot
    // height of 50 and a border of 5, samples of 100, 50 and 0 land on rows 4, 29 and 54 of the
    // window. Low samples stop at the bottom edge; high ones may run off the top.
    auto yOf = [&](double sample) {
        return std::min(rect.y + border + ToPixel((maximum - sample) / span * plotHeight - 1), rect.y + rect.height);
    };

    dc.SetPen(wxPen(ColourOf(e->format.foreground), std::clamp<int>(e->format.trendSettings2, 1, 64),
                    wxPENSTYLE_SOLID));
    const int left = rect.x + border, right = rect.x + border + plotWidth;
    // The newest sample sits at the right end of the plot when the trend runs leftward, otherwise
    // at the left end.
    const int x0 = std::min(rect.x + border + (leftward ? plotWidth : 0), rect.x + rect.width);
    const int y0 = yOf(samples.At(0));
    std::vector<wxPoint> points;
    // An estimate for steps of at least one pixel; with a smaller step the vector grows past it.
    points.reserve(std::min<size_t>(count, static_cast<size_t>(plotWidth) + 2) + 1);
    points.emplace_back(x0, y0 - 1);
    // The segment that leaves the plot is still drawn; the window clips it.
    for (size_t k = 1; k < count; ++k) {
        const int offset = ToPixel(static_cast<double>(k) * step);
        const int x = leftward ? x0 - offset : x0 + offset;
        points.emplace_back(x, yOf(samples.At(k)));
        if (x < left || x > right)
            break;
    }
    // A line needs two points, so a single sample shows nothing.
    if (points.size() >= 2)
        dc.DrawLines(static_cast<int>(points.size()), points.data());
}

void wxDisplayNO::DrawLegend(wxDC& dc, const wxRect& rect)
{
    SelectDefaultFont(dc);
    int row = 0;
    for (const NODrawingData* e = element_; e; e = e->next.get()) {
        // Members without a name take no row. MakePopupMenu counts rows by the same test, and the
        // two must agree or a click picks the wrong trend.
        if (!e->variable || e->variable->GetName().empty())
            continue;
        dc.SetTextForeground(ColourOf(e->format.foreground));
        dc.SetTextBackground(background_);
        dc.DrawText(wxString::From8BitData(e->variable->GetName().c_str()), rect.x + legendX_,
                    rect.y + legendY_ + row * rowHeight_);
        ++row;
    }
}

// Can resize the window, and for an unscaled kind 10 image the element too, while painting.
void wxDisplayNO::DrawImage(wxDC& dc, const wxRect& rect, int kind)
{
    const NODrawingData& a = *source_;
    const uint32_t flagsA = a.FlagsA();
    const bool masked = flagsA & kA_MaskedImage;
    const wxBitmap found = MaterialBitmapFor(image_, masked);
    const wxBitmap* bitmap = found.IsOk() ? &found : nullptr;
    if (!bitmap || !(kind == 10 || mediaState_ != kNothing)) {
        // The error image.
        Fill(dc, rect, *wxWHITE);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_CROSSDIAG_HATCH));
        dc.DrawRectangle(rect);
        return;
    }
    constexpr int kLargest = 16384;
    const int width = std::clamp(element_->width, 1, kLargest);
    const int height = std::clamp(element_->height, 1, kLargest);
    // The window is one pixel larger than the element each way, so 100 by 50 makes 101 by 51.
    // Comparing first avoids a new size request on every paint.
    if (IsCreated() && GetSize() != wxSize(width + 1, height + 1))
        SetSize(width + 1, height + 1);
    if (flagsA & kA_ScaleImage) {
        // Scaling is costly, so the result is kept until the image, its bitmap or the target size
        // changes.
        if (sourceImageId_ != image_.GetId() || !scaledBitmap_.IsOk() ||
            scaledBitmap_.GetSize() != wxSize(width, height) || !sourceBitmap_.IsSameAs(*bitmap)) {
            sourceBitmap_ = *bitmap;
            sourceImageId_ = image_.GetId();
            wxImage scaled = MaterialImageFor(image_);
            if (!scaled.IsOk())
                return;
            // The top-left pixel gives the see-through colour. It is set before scaling, so that
            // the scaled copy is made from an image that already has its mask.
            if (masked)
                scaled.SetMaskColour(scaled.GetRed(0, 0), scaled.GetGreen(0, 0), scaled.GetBlue(0, 0));
            scaledBitmap_ = wxBitmap(scaled.Scale(width, height));
        }
        dc.DrawBitmap(scaledBitmap_, rect.x, rect.y, masked);
        return;
    }
    sourceBitmap_ = wxNullBitmap;
    scaledBitmap_ = wxNullBitmap;
    sourceImageId_ = 0;
    // The element takes the bitmap's own size: an image of 64 by 48 makes a window of 65 by 49.
    // Widening to 64 bits keeps the + 1 from overflowing.
    if (kind == 10 && IsCreated() && bitmap->GetWidth() != GetSize().x) {
        element_->width = bitmap->GetWidth();
        element_->height = bitmap->GetHeight();
        SetSize(X11Side(int64_t{element_->width} + 1), X11Side(int64_t{element_->height} + 1));
    }
    dc.DrawBitmap(*bitmap, rect.x, rect.y, masked);
}

namespace {

// An ellipse in the box of a shape's two points, or the line through them.
void DrawTwoPointShape(wxDC& dc, const wxRect& rect, const DrawnShape& shape)
{
    if (shape.points.size() < 2)
        return;
    const int x1 = rect.x + ToPixel(shape.points[0].first), y1 = rect.y + ToPixel(shape.points[0].second);
    const int x2 = rect.x + ToPixel(shape.points[1].first), y2 = rect.y + ToPixel(shape.points[1].second);
    // The two points may be any opposite corners, so (30, 10) and (10, 40) give a box at (10, 10)
    // that is 20 wide and 30 high.
    if (shape.ellipse)
        dc.DrawEllipse(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    else
        dc.DrawLine(x1, y1, x2, y2);
}

} // namespace

void wxDisplayNO::DrawShapes(wxDC& dc, const wxRect& rect)
{
    // The shapes live on the element the picture's copy was made from.
    const std::vector<DrawnShape>& shapes = (source_ ? source_ : element_)->shapes;
    std::vector<wxPoint> points;
    for (const DrawnShape& shape : shapes) {
        // Shapes without points are dropped here, because the circle branch reads the first point
        // unchecked.
        if ((shape.kind != 1 && shape.kind != 3 && shape.kind != 4) || shape.points.empty())
            continue;
        dc.SetPen(wxPen(ColourOf(shape.outline), std::clamp(shape.penWidth, 1, 64), wxPENSTYLE_SOLID));
        if (shape.brushOn)
            dc.SetBrush(wxBrush(ColourOf(shape.brush), wxBRUSHSTYLE_SOLID));
        else
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
        if (shape.kind == 1) {
            points.clear();
            for (const auto& [px, py] : shape.points)
                points.emplace_back(rect.x + ToPixel(px), rect.y + ToPixel(py));
            dc.DrawPolygon(static_cast<int>(points.size()), points.data());
        } else if (shape.kind == 3) {
            const auto& [cx, cy] = shape.points.front();
            // A circle's second point is no position: its first number is the radius. Without that
            // point the radius is 0.
            const double radius = shape.points.size() > 1 ? shape.points[1].first : 0.0;
            dc.DrawCircle(rect.x + ToPixel(cx), rect.y + ToPixel(cy), std::clamp(ToPixel(radius), 0, 1 << 15));
        } else {
            DrawTwoPointShape(dc, rect, shape);
        }
    }
}

} // namespace tarvik
