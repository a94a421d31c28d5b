#pragma once
// Installs the shell's side of the world editor's walk view (its picture, the
// hub's handler runs and refresh, the user options' pitch limits).

namespace tarvik {

void InstallWalkViewLink();

} // namespace tarvik
