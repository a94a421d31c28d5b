#pragma once
// The shell's side of the 3D window built-ins: the view windows and the main
// picture through the command hub, the scene editor's walk window, and the
// editor host as the run-time's sound viewer.
#include <cstddef>

namespace tarvik {

// The most view windows procedures may have open at once: far more than any
// display needs side by side (each costs a few hundred kilobytes), few enough
// that a procedure opening windows every interval cannot exhaust the memory.
inline constexpr std::size_t kMaxViewWindows = 64;

// Installs the links (once; later calls do nothing).
void InstallWindow3DBuiltInsLink();

} // namespace tarvik
