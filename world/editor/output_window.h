#pragma once
// The 3D world editor's output window: a child of the main frame's client
// area in which an engine view shows the plant through the top (orthographic)
// or the perspective editor camera. Mouse and keyboard input go to the
// controller of the document's editing mode; the window draws the editor's
// overlays (hint texts at the pointer, a status text, the top view's rulers,
// the perspective view's coordinate labels, the polygon tools' crosshair and
// the selection marker) and offers the coordinate conversions that the
// controllers and panels use.
//
// The engine view draws into an OpenGL canvas, a child that fills the window
// and takes its input; where the display has no GL visual the child is a
// plain window, and where no engine view can be made at all the engine falls
// back to the dummy renderer and only the background is painted.
#include "core/math/vector.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/editor_view.h"

#include <wx/window.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace tarvik {

class CEditorDocument;
class EditorController;
class EngineItem;
class GFX;
class GFXView;
class PortalShape;
class SceneNodeTriMesh;

// The size of the program's 3D output that the coordinate conversions use:
// the output window's, or the walk view's while that is the main view.
struct View3DSize {
    int width = 0;
    int height = 0;
};
extern View3DSize The3DViewSize;

// The controllers by the mode whose input they take (index = mode, 1 to 9).
inline constexpr int ControllerCount = 10;

class wxOutputWnd : public wxWindow, public EditorView, public CameraOwner {
public:
    // Stores itself as the document's output window.
    wxOutputWnd(CEditorDocument* document, wxWindow* parent, const wxSize& size);
    ~wxOutputWnd() override;
    bool Destroy() override;

    // Lets the engine go: all input and painting stop; the overlay nodes,
    // the controllers and the cameras are deleted and the engine view goes
    // back to the graphics back end. The window itself stays.
    void ReleaseEngine();
    bool IsClosing() const { return closing; }

    // RedrawableWindow: one frame now.
    void Redraw() override;

    // CameraOwner.
    GFXView* GetCameraView() const override { return GetView(); }
    void RedrawNow() override { Redraw(); }
    EngineItem* GetCameraSelection() const override;

    // Null once the back end that made the view is gone.
    GFXView* GetView() const;
    // The child that the engine view draws into and that takes the input.
    wxWindow* GetCanvas() const { return canvas; }
    CEditorDocument* GetDocument() const { return document; }
    TopView* GetTopView() const { return topView.get(); }
    PerspectiveView* GetPerspectiveView() const { return perspectiveView.get(); }
    EditorController* GetController(int mode) const;
    // Replaces the controller of a mode (1 to 9); the window owns it.
    void SetController(int mode, std::unique_ptr<EditorController> controller);
    // The controller that takes the mouse, or the keys, in the document's
    // current mode; null when none does.
    EditorController* MouseController() const;
    EditorController* KeyController() const;

    // 0 the top view, 1 the perspective view, -1 none yet.
    void SetActiveView(int which);
    int GetActiveView() const { return activeView; }

    // The pixel's point in the active view: the top view's point at the near
    // clip distance, or the perspective view's direction through it.
    void ScreenToWorld(int x, int y, Vec3& out) const;
    // The point's place as fractions of the window (0..1 each, y down);
    // (-1, -1) outside the clip volume.
    Vec2 WorldToScreen(const Vec3& point) const;
    // Display coordinates of the read-outs: relative to the origin that the
    // coordinate-system preference picks for the shape, plus the mapped centre.
    static Vec3 WorldToDisplay(const PortalShape* shape, const Vec3& world);
    static Vec3 DisplayToWorld(const PortalShape* shape, const Vec3& display);

    // Picking: the view's ray through a pixel (from depth 0 to depth 1), the
    // nearest hit of a world ray on a node's triangles, and that hit in world
    // space.
    bool GetPickRay(int x, int y, Vec3& from, Vec3& to) const;
    static bool HitNode(const SceneNodeTriMesh& node, const Vec3& from, const Vec3& to, float* fraction);
    static bool HitNodeWorld(const SceneNodeTriMesh& node, const Vec3& from, const Vec3& to, Vec3* hit);

    // The two axis-parallel lines through the point, clipped where they
    // cross the shape's outline.
    void ShowCrosshair(PortalShape* shape, const Vec3& point);
    // The selection's three axes from the anchor (size is not used).
    void ShowSelectionMarker(const Vec3& anchor, float size, float x, float y, float z);
    // The document changed its mode.
    void OnModeChanged();

    // The texts the controllers set: two at the pointer, one status line
    // that is drawn once.
    std::string hintText;
    std::string hintText2;
    std::string statusText;

    // The pointer's last two positions in the active view.
    const Vec3& GetMouseWorld() const { return mouseWorld; }
    const Vec3& GetPreviousMouseWorld() const { return previousMouseWorld; }
    bool IsKeyDown(int code) const;
    // The label of a selection marker point: its place and its text lines.
    struct Label {
        Vec2 position{-1.0f, 0.0f}; // x = -1: hidden
        std::string lines[3];
        int lineCount = 0;
    };
    const std::array<Label, 7>& GetLabels() const { return labels; }
    SceneNodeTriMesh* GetCrosshairNode() const { return crosshairNode; }

    // The input handlers (bound on the canvas).
    void OnMouseMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

private:
    struct KeyState {
        bool repeatAllowed = true;
        bool down = false;
    };

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void PaintFrame(wxDC& dc);
    void DrawRulers(wxDC& dc, PortalShape* selection);
    void DrawLabels(wxDC& dc);
    void ComputeLabels();
    void ResetModifierRepeat();
    EngineItem* SelectedItem() const;
    bool WalkViewOpen() const;

    std::array<KeyState, 512> keyStates{};
    std::array<Label, 7> labels{};
    int mouseX = 0;
    int mouseY = 0;
    bool mouseSeen = false;
    int activeView = -1;
    Vec3 markerPoints[4]; // anchor, x end, y end, z end, in the selection's space
    Matrix4 markerMatrix;
    CEditorDocument* document = nullptr;
    GFXView* view = nullptr; // the back end's; handed back by ReleaseEngine
    GFX* viewOwner = nullptr; // the back end that made it
    wxWindow* canvas = nullptr;
    std::array<std::unique_ptr<EditorController>, ControllerCount> controllers;
    // Highlights for the pick pane in every mode, beside the mode's controller.
    std::unique_ptr<EditorController> pickController;
    std::unique_ptr<TopView> topView;
    std::unique_ptr<PerspectiveView> perspectiveView;
    Vec3 mouseWorld;
    Vec3 previousMouseWorld;
    SceneNodeTriMesh* crosshairNode = nullptr; // owned
    bool closing = false;
    bool dummyRenderer = false;
};

} // namespace tarvik
