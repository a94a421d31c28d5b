/*
 * Carries values between an object's own field, an optional linked variable and the items in its
 * tag list. ReadInputs takes the first tag's value into the object, Run brings field and variable
 * into line, and WriteOutputs sends the value to each tag it finds. When a variable is linked,
 * reads prefer it, and the field is the copy against which a change is noticed. The flag "changed"
 * goes up when these methods give the field a new value, and WriteOutputs takes it down only if no
 * tag write failed.
 */
#include "simulation/objects/io_values.h"

#include "language/units/unit_converter.h"
#include "simulation/objects/type_names.h"

namespace tarvik {

namespace {
// The "value" variable takes the default unit of its name; before the unit
// converter is set up (prototypes made at start-up) it has none.
template <class Storage>
void AddValueVariable(NumObjList& list, Storage* storage) {
    if (GetUnitConverter().IsInitialized())
        list.AddBound("value", storage);
    else
        list.Add("value", storage, nullptr, 0);
}
} // namespace

// --- Digital -------------------------------------------------------------------

Digital::Digital() {
    typeId = kTypeDigital;
    // The variable sees the unsigned state as signed 16 bits, so a state of 65535 reads there as
    // -1.
    AddValueVariable(dynamicVariables, reinterpret_cast<int16_t*>(&state));
}

void Digital::Save(Archive& ar, const void* exportContext) {
    SimIO::Save(ar, exportContext);
    ar.WriteString(stateSet ? stateSet->name : std::string());
}

// Reads in the order Save wrote: the SimIO body first, then the set's name, where an empty name
// means no set.
void Digital::Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) {
    SimIO::Encountered(ar, readContextA, readContextB, version);
    std::string setName = ar.ReadStringObject();
    stateSet = setName.empty() ? nullptr : FindStateSetByName(setName);
}

bool Digital::SetStateSetById(int32_t id) {
    // An unknown id also drops the set held before; the current state is not checked against the
    // new one.
    stateSet = FindStateSetById(id);
    return stateSet != nullptr;
}

bool Digital::SetState(int s) {
    // A state outside the set is refused before anything changes, so field, variable and flag keep
    // their old values.
    if (stateSet && !stateSet->IsInRange(s))
        return false;
    const uint16_t wanted = static_cast<uint16_t>(s);
    if (wanted != state) {
        changed = true;
        state = wanted;
    }
    if (variable)
        variable->SetShort(static_cast<int16_t>(s));
    return true;
}

void Digital::Run(float) {
    if (!variable)
        return;
    // Direction 1 pushes the state into the variable; any other direction takes the state from it.
    if (direction == 1) {
        variable->SetShort(static_cast<int16_t>(state));
        return;
    }
    const uint16_t read = static_cast<uint16_t>(variable->GetShort());
    if (read != state) {
        state = read;
        changed = true;
    }
}

bool Digital::WriteOutputs() {
    bool result = true;
    for (int16_t i = 0; i < tagList.count; ++i) {
        Ptr<DCSIItem> item = tagList.GetItem(i);
        if (!item)
            continue;
        CValueLong out;
        out.Set(static_cast<int>(variable ? variable->GetShort() : static_cast<int16_t>(state)));
        // SetValue stands before "&& result" so that the remaining tags are still written after
        // one has failed.
        result = item->SetValue(out) && result;
    }
    if (result)
        changed = false;
    return result;
}

bool Digital::ReadInputs() {
    Ptr<DCSIItem> item = tagList.GetItem(0);
    if (!item)
        return true;
    short read = 0;
    CValue* in = item->GetValue();
    // A missing or unreadable value counts as 0. SetState may still refuse that 0 if the state set
    // excludes it, and the result here is true all the same.
    if (!in || !in->Get(read))
        read = 0;
    SetState(read);
    return true;
}

// --- Analog --------------------------------------------------------------------

Analog::Analog() {
    typeId = kTypeAnalog;
    AddValueVariable(dynamicVariables, &value);
}

float Analog::Clamp(float low, float high) {
    // Written as a negated comparison so that a NaN value gives low as well. The field itself is
    // not altered: with limits 0 and 10, a value of 12 returns 10 and stays 12.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return value;
}

float Analog::GetFloat() {
    return variable ? variable->GetFloat() : value;
}

float Analog::GetValue() {
    return variable ? static_cast<float>(variable->GetValueMetric()) : value;
}

// Hands v to the variable through SetFloat, the counterpart of GetFloat, whereas SetValueFromInput
// uses the metric call that matches GetValue.
float Analog::SetValue(float v) {
    if (variable)
        variable->SetFloat(v);
    if (v != value) {
        changed = true;
        value = v;
    }
    return value;
}

float Analog::SetValueFromInput(float v) {
    if (variable)
        variable->SetValueMetric(v);
    if (v != value) {
        changed = true;
        value = v;
    }
    return value;
}

void Analog::Run(float) {
    const float x = GetValue();
    if (x != value) {
        value = x;
        changed = true;
    }
}

bool Analog::WriteOutputs() {
    bool result = true;
    for (int16_t i = 0; i < tagList.count; ++i) {
        Ptr<DCSIItem> item = tagList.GetItem(i);
        if (!item)
            continue;
        CValueFloat out;
        out.Set(GetValue());
        result = item->SetValue(out) && result;
    }
    // With an empty tag list the result is still true, so the flag is cleared then too.
    if (result)
        changed = false;
    return result;
}

bool Analog::ReadInputs() {
    Ptr<DCSIItem> item = tagList.GetItem(0);
    if (!item)
        return true;
    float read = 0.0f;
    CValue* in = item->GetValue();
    if (!in || !in->Get(read))
        read = 0.0f;
    SetValueFromInput(read);
    return true;
}

// --- Characters ----------------------------------------------------------------

Characters::Characters() {
    typeId = kTypeCharacters;
    // The text variable takes the default unit of its name too, as the other
    // kinds' values do, so that a save before and after a load writes the same.
    NumObj* value = dynamicVariables.Add("value", &text, 0);
    if (value && GetUnitConverter().IsInitialized())
        value->SetUnit(GetUnitConverter().GetDefaultUnit("value"));
}

std::string Characters::GetText() {
    return variable ? variable->GetString() : text;
}

void Characters::SetText(const std::string& t) {
    if (variable)
        variable->SetString(t);
    if (t != text) {
        changed = true;
        text = t;
    }
}

void Characters::Run(float) {
    std::string t = GetText();
    if (t != text) {
        text = std::move(t);
        changed = true;
    }
}

bool Characters::WriteOutputs() {
    bool result = true;
    // The text is fetched once, so all tags get the same string.
    const std::string t = GetText();
    for (int16_t i = 0; i < tagList.count; ++i) {
        Ptr<DCSIItem> item = tagList.GetItem(i);
        if (!item)
            continue;
        result = item->SetTextValue(t) && result;
    }
    if (result)
        changed = false;
    return result;
}

bool Characters::ReadInputs() {
    Ptr<DCSIItem> item = tagList.GetItem(0);
    if (!item)
        return true;
    SetText(item->GetTextValue());
    return true;
}

} // namespace tarvik
