#pragma once
// The 3D side's named preferences: the 35 key names in their fixed order and
// the values kept here, read and written directly by their readers and the
// settings dialog. The walk values (eye height, speeds, the invert flag and
// the ESC mode) belong to the scene's walk camera settings, so their keys
// carry no value here. Every run starts from these defaults.
#include "core/math/vector.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tarvik {

struct EditorPreferences {
    static constexpr std::array<std::string_view, 35> Keys = {
        "VRML_Export_switch_yz", "VRML_Export_skip_invisible", "Allow creating executables with errors present",
        "Units", "CoronaColorR", "CoronaColorG", "CoronaColorB", "CoronaColorA", "CrossHairColorR",
        "CrossHairColorG", "CrossHairColorB", "CrossHairColorA", "TextColorR", "TextColorG", "TextColorB",
        "TextColorA", "WallThickness", "FloorHeight", "FloorDistance", "CoordinateSystem", "CenterMapsToX",
        "CenterMapsToY", "CenterMapsToZ", "EyeHeight", "WalkUnitsPerMs", "SlideUnitsPerMs", "AutoWalkingEnabled",
        "SingleToolWindowMode", "DnDPreservesRelativePositions", "InvertMouseYAxis", "ShowAxes",
        "TransparentTextBg", "ModifiedResetCameraMode", "Old3DRendersEx3D", "EscKeyInWalkWnd"};

    bool vrmlSwitchYZ = false;
    bool vrmlSkipInvisible = false;
    bool allowExecutablesWithErrors = false;
    int32_t units = 2; // 0 internal, 1 SI, 2 US
    Vec4 coronaColour{1.0f, 0.0f, 0.0f, 0.0f};
    Vec4 crossHairColour{1.0f, 0.75f, 0.33f, 1.0f};
    Vec4 textColour{1.0f, 0.5f, 0.0f, 1.0f};
    float wallThickness = 75.0f;
    float floorHeight = 360.0f;
    float floorDistance = 45.0f;
    int32_t coordinateSystem = 2; // 0 world centre, 1 centre, 2 bottom left corner
    Vec3 centerMapsTo;
    bool singleToolWindowMode = false;
    bool dndPreservesRelativePositions = true;
    bool showAxes = true;
    bool transparentTextBackground = true;
    bool modifiedResetCameraMode = false;

    // The store behind them keeps nothing from one run to the next.
    void Load() {}
    void Save() const {}
};

inline EditorPreferences TheEditorPreferences;
// The walker climbs stairs by itself.
inline bool AutoWalkingEnabled = true;
// The perspective field of view in degrees (no key of its own).
inline float PerspectiveFieldOfView = 45.0f;

} // namespace tarvik
