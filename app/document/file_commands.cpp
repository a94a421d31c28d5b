/*
 * Carries out the frame's menu commands on a SimulationDocument. New and Open pass
 * ConfirmDiscardChanges before anything is loaded, and every save here ends in SaveConfiguration,
 * which guards a file whose scene could not be read and reports a failed write. An empty file name
 * from the chooser means the user cancelled; it travels down as a plain false, so a cancelled save
 * also stops the New or Open that asked for it.
 */
#include "app/document/file_commands.h"

#include <filesystem>

#include <wx/frame.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "simulation/runtime/executive.h"
#include "core/base/user_notice.h"

namespace tarvik {
namespace {

// These must equal the ids that the frame's menu sends, or the handlers bound below are never
// reached.
enum : int {
    kCommandNew = 6059,
    kCommandOpen = 6060,
    kCommandSave = 6062,
    kCommandSaveAs = 6063,
    kCommandBuild = 6093,
    kCommandRun = 6095,
};

// Descriptions and patterns alternate between the bars, as wxWidgets file dialogs expect them.
const char kConfigurationFiles[] = "Simulation files (*.sos)|*.sos|All files (*)|*";

// The frame that already has the handlers; compared by address only.
wxFrame* g_boundFrame = nullptr;

std::string HubFileChooser(wxFrame* frame, const std::string& defaultFile, bool save)
{
    return g_CentralCommand.ChooseFile(frame, kConfigurationFiles, defaultFile, save);
}

// Never null: SetConfigurationFileChooser puts the hub's chooser in place of a null one.
ConfigurationFileChooser g_chooser = &HubFileChooser;

// Tells whether two names mean one file, first on disk, which sees through links, then by
// spelling.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // The disk comparison fails when a file does not exist yet; then "sub/../plant.sos" and
    // "plant.sos" still match once made absolute and normalised.
    const std::filesystem::path left = std::filesystem::absolute(a, error).lexically_normal();
    const std::filesystem::path right = std::filesystem::absolute(b, error).lexically_normal();
    return left == right;
}

// The name offered for a copy beside `file`: "plant copy.sos" for "plant.sos".
std::string OtherName(const std::string& file)
{
    std::filesystem::path path(file);
    return (path.parent_path() / (path.stem().string() + " copy" + path.extension().string())).string();
}

std::string ChooseSaveName(wxFrame* frame, const SimulationDocument& document)
{
    return g_chooser(frame, document.fileName.empty() ? "untitled.sos" : document.fileName, true);
}

} // namespace

ConfigurationFileChooser SetConfigurationFileChooser(ConfigurationFileChooser chooser)
{
    // Returning the old chooser lets a caller put it back later; passing null restores the
    // default.
    ConfigurationFileChooser previous = g_chooser;
    g_chooser = chooser ? chooser : &HubFileChooser;
    return previous;
}

bool ConfirmDiscardChanges(SimulationDocument& document, wxFrame* frame)
{
    if (!g_CentralCommand.IsModified())
        return true;
    // Answering No gives up the changes, so the caller may go on without a save.
    if (!GetUserNotice().Ask("Do you wish to save your changes?", "Tarvik"))
        return true;
    return SaveCommand(document, frame);
}

bool SaveCommand(SimulationDocument& document, wxFrame* frame)
{
    // An unnamed configuration is saved under the name the user chooses; so is
    // one whose file could not be read, so that the user confirms replacing it.
    const bool choose = document.fileName.empty() || document.openFailed;
    return SaveConfiguration(document, choose ? ChooseSaveName(frame, document) : document.fileName, frame);
}

bool OpenConfiguration(SimulationDocument& document, const std::string& file)
{
    if (file.empty())
        return false;
    // Load takes its file name from the hub and clears it there, so the name must be set first.
    // The true below says that a load was started; whether the file could be read is in
    // openFailed.
    g_CentralCommand.SetSimulationFile(file);
    document.Load();
    return true;
}

bool SaveConfiguration(SimulationDocument& document, const std::string& chosenName, wxFrame* frame)
{
    if (chosenName.empty())
        return false;
    // The configuration in hand lacks the scene that the file still holds:
    // the file is replaced only when the user says so.
    if (!document.unreadSceneFile.empty() && SameFile(chosenName, document.unreadSceneFile)) {
        const UserNotice::Choice choice = GetUserNotice().Choose(
            "The 3D scene in '" + document.unreadSceneFile +
                "' could not be read when the file was loaded.\n"
                "Saving over that file would lose the 3D scene for good.\n\n"
                "Save the configuration under another name?",
            "Tarvik", "Save under another name...", "Replace the file");
        if (choice == UserNotice::Choice::Cancel)
            return false;
        // The new name goes through the same checks, so picking the unread file again asks again,
        // and a cancelled chooser returns false.
        if (choice == UserNotice::Choice::First)
            return SaveConfiguration(document, g_chooser(frame, OtherName(document.unreadSceneFile), true), frame);
        // The user's consent is remembered, so later saves to this file no longer ask. After a
        // save under another name the mark stays, and going back to the original file still asks.
        document.unreadSceneFile.clear();
    }
    // SaveAs takes over the new name and clears the modified mark only after a successful write.
    if (!document.SaveAs(chosenName)) {
        GetUserNotice().Show("Problems saving simulation to file '" + chosenName + "'", "Tarvik");
        return false;
    }
    return true;
}

// A build without errors is followed by a save only if the configuration has a name; the question
// about an unread scene can still come up.
void BuildAndSave(SimulationDocument& document)
{
    // A build never writes its (empty) simulation over a file that failed to load.
    if (document.Build() && !document.fileName.empty() && !document.openFailed)
        SaveConfiguration(document, document.fileName);
}

void BindFileCommands(wxFrame* frame, SimulationDocument* document)
{
    // Load calls this each time, with a null frame where no GUI runs; without the test each load
    // would add another set of handlers.
    if (!frame || frame == g_boundFrame)
        return;
    g_boundFrame = frame;
    // Bound handlers run before the frame's own table, so these take the commands over.
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        // The hub's file name is empty after each load, so this starts an empty configuration
        // unless a name has been set there since. The handlers hold a bare document pointer, so
        // the document must live as long as they can be called.
        if (ConfirmDiscardChanges(*document, frame))
            document->Load();
    }, kCommandNew);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        if (!ConfirmDiscardChanges(*document, frame))
            return;
        // A cancelled chooser gives "", which OpenConfiguration refuses, so the present
        // configuration stays.
        OpenConfiguration(*document, g_chooser(frame, "", false));
    }, kCommandOpen);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) { SaveCommand(*document, frame); }, kCommandSave);
    frame->Bind(wxEVT_MENU, [frame, document](wxCommandEvent&) {
        SaveConfiguration(*document, ChooseSaveName(frame, *document), frame);
    }, kCommandSaveAs);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { BuildAndSave(*document); }, kCommandBuild);
    frame->Bind(wxEVT_MENU, [document](wxCommandEvent&) { document->Run(); }, kCommandRun);
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to the frame too, hence the test. Forgetting
        // the frame lets a later one at the same address be bound.
        if (event.GetEventObject() == frame)
            g_boundFrame = nullptr;
        event.Skip();
    });
}

} // namespace tarvik
