// The shell reaches the picture views through its view link.
#include <memory>

#include "app/floating_panes.h"
#include "app/subsystem_links.h"
#include "app/dialogs/grid_options_dialog.h"
#include "app/views/display_builtins_link.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "app/views/window3d_builtins_link.h"
#include "platform/mail.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {

// Turns the shell's requests into the concrete picture windows. It holds no state: the document
// comes from the command hub and the panes go into the caller's record.
class PictureViewLink : public ViewLink {
public:
    wxWindow* CreatePictureView(wxWindow* parent, CTarvikDoc* document, const wxSize& size) override
    {
        return new wxPictureView(document, parent, size);
    }

    wxWindow* CreatePictureViewContainer(wxWindow* parent, const wxSize& size) override
    {
        return new wxPictureViewContainer(parent, size);
    }

    // Builds the dialog and its panes in two stages. The pane objects come first, because a border
    // pane needs the centre's picture as its parent; their native windows come after the dialog,
    // which is their wx parent. Returns null, with the record emptied, if the dialog cannot be
    // created.
    wxWindow* CreateFloatingWindow(const wxPoint& position, const wxSize& size, FloatingViewPanes& panes) override
    {
        CTarvikDoc* document = g_CentralCommand.document;
        auto* window = new wxFloatingWindow(true);
        auto* centre = new wxPictureWindow(document, nullptr);
        panes.panes[FloatingViewPanes::Centre] = centre;
        for (int pane = FloatingViewPanes::North; pane <= FloatingViewPanes::West; ++pane)
            panes.panes[pane] = new wxPictureWindow(document, &centre->Picture());
        if (!window->Create(nullptr, position, size, wxEmptyString)) {
            // The panes have no wx parent yet, so deleting the dialog would not delete them. Each
            // entry is set to null so that the caller's record holds no dead pointer.
            for (FloatingPane*& pane : panes.panes) {
                delete static_cast<wxPictureWindow*>(pane);
                pane = nullptr;
            }
            delete window;
            return nullptr;
        }
        // Adds the minimise and maximise boxes, which the dialog's own Create does not ask for.
        window->SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                                   wxRESIZE_BORDER);
        const int32_t* borderItems = GetSimulationExecutive().system.borderPaneItemIds;
        for (int pane = FloatingViewPanes::Centre; pane <= FloatingViewPanes::West; ++pane) {
            auto* picture = static_cast<wxPictureWindow*>(panes.panes[pane]);
            // The zero size is only a start; SetPanes below gives the panes their places.
            picture->Create(window, wxPoint(0, 0), wxSize(0, 0));
            // The border items are counted from North: North takes entry 0 and the next pane entry
            // 1. The centre gets no item here.
            if (pane != FloatingViewPanes::Centre)
                picture->SetItem(borderItems[pane - FloatingViewPanes::North]);
        }
        // Comes last because it lays the panes out at once. The dialog keeps the address of the
        // record, which must stay valid until the dialog's Destroy.
        window->SetPanes(&panes);
        return window;
    }

    void ShowItem(PictureBase* picture, void* item) override
    {
        // The pointer must have been made from a SimObjBase pointer, since the cast relies on it.
        // A null item becomes id 0, and a picture that is not 2D is left as it is.
        if (auto* picture2D = dynamic_cast<PictureBase_2D*>(picture))
            picture2D->SetDisplayItem(item ? static_cast<SimObjBase*>(item)->id : 0);
    }
};

} // namespace

void InstallPictureViews()
{
    InstallViewLink(std::make_unique<PictureViewLink>());
    InstallDisplayBuiltInsLink();
    InstallWindow3DBuiltInsLink();
    // "Properties" of the picture view edits the shown area's background and grid.
    wxPictureView::SetPropertiesDialog(
        [](wxWindow* parent, ProcessArea* area) { return EditBackgroundOptions(area, parent); });
    // An element's mail: its one recipient and subject, no sender, body or attachment.
    PictureBase_2D::SetMailSender([](const std::string& recipient, const std::string& subject) {
        MailMessage message;
        message.recipients.push_back(recipient);
        message.subject = subject;
        // With -t, sendmail takes the recipients from the message's headers, so the command names
        // none.
        SendMail(message, "/usr/sbin/sendmail -t");
    });
}

} // namespace tarvik
