#pragma once
// Scene variables: named values stored with the scene through which
// procedures reach into the 3D world. Each kind is a class of its own; they
// are owned by their counted `VariableReference`s.
//
// Record: long kind code, string name, long noDynamicState (read above
// 2.237), then the value:
//   1 float  float            2 int      long
//   3 link   link reference   4 location placement and location records
//   5 sound  string file      6 string   string
//   7 exzone area reference, then long layer and long zone (read above 2.279)
//   8 proc_call  nothing      9 light    link reference, long light number
// Texts (numbers always in the "C" form): "%d", "%.4f", the link's path,
// "name:kind:(x,y,z):(a,b)" or "NULL", the file name, the string,
// "area/layer/zone" ("Trans.", "CrossPA" for the transition layers),
// "proc_call", "Light #n @ path" ("[root]" without one, "???" below 0).
#include "engine/gfx/sound.h"
#include "engine/scene/item_link.h"
#include "engine/scene/pointer.h"
#include "engine/scene/procedure_hook.h"
#include "language/values/scene_links.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace tarvik {

class Archive;
class EngineItem;

class Variable : public SceneVariable {
public:
    explicit Variable(int32_t kindCode);
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    int32_t GetVariableKind() const override { return kind; }
    bool GetText(std::string& out) const override
    {
        out = Text();
        return true;
    }
    bool GetFloat(float& out) const override;

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);
    virtual std::string Text() const = 0;
    // False when the text names nothing this kind can hold.
    virtual bool SetFromText(const std::string& text) = 0;
    virtual bool SetFloat(float) { return false; }
    virtual const char* GetKeyword() const = 0;
    // Copies the other's value when it is of the same kind.
    virtual bool AssignFrom(const Variable& other) = 0;

    void SetNoDynamicState(bool value) { noDynamicState = value; }
    bool HasNoDynamicState() const { return noDynamicState; }
    // Order of making: the variable list saves in it, so that a scene read
    // and saved again keeps its order.
    uint64_t GetSerial() const { return serial; }

    std::string name;

protected:
    virtual void SaveValue(Archive& archive) const = 0;
    virtual void LoadValue(Archive& archive, float version) = 0;

private:
    int32_t kind;
    bool noDynamicState = false;
    uint64_t serial;
};

class FloatVariable final : public Variable {
public:
    FloatVariable() : Variable(1) {}
    std::string Text() const override;
    bool SetFromText(const std::string& text) override;
    bool SetFloat(float number) override
    {
        value = number;
        return true;
    }
    const char* GetKeyword() const override { return "float"; }
    bool AssignFrom(const Variable& other) override;
    float value = 0.0f;

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;
};

class IntegerVariable final : public Variable {
public:
    IntegerVariable() : Variable(2) {}
    std::string Text() const override;
    bool SetFromText(const std::string& text) override;
    // Truncated toward zero; NaN and what no int holds give 0.
    bool SetFloat(float number) override;
    const char* GetKeyword() const override { return "int"; }
    bool AssignFrom(const Variable& other) override;
    int32_t value = 0;

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;
};

class LinkVariable final : public Variable {
public:
    LinkVariable() : Variable(3) {}
    std::string Text() const override { return link.GetPath(); }
    bool SetFromText(const std::string& text) override;
    const char* GetKeyword() const override { return "link"; }
    bool AssignFrom(const Variable& other) override;
    ItemLinkReference link;

protected:
    void SaveValue(Archive& archive) const override { link.Save(archive); }
    void LoadValue(Archive& archive, float version) override;
};

class LocationVariable final : public Variable {
public:
    LocationVariable() : Variable(4) {}
    std::string Text() const override;
    bool SetFromText(const std::string& text) override;
    const char* GetKeyword() const override { return "location"; }
    bool AssignFrom(const Variable& other) override;
    ItemLocation location;

protected:
    void SaveValue(Archive& archive) const override { location.SaveWithPlacement(archive); }
    void LoadValue(Archive& archive, float version) override { location.LoadWithPlacement(archive, version); }
};

class SoundVariable final : public Variable {
public:
    SoundVariable();
    ~SoundVariable() override;
    std::string Text() const override { return fileName; }
    bool SetFromText(const std::string& text) override
    {
        SetFileName(text);
        return true;
    }
    const char* GetKeyword() const override { return "sound"; }
    bool AssignFrom(const Variable& other) override;

    // The file under the base folder's "sounds/"; setting it drops the sound.
    void SetFileName(const std::string& file);
    const std::string& GetFileName() const { return fileName; }
    float GetLength();
    void Play(bool loop);
    void Play3D(const EngineItem& item, bool loop);
    void Stop();
    bool IsPlaying();
    // Decibels, with their fraction; 0 is full volume.
    void SetVolume(float decibels);
    void ReleaseSound() { sound.reset(); }
    // The sound object, made and loaded on first use; null when it cannot be.
    ObjectSound* GetSound();

    static const std::set<SoundVariable*>& All();

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;

private:
    std::string fileName;
    std::unique_ptr<ObjectSound> sound;
    float volume = 0.0f;
};

class StringVariable final : public Variable {
public:
    StringVariable() : Variable(6) {}
    std::string Text() const override { return value; }
    bool SetFromText(const std::string& text) override
    {
        value = text;
        return true;
    }
    const char* GetKeyword() const override { return "string"; }
    bool AssignFrom(const Variable& other) override;
    std::string value;

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;
};

class ExclusionZoneVariable final : public Variable {
public:
    ExclusionZoneVariable() : Variable(7) {}
    std::string Text() const override;
    bool SetFromText(const std::string& text) override;
    const char* GetKeyword() const override { return "exzone"; }
    bool AssignFrom(const Variable& other) override;
    // The area is observed, not held: areas hold their variables, and a zone
    // variable of the area would otherwise keep it alive for ever. An area
    // that has gone reads as none.
    WalkingAreaReference GetArea() const;
    void SetArea(const WalkingAreaReference& area);
    int32_t layer = 0; // a layer index, or one of the two transition layer codes
    int32_t zone = 0;

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;

private:
    const WalkingArea* observed = nullptr;
    uint64_t observedSerial = 0;
};

class ProcCallVariable final : public Variable {
public:
    ProcCallVariable() : Variable(8) {}
    std::string Text() const override { return "proc_call"; }
    bool SetFromText(const std::string&) override { return false; }
    const char* GetKeyword() const override { return "proc_call"; }
    bool AssignFrom(const Variable& other) override;
    ProcedureHook hook;

protected:
    void SaveValue(Archive&) const override {}
    void LoadValue(Archive&, float) override {}
};

class LightVariable final : public Variable {
public:
    LightVariable() : Variable(9) {}
    std::string Text() const override;
    bool SetFromText(const std::string& text) override;
    const char* GetKeyword() const override { return "light"; }
    bool AssignFrom(const Variable& other) override;
    ItemLinkReference object;
    int32_t light = -1;

protected:
    void SaveValue(Archive& archive) const override;
    void LoadValue(Archive& archive, float version) override;
};

// A new variable of a kind code 1 to 9 with an empty name; null for any other.
std::unique_ptr<Variable> MakeVariable(int32_t kind);
// Reads the kind code and the variable of it; null for an unknown code.
std::unique_ptr<Variable> CreateVariableFromArchive(Archive& archive, float version);
// Deletes every sound variable's sound object (made again on next use).
void ReleaseAllVariableSounds();

} // namespace tarvik
