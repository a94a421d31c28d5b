/*
 * Implements counted references to shared member lists, the table that keeps, numbers and stores
 * those records, and the vector and object values that use them. A record lives while its count is
 * above zero. A table adds one count of its own, so a table record whose count falls to 1 is
 * unused elsewhere and leaves the table. Object values save a record id, not the members, so the
 * table must number its records before values are saved, and must be loaded before FindById can
 * give the stored records back.
 */
#include "language/values/object_values.h"

#include <algorithm>
#include <vector>

#include "core/archive/archive.h"

namespace tarvik {

namespace {

// A record's members may hold the last reference to another record, and that
// one to the next: deleting inside a delete would recurse once per link of a
// chain read from a file. Records freed meanwhile wait in the outermost call's
// list. That list lives on its stack, not in a thread-local vector, because
// records held by static objects are freed after thread-locals are destroyed.
void DestroyRecord(ObjectRecord* record)
{
    // Set only while this thread runs the loop below. In a chain A, B, C of last references,
    // deleting A queues B and returns, then deleting B queues C, so deletes never nest.
    thread_local std::vector<ObjectRecord*>* pending = nullptr;
    if (pending) {
        pending->push_back(record);
        return;
    }
    std::vector<ObjectRecord*> waiting{record};
    pending = &waiting;
    while (!waiting.empty()) {
        ObjectRecord* next = waiting.back();
        // Taken off before the delete, which may push more records onto this same vector.
        waiting.pop_back();
        delete next;
    }
    pending = nullptr;
}

std::string ElementName(const std::string& vectorName, int index)
{
    return vectorName + "[" + std::to_string(index) + "]";
}

} // namespace

// ------------------------------------------------------------------ ObjectRef

ObjectRef& ObjectRef::operator=(const ObjectRef& other)
{
    if (other.record != record) {
        ObjectRecord* taken = other.record;
        if (taken)
            ++taken->refCount; // before the release, which may destroy what other refers through
        Release();
        record = taken;
    }
    return *this;
}

void ObjectRef::Release()
{
    ObjectRecord* r = record;
    if (!r)
        return;
    // Emptied before the count drops, so that a second Release of this reference, even one during
    // the destruction, does nothing.
    record = nullptr;
    --r->refCount;
    // The one count left is the table's own: going from 2 to 1 drops the record, while 3 to 2
    // leaves it in place.
    if (r->refCount == 1 && r->table)
        r->table->Drop(r);
    else if (r->refCount <= 0)
        DestroyRecord(r);
}

ObjectRef ObjectRef::MakeEmpty()
{
    return ObjectRef(new ObjectRecord);
}

ObjectRef ObjectRef::MakeCopy(const NumObjList* source, const std::string& definitionName, ObjectTable* table)
{
    ObjectRef ref;
    if (table) {
        ref = ObjectRef(table->NewRecord(true));
    } else {
        ref = MakeEmpty();
    }
    ref.record->members.CopyFrom(source);
    ref.record->definitionName = definitionName;
    return ref;
}

// ------------------------------------------------------------------ vector

NumObjVectorNOL::NumObjVectorNOL(std::string name, const Unit* unit, int32_t elementKind, int count,
                                 int32_t attribute)
    : NumObj(std::move(name), KindVector, &held, unit, attribute), elementKind(elementKind)
{
    Resize(count);
}

NumObjVectorNOL::~NumObjVectorNOL()
{
    held.Clear();
}

// Names count from zero, so index 2 of v becomes v[2]. A kind without a case gets a float element.
void NumObjVectorNOL::AddElement(int index)
{
    std::string elementName = ElementName(name, index);
    switch (elementKind) {
    case KindDouble: Elements().AddLocalDouble(elementName, unit, attribute); break;
    case KindShort: Elements().AddLocalShort(elementName, unit, attribute); break;
    case KindLong: Elements().AddLocalLong(elementName, unit, attribute); break;
    case KindInt: Elements().AddLocalInt(elementName, unit, attribute); break;
    case KindString: Elements().AddString(elementName, attribute); break;
    case KindLocation3D: Elements().AddLocation3D(elementName); break;
    case KindResource: Elements().AddResource(elementName); break;
    default: Elements().AddLocalFloat(elementName, unit, attribute); break;
    }
}

// Shrinking removes from the end, so the names stay contiguous: 5 to 3 removes v[4], then v[3]. A
// negative count empties the list.
void NumObjVectorNOL::Resize(int count)
{
    count = std::max(count, 0);
    while (Elements().Count() > count)
        Elements().Remove(Elements().At(Elements().Count() - 1)->GetName());
    while (Elements().Count() < count) {
        // The creating calls append nothing under a name already present, so without this check
        // the loop would never end.
        int before = Elements().Count();
        AddElement(before);
        if (Elements().Count() == before) // the name is held by a value of another kind
            break;
    }
}

// Record: the value record, short element kind, the element list.
void NumObjVectorNOL::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteShort(static_cast<int16_t>(elementKind));
    Elements().Save(archive);
}

// The element kind and list are read only after a full value record of the same kind.
// noDefaultUnit also serves as the list's existingOnly flag.
void NumObjVectorNOL::Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind)
{
    bool full = LoadBase(archive, noDefaultUnit, version, sameKind);
    if (full && sameKind) {
        elementKind = archive.ReadShort();
        Elements().Load(archive, noDefaultUnit, context, false);
    }
}

int32_t NumObjVectorNOL::GetKind(bool ofElements) const
{
    return ofElements ? elementKind : KindVector;
}

NumObj* NumObjVectorNOL::GetElement(int index) const
{
    if (index < 0 || index >= Elements().Count())
        return nullptr;
    return Elements().At(index);
}

int NumObjVectorNOL::GetElementCount() const
{
    return Elements().Count();
}

// Succeeds at once for the vector itself and returns false for null or a source that is not a
// vector.
bool NumObjVectorNOL::Assign(NumObj* source)
{
    auto* other = dynamic_cast<NumObjVectorNOL*>(source);
    if (!other || other == this)
        return other == this;
    Elements().AssignFrom(&other->Elements());
    return true;
}

// Elements carry the vector's name in their own, so renaming v to w must also turn v[0] into w[0].
void NumObjVectorNOL::SetName(const std::string& newName)
{
    Rename(newName);
    for (int i = 0; i < held.Count(); ++i) // never the elements of a vector this one refers to
        held.At(i)->SetName(ElementName(name, i));
}

float NumObjVectorNOL::GetElementValue(int index) const
{
    if (index < 0 || index >= Elements().Count())
        return NoFloat;
    return static_cast<float>(Elements().At(index)->GetValueMetric());
}

// Copies numbers only and never resizes: with 3 elements here and 5 in the source the first 3 are
// copied, and in the reverse case the last 2 keep their values. A source that is not a vector
// gives its one value to every element, and a null source gives infinity.
void NumObjVectorNOL::AssignValue(NumObj* source)
{
    if (auto* other = dynamic_cast<NumObjVectorNOL*>(source)) {
        int n = std::min(Elements().Count(), other->Elements().Count());
        for (int i = 0; i < n; ++i)
            Elements().At(i)->SetValueMetric(other->Elements().At(i)->GetValueMetric());
        return;
    }
    double value = source ? source->GetValueMetric() : std::numeric_limits<double>::infinity();
    for (int i = 0; i < Elements().Count(); ++i)
        Elements().At(i)->SetValueMetric(value);
}

// ------------------------------------------------------------------ object

NumObjObject::NumObjObject(std::string name)
    : NumObj(std::move(name), KindObject, &held, nullptr, 0), held(ObjectRef::MakeEmpty())
{
}

// Shares the record instead of copying it, so member changes show through every reference to it.
NumObjObject::NumObjObject(std::string name, const ObjectRef& shared)
    : NumObj(std::move(name), KindObject, &held, nullptr, 0), held(shared)
{
}

NumObjObject::~NumObjObject()
{
    held.Release();
}

// Record: name and kind (the value record ends there for objects), long record id.
void NumObjObject::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteLong(Record().GetId());
}

void NumObjObject::Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind)
{
    LoadBase(archive, noDefaultUnit, version, sameKind);
    if (!sameKind)
        return;
    // The comparison is in double, and the float nearest 2.263 is about 2.26300001. Version 2.263
    // is therefore not below the limit, and only earlier ones have this string to skip.
    if (static_cast<double>(version) < 2.263)
        archive.ReadString();
    int32_t id = archive.ReadLong();
    // Without a table to ask, the id is read but dropped, and the value gets an empty record of
    // its own.
    Record() = context ? context->FindById(id) : ObjectRef::MakeEmpty();
}

int NumObjObject::GetElementCount() const
{
    NumObjList* members = Record().GetMembers();
    return members ? members->Count() : 0;
}

// Gives the position in the record's definition, not in its member list: with a definition of x,
// y, "o.y" gives 1. The text before the first dot is not checked, and every failure gives -2.
int NumObjObject::GetMemberIndex(const std::string& memberName) const
{
    if (memberName.empty() || !Record())
        return -2;
    const NumObjList* definition = GetObjectDefinitions().Find(Record().Get()->definitionName);
    auto dot = memberName.find('.');
    if (!definition || dot == std::string::npos || dot + 1 == memberName.size())
        return -2;
    std::string member = memberName.substr(dot + 1);
    for (int i = 0; i < definition->Count(); ++i)
        if (definition->At(i)->GetName() == member)
            return i;
    return -2;
}

// ------------------------------------------------------------------ table

ObjectTable::~ObjectTable()
{
    ClearRecords();
}

// A kept record starts with the table's own count of 1, which Release and Drop rely on.
ObjectRecord* ObjectTable::NewRecord(bool keep)
{
    auto* record = new ObjectRecord;
    if (keep) { // a record the table does not hold needs no way back to it
        record->table = this;
        record->refCount = 1;
        records.push_back(record);
    }
    return record;
}

void ObjectTable::Drop(ObjectRecord* record)
{
    auto it = std::find(records.begin(), records.end(), record);
    if (it == records.end())
        return; // not held by the table: the remaining reference is someone else's
    // Out of the vector before it is destroyed, because releasing its members can call Drop again
    // and change records.
    records.erase(it);
    record->table = nullptr;
    if (--record->refCount <= 0)
        DestroyRecord(record);
}

ObjectRef ObjectTable::CreateFromDefinition(const std::string& definitionName)
{
    return ObjectRef::MakeCopy(GetObjectDefinitions().Find(definitionName), definitionName, this);
}

// An unknown id gets a fresh record that is neither kept nor remembered, so asking twice gives two
// separate records.
ObjectRef ObjectTable::FindById(int32_t id)
{
    if (auto it = byId.find(id); it != byId.end())
        return it->second;
    return ObjectRef(NewRecord(false));
}

void ObjectTable::NumberForSave()
{
    // Done before numbering, since letting go of these references can drop records that nothing
    // else uses. The rest get 1, 2, 3 in table order.
    byId.clear();
    int32_t id = 0;
    for (ObjectRecord* record : records)
        record->id = ++id;
}

void ObjectTable::ClearIds()
{
    for (ObjectRecord* record : records)
        record->id = 0;
    byId.clear();
}

void ObjectTable::ClearRecords()
{
    byId.clear();
    std::vector<ObjectRecord*> held;
    // Working on a swapped-out vector leaves the table empty before any member is destroyed.
    held.swap(records);
    for (ObjectRecord* record : held)
        record->table = nullptr; // so that releases inside the members do not call back
    // The table's count keeps each record alive until its turn here. One still used by a value
    // goes from 2 to 1 and lives on without a table.
    for (ObjectRecord* record : held)
        if (--record->refCount <= 0)
            DestroyRecord(record);
}

void ObjectTable::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(records.size()));
    for (ObjectRecord* record : records) {
        archive.WriteLong(record->id);
        record->members.Save(archive);
        archive.WriteString(record->definitionName);
    }
}

void ObjectTable::Load(Archive& archive, float version)
{
    ClearRecords();
    const double v = version;
    // As a float, 2.247 lies just below the double 2.247, so that version still has the extra
    // float. A float literal here would change this.
    if (v < 2.247)
        archive.ReadFloat();
    int32_t count = archive.ReadLong();
    // Float 1.557 lies just above the double, so records are read from version 1.557 on.
    if (v <= 1.557)
        return;
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        ObjectRecord* record = NewRecord(true);
        record->id = archive.ReadLong();
        record->members.Load(archive, false, this, false);
        // True for version 2.263 itself, again by float rounding, which is where object values
        // stop carrying their extra string.
        if (v > 2.263)
            record->definitionName = archive.ReadStringObject();
        // Entered after its members are read. With a repeated id the first record keeps it.
        if (!byId.count(record->id))
            byId.emplace(record->id, ObjectRef(record));
    }
}

// ------------------------------------------------------------------ definitions

NumObjList* ObjectDefinitions::Find(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    auto it = definitions.find(name);
    return it == definitions.end() ? nullptr : it->second.get();
}

// The list is held by pointer, so the returned address stays valid when more definitions are
// added.
NumObjList* ObjectDefinitions::FindOrCreate(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto& slot = definitions[name];
    if (!slot)
        slot = std::make_unique<NumObjList>();
    return slot.get();
}

void ObjectDefinitions::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(definitions.size()));
    for (auto& [name, members] : definitions) {
        archive.WriteString(name);
        members->Save(archive);
    }
}

void ObjectDefinitions::Load(Archive& archive)
{
    int32_t count = archive.ReadLong();
    Clear();
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        std::string name = archive.ReadStringObject();
        // A repeated name loads into the same list again.
        if (NumObjList* members = FindOrCreate(name))
            members->Load(archive, false, nullptr, false);
        else
            NumObjList().Load(archive, false, nullptr, false); // a nameless definition is read and dropped
    }
}

// Built on first use, so static objects may call this during their own construction.
ObjectDefinitions& GetObjectDefinitions()
{
    static ObjectDefinitions registry;
    return registry;
}

} // namespace tarvik
