/*
 * Ties a surface to up to two materials, each held as an id and a cached record pointer, so that
 * drawing needs no library lookup. SetPrimary, SetSecondary and Read go through Bind, which keeps
 * id and record in step; SetPrivate sets a record with an empty id instead. GetParameters reduces
 * the primary record to one parameter block. The records belong to others and must outlive their
 * use here.
 */
#include "engine/scene/object_material.h"

#include "core/archive/archive.h"
#include "engine/scene/version_gate.h"

namespace tarvik {

const MaterialParameters ObjectMaterial::DefaultParameters{
    {0.75f, 0.75f, 0.75f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f, false};
// Differs from the default block only in the first colour, 1.0 in place of 0.75.
const MaterialParameters ObjectMaterial::TexturedParameters{
    {1.0f, 1.0f, 1.0f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f, false};

// unlitBlock is not copied, here or in the assignment, because GetParameters refills it before
// handing it out.
ObjectMaterial::ObjectMaterial(const ObjectMaterial& other)
    : GroupMaterial(other), addressMode(other.addressMode), primary(other.primary), primaryRecord(other.primaryRecord),
      secondary(other.secondary), secondaryRecord(other.secondaryRecord), flag(other.flag)
{
}

ObjectMaterial& ObjectMaterial::operator=(const ObjectMaterial& other)
{
    addressMode = other.addressMode;
    primary.Assign(other.primary);
    primaryRecord = other.primaryRecord;
    secondary.Assign(other.secondary);
    secondaryRecord = other.secondaryRecord;
    flag = other.flag;
    return *this;
}

namespace {

void Bind(MaterialId& slot, Material*& record, const MaterialId& id)
{
    slot.Assign(id);
    // Cleared before the test for an empty id, so that an early return cannot leave the previous
    // record behind.
    record = nullptr;
    if (slot.IsEmpty())
        return;
    record = TheMaterialContainer.Find(slot);
    if (!record)
        slot.Assign(MaterialId());
}

} // namespace

void ObjectMaterial::SetPrimary(const MaterialId& id)
{
    Bind(primary, primaryRecord, id);
}

void ObjectMaterial::SetSecondary(const MaterialId& id)
{
    Bind(secondary, secondaryRecord, id);
}

void ObjectMaterial::SetPrivate(Material* material)
{
    // With the id empty, Write passes an empty reference for the primary, so a private material is
    // not recorded through this object.
    primary.Assign(MaterialId());
    primaryRecord = material;
}

const MaterialParameters& ObjectMaterial::GetParameters() const
{
    if (!primaryRecord)
        return DefaultParameters;
    // A record without parameters of its own still draws: white when it has an image, grey when it
    // has none.
    if (!primaryRecord->parameters)
        return primaryRecord->image ? TexturedParameters : DefaultParameters;
    if (primaryRecord->parameters->unlit) {
        // An unlit material shows its diffuse colour as emission while the block's other colours
        // stay zero. The block is a member written from a const method, so the returned reference
        // changes with the next call on this object once the material's diffuse colour does.
        unlitBlock.emissive = primaryRecord->parameters->diffuse;
        return unlitBlock;
    }
    return *primaryRecord->parameters;
}

ObjectTexture* ObjectMaterial::GetPrimaryTexture() const
{
    return primaryRecord ? primaryRecord->GetTexture() : nullptr;
}

ObjectTexture* ObjectMaterial::GetSecondaryTexture() const
{
    return secondaryRecord ? secondaryRecord->GetTexture() : nullptr;
}

bool ObjectMaterial::Equals(const GroupMaterial& other) const
{
    const auto* material = dynamic_cast<const ObjectMaterial*>(&other);
    // Records are compared rather than ids, so two different private materials are unequal
    // although both ids are empty. The flag and the address mode do not count.
    return material && primaryRecord == material->primaryRecord && secondaryRecord == material->secondaryRecord;
}

void ObjectMaterial::Write(Archive& archive) const
{
    TheMaterialContainer.WriteReference(primary, archive);
    TheMaterialContainer.WriteReference(secondary, archive);
    archive.WriteBool(flag);
}

void ObjectMaterial::Read(Archive& archive, float version)
{
    SetPrimary(TheMaterialContainer.ReadReference(archive, version));
    // For older data the secondary keeps the value it had before the call.
    if (VersionAbove(version, 2.143))
        SetSecondary(TheMaterialContainer.ReadReference(archive, version));
    if (primaryRecord)
        primaryRecord->GetTexture();
    if (secondaryRecord)
        secondaryRecord->GetTexture();
    if (NodeKeepsFormat(version))
        flag = archive.ReadLong() == 1;
}

void InstallObjectMaterials()
{
    SetGroupMaterialMaker([]() -> std::unique_ptr<GroupMaterial> { return std::make_unique<ObjectMaterial>(); });
}

} // namespace tarvik
