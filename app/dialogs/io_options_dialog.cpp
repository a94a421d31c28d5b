/*
 * Replaces the form's list with a check-list box, fills it with one row per server type from the
 * factory and checks the types the executive already has. On OK the checked rows are turned back
 * into type codes, which the caller then reads. Without the list or the factory there are no rows,
 * and the selection stays empty.
 */
#include "app/dialogs/io_options_dialog.h"

#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/xrc/xmlres.h>

#include "simulation/runtime/executive.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxIOOptionsDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_IOOPTIONS_OK_BUTTON"), wxIOOptionsDlg::OnOk)
    EVT_CLOSE(wxIOOptionsDlg::OnClose)
wxEND_EVENT_TABLE()

wxIOOptionsDlg::wxIOOptionsDlg(wxWindow* parent, Ptr<DCSIServerFactory> factory) : factory_(std::move(factory))
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_IO_OPTIONS_MAIN");
    // The form holds a plain list; a check-list box takes its place, size and identifier.
    wxListBox* list = XRCCTRL(*this, "ID_IOOPTIONS_IO_LIST", wxListBox);
    if (!list)
        return;
    checkList_ = new wxCheckListBox(list->GetParent(), list->GetId(), list->GetPosition(), list->GetSize());
    checkList_->SetName(list->GetName());
    // The sizer must take the new control before the old one is destroyed, as must everything else
    // copied from the old list.
    if (wxSizer* sizer = list->GetContainingSizer())
        sizer->Replace(list, checkList_);
    checkList_->MoveAfterInTabOrder(list);
    list->Destroy();
    if (!factory_)
        return;
    SimulationExecutive& executive = GetSimulationExecutive();
    for (int type : factory_->GetServerTypes()) {
        const char* family = factory_->GetFamilyName(type);
        const int row = checkList_->Append(wxString::From8BitData(family ? family : ""));
        // One code is pushed per appended row, so the row number indexes both; OnOk relies on
        // this, and sorting the list would break it.
        rowTypes_.push_back(type);
        if (executive.FindIOSystem(type))
            checkList_->Check(row);
    }
}

void wxIOOptionsDlg::OnOk(wxCommandEvent&)
{
    selectedTypes_.clear();
    for (unsigned row = 0; checkList_ && row < checkList_->GetCount(); ++row)
        if (checkList_->IsChecked(row))
            selectedTypes_.push_back(rowTypes_[row]);
    EndModal(wxID_OK);
}

void wxIOOptionsDlg::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
