#pragma once
// The sample plant's 3D world: a yard on a ground, and a pump house of two
// storeys whose walls have a door from the yard into the ground floor, where
// a stairway climbs to the grating of the upper floor. The ground floor holds
// the plant's equipment where the operator display shows it, left to right:
// the feed pump, the feed tank with its level on a text plane and its
// high-level lamp, the outflow valve and the steam heater; the feed line runs
// from the pump to the tank. A paved apron lies before the door, with a sign
// naming the plant over it. Every material is lit and textured with the
// pictures of plant_textures.h; each storey has a lamp of its own.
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
    static constexpr const char* Sign = "Plant sign";
};

// The equipment's items in the ground floor, each with its poly object, and
// the unit of the plant (SamplePlantDisplayNames and plant_builder.h) that
// the scene's item link of the same name links it to.
struct SamplePlantEquipmentNames {
    static constexpr const char* PumpBase = "P101 Pump skid";
    static constexpr const char* Pump = "P101 Pump casing";
    static constexpr const char* Tank = "T101 Tank shell";
    static constexpr const char* Valve = "LV101 Valve body";
    static constexpr const char* Heater = "E101 Heater shell";
    static constexpr const char* Lamp = "XL101 High level lamp";
    // The ground floor's scene variable that the tank's level procedure
    // sets and the lamp's procedure follows.
    static constexpr const char* HighLevel = "HighLevel";
    // The global through which a click on the pump in 3D asks the pump to
    // change over (the pump's own simulate procedure does it).
    static constexpr const char* PumpToggle = "PumpToggle";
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

// The typical colour (0xRRGGBB) that the large faces show in a frame, their
// pictures (plant_textures.h) filtered at a distance: most of a face's
// pixels lie within 24 of it in each channel.
struct SamplePlantSceneColours {
    static constexpr unsigned InnerWalls = 0xE7DBC6; // rendered walls and ceilings
    static constexpr unsigned OuterWalls = 0x5A3429; // brick
    static constexpr unsigned Floor = 0x7D8086;      // concrete
    static constexpr unsigned Stairs = 0xE3B418;     // safety yellow
    static constexpr unsigned Ground = 0x345120;     // grass, as lit in the views
    static constexpr unsigned Apron = 0xB7B1A5;      // paving
};

// Where the equipment stands on the ground floor (x, z of its foot's centre).
struct SamplePlantEquipmentPlaces {
    static constexpr float PumpX = -320.0f, PumpZ = 0.0f;
    static constexpr float TankX = -150.0f, TankZ = 80.0f, TankRadius = 70.0f, TankHeight = 260.0f;
    static constexpr float ValveX = 40.0f, ValveZ = 60.0f;
    static constexpr float HeaterX = 300.0f, HeaterZ = -150.0f;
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

// The equipment of the ground floor, its item links to the plant's units,
// the tank's level plane, the lamp and the sign at the door, once both the
// plant and its 3D world are built; false when the system lacks either.
bool AddSamplePlantEquipment(SimulationExecutive& executive);

// After a load: refreshes every shape of the plant (stairways before the
// storeys, whose floors and ceilings their openings cut), lets every face group show
// the material its face names, and builds the walk graph of the shapes.
void PrepareSamplePlantScene(SimulationObjectSystem& system);

// The item's shape when the system holds an item of that name.
PortalShape* SamplePlantShape(SimulationObjectSystem& system, const std::string& itemName);

} // namespace tarvik
