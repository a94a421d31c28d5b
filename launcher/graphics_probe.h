#pragma once
// What the machine's OpenGL offers, asked of EGL loaded at run time, so that
// the launcher also starts, and says why it refuses, where no EGL is installed.
#include "launcher/launcher.h"

namespace tarvik::launcher {

// Loads libEGL.so.1, makes a desktop OpenGL context on the default display,
// else on the surfaceless one, reads its version text and its number of
// texture image units, and releases everything again.
GraphicsReport ProbeGraphics();

} // namespace tarvik::launcher
