// What a 2D picture does for the user and for procedures: change zones, the
// click and double-click actions of display elements, stacking commands and
// hot keys. Procedures run from here may rebuild this very picture, so after
// each call nothing that the picture shows is touched again; it is looked up
// by id.
#include "app/views/picture_base_2d.h"

#include "app/views/picture_parts.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/window.h>

#include "app/central_command.h"
#include "app/generic_event.h"
#include "app/notification_codes.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "app/virtual_keys.h"
#include "core/exception_code.h"
#include "language/values/numobj.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {

constexpr uint32_t kHotKeysEnabled = 0x10;
const char kHandlerFailed[] = "*** Handler failed due to internal software error.  Try building the engine.";

} // namespace

// --- Change zones ---------------------------------------------------------------

void PictureBase_2D::SetChangeZone(int32_t zone, SimObjBase* object, bool activate)
{
    if (IsFixed() || zone <= 0 || !object)
        return;
    auto entry = zones_.find(zone);
    const auto& registry = System().changeZones;
    auto place = registry.find(zone);
    // A zone needs both a place in the registry and an entry in zones_, even an empty one;
    // SyncChangeZones() adds the entries.
    if (entry == zones_.end() || place == registry.end())
        return;
    const int32_t x = place->second.x, y = place->second.y;
    // Empties the zone but keeps its map entry, so the iterator found above stays valid.
    ClearChangeZone(zone);

    auto owned = MakeCopy(object, object->drawing);
    DrawingCopy* d = owned.get();
    d->imageWindow = CreateImageWindow(*d->copy, object, false);
    d->copy->window = d->imageWindow.get();
    d->copy->MoveTo(x, y);
    if (d->imageWindow) {
        ItemWindow::Rect rect = d->imageWindow->GetRect();
        // Only the position changes; the window keeps the size it was created with.
        d->imageWindow->Place(x, y, rect.width, rect.height);
        d->imageWindow->Show(true);
    }
    AddOrderEntry(d, zone);
    std::vector<NODrawingData*> added;
    EnterCopyElements(*d, zone, &added);
    d->copy->flags |= SOBDrawingData::kFlagMarked;
    // Moving the pointer leaves the copy where it is in memory, so d and the pointers in added
    // still hold.
    entry->second = std::move(owned);
    if (!added.empty())
        RebuildHotKeys();
    g_CentralCommand.Broadcast(kNotifyPictureItems);

    // An element that shows its owner in its own zone would fill that zone
    // again and activate itself without end: no activation while the zone is
    // being filled.
    const bool nested = std::find(zonesBeingSet_.begin(), zonesBeingSet_.end(), zone) != zonesBeingSet_.end();
    if (activate && !nested) {
        // Ids are gathered before the first activation, because a procedure run by one element may
        // destroy the others. They run from the last added element to the first.
        std::vector<std::pair<int32_t, int32_t>> ids;
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            if ((*it)->FlagsA() & NODrawingData::kActActivateInZone)
                ids.emplace_back((*it)->owner ? (*it)->owner->id : 0, (*it)->id);
        // If an element in zone 3 shows its owner in zone 3, the inner call finds 3 in this list,
        // fills the zone and activates nothing.
        zonesBeingSet_.push_back(zone);
        for (const auto& [ownerId, elementId] : ids)
            ActivateElement(ownerId, elementId);
        zonesBeingSet_.erase(std::find(zonesBeingSet_.begin(), zonesBeingSet_.end(), zone));
    }
    ApplyZOrder();
    MarkOverlaps();
}

void PictureBase_2D::ClearChangeZone(int32_t zone)
{
    if (IsFixed())
        return;
    // Zero or a negative number stands for a sweep: it empties the zones whose place has left the
    // registry or names no item there. Zones with a registered item keep their content.
    if (zone <= 0) {
        const auto& registry = System().changeZones;
        std::vector<int32_t> stale;
        for (const auto& [number, content] : zones_) {
            auto place = registry.find(number);
            if (number > 0 && (place == registry.end() || !place->second.item))
                stale.push_back(number);
        }
        for (int32_t number : stale)
            ClearChangeZone(number);
        return;
    }
    auto entry = zones_.find(zone);
    if (entry == zones_.end() || !entry->second)
        return;
    const SOBDrawingData* copy = entry->second->copy.get();
    const size_t before = elements_.size();
    // The elements and order entries must go before the reset below, which destroys the copy they
    // belong to; elements_ holds plain pointers that would dangle.
    std::erase_if(elements_, [copy](const NODrawingData* e) { return e->drawing == copy; });
    std::erase_if(orderList_, [zone](const auto& e) { return e->Zone() == zone; });
    entry->second.reset();
    // Hot keys can refer to elements, so they are rebuilt when some were removed.
    if (elements_.size() != before)
        RebuildHotKeys();
}

void PictureBase_2D::SyncChangeZones()
{
    if (IsFixed())
        return;
    const auto& registry = System().changeZones;
    for (auto it = zones_.begin(); it != zones_.end();) {
        if (registry.count(it->first)) {
            ++it;
            continue;
        }
        // Clearing comes before the erase, because ClearChangeZone() finds the zone through this
        // entry and takes its elements out of the lists.
        if (it->first > 0)
            ClearChangeZone(it->first);
        it = zones_.erase(it);
    }
    std::vector<std::pair<int32_t, SimObjBase*>> toShow;
    for (const auto& [number, place] : registry) {
        auto entry = zones_.find(number);
        if (entry == zones_.end()) {
            // The empty entry comes first, as SetChangeZone() refuses a zone that has none.
            zones_.emplace(number, nullptr);
            if (place.item)
                toShow.emplace_back(number, place.item);
        } else if (place.item && (!entry->second || entry->second->object != place.item)) {
            toShow.emplace_back(number, place.item);
        }
    }
    for (const auto& [number, item] : toShow)
        SetChangeZone(number, item, false);
    // Fills each occupied zone once more with the item it shows, so that content follows a place
    // whose x or y has changed. The pairs are copied out because SetChangeZone() replaces the
    // content they come from.
    toShow.clear();
    for (const auto& [number, content] : zones_)
        if (content)
            toShow.emplace_back(number, content->object);
    for (const auto& [number, item] : toShow)
        SetChangeZone(number, item, false);
}

// --- Element actions --------------------------------------------------------------

void PictureBase_2D::ActivateElement(int32_t ownerId, int32_t elementId)
{
    // Looked up by ids, since the caller's element may have been rebuilt in the meantime; one that
    // is no longer shown is ignored.
    NODrawingData* e = FindShownElement(ownerId, elementId);
    if (!e)
        return;
    bool refresh = false;
    const uint32_t flagsA = e->FlagsA();
    if ((flagsA & NODrawingData::kActSetClickValue) && e->variable) {
        e->variable->SetDouble(e->clickValue);
        refresh = true;
    }
    if (((flagsA & NODrawingData::kActEditValue) && (e->displayKind == 6 || e->displayKind == 0)) ||
        (e->displayKind == 6 && inPictureView_)) {
        if (e->window)
            e->window->BeginEdit();
        refresh = true;
    }
    if ((e->FlagsB() & NODrawingData::kActSendMail) && PictureMailer())
        PictureMailer()(e->mailAddress, e->mailSubject);

    // What the click actions need, taken before the handler can destroy the element.
    const int32_t ownZone = e->zone, targetArea = e->targetAreaId, targetZone = e->targetZone;
    if (ProcedureForSimObj* handler = (e->source ? e->source : e)->GetHandler(5)) {
        g_CentralCommand.CallHandler(handler);
        refresh = true;
    }
    // From here on only the flags and ids copied above may be used.
    e = nullptr;

    // At most one of these three runs, the target area first. The zone actions after them are
    // independent and may all run.
    if (flagsA & NODrawingData::kActShowTargetArea)
        ShowArea(AreaById(targetArea));
    else if (flagsA & NODrawingData::kActGoForward)
        GoForward();
    else if (flagsA & NODrawingData::kActGoBack)
        GoBack();
    if (flagsA & NODrawingData::kActClearZones)
        ClearChangeZone(-1);
    // Without an owner the null item makes SetChangeZone() return at once, and the target zone
    // keeps its content.
    if (flagsA & NODrawingData::kActShowOwnerInZone)
        SetChangeZone(targetZone, ownerId ? System().FindItem(ownerId) : nullptr, true);
    // Runs after the filling, so if the target zone is also the element's own, it ends up empty.
    if (flagsA & NODrawingData::kActClearOwnZone)
        ClearChangeZone(ownZone);
    if (refresh)
        RefreshValues();
}

bool PictureBase_2D::RunDoubleClickProcedure(int32_t ownerId, int32_t elementId)
{
    NODrawingData* e = FindShownElement(ownerId, elementId);
    if (!e)
        return false;
    // A copied element takes its handler from its source. The result is true only when a handler
    // was run.
    ProcedureForSimObj* handler = (e->source ? e->source : e)->GetHandler(10);
    if (!handler)
        return false;
    g_CentralCommand.CallHandler(handler);
    RefreshValues();
    return true;
}

void PictureBase_2D::BringElementToFront(NODrawingData* source)
{
    if (!source || std::none_of(elements_.begin(), elements_.end(),
                                [source](const NODrawingData* e) { return e->source == source; }))
        return;
    SortOrderList();
    // After sorting, the last entry holds the highest number: if that is 7, the element gets 8.
    // The number is set on the source, not on the element shown here.
    source->orderNumber = orderList_.back()->ref.GetOrder() + 1;
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void PictureBase_2D::SendElementToBack(NODrawingData* source)
{
    if (!source || std::none_of(elements_.begin(), elements_.end(),
                                [source](const NODrawingData* e) { return e->source == source; }))
        return;
    // The chosen element gets 0 and the others move up by one, which keeps their order: with 0, 1,
    // 2 and the last one sent back, the numbers become 1, 2, 0.
    for (const auto& entry : orderList_) {
        if (entry->element) {
            if (entry->element->source == source)
                source->orderNumber = 0;
            else if (entry->element->source)
                ++entry->element->source->orderNumber;
        } else if (entry->drawing) {
            // A whole drawing is counted up on its copy in this picture, an element on its source.
            ++entry->drawing->copy->orderNumber;
        }
    }
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

// --- Keys ---------------------------------------------------------------------------

bool PictureBase_2D::HandleKey(wxKeyEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return false;
    // One bit for each modifier: Ctrl and Shift together give 1 + 4 = 5.
    uint16_t modifiers = 0;
    if (event.ControlDown())
        modifiers |= 1;
    if (event.AltDown())
        modifiers |= 2;
    if (event.ShiftDown())
        modifiers |= 4;
    return HandleVirtualKey(VirtualKeyFromWxKey(event.GetKeyCode()), modifiers);
}

bool PictureBase_2D::HandleVirtualKey(int32_t keyCode, uint16_t modifiers)
{
    // Swallowed before the options and hot keys are looked at, so outside a picture view no hot
    // key can use this code.
    if (keyCode == 0x1B && !inPictureView_)
        return true;
    if ((g_UserOptions.hotKeysOnlyRunning && GetSimulationExecutive().runState != 1) ||
        !g_UserOptions.IsFlagSet(kHotKeysEnabled))
        return false;
    auto key = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const HotKey& k) {
        // The three modifier bits must match exactly: a key stored with Ctrl alone (1) does not
        // answer to Ctrl and Shift (5). Other bits are ignored, and the first match wins.
        return k.keyCode == keyCode && (k.modifiers & 7) == (modifiers & 7);
    });
    if (key == hotKeys_.end())
        return false;
    // The key's record goes with the next rebuild, which the target may start.
    const HotKey hit = *key;
    switch (hit.kind) {
    case HotKey::kArea: {
        GenericEvent show(1);
        show.value = hit.GetArea() ? hit.GetArea()->id : 0;
        // With an owner window the request goes through its event handler; a picture without one
        // acts by itself. The same holds for elements below.
        if (owner_)
            owner_->GetEventHandler()->ProcessEvent(show);
        else
            SetItem(show.value);
        return true;
    }
    case HotKey::kDisplayElement: {
        NODrawingData* element = hit.GetDisplayElement();
        GenericEvent activate(2);
        // The event carries ids instead of the pointer, and zeros when the element is gone.
        activate.value = element && element->owner ? element->owner->id : 0;
        activate.secondValue = element ? element->id : 0;
        if (owner_)
            owner_->GetEventHandler()->ProcessEvent(activate);
        else
            ActivateElement(activate.value, activate.secondValue);
        return true;
    }
    case HotKey::kItem:
        // Nothing may escape into the toolkit's event handling, so a failure becomes a message and
        // a refresh.
        try {
            Simulation().EvaluateProcedure(hit.GetItem());
        } catch (const ExceptionCode& failure) {
            Simulation().PostMessage(failure.text);
            g_CentralCommand.BroadcastRefresh();
        } catch (...) {
            Simulation().PostMessage(kHandlerFailed);
            g_CentralCommand.BroadcastRefresh();
        }
        // False even when the procedure ran, so the caller sees the key as not used up, unlike
        // with areas and elements.
        return false;
    default:
        return false;
    }
}

} // namespace tarvik
