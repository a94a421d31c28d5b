#pragma once
// The shell's side of the 3D window built-ins: the view windows and the main
// picture through the command hub, the scene editor's walk window, and the
// editor host as the run-time's sound viewer.
namespace tarvik {

// Installs the links (once; later calls do nothing).
void InstallWindow3DBuiltInsLink();

} // namespace tarvik
