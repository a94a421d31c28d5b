/*
 * Connects a variable of an attached object to named items on servers, and starts input or output
 * as the flags allow. The tag list holds names, items and server ids in parallel vectors whose
 * lengths must match its count. Entries are added or loaded without items; BindItems then looks
 * these up on the servers it is given. Attaching finds the variable by tagName, so the name has to
 * be set by then.
 */
#include "simulation/objects/simio.h"

#include "core/archive/multivalue.h"

#include <algorithm>

namespace tarvik {

namespace {
// The test is made at compile time: a server class without GetServerId still builds and yields -1.
template <class Server>
int32_t ServerIdThrough(Server* server) {
    if constexpr (requires { server->GetServerId(); })
        return server->GetServerId();
    else
        return -1;
}
} // namespace

int32_t DcsServerId(DCSIServer* server) {
    return server ? ServerIdThrough(server) : -1;
}

void IOTagList::Resize(int16_t n) {
    if (n < 0)
        n = 0;
    serverIds.resize(static_cast<size_t>(n), -1);
    if (n == count)
        return;
    itemNames.resize(static_cast<size_t>(n));
    items.resize(static_cast<size_t>(n)); // dropped entries give their reference back
    count = n;
}

// An empty name or a pair of name and server already present adds nothing and still returns true.
// The same name on another server is a separate entry.
bool IOTagList::AddConnection(const std::string& itemName, int32_t serverId) {
    if (itemName.empty() || Find(itemName, serverId) != -1 || count == INT16_MAX)
        return true;
    itemNames.push_back(itemName);
    items.emplace_back();
    serverIds.push_back(serverId);
    ++count;
    return true;
}

bool IOTagList::RemoveConnection(int16_t index) {
    if (index < 0 || index >= count)
        return false;
    const size_t last = static_cast<size_t>(count - 1);
    const size_t at = static_cast<size_t>(index);
    // The last entry fills the gap, so the order is not kept: removing index 1 from A, B, C, D
    // leaves A, D, C. An index held elsewhere may then mean another entry.
    if (at != last) {
        itemNames[at] = itemNames[last];
        items[at] = items[last];
        serverIds[at] = serverIds[last];
    }
    itemNames.pop_back();
    items.pop_back();
    serverIds.pop_back();
    --count;
    return true;
}

int16_t IOTagList::Find(const std::string& itemName, int32_t serverId) const {
    for (int16_t i = 0; i < count; ++i)
        if (serverIds[static_cast<size_t>(i)] == serverId && itemNames[static_cast<size_t>(i)] == itemName)
            return i;
    return -1;
}

Ptr<DCSIItem> IOTagList::GetItem(int16_t index) const {
    if (index < 0 || index >= count)
        return nullptr;
    return items[static_cast<size_t>(index)];
}

bool IOTagList::BindItems(const std::vector<Ptr<DCSIServer>>* servers) {
    if (!servers)
        return false;
    bool all = true;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        DCSIServer* match = nullptr;
        for (const Ptr<DCSIServer>& server : *servers)
            if (server && DcsServerId(server.get()) == serverIds[i]) {
                match = server.get();
                break;
            }
        if (!match) {
            // Drops an item from an earlier binding, so the entry does not go on using a server
            // that is no longer listed.
            items[i].reset();
            all = false;
            continue;
        }
        // The return value tells only whether each entry's server was found; use GetItem to see
        // whether there is an item.
        items[i] = match->FindItem(itemNames[i].c_str());
    }
    return all;
}

void IOTagList::AssignServerToAll(const std::vector<int32_t>& ids) {
    if (ids.empty())
        return;
    std::fill(serverIds.begin(), serverIds.end(), ids.back());
}

std::string IOTagList::ServerNameOf(int16_t index) const {
    Ptr<DCSIItem> item = GetItem(index);
    if (!item)
        return {};
    DCSIServer* server = item->GetOwnerServer();
    const char* text = server ? server->GetName() : nullptr;
    return text ? text : std::string();
}

void IOTagList::Save(Archive& ar) const {
    ar.WriteShort(count);
    ar.WriteShort(static_cast<int16_t>(flags));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        ar.WriteString(itemNames[i]);
        ar.WriteLong(serverIds[i]);
    }
}

namespace {
// Before 1.775 names were stored as multi-values.
std::string ReadOldName(Archive& ar, double v) {
    if (v >= 1.775)
        return ar.ReadStringObject();
    Multivalue value;
    value.Deserialize(ar);
    char buffer[512];
    const char* text = value.AsText(buffer, sizeof buffer);
    return text ? text : std::string();
}
} // namespace

void IOTagList::Load(Archive& ar, float version) {
    const double v = version;
    Resize(0);
    flags = 0;
    // For version 1.5 and older nothing is read, and the list stays empty.
    if (!(v > 1.5))
        return;
    int16_t n = ar.ReadShort();
    flags = static_cast<uint16_t>(ar.ReadShort());
    if (n < 0)
        n = 0;
    // Names, items, ids and count grow together, so a stream that fails midway still leaves them
    // in agreement.
    for (int16_t i = 0; i < n && ar.Good(); ++i) {
        itemNames.push_back(ReadOldName(ar, v));
        items.emplace_back();
        serverIds.push_back(v > 1.767 ? ar.ReadLong() : -1);
        ++count;
    }
}

SimIO::SimIO() {
    typeId = kTypeSimIO;
}

SimIO::~SimIO() {
    tagList.Resize(0);
}

void SimIO::OnAttached(SimObjBase* other) {
    variable = other ? other->FindVariable(tagName) : nullptr;
}

void SimIO::OnDetached(SimObjBase* other) {
    if (other)
        variable = nullptr;
}

void SimIO::Save(Archive& ar, const void* exportContext) {
    // The bound variable's own name takes precedence; tagName serves while no variable is bound.
    ar.WriteString(variable ? variable->GetName() : tagName);
    ar.WriteShort(static_cast<int16_t>(direction));
    tagList.Save(ar);
    SimObjBase::Save(ar, exportContext);
}

void SimIO::Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) {
    const double v = version;
    tagName = ReadOldName(ar, v);
    direction = ar.ReadShort();
    tagList.Load(ar, version);
    // Lets the next output Commit write after a load when normal output is enabled.
    changed = true;
    SimObjBase::Encountered(ar, readContextA, readContextB, version);
}

bool SimIO::Commit(bool output) {
    const uint16_t f = tagList.flags;
    if (output) {
        // The always flag wins over the never flag. With the normal flag alone and changed false,
        // nothing is written and the result is still true.
        if ((changed && !(f & kIoOutputNever) && (f & kIoOutputNormal)) || (f & kIoOutputAlways))
            return WriteOutputs();
        return true;
    }
    if (f & kIoInputNever)
        return false;
    return ReadInputs();
}

bool SimIO::InitialPull() {
    if (initialPullDone)
        return false;
    // Set before the read, so a read that fails is not tried again by a later call.
    initialPullDone = true;
    return ReadInputs();
}

// Gives 1 when attaching is allowed, 0 for a null target, -1 when an object of kind kTypeSimObj is
// already attached, and -4 when the target has no variable called tagName. Targets of other kinds
// are accepted without these checks.
int SimIO::CanAttachTo(SimObjBase* target) {
    if (!target)
        return 0;
    if (!target->IsKindOf(kTypeSimObj))
        return 1;
    for (SimObjBase* item : attachedItems)
        if (item->IsKindOf(kTypeSimObj))
            return -1;
    return target->FindVariable(tagName) ? 1 : -4;
}

} // namespace tarvik
