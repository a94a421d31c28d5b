/*
 * Holds how an item is drawn and passes each change on to the picture window, when one is set, and
 * to the display elements. The vector holds the head elements; further members hang behind a head
 * through its next pointer, so some methods walk the chains and others look at the heads alone.
 * Removing heads one by one or by a test tells the area that shows them, unless this drawing took
 * its rectangle from another. Loading has two steps: Load reads the rectangle, and Deserialize2
 * then needs it to place the elements.
 */
#include "simulation/objects/drawing_data.h"

#include "core/archive/paths.h"
#include "core/base/user_notice.h"
#include "core/base/wrapping.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/object_system.h"

#include <algorithm>
#include <climits>

namespace tarvik {

namespace {
ItemShapeServices* shapeServices = nullptr;
} // namespace

ItemShapeServices* GetItemShapeServices() { return shapeServices; }

namespace {
ItemWindowFactory* itemWindowFactory = nullptr;
}
ItemWindowFactory* GetItemWindowFactory() { return itemWindowFactory; }
// After the swap the parameter holds the factory installed before, so a caller can put it back
// later. Null uninstalls. Ownership does not move here.
ItemWindowFactory* SetItemWindowFactory(ItemWindowFactory* factory) {
    std::swap(itemWindowFactory, factory);
    return factory;
}
ItemShapeServices* SetItemShapeServices(ItemShapeServices* services) {
    std::swap(shapeServices, services);
    return services;
}

void WriteMaterialReference(Archive& ar, const MaterialId& id) {
    if (ValueMaterials* materials = GetValueMaterials())
        materials->WriteReference(ar, id);
    else
        ar.WriteLong(id.GetId());
}

MaterialId ReadMaterialReference(Archive& ar, float version) {
    if (ValueMaterials* materials = GetValueMaterials())
        return materials->ReadReference(ar, version);
    return MaterialId::Untracked(ar.ReadLong());
}

// Yields an empty MaterialId for empty text or while no material services are installed.
MaterialId MaterialFromPictureText(const std::string& text) {
    ValueMaterials* materials = GetValueMaterials();
    if (text.empty() || !materials)
        return MaterialId();
    // Any dot, colon or slash makes the text a picture file, so a name such as "Steel" is looked
    // up while "pics\valve.bmp" goes on as a file.
    if (text.find_first_of(".:/\\") == std::string::npos)
        return materials->FindByName(text);
    // Either kind of slash may come last. "pics\valve.bmp" gives the image name "valve.bmp", while
    // the full path is made from the whole text.
    size_t slash = text.find_last_of("/\\");
    return materials->MaterialFromImage(slash == std::string::npos ? text : text.substr(slash + 1), MakeFullPath(text));
}

SOBDrawingData::SOBDrawingData() {
    Recentre();
}

// Members are destroyed in reverse order of declaration, which would leave the elements until
// after the shape, picture and procedures. Clearing here destroys them while the rest of the
// drawing still exists.
SOBDrawingData::~SOBDrawingData() {
    elements.clear();
}

void SOBDrawingData::SetOwner(SimObjBase* item) {
    owner = item;
    // The procedure list takes a SimObj owner only. A plain item leaves it without one, and the
    // kind test is what makes the static_cast valid.
    procedures.SetOwner(item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr, nullptr);
}

// Empties the drawing without telling the areas, unlike RemoveElement. The rectangle, colours,
// style, area entries and procedures stay. The window is not owned, so without keepWindow only the
// pointer is dropped.
void SOBDrawingData::Clear(bool keepWindow, bool keepMarked) {
    if (keepMarked) {
        elements.erase(std::remove_if(elements.begin(), elements.end(),
                                      [](const std::unique_ptr<NODrawingData>& e) { return !e->keepMark; }),
                       elements.end());
    } else {
        elements.clear();
    }
    picture = MaterialId();
    if (!keepWindow)
        window = nullptr;
    flags &= ~kFlagMarked;
    // Comes after the picture is emptied, so a kept window that had a custom size is handed the
    // empty picture.
    SetCustomSize(false);
    shape3D.reset();
}

// New elements go to the front, whereas loading and copying append. The drawing owns the element;
// the returned pointer survives later growth of the vector, as the vector moves only the
// unique_ptr.
NODrawingData* SOBDrawingData::AddElement() {
    elements.insert(elements.begin(), std::make_unique<NODrawingData>(this));
    return elements.front().get();
}

// Finds head elements only; for a chained member, an element of another drawing or null it does
// nothing.
void SOBDrawingData::RemoveElement(NODrawingData* element) {
    auto it = std::find_if(elements.begin(), elements.end(),
                           [element](const std::unique_ptr<NODrawingData>& e) { return e.get() == element; });
    if (it == elements.end())
        return;
    // The area is told while the element still exists, so this must stay ahead of the erase.
    if (!(flags & kFlagTookRect))
        if (ProcessArea* area = TopArea(element))
            area->RemoveElement(element);
    elements.erase(it);
}

void SOBDrawingData::RemoveElementsOf(const SimObjBase* item) {
    if (!item)
        return;
    // Collected first, because RemoveElement erases from the vector and would invalidate the loop
    // above it.
    std::vector<NODrawingData*> doomed;
    for (auto& element : elements)
        if (element->drawing == &item->drawing || element->owner == item)
            doomed.push_back(element.get());
    for (NODrawingData* element : doomed)
        RemoveElement(element);
}

// Expects a real area: null would match the heads that have no area. Entries are nulled in place
// instead of erased, so the indexes used by AreaEntry do not shift.
void SOBDrawingData::RemoveElementsShowingArea(const ProcessArea* area) {
    for (auto& entry : areaEntries)
        if (entry.first == area)
            entry.first = nullptr;
    std::vector<NODrawingData*> doomed;
    for (auto& element : elements) {
        // A chained member only loses its pointer to the area; a head that shows the area is
        // removed along with its chain.
        for (NODrawingData* member = element->next.get(); member; member = member->next.get())
            if (member->area == area)
                member->area = nullptr;
        if (element->area == area)
            doomed.push_back(element.get());
    }
    for (NODrawingData* element : doomed) {
        element->area = nullptr; // the area is going away: do not tell it
        RemoveElement(element);
    }
}

// Searches chained members as well as heads and returns the first match in list order.
NODrawingData* SOBDrawingData::FindElementById(int32_t elementId) const {
    for (auto& element : elements)
        for (NODrawingData* e = element.get(); e; e = e->next.get())
            if (e->id == elementId)
                return e;
    return nullptr;
}

NODrawingData* SOBDrawingData::FirstElement() const {
    return elements.empty() ? nullptr : elements.front().get();
}

// Null starts the walk, and null comes back after the last head or for an element that is not a
// head here. Each step searches from the front.
NODrawingData* SOBDrawingData::NextElement(const NODrawingData* element) const {
    if (!element)
        return FirstElement();
    // Written as i + 1 < size because size - 1 would wrap round to a huge number on an empty list.
    for (size_t i = 0; i + 1 < elements.size(); ++i)
        if (elements[i].get() == element)
            return elements[i + 1].get();
    return nullptr;
}

// Only the head's area counts, so a chained member is traced back through its head pointers first.
ProcessArea* SOBDrawingData::TopArea(const NODrawingData* element) const {
    if (!element)
        return nullptr;
    while (element->head)
        element = element->head;
    return element->area;
}

// Coordinates come from files: the arithmetic on them is done in 64 bits and
// kept to the 32 bits they are stored in (modular, as C++20 defines the narrowing),
// so that no stored rectangle can overflow it.
void SOBDrawingData::Recentre() {
    // Both edges belong to the rectangle, hence the + 1: left 10 and right 19 give 10 + 10 / 2 =
    // 15.
    centreX = static_cast<int32_t>(left + (int64_t{right} - left + 1) / 2);
    centreY = static_cast<int32_t>(top + (int64_t{bottom} - top + 1) / 2);
}

void SOBDrawingData::Refresh() {
    // The window gets a width that counts both edges: left 10 and right 19 make 10. Corners read
    // from a file may be reversed, and the clamp turns the negative size into 0.
    if (window && window->IsShown())
        window->Place(left, top, static_cast<int32_t>(std::clamp<int64_t>(int64_t{right} - left + 1, 0, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(int64_t{bottom} - top + 1, 0, INT32_MAX)));
    for (auto& element : elements)
        element->RefreshPosition();
}

// Takes two opposite corners in any order: (20, 5) and (10, 30) become left 10, top 5, right 20,
// bottom 30.
void SOBDrawingData::SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    top = std::min(y1, y2);
    bottom = std::max(y1, y2);
    Recentre();
    Refresh();
}

void SOBDrawingData::MoveTo(int32_t x, int32_t y) {
    // The distances must be taken before left and top are overwritten, or the item would change
    // size as it moves.
    const int64_t w = int64_t{right} - left;
    const int64_t h = int64_t{bottom} - top;
    left = x;
    top = y;
    right = static_cast<int32_t>(x + w);
    bottom = static_cast<int32_t>(y + h);
    Recentre();
    Refresh();
}

// The top left corner stays put. A width or height of zero or less leaves that direction as it
// was, so one side can be changed alone.
void SOBDrawingData::SetSize(int32_t w, int32_t h) {
    if (w > 0)
        right = static_cast<int32_t>(int64_t{left} + w);
    if (h > 0)
        bottom = static_cast<int32_t>(int64_t{top} + h);
    Recentre();
    Refresh();
}

// Moves the rectangle so that its anchor point lands on a grid line. Anchors 1 to 4 are the top
// left, top right, bottom left and bottom right corners; other values mean the centre.
SOBDrawingData::Rect SOBDrawingData::SnapToGrid(int anchor, Rect rect, int32_t gridX, int32_t gridY) {
    int32_t ax = rect.width / 2, ay = rect.height / 2;
    switch (anchor) {
    case 1: ax = 0; ay = 0; break;
    case 2: ax = rect.width; ay = 0; break;
    case 3: ax = 0; ay = rect.height; break;
    case 4: ax = rect.width; ay = rect.height; break;
    default: break;
    }
    // With centre anchor, x 13, width 20 and grid 8, the anchor is at 23, goes to 23 / 8 * 8 = 16,
    // and x becomes 6. Division cuts toward zero, so a negative anchor moves up toward 0. A grid
    // of zero or less leaves the axis alone.
    if (gridX > 0)
        rect.x = WrapSub((WrapAdd(ax, rect.x) / gridX) * gridX, ax);
    if (gridY > 0)
        rect.y = WrapSub((WrapAdd(ay, rect.y) / gridY) * gridY, ay);
    return rect;
}

void SOBDrawingData::SetPicture(const MaterialId& material) {
    picture = material;
    if (window)
        window->ShowPicture(picture);
}

void SOBDrawingData::SetColour(int32_t r, int32_t g, int32_t b) {
    red = r;
    green = g;
    blue = b;
    if (window)
        window->SetColour(r, g, b);
}

void SOBDrawingData::SetStyle(int32_t n) {
    style = n;
    if (window)
        window->SetStyle(n);
}

void SOBDrawingData::SetCustomSize(bool on) {
    const bool was = flags & kFlagCustomSize;
    if (on) {
        flags |= kFlagCustomSize;
        return;
    }
    flags &= ~kFlagCustomSize;
    // Only a real change from on to off shows the picture again; turning it on just sets the flag.
    if (was && window)
        window->ShowPicture(picture);
}

// Starts from the item's own corner, so elements can only enlarge the result. With left 10 and
// right 60, a visible head at x 30 and width 50 raises it to 90. Chained members are not measured.
void SOBDrawingData::GetExtent(int32_t& outRight, int32_t& outBottom) const {
    outRight = right;
    outBottom = bottom;
    for (auto& element : elements) {
        if (element->IsHidden())
            continue;
        // The element's far corner, wrapped as its window is placed.
        outRight = std::max(outRight, WrapAdd(WrapAdd(left, element->x), element->width));
        outBottom = std::max(outBottom, WrapAdd(WrapAdd(top, element->y), element->height));
    }
}

void SOBDrawingData::MarkBoundVariablesUsed() {
    for (auto& element : elements)
        for (NODrawingData* e = element.get(); e; e = e->next.get())
            if (e->variable)
                e->variable->SetReferenced(true);
}

// Each head first drops its chained members that show the variable; heads that show it themselves
// are collected and removed after the loop.
void SOBDrawingData::OnVariableRemoved(NumObj* variable) {
    std::vector<NODrawingData*> doomed;
    for (auto& element : elements) {
        element->RemoveMembersShowing(variable);
        if (element->variable == variable)
            doomed.push_back(element.get());
    }
    for (NODrawingData* element : doomed)
        RemoveElement(element);
}

// The test runs once for each head, before the area is told, so it may change the element first.
// While the loop runs, moved slots are empty, so neither the test nor the area may walk this list.
template <class Doomed>
void SOBDrawingData::RemoveElementsWhere(Doomed doomed) {
    std::vector<std::unique_ptr<NODrawingData>> removed;
    size_t kept = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (doomed(*elements[i])) {
            if (!(flags & kFlagTookRect))
                if (ProcessArea* area = TopArea(elements[i].get()))
                    area->RemoveElement(elements[i].get());
            removed.push_back(std::move(elements[i]));
        } else {
            // Survivors close up in their old order: of A, B, C, D with B and D doomed, C moves
            // from slot 2 to slot 1 and kept ends at 2.
            if (kept != i)
                elements[kept] = std::move(elements[i]);
            ++kept;
        }
    }
    // The slots cut off here are already empty. The removed elements die when the local vector
    // goes out of scope, after the list is complete again.
    elements.resize(kept);
}

void SOBDrawingData::OnVariablesRemoved(const std::unordered_set<const NumObj*>& variables) {
    if (variables.empty())
        return;
    RemoveElementsWhere([&variables](NODrawingData& element) {
        element.RemoveMembersShowingAny(variables);
        return variables.count(element.variable) != 0;
    });
}

// The set must not hold null, since each item's drawing address is taken. Gathering those
// addresses once makes the test on each element two lookups.
void SOBDrawingData::RemoveElementsOfAny(const std::unordered_set<const SimObjBase*>& items) {
    if (items.empty())
        return;
    std::unordered_set<const SOBDrawingData*> drawings;
    drawings.reserve(items.size());
    for (const SimObjBase* item : items)
        drawings.insert(&item->drawing);
    RemoveElementsWhere([&items, &drawings](NODrawingData& element) {
        return drawings.count(element.drawing) != 0 || items.count(element.owner) != 0;
    });
}

void SOBDrawingData::RemoveElementsShowingAreas(const std::unordered_set<const ProcessArea*>& areas) {
    if (areas.empty())
        return;
    for (auto& entry : areaEntries)
        if (areas.count(entry.first))
            entry.first = nullptr;
    // Relies on the test running before TopArea is asked: clearing the area there makes TopArea
    // return null.
    RemoveElementsWhere([&areas](NODrawingData& element) {
        for (NODrawingData* member = element.next.get(); member; member = member->next.get())
            if (areas.count(member->area))
                member->area = nullptr;
        if (!areas.count(element.area))
            return false;
        element.area = nullptr; // the area is going away: do not tell it
        return true;
    });
}

void SOBDrawingData::OnVariableChanged(int32_t a, int32_t b) {
    for (auto& element : elements)
        element->OnVariableChanged(a, b);
}

void SOBDrawingData::OnVariableReplaced(NumObj* old, NumObj* replacement) {
    for (auto& element : elements)
        element->ReplaceVariable(old, replacement);
}

// An index out of range gives a null area with weight 0. An entry whose area was removed also has
// a null area, so null does not mark the end of the list.
std::pair<ProcessArea*, float> SOBDrawingData::AreaEntry(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= areaEntries.size())
        return {nullptr, 0.0f};
    return areaEntries[static_cast<size_t>(index)];
}

bool SOBDrawingData::RemoveDrawnShape(int32_t number) {
    for (auto& element : elements)
        if (element->RemoveShape(number))
            return true;
    return false;
}

// An empty list gives 0, and the result is never below that.
void SOBDrawingData::RecomputeLastElementId() {
    int32_t highest = 0;
    for (auto& element : elements)
        highest = std::max(highest, element->MaxId());
    lastElementId = highest;
}

// Replaces this drawing's content with the source's but keeps its window. Elements are bound again
// by variable name to this owner's variables, so the copy does not show the source's. Copying from
// null or from itself changes nothing.
void SOBDrawingData::CopyFrom(const SOBDrawingData* source, ScopeChain* scopeChain, bool keepMarked, bool takeRect,
                              bool hiddenSet, int elementOption, SimulationObjectSystem* listOption, int shapeMode,
                              bool copyPicture, bool takeSourcePosition) {
    (void)takeSourcePosition; // the 3D shape keeps its place through the shape services
    if (!source || source == this)
        return;
    Clear(true, keepMarked);
    lastElementId = keepMarked ? std::max(lastElementId, source->lastElementId) : source->lastElementId;
    // With takeRect the rectangle comes along and the flag stops later removals from telling
    // areas, but the procedures and picture are left out. Otherwise the procedures are copied and
    // this drawing keeps its own rectangle.
    if (takeRect) {
        left = source->left;
        top = source->top;
        right = source->right;
        bottom = source->bottom;
        Recentre();
        flags |= kFlagTookRect;
    } else {
        procedures.CopyFrom(source->procedures, listOption, nullptr);
    }
    value120 = source->value120;
    orderNumber = source->orderNumber;
    // These three bits follow the source both on and off, and the others stay: own flags 0x402
    // with source flags 0x5 give 0x407.
    for (int32_t bit : {kFlagMarked, kFlagCopyKept, kFlagCustomSize})
        flags = (flags & ~bit) | (source->flags & bit);
    if (copyPicture && !takeRect)
        SetPicture(source->picture);
    SetColour(source->red, source->green, source->blue);
    SetStyle(source->style);
    // Mode 1 copies the shape and mode 2 asks for a linked one. In other cases there is none,
    // because Clear has already dropped the old shape.
    if ((shapeMode == 1 || shapeMode == 2) && source->shape3D && shapeServices)
        shape3D = shapeServices->CopyShape(*source->shape3D, owner, shapeMode == 2);
    // Elements are appended in the source's order, so a copy reads like its source.
    std::vector<std::unique_ptr<NODrawingData>> copies;
    for (auto& element : source->elements) {
        if (element->owner != source->owner) {
            GetUserNotice().Show("Software error #1 in SOBDrawingData::CopyFrom", "Tarvik");
            continue;
        }
        if (!element->variable) {
            GetUserNotice().Show("Software error #2 in SOBDrawingData::CopyFrom", "Tarvik");
            continue;
        }
        // A call copies either the hidden or the visible elements, as hiddenSet says. Mode 0 also
        // leaves out elements that have a 3D item.
        if (element->IsHidden() != hiddenSet || (element->item3D && shapeMode == 0))
            continue;
        const std::string& variableName = element->variable->GetName();
        NumObj* variable = nullptr;
        NumObjList* handedList = nullptr;
        // An owner's own lists take precedence and the scope chain serves only a drawing without
        // one. An element whose variable is not found is dropped silently.
        if (owner) {
            if (element->scope == ScopeDynamic)
                variable = owner->dynamicVariables.Find(variableName), handedList = &owner->dynamicVariables;
            else if (element->scope == ScopeStatic)
                variable = owner->staticVariables.Find(variableName), handedList = &owner->staticVariables;
        } else if (scopeChain) {
            variable = scopeChain->FindInScope(variableName, ScopeUnknown);
            handedList = scopeChain->FindListOf(variable);
        }
        if (!variable)
            continue;
        auto copy = std::make_unique<NODrawingData>(this);
        copy->CopyFrom(variable, handedList, element.get(), takeRect, elementOption, shapeMode);
        copies.push_back(std::move(copy));
    }
    // Appended after any marked elements that Clear kept.
    for (auto& copy : copies)
        elements.push_back(std::move(copy));
    RecomputeLastElementId();
}

// The order must match the newest branch of Load. The centre is not written, as Load works it out
// again.
void SOBDrawingData::Save(Archive& ar) const {
    Archive::Fields(ar).Long(flags).Long(left).Long(top).Long(right).Long(bottom).Long(red).Long(green).Long(blue).Long(
        style);
    WriteMaterialReference(ar, picture);
    ar.WriteLong(value120);
}

void SOBDrawingData::ReadPictureText(Archive& ar) {
    picture = MaterialFromPictureText(ar.ReadStringObject());
}

// Fields depend on the file version, and each one must be read even if its value is dropped, or
// the fields after it would be read from the wrong place.
void SOBDrawingData::Load(Archive& ar, float version) {
    const double v = version;
    if (v > 1.761) {
        flags = ar.ReadLong();
        left = ar.ReadLong();
        top = ar.ReadLong();
        right = ar.ReadLong();
        bottom = ar.ReadLong();
        red = ar.ReadLong();
        green = ar.ReadLong();
        blue = ar.ReadLong();
        style = ar.ReadLong();
        if (v > 2.105)
            picture = ReadMaterialReference(ar, version);
        else
            ReadPictureText(ar);
        value120 = ar.ReadLong();
        // A 2.05 file has the picture as text and gets the old layout flag; a 2.08 file still has
        // the text but keeps its stored flags.
        if (v < 2.073)
            flags |= kFlagOldLayout;
    } else {
        // A 1.6 file, for example, gives a short and two longs that are dropped, then the
        // rectangle, the colours and style, and the picture text. It has no flags, so those
        // already set stay.
        if (v > 1.559 && v < 1.677)
            ar.ReadShort();
        if (v < 1.677) {
            ar.ReadLong();
            ar.ReadLong();
        }
        if (v > 1.715)
            flags = ar.ReadLong();
        left = ar.ReadLong();
        top = ar.ReadLong();
        right = ar.ReadLong();
        bottom = ar.ReadLong();
        if (v > 1.591) {
            red = ar.ReadLong();
            green = ar.ReadLong();
            blue = ar.ReadLong();
            style = ar.ReadLong();
        }
        if (v > 1.53)
            ReadPictureText(ar);
        flags |= kFlagOldLayout;
    }
    Recentre();
}

void SOBDrawingData::Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext) {
    (void)system;
    ar.WriteLong(static_cast<int32_t>(elements.size()));
    for (auto& element : elements)
        element->Save(ar, exportContext);
    // The short tells the reader whether a shape follows, so a shape is announced only when the
    // services can write it.
    if (shape3D && shapeServices) {
        ar.WriteShort(1);
        shapeServices->WriteItemShape(ar, *shape3D);
    } else {
        ar.WriteShort(0);
    }
    ar.WriteLong(static_cast<int32_t>(areaEntries.size()));
    for (auto& [area, weight] : areaEntries) {
        // An entry whose area was removed is still written, with id 0, so the count above stays
        // right.
        ar.WriteLong(area ? area->id : 0);
        ar.WriteLong(0);
        ar.WriteFloat(weight);
    }
    procedures.Save(ar, exportContext);
}

// Appends to the elements already present and needs left and top from an earlier Load.
void SOBDrawingData::Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version,
                                  bool copying) {
    (void)context;
    const double v = version;
    const int32_t n = ar.ReadLong();
    // Each record holds many items, so a count that the stream cannot hold stops at its end.
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        elements.push_back(std::make_unique<NODrawingData>(this));
        // Stored positions are relative to this drawing, so they are read back against it.
        elements.back()->Load(ar, system, system ? &system->globalScopeChain : nullptr, copying, left, top, version);
    }
    bool shapeRead = false;
    // The version is tested first, so the short is read only from files that have it.
    if (v > 1.775 && ar.ReadShort() == 1) {
        if (v > 1.779) {
            if (shapeServices) {
                shape3D = shapeServices->ReadItemShape(ar, version, owner);
                shapeRead = shape3D != nullptr;
            }
        } else {
            ar.ReadStringObject();
        }
    }
    // An item with an owner gets an empty shape when none was read, provided the services are
    // installed.
    if (!shapeRead && owner && shapeServices)
        shape3D = shapeServices->MakeEmptyShape(owner, owner->IsKindOf(kTypeProcessArea));
    if (v > 2.003) {
        const int32_t m = ar.ReadLong();
        for (int32_t i = 0; i < m && ar.Good(); ++i) {
            int32_t areaId = ar.ReadLong();
            float weight = 1.0f;
            // A 2.005 file stores only the id, so the weight stays 1. A 2.02 file adds a long, a
            // short and the weight.
            if (v > 2.009) {
                ar.ReadLong();
                if (v < 2.041)
                    ar.ReadShort();
                weight = ar.ReadFloat();
            }
            SimObjBase* area = system ? system->FindItem(areaId) : nullptr;
            // Checked after the whole entry is read, so an unknown id or an item that is no area
            // is dropped without disturbing the next entry.
            if (area && area->IsKindOf(kTypeProcessArea))
                areaEntries.emplace_back(static_cast<ProcessArea*>(area), weight);
        }
    }
    RecomputeLastElementId();
    if (v > 2.033)
        procedures.Load(ar, version, system);
}

} // namespace tarvik
