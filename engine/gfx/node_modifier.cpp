/*
 * Keeps a process-wide list of the live modifiers, advances the active ones by a shared frame
 * time, and pulses a flash colour by that same time. SetFrameTime has to run before
 * AdvanceNodeModifiers and UpdateFlashColour, since both use the stored value. Modifiers enter and
 * leave the list through their constructor and destructor, even during a walk.
 */
#include "engine/gfx/node_modifier.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

// Built on first use, so a modifier constructed during static initialisation already finds the
// list.
std::list<NodeModifier*>& Modifiers()
{
    static std::list<NodeModifier*> list;
    return list;
}

// While the list is walked, modifiers deleted on the way are noted here, so
// that the walk skips them.
std::vector<const NodeModifier*>* deletedDuringWalk = nullptr;

int64_t frameTime = 0;
Vec4 flashColour{0.0f, 0.0f, 0.0f, 0.0f};
bool flashRising = true;

} // namespace

NodeModifier::NodeModifier(NodeModifier** ownerSlot) : ownerSlot(ownerSlot)
{
    Modifiers().push_back(this);
}

NodeModifier::~NodeModifier()
{
    Modifiers().remove(this);
    if (deletedDuringWalk)
        deletedDuringWalk->push_back(this);
    // Clears the owner's pointer so that it does not dangle; the slot must therefore outlive the
    // modifier.
    if (ownerSlot)
        *ownerSlot = nullptr;
}

void NodeModifier::Advance()
{
    step = 0;
    const int64_t frame = frameTime;
    if (frame < 0)
        return;
    // A negative duration never runs out, and elapsed is left alone.
    if (duration < 0) {
        step = static_cast<int32_t>(frame);
    } else if (elapsed + frame < duration) {
        step = static_cast<int32_t>(frame);
        elapsed += static_cast<int32_t>(frame);
    } else {
        // The last step covers only what remains: with duration 100, elapsed 90 and a frame of 16,
        // step becomes 10 and the modifier goes inactive.
        active = false;
        step = std::max(duration - elapsed, 0);
    }
}

void NodeModifier::Restart()
{
    active = true;
    elapsed = 0;
}

int64_t GetFrameTime()
{
    return frameTime;
}

void SetFrameTime(int64_t milliseconds)
{
    frameTime = milliseconds;
}

const std::list<NodeModifier*>& GetNodeModifiers()
{
    return Modifiers();
}

void AdvanceNodeModifiers()
{
    // An advance may delete modifiers (its own owner's, say): walk a copy and
    // skip the entries that are gone by then. Modifiers made on the way wait
    // for the next frame.
    const std::vector<NodeModifier*> snapshot(Modifiers().begin(), Modifiers().end());
    std::vector<const NodeModifier*> deleted;
    // A walk started from inside an Advance gets its own list, and the outer one is put back
    // afterwards.
    std::vector<const NodeModifier*>* outer = std::exchange(deletedDuringWalk, &deleted);
    for (NodeModifier* modifier : snapshot) {
        if (!deleted.empty() && std::find(deleted.begin(), deleted.end(), modifier) != deleted.end())
            continue;
        if (modifier->IsActive())
            modifier->Advance();
    }
    deletedDuringWalk = outer;
    // The outer walk's snapshot may hold the same modifiers, so it must learn of these deletions
    // too.
    if (outer)
        outer->insert(outer->end(), deleted.begin(), deleted.end());
}

void DeleteNodeModifiers()
{
    // Each destructor unlinks itself.
    const std::vector<NodeModifier*> snapshot(Modifiers().begin(), Modifiers().end());
    // Looping over the live list would fail, as each delete removes the node the loop stands on.
    for (NodeModifier* modifier : snapshot)
        delete modifier;
}

const Vec4& GetFlashColour()
{
    return flashColour;
}

void UpdateFlashColour()
{
    // The rate is 0.25 per 1000 ms, so a full rise and fall takes about two seconds; a 20 ms frame
    // moves each channel by 0.005.
    const float d = static_cast<float>(frameTime) * 0.00025f;
    if (flashRising) {
        flashColour.AddInPlace({d, d, d, 0.0f});
        if (flashColour.x >= 0.25f || flashColour.y >= 0.25f || flashColour.z >= 0.25f) {
            // Overshoot is dropped at the turning point, so a long frame cannot push the colour
            // out of range.
            flashColour = {0.25f, 0.25f, 0.25f, 0.0f};
            flashRising = false;
        }
    } else {
        flashColour.SubtractInPlace({d, d, d, 0.0f});
        if (flashColour.x <= 0.0f || flashColour.y <= 0.0f || flashColour.z <= 0.0f) {
            flashColour = {0.0f, 0.0f, 0.0f, 0.0f};
            flashRising = true;
        }
    }
}

void ResetFlashColour()
{
    flashColour = {0.0f, 0.0f, 0.0f, 0.0f};
    flashRising = true;
}

} // namespace tarvik
