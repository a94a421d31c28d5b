/*
 * Keeps the window of each 2D display element in step with its value and attributes, and supplies
 * such windows to the elements through a factory. Attach binds a window to an element and runs
 * ApplyAttributes, which loads font, colours and range and forces one Update. Later Update calls
 * compare the value, colours and trend samples with what is shown and request a repaint, which
 * PaintTo carries out. Attributes come from source_, the linked original if there is one, while
 * value, label and number format come from element_. These pointers are not owned, so Detach must
 * run before the element goes.
 */
#include "app/views/display_element_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/weakref.h>

#include "app/menus.h"
#include "app/user_options.h"
#include "app/views/handle_window.h"
#include "app/views/picture_base_2d.h"
#include "app/views/window_limits.h"
#include "core/archive/paths.h"
#include "core/base/display_texts.h"
#include "language/units/unit_converter.h"
#include "language/values/numobj.h"
#include "simulation/runtime/trend.h"

namespace tarvik {

namespace {

// A function-local static is built at first use, so a maker can be installed at any time in the
// start-up. The function is empty until then, which ReplaceVideo tests.
VideoPlayerMaker& PlayerMaker()
{
    static VideoPlayerMaker maker;
    return maker;
}

wxColour ColourOf(const int32_t triple[3])
{
    // Clamping keeps an out-of-range component from wrapping in the narrowing cast: 300 becomes
    // 255, where the bare cast would give 44.
    auto c = [](int32_t v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    return wxColour(c(triple[0]), c(triple[1]), c(triple[2]));
}

bool IsStringKind(int32_t kind)
{
    return kind == KindLocalString || kind == KindString;
}

// The number a value shows: numbers in their display unit, anything else -7777.77.
double NumberOf(const NumObj& value)
{
    if (IsNumericKind(value.Kind()))
        return value.GetDouble();
    if (value.Kind() == Kind3D)
        return value.GetFloat();
    return NoMetric;
}

// NaN equals NaN here, so that a value stuck at NaN is not redrawn at every update.
bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The element's window as the pictures and the element see it
// (handle_window.h says who owns the window when).
class DisplayElementHandle final : public ElementWindow {
public:
    // The window object exists from the start but has no native window until Create. Attach
    // therefore works before Create, while Place and Show do nothing until then.
    DisplayElementHandle() : alive_(new wxDisplayNO) {}
    ~DisplayElementHandle() override
    {
        ReleaseHandleWindow(alive_.get());
    }
    // A copy would refer to the same window and release it a second time.
    DisplayElementHandle(const DisplayElementHandle&) = delete;
    DisplayElementHandle& operator=(const DisplayElementHandle&) = delete;

    wxDisplayNO* Window() const { return alive_.get(); }

    // The window covers the element's corners inclusive: one pixel more each way.
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        // Width 10 gives a window 11 pixels wide. The sum is made in 64 bits because adding 1 to
        // the largest int32_t would overflow.
        if (wxDisplayNO* w = Window(); w && w->IsCreated())
            w->SetSize(X11Rect(x, y, int64_t{width} + 1, int64_t{height} + 1));
    }
    void Create(PictureBase_2D* picture, wxWindow* parent, const Rect& rect) override
    {
        wxDisplayNO* w = Window();
        if (!w || !parent)
            return;
        const wxRect area = X11Rect(rect.x, rect.y, rect.width, rect.height);
        // A repeated call keeps the native window and only moves it to the new parent and
        // rectangle. The owner picture stays the one given at the first creation.
        if (w->IsCreated()) {
            if (w->GetParent() != parent)
                w->Reparent(parent);
            w->SetSize(area);
            return;
        }
        w->Create(picture, area, parent);
    }
    void Attach(void* context, SimObjBase* owner, NODrawingData* element) override
    {
        if (wxDisplayNO* w = Window())
            w->Attach(context, owner, element);
    }
    void Show(bool show) override
    {
        if (wxDisplayNO* w = Window(); w && w->IsCreated())
            w->Show(show);
    }
    bool IsCreated() const override { return Window() && Window()->IsCreated(); }
    bool IsShown() const override { return IsCreated() && Window()->IsShown(); }
    Rect GetRect() const override
    {
        if (!IsCreated())
            return {};
        wxRect r = Window()->GetRect();
        return {r.x, r.y, r.width, r.height};
    }
    void Raise() override
    {
        if (IsCreated())
            Window()->Raise();
    }
    bool Update(bool force) override
    {
        wxDisplayNO* w = Window();
        return w ? w->Update(force) : false;
    }
    void BeginEdit() override
    {
        if (wxDisplayNO* w = Window())
            w->BeginEdit(false);
    }

private:
    // A weak reference turns null when the window is destroyed elsewhere, for instance together
    // with its parent. Window() can thus return null at any time, and each method tests it before
    // use.
    wxWeakRef<wxDisplayNO> alive_;
};

class DisplayElementFactory final : public ElementWindowFactory {
public:
    std::unique_ptr<ElementWindow> MakeElementWindow(NODrawingData*) override
    {
        return std::make_unique<DisplayElementHandle>();
    }
};

} // namespace

void SetVideoPlayerMaker(VideoPlayerMaker maker)
{
    PlayerMaker() = std::move(maker);
}

void InstallDisplayElementWindows()
{
    // Static because the factory is registered by address and has to outlive this call.
    static DisplayElementFactory factory;
    SetElementWindowFactory(&factory);
}

wxDisplayNO* DisplayWindowOf(const NODrawingData* element)
{
    if (!element)
        return nullptr;
    // Null covers an element without a window as well as one whose window is another kind of
    // ElementWindow.
    auto* handle = dynamic_cast<DisplayElementHandle*>(element->window.get());
    return handle ? handle->Window() : nullptr;
}

// The two entries bound to OnNothing still count as handled, so those commands do not travel on to
// the parent window.
wxBEGIN_EVENT_TABLE(wxDisplayNO, wxWindow)
    EVT_RIGHT_DOWN(wxDisplayNO::OnRightDown)
    EVT_PAINT(wxDisplayNO::OnPaint)
    EVT_LEFT_DOWN(wxDisplayNO::OnLeftDown)
    EVT_LEFT_UP(wxDisplayNO::OnLeftUp)
    EVT_MOTION(wxDisplayNO::OnMotion)
    EVT_LEFT_DCLICK(wxDisplayNO::OnLeftDClick)
    EVT_LEAVE_WINDOW(wxDisplayNO::OnLeaveWindow)
    EVT_MOUSE_CAPTURE_LOST(wxDisplayNO::OnCaptureLost)
    EVT_ERASE_BACKGROUND(wxDisplayNO::OnEraseBackground)
    EVT_MENU(kIdElementProperties, wxDisplayNO::OnNothing)
    EVT_MENU(kIdElementCopyToDefault, wxDisplayNO::OnCopyToDefault)
    EVT_MENU(kIdElementResizeToDefault, wxDisplayNO::OnResizeToDefault)
    EVT_MENU(kIdElementAddTrend, wxDisplayNO::OnNothing)
    EVT_MENU(kIdElementRemoveTrend, wxDisplayNO::OnRemoveTrend)
    EVT_MENU(kIdElementMoveToBottom, wxDisplayNO::OnMoveToBottom)
    EVT_MENU(kIdElementMoveToTop, wxDisplayNO::OnMoveToTop)
    EVT_MENU(kIdElementDelete, wxDisplayNO::OnDelete)
wxEND_EVENT_TABLE()

wxDisplayNO::wxDisplayNO() = default;

wxDisplayNO::~wxDisplayNO() = default;

bool wxDisplayNO::Create(PictureBase_2D* ownerPicture, const wxRect& rect, wxWindow* parent)
{
    ownerPicture_ = ownerPicture;
    // The paint handler covers the whole client area, so nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The position is relative to the parent's client area. Without a border the client area fills
    // the whole rectangle.
    return wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE, "panel");
}

void wxDisplayNO::Attach(void* context, SimObjBase* owner, NODrawingData* element)
{
    // A missing context or element leaves an earlier attachment as it was; Detach is the call that
    // clears one.
    if (!context || !element)
        return;
    ownerObject_ = owner;
    element_ = element;
    // Several elements can share the attributes of one original. Changes to the original reach
    // this window through its changeCounter.
    source_ = element->linked ? element->linked : element;
    value_ = element->variable;
    context_ = context;
    // One more than the current counter makes the first Update see new attributes: with a counter
    // of 7 it compares 7 with 8 and redraws. The fields above must be set by now, since
    // ApplyAttributes reads them and calls Update.
    seenChangeCount_ = source_->changeCounter + 1;
    ApplyAttributes();
}

void wxDisplayNO::ApplyAttributes()
{
    if (!element_) {
        static_ = true;
        return;
    }
    const NODrawingData& a = *source_;
    const uint32_t flagsA = a.FlagsA();
    const uint32_t flagsB = a.FlagsB();
    // An element that never had a point size takes the program's default for 2D displays.
    const int points = a.field0to50 > 0 ? a.field0to50 : std::max(1, g_UserOptions.fontHeightPoint2D);
    font_ = wxFont(points, wxFONTFAMILY_SWISS,
                   (flagsA & kA_Italic) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                   (flagsA & kA_Bold) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, (flagsA & kA_Underline) != 0,
                   wxString::From8BitData(a.fontName.c_str()));
    // Derived from font_ on first use, so it is dropped whenever font_ changes; otherwise text
    // would keep the old font.
    scaledFont_ = wxNullFont;
    foreground_ = ColourOf(a.format.foreground);
    background_ = ColourOf(a.format.background);
    blink_ = ColourOf(a.format.blink);
    rangeMinimum_ = a.lowLimit;
    rangeSpan_ = a.highLimit - a.lowLimit;
    // Equal limits would give a span of zero. Limits of 5 and 5 become minimum 5 and span 1, so
    // the span can serve as a divisor.
    if (rangeSpan_ == 0.0f)
        rangeSpan_ = 1.0f;
    if (a.usePicture) {
        image_ = a.picture;
        mediaState_ = image_.IsEmpty() ? kNothing : kImage;
    }
    // Update skips static elements unless forced, so the flag is worked out afterwards.
    Update(true);
    legendLaidOutFor_ = -1;
    const int kind = a.displayKind;
    // Static elements show nothing that moves by itself: a kind 3 label, or a kind 4 element that
    // shows its label and not its value. Any blinking, programmed colours or forced redraw rules
    // this out.
    static_ = !(flagsA & (kA_AlwaysUpdate | kA_Blink | kA_ProgrammedColours)) &&
              !(flagsB & (kB_BlinkForeground | kB_BlinkBackground)) && !coloursOverridden_ &&
              (kind == 3 || (kind == 4 && !a.byteAfterSize));
    clickable_ = false;
    // The flag alone is not enough: a click must also have something to do, be it a handler, a
    // click action or editing. Editing counts only for kinds 0 and 6.
    if (flagsB & kB_Clickable) {
        clickable_ = element_->GetHandler(8) || element_->GetHandler(5) || (flagsA & kA_ClickActions) ||
                     ((flagsA & kA_EditOnClick) && (kind == 0 || kind == 6));
    }
}

void wxDisplayNO::RefreshIfCreated()
{
    // A window without a native handle has nothing to repaint; its content is still kept up to
    // date for callers that draw it through PaintTo.
    if (IsCreated())
        Refresh(false);
}

void wxDisplayNO::ReplaceVideo(const std::string& name)
{
    // The old player goes first, even when the new name turns out not to be playable, so two
    // videos never share the window. The length test below also keeps size() - 3 from wrapping on
    // very short names.
    videoPlayer_.reset();
    // Only names of local files ending exactly in "avi" are tried, and only
    // where there is a window to play them in.
    if (name.size() < 5 || name.compare(name.size() - 3, 3, "avi") != 0 || !IsLocalMediaName(name) ||
        !IsCreated() || !PlayerMaker())
        return;
    std::unique_ptr<ElementVideoPlayer> player = PlayerMaker()(this, MakeFullPath(name));
    // A player that failed to open is dropped here, and mediaState_ keeps the kNothing that
    // TakeValue set before the call.
    if (player && player->IsValid()) {
        videoPlayer_ = std::move(player);
        mediaState_ = kPlaying;
    }
}

// Compares the value with what is shown and stores it only on a difference. Which member takes it
// depends on the kind of the value, not of the element; kinds of value not handled below leave
// everything as it is and return false.
bool wxDisplayNO::TakeValue(int kind)
{
    const int32_t valueKind = value_->Kind();
    bool changed = false;
    if (valueKind == KindResource) {
        // Kinds 5 and 8 take their picture from the attributes, so a resource value must not
        // replace it.
        if (kind != 5 && kind != 8) {
            const MaterialId& material = value_->AsResource();
            if (!(material == image_)) {
                image_ = material;
                mediaState_ = kImage;
                changed = true;
            }
        }
    } else if (IsStringKind(valueKind)) {
        std::string string = value_->GetString();
        wxString shown = wxString::From8BitData(string.c_str());
        if (kind == 7) {
            // The player is replaced only when the name differs; an unchanged name leaves a
            // running video alone.
            if (shown != text_) {
                text_ = shown;
                mediaState_ = kNothing;
                ReplaceVideo(string);
                changed = true;
            } else if (mediaState_ == kPlaying) {
                // A playing video counts as changed at each update, although its name is the same.
                changed = true;
            }
        } else if (shown != text_) {
            text_ = shown;
            changed = true;
        }
    } else if (IsNumericKind(valueKind) || valueKind == Kind3D) {
        double number = NumberOf(*value_);
        if (!SameNumber(number, shownNumber_)) {
            shownNumber_ = number;
            changed = true;
        }
    }
    return changed;
}

// Sums up what the trend lines would draw: the newest samples of each chain
// element's history (or the first numbers of its queue), their count and place.
uint64_t wxDisplayNO::TrendSignature(int kind) const
{
    // The sum depends on order, since each step multiplies after the xor; unsigned overflow simply
    // wraps. It serves only for comparison with the previous sum.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    auto bitsOf = [](float f) {
        // Copying the bits avoids an invalid pointer cast and lets a NaN that keeps its bits
        // compare equal, so it does not force a redraw each time.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return static_cast<uint64_t>(bits);
    };
    for (const NODrawingData* e = element_; e; e = e->next.get()) {
        // An element's own history goes before that of its linked original.
        const void* trend = e->trend ? e->trend : e->linked ? e->linked->trend : nullptr;
        if (trend) {
            const auto* history = static_cast<const TrendHistory*>(trend);
            mix(history->samples.size());
            mix(history->head);
            mix(history->wrapped);
            // For an empty history size() - 1 would wrap to a huge index, hence the test.
            if (!history->samples.empty())
                mix(bitsOf(history->samples[history->wrapped ? history->head : history->samples.size() - 1]));
        } else if (kind == 8 && e->variable) {
            // No plot is wider than this many samples.
            constexpr int kLongest = 4096;
            const int count = e->variable->GetElementCount();
            mix(static_cast<uint64_t>(count));
            for (int i = 0; i < std::min(count, kLongest); ++i)
                mix(bitsOf(e->variable->GetIndexedValue(i)));
        }
    }
    return hash;
}

// Runs in three stages: colours, content, then the text or image derived from the content. Each
// stage can set `changed`, and only the last one asks for a repaint.
bool wxDisplayNO::Update(bool force)
{
    // Without a value or attributes even a forced update does nothing, which is the state Detach
    // leaves behind.
    if (!value_ || !source_ || (static_ && !force))
        return false;
    const NODrawingData& a = *source_;
    const uint32_t flagsA = a.FlagsA();
    const uint32_t flagsB = a.FlagsB();
    bool changed = force || (flagsA & kA_AlwaysUpdate);

    // Colours.
    const bool phase = BlinkPhase;
    const wxColour attrForeground = ColourOf(a.format.foreground);
    const wxColour attrBackground = ColourOf(a.format.background);
    auto take = [&changed](wxColour& shown, const wxColour& wanted) {
        if (shown != wanted) {
            shown = wanted;
            changed = true;
        }
    };
    if ((flagsA & kA_Blink) && (flagsA & kA_ProgrammedColours)) {
        coloursOverridden_ = true;
        if (flagsB & kB_BlinkForeground) {
            // While blinking is on, `changed` is set at every update and not just when the phase
            // flips, so the element is redrawn each time.
            foreground_ = phase ? ColourOf(a.format.blink) : attrForeground;
            changed = true;
        } else {
            take(foreground_, attrForeground);
        }
        if (flagsB & kB_BlinkBackground) {
            background_ = phase ? ColourOf(a.format.blink) : attrBackground;
            changed = true;
        } else {
            take(background_, attrBackground);
        }
    } else if (flagsA & kA_Blink) {
        // Coming from blinking with programmed colours, all three colours are reloaded once,
        // because foreground_ or background_ may still hold the blink colour.
        if (coloursOverridden_) {
            foreground_ = attrForeground;
            background_ = attrBackground;
            blink_ = ColourOf(a.format.blink);
            coloursOverridden_ = false;
            changed = true;
        }
        // In this mode only one colour blinks: with both flags set, the foreground alternates and
        // the background stays. With programmed colours, above, both can alternate.
        if (flagsB & kB_BlinkForeground) {
            foreground_ = phase ? blink_ : attrForeground;
            changed = true;
        } else if (flagsB & kB_BlinkBackground) {
            background_ = phase ? blink_ : attrBackground;
            changed = true;
        }
    } else if (flagsA & kA_ProgrammedColours) {
        take(foreground_, attrForeground);
        take(background_, attrBackground);
    }

    // Content.
    const int kind = a.displayKind;
    if (kind == 3) {
        wxString label = wxString::From8BitData(element_->label.c_str());
        if (label != text_) {
            text_ = label;
            changed = true;
        }
    } else {
        // New attributes redraw, and the value is taken all the same, so that
        // the first drawing after an attach never shows a stale value.
        if (a.changeCounter != seenChangeCount_) {
            seenChangeCount_ = a.changeCounter;
            changed = true;
        }
        // TakeValue has to be the left operand: the other way round, `||` would skip it whenever
        // `changed` is already true.
        changed = TakeValue(kind) || changed;
    }

    if (changed) {
        switch (kind) {
        case 0: {
            // Read afresh from the value, because shownNumber_ keeps the last number when the
            // value turns into something that is not numeric.
            double number = NumberOf(*value_);
            // Positive and negative infinity show the same text from the user options, without
            // format or unit.
            if (std::isinf(number)) {
                text_ = wxString::From8BitData(g_UserOptions.infinity.c_str());
            } else if (element_->label.empty()) {
                std::string shown = ApplyNumberFormat(element_->formatText, number);
                const Unit* unit = value_->GetUnit();
                if ((flagsA & kA_Units) && unit)
                    shown += " " + unit->GetName();
                text_ = wxString::From8BitData(shown.c_str());
            } else {
                text_ = wxString::From8BitData(
                    ApplyNumberFormat(element_->formatText, shownNumber_, element_->label).c_str());
            }
            break;
        }
        case 4:
            if (!a.byteAfterSize)
                text_ = wxString::From8BitData(element_->label.c_str());
            break;
        case 5:
        case 8:
            if (mediaState_ == kNothing && !image_.IsEmpty())
                mediaState_ = kImage;
            break;
        case 7:
            // The parent repaints the area under the window, as the pixels a mask leaves out show
            // what lies behind.
            if ((flagsA & kA_MaskedImage) && IsCreated() && GetParent())
                GetParent()->RefreshRect(GetRect(), false);
            break;
        case 10:
        case 11: {
            const int64_t index = TruncateToInt64(shownNumber_);
            if (kind == 10) {
                const auto& list = a.format.pictures;
                // With three pictures, indexes 0 to 2 pick one, while -1 or 3 gives an empty
                // image. Texts follow the same rule but show question marks.
                image_ = index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)]
                                                                                : MaterialId();
            } else {
                const auto& list = a.format.texts;
                text_ = index >= 0 && index < static_cast<int64_t>(list.size())
                            ? wxString::From8BitData(list[static_cast<size_t>(index)].c_str())
                            : wxString("?????");
            }
            break;
        }
        default: break;
        }
        RefreshIfCreated();
    } else if (kind == 4 && a.byteAfterSize) {
        wxString shown = wxString::From8BitData(value_->GetString().c_str());
        if (shown != text_) {
            text_ = shown;
            RefreshIfCreated();
        }
    } else if (kind == 5 || kind == 8) {
        // A trend moves whenever one of its lines has new samples, whatever its own value does.
        if (a.usePicture && !(image_ == a.picture)) {
            // Reached when the value and attributes gave no change, so a new picture in the
            // attributes has to be noticed separately.
            image_ = a.picture;
            changed = true;
        }
        const uint64_t samples = TrendSignature(kind);
        if (samples != trendSignature_) {
            trendSignature_ = samples;
            changed = true;
        }
        if (changed)
            RefreshIfCreated();
    }
    // After a redraw for another reason the sum is taken again; otherwise the next update would
    // find the old one and redraw the same samples once more.
    if (changed && (kind == 5 || kind == 8))
        trendSignature_ = TrendSignature(kind);
    // An open edit box shows the value too, so it is offered the new one; the refresh flag
    // protects what the user has already typed.
    if (changed && editBox_)
        BeginEdit(true);
    return changed;
}

void wxDisplayNO::Detach()
{
    videoPlayer_.reset();
    // With value_ and source_ null, Update returns at its first test, so a late call cannot reach
    // the deleted element. Text, image and colours keep their last state.
    element_ = source_ = nullptr;
    value_ = nullptr;
    ownerObject_ = nullptr;
    context_ = nullptr;
    static_ = true;
}

bool wxDisplayNO::Destroy()
{
    // The player's window is a child of this one, so it is released while its parent is still
    // whole.
    videoPlayer_.reset();
    return wxWindow::Destroy();
}

void wxDisplayNO::OnPaint(wxPaintEvent&)
{
    // The wxPaintDC must be created in every paint event, even if nothing is drawn, since it is
    // what marks the area as painted; on Windows the event would otherwise keep coming.
    wxPaintDC dc(this);
    PaintTo(dc);
}

} // namespace tarvik
