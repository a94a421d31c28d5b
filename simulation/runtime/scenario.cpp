/*
 * Carries out timed test actions and saves, loads and looks up the scenarios that hold them.
 * Actions point at items and variables they do not own: loading resolves these through the object
 * system, so the items must be in it first, and the Forget methods cut the pointers again.
 * Selecting a scenario rearms its actions, and Execute then acts on each at most once. The quiz
 * list export reads a configuration's headers straight from its archive and touches no table.
 */
#include "simulation/runtime/scenario.h"

#include "core/archive/archive.h"
#include "core/base/atomic_file.h"
#include "core/base/xml_entities.h"
#include "language/values/numobj.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"
#include "simulation/runtime/trend.h"

#include <cstdio>

namespace tarvik {

// Condition 0 holds without a variable; a code outside 2 to 7, or a missing variable, counts as
// not met. The threshold is a float widened to double and equality is exact: a variable returning
// 0.1 does not equal a threshold of 0.1f, which widens to about 0.1000000015.
bool TestAction::ConditionHolds() const {
    if (condition == 0)
        return true;
    if (condition < 2 || condition > 7 || !variableA)
        return false;
    double v = variableA->GetDouble();
    double t = threshold;
    switch (condition) {
    case 2: return v == t;
    case 3: return v != t;
    case 4: return v > t;
    case 5: return v >= t;
    case 6: return v < t;
    default: return v <= t;
    }
}

// A skipped action (done, unable or condition not met) returns the same 1 as one carried out. 0
// comes only from action 6, -1 from actions 7 to 10 and from a failed data load.
int16_t TestAction::Execute(SimulationExecutive& executive) {
    if (done)
        return 1;
    // Marked before the condition is checked, so an action whose condition fails is used up and
    // not tried again.
    done = true;
    MessageLog& log = GetMessageLog();
    if (unable) {
        log.PostText("Unable to execute test action: " + name);
        return 1;
    }
    if (!ConditionHolds())
        return 1;
    std::string& result = executive.system.testResultText;
    switch (action) {
    case 3:
        // Refused data gives 0 and a file that will not open gives -1; both end as -1 here.
        if (executive.LoadDynamicData(&text, executive.settings.startedWithSimulationFile ? 1 : 0) >= 1)
            return 1;
        log.PostText("Unable to load simulation data '" + text + "'.");
        return -1;
    case 4:
        if (variableB)
            variableB->SetDouble(value);
        return 1;
    case 5:
        executive.links->PlayEngineSound("ding.wav");
        log.PostText(" ");
        log.PostText(text);
        return 1;
    case 6: return 0;
    case 7: return -1;
    case 8:
        executive.links->PlayEngineSound("ding.wav");
        result = "Test passed.";
        log.PostText(result);
        return -1;
    case 9:
        executive.links->PlayEngineSound("ding.wav");
        log.PostText(" ");
        result = "Test failed.";
        log.PostText(result);
        return -1;
    case 10:
        executive.links->PlayEngineSound("ding.wav");
        log.PostText(" ");
        log.PostText(text);
        result = "\n" + text;
        return -1;
    default: return 1;
    }
}

void TestAction::Save(Archive& ar) const {
    ar.WriteShort(unable ? 1 : 0);
    ar.WriteLong(condition);
    ar.WriteLong(action);
    // Pointers mean nothing in a file, so items go out as ids, with 0 for none, and variables by
    // name. Load must read the fields in this same order.
    ar.WriteLong(itemA ? itemA->id : 0);
    ar.WriteLong(itemB ? itemB->id : 0);
    ar.WriteString(variableA ? variableA->GetName() : std::string());
    ar.WriteString(variableB ? variableB->GetName() : std::string());
    ar.WriteFloat(threshold);
    ar.WriteFloat(value);
    ar.WriteString(name);
    ar.WriteString(comment);
    ar.WriteString(text);
}

void TestAction::Load(Archive& ar, float version, SimulationObjectSystem* system) {
    unable = static_cast<double>(version) >= 1.707 ? ar.ReadShort() == 1 : false;
    condition = ar.ReadLong();
    action = ar.ReadLong();
    int32_t idA = ar.ReadLong();
    int32_t idB = ar.ReadLong();
    std::string nameA = ar.ReadStringObject();
    std::string nameB = ar.ReadStringObject();
    threshold = ar.ReadFloat();
    value = ar.ReadFloat();
    name = ar.ReadStringObject();
    comment = ar.ReadStringObject();
    text = ar.ReadStringObject();
    itemA = system ? system->FindItem(idA) : nullptr;
    itemB = system ? system->FindItem(idB) : nullptr;
    variableA = FindDynamicVariable(itemA, nameA);
    variableB = FindDynamicVariable(itemB, nameB);
    done = false;
}

// Selecting the current scenario again also clears its done marks, so its actions can run afresh.
// Null deselects.
void ScenarioTable::SetCurrentScenario(Scenario* scenario) {
    current = scenario;
    if (scenario)
        for (auto& [due, action] : scenario->actions)
            action.done = false;
}

Scenario* ScenarioTable::FindScenario(const std::string& scenarioName) const {
    for (const auto& s : scenarios)
        if (s->name == scenarioName)
            return s.get();
    return nullptr;
}

// Duplicate names are not refused, and FindScenario returns the first match. Each scenario is
// allocated separately, so the returned pointer survives growth of the vector and ends with
// ClearScenarios.
Scenario* ScenarioTable::AddScenario(const std::string& scenarioName, const std::string& scenarioDescription) {
    scenarios.push_back(std::make_unique<Scenario>());
    scenarios.back()->name = scenarioName;
    scenarios.back()->description = scenarioDescription;
    return scenarios.back().get();
}

std::vector<std::string> ScenarioTable::GetScenarioNames() const {
    std::vector<std::string> names;
    for (const auto& s : scenarios)
        names.push_back(s->name);
    return names;
}

void ScenarioTable::ClearScenarios() {
    current = nullptr;
    scenarios.clear();
}

// The key is only compared, not dereferenced; one that matches no scenario gives an empty name.
std::string ScenarioTable::ScenarioName(ScenarioKey scenario) const {
    for (const auto& s : scenarios)
        if (s.get() == scenario)
            return s->name;
    return {};
}

void ScenarioTable::SaveScenarios(Archive& ar, bool headersOnly) const {
    ar.WriteShort(headersOnly ? 1 : 0);
    ar.WriteLong(static_cast<int32_t>(scenarios.size()));
    for (const auto& s : scenarios) {
        ar.WriteString(s->name);
        ar.WriteString(s->description);
        if (headersOnly)
            continue;
        ar.WriteLong(static_cast<int32_t>(s->actions.size()));
        for (const auto& [due, action] : s->actions) {
            ar.WriteFloat(due);
            action.Save(ar);
        }
    }
}

// The short form replaces the table, the full form merges into it by name: if A is already listed,
// a full record of A with three actions adds those three and keeps A's old description. Loading
// the same full table twice therefore doubles the actions.
void ScenarioTable::LoadScenarios(Archive& ar, float version, SimulationObjectSystem* system) {
    const double v = version;
    bool headers = false;
    // The float 1.755 widens to just below the double 1.755, so a file of exactly that version is
    // read without a flag, as full form.
    if (v > 1.755) {
        headers = ar.ReadShort() == 1;
        if (headers)
            ClearScenarios();
    }
    int32_t count = ar.ReadLong();
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        std::string scenarioName = ar.ReadStringObject();
        if (scenarioName.empty())
            scenarioName = "????";
        std::string scenarioDescription = v > 2.111 ? ar.ReadStringObject() : std::string();
        if (headers) {
            AddScenario(scenarioName, scenarioDescription);
            continue;
        }
        Scenario* target = FindScenario(scenarioName);
        if (!target)
            target = AddScenario(scenarioName, scenarioDescription);
        int32_t n = ar.ReadLong();
        for (int32_t k = 0; k < n && ar.Good(); ++k) {
            float due = ar.ReadFloat();
            TestAction action;
            action.Load(ar, version, system);
            if (ar.Good())
                target->AddAction(due, action);
        }
    }
}

// The item must not be null, or each action lacking an item would match. The unable mark is saved
// with the action and makes Execute post a message instead of acting.
void ScenarioTable::ForgetItem(const SimObjBase* item) {
    for (const auto& s : scenarios)
        for (auto& [due, a] : s->actions) {
            if (a.itemA == item) {
                a.itemA = nullptr;
                a.variableA = nullptr;
                a.unable = true;
            }
            if (a.itemB == item) {
                a.itemB = nullptr;
                a.variableB = nullptr;
                a.unable = true;
            }
        }
}

// The item goes with its variable, so a later save writes id 0 and an empty name for that side.
void ScenarioTable::ForgetVariable(const NumObj* variable) {
    for (const auto& s : scenarios)
        for (auto& [due, a] : s->actions) {
            if (a.variableA == variable) {
                a.itemA = nullptr;
                a.variableA = nullptr;
                a.unable = true;
            }
            if (a.variableB == variable) {
                a.itemB = nullptr;
                a.variableB = nullptr;
                a.unable = true;
            }
        }
}

namespace {

// The quiz list's text, or the failure code that stands in its place.
std::string QuizListText(const std::string& configurationFile, bool xml, RuntimeLinks* links) {
    Archive ar;
    if (!ar.Open(configurationFile, "r"))
        return "-3Problem file name:" + configurationFile;
    std::string body;
    try {
        const double v = ar.ReadFloat();
        // -1 answers a version that is unreadable or too old, -2 data that fails further on. The
        // code is returned alone, without any list text gathered so far.
        if (!ar.Good() || v <= 1.611)
            return "-1";
        if (v > 1.613 && ar.ReadLong() != 1)
            return "-2";
        // The codes themselves are not used; reading them moves the archive on to what follows.
        int32_t codes = ar.ReadLong();
        for (int32_t i = 0; i < codes && ar.Good(); ++i)
            ar.ReadLong();
        if (v > 2.171 && links)
            links->Read3DWorldSettings(ar, static_cast<float>(v));
        if (v <= 1.755)
            return "-1";
        // The flag is stepped over unchecked: the loop below expects header records, without
        // actions.
        ar.ReadShort();
        int32_t n = ar.ReadLong();
        if (!ar.Good())
            return "-2";
        // With single-line names and descriptions, two quizzes in plain form give 1 + 2 * 2 = 5
        // lines.
        body += xml ? "<QuizList>\n" : std::to_string(n) + "\n";
        for (int32_t i = 0; i < n; ++i) {
            std::string quizName = ar.ReadStringObject();
            std::string quizDescription = v > 2.111 ? ar.ReadStringObject() : std::string();
            if (!ar.Good())
                return "-2";
            if (xml)
                body += "<Quiz name=\"" + EscapeXmlEntities(quizName) + "\" description=\"" +
                        EscapeXmlEntities(quizDescription) + "\"/>\n";
            else
                body += quizName + "\n" + quizDescription + "\n";
        }
        if (xml)
            body += "</QuizList>\n";
    } catch (...) {
        return "-2";
    }
    return body;
}

} // namespace

// A failure code is written like a list, so true can go with an output that holds just -2.
bool ExportQuizList(const std::string& configurationFile, const std::string& outputFile, bool xml,
                    RuntimeLinks* links) {
    return WriteFileAtomically(outputFile, QuizListText(configurationFile, xml, links));
}

} // namespace tarvik
