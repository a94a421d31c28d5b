/*
 * Emits the triangles of a stairway, one texture surface per call. Each entry point stores the
 * stairway in shape, opens the face group, refreshes the texture frames, builds its part and
 * closes the group. Parts are written in unit coordinates, with x across, y up and z along the
 * flight, and Quad carries them into place with the part's frame. A stairway of one step becomes a
 * sloping slab instead of steps.
 */
#include "world/meshgen/stairway.h"

#include "engine/scene/material_group.h"
#include "world/model/portal_stairway.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// At least 1, so the step size 1 / n is always finite.
int32_t Steps(const PortalStairway& s)
{
    return std::max(1, s.stepCount);
}

} // namespace

void MeshGeneratorStairway::Entry(PortalStairway& stairway, MaterialGroup& group, int kind)
{
    shape = &stairway;
    BeginFaceGroup(group);
    BuildSurface(kind);
    EndFaceGroup(group);
}

// Treats the stairway as a single flight in the whole frame, so the side at x = 1 is built as well
// as the one at x = 0.
void MeshGeneratorStairway::BuildSingleFlightSurface(PortalStairway& stairway, MaterialGroup& group, bool fronts)
{
    shape = &stairway;
    BeginFaceGroup(group);
    SetTextureFrames();
    StairFrame whole;
    PortalStairway::ComputeWholeFrame(stairway, whole);
    mirrorU = true;
    if (fronts)
        BuildStepFronts(whole.ToMatrix(), true);
    else
        BuildStepTops(whole.ToMatrix(), true, true);
    EndFaceGroup(group);
}

// Needs shape set and a face group open. A kind outside 0 to 6 still refreshes the texture frames
// but adds no triangles.
void MeshGeneratorStairway::BuildSurface(int kind)
{
    SetTextureFrames();
    StairFrame left, right, connection, wall;
    PortalStairway::ComputeLeftFlightFrame(*shape, left);
    PortalStairway::ComputeRightFlightFrame(*shape, right);
    PortalStairway::ComputeConnectionFrame(*shape, connection);
    PortalStairway::ComputeWallFrame(*shape, wall);
    switch (kind) {
    case 0:
        mirrorU = true;
        BuildStepTops(left.ToMatrix(), true, false);
        break;
    case 5:
        mirrorU = false;
        BuildStepFronts(left.ToMatrix(), true);
        break;
    case 1:
        mirrorU = true;
        BuildStepTops(right.ToMatrix(), false, false);
        break;
    case 6:
        mirrorU = false;
        BuildStepFronts(right.ToMatrix(), false);
        break;
    case 4:
        BuildBoxTopBottom(connection.ToMatrix());
        BuildBoxFrontBack(connection.ToMatrix());
        BuildBoxSides(connection.ToMatrix());
        break;
    case 2:
        BuildBoxFrontBack(wall.ToMatrix());
        BuildBoxTopBottom(wall.ToMatrix());
        break;
    case 3:
        BuildBoxSides(wall.ToMatrix());
        break;
    default:
        break;
    }
}

// Rewrites the interior frame of every listed surface from the present geometry, whichever part is
// being built. It must run before Quad maps any point, so that coordinates follow the stairway's
// current size and place.
void MeshGeneratorStairway::SetTextureFrames()
{
    StairFrame whole, left, right, connection, wall;
    PortalStairway::ComputeWholeFrame(*shape, whole);
    PortalStairway::ComputeLeftFlightFrame(*shape, left);
    PortalStairway::ComputeRightFlightFrame(*shape, right);
    PortalStairway::ComputeConnectionFrame(*shape, connection);
    PortalStairway::ComputeWallFrame(*shape, wall);
    // The connection's origin is moved to its far z edge with v running back along z, and the
    // fronts of the left and right flights run u against x.
    auto set = [this](int32_t surface, const Vec3& origin, const Vec3& u, const Vec3& v) {
        shape->surfaces[static_cast<size_t>(surface)].interior.SetFrame(origin, u, v);
    };
    set(StairConnection, connection.origin + connection.z, connection.x, connection.z.Negated());
    set(LeftStairTop, left.origin, left.x, left.z);
    set(LeftStairFront, left.origin, left.x.Negated(), left.y);
    set(RightStairTop, right.origin, right.x, right.z);
    set(RightStairFront, right.origin, right.x.Negated(), right.y);
    set(StairTop, whole.origin, whole.x, whole.z);
    set(StairFront, whole.origin, whole.x, whole.y);
    set(WallSide, wall.origin, wall.z, wall.y);
    set(WallFrontBack, wall.origin, wall.x, wall.y);
}

void MeshGeneratorStairway::Quad(const Matrix4& frame, const Vec3 (&points)[6], const Vec3& normal, bool textured,
                                 bool mirror)
{
    // Clearing the translation row leaves only the axes acting on the normal. With unit axes and
    // an offset of (10, 0, 0), the normal (0, 1, 0) would otherwise become (10, 1, 0).
    Matrix4 turn = frame;
    turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0.0f;
    const Vec3 n = TransformCoord(normal, turn);
    // The mapping comes from the shape's currentFaceTextures, which nothing here selects, so the
    // caller must do so first. Without it, or for an untextured face, the coordinates stay at the
    // Vec2 default.
    const INT_EXT_FACE_TEX_INFO* mapping =
        shape && shape->currentFaceTextures ? &shape->currentFaceTextures->interior : nullptr;
    const Matrix4 mappingFrame = textured && mapping ? mapping->MappingFrame() : Matrix4();
    for (const Vec3& p : points) {
        const Vec3 position = TransformCoord(p, frame);
        Vec2 uv;
        if (textured && mapping) {
            // Mapping uses the transformed position, not the unit one, so neighbouring quads with
            // the same mapping continue one texture. Mirroring then turns u = 0.25 into 0.75.
            uv = INT_EXT_FACE_TEX_INFO::MapPointWith(mappingFrame, position);
            if (mirror)
                uv.x = 1.0f - uv.x;
        }
        AddVertex(position, n, uv);
    }
}

// In all the box faces the cross product of a triangle's first two edges points against the stated
// normal. A new face has to keep that order, or it will wind the other way from the rest.
void MeshGeneratorStairway::BuildBoxTopBottom(const Matrix4& f)
{
    Quad(f, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, -1, 0}, true, false);
    Quad(f, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}}, {0, 1, 0}, true, false);
}

void MeshGeneratorStairway::BuildBoxFrontBack(const Matrix4& f)
{
    Quad(f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}, true, false);
    Quad(f, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {0, 0, 1}, true, false);
}

void MeshGeneratorStairway::BuildBoxSides(const Matrix4& f)
{
    Quad(f, {{0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}}, {-1, 0, 0}, true, false);
    Quad(f, {{1, 0, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}}, {1, 0, 0}, true, false);
}

void MeshGeneratorStairway::BuildStepTops(const Matrix4& f, bool firstFlight, bool bothSides)
{
    const int32_t n = Steps(*shape);
    if (n == 1) {
        // BuildRamp takes its two flags in the opposite order to this method.
        BuildRamp(f, bothSides, firstFlight);
        return;
    }
    const float step = 1.0f / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) {
        const float z0 = static_cast<float>(i) * step, z1 = static_cast<float>(i + 1) * step;
        const float t = static_cast<float>(i + 1) * step;
        // A step is two step heights thick, so its underside follows the stairs; the first step of
        // a first flight is one high and rests on the base. With n = 4 that flight's steps span 0
        // to 0.25, 0 to 0.5, then 0.25 to 0.75.
        const float b = t - (i == 0 && firstFlight ? step : 2.0f * step);
        Quad(f, {{0, t, z0}, {1, t, z0}, {0, t, z1}, {0, t, z1}, {1, t, z0}, {1, t, z1}}, {0, 1, 0}, true, mirrorU);
        Quad(f, {{0, b, z0}, {0, b, z1}, {1, b, z0}, {0, b, z1}, {1, b, z1}, {1, b, z0}}, {0, -1, 0}, true, mirrorU);
        // Step sides carry no texture coordinates, unlike the sides of the ramp.
        Quad(f, {{0, t, z0}, {0, t, z1}, {0, b, z1}, {0, t, z0}, {0, b, z1}, {0, b, z0}}, {-1, 0, 0}, false, false);
        if (bothSides)
            Quad(f, {{1, t, z0}, {1, b, z1}, {1, t, z1}, {1, t, z0}, {1, b, z0}, {1, b, z1}}, {1, 0, 0}, false, false);
    }
}

void MeshGeneratorStairway::BuildStepFronts(const Matrix4& f, bool firstFlight)
{
    const int32_t n = Steps(*shape);
    // For a single step BuildStepTops has already built the whole ramp, its end faces included.
    if (n == 1)
        return;
    const float step = 1.0f / static_cast<float>(n);
    auto back = [&](float z, float lo, float hi) {
        Quad(f, {{0, lo, z}, {0, hi, z}, {1, lo, z}, {0, hi, z}, {1, hi, z}, {1, lo, z}}, {0, 0, 1}, true, false);
    };
    for (int32_t i = 0; i < n; ++i) {
        const float z = static_cast<float>(i) * step;
        const float y0 = static_cast<float>(i) * step, y1 = static_cast<float>(i + 1) * step;
        Quad(f, {{0, y0, z}, {1, y0, z}, {0, y1, z}, {0, y1, z}, {1, y0, z}, {1, y1, z}}, {0, 0, -1}, true, false);
        // Closes the rise in the underside between two steps. With n = 4 and i = 2, the step
        // before has its bottom at 0 and this one at 0.25, so the face at z = 0.5 spans that gap.
        // At i = 1 the bottoms differ only in a later flight, whose first step reaches down to
        // -step.
        if (i >= 2)
            back(z, static_cast<float>(i - 2) * step, static_cast<float>(i - 1) * step);
        else if (!firstFlight)
            back(z, -step, 0.0f);
    }
    // Closes the far end over the full two-step thickness of the last step, 0.5 to 1 for n = 4.
    back(1.0f, static_cast<float>(n - 2) * step, 1.0f);
}

// The slab's underside lies on y = z - 0.2 for either flight. A first flight is cut off at y = 0,
// which it meets at z = 0.2, and gets a flat foot there; a later one runs on to y = -0.2 at z = 0
// and gets a vertical face instead.
void MeshGeneratorStairway::BuildRamp(const Matrix4& f, bool bothSides, bool firstFlight)
{
    const float r = 1.0f / std::sqrt(2.0f);
    Quad(f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}}, {0, r, -r}, true, false);
    if (firstFlight)
        Quad(f, {{0, 0, 0.2f}, {0, 0.8f, 1}, {1, 0, 0.2f}, {0, 0.8f, 1}, {1, 0.8f, 1}, {1, 0, 0.2f}}, {0, -r, r}, true,
             false);
    else
        Quad(f, {{0, -0.2f, 0}, {0, 0.8f, 1}, {1, -0.2f, 0}, {0, 0.8f, 1}, {1, 0.8f, 1}, {1, -0.2f, 0}}, {0, -r, r},
             true, false);
    Quad(f, {{0, 0.8f, 1}, {0, 1, 1}, {1, 0.8f, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0.8f, 1}}, {0, 0, 1}, true, false);
    if (firstFlight) {
        Quad(f, {{0, 0, 0.2f}, {1, 0, 0.2f}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0.2f}, {1, 0, 0}}, {0, -1, 0}, true, false);
        Quad(f, {{0, 0, 0.2f}, {0, 0, 0}, {0, 0.8f, 1}, {0, 0.8f, 1}, {0, 0, 0}, {0, 1, 1}}, {-1, 0, 0}, true, false);
        if (bothSides)
            Quad(f, {{1, 0, 0.2f}, {1, 0.8f, 1}, {1, 0, 0}, {1, 0.8f, 1}, {1, 1, 1}, {1, 0, 0}}, {1, 0, 0}, true,
                 false);
    } else {
        Quad(f, {{0, -0.2f, 0}, {1, -0.2f, 0}, {0, 0, 0}, {0, 0, 0}, {1, -0.2f, 0}, {1, 0, 0}}, {0, 0, -1}, true,
             false);
        Quad(f, {{0, -0.2f, 0}, {0, 0, 0}, {0, 0.8f, 1}, {0, 0.8f, 1}, {0, 0, 0}, {0, 1, 1}}, {-1, 0, 0}, true,
             false);
        if (bothSides)
            Quad(f, {{1, -0.2f, 0}, {1, 0.8f, 1}, {1, 0, 0}, {1, 0.8f, 1}, {1, 1, 1}, {1, 0, 0}}, {1, 0, 0}, true,
                 false);
    }
}

} // namespace tarvik
