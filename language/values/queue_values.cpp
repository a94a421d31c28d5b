/*
 * Implements the queue values of a program: lists of floats, longs, strings, locations, resources
 * or whole NumObj elements that can be saved, loaded, copied and read or set by index. Each class
 * reaches its list through Elements() and a single element through At(), whose null result for a
 * missing index becomes a fallback value on reading and is ignored on writing. Float and long
 * queues copy in two ways: Assign goes through base units, AssignValue takes the stored numbers as
 * they are. The base class answers accesses that a queue kind does not override. Load has to read
 * fields in exactly the order Save writes them.
 */
#include "language/values/queue_values.h"

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/units/unit_converter.h"
#include "language/values/location_values.h"
#include "language/values/numobj_list.h"
#include "language/values/scalar_values.h"

namespace tarvik {

namespace {

// Throws code 6 with the signature of the refused overload as its text. Callers do not look at the
// index first, so a refused type throws even for an index that does not exist.
[[noreturn]] void Refuse(const char* operation)
{
    throw ExceptionCode(6, -1, operation);
}

// A null unit means that the number already counts as a base value, so it passes through
// unchanged; FromBase follows the same rule.
double ToBase(const Unit* unit, double value)
{
    return unit ? unit->ToBase(value) : value;
}

double FromBase(const Unit* unit, double value)
{
    return unit ? unit->FromBase(value) : value;
}

} // namespace

// ------------------------------------------------------------------ defaults

bool NumObjQueue::Erase(int)
{
    // Reports success although nothing is removed, so a queue that can lose single elements has to
    // override this.
    return true;
}

std::string NumObjQueue::GetIndexedText(int) const
{
    return "????";
}

float NumObjQueue::DoGetIndexedFloat(int) const
{
    return NoFloat;
}

int32_t NumObjQueue::GetIndexedLong(int) const
{
    return 0;
}

Location3D NumObjQueue::GetIndexedLocation3D(int) const
{
    return {};
}

MaterialId NumObjQueue::GetIndexedResource(int) const
{
    return {};
}

VariableReference NumObjQueue::GetIndexedVariableReference(int) const
{
    return {};
}

// Setting a value of a type that the queue kind does not override is silently ignored. The
// location and resource queues override the types they cannot take and throw instead.
void NumObjQueue::SetIndexedValue(int, const VariableReference&) {}
void NumObjQueue::SetIndexedValue(int, const MaterialId&) {}
void NumObjQueue::SetIndexedValue(int, const Location3D&) {}

// Every queue record: the value record, then (per kind) long size and the
// Elements() front to back.

// ------------------------------------------------------------------ floats

void NumObjQueueFloat::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteLong(static_cast<int32_t>(Elements().size()));
    for (float value : Elements())
        archive.WriteFloat(value);
}

void NumObjQueueFloat::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    // Cleared before anything is read, so that the early return below leaves an empty queue and
    // not the old elements.
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    // The size and elements are read only if the value record kept its kind; otherwise the archive
    // stays where LoadBase left it.
    if (!sameKind)
        return;
    int32_t size = archive.ReadLong();
    // A size of zero or less adds nothing. The Good() test ends the loop once the archive has
    // failed, so a damaged, very large size does not keep adding elements.
    for (int32_t i = 0; i < size && archive.Good(); ++i)
        Elements().push_back(archive.ReadFloat());
}

bool NumObjQueueFloat::Assign(NumObj* source)
{
    // The source element arrives as a base value and is stored in this queue's unit. If the
    // source's unit turns a stored 2 into 2000 and this queue has no unit, 2000 is stored;
    // AssignValue would store 2.
    return CopyElements(source, [this](const NumObjQueue& other, int i) {
        return static_cast<float>(FromBase(unit, other.GetElementValue(i)));
    });
}

// Gives the base value, whereas DoGetIndexedFloat gives the number as stored. The two agree only
// where the unit is null or leaves the number unchanged.
float NumObjQueueFloat::GetElementValue(int index) const
{
    const float* value = At(index);
    return value ? static_cast<float>(ToBase(unit, *value)) : NoFloat;
}

// Takes the stored numbers without looking at either unit. A source that is neither a float nor a
// long queue, or is null, leaves this queue as it was.
void NumObjQueueFloat::AssignValue(NumObj* source)
{
    if (auto* floats = dynamic_cast<NumObjQueueFloat*>(source)) {
        if (floats != this)
            Elements() = floats->Elements();
    } else if (auto* longs = dynamic_cast<NumObjQueueLong*>(source)) {
        Elements().clear();
        for (int32_t value : longs->Elements())
            Elements().push_back(static_cast<float>(value));
    }
}

float NumObjQueueFloat::DoGetIndexedFloat(int index) const
{
    const float* value = At(index);
    return value ? *value : NoFloat;
}

void NumObjQueueFloat::SetIndexedValue(int index, float value)
{
    if (float* slot = At(index))
        *slot = value;
}

// ------------------------------------------------------------------ longs

void NumObjQueueLong::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteLong(static_cast<int32_t>(Elements().size()));
    for (int32_t value : Elements())
        archive.WriteLong(value);
}

void NumObjQueueLong::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    int32_t size = archive.ReadLong();
    for (int32_t i = 0; i < size && archive.Good(); ++i)
        Elements().push_back(archive.ReadLong());
}

bool NumObjQueueLong::Assign(NumObj* source)
{
    return CopyElements(source, [this](const NumObjQueue& other, int i) {
        // The base value loses its fraction before the conversion and the result is truncated
        // again. With a unit worth 0.5 base, 2.7 becomes 2 and then 4, while converting first
        // would give 5.
        double base = static_cast<double>(TruncateToInt64(other.GetElementValue(i)));
        return TruncateToInt32(FromBase(unit, base));
    });
}

float NumObjQueueLong::GetElementValue(int index) const
{
    const int32_t* value = At(index);
    // The result is a float, which holds every whole number exactly only up to 16777216; larger
    // longs may come back rounded.
    return value ? static_cast<float>(ToBase(unit, *value)) : NoFloat;
}

void NumObjQueueLong::AssignValue(NumObj* source)
{
    if (auto* longs = dynamic_cast<NumObjQueueLong*>(source)) {
        if (longs != this)
            Elements() = longs->Elements();
    } else if (auto* floats = dynamic_cast<NumObjQueueFloat*>(source)) {
        Elements().clear();
        // Fractions are cut off, not rounded, so 2.9 is stored as 2; units play no part here.
        for (float value : floats->Elements())
            Elements().push_back(TruncateToInt32(value));
    }
}

int32_t NumObjQueueLong::GetIndexedLong(int index) const
{
    const int32_t* value = At(index);
    return value ? *value : 0;
}

void NumObjQueueLong::SetIndexedValue(int index, float value)
{
    if (int32_t* slot = At(index))
        *slot = TruncateToInt32(value);
}

// Text is not parsed: whatever it says, an existing element becomes 0.
void NumObjQueueLong::SetIndexedValue(int index, const std::string&)
{
    if (int32_t* slot = At(index))
        *slot = 0;
}

// ------------------------------------------------------------------ strings

void NumObjQueueString::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteLong(static_cast<int32_t>(Elements().size()));
    for (const std::string& value : Elements())
        archive.WriteString(value);
}

void NumObjQueueString::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    int32_t size = archive.ReadLong();
    for (int32_t i = 0; i < size && archive.Good(); ++i)
        Elements().push_back(archive.ReadStringObject());
}

bool NumObjQueueString::Assign(NumObj* source)
{
    return CopyElements(source, [](const NumObjQueue& other, int i) { return other.GetIndexedText(i); });
}

void NumObjQueueString::AssignValue(NumObj* source)
{
    if (auto* other = dynamic_cast<NumObjQueueString*>(source); other && other != this)
        Elements() = other->Elements();
}

std::string NumObjQueueString::GetIndexedText(int index) const
{
    const std::string* value = At(index);
    return value ? *value : std::string("????");
}

void NumObjQueueString::SetIndexedValue(int index, float)
{
    if (std::string* slot = At(index))
        *slot = "????";
}

void NumObjQueueString::SetIndexedValue(int index, const std::string& value)
{
    if (std::string* slot = At(index))
        *slot = value;
}

// ------------------------------------------------------------------ locations

void NumObjQueueLocation3D::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteLong(static_cast<int32_t>(Elements().size()));
    for (const Location3D& value : Elements())
        value.Save(archive);
}

void NumObjQueueLocation3D::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    int32_t size = archive.ReadLong();
    for (int32_t i = 0; i < size && archive.Good(); ++i) {
        Location3D value;
        // Each location reads its own fields, matching the Save call per element, so a change to
        // the location's record affects both sides of this one.
        value.Load(archive);
        Elements().push_back(value);
    }
}

bool NumObjQueueLocation3D::Assign(NumObj* source)
{
    return CopyElements(source, [](const NumObjQueue& other, int i) { return other.GetIndexedLocation3D(i); });
}

// Only another location queue is accepted; with any other source, null or itself the elements stay
// unchanged.
void NumObjQueueLocation3D::AssignValue(NumObj* source)
{
    if (auto* other = dynamic_cast<NumObjQueueLocation3D*>(source); other && other != this)
        Elements() = other->Elements();
}

Location3D NumObjQueueLocation3D::GetIndexedLocation3D(int index) const
{
    const Location3D* value = At(index);
    return value ? *value : Location3D{};
}

void NumObjQueueLocation3D::SetIndexedValue(int, float)
{
    Refuse("NumObjQueueLocation3D::SetIndexedValue(int index, float value)");
}

void NumObjQueueLocation3D::SetIndexedValue(int, const std::string&)
{
    Refuse("NumObjQueueLocation3D::SetIndexedValue(int index, std::string value)");
}

void NumObjQueueLocation3D::SetIndexedValue(int, const MaterialId&)
{
    Refuse("NumObjQueueLocation3D::SetIndexedValue(int index, MaterialId value)");
}

void NumObjQueueLocation3D::SetIndexedValue(int index, const Location3D& value)
{
    if (Location3D* slot = At(index))
        *slot = value;
}

void NumObjQueueLocation3D::SetIndexedValue(int, const VariableReference&)
{
    Refuse("NumObjQueueLocation3D::SetIndexedValue(int index, VariableReference value)");
}

// ------------------------------------------------------------------ resources

// Elements in the material library's reference form; without a library none can be written.
void NumObjQueueResource::Save(Archive& archive) const
{
    SaveBase(archive);
    ValueMaterials* materials = GetValueMaterials();
    // The size has to equal the number of references that follow, hence 0 when there is no
    // library. A larger number would make Load take the bytes of the next record for references.
    archive.WriteLong(materials ? static_cast<int32_t>(Elements().size()) : 0);
    if (materials)
        for (const MaterialId& value : Elements())
            materials->WriteReference(archive, value);
}

void NumObjQueueResource::Load(Archive& archive, ObjectTable*, bool noDefaultUnit, float version, bool& sameKind)
{
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    int32_t size = archive.ReadLong();
    ValueMaterials* materials = GetValueMaterials();
    // This test comes after the size has been read, so a record saved without a library, which
    // ends with a size of 0, is still consumed completely.
    if (!materials)
        return;
    for (int32_t i = 0; i < size && archive.Good(); ++i) {
        Elements().emplace_back();
        Elements().back().Assign(materials->ReadReference(archive, version));
    }
}

bool NumObjQueueResource::Assign(NumObj* source)
{
    return CopyElements(source, [](const NumObjQueue& other, int i) { return other.GetIndexedResource(i); });
}

void NumObjQueueResource::AssignValue(NumObj* source)
{
    if (auto* other = dynamic_cast<NumObjQueueResource*>(source); other && other != this)
        Elements() = other->Elements();
}

MaterialId NumObjQueueResource::GetIndexedResource(int index) const
{
    const MaterialId* value = At(index);
    return value ? *value : MaterialId{};
}

void NumObjQueueResource::SetIndexedValue(int, float)
{
    Refuse("NumObjQueueResource::SetIndexedValue(int index, float value)");
}

void NumObjQueueResource::SetIndexedValue(int, const std::string&)
{
    Refuse("NumObjQueueResource::SetIndexedValue(int index, std::string value)");
}

void NumObjQueueResource::SetIndexedValue(int index, const MaterialId& value)
{
    if (MaterialId* slot = At(index))
        slot->Assign(value);
}

void NumObjQueueResource::SetIndexedValue(int, const Location3D&)
{
    Refuse("NumObjQueueResource::SetIndexedValue(int index, const Location3D& value)");
}

void NumObjQueueResource::SetIndexedValue(int, const VariableReference&)
{
    Refuse("NumObjQueueResource::SetIndexedValue(int index, VariableReference value)");
}

// ------------------------------------------------------------------ values

std::unique_ptr<NumObj> NumObjQueueNO::MakeElement(int32_t elementKind) const
{
    // Every new element is called "x" and gets the queue's unit; Load and Assign put the real name
    // in afterwards.
    const std::string x = "x";
    switch (elementKind) {
    case KindFloat: return std::make_unique<NumObjLocalFloat>(x, unit);
    case KindDouble: return std::make_unique<NumObjLocalDouble>(x, unit);
    case KindShort: return std::make_unique<NumObjLocalShort>(x, unit);
    case KindLong: return std::make_unique<NumObjLocalLong>(x, unit);
    case KindObject: {
        auto object = std::make_unique<NumObjObject>(x);
        object->SetUnit(unit);
        return object;
    }
    case KindString: {
        auto text = std::make_unique<NumObjLocalTrueString>(x);
        text->SetUnit(unit);
        return text;
    }
    case KindLocation3D: {
        auto location = std::make_unique<NumObjLocation3D>(x);
        location->SetUnit(unit);
        return location;
    }
    case KindResource: {
        auto resource = std::make_unique<NumObjResource>(x);
        resource->SetUnit(unit);
        return resource;
    }
    case Kind3D: {
        auto variable = std::make_unique<NumObj3D>(VariableReference());
        variable->SetName(x);
        variable->SetUnit(unit);
        return variable;
    }
    // Any kind not listed above gives an int element, so a new kind needs its own case here before
    // it can be stored in, loaded into or copied to a queue.
    default: return std::make_unique<NumObjLocalInt>(x, unit);
    }
}

// Makes an element of the queue's own kind and returns it for the caller to fill. The queue keeps
// ownership, so the pointer must not be deleted and ends with the element.
NumObj* NumObjQueueNO::PushNew(bool back)
{
    if (back) {
        Elements().push_back(MakeElement(elementType));
        return Elements().back().get();
    }
    Elements().push_front(MakeElement(elementType));
    return Elements().front().get();
}

NumObj* NumObjQueueNO::GetElement(int index) const
{
    const std::unique_ptr<NumObj>* element = At(index);
    return element ? element->get() : nullptr;
}

// Record: the value record, short element kind, long size, then per element
// short kind, string name and the element's own record.
void NumObjQueueNO::Save(Archive& archive) const
{
    SaveBase(archive);
    archive.WriteShort(elementType);
    archive.WriteLong(static_cast<int32_t>(Elements().size()));
    for (const auto& element : Elements()) {
        // MakeElement has no case for KindLocalString and would build an int for it on loading, so
        // such an element is written under KindString.
        archive.WriteShort(static_cast<int16_t>(element->Kind() == KindLocalString ? KindString : element->Kind()));
        archive.WriteString(element->GetName());
        element->Save(archive);
    }
}

void NumObjQueueNO::Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind)
{
    Elements().clear();
    LoadBase(archive, noDefaultUnit, version, sameKind);
    if (!sameKind)
        return;
    elementType = archive.ReadShort();
    int32_t size = archive.ReadLong();
    float elementVersion = version;
    // Records before 1.759 carry a separate version for their elements right after the size. It
    // must be read here to keep the archive in step, and it then governs both the loading of the
    // elements and the string conversion below.
    if (static_cast<double>(version) < 1.759)
        elementVersion = archive.ReadFloat();
    for (int32_t i = 0; i < size && archive.Good(); ++i) {
        int32_t storedKind = archive.ReadShort();
        std::string elementName = archive.ReadStringObject();
        // The stored kind of each element decides its class, not elementType, so one queue can
        // hold elements of different kinds.
        std::unique_ptr<NumObj> element = MakeElement(storedKind);
        element->SetName(elementName);
        // Each element gets a flag of its own, so its result cannot overwrite the sameKind that
        // the caller receives for the queue.
        bool same = false;
        element->Load(archive, context, noDefaultUnit, elementVersion, same);
        if (static_cast<double>(elementVersion) < 2.123 || ConvertStringsToResources())
            if (auto resource = ConvertStringToResource(*element))
                element = std::move(resource);
        Elements().push_back(std::move(element));
    }
}

bool NumObjQueueNO::Assign(NumObj* source)
{
    Elements().clear();
    auto* other = dynamic_cast<NumObjQueueNO*>(source);
    if (!other || other == this)
        return false;
    for (const auto& element : other->Elements()) {
        // The copy follows the kind of the source element, and elementType stays as it is. The
        // source's unit replaces the queue's unit before Assign, so it is in place when the value
        // arrives.
        std::unique_ptr<NumObj> copy = MakeElement(element->Kind());
        copy->SetName(element->GetName());
        copy->SetUnit(element->GetUnit());
        copy->Assign(element.get());
        Elements().push_back(std::move(copy));
    }
    return true;
}

float NumObjQueueNO::GetElementValue(int index) const
{
    const std::unique_ptr<NumObj>* element = At(index);
    // A missing element reads as -777.7 here, not as the NoFloat that the float and long queues
    // return.
    return element ? static_cast<float>((*element)->GetValueMetric()) : -777.7f;
}

void NumObjQueueNO::AssignValue(NumObj* source)
{
    auto* other = dynamic_cast<NumObjQueueNO*>(source);
    // This test has to come before the clear, which would otherwise empty the source as well. A
    // null source or another class of queue gets past it and leaves this queue empty.
    if (other == this)
        return;
    Elements().clear();
    if (!other)
        return;
    for (const auto& element : other->Elements()) {
        // Unlike Assign, this builds elements of this queue's kind and unit and carries over only
        // the values, as text for a string queue and as metric numbers otherwise. Source names and
        // units are dropped, so the new elements are all called "x".
        NumObj* added = PushNew(true);
        if (elementType == KindString)
            added->SetString(element->GetString());
        else
            added->SetValueMetric(element->GetValueMetric());
    }
}

bool NumObjQueueNO::ChangeUnit(const Unit* newUnit)
{
    // The queue's own unit changes along with those of its elements, because MakeElement hands it
    // to elements added later. The result reports only the queue's own change, not whether an
    // element changed.
    bool changed = NumObj::ChangeUnit(newUnit);
    for (auto& element : Elements())
        element->ChangeUnit(newUnit);
    return changed;
}

std::string NumObjQueueNO::GetIndexedText(int index) const
{
    const std::unique_ptr<NumObj>* element = At(index);
    return element ? (*element)->GetString() : std::string("????");
}

void NumObjQueueNO::SetIndexedValue(int index, float value)
{
    // The element itself decides how to take the number, and the text overload below works the
    // same way; neither replaces the element or changes its kind in the queue's list.
    if (std::unique_ptr<NumObj>* element = At(index))
        (*element)->SetFloat(value);
}

void NumObjQueueNO::SetIndexedValue(int index, const std::string& value)
{
    if (std::unique_ptr<NumObj>* element = At(index))
        (*element)->SetString(value);
}

} // namespace tarvik
