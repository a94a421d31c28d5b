#pragma once
// The three IO tag objects that carry a value: Digital (a 16-bit state with
// an optional state-name set), Analog (a float) and Characters (a text). Each
// publishes its value as the dynamic variable "value".
// Digital adds one string after the SimIO body: the state set's name.
#include "simulation/objects/simio.h"

namespace tarvik {

class DigitalStateSet;

class Digital : public SimIO {
public:
    Digital();
    bool IsKindOf(int32_t kind) const override { return kind == kTypeDigital || SimIO::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<Digital>(); }
    void Save(Archive& ar, const void* exportContext) override;
    void Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) override;
    void Run(float) override;
    bool WriteOutputs() override;
    bool ReadInputs() override;

    bool SetState(int state);
    bool SetStateSet(DigitalStateSet* set) { stateSet = set; return set != nullptr; }
    bool SetStateSetById(int32_t id);

    DigitalStateSet* stateSet = nullptr;
    uint16_t state = 0;
};

class Analog : public SimIO {
public:
    Analog();
    bool IsKindOf(int32_t kind) const override { return kind == kTypeAnalog || SimIO::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<Analog>(); }
    void Run(float) override;
    bool WriteOutputs() override;
    bool ReadInputs() override;

    virtual float Clamp(float low, float high);       // 34
    virtual float GetFloat();                         // 35
    virtual float GetValue();                         // 36
    virtual float SetValue(float v);                  // 37
    virtual float SetValueFromInput(float v);         // 38

    float value = 0.0f;
};

class Characters : public SimIO {
public:
    Characters();
    bool IsKindOf(int32_t kind) const override { return kind == kTypeCharacters || SimIO::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<Characters>(); }
    void Run(float) override;
    bool WriteOutputs() override;
    bool ReadInputs() override;

    virtual std::string GetText();                    // 34
    virtual void SetText(const std::string& t);       // 35

    std::string text;
};

} // namespace tarvik
