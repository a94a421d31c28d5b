#pragma once
// The painter through which the 3D world's text planes show display elements:
// the element's own display window, never created on screen, draws into a
// memory bitmap of the plane's texture size.
namespace tarvik {

// Installs the painter for the portal world's text planes; done once at start-up.
void InstallTextPlanePainter();

} // namespace tarvik
