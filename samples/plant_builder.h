#pragma once
// The sample plant: a feed pump fills a tank whose outflow runs through a
// control valve; a level controller sets the valve from the tank level, and a
// steam heater warms the drained water. The units exchange their streams
// through global variables; the level, the heater outlet and the pump's run
// switch are tags of a user-defined server.
#include <string>

namespace tarvik {

class SimulationExecutive;

struct SamplePlantValues {
    float startLevel = 3.0f;     // m
    float tankArea = 2.0f;       // m2
    float pumpRate = 2.0f;       // m3 per interval
    float valveCapacity = 4.0f;  // m3 per interval, fully open
    float startDrain = 2.0f;     // m3 per interval
    float setpoint = 4.0f;       // m
    float gain = 0.1f;           // opening per m of level error
    float bias = 0.5f;           // opening at zero error
    float steamPressure = 50.0f; // psia
    float inletTemperature = 60.0f; // deg F
    float effectiveness = 0.6f;
};

// Fills the executive's object system with the plant and gives it its
// user-defined server. The executive must be installed and hold no plant
// yet (the 3D world may be built before it). False
// when the DCS library gives no user-defined server.
bool BuildSamplePlant(SimulationExecutive& executive, const SamplePlantValues& values = {});

} // namespace tarvik
