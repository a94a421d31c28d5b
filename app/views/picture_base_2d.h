#pragma once
// The 2D picture behind every operator display: it shows one process area (or
// the top level) as copies of its items' drawings, with an image window per
// item and an element window per display element, keeps their stacking order,
// a back/forward history of the areas shown, the change zones that code fills
// with other items' drawings, the hot keys, and paints the background.
//
// The lists work without a display: every window goes through the element and
// image window factories of the simulation objects, and the owner window may
// be null.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>

#include "app/central_command.h"
#include "app/ordered_entry_ref.h"
#include "language/values/scene_links.h"
#include "simulation/runtime/hot_key.h"
#include "simulation/runtime/object_system.h"

class wxDC;
class wxKeyEvent;
class wxWindow;

namespace tarvik {

class ItemWindow;
class NODrawingData;
class ProcessArea;
class SOBDrawingData;
class SimObjBase;
class SimulationObjectSystem;
struct NotificationCode;

class PictureBase_2D : public PictureBase, public ItemDeletionObserver {
public:
    // A picture with a parent picture is fixed (a border pane): it keeps
    // showing its own item and ignores selection changes and change zones.
    PictureBase_2D(wxWindow* owner, PictureBase_2D* parent, bool inPictureView);
    ~PictureBase_2D() override;
    PictureBase_2D(const PictureBase_2D&) = delete;
    PictureBase_2D& operator=(const PictureBase_2D&) = delete;

    bool OnKey(wxKeyEvent& event) override { return HandleKey(event); }
    // An item that the picture shows is going: everything shown is dropped
    // until the next build, so that no copy outlives what it refers to.
    void OnItemDeleting(SimObjBase* item) override;
    // Drops everything shown (the zones keep their entries) until the next build.
    void DropContent();
    bool HandleKey(wxKeyEvent& event);
    // The key as a virtual-key code with modifier flags (1 Ctrl, 2 Alt, 4 Shift).
    bool HandleVirtualKey(int32_t keyCode, uint16_t modifiers);

    void Resize(int width, int height);

    // --- Showing areas.
    void ShowArea(ProcessArea* area);
    void SetItem(int32_t itemId);
    void ShowFixedItem();
    void SetDisplayItem(int32_t itemId);
    void GoBack();
    void GoForward();
    ProcessArea* GetDisplayedArea();
    bool IsInPictureView() const { return inPictureView_; }
    bool IsFixed() const { return parent_ != nullptr; }
    PictureBase_2D* GetParentPicture() const { return parent_; }
    wxWindow* GetOwner() const { return owner_; }

    // --- Notifications and refresh.
    void OnNotify(const NotificationCode& code);
    void RefreshValues();

    // --- Change zones, element actions, stacking.
    void SetChangeZone(int32_t zone, SimObjBase* object, bool activate);
    void ClearChangeZone(int32_t zone);
    void SyncChangeZones();
    void ActivateElement(int32_t ownerId, int32_t elementId);
    bool RunDoubleClickProcedure(int32_t ownerId, int32_t elementId);
    void BringElementToFront(NODrawingData* source);
    void SendElementToBack(NODrawingData* source);

    // --- Building blocks, public for the views and the tests.
    void ClearItems();
    void ClearAll();
    void BuildItems(ProcessArea* area);
    void AddExternalElement(NODrawingData* element);
    void ApplyZOrder();
    void MarkOverlaps();
    void RebuildHotKeys();
    void RebuildTopLevelList();

    // --- Lookups.
    SOBDrawingData* FindObjectDrawing(const SimObjBase* object) const;
    // The shown element of that id whose owner has that id (0: no owner), searched from the end.
    NODrawingData* FindShownElement(int32_t ownerId, int32_t elementId) const;
    const std::vector<NODrawingData*>& Elements() const { return elements_; }
    const std::vector<HotKey>& HotKeys() const { return hotKeys_; }
    const std::vector<SimObjBase*>& TopLevel() const { return topLevel_; }
    const std::vector<int32_t>& History() const { return history_; }
    size_t HistoryCursor() const { return cursor_; }
    int32_t DisplayedAreaId() const { return displayedArea_; }
    const MaterialId& Background() const { return background_; }
    // The order list as (zone, kind, order number): kind 1 element, kind 2 item drawing.
    struct OrderRow {
        int32_t zone, kind, order;
        const void* target; // the element or the drawing copy
    };
    std::vector<OrderRow> OrderRows() const;
    // Zone numbers the picture knows, and the drawing copy a zone shows (null when empty).
    std::vector<int32_t> ZoneNumbers() const;
    SOBDrawingData* ZoneContent(int32_t zone) const;
    SimObjBase* ZoneObject(int32_t zone) const;
    std::vector<SOBDrawingData*> ObjectDrawings() const;

    // --- Painting.
    void Paint(wxDC& target);
    void DrawGrid(wxDC& dc, int width, int height) const;
    const wxBitmap& BackBuffer() const { return backBuffer_; }

    // How an element's click sends its mail; the program installs the
    // platform's mail, tests a recorder.
    using MailSender = std::function<void(const std::string& recipient, const std::string& subject)>;
    static void SetMailSender(MailSender sender);

    // The picture's own records, defined in picture_parts.h.
    struct DrawingCopy;
    struct OrderEntry;

private:

    SimulationObjectSystem& System() const;
    ProcessArea* AreaById(int32_t id) const;
    std::unique_ptr<DrawingCopy> MakeCopy(SimObjBase* object, SOBDrawingData& own);
    std::unique_ptr<ItemWindow> CreateImageWindow(SOBDrawingData& drawing, SimObjBase* object, bool shown);
    void ShowElement(NODrawingData* element, SimObjBase* owner, int32_t left, int32_t top, int32_t zone);
    void AddOrderEntry(NODrawingData* element, int32_t zone);
    void AddOrderEntry(DrawingCopy* drawing, int32_t zone);
    void EnterCopyElements(DrawingCopy& copy, int32_t zone, std::vector<NODrawingData*>* added);
    void SortOrderList();

    wxWindow* owner_;
    PictureBase_2D* parent_;
    int32_t fixedItem_ = 0;
    std::vector<int32_t> history_{0};
    size_t cursor_ = 1; // one past the last entry
    int32_t displayedArea_ = 0;
    bool pending_ = false;
    int32_t pendingItem_ = 0;
    bool inPictureView_;
    std::vector<std::unique_ptr<OrderEntry>> orderList_;
    std::map<int32_t, std::unique_ptr<DrawingCopy>> zones_;
    std::vector<std::unique_ptr<DrawingCopy>> objectDrawings_;
    std::vector<std::unique_ptr<DrawingCopy>> externalDrawings_;
    std::vector<NODrawingData*> elements_;
    MaterialId background_;
    std::vector<HotKey> hotKeys_;
    std::vector<SimObjBase*> topLevel_;
    wxBitmap backBuffer_;
    // The zones being filled right now: an element that shows its owner in
    // its own zone must not start filling that zone again.
    std::vector<int32_t> zonesBeingSet_;
};

// The bevelled frame of buttons and raised elements: four greys, one pixel wide.
void DrawBevelFrame(wxDC& dc, int x, int y, int width, int height, bool pressed);
// Grid steps below 1 count as 1, so that no step can stall drawing or snapping.
int GridStep(int32_t step);

} // namespace tarvik
