#pragma once
// The dynamic-data block of a configuration: the values that a run changes
// (the dynamic variables of every item and the global dynamic list) and the
// trend histories. It ends every configuration file and is the body of a
// dynamic save file.
//
// Block: float version; long 2; object records; global dynamic list; long n;
// n x (long id, long typeId, the item's dynamic record); trends.
namespace tarvik {

class Archive;
class SimulationExecutive;

int SaveDynamicBlock(SimulationExecutive& executive, Archive& ar);
// 1 when read, 0 when refused or stopped; context goes to every item's reader.
int LoadDynamicBlock(SimulationExecutive& executive, Archive& ar, int context);

} // namespace tarvik
