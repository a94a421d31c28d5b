/*
 * Counts material uses through an installed tracker and keeps the pointers to the scene's
 * services. Handles register their id when made and release it when reassigned or destroyed;
 * without a tracker ids still work, uncounted. Each setter returns the previous pointer, so a
 * caller can put it back, and nothing here deletes the objects.
 */
#include "language/values/scene_links.h"

#include <utility>

namespace tarvik {

const OwnerTagIdentity VariableReferenceTag{"VariableReference"};

namespace {
MaterialUseTracker* useTracker = nullptr;
ValueMaterials* valueMaterials = nullptr;
int32_t lastMaterialId = 0;
} // namespace

MaterialUseTracker* SetMaterialUseTracker(MaterialUseTracker* tracker)
{
    return std::exchange(useTracker, tracker);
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
    // Cleared before the value is returned, so its destructor releases no use that was never
    // registered.
    value.tracked = false;
    return value;
}

MaterialId MaterialId::New()
{
    return FromId(++lastMaterialId);
}

MaterialId MaterialId::FromRegistered(int32_t id)
{
    if (id == 0 || !useTracker || useTracker->UseCount(id) < 1)
        return {};
    return FromId(id);
}

int32_t MaterialId::GetLastId()
{
    return lastMaterialId;
}

void MaterialId::SetLastId(int32_t id)
{
    lastMaterialId = id;
}

int32_t MaterialId::GetUseCount() const
{
    return id != 0 && useTracker ? useTracker->UseCount(id) : 0;
}

void MaterialId::Assign(const MaterialId& other)
{
    // Equal ids return early: on self-assignment with a count of 1, releasing first would drop the
    // count to 0 before it is registered again.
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

ValueMaterials* GetValueMaterials()
{
    return valueMaterials;
}

ValueMaterials* SetValueMaterials(ValueMaterials* materials)
{
    return std::exchange(valueMaterials, materials);
}

namespace {
MaterialImages* materialImages = nullptr;
}

MaterialImages* GetMaterialImages()
{
    return materialImages;
}

MaterialImages* SetMaterialImages(MaterialImages* images)
{
    return std::exchange(materialImages, images);
}

} // namespace tarvik
