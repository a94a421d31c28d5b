/*
 * Builds, links, saves, compiles and initialises simulation items and the named ports that join
 * them. An item owns its ports; two joined ports hold plain pointers to each other, so the code
 * that cuts a link or deletes a port has to clear both sides. AttachFound, Disconnect and
 * EnsurePort call across to the partner item and can make or drop ports on either side, which is
 * why many loops work from copied names. Loading takes two passes: Encountered makes the ports and
 * Deserialize2 joins them once the partner items can be found. Build then compiles the procedures
 * and Initialize checks the links, resets port values and runs Init.
 */
#include "simulation/objects/simobj.h"

#include "core/exception_code.h"
#include "language/procedures/procedure.h"
#include "language/values/scalar_values.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/item_library.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/simio.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>
#include <unordered_set>

namespace tarvik {

// One counter for the whole program, read and advanced by EnsurePort when its numbering argument
// is nonzero. Numbers drawn from it are therefore shared by all items, unlike the per-base numbers
// that start from 1 in each item.
int32_t& PortNumberCounter() {
    static int32_t counter = 1;
    return counter;
}

namespace {
// What an item's block holds beside the item: its program-block map and the
// map's node with the default block (a tree node links three nodes and a colour).
constexpr size_t kCarvedRoom = PartBlock::SlotSize(sizeof(ProgramBlockMap)) +
                               PartBlock::SlotSize(sizeof(std::pair<const ScenarioKey, ProgramBlock>) +
                                                   4 * sizeof(void*));
} // namespace

// Opens a block with the item as its first part and kCarvedRoom bytes to spare, so that the
// program-block map made by the constructor can lie beside the item. The block stays open until
// the constructor body closes it.
void* SimObj::operator new(size_t size) {
    return PartBlock::OpenWithFirst(size, kCarvedRoom);
}

// Also runs when a constructor throws, in which case the closing call in the constructor body may
// not have been reached.
void SimObj::operator delete(void* part, size_t size) noexcept {
    PartBlock::CloseIfFirst(part); // a constructor that threw left it open
    PartBlock::Free(part, size);
}

static_assert(alignof(SimObj) <= 8 && alignof(Port) <= 8 && alignof(ProgramBlockMap) <= 8,
              "parts are carved at 8-byte steps");

// The program blocks are made in the initialiser list, while the block opened by operator new is
// still open. Closing it is the first statement of the body, so that later allocations do not land
// in the item's block.
SimObj::SimObj() : programBlocks(std::make_unique<ProgramBlockMap>(this)) {
    PartBlock::CloseIfFirst(this);
    typeId = kTypeSimObj;
    drawing.SetOwner(this);
}

// The ports go first, because removing a connected port calls Disconnect, which still needs this
// item's templates and lists and must clear the partner's pointer.
SimObj::~SimObj() {
    RemoveAllPorts();
    drawing.Clear(false, false);
    // The lists unregister their procedures here, while the register still exists.
    drawing.procedures.Clear();
    // The procedure list is a part of the drawing and outlives this body, so it must not keep a
    // pointer to the item's register.
    drawing.procedures.SetOwner(nullptr, nullptr);
    // Reset by hand rather than left to member destruction, so that procedures in the blocks can
    // still unregister from a living item.
    programBlocks.reset();
}

// Without an owner system there is nothing to qualify the name with, so the plain name is
// returned.
std::string SimObj::FullName() const {
    return ownerSystem ? ownerSystem->GetItemFullName(this) : GetName();
}

// --- Ports -------------------------------------------------------------------

namespace {
// Where the trailing digits of a port name begin: 2 for "in12" and for "in".
size_t NumberStart(const std::string& portName) {
    // Only the characters '0' to '9' count, tested by value so that the locale plays no part. A
    // name made wholly of digits gives 0, an empty base.
    size_t digits = portName.size();
    while (digits > 0 && portName[digits - 1] >= '0' && portName[digits - 1] <= '9')
        --digits;
    return digits;
}

// Splits "in12" into "in" and 12. Leading zeros are part of the number
// ("in007" is number 7 of "in"). A name without trailing digits, or whose
// digits do not read as a 32-bit decimal number, has no number: the whole
// name is its base.
bool SplitNumberedName(const std::string& portName, std::string& base, int32_t& number) {
    const size_t digits = NumberStart(portName);
    int64_t value = 0;
    for (size_t i = digits; i < portName.size(); ++i) {
        value = value * 10 + (portName[i] - '0');
        // Checked after every digit, so value stays far below the 64-bit limit however long the
        // digits run. For "in2147483648" the value passes 2147483647 at the last digit and the
        // whole name becomes the base.
        if (value > std::numeric_limits<int32_t>::max())
            break;
    }
    if (digits == portName.size() || value > std::numeric_limits<int32_t>::max()) {
        // On this path number is left as the caller set it, so callers start it at 0 and look at
        // the result before using it.
        base = portName;
        return false;
    }
    base = portName.substr(0, digits);
    number = static_cast<int32_t>(value);
    return true;
}

// The template base a port of this name belongs to: "in" for "in" and "in12".
std::string TemplateBaseOf(const std::string& portName) {
    std::string base;
    int32_t number = 0;
    SplitNumberedName(portName, base, number);
    return base;
}

// Asks for every cache line of an object ahead of its use, the line that
// holds its last byte included.
void FetchRange(const void* begin, size_t size) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~uintptr_t(63);
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + size;
    for (uintptr_t line = first; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// A port held by the reserved plug counts as free: the plug only stands in as a partner, and
// EnsurePort may hand such a port out or drop it as surplus.
bool IsFreePort(const Port& port) {
    return !port.peer || port.peer->typeId == kPortReservedPlug;
}
} // namespace

// To be called after each change of a port's peer. It enrols the port with its template base so
// that the next EnsurePort looks at it again. A list order of 0 means the port is not in the list
// yet, and toCheck_ set means it is enrolled already.
void SimObj::PortPeerChanged(Port* port) {
    if (!port || port->owner != this || port->listOrder_ == 0 || port->toCheck_)
        return;
    // Only a template's look-up reads the ports to check; an item without
    // templates (every loaded item) keeps none, and AddPortTemplate enrols
    // the ports of a new template's base.
    if (!hasTemplates_)
        return;
    AddPortToCheck(TemplateBaseOf(port->name), port);
}

SimObj::TemplateBase* SimObj::FindTemplateBase(const std::string& base) {
    for (TemplateBase& entry : templateBases_)
        if (entry.base == base)
            return &entry;
    return nullptr;
}

// Finds or makes the entry. A made entry is not a template until AddPortTemplate marks it, so
// EnsurePort still refuses its base.
SimObj::TemplateBase& SimObj::TemplateBaseEntry(const std::string& base) {
    if (TemplateBase* entry = FindTemplateBase(base))
        return *entry;
    TemplateBase& made = templateBases_.emplace_back();
    made.base = base;
    return made;
}

// Keeps the list sorted by list order, because EnsurePort takes the first free port it meets as
// its answer. With orders 3 and 7 present, a port of order 5 goes between them, and a second call
// with 5 inserts nothing.
void SimObj::AddPortToCheck(const std::string& base, Port* port) {
    std::vector<Port*>& list = TemplateBaseEntry(base).toCheck;
    auto at = std::lower_bound(list.begin(), list.end(), port->listOrder_,
                               [](const Port* each, uint64_t order) { return each->listOrder_ < order; });
    if (at == list.end() || (*at)->listOrder_ != port->listOrder_)
        list.insert(at, port);
    port->toCheck_ = true;
}

// Finds the entry through the port's present name, so it has to run before the port is renamed or
// deleted. Otherwise a pointer to the port would stay in the list of its old base.
void SimObj::ForgetPortToCheck(Port* port) {
    if (!port->toCheck_)
        return;
    port->toCheck_ = false;
    auto entry = std::find_if(templateBases_.begin(), templateBases_.end(),
                              [base = TemplateBaseOf(port->name)](const TemplateBase& e) { return e.base == base; });
    if (entry == templateBases_.end())
        return;
    std::erase_if(entry->toCheck, [order = port->listOrder_](const Port* each) { return each->listOrder_ == order; });
    // An entry that holds no ports, no number hint and no template says nothing more than a
    // missing one would, so it is dropped to keep the linear search short.
    if (entry->toCheck.empty() && entry->freeNumberHint == 0 && !entry->isTemplate)
        templateBases_.erase(entry);
}

// Searches the list while the item has few ports, and the hash index once AppendPort has made one.
// Both ways return the earliest port of a name, since the index is filled with try_emplace, which
// keeps the first entry.
Port* SimObj::FindPort(const std::string& portName) const {
    if (portName.empty())
        return nullptr;
    if (!portIndex_) {
        for (const auto& port : ports)
            if (port->name == portName)
                return port.get();
        return nullptr;
    }
    auto it = portIndex_->find(portName);
    return it == portIndex_->end() ? nullptr : it->second;
}

// Takes ownership and returns the raw pointer, which stays valid until the port is removed. Names
// are not checked for repeats here; the callers look first with FindPort.
Port* SimObj::AppendPort(std::unique_ptr<Port> port) {
    if (!port)
        return nullptr;
    port->owner = this;
    Port* raw = port.get();
    // Set before PortPeerChanged, which ignores ports of order 0. The counter only moves on, so no
    // two ports of the item share an order, even when a new one takes the address of a deleted
    // one.
    raw->listOrder_ = nextPortOrder_++;
    ports.push_back(std::move(port));
    PortPeerChanged(raw);
    if (portIndex_) {
        portIndex_->try_emplace(raw->name, raw);
    } else if (ports.size() > kPortsWithoutIndex) {
        // Many ports (the reserved plug holds one per plugged port): look them up by hash.
        portIndex_ = std::make_unique<std::unordered_map<std::string, Port*>>();
        for (const auto& each : ports)
            portIndex_->try_emplace(each->name, each.get());
    }
    return raw;
}

// A port that exists already is returned as it is, whatever type and direction were asked for. A
// null result means an empty name.
Port* SimObj::AddPort(const std::string& portName, int32_t type, int32_t direction) {
    if (portName.empty())
        return nullptr;
    if (Port* present = FindPort(portName))
        return present;
    PortTypeTable& table = GetPortTypeTable();
    std::unique_ptr<Port> port = table.CreatePort(this, table.TypeName(type), direction);
    port->name = portName;
    if (port->TemplateName().empty())
        port->SetTemplateName(portName);
    changed = true;
    return AppendPort(std::move(port));
}

// Declares that ports named after the base, such as "in1" and "in2", may be made on demand. On an
// item without such ports, AddPortTemplate("in", type) ends with one free port "in1". Repeating
// the call keeps the first type.
void SimObj::AddPortTemplate(const std::string& templateName, int32_t type) {
    if (templateName.empty())
        return;
    if (TemplateBase& entry = TemplateBaseEntry(templateName); !entry.isTemplate) {
        entry.isTemplate = true;
        entry.templateType = type; // the first one named stays
        hasTemplates_ = true;
        // The ports of the base that were made while it had no template, in
        // list order, as if each had been enrolled when it was appended.
        for (const auto& port : ports) {
            if (port->toCheck_ || TemplateBaseOf(port->name) != templateName)
                continue;
            AddPortToCheck(templateName, port.get());
        }
    }
    // An ordinary item always offers a free port to connect to. The reserved plug is left out,
    // since its ports are meant to exist only while something is plugged in.
    if (typeId != kTypePlugReserved)
        EnsurePort(templateName, 0);
}

// Returns a port of a template, making one if need be, or null when the name's base is no template
// or the name is empty or longer than 190 characters. With numbering 0 it also trims the
// template's free ports to one; otherwise it makes a new port numbered from the shared counter.
Port* SimObj::EnsurePort(const std::string& portName, int numbering) {
    if (portName.empty() || portName.size() > 190)
        return nullptr;
    std::string base;
    int32_t number = 0;
    const bool numbered = SplitNumberedName(portName, base, number);
    const TemplateBase* tmpl = FindTemplateBase(base);
    if (!tmpl || !tmpl->isTemplate)
        return nullptr;
    // Copied out here, because the calls below may add or drop template entries and the pointer to
    // this one is not used after them.
    const int32_t templateType = tmpl->templateType;
    if (numbered) {
        Port* present = FindPort(portName);
        if (present && !present->peer) {
            EnsurePort(base, 0);
            return present;
        }
        // A numbered name that is not there yet is made under exactly that name. A numbered name
        // whose port is connected falls through, and the caller gets another port of the same
        // base.
        if (!present) {
            Port* made = AddPort(portName, templateType, 0);
            made->SetTemplateName(base);
            return made;
        }
    }
    if (!numbering) {
        // The template's ports in list order: the first free one (unconnected, or
        // held by the reserved plug) is the answer, and later free ones are surplus.
        // Only the ports that may have changed since the last look are visited;
        // every other port of the template is connected and already named.
        Port* answer = nullptr;
        std::vector<Port*> surplus;
        if (TemplateBase* pending = FindTemplateBase(base)) {
            std::vector<Port*>& list = pending->toCheck;
            // The list is compacted in place: free ports are moved to the front and stay enrolled,
            // while connected ones fall out.
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                Port* port = list[i];
                port->SetTemplateName(base);
                if (!IsFreePort(*port)) {
                    // Clearing the mark lets PortPeerChanged enrol the port again when it is
                    // disconnected later.
                    port->toCheck_ = false;
                    continue;
                }
                if (!answer)
                    answer = port;
                else
                    surplus.push_back(port);
                list[kept++] = port;
            }
            list.resize(kept);
        }
        // Runs on its own vector, because RemovePort takes each port out of the check list that
        // was walked above.
        for (Port* port : surplus) {
            if (Port* plugPort = port->peer) {
                // The link is cut on both sides before the partner is told. Its Disconnect then
                // finds no peer and does not call back into this item, and a reserved plug drops
                // its own port for this one.
                port->peer = nullptr;
                if (plugPort->peer == port) {
                    plugPort->peer = nullptr;
                    if (plugPort->owner)
                        plugPort->owner->PortPeerChanged(plugPort);
                }
                if (plugPort->owner)
                    plugPort->owner->Disconnect(plugPort->name);
            }
            RemovePort(port);
        }
        if (answer)
            return answer;
    }
    // Chooses where the search for a free number starts: the shared counter, or 1 raised to the
    // base's hint. The hint only saves time; the loop below decides by looking the names up.
    int32_t n = numbering ? PortNumberCounter() : 1;
    if (!numbering) {
        if (const TemplateBase* entry = FindTemplateBase(base); entry && entry->freeNumberHint > n)
            n = entry->freeNumberHint;
    }
    // Say "in1", "in2" and "in3" exist with hint 4 and "in2" is removed. The hint falls to 2, the
    // next port is "in2" with hint 3, and the one after that skips the taken "in3" and becomes
    // "in4".
    while (FindPort(base + std::to_string(n)))
        ++n;
    Port* made = AddPort(base + std::to_string(n), templateType, 0);
    made->SetTemplateName(base);
    if (numbering)
        PortNumberCounter() = n + 1;
    else
        TemplateBaseEntry(base).freeNumberHint = n + 1;
    return made;
}

// Disconnects the port, takes it out of every list that points at it and deletes it. The pointer
// is dead afterwards, and a null pointer is ignored.
void SimObj::RemovePort(Port* port) {
    if (!port)
        return;
    // Disconnecting a port joined to another port of this item can give this
    // one up already, and a port made meanwhile may take its address: the
    // order of the port in the list tells them apart.
    const uint64_t order = port->listOrder_;
    // Cuts the link first so that the partner keeps no pointer to a deleted port. On a reserved
    // plug, Disconnect removes the port itself, and the loop below then finds nothing more to do.
    if (port->peer)
        Disconnect(port->name);
    // From the back: ports are mostly removed newest first.
    for (auto it = ports.end(); it != ports.begin();) {
        --it;
        if (it->get() != port || (*it)->listOrder_ != order)
            continue;
        std::string base;
        int32_t number = 0;
        if (SplitNumberedName(port->name, base, number)) {
            // Lowers the hint so that the freed number is tried again. A number at or above the
            // hint needs nothing, since the search gets there by itself.
            if (TemplateBase* entry = FindTemplateBase(base); entry && number < entry->freeNumberHint)
                entry->freeNumberHint = number;
        }
        if (portIndex_) {
            auto indexed = portIndex_->find(port->name);
            // The index entry may belong to another port of the same name, so it is erased only
            // when it points at this one.
            if (indexed != portIndex_->end() && indexed->second == port)
                portIndex_->erase(indexed);
        }
        // Has to come before the erase, which destroys the port whose name and order are read
        // here.
        ForgetPortToCheck(port);

        ports.erase(it);
        changed = true;
        return;
    }
}

void SimObj::RemovePortByName(const std::string& portName) {
    RemovePort(FindPort(portName));
}

// Goes through RemovePort for each port, so partners are disconnected properly. It asks for the
// last port anew on each turn, because a disconnection may itself have dropped others.
void SimObj::RemoveAllPorts() {
    while (!ports.empty())
        RemovePort(ports.back().get());
    portIndex_.reset();
    // The templates stay; what they knew of the ports goes with the ports.
    std::erase_if(templateBases_, [](const TemplateBase& entry) { return !entry.isTemplate; });
    for (TemplateBase& entry : templateBases_) {
        // With no ports left, numbering starts again at 1.
        entry.freeNumberHint = 0;
        entry.toCheck.clear();
    }
}

// Fails for an empty name and for a name already in use, which includes the port's own present
// name. Connections are kept, since partners hold pointers and not names.
bool SimObj::RenamePort(Port* port, const std::string& newName) {
    if (!port || port->owner != this || newName.empty() || FindPort(newName))
        return false;
    if (portIndex_) {
        portIndex_->erase(port->name);
        portIndex_->emplace(newName, port);
    }
    // The old name is still needed to find the check list. Once the name is changed,
    // PortPeerChanged enrols the port under the base of the new one.
    ForgetPortToCheck(port);
    port->KeepTemplateName();
    port->name = newName;
    PortPeerChanged(port);
    changed = true;
    return true;
}

// More than a question: a port held by the reserved plug is disconnected from it here to make
// room, and stays so even if a later test says no. A port joined to any other item is refused.
bool SimObj::CanConnect(const std::string& myPort, SimObj* other, const std::string& otherPort) {
    if (!other)
        return false;
    Port* mine = FindPort(myPort);
    Port* theirs = other->FindPort(otherPort);
    if (!mine || !theirs || !mine->IsCompatible(theirs->typeId, theirs->direction))
        return false;
    if (mine->peer) {
        if (!mine->peer->owner || mine->peer->owner->typeId != kTypePlugReserved || !Disconnect(myPort))
            return false;
    }
    if (theirs->peer) {
        if (!theirs->peer->owner || theirs->peer->owner->typeId != kTypePlugReserved ||
            !other->Disconnect(otherPort))
            return false;
    }
    return CanAttach(other);
}

// Both sides are asked, since each has its own CanAttach and its own view of port compatibility.
// The link itself is then made once, from this side.
bool SimObj::Connect(const std::string& myPort, SimObj* other, const std::string& otherPort) {
    if (!CanConnect(myPort, other, otherPort) || !other->CanConnect(otherPort, this, myPort))
        return false;
    return AttachPort(myPort, other, otherPort, false);
}

// Joins by name, making a missing port where the name belongs to a template. It fails when either
// side can neither find nor make its port.
bool SimObj::AttachPort(const std::string& myPort, SimObj* other, const std::string& otherPort, bool quiet) {
    if (!other)
        return false;
    Port* p = FindPort(myPort);
    if (!p)
        p = EnsurePort(myPort, 0);
    Port* q = other->FindPort(otherPort);
    if (!q)
        q = other->EnsurePort(otherPort, 0);
    if (!p || !q)
        return false;
    return AttachFound(p, other, q, quiet);
}

// Joins p of this item to q of the other. This side sets p->peer and calls the partner, whose call
// finds p already pointing at q, sets q->peer and recurses no further. A repeated join returns
// true at once, so a link that is read from both ends of a file does no harm.
bool SimObj::AttachFound(Port* p, SimObj* other, Port* q, bool quiet) {
    if (p->peer == q)
        return true;
    // A port already joined to a third port is refused: a one-sided link would
    // be left pointing at a deleted port.
    bool accepted = !p->peer && (!q->peer || q->peer == p);
    if (accepted) {
        p->peer = q;
        PortPeerChanged(p);
        // The partner's side is handed the two ports found here. Looking
        // them up again by name would find other ports where a name is a
        // template's base ("in" for "in1"): the two sides would then name
        // different partners, or make new ports for ever.
        if (!q->peer)
            accepted = other->AttachFound(q, this, p, quiet);
    }
    if (!accepted) {
        // Takes back this side's half when the partner refused, so no one-sided link remains.
        if (p->peer == q) {
            p->peer = nullptr;
            PortPeerChanged(p);
        }
        std::fputs("SimObj::AttachPort() remote attach denied!!!! !?!?\n", stdout);
        return false;
    }
    if (!quiet) {
        changed = true;
        // A connection uses up a free port, so the template is given another: after "in1" is
        // joined, EnsurePort finds it taken and returns or makes "in2". Quiet joins skip this,
        // which keeps the port list unchanged while Deserialize2 walks it.
        if (typeId != kTypePlugReserved && p->peer->owner && p->peer->owner->typeId != kTypePlugReserved)
            EnsurePort(p->name, 0);
    }
    return true;
}

// Cuts the link and lets both items tidy their templates. It returns false when there is no such
// port or the partner port has no owner; a port without a peer is no failure.
bool SimObj::Disconnect(const std::string& portName) {
    // A copy: when an item is joined to one of its own ports, the partner's
    // side may give the port up as a surplus free one, and its name with it.
    const std::string myPort = portName;
    Port* port = FindPort(myPort);
    if (!port)
        return false;
    bool answer = true;
    if (port->peer) {
        Port* partner = port->peer;
        // Both pointers are cleared before the partner's Disconnect is called. That call then sees
        // no peer, which ends the mutual recursion after one step.
        port->peer = nullptr;
        PortPeerChanged(port);
        if (partner->peer == port) {
            partner->peer = nullptr;
            if (partner->owner)
                partner->owner->PortPeerChanged(partner);
        }
        if (partner->owner)
            partner->owner->Disconnect(partner->name);
        else
            answer = false;
        changed = true;
    }
    // The reserved plug keeps no unconnected ports, so its side of the link disappears altogether.
    if (typeId == kTypePlugReserved) {
        RemovePort(FindPort(myPort)); // found again, for the same reason
        return true;
    }
    // Trims the free ports to one. With "in1" joined and "in2" free, disconnecting "in1" makes it
    // the first free port in list order, and "in2" is removed as surplus.
    EnsurePort(myPort, 0);
    return answer;
}

void SimObj::RefreshAllPortVariables() {
    for (auto& port : ports)
        GetPortTypeTable().RefreshPortVariables(port.get());
}

void SimObj::OnDetached(SimObjBase* other) {
    if (!other)
        return;
    // Names are gathered first, because Disconnect may add or drop ports and would upset a loop
    // over the list. A name that has gone by its turn makes Disconnect return false and do
    // nothing.
    std::vector<std::string> leading;
    for (auto& port : ports)
        if (port->peer && port->peer->owner == other)
            leading.push_back(port->name);
    for (const std::string& portName : leading)
        Disconnect(portName);
}

// --- Archive -----------------------------------------------------------------

void SimObj::FetchParts() const {
    // Asks for the arrays and the block map only; what they point at is the work of
    // FetchPartContents, which should follow once these have arrived. Prefetching is a hint and
    // does not fault on a bad address.
    __builtin_prefetch(staticVariables.Values().data());
    __builtin_prefetch(dynamicVariables.Values().data());
    __builtin_prefetch(ports.data());
    __builtin_prefetch(programBlocks.get());
}

// Reads the value and port arrays themselves, so it pays only if FetchParts was called some time
// before.
void SimObj::FetchPartContents() const {
    for (const NumObjList* list : {&staticVariables, &dynamicVariables})
        for (const auto& value : list->Values())
            __builtin_prefetch(value.get());
    // Every line a port touches: a carved port starts anywhere in a line,
    // and its owner and list order lie in its last one.
    for (const auto& port : ports)
        FetchRange(port.get(), sizeof(Port));
}

// Called once per item as the save moves through the list. With at = 10 it fetches item 18 itself,
// the arrays of item 16, the values and ports of item 13 and, if references is set, the partner
// ports of item 11.
void SimObj::FetchForSave(const std::vector<SimObjBase*>& items, size_t at, bool references) {
    // Each stage reads the pointers that the stage before it fetched, so the
    // distances fall from the items themselves to what their ports point at.
    constexpr size_t kItemAhead = 8, kListsAhead = 6, kContentsAhead = 3, kPeersAhead = 1;
    auto item = [&](size_t distance) -> const SimObj* {
        const size_t i = at + distance;
        // Objects of other kinds share the list, so the kind is checked before the cast; past the
        // end the result is null too.
        return i < items.size() && items[i]->IsKindOf(kTypeSimObj) ? static_cast<const SimObj*>(items[i]) : nullptr;
    };
    if (at + kItemAhead < items.size())
        FetchRange(items[at + kItemAhead], sizeof(SimObj));
    if (const SimObj* next = item(kListsAhead)) {
        __builtin_prefetch(next->staticVariables.Values().data());
        __builtin_prefetch(next->dynamicVariables.Values().data());
        __builtin_prefetch(next->ports.data());
        __builtin_prefetch(next->programBlocks.get());
    }
    if (const SimObj* next = item(kContentsAhead)) {
        for (const NumObjList* list : {&next->staticVariables, &next->dynamicVariables})
            for (const auto& value : list->Values())
                FetchRange(value.get(), sizeof(NumObj));
        for (const auto& port : next->ports)
            FetchRange(port.get(), sizeof(Port));
        if (!next->programBlocks->blocks.empty())
            FetchRange(&next->programBlocks->blocks.begin()->second, sizeof(ProgramBlock));
    }
    // Partner ports matter only to the pass that writes references: Serialize2 reads each
    // partner's owner and name.
    if (references)
        if (const SimObj* next = item(kPeersAhead))
            for (const auto& port : next->ports)
                if (const Port* peer = port->peer)
                    FetchRange(peer, sizeof(Port));
}

// Writes ports, then procedures, then the library item name. Encountered reads them back in that
// order, so a change on one side needs the same change on the other.
void SimObj::Save(Archive& ar, const void* exportContext) {
    SimObjBase::Save(ar, exportContext);
    // The count is written as a signed 16-bit number, so at most 32767 ports are saved.
    const size_t count = std::min<size_t>(ports.size(), 32767);
    ar.WriteShort(static_cast<int16_t>(count));
    PortTypeTable& table = GetPortTypeTable();
    for (size_t i = 0; i < count; ++i)
        table.WritePort(ports[i].get(), ar);
    programBlocks->SaveProcedures(ar, exportContext);
    ar.WriteString(libraryItemName.str());
}

// First pass of loading: makes the ports without their connections, since the partner items may
// not have been read yet. Deserialize2 joins them.
void SimObj::Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) {
    SimObjBase::Encountered(ar, readContextA, readContextB, version);
    const double v = version;
    const int16_t n = ar.ReadShort();
    if (!ports.empty() || portIndex_ || !templateBases_.empty())
        RemoveAllPorts(); // a new item has nothing to remove
    // The count is the file's, unchecked: room is made ahead for a few dozen ports at most.
    const size_t expected = static_cast<size_t>(std::clamp<int16_t>(n, 0, kPortsReservedOnLoad));
    ports.reserve(expected);
    // The listed ports and their values share one block (a configuration
    // read as a whole has one open for all its items already); ports made
    // later have their own. A port type's values are a few numbers as a rule.
    PartBlock::RunScope portBlock(expected * (PartBlock::SlotSize(sizeof(Port)) +
                                              2 * PartBlock::SlotSize(sizeof(NumObjLocalFloat))));
    PortTypeTable& table = GetPortTypeTable();
    for (int16_t i = 0; i < n && ar.Good(); ++i) {
        std::unique_ptr<Port> port = table.ReadPort(version, this, ar);
        if (port->TemplateName().empty())
            port->SetTemplateName(port->name);
        // The repeated port has been read in full by now, so dropping it leaves the archive at the
        // start of the next one.
        if (FindPort(port->name))
            continue; // a repeated name would make the second port unreachable
        AppendPort(std::move(port));
    }
    programBlocks->LoadProcedures(ar, version, ownerSystem);
    // Files of these version ranges hold extra data at this place. Each piece has to be read, even
    // where it is thrown away, or what follows would be read from the wrong position.
    if (v > 1.781 && v < 2.011)
        drawing.procedures.ReadSingle(ProcedureKind::LeftClick3D, ar, version, ownerSystem);
    if (v > 2.011 && v < 2.033)
        drawing.procedures.Load(ar, version, ownerSystem);
    if (v > 1.743 && v < 1.773)
        ProcedureList::SkipProcedure(this, ar, version);
    // Cleared first, so an item loaded from a file too old to hold the name does not keep the one
    // it had.
    libraryItemName.clear();
    if (v > 1.653)
        libraryItemName = ar.ReadStringObject();
    if (v > 1.657 && v < 1.717)
        ar.ReadLong();
}

// Writes one reference per port in list order: the partner item's id and port name, or a single 0.
// No name follows a 0, and the reader depends on that.
void SimObj::Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext) {
    SimObjBase::Serialize2(ar, system, exportContext);
    {
        // Lives in a scope of its own, so it is finished before SaveLists writes to the same
        // archive.
        Archive::Fields out(ar);
        for (auto& port : ports) {
            // A link to the reserved plug is written as no connection.
            if (port->peer && port->peer->owner && port->peer->owner->typeId != kTypePlugReserved &&
                !port->peer->owner->IsKindOf(kTypePlugReserved))
                out.Long(port->peer->owner->id).String(port->peer->name);
            else
                out.Long(0);
        }
    }
    programBlocks->SaveLists(ar, exportContext);
}

// Second pass of loading: joins the ports made by Encountered. A link is stored with both items,
// so its second reading usually finds it made, and AttachFound returns at once.
void SimObj::Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version) {
    SimObjBase::Deserialize2(ar, system, context, version);
    const double v = version;
    // One reference per port the item had when the pass began. Joining found
    // ports quietly adds and removes none, so the list stands as it was
    // until the first AttachPort; only then are the names kept, since that
    // way may make and drop ports.
    const size_t count = ports.size();
    std::vector<std::string> names;
    std::string peerPort;
    for (size_t i = 0; i < count; ++i) {
        const int32_t peerId = ar.ReadLong();
        if (peerId == 0)
            continue;
        // Read before any test that may skip the entry, since the name is in the file whenever the
        // id is not 0.
        ar.ReadStringObject(peerPort);
        if (v < 1.763 && peerPort.rfind("plug", 0) == 0)
            continue;
        // A partner that is missing or of another kind costs only this one link; the load goes on.
        SimObjBase* peerOwner = system ? system->FindItem(peerId) : nullptr;
        if (!peerOwner || !peerOwner->IsKindOf(kTypeSimObj))
            continue;
        auto* peer = static_cast<SimObj*>(peerOwner);
        // As long as names is empty the port list is untouched and ports[i] is the port that entry
        // i was written for. The first partner port that cannot be found ends this, and from then
        // on entries go by name.
        if (names.empty()) {
            Port* mine = ports[i].get();
            if (Port* theirs = peer->FindPort(peerPort)) {
                AttachFound(mine, peer, theirs, true);
                continue;
            }
            names.reserve(count);
            for (auto& port : ports)
                names.push_back(port->name);
        }
        // Names are unique within an item: a port still at its place is the
        // one its name finds. Ports that are not there take AttachPort's
        // way, which makes them.
        const std::string& portName = names[i];
        Port* mine = i < ports.size() && ports[i]->name == portName ? ports[i].get() : FindPort(portName);
        Port* theirs = peer->FindPort(peerPort);
        if (mine && theirs)
            AttachFound(mine, peer, theirs, true);
        else
            AttachPort(portName, peer, peerPort, true);
    }
    if (v > 2.213)
        programBlocks->LoadLists(ar, version, system);
}

// Port values are stored under the port's name, so LoadDynamic can match them even if the ports
// have changed since.
void SimObj::SaveDynamic(Archive& ar) {
    SimObjBase::SaveDynamic(ar);
    const size_t count = std::min<size_t>(ports.size(), 32767);
    ar.WriteShort(static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        ar.WriteString(ports[i]->name);
        ports[i]->variables.Save(ar);
    }
}

void SimObj::LoadDynamic(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) {
    SimObjBase::LoadDynamic(ar, readContextA, readContextB, version);
    // Older files hold a list of records here that is no longer used. Every field is read and
    // dropped in file order; a zero flag after the two strings means the record ends there.
    if (static_cast<double>(version) < 1.551) {
        const int16_t n = ar.ReadShort();
        for (int16_t i = 0; i < n && ar.Good(); ++i) {
            ar.ReadStringObject();
            ar.ReadStringObject();
            if (ar.ReadShort() == 0)
                continue;
            ar.ReadDouble();
            NumObjList dropped;
            dropped.Load(ar, false, readContextB, false);
            const int16_t m = ar.ReadShort();
            for (int16_t j = 0; j < m && ar.Good(); ++j) {
                ar.ReadDouble();
                ar.ReadShort();
                ar.ReadShort();
                NumObjList droppedToo;
                droppedToo.Load(ar, false, readContextB, false);
                ar.ReadStringObject();
                ar.ReadShort();
            }
            ar.ReadShort();
        }
    }
    const int16_t n = ar.ReadShort();
    for (int16_t i = 0; i < n && ar.Good(); ++i) {
        const std::string portName = ar.ReadStringObject();
        if (Port* port = FindPort(portName)) {
            port->variables.Load(ar, false, readContextB, false);
        } else {
            // Values of a port the item no longer has are loaded into a throwaway port, purely to
            // move the archive past them.
            Port temporary;
            temporary.variables.Load(ar, false, readContextB, false);
        }
    }
}

// --- Definition, build and initialisation ------------------------------------

void SimObj::CopyDefinitionFrom(SimObjBase* other, SimulationObjectSystem* system) {
    if (!other || !other->IsKindOf(kTypeSimObj))
        return;
    SimObjBase::CopyDefinitionFrom(other, system);
    auto* source = static_cast<SimObj*>(other);
    // The definition is copied by writing it to a memory buffer and reading it back, so it takes
    // the same path as a file. The reads below must follow the order of the writes.
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        source->programBlocks->SaveProcedures(out, nullptr);
        source->programBlocks->SaveLists(out, nullptr);
        out.WriteString(source->libraryItemName.str());
        // Only this kind of item takes over the source's ports. Writer and reader test this item's
        // typeId, not the source's, so they agree on whether ports are in the buffer.
        if (typeId == kTypeCustom) {
            out.WriteShort(static_cast<int16_t>(std::min<size_t>(source->ports.size(), 32767)));
            for (auto& port : source->ports)
                GetPortTypeTable().WritePort(port.get(), out);
        }
    }
    Archive in(&buffer, false);
    programBlocks->LoadProcedures(in, CurrentFileVersion, system);
    programBlocks->LoadLists(in, CurrentFileVersion, system);
    libraryItemName = in.ReadStringObject();
    if (typeId == kTypeCustom) {
        RemoveAllPorts();
        const int16_t n = in.ReadShort();
        for (int16_t i = 0; i < n && in.Good(); ++i) {
            std::unique_ptr<Port> port = GetPortTypeTable().ReadPort(CurrentFileVersion, this, in);
            if (!FindPort(port->name))
                AppendPort(std::move(port));
        }
    }
}

// Procedures keep a copy of the item's id, so it has to be set again whenever the id may have
// changed; PrepareBuild and Build both do so. A procedure reached through a block and through the
// register is simply set twice to the same value.
void SimObj::RefreshProcedureOwnerNumbers() {
    auto refresh = [this](ProcedureForSimObj* procedure) {
        procedure->SetOwnerItem(true, id);
    };
    // A procedure made later is bound with the item's id then.
    for (auto& [scenario, block] : programBlocks->blocks)
        for (int32_t kind : {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate,
                             ProcedureKind::EndOfPass})
            if (ProcedureForSimObj* procedure = block.Find(kind))
                refresh(procedure);
    for (ProcedureForSimObj* procedure : procedures)
        refresh(procedure);
}

// Gives procedures their owner id and system ahead of Build. Without a system the binding is left
// out, and the answer is still true.
bool SimObj::PrepareBuild(SimulationObjectSystem* system) {
    RefreshProcedureOwnerNumbers();
    for (auto& port : ports)
        if (port->TemplateName().empty() || port->TemplateName() == "Undefined")
            port->SetTemplateName(port->name);
    if (system) {
        programBlocks->BindSystem(system);
        for (ProcedureForSimObj* procedure : procedures)
            ProcedureList::BindToSystem(procedure, system);
    }
    return true;
}

void SimObj::CentreDrawingAt(int32_t x, int32_t y) {
    const int32_t w = drawing.right - drawing.left + 1;
    const int32_t h = drawing.bottom - drawing.top + 1;
    const int32_t left = x - w / 2;
    const int32_t top = y - h / 2;
    drawing.SetRect(left, top, left + w, top + h);
}

} // namespace tarvik

namespace tarvik {

// Any index outside the list, negative ones included, gives null, so a caller may count up until
// it gets null.
PortView* SimObj::GetPort(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= ports.size())
        return nullptr;
    return ports[static_cast<size_t>(index)].get();
}

// The table is made on the first run recorded, so items that are never timed carry only a null
// pointer.
void SimObj::RecordRun(const ProcedureForSimObj* procedure, double seconds) {
    if (!timings)
        timings = std::make_unique<std::map<const ProcedureForSimObj*, ProcedureTiming>>();
    ProcedureTiming& timing = (*timings)[procedure];
    ++timing.runCount;
    timing.seconds += seconds;
}

void SimObj::ResetStatistics() {
    timings.reset();
}

// Appends to the caller's list and reports only the registered procedures and the current block's
// four passes. Totals of 10 microseconds or less are left out.
void SimObj::CollectStatistics(std::vector<ProcedureStatistic>& list) {
    auto report = [&](const ProcedureForSimObj* procedure) {
        if (!timings)
            return;
        auto it = timings->find(procedure);
        if (it != timings->end() && it->second.seconds > 0.00001)
            list.push_back({this, procedure->kind, it->second.runCount, it->second.seconds});
    };
    for (ProcedureForSimObj* procedure : procedures)
        report(procedure);
    ProgramBlock& block = programBlocks->CurrentBlock();
    for (int32_t kind : {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate,
                         ProcedureKind::EndOfPass})
        if (const ProcedureForSimObj* procedure = block.Find(kind)) // one never made never ran
            report(procedure);
}

// The register holds plain pointers and owns nothing. Null and repeated registrations are ignored,
// so one removal is enough.
void SimObj::RegisterProcedure(ProcedureForSimObj* procedure) {
    if (procedure && std::find(procedures.begin(), procedures.end(), procedure) == procedures.end())
        procedures.push_back(procedure);
}

void SimObj::UnregisterProcedure(ProcedureForSimObj* procedure) {
    procedures.erase(std::remove(procedures.begin(), procedures.end(), procedure), procedures.end());
    // Timings are keyed by address, so an entry left behind could be credited to a later procedure
    // made at the same place.
    if (timings)
        timings->erase(procedure);
}

// Compiles nothing itself: it only sets the marks that make the next Build compile everything.
void SimObj::MarkChangedAndRecompile() {
    needsBuild = true;
    programBlocks->MarkChanged();
    for (ProcedureForSimObj* procedure : procedures)
        procedure->compiled = false;
}

// Compiles the four passes in turn and stops at the first that fails, so messages of later passes
// do not appear until it is mended. Messages are posted only on failure.
bool SimObj::CompileBuiltIns(bool force) {
    std::vector<MessageLocation> messages;
    const bool ok = programBlocks->CompileAllInit(force, messages) && programBlocks->CompileAllBalance(force, messages) &&
                    programBlocks->CompileAllSimulate(force, messages) &&
                    programBlocks->CompileAllEndOfPass(force, messages);
    if (!ok)
        GetMessageLog().PostList(messages);
    return ok;
}

bool SimObj::CompileRegistered(bool force) {
    for (ProcedureForSimObj* procedure : procedures) {
        // Without force, a procedure that was compiled before is only asked whether it is current,
        // which spares a needless compile.
        const bool ok = force || !procedure->compiled ? procedure->Compile() : procedure->IsCurrent();
        if (ok)
            continue;
        // A failure without messages of its own still gets an entry, so the user can see which
        // item and which procedure stopped the build.
        if (procedure->messages.empty()) {
            GetMessageLog().PostMessage(MessageLocation("Syntax error", this, -1, procedure->kind));
        } else {
            for (const MessageRecord& record : procedure->messages)
                GetMessageLog().PostMessage(MessageLocationFromRecord(record));
        }
        return false;
    }
    return true;
}

// Connects loose ports, decides whether a compile must be forced, and compiles. Returns false at
// the first failure.
bool SimObj::Build(SimulationObjectSystem* system) {
    RefreshProcedureOwnerNumbers();
    needsBuild = needsBuild || changed;
    if (needsBuild && system) {
        // Initialize refuses an item with an unconnected port, so each one is offered to the
        // system here. They are gathered first, so the port list is not being walked while
        // connections are made.
        std::vector<Port*> unconnected;
        for (auto& port : ports)
            if (!port->peer)
                unconnected.push_back(port.get());
        for (Port* port : unconnected)
            if (FindPort(port->name) == port)
                system->ConnectPlugPortAtBuild(this, port);
    }
    // Compares the change counters of the four variable lists that procedures can refer to with
    // those of the last build. If the item's dynamic list was seen at 5 and now stands at 6,
    // everything is compiled again. Without a system the two global counters count as 0.
    const int32_t now[4] = {staticVariables.GetChanges(), dynamicVariables.GetChanges(),
                            system ? system->globalDynamic.GetChanges() : 0,
                            system ? system->globalStatic.GetChanges() : 0};
    bool listsChanged = false;
    for (int i = 0; i < 4; ++i)
        listsChanged = listsChanged || now[i] > seenChanges_[i];
    if (listsChanged) {
        needsBuild = true;
        seenChanges_[0] = now[0];
        seenChanges_[1] = now[1];
    }
    seenChanges_[2] = now[2];
    seenChanges_[3] = now[3];
    // The seen counters are already updated at this point, so needsBuild alone remembers a pending
    // change. It is cleared only after success, and a failed build is therefore forced again next
    // time.
    if (!CompileBuiltIns(needsBuild) || !CompileRegistered(needsBuild))
        return false;
    changed = false;
    needsBuild = false;
    return true;
}

// The level sets how much is done: every level checks the links and resets port values, above 0
// also refreshes port variables and forces a compile, and above 1 runs the Init procedure as well.
bool SimObj::Initialize(int16_t level) {
    staticVariables.ClearInfinite();
    dynamicVariables.ClearInfinite();
    PortTypeTable& table = GetPortTypeTable();
    for (auto& port : ports) {
        // A link counts only if the partner points back. A one-sided one is cut, and the function
        // returns straight away, since cutting may have changed the list being walked.
        if (!port->peer || port->peer->peer != port.get()) {
            GetMessageLog().PostText("Port connection problem, item: '" + FullName() + "' port '" + port->name +
                                     "'.");
            if (port->peer)
                Disconnect(port->name);
            return false;
        }
        if (level > 0)
            table.RefreshPortVariables(port.get());
        // A port of the reserved plug has no values of its own kind, so it takes the type of the
        // port it is joined to. Start values are matched by name, and those the type does not know
        // stay as they are.
        Port* type = table.FindTypeById(port->typeId == kPortReservedPlug ? port->peer->typeId : port->typeId);
        if (type)
            for (const auto& value : port->variables.Values())
                if (NumObj* initial = type->variables.Find(value->GetName()))
                    value->Assign(initial);
    }
    if (!CompileBuiltIns(level > 0) || !CompileRegistered(level > 0))
        return false;
    if (level > 1) {
        // A failing Init must not end the program: exceptions are reported with the item's name
        // and turned into a false result.
        try {
            // An Init never made is blank: it has nothing to run.
            if (ProcedureForSimObj* init = programBlocks->FindForRun(ProcedureKind::Init))
                init->Run();
        } catch (const ExceptionCode&) {
            GetMessageLog().PostText("**Break in '" + FullName() + "' in " + ProcedureKindName(ProcedureKind::Init));
            return false;
        } catch (...) {
            GetMessageLog().PostText("*** Stopped by an internal software error in " + FullName() +
                                     ".  Try building the simulation.");
            return false;
        }
    }
    return true;
}

// Clears the usage marks before a scan. The scan has to set them again before RemoveUnused is
// called, because that function deletes what is left unmarked.
void SimObj::BeginUsageScan() {
    staticVariables.SetReferencedAll(false);
    dynamicVariables.SetReferencedAll(false);
    for (auto& port : ports)
        port->used = false;
    // Variables that only the drawing uses are marked here, after the clearing, so that they
    // survive.
    drawing.MarkBoundVariablesUsed();
}

void SimObj::RemoveUnused() {
    // Names are collected first and removed afterwards, since removal changes the list being
    // walked.
    std::vector<std::string> doomed;
    for (const auto& value : staticVariables.Values())
        if (!value->IsReferenced() && !value->IsInUse())
            doomed.push_back(value->GetName());
    for (const std::string& variableName : doomed)
        staticVariables.Remove(variableName);
    doomed.clear();
    // A dynamic variable also stays when an attached IO object is tied to it by tag name, even if
    // no procedure mentions it.
    for (const auto& value : dynamicVariables.Values())
        if (!value->IsReferenced() && !value->IsInUse() && !FindAttachedIoByTag(value->GetName()))
            doomed.push_back(value->GetName());
    for (const std::string& variableName : doomed)
        dynamicVariables.Remove(variableName);
    doomed.clear();
    // A link to the reserved plug does not protect an unused port; a link to a real item does.
    for (auto& port : ports)
        if (!port->used && (!port->peer || (port->peer->owner && port->peer->owner->IsKindOf(kTypePlugReserved))))
            doomed.push_back(port->name);
    // Each port is looked up again by name, before and after Disconnect, because trimming a
    // template's free ports may already have removed it.
    for (const std::string& portName : doomed)
        if (Port* port = FindPort(portName)) {
            if (port->peer)
                Disconnect(portName);
            RemovePort(FindPort(portName));
        }
}

// Takes over a library item in one of two ways: with copyTexts the procedure texts are copied and
// no link by name is kept, without it the item remembers the library name. Pass procedures and
// flags change only if the library has the item.
void SimObj::ApplyLibraryItem(const std::string& itemName, SimulationObjectSystem* system, bool takeSourcePosition,
                              bool copyTexts) {
    ItemLibrary* library = GetItemLibrary();
    ItemLibraryEntry* entry = library && !itemName.empty() ? library->FindItem(itemName) : nullptr;
    if (entry) {
        static constexpr int32_t kPassKinds[] = {ProcedureKind::Init, ProcedureKind::Balance,
                                                 ProcedureKind::Simulate, ProcedureKind::EndOfPass};
        ProgramBlock& block = programBlocks->DefaultBlock();
        for (int32_t kind : kPassKinds) {
            ProcedureForSimObj* procedure = block.Get(kind);
            procedure->SetInclude(itemName);
            if (system)
                ProcedureList::BindToSystem(procedure, system);
            procedure->Compile();
        }
        discrete = entry->ItemFlag(0) != 0;
        libraryFlag2 = entry->ItemFlag(1) != 0;
        drawing.CopyFrom(&entry->ItemDrawing(), &scopeChain, false, false, false, 0, system, 2, true,
                         takeSourcePosition);
        // Done after CopyFrom, so the flag does not stay on the item's drawing.
        drawing.flags &= ~SOBDrawingData::kFlagLibrary;
        if (copyTexts)
            for (int32_t kind : kPassKinds)
                block.Get(kind)->SetText(entry->ItemProcedureText(kind));
    }
    // The old name is dropped in every case, so an empty itemName unlinks the item. A given name
    // is stored even when the library has no entry for it.
    libraryItemName.clear();
    if (!itemName.empty() && !copyTexts)
        libraryItemName = itemName;
}

// Replaces the entry's contents with this item's variables, ports, drawing and default program
// block, then hands the entry to the library if there is one. Blocks of other scenarios are not
// exported.
void SimObj::ExportToLibrary(ItemLibraryEntry* entry) {
    if (!entry)
        return;
    entry->ClearItemContents();
    staticVariables.CastToOtherNOL(&entry->ItemStaticVariables(), 2);
    dynamicVariables.CastToOtherNOL(&entry->ItemDynamicVariables(), 2);
    PortTypeTable& table = GetPortTypeTable();
    // Fresh ports of the same type and direction are made without an owner, and only the name is
    // carried over, so no connection of this item reaches the library.
    for (const auto& port : ports)
        if (std::unique_ptr<Port> copy = table.CreatePortOfTypeId(nullptr, port->typeId, port->direction)) {
            copy->name = port->name;
            entry->ItemPorts().push_back(std::move(copy));
        }
    ProgramBlock& block = programBlocks->DefaultBlock();
    for (int32_t kind : {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate,
                         ProcedureKind::EndOfPass}) {
        const ProcedureForSimObj* procedure = block.Find(kind);
        // A procedure that was never made is exported as an empty text.
        entry->SetItemProcedureText(kind, procedure ? procedure->text : std::string());
    }
    entry->ItemDrawing().CopyFrom(&drawing, entry->ItemScope(), false, false, false, 0, nullptr, 1, true, false);
    entry->ItemProcedures().CopyFrom(block.list, nullptr, nullptr);
    entry->SetItemMaterial(drawing.GetPicture());
    if (ItemLibrary* library = GetItemLibrary())
        library->AddItem(entry);
}

namespace {
// A plain pointer that owns nothing and is null until SetItemLibrary is called, so users of
// GetItemLibrary must test it.
ItemLibrary* g_itemLibrary = nullptr;
} // namespace

ItemLibrary* GetItemLibrary() { return g_itemLibrary; }

// Returns the library that was set before, which lets a caller put it back when done.
ItemLibrary* SetItemLibrary(ItemLibrary* library) {
    ItemLibrary* previous = g_itemLibrary;
    g_itemLibrary = library;
    return previous;
}

// Appends readable lines to list and returns the number of hits. Heading lines are not counted, so
// the list can grow by more than the result.
int SimObj::FindText(const std::string& text, std::vector<std::string>& list) {
    // The full name is made only for a hit: most objects of a search have none.
    std::string full;
    int found = 0;
    auto scan = [&](const NumObjList& variables, const char* heading) {
        bool first = true;
        for (const auto& value : variables.Values()) {
            // A plain, case-sensitive substring test on the name; an empty text matches every
            // variable.
            if (value->GetName().find(text) == std::string::npos)
                continue;
            // The heading goes in only with the first hit, so a list without hits leaves no trace.
            if (first) {
                if (full.empty())
                    full = FullName();
                list.push_back(full + heading);
            }
            first = false;
            list.push_back("   " + value->GetName());
            ++found;
        }
    };
    scan(staticVariables, ", static variable: ");
    scan(dynamicVariables, ", dynamic variable: ");
    found += programBlocks->FindText(text, list);
    if (procedures.empty())
        return found;
    // The blocks searched their lists, whose procedures are registered too;
    // each procedure is searched once.
    std::vector<const ProcedureForSimObj*> searched;
    for (const auto& [scenario, block] : programBlocks->blocks)
        for (const auto& procedure : block.list.Procedures())
            searched.push_back(procedure.get());
    // Sorted so that the loop below can test each registered procedure with a binary search.
    std::sort(searched.begin(), searched.end());
    std::vector<MessageRecord> hits;
    for (ProcedureForSimObj* procedure : procedures)
        if (!std::binary_search(searched.begin(), searched.end(), procedure))
            found += procedure->FindText(text, hits, this);
    // The records are turned into lines at the end, after the hits that the blocks have already
    // put in the list.
    for (const MessageRecord& hit : hits)
        list.push_back(MessageLocationFromRecord(hit).GetText(true));
    return found;
}

} // namespace tarvik
