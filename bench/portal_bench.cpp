// Floor generation of an outline of 100 or 1,000 vertices with ten square
// holes, beside the bound measured in the same run: the grid triangulation of
// the same pieces (the outline in its plane frame with the holes cut out, the
// same origin and cell as the generator's step) and a plain write of as many
// 32-byte vertices as the generator emits.
#include <benchmark/benchmark.h>

#include "core/math/plane_frame.h"
#include "engine/render/dummy_backend.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygonal_shape.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace tarvik;

constexpr int32_t GridCells = 10;

// A plain floor: one ring, its floor at the ring's height.
class FlatShape : public PolygonalPortalShape {
public:
    explicit FlatShape(const ShapeContext& context) : PolygonalPortalShape(context, 1) { MakeMeshNodes(); }
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override {}
    Vec3 GetFloorPoint(bool) const override { return Vec3(); }
    Vec3 GetCeilingPoint(bool) const override { return Vec3(0.0f, 300.0f, 0.0f); }
    std::unique_ptr<PortalShape> Clone(bool) const override { return nullptr; }
};

struct Engine {
    Engine()
    {
        TheObjectFactory = new ObjectFactoryDummy(&gfx, nullptr);
    }
    ~Engine()
    {
        delete TheObjectFactory;
        TheObjectFactory = nullptr;
    }
    GFX_Dummy gfx{nullptr};
};

struct Floor {
    explicit Floor(int vertices)
    {
        shape = std::make_unique<FlatShape>(ShapeContext{});
        shape->SetTesselationTB(GridCells - 1);
        OnePolygon ring(shape.get());
        ring.MakeRegularPolygon(vertices, 1000.0f, 0.0f);
        shape->polygons.push_back(ring);
        shape->SyncFaceTextures();
        shape->currentFaceTextures = &shape->floorTextures;
        // Ten square holes of 60 units on a circle of radius 500.
        for (int h = 0; h < 10; ++h) {
            const float a = static_cast<float>(h) * 6.283f / 10.0f;
            const float cx = 500.0f * std::cos(a), cz = 500.0f * std::sin(a);
            const Vec3 p0(cx - 30, 0, cz - 30), p1(cx + 30, 0, cz - 30), p2(cx + 30, 0, cz + 30), p3(cx - 30, 0, cz + 30);
            PlanarTriangle t1, t2;
            t1.corner[0] = p0; t1.corner[1] = p1; t1.corner[2] = p2;
            t2.corner[0] = p0; t2.corner[1] = p2; t2.corner[2] = p3;
            cuts.push_back(t1);
            cuts.push_back(t2);
        }
        // The generator's steps 1 to 8, done once: the pieces the bound triangulates.
        std::vector<Vec3> points;
        MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
        floor->shape = shape.get();
        floor->SampleOutline(shape->polygons[0], points);
        const Matrix4 m = PlaneFrameOfPoints(points);
        ClosedPolygon outline;
        for (const Vec3& p : points) {
            const Vec3 q = TransformCoord(p, m);
            outline.points.push_back({q.x, q.y});
        }
        float minX, maxX, minY, maxY;
        outline.GetBounds(&minX, &maxX, &minY, &maxY);
        const float extent = std::max(maxX - minX, maxY - minY);
        originX = minX - 0.02f * extent;
        originY = minY - 0.02f * extent;
        cell = 1.04f * extent / static_cast<float>(GridCells);
        floor->cutTriangles = cuts;
        floor->CutPieces(outline, m, pieces);
    }

    void Generate()
    {
        MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
        floor->cutTriangles = cuts;
        SceneNodeTriMesh& node = *shape->InteriorMesh();
        MeshGenerator::Reset();
        floor->Generate(*shape, *node.GetGroup(0), true);
        MeshGenerator::FinishNode(node, false);
    }

    std::unique_ptr<FlatShape> shape;
    std::vector<PlanarTriangle> cuts;
    std::deque<ClosedPolygon> pieces;
    float originX = 0, originY = 0, cell = 1;
};

void BM_FloorGeneration(benchmark::State& state)
{
    Engine engine;
    Floor floor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        floor.Generate();
        benchmark::DoNotOptimize(floor.shape->InteriorMesh()->GetVertexCount());
    }
    const uint32_t vertices = floor.shape->InteriorMesh()->GetVertexCount();
    state.counters["vertices"] = vertices;
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    MeshGeneratorFloor::DestroyInstance();
}

void BM_FloorBound(benchmark::State& state)
{
    Engine engine;
    Floor floor(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer;
    size_t vertices = 0;
    for (auto _ : state) {
        std::deque<Triangle2> triangles;
        for (const ClosedPolygon& piece : floor.pieces)
            piece.TriangulateOnGrid(floor.originX, floor.originY, floor.cell, triangles);
        vertices = triangles.size() * 3;
        buffer.resize(vertices * 32);
        unsigned char* out = buffer.data();
        for (const Triangle2& t : triangles)
            for (const Vec2& c : t.corner) {
                const float v[8] = {c.x, 0.0f, c.y, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
                std::memcpy(out, v, sizeof v);
                out += sizeof v;
            }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    MeshGeneratorFloor::DestroyInstance();
}

BENCHMARK(BM_FloorGeneration)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorBound)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
