/*
 * Keeps the members and drawing elements that belong to one area and works out the space they take
 * up. PrepareBuild sets the system, which AddMember needs, then gathers members by their stored
 * area id and elements from each item's drawing and the root drawing. Both lists hold plain
 * pointers to objects owned elsewhere, so anything destroyed before the area must be taken out
 * first. Member names are kept distinct on entry by renaming the newcomer.
 */
#include "simulation/objects/process_area.h"

#include "simulation/objects/display_element.h"
#include "simulation/runtime/object_system.h"
#include "core/base/wrapping.h"

#include <algorithm>

namespace tarvik {

ProcessArea::ProcessArea() {
    typeId = kTypeProcessArea;
    drawing.flags |= SOBDrawingData::kFlagCustomSize;
}

ProcessArea::~ProcessArea() {
    // Members that outlive the area must not keep pointing at it.
    for (SimObjBase* member : members)
        if (member->processArea == this)
            member->processArea = nullptr;
    members.clear();
    elements.clear();
}

bool ProcessArea::NameTaken(const std::string& candidate, const SimObjBase* except) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (*it != except && (*it)->GetName() == candidate)
            return true;
    return false;
}

bool ProcessArea::AddMember(SimObjBase* item) {
    if (!system || !item || item == this || !(item->IsKindOf(kTypeProcessArea) || item->IsKindOf(kTypeSimObj)))
        return false;
    if (item->processAreaId != 0) {
        // The old area may be this one, as when PrepareBuild adds an item that is already listed;
        // it is then taken out and appended again.
        SimObjBase* old = system->FindItem(item->processAreaId);
        if (old && old->IsKindOf(kTypeProcessArea))
            static_cast<ProcessArea*>(old)->RemoveMember(item);
    }
    item->SetProcessArea(this);
    // An area without an id lists no members, though the item's link to it has been set by now.
    if (id == 0)
        return false;
    if (NameTaken(item->GetName(), item))
        RenameMember(item);
    if (std::find(members.begin(), members.end(), item) == members.end()) {
        // A left edge this far out marks an item not yet placed. It goes 15 to the right of the
        // widest member, so a right edge of 200 puts it at 215; otherwise it goes to 0.
        if (item->drawing.left < -99998) {
            int32_t right = 0;
            for (SimObjBase* member : members)
                right = std::max(right, member->drawing.right);
            item->drawing.MoveTo(right > 0 ? WrapAdd(right, 15) : 0, 0);
        }
        members.push_back(item);
    }
    return true;
}

void ProcessArea::RemoveMember(SimObjBase* item) {
    auto it = std::find(members.begin(), members.end(), item);
    if (it != members.end())
        members.erase(it);
    if (!item)
        return;
    // Done even if the item was not in the list, since its stored area id can name this area
    // before members are gathered.
    item->SetProcessArea(nullptr);
    drawing.RemoveElementsOf(item);
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [item](NODrawingData* e) { return e->owner == item; }),
                   elements.end());
}

void ProcessArea::RenameMember(SimObjBase* item) {
    std::string candidate = "renamed " + item->GetName();
    // Each try is longer than the last, so a free name is found in the end: "Tank" becomes
    // "renamed Tank", then "renamed renamed Tank".
    while (NameTaken(candidate, item))
        candidate = "renamed " + candidate;
    item->SetName(candidate);
}

SimObjBase* ProcessArea::FindMemberByName(const std::string& memberName) const {
    for (SimObjBase* member : members)
        if (member->GetName() == memberName)
            return member;
    return nullptr;
}

bool ProcessArea::HasElement(const NODrawingData* element) const {
    return std::find(elements.begin(), elements.end(), element) != elements.end();
}

void ProcessArea::AddElement(NODrawingData* element) {
    if (element && !HasElement(element))
        elements.push_back(element);
}

void ProcessArea::RemoveElement(NODrawingData* element) {
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
}

void ProcessArea::CollectElementsOf(SOBDrawingData& source) {
    for (NODrawingData* element = source.FirstElement(); element; element = source.NextElement(element)) {
        // An element with a head belongs to the area of that head, whatever its own area says.
        const NODrawingData* top = element->head ? element->head : element;
        if (top->area == this)
            AddElement(element);
    }
}

bool ProcessArea::PrepareBuild(SimulationObjectSystem* target) {
    if (!target)
        return false;
    system = target;
    elements.clear();
    for (auto& [itemId, item] : target->Items()) {
        if (item->processAreaId == id && item.get() != this)
            AddMember(item.get());
        CollectElementsOf(item->drawing);
    }
    CollectElementsOf(target->rootDrawing);
    return true;
}

void ProcessArea::GetExtent(int32_t& right, int32_t& bottom) {
    right = 0;
    bottom = 0;
    for (SimObjBase* member : members) {
        // Nested areas drawn in style 5 do not count towards the extent.
        if (member->IsKindOf(kTypeProcessArea) && member->drawing.style == 5)
            continue;
        int32_t r = 0, b = 0;
        member->GetExtent(r, b);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    for (NODrawingData* element : elements) {
        // Both edges start from 0, so an empty area reports 0 by 0; an element at x 10 with width
        // 30 moves the right edge to at least 40.
        right = std::max(right, WrapAdd(element->x, element->width));
        bottom = std::max(bottom, WrapAdd(element->y, element->height));
    }
}

} // namespace tarvik
