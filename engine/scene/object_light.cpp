/*
 * Keeps light parameters in a map ordered by frame, plus one evaluated block, current, which is
 * what readers of the light see. SetFrame clamps the request and passes it to Evaluate, which
 * fills current from one key or from two neighbours. Changing the keys does not touch current, so
 * an edit shows only after the next evaluation. Load rebuilds the keys and then evaluates the
 * stored frame.
 */
#include "engine/scene/object_light.h"

#include "core/archive/archive.h"
#include "engine/scene/version_gate.h"

#include <algorithm>

namespace tarvik {

ObjectLight::ObjectLight()
{
    keys.emplace(0u, LightParameters());
}

uint32_t ObjectLight::GetFirstFrame() const
{
    return keys.empty() ? 0 : keys.begin()->first;
}

uint32_t ObjectLight::GetLastFrame() const
{
    return keys.empty() ? 0 : keys.rbegin()->first;
}

void ObjectLight::SetFrame(uint32_t frame)
{
    if (keys.empty())
        return;
    // With keys at 10 and 40, a request for 55 becomes 40 and one for 3 becomes 10.
    frame = std::clamp(frame, GetFirstFrame(), GetLastFrame());
    // After an edit to the keys around the current frame, Evaluate has to be called directly,
    // because this test returns early.
    if (frame == currentFrame)
        return;
    currentFrame = frame;
    Evaluate(frame);
}

void ObjectLight::Evaluate(uint32_t frame)
{
    // An exact key shows itself, the last one too: without this the last
    // frame would keep whatever the frame before it showed.
    if (const auto exact = keys.find(frame); exact != keys.end()) {
        current = exact->second;
        return;
    }
    const auto after = keys.upper_bound(frame);
    if (after == keys.begin() || after == keys.end())
        return;
    const auto before = std::prev(after);
    // The exact match was handled above, so before < frame < after: the unsigned differences
    // cannot wrap and the divisor is not 0. Keys at 10 and 30 with frame 15 give t = 5 / 20 =
    // 0.25.
    const float t = static_cast<float>(frame - before->first) / static_cast<float>(after->first - before->first);
    current = Interpolate(before->second, after->second, t);
}

// The pointer refers into the map, so it ends with the removal of that key or with the next Load.
LightParameters* ObjectLight::GetKey(uint32_t frame)
{
    const auto found = keys.find(frame);
    return found == keys.end() ? nullptr : &found->second;
}

const LightParameters* ObjectLight::GetKey(uint32_t frame) const
{
    const auto found = keys.find(frame);
    return found == keys.end() ? nullptr : &found->second;
}

uint32_t ObjectLight::NearestKey(uint32_t frame) const
{
    if (keys.empty())
        return 0;
    const auto after = keys.lower_bound(frame);
    if (after == keys.begin())
        return after->first;
    if (after == keys.end())
        return keys.rbegin()->first;
    // With keys at 10 and 20, frame 14 compares 6 with 4 and gives 10, while frame 15 compares 5
    // with 5 and gives 20.
    const uint32_t later = after->first, earlier = std::prev(after)->first;
    return later - frame <= frame - earlier ? later : earlier;
}

uint32_t ObjectLight::NextKey(uint32_t frame) const
{
    if (keys.empty())
        return 0;
    // upper_bound skips a key at frame itself, so stepping from key to key moves on until the last
    // one, which returns itself.
    const auto after = keys.upper_bound(frame);
    return after == keys.end() ? keys.rbegin()->first : after->first;
}

void ObjectLight::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(keys.size()));
    for (const auto& [frame, parameters] : keys) {
        archive.WriteLong(static_cast<int32_t>(frame));
        parameters.Save(archive);
    }
    archive.WriteLong(static_cast<int32_t>(currentFrame));
    archive.Write(name);
}

void ObjectLight::Load(Archive& archive, float version)
{
    const int32_t count = archive.ReadLong();
    keys.clear();
    // A key is made only once its frame was read, so a count the data cannot
    // hold stops at the end of the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        const uint32_t frame = static_cast<uint32_t>(archive.ReadLong());
        if (!archive.Good())
            break;
        LightParameters& parameters = keys[frame];
        // A frame that occurs twice in the data reuses its entry; the reset makes the later record
        // start from the defaults.
        parameters = LightParameters();
        parameters.Load(archive, version);
    }
    if (keys.empty())
        keys.emplace(0u, LightParameters());
    if (VersionAbove(version, 2.253)) {
        currentFrame = static_cast<uint32_t>(archive.ReadLong());
        name = archive.ReadStringObject();
    } else {
        currentFrame = 0;
    }
    // SetFrame would not do here: currentFrame already holds the value, so it would return without
    // evaluating.
    Evaluate(currentFrame);
}

} // namespace tarvik
