#pragma once
// The shell's side of the 3D window built-ins: the view windows and the main
// picture through the command hub, and the scene editor's walk window.
namespace tarvik {

// Installs the links (once; later calls do nothing).
void InstallWindow3DBuiltInsLink();

} // namespace tarvik
