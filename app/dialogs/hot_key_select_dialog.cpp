/*
 * Builds up a HotKey from key presses and three check boxes. HandleKey maps a key through
 * HotKeyCodeFor and compares it with the list, while the check boxes change the modifier bits
 * through SetModifier. Both ways end in RefreshKeyText, which shows the record as text, puts the
 * focus back into the key field and enables OK only once a key is set.
 */
#include "app/dialogs/hot_key_select_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/key_text_ctrl.h"
#include "app/virtual_keys.h"

namespace tarvik {

namespace {

// The keys that may be hot keys, by the wxWidgets codes they arrive with.
// GTK delivers the keypad keys as WXK_NUMPAD_*; the plain forms are kept too.
// The keypad's multiply and divide are not among them in either form.
constexpr int kHotKeys[] = {
    WXK_END, WXK_HOME, WXK_LEFT, WXK_UP, WXK_RIGHT, WXK_DOWN,
    WXK_NUMPAD0, WXK_NUMPAD1, WXK_NUMPAD2, WXK_NUMPAD3, WXK_NUMPAD4,
    WXK_NUMPAD5, WXK_NUMPAD6, WXK_NUMPAD7, WXK_NUMPAD8, WXK_NUMPAD9,
    WXK_ADD, WXK_SEPARATOR, WXK_SUBTRACT, WXK_DECIMAL,
    WXK_NUMPAD_ADD, WXK_NUMPAD_SEPARATOR, WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_DECIMAL,
};

bool IsLoneModifier(int wxKeyCode)
{
    // GTK reports Alt as WXK_ALT where Windows reports WXK_MENU.
    return wxKeyCode == WXK_SHIFT || wxKeyCode == WXK_CONTROL || wxKeyCode == WXK_MENU || wxKeyCode == WXK_ALT;
}

} // namespace

// The filter comes before the translation, so a key outside the permitted set gives 0 whatever
// VirtualKeyFromWxKey makes of it. Letters count in upper case only, the form wxWidgets uses in
// key-down events; 'a' gives 0.
int HotKeyCodeFor(int wxKeyCode)
{
    const bool plain = (wxKeyCode >= '0' && wxKeyCode <= '9') || (wxKeyCode >= 'A' && wxKeyCode <= 'Z') ||
                       (wxKeyCode >= WXK_F1 && wxKeyCode <= WXK_F24) ||
                       std::find(std::begin(kHotKeys), std::end(kHotKeys), wxKeyCode) != std::end(kHotKeys);
    return plain ? VirtualKeyFromWxKey(wxKeyCode) : 0;
}

wxBEGIN_EVENT_TABLE(HotKeySelectDialog, wxDialog)
    EVT_CLOSE(HotKeySelectDialog::OnClose)
    EVT_BUTTON(XRCID("ID_HOTKEYSELECT_OK_BUTTON"), HotKeySelectDialog::OnOk)
    EVT_CHECKBOX(XRCID("ID_HOTKEYSELECT_CTRL_CHECK"), HotKeySelectDialog::OnCtrl)
    EVT_CHECKBOX(XRCID("ID_HOTKEYSELECT_ALT_CHECK"), HotKeySelectDialog::OnAlt)
    EVT_CHECKBOX(XRCID("ID_HOTKEYSELECT_SHIFT_CHECK"), HotKeySelectDialog::OnShift)
    EVT_MOTION(HotKeySelectDialog::OnMotion)
wxEND_EVENT_TABLE()

HotKeySelectDialog::HotKeySelectDialog(wxWindow* parent, const HotKey& key, const HotKeyList* list)
    : list_(list), key_(key)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_HOT_KEY_SELECT_DIALOG");
    message_ = XRCCTRL(*this, "ID_HOTKEYSELECT_MESSAGE_TEXT", wxStaticText);
    keyText_ = XRCCTRL(*this, "ID_HOTKEYSELECT_KEY_TEXT", wxKeyTextCtrl);
    ctrlCheck_ = XRCCTRL(*this, "ID_HOTKEYSELECT_CTRL_CHECK", wxCheckBox);
    altCheck_ = XRCCTRL(*this, "ID_HOTKEYSELECT_ALT_CHECK", wxCheckBox);
    shiftCheck_ = XRCCTRL(*this, "ID_HOTKEYSELECT_SHIFT_CHECK", wxCheckBox);
    okButton_ = XRCCTRL(*this, "ID_HOTKEYSELECT_OK_BUTTON", wxButton);
    if (!message_ || !keyText_ || !ctrlCheck_ || !altCheck_ || !shiftCheck_ || !okButton_)
        return;
    keyText_->SetOwner(this);
    ctrlCheck_->SetValue(key_.HasCtrl());
    altCheck_->SetValue(key_.HasAlt());
    shiftCheck_->SetValue(key_.HasShift());
    RefreshKeyText();
}

void HotKeySelectDialog::HandleKey(int wxKeyCode)
{
    // Pressing Shift on the way to a combination arrives as a key of its own. It is passed over
    // without a message, since the modifiers come from the check boxes.
    if (IsLoneModifier(wxKeyCode))
        return;
    if (const int code = HotKeyCodeFor(wxKeyCode)) {
        // Code and modifiers must both match for a clash. With Ctrl+F5 in the list, F5 is refused
        // while only Ctrl is checked, but accepted when Shift is checked as well.
        const bool taken = list_ && std::any_of(list_->keys.begin(), list_->keys.end(), [&](const HotKey& other) {
                               return other.keyCode == code && other.modifiers == key_.modifiers;
                           });
        if (taken) {
            message_->SetLabel("That selection is in use.");
        } else {
            key_.keyCode = code;
            message_->SetLabel("");
        }
    } else {
        message_->SetLabel("That selection is in not available.");
    }
    // Also runs after a refusal: key_ is then unchanged, and the field shows the key still held.
    RefreshKeyText();
}

void HotKeySelectDialog::RefreshKeyText()
{
    if (!keyText_)
        return;
    keyText_->ChangeValue(wxString::From8BitData(FormatHotKey(key_).c_str()));
    keyText_->SetFocus();
    okButton_->Enable(key_.keyCode > 0);
}

// The bits are 1 for Ctrl, 2 for Alt and 4 for Shift. Checking Alt turns 1 into 3, and clearing
// Ctrl then leaves 2.
void HotKeySelectDialog::SetModifier(uint16_t bit, bool on)
{
    key_.modifiers = on ? (key_.modifiers | bit) : (key_.modifiers & ~bit);
    RefreshKeyText();
}

void HotKeySelectDialog::OnOk(wxCommandEvent&)
{
    if (key_.keyCode != 0)
        EndModal(wxID_OK);
}

void HotKeySelectDialog::OnCtrl(wxCommandEvent& event)
{
    SetModifier(1, event.IsChecked());
}

void HotKeySelectDialog::OnAlt(wxCommandEvent& event)
{
    SetModifier(2, event.IsChecked());
}

void HotKeySelectDialog::OnShift(wxCommandEvent& event)
{
    SetModifier(4, event.IsChecked());
}

void HotKeySelectDialog::OnMotion(wxMouseEvent& event)
{
    // Moving the mouse over the dialog returns the focus to the key field, so the next key press
    // lands there and not on a check box.
    if (keyText_)
        keyText_->SetFocus();
    event.Skip();
}

void HotKeySelectDialog::OnClose(wxCloseEvent& event)
{
    // Only a close that cannot be refused ends the dialog here, and it counts as Cancel.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
