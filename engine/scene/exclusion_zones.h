#pragma once
// The authoring data that constrains walking inside one area: height layers of
// polygonal zones in the holder's ground plane. Ordinary layers mark ground the
// viewer may not walk on (and holes cut into floors and ceilings); the last two
// layers hold transitions, quadrilaterals that join two layers (stairs and
// ramps), within the holder and across holders.
//
// Layer roles (L layers): 0 .. L-3 ordinary, L-2 "Transitions", L-1 "Cross PA
// Transitions". Where a layer index must survive ordinary layers being added
// or removed, the last two are stored as the codes below.
//
// Zones record (always written in this form):
//   long L, then per layer: float height, string name, long zone count Z, Z zone records
// Read: nothing below 1.804; L is 1 and the height 0 up to 2.085; the name
//   only above 2.119; below 2.087 an empty transitions layer is appended and
//   below 2.121 an empty cross-transitions layer.
//
// Zone record, current form:
//   long n, then n times float x, float y      (the outline)
//   long holeToCeiling, long holeToFloor, long 0 (reserved), long affectsWalking,
//   long holeInAdjacentFloors                  (read from 1.806)
//   long fromLayer, long toLayer               (read above 2.089)
//   long stairCount                            (read above 2.093)
//   string name                                (read above 2.119)
//   long toKind                                (read above 2.121)
//   float walkSpeed                            (read above 2.169)
//   string targetPath                          (read above 2.197)
// Files below 2.139 keep an older outline: long closed flag, four floats,
// long, long n, n vertex blocks (x, y, z and 17 values dropped), long; the
// point is (x, z). Up to 2.018 a closed outline repeats its first point last.
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"

#include <cstdint>
#include <deque>
#include <string>

namespace tarvik {

class Archive;
class EngineWalkData;
class HeightGrid;
class SceneNodePolygon;

// Where a transition's toLayer lies.
enum ZoneTargetKind : int32_t {
    ZoneTargetThisHolder = 0,
    ZoneTargetParent = 1,
    ZoneTargetGrandparent = 2,
    ZoneTargetNextFloor = 3,
    ZoneTargetPreviousFloor = 4,
    ZoneTargetWalkingArea = 5, // the walking area that targetPath names
};

// Symbolic layer codes of stored references to the two transition layers.
inline constexpr int32_t TRANSITIONS_LAYER = -2;           // "Trans."
inline constexpr int32_t CROSS_PA_TRANSITIONS_LAYER = -3;  // "CrossPA"

class ExclusionZone : public ClosedPolygon {
public:
    void Save(Archive& archive) const override;
    void Load(Archive& archive, float version) override;

    bool holeToCeiling = false;
    bool holeToFloor = false;
    bool holeInAdjacentFloors = false;
    bool affectsWalking = true;
    int32_t stairCount = 1;
    float walkSpeed = 1.0f;
    std::string name;
    int32_t fromLayer = -1;
    int32_t toLayer = -1;
    int32_t toKind = ZoneTargetThisHolder;
    std::string targetPath;

private:
    void LoadOldOutline(Archive& archive, float version);
};

struct ExclusionZoneLayer {
    std::string name;
    std::deque<ExclusionZone> zones;
    float height = 0.0f;
};

class ExclusionZones {
public:
    // One ordinary layer and the two transition layers, all empty.
    ExclusionZones();
    virtual ~ExclusionZones() = default;
    ExclusionZones(const ExclusionZones&) = default;
    ExclusionZones& operator=(const ExclusionZones&) = default;

    void Save(Archive& archive) const;
    // Below 1.804 nothing is read and the zones stay as they were.
    void Load(Archive& archive, float version);

    int32_t LayerCount() const { return static_cast<int32_t>(layers.size()); }
    // L-2 and L-1; negative when there are fewer than two layers.
    int32_t TransitionsLayerIndex() const { return LayerCount() - 2; }
    int32_t CrossPATransitionsLayerIndex() const { return LayerCount() - 1; }
    // A stored layer code as an index, and an index as it is stored.
    int32_t LayerIndexOfCode(int32_t code) const;
    int32_t LayerCodeOfIndex(int32_t index) const;
    // The name the editors show: "Transitions" and "Cross PA Transitions" for the last two.
    std::string LayerDisplayName(int32_t index) const;
    // True with fewer than three layers or when layer 0 holds no zone.
    bool HasNoZones() const;

    // The zone at (layer, zone), or null when either index is out of range.
    ExclusionZone* ZoneAt(int32_t layer, int32_t zone);
    const ExclusionZone* ZoneAt(int32_t layer, int32_t zone) const;
    // Sets or clears the zone's affectsWalking flag, and the matching flag in
    // the walk graph when one is given; indices out of range change nothing.
    // True when the zone exists.
    bool SetZoneAffectsWalking(int32_t layer, int32_t zone, bool enabled, EngineWalkData* graph);

    std::deque<ExclusionZoneLayer> layers;
    // Copied with the zones; nothing here reads them.
    bool firstFlag = false;
    bool secondFlag = false;
};

// The zone's outline in world ground coordinates: point i becomes (X, Z) of
// (x_i, 0, y_i) transformed by matrix. False, with out untouched, below 3 points.
bool ZoneToWorldPolygon(ClosedPolygon& out, const ExclusionZone& zone, const Matrix4& matrix);

// Rectangles 20 units wide around the start edge (point 0 to 1) and the end
// edge (point 3 to 2) of the transition zone with that index. Both are
// emptied first and stay empty when the zone is missing or has fewer than four
// points.
void BuildTransitionEdgeRects(const ExclusionZones& zones, const Matrix4& matrix, ClosedPolygon& start,
                              ClosedPolygon& end, int32_t zoneIndex);

// Fills grid with the stairs or ramp of a transition zone, from the height of
// its from layer to that of its to layer. A zone without both layers, or
// with fewer than four points, gives a flat grid at the graph's base.
void BuildTransitionWalkRegion(const ExclusionZones& zones, const EngineWalkData* graph, const Matrix4& matrix,
                               const ExclusionZone& zone, HeightGrid& grid);

// The profile of a staircase of stairCount stairs placed by M: its local u
// runs along the stairs, v from the bottom edge to the top, y up. Each riser
// takes a tenth of a stair's depth; one stair or fewer is a ramp.
void BuildStairProfile(const Matrix4& placement, int32_t stairCount, HeightGrid& grid);

// The walk editor's selection, which every drawing of the zones shows: the
// selected layer, its selected zone and the zone under edit (-1: none).
struct WalkEditorSelection {
    int32_t layer = -1;
    int32_t zone = -1;
    int32_t edited = -1;
};
inline WalkEditorSelection TheWalkEditorSelection;

// Draws every layer's zones into node for the editors: the selected layer in
// colour, the others grey, the zone under edit left to the editor.
void DrawExclusionZones(const ExclusionZones& zones, SceneNodePolygon* node, int32_t selectedLayer,
                        int32_t selectedZone, int32_t editedZone, bool highlight);

} // namespace tarvik
