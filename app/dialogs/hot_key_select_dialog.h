#pragma once
// The hot-key selection: one key and its Ctrl, Alt and Shift modifiers for a
// hot-key record. Keys that cannot be hot keys and combinations that another
// hot key of the list already uses are refused.
#include <wx/dialog.h>

#include "simulation/runtime/hot_key.h"

class wxButton;
class wxCheckBox;
class wxStaticText;

namespace tarvik {

class wxKeyTextCtrl;

class HotKeySelectDialog : public wxDialog {
public:
    // `list` (may be null) holds the hot keys that the chosen one must not repeat.
    HotKeySelectDialog(wxWindow* parent, const HotKey& key, const HotKeyList* list);

    // The edited record; its caller keeps it when the dialog ended with OK.
    const HotKey& GetHotKey() const { return key_; }
    // A key pressed in the key field, as a wxWidgets key code.
    void HandleKey(int wxKeyCode);

private:
    void RefreshKeyText();
    void SetModifier(uint16_t bit, bool on);
    void OnOk(wxCommandEvent& event);
    void OnCtrl(wxCommandEvent& event);
    void OnAlt(wxCommandEvent& event);
    void OnShift(wxCommandEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);

    wxStaticText* message_ = nullptr;
    wxKeyTextCtrl* keyText_ = nullptr;
    wxCheckBox* ctrlCheck_ = nullptr;
    wxCheckBox* altCheck_ = nullptr;
    wxCheckBox* shiftCheck_ = nullptr;
    wxButton* okButton_ = nullptr;
    const HotKeyList* list_;
    HotKey key_;

    wxDECLARE_EVENT_TABLE();
};

// The virtual-key code of a key that may be a hot key, or 0: digits, letters,
// End, Home, the arrows, the keypad's digits and its add, separator, subtract
// and decimal keys (in both their forms), and F1 to F24.
int HotKeyCodeFor(int wxKeyCode);

} // namespace tarvik
