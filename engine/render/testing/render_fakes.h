#pragma once
// Stand-ins that the engine's tests and benchmark share: a hand-driven clock,
// a dummy view that reports a drawing surface (a dummy view has none, so its
// frames would stop at once), and a view that records every drawing call.
#include "core/base/clock.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/time_event_clock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik::testing {

// Installed for its lifetime; the time events ask it for their frequency.
class FakeClock : public Clock {
public:
    FakeClock() : previous(SetClock(this)) { TimeEventClock::ForgetFrequency(); }
    ~FakeClock() override
    {
        SetClock(previous);
        TimeEventClock::ForgetFrequency();
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t TickMilliseconds() override { return static_cast<uint32_t>(counter * 1000 / std::max<int64_t>(frequency, 1)); }
    int64_t PerformanceCounter() override { return counter; }
    int64_t PerformanceFrequency() override { return frequency; }
    std::time_t Now() override { return now; }

    int64_t frequency = 1000000;
    int64_t counter = 1;
    std::time_t now = 1000;

private:
    Clock* previous;
};

// The dummy view with a surface: frames run the whole shared sequence.
class SurfaceViewDummy : public GFXViewDummy {
public:
    SurfaceViewDummy() { hasSurface = true; }
};

// A view with a surface that writes each drawing call as a line.
class RecordingView : public GFXView {
public:
    RecordingView() { hasSurface = true; }

    void BeginScene() override { calls.push_back("BeginScene"); }
    void EndScene() override { calls.push_back("EndScene"); }
    void Present() override { calls.push_back("Present"); }
    void SetDefaultStates() override { calls.push_back("SetDefaultStates"); }
    void SetLighting(bool) override {}
    void ApplyViewTransform() override { calls.push_back("ApplyViewTransform"); }
    void ApplyProjectionTransform() override { calls.push_back("ApplyProjectionTransform"); }
    bool Attach(WindowHandle, int w, int h, bool, int, const std::string& t) override
    {
        width = w;
        height = h;
        title = t;
        return attachWorks;
    }
    bool Resize(int, int, bool) override { return true; }
    void SetTextureFilter(int, int, int, unsigned) override {}
    void EnableDepthTest(int mode) override { depthModes.push_back(mode); }
    void DisableDepthTest() override {}
    void Clear() override { calls.push_back("Clear"); }
    void SetDepthBias(int) override {}
    void LightEnable(int index, bool on) override
    {
        calls.push_back("LightEnable " + std::to_string(index) + (on ? " on" : " off"));
    }
    void SetLight(int index, const LightParameters& light) override
    {
        calls.push_back("SetLight " + std::to_string(index));
        lights.push_back(light);
    }

    std::vector<std::string> calls;
    std::vector<LightParameters> lights;
    std::vector<int> depthModes;
    bool attachWorks = true;
};

} // namespace tarvik::testing
