#pragma once
// The run-time walk graph of one walking area, built from its exclusion zones
// and never stored. It tells in which walk area a ground point lies, how high
// the viewer's eye is over it, and where the viewer ends up walking from one
// ground point to another: stepping along the line in 5-unit steps, sliding
// along the edge that blocks it, passing through transition regions from one
// layer to another or into another walking area, and following a stair path
// on its own while auto-walking. There is no search: a blocked move continues
// along at most 10 levels of re-directed lines.
//
// Ground points are (world X, world Z); heights are world Y.
//
// Positions in other walking areas observe the area without keeping it alive
// (two areas joined across would otherwise keep each other for ever); an area
// that has gone is skipped. Region grids index the graph's own grid list.
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tarvik {

class WalkingArea;

// Heights over the ground: the point is mapped by transform into (u, v) in
// the unit square, and the height interpolated between the breakpoints.
class HeightGrid {
public:
    // The eye height plus the interpolated height over the unit divisor;
    // without a height array the eye height alone.
    float Height(const Vec2& point) const;
    void MakeFlat(float value);
    void SetTransform(const Matrix3& matrix);
    void CopyFrom(const HeightGrid& other) { *this = other; }

    Matrix3 transform;
    bool transformSet = false;
    std::vector<std::vector<float>> heights; // one row per V breakpoint, one value per U breakpoint
    std::vector<float> uBreaks;              // ascending
    std::vector<float> vBreaks;              // ascending
};

// A place in a walking area's graph that a transition leads to.
struct WalkPosition {
    // This walking area's walk area index, seen from outside.
    static WalkPosition At(const WalkingArea* area, int32_t areaIndex);

    void Reset() { *this = WalkPosition(); }
    // The walking area, or null when none is named or it has gone.
    WalkingArea* GetWalkingArea() const;

    const WalkingArea* walkingArea = nullptr; // observed
    uint64_t areaSerial = 0;                  // tells a gone area from a new one at its address
    int32_t area = 0;
    int32_t region = 0;
    int32_t path = 0; // the stair path to auto-walk when this position is entered
};

// A polygon with its bounds, so that points far from it are turned away
// without a walk over its edges.
class BoundedOutline {
public:
    void SetOutline(const ClosedPolygon& polygon);
    const ClosedPolygon& Outline() const { return outline; }
    bool Contains(const Vec2& p) const
    {
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY && outline.Contains(p);
    }

private:
    ClosedPolygon outline;
    float minX = 1.0f, maxX = -1.0f, minY = 1.0f, maxY = -1.0f; // empty
};

struct WalkRegion : BoundedOutline {
    int32_t grid = 0; // index into the graph's height grids
    float speed = 1.0f;
    bool bounding = true; // region 0: the viewer stays inside; others: outside
    bool named = false;   // reports its name when entered
    std::string name;
};

struct TransitionRegion : BoundedOutline {
    int32_t grid = 0;
    float speed = 1.0f;
    std::deque<WalkPosition> targets; // in priority order
};

struct AutoWalkPath {
    std::deque<Vec2> points;
    std::deque<float> yaws; // the heading at each point
};

struct WalkArea {
    std::deque<WalkRegion> regions;
    std::deque<TransitionRegion> transitions;
    bool autoWalkEnabled = false;
    Vec2 autoWalkStart;
    float autoWalkStartYaw = 0.0f;
    AutoWalkPath paths[2];
    int32_t activePath = -1;
    int32_t pathSegment = 0;
    float pathFraction = 0.0f;
};

class EngineWalkData {
public:
    EngineWalkData();
    virtual ~EngineWalkData() = default;

    // One empty area; the viewer in area 0, region 0, no transition.
    void Reset();
    void ResetReported()
    {
        reportedArea = -1;
        reportedRegion = -1;
    }
    // The caller's switch into this graph: area and region from the position
    // it was handed, no transition.
    void EnterAt(int32_t area, int32_t region);

    // Whether p is walkable in the area; the transition region it lies in
    // (-1), the region (0), the speed factor and the last named region
    // containing it (-1).
    bool Locate(const Vec2& p, int32_t area, int32_t& transition, int32_t& region, float& speed,
                int32_t& namedRegion) const;
    // One walk step from one ground point towards another: the new (X, eye
    // height, Z). position names the walking area to switch to, when the step
    // passed into one; yaw is replaced (and yawSet set) while a stair path is
    // followed; regionChanged when a named region was entered or left.
    Vec3 Move(const Vec2& from, const Vec2& to, WalkPosition& position, bool& yawSet, float& yaw,
              bool& regionChanged);
    // The named region last reported, or empty.
    std::string GetReportedRegionName() const;

    // The grid of an index; past the list, a grid without heights (the eye height).
    const HeightGrid& GridAt(int32_t index) const;
    // The flat grid made for an ordinary layer while building, or grid 0.
    int32_t LayerGrid(int32_t layer) const;
    // Sets or clears the bounding flag of region zone of area layer, when both exist.
    void SetRegionBounding(int32_t layer, int32_t zone, bool bounding);

    int32_t reportedArea = -1;
    int32_t reportedRegion = -1;
    int32_t currentTransition = -1;
    int32_t currentArea = 0;
    int32_t currentRegion = 0;
    std::deque<WalkArea> areas;
    std::deque<HeightGrid> heightGrids;
    // Recorded by the build: the grid of each ordinary layer (-1 for a layer
    // without zones) and of each transition zone.
    std::vector<int32_t> layerGrids;
    std::vector<int32_t> transitionGrids;
    // The walking area whose graph this is, for positions inside it.
    const WalkingArea* owner = nullptr;
    uint64_t ownerSerial = 0;

private:
    struct MoveState;
    Vec2 WalkLine(const Vec2& from, const Vec2& to, int depth, MoveState& state);
    Vec2 FollowPath(WalkArea& area, float distance, const Vec2& from, MoveState& state);
    const HeightGrid& RegionGrid(int32_t area, int32_t region) const;
    bool PlaceIsValid() const;
};

// Steps along a walked line, and the most one line walks: a longer move
// (a stalled frame, say) is cut there.
inline constexpr float WalkStepLength = 5.0f;
inline constexpr float MaxWalkLineLength = 1000 * WalkStepLength;
inline constexpr int MaxWalkDepth = 10;

// While above 0 the walk view ignores movement.
int32_t GetViewerFreeze();
void SetViewerFreeze(int32_t freeze);

} // namespace tarvik
