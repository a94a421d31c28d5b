// One run step: PreSimulate, user entries, the choice of the pass count, the
// passes with their phases, PostSimulate and the end-of-step work. The
// profiled form is the same body with a timer around each phase.
#include "simulation/runtime/executive.h"

#include "core/base/clock.h"
#include "core/base/float_to_int.h"
#include "core/base/user_notice.h"
#include "language/procedures/procedure.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"

#include <algorithm>

namespace tarvik {

namespace {

// Adds the milliseconds since construction to one phase of the profile table.
template <bool Profiled>
struct PhaseTimer {
    PhaseTimer(std::array<PhaseProfile, 10>&, int) {}
};

template <>
struct PhaseTimer<true> {
    PhaseTimer(std::array<PhaseProfile, 10>& table, int phase)
        : entry(table[static_cast<size_t>(phase)]), start(GetClock().TickMilliseconds()) {}
    ~PhaseTimer() {
        entry.milliseconds += static_cast<int32_t>(GetClock().TickMilliseconds() - start);
        entry.count += 1;
    }
    PhaseProfile& entry;
    uint32_t start;
};

const char kBuildProblem[] =
    "*** Stopped by internal error, a build problem exists.  This happens when items are incorrectly "
    "modified by code (such as creating an item with _CreateItem and using a template with an error in it).";

constexpr uint32_t kPhaseTimeLimit = 30000; // milliseconds of wall time

} // namespace

void SimulationExecutive::PreSimulate() {
    for (const auto& server : ioSystems) {
        server->PrepareCycle(0, nullptr);
        server->ReadValues();
        server->AfterRead();
    }
    PreSimulateSounds();
}

void SimulationExecutive::PostSimulate() {
    for (const auto& server : ioSystems) {
        server->BeforeWrite();
        server->WriteValues();
    }
    PostSimulateSounds();
}

int16_t SimulationExecutive::RunDueTestActions() {
    if (!pendingScenarioName.empty()) {
        SetScenarioByName(pendingScenarioName);
        pendingScenarioName.clear();
        return 1;
    }
    Scenario* scenario = tables.scenarios.Current();
    if (!scenario)
        return 1;
    int16_t result = 1;
    for (auto& [due, action] : scenario->actions) {
        if (static_cast<double>(due) > static_cast<double>(intervalCounter))
            break;
        if (action.done)
            continue;
        result = std::min<int16_t>(result, action.Execute(*this));
    }
    return result;
}

template <bool Profiled>
void SimulationExecutive::RunProcedure(SimObj* item, ProcedureForSimObj* procedure) {
    if (!procedure || !procedure->program)
        return;
    currentItem = item;
    if constexpr (Profiled) {
        uint32_t start = GetClock().TickMilliseconds();
        procedure->Run();
        item->RecordRun(procedure, (GetClock().TickMilliseconds() - start) / 1000.0);
    } else {
        procedure->Run();
    }
}

template <bool Profiled>
void SimulationExecutive::RunPass(int32_t& n, bool& burst, bool lastPass) {
    // The objects of a large configuration lie far apart in memory, and each
    // run would wait for its own: while one runs, the procedure 24 ahead
    // (the one line that holds its program), its program 16 ahead and the
    // storage the program binds 8 ahead are fetched. On 4 KiB pages each of
    // these also waits for a walk of the page tables, which a fetch two runs
    // ahead does not cover; eight runs are. Only what is read before this
    // entry runs is touched, as the plain loop would touch it.
    auto runList = [this](const std::vector<PhaseEntry>& list) {
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 24 < count)
                __builtin_prefetch(list[i + 24].procedure);
            if (i + 16 < count && list[i + 16].procedure)
                list[i + 16].procedure->PrefetchProgram();
            if (i + 8 < count && list[i + 8].procedure)
                list[i + 8].procedure->PrefetchBindings();
            RunProcedure<Profiled>(list[i].item, list[i].procedure);
        }
    };
    balancePassIndex = 0;
    if (settings.continuousExecutive) {
        {
            PhaseTimer<Profiled> timer(profile, kProfileInitialPull);
            currentPhase = 0;
            for (SimIO* io : simioList)
                io->InitialPull();
        }
        {
            PhaseTimer<Profiled> timer(profile, kProfileBalance);
            currentPhase = 1;
            currentKind = ProcedureKind::Balance;
            for (balancePassIndex = 0; balancePassIndex < settings.maxBalancePasses; ++balancePassIndex)
                runList(balanceList);
        }
        {
            PhaseTimer<Profiled> timer(profile, kProfileSimulate);
            currentPhase = 2;
            currentKind = ProcedureKind::Simulate;
            runList(simulateList);
        }
        {
            PhaseTimer<Profiled> timer(profile, kProfileEndOfPass);
            currentPhase = 3;
            currentKind = ProcedureKind::EndOfPass;
            runList(endOfPassList);
        }
        {
            PhaseTimer<Profiled> timer(profile, kProfileRunCommit);
            currentPhase = 4;
            currentKind = -2;
            currentItem = nullptr;
            for (SimIO* io : simioList) {
                io->Run(1.0f);
                io->Commit(true);
            }
            for (SimIO* io : simioList)
                io->Commit(false);
        }
    }
    currentPhase = 5;
    if (settings.discreteExecutive) {
        PhaseTimer<Profiled> timer(profile, kProfileDiscrete);
        currentKind = ProcedureKind::Simulate;
        const double limit = static_cast<double>(intervalCounter) + static_cast<double>(intervalFraction);
        // Only what was due when the phase began runs now: an item that
        // schedules itself again runs in a later phase, so the phase ends.
        const uint64_t admitted = scheduleSequence_;
        const uint32_t started = GetClock().TickMilliseconds();
        for (auto it = discreteSchedule.begin(); it != discreteSchedule.end() && it->first < limit;) {
            if (it->second.sequence >= admitted) {
                ++it;
                continue;
            }
            SimObj* item = it->second.item;
            // However many entries are due, the program never freezes for good.
            if (GetClock().TickMilliseconds() - started > kPhaseTimeLimit) {
                currentItem = item;
                throw ExceptionCode(6, ProcedureKind::Simulate,
                                    "The discrete phase ran longer than 30 seconds; it stopped before '" +
                                        system.GetItemFullName(item) + "'.");
            }
            it = discreteSchedule.erase(it);
            if (item->programBlocks)
                RunProcedure<Profiled>(item, item->programBlocks->GetForRun(ProcedureKind::Simulate));
        }
    }
    currentPhase = 6;
    currentKind = -2;
    currentItem = nullptr;
    if (burst || lastPass) {
        ++intervalCounter;
        if (lastPass && burstRequest > 0) {
            burst = true;
            intervalFraction = 1.0f;
            n = burstRequest;
            burstRequest = 0;
        }
    }
    tables.trends.UpdateTrends(static_cast<int32_t>(intervalCounter));
    if (rebuildRequested) {
        rebuildRequested = false;
        structureChanged = true;
        if (!Build(true))
            throw ExceptionCode(8, -1, kBuildProblem);
    }
    if (!pendingDynamicLoadName.empty()) {
        std::string name = pendingDynamicLoadName;
        if (LoadDynamicData(&name, 0) < 1)
            GetUserNotice().Show("Unable to load dynamic data '" + name + "'.", "Message");
        pendingDynamicLoadName.clear();
    }
}

template <bool Profiled>
void SimulationExecutive::RunStepBody() {
    {
        PhaseTimer<Profiled> timer(profile, kProfilePreSimulate);
        PreSimulate();
    }
    {
        PhaseTimer<Profiled> timer(profile, kProfileUserEntries);
        ProcessUserEntries();
    }
    Seed(static_cast<int32_t>(GetClock().Now()));
    averagePassTime = passCount > 0 ? static_cast<float>(passTime) / static_cast<float>(passCount) : 0.0f;

    int32_t n = 1;
    bool burst = false;
    Clock& clock = GetClock();
    const int32_t budget = settings.maxTimePerPass;
    auto budgetPasses = [&] {
        float average = averagePassTime > 0.0f ? averagePassTime : 1.0f;
        return std::max(1, TruncateToInt32(static_cast<float>(budget) / average));
    };
    if (settings.runLimitKind == 4) {
        burst = true;
        n = settings.intervalBurst >= 1 ? settings.intervalBurst : 1;
        lastStepTick = clock.TickMilliseconds();
    } else if (burstRequest > 0) {
        burst = true;
        n = burstRequest;
        burstRequest = 0;
        lastStepTick = clock.TickMilliseconds();
    } else {
        uint32_t now = clock.TickMilliseconds();
        if (firstStep || passCount == 0) {
            // The first step, and the first after a burst (which counts no
            // passes, so there is no average to pace by), start afresh.
            n = 1;
            firstStep = false;
            freshPacing = true;
        } else if (now == lastStepTick) {
            n = 1;
            freshPacing = false;
        } else {
            float ratio = static_cast<float>(now - lastStepTick) / static_cast<float>(intervalLength);
            if (ratio >= 1.05f)
                n = 1;
            else if (passTime >= budget)
                n = budgetPasses();
            else if (budget > passTime + averagePassTime)
                n = freshPacing ? budgetPasses() : (2 * passTime < budget ? 2 * passCount : passCount + 1);
            else
                n = passCount;
            n = std::max(n, 1);
            freshPacing = false;
        }
        lastStepTick = now;
    }

    passCount = 0;
    passTime = 0;
    const float step = 1.0f / static_cast<float>(n);
    if (burst)
        intervalFraction = 1.0f;
    currentKind = -2;
    {
        PhaseTimer<Profiled> loopTimer(profile, kProfileLoop);
        const uint32_t stepStarted = GetClock().TickMilliseconds();
        while (n > 0) {
            // A burst asked for on every last pass would extend the step for
            // ever; like a runaway loop, the step stops after 30 seconds.
            if (GetClock().TickMilliseconds() - stepStarted > kPhaseTimeLimit) {
                runState = 0;
                throw ExceptionCode(8, -1,
                                    "*** Stopped: the run step ran longer than 30 seconds (interval bursts kept "
                                    "extending it).");
            }
            --n;
            currentItem = nullptr;
            currentPhase = 0;
            if (!burst) {
                ++passCount;
                intervalFraction = static_cast<float>(passCount) * step;
                if (n == 0 || intervalFraction > 1.0f)
                    intervalFraction = 1.0f;
            }
            const bool lastPass = n == 0;
            int16_t tests = RunDueTestActions();
            if (tests < 1) {
                settings.previousRunLimitKind = settings.runLimitKind;
                settings.runLimitKind = tests == 0 ? 9 : 8;
                return;
            }
            try {
                RunPass<Profiled>(n, burst, lastPass);
            } catch (const ExceptionCode& e) {
                firstStep = true;
                ReportExecutionError(e, currentItem, currentKind);
            } catch (...) {
                firstStep = true;
                std::string where;
                std::string itemName = system.GetItemFullName(currentItem);
                switch (currentPhase) {
                case 0: where = "simioqueue InitialPull()"; break;
                case 1:
                    where = itemName + ", prgm. balance, pass=" + ", " + std::to_string(balancePassIndex);
                    break;
                case 2: where = itemName + ", prgm. simulate"; break;
                case 3: where = itemName + ", prgm. end of pass"; break;
                case 4: where = "simioqueue Run() and Commit()"; break;
                case 5: where = "discrete executive, item " + itemName; break;
                default: where = "trend update"; break;
                }
                // A step that failed must not be retried for ever.
                runState = 0;
                throw ExceptionCode(8, -1,
                                    "*** Stopped by internal error in: " + where +
                                        ".  Try making any edit change to the appropriate item and "
                                        "rebuilding the simulation.");
            }
        }
    }
    passTime = static_cast<int32_t>(clock.TickMilliseconds() - lastStepTick);
    // A dynamic save asked for during the interval is made at its end.
    if (!pendingDynamicSaveName.empty()) {
        const std::string name = std::move(pendingDynamicSaveName);
        pendingDynamicSaveName.clear();
        SaveDynamicData(name);
    }
    {
        PhaseTimer<Profiled> timer(profile, kProfilePostSimulate);
        PostSimulate();
    }
}

void SimulationExecutive::RunStep() {
    if (profiling) {
        RunStepProfiled();
        return;
    }
    RunStepBody<false>();
    EndOfStepTracking();
}

int32_t SimulationExecutive::RunStepProfiled() {
    RunStepBody<true>();
    ++profileStepsDone;
    if (profileStepsDone >= profileStepsRequested)
        profiling = false;
    return profileStepsDone;
}

} // namespace tarvik
