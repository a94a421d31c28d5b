#pragma once
// The engine under the walk view's own GUI tests (the editor's and the 3D
// window built-ins'): the toolkit, the OpenGL back end on the wx window
// host, the object materials, the units and the built-in functions, started
// before the tests and stopped after them. A watchdog ends a run whose event
// loop hangs. RunWalkTests is such a program's main.
#include "builtins/simulation_builtins.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/object_material.h"
#include "language/functions/function_library.h"
#include "language/units/unit_converter.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace tarvik {

class WalkTestEngine {
public:
    // 0 when the engine runs, else the program's exit code.
    int Start()
    {
        std::signal(SIGALRM, [](int) { _exit(124); });
        alarm(120);
        if (!tarvik::testing::StartToolkit())
            return 2;
        host = std::make_unique<gl::WxWindowHost>();
        previousHost = gl::SetGLWindowHost(host.get());
        InstallObjectMaterials();
        if (!StartEngine(0) || !HasVideoOutput())
            return 4;
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        InstallSimulationBuiltIns();
        GetFunctionLibrary().CreateBuiltIns();
        return 0;
    }

    // After the tests' own windows are gone; `beforeStop` runs once the
    // object system is cleared, while the engine still runs.
    template <class BeforeStop>
    void Stop(BeforeStop beforeStop)
    {
        GetSimulationExecutive().system.Clear();
        beforeStop();
        StopEngine();
        DeleteNodeModifiers();
        gl::SetGLWindowHost(previousHost);
        host.reset(); // its context window goes before the toolkit's windows
        tarvik::testing::EndToolkit();
    }

private:
    std::unique_ptr<gl::WxWindowHost> host;
    gl::GLWindowHost* previousHost = nullptr;
};

// The walk tests' main: the engine started, `setUp` (the program's own
// windows and plant), the tests, the host's walk view ended, `tearDown`, and
// the engine stopped with `beforeStop` once the object system is cleared.
template <class SetUp, class TearDown, class BeforeStop>
int RunWalkTests(int argc, char** argv, SetUp setUp, TearDown tearDown, BeforeStop beforeStop)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    WalkTestEngine engine;
    if (const int failed = engine.Start())
        return failed;
    setUp();
    const int result = RUN_ALL_TESTS();
    if (TheEditorHost.walkWindow)
        TheEditorHost.EndWalkView();
    tearDown();
    engine.Stop(beforeStop);
    return result;
}

} // namespace tarvik
