#pragma once
// The shell's way to the 3D world editor's host: the engine link (start and
// stop, sounds, the walk view, what the 2D pictures ask of the 3D side) and
// the display built-ins' item existence forward to `TheEditorHost`.
#include <memory>

class wxFrame;

namespace tarvik {

class EngineLink;

// The engine link over the host.
std::unique_ptr<EngineLink> MakeEditorHostLink();
// Installs the link and the display built-ins' world side (unless others
// were installed already), and tells the host which layout the command line
// chose. Start-up calls it before the engine starts.
void InstallEditorHost(bool editorLayout);
// The program draws its 3D views into its windows (wxGLCanvas through the
// wx window host); without it, as in tests without a display, the OpenGL
// back end draws off screen through EGL. Set before start-up.
void UseOnScreen3D(bool onScreen);
// The frame whose menus and toolbar the editor disables and enables.
void SetEditorHostFrame(wxFrame* frame);

} // namespace tarvik
