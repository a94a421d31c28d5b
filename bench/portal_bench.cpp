// Floor generation of an outline of 100 or 1,000 vertices with ten square
// holes, beside the bound measured in the same run: the grid triangulation of
// the same pieces (the outline in its plane frame with the holes cut out, the
// same origin and cell as the generator's step) and a plain write of as many
// 32-byte vertices as the generator emits. And shape-record save and load of
// 1,000 shapes beside plain archive writes and reads of the same values. And
// the mesh build of a plant of process areas (two storeys, eight walls, four
// doors and a stairway each) beside a plain write of as many 32-byte vertices
// and the same face groups into the same vertex streams.
#include <benchmark/benchmark.h>

#include "core/math/plane_frame.h"
#include "engine/render/dummy_backend.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/vertex_stream.h"
#include "simulation/objects/process_area.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygonal_shape.h"
#include "world/model/shape_file.h"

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

// --- Shape records: 1,000 two-ring shapes with a light and a wall record,
// saved and loaded through the shape records, beside plain archive writes and
// reads of the same values in the same order.

constexpr int ShapeCount = 1000;
constexpr int32_t FlatCode = 5;

class RecordShape : public FlatShape {
public:
    using FlatShape::FlatShape;
    int32_t ShapeTypeCode() const override { return FlatCode; }
};

std::vector<std::unique_ptr<RecordShape>> MakeRecordShapes()
{
    ShapeNodeSwitch noNodes(false);
    std::vector<std::unique_ptr<RecordShape>> shapes;
    for (int i = 0; i < ShapeCount; ++i) {
        auto shape = std::make_unique<RecordShape>(ShapeContext{});
        for (float y : {0.0f, 300.0f}) {
            OnePolygon ring(shape.get());
            ring.MakeRegularPolygon(6, 100.0f + static_cast<float>(i), y);
            shape->polygons.push_back(ring);
        }
        shape->interiorLights.push_back(DefaultShapeLight());
        shape->wallTextures.resize(1);
        shape->noMaterialRefs = true;
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void PlainPlacement(Archive& a, const INT_EXT_FACE_TEX_INFO& p)
{
    p.origin.Save(a);
    p.uAxis.Save(a);
    p.vAxis.Save(a);
    a.WriteFloat(p.shiftU);
    a.WriteFloat(p.shiftV);
    a.WriteLong(p.rotation);
    a.WriteFloat(p.lengthU);
    a.WriteFloat(p.lengthV);
}

void PlainFace(Archive& a, const FACE_TEX_INFO& f)
{
    a.WriteLong(0);
    a.WriteLong(f.value);
    PlainPlacement(a, f.interior);
    PlainPlacement(a, f.exterior);
}

// The same values as the shape record, written field after field.
void PlainWrite(Archive& a, const RecordShape& s)
{
    a.Write(std::string_view("KYF PORTAL SHAPE NT"));
    a.WriteFloat(1.0f);
    a.WriteLong(FlatCode);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteLong(static_cast<int32_t>(s.interiorLights.size()));
    for (const LightParameters& l : s.interiorLights) {
        a.WriteLong(1);
        a.WriteLong(1);
        a.WriteLong(1);
        a.WriteLong(0);
        Vec3().Save(a);
        l.Save(a);
    }
    a.WriteLong(0);
    for (int i = 0; i < 6; ++i)
        a.WriteLong(i == 1 ? 1 : 0);
    a.WriteFloat(s.outlineInset);
    a.WriteFloat(s.outlineOutset);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteFloat(0.0f);
    a.WriteLong(0);
    a.WriteLong(1);
    s.GetSlot()->GetSubtreeBox().Save(a);
    s.GetSlot()->GetItemsBox().Save(a);
    s.GetBox().Save(a);
    a.WriteLong(0);
    s.pivot.Save(a);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteLong(static_cast<int32_t>(s.polygons.size()));
    for (const OnePolygon& ring : s.polygons) {
        a.WriteLong(1);
        Vec4(0, 0, 0, 1).Save(a);
        a.WriteLong(0);
        a.WriteLong(ring.Count());
        for (const PolygonVertex& v : ring.vertices) {
            v.position.Save(a);
            v.auxVector.Save(a);
            a.WriteLong(v.colour);
            v.auxPoint.Save(a);
            a.WriteLong(v.smooth);
            v.ringTangent.Save(a);
            v.crossTangent.Save(a);
            a.WriteFloat(v.ringWeight);
            a.WriteFloat(v.crossWeight);
        }
        a.WriteLong(1);
    }
    a.WriteLong(1);
    a.WriteLong(1);
    PlainFace(a, s.wallTextures[0]);
    PlainFace(a, s.floorTextures);
    PlainFace(a, s.ceilingTextures);
    a.WriteLong(1);
    a.WriteLong(0);
    a.WriteLong(0);
}

// Reads every value of the stream back as plain longs, floats and strings, by tag.
size_t PlainRead(Archive& a)
{
    size_t values = 0;
    for (;;) {
        const uint8_t tag = a.ReadType();
        if (tag == 0)
            break;
        int32_t l;
        float f;
        switch (tag) {
        case 3: a.ReadBinary(l); break;
        case 4: a.ReadBinary(f); break;
        default: {
            int32_t n;
            a.ReadLong(n);
            std::string text(static_cast<size_t>(n), '\0');
            for (char& c : text)
                a.ReadBinary(c);
            break;
        }
        }
        ++values;
    }
    return values;
}

std::string SavedShapes(const std::vector<std::unique_ptr<RecordShape>>& shapes)
{
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            WriteShapeFile(archive, *shape);
    }
    return std::string(stream.View());
}

void BM_ShapeRecordSave(benchmark::State& state)
{
    auto shapes = MakeRecordShapes();
    for (auto _ : state) {
        MemoryStream stream;
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            WriteShapeFile(archive, *shape);
        benchmark::DoNotOptimize(stream.Size());
    }
}

void BM_ShapeRecordPlainWrite(benchmark::State& state)
{
    auto shapes = MakeRecordShapes();
    {
        // The plain writer puts down exactly the record's bytes.
        MemoryStream stream;
        {
            Archive archive(&stream, true);
            for (const auto& shape : shapes)
                PlainWrite(archive, *shape);
        }
        if (stream.View() != SavedShapes(shapes))
            state.SkipWithError("the plain writer differs from the shape record");
    }
    for (auto _ : state) {
        MemoryStream stream;
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            PlainWrite(archive, *shape);
        benchmark::DoNotOptimize(stream.Size());
    }
}

void BM_ShapeRecordLoad(benchmark::State& state)
{
    const std::string bytes = SavedShapes(MakeRecordShapes());
    const ShapeMaker previous = RegisterShapeMaker(FlatCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<RecordShape>(context));
    });
    ShapeNodeSwitch noNodes(false);
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        std::vector<std::unique_ptr<PortalShape>> read(ShapeCount);
        for (auto& shape : read)
            ReadShapeFile(archive, CurrentFileVersion, shape, ShapeContext{});
        benchmark::DoNotOptimize(read.back().get());
    }
    RegisterShapeMaker(FlatCode, previous);
}

void BM_ShapeRecordPlainRead(benchmark::State& state)
{
    const std::string bytes = SavedShapes(MakeRecordShapes());
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        benchmark::DoNotOptimize(PlainRead(archive));
    }
}

BENCHMARK(BM_ShapeRecordSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordPlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordPlainRead)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FloorGeneration)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorBound)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- A plant of process areas, each a building of two storeys over an
// octagon, four doors in the lower storey's walls and a stairway in it.

struct Building {
    explicit Building(EngineSlot* root, float x)
    {
        auto area = [&](EngineSlot* parent, ProcessArea& object) {
            ShapeContext context;
            context.parentSlot = parent;
            context.simObject = &object;
            return std::make_unique<PortalProcessArea>(context, true);
        };
        outer = area(root, objects[0]);
        for (float y : {0.0f, 100.0f}) {
            OnePolygon ring(outer.get());
            ring.MakeRegularPolygon(8, 800.0f, y);
            for (PolygonVertex& v : ring.vertices)
                v.position.x += x;
            outer->polygons.push_back(ring);
        }
        lower = area(outer->GetSlot(), objects[1]);
        upper = area(outer->GetSlot(), objects[2]);
        outer->DivideIntoStoreys(2);
        for (int d = 0; d < 4; ++d) {
            LocalConnection door;
            door.points = {{0.3f, -1.0f}, {0.7f, -1.0f}, {0.7f, -0.4f}, {0.3f, -0.4f}};
            lower->wallTextures.at(static_cast<size_t>(2 * d)).connections.push_back(door);
        }
        ShapeContext context;
        context.parentSlot = lower->GetSlot();
        stairs = std::make_unique<PortalStairway>(context, true);
        OnePolygon footprint(stairs.get());
        footprint.MakeSquare(200.0f, 0.0f);
        for (PolygonVertex& v : footprint.vertices)
            v.position.x += x;
        stairs->polygons.push_back(footprint);
    }
    ~Building()
    {
        stairs.reset();
        upper.reset();
        lower.reset();
        outer.reset();
    }
    std::vector<PortalShape*> Shapes() const { return {outer.get(), lower.get(), upper.get(), stairs.get()}; }

    ProcessArea objects[3];
    std::unique_ptr<PortalProcessArea> outer, lower, upper;
    std::unique_ptr<PortalStairway> stairs;
};

struct Plant {
    explicit Plant(int count)
    {
        for (int i = 0; i < count; ++i)
            buildings.push_back(std::make_unique<Building>(&root, 2000.0f * static_cast<float>(i)));
    }
    void Refresh()
    {
        for (const auto& b : buildings)
            for (PortalShape* shape : b->Shapes())
                shape->Refresh();
    }
    std::vector<SceneNodeTriMesh*> Nodes() const
    {
        std::vector<SceneNodeTriMesh*> nodes;
        for (const auto& b : buildings)
            for (PortalShape* shape : b->Shapes())
                for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()})
                    if (node)
                        nodes.push_back(node);
        return nodes;
    }
    size_t Vertices() const
    {
        size_t n = 0;
        for (SceneNodeTriMesh* node : Nodes())
            n += node->GetVertexCount();
        return n;
    }

    EngineSlot root{nullptr, false};
    std::vector<std::unique_ptr<Building>> buildings;
};

void PerVertex(benchmark::State& state, size_t vertices)
{
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_PlantMeshBuild(benchmark::State& state)
{
    Engine engine;
    Plant plant(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plant.Refresh();
        benchmark::ClobberMemory();
    }
    PerVertex(state, plant.Vertices());
    DestroyMeshGenerators();
}

void BM_PlantMeshBound(benchmark::State& state)
{
    Engine engine;
    Plant plant(static_cast<int>(state.range(0)));
    plant.Refresh();
    struct Target {
        SceneNodeTriMesh* node;
        int32_t count;
        std::vector<std::pair<int32_t, int32_t>> groups;
    };
    std::vector<Target> targets;
    for (SceneNodeTriMesh* node : plant.Nodes()) {
        Target t{node, static_cast<int32_t>(node->GetVertexCount()), {}};
        for (const auto& g : node->GetGroups())
            t.groups.push_back({g->first, g->count});
        targets.push_back(std::move(t));
    }
    for (auto _ : state) {
        for (const Target& t : targets) {
            t.node->SetFormat(274, t.count, false);
            VertexStream* stream = t.node->FindStream(0, true);
            stream->EnsureSize();
            auto* out = static_cast<float*>(stream->LockVertices());
            for (int32_t i = 0; i < t.count; ++i, out += 8) {
                const float v[8] = {static_cast<float>(i), 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f};
                std::memcpy(out, v, sizeof v);
            }
            stream->UnlockVertices();
            for (size_t g = 0; g < t.groups.size(); ++g) {
                t.node->GetGroups()[g]->first = t.groups[g].first;
                t.node->GetGroups()[g]->count = t.groups[g].second;
            }
            t.node->RebuildBatches();
        }
        benchmark::ClobberMemory();
    }
    PerVertex(state, plant.Vertices());
    DestroyMeshGenerators();
}

BENCHMARK(BM_PlantMeshBuild)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlantMeshBound)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
