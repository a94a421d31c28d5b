#pragma once
// Node modifiers change one scene object a little on every frame (a flash, a
// walk step, an animation). Every live modifier is in one engine-wide list in
// the order of construction; the scene's frame step advances the active ones
// with the frame time in milliseconds. A modifier's owner holds it through a
// pointer field whose address the modifier keeps: deleting the modifier
// writes null there, so the owner forgets it.
#include "core/math/vector.h"

#include <cstdint>
#include <list>

namespace tarvik {

class NodeModifier {
public:
    explicit NodeModifier(NodeModifier** ownerSlot = nullptr);
    NodeModifier(const NodeModifier&) = delete;
    NodeModifier& operator=(const NodeModifier&) = delete;

    // One frame: grants this modifier its step of the frame time and ends it
    // when its duration has run out. Subclasses call this first.
    virtual void Advance();                 // 0
    virtual ~NodeModifier();                // 1

    // Active again, with the elapsed time back at 0.
    void Restart();

    bool IsActive() const { return active; }
    void SetActive(bool value) { active = value; }
    int32_t GetElapsed() const { return elapsed; }
    int32_t GetStep() const { return step; }
    int32_t GetDuration() const { return duration; }
    void SetDuration(int32_t milliseconds) { duration = milliseconds; }

protected:
    int32_t elapsed = 0;
    NodeModifier** ownerSlot;
    bool active = true;
    int32_t duration = -1; // -1: unlimited
    int32_t step = 0;
};

// The frame time that the scene's frame step publishes: milliseconds since the
// previous accepted frame, negative when the frame was not taken.
int64_t GetFrameTime();
void SetFrameTime(int64_t milliseconds);

// The modifiers in the order they were made.
const std::list<NodeModifier*>& GetNodeModifiers();
// Advance on every active modifier, in list order.
void AdvanceNodeModifiers();
// Deletes every modifier.
void DeleteNodeModifiers();

// The colour every flashing modifier shows: a triangle wave of r, g and b
// between 0 and 0.25, a second up and a second down.
const Vec4& GetFlashColour();
void UpdateFlashColour();
void ResetFlashColour();

} // namespace tarvik
