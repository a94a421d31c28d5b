/*
 * Passes the scene load's progress to the shell; Begin has to come first, because it sets the
 * total against which Step shows the count that Advance has moved.
 */
#include "sceneeditor/load_progress_reporter.h"

#include "sceneeditor/shell_services.h"

namespace tarvik {

void wxTarvikLoadDialog::Begin(uint32_t total)
{
    LoadProgressInterface::Begin(total);
    SceneEditorShell& shell = GetSceneEditorShell();
    shell.SetStatusText("Loading: 3D Ex");
    shell.NextProgressStep();
    shell.SetProgressTotal(static_cast<float>(total));
}

bool wxTarvikLoadDialog::Step()
{
    const bool moved = Advance();
    GetSceneEditorShell().SetProgressValue(static_cast<float>(stepsDone));
    return moved;
}

} // namespace tarvik
