#pragma once
// The editor's two cameras. TopView looks straight down on the plant through
// an orthographic projection; PerspectiveView orbits the selection (or is
// moved freely). Each writes the view transform (the top view also the
// orthographic size) of its owner's engine view. Angles are radians with the
// engine's pi unless a name says degrees.
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "world/editor/editor_preferences.h"

namespace tarvik {

class EngineItem;
class GFXView;
class PortalShape;

// What a camera needs of the window it serves.
class CameraOwner {
public:
    virtual ~CameraOwner() = default;
    // Null while there is no engine view.
    virtual GFXView* GetCameraView() const = 0;
    // Draws one frame at once.
    virtual void RedrawNow() = 0;
    // The editor's selection; null for none.
    virtual EngineItem* GetCameraSelection() const = 0;
};

// While set the perspective camera is neither reset nor recomputed.
inline bool CameraFrozen = false;
// A reset keeps the current eye instead of the default angles (the
// preference of that name; the frame's command toggles it).
inline bool& ResetCameraKeepsEye = TheEditorPreferences.modifiedResetCameraMode;
// The perspective camera's controller moves the camera freely instead of
// orbiting the selection.
inline bool FreeCameraMode = false;
// The pipes panel's choice: the perspective camera orbits the selected
// pipe's current path point instead of the pipe's centre.
inline bool CentreCameraOnPipePoint = false;

// The angle from a to b at t (0..1) the short way round: both wrapped into
// [0, 6.283), 6.283 added to the smaller when they lie more than 3.1415 apart.
float InterpolateAngle(float a, float b, float t);

// The point's place through the view-projection as fractions of the window
// (0..1 each, y down); (-1, -1) behind the eye or outside the clip volume.
Vec2 ProjectToWindow(const Matrix4& viewProjection, const Vec3& point);

class TopView {
public:
    explicit TopView(CameraOwner* owner);
    virtual ~TopView();

    void Reset();
    // Fits the camera over the shape's bottom box edges; the caller applies it.
    void FitToShape(PortalShape* shape);
    // Writes the view transform and the orthographic size.
    void Apply();
    // The pixel's point at the near clip distance, from the global 3D view
    // size; nothing without an owner or an engine view.
    void ScreenToWorld(int x, int y, Vec3& out) const;
    // The same from fractions of the window.
    void ScreenToWorldFraction(float fx, float fy, Vec3& out) const;
    void Pan(const Vec3& delta);
    void PanU(float d);
    void PanV(float d);
    // Never closer than 10 units.
    void Zoom(float factor);

    CameraOwner* owner;
    Vec3 center;
    Vec3 axisU;
    Vec3 axisV;
    float distance = 100.0f;
    float fieldOfView = 45.0f; // degrees
};

// How far from the centre of a sphere of the radius the perspective camera
// stands to show all of it with a margin, for the vertical field of view (in
// degrees) and the window's width over height.
float FramingDistance(float radius, float fieldOfViewDegrees, float aspect);

class PerspectiveView {
public:
    // Resets itself unless the camera is frozen.
    explicit PerspectiveView(CameraOwner* owner);
    virtual ~PerspectiveView();

    void Reset();
    void ResetKeepingEye();
    // The orbit centre and distance from the selection.
    void ComputeCenter(Vec3& centerOut, float& baseDistanceOut) const;
    // Places the orbit camera, the listener with it; nothing while frozen.
    void UpdateCamera();
    // 21 steps from the present angles to the targets, a frame each.
    void AnimateTo(float yawTarget, float pitchTarget);
    // Kept in [0.001, 10000]; the caller updates the camera.
    void Zoom(float factor);
    void ResetZoom() { zoom = 1.0f; }
    // Moves the orbit centre with the selection's screen plane under a drag.
    void DragCenter(const int from[2], const int to[2]);
    // The point at depth 0 under the fractions of the window.
    void ScreenToWorldDirection(float sx, float sy, Vec3& out) const;

    // Free-camera moves.
    void Strafe(float d);
    void StrafeBack(float d) { Strafe(-d); }
    void MoveForward(float d);
    void MoveBackward(float d) { MoveForward(-d); }
    void Raise(float d);
    void Lower(float d) { Raise(-d); }
    void Turn(float yawAngle, float pitchAngle);

    CameraOwner* owner;
    GFXView* view = nullptr;
    float zoom = 1.0f;
    float baseDistance = 1000.0f;
    Vec3 eye;
    Vec3 target;
    Vec3 up;
    Matrix4 unusedTransform;
    float yaw = 0.0f;
    float pitch = 0.0f;
    Vec3 center;
    float panX = 0.0f;
    float panY = 0.0f;

private:
    void LookFromEye();
};

// What the frame's view toggles do with the cameras of the output window:
// each value -1 keeps, 0 clears, 1 sets, 2 flips. A change of the first
// turns the perspective camera's angles to 0 and recomputes it.
void ApplyEditorViewToggles(PerspectiveView* perspective, int freeCameraMode, int cameraFreeze);

} // namespace tarvik
