/*
 * Turns scene variables into text and back, copies values between two of the same kind, and moves
 * them through archives. A record starts with the kind code, which CreateVariableFromArchive reads
 * to pick the class through MakeVariable; Load then takes the common fields and hands over to that
 * class's LoadValue, in the order Save wrote them. Links, areas and lights are named by path or
 * name in texts and looked up again when a text is set. Sound variables also share a registry of
 * live objects, through which their loaded sounds can be dropped all at once while the variables
 * stay.
 */
#include "engine/scene/scene_variable.h"

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/float_to_int.h"
#include "engine/gfx/media.h"
#include "engine/gfx/object_factory.h"
#include "simulation/runtime/message_log.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace tarvik {

namespace {

// The counter is raised before use, so the first variable gets 1 and serials grow in order of
// construction. It is a plain integer without locking.
uint64_t nextSerial = 0;

// Numbers as text in the "C" form whatever the locale, read as the C
// library reads them: leading blanks and a plus sign are passed over, what
// does not start a number gives 0.
std::string_view NumberStart(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

// std::from_chars takes neither leading blanks nor a plus sign, hence NumberStart. A number no
// float can hold, such as "1e50", gives 0 just like text that is no number, and end then stays at
// the start of the number.
float ParseFloat(std::string_view text, const char** end = nullptr)
{
    text = NumberStart(text);
    float value = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end)
        *end = result.ec == std::errc() ? result.ptr : text.data();
    return result.ec == std::errc() ? value : 0.0f;
}

// Reads whole digits and stops at the first other character, so "12abc" gives 12.
int32_t ParseInt(std::string_view text, const char** end = nullptr)
{
    text = NumberStart(text);
    // Parsing in 64 bits lets values just past the int range be clamped: "3000000000" becomes
    // 2147483647. Only what overflows 64 bits too takes the out-of-range branch, where value was
    // not written and the sign must come from the text.
    int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end)
        *end = result.ptr;
    if (result.ec == std::errc::result_out_of_range)
        return text.front() == '-' ? INT32_MIN : INT32_MAX;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string Fixed(float value, int decimals)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// The set is built on first use, so it exists before any variable's constructor has finished,
// whatever the order of static initialisation, and outlives static variables.
std::set<SoundVariable*>& SoundVariables()
{
    static std::set<SoundVariable*> all;
    return all;
}

// Null when the other variable is of another class. Each AssignFrom rests on this: it returns
// false and leaves its own value alone.
template <typename T>
const T* Same(const Variable& other)
{
    return dynamic_cast<const T*>(&other);
}

} // namespace

// --- Base

Variable::Variable(int32_t kindCode) : kind(kindCode), serial(++nextSerial) {}

// Only the two number kinds answer; for the others out is left untouched. Large ints lose
// precision on the way: 16777217 comes out as 16777216.
bool Variable::GetFloat(float& out) const
{
    if (const auto* f = dynamic_cast<const FloatVariable*>(this)) {
        out = f->value;
        return true;
    }
    if (const auto* i = dynamic_cast<const IntegerVariable*>(this)) {
        out = static_cast<float>(i->value);
        return true;
    }
    return false;
}

// The field order is the file format. Load does not read the kind back, since
// CreateVariableFromArchive has already consumed it.
void Variable::Save(Archive& archive) const
{
    archive.WriteLong(kind);
    archive.WriteString(name);
    archive.WriteBool(noDynamicState);
    SaveValue(archive);
}

void Variable::Load(Archive& archive, float version)
{
    name = archive.ReadStringObject();
    // Older records go straight from the name to the value. Reading a flag from them would eat the
    // start of the value and shift everything after it.
    if (VersionAbove(version, 2.237))
        noDynamicState = archive.ReadLong() == 1;
    LoadValue(archive, version);
}

// --- Numbers

std::string FloatVariable::Text() const
{
    // Four decimals are kept, so 1.5 gives "1.5000" and 0.00001 gives "0.0000". A trip through
    // text can therefore lose digits.
    return Fixed(value, 4);
}

// Never refuses a text: "abc" sets 0 and still returns true.
bool FloatVariable::SetFromText(const std::string& text)
{
    value = ParseFloat(text);
    return true;
}

bool FloatVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<FloatVariable>(other);
    if (same)
        value = same->value;
    return same != nullptr;
}

void FloatVariable::SaveValue(Archive& archive) const
{
    archive.WriteFloat(value);
}

void FloatVariable::LoadValue(Archive& archive, float)
{
    value = archive.ReadFloat();
}

std::string IntegerVariable::Text() const
{
    return std::to_string(value);
}

bool IntegerVariable::SetFromText(const std::string& text)
{
    value = ParseInt(text);
    return true;
}

bool IntegerVariable::SetFloat(float number)
{
    value = TruncateToInt32(number);
    return true;
}

bool IntegerVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<IntegerVariable>(other);
    if (same)
        value = same->value;
    return same != nullptr;
}

void IntegerVariable::SaveValue(Archive& archive) const
{
    archive.WriteLong(value);
}

void IntegerVariable::LoadValue(Archive& archive, float)
{
    value = archive.ReadLong();
}

// --- Links and locations

bool LinkVariable::SetFromText(const std::string& text)
{
    if (text.empty()) {
        link.Reset();
        return true;
    }
    // An unknown path returns before the assignment, so the former link is kept.
    ItemLink* found = TheSceneEngine.FindByPath(text);
    if (!found)
        return false;
    link = ItemLinkReference(found);
    return true;
}

bool LinkVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<LinkVariable>(other);
    if (same)
        link = same->link;
    return same != nullptr;
}

void LinkVariable::LoadValue(Archive& archive, float)
{
    // Older files hold the link in the same form: a flag and the path.
    link.Reset();
    link.Load(archive);
}

// An item at path "Tank" gives "Tank:1:(1.00,2.00,3.00):(0.50,0.00)". The item wins over the
// walking area, and with neither the placement is not written at all.
std::string LocationVariable::Text() const
{
    int32_t kind = 0;
    std::string name;
    if (const EngineItem* item = location.itemLink.GetItem()) {
        kind = 1;
        name = item->GetPath();
    } else if (!location.walkingArea.IsEmpty()) {
        kind = 2;
        name = location.walkingArea.GetName();
    } else {
        return "NULL";
    }
    const Placement& p = location.placement;
    return name + ":" + std::to_string(kind) + ":(" + Fixed(p.position.x, 2) + "," + Fixed(p.position.y, 2) + "," +
           Fixed(p.position.z, 2) + "):(" + Fixed(p.firstAngle, 2) + "," + Fixed(p.secondAngle, 2) + ")";
}

// Everything is parsed into locals and assigned at the end, so a text that is refused leaves the
// old location as it was.
bool LocationVariable::SetFromText(const std::string& text)
{
    if (text == "NULL") {
        location = ItemLocation();
        location.placement = Placement();
        return true;
    }
    // name ":" kind ":(" x "," y "," z "):(" a "," b ")": the name may hold
    // colons, so the numbers are taken from the end.
    size_t open = text.rfind(":(");
    // Searching on from open - 1 finds the position group before the angle group. With open at 0
    // the subtraction would wrap round and find the same group again. In
    // "a:1:(1.00,2.00,3.00):(0.50,0.00)" open is 20 and first is 3.
    size_t first = open == std::string::npos || open == 0 ? std::string::npos : text.rfind(":(", open - 1);
    if (first == std::string::npos)
        return false;
    // In the same example this finds the colon at 1, which leaves "a" as the name and "1" as the
    // kind. If first is 0, the search position wraps and covers the whole text; the hit then lies
    // at or after first and is refused below.
    size_t kindColon = text.rfind(':', first - 1);
    if (kindColon == std::string::npos || kindColon >= first)
        return false;
    std::string name = text.substr(0, kindColon);
    int32_t kind = ParseInt(std::string_view(text).substr(kindColon + 1, first - kindColon - 1));
    Placement place;
    const char* cursor = text.c_str() + first + 2;
    const char* stop = text.c_str() + text.size();
    float* fields[5] = {&place.position.x, &place.position.y, &place.position.z, &place.firstAngle,
                        &place.secondAngle};
    for (int i = 0; i < 5; ++i) {
        const char* end = nullptr;
        *fields[i] = ParseFloat(std::string_view(cursor, static_cast<size_t>(stop - cursor)), &end);
        if (end == cursor)
            return false;
        cursor = end;
        // Passes over whatever separates two numbers, be it one comma or the "):(" between
        // position and angles, so one loop reads all five fields.
        while (cursor < stop && (*cursor == ',' || *cursor == ')' || *cursor == ':' || *cursor == '('))
            ++cursor;
    }
    // The location's own record binds the name, as a scene load would.
    MemoryStream stream;
    {
        Archive writer(&stream, true);
        // Any kind other than 2 is treated as an item. The longs and the name must follow the
        // order in which ItemLocation::Load reads them.
        writer.WriteLong(kind == 2 ? 2 : 1);
        if (kind == 2)
            writer.WriteLong(1);
        writer.WriteString(name);
    }
    MemoryStream input(stream.View());
    Archive reader(&input, false);
    ItemLocation found;
    found.Load(reader, 2.296f);
    // A name that binds to neither an item nor an area is refused here, before the variable is
    // touched.
    if (!found.itemLink.GetItem() && found.walkingArea.IsEmpty())
        return false;
    location = found;
    // The placement was parsed apart from the record, so it has to go in after the location is
    // assigned.
    location.placement = place;
    return true;
}

bool LocationVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<LocationVariable>(other);
    if (same) {
        location = same->location;
        location.placement = same->location.placement;
    }
    return same != nullptr;
}

// --- Sounds

SoundVariable::SoundVariable() : Variable(5)
{
    // The registry holds bare pointers. Copying is deleted in the base, so every sound variable
    // enters here and leaves in the destructor.
    SoundVariables().insert(this);
}

SoundVariable::~SoundVariable()
{
    SoundVariables().erase(this);
}

const std::set<SoundVariable*>& SoundVariable::All()
{
    return SoundVariables();
}

bool SoundVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<SoundVariable>(other);
    if (same)
        SetFileName(same->fileName);
    return same != nullptr;
}

// The loaded sound is dropped even when the name is unchanged; GetSound loads the new file when it
// is next needed. The volume stays.
void SoundVariable::SetFileName(const std::string& file)
{
    fileName = file;
    sound.reset();
}

// A failure is not remembered: each later call tries again, and posts its problem again if there
// is one.
ObjectSound* SoundVariable::GetSound()
{
    if (sound || fileName.empty())
        return sound.get();
    GFX* gfx = TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
    SND* system = gfx ? gfx->GetSoundSystem() : nullptr;
    if (!system)
        return nullptr;
    std::unique_ptr<ObjectSound> made = system->CreateSound();
    std::string problem;
    if (!made || !OpenMediaFile(*made, JoinBaseFolder("sounds/" + fileName), &problem)) {
        if (!problem.empty())
            GetMessageLog().PostText(problem);
        return nullptr;
    }
    // The sound is kept only once its file has opened, so the member is either null or loaded.
    sound = std::move(made);
    return sound.get();
}

float SoundVariable::GetLength()
{
    ObjectSound* s = GetSound();
    return s ? s->GetDuration() : 0.0f;
}

void SoundVariable::Play(bool loop)
{
    ObjectSound* s = GetSound();
    if (!s)
        return;
    // A sound already running is stopped first, so a second call starts it afresh.
    if (s->IsPlaying())
        s->Stop();
    s->Enable3D(false);
    s->Play(loop);
    // The volume is kept in the variable and given to the sound at each start, since the sound
    // object may have been made anew since SetVolume.
    s->SetVolume(volume);
}

// The item's world position is read once per call, and set before playing starts.
void SoundVariable::Play3D(const EngineItem& item, bool loop)
{
    ObjectSound* s = GetSound();
    if (!s)
        return;
    if (s->IsPlaying())
        s->Stop();
    s->Enable3D(true);
    s->SetPosition3D(item.GetWorldMatrix().Translation());
    if (SND* system = s->GetSystem())
        system->CommitListener();
    s->Play(loop);
    s->SetVolume(volume);
}

void SoundVariable::Stop()
{
    // Uses the member and not GetSound, so that stopping a sound never loads its file. IsPlaying
    // does the same.
    if (sound)
        sound->Stop();
}

bool SoundVariable::IsPlaying()
{
    return sound && sound->IsPlaying();
}

void SoundVariable::SetVolume(float decibels)
{
    volume = decibels;
    if (sound)
        sound->SetVolume(decibels);
}

// Only the file name is stored; the volume is not part of the record.
void SoundVariable::SaveValue(Archive& archive) const
{
    archive.WriteString(fileName);
}

void SoundVariable::LoadValue(Archive& archive, float)
{
    SetFileName(archive.ReadStringObject());
}

void ReleaseAllVariableSounds()
{
    // ReleaseSound resets a pointer and leaves the set alone, so the iteration stays valid.
    for (SoundVariable* variable : SoundVariables())
        variable->ReleaseSound();
}

// --- Strings, zones, calls, lights

bool StringVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<StringVariable>(other);
    if (same)
        value = same->value;
    return same != nullptr;
}

void StringVariable::SaveValue(Archive& archive) const
{
    archive.WriteString(value);
}

void StringVariable::LoadValue(Archive& archive, float)
{
    value = archive.ReadStringObject();
}

// The observed pointer may be stale, so it is not dereferenced but looked up together with the
// serial, as an address alone can be reused by a later object.
WalkingAreaReference ExclusionZoneVariable::GetArea() const
{
    WalkingArea* live = FindLiveWalkingArea(observed, observedSerial);
    return live ? WalkingAreaReference(live) : WalkingAreaReference();
}

void ExclusionZoneVariable::SetArea(const WalkingAreaReference& area)
{
    observed = area.Get();
    // The serial must be taken now, while the caller's reference still holds the area.
    observedSerial = observed ? observed->GetSerial() : 0;
}

std::string ExclusionZoneVariable::Text() const
{
    WalkingAreaReference area = GetArea();
    std::string text = area.IsEmpty() ? "??" : area.GetName();
    text += "/";
    if (layer == TRANSITIONS_LAYER)
        text += "Trans.";
    else if (layer == CROSS_PA_TRANSITIONS_LAYER)
        text += "CrossPA";
    else
        text += std::to_string(layer);
    return text + "/" + std::to_string(zone);
}

bool ExclusionZoneVariable::SetFromText(const std::string& text)
{
    // The area's name may hold slashes: layer and zone are the last two parts.
    size_t last = text.rfind('/');
    // For "a/b/2/5" last is 5 and middle is 3, giving the name "a/b", layer 2 and zone 5. A text
    // with fewer than two slashes is refused.
    size_t middle = last == std::string::npos || last == 0 ? std::string::npos : text.rfind('/', last - 1);
    if (middle == std::string::npos)
        return false;
    std::string name = text.substr(0, middle);
    std::string layerText = text.substr(middle + 1, last - middle - 1);
    if (layerText == "Trans.")
        layer = TRANSITIONS_LAYER;
    else if (layerText == "CrossPA")
        layer = CROSS_PA_TRANSITIONS_LAYER;
    else
        layer = ParseInt(layerText);
    zone = ParseInt(std::string_view(text).substr(last + 1));
    WalkingAreaReference area = name == "??" ? WalkingAreaReference() : FindWalkingAreaByName(name);
    SetArea(area);
    return name == "??" || !area.IsEmpty();
}

bool ExclusionZoneVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<ExclusionZoneVariable>(other);
    if (same) {
        SetArea(same->GetArea());
        layer = same->layer;
        zone = same->zone;
    }
    return same != nullptr;
}

void ExclusionZoneVariable::SaveValue(Archive& archive) const
{
    GetArea().Save(archive);
    archive.WriteLong(layer);
    archive.WriteLong(zone);
}

void ExclusionZoneVariable::LoadValue(Archive& archive, float version)
{
    WalkingAreaReference area;
    area.Load(archive);
    // The local reference ends with this call; the area lives on only if something else holds it.
    SetArea(area);
    // Without these fields in the record, layer and zone keep the values they had, 0 in a new
    // variable.
    if (VersionAbove(version, 2.279)) {
        layer = archive.ReadLong();
        zone = archive.ReadLong();
    }
}

// Assignment carries the hook over, whereas the record and the text of this kind do not.
bool ProcCallVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<ProcCallVariable>(other);
    if (same)
        hook = same->hook;
    return same != nullptr;
}

std::string LightVariable::Text() const
{
    if (light < 0)
        return "???";
    return "Light #" + std::to_string(light) + " @ " + (object.IsEmpty() ? std::string("[root]") : object.GetPath());
}

bool LightVariable::SetFromText(const std::string& text)
{
    if (text == "???") {
        light = -1;
        object.Reset();
        return true;
    }
    const std::string head = "Light #";
    const std::string at = " @ ";
    // The first " @ " ends the number, so the path may contain another: "Light #2 @ a @ b" gives
    // light 2 and path "a @ b". The head itself holds no such mark, so split is at least 7 and the
    // length below cannot wrap.
    size_t split = text.find(at);
    if (text.compare(0, head.size(), head) != 0 || split == std::string::npos)
        return false;
    int32_t number = ParseInt(std::string_view(text).substr(head.size(), split - head.size()));
    std::string path = text.substr(split + at.size());
    ItemLinkReference target;
    if (path != "[root]") {
        ItemLink* found = TheSceneEngine.FindByPath(path);
        if (!found)
            return false;
        target = ItemLinkReference(found);
    }
    // Both members change only after the path was found, so a failed call leaves the variable as
    // it was.
    light = number;
    object = target;
    return true;
}

bool LightVariable::AssignFrom(const Variable& other)
{
    const auto* same = Same<LightVariable>(other);
    if (same) {
        object = same->object;
        light = same->light;
    }
    return same != nullptr;
}

void LightVariable::SaveValue(Archive& archive) const
{
    object.Save(archive);
    archive.WriteLong(light);
}

void LightVariable::LoadValue(Archive& archive, float)
{
    object.Reset();
    object.Load(archive);
    light = archive.ReadLong();
}

// --- Making

std::unique_ptr<Variable> MakeVariable(int32_t kind)
{
    // The codes are stored in files and must match the number each class passes to Variable;
    // otherwise a variable would be saved as one kind and read back as another.
    switch (kind) {
    case 1: return std::make_unique<FloatVariable>();
    case 2: return std::make_unique<IntegerVariable>();
    case 3: return std::make_unique<LinkVariable>();
    case 4: return std::make_unique<LocationVariable>();
    case 5: return std::make_unique<SoundVariable>();
    case 6: return std::make_unique<StringVariable>();
    case 7: return std::make_unique<ExclusionZoneVariable>();
    case 8: return std::make_unique<ProcCallVariable>();
    case 9: return std::make_unique<LightVariable>();
    default: return nullptr;
    }
}

std::unique_ptr<Variable> CreateVariableFromArchive(Archive& archive, float version)
{
    // For an unknown code the archive stands just behind the code. The record holds no length, so
    // its remainder cannot be skipped.
    std::unique_ptr<Variable> variable = MakeVariable(archive.ReadLong());
    if (variable)
        variable->Load(archive, version);
    return variable;
}

} // namespace tarvik
