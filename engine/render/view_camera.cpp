/*
 * Turns a viewer's yaw and pitch into direction vectors, and lens settings into a projection
 * matrix. Yaw changes pass through a lock and pitch steps through limits, while SetPitch bypasses
 * the limits, so AddPitch has to cope with a pitch outside them. ProjectionRecord remembers which
 * projection was built last and switches the view's depth test along with it.
 */
#include "engine/render/view_camera.h"

#include "engine/render/gfx_view.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

ViewCamera::ViewCamera(const ItemLocation& from) : ItemLocation(from) {}

void ViewCamera::SetPitchLimits(float a, float b)
{
    pitchMinimum = std::min(a, b);
    pitchMaximum = std::max(a, b);
}

void ViewCamera::SetYaw(float yaw)
{
    if (!yawLocked)
        placement.firstAngle = yaw;
}

void ViewCamera::AddYaw(float delta)
{
    if (std::fabs(delta) >= 1e-8f && !yawLocked)
        placement.firstAngle += delta;
}

void ViewCamera::AddPitch(float delta)
{
    if (std::fabs(delta) < 1e-8f)
        return;
    float& pitch = placement.secondAngle;
    const float next = pitch + delta;
    if (next > pitchMaximum) {
        // A pitch already outside is not snapped back. With a maximum of 1.48 and a pitch of 1.6,
        // a step of -0.05 reaches 1.55 and is ignored, while -0.2 reaches 1.4 and is taken.
        if (pitch <= pitchMaximum)
            pitch = pitchMaximum;
    } else if (next < pitchMinimum) {
        if (pitch >= pitchMinimum)
            pitch = pitchMinimum;
    } else {
        pitch = next;
    }
}

void ViewCamera::GetOrientation(Vec3* forward, Vec3* up) const
{
    Matrix4 pitch, yaw;
    pitch.SetRotationX(GetPitch());
    yaw.SetRotationY(GetYaw());
    const Matrix4 r = pitch * yaw;
    if (forward)
        *forward = TransformCoord(Vec3{0.0f, 0.0f, 1.0f}, r);
    if (up)
        *up = TransformCoord(Vec3{0.0f, 1.0f, 0.0f}, r);
}

Vec3 ViewCamera::GetForward() const
{
    Vec3 forward;
    GetOrientation(&forward, nullptr);
    return forward;
}

Matrix4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    Matrix4 m;
    m.LookAtLH(eye, target, up);
    return m;
}

void ProjectionRecord::SetPerspective()
{
    matrix.PerspectiveFovLH(DegreesToRadians(fieldOfView), aspect, nearPlane, farPlane);
    orthographic = false;
    if (view)
        view->EnableDepthTest(2);
}

void ProjectionRecord::SetOrthographic(int width, int height)
{
    if (width != -1 && height != -1) {
        orthoWidth = width;
        orthoHeight = height;
    }
    matrix.OrthoLH(static_cast<float>(orthoWidth), static_cast<float>(orthoHeight), orthoNear, orthoFar);
    orthographic = true;
    if (view)
        view->EnableDepthTest(0);
}

void ProjectionRecord::SetViewportSize(int width, int height)
{
    aspect = height < 2 ? 1.33f : static_cast<float>(width) / static_cast<float>(height);
    // An orthographic matrix does not use the aspect, which waits for the next SetPerspective.
    if (!orthographic)
        SetPerspective();
}

} // namespace tarvik
