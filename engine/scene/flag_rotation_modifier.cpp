/*
 * Turns the flag by rebuilding its mesh matrix from a saved base pose and one current angle, so
 * rounding does not build up in the matrix. RotateSceneFlag finds the item, fills its modifier
 * slot if that is empty and hands over angle and speed. SetTargetAngle then picks the direction
 * and sets active; Advance moves the angle, writes the matrix, and clears active on the call that
 * finds the angle already at the target.
 */
#include "engine/scene/flag_rotation_modifier.h"

#include "core/base/float_to_int.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"

#include <algorithm>

namespace tarvik {

NodeModifierFlagRotation::NodeModifierFlagRotation(AnimatedTriMeshItem* item, NodeModifier** ownerSlot)
    : NodeModifier(ownerSlot), item(item)
{
    if (!item)
        return;
    item->SetFrame(0);
    // Taken after SetFrame(0), so the base is the pose of frame 0 and not of whichever frame was
    // showing.
    base = item->mesh.matrix;
    item->animationLocked = true;
}

NodeModifierFlagRotation::~NodeModifierFlagRotation()
{
    if (item)
        item->mesh.matrix = base;
}

void NodeModifierFlagRotation::SetTargetAngle(int degrees, int newSpeed)
{
    speed = newSpeed;
    if (degrees == TruncateToInt32(current)) {
        active = false;
        return;
    }
    target = ((degrees % 360) + 360) % 360;
    active = true;
    const float difference = static_cast<float>(target) - current;
    // From 350 to target 10 the difference is -340; 340 is at least 180, so the angle increases
    // through 360.
    if (difference > 0.0f)
        increasing = TruncateToInt32(difference) <= 180;
    else
        increasing = TruncateToInt32(current - static_cast<float>(target)) >= 180;
}

void NodeModifierFlagRotation::Advance()
{
    if (!item || TruncateToInt32(current) == target) {
        active = false;
        return;
    }
    NodeModifier::Advance();
    const float turned = current + (increasing ? 1.0f : -1.0f) * static_cast<float>(speed) *
                                       static_cast<float>(step) * 0.001f;
    const int32_t o = TruncateToInt32(current);
    const int32_t n = TruncateToInt32(turned);
    // A step may jump over the target: going from 88 to 92.5 with target 90, the angle lands on
    // 90.
    if (std::min(o, n) <= target && target <= std::max(o, n)) {
        current = static_cast<float>(target);
    } else {
        int32_t whole = n % 360;
        const float fraction = turned - static_cast<float>(n);
        if (whole != 0) {
            if (whole < 0)
                whole += 360;
            current = fraction + static_cast<float>(whole);
        } else {
            current = fraction < 0.0f ? fraction + 360.0f : fraction;
            // A tiny negative fraction plus 360 can round to 360.0f, which would leave the range
            // below 360.
            if (current >= 360.0f)
                current = 359.9f;
        }
    }
    // The flag turns about an upright axis 115 units along x from its origin.
    const Vec3 pivot = base.Translation() + Vec3{115.0f, 0.0f, 0.0f};
    Matrix4 toPivot, rotation, back;
    toPivot.SetTranslation(-pivot.x, -pivot.y, -pivot.z);
    rotation.SetRotationY(DegreesToRadians(current));
    back.SetTranslation(pivot);
    item->mesh.matrix = base * toPivot * rotation * back;
}

bool RotateSceneFlag(int degrees, int degreesPerSecond)
{
    for (const VariableReference& reference : TheSceneEngine.GetVariables()) {
        auto* link = dynamic_cast<LinkVariable*>(reference.Get());
        if (!link || link->name != "flag" || link->link.IsEmpty())
            continue;
        auto* item = dynamic_cast<AnimatedTriMeshItem*>(link->link->GetItem());
        if (!item)
            continue;
        if (!item->ownedModifier)
            item->ownedModifier = new NodeModifierFlagRotation(item, &item->ownedModifier);
        // A slot that holds another kind of modifier is left alone and the search goes on.
        if (auto* rotation = dynamic_cast<NodeModifierFlagRotation*>(item->ownedModifier)) {
            rotation->SetTargetAngle(degrees, degreesPerSecond);
            return true;
        }
    }
    return false;
}

} // namespace tarvik
