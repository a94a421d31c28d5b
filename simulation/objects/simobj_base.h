#pragma once
// The root of every item of a simulation configuration: identity (kind, id,
// name, description), the three variable lists, the 2D drawing data, the
// process area it belongs to, the symmetric list of attached items, and the
// four-part archive protocol (configuration body, references, dynamic data).
//
// Configuration body (Save), in stored order:
//   string type name; long id; string name; string description;
//   long processAreaId; static variables; drawing body; dynamic variables;
//   short discrete; short libraryFlag2; short locked (1 also with an export context)
// References (Serialize2):
//   float 111.222; short n; n x long attached id; float 111.222; drawing references
#include "core/archive/archive.h"
#include "language/values/numobj_list.h"
#include "language/values/scope_chain.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/type_names.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class NumObj;
class ProcessArea;
class SimIO;
class SimulationObjectSystem;

// Where an item's body stands among the items of a configuration file; the
// reader hands it to Encountered as the first read context, so that a
// damaged item can be named by its place.
struct ItemFilePosition {
    int32_t index = 0; // from 0
    int32_t count = 0;
};

// One line of the profiling dialog.
struct ProcedureStatistic {
    const class SimObjBase* item = nullptr;
    int32_t kind = -1;
    int32_t runCount = 0;
    double seconds = 0.0;
};

// The float that frames an item's reference section.
inline constexpr float kReferenceMarker = 111.222f;

class SimObjBase {
public:
    SimObjBase();
    SimObjBase(const SimObjBase&) = delete;
    SimObjBase& operator=(const SimObjBase&) = delete;

    // The table of virtual operations, in slot order.
    virtual void ResetStatistics() {}                                                          // 0
    virtual ~SimObjBase();                                                                     // 1
    virtual int CopyDynamicDataFrom(SimObjBase* other, void* context);                         // 2
    virtual void CopyDefinitionFrom(SimObjBase* other, SimulationObjectSystem* system);        // 3
    virtual void CopyDrawingDataFrom(SimObjBase* other, SimulationObjectSystem* system, int context); // 4
    virtual void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);                      // 5
    virtual void GetExtent(int32_t& right, int32_t& bottom);                                   // 6
    virtual bool ConstantYes() { return true; }                                                // 7
    virtual bool NeedsBuild() { return needsBuild; }                                           // 8
    virtual void OnVariableRemoved(NumObj* variable);                                          // 9
    virtual void OnVariableChanged(int32_t a, int32_t b);                                      // 10
    virtual void OnVariableReplaced(NumObj* old, NumObj* replacement);                         // 11
    virtual void CollectStatistics(std::vector<ProcedureStatistic>&) {}                        // 12
    virtual bool CanAttach(SimObjBase* other) { return other != nullptr; }                     // 13
    virtual void HookA() {}                                                                    // 14
    virtual bool IsDuplicate() { return duplicate; }                                           // 15
    virtual void OnAttached(SimObjBase*) {}                                                    // 16
    virtual void OnDetached(SimObjBase*) {}                                                    // 17
    virtual void HookB() {}                                                                    // 18
    virtual void Save(Archive& ar, const void* exportContext);                                 // 19
    virtual void Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version); // 20
    virtual void Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext); // 21
    virtual void Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version); // 22
    virtual void SaveDynamic(Archive& ar);                                                     // 23
    virtual void LoadDynamic(Archive& ar, void* readContextA, ObjectTable* readContextB, float version); // 24
    virtual bool IsKindOf(int32_t kind) const { return kind == kTypeSimObjBase; }              // 25
    virtual void Run(float) {}                                                                 // 26
    virtual std::unique_ptr<SimObjBase> Clone() const;                                         // 27
    virtual bool PrepareBuild(SimulationObjectSystem*) { return true; }                        // 28

    const std::string& GetName() const { return name_; }
    // Renames the item; its system's name index follows.
    void SetName(const std::string& text);
    void SetDescription(const std::string& text) { description = text; }
    const std::string& GetTypeName() const { return SimObjTypeName(typeId); }
    bool ClaimId(int32_t newId, SimulationObjectSystem* system);
    void SetProcessArea(ProcessArea* area);

    bool Attach(SimObjBase* other);
    bool TryAttach(SimObjBase* other);
    bool Detach(SimObjBase* other);
    bool IsAttached(const SimObjBase* other) const;
    void DetachAll();
    SimObjBase* FindAttachedOfKind(int32_t kind, const SimObjBase* after) const;
    SimIO* FindAttachedIoByTag(const std::string& tag) const;
    bool EnsureAnalogFor(SimulationObjectSystem* system, const std::string& variable);
    bool EnsureDigitalFor(SimulationObjectSystem* system, int32_t stateSetId, const std::string& variable);
    void ClearIoTags();

    // Finds a variable by name in the static, dynamic and local lists, in that order.
    NumObj* FindVariable(const std::string& variableName);

    NumObjList staticVariables;
    NumObjList dynamicVariables;
    NumObjList localVariables;
    ScopeChain scopeChain;
    int32_t typeId = kTypeSimObjBase;
    SimulationObjectSystem* ownerSystem = nullptr;
    std::vector<SimObjBase*> attachedItems;
    bool needsBuild = false;
    bool locked = false;
    int32_t id = 0;
    std::string description;
    bool duplicate = false;
    int32_t processAreaId = 0;
    ProcessArea* processArea = nullptr;
    bool discrete = false;
    bool libraryFlag2 = false;
    int32_t linkId = 0; // matched by SimulationObjectSystem::FindItemByLinkId
    SOBDrawingData drawing;

protected:
    std::string name_;

    bool EnsureIoFor(SimulationObjectSystem* system, int32_t kind, int32_t stateSetId, const std::string& variable);
};

} // namespace tarvik
