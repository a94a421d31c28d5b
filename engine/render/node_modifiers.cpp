/*
 * Works out, step by step, where a walking camera should go and which frame an animation shows.
 * Both Advance methods call the base class first and then use step, the time that has passed. The
 * walk keeps a set of direction bits and turns them into a target position. The animation keeps a
 * mode, set by one of the Play methods, and moves its frame towards a target; on arrival it runs
 * the procedure given to PlayRange.
 */
#include "engine/render/node_modifiers.h"

#include "core/base/float_to_int.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/animation_interface.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walk_graph.h"

namespace tarvik {

namespace {

// The walk reads the scene's walk settings in their stored order: the first
// value is the eye height (the walk graph's), then the forward, side and
// vertical speeds in units per millisecond, then the run factor.
struct WalkSpeeds {
    float forward, side, vertical, run;
};

WalkSpeeds Speeds()
{
    const WalkSettings& s = TheSceneEngine.GetWalkSettings();
    // Filled by position, not by the getters' names: GetSideSpeed supplies the forward speed,
    // GetVerticalSpeed the side speed and GetFourthValue the vertical one.
    return {s.GetSideSpeed(), s.GetVerticalSpeed(), s.GetFourthValue(), s.fifthValue};
}

// v scaled to the length; a vector without length (the camera looking
// straight up, say) stays zero instead of becoming NaN.
Vec3 WithLength(Vec3 v, float length)
{
    const float current = v.Length();
    // Written as a negation so that a NaN length is caught too.
    if (!(current > 0.0f))
        return {};
    // For example, (3, 0, 4) has length 5; brought to 10 it is doubled to (6, 0, 8).
    return v.Scaled(length / current);
}

} // namespace

// ---------------------------------------------------------------- walk

NodeModifierWalk::NodeModifierWalk(GFXView* view, NodeModifier** ownerSlot) : NodeModifier(ownerSlot), view(view)
{
    duration = 2500;
    // AddDirection does not change this; it sets direction bits and nothing else.
    active = false;
}

// Adds one direction and removes its opposite, so right after left leaves right, while forward
// stays and gives a diagonal. Zero clears all. Pass a single direction: a combination equals none
// of the table's entries and would be added without removing opposites.
int32_t NodeModifierWalk::AddDirection(int32_t bit)
{
    static constexpr std::pair<int32_t, int32_t> opposites[] = {
        {WalkForward, WalkBackward}, {WalkBackward, WalkForward}, {WalkLeft, WalkRight},
        {WalkRight, WalkLeft},       {WalkUp, WalkDown},          {WalkDown, WalkUp},
    };
    if (bit == 0) {
        directions = 0;
        return 0;
    }
    for (const auto& [direction, opposite] : opposites) {
        if (bit == direction)
            directions &= ~opposite;
    }
    directions |= bit;
    return directions;
}

void NodeModifierWalk::Stop()
{
    active = false;
    directions = 0;
}

void NodeModifierWalk::Advance()
{
    NodeModifier::Advance();
    // If the base class has just ended the walk, the last step is still worked out below, and the
    // directions are cleared after it.
    const bool ended = !active;
    if (GetViewerFreeze() > 0) {
        directions = 0;
        active = false;
        return;
    }
    if (directions == 0 || !view) {
        active = false;
        return;
    }
    const WalkSpeeds speeds = Speeds();
    const float factor = run ? speeds.run : 1.0f;
    // With a step of 16, a run factor of 2 and a forward speed of 0.5, the length is 32 and the
    // way forward 16 units.
    const float stepLength = static_cast<float>(step) * factor;
    Vec3 forward, up;
    view->GetCamera().GetOrientation(&forward, &up);
    Vec3 offset;
    if (directions & (WalkForward | WalkBackward)) {
        Vec3 along = forward.Scaled(directions & WalkForward ? 1.0f : -1.0f);
        // Walking stays level whatever the pitch. WithLength then restores the full length, so
        // looking down does not slow the walk.
        along.y = 0.0f;
        offset = offset + WithLength(along, speeds.forward * stepLength);
    }
    if (directions & (WalkLeft | WalkRight)) {
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0), the right-hand side; left
        // is its negative.
        Vec3 side = up.Cross(forward);
        side.y = 0.0f;
        side = side.Scaled(directions & WalkLeft ? -1.0f : 1.0f);
        offset = offset + WithLength(side, speeds.side * stepLength);
    }
    if (directions & (WalkUp | WalkDown)) {
        const Vec3 vertical{0.0f, directions & WalkUp ? 1.0f : -1.0f, 0.0f};
        offset = offset + WithLength(vertical, speeds.vertical * stepLength);
    }
    // Sets the goal only; the camera is not moved here.
    targetPosition = view->GetCamera().GetPosition() + offset;
    if (ended)
        directions = 0;
}

// ---------------------------------------------------------------- animation

NodeModifierAnimation::NodeModifierAnimation(AnimationInterface* target, NodeModifier** ownerSlot)
    : NodeModifier(ownerSlot), target(target)
{
}

// A target whose first and last frame are the same has nothing to play, and each Play method then
// goes inactive.
bool NodeModifierAnimation::HasFrames() const
{
    return target && target->GetLastFrame() != target->GetFirstFrame();
}

void NodeModifierAnimation::PlayLoop()
{
    if (!HasFrames()) {
        active = false;
        return;
    }
    mode = Loop;
    active = true;
}

// Plays from the target's current frame; UINT32_MAX stands for the last one. If that frame is
// already reached or passed, nothing is played.
void NodeModifierAnimation::PlayForwardTo(uint32_t frame)
{
    if (!HasFrames()) {
        active = false;
        return;
    }
    current = target->GetCurrentFrame();
    // Drops the procedure of an earlier PlayRange, which would otherwise run at the end of this
    // play.
    completion.Reset();
    if (frame == UINT32_MAX)
        frame = target->GetLastFrame();
    targetFrame = frame;
    if (current < frame) {
        mode = ForwardTo;
        active = true;
    } else {
        active = false;
    }
}

void NodeModifierAnimation::PlayBackwardTo(uint32_t frame)
{
    if (!HasFrames()) {
        active = false;
        return;
    }
    current = target->GetCurrentFrame();
    completion.Reset();
    if (frame == UINT32_MAX)
        frame = target->GetFirstFrame();
    targetFrame = frame;
    if (frame < current) {
        mode = BackwardTo;
        active = true;
    } else {
        active = false;
    }
}

void NodeModifierAnimation::PlayRange(GFXView* rangeView, uint32_t from, uint32_t to, const ProcedureHook& call,
                                      int32_t start, int32_t end)
{
    if (!HasFrames()) {
        active = false;
        return;
    }
    // Equal frames count as backward and finish at the first step above 0.
    mode = from < to ? RangeForward : RangeBackward;
    current = from;
    targetFrame = to;
    rangeStart = from;
    rangeEnd = to;
    startValue = start;
    endValue = end;
    completion = call;
    view = rangeView;
    active = true;
}

void NodeModifierAnimation::Advance()
{
    NodeModifier::Advance();
    bool finished = false;
    // A negative step counts as 0; converted to unsigned it would become a huge jump.
    const uint32_t advance = static_cast<uint32_t>(step > 0 ? step : 0);
    switch (mode) {
    case Idle: active = false; break;
    case Loop:
        // The fraction is dropped at each step: 15 at speed 0.5 is 7.5 and moves 7.
        if (target)
            target->Step(static_cast<uint32_t>(TruncateToInt32(static_cast<double>(step) * speed)));
        break;
    case ForwardTo:
    case RangeForward:
        current += advance;
        // Stops exactly on the target: 90 + 20 with a target of 100 shows frame 100.
        if (current >= targetFrame) {
            current = targetFrame;
            active = false;
            finished = true;
        }
        if (target)
            target->SetFrame(current);
        break;
    case BackwardTo:
    case RangeBackward:
        // The first test keeps the unsigned subtraction from wrapping: 10 - 30 would be a huge
        // frame number, not one below the target.
        if (advance >= current || current - advance < targetFrame) {
            current = targetFrame;
            active = false;
            finished = true;
        } else {
            current -= advance;
        }
        if (target)
            target->SetFrame(current);
        break;
    default: break;
    }
    if ((mode == RangeForward || mode == RangeBackward) && view && rangeStart != rangeEnd &&
        startValue != endValue) {
        // The share of the range covered, also when it runs backward: from 80 to 20, frame 50
        // gives -30 / -60 = 0.5. With values 100 and 300 the offset is then 100, counted from the
        // start value. Unequal range ends are required above, as equal ones would divide by zero.
        const double along = (static_cast<double>(current) - rangeStart) /
                             (static_cast<double>(rangeEnd) - rangeStart);
        view->eyeHeightOffset = static_cast<float>(along * (static_cast<double>(endValue) - startValue));
    }
    if (!active) {
        // Comes after the offset, which still needs these values at the last frame. Equal pairs
        // switch the offset off until the next PlayRange.
        startValue = endValue = -1;
        rangeStart = rangeEnd = 0;
    }
    if (finished) {
        // The procedure may delete this modifier: run a copy of the call.
        const ProcedureHook call = completion;
        // Stays the last statement: no member is touched afterwards, and a play started by the
        // procedure is not overwritten.
        call.Run();
    }
}

} // namespace tarvik
