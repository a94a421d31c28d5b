#pragma once
// What the scene tests share: the fake scene of scene_fakes.h for each test,
// and record helpers that compare what a save wrote with a sequence of
// tagged values.
#include "core/archive/archive.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/material_group.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/testing/scene_fakes.h"
#include "engine/scene/vertex_stream.h"
#include "language/values/scene_links.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tarvik::testing {

class SceneTest : public ::testing::Test {
protected:
    EngineSlot* Root() { return TheSceneEngine.GetGeometryRoot(); }
    // A named empty item in a new slot below parent (the geometry root by default).
    EmptyItem* Group(const std::string& name, EngineSlot* parent = nullptr)
    {
        auto* item = new EmptyItem(parent ? parent : Root(), nullptr, false);
        item->SetName(name);
        return item;
    }

    FakeScene scene;
    FakeObjectFactory& factory = scene.factory;
};

// One tagged value of a record.
struct Value {
    enum Kind { Long, Float, Text, Bytes } kind;
    int32_t number = 0;
    float real = 0.0f;
    std::string text;

    static Value L(int32_t v) { return {Long, v, 0.0f, {}}; }
    static Value F(float v) { return {Float, 0, v, {}}; }
    static Value S(std::string v) { return {Text, 0, 0.0f, std::move(v)}; }
    static Value B(std::string v) { return {Bytes, 0, 0.0f, std::move(v)}; }
};

// The record written by save, as bytes.
inline std::string Written(const std::function<void(Archive&)>& save)
{
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        save(archive);
        EXPECT_TRUE(archive.Good());
    }
    return std::string(stream.View());
}

// The bytes of a sequence of values.
inline std::string Encoded(const std::vector<Value>& values)
{
    return Written([&](Archive& archive) {
        for (const Value& v : values) {
            switch (v.kind) {
            case Value::Long: archive.WriteLong(v.number); break;
            case Value::Float: archive.WriteFloat(v.real); break;
            case Value::Text: archive.WriteString(v.text); break;
            case Value::Bytes: archive.WriteBinary(v.text.data(), static_cast<int32_t>(v.text.size())); break;
            }
        }
    });
}

// Appends the values of common records.
inline void AppendMatrix(std::vector<Value>& values, const Matrix4& m)
{
    for (const auto& row : m.m)
        for (const float f : row)
            values.push_back(Value::F(f));
}
inline void AppendBox(std::vector<Value>& values, const OrientedBox& box)
{
    AppendMatrix(values, box.transform);
    values.push_back(Value::F(box.halfSize.x));
    values.push_back(Value::F(box.halfSize.y));
    values.push_back(Value::F(box.halfSize.z));
    values.push_back(Value::L(box.valid ? 1 : 0));
}

// Reads bytes through a fresh archive.
inline void ReadBack(const std::string& bytes, const std::function<void(Archive&)>& load)
{
    MemoryStream stream(bytes);
    Archive archive(&stream, false);
    load(archive);
}

} // namespace tarvik::testing
