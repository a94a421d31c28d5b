#pragma once
// Scenarios (tests and quizzes): named timelines of test actions that check a
// condition on a variable and then set a value, show a text, load saved data
// or end the test with a verdict; the scenario table with the current
// scenario; and the quiz-list export of a configuration file's headers.
//
// Test action record: short unable; long condition; long action; long itemA id;
// long itemB id; string variableA; string variableB; float threshold; float
// value; string name; string comment; string text.
// Scenario record: string name; string description; full form adds long n and
// per action float due time and the action record. Table: short form (1
// headers only); long count; the scenarios.
#include "simulation/objects/program_block.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class NumObj;
class RuntimeLinks;
class SimObjBase;
class SimulationExecutive;
class SimulationObjectSystem;

class TestAction {
public:
    int16_t Execute(SimulationExecutive& executive);
    bool ConditionHolds() const;
    void Save(Archive& ar) const;
    void Load(Archive& ar, float version, SimulationObjectSystem* system);

    bool unable = false;
    int32_t condition = 0;
    int32_t action = 10;
    bool done = false;
    SimObjBase* itemA = nullptr; // not owned
    SimObjBase* itemB = nullptr;
    NumObj* variableA = nullptr;
    NumObj* variableB = nullptr;
    float threshold = 0.0f;
    float value = 0.0f;
    std::string name = "undefined";
    std::string comment = "undefined";
    std::string text = "undefined";
};

class Scenario {
public:
    void AddAction(float due, const TestAction& action) { actions.emplace(due, action); }

    std::string name;
    std::string description;
    std::multimap<float, TestAction> actions; // equal due times keep their order
};

class ScenarioTable : public ScenarioDirectory {
public:
    ScenarioTable() = default;
    ScenarioTable(const ScenarioTable&) = delete;
    ScenarioTable& operator=(const ScenarioTable&) = delete;

    void SetCurrentScenario(Scenario* scenario);
    Scenario* Current() const { return current; }
    Scenario* FindScenario(const std::string& scenarioName) const;
    Scenario* AddScenario(const std::string& scenarioName, const std::string& scenarioDescription);
    std::vector<std::string> GetScenarioNames() const;
    void ClearScenarios();
    void SaveScenarios(Archive& ar, bool headersOnly) const;
    void LoadScenarios(Archive& ar, float version, SimulationObjectSystem* system);
    void ForgetItem(const SimObjBase* item);
    void ForgetVariable(const NumObj* variable);

    // What the program blocks see.
    ScenarioKey CurrentScenario() const override { return current; }
    ScenarioKey FindScenarioByName(const std::string& scenarioName) const override {
        return FindScenario(scenarioName);
    }
    std::string ScenarioName(ScenarioKey scenario) const override;

    const std::vector<std::unique_ptr<Scenario>>& Scenarios() const { return scenarios; }

private:
    std::vector<std::unique_ptr<Scenario>> scenarios;
    Scenario* current = nullptr;
};

// Writes the scenario headers of a configuration file as the command line's
// quiz list (plain or XML); failures to read the configuration are written as
// -1, -2 or -3. False when the list itself could not be written: the file then
// keeps what it held before.
bool ExportQuizList(const std::string& configurationFile, const std::string& outputFile, bool xml,
                    RuntimeLinks* links = nullptr);

} // namespace tarvik
