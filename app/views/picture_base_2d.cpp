/*
 * Displays a process area, or the top level, by copying its items' drawings and opening windows
 * for them. Selection changes, history moves and pending requests end in ShowArea, which empties
 * the item lists, calls BuildItems, syncs the change zones, marks overlaps and rebuilds the hot
 * keys. DrawingCopy objects own the copied elements and image windows, while elements_, orderList_
 * and hotKeys_ hold plain pointers, so these lists are emptied before the copies are freed. Areas
 * are remembered by id and looked up again on use, because an item may be deleted in between;
 * OnItemDeleting covers the pointers that are kept.
 */
#include "app/views/picture_base_2d.h"

#include "app/views/picture_parts.h"

#include <algorithm>

#include <wx/window.h>

#include "app/notification_codes.h"
#include "app/user_options.h"
#include "core/base/wrapping.h"
#include "language/values/numobj.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {

constexpr uint32_t kHotKeysEnabled = 0x10;
// With this option set, OnNotify may keep a picture on its own area instead of following the
// selected one.
constexpr uint32_t kIndependentGraphics = 0x400;
// Inline areas nest as the configuration says; a deeper nesting than this is
// taken for a damaged file and not followed.
constexpr int kMaxInlineDepth = 64;
// X11 refuses windows larger than this (and the refusal ends the program), so
// sizes from a configuration are kept to it.
constexpr int64_t kMaxWindowSide = 32767;

// Takes 64 bits so that callers can add to or subtract 32-bit coordinates without overflow before
// the clamp. A side of 0 becomes 1 and 40000 becomes 32767.
int32_t WindowSide(int64_t side)
{
    return static_cast<int32_t>(std::clamp<int64_t>(side, 1, kMaxWindowSide));
}

// Null gives 0, the id that stands for the top level in the history and for no owner in element
// lookups.
int32_t IdOf(const SimObjBase* item)
{
    return item ? item->id : 0;
}

// Every element of a drawing: each head followed by the members of its chain.
template <typename Visit>
void ForEachElement(const SOBDrawingData& drawing, Visit visit)
{
    for (const auto& head : drawing.elements)
        for (NODrawingData* e = head.get(); e; e = e->next.get())
            visit(e);
}

// Returns the first match in drawing order, or null. ForEachElement cannot stop early, so the test
// on found keeps a later duplicate id from replacing the first hit.
NODrawingData* FindElement(const SOBDrawingData& drawing, int32_t elementId)
{
    NODrawingData* found = nullptr;
    ForEachElement(drawing, [&](NODrawingData* e) {
        if (!found && e->id == elementId)
            found = e;
    });
    return found;
}

// Rectangles that merely touch do not intersect: x 0 with width 10 covers pixels 0 to 9 and misses
// a neighbour at 10. Element windows are one pixel wider than their element, so two elements laid
// edge to edge do overlap here.
bool Intersects(const ElementWindow::Rect& a, const ElementWindow::Rect& b)
{
    return wxRect(a.x, a.y, a.width, a.height).Intersects(wxRect(b.x, b.y, b.width, b.height));
}

ElementWindow::Rect ToElementRect(const ItemWindow::Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

int GridStep(int32_t step)
{
    return step < 1 ? 1 : step;
}

PictureBase_2D::MailSender& PictureMailer()
{
    // A function-local static is built on first use, so a sender can be installed during start-up
    // whatever the order in which other globals are initialised.
    static PictureBase_2D::MailSender sender;
    return sender;
}

void PictureBase_2D::SetMailSender(MailSender sender)
{
    PictureMailer() = std::move(sender);
}

void PictureBase_2D::AddOrderEntry(NODrawingData* element, int32_t zone)
{
    auto entry = std::make_unique<OrderEntry>();
    entry->target = std::make_unique<ShownElementOrder>(element);
    entry->element = element;
    // The ref gets a plain pointer to the target that the same entry owns. Entries live behind
    // unique_ptr, so sorting and moving them in orderList_ leaves that address valid.
    entry->ref.SetKind1(entry->target.get(), zone);
    orderList_.push_back(std::move(entry));
}

// Counterpart for a whole item drawing. Here entry->element stays unset and entry->drawing is
// filled, which is how OrderRows tells the two sorts of entry apart.
void PictureBase_2D::AddOrderEntry(DrawingCopy* drawing, int32_t zone)
{
    auto entry = std::make_unique<OrderEntry>();
    entry->target = std::make_unique<ShownDrawingOrder>(drawing);
    entry->drawing = drawing;
    entry->ref.SetKind2(entry->target.get(), zone);
    orderList_.push_back(std::move(entry));
}

// --- Construction -----------------------------------------------------------

PictureBase_2D::PictureBase_2D(wxWindow* owner, PictureBase_2D* parent, bool inPictureView)
    : owner_(owner), parent_(parent), inPictureView_(inPictureView)
{
    int width = 50, height = 50;
    if (inPictureView && owner) {
        wxSize size = owner->GetClientSize();
        width = size.x;
        height = size.y;
        // Only an area under 16 in both directions is enlarged: 10 by 10 becomes 16 by 16, while
        // 10 by 200 stays as it is.
        if (width < 16 && height < 16)
            width = height = 16;
    }
    Resize(width, height);
    // From here on the system reports deletions to this object, so the destructor has to
    // unregister it.
    System().AddDeletionObserver(this);
}

PictureBase_2D::~PictureBase_2D()
{
    ClearAll();
    System().RemoveDeletionObserver(this);
}

// The item may be the object of a copy, the owner or area of a shown element, or the owner of the
// element a copy was made from. One hit drops the whole content, because the lists point into each
// other and removing single parts would leave stale pointers behind.
void PictureBase_2D::OnItemDeleting(SimObjBase* item)
{
    bool shown = std::find(topLevel_.begin(), topLevel_.end(), item) != topLevel_.end();
    // Removed here in any case, since DropContent leaves topLevel_ alone and the next top-level
    // build would otherwise reach a deleted item.
    std::erase(topLevel_, item);
    // Zones keep their entry with an empty pointer once their content is dropped, hence the null
    // test.
    auto copyOf = [item](const std::unique_ptr<DrawingCopy>& d) { return d && d->object == item; };
    shown = shown || std::any_of(objectDrawings_.begin(), objectDrawings_.end(), copyOf) ||
            std::any_of(externalDrawings_.begin(), externalDrawings_.end(), copyOf) ||
            std::any_of(zones_.begin(), zones_.end(), [&](const auto& zone) { return copyOf(zone.second); }) ||
            std::any_of(elements_.begin(), elements_.end(), [item](const NODrawingData* e) {
                return e->owner == item || e->area == item || (e->source && e->source->owner == item);
            });
    if (shown)
        DropContent();
}

// The displayed area, the history and the background stay, so a later ShowArea can build the same
// view again.
void PictureBase_2D::DropContent()
{
    // Hot keys, order entries and elements_ refer to elements inside the copies, so they go before
    // the zone contents and item copies that own those elements.
    hotKeys_.clear();
    orderList_.clear();
    elements_.clear();
    for (auto& [zone, content] : zones_)
        content.reset();
    ClearItems();
}

void PictureBase_2D::Resize(int width, int height)
{
    // A bitmap with a side of 0 is invalid, and a window can report such a size while it is
    // minimised or not laid out yet.
    backBuffer_ = wxBitmap(std::max(1, width), std::max(1, height));
}

SimulationObjectSystem& PictureBase_2D::System() const
{
    return GetSimulationExecutive().system;
}

ProcessArea* PictureBase_2D::AreaById(int32_t id) const
{
    SimObjBase* item = id ? System().FindItem(id) : nullptr;
    // The id may belong to an item of another kind, so the kind is checked before the cast. Id 0
    // and unknown ids also give null, which ShowArea takes as the top level.
    return item && item->IsKindOf(kTypeProcessArea) ? static_cast<ProcessArea*>(item) : nullptr;
}

// --- Building ---------------------------------------------------------------

std::unique_ptr<PictureBase_2D::DrawingCopy> PictureBase_2D::MakeCopy(SimObjBase* object, SOBDrawingData& own)
{
    auto d = std::make_unique<DrawingCopy>();
    d->object = object;
    d->own = &own;
    d->copy = std::make_unique<SOBDrawingData>();
    d->copy->SetOwner(object);
    SimulationObjectSystem& system = System();
    d->copy->CopyFrom(&own, &system.globalScopeChain, false, true, false, 1, &system, 0, false, false);
    // Ties each copied element to the element of the same id in the item's own drawing, or to null
    // if there is none. OnItemDeleting follows this link to the source's owner.
    ForEachElement(*d->copy, [&own](NODrawingData* e) { e->source = FindElement(own, e->id); });
    return d;
}

// Returns null when there is no object, no factory or no window from the factory, so callers must
// test the result. The caller owns the window.
std::unique_ptr<ItemWindow> PictureBase_2D::CreateImageWindow(SOBDrawingData& drawing, SimObjBase* object, bool shown)
{
    ItemWindowFactory* factory = GetItemWindowFactory();
    if (!object || object->IsKindOf(kTypePlugReserved) || !factory)
        return nullptr;
    std::unique_ptr<ItemWindow> window = factory->MakeItemWindow(object->drawing.GetPicture(), object->id, &drawing);
    if (!window)
        return nullptr;
    int32_t width = 0, height = 0;
    window->GetImageSize(width, height);
    drawing.SetSize(width, height);
    // The corners are inclusive, so left 10 and right 59 make a width of 50. The difference is
    // taken in 64 bits because corners far apart would overflow 32. A positive image size then
    // replaces this one, separately for width and height.
    ItemWindow::Rect rect{drawing.left, drawing.top, WindowSide(int64_t{drawing.right} - drawing.left + 1),
                          WindowSide(int64_t{drawing.bottom} - drawing.top + 1)};
    if (width > 0)
        rect.width = WindowSide(width);
    if (height > 0)
        rect.height = WindowSide(height);
    window->Create(owner_, rect);
    if (!shown)
        window->Show(false);
    return window;
}

// Places one element relative to left and top and opens its window if it has one. An element
// without a window still gets its zone and, for a resource, its size.
void PictureBase_2D::ShowElement(NODrawingData* element, SimObjBase* owner, int32_t left, int32_t top, int32_t zone)
{
    element->zone = zone;
    if (element->variable && element->variable->GetKind() == KindResource)
        if (MaterialImages* images = GetMaterialImages()) {
            int32_t width = 0, height = 0;
            // The image's size is taken over only if both sides are positive, so an image that is
            // not available leaves the configured size in place. The callers in this file pass
            // elements of a copy, so the item's own element keeps its size.
            if (images->GetImageSize(element->variable->AsResource(), width, height) && width > 0 && height > 0) {
                element->width = width;
                element->height = height;
            }
        }
    if (!element->window)
        return;
    // Both corners belong to the element, so its window is one pixel wider and higher.
    ElementWindow::Rect rect{WrapAdd(left, element->x), WrapAdd(top, element->y),
                             WindowSide(int64_t{element->width} + 1), WindowSide(int64_t{element->height} + 1)};
    element->window->Create(this, owner_, rect);
    element->window->Attach(this, owner, element);
    element->window->Show(true);
}

void PictureBase_2D::EnterCopyElements(DrawingCopy& d, int32_t zone, std::vector<NODrawingData*>* added)
{
    // External elements belong to their area's display, which places them itself.
    for (const auto& head : d.copy->elements) {
        if (head->external)
            continue;
        // Only the head is placed and shown; the rest of its chain is entered in the lists below,
        // with the same zone as the head.
        ShowElement(head.get(), d.object, d.copy->left, d.copy->top, zone);
        for (NODrawingData* e = head.get(); e; e = e->next.get()) {
            e->zone = zone;
            elements_.push_back(e);
            AddOrderEntry(e, zone);
            // Lets a caller learn which elements this call entered; BuildItems has no use for that
            // and passes null.
            if (added)
                added->push_back(e);
        }
    }
}

// Enters copies of the members of an area, or of the top-level items when area is null. It adds to
// the lists without clearing them, because inline areas call it again for their own members; a
// fresh build therefore needs ClearItems first, as in ShowArea.
void PictureBase_2D::BuildItems(ProcessArea* area)
{
    // Shared by all pictures on the thread, and counts only the nested calls in progress. The
    // early return comes before the increment, so each increment is matched by the decrement at
    // the end.
    static thread_local int depth = 0;
    if (depth > kMaxInlineDepth)
        return;
    ++depth;
    auto buildMember = [this](SimObjBase* object) {
        if (!object)
            return;
        auto owned = MakeCopy(object, object->drawing);
        // The plain pointer stays good after the move into objectDrawings_, and also when nested
        // calls make that vector grow, since the copy itself does not move.
        DrawingCopy* d = owned.get();
        objectDrawings_.push_back(std::move(owned));
        // Zone -1 marks entries outside the change zones; ApplyZOrder looks for zone numbers above
        // 0 to find where the zone entries begin.
        AddOrderEntry(d, -1);
        d->imageWindow = CreateImageWindow(object->drawing, object, true);
        d->copy->window = d->imageWindow.get();
        // An inline area is represented by its members, which the nested call builds, so its own
        // image must not cover them.
        if (d->imageWindow && d->copy->style == SOBDrawingData::kStyleInline)
            d->imageWindow->Show(false);
        EnterCopyElements(*d, -1, nullptr);
        if (object->IsKindOf(kTypeProcessArea) && object->drawing.style == SOBDrawingData::kStyleInline)
            BuildItems(static_cast<ProcessArea*>(object));
    };
    if (area) {
        // Works on a copy of the list, so that a change to the area's members during the build
        // cannot invalidate the loop.
        std::vector<SimObjBase*> members = area->members;
        for (SimObjBase* member : members)
            buildMember(member);
        // The shown area's own elements are used directly, without a copy, so elements_ also holds
        // pointers into the area's drawing. Elements with a head belong to a chain and are
        // skipped.
        for (const auto& e : area->drawing.elements) {
            if (e->head)
                continue;
            if (e->window)
                e->window->Show(true);
            elements_.push_back(e.get());
            AddOrderEntry(e.get(), -1);
        }
        std::vector<NODrawingData*> placed = area->elements;
        for (NODrawingData* e : placed)
            AddExternalElement(e);
    } else {
        std::vector<SimObjBase*> top = topLevel_;
        for (SimObjBase* object : top)
            buildMember(object);
        for (NODrawingData* e : System().ExternalElements())
            AddExternalElement(e);
    }
    // Nested calls sort and raise their partial lists too; the outermost call comes last and
    // settles the order of everything.
    ApplyZOrder();
    --depth;
}

// Shows an element placed on an area or the top level by way of a copy of its owner's drawing.
// These copies are kept apart from objectDrawings_, so FindObjectDrawing does not return them.
void PictureBase_2D::AddExternalElement(NODrawingData* element)
{
    if (!element || element->head)
        return;
    SimObjBase* owner = element->owner;
    DrawingCopy* d = nullptr;
    // One copy serves all external elements of the same owner. A null owner is a valid key as well
    // and stands for the system's own external drawing.
    for (auto& drawing : externalDrawings_)
        if (drawing->object == owner)
            d = drawing.get();
    if (!d) {
        SOBDrawingData& own = owner ? owner->drawing : System().ExternalDrawing();
        externalDrawings_.push_back(MakeCopy(owner, own));
        d = externalDrawings_.back().get();
    }
    // The element passed in belongs to the original, so its counterpart is looked up by id among
    // the heads of the copy. Without one nothing is shown.
    NODrawingData* shown = nullptr;
    for (const auto& head : d->copy->elements)
        if (head->id == element->id)
            shown = head.get();
    if (!shown)
        return;
    // An external element carries absolute coordinates, so the drawing's origin is added only for
    // the others. With the drawing at left 100 and the element at x 20, the window opens at 20 if
    // external and at 120 if not.
    int32_t left = shown->external ? 0 : d->copy->left;
    int32_t top = shown->external ? 0 : d->copy->top;
    ShowElement(shown, owner, left, top, -1);
    elements_.push_back(shown);
    AddOrderEntry(shown, -1);
}

// Frees the copies after the lists that point into them. Zone contents and hotKeys_ are not
// touched, so a caller has to clear or rebuild the hot keys, as DropContent, ClearAll and ShowArea
// do.
void PictureBase_2D::ClearItems()
{
    orderList_.clear();
    elements_.clear();
    objectDrawings_.clear();
    externalDrawings_.clear();
}

// Goes further than DropContent: the background, the top-level list and the displayed area are
// reset too. The history and fixedItem_ survive, which lets ShowFixedItem bring a fixed picture
// back after a rebuild.
void PictureBase_2D::ClearAll()
{
    background_ = MaterialId();
    topLevel_.clear();
    hotKeys_.clear();
    orderList_.clear();
    elements_.clear();
    for (auto& [zone, content] : zones_)
        content.reset();
    displayedArea_ = 0;
    ClearItems();
}

// Collects the items that lie in no process area. It only fills topLevel_ and leaves the picture
// empty, so a ShowArea has to follow before anything is seen.
void PictureBase_2D::RebuildTopLevelList()
{
    ClearAll();
    displayedArea_ = 0;
    for (const auto& [id, item] : System().Items())
        if ((item->IsKindOf(kTypeSimObj) || item->IsKindOf(kTypeProcessArea)) && !item->processArea)
            topLevel_.push_back(item.get());
}

// --- Stacking ---------------------------------------------------------------

void PictureBase_2D::SortOrderList()
{
    // Stable, so entries that compare equal keep the order in which they were entered, and the
    // renumbering in ApplyZOrder gives the same result on each build.
    std::stable_sort(orderList_.begin(), orderList_.end(),
                     [](const auto& a, const auto& b) { return a->ref.IsBefore(b->ref); });
}

// Gives the entries outside the zones distinct rising order numbers where needed, then raises the
// windows. If refs in one zone compare by number, orders -1, 2, 2, 3 become 2, 3, 4 for the last
// three, and the former -1 moves behind them as 5.
void PictureBase_2D::ApplyZOrder()
{
    SortOrderList();
    bool needed = false;
    // An order below 1 or two equal neighbours call for renumbering; otherwise the configured
    // numbers are left alone. Comparing neighbours is enough because the list has just been
    // sorted.
    for (size_t i = 0; i < orderList_.size() && !needed; ++i)
        needed = orderList_[i]->ref.GetOrder() < 1 || (i > 0 && orderList_[i]->ref.IsSame(orderList_[i - 1]->ref));
    if (needed) {
        auto firstZone = std::find_if(orderList_.begin(), orderList_.end(),
                                      [](const auto& e) { return e->Zone() > 0; });
        std::vector<std::unique_ptr<OrderEntry>> kept, aside;
        for (auto it = orderList_.begin(); it != firstZone; ++it) {
            // A negative order means no place yet. Such entries are put aside and numbered after
            // the rest, so that new items do not push numbered ones out of place.
            if ((*it)->ref.GetOrder() < 0) {
                aside.push_back(std::move(*it));
                continue;
            }
            // Raising a number can make it meet the next one, so each entry is compared with the
            // last one kept, which already has its new number.
            if (!kept.empty() && (*it)->ref.IsSameOrBefore(kept.back()->ref))
                (*it)->ref.SetOrder(WrapAdd(kept.back()->ref.GetOrder(), 1));
            kept.push_back(std::move(*it));
        }
        int32_t next = kept.empty() ? 1 : WrapAdd(kept.back()->ref.GetOrder(), 1);
        for (auto& entry : aside) {
            entry->ref.SetOrder(next);
            next = WrapAdd(next, 1);
        }
        // The loop above moved entries out but left the size of orderList_ unchanged, so firstZone
        // is still valid. Zone entries must be moved out before the clear, which would destroy
        // them; they keep their numbers and go back at the end.
        std::vector<std::unique_ptr<OrderEntry>> zoneEntries(std::make_move_iterator(firstZone),
                                                             std::make_move_iterator(orderList_.end()));
        orderList_.clear();
        for (auto* part : {&kept, &aside, &zoneEntries})
            for (auto& entry : *part)
                orderList_.push_back(std::move(entry));
    }
    // Raising in list order leaves the last entry on top.
    for (auto& entry : orderList_)
        entry->ref.RaiseWindow();
}

// Compares window rectangles, so it has to run after the windows have been opened and placed. Only
// created element windows and visible item images take part; a hidden inline image does not count.
void PictureBase_2D::MarkOverlaps()
{
    // Old marks go first, because the loops below read the marks while they set them and a
    // leftover from the previous view would suppress a test.
    for (NODrawingData* e : elements_)
        e->SetFlagsA(e->FlagsA() & ~NODrawingData::kAlwaysUpdate);
    for (auto& d : objectDrawings_)
        d->copy->flags &= ~SOBDrawingData::kFlagOverlaps;
    auto hasWindow = [](const NODrawingData* e) { return e->window && e->window->IsCreated(); };
    auto marked = [](const NODrawingData* e) { return (e->FlagsA() & NODrawingData::kAlwaysUpdate) != 0; };
    auto mark = [](NODrawingData* e) { e->SetFlagsA(e->FlagsA() | NODrawingData::kAlwaysUpdate); };
    auto imageShown = [](const DrawingCopy& d) { return d.imageWindow && d.imageWindow->IsShown(); };
    auto overlapping = [](const DrawingCopy& d) { return (d.copy->flags & SOBDrawingData::kFlagOverlaps) != 0; };
    for (size_t i = 0; i < elements_.size(); ++i) {
        NODrawingData* e = elements_[i];
        if (!hasWindow(e))
            continue;
        const ElementWindow::Rect rect = e->window->GetRect();
        for (size_t j = i + 1; j < elements_.size(); ++j) {
            NODrawingData* other = elements_[j];
            if (hasWindow(other) && !marked(other) && Intersects(rect, other->window->GetRect())) {
                mark(other);
                mark(e);
            }
        }
        for (auto& d : objectDrawings_)
            if (!overlapping(*d) && imageShown(*d) && Intersects(rect, ToElementRect(d->imageWindow->GetRect()))) {
                d->copy->flags |= SOBDrawingData::kFlagOverlaps;
                mark(e);
            }
    }
    for (size_t i = 0; i < objectDrawings_.size(); ++i) {
        DrawingCopy& d = *objectDrawings_[i];
        if (!imageShown(d))
            continue;
        const ElementWindow::Rect rect = ToElementRect(d.imageWindow->GetRect());
        for (NODrawingData* e : elements_)
            if (hasWindow(e) && !marked(e) && Intersects(rect, e->window->GetRect())) {
                mark(e);
                d.copy->flags |= SOBDrawingData::kFlagOverlaps;
            }
        for (size_t j = i + 1; j < objectDrawings_.size(); ++j) {
            DrawingCopy& other = *objectDrawings_[j];
            if (!overlapping(other) && imageShown(other) &&
                Intersects(rect, ToElementRect(other.imageWindow->GetRect()))) {
                other.copy->flags |= SOBDrawingData::kFlagOverlaps;
                d.copy->flags |= SOBDrawingData::kFlagOverlaps;
            }
        }
    }
}

// Must run again whenever elements_ changes, because a key refers to its element. The keys of the
// global table come first, followed by the elements from last to first, so an element entered
// later precedes an earlier one.
void PictureBase_2D::RebuildHotKeys()
{
    hotKeys_ = GetSimulationExecutive().tables.areaHotKeys.keys;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        NODrawingData* e = *it;
        if (!e->hotKeyCode)
            continue;
        HotKey key;
        key.SetDisplayElement(e);
        key.keyCode = e->hotKeyCode;
        key.modifiers = e->hotKeyModifiers;
        hotKeys_.push_back(key);
    }
}

// --- Showing areas ------------------------------------------------------------

void PictureBase_2D::ShowArea(ProcessArea* area)
{
    // The order matters: overlaps and hot keys are worked out from elements_, so both wait until
    // the items are built and the zones synced.
    ClearItems();
    BuildItems(area);
    SyncChangeZones();
    MarkOverlaps();
    // The area shown before may have been deleted. Its id is dropped here, so that going to the
    // top level afterwards does not count as a change.
    if (displayedArea_ && !AreaById(displayedArea_))
        displayedArea_ = fixedItem_ = 0;
    const int32_t id = IdOf(area);
    if (id != displayedArea_) {
        // A new area chosen after going back cuts off the forward part. With history 0, 3, 5, 7
        // and the cursor at 1, showing 9 leaves 0, 3, 9 and puts the cursor at 3, past the end.
        // The entry under the cursor stays, so history_ is never empty.
        if (cursor_ < history_.size())
            history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, history_.end());
        if (area) {
            history_.push_back(id);
            cursor_ = history_.size();
        }
        displayedArea_ = id;
        if (IsFixed())
            fixedItem_ = id;
        g_UserOptions.SetFlag(kHotKeysEnabled, true);
    }
    background_ = area ? area->drawing.GetPicture() : MaterialId();
    RebuildHotKeys();
    if (owner_)
        owner_->Refresh(false);
    // May switch the picture once more if SetDisplayItem left a request pending.
    RefreshValues();
}

void PictureBase_2D::SetItem(int32_t itemId)
{
    if (IsFixed())
        fixedItem_ = itemId;
    ShowArea(AreaById(itemId));
}

// Sets displayedArea_ before calling ShowArea, which then sees no change and adds no history
// entry.
void PictureBase_2D::ShowFixedItem()
{
    if (IsFixed())
        displayedArea_ = fixedItem_;
    ProcessArea* area = AreaById(displayedArea_);
    if (!area)
        displayedArea_ = fixedItem_ = 0;
    ShowArea(area);
}

// Only records the request; the next RefreshValues carries it out. A second call before that
// replaces the first.
void PictureBase_2D::SetDisplayItem(int32_t itemId)
{
    pendingItem_ = itemId;
    pending_ = true;
}

// More than a plain read: if the stored id names no process area, both the displayed and the fixed
// id are reset to 0.
ProcessArea* PictureBase_2D::GetDisplayedArea()
{
    ProcessArea* area = AreaById(displayedArea_);
    if (!area)
        displayedArea_ = fixedItem_ = 0;
    return area;
}

void PictureBase_2D::GoBack()
{
    if (cursor_ > 0) {
        --cursor_;
        // Skips entries equal to what is shown already. The newest entry usually is, and showing
        // an area again after a rebuild has zeroed displayedArea_ adds it a second time. With 0,
        // 5, 7, 7, the cursor at 4 and 7 shown, this stops at 5.
        while (cursor_ > 0 && history_[cursor_] == displayedArea_)
            --cursor_;
    }
    int32_t id = history_[cursor_];
    // The area found may be deleted by now, in which case the cursor returns one step. With 0, 5,
    // 7 and area 5 gone, going back from 7 shows 7 again. Id 0 is the top level and needs no item.
    if (id && !AreaById(id)) {
        ++cursor_;
        id = cursor_ < history_.size() ? history_[cursor_] : history_.back();
    }
    // Set before ShowArea, so that moving through the history neither adds to it nor cuts it off.
    displayedArea_ = id;
    ShowArea(AreaById(id));
}

void PictureBase_2D::GoForward()
{
    if (cursor_ < history_.size())
        ++cursor_;
    // At the end the last entry is shown again, so going forward there is harmless. A deleted area
    // gives the top level.
    const int32_t id = cursor_ < history_.size() ? history_[cursor_] : history_.back();
    ProcessArea* area = AreaById(id);
    displayedArea_ = area ? id : 0;
    ShowArea(area);
}

// --- Notifications ------------------------------------------------------------

void PictureBase_2D::OnNotify(const NotificationCode& code)
{
    // Read before the switch, because RebuildTopLevelList sets displayedArea_ to 0 and the picture
    // could not return to its own area afterwards.
    ProcessArea* own = GetDisplayedArea();
    ProcessArea* selected = System().currentArea;
    const bool independent = g_UserOptions.IsFlagSet(kIndependentGraphics);
    switch (code.code) {
    case kNotifyPictureItems:
        RebuildHotKeys();
        ApplyZOrder();
        break;
    case kNotifyPortDisconnected:
        RebuildTopLevelList();
        SyncChangeZones();
        break;
    case kNotifySelection:
    case kNotifyProcessArea:
    case kNotifyPictureContent:
    case kNotifyPictureEdited:
        if (IsFixed())
            ShowFixedItem();
        else
            ShowArea(own && !inPictureView_ && independent ? own : selected);
        break;
    case kNotifyDocumentClosing:
        ClearAll();
        break;
    case kNotifyLiveValues:
        RefreshValues();
        break;
    case kNotifyLoadSelection:
        if (IsFixed()) {
            ShowFixedItem();
            break;
        }
        SyncChangeZones();
        ShowArea(own && independent ? own : selected);
        break;
    case kNotifyFullRefresh:
    case kNotifyRunFlag:
        RebuildTopLevelList();
        if (IsFixed()) {
            ShowFixedItem();
            break;
        }
        SyncChangeZones();
        // A change of the run flag keeps the own area even without independent graphics, while a
        // full refresh keeps it only with that option.
        ShowArea(own && (independent || code.code == kNotifyRunFlag) ? own : selected);
        break;
    default:
        break;
    }
}

void PictureBase_2D::RefreshValues()
{
    if (pending_) {
        // Cleared before ShowArea, which calls this method again at its end; a flag still set
        // would repeat the switch without end.
        pending_ = false;
        SimObjBase* item = pendingItem_ ? System().FindItem(pendingItem_) : nullptr;
        // An item that is not an area is shown by way of the area it lies in. No item, or one
        // outside every area, leads to the top level.
        if (item && item->IsKindOf(kTypeProcessArea))
            ShowArea(static_cast<ProcessArea*>(item));
        else
            ShowArea(item ? item->processArea : nullptr);
        return;
    }
    for (NODrawingData* e : elements_)
        if (e->window)
            e->window->Update(false);
}

// --- Lookups ------------------------------------------------------------------

SOBDrawingData* PictureBase_2D::FindObjectDrawing(const SimObjBase* object) const
{
    for (const auto& d : objectDrawings_)
        if (d->object == object)
            return d->copy.get();
    return nullptr;
}

NODrawingData* PictureBase_2D::FindShownElement(int32_t ownerId, int32_t elementId) const
{
    // If the same element is shown more than once, this finds the one entered last.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if ((*it)->id == elementId && IdOf((*it)->owner) == ownerId)
            return *it;
    return nullptr;
}

std::vector<PictureBase_2D::OrderRow> PictureBase_2D::OrderRows() const
{
    std::vector<OrderRow> rows;
    for (const auto& e : orderList_)
        rows.push_back({e->Zone(), e->ref.kind, e->ref.GetOrder(),
                        e->element ? static_cast<const void*>(e->element) : e->drawing->copy.get()});
    return rows;
}

// Includes zones whose content has been dropped; the numbers come in ascending order because
// zones_ is a map.
std::vector<int32_t> PictureBase_2D::ZoneNumbers() const
{
    std::vector<int32_t> numbers;
    for (const auto& [zone, content] : zones_)
        numbers.push_back(zone);
    return numbers;
}

SOBDrawingData* PictureBase_2D::ZoneContent(int32_t zone) const
{
    auto found = zones_.find(zone);
    // An unknown zone and a known but empty one both give null; ZoneNumbers tells them apart.
    return found != zones_.end() && found->second ? found->second->copy.get() : nullptr;
}

SimObjBase* PictureBase_2D::ZoneObject(int32_t zone) const
{
    auto found = zones_.find(zone);
    return found != zones_.end() && found->second ? found->second->object : nullptr;
}

// The pointers belong to the picture and end with the next ClearItems, so a caller must not keep
// them across a rebuild.
std::vector<SOBDrawingData*> PictureBase_2D::ObjectDrawings() const
{
    std::vector<SOBDrawingData*> list;
    for (const auto& d : objectDrawings_)
        list.push_back(d->copy.get());
    return list;
}

} // namespace tarvik
