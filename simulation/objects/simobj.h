#pragma once
// The programmable simulation object: ports and port templates, program
// blocks with the four built-in procedures per scenario, the register of every
// procedure compiled with the item, and the procedure-library item it came from.
//
// Configuration body after the base body: short port count; each port as the
// port-type table writes it; the program blocks (procedures form); string
// library item name.
#include "core/base/rare_text.h"
#include "language/procedures/procedure_context.h"
#include "simulation/objects/port.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj_base.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class ItemLibraryEntry;
class MessageLocation;
class ProcedureForSimObj;

// One line of profiling: how often a procedure ran and for how long.
struct ProcedureTiming {
    int32_t runCount = 0;
    double seconds = 0.0;
};

class SimObj : public SimObjBase, public ProcedureOwner, public PortListView {
public:
    SimObj();
    ~SimObj() override;

    // An item, its program-block map and default block are one block; the
    // block stays open for the map while the constructor runs.
    static void* operator new(size_t size);
    static void operator delete(void* part, size_t size) noexcept;

    void ResetStatistics() override;
    void CopyDefinitionFrom(SimObjBase* other, SimulationObjectSystem* system) override;
    bool NeedsBuild() override { return needsBuild || changed; }
    void CollectStatistics(std::vector<ProcedureStatistic>& list) override;
    bool CanAttach(SimObjBase* other) override { return other != nullptr; }
    void OnDetached(SimObjBase* other) override;
    void Save(Archive& ar, const void* exportContext) override;
    void Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) override;
    void Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext) override;
    void Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version) override;
    void SaveDynamic(Archive& ar) override;
    void LoadDynamic(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) override;
    bool IsKindOf(int32_t kind) const override { return kind == kTypeSimObj || kind == kTypeSimObjBase; }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<SimObj>(); }
    bool PrepareBuild(SimulationObjectSystem* system) override;

    virtual void ApplyLibraryItem(const std::string& itemName, SimulationObjectSystem* system,
                                  bool takeSourcePosition, bool copyTexts);           // 29
    virtual bool Build(SimulationObjectSystem* system);                              // 30
    virtual void BeginUsageScan();                                                   // 31
    virtual void RemoveUnused();                                                     // 32
    // Fills the entry from this item and makes it known to the libraries.
    virtual void ExportToLibrary(ItemLibraryEntry* entry);
    virtual bool ConstantNo(int32_t, int32_t) { return false; }                      // 34
    virtual void CentreDrawingAt(int32_t x, int32_t y);                              // 35
    virtual int FindText(const std::string& text, std::vector<std::string>& list);   // 36
    virtual bool Initialize(int16_t level);                                          // 37

    // What procedures see of their owner.
    int32_t GetItemNumber() const override { return id; }
    NumObjList* GetStaticVariables() override { return &staticVariables; }
    NumObjList* GetDynamicVariables() override { return &dynamicVariables; }
    PortListView* GetPortList() override { return this; }
    int32_t GetPortCount() const override { return static_cast<int32_t>(ports.size()); }
    PortView* GetPort(int32_t index) override;

    // Asks for the blocks that hang off the item (its variable and port
    // lists, its program blocks) ahead of a pass over many items.
    void FetchParts() const;
    // Asks for what those lists hold: the ports and the variables.
    void FetchPartContents() const;
    // Called before saving items[at]: asks ahead for what the saves of the
    // next few items read (the items, their lists, ports, variables and
    // program block, and with `references` the partners of their ports).
    static void FetchForSave(const std::vector<SimObjBase*>& items, size_t at, bool references);

    // The run-time records each run of one of the item's procedures here.
    void RecordRun(const ProcedureForSimObj* procedure, double seconds);

    int32_t TakeElementNumber() { return nextElementNumber++; }
    void MarkChangedAndRecompile();
    void RegisterProcedure(ProcedureForSimObj* procedure);
    void UnregisterProcedure(ProcedureForSimObj* procedure);

    // Ports.
    Port* FindPort(const std::string& portName) const;
    Port* AddPort(const std::string& portName, int32_t typeId, int32_t direction);
    void AddPortTemplate(const std::string& templateName, int32_t type);
    Port* EnsurePort(const std::string& portName, int numbering);
    void RemovePort(Port* port);
    void RemovePortByName(const std::string& portName);
    bool RenamePort(Port* port, const std::string& newName);
    bool CanConnect(const std::string& myPort, SimObj* other, const std::string& otherPort);
    bool Connect(const std::string& myPort, SimObj* other, const std::string& otherPort);
    bool AttachPort(const std::string& myPort, SimObj* other, const std::string& otherPort, bool quiet);
    bool Disconnect(const std::string& myPort);
    // Told whenever the partner of one of the item's ports changes.
    void PortPeerChanged(Port* port);
    void RefreshAllPortVariables();

    int32_t nextElementNumber = 1;
    std::vector<ProcedureForSimObj*> procedures; // registered, not owned
    std::unique_ptr<ProgramBlockMap> programBlocks;
    bool changed = false;
    RareText libraryItemName;
    std::vector<std::unique_ptr<Port>> ports;
    // Made by the first run recorded: most items are never profiled.
    std::unique_ptr<std::map<const ProcedureForSimObj*, ProcedureTiming>> timings;

protected:
    // Appends a port made by the port-type table under its own name.
    Port* AppendPort(std::unique_ptr<Port> port);
    void RemoveAllPorts();
    // AttachPort once both ports are found: p of this item, q of other.
    bool AttachFound(Port* p, SimObj* other, Port* q, bool quiet);
    // Procedures name their item by its id, which is claimed after construction.
    void RefreshProcedureOwnerNumbers();
    bool CompileBuiltIns(bool force);
    bool CompileRegistered(bool force);
    std::string FullName() const;

private:
    static constexpr size_t kPortsWithoutIndex = 16;
    static constexpr int16_t kPortsReservedOnLoad = 64;
    // Made once there are many ports (the reserved plug holds one per plugged port).
    std::unique_ptr<std::unordered_map<std::string, Port*>> portIndex_;
    // Change counts of the variable lists at the last build.
    int32_t seenChanges_[4] = {0, 0, 0, 0};
    // What the item keeps per port base: its port template, if it has one,
    // and what finding the template's free port needs. An item has few
    // bases, so they lie in one short list: maps of them cost an object
    // several blocks.
    struct TemplateBase {
        std::string base;
        bool isTemplate = false;
        int32_t templateType = 0;
        // Every number below it is taken (a lower bound; 0 when none is known).
        int32_t freeNumberHint = 0;
        // In list order: the ports that may be free or may not yet carry the
        // base as their template name. A port leaves once it is found
        // connected and comes back when its partner changes, so finding the
        // free port of a template does not walk every port of the item.
        std::vector<Port*> toCheck;
    };
    std::vector<TemplateBase> templateBases_;
    bool hasTemplates_ = false;
    uint64_t nextPortOrder_ = 1; // the list order of the next port appended
    TemplateBase* FindTemplateBase(const std::string& base);
    TemplateBase& TemplateBaseEntry(const std::string& base); // made when missing
    void AddPortToCheck(const std::string& base, Port* port);
    void ForgetPortToCheck(Port* port);
};

// The program-wide counter of numbered ports (EnsurePort with numbering set).
int32_t& PortNumberCounter();

} // namespace tarvik
