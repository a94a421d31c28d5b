#pragma once
// The body of a simulation configuration file: the frame in which the object
// system, its items and the run-time's tables are written, with the version
// gates under which older files are read.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class RuntimeLinks;
class SimulationExecutive;

// exportContext 0 for an ordinary save, 1 to 3 for the export forms.
void SerializeConfiguration(SimulationExecutive& executive, Archive& ar, int32_t exportContext);
// The file version read, or -1 when reading was abandoned.
float DeserializeConfiguration(SimulationExecutive& executive, Archive& ar, int32_t context);
// The IO-system codes of a configuration file: [-1] when it cannot be read or
// holds no list, [0] for an empty list.
std::vector<int32_t> ReadIoSystemCodes(const std::string& fileName, RuntimeLinks* links = nullptr);

} // namespace tarvik
