/*
 * Turns the four corners of a ground into a grid of cells and appends two triangles per cell to
 * the shared vertex list. Generate stores the ground, walks rows and columns, and leaves the
 * current cell's four points in the member cell; EmitCell reads both, so it depends on what
 * Generate stored last. The vertices land in the material group that is opened before the loops
 * and closed after them.
 */
#include "world/meshgen/bilinear_form.h"

#include "engine/scene/material_group.h"
#include "world/model/portal_ground.h"

#include <algorithm>

namespace tarvik {

namespace {

// Counts come from files: held to the textures panel's range.
constexpr int32_t MaxTesselation = 100;

} // namespace

void MeshGeneratorBilinearForm::Generate(PortalGround& shape, MaterialGroup& group, bool inside)
{
    ground = &shape;
    BeginFaceGroup(group);
    interior = inside;
    // A count of 3 gives 4 cells and a stepS of 0.25; a negative count gives one cell.
    const int32_t nu = std::clamp(shape.GetTesselationU(), 0, MaxTesselation) + 1;
    const int32_t nv = std::clamp(shape.GetTesselationV(), 0, MaxTesselation) + 1;
    const float stepS = 1.0f / static_cast<float>(nu);
    const float stepT = 1.0f / static_cast<float>(nv);
    const Vec3* c = shape.corners;
    float t0 = 0.0f;
    for (int32_t row = 0; row < nv; ++row) {
        const float t1 = t0 + stepT;
        const Vec3 left0 = c[0] * (1.0f - t0) + c[2] * t0;
        const Vec3 left1 = c[0] * (1.0f - t1) + c[2] * t1;
        const Vec3 right0 = c[1] * (1.0f - t0) + c[3] * t0;
        const Vec3 right1 = c[1] * (1.0f - t1) + c[3] * t1;
        float s0 = 0.0f;
        for (int32_t column = 0; column < nu; ++column) {
            const float s1 = s0 + stepS;
            cell[0] = left0 * (1.0f - s0) + right0 * s0;
            cell[1] = left0 * (1.0f - s1) + right0 * s1;
            cell[2] = left1 * (1.0f - s0) + right1 * s0;
            cell[3] = left1 * (1.0f - s1) + right1 * s1;
            EmitCell(inside);
            s0 = s1;
        }
        // The next row starts from this same t1, so both rows compute identical points along their
        // common edge.
        t0 = t1;
    }
    EndFaceGroup(group);
}

void MeshGeneratorBilinearForm::EmitCell(bool inside)
{
    // Cell corners A, B, C, D; interior (A, C, D), (A, D, B), exterior the reverse.
    static constexpr int InteriorOrder[6] = {0, 2, 3, 0, 3, 1};
    static constexpr int ExteriorOrder[6] = {0, 3, 2, 0, 1, 3};
    const int* order = inside ? InteriorOrder : ExteriorOrder;
    const Vec3 normal(0.0f, inside ? 1.0f : -1.0f, 0.0f);
    const Matrix4 frame = ground ? ground->surfaceTextures.Select(inside).MappingFrame() : Matrix4();
    for (int k = 0; k < 6; ++k) {
        Vec3 position = cell[order[k]];
        // Mapped before heightOffset lowers the vertex, so the offset does not shift the texture.
        const Vec2 uv = ground ? INT_EXT_FACE_TEX_INFO::MapPointWith(frame, position) : Vec2();
        position.y += heightOffset;
        AddVertex(position, normal, uv);
    }
}

} // namespace tarvik
