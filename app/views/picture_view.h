#pragma once
// The main 2D display of the main frame: a view that owns the main picture,
// paints it, lets the author move and resize item images and display elements
// with the mouse, offers the value menu, and passes every notification to its
// picture and to the pictures of the floating windows.
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/window.h>

#include "app/central_command.h"
#include "app/tarvik_view.h"

namespace tarvik {

class CTarvikDoc;
class PictureBase_2D;
class ProcessArea;

// The plain window that holds the picture view in the main frame's splitter;
// its only child always fills it.
class wxPictureViewContainer : public wxWindow {
public:
    wxPictureViewContainer(wxWindow* parent, const wxSize& size);

private:
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    wxDECLARE_EVENT_TABLE();
};

class wxPictureView : public wxWindow, public wxTarvikView, public PictureHolder {
public:
    enum DragMode { kDragNone = 0, kDragObject = 1, kDragElement = 2, kDragResize = 3 };

    wxPictureView(CTarvikDoc* document, wxWindow* parent, const wxSize& size);
    ~wxPictureView() override;

    bool Destroy() override;
    bool ProcessEvent(wxEvent& event) override;
    void OnNotify(const NotificationCode* code) override;
    PictureBase* GetPicture() override;
    PictureBase_2D& Picture() { return *picture_; }

    // --- What the element and image windows and the zone built-ins call.
    void SelectObject(int32_t objectId);
    void StartMoveObject(const wxPoint& point, int32_t objectId);
    void StartMoveElement(const wxPoint& point, int32_t ownerId, int32_t elementId);
    void StartResizeElement(int32_t ownerId, int32_t elementId);
    void ActivateElement(int32_t ownerId, int32_t elementId);
    bool RunDoubleClickProcedure(int32_t ownerId, int32_t elementId);
    void RemoveElement(int32_t ownerId, int32_t elementId);
    void ShowObject(int32_t itemId, int32_t zone);
    void UpdatePicture(int32_t zone);

    int GetDragMode() const { return dragMode_; }
    wxRect GetDragRect() const { return dragRect_; }

    // The background options dialog behind "Properties" belongs to the
    // dialogs; it installs itself here and answers true when it ended with OK.
    using PropertiesDialog = std::function<bool(wxWindow* parent, ProcessArea* area)>;
    static void SetPropertiesDialog(PropertiesDialog dialog);

    static constexpr int kIdAddValue = 6042;
    static constexpr int kIdAddTag = 6043;
    static constexpr int kIdFetch = 6046;
    static constexpr int kIdProperties = 6047;

private:
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnRightDown(wxMouseEvent& event);
    void OnProperties(wxCommandEvent& event);
    void OnNothing(wxCommandEvent&) {}
    void OnFetch(wxCommandEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);

    void Unregister();
    void FollowSelectionIn3D();
    void StartElementDrag(DragMode mode, const wxPoint* point, int32_t ownerId, int32_t elementId);
    void Capture();
    void EndDrag();
    wxRect Snapped(wxRect rect) const;

    std::unique_ptr<PictureBase_2D> picture_;
    int dragMode_ = kDragNone;
    wxRect dragRect_;
    wxRect grabRect_;
    // The dragged item and element by id: a rebuild during the drag must not
    // leave them dangling.
    int32_t dragObjectId_ = 0;
    int32_t dragOwnerId_ = 0;
    int32_t dragElementId_ = 0;
    wxPoint menuPoint_;
    bool unregistered_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
