#pragma once
// The walk view: the first-person window in which the trainee walks through
// the plant. The walker itself (its location, moves over the walk data, its
// recorded walks) lives in the engine view that renders into the window's
// drawing child; this window turns the walker with the mouse, acts on ESC by
// the walk settings' ESC mode, runs an item's click procedure on a right
// click, and draws its frames from a frame loop while it is on the screen
// (in or out of mouse mode: picks, animations and live text planes go on
// while ESC has taken the mouse away). The host's walk operations
// (editor_host.h) open, prepare and end it; at most one exists.
#include "core/math/vector.h"
#include "sceneeditor/walk_window.h"

#include <wx/dialog.h>

#include <memory>
#include <string>

class wxActivateEvent;
class wxCloseEvent;
class wxFocusEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace tarvik {

class CEditorDocument;
class EngineItem;
class GFXView;
class PortalShape;
class ProcedureForSimObj;

// The window's 3D picture as the command hub keeps it; deleting it gives the
// hub its previous current picture back.
class WalkPicture {
public:
    virtual ~WalkPicture() = default;
    virtual void MakeCurrent() = 0;
};

// What the walk view asks of the shell above it. The shell installs its own at
// start-up; without one there is no picture, handlers run straight through the
// run-time (failures posted to its message log), the refresh is nobody's and
// the pitch limits are the user options' defaults.
class WalkViewShell {
public:
    virtual ~WalkViewShell() = default;
    virtual std::unique_ptr<WalkPicture> MakePicture(wxWindow* owner);
    // Runs an item's handler through the command hub; nothing escapes.
    virtual void CallHandler(ProcedureForSimObj* handler);
    // Holds the hub's live refresh while the walker is being steered.
    virtual void HoldRefresh(bool /*hold*/) {}
    // The user options' "max pan angle up" and "max pan angle down", degrees.
    virtual float MaxPanAngleUp() const { return 75.0f; }
    virtual float MaxPanAngleDown() const { return 75.0f; }
};

WalkViewShell& GetWalkViewShell();
// Null puts the default back.
void InstallWalkViewShell(std::unique_ptr<WalkViewShell> shell);

// The user options' mouse-look factor (it has no key of its own): a pointer
// move of factor x 150 pixels turns the walker by one radian.
inline float MouseLookFactor = 1.0f;

class wxWalkWnd : public wxDialog {
public:
    wxWalkWnd(CEditorDocument* document, wxWindow* parent, bool flag, const wxPoint& position, const wxSize& size);
    ~wxWalkWnd() override;
    wxWalkWnd(const wxWalkWnd&) = delete;
    wxWalkWnd& operator=(const wxWalkWnd&) = delete;

    // The title for an ESC mode ("Walk" for an unknown one).
    static std::string TitleFor(int escMode);

    // Builds the walk data of the scene and places the walker at the anchor:
    // position in world space, yaw and pitch in radians.
    void PrepareWalkView(PortalShape* anchor, const Vec3& position, float yaw, float pitch);
    void MoveWalker(PortalShape* anchor, const Vec3& position, float yaw, float pitch, bool keepAngles);
    // The shape the walker stands on (null when none), its world position and head angles.
    bool GetWalkerLocation(PortalShape*& item, Vec3& position, float& yaw, float& pitch) const;
    void SetMouseMode(bool on);
    // The teardown that ends the walk view: the view goes back to the back
    // end and the window is destroyed when the toolkit is idle next.
    void CloseWalkView();
    // Leaves the item's scene nodes out of the frames while it does not exist.
    void SetItemExistence(EngineItem* item, bool exists);

    void ApplyPitchLimits();
    void RenderFrame();

    GFXView* GetView() const { return view; }
    wxWindow* GetCanvas() const { return canvas; }
    bool IsMouseMode() const { return mouseMode; }
    bool IsPrepared() const { return prepared; }
    WalkFrameLoop& FrameLoop() { return frameLoop; }
    bool GetStartFlag() const { return startFlag; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCloseRequest(wxCloseEvent& event);

    int pictureSize[2] = {0, 0};
    bool firstMotion = true;
    bool mouseMode = false;
    bool startFlag = false;
    CEditorDocument* document = nullptr;
    EngineItem* lastItem = nullptr;
    int mouseAnchor[2] = {0, 0};
    bool hasFocus = false;
    bool isMainView = false;
    int savedViewWidth = 0;
    int savedViewHeight = 0;
    std::unique_ptr<WalkPicture> picture;
    bool prepared = false;
    GFXView* view = nullptr; // the back end's; handed back by the teardown
    bool busy = false;
    bool suppressPresent = false;

private:
    // Captures or releases the pointer to match mouseMode.
    void ApplyMouseMode();
    void UseItem();
    void ShutDownView();

    wxWindow* canvas = nullptr; // a child: the toolkit deletes it
    WalkFrameLoop frameLoop;

    // --- p2: 1 when a switch built-in opened this window in place of a view
    // window, which the switch back to 2D then opens again.
public:
    int replacedViewWindow = 0;
};

} // namespace tarvik
