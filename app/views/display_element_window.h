#pragma once
// The window of one 2D display element: a number, text, label, button, bar,
// trend with legend, image, indexed image or text, or a video, with the
// element's overlay shapes on top, in the element's colours and font, with
// blinking. Every drawing path works on a device context and a rectangle it
// is given, so that the 3D world can draw elements into its own bitmaps
// through windows it never creates.
//
// Flag word A is the element's display options, flag word B its display state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

#include "language/values/scene_links.h"
#include "simulation/objects/display_element.h"

class wxDC;
class wxMemoryDC;
class wxMenu;
class wxRect;

namespace tarvik {

class NumObj;
class PictureBase_2D;
class SimObjBase;
class wxEditWindow;

// The video of a kind-7 element: a child window that plays one local file.
class ElementVideoPlayer {
public:
    virtual ~ElementVideoPlayer() = default;
    // False when the file could not be read or opened.
    virtual bool IsValid() const = 0;
};
// Makes the player on the element's window for a full local path; the media
// layer installs it. Without one no video plays (the element shows the hatch).
using VideoPlayerMaker = std::function<std::unique_ptr<ElementVideoPlayer>(wxWindow* parent, const std::string& path)>;
void SetVideoPlayerMaker(VideoPlayerMaker maker);

class wxDisplayNO : public wxWindow {
public:
    // Flag word A.
    enum : uint32_t {
        kA_SetClickValue = 1u << 3,
        kA_EditOnClick = 1u << 4,
        kA_FromLeft = 1u << 8,      // horizontal bars grow from the left; trends run right to left
        kA_FromBottom = 1u << 9,    // vertical bars grow from the bottom
        kA_PixelPerSample = 1u << 12,
        kA_Units = 1u << 14,
        kA_MultiLine = 1u << 15,
        kA_Movable = 1u << 17,
        kA_ProgrammedColours = 1u << 18,
        kA_Bold = 1u << 19,
        kA_Italic = 1u << 20,
        kA_Underline = 1u << 21,
        kA_Blink = 1u << 22,
        kA_ScaleImage = 1u << 24,
        kA_MaskedImage = 1u << 30,
        kA_AlwaysUpdate = 1u << 31,
        kA_ClickActions = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 6) | (1u << 7) | (1u << 29),
    };
    // Flag word B.
    enum : uint32_t {
        kB_KeepHover = 1u << 2,
        kB_CentreX = 1u << 4,
        kB_CentreY = 1u << 5,
        kB_BlinkForeground = 1u << 8,
        kB_BlinkBackground = 1u << 9,
        kB_Clickable = 1u << 11,
    };
    enum MediaState { kPlaying = 0, kImage = 1, kNothing = 2 };

    wxDisplayNO();
    ~wxDisplayNO() override;
    wxDisplayNO(const wxDisplayNO&) = delete;
    wxDisplayNO& operator=(const wxDisplayNO&) = delete;

    // The native window, a child of `parent`, at the rectangle.
    bool Create(PictureBase_2D* ownerPicture, const wxRect& rect, wxWindow* parent);
    bool IsCreated() const { return GetHandle() != nullptr; }
    void Attach(void* context, SimObjBase* owner, NODrawingData* element);
    void ApplyAttributes();
    // Brings the shown content up to date; true when anything changed.
    bool Update(bool force);
    using wxWindow::Update;
    // Draws the element into `bitmap` (given the rectangle's size) through `dc`.
    void DrawContent(wxMemoryDC& dc, wxBitmap& bitmap, const wxRect& rect);
    // What the paint handler draws, onto any target.
    void PaintTo(wxDC& target);
    bool Destroy() override;
    // Forgets the element, its owner and its value (they go before the window).
    void Detach();

    NODrawingData* GetElement() const { return element_; }
    NODrawingData* GetAttributeSource() const { return source_; }
    SimObjBase* GetOwnerObject() const { return ownerObject_; }
    PictureBase_2D* GetOwnerPicture() const { return ownerPicture_; }
    void* GetContext() const { return context_; }
    bool IsStatic() const { return static_; }
    bool IsClickable() const { return clickable_; }
    int GetMediaState() const { return mediaState_; }
    const wxString& GetText() const { return text_; }
    double GetShownNumber() const { return shownNumber_; }
    const wxColour& GetForeground() const { return foreground_; }
    const wxColour& GetBackground() const { return background_; }
    const MaterialId& GetImage() const { return image_; }
    bool IsButtonDown() const { return buttonDown_; }
    void SetButtonDown(bool down) { buttonDown_ = down; }
    // The trend legend in window coordinates, and the height of one row.
    wxRect GetLegendRect() const;
    int GetRowHeight() const { return rowHeight_; }

    // --- What the user does with the element (element_interaction.cpp).
    // Lays the edit box over the element with the value to edit, all of it
    // selected; with `refresh` only an open box that the user has not typed
    // into yet takes the value again.
    void BeginEdit(bool refresh = false);
    // Applies what the edit box holds and closes it; nothing once it is closed.
    void CommitEdit();
    wxEditWindow* GetEditBox() const { return editBox_; }
    // The element menu for a right click at `at` (window coordinates), its
    // items enabled by the element's kind, its trend chain and the legend row
    // under the mouse; the clicked row becomes the selected row.
    std::unique_ptr<wxMenu> MakePopupMenu(const wxPoint& at);
    int GetSelectedRow() const { return selectedRow_; }
    bool IsDragging() const { return dragging_; }
    bool IsPressed() const { return pressed_; }
    bool IsHovering() const { return hover_; }
    bool IsResizeHover() const { return resizeHover_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnNothing(wxCommandEvent&) {}
    void OnCopyToDefault(wxCommandEvent& event);
    void OnResizeToDefault(wxCommandEvent& event);
    void OnRemoveTrend(wxCommandEvent& event);
    void OnMoveToBottom(wxCommandEvent& event);
    void OnMoveToTop(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    // The mouse as the editor and the run time see it.
    void EditorMotion(const wxMouseEvent& event);
    void RunTimeMotion(const wxMouseEvent& event);
    void PressAt(const wxPoint& at, bool editor);
    void FinishClick();
    void EndHover();
    void Capture();
    void ReleaseCapture();
    // Runs the element's handler of that kind; false when the window lost its
    // element meanwhile (the handler rebuilt the picture) or there was none.
    bool RunElementHandler(int32_t kind, bool& ran);
    // The original of the element in the menu's selected row.
    NODrawingData* SelectedSource() const;
    bool CanMoveOrResize() const;
    void RefreshIfCreated();
    // Takes the value's number, text or image; true when it differs from the shown one.
    bool TakeValue(int kind);
    uint64_t TrendSignature(int kind) const;
    void ReplaceVideo(const std::string& name);
    void LayoutLegend(wxDC& dc, int width);
    void SelectElementFont(wxDC& dc);
    void SelectDefaultFont(wxDC& dc);
    void DrawText(wxDC& dc, const wxRect& rect);
    void DrawWrappedText(wxDC& dc, const wxRect& rect);
    void DrawBar(wxDC& dc, const wxRect& rect, int kind);
    void DrawTrends(wxDC& dc, const wxRect& rect, int kind);
    void DrawTrendLine(wxDC& dc, const wxRect& rect, NODrawingData* chainElement, int kind);
    void DrawLegend(wxDC& dc, const wxRect& rect);
    void DrawImage(wxDC& dc, const wxRect& rect, int kind);
    void DrawShapes(wxDC& dc, const wxRect& rect);

    NODrawingData* element_ = nullptr;
    NODrawingData* source_ = nullptr;
    bool static_ = false;
    int32_t seenChangeCount_ = 0;
    std::unique_ptr<wxBitmap> paintBitmap_;
    bool dragging_ = false;
    int selectedRow_ = -1;
    bool resizeHover_ = false;
    bool hover_ = false;
    bool clickable_ = false;
    bool pressed_ = false;
    bool coloursOverridden_ = false;
    float rangeMinimum_ = 0.0f;
    float rangeSpan_ = 1.0f;
    bool buttonDown_ = false;
    int rowHeight_ = 5;
    int legendX_ = 0, legendY_ = 0, legendWidth_ = 0, legendHeight_ = 0;
    int legendLaidOutFor_ = -1; // the width the legend was laid out for; -1 after new attributes
    wxEditWindow* editBox_ = nullptr; // a child window: its parent owns it
    int mediaState_ = kNothing;
    uint64_t trendSignature_ = 0;
    PictureBase_2D* ownerPicture_ = nullptr;
    MaterialId image_;
    wxColour foreground_, background_, blink_;
    wxFont font_;
    wxFont scaledFont_;        // font_ as the screen wants it, made on first use
    wxPoint pressPosition_;
    std::unique_ptr<ElementVideoPlayer> videoPlayer_;
    wxBitmap sourceBitmap_;    // the image last scaled, and its scaled copy
    wxBitmap scaledBitmap_;
    int32_t sourceImageId_ = 0;
    SimObjBase* ownerObject_ = nullptr;
    NumObj* value_ = nullptr;
    double shownNumber_ = 0.0;
    wxString text_;
    void* context_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The lines of a multi-line element's text for a rectangle `width` wide:
// "\r\n", "\n\r", "\r" and "\n" each end a line (an empty line keeps its
// place), runs of blanks part words, and a word is never broken: one as wide
// as the rectangle stands on a line of its own.
std::vector<wxString> WrapTextLines(const wxString& text, int width,
                                    const std::function<int(const wxString&)>& widthOf);

// The attributes new 2D elements start from: "Copy to default" overwrites
// them and "Resize to default" takes their size.
NODrawingData& DefaultElementAttributes();

// Elements get their windows from here once the program starts.
void InstallDisplayElementWindows();
// The display window of an element, or null when it has none.
wxDisplayNO* DisplayWindowOf(const NODrawingData* element);

} // namespace tarvik
