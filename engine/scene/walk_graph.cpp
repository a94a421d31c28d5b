/*
 * Finds where a ground point lies among the walk areas and moves the viewer over them, one call at
 * a time. A move checks the current place, scales the wanted step by speed and slope, then walks
 * the line in short steps, testing each candidate point against regions and transitions. The grid
 * in force at the end gives the eye height. The current area, region and transition persist in the
 * graph between calls, so a result depends on earlier moves. A passage into another walking area
 * is handed back through the position, and the caller makes the switch.
 */
#include "engine/scene/walk_graph.h"

#include "core/math/plane.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvik {

namespace {

int32_t viewerFreeze = 0;

// The first walk setting is the viewer's eye height over the ground.
float EyeHeight()
{
    return TheSceneEngine.GetWalkSettings().GetForwardSpeed();
}

// Divides grid heights only, not the eye height: with the flag at 1 a grid height of 50 counts as
// 20.
float UnitDivisor()
{
    return TheSceneEngine.GetWalkSettings().unitFlag == 1 ? 2.5f : 1.0f;
}

bool IsFinite(const Vec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The index of the breakpoint interval that holds t: the number of leading
// breakpoints strictly below it, up to the second-last, less one, at least 0.
// The breakpoints ascend, so the leading ones below t are all those below it.
std::size_t IntervalOf(const std::vector<float>& breaks, float t)
{
    // The last breakpoint is left out of the search so that the result plus one is still a valid
    // index. For breakpoints 0, 0.5, 1 and t = 0.7, two lie below t and the interval is 1; t = 0.5
    // gives interval 0. The list must not be empty, which Height checks first.
    const auto searched = breaks.begin() + static_cast<std::ptrdiff_t>(breaks.size() - 1);
    const auto below = static_cast<std::size_t>(std::lower_bound(breaks.begin(), searched, t) - breaks.begin());
    return below > 0 ? below - 1 : 0;
}

float Fraction(const std::vector<float>& breaks, std::size_t i, float t)
{
    const float span = breaks[i + 1] - breaks[i];
    // Two equal breakpoints make an interval without width; its lower end is used instead of
    // dividing by zero.
    return span > 0.0f ? (t - breaks[i]) / span : 0.0f;
}

float UnitClamp(float t)
{
    if (!(t >= 0.0f)) // NaN too
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

} // namespace

int32_t GetViewerFreeze()
{
    return viewerFreeze;
}

void SetViewerFreeze(int32_t freeze)
{
    viewerFreeze = freeze;
}

// ---------------------------------------------------------------- height grids

float HeightGrid::Height(const Vec2& point) const
{
    const std::size_t rows = vBreaks.size(), columns = uBreaks.size();
    // Interpolation needs two breakpoints each way and one height row per V breakpoint; a grid
    // without them counts as ground at height 0.
    if (rows < 2 || columns < 2 || heights.size() != rows)
        return EyeHeight();
    const Vec3 uvw = TransformByMatrix3(point.ToHomogeneous(), transform);
    const float u = UnitClamp(uvw.x), v = UnitClamp(uvw.y);
    const std::size_t i = IntervalOf(uBreaks, u), j = IntervalOf(vBreaks, v);
    // Only the two rows read need their full width.
    if (heights[j].size() != columns || heights[j + 1].size() != columns)
        return EyeHeight();
    const float s = Fraction(uBreaks, i, u), t = Fraction(vBreaks, j, v);
    const float near = (1.0f - s) * heights[j][i] + s * heights[j][i + 1];
    const float far = (1.0f - s) * heights[j + 1][i] + s * heights[j + 1][i + 1];
    // Blends along U within two neighbouring rows, then along V between them. Row results 10 and
    // 20 with t = 0.25 give 12.5, which a divisor of 2.5 turns into 5 above the eye height.
    return EyeHeight() + (near * (1.0f - t) + t * far) / UnitDivisor();
}

void HeightGrid::MakeFlat(float value)
{
    // Four equal corners interpolate to the same value everywhere, and Height clamps u and v, so
    // whatever transform is set does not matter.
    uBreaks = {0.0f, 1.0f};
    vBreaks = {0.0f, 1.0f};
    heights = {{value, value}, {value, value}};
}

void HeightGrid::SetTransform(const Matrix3& matrix)
{
    transform = matrix;
    transformSet = true;
}

// ---------------------------------------------------------------- positions and outlines

WalkPosition WalkPosition::At(const WalkingArea* area, int32_t areaIndex)
{
    WalkPosition position;
    position.walkingArea = area;
    position.areaSerial = area ? area->GetSerial() : 0;
    position.area = areaIndex;
    return position;
}

WalkingArea* WalkPosition::GetWalkingArea() const
{
    return walkingArea ? FindLiveWalkingArea(walkingArea, areaSerial) : nullptr;
}

void BoundedOutline::SetOutline(const ClosedPolygon& polygon)
{
    outline = polygon;
    // Minimum above maximum is an empty box, so an outline without points contains nothing.
    minX = minY = 1.0f;
    maxX = maxY = -1.0f;
    if (!outline.points.empty())
        outline.GetBounds(&minX, &maxX, &minY, &maxY);
}

// ---------------------------------------------------------------- the graph

EngineWalkData::EngineWalkData()
{
    Reset();
}

void EngineWalkData::Reset()
{
    // The fresh area has no regions, so the place is invalid and Move lets the viewer through at
    // eye height until regions are added. The grids and the reported region are not cleared here.
    areas.clear();
    areas.emplace_back();
    currentTransition = -1;
    currentArea = 0;
    currentRegion = 0;
}

void EngineWalkData::EnterAt(int32_t area, int32_t region)
{
    // The indices are stored unchecked; Move tests them before it uses them.
    currentArea = area;
    currentRegion = region;
    currentTransition = -1;
}

const HeightGrid& EngineWalkData::GridAt(int32_t index) const
{
    // One static grid without heights lets the method return a reference for a bad index too, and
    // its Height is the eye height alone.
    static const HeightGrid none;
    if (index < 0 || static_cast<std::size_t>(index) >= heightGrids.size())
        return none;
    return heightGrids[static_cast<std::size_t>(index)];
}

int32_t EngineWalkData::LayerGrid(int32_t layer) const
{
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerGrids.size() || layerGrids[layer] < 0)
        return 0;
    return layerGrids[static_cast<std::size_t>(layer)];
}

const HeightGrid& EngineWalkData::RegionGrid(int32_t area, int32_t region) const
{
    if (area < 0 || static_cast<std::size_t>(area) >= areas.size())
        return GridAt(-1);
    const auto& regions = areas[static_cast<std::size_t>(area)].regions;
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return GridAt(-1);
    return GridAt(regions[static_cast<std::size_t>(region)].grid);
}

void EngineWalkData::SetRegionBounding(int32_t layer, int32_t zone, bool bounding)
{
    if (layer < 0 || static_cast<std::size_t>(layer) >= areas.size())
        return;
    auto& regions = areas[static_cast<std::size_t>(layer)].regions;
    if (zone >= 0 && static_cast<std::size_t>(zone) < regions.size())
        regions[static_cast<std::size_t>(zone)].bounding = bounding;
}

bool EngineWalkData::PlaceIsValid() const
{
    return currentArea >= 0 && static_cast<std::size_t>(currentArea) < areas.size() && currentRegion >= 0 &&
           static_cast<std::size_t>(currentRegion) < areas[static_cast<std::size_t>(currentArea)].regions.size();
}

std::string EngineWalkData::GetReportedRegionName() const
{
    if (reportedArea < 0 || reportedRegion < 0 || static_cast<std::size_t>(reportedArea) >= areas.size())
        return std::string();
    const auto& regions = areas[static_cast<std::size_t>(reportedArea)].regions;
    if (static_cast<std::size_t>(reportedRegion) >= regions.size())
        return std::string();
    return regions[static_cast<std::size_t>(reportedRegion)].name;
}

bool EngineWalkData::Locate(const Vec2& p, int32_t area, int32_t& transition, int32_t& region, float& speed,
                            int32_t& namedRegion) const
{
    if (area < 0 || static_cast<std::size_t>(area) >= areas.size())
        return false;
    transition = -1;
    region = 0;
    namedRegion = -1;
    const WalkArea& a = areas[static_cast<std::size_t>(area)];
    // Transitions are tested before regions, so a point inside one is walkable even where a region
    // would block it. The first match in list order wins.
    for (std::size_t t = 0; t < a.transitions.size(); ++t) {
        if (a.transitions[t].Contains(p)) {
            transition = static_cast<int32_t>(t);
            speed = a.transitions[t].speed;
            return true;
        }
    }
    // The speed factor comes from region 0 whichever other regions contain the point.
    speed = a.regions.empty() ? 1.0f : a.regions[0].speed;
    for (std::size_t j = 0; j < a.regions.size(); ++j) {
        const WalkRegion& r = a.regions[j];
        if (!r.bounding && !r.named)
            continue;
        const bool inside = r.Contains(p);
        // Region 0 blocks when the point is outside it, the others when it is inside. For j = 0,
        // inside = false differs from true and blocks; for j = 2, inside = true differs from false
        // and blocks.
        if (r.bounding && inside != (j == 0))
            return false;
        // The loop goes on after a hit, so of overlapping named regions the one with the highest
        // index is reported.
        if (r.named && inside)
            namedRegion = static_cast<int32_t>(j);
    }
    return true;
}

// ---------------------------------------------------------------- walking

struct EngineWalkData::MoveState {
    WalkPosition& position;
    bool& yawSet;
    float& yaw;
    bool& regionChanged;
    // Null until WalkLine sets it on entry; Move reads it afterwards for the height at the end
    // point, which may belong to another graph's grid.
    const HeightGrid* grid;
};

Vec3 EngineWalkData::Move(const Vec2& from, const Vec2& to, WalkPosition& position, bool& yawSet, float& yaw,
                          bool& regionChanged)
{
    regionChanged = false;
    // Without a valid place nothing can block, so the requested point is accepted as it stands.
    if (!PlaceIsValid()) {
        position.Reset();
        return {to.x, EyeHeight(), to.y};
    }
    const HeightGrid& grid = RegionGrid(currentArea, currentRegion);
    const auto stay = [&]() -> Vec3 {
        position.Reset();
        yawSet = false;
        return {from.x, grid.Height(from), from.y};
    };
    // A length that is not a number never reaches the end of its line.
    if (!IsFinite(from) || !IsFinite(to))
        return stay();
    const Vec3 from3{from.x, grid.Height(from), from.y};
    const Vec3 to3{to.x, grid.Height(to), to.y};
    const float length = to.Subtract(from).Length();
    int32_t transition = -1, region = 0, named = -1;
    float speed = 1.0f;
    const bool walkable = Locate(from, currentArea, transition, region, speed, named);
    // Locate may have stored a region's speed before it found the point blocked.
    if (!walkable)
        speed = 1.0f;
    Vec2 target = to;
    // The direction is taken in three dimensions but the length on the ground, which shortens the
    // step on a slope. At speed 1, a move of 30 units over ground rising 40 has a horizontal share
    // of 30/50 and advances 18 units.
    if (length > GeomEpsilon) {
        // Scaled by the speed factor and shortened on a slope.
        target = from3.Add(to3.Subtract(from3).Normalized().Scaled(length * speed)).ToVec2XZ();
        if (!IsFinite(target))
            return stay();
    }
    // The start is not walkable in the current area, so the first area that accepts it becomes the
    // current one. If none does, the viewer moves unhindered over grid 0, which lets it get out of
    // a blocked spot.
    if (!walkable) {
        bool found = false;
        for (std::size_t a = 0; a < areas.size() && !found; ++a) {
            if (Locate(from, static_cast<int32_t>(a), transition, region, speed, named)) {
                currentArea = static_cast<int32_t>(a);
                currentTransition = -1; // it indexed the old area's transitions
                found = true;
            }
        }
        if (!found)
            return {target.x, GridAt(0).Height(target), target.y};
    }
    MoveState state{position, yawSet, yaw, regionChanged, nullptr};
    const Vec2 end = WalkLine(from, target, 0, state);
    return {end.x, state.grid->Height(end), end.y};
}

namespace {

// The nearest crossing of the line from -> to with the edges of the
// outlines, as the unit direction along the crossed edge that turns least
// from the walking direction; false without a crossing.
template <class Outlines>
bool SlideDirection(const Outlines& outlines, const Vec2& from, const Vec2& to, Vec2& slide)
{
    bool found = false;
    float nearest = 0.0f;
    Vec2 edge;
    for (const auto& outline : outlines) {
        const auto& points = outline.Outline().points;
        const std::size_t n = points.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Vec2& a = points[k];
            // The modulo joins the last point to the first, closing the outline.
            const Vec2& b = points[(k + 1) % n];
            float t = 0.0f, s = 0.0f;
            if (!SegmentIntersect2D(from, to, a, b, &t, &s))
                continue;
            // A crossing as near as one already found goes after it.
            if (!found || t < nearest) {
                found = true;
                nearest = t;
                edge = b - a;
            }
        }
    }
    if (!found)
        return false;
    slide = edge.Normalized();
    // An edge may run either way round its outline. If its direction is more than a quarter turn
    // from the walk, the opposite one is taken: walking towards (1, 1) against an edge along (-1,
    // 0) slides along (1, 0).
    if (slide.AngleTo(to - from) > HALF_PI)
        slide = -slide;
    return true;
}

// Presents a single outline as a range, so that SlideDirection can loop over it as it does over a
// list of regions.
struct OneOutline {
    const BoundedOutline* outline;
    const BoundedOutline* begin() const { return outline; }
    const BoundedOutline* end() const { return outline + 1; }
};

} // namespace

Vec2 EngineWalkData::WalkLine(const Vec2& from, const Vec2& to, int depth, MoveState& state)
{
    WalkArea& area = areas[static_cast<std::size_t>(currentArea)];
    // The index persists between calls while the area's list can change, so one past the end is
    // dropped before it is used.
    if (currentTransition >= 0 && static_cast<std::size_t>(currentTransition) >= area.transitions.size())
        currentTransition = -1;
    state.grid = currentTransition >= 0 ? &GridAt(area.transitions[static_cast<std::size_t>(currentTransition)].grid)
                                        : &RegionGrid(currentArea, currentRegion);
    // Each redirected line clears the results again, so they describe the last line walked.
    // Nothing is lost by this, because a region report or a change of walking area ends the walk.
    state.position.Reset();
    state.yawSet = false;
    state.regionChanged = false;

    // An active path replaces free walking: only the length of the move counts, not its direction.
    if (area.autoWalkEnabled && area.activePath != -1)
        return FollowPath(area, to.Subtract(from).Length(), from, state);
    // Ends the recursion, for instance in a corner where two edges keep redirecting each other;
    // the viewer stays where this line began.
    if (depth >= MaxWalkDepth)
        return from;

    float length = to.Subtract(from).Length();
    // A move without length gets a zero direction instead of a division by zero. The loop still
    // runs once, so standing still can also enter a transition or report a region.
    const Vec2 direction = length > GeomEpsilon ? to.Subtract(from).Scaled(1.0f / length) : Vec2();
    Vec2 end = to;
    if (length > MaxWalkLineLength) {
        length = MaxWalkLineLength;
        end = from + direction * length;
    }
    Vec2 accepted = from;
    float walked = 0.0f;
    // The last candidate is the exact end and not a multiple of the step: a line of 12 units is
    // tested at 5, 10 and 12.
    for (float k = WalkStepLength;; k += WalkStepLength) {
        const bool last = k >= length;
        const Vec2 candidate = last ? end : from + direction * k;
        const float distance = last ? length : k;
        if (currentTransition < 0) {
            int32_t transition = -1, region = 0, named = -1;
            float speed = 1.0f;
            if (!Locate(candidate, currentArea, transition, region, speed, named)) {
                Vec2 slide;
                // The crossing is sought along the whole line, not just the blocked step. If no
                // edge crosses it, the walk ends at the last accepted point.
                if (!SlideDirection(area.regions, from, end, slide))
                    break;
                // Only the unwalked rest is spent on the slide: a line of 12 units blocked at 10
                // was accepted up to 5, so 7 units remain.
                return WalkLine(accepted, accepted + slide * (length - walked), depth + 1, state);
            }
            accepted = candidate;
            walked = distance;
            bool stop = false;
            if (transition >= 0) {
                // The walk stops at the first point inside the transition. The stored index makes
                // the next move start in the branch below, which handles leaving it.
                currentTransition = transition;
                state.grid = &GridAt(area.transitions[static_cast<std::size_t>(transition)].grid);
                stop = true;
            }
            // Leaving named region 2 for unnamed ground is a change and is reported as -1. Going
            // from unnamed to unnamed ground is not, even in a different area.
            const bool differs = (reportedArea != currentArea || reportedRegion != named) &&
                                 !(reportedRegion == -1 && named == -1);
            if (differs) {
                reportedArea = currentArea;
                reportedRegion = named;
                state.regionChanged = true;
                stop = true;
            }
            if (stop)
                break;
        } else {
            const TransitionRegion& inside = area.transitions[static_cast<std::size_t>(currentTransition)];
            // Inside a transition its own outline alone decides; the area's regions are not
            // consulted until the viewer has left it.
            if (inside.Contains(candidate)) {
                accepted = candidate;
                walked = distance;
            } else {
                // The first target that accepts the point wins. Targets are passed over if their
                // walking area is gone or has no graph, or if the point would land in another
                // transition there.
                for (const WalkPosition& target : inside.targets) {
                    WalkingArea* walking = target.GetWalkingArea();
                    EngineWalkData* graph = walking ? walking->GetWalkGraph() : nullptr;
                    if (!graph)
                        continue;
                    int32_t transition = -1, region = 0, named = -1;
                    float speed = 1.0f;
                    if (!graph->Locate(candidate, target.area, transition, region, speed, named) || transition != -1)
                        continue;
                    state.position = target;
                    state.position.region = region;
                    WalkArea& entered = graph->areas[static_cast<std::size_t>(target.area)];
                    // The entered area's path starts from the crossing point and the viewer's
                    // present yaw, so position and heading continue without a jump. FollowPath
                    // takes over on a later move in that graph.
                    if (TheSceneEngine.GetWalkSettings().flag && entered.autoWalkEnabled) {
                        entered.autoWalkStart = candidate;
                        entered.autoWalkStartYaw = state.yaw;
                        entered.pathSegment = 0;
                        entered.pathFraction = 0.0f;
                        entered.activePath = target.path;
                    }
                    accepted = candidate;
                    state.grid = &graph->RegionGrid(target.area, region);
                    // The viewer is leaving this graph's transition, so its index must not linger
                    // for a later return.
                    currentTransition = -1;
                    return accepted;
                }
                Vec2 slide;
                // No target takes the viewer, so the transition's own edge acts as a wall to slide
                // along.
                if (SlideDirection(OneOutline{&inside}, from, end, slide))
                    return WalkLine(accepted, accepted + slide * (length - walked), depth + 1, state);
                break;
            }
        }
        if (last)
            break;
    }
    return accepted;
}

Vec2 EngineWalkData::FollowPath(WalkArea& area, float distance, const Vec2& from, MoveState& state)
{
    state.yawSet = true;
    // Rewinds the path and clears the active index, so the next move is an ordinary walk again.
    const auto finish = [&](const Vec2& at) {
        area.pathFraction = 0.0f;
        area.pathSegment = 0;
        area.activePath = -1;
        return at;
    };
    // Only indices 0 and 1 exist in paths; any other value ends the auto-walk on the spot.
    if (area.activePath < 0 || area.activePath > 1)
        return finish(from);
    const AutoWalkPath& path = area.paths[area.activePath];
    // The shorter list sets the count, so each segment has both a point and a yaw.
    const std::size_t count = std::min(path.points.size(), path.yaws.size());
    // Iterative: every pass either returns or moves on to the next segment.
    for (;;) {
        if (area.pathSegment < 0 || static_cast<std::size_t>(area.pathSegment) >= count) {
            // An empty path ends where the viewer stands.
            if (count == 0)
                return finish(from);
            state.yaw = path.yaws[count - 1];
            return finish(path.points[count - 1]);
        }
        const std::size_t segment = static_cast<std::size_t>(area.pathSegment);
        // Segment 0 leads from where the viewer entered to the first point; segment n leads from
        // point n - 1 to point n.
        const Vec2 start = segment == 0 ? area.autoWalkStart : path.points[segment - 1];
        const float startYaw = segment == 0 ? area.autoWalkStartYaw : path.yaws[segment - 1];
        const Vec2& end = path.points[segment];
        const float segmentLength = end.Subtract(start).Length();
        if (!(segmentLength >= GeomEpsilon)) {
            // A point repeated in place has no length to walk along.
            ++area.pathSegment;
            area.pathFraction = 0.0f;
            continue;
        }
        if (distance >= GeomEpsilon) {
            const float before = area.pathFraction;
            area.pathFraction += distance / segmentLength;
            if (area.pathFraction >= 1.0f) {
                // Only the part left of this segment is used up and the rest carries over. At
                // fraction 0.5 of a 10-unit segment, a move of 8 uses 5 and takes 3 into the next;
                // if that is 12 long, its fraction becomes 0.25.
                distance -= (1.0f - before) * segmentLength;
                ++area.pathSegment;
                area.pathFraction = 0.0f;
                continue;
            }
        }
        // Yaw and position share one fraction, so the turn is spread evenly over the segment: from
        // yaw 0.2 to 1.0 at fraction 0.25 it is 0.4. A move shorter than GeomEpsilon keeps the
        // fraction and gives the same place again.
        state.yaw = startYaw + (path.yaws[segment] - startYaw) * area.pathFraction;
        return Vec2::Lerp(start, end, area.pathFraction);
    }
}

} // namespace tarvik
