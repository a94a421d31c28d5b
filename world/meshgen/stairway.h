/*
 * Offers one call per texture surface of a stairway, either for a single flight or for the left
 * and right flights with their connection and wall. These calls set the shape and open and close
 * the face group; the other public builders expect both to be done already.
 */
#pragma once
// The stairway's triangles: each part built from unit-cube faces carried by
// its part frame, each texture surface into its own face group.
#include "core/math/matrix.h"
#include "world/meshgen/mesh_generator.h"

namespace tarvik {

class PortalStairway;
struct StairFrame;

class MeshGeneratorStairway : public MeshGenerator, public GeneratorSingleton<MeshGeneratorStairway> {
public:
    void BuildSingleFlightSurface(PortalStairway& stairway, MaterialGroup& group, bool fronts);
    void BuildLeftStairTop(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 0); }
    void BuildRightStairTop(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 1); }
    void BuildWallFrontBack(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 2); }
    void BuildWallSide(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 3); }
    void BuildStairConnection(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 4); }
    void BuildLeftStairFront(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 5); }
    void BuildRightStairFront(PortalStairway& stairway, MaterialGroup& group) { Entry(stairway, group, 6); }

    // The kinds are 0 and 1 for left and right tops, 2 and 3 for the wall's front/back and sides,
    // 4 for the connection, 5 and 6 for left and right fronts.
    void BuildSurface(int kind);
    void SetTextureFrames();
    void BuildBoxTopBottom(const Matrix4& frame);
    void BuildBoxFrontBack(const Matrix4& frame);
    void BuildBoxSides(const Matrix4& frame);
    void BuildStepTops(const Matrix4& frame, bool firstFlight, bool bothSides);
    void BuildStepFronts(const Matrix4& frame, bool firstFlight);
    void BuildRamp(const Matrix4& frame, bool bothSides, bool firstFlight);

    PortalStairway* shape = nullptr; // not owned
    // Read by BuildStepTops alone. It persists between builds, so it must be set before each use.
    bool mirrorU = false;

private:
    void Entry(PortalStairway& stairway, MaterialGroup& group, int kind);
    // Two triangles of unit-cube points with their unit normal.
    void Quad(const Matrix4& frame, const Vec3 (&points)[6], const Vec3& normal, bool textured, bool mirror);
};

} // namespace tarvik
