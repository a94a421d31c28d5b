/*
 * Runs built-ins the way a user's procedure would. A test makes an object with Make, hands Program
 * a list of calls, and RunOnce builds the plant and runs one interval; R and S then read the
 * results by index, and Log gives the messages. The executive, the function library and the
 * message log are shared by the whole process, so SetUp and TearDown clear the executive and the
 * log around each test. A derived fixture has to call both.
 */
#pragma once
// A plant in the program's executive with one "Probe" object whose simulate
// procedure calls the built-ins under test and stores their results in its
// dynamic variables r0, r1, ... (s0, s1, ... for texts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/simulation_builtins.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik::testing {

class BuiltInsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parameters take their units from the measurement system.
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        InstallSimulationBuiltIns();
        GetFunctionLibrary().CreateBuiltIns();
        executive().Clear();
        executive().system.BuildTypeLibrary();
        ConnectProcedureMessages();
        GetMessageLog().ClearLog();
    }
    void TearDown() override
    {
        executive().Clear();
        for (auto& server : executive().ioSystems)
            (void)server;
        executive().ioSystems.clear();
        GetMessageLog().ClearLog();
    }
    static SimulationExecutive& executive() { return GetSimulationExecutive(); }
    static SimulationObjectSystem& system() { return executive().system; }
    static SimObj* Make(const std::string& name)
    {
        // The cast relies on kTypeSimObj producing a SimObj.
        auto* item = static_cast<SimObj*>(system().Add(kTypeSimObj, true));
        item->SetName(name);
        return item;
    }
    // Gives `probe` the statements, with a result variable per statement.
    static void Program(SimObj* probe, const std::vector<std::string>& numbers,
                        const std::vector<std::string>& texts = {})
    {
        // Builds the procedure text line by line: the calls "a()" and "b()" become "r0 = a();" and
        // "r1 = b();".
        std::string text;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::string name = "r" + std::to_string(i);
            // The start value -99 marks a result that was not assigned, so a statement that was
            // broken off can be told from one that returned 0.
            probe->dynamicVariables.AddLocalFloat(name)->SetFloat(-99.0f);
            text += name + " = " + numbers[i] + ";\n";
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string name = "s" + std::to_string(i);
            probe->dynamicVariables.AddString(name);
            text += name + " = " + texts[i] + ";\n";
        }
        probe->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
        probe->MarkChangedAndRecompile();
    }
    static std::vector<std::string> Log()
    {
        std::vector<std::string> texts;
        for (const MessageLocation& message : GetMessageLog().Messages())
            texts.push_back(message.text);
        return texts;
    }
    // Builds and runs one interval.
    static void RunOnce()
    {
        // A failed build ends this function but not the calling test, which goes on with its own
        // checks; the log is printed to show why.
        ASSERT_TRUE(executive().Build(false)) << ::testing::PrintToString(Log());
        executive().RequestInitialisation(1);
        executive().SetRunMode(2);
        executive().settings.runLimitKind = 4;
        executive().settings.intervalBurst = 1;
        executive().RunStep();
    }
    // The index must be one that Program declared, because the variable found is used without a
    // check.
    static float R(SimObj* probe, int i) { return probe->FindVariable("r" + std::to_string(i))->GetFloat(); }
    static std::string S(SimObj* probe, int i) { return probe->FindVariable("s" + std::to_string(i))->GetString(); }
};

} // namespace tarvik::testing
