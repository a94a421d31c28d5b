// The simulation document's load, build and save, and the services it lends
// the executive and the built-ins; the run loop is in simulation_run.cpp.
#include "app/document/simulation_document.h"
#include "app/document/document_parts.h"
#include "app/shape_records.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/utils.h>

#include "app/central_command.h"
#include "app/dialogs/io_changes_dialog.h"
#include "app/dialogs/io_default_dialog.h"
#include "app/document/file_commands.h"
#include "app/main_frame.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/user_options.h"
#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/number_text.h"
#include "core/base/user_notice.h"
#include "dcs/interfaces.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "sceneeditor/engine_editor.h"
#include "builtins/engine_builtins.h"
#include "builtins/simulation_builtins.h"
#include "language/functions/function_library.h"
#include "language/functions/string_functions.h"
#include "libraries/item_library_service.h"
#include "libraries/library_set.h"
#include "libraries/template_library.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/config_file.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/interval_executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/trailer.h"
#include "world/editor/editor_host.h"
#include "world/model/pipe_path.h"
#include "world/model/shape_handle.h"

namespace tarvik {

using namespace document_parts;

bool g_Loading = false;
bool g_FullRefreshPending = false;
bool g_RunRequest = false;
int32_t g_SavedRunKind = 1;
MessageLocation g_StopMessage;

namespace {

std::vector<PendingTextSource*>& TextSources()
{
    static std::vector<PendingTextSource*> sources;
    return sources;
}

// `name` against the working folder of now; empty stays empty, and a name
// that cannot be made absolute stays as it is.
std::string AbsolutePath(const std::string& name)
{
    if (name.empty())
        return name;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.string();
}

// The hourglass only where a GUI runs.
class BusyCursor {
public:
    BusyCursor() : shown_(wxTheApp != nullptr && GetMainFrameOrNull() != nullptr)
    {
        if (shown_)
            wxBeginBusyCursor();
    }
    ~BusyCursor() { Restore(); }
    void Restore()
    {
        if (shown_)
            wxEndBusyCursor();
        shown_ = false;
    }

private:
    bool shown_;
};

std::string JoinedCommandLine()
{
    wxTarvikApp* app = GetTarvikApp();
    return app ? app->GetCommandLine() : std::string();
}

// Templates' procedures see the configuration's global variables.
void AddGlobalListsToTemplates()
{
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    TemplateLibrary& templates = GetMergedTemplateLibrary();
    templates.AddVariableListToAll(&system.globalStatic);
    templates.AddVariableListToAll(&system.globalDynamic);
}

// What the executive asks of the shell while it loads, builds and saves.
class DocumentRuntimeLinks final : public RuntimeLinks {
public:
    // An exported configuration carries its libraries; any other names their files.
    void WriteLibraries(Archive& archive, bool exportForm, int32_t saveMode) override
    {
        if (exportForm)
            GetLibrarySet().SaveEmbedded(archive, saveMode);
        else
            GetLibrarySet().SaveByReference(archive);
    }
    void ReadLibraries(Archive& archive, bool exportForm) override
    {
        // Neither load reads the version: each block carries its own.
        if (exportForm)
            GetLibrarySet().LoadEmbedded(archive, 0.0f);
        else
            GetLibrarySet().LoadByReference(archive, 0.0f);
        AddGlobalListsToTemplates();
    }
    void UseDefaultLibraries() override
    {
        GetLibrarySet().LoadFromDirectory();
        AddGlobalListsToTemplates();
    }
    void SetStatusText(const std::string& text) override { g_CentralCommand.SetStatusText(text); }
    void NextProgressStep(double total) override
    {
        g_CentralCommand.NextProgressStep();
        g_CentralCommand.SetProgressTotal(static_cast<float>(total));
    }
    void SetProgressValue(double value) override { g_CentralCommand.SetProgressValue(static_cast<float>(value)); }
    void BroadcastRefresh() override { g_CentralCommand.BroadcastRefresh(); }
    void WriteUserOptionDefaults(Archive& archive) override { g_UserOptions.WriteToArchive(archive); }
    void ReadUserOptionDefaults(Archive& archive) override { g_UserOptions.ReadFromArchive(archive); }
    void LoadUserOptionsFile() override { g_UserOptions.LoadFile(); }
    void PlayEngineSound(const std::string& name) override { Engine().PlayEngineSound(name); }
    // The 3D settings block belongs to every configuration file, with or
    // without a running engine, so that each file reads back.
    void Write3DWorldSettings(Archive& archive) override { TheEditorHost.WriteSceneSettings(archive); }
    void Read3DWorldSettings(Archive& archive, float version) override
    {
        TheEditorHost.ReadSceneSettings(archive, version);
    }
    void HangItemUnderArea(SimObjBase* item) override { TheEditorHost.AttachShapeToProcessArea(ShapeOfItem(item)); }
    void Refresh3DItems() override { TheEditorHost.RefreshAllShapes(true); }
    // The scan of a server met while a configuration loads; without a frame
    // there is nobody to ask, and nothing is applied.
    bool ShowIOChanges(DCSIServer* server) override
    {
        wxMainFrame* frame = GetMainFrameOrNull();
        if (!frame)
            return false;
        wxIOChangesDetectedDlg dialog(&GetSimulationExecutive(), Ptr<DCSIServer>(server), frame);
        return dialog.ShowModal() == wxID_OK;
    }

    // The scene is the last section of the configuration; the material marks
    // are reset between sections in either direction.
    void ResetMaterialReferences() override
    {
        TheMaterialContainer.BeginWrite();
        TheMaterialContainer.BeginRead(false);
    }
    void SaveScene(Archive& archive) override { SaveSceneSection(archive); }
    bool LoadScene(Archive& archive, float version) override
    {
        const bool read = TheEngineEditor.LoadScene(archive, version);
        if (!read && TheEngineEditor.SceneUnreadable())
            GetSimulationExecutive().sceneUnreadable = true;
        return read;
    }
    void SaveSceneDynamic(Archive& archive) override { TheSceneEngine.SaveDynamicState(archive); }
    void ResetSceneDynamic() override { TheMaterialContainer.BeginMerge(); }
    void LoadSceneDynamic(Archive& archive, float version) override
    {
        TheSceneEngine.LoadDynamicState(archive, version);
    }
};

// The program's procedure libraries, as the shell's start-up, exit prompt and
// library commands see them.
class DocumentLibraryLink final : public LibraryLink {
public:
    void ClearLibraries() override
    {
        PrepareFunctionLibrary();
        GetLibrarySet().Reset();
    }
    bool LibrariesChanged() const override { return GetLibrarySet().modified != 0; }
    void SaveAllLibraries() override { GetLibrarySet().SaveAll(); }
};

// What the engine built-ins ask of the shell.
class DocumentShellRequests final : public ShellRequests {
public:
    void RequestRun() override { g_RunRequest = true; }
    void RequestStop(const MessageLocation& message) override
    {
        // The first stop of a step wins.
        if (g_UserOptions.runTerminateCond == 10)
            return;
        g_SavedRunKind = g_UserOptions.runTerminateCond;
        g_UserOptions.runTerminateCond = 10;
        g_StopMessage = message;
    }
    void RequestCloseAfterRun() override { g_CentralCommand.exitAfterRun = true; }
    void SetHotKeysEnabled(bool enabled) override { g_UserOptions.SetFlag(kHotKeysEnabled, enabled); }
    std::string ParameterFile() const override
    {
        wxTarvikApp* app = GetTarvikApp();
        return app ? app->GetLaunchArguments().parameterFile : std::string();
    }
};

// The procedure a start or end item runs after a load or at an unexpected
// end: its Simulate procedure for the current scenario (falling back to the
// default block's), when that holds anything to run.
ProcedureForSimObj* StartItemProcedure(const SimObjBase* object)
{
    if (!object || !object->IsKindOf(kTypeSimObj))
        return nullptr;
    const auto* item = static_cast<const SimObj*>(object);
    ProcedureForSimObj* procedure = item->programBlocks ? item->programBlocks->GetSimulate() : nullptr;
    if (!procedure)
        return nullptr;
    const bool holdsTree = procedure->treeForm && procedure->syntaxTree;
    return IsBlankText(procedure->text) && !holdsTree ? nullptr : procedure;
}

// The shell's view of the run-time, completed with what the document owns:
// the loaded configuration's start-up settings, its start and end items'
// procedures, the run mode kept over a stop and the pending run.
class DocumentSimulationLink final : public SimulationLink {
public:
    AutoStartSettings GetAutoStartSettings() const override
    {
        StartSettings start = GetSimulationExecutive().system.GetStartSettings();
        AutoStartSettings settings;
        settings.startArea = static_cast<SimObjBase*>(start.area);
        settings.startObject = static_cast<SimObjBase*>(start.item);
        settings.startRunning = start.flagA;
        settings.endObject = static_cast<SimObjBase*>(start.item2);
        settings.reportTermination = start.flagC;
        return settings;
    }
    bool HasProcedure(const SimObjBase* object) const override { return StartItemProcedure(object) != nullptr; }
    void EvaluateProcedure(SimObjBase* object) override
    {
        ProcedureForSimObj* procedure = StartItemProcedure(object);
        // A procedure that does not compile has nothing to run; its build reported it.
        if (!procedure || !procedure->IsCurrent())
            return;
        // Failures are reported as a handler's are. Reporting one stops a run;
        // it must not make a failed or outdated build look runnable.
        SimulationExecutive& executive = GetSimulationExecutive();
        const int32_t runState = executive.runState;
        executive.RunHandler(procedure);
        if (runState < 0)
            executive.runState = runState;
    }
    void RememberRunMode() override
    {
        g_SavedRunKind = g_UserOptions.runTerminateCond;
        GetSimulationExecutive().settings.previousRunLimitKind = g_UserOptions.runTerminateCond;
    }
    void SetPendingRun() override { g_RunRequest = true; }
};

} // namespace

void document_parts::Post(const std::string& text)
{
    GetMessageLog().PostText(text);
}

std::string document_parts::Format(const char* format, long long value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void document_parts::CopyRunSettings(SimulationExecutive& executive)
{
    RunSettings& settings = executive.settings;
    settings.continuousExecutive = g_UserOptions.IsContinuousExecutive();
    settings.discreteExecutive = g_UserOptions.IsDiscreteExecutive();
    settings.maxBalancePasses = g_UserOptions.GetMaxBalancePasses();
    settings.maxTimePerPass = g_UserOptions.GetMaxTimePerPass();
    settings.intervalBurst = g_UserOptions.GetIntervalBurst();
    settings.runLimitKind = g_UserOptions.runTerminateCond;
}

void document_parts::StopAfterFailedStep(SimulationExecutive& executive)
{
    executive.runState = executive.system.built ? 0 : -1;
}

void RegisterPendingTextSource(PendingTextSource* source)
{
    if (source)
        TextSources().push_back(source);
}

void UnregisterPendingTextSource(PendingTextSource* source)
{
    auto& sources = TextSources();
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

bool PostPendingTexts()
{
    bool posted = false;
    for (PendingTextSource* source : TextSources()) {
        std::string text = source->PendingText();
        if (text.empty())
            continue;
        Post(text);
        source->ResetPendingText();
        posted = true;
    }
    return posted;
}

RuntimeLinks& ShellRuntimeLinks()
{
    static DocumentRuntimeLinks links;
    return links;
}

void PrepareFunctionLibrary()
{
    // The simulation's families join before any creation of the built-ins,
    // the library set's included; installing them again changes nothing.
    InstallSimulationBuiltIns();
    SetItemNameRule(&CentralCommand::IsValidItemName);
    FunctionLibrary& library = GetFunctionLibrary();
    if (library.Count() == 0)
        library.CreateBuiltIns();
}

void ResetLibraries()
{
    Libraries().ClearLibraries();
    AddGlobalListsToTemplates();
}

SimulationDocument::SimulationDocument()
{
    GetSimulationExecutive().links = &ShellRuntimeLinks();
    // The option keys take their units from the converter.
    Libraries().InitializeUnitConverter();
    RegisterUserOptionKeys();
    PrepareFunctionLibrary();
    Reset();
    ResetLibraries();
}

SimulationDocument::~SimulationDocument()
{
    GetSimulationExecutive().Clear();
}

void SimulationDocument::Reset()
{
    lastRunStatus = -99999;
    lastRefreshTime = 0;
    runStartTime = 0;
    elapsedSeconds = 0;
    passCounter = 0;
    runCountdown = 0;
    continueFlag = false;
    g_CentralCommand.CloseFloatingWindows();
    GetSimulationExecutive().Clear();
    g_CentralCommand.Broadcast(kBroadcastClosing);
    g_CentralCommand.SetModified(false);
}

void SimulationDocument::ConnectIOSystems(const std::string& file)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    if (!factory)
        return;
    SimulationExecutive& executive = GetSimulationExecutive();
    // The stored list names each IO system by its server kind.
    std::vector<int32_t> kinds;
    if (!file.empty())
        kinds = ReadIoSystemCodes(file, executive.links);
    // A new configuration, and a file that holds no list of its own (too old,
    // or unreadable), get the default IO system.
    if (kinds.empty() || kinds.back() == -1)
        kinds.push_back(kFisherLive);
    wxMainFrame* frame = GetMainFrameOrNull();
    for (int32_t kind : kinds) {
        if (kind <= 0)
            continue;
        // A kind with a live and a dummy variant: the user picks one. While
        // the live variant is unavailable the dialog could only offer the
        // dummy one, so that is taken without asking, with or without a frame.
        int liveKind = 0;
        if (IsIOStructureChanged(factory, kind, &liveKind)) {
            const int availability = factory->GetLiveAvailability(liveKind);
            if (availability != 1 && availability != 2) {
                kind = factory->GetDummyType(kind);
            } else if (frame) {
                wxIODefaultDlg dialog(kind, frame, factory);
                dialog.ShowModal();
                kind = dialog.ChosenType();
            }
        }
        const char* connection = factory->GetConnectionName(kind);
        const std::string kindName = connection ? connection : "";
        Ptr<DCSIServer> server = connection ? factory->CreateServer(connection) : Ptr<DCSIServer>();
        if (!server || !server->Connect() || !server->Initialize(false)) {
            Post("Error: Connecting or scanning the '" + kindName + "' IO system has failed.");
            continue;
        }
        if (!executive.FindIOSystemByName(server->GetName() ? server->GetName() : ""))
            executive.AddIOSystem(server);
    }
}

void SimulationDocument::Load()
{
    g_Loading = true;
    g_TarvikDoc = this;
    SimulationExecutive& executive = GetSimulationExecutive();
    // The linked items of the old scene go while the simulation still holds them.
    TheEngineEditor.ResetScene();
    GetMessageLog().ClearLog();
    Reset();
    g_CentralCommand.CloseFloatingWindows();
    ResetLibraries();
    // The last configuration's materials that nothing holds any more go
    // before the next one brings its own.
    TheEditorHost.RemoveSceneMaterials();
    // The editor's selection goes with the shapes that the reset deletes.
    TheEditorHost.ForgetSelection();

    g_CentralCommand.MarkOperationStart();
    // Held absolute, so that a later change of the working folder (by a file
    // dialog, say) cannot point the save, or the IO database beside it, elsewhere.
    fileName = AbsolutePath(g_CentralCommand.GetSimulationFile());
    g_CentralCommand.SetSimulationFile("");
    // In the editor the quiz named at launch goes with the launched
    // simulation; a later New or Open is the author's own.
    if (LaunchMode != 1 && loadedBefore)
        g_LaunchQuizName.clear();
    loadedBefore = true;

    const std::string commandLine = JoinedCommandLine();
    if (!fileName.empty()) {
        StoreFolderOfPath(fileName);
    } else {
        wxTarvikApp* app = GetTarvikApp();
        const std::string program = app ? app->GetLaunchArguments().programName : std::string();
        StoreFolderOfPath(program.empty() ? std::filesystem::current_path().string() + "/" : program);
    }

    if (fileName.empty()) {
        autosavePath = "untitled.sos";
    } else {
        autosavePath = std::filesystem::path(fileName).filename().string();
        SetLoadedFile(fileName);
    }
    autosavePath = JoinBaseFolder("autosave/" + autosavePath);

    // Without a file the program may itself carry a simulation (an executable
    // made from one); a plain program file is a new configuration.
    std::string executable;
    if (fileName.empty() && PackedFileTrailerReader().HoldsAppendedSimulation(programFile))
        executable = programFile;

    // A program carrying its simulation makes the IO systems that it lists itself.
    if (executable.empty())
        ConnectIOSystems(fileName);

    wxMainFrame* frame = GetMainFrameOrNull();
    BindFileCommands(frame, this);
    if (frame)
        frame->Enable(false);
    const bool reads = !fileName.empty() || !commandLine.empty() || !executable.empty();
    if (reads && frame)
        g_CentralCommand.ShowSplash(frame, 9, true);

    // Pipes of an old file take their default radius from the first one read in this load.
    ResetPipeReadState();
    bool ok = true;
    bool opened = false;
    if (reads) {
        // Whatever a damaged file makes the reading or the build throw ends
        // as a failed load, with an empty simulation.
        try {
            opened = executive.Open(fileName, true, executable);
            ok = opened && executive.Build(false);
        } catch (...) {
            Post(DescribeCurrentException());
            executive.system.Clear();
            opened = ok = false;
        }
        if (!opened)
            executive.runState = -1;
        openFailed = !opened && !fileName.empty();
    } else {
        openFailed = false;
    }
    // The items now hold the procedures of the libraries just loaded.
    executive.system.StoreLibraryGeneration();
    if (!ok)
        GetUserNotice().Show("Problems loading simulation file: '" + fileName + "'.  Please check the error messages.",
                             "Tarvik");
    // The run-time layout has no message view: a scene that could not be read
    // is said in a box, and the file is kept from a save that would drop it.
    unreadSceneFile.clear();
    if (opened && executive.sceneUnreadable) {
        unreadSceneFile = fileName;
        GetUserNotice().Show("The 3D scene in '" + fileName +
                                 "' could not be read; the simulation was loaded without it.\n"
                                 "Saving over this file would lose its 3D scene.",
                             "Tarvik");
    }
    if (frame)
        frame->Enable(true);
    g_CentralCommand.CloseSplash();
    PostPendingTexts();

    // The editor's document (and in the editor layout its output window in
    // the picture pane) exists from the first load on.
    Engine().CreateEditorWindows(frame ? (frame->pictureContainer ? frame->pictureContainer : frame) : nullptr);
    if (opened) {
        // The read shapes take their areas' lights, the scene's bounds are
        // recomputed from the root down, and the text planes show their
        // elements as the file left them.
        TheEditorHost.ApplyParentLights();
        TheEditorHost.ResetSceneSlots();
        if (TheEditorHost.RefreshAllPolyObjectTexts())
            TheEditorHost.RefreshEditorOutput();
    }

    if (QuizNamedAtLaunch()) {
        // Quizzes belong to the run-time's scenario table.
        if (!executive.SetScenarioByName(g_LaunchQuizName)) {
            GetUserNotice().Show("Problems occurred when trying to load quiz '" + g_LaunchQuizName + "'.", "Tarvik");
            g_Loading = false;
            return;
        }
        g_UserOptions.runTerminateCond = 6;
        Run();
    }

    if (wxTheApp && frame)
        wxSafeYield(nullptr, true);

    g_CentralCommand.Broadcast(kBroadcastFullRefresh);
    SimObjBase* current = g_CentralCommand.selectedObject;
    g_CentralCommand.selectedObject = nullptr;
    g_CentralCommand.SetSelectedObject(current, true);
    g_CentralCommand.Broadcast(kBroadcastReselect);
    g_CentralCommand.Broadcast(kBroadcastLoadFinished);

    g_CentralCommand.DingIfSlow();
    g_Loading = false;
    // A configuration without 3D content needs no video to run, so the
    // auto-start never closes the program for lack of it.
    const bool videoCapable = g_CentralCommand.videoCapable;
    g_CentralCommand.videoCapable = true;
    g_CentralCommand.RunAutoStart();
    g_CentralCommand.videoCapable = videoCapable;
    UpdateTitle();
}

std::string SimulationDocument::ComposeTitle() const
{
    std::string title = fileName.empty() ? std::string("Unnamed Simulation Configuration") : fileName;
    SimulationExecutive& executive = GetSimulationExecutive();
    if (g_CentralCommand.selectedObject) {
        title += "  |  " + executive.system.GetItemFullName(g_CentralCommand.selectedObject);
    } else if (executive.currentItem) {
        std::string name = executive.system.GetItemFullName(static_cast<SimObjBase*>(executive.currentItem));
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        title += "  |  " + name;
    }
    return title + " - Tarvik";
}

void SimulationDocument::UpdateTitle()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        return;
    frame->SetTitle(wxString::From8BitData(ComposeTitle().c_str()));
}

bool SimulationDocument::Build()
{
    int code = 0;
    bool succeeded = false;
    SimulationExecutive& executive = GetSimulationExecutive();
    try {
        g_CentralCommand.MarkOperationStart();
        code = 1;
        g_CentralCommand.Broadcast(kBroadcastBuildStarted);
        code = 2;
        GetMessageLog().ClearLog();
        code = 3;
        Post("Starting build.");
        code = 4;
        g_CentralCommand.Broadcast(kBroadcastRunState);
        code = 5;
        BusyCursor busy;
        code = 6;
        CopyRunSettings(executive);
        executive.Build(false);
        // The build compiled the items against the libraries as they are.
        executive.system.StoreLibraryGeneration();
        code = 8;
        if (!executive.system.built || executive.runState == -1) {
            Post("*** Build failed.");
            executive.runState = -1;
        } else {
            code = 9;
            // A good build leaves the items initialised for a fresh run.
            executive.RequestInitialisation(1);
            g_CentralCommand.SetModified(false);
            Post("Build complete.   0 errors");
            executive.runState = 0;
            built = true;
            succeeded = true;
        }
        code = 10;
        busy.Restore();
        code = 11;
        LiveRefresh();
        code = 12;
        g_CentralCommand.DingIfSlow();
    } catch (...) {
        GetUserNotice().Show("Exception in TarvikDoc::Build, code=" + std::to_string(code), "Message");
        // Thrown while the items were being built: they are half built, so a
        // Run must ask for a build rather than start them.
        if (code >= 6 && code <= 8)
            GetSimulationExecutive().runState = -1;
    }
    return succeeded;
}

bool SimulationDocument::Save()
{
    if (fileName.empty())
        return false;
    return SaveAs(fileName);
}

bool SimulationDocument::SaveAs(const std::string& chosen)
{
    if (chosen.empty())
        return false;
    const std::string name = AbsolutePath(chosen);
    SimulationExecutive& executive = GetSimulationExecutive();
    // Every failure has been shown to the user; the document stays as it was.
    if (!executive.Save(&name, nullptr, 0, false))
        return false;
    fileName = name;
    openFailed = false;
    executive.simulationFileName = name;
    executive.ioDatabaseFileName = name + ".dcs";
    SetLoadedFile(name);
    g_CentralCommand.SetModified(false);
    UpdateTitle();
    return true;
}

// The chooser of the library search: the shell's file dialog, and none
// (always cancelled) where no GUI runs.
std::string ChooseLibraryFile(const std::string& wildcard)
{
    if (!wxTheApp || !GetMainFrameOrNull())
        return {};
    return g_CentralCommand.ChooseFile(nullptr, wildcard, "", false);
}

void InstallSimulationDocument()
{
    // Procedures keep the executive of their compile, so it comes first.
    InstallProgramIntervals();
    InstallLibraryLink(std::make_unique<DocumentLibraryLink>());
    SetLibraryGenerationSource(&LibraryGeneration);
    SetXmlEntityConverters(&CentralCommand::EscapeXmlEntities, &CentralCommand::UnescapeXmlEntities);
    SetLibraryFileChooser(&ChooseLibraryFile);
    SetItemLibrary(&GetLoadedItemLibrary());
    InstallSimulationLink(std::make_unique<DocumentSimulationLink>());
    static DocumentShellRequests shell;
    InstallShellRequests(&shell);
    InstallDocumentFactory([] { return std::make_unique<SimulationDocument>(); });
    // Configurations carry the 3D shapes of their items.
    InstallShapeRecords();
}

} // namespace tarvik
