#pragma once
// The material library dialog: a modal list of the library's materials
// that ends with OK once one is chosen; the caller then reads the choice.
#include "language/values/scene_links.h"

#include <wx/dialog.h>

#include <vector>

class wxListBox;

namespace tarvik {

class wxMaterialContainerDialog : public wxDialog {
public:
    // `current` is selected at the start when the library holds it.
    wxMaterialContainerDialog(wxWindow* parent, const MaterialId& current);

    MaterialId GetChosenMaterial() const;
    wxListBox* GetList() const { return list; }

private:
    wxListBox* list = nullptr;
    std::vector<int32_t> ids; // the list's entries, in order
};

} // namespace tarvik
