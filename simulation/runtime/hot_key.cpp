/*
 * Binds a key code and its modifiers to one untyped target pointer, and saves, loads, formats and
 * looks up these bindings. The setters write pointer and kind together, and the getters cast the
 * pointer back only when the kind matches, so the kind alone tells what the pointer is. A record
 * names its target by item id, and loading resolves that id through the object system, so the
 * items must be there before the keys are read. A loaded list keeps only the keys whose target was
 * resolved.
 */
#include "simulation/runtime/hot_key.h"

#include "core/archive/archive.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/object_system.h"

#include <algorithm>

namespace tarvik {

void HotKey::SetDisplayElement(NODrawingData* element) {
    target = element;
    kind = element ? kDisplayElement : kNone;
}

void HotKey::SetArea(ProcessArea* area) {
    target = area;
    kind = area ? kArea : kNone;
}

void HotKey::SetItem(SimObj* item) {
    target = item;
    kind = item ? kItem : kNone;
}

NODrawingData* HotKey::GetDisplayElement() const {
    return kind == kDisplayElement ? static_cast<NODrawingData*>(target) : nullptr;
}

ProcessArea* HotKey::GetArea() const {
    return kind == kArea ? static_cast<ProcessArea*>(target) : nullptr;
}

SimObj* HotKey::GetItem() const {
    return kind == kItem ? static_cast<SimObj*>(target) : nullptr;
}

void HotKey::Save(Archive& ar, SimulationObjectSystem* system) const {
    ar.WriteLong(keyCode);
    ar.WriteShort(static_cast<int16_t>(modifiers));
    ar.WriteShort(static_cast<int16_t>(kind));
    // The other kinds end here with no id, and Load stops at the same point, so the next record is
    // read from its start.
    if (kind != kArea && kind != kItem)
        return;
    const SimObjBase* item = kind == kArea ? static_cast<const SimObjBase*>(GetArea())
                                           : static_cast<const SimObjBase*>(GetItem());
    // The pointer comparison also rules out a different item found under the same id; 0 is then
    // written.
    int32_t id = 0;
    if (system && item && system->FindItem(item->id) == item)
        id = item->id;
    ar.WriteLong(id);
}

void HotKey::Load(Archive& ar, float version, SimulationObjectSystem* system) {
    Clear();
    keyCode = ar.ReadLong();
    modifiers = static_cast<uint16_t>(ar.ReadShort());
    int32_t expected = kArea;
    // Files not above 1.691 hold no kind, so the key is taken as an area's and the id follows at
    // once.
    if (static_cast<double>(version) > 1.691) {
        expected = ar.ReadShort();
        if (expected != kArea && expected != kItem)
            return;
    }
    // Read even without a system, so that the archive still moves past the whole record.
    int32_t id = ar.ReadLong();
    if (!system)
        return;
    SimObjBase* item = system->FindItem(id);
    if (item && expected == kArea && item->IsKindOf(kTypeProcessArea))
        SetArea(static_cast<ProcessArea*>(item));
    else if (item && expected == kItem && item->IsKindOf(kTypeSimObj))
        SetItem(static_cast<SimObj*>(item));
    else
        target = nullptr, kind = kNone;
}

std::string FormatHotKey(const HotKey& key) {
    if (key.keyCode == 0)
        return {};
    std::string text;
    if (key.HasCtrl())
        text += "Ctrl + ";
    if (key.HasAlt())
        text += "Alt + ";
    if (key.HasShift())
        text += "Shift + ";
    int32_t c = key.keyCode;
    // Each table is indexed by the offset from the first code of its range: 39 - 37 = 2 gives
    // Right Arrow.
    static const char* const arrows[] = {"Left Arrow", "Up Arrow", "Right Arrow", "Down Arrow"};
    static const char* const keypad[] = {"*", "+", "\\", "-", ".", "/"};
    static const char* const punctuation[] = {"+", ",", "-", "."};
    if (c == 35)
        text += "End";
    else if (c == 36)
        text += "Home";
    else if (c >= 37 && c <= 40)
        text += arrows[c - 37];
    else if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90))
        text += static_cast<char>(c);
    else if (c >= 96 && c <= 105)
        text.append("Keypad ").append(std::to_string(c - 96));
    else if (c >= 106 && c <= 111)
        text.append("Keypad ").append(keypad[c - 106]);
    else if (c >= 112 && c <= 135)
        text.append("F").append(std::to_string(c - 111));
    else if (c >= 187 && c <= 190)
        text += punctuation[c - 187];
    return text;
}

// The first entry with equal code and modifiers decides: if it is bound to an item, the result is
// null and later entries are not tried.
ProcessArea* HotKeyList::FindAreaForKey(int32_t keyCode, uint16_t modifiers) const {
    for (const HotKey& k : keys)
        if (k.keyCode == keyCode && k.modifiers == modifiers)
            return k.GetArea();
    return nullptr;
}

void HotKeyList::RemoveArea(const ProcessArea* area) {
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const HotKey& k) { return k.kind == HotKey::kArea && k.target == area; }),
               keys.end());
}

void HotKeyList::SaveList(Archive& ar, SimulationObjectSystem* system) const {
    ar.WriteLong(static_cast<int32_t>(keys.size()));
    for (const HotKey& k : keys)
        k.Save(ar, system);
}

void HotKeyList::LoadList(Archive& ar, float version, SimulationObjectSystem* system) {
    keys.clear();
    int32_t count = ar.ReadLong();
    // An archive that is no longer good ends the loop early, whatever the count says.
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        HotKey k;
        k.Load(ar, version, system);
        if ((k.kind == HotKey::kArea || k.kind == HotKey::kItem) && k.target)
            keys.push_back(k);
    }
}

} // namespace tarvik
