/*
 * Decides which ports may connect, and keeps the table of port types from which new ports get
 * their variables. A type is itself a Port in the table, found by name or by id; creating a port
 * copies the type's variables into it. Files name a port's type by its text, because ids are
 * handed out afresh when a current table is loaded. The table therefore has to be loaded before
 * the ports that refer to it are read, or they come out undefined.
 */
#include "simulation/objects/port.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "core/base/user_notice.h"
#include "core/base/wrapping.h"
#include "simulation/objects/simobj.h"

namespace tarvik {

bool Port::IsCompatible(int32_t type, int32_t dir) const {
    // The order of the tests matters: an undefined side or two equal directions rule out a
    // connection even for a wildcard. A wildcard of direction 1 is refused by a partner of
    // direction 1 but accepted by one of direction 2 or 0.
    if (type == kPortUndefined || typeId == kPortUndefined)
        return false;
    if ((direction == 1 && dir == 1) || (direction == 2 && dir == 2))
        return false;
    if (type == kPortWildcard || type == kPortReservedPlug)
        return true;
    if (typeId == kPortWildcard || typeId == kPortReservedPlug)
        return true;
    return type == typeId;
}

int32_t Port::GetOwnerItemNumber() {
    // Ports without an owner and those of the reserved plug both report -1, so callers see no item
    // behind them.
    if (!owner || owner->IsKindOf(kTypePlugReserved))
        return -1;
    return owner->id;
}

namespace {

// The one copy of each template name that ports share. Names are only added:
// they are the templates' names and the old names of renamed ports, which
// stay few.
const std::string* SharedTemplateName(const std::string& text) {
    // Each thread remembers its last two names, which spares the lock when the same templates come
    // up repeatedly. The pointers stay good because names are never removed and an unordered_set
    // does not move its elements when it grows.
    thread_local const std::string* recent[2] = {};
    for (const std::string* kept : recent)
        if (kept && *kept == text)
            return kept;
    // Neither object is ever destroyed, so ports that are still alive during program exit keep
    // valid template names.
    static auto* lock = new std::mutex;
    static auto* names = new std::unordered_set<std::string>;
    const std::string* kept = nullptr;
    {
        std::lock_guard<std::mutex> hold(*lock);
        kept = &*names->insert(text).first;
    }
    recent[1] = recent[0];
    recent[0] = kept;
    return kept;
}

} // namespace

// Pointing at the port's own name means the template name would follow a later change of that
// name, which is why KeepTemplateName has to run before a rename.
void Port::SetTemplateName(const std::string& text) {
    if (text.empty())
        templateName_ = nullptr;
    else if (text == name)
        templateName_ = &name;
    else
        templateName_ = SharedTemplateName(text);
}

void Port::KeepTemplateName() {
    if (templateName_ == &name)
        templateName_ = SharedTemplateName(name);
}

void Port::WriteBody(Archive& ar) const {
    Archive::Fields(ar).String(name).String(description.str()).Short(0).Short(static_cast<int16_t>(direction));
}

PortTypeTable& GetPortTypeTable() {
    static PortTypeTable table;
    return table;
}

void PortTypeTable::Clear() {
    types.clear();
    // Remembers how many loads had happened, so clearStamp equals loads until the next Load
    // completes.
    clearStamp = loads;
    lastVersion = 0.0f;
    // Numbering starts again at 1001, so an id kept from before may later stand for a different
    // type.
    nextTypeId = kFirstTableTypeId;
}

// Adding a name twice gives the first id again, and an empty name gives 0, the undefined type.
int32_t PortTypeTable::AddType(const std::string& typeName) {
    if (typeName.empty())
        return 0;
    if (Port* present = FindType(typeName))
        return present->typeId;
    auto type = std::make_unique<Port>();
    type->name = typeName;
    type->typeId = nextTypeId;
    nextTypeId = WrapAdd(nextTypeId, 1);
    ++typesAdded;
    const int32_t id = type->typeId;
    types.push_back(std::move(type));
    return id;
}

Port* PortTypeTable::FindType(const std::string& typeName) {
    for (auto& type : types)
        if (type->name == typeName)
            return type.get();
    return nullptr;
}

Port* PortTypeTable::FindTypeById(int32_t id) {
    for (auto& type : types)
        if (type->typeId == id)
            return type.get();
    return nullptr;
}

std::string PortTypeTable::TypeName(int32_t id) {
    if (Port* type = FindTypeById(id))
        return type->name;
    if (id == kPortReservedPlug)
        return "_reserved_plug";
    return "undefined";
}

bool PortTypeTable::IsValidTypeName(const std::string& typeName) {
    // A leading underscore is refused, which keeps "_reserved_plug" from being a valid type name;
    // "in2" passes, "2in" does not.
    if (typeName.empty() || typeName[0] == '_' || (typeName[0] >= '0' && typeName[0] <= '9'))
        return false;
    for (char c : typeName)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Never returns null: an unknown type name yields an undefined port with direction 0 and no
// variables.
std::unique_ptr<Port> PortTypeTable::CreatePort(SimObj* owner, const std::string& typeName, int32_t direction) {
    if (Port* type = FindType(typeName)) {
        if (type->typeId < 100)
            return CreatePortOfTypeId(owner, type->typeId, direction);
        auto port = std::make_unique<Port>();
        port->owner = owner;
        port->typeId = type->typeId;
        port->direction = direction;
        port->variables.CopyFrom(&type->variables);
        return port;
    }
    if (typeName == "_reserved_plug")
        return CreatePortOfTypeId(owner, kPortReservedPlug, 0);
    auto port = std::make_unique<Port>();
    port->owner = owner;
    return port;
}

std::unique_ptr<Port> PortTypeTable::CreatePortOfTypeId(SimObj* owner, int32_t id, int32_t direction) {
    auto port = std::make_unique<Port>();
    port->owner = owner;
    port->typeId = id;
    // The reserved plug accepts any type, so it gets the variables gathered from all loaded types,
    // and the direction asked for is not applied. An id missing from the table is kept on the
    // port, without variables.
    if (id == kPortReservedPlug) {
        port->variables.CopyFrom(&reservedPlugVariables);
    } else if (Port* type = FindTypeById(id)) {
        port->direction = direction;
        port->variables.CopyFrom(&type->variables);
    }
    return port;
}

void PortTypeTable::RefreshPortVariables(Port* port) {
    if (!port)
        return;
    // A connected reserved plug takes its declarations from the type of its partner, as its own id
    // stands for no particular type.
    Port* type = nullptr;
    if (port->typeId == kPortReservedPlug && port->peer)
        type = FindTypeById(port->peer->typeId);
    else
        type = FindTypeById(port->typeId);
    if (type)
        port->variables.MergeDeclarations(&type->variables);
}

void PortTypeTable::WritePort(const Port* port, Archive& ar) {
    // TypeName's text, written without a copy of it.
    if (const Port* type = FindTypeById(port->typeId))
        ar.WriteString(type->name);
    else
        ar.WriteString(port->typeId == kPortReservedPlug ? "_reserved_plug" : "undefined");
    port->WriteBody(ar);
}

namespace {
// The stored fields of a port body.
struct PortBody {
    std::string name;
    std::string description;
    int32_t direction = 0;
    int32_t typeId = kPortUndefined;
};

// The body of a port as every version stored it; old fields are dropped.
void ReadPortBody(Archive& ar, double v, PortBody& into) {
    into.name = ar.ReadStringObject();
    into.description = ar.ReadStringObject();
    if (v < 1.603)
        into.typeId = ar.ReadLong();
    // These old fields must still be read in full, or everything after them would be read from the
    // wrong place. At version 1.65 an entry is three longs, two shorts and a float, and three
    // longs and a short follow the list; at 1.6 an entry is just three longs. The Good test stops
    // the loop if the archive fails before the stored count is reached.
    if (v < 1.771) {
        const int32_t n = ar.ReadLong();
        for (int32_t i = 0; i < n && ar.Good(); ++i) {
            ar.ReadLong();
            ar.ReadLong();
            if (v > 1.583)
                ar.ReadLong();
            if (v > 1.621) {
                ar.ReadShort();
                ar.ReadShort();
            }
            if (v > 1.623)
                ar.ReadFloat();
        }
        if (v > 1.621) {
            ar.ReadLong();
            ar.ReadLong();
            ar.ReadLong();
            ar.ReadShort();
        }
    }
    if (v > 1.587)
        ar.ReadShort();
    if (v > 1.589)
        into.direction = ar.ReadShort();
}
} // namespace

std::unique_ptr<Port> PortTypeTable::ReadPort(float version, SimObj* owner, Archive& ar) {
    const double v = version;
    std::string typeName;
    if (v > 1.543)
        typeName = ar.ReadStringObject();
    PortBody body;
    ReadPortBody(ar, v, body);
    std::unique_ptr<Port> port = CreatePort(owner, typeName, 0);
    port->name = std::move(body.name);
    port->description = std::move(body.description);
    // CreatePort was given 0 for the direction, so the stored one is put in here.
    port->direction = body.direction;
    return port;
}

void PortTypeTable::Save(Archive& ar) {
    if (!ar.IsOpen() || !ar.IsWriting()) {
        GetUserNotice().Show("Failed to save Port Data", "Tarvik");
        return;
    }
    ar.WriteFloat(CurrentFileVersion);
    ar.WriteLong(static_cast<int32_t>(types.size()));
    // Type ids are not written; Load numbers the types by their order in the file.
    for (auto& type : types) {
        type->WriteBody(ar);
        type->variables.Save(ar);
    }
}

void PortTypeTable::Load(Archive& ar) {
    if (!ar.IsOpen() || ar.IsWriting())
        return;
    const float version = ar.ReadFloat();
    const double v = version;
    lastVersion = version;
    if (v < 1.603)
        nextTypeId = ar.ReadLong();
    const int32_t n = ar.ReadLong();
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        auto temporary = std::make_unique<Port>();
        PortBody body;
        ReadPortBody(ar, v, body);
        temporary->name = std::move(body.name);
        temporary->description = std::move(body.description);
        temporary->direction = body.direction;
        temporary->typeId = body.typeId;
        temporary->variables.Load(ar, false, nullptr, false);
        // A float widened to double never equals 1.603 exactly, so a file either brings its own
        // ids or has them assigned here. Starting from 1001, the first two types get 1001 and
        // 1002.
        if (v > 1.603) {
            temporary->typeId = nextTypeId;
            nextTypeId = WrapAdd(nextTypeId, 1);
        }
        if (v > 1.532 && v < 1.625) {
            ar.ReadShort();
            ar.ReadShort();
            ar.ReadShort();
        }
        // A type already in the table keeps its Port and id, so ports holding that id remain
        // valid; only its variables are replaced. The number drawn for the temporary one is left
        // unused.
        if (Port* present = FindType(temporary->name)) {
            present->variables.Clear();
            temporary->variables.CastToOtherNOL(&present->variables, 2);
        } else {
            types.push_back(std::move(temporary));
        }
    }
    // Ids come from the file: the highest one leaves no room above it.
    for (auto& type : types)
        if (type->typeId != INT32_MAX && type->typeId + 1 > nextTypeId)
            nextTypeId = type->typeId + 1;
    ++loads;
    // Adds only variables the reserved plug does not have yet, so for a name shared by several
    // types the earlier one stays.
    for (auto& type : types)
        reservedPlugVariables.AddMissingFrom(&type->variables);
}

} // namespace tarvik
