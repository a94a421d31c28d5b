#include "app/dialogs/key_text_ctrl.h"

#include "app/dialogs/hot_key_select_dialog.h"

namespace tarvik {

// Registered by hand so that the class goes by the name the form gives it,
// without the namespace that the registration macro would put in front.
wxObject* wxKeyTextCtrl::wxCreateObject()
{
    return new wxKeyTextCtrl;
}
wxClassInfo wxKeyTextCtrl::ms_classInfo(wxT("wxKeyTextCtrl"), wxCLASSINFO(wxTextCtrl), nullptr,
                                        static_cast<int>(sizeof(wxKeyTextCtrl)), wxKeyTextCtrl::wxCreateObject);
wxClassInfo* wxKeyTextCtrl::GetClassInfo() const
{
    return &wxKeyTextCtrl::ms_classInfo;
}

wxBEGIN_EVENT_TABLE(wxKeyTextCtrl, wxTextCtrl)
    EVT_KEY_DOWN(wxKeyTextCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

void wxKeyTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    // Not skipped: the control itself never sees a typed key.
    if (owner_)
        owner_->HandleKey(event.GetKeyCode());
}

} // namespace tarvik
