#include "app/document/file_commands.h"

#include <wx/frame.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "simulation/runtime/executive.h"
#include "core/base/user_notice.h"

namespace tarvik {
namespace {

enum : int {
    kCommandNew = 6059,
    kCommandOpen = 6060,
    kCommandSave = 6062,
    kCommandSaveAs = 6063,
    kCommandRefresh = 6083,
    kCommandBuild = 6093,
    kCommandRun = 6095,
    kCommandStop = 6098,
};

const char kConfigurationFiles[] = "Simulation files (*.sos)|*.sos|All files (*)|*";

wxFrame* g_boundFrame = nullptr;

std::string ChooseSaveName(wxFrame* frame, const SimulationDocument& document)
{
    return g_CentralCommand.ChooseFile(frame, kConfigurationFiles,
                                       document.fileName.empty() ? "untitled.sos" : document.fileName, true);
}

} // namespace

bool ConfirmDiscardChanges(SimulationDocument& document)
{
    if (!g_CentralCommand.IsModified())
        return true;
    if (!GetUserNotice().Ask("Do you wish to save your changes?", "Tarvik"))
        return true;
    return SaveConfiguration(document, document.fileName);
}

bool OpenConfiguration(SimulationDocument& document, const std::string& file)
{
    if (file.empty())
        return false;
    g_CentralCommand.SetSimulationFile(file);
    document.Load();
    return true;
}

bool SaveConfiguration(SimulationDocument& document, const std::string& chosenName)
{
    if (chosenName.empty())
        return false;
    if (!document.SaveAs(chosenName)) {
        GetUserNotice().Show("Problems saving simulation to file '" + chosenName + "'", "Tarvik");
        return false;
    }
    return true;
}

void BuildAndSave(SimulationDocument& document)
{
    document.Build();
    if (GetSimulationExecutive().runState == 0 && !document.fileName.empty())
        SaveConfiguration(document, document.fileName);
}

void BindFileCommands(wxFrame* frame, SimulationDocument* document)
{
    if (!frame || frame == g_boundFrame)
        return;
    g_boundFrame = frame;
    // Bound handlers run before the frame's own table, so these take the commands over.
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) {
        if (ConfirmDiscardChanges(*document))
            document->Load();
    }, kCommandNew);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        if (!ConfirmDiscardChanges(*document))
            return;
        OpenConfiguration(*document, g_CentralCommand.ChooseFile(frame, kConfigurationFiles, "", false));
    }, kCommandOpen);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        SaveConfiguration(*document, document->fileName.empty() ? ChooseSaveName(frame, *document) : document->fileName);
    }, kCommandSave);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        SaveConfiguration(*document, ChooseSaveName(frame, *document));
    }, kCommandSaveAs);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { BuildAndSave(*document); }, kCommandBuild);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { document->Run(); }, kCommandRun);
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { g_CentralCommand.RequestStop(); }, kCommandStop);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { document->LiveRefresh(); }, kCommandRefresh);
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            g_boundFrame = nullptr;
        event.Skip();
    });
}

} // namespace tarvik
