#pragma once
// The picture views' side of the 2D display built-ins: the current picture
// when it is 2D, its area, its change zones through the view or window that
// owns it, the grid steps of the user options, and where the current 2D
// picture is shown on the screen.
namespace tarvik {

// Installs the link (once; later calls do nothing).
void InstallDisplayBuiltInsLink();

} // namespace tarvik
