#pragma once
// Frame animation as items, slots and lights share it: a first, last and
// current frame, a jump and a step that wraps. Frames are unsigned 32-bit.
#include <cstdint>

namespace tarvik {

class NodeModifier;

class AnimationInterface {
public:
    AnimationInterface() = default;
    AnimationInterface(const AnimationInterface&) = delete;
    AnimationInterface& operator=(const AnimationInterface&) = delete;
    virtual ~AnimationInterface();

    virtual uint32_t GetFirstFrame() const = 0;
    virtual uint32_t GetLastFrame() const = 0;
    virtual uint32_t GetCurrentFrame() const = 0;
    virtual void SetFrame(uint32_t frame) = 0;
    // Advances by delta; past the last frame the frame is taken modulo the last
    // frame, so from 10 of 0..10 a step of 1 gives 1, not 0. Stored animations
    // are timed by that rule.
    virtual void Step(uint32_t delta);

    // The animation modifier the run-time installed, owned here. The modifier
    // clears this field through its owner slot when it is deleted first.
    NodeModifier* currentAnimation = nullptr;
};

} // namespace tarvik
