// The stairway's walk data: the surface the viewer climbs on, the guide paths
// of a double flight, and the connections that lead from the floor at its foot
// onto the flights and from the top end into the storey above.
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "world/model/portal_stairway.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr float EngineTwoPi = 6.283f;

Vec2 XZ(const Vec3& p)
{
    return {p.x, p.z};
}

// The frame from the x/z plane into (u, v): origin o, u along a, v along b.
// Degenerate axes leave the identity (every point then reads the first cell).
Matrix3 ZoneFrame(const Vec2& o, const Vec2& a, const Vec2& b)
{
    Matrix3 forward;
    forward.Set(a.x, a.y, 0.0f, b.x, b.y, 0.0f, o.x, o.y, 1.0f);
    const float det = a.x * b.y - a.y * b.x;
    if (!(std::fabs(det) > 1e-12f))
        return Matrix3();
    return forward.Inverse();
}

// One straight flight whose unit box the matrix places: a step every 1/N of
// its length, each edge a ramp one tenth of a step deep.
void StairZone(HeightGrid& grid, const Matrix4& frame, int32_t steps)
{
    const int32_t n = std::max(steps, 1);
    const Vec3 o = Vec3(0, 0, 0) * frame;
    const Vec2 a = XZ(Vec3(1, 0, 0) * frame) - XZ(o), b = XZ(Vec3(0, 0, 1) * frame) - XZ(o);
    const float foot = o.y, top = (Vec3(0, 1, 1) * frame).y;
    const float rise = (top - foot) / static_cast<float>(n), run = 1.0f / static_cast<float>(n);
    grid.uBreaks = {0.0f, 1.0f};
    grid.vBreaks = {0.0f};
    grid.heights = {{foot, foot}};
    for (int32_t k = 1; k < n; ++k) {
        const float kf = static_cast<float>(k);
        grid.vBreaks.push_back(kf * run);
        grid.heights.push_back({foot + (kf - 1.0f) * rise, foot + (kf - 1.0f) * rise});
        grid.vBreaks.push_back(kf * run + 0.1f * run);
        grid.heights.push_back({foot + kf * rise, foot + kf * rise});
    }
    grid.vBreaks.push_back(1.0f);
    grid.heights.push_back({top, top});
    grid.SetTransform(ZoneFrame(XZ(o), a, b));
}

// The heading of a move from one ground point to the next, as the angle to +z.
float Heading(const Vec2& from, const Vec2& to)
{
    const Vec2 d = (to - from).Normalized();
    const float c = std::acos(std::clamp(d.y, -1.0f, 1.0f));
    return d.x >= 0.0f ? c : EngineTwoPi - c;
}

} // namespace

void PortalStairway::BuildWalkSurface()
{
    WalkData* data = GetWalkData().Get();
    EngineWalkData* graph = data ? data->GetWalkGraph() : nullptr;
    if (!graph)
        return;
    graph->heightGrids.clear();
    HeightGrid& grid = graph->heightGrids.emplace_back();
    const Matrix4& world = GetWorldMatrix();
    if (!HasFootprint()) {
        grid.MakeFlat(GetFloorPoint(true).y);
        grid.SetTransform(Matrix3());
        return;
    }
    const Matrix4 whole = partFrames[3] * world;
    if (singleFlight) {
        StairZone(grid, whole, stepCount);
        return;
    }
    const Matrix4 left = partFrames[0] * world, right = partFrames[1] * world, connection = partFrames[2] * world;
    const Vec3 o = Vec3(0, 0, 0) * whole;
    grid.SetTransform(ZoneFrame(XZ(o), XZ(Vec3(1, 0, 0) * whole) - XZ(o), XZ(Vec3(0, 0, 1) * whole) - XZ(o)));
    // The flights' edges in the whole frame's unit space.
    const Matrix4& toWhole = partFrames[7];
    const float uLeft = (Vec3(1, 0, 0) * partFrames[0] * toWhole).x;
    const float uRight = (Vec3(1, 0, 1) * partFrames[1] * toWhole).x;
    const float end = (Vec3(0, 0, 1) * partFrames[0] * toWhole).z;
    const int32_t n = std::max(stepCount, 1);
    const float h0 = (Vec3(0, 0, 0) * left).y, hT = (Vec3(0, 1, 1) * right).y, hC = (Vec3(0, 1, 0) * connection).y;
    const float sv = end / static_cast<float>(n), sh = (hC - h0) / static_cast<float>(n);
    grid.uBreaks = {0.0f, uLeft, uRight, 1.0f};
    grid.vBreaks = {0.0f};
    grid.heights = {{h0, h0, hT, hT}};
    for (int32_t k = 1; k < n; ++k) {
        const float kf = static_cast<float>(k);
        const float before = (kf - 1.0f) * sh, after = kf * sh;
        grid.vBreaks.push_back(kf * sv);
        grid.heights.push_back({h0 + before, h0 + before, hT - before, hT - before});
        grid.vBreaks.push_back(kf * sv + 0.1f * sv);
        grid.heights.push_back({h0 + after, h0 + after, hT - after, hT - after});
    }
    grid.vBreaks.push_back(end);
    grid.heights.push_back({hC, hC, hC, hC});
    grid.vBreaks.push_back(1.0f);
    grid.heights.push_back({hC, hC, hC, hC});
}

void PortalStairway::BuildWalkPaths()
{
    WalkData* data = GetWalkData().Get();
    EngineWalkData* graph = data ? data->GetWalkGraph() : nullptr;
    if (!graph || graph->areas.empty())
        return;
    WalkArea& area = graph->areas[0];
    for (AutoWalkPath& path : area.paths) {
        path.points.clear();
        path.yaws.clear();
    }
    area.autoWalkEnabled = false;
    if (singleFlight || !HasFootprint())
        return;
    area.autoWalkEnabled = true;
    Vec3 p[8];
    p[0] = Vec3(0.5f, 0, 0) * partFrames[0];
    p[2] = Vec3(0.5f, 1, 1) * partFrames[0];
    p[5] = Vec3(0.5f, 0, 0) * partFrames[1];
    p[7] = Vec3(0.5f, 1, 1) * partFrames[1];
    // The turn is made in the middle of the connection's depth.
    for (int i : {2, 5}) {
        Vec3 unit = p[i] * partFrames[6];
        unit.z = 0.5f;
        p[i] = unit * partFrames[2];
    }
    p[1] = p[0] * 0.3f + p[2] * 0.7f;
    p[3] = p[2] * 0.7f + p[5] * 0.3f;
    p[4] = p[2] * 0.3f + p[5] * 0.7f;
    p[6] = p[5] * 0.7f + p[7] * 0.3f;
    const Matrix4& world = GetWorldMatrix();
    Vec2 ground[8];
    for (int i = 0; i < 8; ++i)
        ground[i] = XZ(p[i] * world);
    for (int i = 1; i <= 6; ++i) {
        area.paths[0].points.push_back(ground[i]);
        area.paths[0].yaws.push_back(Heading(ground[i - 1], ground[i]));
    }
    for (int i = 6; i >= 1; --i) {
        area.paths[1].points.push_back(ground[i]);
        area.paths[1].yaws.push_back(Heading(ground[i + 1], ground[i]));
    }
}

void PortalStairway::AddConnection(std::vector<WalkRecord>& out, const Matrix4& frame, bool upper)
{
    // At the foot the quad reaches back onto the floor, at the top end on
    // into the storey above; either way 10 onto the flight. It spans the
    // flight's whole width: a walker steps on and off anywhere along the
    // foot and the top end, not only along the middle.
    const float end = upper ? 1.0f : 0.0f;
    const Vec3 l = Vec3(0.0f, 0, end) * frame, r = Vec3(1.0f, 0, end) * frame;
    const Vec3 f = (Vec3(0.0f, 0, 1.0f - end) * frame - l).Normalized();
    const float back = 10.0f + outlineOutset;
    WalkRecord record;
    record.item = this;
    record.area = 0;
    record.weight = 1.0f;
    const Matrix4& world = GetWorldMatrix();
    for (const Vec3& corner : {l - f * back, r - f * back, r + f * 10.0f, l + f * 10.0f})
        record.outlines[0].points.push_back(XZ(corner * world));
    if (upper)
        record.links = {{this, 0}, {FindProcessAreaAboveParent(this), 0}};
    else
        record.links = {{GetParentItem(), 0}, {this, 0}};
    record.path = upper ? 1 : 0;
    out.push_back(std::move(record));
}

void PortalStairway::BuildSingleFlightConnections(std::vector<WalkRecord>& out, EngineItem* item)
{
    if (!item || item == this || item == GetParentItem())
        AddConnection(out, partFrames[3], false);
    if (!item || item == this || item == FindProcessAreaAboveParent(this))
        AddConnection(out, partFrames[3], true);
}

void PortalStairway::BuildWalkData(std::vector<WalkRecord>& out, EngineItem* item, int32_t area)
{
    PortalShape::BuildWalkData(out, item, area);
    if (area != -1 || !HasFootprint())
        return;
    if (singleFlight) {
        BuildSingleFlightConnections(out, item);
        return;
    }
    if (!item || item == this || item == GetParentItem())
        AddConnection(out, partFrames[0], false);
    if (!item || item == this || item == FindProcessAreaAboveParent(this))
        AddConnection(out, partFrames[1], true);
}

} // namespace tarvik
