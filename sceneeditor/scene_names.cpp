#include "sceneeditor/scene_names.h"

#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/scenario.h"

#include <charconv>
#include <memory>

namespace tarvik {

namespace {

// The text before and after the first "."; false when either is empty.
bool SplitAtDot(const std::string& text, std::string& first, std::string& second)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        return false;
    first = text.substr(0, dot);
    second = text.substr(dot + 1);
    return true;
}

// A layer or zone index: decimal digits only, so that a misspelt index is
// refused rather than read as 0.
bool ParseIndex(const std::string& text, int32_t& out)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && out >= 0 && text[0] != '-' && text[0] != '+';
}

SimObj* ProgrammableItem(int32_t id)
{
    if (id <= 0)
        return nullptr;
    SimObjBase* item = GetSimulationExecutive().system.FindItem(id);
    return item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
}

// The walking area that the running object stands for: its own, else that of
// the item link it stands for (a link below other links takes the area its
// tree hangs in).
WalkingArea* AreaOfRunningObject(const ProcedureContext& context)
{
    if (!context.ownerObject)
        return nullptr;
    const int32_t id = context.ownerObject->GetItemNumber();
    if (id <= 0)
        return nullptr;
    const auto& areas = TheSimItemLinks.AreaByItemId();
    if (const auto found = areas.find(id); found != areas.end() && !found->second.IsEmpty())
        return found->second.Get();
    const auto& links = TheSimItemLinks.LinkByItemId();
    const auto found = links.find(id);
    if (found == links.end())
        return nullptr;
    const ItemLink* link = found->second.Get();
    for (int depth = 0; link && depth <= MaxLinkDepth; ++depth) {
        if (!link->GetWalkingArea().IsEmpty())
            return link->GetWalkingArea().Get();
        link = link->GetParent().Get();
    }
    return nullptr;
}

// The first walking area of the scene with that name.
WalkingArea* AreaNamed(const std::string& name)
{
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area.Get()->GetName() == name)
            return area.Get();
    return nullptr;
}

VariableReference VariableOf(WalkingArea* area, const std::string& name)
{
    if (!area || name.empty())
        return {};
    for (const VariableReference& reference : area->GetVariables()) {
        const auto* variable = dynamic_cast<const Variable*>(reference.Get());
        if (variable && variable->name == name)
            return reference;
    }
    return {};
}

VariableReference ZoneOf(WalkingArea* area, const std::string& layerAndZone)
{
    std::string layerText, zoneText;
    int32_t layer = 0, zone = 0;
    if (!area || !SplitAtDot(layerAndZone, layerText, zoneText) || !ParseIndex(layerText, layer) ||
        !ParseIndex(zoneText, zone))
        return {};
    auto variable = std::make_unique<ExclusionZoneVariable>();
    variable->name = "tmp";
    variable->SetArea(WalkingAreaReference(area));
    variable->layer = layer;
    variable->zone = zone;
    return VariableReference(variable.release());
}

// The block's procedure whose name is that (its own four first, then its list).
ProcedureForSimObj* ProcedureNamed(const ProgramBlock& block, const std::string& name)
{
    for (int32_t kind :
         {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate, ProcedureKind::EndOfPass}) {
        // One never made has its kind's name; it is made once it is called.
        const ProcedureForSimObj* own = block.Find(kind);
        if (own ? own->GetName() == name : ProcedureKindName(kind) == name)
            return block.Get(kind);
    }
    for (const auto& procedure : block.list.Procedures())
        if (procedure->GetName() == name)
            return procedure.get();
    return nullptr;
}

// The number by which the procedure caller finds a block: the position of its
// scenario in the configuration's list, -1 for the default block.
int32_t ScenarioNumberOf(const ProgramBlockMap& blocks, const ProgramBlock& block)
{
    ScenarioKey key = nullptr;
    for (const auto& [scenario, candidate] : blocks.blocks)
        if (&candidate == &block)
            key = scenario;
    if (!key)
        return -1;
    const auto& scenarios = GetSimulationExecutive().tables.scenarios.Scenarios();
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        if (scenarios[i].get() == key)
            return static_cast<int32_t>(i);
    return -1;
}

VariableReference ProcedureCall(const std::string& rest, const ProcedureContext& context)
{
    SimObj* target = nullptr;
    const ProgramBlock* block = nullptr;
    std::string procedureName = rest;
    std::string areaName, afterArea;
    if (SplitAtDot(rest, areaName, afterArea)) {
        WalkingArea* area = AreaNamed(areaName);
        target = area ? ProgrammableItem(area->simItemId) : nullptr;
        if (target && target->programBlocks)
            block = &target->programBlocks->DefaultBlock();
        procedureName = afterArea;
    } else if (rest.find('.') == std::string::npos && context.ownerObject) {
        target = ProgrammableItem(context.ownerObject->GetItemNumber());
        if (target && target->programBlocks) {
            // The set the calling procedure belongs to (bound with its block's serial).
            block = target->programBlocks->FindBlockBySerial(context.scenario);
            if (!block)
                block = &target->programBlocks->DefaultBlock();
        }
    }
    if (!target || !block)
        return {};
    const ProcedureForSimObj* procedure = ProcedureNamed(*block, procedureName);
    if (!procedure)
        return {};
    auto variable = std::make_unique<ProcCallVariable>();
    variable->name = "tmp";
    variable->hook.objectId = target->id;
    variable->hook.procedureId = procedure->kind;
    variable->hook.subIndex = ScenarioNumberOf(*target->programBlocks, *block);
    return VariableReference(variable.release());
}

} // namespace

VariableReference SceneNames::Resolve(ScenePrefix prefix, const std::string& rest, const ProcedureContext& context)
{
    switch (prefix) {
    case ScenePrefix::ObjectVariable: return VariableOf(AreaOfRunningObject(context), rest);
    case ScenePrefix::GlobalVariable: return beneath_ ? beneath_->Resolve(prefix, rest, context) : VariableReference();
    case ScenePrefix::AreaVariable: {
        std::string area, name;
        return SplitAtDot(rest, area, name) ? VariableOf(AreaNamed(area), name) : VariableReference();
    }
    case ScenePrefix::ObjectExclusionZone: return ZoneOf(AreaOfRunningObject(context), rest);
    case ScenePrefix::AreaExclusionZone: {
        std::string area, layerAndZone;
        return SplitAtDot(rest, area, layerAndZone) ? ZoneOf(AreaNamed(area), layerAndZone) : VariableReference();
    }
    case ScenePrefix::ProcedureCall: return ProcedureCall(rest, context);
    }
    return {};
}

bool SceneNames::AssignVariable(SceneVariable& destination, SceneVariable& source)
{
    return beneath_ && beneath_->AssignVariable(destination, source);
}

bool SceneNames::AssignText(SceneVariable& destination, const std::string& text)
{
    return beneath_ && beneath_->AssignText(destination, text);
}

bool SceneNames::AssignNumber(SceneVariable& destination, float number)
{
    return beneath_ && beneath_->AssignNumber(destination, number);
}

void InstallSceneNames()
{
    InstallSceneVariables();
    // One for the program's life, over the scene's own resolver.
    static SceneNames names(GetSceneNameResolver());
    SetSceneNameResolver(&names);
}

} // namespace tarvik
