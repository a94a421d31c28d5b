#pragma once
// What turns the output window's input into edits: one controller per
// editing mode, made with the window, each with a camera part that moves the
// active editor camera (the wheel zooms it; a drag with the middle button
// pans the top view or moves the perspective camera's orbit centre). The
// editing itself comes with the tool panels; until then the nine controllers
// take their events and change nothing, except that the walk-position
// controller opens the walk view where the user clicks.
class wxKeyEvent;
class wxMouseEvent;

namespace tarvik {

class wxOutputWnd;

class EditorController {
public:
    EditorController(wxOutputWnd* owner, int flag);
    EditorController(const EditorController&) = delete;
    EditorController& operator=(const EditorController&) = delete;
    virtual ~EditorController();

    // The camera part of a motion: drags with the middle button.
    virtual void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);
    virtual void OnRightUp(wxMouseEvent& event);
    virtual void OnMouseLeave(wxMouseEvent& event);
    // The camera part: the wheel turned towards the screen, or away.
    virtual void OnWheelForward();
    virtual void OnWheelBack();
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnKeyUp(wxKeyEvent& event);

    wxOutputWnd* GetOwner() const { return owner; }

protected:
    wxOutputWnd* owner;
    int flag;
};

// One wheel step scales the top view's distance, or the perspective zoom, by
// this (forward) or its inverse (back).
inline constexpr float WheelZoomStep = 0.9f;

class ControllerTopOrthoEditPolyNewPoly : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerTopOrthoEditPolyEditExisting : public EditorController {
public:
    using EditorController::EditorController;
};

// Mode 3: a left click in the top view starts the walk view there.
class ControllerGetWalkPosition : public EditorController {
public:
    using EditorController::EditorController;
    void OnLeftUp(wxMouseEvent& event) override;
};

class ControllerGround : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerEditArea : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerStairway : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerEditPolyObject : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerProcessArea : public EditorController {
public:
    using EditorController::EditorController;
};

class ControllerPipes : public EditorController {
public:
    using EditorController::EditorController;
};

} // namespace tarvik
