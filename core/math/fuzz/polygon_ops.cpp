// Runs the polygon operations on outlines built from arbitrary bytes. Points
// lie on a quarter-unit lattice, so repeated points, collinear runs, edges on
// scanlines and self-touching outlines come up all the time; every operation
// must end and stay in bounds whatever the outline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "core/math/closed_polygon.h"
#include "core/math/plane_frame.h"

using namespace tarvik;

namespace {

// Enough for the clippers to index their rings, not only walk them.
constexpr size_t MaxPoints = 160;

float Coordinate(uint8_t byte)
{
    return static_cast<float>(static_cast<int8_t>(byte)) * 0.25f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const float step = 0.25f * static_cast<float>(4 + data[0] % 32);
    const Vec2 holeLow(Coordinate(data[1]), Coordinate(data[2]));
    const Vec2 holeSize(0.25f * static_cast<float>(1 + data[3] % 64), 0.25f * static_cast<float>(1 + data[4] % 64));
    const bool bevel = data[5] & 1;

    ClosedPolygon polygon;
    for (size_t i = 6; i + 1 < size && polygon.Count() < MaxPoints; i += 2)
        polygon.points.emplace_back(Coordinate(data[i]), Coordinate(data[i + 1]));

    std::deque<Triangle2> triangles;
    polygon.Triangulate(triangles);
    if (polygon.Count() >= 3 && triangles.size() != polygon.Count() - 2)
        std::abort();

    polygon.MakeCounterClockwise();
    float minX = 0, minY = 0;
    polygon.GetBounds(&minX, nullptr, &minY, nullptr);
    std::deque<ClosedPolygon> bands, first;
    polygon.SliceIntoBands(minY - (data[0] & 0x80 ? 0.0f : 0.125f), step, bands, &first, data[5] % 3);
    std::deque<ClosedPolygon> cells;
    polygon.CutIntoGrid(minX, minY, step, cells);
    triangles.clear();
    for (const ClosedPolygon& cell : cells)
        cell.Triangulate(triangles);

    const ClosedPolygon hole{holeLow, holeLow + Vec2(holeSize.x, 0), holeLow + holeSize, holeLow + Vec2(0, holeSize.y)};
    std::deque<ClosedPolygon> pieces;
    polygon.SubtractConvex(hole, pieces);

    ClosedPolygon moved = polygon;
    moved.Offset(step * (data[5] & 2 ? -1.0f : 1.0f), bevel);
    (void)moved.Contains(holeLow);
    (void)moved.ContainsExcludingVertices(holeLow);

    std::vector<float> records;
    for (const Vec2& p : polygon.points) {
        records.push_back(p.x);
        records.push_back(p.y);
    }
    const int n = static_cast<int>(polygon.Count());
    if (n >= 3) {
        std::vector<float> out(static_cast<size_t>(3 * (n - 2) * 2));
        EarClipTriangulate(records.data(), 2 * sizeof(float), n, out.data());
    }
    return 0;
}
