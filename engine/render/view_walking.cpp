// The walk view's own frame steps: picking the link or item in front of the
// viewer, moving the camera through the walk graph, and recording and
// replaying the camera's path.
#include "core/base/clock.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/gfx_view.h"
#include "engine/render/node_modifiers.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/flash_modifier.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"

#include <limits>

namespace tarvik {

namespace {

constexpr float FocusRange = 300.0f;
constexpr float TargetRange = 800.0f;
constexpr float PitchReturnPerMs = 0.0006f;
constexpr float PickReach = 100000.0f;

// The cast relies on an item's flash modifier being a NodeModifierFlash. Link picking passes true
// for create; candidate picking passes false, as it only accepts items that already have a
// modifier.
NodeModifierFlash* FlashOf(EngineItem* item, bool create)
{
    return item ? static_cast<NodeModifierFlash*>(item->GetFlashModifier(create)) : nullptr;
}

void StartFlashing(EngineItem* item)
{
    if (NodeModifierFlash* flash = FlashOf(item, true))
        flash->StartFlashing();
}

void StartMarking(EngineItem* item)
{
    if (NodeModifierFlash* flash = FlashOf(item, true))
        flash->StartMarking();
}

// The walking area's graph takes precedence over the location's own walk data. Null means that no
// graph binds the viewer, and WalkTo then moves the camera uncorrected.
EngineWalkData* WalkGraphOf(const ItemLocation& location)
{
    if (!location.walkingArea.IsEmpty())
        return location.walkingArea->GetWalkGraph();
    const WalkDataReference& data = location.GetWalkData();
    return data.IsEmpty() ? nullptr : data->GetWalkGraph();
}

void RunEnter(const WalkingAreaReference& area)
{
    if (!area.IsEmpty())
        area->onEnter.Run();
}

void RunLeave(const WalkingAreaReference& area)
{
    if (!area.IsEmpty())
        area->onLeave.Run();
}

} // namespace

// Along the view the segment is one unit long, because the forward vector is a rotated unit
// vector.
void GFXView::GetPickSegment(Segment3* out) const
{
    if (!pickAlongView) {
        *out = pickSegment;
        return;
    }
    const Vec3& eye = camera.GetPosition();
    *out = Segment3(eye, eye + camera.GetForward());
}

// Moves the focus to the closest link of the scene or of the current area. The item that loses the
// focus starts flashing and the one that gains it starts marking. Outside a walking area the focus
// stays as it was.
void GFXView::PickNearestLink()
{
    if (camera.walkingArea.IsEmpty())
        return;
    Segment3 segment;
    GetPickSegment(&segment);
    const Vec3 direction = segment.p1 - segment.p0;
    float best = std::numeric_limits<float>::max();
    ItemLink* nearest = nullptr;
    const auto consider = [&](const ItemLinkReferenceList& links) {
        for (const ItemLinkReference& reference : links) {
            if (reference.IsEmpty())
                continue;
            float distance = std::numeric_limits<float>::max();
            ItemLink* hit = reference->Pick(segment.p0, direction, distance);
            // The comparison is strict, so at equal distances the earlier link stays, and the
            // scene's links come before the area's.
            if (hit && distance < best) {
                best = distance;
                nearest = hit;
            }
        }
    };
    consider(TheSceneEngine.GetItemLinks());
    consider(camera.walkingArea->GetLinks());

    ItemLink* focused = focusedLink.IsEmpty() ? nullptr : focusedLink.Get();
    if (!nearest || best > FocusRange) {
        if (focused)
            StartFlashing(focused->GetItem());
        focusedLink.Reset();
        return;
    }
    const auto slotOf = [](const ItemLink* link) -> EngineSlot* {
        return link && link->GetItem() ? link->GetItem()->GetSlot() : nullptr;
    };
    // Links are compared by the slot of their items, so going from one link to another into the
    // same slot keeps the old focus and does not restart the marking.
    if (focused && slotOf(nearest) == slotOf(focused))
        return;
    if (focused)
        StartFlashing(focused->GetItem());
    focusedLink = ItemLinkReference(nearest);
    StartMarking(nearest->GetItem());
}

// Tests the boxes of the candidates' items where PickNearestLink asks links, and keeps the winner
// in targetLink, with a longer range of 800 against 300.
void GFXView::PickNearestCandidate()
{
    if (pickCandidates.empty()) {
        targetLink.Detach();
        return;
    }
    Segment3 segment;
    GetPickSegment(&segment);
    // The box test counts crossings on the segment only: stretch the view's
    // unit segment so that boxes up to the target range can be crossed.
    segment.p1 = segment.p0 + (segment.p1 - segment.p0) * PickReach;
    float best = std::numeric_limits<float>::max();
    const ItemLink* nearest = nullptr;
    for (const ItemLink& candidate : pickCandidates) {
        EngineItem* item = candidate.GetItem();
        // An item that is hidden, has no slot or has no flash modifier is passed over entirely: it
        // cannot become the target, nor does it screen an item behind it.
        if (!item || !item->GetSlot() || item->IsHidden() || !item->GetFlashModifier(false))
            continue;
        float distance = 0.0f;
        // The box test must come first, as it fills in the distance that the comparison then
        // reads.
        if (item->GetBox().IntersectSegment(segment, item->GetWorldMatrix(), distance, nullptr) && distance < best) {
            best = distance;
            nearest = &candidate;
        }
    }
    if (!nearest || best > TargetRange) {
        if (NodeModifierFlash* flash = FlashOf(targetLink.GetItem(), false))
            flash->StartFlashing();
        targetLink.Detach();
        return;
    }
    // An unchanged target is left alone, so its marking is not started again on a repeated pick.
    if (nearest->GetItem() == targetLink.GetItem())
        return;
    if (NodeModifierFlash* flash = FlashOf(targetLink.GetItem(), false))
        flash->StartFlashing();
    targetLink.Assign(*nearest);
    if (NodeModifierFlash* flash = FlashOf(targetLink.GetItem(), false))
        flash->StartMarking();
}

// Lets a pitch outside the limits drift back over several frames, which AddPitch leaves to it. At
// 0.0006 radians per millisecond, a frame of 100 ms moves the pitch by 0.06, so 1.6 becomes 1.54.
void GFXView::ReturnPitch()
{
    const int64_t t = GetFrameTime();
    if (t < 0)
        return;
    const float step = static_cast<float>(t) * PitchReturnPerMs;
    const float pitch = camera.GetPitch();
    // Bounding by the opposite limit keeps a very long frame from throwing the pitch out on the
    // other side.
    if (pitch > camera.pitchMaximum)
        camera.SetPitch(std::max(pitch - step, camera.pitchMinimum));
    else if (pitch < camera.pitchMinimum)
        camera.SetPitch(std::min(pitch + step, camera.pitchMaximum));
    else
        return;
    UpdateCameraMatrix();
}

void GFXView::ReadWalkKeys()
{
    NodeModifierWalk* walk = GetWalkModifier();
    InputDeviceHandler* input = inputHandler.get();
    if (!walk || !input)
        return;
    if (!input->IsEnabled() || !GetInputActive()) {
        // Keys that cannot be read are not held: a walker whose window lost
        // the keyboard mid-stride stops instead of walking on unattended.
        walk->RemoveDirection(WalkForward | WalkBackward | WalkLeft | WalkRight | WalkUp | WalkDown);
        walk->run = false;
        return;
    }
    const WalkKeys& keys = GetWalkKeys();
    // Button 0 walks forward; button 2 walks forward and runs, without any key.
    const bool first = input->buttons[0];
    const bool third = input->buttons[2];
    const struct {
        int32_t bit;
        bool held;
    } directions[] = {
        {WalkForward, first || third || input->IsKeyDown(keys.forward)},
        {WalkBackward, input->IsKeyDown(keys.backward)},
        {WalkLeft, input->IsKeyDown(keys.left)},
        {WalkRight, input->IsKeyDown(keys.right)},
        {WalkUp, input->IsKeyDown(keys.up)},
        {WalkDown, input->IsKeyDown(keys.down)},
    };
    for (const auto& d : directions) {
        if (d.held) {
            walk->AddDirection(d.bit);
            walk->Restart();
        } else {
            walk->RemoveDirection(d.bit);
        }
    }
    walk->run = third || input->IsKeyDown(keys.run[0]) || input->IsKeyDown(keys.run[1]);
}

void GFXView::WalkStep()
{
    NodeModifierWalk* walk = GetWalkModifier();
    if (!walkingEnabled || !walk)
        return;
    ReturnPitch();
    // An idle modifier, or a held position, wants the camera where it is; a
    // key pressed in this frame starts from there too, not from a stale target.
    if (!walk->IsActive())
        walk->SetTargetPosition(camera.GetPosition());
    ReadWalkKeys();
    // Checked again because reading the keys may have started or stopped the modifier. A held
    // position overrides even a pressed key by making the camera's own place the target.
    if (!walk->IsActive() || holdPosition)
        walk->SetTargetPosition(camera.GetPosition());
    WalkTo(walk->GetTargetPosition());
}

// Moves the camera towards the wanted point as far as the walk graph allows, then follows the
// graph's verdict: a forced yaw, a walking area to enter, a region change to report. The order
// matters, since entering an area passes on the placement already updated here.
void GFXView::WalkTo(const Vec3& wanted)
{
    EngineWalkData* graph = WalkGraphOf(camera);
    if (!graph) {
        camera.SetPosition(wanted);
        UpdateCameraMatrix();
        return;
    }
    const Vec3& eye = camera.GetPosition();
    // The graph is told where the viewer stands before Move, which otherwise would work from
    // whatever area it held last.
    graph->currentArea = camera.GetAreaIndex();
    WalkPosition position;
    bool yawSet = false, regionChanged = false;
    float yaw = camera.GetYaw();
    // Only x and z are handed over; the height of the camera comes from the point the graph
    // returns.
    const Vec3 next = graph->Move({eye.x, eye.z}, {wanted.x, wanted.z}, position, yawSet, yaw, regionChanged);
    camera.SetPosition(next);
    // SetYaw ignores a locked yaw, so the lock is opened before the graph's yaw is stored. It is
    // then closed, which makes AddYaw ineffective until a move comes back without a yaw of its
    // own.
    if (yawSet) {
        camera.yawLocked = false;
        camera.SetYaw(yaw);
        camera.yawLocked = true;
    } else {
        camera.yawLocked = false;
    }

    if (WalkingArea* area = position.GetWalkingArea(); area && area->GetWalkGraph()) {
        EngineWalkData* next = area->GetWalkGraph();
        next->ResetReported();
        next->EnterAt(position.area, position.region);
        // The viewer now stands in that area, no longer on the item it came
        // from: the location names the area alone, and it is the area's own
        // item from which the view is drawn.
        MoveCameraTo(ItemLocation(WalkingAreaReference(area), camera.placement));
        // The placement passed to MoveCameraTo still carried the index from the previous graph, so
        // the index has to be set after it.
        camera.SetAreaIndex(position.area);
        // The region name below must come from the graph just entered.
        graph = next;
    }
    UpdateCameraMatrix();
    if (regionChanged) {
        const std::string region = graph->GetReportedRegionName();
        // The name is stored before the handler runs, so the handler finds the new one. The
        // handler runs even when the name is the same as before.
        if (region != currentRegionName)
            currentRegionName = region;
        if (!camera.walkingArea.IsEmpty())
            camera.walkingArea->onRegionChange.Run();
    }
}

// Playback replaces walking and recording for as long as it lasts, so a replayed path is never
// recorded again.
void GFXView::WalkFrame()
{
    if (playing) {
        PlaybackStep();
        return;
    }
    WalkStep();
    if (recording) {
        const std::time_t now = GetClock().Now();
        if (now - lastRecordTime >= interval) {
            RecordLocation();
            lastRecordTime = now;
        }
    }
}

void GFXView::StartRecording(int seconds)
{
    // A period of no time would record every frame and divide by zero on playback.
    if (seconds <= 0)
        return;
    history.clear();
    recording = true;
    // Starting the period now means that the first location is stored after one full interval, not
    // at once.
    lastRecordTime = GetClock().Now();
    interval = seconds;
}

void GFXView::StartPlayback(int seconds)
{
    if (seconds <= 0)
        return;
    // The playback interval need not match the recorded one: a path stored every 4 seconds and
    // played with 2 runs at double speed.
    interval = seconds;
    if (recording)
        StopRecording();
    playing = true;
    playbackTime = 0;
}

void GFXView::RecordLocation()
{
    history.push_back(camera);
}

void GFXView::PlaybackStep()
{
    // In 64 bits: a long interval in milliseconds would wrap 32 bits, to 0 for some.
    const uint64_t period = static_cast<uint64_t>(interval) * 1000u;
    const uint64_t k = playbackTime / period;
    // Two neighbouring locations are needed to blend between, so a history of none or one ends
    // playback at once. Adding to k, rather than subtracting from the unsigned size, keeps the
    // empty case from wrapping.
    if (k + 1 >= history.size()) {
        playing = false;
        return;
    }
    // With an interval of 2 and a playback time of 3000, the period is 2000, k is 1 and f is 0.5:
    // halfway from the second location to the third.
    const float f = static_cast<float>(playbackTime % period) / static_cast<float>(period);
    const Placement& a = history[k].placement;
    const Placement& b = history[k + 1].placement;
    camera.SetPosition(a.position * (1.0f - f) + b.position * f);
    camera.SetPitch((1.0f - f) * a.secondAngle + f * b.secondAngle);
    camera.SetYaw((1.0f - f) * a.firstAngle + f * b.firstAngle);
    UpdateCameraMatrix();
    const int64_t t = GetFrameTime();
    // The time advances after the camera is placed, so the first step shows the first recorded
    // location exactly.
    if (t > 0)
        playbackTime += static_cast<uint32_t>(t);
}

// Places the viewer afresh, with the yaw unlocked and the default pitch limits. The copy keeps the
// source intact even if the location passed in is the camera itself.
void GFXView::SetCameraLocation(const ItemLocation& location)
{
    const ViewCamera from(location);
    camera.anchorLink = from.anchorLink;
    camera.itemLink = from.itemLink;
    camera.walkingArea = from.walkingArea;
    camera.placement = from.placement;
    camera.yawLocked = false;
    camera.pitchMinimum = -PitchLimit;
    camera.pitchMaximum = PitchLimit;
    RunEnter(camera.walkingArea);
}

void GFXView::SetCamera(const ViewCamera& next)
{
    const bool areaChanged = next.walkingArea.Get() != camera.walkingArea.Get();
    // The graph is looked up through the old camera, so this has to precede the assignments below.
    // A new area index is enough to reset it, even within one walking area.
    if (areaChanged || next.GetAreaIndex() != camera.GetAreaIndex())
        if (EngineWalkData* graph = WalkGraphOf(camera))
            graph->ResetReported();
    if (areaChanged) {
        // Both handlers run while the camera still holds its old location.
        RunLeave(camera.walkingArea);
        RunEnter(next.walkingArea);
    }
    camera.anchorLink = next.anchorLink;
    camera.itemLink = next.itemLink;
    camera.walkingArea = next.walkingArea;
    camera.placement = next.placement;
    camera.yawLocked = next.yawLocked;
    camera.pitchMinimum = next.pitchMinimum;
    camera.pitchMaximum = next.pitchMaximum;
}

// Unlike SetCamera, this runs both handlers even when the area stays the same, and the enter
// handler already finds the camera moved. The yaw lock and pitch limits are kept.
void GFXView::MoveCameraTo(const ItemLocation& location)
{
    RunLeave(camera.walkingArea);
    camera.Assign(location);
    RunEnter(camera.walkingArea);
}

} // namespace tarvik
