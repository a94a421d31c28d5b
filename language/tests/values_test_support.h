#pragma once
// Shared set-up of the value and unit tests: the program-wide unit converter
// built from a private configuration folder, an in-memory archive, and fakes
// of the scene services the values call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "core/archive/archive.h"
#include "language/units/unit_converter.h"
#include "language/values/scene_links.h"

namespace tarvik::testing {

// A fresh folder, used as $XDG_CONFIG_HOME while it lives.
class TempConfigHome {
public:
    TempConfigHome()
    {
        char pattern[] = "/tmp/tarvik-values-XXXXXX";
        folder = mkdtemp(pattern);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            previous = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~TempConfigHome()
    {
        if (previous)
            setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const std::string& Folder() const { return folder; }

private:
    std::string folder;
    std::optional<std::string> previous;
};

// The global converter, initialised once from an empty configuration folder.
inline UnitConverter& Units()
{
    UnitConverter& converter = GetUnitConverter();
    if (!converter.IsInitialized()) {
        TempConfigHome empty;
        converter.SetMessagePoster([](const std::string&) {});
        converter.Initialize();
    }
    return converter;
}

inline const Unit* UnitOf(const char* metric, const char* unit)
{
    const Metric* m = Units().FindMetric(metric);
    return m ? m->FindUnit(unit) : nullptr;
}

// Writes with `write`, then reads back with `read` from the same bytes.
struct MemoryArchive {
    std::stringbuf bytes;
    template <class Writer>
    void Write(Writer&& write)
    {
        Archive archive(&bytes, true);
        write(archive);
    }
    template <class Reader>
    void Read(Reader&& read)
    {
        std::stringbuf copy(bytes.str());
        Archive archive(&copy, false);
        read(archive);
    }
    std::string Str() const { return bytes.str(); }
};

// Material library: references as a long id; names and picture files from maps.
class FakeMaterials : public ValueMaterials {
public:
    FakeMaterials() { previous = SetValueMaterials(this); }
    ~FakeMaterials() override { SetValueMaterials(previous); }

    void WriteReference(Archive& archive, const MaterialId& id) override { archive.WriteLong(id.GetId()); }
    MaterialId ReadReference(Archive& archive, float) override { return MaterialId::Untracked(archive.ReadLong()); }
    MaterialId FindByName(const std::string& name) override
    {
        auto it = byName.find(name);
        return it == byName.end() ? MaterialId() : MaterialId::FromId(it->second);
    }
    MaterialId MaterialFromImage(const std::string& materialName, const std::string& path) override
    {
        if (!std::filesystem::exists(path))
            return {};
        lastImageName = materialName;
        return MaterialId::FromId(++lastId);
    }

    std::map<std::string, int32_t> byName;
    std::string lastImageName;
    int32_t lastId = 100;

private:
    ValueMaterials* previous = nullptr;
};

class FakeVariable : public SceneVariable {
public:
    int32_t GetVariableKind() const override { return 1; }
    bool GetFloat(float& out) const override
    {
        if (number)
            out = *number;
        return number.has_value();
    }
    bool GetText(std::string& out) const override
    {
        if (text)
            out = *text;
        return text.has_value();
    }
    std::optional<float> number;
    std::optional<std::string> text;
};

} // namespace tarvik::testing
