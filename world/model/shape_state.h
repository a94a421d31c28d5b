#pragma once
// Process-wide state of the portal world: the switches that decide how shapes
// are made and read, and the values the editor's panels write for the shapes
// to read. Everything here runs on the GUI thread.
#include <cstdint>

namespace tarvik {

class PortalShape;

// Set while shapes are made with scene nodes (the default). Readers that make
// shapes for the run-time without a 3D view clear it for the time of the read
// (ShapeNodeSwitch below) and put the old value back.
extern bool g_CreateShapeNodes;

// The number of live shapes.
extern int32_t g_ShapeCount;
// The shape whose Write or Read runs; the face-texture records consult it.
extern PortalShape* g_ShapeBeingSaved;
// Cleared at the start of a shape's Read, set by its body; the old material
// reader turns colours white under it.
extern bool g_ShapeReadFlag;
// Set while a simulation configuration is being opened: only then does a
// shape's Read apply the boxes stored with it.
extern bool g_ShapeBoxesFromFile;

// The two load switches of the 3D settings dialog, both off at start.
struct ShapeLoadSwitches {
    // "Filter emissive material component on load"
    bool filterEmissive = false;
    // "Force copying of exterior lights from the parent's interior on load"
    bool forceParentLights = false;
};
ShapeLoadSwitches& GetShapeLoadSwitches();

// The textures tool's "Treat object sides as one face": 0 off, 1 all walls of a
// process area, 2 the whole poly object.
extern int32_t MultiWallMode;
// The drawing tool's "Create a rectangle".
extern bool CreateRectangle;

// Holds g_CreateShapeNodes at a value for a scope.
class ShapeNodeSwitch {
public:
    explicit ShapeNodeSwitch(bool create) : previous(g_CreateShapeNodes) { g_CreateShapeNodes = create; }
    ~ShapeNodeSwitch() { g_CreateShapeNodes = previous; }
    ShapeNodeSwitch(const ShapeNodeSwitch&) = delete;
    ShapeNodeSwitch& operator=(const ShapeNodeSwitch&) = delete;

private:
    bool previous;
};

} // namespace tarvik
