/*
 * Saves and reloads scene variables, turning references between them into positions in one list.
 * Saving the list fills a map from variable to position that the reference writer looks up;
 * loading it fills a vector that the reference reader indexes. The list must therefore be saved or
 * loaded before any reference, and cleaned up only after the last one. The value lists use neither
 * table and match variables by name.
 */
#include "engine/scene/variable_list.h"

#include "core/archive/archive.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure_context.h"

#include <algorithm>
#include <map>

namespace tarvik {

namespace {

// Keys are bare addresses that keep nothing alive, so a position holds only for the save that
// assigned it.
std::map<const Variable*, int32_t>& IndexMap()
{
    static std::map<const Variable*, int32_t> positions;
    return positions;
}

// Holds counted references, so a variable just read stays alive until cleanup even if no reference
// to it has been read yet.
std::vector<VariableReference>& ReadList()
{
    static std::vector<VariableReference> list;
    return list;
}

} // namespace

const std::vector<VariableReference>& GetVariableList()
{
    return ReadList();
}

void SaveVariableList(Archive& archive)
{
    auto& positions = IndexMap();
    positions.clear();
    std::vector<Variable*> held;
    // Targets that are not a Variable are dropped here, before the count is written, so the count
    // equals the number of records.
    for (const auto& [target, count] : GetReferenceRegistry().TargetsOf(&VariableReferenceTag))
        if (auto* variable = dynamic_cast<Variable*>(target))
            held.push_back(variable);
    // Sorting by serial fixes the positions: serials 4, 9 and 7 get positions 0, 2 and 1.
    std::sort(held.begin(), held.end(),
              [](const Variable* a, const Variable* b) { return a->GetSerial() < b->GetSerial(); });
    archive.WriteLong(static_cast<int32_t>(held.size()));
    int32_t next = 0;
    for (Variable* variable : held) {
        positions[variable] = next++;
        variable->Save(archive);
    }
}

void CleanupVariableList()
{
    IndexMap().clear();
    // Released outside the list, so that a variable deleted by its last
    // release never sees the list half emptied.
    std::vector<VariableReference> released;
    released.swap(ReadList());
}

bool LoadVariableList(Archive& archive, float version)
{
    IndexMap().clear();
    ReadList().clear();
    int32_t count = archive.ReadLong();
    // A variable takes bytes, so the count ends with the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        std::unique_ptr<Variable> variable = CreateVariableFromArchive(archive, version);
        // Tested after the read, so a record cut short is freed here and never listed.
        if (!archive.Good())
            break;
        // A null entry still takes its place; if the second of three records has an unknown kind,
        // the third keeps index 2 and references to it still resolve.
        ReadList().push_back(variable ? VariableReference(variable.release()) : VariableReference());
    }
    return archive.Good();
}

void WriteVariableReference(Archive& archive, const VariableReference& reference)
{
    const auto* variable = dynamic_cast<const Variable*>(reference.Get());
    auto it = variable ? IndexMap().find(variable) : IndexMap().end();
    // An empty reference and a variable the last list save did not number are both written as 0,
    // and read back empty.
    if (it == IndexMap().end()) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.WriteLong(it->second);
}

VariableReference ReadVariableReference(Archive& archive)
{
    if (archive.ReadLong() == 0)
        return {};
    int32_t index = archive.ReadLong();
    const auto& list = ReadList();
    // With three entries, indices 0 to 2 resolve, while -1 or 3 gives an empty reference.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return {};
    return list[static_cast<size_t>(index)];
}

void WriteVariableValues(const std::vector<VariableReference>& references, Archive& archive)
{
    // Collected first because the count precedes the entries. A variable referenced twice is
    // written twice.
    std::vector<const Variable*> written;
    for (const VariableReference& reference : references)
        if (const auto* variable = dynamic_cast<const Variable*>(reference.Get()))
            written.push_back(variable);
    archive.WriteLong(static_cast<int32_t>(written.size()));
    for (const Variable* variable : written) {
        // The entry was already counted, so it still needs its 0 for the reader to stay in step.
        if (variable->HasNoDynamicState()) {
            archive.WriteLong(0);
            continue;
        }
        archive.WriteLong(1);
        archive.WriteString(variable->name);
        variable->Save(archive);
    }
}

bool ReadVariableValues(const std::vector<VariableReference>& references, Archive& archive, float version)
{
    // Older files have no value list, so nothing is consumed. 2.239f widens to slightly more than
    // 2.239, so a file of exactly that version has its list read.
    if (VersionBelow(version, 2.239))
        return true;
    int32_t count = archive.ReadLong();
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        if (archive.ReadLong() != 1)
            continue;
        std::string name = archive.ReadStringObject();
        // The kind heads the record that Save wrote; taking it here leaves Load to start just
        // after it.
        int32_t kind = archive.ReadLong();
        Variable* target = nullptr;
        for (const VariableReference& reference : references) {
            auto* variable = dynamic_cast<Variable*>(reference.Get());
            // The first reference with the name decides, even if its kind differs and a later one
            // would fit.
            if (variable && variable->name == name) {
                target = variable;
                break;
            }
        }
        if (target && target->GetVariableKind() == kind) {
            target->Load(archive, version);
            continue;
        }
        // An entry for a variable that is gone or changed kind: its record is
        // read into one of the stored kind and dropped, and reading goes on.
        std::unique_ptr<Variable> scratch = MakeVariable(kind);
        // Without an object of that kind the record's length is unknown, so reading stops; values
        // already loaded stay.
        if (!scratch)
            return false;
        scratch->Load(archive, version);
    }
    return archive.Good();
}

namespace {

class ListedReferenceRecords final : public VariableReferenceRecords {
public:
    void WriteReference(Archive& archive, const VariableReference& reference) override
    {
        WriteVariableReference(archive, reference);
    }
    VariableReference ReadReference(Archive& archive, float) override { return ReadVariableReference(archive); }
};

// Stores into scene variables for procedures. Names are resolved against the
// scene-level variables; the scene editor's resolver (SceneNames) answers the
// per-object and per-area forms and keeps this one beneath it.
class SceneVariableResolver final : public SceneNameResolver {
public:
    VariableReference Resolve(ScenePrefix prefix, const std::string& rest, const ProcedureContext&) override
    {
        if (prefix != ScenePrefix::GlobalVariable)
            return {};
        for (const VariableReference& reference : TheSceneEngine.GetVariables()) {
            const auto* variable = dynamic_cast<const Variable*>(reference.Get());
            if (variable && variable->name == rest)
                return reference;
        }
        return {};
    }
    // Like the two functions below, returns false and stores nothing unless the cast to Variable
    // succeeds.
    bool AssignVariable(SceneVariable& destination, SceneVariable& source) override
    {
        auto* to = dynamic_cast<Variable*>(&destination);
        auto* from = dynamic_cast<Variable*>(&source);
        return to && from && to->AssignFrom(*from);
    }
    bool AssignText(SceneVariable& destination, const std::string& text) override
    {
        auto* to = dynamic_cast<Variable*>(&destination);
        return to && to->SetFromText(text);
    }
    bool AssignNumber(SceneVariable& destination, float number) override
    {
        auto* to = dynamic_cast<Variable*>(&destination);
        return to && to->SetFloat(number);
    }
};

} // namespace

void InstallSceneVariables()
{
    // Static because the setters are given addresses that must outlive this call; calling again
    // installs the same two objects.
    static ListedReferenceRecords records;
    static SceneVariableResolver resolver;
    SetVariableReferenceRecords(&records);
    SetSceneNameResolver(&resolver);
}

} // namespace tarvik
