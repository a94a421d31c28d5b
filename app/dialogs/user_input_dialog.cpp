/*
 * Asks for one line of text and returns it both as text and, where it can be read so, as a number.
 * Both constructors go through LoadForm and then set the starting entry, and OnOk checks the entry
 * and fills resultText and resultNumber just before ending the dialog. A null enteredText means
 * the form is incomplete, and the code that uses the controls tests it first.
 */
#include "app/dialogs/user_input_dialog.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/dialog_text.h"
#include "core/base/number_text.h"
#include "core/base/user_notice.h"

namespace tarvik {

namespace {

// Comparing with six fixed characters keeps the result independent of the locale and valid for
// bytes above 0x7F, which are negative where char is signed.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// For "  a b " first stops at 2 and last at 5, giving "a b": inner blanks stay. In a text of
// blanks alone first meets last and the result is empty.
std::string Trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Texts this long are not read as numbers.
constexpr std::size_t kLongestNumberText = 39;

} // namespace

wxBEGIN_EVENT_TABLE(wxGenericUserInputDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_USER_INPUT_OK_BUTTON"), wxGenericUserInputDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxGenericUserInputDlg::OnCancel)
    EVT_TEXT(XRCID("ID_USER_INPUT_ENTERED_TEXT"), wxGenericUserInputDlg::OnTextChanged)
    EVT_CLOSE(wxGenericUserInputDlg::OnClose)
wxEND_EVENT_TABLE()

wxGenericUserInputDlg::wxGenericUserInputDlg(wxWindow* parent, const std::string& lowerText,
                                             const std::string& initialText, int32_t maxLength,
                                             const std::string& upperText)
{
    LoadForm(parent, lowerText, upperText);
    if (!enteredText)
        return;
    // ChangeValue sends no text event, so OnTextChanged does not run and the button has to be set
    // by hand below.
    enteredText->ChangeValue(From8Bit(initialText));
    if (maxLength > 0)
        enteredText->SetMaxLength(static_cast<unsigned long>(maxLength));
    okButton->Enable(!initialText.empty());
    SelectEntry();
}

wxGenericUserInputDlg::wxGenericUserInputDlg(wxWindow* parent, const std::string& lowerText, float initialValue,
                                             const std::string& upperText)
{
    LoadForm(parent, lowerText, upperText);
    if (!enteredText)
        return;
    enteredText->ChangeValue(FixedText(initialValue));
    okButton->Enable(true);
    SelectEntry();
}

void wxGenericUserInputDlg::LoadForm(wxWindow* parent, const std::string& lowerText, const std::string& upperText)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_USER_INPUT_GENERAL_PURPOSE_DIALOG");
    upperPrompt = XRCCTRL(*this, "ID_USER_INPUT_UPPER_PROMPT_STATIC", wxStaticText);
    lowerPrompt = XRCCTRL(*this, "ID_USER_INPUT_LOWER_PROMPT_STATIC", wxStaticText);
    enteredText = XRCCTRL(*this, "ID_USER_INPUT_ENTERED_TEXT", wxTextCtrl);
    okButton = XRCCTRL(*this, "ID_USER_INPUT_OK_BUTTON", wxButton);
    // One missing control disables the whole form, so a non-null enteredText also vouches for
    // okButton and both prompts.
    if (!upperPrompt || !lowerPrompt || !enteredText || !okButton) {
        enteredText = nullptr; // a form without its controls asks nothing
        return;
    }
    lowerPrompt->SetLabel(From8Bit(lowerText));
    upperPrompt->SetLabel(From8Bit(upperText));
}

void wxGenericUserInputDlg::SelectEntry()
{
    enteredText->SelectAll();
    enteredText->SetFocus();
}

void wxGenericUserInputDlg::OnTextChanged(wxCommandEvent&)
{
    // This test does not trim, so blanks alone enable the button; OnOk then turns them down with a
    // message and keeps the dialog open.
    if (enteredText)
        okButton->Enable(!enteredText->GetValue().empty());
}

void wxGenericUserInputDlg::OnOk(wxCommandEvent&)
{
    if (!enteredText)
        return;
    const std::string text = Trimmed(To8Bit(enteredText->GetValue()));
    if (text.empty()) {
        GetUserNotice().Show("You did not enter anything.  Try again.", "Message");
        return;
    }
    // A trimmed text of 39 characters is still read, one of 40 is not. If no number is read,
    // resultNumber keeps its initial 0 and the text is accepted all the same.
    if (text.size() <= kLongestNumberText)
        if (std::optional<float> number = ReadTypedNumber(text))
            resultNumber = *number;
    // The results are stored only on this path, so after a cancel resultText is still empty.
    resultText = text;
    EndModal(wxID_OK);
}

void wxGenericUserInputDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxGenericUserInputDlg::OnClose(wxCloseEvent&)
{
    // The close box ends the question as Cancel does, without a veto.
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
