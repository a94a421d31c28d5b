// Reads an animated item's keyframe track from arbitrary bytes and evaluates
// it over its frames.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/keyframe_track.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadFuzzRecord(data, size, [](Archive& archive, float version) {
        KeyframeTrack track;
        track.Load(archive, version);
        Matrix4 transform;
        const uint32_t first = track.FirstFrame(), last = track.LastFrame();
        for (uint32_t frame : {first, last, first / 2 + last / 2, last + 1, 0u, UINT32_MAX})
            track.Apply(frame, transform);
    });
}
