#pragma once
// The sample plant's 3D world: a yard on a ground, and a pump house of two
// storeys whose walls have a door from the yard into the ground floor, where
// a stairway climbs to the upper floor and the feed line runs along the walls;
// a paved apron lies before the door.
// Each shape anchors a process area of the simulation (the stairway and the
// line units of the ground floor), so that the
// configuration carries the shapes in the items' shape records; the scene
// section carries the walking areas of the yard and the storeys and the named
// location at the door.
#include <string>

namespace tarvik {

class PortalShape;
class SimulationExecutive;
class SimulationObjectSystem;

// The names the scene is found by.
struct SamplePlantSceneNames {
    static constexpr const char* Site = "Site";
    static constexpr const char* House = "Pump house";
    static constexpr const char* GroundFloor = "Ground floor";
    static constexpr const char* UpperFloor = "Upper floor";
    static constexpr const char* Stairway = "ST1 Stairway";
    static constexpr const char* FeedLine = "FL1 Feed line";
    static constexpr const char* Apron = "Apron";
    static constexpr const char* Yard = "Yard";
    static constexpr const char* Entrance = "Entrance";
};

// The operator display's way into the walk: a push button on the feed
// pump's drawing whose click opens the walk view at the door location.
struct SamplePlantDisplayNames {
    static constexpr const char* Pump = "P101 Feed pump";
    static constexpr const char* Door = "HouseDoor";        // the pump's static location
    static constexpr const char* WalkAnswer = "WalkAnswer"; // the launch's answer
    static constexpr const char* WalkButton = "Walk through the pump house";
};

// Measures of the pump house, in the world's units (centimetres).
struct SamplePlantSceneMeasures {
    static constexpr float HouseSize = 1000.0f;  // square, centred on the origin
    static constexpr float DoorWidth = 120.0f;   // centred on x = 0 in the wall at -z
    static constexpr float DoorHeight = 220.0f;  // from the ground floor up
    static constexpr float GroundSize = 6000.0f;
};

// Colours of the scene's materials (0xRRGGBB); the materials are unlit, so
// a face shows its colour as it is.
struct SamplePlantSceneColours {
    static constexpr unsigned InnerWalls = 0xE8DCC0; // plaster, the walls at -z and +z
    static constexpr unsigned SideWalls = 0xC8BCA2;  // plaster in the shade, at -x and +x
    static constexpr unsigned OuterWalls = 0xA0523C; // brick
    static constexpr unsigned Floor = 0x7C8088;      // concrete
    static constexpr unsigned Ceiling = 0xF4F4F0;
    static constexpr unsigned Stairs = 0xE8B818;     // safety yellow
    static constexpr unsigned Ground = 0x4E8A3A;     // grass
    static constexpr unsigned Pipe = 0x3C6EA8;
    static constexpr unsigned Apron = 0xB4B0A8;      // paving before the door
};

// Adds the 3D world to the executive's object system. Built before the plant's
// units, the site's ground is the first shape that a load hangs at the world
// root (the units' empties follow it), which the walk views take as the
// ground drawn with every frame. The engine must run (any back end) and the
// item shape services must be installed; false when they are not.
bool BuildSamplePlantScene(SimulationExecutive& executive);

// The operator display's walk button on the feed pump, once both the plant
// and its 3D world are built; false when the system lacks either.
bool AddSamplePlantWalkButton(SimulationExecutive& executive);

// After a load: refreshes every shape of the plant (stairways before the
// storeys, whose floors and ceilings their openings cut), lets every face group show
// the material its face names, and builds the walk graph of the shapes.
void PrepareSamplePlantScene(SimulationObjectSystem& system);

// The item's shape when the system holds an item of that name.
PortalShape* SamplePlantShape(SimulationObjectSystem& system, const std::string& itemName);

} // namespace tarvik
