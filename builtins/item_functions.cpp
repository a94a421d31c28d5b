// Item identity and run-time growth: ids and path names of items, new
// process areas and new items made from procedure-library templates.
#include "builtins/builtin_support.h"
#include "builtins/display_builtins.h"
#include "builtins/engine_builtins.h"
#include "builtins/scene_variable_builtins.h"
#include "builtins/simulation_builtins.h"
#include "builtins/walk_view_links.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// Null selects the default rule in IsValidNewItemName. One pointer serves the whole program, so a
// change affects each later creation of an area or item.
ItemNameRule itemNameRule = nullptr;

class GetItemId final : public SimulationBuiltIn<GetItemId> {
public:
    explicit GetItemId(ProcedureContext* context)
        : SimulationBuiltIn("_GetItemId()", "Returns the id for this item.")
    {
        // The id is looked up once, at construction, and Evaluate just returns the stored number.
        // Without a calling item it is 0.
        SimObjBase* item = CallingItem(context);
        id_ = item ? item->id : 0;
    }
    float Evaluate() override { return static_cast<float>(id_); }

private:
    int32_t id_ = 0;
};

class GetItemName final : public SimulationBuiltIn<GetItemName> {
public:
    // Unlike GetItemId, this keeps the item itself and asks for its name on each evaluation, so a
    // later rename shows up. The pointer is not owned, and the item has to outlive this object.
    explicit GetItemName(ProcedureContext* context)
        : SimulationBuiltIn("_GetItemName()", "Returns the full pathname."), item_(CallingItem(context))
    {
    }
    std::string EvaluateString() override { return item_ ? item_->GetName() : std::string("???"); }

private:
    SimObjBase* item_;
};

class GetAnyItemId final : public SimulationBuiltIn<GetAnyItemId> {
public:
    explicit GetAnyItemId(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetAnyItemId(full_name)",
                            "Returns the id for the given item.  A return of 0 indicates the item was not found.")
    {
        parameters.Add("full_name", &fullName_, 0);
    }
    bool NeedsOwnInstance() const override { return false; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    // Searches by path on each evaluation, so an item created or renamed since the last call is
    // taken into account.
    float Evaluate() override
    {
        SimObjBase* item = Executive().system.FindItemByPath(fullName_);
        return item ? static_cast<float>(item->id) : 0.0f;
    }

private:
    std::string fullName_;
};

class GetAnyItemName final : public SimulationBuiltIn<GetAnyItemName> {
public:
    explicit GetAnyItemName(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetAnyItemName(item_id)", "Returns the full pathname for the given item id.")
    {
        parameters.AddBound("item_id", &itemId_);
    }
    std::string EvaluateString() override
    {
        // 0 is the id that GetItemId and GetAnyItemId return for no item, so it is answered here
        // without a search.
        if (itemId_ == 0)
            return "???";
        return Executive().system.GetItemFullNameById(itemId_);
    }

private:
    int32_t itemId_ = 0;
};

// The steps that CreateArea and CreateItem share. Returns -2 when the new
// item was placed, else the result code.
int32_t PlaceNewItem(const std::string& path, const std::string& itemName, int32_t type, bool area,
                     SimObjBase** created)
{
    // The name is checked before anything is created, so a refusal leaves the system unchanged.
    if (!IsValidNewItemName(itemName))
        return 1;
    SimulationObjectSystem& system = Executive().system;
    // Path "Plant/Unit1" and name "Pump" are looked up as "Plant/Unit1/Pump".
    if (SimObjBase* existing = system.FindItemByPath(path + "/" + itemName)) {
        if (!area)
            return -1;
        // An area that already exists counts as success with nothing created, so a procedure can
        // ask for the same area twice. An item of another kind under that path blocks the name.
        return existing->IsKindOf(kTypeProcessArea) ? 0 : 3;
    }
    SimObjBase* item = system.Add(type, true);
    if (!item)
        return area ? 2 : 2;
    // The name has to be set before AddMember and IsTopLevelNameFree, because they are given just
    // the item and have no other way to learn its name.
    item->SetName(itemName);
    SimObjBase* parent = nullptr;
    if (!path.empty()) {
        parent = system.FindItemByPath(path);
        if (!parent) {
            // The item was already added to the system, so the failing paths from here on have to
            // delete it again.
            system.DeleteItem(item);
            return 2;
        }
        if (parent->IsKindOf(kTypeProcessArea)) {
            // The kind test above is what makes the cast to ProcessArea valid. A refusal by the
            // area is reported as a name conflict.
            if (!static_cast<ProcessArea*>(parent)->AddMember(item)) {
                system.DeleteItem(item);
                return 3;
            }
        } else {
            parent = nullptr;
        }
    }
    if (!parent && !system.IsTopLevelNameFree(item)) {
        system.DeleteItem(item);
        return 3;
    }
    *created = item;
    // -2 lies outside the codes returned above (-1 to 3), so the callers can tell a placed item
    // from a finished result. The created pointer is set on this path alone.
    return -2;
}

class CreateArea final : public SimulationBuiltIn<CreateArea> {
public:
    explicit CreateArea(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CreateArea(path, area)",
                            "Creates a new area in the selected area.\n\nReturn values:\n0 - Success\n1 - Invalid "
                            "area name\n2 - Invalid area\n3 - Area name already in use in area.")
    {
        parameters.AddString("path");
        parameters.AddString("area");
    }
    float Evaluate() override
    {
        SimObjBase* created = nullptr;
        int32_t result = PlaceNewItem(parameters.At(0)->GetString(), parameters.At(1)->GetString(),
                                      kTypeProcessArea, true, &created);
        // This also returns 0 for an area that was already there, and so skips the change mark
        // below.
        if (result != -2)
            return static_cast<float>(result);
        Executive().structureChanged = true;
        return 0.0f;
    }
};

class CreateItem final : public SimulationBuiltIn<CreateItem> {
public:
    explicit CreateItem(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CreateItem(path, item, template)",
                            "Creates an item in the selected area.  The item will be created from the designated "
                            "template.\n\nReturn values:\n0 - Success\n1 - Invalid item name\n2 - Invalid area\n3 "
                            "- Item name already in use in area\n4 - Template does not exist.")
    {
        parameters.AddString("path");
        parameters.AddString("item");
        parameters.AddString("templatename");
    }
    float Evaluate() override
    {
        SimObjBase* created = nullptr;
        int32_t result = PlaceNewItem(parameters.At(0)->GetString(), parameters.At(1)->GetString(), kTypeCustom,
                                      false, &created);
        if (result != -2)
            return static_cast<float>(result);
        const std::string templateName = parameters.At(2)->GetString();
        SimulationExecutive& executive = Executive();
        // An empty template name is allowed and leaves the new item as a plain one of the custom
        // type.
        if (!templateName.empty()) {
            TemplateLibraryView* library = GetTemplateLibrary();
            if (!library || !library->FindTemplate(templateName))
                return 4.0f;
            // ApplyLibraryItem belongs to SimObj, so the kind is tested before the cast.
            if (created->IsKindOf(kTypeSimObj))
                static_cast<SimObj*>(created)->ApplyLibraryItem(templateName, &executive.system, false, false);
        }
        // A new item marks the structure as changed and also asks for a rebuild, while CreateArea
        // sets just the first mark.
        executive.structureChanged = true;
        executive.rebuildRequested = true;
        return 0.0f;
    }
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

SimulationExecutive& Executive()
{
    return GetSimulationExecutive();
}

// Returns null without a context or when the context's owner number is negative, so callers must
// be ready for no item. Owner number 0 is looked up like the others.
SimObjBase* CallingItem(const ProcedureContext* context)
{
    if (!context || context->OwnerItemNumber() < 0)
        return nullptr;
    return Executive().system.FindItem(context->OwnerItemNumber());
}

// The new rule replaces the former one, and passing null brings the default back.
void SetItemNameRule(ItemNameRule rule)
{
    itemNameRule = rule;
}

// An installed rule decides alone; the default below is not applied on top of it. By default
// "Pump_1" passes, while "_Pump" and an empty name are refused.
bool IsValidNewItemName(const std::string& name)
{
    if (itemNameRule)
        return itemNameRule(name);
    return !name.empty() && name[0] != '_';
}

// The number pairs each factory with its row, so it must stay with its own type when entries are
// moved or added.
void AddItemBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<CreateArea>(85));
    entries.push_back(Entry<CreateItem>(86));
    entries.push_back(Entry<GetItemId>(98));
    entries.push_back(Entry<GetItemName>(99));
    entries.push_back(Entry<GetAnyItemId>(100));
    entries.push_back(Entry<GetAnyItemName>(101));
}

// Hands over one function per family, and each function appends that family's entries. A family
// missing from this list is not installed by this call, so a new one needs a line here.
void InstallSimulationBuiltIns()
{
    InstallBuiltInFamily(AddItemBuiltIns);
    InstallBuiltInFamily(AddPortBuiltIns);
    InstallBuiltInFamily(AddIOBuiltIns);
    InstallBuiltInFamily(AddFileBuiltIns);
    InstallBuiltInFamily(AddDynamicBuiltIns);
    InstallBuiltInFamily(AddEngineBuiltIns);
    InstallBuiltInFamily(AddMessageBuiltIns);
    InstallBuiltInFamily(AddHotKeyBuiltIns);
    InstallBuiltInFamily(AddTestBuiltIns);
    InstallBuiltInFamily(AddSoundBuiltIns);
    InstallBuiltInFamily(AddSceneVariableBuiltIns);
    InstallBuiltInFamily(AddAvatarBuiltIns);
    InstallBuiltInFamily(AddWalkViewBuiltIns);
    InstallBuiltInFamily(AddDisplayColourBuiltIns);
    InstallBuiltInFamily(AddDisplayShapeBuiltIns);
    InstallBuiltInFamily(AddDisplayPictureBuiltIns);
}

} // namespace tarvik
