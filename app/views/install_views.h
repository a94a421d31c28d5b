#pragma once
// Puts the picture views in place of the shell's plain panes: the main picture
// view, its container and the floating display windows.
namespace tarvik {

void InstallPictureViews();

} // namespace tarvik
