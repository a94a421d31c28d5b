/*
 * Keeps the object system, the IO servers and the run-time tables in step while a simulation is
 * built, initialised, scheduled and torn down. A successful Build sorts the items into phase
 * lists, and a change of scenario looks up the procedures of those lists again. Initialisation
 * works through the bits of pendingInitialisation, so that what is still owed survives between
 * calls. The lists, the schedule and the tables hold plain pointers, so an item or variable must
 * be forgotten here before it is destroyed.
 */
#include "simulation/runtime/executive.h"

#include "core/base/clock.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"
#include "language/values/numobj.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/sound_set.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The family of a server (4 User Defined, 5 Honeywell, others Fisher) is its
// live type; its own type tells a live connection from a dummy one.
int32_t ServerFamily(DCSIServer* server) { return server->GetLiveServerType(); }
int32_t ServerKind(DCSIServer* server) { return server->GetServerType(); }

} // namespace

// The counter refers to the system's own count, which works because system is declared, and so
// constructed, before it.
SimulationExecutive::SimulationExecutive() : intervalCounter(system.intervalCount) {
    links = &defaultLinks_;
    tables.executive = this;
    system.services = &tables;
    system.objectDefinitionContext = &objectTable;
    profile = {{{"PreSimulate"}, {"ProcessUserEntries"}, {"SimIOs InitialPull"}, {"Balance"}, {"Simulate"},
                {"End of Pass"}, {"SimIO Run Commit"}, {"Discrete"}, {"Simulation Loop"}, {"PostSimulate"}}};
    Seed(static_cast<int32_t>(GetClock().Now()));
}

// The services are detached because tables is declared after system and so destroyed before it:
// the system's own destructor must not reach them. The global pointers are reset only where they
// still point here, so another installed executive keeps its place.
SimulationExecutive::~SimulationExecutive() {
    Clear();
    system.services = nullptr;
    if (GetLiveObjectSystem() == &system)
        SetLiveObjectSystem(nullptr);
    if (GetScenarioDirectory() == &tables.scenarios)
        SetScenarioDirectory(nullptr);
}

void SimulationExecutive::Install() {
    SetLiveObjectSystem(&system);
    SetScenarioDirectory(&tables.scenarios);
}

void SimulationExecutive::Clear() {
    balanceList.clear();
    simulateList.clear();
    endOfPassList.clear();
    simioList.clear();
    ResetSchedule();
    system.StopAllSoundSets();
    system.Clear();
    ioSystems.clear();
    ForgetConnections();
}

void SimulationExecutive::ResetSchedule() {
    discreteSchedule.clear();
}

// --- IO systems ---------------------------------------------------------------

void SimulationExecutive::AddIOSystem(Ptr<DCSIServer> server) {
    if (!server)
        return;
    // Adding the same server twice has no effect. The test is on the object, so two servers with
    // equal names both stay.
    for (const auto& s : ioSystems)
        if (s.get() == server.get())
            return;
    ioSystems.push_back(server);
    if (ioSystems.size() < 2)
        return;
    // Fisher and other servers first, then Honeywell live, User Defined and the
    // other Honeywell servers. Every server of a kind is kept, in its order.
    std::vector<Ptr<DCSIServer>> others, honeywellLive, userDefined, honeywellOther;
    for (const auto& s : ioSystems) {
        int32_t family = ServerFamily(s.get());
        if (family == kUserDefined)
            userDefined.push_back(s);
        else if (family == kHoneywellLive && ServerKind(s.get()) == kHoneywellLive)
            honeywellLive.push_back(s);
        else if (family == kHoneywellLive)
            honeywellOther.push_back(s);
        else
            others.push_back(s);
    }
    // User Defined, dummy Honeywell and Fisher servers added in that order end up as Fisher, User
    // Defined, dummy Honeywell; a live Honeywell server added next takes second place.
    std::vector<Ptr<DCSIServer>> ordered = std::move(others);
    for (auto* group : {&honeywellLive, &userDefined, &honeywellOther})
        ordered.insert(ordered.end(), group->begin(), group->end());
    ioSystems = std::move(ordered);
}

// The first match in the kept order wins, so for the Honeywell family a live connection is found
// before a dummy one. Null when no server fits.
Ptr<DCSIServer> SimulationExecutive::FindIOSystem(int32_t family) const {
    for (const auto& s : ioSystems)
        if (ServerFamily(s.get()) == family)
            return s;
    return nullptr;
}

Ptr<DCSIServer> SimulationExecutive::GetIOServer(int32_t type) const {
    for (const auto& s : ioSystems)
        if (ServerKind(s.get()) == type)
            return s;
    return nullptr;
}

Ptr<DCSIServer> SimulationExecutive::FindIOSystemByName(const std::string& serverName) const {
    for (const auto& s : ioSystems) {
        const char* n = s->GetName();
        if (n && serverName == n)
            return s;
    }
    return nullptr;
}

void SimulationExecutive::RemoveIOSystem(DCSIServer* server) {
    ioSystems.erase(std::remove_if(ioSystems.begin(), ioSystems.end(),
                                   [&](const Ptr<DCSIServer>& s) { return s.get() == server; }),
                    ioSystems.end());
}

// --- Build ------------------------------------------------------------------------

std::vector<SimObjBase*> SimulationExecutive::ItemSnapshot() const {
    std::vector<SimObjBase*> items;
    items.reserve(system.ItemCount());
    for (const auto& [id, item] : system.Items())
        items.push_back(item.get());
    return items;
}

bool SimulationExecutive::Build(bool quiet) {
    // The cast comes before the subtraction so that an empty system gives -1 and not a huge
    // unsigned number; with 5 items the last progress value is 4.
    const double total = static_cast<double>(system.ItemCount()) - 1.0;
    if (!quiet) {
        SetScenario(tables.scenarios.Current());
        links->SetStatusText("Building: step 2.");
        links->NextProgressStep(total);
    }
    // Display-element procedures are compiled again when a global list has changed since the last
    // build or the run state is -2; otherwise they are only asked whether they are current.
    bool forceGlobals = runState == -2 || system.globalStatic.GetChanges() != seenStaticChanges_ ||
                        system.globalDynamic.GetChanges() != seenDynamicChanges_;
    bool result = true;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !quiet) {
            links->NextProgressStep(total);
            links->SetStatusText("Building: step 3.");
        }
        int index = 0;
        for (SimObjBase* item : ItemSnapshot()) {
            // The call stands to the left of && so that the remaining objects are still built
            // after one has failed.
            if (item->IsKindOf(kTypeSimObj))
                result = static_cast<SimObj*>(item)->Build(&system) && result;
            if (!quiet)
                links->SetProgressValue(index);
            ++index;
        }
    }
    MessageLog& log = GetMessageLog();
    for (const auto& element : system.rootDrawing.elements) {
        for (const auto& procedure : element->handlers.Procedures()) {
            bool ok = forceGlobals ? procedure->Compile() : procedure->IsCurrent();
            if (ok)
                continue;
            result = false;
            if (!procedure->messages.empty()) {
                for (const MessageRecord& record : procedure->messages)
                    log.PostMessage(MessageLocationFromRecord(record));
            } else {
                MessageLocation message("Syntax error");
                message.category = procedure->kind;
                message.line = -1;
                log.PostMessage(message);
            }
        }
    }
    seenStaticChanges_ = system.globalStatic.GetChanges();
    seenDynamicChanges_ = system.globalDynamic.GetChanges();
    if (result) {
        links->SetStatusText("Building: step 4.");
        links->NextProgressStep(total);
        // A quiet build that succeeds remakes the lists but leaves the run state and the
        // initialisation still owed as they were. A failed build sets the run state to -1 in both
        // modes.
        if (!quiet) {
            pendingInitialisation = 0;
            system.built = true;
            runState = 0;
        }
        SortIntoLists();
        system.GroupDisplayElements();
    } else {
        system.built = false;
        runState = -1;
    }
    links->SetStatusText("");
    return result;
}

// Each phase is tested by itself, so an object may enter several lists, but a discrete one is kept
// out of the simulate list. Entries start with a null procedure, which the call at the end fills
// in. RefreshPhaseProcedures follows programBlocks without a test, so objects without them must
// stay out.
void SimulationExecutive::SortIntoLists() {
    balanceList.clear();
    simulateList.clear();
    endOfPassList.clear();
    simioList.clear();
    ResetSchedule();
    int index = 0;
    for (const auto& [id, owned] : system.Items()) {
        links->SetProgressValue(index++);
        SimObjBase* item = owned.get();
        if (item->IsKindOf(kTypeSimIO)) {
            simioList.push_back(static_cast<SimIO*>(item));
            continue;
        }
        if (!item->IsKindOf(kTypeSimObj))
            continue;
        SimObj* object = static_cast<SimObj*>(item);
        if (!object->programBlocks)
            continue;
        if (!object->programBlocks->AllBalanceEmpty())
            balanceList.push_back({object, nullptr});
        if (!object->discrete && !object->programBlocks->AllSimulateEmpty())
            simulateList.push_back({object, nullptr});
        if (!object->programBlocks->AllEndOfPassEmpty())
            endOfPassList.push_back({object, nullptr});
    }
    RefreshPhaseProcedures();
}

void SimulationExecutive::RefreshPhaseProcedures() {
    for (PhaseEntry& e : balanceList)
        e.procedure = e.item->programBlocks->GetForRun(ProcedureKind::Balance);
    for (PhaseEntry& e : simulateList)
        e.procedure = e.item->programBlocks->GetForRun(ProcedureKind::Simulate);
    for (PhaseEntry& e : endOfPassList)
        e.procedure = e.item->programBlocks->GetForRun(ProcedureKind::EndOfPass);
}

void SimulationExecutive::ForgetItem(SimObjBase* item) {
    auto drop = [item](std::vector<PhaseEntry>& list) {
        std::erase_if(list, [item](const PhaseEntry& e) { return e.item == item; });
    };
    drop(balanceList);
    drop(simulateList);
    drop(endOfPassList);
    std::erase(simioList, item);
    for (auto it = discreteSchedule.begin(); it != discreteSchedule.end();)
        it = it->second.item == item ? discreteSchedule.erase(it) : std::next(it);
    // An item can be forgotten while it is the current one; clearing the pointer keeps error texts
    // from following it.
    if (currentItem == item)
        currentItem = nullptr;
}

// --- Initialisation -------------------------------------------------------------

uint16_t SimulationExecutive::Initialise() {
    intervalCounter = 0;
    // 5 is bit 1, the full initialisation, plus bit 4, the start of the connections. Both are
    // marked as owed before the work begins, and a failure leaves them so.
    pendingInitialisation = 5;
    system.globalDynamic.ClearInfinite();
    system.globalStatic.ClearInfinite();
    system.SyncPortTypes();
    system.ConnectPlugAtInitialize(true);
    ResetSchedule();
    links->NextProgressStep(static_cast<double>(system.ItemCount()) - 1.0);
    links->SetStatusText("Building");
    int failures = 0;
    int index = 0;
    for (SimObjBase* item : ItemSnapshot()) {
        links->SetProgressValue(index++);
        if (item->IsKindOf(kTypeSimObj) && !static_cast<SimObj*>(item)->Initialize(2))
            ++failures;
    }
    if (failures > 0) {
        runState = -1;
        pendingInitialisation = 5;
    } else {
        system.built = true;
        // Clears bits 1 and 2, so 5 becomes 4. Bit 2 goes as well because the loop above has
        // already made the calls that ReinitialiseObjects would make. A run state of -1 is not
        // lifted here.
        pendingInitialisation &= static_cast<uint16_t>(~3u);
        if (runState != -1)
            runState = 0;
    }
    return pendingInitialisation;
}

bool SimulationExecutive::ReinitialiseObjects() {
    bool ok = true;
    for (SimObjBase* item : ItemSnapshot())
        if (item->IsKindOf(kTypeSimObj))
            ok = static_cast<SimObj*>(item)->Initialize(2) && ok;
    pendingInitialisation &= static_cast<uint16_t>(~2u);
    return ok;
}

bool SimulationExecutive::StartConnections() {
    system.ConnectPlugAtInitialize(false);
    bool ok = true;
    for (SimObjBase* item : ItemSnapshot())
        if (item->IsKindOf(kTypeSimObj))
            ok = static_cast<SimObj*>(item)->Initialize(1) && ok;
    pendingInitialisation &= static_cast<uint16_t>(~4u);
    intervalCounter = 0;
    return ok;
}

// The order matters because each step changes the bits that the next one tests. A request of 1
// runs Initialise, which on success leaves 4; bit 2 is clear, so the second step is skipped, and
// StartConnections brings the value to 0. Bits owed from earlier are worked through even when the
// argument is 0.
bool SimulationExecutive::RequestInitialisation(uint16_t bits) {
    pendingInitialisation |= bits;
    if (bits != 0)
        intervalCounter = 0;
    if (pendingInitialisation & 1)
        Initialise();
    if (pendingInitialisation & 2)
        ReinitialiseObjects();
    if (pendingInitialisation & 4)
        StartConnections();
    return true;
}

// The order is fixed: the scan begins on the objects, a full initialisation passes over them, and
// only then is anything removed. The items are listed afresh for the removal, so that it does not
// rest on pointers taken before the initialisation.
void SimulationExecutive::BuildClean() {
    std::vector<SimObjBase*> items = ItemSnapshot();
    for (SimObjBase* item : items)
        if (item->IsKindOf(kTypeSimObj))
            static_cast<SimObj*>(item)->BeginUsageScan();
    RequestInitialisation(1);
    for (SimObjBase* item : ItemSnapshot())
        if (item->IsKindOf(kTypeSimObj))
            static_cast<SimObj*>(item)->RemoveUnused();
}

// Mode 2 starts the run and mode 3 stops it; other values change nothing. Sound sets paused here
// carry a state of their own, so that the next start resumes just those.
void SimulationExecutive::SetRunMode(int32_t mode) {
    if (mode == 2) {
        for (auto& set : system.soundSets)
            if (set->state == SoundSet::kPausedByRun)
                system.ResumeSoundSet(set->id);
        // Time spent stopped is not tracked time.
        trackingTick = GetClock().TickMilliseconds();
        runState = 1;
    } else if (mode == 3) {
        for (auto& set : system.soundSets)
            if (set->state == SoundSet::kPlaying)
                system.PauseSoundSet(set->id, SoundSet::kPausedByRun);
        // Takes in the run time since the last tick, which would otherwise be lost, as mode 2
        // begins again from a new tick.
        AdvanceTrackingClock();
        runState = 0;
    }
}

// The table gets its scenario first, because the procedures looked up next depend on it. The
// interval count returns to 0 even when the same scenario is set once more. Null is allowed and
// means no scenario.
bool SimulationExecutive::SetScenario(Scenario* scenario) {
    tables.scenarios.SetCurrentScenario(scenario);
    RefreshPhaseProcedures();
    intervalCounter = 0;
    if (!scenario) {
        settings.runLimitKind = 1;
        links->OnNoScenario();
    }
    return scenario != nullptr;
}

bool SimulationExecutive::SetScenarioByName(const std::string& scenarioName) {
    return SetScenario(scenarioName.empty() ? nullptr : tables.scenarios.FindScenario(scenarioName));
}

// --- Scheduling, random source, user entries -----------------------------------

void SimulationExecutive::ScheduleItem(SimObj* item, int32_t intervals) {
    if (!item)
        return;
    // A zero or negative delay is due at the current interval: at count 12, a delay of 3 gives 15
    // and a delay of -1 gives 12.
    double due = static_cast<double>(intervalCounter) + (intervals > 0 ? intervals : 0);
    // A multimap puts an equal key after the ones already there.
    discreteSchedule.emplace(due, ScheduleEntry{item, scheduleSequence_++});
}

// The same value gives the same three seeds, and so the same sequence from Random. Each seed is 15
// bits of the state, from 0 to 32767; a value of 0 makes the first one 2531011 >> 16, which is 38.
void SimulationExecutive::Seed(int32_t value) {
    lcgState_ = static_cast<uint32_t>(value);
    for (int32_t& s : seeds) {
        lcgState_ = lcgState_ * 214013u + 2531011u;
        s = static_cast<int32_t>((lcgState_ >> 16) & 0x7fff);
    }
}

// Wichmann-Hill method: three small generators are advanced, their fractions added and the whole
// part dropped. Seeds of 1, 1, 1 become 171, 172 and 170, whose fractions add up to about 0.0169,
// so Random(10, 20) gives about 10.17.
float SimulationExecutive::Random(float low, float high) {
    seeds[0] = (171 * seeds[0]) % 30269;
    seeds[1] = (172 * seeds[1]) % 30307;
    seeds[2] = (170 * seeds[2]) % 30323;
    double sum = seeds[0] * (1.0 / 30269.0) + seeds[1] * (1.0 / 30307.0) + seeds[2] * (1.0 / 30323.0);
    double r = sum - std::floor(sum);
    return static_cast<float>(low + r * (static_cast<double>(high) - low));
}

void SimulationExecutive::QueueUserEntry(NumObj* value, double number) {
    // The step applies numbers in the base unit of their metric.
    const Unit* unit = value ? value->GetUnit() : nullptr;
    AddUserEntry({value, "", static_cast<float>(unit ? unit->ToBase(number) : number), 1});
}

// Entries are applied in the order they were queued, so the last one for a variable wins.
void SimulationExecutive::ProcessUserEntries() {
    for (const UserEntry& entry : userEntries) {
        if (!entry.target)
            continue;
        if (entry.kind == 0)
            entry.target->SetString(entry.text);
        else if (entry.kind == 1)
            entry.target->SetValueMetric(static_cast<double>(entry.number));
    }
    userEntries.clear();
}

// --- What the object system tells the run-time ---------------------------------

int RuntimeTables::ReleaseTrendsOf(NumObj* variable) {
    return trends.ReleaseTrendsOf(variable);
}

void RuntimeTables::ForgetVariable(NumObj* variable) {
    scenarios.ForgetVariable(variable);
    for (auto* list : {&watchA, &watchB})
        for (WatchEntry& w : *list)
            if (w.variable == variable)
                w.variable = nullptr;
}

// Watch and display rows stay in place with null pointers, so the other rows keep their positions,
// while hot keys that lead to the item are removed whole.
void RuntimeTables::ForgetItem(SimObjBase* item) {
    scenarios.ForgetItem(item);
    for (DisplayEntry& d : displayEntries)
        if (d.item == item)
            d.item = nullptr;
    for (auto* list : {&watchA, &watchB})
        for (WatchEntry& w : *list)
            if (w.item == item) {
                w.item = nullptr;
                w.variable = nullptr;
            }
    std::erase_if(areaHotKeys.keys, [item](const HotKey& k) { return k.target == item; });
    if (executive)
        executive->ForgetItem(item);
}

void RuntimeTables::ClearServices() {
    trends.Clear();
    scenarios.ClearScenarios();
    areaHotKeys.keys.clear();
    watchA.clear();
    watchB.clear();
    displayEntries.clear();
}

// The pointer must lead to a TrendHistory, as the cast cannot check it; null is ignored.
void RuntimeTables::SetTrendShape(void* trend, int32_t capacity, int32_t interval) {
    auto* t = static_cast<TrendHistory*>(trend);
    if (!t)
        return;
    t->SetCapacity(capacity);
    t->SetInterval(interval);
}

SimulationExecutive& GetSimulationExecutive() {
    static SimulationExecutive executive;
    // As a static this runs Install once, after the executive is fully constructed; the comma
    // supplies a value, since Install returns none.
    static const bool installed = (executive.Install(), true);
    (void)installed;
    return executive;
}

} // namespace tarvik
