#include "language/values/numobj.h"

#include "core/archive/archive.h"
#include "core/base/number_text.h"
#include "core/exception_code.h"
#include "language/units/unit_converter.h"
#include "language/values/object_values.h"

namespace tarvik {

namespace {

[[noreturn]] void ThrowTreatAs(const std::string& name, const char* what)
{
    throw ExceptionCode(6, -1, "Failure when treating variable '" + name + "' as " + what + ".");
}

bool SameMetric(const Unit* a, const Unit* b)
{
    return a && b && a->GetMetric() == b->GetMetric();
}

void DropString(Archive& archive)
{
    archive.ReadString();
}

// Reads and drops the number of a record whose stored kind is not ours.
// Returns false when the record ends at the value (objects, old kind-11 records).
bool DropStoredValue(Archive& archive, int32_t storedKind, double version)
{
    switch (storedKind) {
    case KindFloat: archive.ReadFloat(); break;
    case KindDouble: archive.ReadDouble(); break;
    case KindShort: archive.ReadShort(); break;
    case KindLong:
    case KindInt: archive.ReadLong(); break;
    case KindString:
        if (version > 1.753)
            DropString(archive);
        break;
    case KindObject: return false;
    case KindLocalString: return version >= 1.685;
    default: break;
    }
    return true;
}

} // namespace

NumObj::NumObj(std::string name, int32_t kind, void* storage, const Unit* unit, int32_t attribute)
    : name(std::move(name)), storage(storage), unit(unit), kind(kind), attribute(attribute)
{
}

NumObj::NumObj(std::string name, float* storage, const Unit* unit, int32_t attribute)
    : NumObj(std::move(name), KindFloat, storage, unit, attribute) {}
NumObj::NumObj(std::string name, double* storage, const Unit* unit, int32_t attribute)
    : NumObj(std::move(name), KindDouble, storage, unit, attribute) {}
NumObj::NumObj(std::string name, int16_t* storage, const Unit* unit, int32_t attribute)
    : NumObj(std::move(name), KindShort, storage, unit, attribute) {}
NumObj::NumObj(std::string name, int32_t* storage, const Unit* unit, int32_t attribute, int32_t kind)
    : NumObj(std::move(name), kind == KindInt ? KindInt : KindLong, storage, unit, attribute) {}
NumObj::NumObj(std::string name, std::string* storage, int32_t attribute)
    : NumObj(std::move(name), KindString, storage, nullptr, attribute) {}
NumObj::NumObj(std::string name, Location3D* storage, int32_t attribute)
    : NumObj(std::move(name), KindLocation3D, storage, nullptr, attribute) {}
NumObj::NumObj(std::string name, MaterialId* storage, int32_t attribute)
    : NumObj(std::move(name), KindResource, storage, nullptr, attribute) {}
NumObj::NumObj(std::string name, VariableReference* storage, int32_t attribute)
    : NumObj(std::move(name), Kind3D, storage, nullptr, attribute) {}

// ------------------------------------------------------------------ record

// Value record: string name, short kind, the number or text by kind (1 float,
// 2 double, 3 short, 4/5 long, 12 string; a kind-10 record ends here), the unit
// (short 0, or short 1 + string metric + string unit), long attribute.
void NumObj::SaveBase(Archive& archive) const
{
    archive.WriteString(name);
    archive.WriteShort(static_cast<int16_t>(kind));
    switch (kind) {
    case KindFloat: archive.WriteFloat(*static_cast<const float*>(storage)); break;
    case KindDouble: archive.WriteDouble(*static_cast<const double*>(storage)); break;
    case KindShort: archive.WriteShort(*static_cast<const int16_t*>(storage)); break;
    case KindLong:
    case KindInt: archive.WriteLong(*static_cast<const int32_t*>(storage)); break;
    case KindString: archive.WriteString(*static_cast<const std::string*>(storage)); break;
    case KindObject: return;
    default: break;
    }
    const Metric* metric = unit ? unit->GetMetric() : nullptr;
    if (!metric || metric->GetName().empty()) {
        archive.WriteShort(int16_t(0));
    } else {
        archive.WriteShort(int16_t(1));
        archive.WriteString(metric->GetName());
        archive.WriteString(unit->GetName());
    }
    archive.WriteLong(attribute);
}

void NumObj::Save(Archive& archive) const
{
    if (kind == Kind3D) // a 3D variable is not persistent
        return;
    SaveBase(archive);
}

bool NumObj::LoadBase(Archive& archive, bool noDefaultUnit, float version, bool& sameKind)
{
    const double v = version;
    Rename(archive.ReadStringObject());
    int32_t stored = archive.ReadShort();
    sameKind = stored == kind;
    if (v > 1.563 && v < 1.683)
        DropString(archive);
    if (v > 1.683 && v < 2.057 && archive.ReadShort() != 0) {
        for (int i = 0; i < 9; ++i)
            archive.ReadLong();
        for (int i = 0; i < 3; ++i)
            archive.ReadShort();
        DropString(archive);
        DropString(archive);
    }
    if (sameKind) {
        switch (kind) {
        case KindFloat: archive.ReadFloat(*static_cast<float*>(storage)); break;
        case KindDouble: archive.ReadDouble(*static_cast<double*>(storage)); break;
        case KindShort: archive.ReadShort(*static_cast<int16_t*>(storage)); break;
        case KindLong:
        case KindInt: archive.ReadLong(*static_cast<int32_t*>(storage)); break;
        case KindString:
            if (v > 1.753)
                archive.ReadStringObject(*static_cast<std::string*>(storage));
            break;
        case KindObject: return false;
        case KindLocalString:
            if (v < 1.685)
                return false;
            break;
        default: break;
        }
    } else if (!DropStoredValue(archive, stored, v)) {
        return false;
    }

    unit = nullptr;
    bool named = false;
    if (archive.ReadShort() != 0) {
        std::string metricName = archive.ReadStringObject();
        std::optional<std::string> unitName = archive.ReadString();
        if (unitName) {
            named = true;
            const Metric* metric = GetUnitConverter().FindMetric(metricName);
            unit = metric ? metric->FindUnit(*unitName) : nullptr;
        }
    }
    if (!named && !noDefaultUnit)
        if (const Unit* fallback = GetUnitConverter().GetDefaultUnit(name))
            unit = fallback;
    if (v > 1.43)
        attribute = archive.ReadLong();
    if (stored == KindString && !sameKind && v <= 1.753)
        DropString(archive);
    return true;
}

void NumObj::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    sameKind = false;
    if (kind == Kind3D)
        return;
    LoadBase(archive, noDefaultUnit, version, sameKind);
}

// ------------------------------------------------------------------ table

int32_t NumObj::GetKind(bool) const
{
    return kind;
}

NumObj* NumObj::GetElement(int) const
{
    return nullptr;
}

float NumObj::GetIndexedValue(int) const
{
    return NoFloat;
}

void NumObj::SetIndexedValue(int, float) {}

int NumObj::GetElementCount() const
{
    return 0;
}

float NumObj::GetFloat() const
{
    switch (kind) {
    case KindFloat: return *static_cast<const float*>(storage);
    case KindDouble: return static_cast<float>(*static_cast<const double*>(storage));
    case KindShort: return *static_cast<const int16_t*>(storage);
    case KindLong:
    case KindInt: return static_cast<float>(*static_cast<const int32_t*>(storage));
    case Kind3D: {
        float value;
        if (auto* variable = static_cast<const VariableReference*>(storage)->Get(); variable && variable->GetFloat(value))
            return value;
        return NoFloat;
    }
    default: return NoFloat;
    }
}

double NumObj::GetDouble() const
{
    switch (kind) {
    case KindFloat: return *static_cast<const float*>(storage);
    case KindDouble: return *static_cast<const double*>(storage);
    case KindShort: return *static_cast<const int16_t*>(storage);
    case KindLong:
    case KindInt: return *static_cast<const int32_t*>(storage);
    default: return NoDouble;
    }
}

int16_t NumObj::GetShort() const
{
    switch (kind) {
    case KindFloat: return TruncateToInt16(*static_cast<const float*>(storage));
    case KindDouble: return TruncateToInt16(*static_cast<const double*>(storage));
    case KindShort: return *static_cast<const int16_t*>(storage);
    case KindLong:
    case KindInt: return static_cast<int16_t>(static_cast<uint16_t>(*static_cast<const int32_t*>(storage)));
    default: return NoShort;
    }
}

int32_t NumObj::GetLong() const
{
    switch (kind) {
    case KindFloat: return TruncateToInt32(*static_cast<const float*>(storage));
    case KindDouble: return TruncateToInt32(*static_cast<const double*>(storage));
    case KindShort: return *static_cast<const int16_t*>(storage);
    case KindLong:
    case KindInt: return *static_cast<const int32_t*>(storage);
    case Kind3D: {
        float value;
        if (auto* variable = static_cast<const VariableReference*>(storage)->Get(); variable && variable->GetFloat(value))
            return TruncateToInt32(value);
        return 0;
    }
    default: return 0;
    }
}

int32_t NumObj::GetInt() const
{
    return NumObj::GetLong();
}

Location3D& NumObj::AsLocation3D()
{
    if (kind != KindLocation3D)
        ThrowTreatAs(name, "a 3D location");
    return *static_cast<Location3D*>(storage);
}

MaterialId& NumObj::AsResource()
{
    if (kind != KindResource)
        ThrowTreatAs(name, "a resource");
    return *static_cast<MaterialId*>(storage);
}

VariableReference& NumObj::As3D()
{
    if (kind != Kind3D)
        ThrowTreatAs(name, "a 3D variable");
    return *static_cast<VariableReference*>(storage);
}

std::string NumObj::GetString() const
{
    switch (kind) {
    case KindFloat: return FixedText(GetFloat(), 2);
    case KindDouble: return FixedText(GetDouble(), 2);
    case KindShort: return std::to_string(GetShort());
    case KindLong: return std::to_string(GetLong());
    case KindInt: return std::to_string(GetInt());
    case KindString: return *static_cast<const std::string*>(storage);
    case Kind3D: {
        std::string text;
        if (auto* variable = static_cast<const VariableReference*>(storage)->Get(); variable && variable->GetText(text))
            return text;
        return "???";
    }
    default: return "???";
    }
}

bool NumObj::IsStructured() const
{
    return false;
}

void NumObj::ReferTo(NumObj* other)
{
    if (!other || other == this)
        return;
    kind = other->kind;
    storage = other->storage;
}

bool NumObj::AssignBase(NumObj* source)
{
    if (!source)
        return false;
    if (unit && !SameMetric(unit, source->unit))
        return false;
    unit = source->unit;
    switch (kind) {
    case KindString:
    case KindLocation3D:
    case KindResource:
    case Kind3D:
        if (source->kind != kind)
            return false;
        if (kind == KindString)
            *static_cast<std::string*>(storage) = *static_cast<const std::string*>(source->storage);
        else if (kind == KindLocation3D)
            *static_cast<Location3D*>(storage) = *static_cast<const Location3D*>(source->storage);
        else if (kind == KindResource)
            static_cast<MaterialId*>(storage)->Assign(*static_cast<const MaterialId*>(source->storage));
        else
            static_cast<VariableReference*>(storage)->Assign(*static_cast<const VariableReference*>(source->storage));
        return true;
    case KindObject:
        // Objects are assigned by sharing the source's record, as the language does.
        if (source->kind != KindObject)
            return false;
        *static_cast<ObjectRef*>(storage) = *static_cast<const ObjectRef*>(source->storage);
        return true;
    case KindVector:
    case KindQueue:
    case KindQueueFloat:
    case KindQueueLong:
    case KindQueueString:
    case KindQueueLocation3D:
    case KindQueueResource:
        return false; // the owning classes handle these kinds
    default:
        if (source->kind == KindVector || source->kind == KindObject || source->kind == KindString ||
            source->kind == KindQueue)
            return false;
        SetDouble(source->GetDouble());
        return true;
    }
}

bool NumObj::Assign(NumObj* source)
{
    return AssignBase(source);
}

bool NumObj::GetFlag() const
{
    return false;
}

void NumObj::SetName(const std::string& newName)
{
    Rename(newName);
}

float NumObj::GetElementValue(int) const
{
    return NoFloat;
}

void NumObj::AssignValue(NumObj* source)
{
    SetValueMetric(source ? source->GetValueMetric() : std::numeric_limits<double>::infinity());
}

void NumObj::SetFlag(bool) {}

bool NumObj::ChangeUnit(const Unit* newUnit)
{
    if (!newUnit)
        return false;
    if (unit && unit->GetMetric() != newUnit->GetMetric())
        return false;
    unit = newUnit;
    return true;
}

// ------------------------------------------------------------------ setters

void NumObj::SetDouble(double value)
{
    switch (kind) {
    case KindFloat: *static_cast<float*>(storage) = static_cast<float>(value); break;
    case KindDouble: *static_cast<double*>(storage) = value; break;
    case KindShort: *static_cast<int16_t*>(storage) = TruncateToInt16(value); break;
    case KindLong:
    case KindInt: *static_cast<int32_t*>(storage) = TruncateToInt32(value); break;
    default: break;
    }
}

void NumObj::SetShort(int16_t value)
{
    switch (kind) {
    case KindFloat: *static_cast<float*>(storage) = value; break;
    case KindDouble: *static_cast<double*>(storage) = value; break;
    case KindShort: *static_cast<int16_t*>(storage) = value; break;
    case KindLong:
    case KindInt: *static_cast<int32_t*>(storage) = value; break;
    default: break;
    }
}

void NumObj::SetLong(int32_t value)
{
    switch (kind) {
    case KindFloat: *static_cast<float*>(storage) = static_cast<float>(value); break;
    case KindDouble: *static_cast<double*>(storage) = value; break;
    case KindShort: *static_cast<int16_t*>(storage) = static_cast<int16_t>(static_cast<uint16_t>(value)); break;
    case KindLong:
    case KindInt: *static_cast<int32_t*>(storage) = value; break;
    default: break;
    }
}

void NumObj::SetString(const std::string& text)
{
    // Both string kinds hold their text at the storage pointer; kind 11 only
    // differs in that its text is not written to an archive.
    if (kind == KindString || kind == KindLocalString)
        *static_cast<std::string*>(storage) = text;
}

void NumObj::SetLocation3D(const Location3D& location)
{
    if (kind == KindLocation3D)
        *static_cast<Location3D*>(storage) = location;
}

void NumObj::SetResource(const MaterialId& id)
{
    if (kind == KindResource)
        static_cast<MaterialId*>(storage)->Assign(id);
}

void NumObj::SetFrom3D(const VariableReference& reference)
{
    float value;
    if (SceneVariable* variable = reference.Get(); variable && variable->GetFloat(value))
        SetFloat(value);
}

double NumObj::GetValueMetric() const
{
    if (!IsNumericKind(kind))
        return NoMetric;
    double value = GetDouble();
    return unit ? unit->ToBase(value) : value;
}

void NumObj::SetValueMetric(double value)
{
    if (!IsNumericKind(kind))
        return;
    SetDouble(unit ? unit->FromBase(value) : value);
}

void NumObj::CopyValueTo(NumObj* target, bool checkUnits) const
{
    if (!target)
        return;
    switch (kind) {
    case KindFloat: target->SetFloat(GetFloat()); break;
    case KindDouble: target->SetDouble(GetDouble()); break;
    case KindShort: target->SetShort(GetShort()); break;
    case KindLong: target->SetLong(GetLong()); break;
    case KindInt: target->SetInt(GetInt()); break;
    case KindLocation3D: target->SetLocation3D(*static_cast<const Location3D*>(storage)); break;
    case KindResource: target->SetResource(*static_cast<const MaterialId*>(storage)); break;
    default: break;
    }
    if (checkUnits && unit && target->unit && unit->GetMetric() != target->unit->GetMetric())
        return;
    if (!unit || unit->GetName() == "default")
        return;
    target->unit = unit;
}

void NumObj::ClearInfinite()
{
    if (kind == KindFloat && std::isinf(*static_cast<float*>(storage)))
        *static_cast<float*>(storage) = 0;
    else if (kind == KindDouble && std::isinf(*static_cast<double*>(storage)))
        *static_cast<double*>(storage) = 0;
}

} // namespace tarvik
