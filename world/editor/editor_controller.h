#pragma once
// What turns the output window's input into edits: one controller per
// editing mode, made with the window, each with a camera part that moves the
// active editor camera (the wheel zooms it; a drag with the middle button
// pans the top view or moves the perspective camera's orbit centre). The
// editing itself comes with the tool panels; until then the nine controllers
// take their events and change nothing, except that the walk-position
// controller opens the walk view where the user clicks.
#include <memory>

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

// Mode 1 (defined in controllers_polygon.cpp): the last vertex of the
// selection's current polygon follows the pointer in the top view, a left
// click fixes it, Enter or a click on the first vertex finishes the ring.
class ControllerTopOrthoEditPolyNewPoly : public EditorController {
public:
    using EditorController::EditorController;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnRightUp(wxMouseEvent& event) override;
    void OnKeyDown(wxKeyEvent& event) override;

    // The Insert button: the last vertex stays where it is and a new one follows.
    void InsertPoint();
    // Closes the ring (reversing it when it runs the wrong way round), clears
    // the polygon-edit lock and, for a new process area, enters mode 8.
    bool Finish();
    // Drops the unfinished ring (and a process area made for it), clears the
    // lock and puts back the mode from before the drawing.
    void Cancel();
    // The last vertex was moved from the panel's world or relative inputs.
    void LastVertexMovedFromWorld();
    void LastVertexMovedFromRelative();

private:
    void MoveLastVertexTo(int x, int y, bool ortho);
};

// Mode 2 (defined in controllers_polygon.cpp): a left press picks the vertex
// under the pointer, a drag moves, turns or scales by EditPolygonOperation.
class ControllerTopOrthoEditPolyEditExisting : public EditorController {
public:
    using EditorController::EditorController;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;

private:
    int pickedVertex = -1;
    bool dragging = false;
};

class ControllerTabPlacement;
class ControllerTabTextureOperator;
class ControllerTabConnections;
class ControllerTabLights;

// Modes 0 and 4 to 9 (defined in controllers_shapes.cpp): a left click
// selects the shape under the pointer and enters the mode that edits it; a
// second press on the selection starts a drag, which the tab controller of
// the active pane carries out (controllers_tabs.h); each drag ends with the
// shape's rebuild and the selection marker's update. A click meets the faces
// the view shows, the selection's own first. With the Textures or
// Connections pane active, a press on the selection first picks the face
// under the pointer, which the drag and the pane then edit. The hint at the
// pointer says what a click or a drag will do.
class ShapeEditingController : public EditorController {
public:
    ShapeEditingController(wxOutputWnd* owner, int flag);
    ~ShapeEditingController() override;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;

    ControllerTabPlacement* Placement() const { return placement.get(); }
    ControllerTabTextureOperator* Textures() const { return textures.get(); }
    ControllerTabConnections* Connections() const { return connections.get(); }
    ControllerTabLights* Lights() const { return lights.get(); }

protected:
    // Ends a running drag through its tab controller.
    void EndDrag();
    // The hint for the pointer at (x, y) while no drag runs.
    void UpdateHint(int x, int y);

    enum class Tab { Placement, Textures, Connections, Lights };
    bool dragging = false;
    bool moved = false;
    Tab tab = Tab::Placement;

private:
    std::unique_ptr<ControllerTabPlacement> placement;
    std::unique_ptr<ControllerTabTextureOperator> textures;
    std::unique_ptr<ControllerTabConnections> connections;
    std::unique_ptr<ControllerTabLights> lights;
};

// Mode 3: a left click in the top view starts the walk view there.
class ControllerGetWalkPosition : public EditorController {
public:
    using EditorController::EditorController;
    void OnLeftUp(wxMouseEvent& event) override;
};

// Mode 4 (defined in controllers_ground.cpp): a drag on a corner of the
// selected ground moves that corner, across the ground in the top view and
// up or down in the perspective view; the surface follows. Other presses
// select and place shapes as in the other modes.
class ControllerGround : public ShapeEditingController {
public:
    using ShapeEditingController::ShapeEditingController;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;

private:
    int draggedCorner = -1;
};

class ControllerEditArea : public ShapeEditingController {
public:
    using ShapeEditingController::ShapeEditingController;
};

// Mode 6 (defined in controllers_stairway.cpp): as the other shapes, and the
// stairway pane follows the pick; a moved stairway refreshes with its parent
// and the area above, whose floor opening moves with it.
class ControllerStairway : public ShapeEditingController {
public:
    using ShapeEditingController::ShapeEditingController;
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
};

class ControllerTabPolyObjectEditor;

// Mode 7 (defined in controllers_poly_object.cpp): while the poly object
// editor picks parts, a press on the selected object is its tab
// controller's pick; otherwise the shape controller's.
class ControllerEditPolyObject : public ShapeEditingController {
public:
    ControllerEditPolyObject(wxOutputWnd* owner, int flag);
    ~ControllerEditPolyObject() override;
    void OnLeftDown(wxMouseEvent& event) override;
    ControllerTabPolyObjectEditor* Tab() const { return tab.get(); }

private:
    std::unique_ptr<ControllerTabPolyObjectEditor> tab;
};

// Mode 8: as the other shapes, and the key S divides the selected area's
// height among its child areas, one storey each.
class ControllerProcessArea : public ShapeEditingController {
public:
    using ShapeEditingController::ShapeEditingController;
    void OnKeyDown(wxKeyEvent& event) override;
};

// The key that divides a process area into storeys in mode 8.
inline constexpr int DivideIntoStoreysKey = 'S';

// Mode 9 (defined in controllers_pipe.cpp): in the top view a click adds a
// path point where it is, at the height of the last one, and a press on a
// point selects it for a drag across the ground; in the perspective view a
// drag on the selected point changes its height, and other presses select
// and place shapes as in the other modes. Delete removes the selected point;
// a rubber line runs from the last point to the pointer until the pointer
// leaves the view.
class ControllerPipes : public ShapeEditingController {
public:
    using ShapeEditingController::ShapeEditingController;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnMouseLeave(wxMouseEvent& event) override;
    void OnKeyDown(wxKeyEvent& event) override;

private:
    int draggedPoint = -1;
    bool heightDrag = false;
};

} // namespace tarvik
