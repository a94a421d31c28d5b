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
    kCommandBuild = 6093,
    kCommandRun = 6095,
};

const char kConfigurationFiles[] = "Simulation files (*.sos)|*.sos|All files (*)|*";

wxFrame* g_boundFrame = nullptr;

std::string HubFileChooser(wxFrame* frame, const std::string& defaultFile, bool save)
{
    return g_CentralCommand.ChooseFile(frame, kConfigurationFiles, defaultFile, save);
}

ConfigurationFileChooser g_chooser = &HubFileChooser;

std::string ChooseSaveName(wxFrame* frame, const SimulationDocument& document)
{
    return g_chooser(frame, document.fileName.empty() ? "untitled.sos" : document.fileName, true);
}

} // namespace

ConfigurationFileChooser SetConfigurationFileChooser(ConfigurationFileChooser chooser)
{
    ConfigurationFileChooser previous = g_chooser;
    g_chooser = chooser ? chooser : &HubFileChooser;
    return previous;
}

bool ConfirmDiscardChanges(SimulationDocument& document, wxFrame* frame)
{
    if (!g_CentralCommand.IsModified())
        return true;
    if (!GetUserNotice().Ask("Do you wish to save your changes?", "Tarvik"))
        return true;
    return SaveCommand(document, frame);
}

bool SaveCommand(SimulationDocument& document, wxFrame* frame)
{
    // An unnamed configuration is saved under the name the user chooses; so is
    // one whose file could not be read, so that the user confirms replacing it.
    const bool choose = document.fileName.empty() || document.openFailed;
    return SaveConfiguration(document, choose ? ChooseSaveName(frame, document) : document.fileName);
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
    // A build never writes its (empty) simulation over a file that failed to load.
    if (document.Build() && !document.fileName.empty() && !document.openFailed)
        SaveConfiguration(document, document.fileName);
}

void BindFileCommands(wxFrame* frame, SimulationDocument* document)
{
    if (!frame || frame == g_boundFrame)
        return;
    g_boundFrame = frame;
    // Bound handlers run before the frame's own table, so these take the commands over.
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        if (ConfirmDiscardChanges(*document, frame))
            document->Load();
    }, kCommandNew);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        if (!ConfirmDiscardChanges(*document, frame))
            return;
        OpenConfiguration(*document, g_chooser(frame, "", false));
    }, kCommandOpen);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) { SaveCommand(*document, frame); }, kCommandSave);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        SaveConfiguration(*document, ChooseSaveName(frame, *document));
    }, kCommandSaveAs);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { BuildAndSave(*document); }, kCommandBuild);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { document->Run(); }, kCommandRun);
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            g_boundFrame = nullptr;
        event.Skip();
    });
}

} // namespace tarvik
