/*
 * Sets up the program around the scene editor for each test and takes it down again afterwards. A
 * test gets section bytes from the current scene with SceneBytes, or lays them out by hand with
 * Encoded or Written, and passes them to Load with the version they should be read as. Calls to
 * the hub collect in RecordingShell in the order they came, and messages collect in the global
 * log, which Log joins into one text. Engine, executive, material container and log are shared by
 * the whole process, so anything a test leaves in them would reach the next one.
 */
#pragma once
// What the scene editor's tests share: the engine on the dummy back end with
// the material library and the scene variables, an executive of its own, the
// program's procedure caller, and a recording stand-in for the command hub.
#include "core/archive/archive.h"
#include "engine/render/engine_start.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/variable_list.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/procedure_bridge.h"
#include "sceneeditor/shell_services.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::testing {

// Each call becomes one line of text, so a test can compare a whole sequence at once. Totals and
// values lose their fraction: 2.0 is recorded as "value 2".
struct RecordingShell : SceneEditorShell {
    void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
    void NextProgressStep() override { calls.push_back("next"); }
    void SetProgressTotal(float total) override { calls.push_back("total " + std::to_string(int(total))); }
    void SetProgressValue(float value) override { calls.push_back("value " + std::to_string(int(value))); }
    void Broadcast(int32_t code, int32_t parameter) override
    {
        calls.push_back("broadcast " + std::to_string(code) + " " + std::to_string(parameter));
    }
    void BroadcastRefresh() override { calls.push_back("refresh"); }
    // Letters, digits and blanks, not starting with '_'.
    bool IsValidItemName(const std::string& name) const override
    {
        if (name.empty() || name[0] == '_')
            return false;
        // The loop takes unsigned char because isalnum is undefined for negative values, which a
        // plain char can hold.
        for (unsigned char c : name)
            if (!std::isalnum(c) && c != ' ')
                return false;
        return true;
    }
    std::vector<std::string> calls;
};

// One tagged value of a hand-made section.
struct Value {
    // The kind decides which one of the three fields is written; the other two are ignored.
    enum Kind { Long, Float, Text } kind;
    int32_t number = 0;
    float real = 0.0f;
    std::string text;
    static Value L(int32_t v) { return {Long, v, 0.0f, {}}; }
    static Value F(float v) { return {Float, 0, v, {}}; }
    static Value S(std::string v) { return {Text, 0, 0.0f, std::move(v)}; }
};

inline std::string Written(const std::function<void(Archive&)>& save)
{
    MemoryStream stream;
    {
        // The inner block ends the archive before the stream is read, so nothing it writes on
        // closing can be missed.
        Archive archive(&stream, true);
        save(archive);
    }
    return std::string(stream.View());
}

// Values are written in the given order with no check of the layout, which lets a test put text or
// a huge number where a count belongs.
inline std::string Encoded(const std::vector<Value>& values)
{
    return Written([&](Archive& archive) {
        for (const Value& v : values) {
            switch (v.kind) {
            case Value::Long: archive.WriteLong(v.number); break;
            case Value::Float: archive.WriteFloat(v.real); break;
            case Value::Text: archive.WriteString(v.text); break;
            }
        }
    });
}

class SceneEditorTest : public ::testing::Test {
protected:
    SceneEditorTest()
    {
        StartEngine(2);
        InstallMaterialLibrary();
        InstallSceneVariables();
        // The program's own executive: the bridge and the links use it.
        Executive().Install();
        Executive().system.BuildTypeLibrary();
        ConnectProcedureMessages();
        CreateProcedureCaller();
        auto recorder = std::make_unique<RecordingShell>();
        // The pointer is taken before the move, since the recorder is empty afterwards.
        shell = recorder.get();
        InstallSceneEditorShell(std::move(recorder));
        // Cleared last, so that messages from the setup do not count in tests that expect an exact
        // number.
        GetMessageLog().ClearLog();
    }
    ~SceneEditorTest() override
    {
        // The reset comes first because it removes linked items from the executive and broadcasts
        // through the shell, and both must still be there.
        TheEngineEditor.ResetScene();
        TheEngineEditor.startInWalkView = false;
        DeleteAllCubeTextures();
        TheMaterialContainer.Clear();
        InstallSceneEditorShell(nullptr);
        ReleaseProcedureCaller();
        StopEngine();
        // No scenario may be current when the list is cleared, or the executive would keep
        // pointing at a removed one.
        Executive().tables.scenarios.SetCurrentScenario(nullptr);
        Executive().tables.scenarios.ClearScenarios();
        Executive().system.Clear();
        GetMessageLog().ClearLog();
    }

    EngineSlot* Root() { return TheSceneEngine.GetGeometryRoot(); }
    static SimulationExecutive& Executive() { return GetSimulationExecutive(); }
    size_t ItemCount() const { return Executive().system.ItemCount(); }
    SimObj* AddItem(const std::string& name)
    {
        auto* item = static_cast<SimObj*>(Executive().system.Add(kTypeCustom, true));
        item->SetName(name);
        item->programBlocks->BindSystem(&Executive().system);
        return item;
    }
    std::string SceneBytes()
    {
        // The material container outlives a single save or load, so it is switched to writing here
        // and to reading in Load.
        TheMaterialContainer.BeginWrite();
        return Written([](Archive& archive) { SaveSceneSection(archive); });
    }
    // False means either no scene or a damaged one; SceneUnreadable tells them apart.
    bool Load(const std::string& bytes, float version)
    {
        TheMaterialContainer.BeginRead(false);
        MemoryStream stream(bytes);
        Archive archive(&stream, false);
        return TheEngineEditor.LoadScene(archive, version);
    }
    std::string Log() const
    {
        std::string all;
        for (const MessageLocation& m : GetMessageLog().Messages())
            all += m.text + "|";
        return all;
    }

    // Not owned: the installed shell belongs to the program, and this pointer ends with it in the
    // destructor.
    RecordingShell* shell = nullptr;
};

} // namespace tarvik::testing
