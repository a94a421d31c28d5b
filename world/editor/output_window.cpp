/*
 * Hosts the editor's 3D output: a child canvas, the render view that draws into it, a top and a
 * perspective camera, and one controller per editing mode. Mouse and key events reach the canvas,
 * are filtered by state and mode, and go to the controller that the document's mode selects.
 * Painting renders the engine's frame first and then writes hints, rulers or axis labels over it.
 * The back end can be replaced or stopped while the window lives, so the view is fetched through
 * GetView before each use. ReleaseEngine takes all of this down and sets closing, after which the
 * handlers do nothing more with the engine.
 */
#include "world/editor/output_window.h"

#include "core/base/number_text.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"
#include "world/editor/controller_pick.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/graphics_backend.h"
#include "world/editor/length_unit.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_positionable.h"
#include "world/model/portal_shape.h"

#include <wx/dcclient.h>
#include <wx/glcanvas.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

// ResetModifierRepeat uses these three codes as indices into keyStates without a range check, so
// that table needs at least 309 entries.
constexpr int KeyShift = 306;
constexpr int KeyAlt = 307;
constexpr int KeyControl = 308;

// A shape drawn inside a placed shape that itself sits in another: its slot
// hangs below the placed parent's and its nodes take the parent's
// transforms afresh, so that the outline is drawn where the parent now is.
void AttachToPlacedParent(PortalShape& shape, PortalShape& parent)
{
    EngineSlot* slot = shape.GetSlot();
    EngineSlot* parentSlot = parent.GetSlot();
    if (!slot || !parentSlot)
        return;
    // The slot moves only if it is not there already. The last two tests keep it from being hung
    // below itself or below one of its own descendants, which would close the tree into a loop.
    if (slot->GetParent() != parentSlot && slot != parentSlot && !parentSlot->IsDescendantOf(slot))
        slot->MoveBelow(parentSlot);
    SetNodeTransformsInSlot(slot, false);
    slot->Refresh(true);
}

GFX* BackEnd()
{
    // The back end is looked up anew on each call, since the constructor below may delete it and
    // put another in its place.
    return TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
}

// The drawing child: an OpenGL canvas where the display offers a GL visual,
// so that the OpenGL back end can present into it; a plain child otherwise.
wxWindow* MakeCanvas(wxWindow* parent, const wxSize& size)
{
    // wxWANTS_CHARS lets keys such as Tab and the arrows arrive as key events instead of moving
    // the focus. The full repaint is needed because texts and rulers are placed by the window's
    // size.
    const long style = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE;
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    if (wxGLCanvas::IsDisplaySupported(attributes))
        return new wxGLCanvas(parent, attributes, wxID_ANY, wxPoint(0, 0), size, style, "outputcanvas");
    return new wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, style, "outputcanvas");
}

// Two decimals in the "C" form, whatever LC_NUMERIC the toolkit took from the desktop.
std::string Fixed2(float value)
{
    return FixedText(value, 2);
}

wxColour TextColour()
{
    const Vec4& c = TheEditorPreferences.textColour;
    // Clamping comes first because a float outside the target's range cannot be converted with a
    // defined result. The product is cut off, not rounded: 0.5 gives 127.
    const auto channel = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return wxColour(channel(c.x), channel(c.y), channel(c.z));
}

bool IsEditableEmpty(EngineItem* item)
{
    auto* empty = dynamic_cast<PortalEmpty*>(item);
    return empty && empty->hasWalkData;
}

// The axes, rulers and labels are not shown for these.
bool AxesApplyTo(EngineItem* item)
{
    if (!TheEditorPreferences.showAxes)
        return false;
    if (dynamic_cast<PortalPipe*>(item))
        return false;
    auto* shape = dynamic_cast<PortalShape*>(item);
    // With nothing selected both casts give null and the answer is true, so the rulers are then
    // governed by the preference alone.
    return !(shape && shape->IsPolyObject());
}

} // namespace

wxOutputWnd::wxOutputWnd(CEditorDocument* doc, wxWindow* parent, const wxSize& size)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, wxWANTS_CHARS, "panel"), document(doc)
{
    if (document)
        document->outputWindow = this;
    // The pixel conversions divide by this global size, so it is set before the controllers and
    // cameras exist and is kept up to date by OnSize.
    The3DViewSize = {size.GetWidth(), size.GetHeight()};
    ResetModifierRepeat();
    controllers[1] = std::make_unique<ControllerTopOrthoEditPolyNewPoly>(this, 1);
    controllers[2] = std::make_unique<ControllerTopOrthoEditPolyEditExisting>(this, 1);
    controllers[3] = std::make_unique<ControllerGetWalkPosition>(this, 1);
    controllers[4] = std::make_unique<ControllerGround>(this, 1);
    controllers[5] = std::make_unique<ControllerEditArea>(this, 1);
    controllers[6] = std::make_unique<ControllerStairway>(this, 1);
    controllers[7] = std::make_unique<ControllerEditPolyObject>(this, 1);
    controllers[8] = std::make_unique<ControllerProcessArea>(this, 1);
    controllers[9] = std::make_unique<ControllerPipes>(this, 1);
    pickController = std::make_unique<ControllerTabPickItem>(this, 1);

    canvas = MakeCanvas(this, GetClientSize());
    Bind(wxEVT_SIZE, &wxOutputWnd::OnSize, this);
    canvas->Bind(wxEVT_PAINT, &wxOutputWnd::OnPaint, this);
    // Swallowing the erase event keeps the background from being cleared before each frame, which
    // would flicker.
    canvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    canvas->Bind(wxEVT_MOTION, &wxOutputWnd::OnMouseMotion, this);
    canvas->Bind(wxEVT_LEFT_DOWN, &wxOutputWnd::OnLeftDown, this);
    canvas->Bind(wxEVT_LEFT_UP, &wxOutputWnd::OnLeftUp, this);
    canvas->Bind(wxEVT_RIGHT_DOWN, &wxOutputWnd::OnRightDown, this);
    canvas->Bind(wxEVT_RIGHT_UP, &wxOutputWnd::OnRightUp, this);
    canvas->Bind(wxEVT_LEAVE_WINDOW, &wxOutputWnd::OnMouseLeave, this);
    canvas->Bind(wxEVT_MOUSEWHEEL, &wxOutputWnd::OnMouseWheel, this);
    // Keys forwarded to the window itself count as well as the canvas's own.
    for (wxWindow* target : {static_cast<wxWindow*>(this), canvas}) {
        target->Bind(wxEVT_KEY_DOWN, &wxOutputWnd::OnKeyDown, this);
        target->Bind(wxEVT_KEY_UP, &wxOutputWnd::OnKeyUp, this);
    }

    if (GFX* gfx = BackEnd()) {
        view = gfx->CreateView(static_cast<WindowHandle>(canvas), "", size.GetWidth(), size.GetHeight(), false, 32);
        if (!view) {
            // No view on this back end: the editor carries on without output.
            delete gfx;
            TheObjectFactory = nullptr;
            // The program now runs without 3D output.
            SetEngineHardwareActive(false);
            if (GFX* dummy = CreateGraphicsBackend(2, nullptr)) {
                dummy->Start(nullptr, false);
                view = dummy->CreateView(static_cast<WindowHandle>(canvas), "", 0, 32, true, 32);
            }
        }
    }
    dummyRenderer = dynamic_cast<GFX_Dummy*>(BackEnd()) != nullptr;
    // Remembers which back end made the view, so that GetView can tell when another one has taken
    // its place.
    viewOwner = view ? BackEnd() : nullptr;
    if (view) {
        // The editor's cameras place the view and the sound listener; it
        // neither walks nor moves the listener itself.
        view->walkingEnabled = false;
        view->listener = false;
        view->viewMode = ViewModeScene;
        view->SetRoot(TheSceneEngine.GetWorldRoot());
        AttachRenderView(view);
    }
    CreateEditorMarkerNodes();
    topView = std::make_unique<TopView>(this);
    perspectiveView = std::make_unique<PerspectiveView>(this);
    // The crosshair starts hidden and without lines. OnModeChanged reveals it for a new polygon
    // and ShowCrosshair fills it. The overlay list holds it by pointer, so ReleaseEngine takes it
    // off the list before deleting it.
    crosshairNode = new SceneNodeTriMesh(nullptr);
    crosshairNode->hidden = true;
    crosshairNode->hiddenAlt = true;
    crosshairNode->primitiveKind = 2;
    crosshairNode->noDepthTest = true;
    AddToEditorList(EditorOverlayList(), crosshairNode);
}

wxOutputWnd::~wxOutputWnd()
{
    // Destroyed before the engine stopped: nothing may point here any more.
    if (!closing) {
        ReleaseEngine();
        DeleteCoordinateAxesNode();
    }
    if (document && document->outputWindow == this)
        document->outputWindow = nullptr;
    // The host keeps a plain pointer to this window, which has to be cleared before the window is
    // gone.
    if (TheEditorHost.outputWindow == this)
        TheEditorHost.outputWindow = nullptr;
}

bool wxOutputWnd::Destroy()
{
    return wxWindow::Destroy();
}

// Lets go of everything tied to the engine, in an order that matters: closing is set first so that
// events arriving meanwhile are ignored, nodes leave the editor's lists before they are deleted,
// and the view is detached before it is destroyed.
void wxOutputWnd::ReleaseEngine()
{
    closing = true;
    // The engine's stop deletes the document next.
    if (document && document->outputWindow == this)
        document->outputWindow = nullptr;
    document = nullptr;
    DeleteEditorMarkerNodes();
    if (crosshairNode) {
        RemoveFromEditorLists(crosshairNode);
        delete crosshairNode;
        crosshairNode = nullptr;
    }
    for (auto& controller : controllers)
        controller.reset();
    pickController.reset();
    topView.reset();
    perspectiveView.reset();
    DetachRenderView();
    // A result from GetView means that the back end which made the view is still current and still
    // lists it, so BackEnd() cannot be null here and that back end destroys the view.
    if (GetView()) {
        BackEnd()->DestroyView(view);
    } else if (view) {
        // The engine stopped without us: the view is ours, and its back end
        // took back what the view held of the device.
        delete view;
    }
    // With the pointer cleared, GetView returns null from here on, and painting and picking stop
    // by themselves.
    view = nullptr;
    viewOwner = nullptr;
}

// Returns the view only while the back end that made it is current and still lists it. The stored
// pointer is just compared, not dereferenced, so a view the back end has already destroyed gives
// null.
GFXView* wxOutputWnd::GetView() const
{
    GFX* gfx = BackEnd();
    if (!view || !gfx || gfx != viewOwner)
        return nullptr;
    const std::vector<GFXView*>& live = gfx->GetViews();
    return std::find(live.begin(), live.end(), view) != live.end() ? view : nullptr;
}

EngineItem* wxOutputWnd::SelectedItem() const
{
    return document ? document->selectedItem : nullptr;
}

EngineItem* wxOutputWnd::GetCameraSelection() const
{
    return SelectedItem();
}

bool wxOutputWnd::WalkViewOpen() const
{
    return WalkModeActive;
}

EditorController* wxOutputWnd::GetController(int mode) const
{
    return mode >= 1 && mode < ControllerCount ? controllers[static_cast<size_t>(mode)].get() : nullptr;
}

void wxOutputWnd::SetController(int mode, std::unique_ptr<EditorController> controller)
{
    if (mode >= 1 && mode < ControllerCount)
        controllers[static_cast<size_t>(mode)] = std::move(controller);
}

EditorController* wxOutputWnd::MouseController() const
{
    if (!document)
        return nullptr;
    const unsigned mode = document->GetMode();
    // In the default mode the mouse has a controller only while an empty with walk data is
    // selected; otherwise null tells the handlers to do nothing.
    if (mode == ModeDefault)
        return IsEditableEmpty(SelectedItem()) ? GetController(ModeEditPolyObject) : nullptr;
    return GetController(static_cast<int>(mode));
}

EditorController* wxOutputWnd::KeyController() const
{
    if (!document)
        return nullptr;
    const unsigned mode = document->GetMode();
    // Unlike the mouse, the keys always have a slot to go to in the default mode: the process-area
    // controller when no editable empty is selected. OnMouseWheel relies on this for zooming.
    if (mode == ModeDefault)
        return GetController(IsEditableEmpty(SelectedItem()) ? ModeEditPolyObject : ModeProcessArea);
    if (mode == ModeEditPolygon)
        return nullptr;
    return GetController(static_cast<int>(mode));
}

void wxOutputWnd::ResetModifierRepeat()
{
    // With this flag off, OnKeyDown passes on the first press of Shift, Alt or Control and drops
    // the repeats until the key is released.
    for (int code : {KeyShift, KeyAlt, KeyControl})
        keyStates[static_cast<size_t>(code)].repeatAllowed = false;
}

bool wxOutputWnd::IsKeyDown(int code) const
{
    return code >= 0 && code < static_cast<int>(keyStates.size()) && keyStates[static_cast<size_t>(code)].down;
}

// --- Input.

namespace {

// The modes whose controller takes an event, by the event.
bool Takes(unsigned mode, std::initializer_list<unsigned> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace

void wxOutputWnd::OnMouseMotion(wxMouseEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    const int x = event.GetX();
    const int y = event.GetY();
    // The first motion event has no predecessor, so the old position is set to the new one. The
    // controllers then see a movement of zero rather than a jump from wherever the fields started.
    if (!mouseSeen) {
        mouseX = x;
        mouseY = y;
        mouseSeen = true;
    }
    // The old pixel is converted again instead of reusing the last world position, so that both
    // points belong to the camera as it stands now.
    ScreenToWorld(mouseX, mouseY, previousMouseWorld);
    ScreenToWorld(x, y, mouseWorld);
    if (EditorController* controller = MouseController())
        controller->OnMouseMove(event, mouseX, mouseY, x, y);
    // The pick controller gets every motion event that passes the tests above, after the mode's
    // own controller and whether or not there is one.
    if (pickController)
        pickController->OnMouseMove(event, mouseX, mouseY, x, y);
    // Stored last, because both controllers are given the old position together with the new one.
    // PaintFrame later places the hint texts by these fields.
    mouseX = x;
    mouseY = y;
}

void wxOutputWnd::OnLeftDown(wxMouseEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    // The focus is taken before the mode is tested, so a click brings the keys to the canvas even
    // in a mode that ignores the press.
    canvas->SetFocus();
    if (!Takes(document->GetMode(), {0, 2, 4, 5, 6, 7, 8, 9}))
        return;
    if (EditorController* controller = MouseController())
        controller->OnLeftDown(event);
}

void wxOutputWnd::OnLeftUp(wxMouseEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    // Releases are not filtered by mode as presses are, so a controller may receive one without
    // having seen the press.
    if (EditorController* controller = MouseController())
        controller->OnLeftUp(event);
}

void wxOutputWnd::OnRightDown(wxMouseEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    canvas->SetFocus();
    if (!Takes(document->GetMode(), {0, 5, 6, 7, 8, 9}))
        return;
    if (EditorController* controller = MouseController())
        controller->OnRightDown(event);
}

void wxOutputWnd::OnRightUp(wxMouseEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    // The modes differ from those of the press: 1 and 4 get the release alone, 0 the press alone.
    // A controller must not count on seeing both halves of a right click.
    if (!Takes(document->GetMode(), {1, 4, 5, 6, 7, 8, 9}))
        return;
    if (EditorController* controller = MouseController())
        controller->OnRightUp(event);
}

void wxOutputWnd::OnMouseLeave(wxMouseEvent& event)
{
    event.Skip();
    if (closing || WalkViewOpen() || !document || document->GetMode() != ModePipes)
        return;
    if (EditorController* controller = MouseController())
        controller->OnMouseLeave(event);
}

void wxOutputWnd::OnMouseWheel(wxMouseEvent& event)
{
    // The wheel zooms also while the walk view is open.
    if (closing || !document)
        return;
    const unsigned mode = document->GetMode();
    if (!Takes(mode, {0, 1, 2, 4, 5, 6, 7, 8, 9}))
        return;
    // In the default mode the camera part of the controller that takes the
    // keys zooms: no controller takes the mouse there.
    EditorController* controller = mode == ModeDefault ? KeyController() : MouseController();
    if (!controller)
        return;
    // Each event is one zoom step whatever its size, so rotations of 120 and 240 both move one
    // step forward. Anything below 1 steps back.
    if (event.GetWheelRotation() >= 1)
        controller->OnWheelForward();
    else
        controller->OnWheelBack();
}

void wxOutputWnd::OnKeyDown(wxKeyEvent& event)
{
    if (closing || WalkViewOpen() || !document)
        return;
    const int code = event.GetKeyCode();
    if (code >= 0 && code < static_cast<int>(keyStates.size())) {
        KeyState& state = keyStates[static_cast<size_t>(code)];
        // A key that is already down counts as a repeat and is dropped unless its entry allows
        // repeats. Codes outside the table skip this test and go straight to the controller.
        if (state.down && !state.repeatAllowed)
            return;
        state.down = true;
    }
    if (EditorController* controller = KeyController())
        controller->OnKeyDown(event);
}

void wxOutputWnd::OnKeyUp(wxKeyEvent& event)
{
    if (closing)
        return;
    const int code = event.GetKeyCode();
    // The flag is cleared before the tests for the walk view and the document. Otherwise a key
    // pressed here and released while walking would stay down, and its next press could be dropped
    // as a repeat.
    if (code >= 0 && code < static_cast<int>(keyStates.size()))
        keyStates[static_cast<size_t>(code)].down = false;
    if (WalkViewOpen() || !document)
        return;
    if (EditorController* controller = KeyController())
        controller->OnKeyUp(event);
}

// --- Views and conversions.

void wxOutputWnd::SetActiveView(int which)
{
    // View 0 looks from the top, view 1 in perspective. Asking for the active one changes nothing,
    // so the top camera is not fitted again.
    if (which == activeView)
        return;
    RedrawHold hold(this);
    activeView = which;
    EngineItem* selection = SelectedItem();
    auto* shape = dynamic_cast<PortalShape*>(selection);
    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    if (which == 1) {
        if (root)
            SetOverlayHiddenInSlot(root, true);
        if (perspectiveView)
            perspectiveView->UpdateCamera();
    } else if (which == 0) {
        if (root)
            SetOverlayHiddenInSlot(root, false);
        const unsigned mode = document ? document->GetMode() : 0;
        PortalShape* target = shape;
        if (mode == ModeGetWalkPosition) {
            // Climbs from the selected shape to the nearest plain one, itself included. If there
            // is none the target ends up null, and FitToShape is called with that.
            while (target && !target->IsPlain())
                target = target->GetParentShape();
        } else if (mode == ModeStairway) {
            target = shape ? shape->GetParentShape() : nullptr;
        }
        if (topView) {
            topView->FitToShape(target);
            topView->Apply();
        }
    }
    if (document && shape && !shape->IsStairway())
        document->UpdateSelection(shape);
}

void wxOutputWnd::ScreenToWorld(int x, int y, Vec3& out) const
{
    // The top view gives a point in the world, the perspective view a direction, so callers have
    // to know which view is active. Without a camera for the view, out keeps its old value.
    if (activeView == 0 && topView) {
        topView->ScreenToWorld(x, y, out);
    } else if (activeView == 1 && perspectiveView) {
        // A collapsed window has size 0, and the lower bound of 1 keeps the division defined.
        const float w = static_cast<float>(std::max(The3DViewSize.width, 1));
        const float h = static_cast<float>(std::max(The3DViewSize.height, 1));
        perspectiveView->ScreenToWorldDirection(static_cast<float>(x) / w, static_cast<float>(y) / h, out);
    }
}

Vec2 wxOutputWnd::WorldToScreen(const Vec3& point) const
{
    GFXView* engineView = GetView();
    // The result is a fraction of the window, which DrawLabels multiplies by the client size. An x
    // of -1 stands for no position, and DrawLabels skips such a label.
    return engineView ? ProjectToWindow(engineView->GetViewProjection(), point) : Vec2(-1.0f, -1.0f);
}

namespace {

Vec3 DisplayOrigin(const PortalShape* shape)
{
    if (!shape)
        return Vec3();
    switch (TheEditorPreferences.coordinateSystem) {
    case 1: return shape->GetWorldAnchor();
    case 2: return shape->GetWorldCorner(1); // the (-1, -1, -1) corner
    default: return Vec3();
    }
}

} // namespace

Vec3 wxOutputWnd::WorldToDisplay(const PortalShape* shape, const Vec3& world)
{
    // Shifts the chosen origin to the point that centerMapsTo names. With an origin at x = 200 and
    // centerMapsTo at 50, world 500 is shown as 350, and DisplayToWorld turns 350 back into 500.
    // The two must stay exact inverses. Units are not converted here.
    return world - DisplayOrigin(shape) + TheEditorPreferences.centerMapsTo;
}

Vec3 wxOutputWnd::DisplayToWorld(const PortalShape* shape, const Vec3& display)
{
    return display - TheEditorPreferences.centerMapsTo + DisplayOrigin(shape);
}

bool wxOutputWnd::GetPickRay(int x, int y, Vec3& from, Vec3& to) const
{
    GFXView* engineView = GetView();
    if (!engineView)
        return false;
    const float w = static_cast<float>(std::max(The3DViewSize.width, 1));
    const float h = static_cast<float>(std::max(The3DViewSize.height, 1));
    // Pixels become clip coordinates from -1 to 1, with y turned over because window rows count
    // downwards. In an 800 by 600 window, pixel (400, 150) gives (0, 0.5).
    const float dx = static_cast<float>(x) / w * 2.0f - 1.0f;
    const float dy = (1.0f - static_cast<float>(y) / h) * 2.0f - 1.0f;
    const Matrix4 inverse = engineView->GetViewProjection().Inverse();
    // Depth 0 is the near end of the ray and depth 1 the far end; both are carried back into the
    // world by the inverse matrix.
    from = TransformCoord(Vec3(dx, dy, 0.0f), inverse);
    to = TransformCoord(Vec3(dx, dy, 1.0f), inverse);
    // On false the two points must not be used: they are either untouched or not finite.
    return from.IsFinite() && to.IsFinite();
}

bool wxOutputWnd::HitNode(const SceneNodeTriMesh& node, const Vec3& from, const Vec3& to, float* fraction)
{
    float t = 0.0f;
    if (!IntersectMeshLine(node, from, to, t))
        return false;
    if (fraction)
        *fraction = t;
    return true;
}

bool wxOutputWnd::HitNodeWorld(const SceneNodeTriMesh& node, const Vec3& from, const Vec3& to, Vec3* hit)
{
    float t = 0.0f;
    if (!HitNode(node, from, to, &t))
        return false;
    // The fraction runs from 0 at from to 1 at to, so 0.25 on a ray from x = 0 to x = 100 is a hit
    // at x = 25.
    if (hit)
        *hit = from + (to - from) * t;
    return true;
}

// --- Overlays.

void wxOutputWnd::ShowCrosshair(PortalShape* shape, const Vec3& point)
{
    if (!crosshairNode)
        return;
    std::vector<Vec3> ring;
    ClosedPolygon outline;
    // The outline is taken in the shape's own coordinates and laid flat at height 0, so point has
    // to be in them too. The node's matrix carries the result into the world. Without a shape the
    // ring stays empty.
    if (shape && shape->GetOutline(outline, false))
        for (const Vec2& p : outline.points)
            ring.push_back(Vec3(p.x, 0.0f, p.y));
    std::vector<Vec3> alongX, alongZ;
    FindPolygonCrossings(ring, point, alongX, alongZ);
    const uint32_t colour = PackColorARGB(TheEditorPreferences.crossHairColour);
    std::vector<ColouredVertex> lines;
    // Crossings are taken in pairs, each pair being one line: four crossings make two lines with a
    // gap between them, as in a concave outline. A crossing left without a partner is ignored.
    for (const std::vector<Vec3>* segments : {&alongX, &alongZ})
        for (size_t i = 0; i + 1 < segments->size(); i += 2) {
            lines.push_back({(*segments)[i] + Vec3(0.0f, point.y, 0.0f), colour});
            lines.push_back({(*segments)[i + 1] + Vec3(0.0f, point.y, 0.0f), colour});
        }
    crosshairNode->matrix = shape ? shape->GetWorldMatrix() : Matrix4();
    // The flag is saved so that filling the node does not reveal a crosshair that was hidden. One
    // without lines is hidden as well.
    const bool hidden = crosshairNode->hidden;
    FillLineNode(*crosshairNode, lines, true);
    crosshairNode->hidden = hidden || lines.empty();
}

void wxOutputWnd::ShowSelectionMarker(const Vec3& anchor, float, float x, float y, float z)
{
    if (!SelectionBoxNode)
        return;
    EngineItem* selection = SelectedItem();
    // The points are stored relative to the selection, and the node is given the selection's
    // matrix. ComputeLabels multiplies by the same matrix to get the world positions back, so
    // matrix and points must be set together.
    markerMatrix = selection ? selection->GetWorldMatrix() : Matrix4();
    const Matrix4 inverse = markerMatrix.Inverse();
    const Vec3 world[4] = {anchor, anchor + Vec3(x, 0.0f, 0.0f), anchor + Vec3(0.0f, y, 0.0f),
                           anchor + Vec3(0.0f, 0.0f, z)};
    for (int i = 0; i < 4; ++i)
        markerPoints[i] = TransformCoord(world[i], inverse);
    const uint32_t colour = PackColorARGB(TheEditorPreferences.textColour);
    // Each pair of vertices is one line, from the anchor to the x end and from the anchor to the z
    // end. The vertical line to point 2 is added below unless the selection is a ground.
    std::vector<ColouredVertex> lines = {{markerPoints[0], colour}, {markerPoints[1], colour},
                                         {markerPoints[0], colour}, {markerPoints[3], colour}};
    const bool ground = dynamic_cast<PortalGround*>(selection) != nullptr;
    if (!ground) {
        lines.push_back({markerPoints[0], colour});
        lines.push_back({markerPoints[2], colour});
    }
    FillLineNode(*SelectionBoxNode, lines, true);
    SelectionBoxNode->matrix = markerMatrix;
    AddToEditorList(EditorOverlayList(), SelectionBoxNode);
    // PaintFrame also reads this flag to decide whether the axis labels are drawn.
    SelectionBoxNode->hidden = !(AxesApplyTo(selection) && activeView == 1);
    ComputeLabels();
}

// Fills the seven labels from the marker's points: 0 to 2 for the anchor and the x and z ends, 3
// for the y end, and 4 to 6 for the lengths of the three axes. A ground has no vertical axis, so
// its labels 3 and 5 stay at their defaults. Screen positions are worked out here, not while
// painting, so they hold for the camera of this moment until the next call.
void wxOutputWnd::ComputeLabels()
{
    EngineItem* selection = SelectedItem();
    auto* shape = dynamic_cast<PortalShape*>(selection);
    PortalShape* ground = shape ? shape->FindGround(true) : nullptr;
    const bool isGround = dynamic_cast<PortalGround*>(selection) != nullptr;
    Vec3 world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = TransformCoord(markerPoints[i], markerMatrix);
    // Two steps in a fixed order: first to the display origin, taken from the ground that the
    // shape belongs to, then to the display unit.
    const auto shown = [&](const Vec3& p) { return ToDisplayVec3(WorldToDisplay(ground, p)); };
    for (Label& label : labels)
        label = Label{};
    // The anchor and the x and z ends: three lines each.
    const int threeLine[3] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
        Label& label = labels[static_cast<size_t>(k)];
        const Vec3& p = world[threeLine[k]];
        const Vec3 d = shown(p);
        label.position = WorldToScreen(p);
        label.lines[0] = "(" + Fixed2(d.x);
        label.lines[1] = Fixed2(d.y);
        label.lines[2] = Fixed2(d.z) + ")";
        label.lineCount = 3;
    }
    if (!isGround) {
        Label& label = labels[3];
        const Vec3 d = shown(world[2]);
        label.position = WorldToScreen(world[2]);
        label.lines[0] = "(" + Fixed2(d.x) + ", " + Fixed2(d.y) + ", " + Fixed2(d.z) + ")";
        label.lineCount = 1;
    }
    // Each axis's length at its middle.
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == 1 && isGround)
            continue;
        Label& label = labels[static_cast<size_t>(4 + axis)];
        const Vec3& end = world[1 + axis];
        label.position = WorldToScreen((world[0] + end) * 0.5f);
        // A length needs the unit but not the display origin, so it is taken between the world
        // points directly.
        label.lines[0] = "(" + Fixed2(ToDisplayLength((end - world[0]).Length())) + ")";
        label.lineCount = 1;
    }
}

void wxOutputWnd::OnModeChanged()
{
    // Starts the new mode clean: hints and crosshair of the old mode are dropped before the view
    // is chosen. Without a document the mode counts as 0.
    ResetModifierRepeat();
    hintText.clear();
    hintText2.clear();
    if (crosshairNode)
        crosshairNode->hidden = true;
    const unsigned mode = document ? document->GetMode() : 0;
    switch (mode) {
    case ModeNewPolygon: {
        SetActiveView(0);
        if (crosshairNode)
            crosshairNode->hidden = false;
        auto* shape = dynamic_cast<PortalShape*>(SelectedItem());
        // The selection is the shape being drawn, while the crosshair belongs to the parent it is
        // drawn in. Only a placed parent that has a parent itself needs the slot attached afresh.
        PortalShape* parent = shape ? shape->GetParentShape() : nullptr;
        if (parent && PlacementOf(parent) && parent->GetParentShape())
            AttachToPlacedParent(*shape, *parent);
        ShowCrosshair(parent, Vec3(0.0f, 0.0f, 0.0f));
        break;
    }
    case ModeEditPolygon:
    case ModeGetWalkPosition:
        SetActiveView(0);
        break;
    default: {
        // While the placeholder panel edits a zone outline (it holds the
        // selection it saved), the view stays on top where the outline is.
        auto* panes = document ? dynamic_cast<PaneManager*>(document->paneManager.get()) : nullptr;
        const bool zoneEdit = panes && panes->placeholderPanel && panes->placeholderPanel->IsEditingZonePolygon();
        SetActiveView(zoneEdit ? 0 : 1);
        break;
    }
    }
}

// --- Painting and size.

void wxOutputWnd::Redraw()
{
    if (closing || !canvas)
        return;
    // Draws at once through a client DC instead of waiting for the next paint event.
    wxClientDC dc(canvas);
    PaintFrame(dc);
}

void wxOutputWnd::OnPaint(wxPaintEvent&)
{
    // The paint DC is created even if PaintFrame returns early, since a paint event has to be
    // answered with one.
    wxPaintDC dc(canvas);
    PaintFrame(dc);
}

void wxOutputWnd::PaintFrame(wxDC& dc)
{
    GFXView* engineView = GetView();
    if (closing || !engineView)
        return;
    if (dummyRenderer) {
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
        dc.Clear();
        return;
    }
    // The frame has to come first because it covers the whole canvas; texts drawn before it would
    // be lost.
    engineView->RenderFrame(true);
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetBackgroundMode(TheEditorPreferences.transparentTextBackground ? wxBRUSHSTYLE_TRANSPARENT
                                                                          : wxBRUSHSTYLE_SOLID);
    dc.SetTextForeground(TextColour());
    if (!statusText.empty()) {
        // The status text is shown for one frame and then cleared. From8BitData turns each byte
        // into one character, so no byte sequence can fail to convert.
        dc.DrawText(wxString::From8BitData(statusText.c_str()), 10, 30);
        statusText.clear();
    }
    if (!document || document->GetMode() == ModeDefault)
        return;
    const int textHeight = dc.GetCharHeight();
    const auto centred = [&](const std::string& text, int y) {
        if (text.empty())
            return;
        const wxString line = wxString::From8BitData(text.c_str());
        dc.DrawText(line, mouseX - dc.GetTextExtent(line).GetWidth() / 2, y);
    };
    centred(hintText, mouseY + textHeight);
    // The second hint sits a little over one row below the first: with a text height of 15 they
    // are drawn 15 and 33 pixels below the mouse.
    centred(hintText2, mouseY + static_cast<int>(2.2f * static_cast<float>(textHeight)));
    EngineItem* selection = SelectedItem();
    if (!AxesApplyTo(selection))
        return;
    if (activeView == 0)
        DrawRulers(dc, dynamic_cast<PortalShape*>(selection));
    else if (activeView == 1 && SelectionBoxNode && !SelectionBoxNode->hidden)
        DrawLabels(dc);
}

void wxOutputWnd::DrawRulers(wxDC& dc, PortalShape* selection)
{
    // PaintFrame calls this only after GetView has returned a view, so the result is not tested
    // again.
    GFXView* engineView = GetView();
    dc.SetPen(wxPen(TextColour(), 1, wxPENSTYLE_SOLID));
    const Matrix4 inverse = engineView->GetViewProjection().Inverse();
    PortalShape* ground = selection ? selection->FindGround(true) : nullptr;
    const wxSize client = canvas->GetClientSize();
    const int textHeight = dc.GetCharHeight();
    for (int row = 0; row < 2; ++row) {
        // Row 0 is the lower window edge, at -1 in clip coordinates, and row 1 the upper. Both
        // ends of each edge are carried back into the world. The labels give x and z because the
        // top view looks along y.
        const float edge = row == 0 ? -1.0f : 1.0f;
        const Vec3 left = ToDisplayVec3(WorldToDisplay(ground, TransformCoord(Vec3(-1.0f, edge, 0.0f), inverse)));
        const Vec3 right = ToDisplayVec3(WorldToDisplay(ground, TransformCoord(Vec3(1.0f, edge, 0.0f), inverse)));
        const wxString leftText = "(" + Fixed2(left.x) + ", " + Fixed2(left.z) + ")";
        const wxString middleText = "(" + Fixed2((right - left).Length()) + ")";
        const wxString rightText = "(" + Fixed2(right.x) + ", " + Fixed2(right.z) + ")";
        const int y = row == 0 ? client.GetHeight() - textHeight : 0;
        const int leftWidth = dc.GetTextExtent(leftText).GetWidth();
        const int middleWidth = dc.GetTextExtent(middleText).GetWidth();
        const int rightWidth = dc.GetTextExtent(rightText).GetWidth();
        const int middleX = (client.GetWidth() - middleWidth) / 2;
        const int rightX = client.GetWidth() - rightWidth;
        dc.DrawText(leftText, 0, y);
        dc.DrawText(middleText, middleX, y);
        dc.DrawText(rightText, rightX, y);
        const int lineY = y + textHeight / 2;
        // The lines fill the gaps between the texts. In a client width of 800 with texts 100, 60
        // and 100 wide, the middle text starts at 370 and the lines run from 100 to 370 and from
        // 430 to 700.
        dc.DrawLine(leftWidth, lineY, middleX, lineY);
        dc.DrawLine(middleX + middleWidth, lineY, rightX, lineY);
    }
}

void wxOutputWnd::DrawLabels(wxDC& dc)
{
    const wxSize client = canvas->GetClientSize();
    const int textHeight = dc.GetCharHeight();
    for (const Label& label : labels) {
        if (label.position.x == -1.0f)
            continue;
        const int x = static_cast<int>(label.position.x * static_cast<float>(client.GetWidth()));
        int y = static_cast<int>(label.position.y * static_cast<float>(client.GetHeight()));
        // The lines of a label are stacked downwards from its position, each centred on it by its
        // own width.
        for (int i = 0; i < label.lineCount; ++i, y += textHeight) {
            const wxString text = wxString::From8BitData(label.lines[i].c_str());
            dc.DrawText(text, x - dc.GetTextExtent(text).GetWidth() / 2, y);
        }
    }
}

void wxOutputWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    if (canvas)
        canvas->SetSize(client);
    if (closing)
        return;
    The3DViewSize = {client.GetWidth(), client.GetHeight()};
    GFXView* engineView = GetView();
    // A window shrunk to nothing gives no usable size, so the view and its cameras keep the last
    // one.
    if (!engineView || client.GetWidth() <= 0 || client.GetHeight() <= 0)
        return;
    // The view always takes the new size, so that its frame fills the
    // window and the conversions agree with what is shown.
    engineView->Resize(client.GetWidth(), client.GetHeight(), false);
    // The size must be in place before the camera is updated below, and the redraw comes last so
    // that it shows the result of both.
    engineView->width = client.GetWidth();
    engineView->height = client.GetHeight();
    if (activeView == 0 && topView)
        topView->Apply();
    else if (activeView == 1 && perspectiveView)
        perspectiveView->UpdateCamera();
    Redraw();
}

} // namespace tarvik
