#pragma once
// What the scene editor asks of the command hub, which sits above it: the
// status and progress display, the broadcasts to the views, and the item-name
// check. The shell installs its implementation at start-up; without one the
// progress goes nowhere, nothing is broadcast and every name is refused, so
// that linked items fall back to "Unnamed".
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class SceneEditorShell {
public:
    virtual ~SceneEditorShell() = default;
    virtual void SetStatusText(const std::string& /*text*/) {}
    virtual void NextProgressStep() {}
    virtual void SetProgressTotal(float /*total*/) {}
    virtual void SetProgressValue(float /*value*/) {}
    virtual void Broadcast(int32_t /*code*/, int32_t /*parameter*/) {}
    virtual void BroadcastRefresh() {}
    virtual bool IsValidItemName(const std::string& /*name*/) const { return false; }
};

SceneEditorShell& GetSceneEditorShell();
// Null puts the default back.
void InstallSceneEditorShell(std::unique_ptr<SceneEditorShell> shell);

// The broadcast code for changed connections or ports.
inline constexpr int32_t kNotifyConnectionsChanged = 3;

} // namespace tarvik
