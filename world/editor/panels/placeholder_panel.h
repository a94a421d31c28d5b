#pragma once
// Pane 10: the exclusion zones of the selected walkable shape (a ground, a
// process area or a walkable empty). A zone outline is drawn (mode 1) or
// edited (mode 2) with the polygon tools on a stand-in shape that carries
// the holder's frame and nothing else; while that lasts the panel keeps the
// selection it replaced, and puts it back when the outline is finished or
// abandoned. The zone chosen in the list is previewed in yellow.
#include "world/editor/panels/panel_factory.h"
#include "world/model/polygonal_shape.h"

#include <memory>

class wxCheckBox;
class wxChoice;

namespace tarvik {

class ExclusionZone;
class ExclusionZones;
class OnePolygon;
class PortalArea;

// The zone's outline in the holder's ground plane from a ring in the
// holder's coordinates; false, with the zone untouched, below three points.
bool ZoneOutlineFromPolygon(const OnePolygon& ring, ExclusionZone& zone);
// The ring (closed) of a zone's outline at height y of the holder.
void PolygonFromZoneOutline(const ExclusionZone& zone, float y, OnePolygon& ring);
// The preview of a zone: its outline in a frame in the holder's ground
// plane at height y, placed by the holder's world matrix.
OpeningOutline ZonePreviewOutline(const ExclusionZone& zone, const Matrix4& holderWorld, float y);
// The zones a shape keeps in its walk data; null for a shape without them.
ExclusionZones* ZonesOf(PortalShape* shape);

// One zone outline being drawn or edited, without its window.
class ZonePolygonEdit {
public:
    ZonePolygonEdit() = default;
    ~ZonePolygonEdit();
    ZonePolygonEdit(const ZonePolygonEdit&) = delete;
    ZonePolygonEdit& operator=(const ZonePolygonEdit&) = delete;

    // Draws a new zone of holder's ordinary layer (zone -1, mode 1) or edits
    // zone `zone` of it (mode 2). False, with nothing changed, while another
    // edit or a polygon lock is on, for a holder without zones or an index
    // out of range.
    bool Start(CEditorDocument& document, PortalShape& holder, int32_t zone);
    // The finished ring becomes the zone; the holder is rebuilt with it and
    // the saved selection and mode come back. False while the ring has fewer
    // than three vertices.
    bool Finish(CEditorDocument& document);
    // Drops the ring; the zones stay as they were and the saved selection and
    // mode come back.
    void Cancel(CEditorDocument& document);
    // Drops the stand-in without touching the document (the editor is going).
    void Abandon();

    // It holds the selection it saved before the edit began.
    bool IsEditing() const { return savedSelection != nullptr; }
    EngineItem* SavedSelection() const { return savedSelection; }
    PortalShape* Holder() const { return holder; }
    PortalArea* StandIn() const { return standIn.get(); }
    int32_t Zone() const { return zone; }
    // The zone the last finished edit wrote, -1 none.
    int32_t LastZone() const { return lastZone; }

private:
    void End(CEditorDocument& document);

    EngineItem* savedSelection = nullptr;
    PortalShape* holder = nullptr;
    std::unique_ptr<PortalArea> standIn;
    int32_t zone = -1;
    int32_t lastZone = -1;
    unsigned modeBefore = 0;
};

// The zone edit that is running, or null; the polygon tools hand their
// Finish, Done and Cancel to it.
inline ZonePolygonEdit* RunningZoneEdit = nullptr;

class wxPlaceholderDialog : public wxFormPanel {
public:
    wxPlaceholderDialog(wxWindow* parent, CEditorDocument* document);
    ~wxPlaceholderDialog() override;

    bool IsEditingZonePolygon() const override { return edit.IsEditing(); }
    void OnPaneActivated() override { UpdateFromSelection(); }
    void OnPaneDeactivated() override;

    // Re-reads the selection's zones into the controls and previews the chosen one.
    void UpdateFromSelection();
    void StartNewZone();
    void StartEditZone();
    void DeleteZone();
    ZonePolygonEdit& Edit() { return edit; }
    // The walkable shape whose zones the panel shows: the selection or its
    // nearest ancestor that keeps zones.
    PortalShape* Holder() const;

private:
    void OnZoneChoice();
    void OnFlag(int which, bool value);
    void ShowPreview(PortalShape* holder, int32_t zone);
    ExclusionZone* ChosenZone(PortalShape*& holder, int32_t& index) const;

    CEditorDocument* document;
    ZonePolygonEdit edit;
    wxChoice* zones = nullptr;
    wxCheckBox* flags[3] = {};
    bool updating = false;
};

} // namespace tarvik
