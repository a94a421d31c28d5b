#pragma once
// NumObj: the root of every value that procedures read and write. A value has a
// name, a kind code, a pointer to the storage that holds it (inside a derived
// object, or in another object for a plain NumObj), an optional display unit,
// an attribute number and two marks. Compiled procedures read and write
// numbers straight through Storage() by Kind(), so storage never moves while
// the value lives.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/base/float_to_int.h"
#include "language/values/location3d.h"
#include "language/values/part_block.h"
#include "language/values/scene_links.h"

namespace tarvik {

class Archive;
class NumObjList;
class ObjectTable;
class Unit;

// Kind codes; the numbers are stored in archives. 7, 8 and 9 are unused.
enum NumObjKind : int32_t {
    KindFloat = 1,          // 32-bit float
    KindDouble = 2,         // 64-bit double
    KindShort = 3,          // signed 16-bit
    KindLong = 4,           // signed 32-bit
    KindInt = 5,            // signed 32-bit
    KindVector = 6,         // NumObjVectorNOL: a list of element values
    KindObject = 10,        // NumObjObject: the members of a shared object record
    KindLocalString = 11,   // NumObjLocalString: text never written, stays empty
    KindString = 12,        // text
    KindQueue = 13,         // NumObjQueueNO: queue of values
    KindQueueFloat = 14,    // NumObjQueueFloat
    KindQueueLong = 15,     // NumObjQueueLong
    KindQueueString = 16,   // NumObjQueueString
    KindLocation3D = 17,    // Location3D
    KindQueueLocation3D = 18,
    KindResource = 19,      // MaterialId
    KindQueueResource = 20,
    Kind3D = 21,            // VariableReference to a scene variable
};

inline constexpr bool IsNumericKind(int32_t kind)
{
    return kind >= KindFloat && kind <= KindInt;
}

// Fixed answers of the typed getters for kinds they do not serve.
inline constexpr float NoFloat = std::numeric_limits<float>::infinity();
inline constexpr double NoDouble = -77777.77;
inline constexpr int16_t NoShort = -7777;
inline constexpr double NoMetric = -7777.77;

class NumObj {
public:
    // Numeric values over storage owned by someone else (kinds 1 to 5).
    NumObj(std::string name, float* storage, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj(std::string name, double* storage, const Unit* unit = nullptr, int32_t attribute = 0);
    NumObj(std::string name, int16_t* storage, const Unit* unit = nullptr, int32_t attribute = 0);
    // kind 4 (long) or 5 (int)
    NumObj(std::string name, int32_t* storage, const Unit* unit, int32_t attribute, int32_t kind = KindLong);
    // Text (kind 12), 3D location (17), resource (19), 3D variable (21).
    NumObj(std::string name, std::string* storage, int32_t attribute = 0);
    NumObj(std::string name, Location3D* storage, int32_t attribute = 0);
    NumObj(std::string name, MaterialId* storage, int32_t attribute = 0);
    NumObj(std::string name, VariableReference* storage, int32_t attribute = 0);
    virtual ~NumObj() = default;
    NumObj(const NumObj&) = delete;
    // Values read with an item are carved from its block (see PartBlock); the
    // deleting destructor hands over the size of the whole value.
    static void* operator new(size_t size) { return PartBlock::Allocate(size); }
    static void operator delete(void* part, size_t size) noexcept { PartBlock::Free(part, size); }
    NumObj& operator=(const NumObj&) = delete;

    // --- The table of operations (slot order).
    virtual void Save(Archive& archive) const;
    // Reads a record written by Save at the given format version; context
    // resolves object record ids; sameKind tells whether the stored kind is ours.
    virtual void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind);
    virtual int32_t GetKind(bool ofElements = false) const;
    virtual NumObj* GetElement(int index) const;
    virtual float GetIndexedValue(int index) const;
    virtual void SetIndexedValue(int index, float value);
    virtual int GetElementCount() const;
    virtual float GetFloat() const;
    virtual double GetDouble() const;
    virtual int16_t GetShort() const;
    virtual int32_t GetLong() const;
    virtual int32_t GetInt() const;
    // Throw ExceptionCode code 6 on a value of another kind.
    virtual Location3D& AsLocation3D();
    virtual MaterialId& AsResource();
    virtual VariableReference& As3D();
    virtual std::string GetString() const;
    virtual bool IsStructured() const;
    // From now on this value reads and writes the other's storage (kind and
    // storage are taken; name, unit, attribute and marks stay).
    virtual void ReferTo(NumObj* other);
    virtual bool Assign(NumObj* source);
    virtual bool GetFlag() const;
    virtual void SetName(const std::string& newName);
    virtual float GetElementValue(int index) const;
    // A unit-correct copy of a number (no source: +infinity).
    virtual void AssignValue(NumObj* source);
    virtual void SetFlag(bool value);
    virtual bool ChangeUnit(const Unit* newUnit);

    // --- Typed setters: they store into the kinds they serve and do nothing on others.
    void SetFloat(float value)
    {
        switch (kind) {
        case KindFloat: *static_cast<float*>(storage) = value; break;
        case KindDouble: *static_cast<double*>(storage) = value; break;
        case KindShort: *static_cast<int16_t*>(storage) = TruncateToInt16(value); break;
        case KindLong:
        case KindInt: *static_cast<int32_t*>(storage) = TruncateToInt32(value); break;
        default: break;
        }
    }
    void SetDouble(double value);
    void SetShort(int16_t value);
    void SetLong(int32_t value);
    void SetInt(int32_t value) { SetLong(value); }
    void SetString(const std::string& text);
    void SetLocation3D(const Location3D& location);
    void SetResource(const MaterialId& id);
    void SetFrom3D(const VariableReference& reference);

    // The number in the base unit of its metric (-7777.77 for non-numeric kinds).
    double GetValueMetric() const;
    void SetValueMetric(double value);
    void SetUnit(const Unit* newUnit) { unit = newUnit; }
    void CopyValueTo(NumObj* target, bool checkUnits) const;
    void ClearInfinite();

    // --- Fields.
    const std::string& GetName() const { return name; }
    int32_t Kind() const { return kind; }
    void* Storage() const { return storage; }
    // The float a kind-1 value designates, else null: the fast path of compiled procedures.
    float* FloatStorage() const { return kind == KindFloat ? static_cast<float*>(storage) : nullptr; }
    const Unit* GetUnit() const { return unit; }
    int32_t GetAttribute() const { return attribute; }
    void SetAttribute(int32_t value) { attribute = value; }
    bool IsInUse() const { return inUse; }
    void SetInUse(bool value) { inUse = value; }
    bool IsReferenced() const { return referenced; }
    void SetReferenced(bool value) { referenced = value; }

    // Grows whenever any value changes its name, so that name indexes know when to rebuild.
    static uint64_t NameEpoch() { return nameEpoch; }

protected:
    // For derived classes that own their storage.
    NumObj(std::string name, int32_t kind, void* storage, const Unit* unit, int32_t attribute);
    // The base part of the record, without the unit and attribute fields when
    // the kind ends the record early (objects).
    void SaveBase(Archive& archive) const;
    // Reads the base record; returns false when it ended early (kind 10 or an
    // old kind-11 record), before the unit.
    bool LoadBase(Archive& archive, bool noDefaultUnit, float version, bool& sameKind);
    bool AssignBase(NumObj* source);
    void Rename(std::string newName)
    {
        if (newName != name) {
            name = std::move(newName);
            ++nameEpoch;
        }
    }

    // The small fields last, so that a derived value's own number fits in
    // the room they leave at the end.
    std::string name;
    void* storage;
    const Unit* unit;
    int32_t kind;
    int32_t attribute;
    bool inUse = false;
    bool referenced = false;

private:
    static inline uint64_t nameEpoch = 0;
};

} // namespace tarvik
