#pragma once
// NumObjList: an owning list of named values in insertion order, with a scope
// code. Names are compared byte for byte. Creating operations never add a
// second value under a present name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/values/numobj.h"

namespace tarvik {

class ObjectRef;

// Scope codes of a list.
enum ScopeCode : int32_t {
    ScopeLocal = 0,
    ScopeDynamic = 1,
    ScopeStatic = 2,
    ScopeGlobalDynamic = 3,
    ScopeGlobalStatic = 4,
    ScopeUnknown = 5, // a new list; for FindInScope: every non-local scope
};

// The editor's "Convert strings to resources on loading" setting (off by default).
void SetConvertStringsToResources(bool on);
bool ConvertStringsToResources();

class NumObjList {
public:
    NumObjList() = default;
    explicit NumObjList(int32_t scopeCode) : scope(scopeCode) {}
    ~NumObjList();
    NumObjList(const NumObjList&) = delete;
    NumObjList& operator=(const NumObjList&) = delete;

    // Exact name; "v[2]" finds an element of a structured value, "o.x" a member of an object.
    NumObj* Find(const std::string& name) const;
    // The first value of exactly that name (no element or member forms).
    NumObj* FindExact(const std::string& name) const
    {
        // A short list is scanned, which needs no hash.
        if (values.size() <= IndexThreshold) {
            for (const auto& value : values)
                if (value->GetName() == name)
                    return value.get();
            return nullptr;
        }
        return FindExact(name, NameHash(name));
    }
    // The same with the name's NameHash, for a caller that asks several lists.
    NumObj* FindExact(std::string_view name, std::size_t hash) const
    {
        const int i = IndexOf(name, hash);
        return i < 0 ? nullptr : values[static_cast<std::size_t>(i)].get();
    }
    static std::size_t NameHash(std::string_view name)
    {
        bool bracket, dot;
        return NameHash(name, bracket, dot);
    }
    // The same, telling on the way whether the name holds a '[' and a '.',
    // so that a scope chain reads the name once.
    static std::size_t NameHash(std::string_view name, bool& hasBracket, bool& hasDot);
    // False only when the list surely holds no value of the name with that
    // NameHash; one bit of its index answers most misses without a search.
    bool MayHold(std::size_t hash) const
    {
        if (indexDirty || !index || index->epoch != NumObj::NameEpoch() || index->filter.empty() ||
            values.size() <= IndexThreshold)
            return true;
        const std::size_t bit = FilterBit(hash);
        return (index->filter[bit / 64] >> (bit % 64)) & 1;
    }
    void Remove(const std::string& name);
    void Clear();
    // The value is in the list, or is an element of one of its structured values.
    bool Contains(const NumObj* value) const;
    std::string GetScopeName() const;
    void SetReferencedAll(bool value);
    void ClearInfinite();

    // --- Binding storage owned by the caller (throws ExceptionCode 8 on a present name).
    NumObj* Add(const std::string& name, float* storage, const Unit* unit, int32_t attribute);
    NumObj* Add(const std::string& name, int16_t* storage, const Unit* unit, int32_t attribute);
    NumObj* Add(const std::string& name, int32_t* storage, const Unit* unit, int32_t attribute);
    NumObj* Add(const std::string& name, std::string* storage, int32_t attribute);
    NumObj* Add(const std::string& name, VariableReference* storage);
    // The same with the default unit of the quantity named like the value.
    NumObj* AddBound(const std::string& name, float* storage, int32_t attribute = 0);
    NumObj* AddBound(const std::string& name, int16_t* storage, int32_t attribute = 0);
    NumObj* AddBound(const std::string& name, int32_t* storage, int32_t attribute = 0);

    // --- Owned values: the present value when its kind fits, null when the
    // name is held by another kind, else a new value appended.
    NumObj* AddLocalFloat(const std::string& name, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj* AddLocalDouble(const std::string& name, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj* AddLocalShort(const std::string& name, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj* AddLocalLong(const std::string& name, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj* AddLocalInt(const std::string& name, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj* AddLocalString(const std::string& name, int32_t attribute = 0);
    NumObj* AddString(const std::string& name, int32_t attribute = 0);
    NumObj* AddVector(const std::string& name, const Unit* unit, int32_t elementKind, int count,
                      int32_t attribute = 0);
    NumObj* AddObject(const std::string& name, const ObjectRef& record);
    NumObj* AddObject(const std::string& name);
    NumObj* AddLocation3D(const std::string& name);
    NumObj* AddResource(const std::string& name);
    NumObj* AddQueue(const std::string& name, const Unit* unit, int32_t elementKind);
    NumObj* AddQueueFloat(const std::string& name, const Unit* unit = nullptr);
    NumObj* AddQueueLong(const std::string& name, const Unit* unit = nullptr);
    NumObj* AddQueueString(const std::string& name);
    NumObj* AddQueueLocation3D(const std::string& name);
    NumObj* AddQueueResource(const std::string& name);

    // --- Copying and merging.
    NumObj* AddCopyOf(const NumObj* value, bool withValue);
    void CopyFrom(const NumObjList* other);
    void AddMissingFrom(const NumObjList* other);
    void AssignFrom(const NumObjList* other);
    bool MergeDeclarations(const NumObjList* other);
    // Binds every value of this list to the target's value of the same name.
    // Mode 0 only marks, 1 creates what is missing and binds, others create without binding.
    NumObj* CastToOtherNOL(NumObjList* target, int mode);

    // Record: long count, float list version, then per value short kind
    // (11 written as 12), string name and the value's own record.
    void Save(Archive& archive) const;
    void Load(Archive& archive, bool existingOnly, ObjectTable* context, bool discardNew);

    // --- Access.
    int32_t GetScope() const { return scope; }
    void SetScope(int32_t code) { scope = code; }
    int Count() const { return static_cast<int>(values.size()); }
    NumObj* At(int index) const { return values[static_cast<std::size_t>(index)].get(); }
    const std::vector<std::unique_ptr<NumObj>>& Values() const { return values; }
    int32_t GetChanges() const { return changes; }

    // Puts an owned value at the end (null is ignored).
    NumObj* Append(std::unique_ptr<NumObj> value);
    // Swaps the value at index for another, returning the old one.
    std::unique_ptr<NumObj> Replace(int index, std::unique_ptr<NumObj> value);

private:
    int IndexOf(std::string_view name, std::size_t hash) const;
    int IndexOf(const std::string& name) const { return IndexOf(name, NameHash(name)); }
    void IndexInsert(std::size_t hash, int at) const;
    std::size_t FilterBit(std::size_t hash) const { return (hash >> 24) & (index->filter.size() * 64 - 1); }
    template <class T, class... Args>
    NumObj* AddOwned(const std::string& name, int32_t fitKind, Args&&... args);
    void LoadOldForm(Archive& archive, int64_t count, float version, bool existingOnly);
    void RebuildIndex() const;

    // Long lists (global variables, library tables) are also indexed by name;
    // short ones are scanned, which is faster for them.
    static constexpr std::size_t IndexThreshold = 12;

    int32_t scope = ScopeUnknown;
    mutable int32_t cursor = -1;
    int32_t changes = 0;
    mutable bool indexDirty = true;
    std::vector<std::unique_ptr<NumObj>> values;
    // First position of each name, open addressed in a power-of-two table
    // (a slot's at is -1 when empty); rebuilt after a removal or a rename
    // anywhere. Only long lists have one, so it lives beside the list: the
    // many short lists (every item, port and procedure has some) stay small.
    struct IndexSlot {
        uint32_t tag = 0; // the name hash's high half, to skip most name compares
        int32_t at = -1;
    };
    struct NameIndex {
        std::vector<IndexSlot> slots;
        std::size_t indexed = 0;
        // One bit per eight slots set for every indexed name, so that most
        // searches for a name the list lacks (a scope chain asks list after
        // list) stop at one bit.
        std::vector<uint64_t> filter;
        uint64_t epoch = 0;
    };
    mutable std::unique_ptr<NameIndex> index;
};

} // namespace tarvik
