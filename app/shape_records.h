#pragma once
// The shape records of the simulation objects: configurations read and write
// their items' 3D shapes through the 3D world editor's shape services, which
// register every shape class. Services installed before are kept. The item
// links of the scene find these shapes again through the world's keys.
namespace tarvik {

void InstallShapeRecords();

} // namespace tarvik
