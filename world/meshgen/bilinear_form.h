#pragma once
// The ground's surface: the bilinear patch spanned by its four corners,
// tessellated into (U + 1) x (V + 1) cells of two triangles each, 1.0 below the
// corners. Seen from above (interior) the normals are +y, from below -y; the
// texture coordinates come from the ground's own record.
#include "world/meshgen/mesh_generator.h"

namespace tarvik {

class PortalGround;
struct MaterialGroup;

class MeshGeneratorBilinearForm : public MeshGenerator, public GeneratorSingleton<MeshGeneratorBilinearForm> {
public:
    void Generate(PortalGround& ground, MaterialGroup& group, bool interior);
    // The two triangles of the current cell.
    void EmitCell(bool interior);

    float heightOffset = -1.0f;
    PortalGround* ground = nullptr; // not owned
    Vec3 cell[4]; // at (s0, t0), (s1, t0), (s0, t1), (s1, t1)
};

} // namespace tarvik
