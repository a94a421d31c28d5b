#pragma once
// The scene editor as the shell reaches it: its forms, the walk window that
// start-up opens, the procedure caller's release, and the hub's progress,
// broadcasts and name check that the scene editor asks for.
namespace tarvik {

void InstallSceneEditor();

} // namespace tarvik
