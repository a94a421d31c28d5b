#pragma once
// The panes of a floating display window and the window itself. A pane owns a
// 2D picture and only paints it, follows the mouse to become the current
// picture and passes notifications, clicks and hot keys on; a border pane is
// a fixed picture that keeps showing the item of its border.
#include <cstdint>
#include <memory>

#include <wx/dialog.h>
#include <wx/window.h>

#include "app/central_command.h"
#include "app/floating_panes.h"

namespace tarvik {

class CTarvikDoc;
class PictureBase_2D;

class wxPictureWindow : public wxWindow, public FloatingPane, public PictureHolder {
public:
    // The native window is made by Create; the picture exists from here on.
    wxPictureWindow(CTarvikDoc* document, PictureBase_2D* parentPicture);
    ~wxPictureWindow() override;

    bool Create(wxWindow* parent, const wxPoint& position, const wxSize& size);
    bool Destroy() override;
    bool ProcessEvent(wxEvent& event) override;

    wxWindow* GetWindow() override { return this; }
    PictureBase* GetPicture() override;
    void Notify(const NotificationCode* code) override;
    PictureBase_2D& Picture() { return *picture_; }

    void SetItem(int32_t itemId);
    void ShowObject(int32_t itemId, int32_t zone);
    void UpdatePicture(int32_t zone);
    void ActivateElement(int32_t ownerId, int32_t elementId);
    bool RunDoubleClickProcedure(int32_t ownerId, int32_t elementId);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    std::unique_ptr<PictureBase_2D> picture_;

    wxDECLARE_EVENT_TABLE();
};

class wxFloatingWindow : public wxDialog {
public:
    explicit wxFloatingWindow(bool destroyOnClose);
    ~wxFloatingWindow() override;

    bool Create(wxWindow* parent, const wxPoint& position, const wxSize& size, const wxString& title);
    // The command hub keeps the panes record; the window lays the panes out.
    void SetPanes(FloatingViewPanes* panes);
    bool Destroy() override;

private:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    bool destroyOnClose_;
    FloatingViewPanes* panes_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
