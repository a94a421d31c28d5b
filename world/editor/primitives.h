#pragma once
// The rings of the five primitive poly objects (box, pyramid, cylinder, cone
// and rounded cylinder), bottom ring first, with the wall texture mode and
// the tesselation that the object takes with them.
#include "world/editor/editor_document.h"
#include "world/model/polygon.h"

#include <vector>

namespace tarvik {

class PortalPolyObject;

struct PrimitiveRings {
    std::vector<OnePolygon> rings;
    int32_t wallTextureMode = 1; // 1 one texture per wall, 0 one for all walls
    int32_t tesselationU = 0;
    int32_t tesselationV = 0;
    bool smooth = false;         // every vertex of every ring is smooth
    int32_t placementVariant = 0;
};

// Ring 0 stays; every further ring becomes a copy of it at from + i * step,
// the step (to - from) / (n - 1) in whole units. Needs two rings or more.
void DistributeRingHeights(std::vector<OnePolygon>& rings, int from, int to);

PrimitiveRings MakeBoxRings(int ringCount, float side, float height);
PrimitiveRings MakePyramidRings(int ringCount, float side, float height);
PrimitiveRings MakeCylinderRings(int vertexCount, int ringCount, float radius, float height);
PrimitiveRings MakeConeRings(int vertexCount, int ringCount, float radius, float height);
PrimitiveRings MakeRoundedCylinderRings(int vertexCount, int bodyRings, int capRings, float radius, float endRadius,
                                        float bodyHeight, float capHeight);

// The primitive that the new-poly-object parameters ask for, with the
// counts the dialog's segments give; false for the kinds that are no
// primitive (none, polygon base, simple plane).
bool PrimitiveRingsFor(const NewPolyObjectParameters& parameters, PrimitiveRings& out);

// Replaces every ring of the object by the primitive's and takes its wall
// texture mode, tesselation, smoothing and placement variant; the faces are
// linked to the new walls and the meshes built.
void ApplyPrimitive(PortalPolyObject& object, const PrimitiveRings& primitive);

} // namespace tarvik
