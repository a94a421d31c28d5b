#pragma once
// The containers of an item's procedures: the procedure list (procedures by
// kind), the program block (the four built-in procedures of one scenario and
// a list), and the program-block map of a programmable object (the default
// block and one per scenario that has procedures of its own).
//
// Procedure list record: long n; per procedure long kind and the procedure's record.
// Block, procedures form: End of Pass, Init, Balance, Simulate. Lists form: the list.
// Map: the default block; long scenario-block count; per block string scenario name, block.
#include "core/archive/archive.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/part_block.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class MessageLocation;
class NODrawingData;
class ProcedureForSimObj;
class SimObj;
class SimulationObjectSystem;

// A scenario of the configuration as the program blocks see it: a key, a name
// and the current one. The scenario table installs its directory.
using ScenarioKey = const void*;
class ScenarioDirectory {
public:
    virtual ~ScenarioDirectory() = default;
    virtual ScenarioKey CurrentScenario() const = 0;
    virtual ScenarioKey FindScenarioByName(const std::string& name) const = 0;
    virtual std::string ScenarioName(ScenarioKey scenario) const = 0;
};
ScenarioDirectory* GetScenarioDirectory();
ScenarioDirectory* SetScenarioDirectory(ScenarioDirectory* directory);

// True when the text holds nothing but spaces, line feeds and carriage returns.
bool IsBlankText(const std::string& text);

class ProcedureList {
public:
    ProcedureList();
    ~ProcedureList();
    ProcedureList(const ProcedureList&) = delete;
    ProcedureList& operator=(const ProcedureList&) = delete;

    void SetOwner(SimObj* item, NODrawingData* ownerElement);
    ProcedureForSimObj* Find(int32_t kind) const;
    ProcedureForSimObj* FindOrCreate(int32_t kind, SimulationObjectSystem* system = nullptr,
                                     void* context = nullptr);
    void Clear();
    void CopyFrom(const ProcedureList& source, SimulationObjectSystem* system,
                  const std::map<int32_t, bool>* filter);
    void Save(Archive& ar, const void* context) const;
    void Load(Archive& ar, float version, SimulationObjectSystem* system);
    // Reads one procedure of `kind` into the list (found or made).
    void ReadSingle(int32_t kind, Archive& ar, float version, SimulationObjectSystem* system);
    bool AllBlank() const;
    const std::vector<std::unique_ptr<ProcedureForSimObj>>& Procedures() const { return procedures; }

    // Reads one procedure record into a temporary procedure and drops it.
    static void SkipProcedure(SimObj* owner, Archive& ar, float version);
    // Adds the system's global lists to a procedure's scope chain and gives it the context.
    static void BindToSystem(ProcedureForSimObj* procedure, SimulationObjectSystem* system);

    int32_t nextKind = 1000;
    bool unregistered = false;
    SimObj* owner = nullptr;
    NODrawingData* element = nullptr;
    int32_t serial = -1;

private:
    std::vector<std::unique_ptr<ProcedureForSimObj>> procedures;
};

class ProgramBlock {
public:
    ProgramBlock();
    ~ProgramBlock();
    ProgramBlock(const ProgramBlock&) = delete;
    ProgramBlock& operator=(const ProgramBlock&) = delete;

    void SetOwner(SimObj* item);
    void BindSystem(SimulationObjectSystem* system);
    int FindText(const std::string& text, std::vector<std::string>& list);
    void SaveProcedures(Archive& ar, const void* context) const;
    void LoadProcedures(Archive& ar, float version);
    void SaveList(Archive& ar, const void* context) const;
    void LoadList(Archive& ar, float version, SimulationObjectSystem* system);
    void MarkChanged();
    bool Compile(int32_t kind, bool force, std::vector<MessageLocation>& messages);
    // The procedure of a built-in kind (null for any other kind), made on
    // first use: most objects never give most of their four a text. Once
    // made, a procedure keeps its address for the block's life, since
    // compiled trees and the run lists hold on to it.
    ProcedureForSimObj* Get(int32_t kind) const;
    // The procedure of a built-in kind when made; one never made is blank
    // (no text, no name, text form), and saves, loads, copies, compiles
    // and searches as a blank one would.
    ProcedureForSimObj* Find(int32_t kind) const;
    bool AllBlank() const;

    SimObj* owner = nullptr;
    int32_t serial = -1;
    // The system whose global lists the procedures see; kept so that binding
    // the procedures to their owner again does not drop those lists.
    SimulationObjectSystem* boundSystem = nullptr;

private:
    // Init, Balance, Simulate, End of Pass; freed after the list, last first.
    mutable std::unique_ptr<ProcedureForSimObj> procedures_[4];
    // Whether SetOwner bound the procedures (a block read only to be dropped is not).
    bool ownerSet_ = false;

public:
    ProcedureList list;
};

class ProgramBlockMap {
public:
    explicit ProgramBlockMap(SimObj* owner);
    ~ProgramBlockMap();
    ProgramBlockMap(const ProgramBlockMap&) = delete;
    ProgramBlockMap& operator=(const ProgramBlockMap&) = delete;

    // The map and its default block are carved from their item's block.
    static void* operator new(size_t size) { return PartBlock::Allocate(size); }
    static void operator delete(void* part, size_t size) noexcept { PartBlock::Free(part, size); }

    void BindSystem(SimulationObjectSystem* system);
    bool CompileAll(int32_t kind, bool force, std::vector<MessageLocation>& messages);
    bool CompileAllInit(bool force, std::vector<MessageLocation>& m) { return CompileAll(ProcedureKind::Init, force, m); }
    bool CompileAllBalance(bool force, std::vector<MessageLocation>& m) { return CompileAll(ProcedureKind::Balance, force, m); }
    bool CompileAllSimulate(bool force, std::vector<MessageLocation>& m) { return CompileAll(ProcedureKind::Simulate, force, m); }
    bool CompileAllEndOfPass(bool force, std::vector<MessageLocation>& m) {
        return CompileAll(ProcedureKind::EndOfPass, force, m);
    }
    bool AllEmpty(int32_t kind) const;
    bool AllInitEmpty() const { return AllEmpty(ProcedureKind::Init); }
    bool AllBalanceEmpty() const { return AllEmpty(ProcedureKind::Balance); }
    bool AllSimulateEmpty() const { return AllEmpty(ProcedureKind::Simulate); }
    bool AllEndOfPassEmpty() const { return AllEmpty(ProcedureKind::EndOfPass); }
    // The procedure to run: the current scenario's when not blank, else the default block's.
    ProcedureForSimObj* GetForRun(int32_t kind) const;
    ProcedureForSimObj* GetInit() const { return GetForRun(ProcedureKind::Init); }
    ProcedureForSimObj* GetBalance() const { return GetForRun(ProcedureKind::Balance); }
    ProcedureForSimObj* GetSimulate() const { return GetForRun(ProcedureKind::Simulate); }
    ProcedureForSimObj* GetEndOfPass() const { return GetForRun(ProcedureKind::EndOfPass); }
    // As GetForRun, but null where that would make a procedure: a blank one
    // never made has nothing to run.
    ProcedureForSimObj* FindForRun(int32_t kind) const;
    ProgramBlock& DefaultBlock() { return blocks.at(nullptr); }
    ProcedureList& GetDefaultList() { return DefaultBlock().list; }
    ProgramBlock* FindBlockBySerial(int32_t serial);
    ProgramBlock& CurrentBlock();
    ProgramBlock& BlockFor(ScenarioKey scenario); // made when missing
    void RemoveScenario(ScenarioKey scenario);
    int FindText(const std::string& text, std::vector<std::string>& list);
    void MarkChanged();
    void SaveProcedures(Archive& ar, const void* context) const;
    void LoadProcedures(Archive& ar, float version, SimulationObjectSystem* system);
    void SaveLists(Archive& ar, const void* context) const;
    void LoadLists(Archive& ar, float version, SimulationObjectSystem* system);

    using BlockTable = std::map<ScenarioKey, ProgramBlock, std::less<ScenarioKey>,
                                PartAllocator<std::pair<const ScenarioKey, ProgramBlock>>>;
    BlockTable blocks; // blocks live in the map's nodes
    SimObj* owner = nullptr;
    SimulationObjectSystem* system = nullptr;

private:
    void Load(Archive& ar, float version, SimulationObjectSystem* target, bool listsForm);
    void Save(Archive& ar, const void* context, bool listsForm) const;
};

} // namespace tarvik
