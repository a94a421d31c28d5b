#pragma once
// The text box that a display element window lays over itself while the user
// types a new value. Enter (single-line boxes only), Escape and leaving the box
// all hand the text to the element window; Escape applies it too.
#include <wx/textctrl.h>

namespace tarvik {

class wxEditWindow : public wxTextCtrl {
public:
    // Not yet a window: the element window creates it.
    explicit wxEditWindow(bool multiLine);
    ~wxEditWindow() override;

    bool IsMultiLine() const { return multiLine_; }
    // True for the keys that finish a box of this kind.
    bool IsFinishingKey(int keyCode) const;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Finish();

    bool multiLine_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
