#pragma once
// The editor's walk view driven through the X server, as a user walks it:
// where the walker stands, and a key held down until he gets somewhere. The
// test program links app/tests/x_screen.cpp and X11.
#include "app/tests/gui_test_program.h"
#include "app/tests/x_screen.h"
#include "world/editor/editor_host.h"
#include "engine/render/gfx_view.h"
#include "world/editor/walk_view.h"
#include "world/model/portal_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarvik::editor_program {

struct WalkerAt {
    PortalShape* on = nullptr;
    Vec3 at;
};

inline WalkerAt Walker()
{
    WalkerAt w;
    float yaw = 0, pitch = 0;
    if (wxWalkWnd* walk = TheEditorHost.walkWindow)
        walk->GetWalkerLocation(w.on, w.at, yaw, pitch);
    return w;
}

// Holds the key (an X keysym name) down until the walker satisfies `done` or
// the time is up, then lets go; whether `done` was reached.
template <class Done>
bool HoldKeyUntil(const char* key, Done done, long milliseconds = 20000)
{
    EXPECT_TRUE(Xdotool(std::string("keydown ") + key));
    const bool reached = RunEventsUntil([&] { return done(Walker()); }, milliseconds);
    EXPECT_TRUE(Xdotool(std::string("keyup ") + key));
    RunEventsUntil([] { return false; }, 300);
    const WalkerAt w = Walker();
    std::fprintf(stderr, "after %s: at %.0f %.0f %.0f\n", key, w.at.x, w.at.y, w.at.z);
    return reached;
}

inline float WalkerYaw()
{
    wxWalkWnd* walk = TheEditorHost.walkWindow;
    return walk && walk->GetView() ? walk->GetView()->GetCamera().GetYaw() : 0.0f;
}

// Turns the walker to the yaw (0 looks along +z) by moving the mouse, as a
// user looks round: the turn per pixel is measured on the way.
inline void TurnTo(float yaw)
{
    float perPixel = 0.0f;
    for (int round = 0; round < 8 && std::abs(WalkerYaw() - yaw) > 0.01f; ++round) {
        const float start = WalkerYaw();
        int pixels = 40;
        if (std::abs(perPixel) > 1e-5f)
            pixels = std::clamp(static_cast<int>(std::lround((yaw - start) / perPixel)), -150, 150);
        if (pixels == 0)
            break;
        ASSERT_TRUE(Xdotool("mousemove_relative -- " + std::to_string(pixels) + " 0"));
        RunEventsUntil([] { return false; }, 400);
        if (const float turned = WalkerYaw() - start; std::abs(turned) > 1e-4f)
            perPixel = turned / static_cast<float>(pixels);
    }
    EXPECT_NEAR(WalkerYaw(), yaw, 0.03f);
}

} // namespace tarvik::editor_program
