#pragma once
// What the engine built-ins ask of the shell: requests that the document's
// tick or run loop carries out, the hot-key switch and the parameter file
// named at start. The shell installs its implementation; the default does
// nothing, so the built-ins run without a shell.
#include <cstdint>
#include <string>

class wxWindow;

namespace tarvik {

class MessageLocation;

class ShellRequests {
public:
    virtual ~ShellRequests() = default;
    // The next tick starts a run.
    virtual void RequestRun() {}
    // The run ends after the current step with this message; the first stop of a step wins.
    virtual void RequestStop(const MessageLocation& /*message*/) {}
    // The program closes once the run has stopped.
    virtual void RequestCloseAfterRun() {}
    virtual void SetHotKeysEnabled(bool /*enabled*/) {}
    virtual std::string ParameterFile() const { return {}; }
};

ShellRequests& Shell();
// Installs `shell` (not owned; null restores the default).
void InstallShellRequests(ShellRequests* shell);

// The view windows (floating windows that show a 2D display) and the main
// picture, as the 3D window built-ins switch between them and the 3D views.
// The default has no windows.
class ViewWindowRequests {
public:
    virtual ~ViewWindowRequests() = default;
    // A new view window at the screen rectangle (-1 each: the toolkit's
    // default position); null when none could be made.
    virtual wxWindow* OpenViewWindow(const int32_t /*position*/[2], const int32_t /*size*/[2]) { return nullptr; }
    // The view window shows the display of the item with that id.
    virtual void ShowItemInViewWindow(wxWindow* /*window*/, int32_t /*itemId*/) {}
    virtual void DestroyViewWindow(wxWindow* /*window*/) {}
    // The view window whose picture is the current 2D picture, or null.
    virtual wxWindow* CurrentViewWindow() { return nullptr; }
    // When the main picture is a 2D picture, it shows the display of the item.
    virtual void ShowItemInMainPicture(int32_t /*itemId*/) {}
    // The document's live refresh, when there is a document.
    virtual void LiveRefresh() {}
};

ViewWindowRequests& ViewWindowShell();
// Installs `views` (not owned; null restores the default).
void InstallViewWindowRequests(ViewWindowRequests* views);

} // namespace tarvik
