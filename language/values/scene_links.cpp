#include "language/values/scene_links.h"

namespace tarvik {

namespace {
MaterialUseTracker* useTracker = nullptr;
VariableReferenceTracker* referenceTracker = nullptr;
ValueMaterials* valueMaterials = nullptr;
} // namespace

MaterialUseTracker* SetMaterialUseTracker(MaterialUseTracker* tracker)
{
    MaterialUseTracker* previous = useTracker;
    useTracker = tracker;
    return previous;
}

MaterialId MaterialId::FromId(int32_t id)
{
    MaterialId value;
    value.id = id;
    value.Register();
    return value;
}

MaterialId MaterialId::Untracked(int32_t id)
{
    MaterialId value;
    value.id = id;
    value.tracked = false;
    return value;
}

void MaterialId::Assign(const MaterialId& other)
{
    if (!tracked || other.id == id)
        return;
    Release();
    id = other.id;
    Register();
}

void MaterialId::Register() const
{
    if (tracked && id != 0 && useTracker)
        useTracker->Register(id);
}

void MaterialId::Release() const
{
    if (tracked && id != 0 && useTracker)
        useTracker->Release(id);
}

VariableReferenceTracker* SetVariableReferenceTracker(VariableReferenceTracker* tracker)
{
    VariableReferenceTracker* previous = referenceTracker;
    referenceTracker = tracker;
    return previous;
}

void VariableReference::Track()
{
    if (referenceTracker)
        referenceTracker->Track(this);
}

void VariableReference::Untrack()
{
    if (referenceTracker)
        referenceTracker->Untrack(this);
}

ValueMaterials* GetValueMaterials()
{
    return valueMaterials;
}

ValueMaterials* SetValueMaterials(ValueMaterials* materials)
{
    ValueMaterials* previous = valueMaterials;
    valueMaterials = materials;
    return previous;
}

} // namespace tarvik
