#pragma once
// The shape records of the simulation objects: configurations read and write
// their items' 3D shapes through the 3D world editor's shape services, which
// register every shape class. Services installed before are kept.
namespace tarvik {

void InstallShapeRecords();

} // namespace tarvik
