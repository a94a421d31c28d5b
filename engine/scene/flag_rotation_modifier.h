#pragma once
// Turns a flag item about the upright axis towards a target angle, the
// shorter way round, at a speed in degrees per second. While it lives the
// item's key track no longer moves it; deleting it puts the item back where
// it stood.
#include "core/math/matrix.h"
#include "engine/gfx/node_modifier.h"

namespace tarvik {

class AnimatedTriMeshItem;

class NodeModifierFlagRotation : public NodeModifier {
public:
    // Sets the item to frame 0, keeps its transform as the base and freezes its keys.
    NodeModifierFlagRotation(AnimatedTriMeshItem* item, NodeModifier** ownerSlot);
    // Writes the base transform back; the keys stay frozen.
    ~NodeModifierFlagRotation() override;
    void Advance() override;

    // A target equal to the current whole angle (as given, before it is
    // taken modulo 360) stops the modifier.
    void SetTargetAngle(int degrees, int newSpeed);

    float GetAngle() const { return current; }
    int32_t GetTarget() const { return target; }
    bool IsIncreasing() const { return increasing; }
    void SetAngle(float degrees) { current = degrees; }

private:
    AnimatedTriMeshItem* item;
    float current = 0.0f;   // degrees
    int32_t speed = 5;      // degrees per second
    int32_t target = 0;     // degrees in [0, 360)
    bool increasing = true;
    Matrix4 base;
};

// Turns the scene's flag: the animated item that the scene-wide link variable
// named "flag" points to, its rotation made when it has none. False when the
// scene has no such flag.
bool RotateSceneFlag(int degrees, int degreesPerSecond);

} // namespace tarvik
