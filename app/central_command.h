#pragma once
// The one program-wide hub: every view registers with it and receives the
// notification codes that any subsystem broadcasts; it also holds the
// selection, the pictures, the progress display front end and the shutdown.
#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/notification_codes.h"

class wxWindow;
class wxKeyEvent;
class wxPoint;
class wxSize;

namespace tarvik {

class CTarvikDoc;
class FloatingViewPanes;
class PictureBase;
class Port;
class ProcedureForSimObj;
class SimObj;
class SimObjBase;
class SplashWindow;
class wxTarvikView;

// Windows that show a picture (the picture view and the floating panes) expose it.
class PictureHolder {
public:
    virtual ~PictureHolder() = default;
    virtual PictureBase* GetPicture() = 0;
};

// A picture as the hub sees it: the key handling of a 2D picture.
class PictureBase {
public:
    virtual ~PictureBase() = default;
    // True when the picture used the key.
    virtual bool OnKey(wxKeyEvent& event) = 0;
};

class CentralCommand {
public:
    CentralCommand();
    ~CentralCommand();
    CentralCommand(const CentralCommand&) = delete;
    CentralCommand& operator=(const CentralCommand&) = delete;

    // --- Notifications
    void Broadcast(const NotificationCode& code);
    void Broadcast(int32_t code) { Broadcast(NotificationCode{code, 0}); }
    void ResumeRefresh();
    void BroadcastRefresh();
    // The view list; wxTarvikView's constructor and destructor call these.
    void AddView(wxTarvikView* view);
    void RemoveView(wxTarvikView* view);
    std::size_t ViewCount() const;

    // --- Simulation file for the next File/New
    std::string GetSimulationFile() const { return simulationFile_; }
    void SetSimulationFile(const std::string& name) { simulationFile_ = name; }

    // --- Modified flag, selection, ports
    void SetModified(bool value) { modified = value; }
    bool IsModified() const { return modified; }
    // Keeps only a custom object or a process area; anything else selects nothing.
    void SetSelectedObject(SimObjBase* object, bool notify);
    void SetSelectedPort(int32_t index);
    // Throws ExceptionCode 8 for a null port or a refused disconnection.
    void DisconnectPort(Port* port);
    // Runs an engine handler; no exception escapes.
    void CallHandler(ProcedureForSimObj* handler);

    // --- Pictures
    void RegisterPicture(PictureBase* picture) { pictures.insert(picture); }
    void UnregisterPicture(PictureBase* picture);
    void SetCurrentPicture(PictureBase* picture) { currentPicture = picture; }
    void SetCurrentPictureFromWindow(wxWindow* window);
    PictureBase* GetCurrentPicture();
    void RestoreCurrentPicture() { currentPicture = savedPicture; }

    // --- Floating display windows
    wxWindow* OpenFloatingWindow(const wxPoint& position, const wxSize& size);
    void UnregisterFloatingWindow(wxWindow* window);
    void ShowItemInWindow(wxWindow* window, void* item);
    FloatingViewPanes* PanesOf(wxWindow* window) const;

    // --- After a load, and when a run ends unexpectedly
    void RunAutoStart();
    void ReportUnexpectedTermination();

    // --- Long operations, files, keys, stop
    void MarkOperationStart();
    void DingIfSlow();
    std::string ChooseFile(wxWindow* parent, const std::string& wildcard, const std::string& defaultFile, bool save);
    bool RouteKey(wxKeyEvent& event);
    void RequestStop();

    // --- Progress display front end
    void ShowProgress(wxWindow* parent, int32_t steps, bool force);
    void ShowSplash(wxWindow* parent, int32_t steps, bool force) { ShowProgress(parent, steps, force); }
    void SetProgressTotal(float total);
    void SetProgressValue(float value);
    void NextProgressStep();
    void SetStatusText(const std::string& text);
    void CloseProgress();
    void CloseSplash() { CloseProgress(); }
    void ShowRectInStatus(int x, int y, int width, int height);
    SplashWindow* ProgressWindow() const { return progressWindow; }

    // --- Shutdown
    void CloseAll();
    void RequestClose();
    bool IsClosing() const { return closing_; }
    // Clears the selection block and closes every floating window.
    void CloseFloatingWindows();

    // --- Text operations
    static bool IsValidItemName(const std::string& name);
    static std::string EscapeXmlEntities(const std::string& text);
    static std::string UnescapeXmlEntities(const std::string& text);

    // Fields read and written directly by the subsystems that own their meaning.
    bool modified = false;
    bool exitAfterRun = false;
    bool closeRequested = false;
    bool codeThreeInProgress = false;
    bool refreshSuspended = false;
    bool refreshHeld = false;
    bool autoStartRan = false;
    bool videoCapable = false;
    // Set while the main frame shows the 3D output window in the picture's place.
    bool show3DPane = false;
    SplashWindow* progressWindow = nullptr;
    int32_t dingThresholdSeconds = 5;
    std::time_t operationStart = 0;
    // The selection block, cleared in one step by CloseFloatingWindows.
    SimObjBase* selectedObject = nullptr;
    SimObj* selectedSimObj = nullptr;
    SimObjBase* lastDisconnectOtherOwner = nullptr;
    SimObjBase* lastDisconnectOwner = nullptr;
    int32_t selectedPort = 0;
    Port* lastDisconnectOtherEnd = nullptr;
    Port* lastDisconnectPort = nullptr;
    PictureBase* currentPicture = nullptr;
    PictureBase* savedPicture = nullptr;
    std::set<PictureBase*> pictures;
    // Open floating display windows and their panes.
    std::map<wxWindow*, std::unique_ptr<FloatingViewPanes>> floatingWindows;
    CTarvikDoc* document = nullptr;

private:
    void ClearSelectionBlock();
    // Evaluates an auto-start procedure, posting what fails.
    void EvaluateGuarded(SimObjBase* object);

    std::string simulationFile_;
    // Views in construction order. A view removed during a broadcast leaves a
    // null entry that is dropped when the outermost broadcast ends, so the walk
    // never touches a destroyed view.
    std::list<wxTarvikView*> views_;
    int broadcastDepth_ = 0;
    bool closing_ = false;
};

extern CentralCommand g_CentralCommand;

} // namespace tarvik
