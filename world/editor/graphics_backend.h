#pragma once
// The choice of the graphics back end by renderer kind: 0 and 3 give the
// OpenGL back end, every other kind the dummy; null when it cannot be made.
// It lives in the engine run-time, whose start makes the back end through
// it, and the editor reaches it from here.
#include "engine/render/engine_start.h"
