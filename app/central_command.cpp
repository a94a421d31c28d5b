/*
 * Passes notification codes from the subsystems to the registered views and keeps the program-wide
 * state those codes speak of. Views add and remove themselves in their base class constructor and
 * destructor, and Broadcast walks them with a depth count so that a view may go away in mid-walk.
 * The selection, port and handler methods change state or call the simulation first and broadcast
 * afterwards, so a view reading the hub sees the new values. Shutdown runs through CloseAll, which
 * stops the engine only after the views have had the closing code.
 */
#include "app/central_command.h"

#include "sceneeditor/procedure_bridge.h"

#include "core/base/user_notice.h"
#include "core/base/xml_entities.h"

#include <algorithm>
#include <cstdio>

#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/window.h>

#include "app/document.h"
#include "app/floating_panes.h"
#include "app/main_frame.h"
#include "app/splash_window.h"
#include "app/status_bar.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/tarvik_view.h"
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "language/parser/syntax_analyzer.h"

namespace tarvik {

CentralCommand g_CentralCommand;

wxTarvikView::wxTarvikView()
{
    g_CentralCommand.AddView(this);
}

wxTarvikView::~wxTarvikView()
{
    g_CentralCommand.RemoveView(this);
}

// The scene engine runs the objects' procedures through the caller made here;
// the shutdown deletes it.
CentralCommand::CentralCommand()
{
    CreateProcedureCaller();
}

CentralCommand::~CentralCommand()
{
    pictures.clear();
    floatingWindows.clear();
    views_.clear();
}

void CentralCommand::AddView(wxTarvikView* view)
{
    views_.push_back(view);
}

void CentralCommand::RemoveView(wxTarvikView* view)
{
    // std::list::remove would free the node that a running walk stands on, and its next ++it would
    // read freed memory.
    if (broadcastDepth_ > 0)
        std::replace(views_.begin(), views_.end(), view, static_cast<wxTarvikView*>(nullptr));
    else
        views_.remove(view);
}

// Leaves out the null slots, so the count holds during a broadcast too: of three views with one
// removed in mid-walk it gives 2, though the list still has 3 entries.
std::size_t CentralCommand::ViewCount() const
{
    return static_cast<std::size_t>(std::count_if(views_.begin(), views_.end(), [](auto* v) { return v != nullptr; }));
}

// Live-value codes are put off while refreshes are suspended; other codes go on. The main frame
// hears of a finished load or a changed scenario before the views do.
void CentralCommand::Broadcast(const NotificationCode& code)
{
    if (refreshSuspended && code.code == kNotifyLiveValues) {
        refreshHeld = true;
        return;
    }
    // While a disconnection is being told, further broadcasts, such as one a view makes from its
    // OnNotify, are dropped rather than queued. A suspended live-value code is noted above this
    // test and so is not lost.
    if (codeThreeInProgress)
        return;
    if (code.code == kNotifyLoadFinished) {
        if (wxMainFrame* frame = GetMainFrameOrNull())
            frame->OnLoadFinished();
    }
    if (code.code == kNotifyScenarioChanged) {
        if (wxMainFrame* frame = GetMainFrameOrNull())
            frame->OnScenarioChanged();
    }
    if (code.code == kNotifyPortDisconnected)
        codeThreeInProgress = true;

    ++broadcastDepth_;
    try {
        // std::list iterators survive the appends of views made during the walk.
        for (auto it = views_.begin(); it != views_.end(); ++it) {
            if (*it)
                (*it)->OnNotify(&code);
        }
    } catch (...) {
        // A failing view ends this broadcast only; the hub stays usable.
    }
    // A nested broadcast brings the depth back to 1 or more and leaves the null slots alone, as
    // the outer walk may still stand on one. This runs after a throw too, since the catch falls
    // through to it.
    if (--broadcastDepth_ == 0)
        views_.remove(nullptr);
    codeThreeInProgress = false;
}

void CentralCommand::ResumeRefresh()
{
    if (!refreshSuspended)
        return;
    // Cleared before the broadcast, or Broadcast would hold the code again. However many
    // live-value codes came in meanwhile, the one flag yields a single refresh.
    refreshSuspended = false;
    if (refreshHeld) {
        refreshHeld = false;
        Broadcast(kNotifyLiveValues);
    }
}

void CentralCommand::BroadcastRefresh()
{
    if (document)
        Broadcast(kNotifyValues);
}

namespace {
const char kHandlerFailed[] = "*** Handler failed due to internal software error.  Try building the engine.";
} // namespace

// Keeps selectedObject, selectedSimObj and the current process area in step: no selection clears
// all three, a process area has no SimObj, and a custom object brings along the area it belongs
// to. Selecting the object already selected returns early, so the selected port stays and no code
// goes out even with notify set.
void CentralCommand::SetSelectedObject(SimObjBase* object, bool notify)
{
    SimulationLink& simulation = Simulation();
    SimulationLink::ObjectKind kind = simulation.KindOf(object);
    if (kind == SimulationLink::ObjectKind::Other)
        object = nullptr;
    if (object == selectedObject)
        return;
    selectedPort = 0;
    selectedObject = object;
    if (!object) {
        selectedSimObj = nullptr;
        simulation.SetCurrentProcessArea(nullptr);
    } else if (kind == SimulationLink::ObjectKind::ProcessArea) {
        selectedSimObj = nullptr;
        simulation.SetCurrentProcessArea(object);
    } else {
        selectedSimObj = simulation.AsSimObj(object);
        simulation.SetCurrentProcessArea(simulation.ProcessAreaOf(selectedSimObj));
    }
    if (document)
        document->RefreshTitle();
    if (notify)
        Broadcast(kNotifySelection);
}

void CentralCommand::DisconnectPort(Port* port)
{
    if (!port)
        throw ExceptionCode(8, -1, "CentralCommand::DisconnectPort, 1");
    SimulationLink& simulation = Simulation();
    SimulationLink::PortEnds ends;
    // A port without a connection is left alone, and nothing is broadcast.
    if (!simulation.GetConnection(port, ends))
        return;
    // Copied before the disconnection, while the link can still name both ends; views that receive
    // the disconnection code can read them from the hub.
    lastDisconnectPort = port;
    lastDisconnectOtherEnd = ends.otherEnd;
    lastDisconnectOwner = ends.owner;
    lastDisconnectOtherOwner = ends.otherOwner;
    if (!simulation.DisconnectPort(ends.owner, port))
        throw ExceptionCode(8, -1, "CentralCommand::DisconnectPort, 3");
    simulation.DropPendingPlugConnection();
    simulation.SetBuildRequired();
    Broadcast(kNotifyPortDisconnected);
}

// A failure with code 8 is posted with its own text, an ExceptionCode with another code ends here
// in silence, and other exceptions get the general text. The views are refreshed only when
// something was posted.
void CentralCommand::CallHandler(ProcedureForSimObj* handler)
{
    try {
        Simulation().RunHandler(handler);
    } catch (const ExceptionCode& failure) {
        if (failure.code == 8) {
            Simulation().PostMessage(failure.text);
            Broadcast(kNotifyValues);
        }
    } catch (...) {
        Simulation().PostMessage(kHandlerFailed);
        Broadcast(kNotifyValues);
    }
}

void CentralCommand::SetSelectedPort(int32_t index)
{
    selectedPort = index;
    Broadcast(kNotifySelectedPort);
}

void CentralCommand::UnregisterPicture(PictureBase* picture)
{
    pictures.erase(picture);
}

void CentralCommand::SetCurrentPictureFromWindow(wxWindow* window)
{
    // A window that is no PictureHolder leaves the current picture as it is.
    if (auto* holder = dynamic_cast<PictureHolder*>(window))
        currentPicture = holder->GetPicture();
}

PictureBase* CentralCommand::GetCurrentPicture()
{
    // With none chosen, the first in the set stands in. The set is ordered by pointer, so this
    // need not be the picture registered first; with no pictures the result is null.
    if (!currentPicture && !pictures.empty())
        currentPicture = *pictures.begin();
    return currentPicture;
}

wxWindow* CentralCommand::OpenFloatingWindow(const wxPoint& position, const wxSize& size)
{
    auto panes = std::make_unique<FloatingViewPanes>();
    wxWindow* window = Views().CreateFloatingWindow(position, size, *panes);
    if (!window)
        return nullptr;
    // Taken before the move empties panes; the map then owns the object, whose address stays the
    // same.
    FloatingViewPanes* record = panes.get();
    if (!floatingWindows.emplace(window, std::move(panes)).second) {
        window->Destroy();
        return nullptr;
    }
    record->Notify(NotificationCode{kNotifyFullRefresh, 0});
    window->Show();
    return window;
}

void CentralCommand::UnregisterFloatingWindow(wxWindow* window)
{
    auto found = floatingWindows.find(window);
    if (found == floatingWindows.end())
        return;
    // Compared before the erase, which deletes the panes. GetCurrentPicture can then fall back to
    // a registered picture.
    if (found->second->CentrePicture() == currentPicture)
        currentPicture = nullptr;
    floatingWindows.erase(found);
}

void CentralCommand::ShowItemInWindow(wxWindow* window, void* item)
{
    if (FloatingViewPanes* panes = PanesOf(window))
        Views().ShowItem(panes->CentrePicture(), item);
}

FloatingViewPanes* CentralCommand::PanesOf(wxWindow* window) const
{
    auto found = floatingWindows.find(window);
    return found == floatingWindows.end() ? nullptr : found->second.get();
}

// Unlike CallHandler, this posts the text of an ExceptionCode whatever its code, and refreshes the
// views only when a document is open.
void CentralCommand::EvaluateGuarded(SimObjBase* object)
{
    try {
        Simulation().EvaluateProcedure(object);
    } catch (const ExceptionCode& failure) {
        Simulation().PostMessage(failure.text);
        BroadcastRefresh();
    } catch (...) {
        Simulation().PostMessage(kHandlerFailed);
        BroadcastRefresh();
    }
}

void CentralCommand::RunAutoStart()
{
    // Set first because ReportUnexpectedTermination, called below when video support is lacking,
    // does nothing until it is true.
    autoStartRan = true;
    SimulationLink& simulation = Simulation();
    SimulationLink::AutoStartSettings settings = simulation.GetAutoStartSettings();
    if (!videoCapable) {
        simulation.PostMessage("This computer is unable to support the video requirements of the simulation.");
        ReportUnexpectedTermination();
        return;
    }
    if (simulation.IsRunActive()) {
        simulation.RememberRunMode();
        RequestStop();
    }
    Engine().StopEngineSounds();
    SetSelectedObject(settings.startArea, true);
    // The start object's procedure wins over startRunning: with both set, the procedure is
    // evaluated and no run is made pending here.
    if (settings.startObject && simulation.HasProcedure(settings.startObject))
        EvaluateGuarded(settings.startObject);
    else if (settings.startRunning)
        simulation.SetPendingRun();
}

void CentralCommand::ReportUnexpectedTermination()
{
    if (!autoStartRan)
        return;
    SimulationLink& simulation = Simulation();
    SimulationLink::AutoStartSettings settings = simulation.GetAutoStartSettings();
    // Evaluated before the messages are collected, so what the end procedure posts can appear
    // among the six shown.
    if (settings.endObject && simulation.HasProcedure(settings.endObject))
        EvaluateGuarded(settings.endObject);
    if (settings.reportTermination) {
        std::string text = "Unexpected termination.\n\n\n";
        for (const std::string& message : simulation.LastMessages(6))
            text += message + "\n";
        GetUserNotice().Show(text, "Message");
    }
    if (wxMainFrame* frame = GetMainFrameOrNull())
        frame->Close(false);
}

void CentralCommand::MarkOperationStart()
{
    operationStart = GetClock().Now();
}

// With the default threshold of 5, a difference of 4 passes in silence and one of 5 rings. A
// progress window still open is closed then.
void CentralCommand::DingIfSlow()
{
    if (GetClock().Now() - operationStart < dingThresholdSeconds)
        return;
    Engine().PlayEngineSound("ding.wav");
    if (progressWindow)
        CloseProgress();
}

std::string CentralCommand::ChooseFile(wxWindow* parent, const std::string& wildcard,
                                       const std::string& defaultFile, bool save)
{
    // The working folder stays where it was: relative names the program
    // holds (the configuration's, the IO database's) must keep meaning the same files.
    long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN;
    wxFileDialog dialog(parent, "Choose a file", wxEmptyString, wxString::From8BitData(defaultFile.c_str()),
                        wxString::From8BitData(wildcard.c_str()), style);
    // A cancelled dialog gives an empty string, which the caller has to take as no choice.
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return std::string(dialog.GetPath().To8BitData());
}

bool CentralCommand::RouteKey(wxKeyEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return false;
    PictureBase* picture = GetCurrentPicture();
    return picture && picture->OnKey(event);
}

void CentralCommand::RequestStop()
{
    Simulation().RequestRunStop();
    if (document)
        document->EndOfRun();
}

void CentralCommand::ShowProgress(wxWindow* parent, int32_t steps, bool force)
{
    if (!parent)
        parent = GetMainFrameOrNull();
    // An open window is reused: without force its running count stays, with force it restarts at
    // the new number of steps.
    if (progressWindow) {
        if (!force)
            return;
        progressWindow->Reset(steps);
        progressWindow->Show();
        return;
    }
    auto* window = new SplashWindow(steps);
    window->Create(parent);
    progressWindow = window;
}

void CentralCommand::SetProgressTotal(float total)
{
    if (progressWindow)
        progressWindow->SetStepTotal(total);
}

void CentralCommand::SetProgressValue(float value)
{
    if (progressWindow)
        progressWindow->SetStepValue(value);
}

void CentralCommand::NextProgressStep()
{
    if (progressWindow)
        progressWindow->NextStep();
}

void CentralCommand::SetStatusText(const std::string& text)
{
    // An empty text ends the display: it closes the progress window and clears the status bar.
    // Other text goes to the progress window if there is one, else to the status bar.
    if (text.empty()) {
        CloseProgress();
        return;
    }
    if (progressWindow)
        progressWindow->SetStatusText(text);
    else
        StatusBar::ShowText(text);
}

void CentralCommand::CloseProgress()
{
    if (progressWindow) {
        progressWindow->Destroy();
        progressWindow = nullptr;
    }
    StatusBar::ClearText();
}

void CentralCommand::ShowRectInStatus(int x, int y, int width, int height)
{
    // Four ints of up to 11 characters, 10 fixed characters and the terminator make 55, so 96
    // holds any rectangle.
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d) w=%d, h=%d", x, y, width, height);
    SetStatusText(text);
}

// Resets the hub's fields only: no code is broadcast, and the simulation's current process area
// stays.
void CentralCommand::ClearSelectionBlock()
{
    selectedObject = nullptr;
    selectedSimObj = nullptr;
    lastDisconnectOtherOwner = lastDisconnectOwner = nullptr;
    selectedPort = 0;
    lastDisconnectOtherEnd = lastDisconnectPort = nullptr;
}

void CentralCommand::CloseFloatingWindows()
{
    ClearSelectionBlock();
    // The map is emptied before the windows go, so an UnregisterFloatingWindow that comes while
    // one is destroyed finds nothing and cannot erase under this loop. The panes live until the
    // local map ends, after the last Destroy call.
    auto windows = std::move(floatingWindows);
    floatingWindows.clear();
    for (auto& entry : windows)
        entry.first->Destroy();
}

void CentralCommand::CloseAll()
{
    // The frame's Destroy and RequestClose both lead here; the shutdown runs once.
    if (closing_)
        return;
    // Set before the work, so that a step below that leads back here returns at once.
    closing_ = true;
    CloseFloatingWindows();
    if (progressWindow) {
        progressWindow->Destroy();
        progressWindow = nullptr;
    }
    ReleaseParserTables();
    Engine().StopEngineSounds();
    Simulation().StopExecutive();
    // Sent between the stop of the executive and the stop of the engine: no run goes on while the
    // views let go of the document, and the engine has not yet been stopped.
    Broadcast(kNotifyDocumentClosing);
    Engine().StopEngine();
    SceneEditor().ReleaseProcedureCaller();
    ShutdownProgram();
}

void CentralCommand::RequestClose()
{
    if (closeRequested)
        return;
    closeRequested = true;
    // Comes before the frame's Destroy, whose own call of CloseAll then finds the work done.
    CloseAll();
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        throw ExceptionCode(9, -1, "");
    frame->Destroy();
}

// Works on bytes: "Pump #2 (A)" passes, "_tmp" fails on its first byte and "a-b" on the hyphen.
// Bytes of 0x80 and above, as in UTF-8 letters outside ASCII, match no range and are refused.
bool CentralCommand::IsValidItemName(const std::string& name)
{
    if (name.empty() || name[0] == '_')
        return false;
    for (unsigned char c : name) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != ' ' && c != '#' && c != '$' && c != '%' && c != '&' && c != '(' &&
            c != ')' && c != '_')
            return false;
    }
    return true;
}

std::string CentralCommand::EscapeXmlEntities(const std::string& text)
{
    // Without the namespace the name would find this member first, and it would call itself
    // without end.
    return tarvik::EscapeXmlEntities(text);
}

std::string CentralCommand::UnescapeXmlEntities(const std::string& text)
{
    return tarvik::UnescapeXmlEntities(text);
}

} // namespace tarvik
