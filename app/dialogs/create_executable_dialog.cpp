/*
 * Keeps the two answers of the form, fileName and runFlag, in public members that can still be
 * read after the modal loop ends. The constructor loads the form and finds its controls. The radio
 * handlers write runFlag and then set both radios from it, so the flag and not the controls holds
 * the choice. Cancel leaves changed values in the members, so only a wxID_OK result says that they
 * were accepted.
 */
#include "app/dialogs/create_executable_dialog.h"

#include <unistd.h>

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/dialogs/dialog_text.h"
#include "core/base/user_notice.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxCreateExecutableDlg, wxDialog)
    EVT_CLOSE(wxCreateExecutableDlg::OnClose)
    EVT_BUTTON(wxID_CANCEL, wxCreateExecutableDlg::OnCancel)
    EVT_BUTTON(XRCID("ID_CREATEEXECUTABLE_OK_BUTTON"), wxCreateExecutableDlg::OnOk)
    EVT_RADIOBUTTON(XRCID("ID_CREATEEXECUTABLE_LOAD_ONLY_CHECK"), wxCreateExecutableDlg::OnLoadOnly)
    EVT_RADIOBUTTON(XRCID("ID_CREATEEXECUTABLE_LOAD_AND_RUN_CHECK"), wxCreateExecutableDlg::OnLoadAndRun)
    EVT_BUTTON(XRCID("ID_CREATEEXECUTABLE_CHANGE_FILE_BUTTON"), wxCreateExecutableDlg::OnChangeFile)
    EVT_BUTTON(XRCID("ID_CREATEEXECUTABLE_AUTO_START_BUTTON"), wxCreateExecutableDlg::OnAutoStart)
wxEND_EVENT_TABLE()

wxCreateExecutableDlg::wxCreateExecutableDlg(wxWindow* parent, const std::string& name, bool run)
    : fileName(name), runFlag(run ? 1 : 0)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_CREATE_EXECUTABLE_MAIN");
    fileNameLabel = XRCCTRL(*this, "ID_CREATEEXECUTABLE_FILENAME_STATIC", wxStaticText);
    loadAndRunRadio = XRCCTRL(*this, "ID_CREATEEXECUTABLE_LOAD_AND_RUN_CHECK", wxRadioButton);
    loadOnlyRadio = XRCCTRL(*this, "ID_CREATEEXECUTABLE_LOAD_ONLY_CHECK", wxRadioButton);
    // fileNameLabel doubles as the mark of a complete form. When any of the three controls is
    // absent it goes back to null, and UpdateControls and OnChangeFile test only this pointer.
    if (!fileNameLabel || !loadAndRunRadio || !loadOnlyRadio) {
        fileNameLabel = nullptr;
        return;
    }
    fileNameLabel->SetLabel(From8Bit(fileName));
    UpdateControls();
}

void wxCreateExecutableDlg::UpdateControls()
{
    if (!fileNameLabel)
        return;
    loadAndRunRadio->SetValue(runFlag != 0);
    loadOnlyRadio->SetValue(runFlag == 0);
}

void wxCreateExecutableDlg::OnLoadOnly(wxCommandEvent&)
{
    runFlag = 0;
    UpdateControls();
}

void wxCreateExecutableDlg::OnLoadAndRun(wxCommandEvent&)
{
    runFlag = 1;
    UpdateControls();
}

void wxCreateExecutableDlg::OnChangeFile(wxCommandEvent&)
{
    // Executables carry no extension here.
    const std::string chosen = g_CentralCommand.ChooseFile(this, "Executable (*)|*", "", true);
    if (chosen.empty() || !fileNameLabel)
        return;
    fileName = chosen;
    fileNameLabel->SetLabel(From8Bit(fileName));
}

void wxCreateExecutableDlg::OnOk(wxCommandEvent&)
{
    // Only a file that exists and cannot be written is refused, and the dialog then stays open. A
    // name that does not exist yet passes, because the first access call fails.
    if (access(fileName.c_str(), F_OK) == 0 && access(fileName.c_str(), W_OK) != 0) {
        GetUserNotice().Show("Either unable to create or write to file '" + fileName + "'.", "Message");
        return;
    }
    EndModal(wxID_OK);
}

void wxCreateExecutableDlg::OnAutoStart(wxCommandEvent&) {}

void wxCreateExecutableDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxCreateExecutableDlg::OnClose(wxCloseEvent& event)
{
    // A close that may be refused is vetoed, so the window's close box does not end the dialog; a
    // forced one counts as Cancel.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
