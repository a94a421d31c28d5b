#pragma once
// The run-time's own node modifiers: the walk of a view's camera and the
// frame animation of an item's slot or a light.
#include "core/math/vector.h"
#include "engine/gfx/node_modifier.h"
#include "engine/scene/procedure_hook.h"

#include <cstdint>

namespace tarvik {

class AnimationInterface;
class GFXView;

// Direction bits of the walk; setting one clears its opposite.
enum WalkDirection : int32_t {
    WalkForward = 1,
    WalkBackward = 2,
    WalkLeft = 4,
    WalkRight = 8,
    WalkUp = 16,
    WalkDown = 32,
};

// While a walk key is held the view adds its direction and restarts the
// modifier; each frame the modifier gives the wanted camera position. It ends
// 2500 ms after its last restart.
class NodeModifierWalk : public NodeModifier {
public:
    NodeModifierWalk(GFXView* view, NodeModifier** ownerSlot);
    void Advance() override;

    // 0 clears the set; returns the new set.
    int32_t AddDirection(int32_t bit);
    void RemoveDirection(int32_t bits) { directions &= ~bits; }
    // Inactive, no directions.
    void Stop();
    int32_t GetDirections() const { return directions; }
    const Vec3& GetTargetPosition() const { return targetPosition; }
    // The view keeps the target on the camera while nothing moves it.
    void SetTargetPosition(const Vec3& p) { targetPosition = p; }

    bool run = false;

private:
    GFXView* view;
    int32_t directions = 0;
    Vec3 targetPosition;
};

// Plays the frame animation of an item's slot or a light: in a loop, forward
// or backward to a frame, or over a range with a completion call and, with a
// view, the view's eye height following the range.
class NodeModifierAnimation : public NodeModifier {
public:
    enum Mode : int32_t { Idle, Loop, ForwardTo, BackwardTo, RangeForward, RangeBackward };

    NodeModifierAnimation(AnimationInterface* target, NodeModifier** ownerSlot);
    void Advance() override;

    // A target whose last frame differs from its first.
    bool HasFrames() const;
    void PlayLoop();
    // All bits set: the last (forward) or first (backward) frame.
    void PlayForwardTo(uint32_t frame);
    void PlayBackwardTo(uint32_t frame);
    void PlayRange(GFXView* rangeView, uint32_t from, uint32_t to, const ProcedureHook& completion,
                   int32_t startValue, int32_t endValue);

    // A view that goes is forgotten: the range then plays without moving an eye.
    void ForgetView(const GFXView* gone)
    {
        if (view == gone)
            view = nullptr;
    }

    int32_t GetMode() const { return mode; }
    uint32_t GetCurrentFrame() const { return current; }
    uint32_t GetTargetFrame() const { return targetFrame; }

    float speed = 1.0f;

private:
    AnimationInterface* target;
    int32_t mode = Idle;
    uint32_t targetFrame = 0;
    uint32_t current = 0;
    ProcedureHook completion;
    int32_t startValue = -1;
    int32_t endValue = -1;
    uint32_t rangeStart = 0;
    uint32_t rangeEnd = 0;
    GFXView* view = nullptr;
};

} // namespace tarvik
