#include "app/tarvik_app.h"

#include <dlfcn.h>

#include <wx/button.h>
#include <wx/config.h>
#include <wx/dcscreen.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/editor_host_link.h"
#include "app/forms.h"
#include "app/main_frame.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "app/walk_view_link.h"
#include "app/video_player_link.h"
#include "app/views/display_element_window.h"
#include "app/views/image_window.h"
#include "app/views/text_plane_painter.h"
#include "core/archive/paths.h"
#include "core/base/float_to_int.h"
#include "engine/scene/box_fitting.h"
#include "engine/scene/material_library.h"
#include "app/scene_editor_link.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/scene_names.h"
#include "engine/scene/variable_list.h"
#include "app/template_scene_services.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "platform/single_instance.h"
#include "core/base/user_folders.h"

#ifndef TARVIK_VENDOR
#define TARVIK_VENDOR "Tarvik"
#endif

namespace tarvik {

const char* const kVendorName = TARVIK_VENDOR;
wxFont g_DefaultFont;

namespace {

// Engine code asks for message boxes through the user notice; the program shows them.
class MessageBoxNotice final : public UserNotice {
public:
    void Show(const std::string& text, const std::string& caption) override
    {
        wxMessageBox(wxString::From8BitData(text.c_str()), wxString::From8BitData(caption.c_str()), wxOK);
    }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        return wxMessageBox(wxString::From8BitData(text.c_str()), wxString::From8BitData(caption.c_str()),
                            wxYES_NO) == wxYES;
    }
    Choice Choose(const std::string& text, const std::string& caption, const std::string& first,
                  const std::string& second) override
    {
        wxMessageDialog box(nullptr, wxString::From8BitData(text.c_str()),
                            wxString::From8BitData(caption.c_str()),
                            wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_WARNING);
        box.SetYesNoCancelLabels(wxString::From8BitData(first.c_str()), wxString::From8BitData(second.c_str()),
                                 "Cancel");
        switch (box.ShowModal()) {
        case wxID_YES: return Choice::First;
        case wxID_NO: return Choice::Second;
        default: return Choice::Cancel;
        }
    }
};

MessageBoxNotice g_messageBoxNotice;

// The run-time's part of the options: "save trend data" is the executive's
// trend-history switch.
void ApplyRuntimeOptions(const UserOptions& options)
{
    Simulation().SetTrendHistorySwitch(options.saveTrendData != 0);
}

// GTK gives F10 to the menu bar; here F10 is "Run once", so it must reach the
// program once, as any other key. The call is looked up at run time so that
// the program needs no GTK headers.
void TurnOffMenuBarKey()
{
    using GetSettings = void* (*)();
    using SetProperty = void (*)(void*, const char*, ...);
    auto getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getSettings || !setProperty)
        return;
    if (void* settings = getSettings())
        setProperty(settings, "gtk-menu-bar-accel", "", nullptr);
}

} // namespace

wxTarvikApp* GetTarvikApp()
{
    return dynamic_cast<wxTarvikApp*>(wxTheApp);
}

wxMainFrame* GetMainFrameOrNull()
{
    wxTarvikApp* app = GetTarvikApp();
    return app ? app->GetMainFrame() : nullptr;
}

wxTarvikApp::wxTarvikApp()
{
    // The items' name boxes draw in the display font at the screen's scale.
    SetNameBoxFont([](wxDC& dc) {
        const wxFont& font = g_DefaultFont.IsOk() ? g_DefaultFont : *wxNORMAL_FONT;
        if (wxTarvikApp* app = GetTarvikApp())
            app->SetDCFontScaled(dc, font);
        else
            dc.SetFont(font);
    });
}

wxTarvikApp::~wxTarvikApp() = default;

std::vector<std::string> wxTarvikApp::Arguments() const
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i].ToStdString());
    return arguments;
}

bool wxTarvikApp::CreatedInstanceLock() const
{
    return instanceLock_ && instanceLock_->createdHere();
}

bool wxTarvikApp::OnInit()
{
    TurnOffMenuBarKey();
    SetUserNotice(&g_messageBoxNotice);

    instanceLock_ = std::make_unique<SingleInstanceLock>("Tarvik_unique_instance_checker_mutex");
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SetVendorName(kVendorName);
    SetAppName("Tarvik");
    Simulation().RegisterSimObjTypeNames();

    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    std::string configFile = UserConfigFile("Tarvik.conf", true);
    wxConfigBase* previous = wxConfigBase::Set(new wxFileConfig(
        "Tarvik", kVendorName, wxString::FromUTF8(configFile.c_str()), wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    delete previous;

    {
        wxScreenDC screen;
        dpi_ = screen.GetPPI().y;
    }
    g_DefaultFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");

    // The scene fits its boxes, runs the objects' procedures and keeps the
    // program's materials through these.
    InstallSceneBoxFitter();
    InstallSceneEditor();
    // The world editor's walk view reaches the hub and the user options.
    InstallWalkViewLink();
    InstallMaterialLibrary();
    // The scene's variables, and the scene names of procedures over them.
    InstallSceneNames();
    InstallTemplateSceneServices();
    if (InitializeProgram() < 0) {
        wxMessageBox("Initialization error, the program will exit.", "Tarvik", wxOK);
        return false;
    }
    InitImagePalette();
    InstallDisplayElementWindows();
    InstallVideoPlayer();
    InstallTextPlanePainter();
    InstallImageWindows();
    g_UserOptions.SetFlag(0x800, true);

    commandLine_.SetArguments(Arguments());
    g_ShellState.autoStart = false;
    if (!commandLine_.Read())
        return false;
    std::string message;
    if (!commandLine_.DecideLaunchMode(message)) {
        wxMessageBox(wxString::From8BitData(message.c_str()), "Tarvik", wxOK);
        return false;
    }

    wxXmlResource::Get()->InitAllHandlers();
    wxInitAllImageHandlers();
    g_ShellState.displayInteraction = !(LaunchMode == 1 || LaunchMode == 2);
    LoadMainXrc();
    SceneEditor().LoadEngineEditorForms();
    // The 3D side is reached through the world editor's host from here on.
    InstallEditorHost(LaunchMode != 1 && LaunchMode != 2);
    g_CentralCommand.videoCapable = Engine().StartEngine(3);

    mainFrame_ = new wxMainFrame;
    SetTopWindow(mainFrame_);
    SetEditorHostFrame(mainFrame_);
    TheEngineEditor.SetParentWindow(mainFrame_);
    document_ = CreateDocument();
    g_TarvikDoc = document_.get();
    g_CentralCommand.document = document_.get();
    mainFrame_->CreateLayout();

    wxCommandEvent newEvent(wxEVT_NULL, 0);
    mainFrame_->OnNew(newEvent);

    if (SceneEditor().WantsRuntime3DWindow())
        SceneEditor().Open3DWindow(wxDefaultPosition, wxSize(800, 600));
    else
        mainFrame_->Show();
    return true;
}

int wxTarvikApp::OnExit()
{
    g_UserOptions.ReleaseLists();
    Engine().ClearMaterials();
    g_CentralCommand.document = nullptr;
    g_TarvikDoc = nullptr;
    document_.reset();
    mainFrame_ = nullptr;
    SetEditorHostFrame(nullptr);
    TheEngineEditor.SetParentWindow(nullptr);
    instanceLock_.reset();
    SetUserNotice(nullptr);
    return wxApp::OnExit();
}

int wxTarvikApp::FilterEvent(wxEvent& event)
{
    if (g_CentralCommand.IsClosing())
        return Event_Skip;
    wxEventType type = event.GetEventType();
    bool keyDown = type == wxEVT_KEY_DOWN;
    bool keyUp = type == wxEVT_KEY_UP;
    bool setFocus = type == wxEVT_SET_FOCUS;
    if (!keyDown && !keyUp && !setFocus && type != wxEVT_KILL_FOCUS)
        return Event_Skip;
    wxWindow* focused = wxWindow::FindFocus();
    if (!focused)
        return Event_Skip;

    if (!keyDown && !keyUp) {
        wxWindow* toolWindow = Engine().FindToolWindow(focused);
        if (!toolWindow) {
            rememberedToolWindow_ = nullptr;
            return Event_Skip;
        }
        if (rememberedToolWindow_ != toolWindow && setFocus) {
            Engine().ActivateToolWindow(toolWindow);
            rememberedToolWindow_ = toolWindow;
        }
        return Event_Skip;
    }

    auto& key = static_cast<wxKeyEvent&>(event);
    int code = key.GetKeyCode();
    if (code == WXK_SHIFT || code == WXK_CONTROL) {
        if (keyDown)
            Engine().EditorKeyDown(code, key.ControlDown(), key.ShiftDown());
        else
            Engine().EditorKeyUp(code, key.ControlDown(), key.ShiftDown());
        return Event_Skip;
    }
    // A text control takes keys before the menu bar does on GTK (F7 turns its
    // caret browsing on); the frame's accelerators still go to the frame.
    if (keyDown && dynamic_cast<wxTextCtrl*>(focused))
        if (wxMainFrame* frame = GetMainFrameOrNull(); frame && wxGetTopLevelParent(focused) == frame &&
                                                      frame->RunAccelerator(key))
            return Event_Processed;
    if (dynamic_cast<wxButton*>(focused) || dynamic_cast<wxTextCtrl*>(focused))
        return Event_Skip;
    if (g_ShellState.show3DPane && Engine().IsInOutputWindow(focused)) {
        if (keyDown && Engine().EditorKeyDown(code, key.ControlDown(), key.ShiftDown()))
            return Event_Processed;
        if (keyUp && Engine().EditorKeyUp(code, key.ControlDown(), key.ShiftDown()))
            return Event_Processed;
        // The 3D view takes every key (it wants them all), so the frame's
        // menu keys ("Top view", "Perspective view" ...) are run from here.
        if (keyDown)
            if (wxMainFrame* frame = GetMainFrameOrNull(); frame && frame->RunAccelerator(key))
                return Event_Processed;
    }
    return g_CentralCommand.RouteKey(key) ? Event_Processed : Event_Skip;
}

int wxTarvikApp::ScalePointSize(int points) const
{
    return TruncateToInt32((static_cast<double>(-points) - 0.5) * 72.0 / dpi_);
}

void wxTarvikApp::SetDCFontScaled(wxDC& dc, const wxFont& font) const
{
    wxFont scaled(font);
    // Sizes come out negative; the GUI takes their absolute value.
    scaled.SetPointSize(std::abs(ScalePointSize(font.GetPointSize()) - 1));
    dc.SetFont(scaled);
}

void wxTarvikApp::SetTextCtrlFontScaled(wxTextCtrl& control, const wxFont& font) const
{
    wxFont scaled(font);
    scaled.SetPointSize(std::abs(ScalePointSize(font.GetPointSize()) - 1));
    control.SetFont(scaled);
}

bool wxTarvikApp::IsWalkModeActive() const
{
    return Engine().IsWalkViewActive();
}

int InitializeProgram()
{
    // The base folder is the folder of the simulation in hand; until one is
    // loaded it stays empty and names are relative to the current folder.
    StoreFolderOfPath("");
    // From here on, what procedures and the measurement system report (the
    // load of the user's unit file first) reaches the message log.
    Simulation().ConnectMessageLog();
    try {
        Libraries().InitializeUnitConverter();
    } catch (const ExceptionCode&) {
        return -1;
    }
    Libraries().ClearLibraries();
    Simulation().BuildTypeLibrary();
    Simulation().BuildDigitalStateNames();
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
        std::atexit([] { Simulation().ReleaseDigitalStateNames(); });
        releaseRegistered = true;
    }
    try {
        RegisterUserOptionKeys();
    } catch (const ExceptionCode&) {
        return -1;
    }
    // Evaluation and the executive read their own copies of the options; they
    // start from the options as they stand and follow every later load.
    SetUserOptionsApplier(ApplyRuntimeOptions);
    g_UserOptions.Apply();
    return 1;
}

int ShutdownProgram()
{
    Simulation().ReleaseDigitalStateNames();
    if (Libraries().LibrariesChanged() && GetUserNotice().Ask("Do you wish to save the changes to the libraries?", "Tarvik"))
        Libraries().SaveAllLibraries();
    Libraries().ClearLibraries();
    if (Libraries().UnitConverterChanged() &&
        GetUserNotice().Ask("Do you wish to save the changes to the measurement system?", "Tarvik"))
        Libraries().SaveUnitConverter();
    Libraries().ReleaseUnitConverter();
    return 0;
}

} // namespace tarvik
