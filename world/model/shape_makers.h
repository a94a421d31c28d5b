#pragma once
// The shape classes' makers for the record factory (shape_file.h): the
// program registers them once at start-up, before any configuration is read.
namespace tarvik {

// Registers the maker of every shape class of the portal world that has a
// type code here: the ground (1) and the pipe (13).
void RegisterWorldShapeMakers();
// Removes them again (tests that register their own).
void UnregisterWorldShapeMakers();

} // namespace tarvik
