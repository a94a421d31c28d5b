#pragma once
// Pane 15 takes the item highlighted in the 3D view (Shift held over it, the
// pick controller's work) as the program's selected simulation object.
// Pane 14 goes with the walk-position mode, in which a click in the top view
// starts the walk view there.
#include "engine/scene/item_link.h"
#include "world/editor/panels/panel_factory.h"

namespace tarvik {

class EngineItem;
class SimObjBase;

// Makes the object the program's selected object and tells every view so.
// The shell installs it; without it a pick selects nothing.
inline void (*SelectProgramObject)(SimObjBase* object) = nullptr;

class wxPickItemDialog : public wxFormPanel {
public:
    wxPickItemDialog(wxWindow* parent, CEditorDocument* document);
    ~wxPickItemDialog() override;

    // The item under the pointer (null for none): it is drawn highlighted
    // until another takes its place.
    void SetHighlightedItem(EngineItem* item);
    // Null once the item is gone.
    EngineItem* GetHighlightedItem() const { return highlighted.GetItem(); }
    // "Select the highlighted item": its object becomes the program's
    // selection, then the item the editor's.
    void SelectHighlightedItem();

private:
    CEditorDocument* document;
    // Lets go of the item when the item goes first.
    ItemLink highlighted;
};

class wxGetWalkPositionDialog : public wxFormPanel {
public:
    wxGetWalkPositionDialog(wxWindow* parent, CEditorDocument* document);

private:
    CEditorDocument* document;
};

} // namespace tarvik
