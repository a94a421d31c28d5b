/*
 * Builds the panel for each tool pane and creates the panes for a document. A static initialiser
 * stores CreateToolPanes in the MakeToolPanes hook at program start, and the panes then get their
 * contents from MakeToolPanel by pane id. The panel for an empty is defined here as well: it reads
 * the selection anew at each click and asks the editor host to put a new shape in the empty's
 * place.
 */
#include "world/editor/panels/panel_factory.h"

#include "engine/scene/engine_slot.h"
#include "world/editor/editor_host.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/images_panel.h"
#include "world/editor/panels/lights_panel.h"
#include "world/editor/panels/main_panel.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/panels/pipe_panel.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/poly_object_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/editor/panels/stairway_panel.h"
#include "world/editor/panels/texture_panel.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"

#include <wx/button.h>

namespace tarvik {

wxFormPanel::wxFormPanel(wxWindow* parent, const char* resource)
{
    // The base is default-constructed, so the window itself is made here in one of two ways:
    // LoadPanel builds it from the form, or Create makes a bare one. Either way the panel is a
    // real window that handlers can be bound to.
    wxXmlResource* forms = wxXmlResource::Get();
    if (!forms->GetResourceNode(resource) || !forms->LoadPanel(this, parent, resource))
        Create(parent);
}

namespace {

// Pane 8: the selected empty becomes a process area, a poly object, a ground or a pipe.
class wxEmptyDialog : public wxFormPanel {
public:
    explicit wxEmptyDialog(wxWindow* parent) : wxFormPanel(parent, "ID_EDITOR3D_EMPTY_DIALOG")
    {
        // The handlers sit on the panel and match by id, because button events travel up to the
        // parent. Binding therefore needs no lookup of the button and does no harm when the form
        // has none.
        BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON",
                    [](wxCommandEvent&) { CreateFromEmpty(ProcessAreaShapeCodeOfPanel); });
        BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EMPTY_GROUND_BUTTON", [](wxCommandEvent&) {
            if (PortalEmpty* empty = SelectedEmpty())
                TheEditorHost.CreateGround(empty->GetSimObject(), nullptr, empty->GetSlot(), -1.0f, -1.0f);
        });
        BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EMPTY_POLY_OBJECT_BUTTON",
                    [](wxCommandEvent&) { CreateFromEmpty(PolyObjectShapeCode); });
        BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EMPTY_PIPE_BUTTON",
                    [](wxCommandEvent&) { CreateFromEmpty(PipeShapeCode); });
    }

private:
    static constexpr int ProcessAreaShapeCodeOfPanel = 10;

    // Null without a document, without a selection, or when the selected item is of another kind.
    static PortalEmpty* SelectedEmpty()
    {
        CEditorDocument* document = EditorDocumentPointer;
        return document ? dynamic_cast<PortalEmpty*>(document->selectedItem) : nullptr;
    }

    // The new shape takes over the empty's simulation object and slot, below the same parent. Both
    // are read before CreateShape runs, and the empty is not touched afterwards.
    static void CreateFromEmpty(int code)
    {
        PortalEmpty* empty = SelectedEmpty();
        if (!empty || !empty->GetSlot())
            return;
        EngineSlot* slot = empty->GetSlot();
        PortalShape* shape = TheEditorHost.CreateShape(empty->GetSimObject(), slot->GetParent(), slot, code);
        TheEditorHost.EditItem(shape);
    }
};

} // namespace

// The parent window owns the returned panel, as with any wxWidgets child.
wxCustomPanel* MakeToolPanel(int paneId, wxWindow* parent, CEditorDocument* document)
{
    switch (paneId) {
    case PaneTextures: return new wxTextureDialog(parent, document, false);
    case PaneTexturesOnStairs: return new wxTextureDialog(parent, document, true);
    case PaneConnections: return new wxConnectionsDialog(parent, document);
    case PaneMain: return new wxMainDialog(parent, document);
    case PaneLights: return new wxLightEditorDialog(parent, document);
    case PaneImages: return new wxImagesDialog(parent, document);
    case PanePlacement: return new wxPlacementDialog(parent, document);
    case PanePolyObject: return new wxPolyObjectDialog(parent, document);
    case PaneEmpty: return new wxEmptyDialog(parent);
    case PaneNewPolygon: return new wxCreateNewPolygon(parent, document);
    case PaneEditPolygon: return new wxEditPolygonDialog(parent, document);
    case PaneStairway: return new wxStairwayDialog(parent, document);
    case PanePick: return new wxPickItemDialog(parent, document);
    case PanePipes: return new wxPipesDialog(parent, document);
    case PanePlaceholder: return new wxPlaceholderDialog(parent, document);
    case PaneWalkPosition: return new wxGetWalkPositionDialog(parent, document);
    // The id indexes the resource table directly, so it must be a valid pane id even when no case
    // names it.
    default: return new wxFormPanel(parent, PaneResources[paneId]);
    }
}

void CreateToolPanes(CEditorDocument& document)
{
    auto manager = std::make_unique<PaneManager>(&document);
    // The move below empties the unique_ptr, so the plain pointer is kept for the last call. The
    // document already holds the manager while the panels are being built.
    PaneManager* panes = manager.get();
    document.paneManager = std::move(manager);
    panes->CreatePanes(EditorMainFrame());
}

// Every program that links the panes has them: the host makes them through
// this from its first document on.
[[maybe_unused]] const bool toolPanesInstalled = (MakeToolPanes = CreateToolPanes, true);

} // namespace tarvik
