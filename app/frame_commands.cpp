// The main frame's menu and toolbar commands and their update handlers. Most
// hand the work to the document, the hub, the executive, the DCS servers, the
// dialogs or the 3D editor; questions and message boxes go through the user
// notice.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/bulk_tags.h"
#include "app/central_command.h"
#include "app/dialogs/io_default_dialog.h"
#include "app/dialogs/io_options_dialog.h"
#include "app/dialogs/metric_dialog.h"
#include "app/dialogs/profiling_dialog.h"
#include "app/dialogs/run_burst_dialog.h"
#include "app/dialogs/small_dialogs.h"
#include "app/dialogs/user_input_dialog.h"
#include "app/document/file_commands.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/user_options.h"
#include "core/base/atomic_file.h"
#include "core/base/user_notice.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

namespace {

// The bit in the user options' flag word that the menu item, its update handler and
// OnLoadDynamicState share.
constexpr uint32_t kIndependentGraphics = 0x400;
constexpr int kIdSaveTrendData = 6069;
constexpr int kIdIndependentGraphics = 6091;
// Up to 25 names are listed at once; from 26 on ShowNameList asks first.
constexpr int kAskFirstLimit = 26;

SimulationDocument* Document()
{
    // Null before the application exists, or when its document is of another type, so callers test
    // the result before they use it.
    wxTarvikApp* app = GetTarvikApp();
    return app ? dynamic_cast<SimulationDocument*>(app->GetDocument()) : nullptr;
}

void Post(const std::string& text)
{
    GetMessageLog().PostText(text);
}

std::string HubFileChooser(const std::string& wildcard, bool save)
{
    // An empty path stands for a cancelled choice; the commands that ask for a file return on it
    // without doing anything.
    return g_CentralCommand.ChooseFile(nullptr, wildcard, "", save);
}

// The shown text of a count: "%d" with the singular or plural noun.
std::string Counted(const char* format, std::size_t count)
{
    // The format must hold exactly one %d. Text beyond 127 characters is cut off.
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    return text;
}

// The run kind of the document's run control.
int32_t& RunKind()
{
    // Returned by reference so that a command can put its own kind in for one run and write the
    // user's kind back afterwards.
    return g_UserOptions.runTerminateCond;
}

// A list of names the user may see: at once when short, else after a question.
void ShowNameList(const std::vector<std::string>& names, const char* countFormat, const char* heading)
{
    // An empty list shows nothing, so callers may pass both of their lists without checking which
    // one has entries.
    if (names.empty())
        return;
    std::string text = Counted(countFormat, names.size());
    if (names.size() < static_cast<std::size_t>(kAskFirstLimit)) {
        text += "\n\n";
        for (const std::string& name : names)
            text += name + "\n";
        GetUserNotice().Show(text, "Tarvik");
        return;
    }
    // The count doubles as the question: 30 duplicates give "30 tags were duplicates.  Do you wish
    // to see them?". The heading is used only in this long form.
    if (!GetUserNotice().Ask(text + "  Do you wish to see them?", "Tarvik"))
        return;
    std::string list = heading;
    for (const std::string& name : names)
        list += name + "\n";
    GetUserNotice().Show(list, "Tarvik");
}

// Asks for the text to search for; nothing when the user cancelled.
bool AskSearchText(wxWindow* parent, std::string& text)
{
    wxGenericUserInputDlg dialog(parent, "Enter search string:", std::string(), 0, std::string());
    // On cancel the caller's text is left as it was.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text = dialog.resultText;
    return true;
}

void PostSearchResult(const std::vector<MessageLocation>& locations, std::size_t count)
{
    // The count is passed apart from the list because the text search reports its own number. With
    // a count of 0 no list is posted, but the closing "Search found 0 occurrences" still is.
    if (count > 0)
        GetMessageLog().PostList(locations);
    GetMessageLog().PostMessage(
        MessageLocation(count == 1 ? std::string("Search found 1 occurrence")
                                   : Counted("Search found %d occurrences", count)));
    // Sent after the posts, so that views redrawn by it already find the result in the log.
    g_CentralCommand.Broadcast(kNotifyValues);
}

} // namespace

// The file commands ask for paths through this pointer, so another chooser can be put in its place
// without a dialog being opened.
wxMainFrame::FileChooser wxMainFrame::chooseFile = &HubFileChooser;

namespace {

// Searches depth first and returns the first match, or null. The modifiers must match exactly: an
// item on Ctrl+S is not found for Ctrl+Shift+S.
const wxMenuItem* FindAccelerated(const wxMenu& menu, int keyCode, int flags)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (const wxMenu* sub = item->GetSubMenu()) {
            if (const wxMenuItem* found = FindAccelerated(*sub, keyCode, flags))
                return found;
            // An item that opens a submenu is not tested for a key of its own.
            continue;
        }
        // GetAccel hands over a new object, or null for an item without a key; the unique_ptr
        // frees it on each turn.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetKeyCode() == keyCode && accel->GetFlags() == flags)
            return item;
    }
    return nullptr;
}

} // namespace

// True means that the key is used up, false that no menu item claims it and the caller may pass it
// on.
bool wxMainFrame::RunAccelerator(const wxKeyEvent& key)
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return false;
    int flags = wxACCEL_NORMAL;
    if (key.ControlDown())
        flags |= wxACCEL_CTRL;
    if (key.AltDown())
        flags |= wxACCEL_ALT;
    if (key.ShiftDown())
        flags |= wxACCEL_SHIFT;
    int code = key.GetKeyCode();
    // Menu accelerators hold letters in upper case, so 'a' (97) becomes 'A' (65) before the
    // comparison. Shift is told by its flag, not by the letter's case.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const wxMenuItem* item = FindAccelerated(*bar->GetMenu(i), code, flags);
        if (!item)
            continue;
        // A disabled item still claims its key, so the key does not go on to do something else in
        // the focused window.
        if (!item->IsEnabled())
            return true;
        // After the key's own dispatch, so that a dialog the command opens starts from the event loop.
        const int id = item->GetId();
        // Only the id is captured, so the delayed call does not depend on the menu item still
        // being there.
        CallAfter([this, id] {
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(this);
            ProcessWindowEvent(command);
        });
        return true;
    }
    return false;
}

// --- File commands

void wxMainFrame::OnOpen(wxCommandEvent&)
{
    const std::string path = chooseFile("Project (*.sos)|*.sos", false);
    if (path.empty())
        return;
    // The file is tried before anything changes, so a wrong path leaves the present configuration
    // and its file name alone.
    if (!std::ifstream(path, std::ios::binary)) {
        GetUserNotice().Show("The requested file does not exist", "Tarvik");
        return;
    }
    SimulationDocument* document = Document();
    if (!document)
        return;
    // Load takes no path, so the name has to be set before it is called.
    g_CentralCommand.SetSimulationFile(path);
    Refresh();
    // Lets the pending repaint happen before the load holds up the event loop; wxSafeYield keeps
    // the user from giving input meanwhile.
    wxSafeYield();
    wxBeginBusyCursor();
    document->Load();
    wxEndBusyCursor();
    // The menu holds its own copy of this state, so its check mark is set from the option again
    // once the load is through.
    if (wxMenuBar* bar = GetMenuBar())
        bar->Check(kIdSaveTrendData, g_UserOptions.saveTrendData != 0);
}

void wxMainFrame::OnLoadDynamicState(wxCommandEvent&)
{
    const std::string path = chooseFile("Dynamic data (*.dyn)|*.dyn", false);
    if (path.empty())
        return;
    // A result below 1 counts as failure.
    if (GetSimulationExecutive().LoadDynamicData(&path, 0) < 1)
        GetUserNotice().Show("Problem loading simulation from '" + path + "'.  Please see logfile.txt.", "Tarvik");
    Post("Dynamic load complete.");
    // The full refresh redraws every picture as independent graphics would.
    const bool independent = g_UserOptions.IsFlagSet(kIndependentGraphics);
    g_UserOptions.SetFlag(kIndependentGraphics, true);
    g_CentralCommand.Broadcast(kNotifyFullRefresh);
    // The broadcast has returned by now, so the user's own setting can go back. Restoring it
    // earlier would let pictures redraw without the flag.
    g_UserOptions.SetFlag(kIndependentGraphics, independent);
}

void wxMainFrame::OnSaveTrendData(wxCommandEvent&)
{
    // wx has already flipped the check mark when the command arrives, so the handler copies the
    // mark instead of inverting the option.
    if (wxMenuBar* bar = GetMenuBar())
        g_UserOptions.saveTrendData = bar->IsChecked(kIdSaveTrendData) ? 1 : 0;
}

void wxMainFrame::OnExportVRML(wxCommandEvent&)
{
    SceneEditor().ExportVRMLWithPrompt();
}

void wxMainFrame::OnDumpToFiles(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    std::filesystem::path configuration = executive.simulationFileName.empty()
                                              ? std::filesystem::path("untitled")
                                              : std::filesystem::path(executive.simulationFileName);
    // For "plant/unit.sos" the base name is "plant/unit_objects"; without a simulation file it is
    // "untitled_objects" in the working directory.
    executive.system.DumpToFiles((configuration.parent_path() / (configuration.stem().string() + "_objects")).string());
    Post("Dump to files complete.");
}

// --- Find

void wxMainFrame::OnFindString(wxCommandEvent&)
{
    std::string text;
    if (!AskSearchText(this, text))
        return;
    // The log is cleared only after the dialog was confirmed, so a cancelled search keeps the old
    // messages.
    GetMessageLog().ClearLog();
    Post("Beginning search...");
    // Brings the emptied log and the opening message to the views before the search starts.
    g_CentralCommand.Broadcast(kNotifyValues);
    std::vector<std::string> hits;
    const int count = GetSimulationExecutive().system.FindTextInItems(text, hits);
    // Each hit is plain text here and becomes a location of its own for the log, whereas
    // OnFindItem gets finished locations.
    std::vector<MessageLocation> locations(hits.begin(), hits.end());
    // A negative count is reported as 0, since the cast would turn it into a huge number.
    PostSearchResult(locations, count > 0 ? static_cast<std::size_t>(count) : 0);
}

void wxMainFrame::OnFindItem(wxCommandEvent&)
{
    std::string text;
    if (!AskSearchText(nullptr, text))
        return;
    GetMessageLog().ClearLog();
    Post("Beginning search...");
    g_CentralCommand.Broadcast(kNotifyValues);
    std::vector<MessageLocation> locations = GetSimulationExecutive().system.FindItems(text);
    // Here the list is the whole result, so its length serves as the count.
    PostSearchResult(locations, locations.size());
}

// --- View and tools

void wxMainFrame::OnIndependentGraphics(wxCommandEvent&)
{
    if (wxMenuBar* bar = GetMenuBar())
        g_UserOptions.SetFlag(kIndependentGraphics, bar->IsChecked(kIdIndependentGraphics));
}

void wxMainFrame::OnMetrics(wxCommandEvent&)
{
    wxMetricDlg dialog(this);
    dialog.ShowModal();
}

void wxMainFrame::OnShaderLibrary(wxCommandEvent&)
{
    SceneEditor().OpenShaderLibrary();
}

void wxMainFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDlg dialog(this);
    dialog.ShowModal();
}

void wxMainFrame::OnProfiling(wxCommandEvent&)
{
    ProfilingDialog dialog(this);
    dialog.ShowModal();
}

void wxMainFrame::On3DSettings(wxCommandEvent&)
{
    // The settings belong to an editor document; without one the command does nothing.
    if (SceneEditor().HasEditorDocument())
        SceneEditor().OpenSettingsDialog();
}

void wxMainFrame::OnInputDevices(wxCommandEvent&)
{
    SceneEditor().OpenInputDevicesDialog();
}

void wxMainFrame::OnShowGrid(wxCommandEvent&)
{
    // Flips the option itself, not the menu's mark. Any value other than 0 counts as on and
    // becomes 0; the broadcast then has the pictures follow.
    g_UserOptions.gridActive = g_UserOptions.gridActive ? 0 : 1;
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxMainFrame::OnLaunch2DWindow(wxCommandEvent&)
{
    g_CentralCommand.OpenFloatingWindow(wxDefaultPosition, wxSize(400, 300));
}

void wxMainFrame::OnSoundStop(wxCommandEvent&)
{
    // Sounds have two sources, the simulation's links and the engine, and each has to be silenced
    // separately.
    GetSimulationExecutive().links->StopAllSounds();
    Engine().StopEngineSounds();
}

void wxMainFrame::OnSaveTemplates(wxCommandEvent&)
{
    Libraries().SaveAllLibraries();
}

void wxMainFrame::OnQuickAccess(wxCommandEvent&) {}
void wxMainFrame::OnToggleView(wxCommandEvent&)
{
    // The shell state is the reference for whether the pane shows, and OnUpdate3DView takes its
    // check mark from the same field.
    Show3DPane(!g_ShellState.show3DPane);
}

void wxMainFrame::OnTopView(wxCommandEvent&)
{
    // View 0 is the top view and view 1 the perspective one, the numbers that OnUpdate3DView
    // compares with.
    SceneEditor().SetEditorActiveView(0);
}

void wxMainFrame::OnPerspectiveView(wxCommandEvent&)
{
    SceneEditor().SetEditorActiveView(1);
}

void wxMainFrame::OnUpdate3DView(wxUpdateUIEvent& event)
{
    SceneEditorLink& editor = SceneEditor();
    // Without an output window there is nothing to switch, so the pane and view items are greyed.
    const bool hasOutput = editor.GetEditorOutputWindow() != nullptr;
    switch (event.GetId()) {
    case kIdToggle3DView:
        event.Enable(hasOutput);
        event.Check(g_ShellState.show3DPane);
        break;
    case kIdTopView:
    case kIdPerspectiveView:
        event.Enable(hasOutput);
        // The two items act as a pair: with view 1 active the perspective item is checked and the
        // top item is not.
        event.Check(editor.GetEditorActiveView() == (event.GetId() == kIdTopView ? 0 : 1));
        break;
    case 6130: // the freeze needs the perspective camera
        event.Enable(editor.HasEditorDocument() && editor.IsPerspectiveReady());
        event.Check(editor.IsEditorViewToggleOn(1));
        break;
    case 6129:
        event.Enable(editor.HasEditorDocument());
        event.Check(editor.IsEditorViewToggleOn(0));
        break;
    // The remaining items share toggle 2 and only get a check mark; whether they are enabled is
    // left as it is.
    default:
        event.Check(editor.IsEditorViewToggleOn(2));
        break;
    }
}
void wxMainFrame::OnUnusedCommand(wxCommandEvent&) {}

// --- 3D editor

void wxMainFrame::OnWalk(wxCommandEvent&)
{
    // Mode 3 is requested only while an editor document exists.
    if (SceneEditor().HasEditorDocument())
        SceneEditor().SetEditorMode(3);
}

void wxMainFrame::OnTogglePane(wxCommandEvent& event)
{
    SceneEditorLink& editor = SceneEditor();
    if (!editor.HasEditorDocument())
        return;
    // Maps the command's id to the pane manager's own number. The two do not run in step: 6137 is
    // pane 6, but 6140 is pane 7 and 6146 is pane 15, so a new pane needs its own case.
    int pane = -1;
    switch (event.GetId()) {
    case 6132: pane = 0; break;
    // One command serves two panes: pane 2 while a stairway is selected, pane 1 otherwise.
    case 6133: pane = editor.IsStairwaySelected() ? 2 : 1; break;
    case 6134: pane = 3; break;
    case 6135: pane = 4; break;
    case 6136: pane = 5; break;
    case 6137: pane = 6; break;
    case 6140: pane = 7; break;
    case 6141: pane = 8; break;
    case 6143: pane = 9; break;
    case 6144: pane = 10; break;
    case 6145: pane = 11; break;
    case 6146: pane = 15; break;
    // An id without a case leaves here, so the starting value -1 never reaches TogglePane.
    default: return;
    }
    editor.TogglePane(pane);
}

void wxMainFrame::OnToggleEditorView1(wxCommandEvent&)
{
    if (SceneEditor().HasEditorDocument())
        SceneEditor().SetEditorViewToggles(true, false);
}

void wxMainFrame::OnToggleEditorView2(wxCommandEvent&)
{
    // The perspective test is the one under which OnUpdate3DView enables the freeze item; the
    // command checks for itself because it may arrive without the menu.
    if (SceneEditor().HasEditorDocument() && SceneEditor().IsPerspectiveReady())
        SceneEditor().SetEditorViewToggles(false, true);
}

void wxMainFrame::OnToggleEditorFlag(wxCommandEvent&)
{
    SceneEditor().ToggleEditorFlag();
}

// --- Build and run

void wxMainFrame::OnBuild(wxCommandEvent&)
{
    if (SimulationDocument* document = Document())
        BuildAndSave(*document);
}

void wxMainFrame::OnRun(wxCommandEvent&)
{
    if (SimulationDocument* document = Document())
        document->Run();
}

void wxMainFrame::OnRunOnce(wxCommandEvent&)
{
    SimulationDocument* document = Document();
    SimulationExecutive& executive = GetSimulationExecutive();
    // In these commands runState is 0 when ready, -1 after a failed build or initialization and 1
    // during a run. A run in progress therefore makes the command do nothing.
    if (!document || (executive.runState != 0 && executive.runState != -1))
        return;
    // After a failure a build is tried first; if the state is still -1 afterwards there is nothing
    // that could run.
    if (executive.runState == -1) {
        document->Build();
        if (executive.runState == -1)
            return;
    }
    if (g_CentralCommand.IsModified())
        document->Build();
    const int32_t kind = RunKind();
    // Kind 5 holds for this one run. The user's kind is saved above and must be written back, or
    // the next ordinary run would use 5.
    RunKind() = 5;
    g_CentralCommand.MarkOperationStart();
    // RunToStop is called directly here, so the command itself marks the run as going on and, at
    // the end, as over.
    executive.runState = 1;
    document->RunToStop();
    RunKind() = kind;
    // The refresh comes after the kind is restored but while runState is still 1.
    document->LiveRefresh();
    executive.runState = 0;
}

void wxMainFrame::OnRunBurst(wxCommandEvent&)
{
    SimulationDocument* document = Document();
    RunBurstDialog dialog(this);
    // The dialog opens even without a document; only the run is left out then.
    if (dialog.ShowModal() != wxID_OK || !document)
        return;
    const int32_t kind = RunKind();
    // Kind 4 is in force for the first Run call alone.
    RunKind() = 4;
    document->Run();
    RunKind() = kind;
    if (g_UserOptions.IsFlagSet(RunBurstDialog::kSoundAfterBurst))
        Engine().PlayEngineSound("ding.wav");
    // The kind is back to the user's own by now, so this second run goes on under the normal end
    // condition and not as another burst.
    if (g_UserOptions.IsFlagSet(RunBurstDialog::kRunOnAfterBurst))
        document->Run();
}

void wxMainFrame::OnStop(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    // Nothing is requested when no run is going on, or when the run is of kind 7.
    if (executive.runState == 1 && RunKind() != 7) {
        // The kind is saved before the stop is requested, so the saved value is the one the run
        // was using.
        g_SavedRunKind = RunKind();
        Post("\nStopped by user.");
        g_CentralCommand.RequestStop();
    }
    // Outside the test above, so the command silences the engine even when no run was stopped.
    Engine().StopEngineSounds();
}

void wxMainFrame::OnBuildClean(wxCommandEvent&)
{
    // The question comes before any change, so a refusal leaves the log and the run state
    // untouched.
    if (!GetUserNotice().Ask("Please confirm the build clean.", "Tarvik"))
        return;
    SimulationExecutive& executive = GetSimulationExecutive();
    // Starts the timing that DingIfSlow looks at further down, so it has to come before the build.
    g_CentralCommand.MarkOperationStart();
    g_CentralCommand.Broadcast(kNotifyBuildStarting);
    GetMessageLog().ClearLog();
    Post("Starting build.");
    g_CentralCommand.Broadcast(kNotifyValues);
    wxBeginBusyCursor();
    executive.BuildClean();
    // BuildClean's outcome is read from the executive: an initialisation that is still pending
    // means the build did not get through.
    const bool built = executive.pendingInitialisation == 0;
    if (built) {
        Post("Build clean complete.");
        executive.runState = 0;
    } else {
        Post("*** Build FAILED ***.");
        // With -1 set, OnRunOnce builds again before it runs.
        executive.runState = -1;
    }
    wxEndBusyCursor();
    g_CentralCommand.Broadcast(kNotifyFullRefresh);
    g_CentralCommand.DingIfSlow();
    // A failed build is not saved, nor a configuration without a name.
    SimulationDocument* document = Document();
    if (built && document && !document->fileName.empty())
        SaveConfiguration(*document, document->fileName);
}

void wxMainFrame::OnInitialize(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    Post("Starting initialization.");
    wxBeginBusyCursor();
    // Sounds of the old state are stopped before the simulation starts afresh.
    executive.links->StopAllSounds();
    executive.RequestInitialisation(1);
    // The same sign of failure as in OnBuildClean: the request is still pending after the call.
    if (executive.pendingInitialisation != 0) {
        Post("The simulation failed to initialize.");
        executive.runState = -1;
    } else {
        // Success leaves runState as it was; only failure changes it.
        Post("Initialization complete.");
    }
    wxEndBusyCursor();
    // The pictures are refreshed after a failure as well as after a success.
    if (SimulationDocument* document = Document())
        document->LiveRefresh();
}

// --- IO systems

void wxMainFrame::OnReadTuningData(wxCommandEvent&)
{
    // The servers' tuning read is their cycle: prepared with period 1, asked
    // whether busy with 2, read, and prepared again with period 0.
    std::vector<Ptr<DCSIServer>> servers = GetSimulationExecutive().IOSystems();
    // The list is a copy, so a change to the executive's own list during a read does not disturb
    // the loop.
    for (Ptr<DCSIServer>& server : servers) {
        int slot = 0;
        server->PrepareCycle(1, &slot);
        server->IsBusy(2);
        server->ReadValues();
        server->PrepareCycle(0, nullptr);
    }
    Post("\nFinished reading tuning data.");
    g_CentralCommand.Broadcast(kNotifyValues);
}

void wxMainFrame::OnChangeIOSystem(wxCommandEvent&)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    if (!factory)
        return;
    std::vector<int> chosen;
    {
        // The inner block ends the dialog's life before the loop below opens further dialogs. A
        // cancel returns while the present IO systems are still in place.
        wxIOOptionsDlg dialog(this, factory);
        if (dialog.ShowModal() != wxID_OK)
            return;
        chosen = dialog.SelectedTypes();
    }
    SimulationExecutive& executive = GetSimulationExecutive();
    // The tags' links are released while the servers they belong to are still listed; only then is
    // the list emptied. With no type chosen, the simulation ends up without IO systems.
    executive.system.ReleaseIOTagLinks();
    executive.IOSystems().clear();
    for (int type : chosen) {
        // Starts as the chosen type. IsIOStructureChanged may write another value through the
        // pointer, and if it reports a change while a main frame exists, the dialog's choice
        // replaces both.
        int system = type;
        if (IsIOStructureChanged(factory, type, &system) && GetMainFrameOrNull()) {
            wxIODefaultDlg dialog(type, this, factory);
            dialog.ShowModal();
            system = dialog.ChosenType();
        }
        const char* connection = factory->GetConnectionName(system);
        // A std::string must not be built from a null pointer, so a missing name becomes an empty
        // one.
        const std::string name = connection ? connection : "";
        Ptr<DCSIServer> server = factory->CreateServer(name.c_str());
        // A type that yields no server is passed over and the remaining types are still set up.
        if (!server)
            continue;
        // Added before it connects, so a server that fails below stays in the list and the user is
        // told. Initialize is tried only when Connect succeeded.
        executive.AddIOSystem(server);
        if (!server->Connect() || !server->Initialize(false))
            GetUserNotice().Show("Connecting to or scanning the '" + name + "' IO system has failed.", "Error");
    }
}

void wxMainFrame::OnBulkTagCreate(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    Ptr<DCSIServer> server;
    // This server is offered first. If it is absent or the user declines, the user defined one is
    // offered, and declining that ends the command.
    if (Ptr<DCSIServer> honeywell = executive.GetIOServer(kHoneywellLive))
        if (GetUserNotice().Ask("Do you wish to create Honeywell tags?", "Tarvik"))
            server = honeywell;
    if (!server) {
        if (Ptr<DCSIServer> user = executive.GetIOServer(kUserDefined)) {
            if (!GetUserNotice().Ask("Do you wish to create user defined tags?", "Tarvik"))
                return;
            server = user;
        }
    }
    if (!server)
        return;
    if (!GetUserNotice().Ask("Rules for bulk creation of tags:\n\n1. The new tag names will be read in from a text "
                             "file.\n2. Each tag must have its own line in the file.\n3. Spaces inside a tagname are "
                             "allowed.  Leading and trailing spaces are ignored.\n4. Duplicate tag names will be "
                             "ignored.\n\n Do you wish to proceed?",
                             "Tarvik"))
        return;
    // The file is chosen only after a server is settled and the rules are accepted; up to here
    // every way out leaves the tags as they were.
    const std::string path = chooseFile("Tag file (*.txt)|*.txt", false);
    if (path.empty())
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        GetUserNotice().Show("Unable to open '" + path + "'.", "Message");
        return;
    }
    const BulkTagResult result = CreateTags(*server, ReadTagNames(in));
    GetUserNotice().Show(Counted("%d tags were created.", static_cast<std::size_t>(result.created)), "Message");
    in.close();
    // Asked only when at least one list has entries; ShowNameList then passes over the empty one.
    if ((!result.notCreated.empty() || !result.duplicates.empty()) &&
        GetUserNotice().Ask("Problems happened, do you wish to see them?", "Tarvik")) {
        ShowNameList(result.notCreated, "%d tags were not created.", "Tags not created:\n\n");
        ShowNameList(result.duplicates, "%d tags were duplicates.", "Duplicate tags:\n\n");
    }
    // Runs even when the user does not want to see the problems, so the server is initialized
    // again after every attempt to create tags.
    server->Initialize(false);
}

void wxMainFrame::OnDumpTags(wxCommandEvent&)
{
    Ptr<DCSIServer> server = GetSimulationExecutive().GetIOServer(kUserDefined);
    if (!server)
        return;
    const std::string path = chooseFile("Tag file (*.txt)|*.txt", true);
    if (path.empty())
        return;
    std::string text;
    const int count = server->GetCount();
    for (int i = 0; i < count; ++i) {
        DCSIItem* item = server->GetItem(i);
        const char* name = item ? item->GetName() : nullptr;
        // An item without a name still gets its line, so line numbers keep matching item indexes:
        // names A, none, C give "A", an empty line and "C". One name a line is also the form
        // OnBulkTagCreate reads.
        text += name ? name : "";
        text += '\n';
    }
    // The text is complete before the file is touched, and it is written in one call.
    if (!WriteFileAtomically(path, text))
        GetUserNotice().Show("Unable to open '" + path + "'.", "Tarvik");
}

// --- Update handlers

void wxMainFrame::OnUpdateExit(wxUpdateUIEvent& event)
{
    // Exit is greyed only when both hold: LaunchMode 1 with run kind 5 disables it, while
    // LaunchMode 1 with kind 8, or any other launch mode, leaves it enabled.
    event.Enable(!(LaunchMode == 1 && RunKind() != 8));
}

void wxMainFrame::OnUpdateMakeMultipleConnections(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

void wxMainFrame::OnUpdateIndependentGraphics(wxUpdateUIEvent& event)
{
    // The mark follows the flag, so it stays right when the flag is changed by something other
    // than the menu.
    event.Check(g_UserOptions.IsFlagSet(kIndependentGraphics));
}

void wxMainFrame::OnUpdateSaveTemplates(wxUpdateUIEvent& event)
{
    // Enabled only while some library has changes to save.
    event.Enable(Libraries().LibrariesChanged());
}

void wxMainFrame::OnUpdateBulkTagCreate(wxUpdateUIEvent& event)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    // Either server is enough, matching the two that OnBulkTagCreate offers.
    event.Enable(executive.GetIOServer(kHoneywellLive) || executive.GetIOServer(kUserDefined));
}

void wxMainFrame::OnUpdateDumpTags(wxUpdateUIEvent& event)
{
    // OnDumpTags returns at once without this server, so the item is greyed in the same case.
    event.Enable(static_cast<bool>(GetSimulationExecutive().GetIOServer(kUserDefined)));
}

} // namespace tarvik
