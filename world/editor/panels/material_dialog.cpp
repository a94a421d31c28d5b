/*
 * Fills a modal list with the library's materials and hands back the id of the chosen one. A row's
 * position is the only link between the list and the id vector, so the constructor grows both
 * together and the lookup goes back through that position.
 */
#include "world/editor/panels/material_dialog.h"

#include "engine/scene/material_library.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

namespace tarvik {

wxMaterialContainerDialog::wxMaterialContainerDialog(wxWindow* parent, const MaterialId& current)
    : wxDialog(parent, wxID_ANY, "Material library", wxDefaultPosition, wxSize(320, 360),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    list = new wxListBox(this, wxID_ANY);
    for (const auto& [id, material] : TheMaterialContainer) {
        // An entry without a material gets neither row nor id: with the second of three null, rows
        // 0 and 1 stand for the first and third.
        if (!material)
            continue;
        list->Append(material->name.empty() ? wxString("NoName") : wxString(material->name));
        ids.push_back(id.GetId());
        if (id.GetId() == current.GetId())
            list->SetSelection(static_cast<int>(ids.size()) - 1);
    }
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok->Enable(list->GetSelection() != wxNOT_FOUND);
    list->Bind(wxEVT_LISTBOX, [ok](wxCommandEvent&) { ok->Enable(true); });
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(cancel, 0, wxALL, 4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(sizer);
    SetAffirmativeId(wxID_OK);
}

// The row stays selected after Cancel too, so the caller must check for OK first. No selection
// gives a default MaterialId.
MaterialId wxMaterialContainerDialog::GetChosenMaterial() const
{
    const int chosen = list->GetSelection();
    if (chosen == wxNOT_FOUND || static_cast<size_t>(chosen) >= ids.size())
        return MaterialId();
    return MaterialId::FromId(ids[static_cast<size_t>(chosen)]);
}

} // namespace tarvik
