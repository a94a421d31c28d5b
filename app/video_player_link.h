#pragma once
// Installs the video player of the display elements: the 3D world editor's
// wxAVIPlayer, zoomed to fit the element's window.

namespace tarvik {

void InstallVideoPlayer();

} // namespace tarvik
