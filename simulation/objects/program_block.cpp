/*
 * Keeps the procedures of one object, scenario by scenario, and picks which of them compile and
 * run. A map holds one block per scenario, with the default block under the null key; each block
 * makes its built-in procedures on demand and carries a list of further ones. The owner is set
 * before the system, and both are remembered so that built-in procedures made later are bound
 * alike. Loading takes the procedures form first, which can create scenario blocks, then the lists
 * form, which fills existing blocks and drops blank ones.
 */
#include "simulation/objects/program_block.h"

#include "language/procedures/procedure.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {
// Never deleted here, so whoever installs the directory keeps it alive while it is set. While it
// is null, lookups for the current scenario end at the default block.
ScenarioDirectory* scenarioDirectory = nullptr;
// Raised by each ProgramBlock::SetOwner, so the first bound block gets serial 1 and -1 remains the
// mark of an unbound one.
int32_t blockSerialCounter = 0;

// SaveProcedures and LoadProcedures both walk this array, so its order is the stream layout, and a
// changed order would load texts into the wrong kinds. It differs from the order in memory: End of
// Pass comes first here but sits in slot 3.
constexpr int32_t kBuiltInKinds[4] = {ProcedureKind::EndOfPass, ProcedureKind::Init, ProcedureKind::Balance,
                                      ProcedureKind::Simulate}; // stored order

void BindProcedure(ProcedureForSimObj& procedure, SimObj* owner, int32_t kind, int32_t serial) {
    procedure.Bind(owner, owner != nullptr, owner ? owner->id : -1, kind, serial);
}

// The place of a built-in kind in a block's procedures; -1 for other kinds.
int SlotOf(int32_t kind) {
    switch (kind) {
    case ProcedureKind::Init: return 0;
    case ProcedureKind::Balance: return 1;
    case ProcedureKind::Simulate: return 2;
    case ProcedureKind::EndOfPass: return 3;
    default: return -1;
    }
}
} // namespace

ScenarioDirectory* GetScenarioDirectory() { return scenarioDirectory; }
// Returns the directory installed before, so that a caller can put it back.
ScenarioDirectory* SetScenarioDirectory(ScenarioDirectory* directory) {
    std::swap(scenarioDirectory, directory);
    return directory;
}

// Empty text counts as blank. A tab is not among the ignored characters, so a text of a single tab
// is not blank and takes precedence over the default procedure in FindForRun.
bool IsBlankText(const std::string& text) {
    return text.find_first_not_of(" \n\r") == std::string::npos;
}

// --- ProcedureList -------------------------------------------------------------

ProcedureList::ProcedureList() = default;

// Clear takes the procedures off the owner's register, so an owner that is set must still be alive
// here unless the list is marked unregistered.
ProcedureList::~ProcedureList() {
    Clear();
}

void ProcedureList::SetOwner(SimObj* item, NODrawingData* ownerElement) {
    owner = item;
    element = ownerElement;
    for (auto& procedure : procedures)
        procedure->SetDisplayElementNumber(element ? &element->id : nullptr);
}

ProcedureForSimObj* ProcedureList::Find(int32_t kind) const {
    for (auto& procedure : procedures)
        if (procedure->kind == kind)
            return procedure.get();
    return nullptr;
}

// Accepts null for either argument, which lets BindSystem pass the result of Find without a check.
void ProcedureList::BindToSystem(ProcedureForSimObj* procedure, SimulationObjectSystem* system) {
    if (!procedure || !system)
        return;
    procedure->scopes.AddList(&system->globalDynamic);
    procedure->scopes.AddList(&system->globalStatic);
    procedure->SetObjectSystem(system);
}

// Keeps at most one procedure per kind: an existing one is returned unchanged, and a negative kind
// gives null. Only a list with an owner connects a new procedure to the system and registers it,
// so a list read just to be dropped leaves no registration behind. The returned pointer stays
// valid when the vector grows, because each procedure has its own allocation.
ProcedureForSimObj* ProcedureList::FindOrCreate(int32_t kind, SimulationObjectSystem* system, void* context) {
    (void)context;
    if (kind < 0)
        return nullptr;
    if (ProcedureForSimObj* present = Find(kind))
        return present;
    auto procedure = std::make_unique<ProcedureForSimObj>();
    BindProcedure(*procedure, owner, kind, serial);
    procedure->SetDisplayElementNumber(element ? &element->id : nullptr);
    ProcedureForSimObj* raw = procedure.get();
    if (owner) {
        BindToSystem(raw, system);
        if (!unregistered)
            owner->RegisterProcedure(raw);
    }
    procedures.push_back(std::move(procedure));
    return raw;
}

void ProcedureList::Clear() {
    // The owner was given raw addresses, so it has to let go of them before the procedures are
    // freed.
    if (owner && !unregistered)
        for (auto& procedure : procedures)
            owner->UnregisterProcedure(procedure.get());
    procedures.clear();
}

// Replaces the list with new procedures that take only kind and text from the source. With a
// filter, a kind must be present and true to be copied: given 1000 true and 1001 false, a source
// holding 1000, 1001 and 1002 yields just 1000. A null filter copies every kind.
void ProcedureList::CopyFrom(const ProcedureList& source, SimulationObjectSystem* system,
                             const std::map<int32_t, bool>* filter) {
    // Clear would otherwise destroy the source before it is read.
    if (&source == this)
        return;
    Clear();
    for (auto& procedure : source.procedures) {
        if (filter) {
            auto it = filter->find(procedure->kind);
            if (it == filter->end() || !it->second)
                continue;
        }
        if (ProcedureForSimObj* copy = FindOrCreate(procedure->kind, system))
            copy->SetText(procedure->text);
    }
}

void ProcedureList::Save(Archive& ar, const void* context) const {
    (void)context;
    ar.WriteLong(static_cast<int32_t>(procedures.size()));
    for (auto& procedure : procedures) {
        ar.WriteLong(procedure->kind);
        procedure->Save(ar, 0);
    }
}

void ProcedureList::SkipProcedure(SimObj* ownerItem, Archive& ar, float version) {
    ProcedureForSimObj temporary;
    BindProcedure(temporary, ownerItem, ProcedureKind::Undefined, -1);
    temporary.Load(version, ar);
}

void ProcedureList::ReadSingle(int32_t kind, Archive& ar, float version, SimulationObjectSystem* system) {
    if (ProcedureForSimObj* procedure = FindOrCreate(kind, system))
        procedure->Load(version, ar);
    else
        SkipProcedure(owner, ar, version);
}

void ProcedureList::Load(Archive& ar, float version, SimulationObjectSystem* system) {
    const double v = version;
    // Older streams hold one bare procedure with neither count nor kind. Version 1.76 takes this
    // path, while 1.77 reads a count.
    if (v < 1.769) {
        ReadSingle(ProcedureKind::LeftClick2D, ar, version, system);
        return;
    }
    const int32_t n = ar.ReadLong();
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        const int32_t kind = ar.ReadLong();
        // A record whose kind makes no procedure is still read, so the stream stays in step.
        ReadSingle(kind, ar, version, system);
        // Keeps nextKind above the kinds read: starting at 1000, kind 1004 moves it to 1005, while
        // kind 12 leaves it alone.
        if (kind >= nextKind)
            nextKind = kind + 1;
    }
}

bool ProcedureList::AllBlank() const {
    for (auto& procedure : procedures)
        if (!IsBlankText(procedure->text))
            return false;
    return true;
}

// --- ProgramBlock --------------------------------------------------------------

ProgramBlock::ProgramBlock() = default;

ProgramBlock::~ProgramBlock() = default;

ProcedureForSimObj* ProgramBlock::Find(int32_t kind) const {
    const int slot = SlotOf(kind);
    return slot < 0 ? nullptr : procedures_[slot].get();
}

ProcedureForSimObj* ProgramBlock::Get(int32_t kind) const {
    const int slot = SlotOf(kind);
    if (slot < 0)
        return nullptr;
    std::unique_ptr<ProcedureForSimObj>& procedure = procedures_[slot];
    if (!procedure) {
        // Made as the block would have kept it all along: bound to the owner
        // the block has and to the system it was bound to.
        auto made = std::make_unique<ProcedureForSimObj>();
        made->kind = kind;
        // A block without an owner can still make procedures, which Load needs for reading records
        // it will drop; these get just their kind.
        if (ownerSet_)
            BindProcedure(*made, owner, kind, serial);
        // Has to follow the owner binding, which rebuilds the scopes and would drop the global
        // lists.
        if (boundSystem)
            ProcedureList::BindToSystem(made.get(), boundSystem);
        procedure = std::move(made);
    }
    // The four procedures are the block's own; handing them out for changes is what the block is for.
    return procedure.get();
}

// Each call gives the block a new serial, even for the same owner, and stamps it on the list and
// on the built-in procedures already made. FindBlockBySerial leads from such a serial back to the
// block.
void ProgramBlock::SetOwner(SimObj* item) {
    serial = ++blockSerialCounter;
    owner = item;
    ownerSet_ = true;
    list.serial = serial;
    for (int32_t kind : kBuiltInKinds)
        if (ProcedureForSimObj* procedure = Find(kind))
            BindProcedure(*procedure, item, kind, serial);
    list.SetOwner(item, nullptr);
    // Binding to the owner rebuilds the scopes from the owner's lists alone.
    if (boundSystem)
        BindSystem(boundSystem);
}

void ProgramBlock::BindSystem(SimulationObjectSystem* system) {
    boundSystem = system;
    for (int32_t kind : kBuiltInKinds)
        ProcedureList::BindToSystem(Find(kind), system);
}

// Appends to hitList without clearing it, so the hits of several blocks gather in one vector. The
// return value is the sum of the counts that the procedures report.
int ProgramBlock::FindText(const std::string& text, std::vector<std::string>& hitList) {
    std::vector<MessageRecord> hits;
    int found = 0;
    for (int32_t kind : kBuiltInKinds)
        if (ProcedureForSimObj* procedure = Find(kind))
            found += procedure->FindText(text, hits, owner);
    for (auto& procedure : list.Procedures())
        found += procedure->FindText(text, hits, owner);
    for (const MessageRecord& hit : hits)
        hitList.push_back(MessageLocationFromRecord(hit).GetText(true));
    return found;
}

// The stream has no count here, so each kind must write a record even when its procedure was never
// made.
void ProgramBlock::SaveProcedures(Archive& ar, const void*) const {
    for (int32_t kind : kBuiltInKinds) {
        if (ProcedureForSimObj* procedure = Find(kind))
            procedure->Save(ar, 0);
        else
            ProcedureForSimObj::SaveBlank(ar);
    }
}

void ProgramBlock::LoadProcedures(Archive& ar, float version) {
    for (int32_t kind : kBuiltInKinds) {
        // A procedure that exists is loaded even from a blank record, so that the record replaces
        // what it held.
        if (ProcedureForSimObj* procedure = Find(kind)) {
            procedure->Load(version, ar);
            continue;
        }
        // A blank record leaves its procedure unmade, as blank as it reads.
        ProcedureForSimObj::StoredStart start;
        // By now the beginning of a record that is not blank has been consumed; start carries it
        // over so that LoadAfterStart can go on from there.
        if (!ProcedureForSimObj::ReadBlankRecord(version, ar, start))
            Get(kind)->LoadAfterStart(version, ar, std::move(start));
    }
}

void ProgramBlock::SaveList(Archive& ar, const void* context) const {
    list.Save(ar, context);
}

void ProgramBlock::LoadList(Archive& ar, float version, SimulationObjectSystem* system) {
    list.Load(ar, version, system);
    list.SetOwner(owner, nullptr);
}

// With the flag lowered, the next Compile of that kind does the work again even without force.
void ProgramBlock::MarkChanged() {
    for (int32_t kind : kBuiltInKinds)
        if (ProcedureForSimObj* procedure = Find(kind))
            procedure->compiled = false;
}

bool ProgramBlock::Compile(int32_t kind, bool force, std::vector<MessageLocation>& messages) {
    if (SlotOf(kind) < 0)
        return false;
    ProcedureForSimObj* procedure = Find(kind);
    if (!procedure)
        return true; // a blank procedure always compiles, to nothing to run
    // Without force, a procedure already marked compiled is not compiled again; IsCurrent answers
    // in place of a new result.
    const bool ok = force || !procedure->compiled ? procedure->Compile() : procedure->IsCurrent();
    if (ok)
        return true;
    // A failed procedure adds at least one message: if it recorded none, a general one carries the
    // owner and the kind.
    if (procedure->messages.empty())
        messages.emplace_back("Syntax error", owner, -1, kind);
    else
        for (const MessageRecord& record : procedure->messages)
            messages.push_back(MessageLocationFromRecord(record));
    return false;
}

bool ProgramBlock::AllBlank() const {
    for (int32_t kind : kBuiltInKinds)
        if (const ProcedureForSimObj* procedure = Find(kind); procedure && !IsBlankText(procedure->text))
            return false;
    return list.AllBlank();
}

// --- ProgramBlockMap -----------------------------------------------------------

ProgramBlockMap::ProgramBlockMap(SimObj* item) : owner(item) {
    // The null key must exist from here on, because blocks.at(nullptr) throws without it.
    // RemoveScenario and the clean-up in Load both leave it alone.
    blocks.try_emplace(nullptr).first->second.SetOwner(item);
}

ProgramBlockMap::~ProgramBlockMap() = default;

void ProgramBlockMap::BindSystem(SimulationObjectSystem* target) {
    system = target;
    for (auto& [scenario, block] : blocks)
        block.BindSystem(target);
}

// Stops at the first block that fails, so messages cover that block alone and later blocks may
// remain uncompiled.
bool ProgramBlockMap::CompileAll(int32_t kind, bool force, std::vector<MessageLocation>& messages) {
    for (auto& [scenario, block] : blocks)
        if (!block.Compile(kind, force, messages))
            return false;
    return true;
}

// Judges compiled programs, not texts: a procedure that has a text but no program yet counts as
// empty, so compile first.
bool ProgramBlockMap::AllEmpty(int32_t kind) const {
    for (auto& [scenario, block] : blocks) {
        ProcedureForSimObj* procedure = block.Find(kind);
        if (procedure && procedure->program && !procedure->IsEmpty())
            return false;
    }
    return true;
}

// The choice is made per kind. If the current scenario has a text for Init but only spaces for
// Balance, Init comes from its block and Balance from the default block.
ProcedureForSimObj* ProgramBlockMap::FindForRun(int32_t kind) const {
    ScenarioKey current = scenarioDirectory ? scenarioDirectory->CurrentScenario() : nullptr;
    if (current) {
        auto it = blocks.find(current);
        if (it != blocks.end()) {
            ProcedureForSimObj* procedure = it->second.Find(kind);
            if (procedure && !IsBlankText(procedure->text))
                return procedure;
        }
    }
    return blocks.at(nullptr).Find(kind);
}

ProcedureForSimObj* ProgramBlockMap::GetForRun(int32_t kind) const {
    if (ProcedureForSimObj* procedure = FindForRun(kind))
        return procedure;
    // A missing procedure is made in the default block, never in the scenario's own.
    return blocks.at(nullptr).Get(kind);
}

ProgramBlock* ProgramBlockMap::FindBlockBySerial(int32_t wanted) {
    for (auto& [scenario, block] : blocks)
        if (block.serial == wanted)
            return &block;
    return nullptr;
}

// Unlike FindForRun, this ignores whether texts are blank: a scenario's block is returned whenever
// it exists.
ProgramBlock& ProgramBlockMap::CurrentBlock() {
    ScenarioKey current = scenarioDirectory ? scenarioDirectory->CurrentScenario() : nullptr;
    auto it = blocks.find(current);
    return it != blocks.end() ? it->second : DefaultBlock();
}

// An existing block is returned untouched, and a null key gives the default block.
ProgramBlock& ProgramBlockMap::BlockFor(ScenarioKey scenario) {
    auto [it, made] = blocks.try_emplace(scenario);
    if (made) {
        it->second.SetOwner(owner);
        if (system)
            it->second.BindSystem(system);
    }
    return it->second;
}

// Erasing a block frees its procedures, so pointers to them must not be used afterwards.
void ProgramBlockMap::RemoveScenario(ScenarioKey scenario) {
    if (scenario)
        blocks.erase(scenario);
}

int ProgramBlockMap::FindText(const std::string& text, std::vector<std::string>& list) {
    int found = 0;
    for (auto& [scenario, block] : blocks)
        found += block.FindText(text, list);
    return found;
}

void ProgramBlockMap::MarkChanged() {
    for (auto& [scenario, block] : blocks)
        block.MarkChanged();
}

void ProgramBlockMap::Save(Archive& ar, const void* context, bool listsForm) const {
    auto saveBlock = [&](const ProgramBlock& block) {
        if (listsForm)
            block.SaveList(ar, context);
        else
            block.SaveProcedures(ar, context);
    };
    saveBlock(blocks.at(nullptr));
    // The default block is written first, without a name, and is not counted: with two scenario
    // blocks beside it, the count is 2.
    ar.WriteLong(static_cast<int32_t>(blocks.size() - 1));
    for (auto& [scenario, block] : blocks) {
        if (!scenario)
            continue;
        ar.WriteString(scenarioDirectory ? scenarioDirectory->ScenarioName(scenario) : std::string());
        saveBlock(block);
    }
}

void ProgramBlockMap::Load(Archive& ar, float version, SimulationObjectSystem* target, bool listsForm) {
    auto loadBlock = [&](ProgramBlock& block) {
        if (listsForm)
            block.LoadList(ar, version, target);
        else
            block.LoadProcedures(ar, version);
    };
    loadBlock(blocks.at(nullptr));
    // These streams hold the default block alone, so reading a count would eat into the data that
    // follows.
    if (static_cast<double>(version) <= 2.251)
        return;
    const int32_t n = ar.ReadLong();
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        const std::string scenarioName = ar.ReadStringObject();
        ScenarioKey scenario = scenarioDirectory ? scenarioDirectory->FindScenarioByName(scenarioName) : nullptr;
        auto it = scenario ? blocks.find(scenario) : blocks.end();
        // A block with no place here is still read, into a temporary, so that the next name is
        // found where it is expected. In lists form this includes a known scenario without a
        // block.
        if (!scenario || (listsForm && it == blocks.end())) {
            ProgramBlock temporary;
            loadBlock(temporary);
            continue;
        }
        if (!listsForm) {
            ProgramBlock& block = BlockFor(scenario);
            // Also runs for a block that BlockFor has just made, so its serial moves on twice, for
            // example to 7 and then 8.
            block.SetOwner(owner);
            loadBlock(block);
        } else {
            loadBlock(it->second);
        }
    }
    // Blankness can be judged only now, with both the procedures and the list read. The default
    // block stays even when blank.
    if (listsForm) {
        for (auto it = blocks.begin(); it != blocks.end();) {
            if (it->first && it->second.AllBlank())
                it = blocks.erase(it);
            else
                ++it;
        }
    }
}

void ProgramBlockMap::SaveProcedures(Archive& ar, const void* context) const { Save(ar, context, false); }
void ProgramBlockMap::LoadProcedures(Archive& ar, float version, SimulationObjectSystem* target) {
    Load(ar, version, target, false);
}
void ProgramBlockMap::SaveLists(Archive& ar, const void* context) const { Save(ar, context, true); }
void ProgramBlockMap::LoadLists(Archive& ar, float version, SimulationObjectSystem* target) {
    Load(ar, version, target, true);
}

} // namespace tarvik
