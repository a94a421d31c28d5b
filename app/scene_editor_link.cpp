/*
 * Connects the shell and the scene editor in both directions through two interfaces. HubServices
 * carries the editor's progress, status and broadcasts to the command hub, and ProgramSceneEditor
 * carries the frame's commands and queries to the engine editor, the editor host and the open
 * document. InstallSceneEditor registers both and then creates the procedure caller. Neither
 * adapter has state of its own; the answers are read from the editor's globals at each call.
 */
#include "app/scene_editor_link.h"

#include <wx/gdicmn.h>

#include "app/central_command.h"
#include "app/subsystem_links.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walking_area.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/procedure_bridge.h"
#include "sceneeditor/shell_services.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/model/portal_stairway.h"

namespace tarvik {

namespace {

class HubServices final : public SceneEditorShell {
public:
    void SetStatusText(const std::string& text) override { g_CentralCommand.SetStatusText(text); }
    void NextProgressStep() override { g_CentralCommand.NextProgressStep(); }
    void SetProgressTotal(float total) override { g_CentralCommand.SetProgressTotal(total); }
    void SetProgressValue(float value) override { g_CentralCommand.SetProgressValue(value); }
    void Broadcast(int32_t code, int32_t parameter) override
    {
        g_CentralCommand.Broadcast(NotificationCode{code, parameter});
    }
    void BroadcastRefresh() override { g_CentralCommand.BroadcastRefresh(); }
    bool IsValidItemName(const std::string& name) const override { return CentralCommand::IsValidItemName(name); }
};

class ProgramSceneEditor final : public SceneEditorLink {
public:
    // The tarvik:: prefix is needed: without it the name would find this method and call itself
    // without end. The same holds for ReleaseProcedureCaller below.
    void LoadEngineEditorForms() override { tarvik::LoadEngineEditorForms(); }
    bool WantsRuntime3DWindow() const override
    {
        return TheEngineEditor.startInWalkView && !TheSceneEngine.GetWalkingAreas().empty();
    }
    void Open3DWindow(const wxPoint& position, const wxSize& size) override
    {
        // The list is checked again here, because front() on an empty list is undefined and a
        // caller need not have asked WantsRuntime3DWindow first. The walk starts at the first
        // area.
        const WalkingAreaReferenceList& areas = TheSceneEngine.GetWalkingAreas();
        if (areas.empty())
            return;
        TheEngineEditor.OpenWalkWindow(ItemLocation(areas.front()), position, size);
    }
    void ReleaseProcedureCaller() override { tarvik::ReleaseProcedureCaller(); }

    // The frame's 3D commands reach the world editor's host and document.
    bool HasEditorDocument() const override { return EditorDocumentPointer != nullptr; }
    void SetEditorMode(int mode) override
    {
        if (EditorDocumentPointer)
            EditorDocumentPointer->SetMode(static_cast<unsigned>(mode));
    }
    bool IsStairwaySelected() const override
    {
        // False without a document and also without a selection, since dynamic_cast of a null
        // pointer gives null.
        return EditorDocumentPointer && dynamic_cast<PortalStairway*>(EditorDocumentPointer->selectedItem);
    }
    void SetEditorViewToggles(bool flipFirst, bool flipSecond) override
    {
        // Each flag becomes 2 or -1 for the host: true and false are passed on as 2 and -1.
        TheEditorHost.SetEditorViewToggles(flipFirst ? 2 : -1, flipSecond ? 2 : -1);
    }
    bool IsPerspectiveReady() const override
    {
        // The output window can exist without its perspective view, so both are tested.
        return TheEditorHost.outputWindow && TheEditorHost.outputWindow->GetPerspectiveView();
    }
    void ToggleEditorFlag() override { ResetCameraKeepsEye = !ResetCameraKeepsEye; }
    wxWindow* GetEditorOutputWindow() const override { return TheEditorHost.outputWindow; }
    void SetEditorActiveView(int which) override
    {
        if (wxOutputWnd* output = TheEditorHost.outputWindow) {
            output->SetActiveView(which);
            output->Refresh(false);
        }
    }
    int GetEditorActiveView() const override
    {
        // Gives -1 when there is no output window, so callers must not take the result as a view
        // number unchecked.
        return TheEditorHost.outputWindow ? TheEditorHost.outputWindow->GetActiveView() : -1;
    }
    bool IsEditorViewToggleOn(int which) const override
    {
        switch (which) {
        case 0: return FreeCameraMode;
        case 1: return CameraFrozen;
        // Any number other than 0 and 1 ends here, and reads the flag that ToggleEditorFlag flips.
        default: return ResetCameraKeepsEye;
        }
    }
    void ExportVRMLWithPrompt() override { TheEditorHost.ExportSceneAsVRML(); }
    void OpenInputDevicesDialog() override { TheEditorHost.ShowInputDevicesDialog(); }
    void OpenSettingsDialog() override { TheEditorHost.ShowSettingsDialog(); }
};

} // namespace

void InstallSceneEditor()
{
    InstallSceneEditorShell(std::make_unique<HubServices>());
    InstallSceneEditorLink(std::make_unique<ProgramSceneEditor>());
    // The hub made the caller when it was built; a program started again in
    // the same process (the tests) needs it once more after a shutdown.
    CreateProcedureCaller();
}

} // namespace tarvik
