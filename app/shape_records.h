#pragma once
// The shape records of the simulation objects: every shape type of the portal
// world is registered with the record factory, and the objects' 3D shapes are
// written and read through the portal world's shape records. A read shape
// hangs below the shape of its object's process area, or below the scene's
// world root: the scene section, which resets the geometry root and saves
// it, neither destroys the shapes' slots nor stores them. Services installed
// before are kept (the 3D world editor's host).
namespace tarvik {

void InstallShapeRecords();

} // namespace tarvik
