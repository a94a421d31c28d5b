#pragma once
// Values that hold other values: vectors (a fixed list of elements of one
// kind) and objects (a counted reference to a shared record of members), the
// object table that numbers, saves and loads the records of one owner, and the
// program-wide registry of object definitions.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/values/numobj.h"
#include "language/values/numobj_list.h"

namespace tarvik {

class ObjectTable;

// The shared storage of object values.
struct ObjectRecord {
    int32_t refCount = 0;         // ObjectRefs that hold it, the owning table's included
    NumObjList members;
    int32_t id = 0;               // number used to save references; 0 when not numbered
    ObjectTable* table = nullptr; // the owning table, or null
    std::string definitionName;
};

// A counted reference to an ObjectRecord. A record lives as long as anything
// besides its table refers to it.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const ObjectRef& other) : record(other.record) { AddRef(); }
    ObjectRef(ObjectRef&& other) noexcept : record(other.record) { other.record = nullptr; }
    ObjectRef& operator=(const ObjectRef& other);
    ~ObjectRef() { Release(); }

    static ObjectRef MakeEmpty();
    // A new record whose members are a copy (with values) of the source.
    static ObjectRef MakeCopy(const NumObjList* source, const std::string& definitionName, ObjectTable* table);

    void Release();
    NumObjList* GetMembers() const { return record ? &record->members : nullptr; }
    int32_t GetId() const { return record ? record->id : -1; }
    void SetId(int32_t id) const
    {
        if (record)
            record->id = id;
    }
    ObjectRecord* Get() const { return record; }
    explicit operator bool() const { return record != nullptr; }
    bool operator==(const ObjectRef& other) const { return record == other.record; }

private:
    friend class ObjectTable;
    explicit ObjectRef(ObjectRecord* r) : record(r) { AddRef(); }
    void AddRef() const
    {
        if (record)
            ++record->refCount;
    }

    ObjectRecord* record = nullptr;
};

// Kind 6: elements named after the vector with the index in brackets.
class NumObjVectorNOL : public NumObj {
public:
    NumObjVectorNOL(std::string name, const Unit* unit, int32_t elementKind, int count, int32_t attribute = 0);
    ~NumObjVectorNOL() override;

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    int32_t GetKind(bool ofElements = false) const override;
    NumObj* GetElement(int index) const override;
    int GetElementCount() const override;
    bool IsStructured() const override { return true; }
    bool Assign(NumObj* source) override;
    bool GetFlag() const override { return flag; }
    void SetName(const std::string& newName) override;
    float GetElementValue(int index) const override;
    void AssignValue(NumObj* source) override;
    void SetFlag(bool value) override { flag = value; }

    void Resize(int count);
    // The elements this value reads and writes: its own, or after ReferTo
    // those of the vector it refers to.
    NumObjList& Elements() { return kind == KindVector ? *static_cast<NumObjList*>(storage) : held; }
    const NumObjList& Elements() const
    {
        return kind == KindVector ? *static_cast<const NumObjList*>(storage) : held;
    }

private:
    void AddElement(int index);

    NumObjList held{ScopeUnknown};
    bool flag = false;
    int32_t elementKind;
};

// Kind 10: the members are those of the record it refers to.
class NumObjObject : public NumObj {
public:
    explicit NumObjObject(std::string name);                  // a new empty record
    NumObjObject(std::string name, const ObjectRef& record);  // shares the record
    ~NumObjObject() override;

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    int GetElementCount() const override;
    bool IsStructured() const override { return true; }
    bool GetFlag() const override { return flag; }
    void SetFlag(bool value) override { flag = value; }

    // The position of the member named after the first "." in the object's
    // definition, or -2.
    int GetMemberIndex(const std::string& memberName) const;

    // The record whose members are this object's members. A procedure's object
    // declaration keeps its own record and is given another by assignment.
    ObjectRef& Record() { return held; }
    const ObjectRef& Record() const { return held; }
    NumObjList* GetMembers() const { return Record().GetMembers(); }

private:
    bool flag = false;
    ObjectRef held;
};

// The object records of one owner (a configuration, a procedure library).
class ObjectTable {
public:
    ObjectTable() = default;
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    ObjectRef CreateFromDefinition(const std::string& definitionName);
    // The record read under that id, or a new empty one owned by this table.
    ObjectRef FindById(int32_t id);
    void NumberForSave();
    void ClearIds();
    void ClearRecords();

    // Record: long count, then per record long id, member list, string definition name.
    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);

    int Count() const { return static_cast<int>(records.size()); }
    ObjectRecord* At(int index) const { return records[static_cast<std::size_t>(index)]; }

private:
    friend class ObjectRef;
    ObjectRecord* NewRecord(bool keep);
    // The table's own reference, given up when nothing else holds the record.
    void Drop(ObjectRecord* record);

    std::vector<ObjectRecord*> records; // each holds one count of its record
    std::map<int32_t, ObjectRef> byId;
};

// The program-wide registry of object definitions, by name in byte order.
class ObjectDefinitions {
public:
    NumObjList* Find(const std::string& name) const;
    NumObjList* FindOrCreate(const std::string& name);
    void Clear() { definitions.clear(); }
    // Record: long count, then per definition string name and member list.
    void Save(Archive& archive) const;
    void Load(Archive& archive);

    const std::map<std::string, std::unique_ptr<NumObjList>>& All() const { return definitions; }

private:
    std::map<std::string, std::unique_ptr<NumObjList>> definitions;
};

ObjectDefinitions& GetObjectDefinitions();

} // namespace tarvik
