#pragma once
// What the simulation document's two sources share (simulation_document.cpp:
// load, build and save; simulation_run.cpp: the run loop); nothing else
// includes it.
#include <cstdint>
#include <string>

namespace tarvik {

class SimulationExecutive;

namespace document_parts {

// The broadcast codes the document sends.
enum : int32_t {
    kBroadcastClosing = 6,
    kBroadcastLiveValues = 7,
    kBroadcastLibrariesChanged = 9,
    kBroadcastReselect = 11,
    kBroadcastBuildStarted = 12,
    kBroadcastRunState = 13,
    kBroadcastFullRefresh = 16,
    kBroadcastItemsAdded = 19,
    kBroadcastLoadFinished = 20,
};

// The running mark and the hot-key switch of the options' switch word.
constexpr uint32_t kRunningMark = 0x4;
constexpr uint32_t kHotKeysEnabled = 0x10;

// A line in the message log.
void Post(const std::string& text);
// `format` with one integer, as printf writes it.
std::string Format(const char* format, long long value);
// The run settings that the executive's step reads come from the user options.
void CopyRunSettings(SimulationExecutive& executive);
// A step that failed must not be retried for ever, so the run stops. When a
// rebuild inside the step failed, the simulation is left unbuilt, and the next
// Run must ask for a build instead of starting it.
void StopAfterFailedStep(SimulationExecutive& executive);

} // namespace document_parts
} // namespace tarvik
