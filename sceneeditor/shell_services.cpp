/*
 * Keeps one shell that is never null. Installing another destroys the former, so a reference from
 * GetSceneEditorShell must not be held across it.
 */
#include "sceneeditor/shell_services.h"

namespace tarvik {

namespace {
std::unique_ptr<SceneEditorShell>& Installed()
{
    static std::unique_ptr<SceneEditorShell> shell = std::make_unique<SceneEditorShell>();
    return shell;
}
} // namespace

SceneEditorShell& GetSceneEditorShell()
{
    return *Installed();
}

void InstallSceneEditorShell(std::unique_ptr<SceneEditorShell> shell)
{
    Installed() = shell ? std::move(shell) : std::make_unique<SceneEditorShell>();
}

} // namespace tarvik
