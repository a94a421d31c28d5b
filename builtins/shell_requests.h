#pragma once
// What the engine built-ins ask of the shell: requests that the document's
// tick or run loop carries out, the hot-key switch and the parameter file
// named at start. The shell installs its implementation; the default does
// nothing, so the built-ins run without a shell.
#include <string>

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

} // namespace tarvik
