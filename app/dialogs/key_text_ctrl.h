#pragma once
// The key field of the hot-key selection: a read-only text control that hands
// every key pressed in it to its owner dialog and never takes the key itself.
// Registered with wx RTTI so that the form creates it as its key text's subclass.
#include <wx/textctrl.h>

namespace tarvik {

class HotKeySelectDialog;

class wxKeyTextCtrl : public wxTextCtrl {
public:
    wxKeyTextCtrl() = default;
    ~wxKeyTextCtrl() override = default;

    void SetOwner(HotKeySelectDialog* owner) { owner_ = owner; }

private:
    void OnKeyDown(wxKeyEvent& event);

    HotKeySelectDialog* owner_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxKeyTextCtrl);
    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
