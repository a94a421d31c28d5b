#pragma once
// The viewer's place in the scene (item or walking area, position, yaw and
// pitch) with the limits of its pitch, and the projection of a view. Angles
// are float radians with the engine's pi; matrices are left-handed with row
// vectors.
#include "core/math/matrix.h"
#include "engine/scene/item_link.h"

namespace tarvik {

class GFXView;

// 85 degrees with the engine's pi.
inline constexpr float PitchLimit = DegreesToRadians(85.0f);

// The placement holds the yaw in its first angle, the pitch in its second and
// the walk graph's current area index in its link field.
class ViewCamera : public ItemLocation {
public:
    ViewCamera() = default;
    explicit ViewCamera(const ItemLocation& from);

    // The smaller becomes the minimum.
    void SetPitchLimits(float a, float b);
    void SetYaw(float yaw);
    // Steps below 1e-8 change nothing; the yaw is never wrapped.
    void AddYaw(float delta);
    // Clamps into the limits, except that a pitch already outside them stays.
    void AddPitch(float delta);
    // From the rotation about x by the pitch, then about y by the yaw.
    void GetOrientation(Vec3* forward, Vec3* up) const;
    Vec3 GetForward() const;

    float GetYaw() const { return placement.firstAngle; }
    float GetPitch() const { return placement.secondAngle; }
    void SetPitch(float pitch) { placement.secondAngle = pitch; }
    const Vec3& GetPosition() const { return placement.position; }
    void SetPosition(const Vec3& p) { placement.position = p; }
    int32_t GetAreaIndex() const { return placement.linkField; }
    void SetAreaIndex(int32_t index) { placement.linkField = index; }

    bool yawLocked = false;
    float pitchMinimum = -PitchLimit;
    float pitchMaximum = PitchLimit;
};

// The left-handed look-at matrix: z towards the target, x = up x z, y = z x x.
Matrix4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

class ProjectionRecord {
public:
    explicit ProjectionRecord(GFXView* view) : view(view) {}

    // Perspective of the field of view, aspect, near and far; the view then
    // tests depth in mode 2.
    void SetPerspective();
    // -1 for either keeps the stored edges; the view tests depth in mode 0.
    void SetOrthographic(int width, int height);
    // The aspect (1.33 for a height under 2); a perspective is rebuilt.
    void SetViewportSize(int width, int height);

    Matrix4 matrix;
    bool orthographic = false;
    GFXView* view;
    int orthoWidth = -1;
    int orthoHeight = -1;
    float nearPlane = 5.0f;
    float farPlane = 350000.0f;
    float orthoNear = 0.0f;
    float orthoFar = 350000.0f;
    float fieldOfView = 45.0f; // vertical, degrees
    float aspect = 1.33f;
};

} // namespace tarvik
