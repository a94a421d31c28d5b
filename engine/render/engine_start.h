#pragma once
// Starting and stopping the 3D engine: the log, the back end of the asked
// type (falling back to the dummy when it cannot start), the scene graph.
#include "engine/gfx/object_factory.h"

namespace tarvik {

// The back end of a renderer type: 0 and 3 ask for the hardware one. Until
// the OpenGL back end exists every type gets the dummy.
GFX* CreateGraphicsBackend(int type, InstanceHandle instance);

// False only when no back end could be made at all. A running engine is
// stopped first.
bool StartEngine(int type);
// Deletes the scene graph and the back end; TheObjectFactory is null afterwards.
void StopEngine();
// True while the hardware back end runs (the dummy gives no 3D output).
bool HasVideoOutput();

} // namespace tarvik
