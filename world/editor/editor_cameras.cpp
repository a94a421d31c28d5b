/*
 * Keeps the editor's top and perspective cameras and turns their state into the view and
 * projection matrices of the owner's view. The top camera is a centre, two axes and a distance,
 * and its pan and zoom calls apply themselves at once. The perspective camera orbits a centre by
 * yaw, pitch and zoom; changes to these reach the view only through UpdateCamera. Its free
 * movements change the eye and target directly and write them through LookFromEye, so the next
 * UpdateCamera puts the orbit's eye back in their place. Without a view, the calls that need one
 * leave their results untouched.
 */
#include "world/editor/editor_cameras.h"

#include "engine/gfx/sound.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/engine_slot.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_shape.h"
#include "world/editor/output_window.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

View3DSize The3DViewSize;

namespace {

// Slightly less than two pi; the wrapping and the shortest-way logic below all use this same
// value, so they agree with one another.
constexpr float FullTurn = 6.283f;

// Brings an angle into 0 up to, but not including, a full turn: -1 becomes 5.283.
float Wrapped(float a)
{
    a = std::fmod(a, FullTurn);
    if (a < 0.0f)
        a += FullTurn;
    // fmod of a value just below a full turn may round up to it.
    return a >= FullTurn ? 0.0f : a;
}

GFX* BackEnd()
{
    return TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
}

// The pixel's fractions of the program's 3D output.
void Fractions(int x, int y, float& fx, float& fy)
{
    const float w = static_cast<float>(std::max(The3DViewSize.width, 1));
    const float h = static_cast<float>(std::max(The3DViewSize.height, 1));
    fx = static_cast<float>(x) / w;
    fy = static_cast<float>(y) / h;
}

int Truncated(float value)
{
    // Sizes far outside an int are no view anyone can use; keep them sane.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

} // namespace

float InterpolateAngle(float a, float b, float t)
{
    a = Wrapped(a);
    b = Wrapped(b);
    // More than half a turn apart, the short way leads across zero, so the smaller angle is lifted
    // by a turn. From 6.0 to 0.2, the target becomes 6.483 and the middle 6.2415. The result is
    // not wrapped again and may pass a full turn.
    if (std::fabs(a - b) > 3.1415f) {
        if (a < b)
            a += FullTurn;
        else
            b += FullTurn;
    }
    return (1.0f - t) * a + t * b;
}

// Gives fractions of the window with y downwards, or (-1, -1) for a point out of view. A device
// position of (0, 0.5) becomes (0.5, 0.25).
Vec2 ProjectToWindow(const Matrix4& viewProjection, const Vec3& point)
{
    const Vec4 c = TransformHomogeneous(point, viewProjection);
    // Behind the eye the division would mirror the point into the window.
    if (!(c.w > 0.0f))
        return Vec2(-1.0f, -1.0f);
    const float x = c.x / c.w, y = c.y / c.w, z = c.z / c.w;
    // Written as a negated range so that a coordinate that is not a number fails it too.
    if (!(x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f && z >= 0.0f && z <= 1.0f))
        return Vec2(-1.0f, -1.0f);
    return Vec2((x + 1.0f) / 2.0f, 1.0f - (y + 1.0f) / 2.0f);
}

// --- TopView.

TopView::TopView(CameraOwner* owner) : owner(owner)
{
    fieldOfView = 45.0f;
    Reset();
}

TopView::~TopView() = default;

// Sets the state only; Apply must follow for the view to show it. With these axes the eye stands
// 100 above the centre, looking down.
void TopView::Reset()
{
    center = Vec3(0.0f, 0.0f, 0.0f);
    axisU = Vec3(1.0f, 0.0f, 0.0f);
    axisV = Vec3(0.0f, 0.0f, 1.0f);
    distance = 100.0f;
}

void TopView::FitToShape(PortalShape* shape)
{
    if (!shape)
        return;
    // The shape numbers its world corners 1 for (-1, -1, -1), 3 for
    // (+1, -1, -1) and 4 (or any other) for (-1, -1, +1).
    const Vec3 c = shape->GetWorldCorner(1);
    const Vec3 u = shape->GetWorldCorner(3) - c;
    const Vec3 v = shape->GetWorldCorner(4) - c;
    const float lu = u.Length() * 1.1f;
    const float lv = v.Length() * 1.1f;
    // A shape without extent (or with none that is a number) gives the default view.
    if (!(lu >= 0.001f) || !(lv >= 0.001f) || !(u.Cross(v).Length() >= 0.001f) || !c.IsFinite()) {
        Reset();
        return;
    }
    center = shape->GetWorldAnchor();
    axisU = u.Normalized();
    axisV = v.Normalized();
    // The distance at which the longer side, with its 10 percent margin, fills the field of view.
    // Sides of 100 and 60 give 110, half of that is 55, and at 45 degrees the distance is about
    // 133.
    distance = (std::max(lu, lv) * 0.5f) / std::tan(DegreesToRadians(fieldOfView) * 0.5f);
}

void TopView::Apply()
{
    GFXView* view = owner ? owner->GetCameraView() : nullptr;
    if (!view)
        return;
    // The order of the product matters: with the default axes it points up, and swapped it would
    // put the eye below.
    const Vec3 eye = center + axisV.Cross(axisU) * distance;
    const float aspect =
        view->width > 0 && view->height > 0 ? static_cast<float>(view->width) / static_cast<float>(view->height) : 1.0f;
    // Half the height that the field of view spans at this distance. The projection is
    // orthographic, so the distance acts as zoom through this size; a distance of 133 shows a
    // height of about 110.
    const float t = std::tan(DegreesToRadians(fieldOfView * 0.5f)) * distance;
    view->Projection().SetOrthographic(Truncated(2.0f * t * aspect), Truncated(2.0f * t));
    view->SetViewMatrix(LookAt(eye, center, axisV));
}

void TopView::ScreenToWorld(int x, int y, Vec3& out) const
{
    float fx = 0.0f, fy = 0.0f;
    Fractions(x, y, fx, fy);
    ScreenToWorldFraction(fx, fy, out);
}

void TopView::ScreenToWorldFraction(float fx, float fy, Vec3& out) const
{
    GFXView* view = owner ? owner->GetCameraView() : nullptr;
    if (!view)
        return;
    ProjectionRecord& p = view->Projection();
    const float nearZ = p.orthographic ? p.orthoNear : p.nearPlane;
    const float farZ = p.orthographic ? p.orthoFar : p.farPlane;
    // The fraction of the depth range at which the eye's own plane lies when an orthographic range
    // starts behind it: near -1000 and far 1000 give 0.5. An empty range falls back to 0.
    const float z = farZ != nearZ ? std::fabs(nearZ) / (farZ - nearZ) : 0.0f;
    const Vec3 device(fx * 2.0f - 1.0f, (1.0f - fy) * 2.0f - 1.0f, z);
    out = TransformCoord(TransformCoord(device, p.matrix.Inverse()), view->GetViewMatrix().Inverse());
}

void TopView::Pan(const Vec3& delta)
{
    center += delta;
    Apply();
}

void TopView::PanU(float d)
{
    center += axisU * d;
    Apply();
}

void TopView::PanV(float d)
{
    center += axisV * d;
    Apply();
}

void TopView::Zoom(float factor)
{
    distance *= factor;
    // Negated so that a distance that is not a number also ends at the minimum.
    if (!(distance >= 10.0f))
        distance = 10.0f;
    Apply();
}

// --- PerspectiveView.

PerspectiveView::PerspectiveView(CameraOwner* owner) : owner(owner)
{
    view = owner ? owner->GetCameraView() : nullptr;
    unusedTransform.SetIdentity();
    // A frozen camera is not reset, so the centre and base distance are not worked out here.
    if (CameraFrozen)
        return;
    if (ResetCameraKeepsEye)
        ResetKeepingEye();
    else
        Reset();
}

PerspectiveView::~PerspectiveView() = default;

// A chosen pipe point comes before the shape's centre, and a point index outside the path falls
// through to the next choice. With nothing selected the result is a fixed centre and a distance of
// 1000.
void PerspectiveView::ComputeCenter(Vec3& centerOut, float& baseDistanceOut) const
{
    EngineItem* selection = owner ? owner->GetCameraSelection() : nullptr;
    auto* shape = dynamic_cast<PortalShape*>(selection);
    auto* pipe = dynamic_cast<PortalPipe*>(selection);
    if (pipe && CentreCameraOnPipePoint && pipe->selectedPoint >= 0 &&
        pipe->selectedPoint < static_cast<int32_t>(pipe->path.size()))
        centerOut = TransformCoord(pipe->path[static_cast<size_t>(pipe->selectedPoint)].position,
                                   pipe->GetWorldMatrix());
    else if (shape)
        centerOut = shape->GetWorldCenter();
    else if (selection)
        centerOut = TransformCoord(selection->GetBoxCentre(), selection->GetWorldMatrix());
    else
        centerOut = Vec3(0.0f, 100.0f, 0.0f);

    if (!selection) {
        baseDistanceOut = 1000.0f;
        return;
    }
    // The whole selection, children and all, in view: the sphere round its
    // box (the box's half diagonal) seen with a margin.
    EngineSlot* slot = selection->GetSlot();
    // The subtree's box, when valid, replaces the item's own radius. The minimum of 25 keeps the
    // camera from closing in on a tiny selection.
    float radius = std::max(selection->GetRadius(), 25.0f);
    if (slot && slot->GetSubtreeBox().valid)
        radius = std::max(slot->GetSubtreeBox().halfSize.Length(), 25.0f);
    const GFXView* shown = owner ? owner->GetCameraView() : nullptr;
    const float aspect =
        shown && shown->width > 0 && shown->height > 0 ? static_cast<float>(shown->width) / static_cast<float>(shown->height)
                                                       : 1.0f;
    baseDistanceOut = FramingDistance(radius, PerspectiveFieldOfView, aspect);
}

float FramingDistance(float radius, float fieldOfViewDegrees, float aspect)
{
    // The field of view is the vertical one; a narrow window is limited by
    // its width instead.
    const float halfHeight = DegreesToRadians(std::clamp(fieldOfViewDegrees, 5.0f, 170.0f)) * 0.5f;
    const float halfWidth = std::atan(std::tan(halfHeight) * std::max(aspect, 0.05f));
    const float half = std::min(halfHeight, halfWidth);
    constexpr float Margin = 1.15f;
    // The sine, not the tangent, because the view's edge touches the sphere's side. Radius 100 at
    // 60 degrees and aspect 1 gives 115 / 0.5 = 230; at aspect 0.5 the width limits and it grows
    // to about 415. The clamps above keep the sine from reaching zero.
    return Margin * std::max(radius, 0.0f) / std::sin(half);
}

void PerspectiveView::Reset()
{
    panX = panY = 0.0f;
    // 340 degrees is 20 short of a full turn, which puts the eye 20 degrees above the centre.
    pitch = DegreesToRadians(340.0f);
    yaw = DegreesToRadians(20.0f);
    zoom = 1.0f;
    ComputeCenter(center, baseDistance);
}

// UpdateCamera run backwards: finds the yaw, pitch and zoom that leave the eye where it is while
// the centre moves to the selection. An eye 500 away with a base distance of 250 gives a zoom of
// 2.
void PerspectiveView::ResetKeepingEye()
{
    panX = panY = 0.0f;
    ComputeCenter(center, baseDistance);
    Vec3 r = eye - center;
    // An eye on the centre has no direction to take angles from, so the centre steps aside by one
    // unit.
    if (r.Length() < 1e-8f) {
        center += Vec3(1.0f, 0.0f, 0.0f);
        r = eye - center;
    }
    zoom = baseDistance != 0.0f ? r.Length() / baseDistance : 1.0f;
    r.Normalize();
    // The orbit turns the eye from (0, -1) towards -x as the yaw grows.
    yaw = Wrapped(std::atan2(-r.x, -r.z));
    // The angle to the level direction has no sign; the eye's height decides it, and above the
    // centre the pitch counts back from a full turn.
    pitch = r.AngleBetween(Vec3(r.x, 0.0f, r.z));
    if (r.y > 0.0f)
        pitch = FullTurn - pitch;
}

void PerspectiveView::UpdateCamera()
{
    if (!owner || CameraFrozen)
        return;
    Vec3 newTarget(0.0f, 0.0f, 0.0f);
    Vec3 newUp(0.0f, 1.0f, 0.0f);
    Vec3 newEye(0.0f, 0.0f, -1.0f);
    Vec3 side(1.0f, 0.0f, 0.0f);
    Matrix4 r1;
    // Yaw comes first and turns the side axis as well, since the pitch must go about the side as
    // already turned. The up vector takes both rotations, so it stays square to the line of sight
    // at steep pitches.
    r1.SetRotation(Vec3(0.0f, 1.0f, 0.0f), -yaw);
    side = TransformCoord(side, r1);
    newEye = TransformCoord(newEye, r1);
    newUp = TransformCoord(newUp, r1);
    Matrix4 r2;
    r2.SetRotation(side, pitch);
    newEye = TransformCoord(newEye, r2);
    newUp = TransformCoord(newUp, r2);
    newEye *= baseDistance * zoom;
    newTarget += center;
    newEye += center;
    // Stored before the view is looked up, so the eye, target and up are current even when there
    // is no view to write to.
    eye = newEye;
    target = newTarget;
    up = newUp;

    view = owner->GetCameraView();
    if (!view)
        return;
    view->SetViewMatrix(LookAt(eye, target, up));
    if (GFX* gfx = BackEnd(); gfx && gfx->GetSoundSystem()) {
        gfx->GetSoundSystem()->SetListener(eye, target - eye, up);
        gfx->GetSoundSystem()->CommitListener();
    }
    ProjectionRecord& p = view->Projection();
    p.fieldOfView = PerspectiveFieldOfView;
    p.SetViewportSize(view->width, view->height);
    p.SetPerspective();
    view->SetViewMatrix(view->GetViewMatrix());
}

void PerspectiveView::AnimateTo(float yawTarget, float pitchTarget)
{
    const float yaw0 = yaw;
    const float pitch0 = pitch;
    // Runs to its end before returning, redrawing 21 times in steps of 5 percent. The last step
    // takes the exact targets, because InterpolateAngle may return them a full turn off.
    for (int step = 0; step <= 20; ++step) {
        const float t = static_cast<float>(step) * 0.05f;
        pitch = step == 20 ? pitchTarget : InterpolateAngle(pitch0, pitchTarget, t);
        yaw = step == 20 ? yawTarget : InterpolateAngle(yaw0, yawTarget, t);
        UpdateCamera();
        if (owner)
            owner->RedrawNow();
    }
}

void PerspectiveView::Zoom(float factor)
{
    // Changes the orbit only; UpdateCamera must follow. The limits are 0.001 and 10000, and a
    // value that is not a number becomes the lower one.
    zoom *= factor;
    if (!(zoom >= 0.001f))
        zoom = 0.001f;
    zoom = std::min(zoom, 10000.0f);
}

void PerspectiveView::DragCenter(const int from[2], const int to[2])
{
    EngineItem* selection = owner ? owner->GetCameraSelection() : nullptr;
    GFXView* v = owner ? owner->GetCameraView() : nullptr;
    if (!selection || !v)
        return;
    const Matrix4& combined = v->GetViewProjection();
    const Matrix4 inverse = combined.Inverse();
    auto ray = [&](const int pixel[2], Vec3& a, Vec3& b) {
        float fx = 0.0f, fy = 0.0f;
        Fractions(pixel[0], pixel[1], fx, fy);
        const float x = fx * 2.0f - 1.0f;
        const float y = (1.0f - fy) * 2.0f - 1.0f;
        a = TransformCoord(Vec3(x, y, 0.0f), inverse);
        b = TransformCoord(Vec3(x, y, 1.0f), inverse);
    };
    auto* shape = dynamic_cast<PortalShape*>(selection);
    const Vec3 worldCentre =
        shape ? shape->GetWorldCenter() : TransformCoord(selection->GetBoxCentre(), selection->GetWorldMatrix());
    // The selection's centre and two neighbours at the same device depth, taken back into the
    // world, span a plane through the centre that lies parallel to the screen. Both pixels' rays
    // are cut with that plane.
    const Vec3 p = TransformCoord(worldCentre, combined);
    const Vec3 P = TransformCoord(p, inverse);
    const Vec3 B = TransformCoord(p + Vec3(1.0f, 0.0f, 0.0f), inverse);
    const Vec3 D = TransformCoord(p + Vec3(0.0f, 1.0f, 0.0f), inverse);
    const Plane plane = Plane::FromTriangle(Triangle{P, B - P, D - P});
    Vec3 a0, a1, b0, b1, a, b;
    ray(from, a0, a1);
    ray(to, b0, b1);
    if (IntersectSegmentPlane(plane, a0, a1, a) && IntersectSegmentPlane(plane, b0, b1, b))
        center += a - b;
}

void PerspectiveView::ScreenToWorldDirection(float sx, float sy, Vec3& out) const
{
    GFXView* v = owner ? owner->GetCameraView() : nullptr;
    if (!v)
        return;
    // The result is the world point at depth 0 under the given fractions, not a direction of unit
    // length.
    out = TransformCoord(Vec3(2.0f * sx - 1.0f, (1.0f - sy) * 2.0f - 1.0f, 0.0f), v->GetViewProjection().Inverse());
}

// Writes the view matrix alone: the freeze flag is not asked, and the projection and the sound
// listener stay as UpdateCamera left them.
void PerspectiveView::LookFromEye()
{
    GFXView* v = owner ? owner->GetCameraView() : nullptr;
    if (v)
        v->SetViewMatrix(LookAt(eye, target, up));
}

void PerspectiveView::Strafe(float d)
{
    Vec3 offset = (target - eye).Cross(up).Normalized() * d;
    offset.y = 0.0f;
    eye += offset;
    target += offset;
    LookFromEye();
}

void PerspectiveView::MoveForward(float d)
{
    Vec3 offset = (target - eye).Normalized() * d;
    // The height is dropped after scaling, so the step shortens as the look tilts: 60 degrees
    // down, a distance of 10 moves 5 across the ground.
    offset.y = 0.0f;
    eye += offset;
    target += offset;
    LookFromEye();
}

void PerspectiveView::Raise(float d)
{
    eye += Vec3(0.0f, d, 0.0f);
    target += Vec3(0.0f, d, 0.0f);
    LookFromEye();
}

void PerspectiveView::Turn(float yawAngle, float pitchAngle)
{
    Vec3 dir = target - eye;
    Matrix4 r;
    r.SetRotation(Vec3(0.0f, 1.0f, 0.0f), yawAngle);
    dir = TransformCoord(dir, r);
    // The pitch axis comes from the direction already turned by the yaw. The eye stays in place
    // and the target keeps its distance from it.
    r.SetRotation(dir.Cross(Vec3(0.0f, 1.0f, 0.0f)).Normalized(), pitchAngle);
    dir = TransformCoord(dir, r);
    target = eye + dir;
    up = Vec3(0.0f, 1.0f, 0.0f);
    LookFromEye();
}

void ApplyEditorViewToggles(PerspectiveView* perspective, int freeCameraMode, int cameraFreeze)
{
    // 0 clears the flag, 1 sets it, 2 flips it, and other values leave it alone.
    const auto apply = [](bool& flag, int value) {
        if (value == 0 || value == 1)
            flag = value == 1;
        else if (value == 2)
            flag = !flag;
    };
    if (freeCameraMode != -1) {
        apply(FreeCameraMode, freeCameraMode);
        if (perspective) {
            perspective->yaw = perspective->pitch = 0.0f;
            perspective->panX = perspective->panY = 0.0f;
            perspective->UpdateCamera();
        }
    }
    // Comes after the camera update, since UpdateCamera does nothing while frozen: a call that
    // resets the view and freezes it still shows the reset view.
    apply(CameraFrozen, cameraFreeze);
}

} // namespace tarvik
