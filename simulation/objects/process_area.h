#pragma once
// The item that groups the programmable objects and nested areas of one part
// of the plant, and the display elements shown on its display. Neither list is
// stored: both are rebuilt by PrepareBuild after a load.
#include "simulation/objects/simobj_base.h"

#include <vector>

namespace tarvik {

class NODrawingData;

class ProcessArea : public SimObjBase {
public:
    ProcessArea();
    ~ProcessArea() override;

    void GetExtent(int32_t& right, int32_t& bottom) override;
    bool CanAttach(SimObjBase*) override { return false; }
    bool IsKindOf(int32_t kind) const override { return kind == kTypeProcessArea || kind == kTypeSimObjBase; }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<ProcessArea>(); }
    bool PrepareBuild(SimulationObjectSystem* system) override;
    virtual void EncounteredAgain(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) { // 29
        Encountered(ar, readContextA, readContextB, version);
    }

    bool AddMember(SimObjBase* item);
    void RemoveMember(SimObjBase* item);
    void RenameMember(SimObjBase* item);
    SimObjBase* FindMemberByName(const std::string& memberName) const;
    bool HasElement(const NODrawingData* element) const;
    void AddElement(NODrawingData* element);
    void RemoveElement(NODrawingData* element);
    void ClearElements() { elements.clear(); }

    std::vector<SimObjBase*> members;
    std::vector<NODrawingData*> elements;
    SimulationObjectSystem* system = nullptr;

private:
    bool NameTaken(const std::string& candidate, const SimObjBase* except) const;
    void CollectElementsOf(SOBDrawingData& drawing);
};

} // namespace tarvik
