// Floor generation of an outline of 100 or 1,000 vertices with ten square
// holes, beside the bound measured in the same run: the same pieces (the
// outline in its plane frame with the holes cut out, made once) cut into the
// same grid cells (the same origin and cell as the generator's step), each
// cell ear-clipped by a plain transcription of the clipping's steps, and a
// plain write of as many 32-byte vertices as the generator emits. And shape-record save and load of
// 1,000 shapes (a flat test shape, and the portal world's process areas,
// stairways, areas and pipes) beside plain archive writes and reads of the
// same values. And
// the mesh build of a plant of process areas (two storeys, eight walls, four
// doors and a stairway each) beside a plain write of as many 32-byte vertices
// and the same face groups into the same vertex streams.
#include <benchmark/benchmark.h>

#include "core/math/plane_frame.h"
#include "engine/render/dummy_backend.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/vertex_stream.h"
#include "simulation/objects/process_area.h"
#include "world/model/portal_area.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygonal_shape.h"
#include "world/model/shape_file.h"
#include "world/model/shape_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace tarvik;

// Floor passes GridCells - 1 to the generator and divides the margined extent by GridCells itself,
// so both sides cut the same ten by ten grid. Change one use without the other and the
// same_triangles counter drops to 0.
constexpr int32_t GridCells = 10;

// A plain floor: one ring, its floor at the ring's height.
class FlatShape : public PolygonalPortalShape {
public:
    // The nodes are made here because Floor::Generate writes straight into group 0 of the interior
    // mesh.
    explicit FlatShape(const ShapeContext& context) : PolygonalPortalShape(context, 1) { MakeMeshNodes(); }
    // The build hooks stay empty: the floor benchmarks drive the floor generator themselves, so no
    // mesh work happens behind the timed call.
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override {}
    Vec3 GetFloorPoint(bool) const override { return Vec3(); }
    Vec3 GetCeilingPoint(bool) const override { return Vec3(0.0f, 300.0f, 0.0f); }
    std::unique_ptr<PortalShape> Clone(bool) const override { return nullptr; }
};

// Installs the global object factory for as long as it lives. Declare it before a Floor or Plant,
// so that it is destroyed after the shapes that were made under it.
struct Engine {
    Engine()
    {
        // The factory is handed the address of gfx. Though gfx is declared last, its initializer
        // has run by the time this body does.
        TheObjectFactory = new ObjectFactoryDummy(&gfx, nullptr);
    }
    ~Engine()
    {
        // The destructor body runs before gfx is destroyed, so the factory goes while the backend
        // it was given is still there.
        delete TheObjectFactory;
        TheObjectFactory = nullptr;
    }
    GFX_Dummy gfx{nullptr};
};

// Holds the input of both sides of the floor comparison: the shape and cuts for the generator, and
// the ready pieces with their grid for the bound. The constructor work stays outside the timed
// loops.
struct Floor {
    explicit Floor(int vertices)
    {
        shape = std::make_unique<FlatShape>(ShapeContext{});
        shape->SetTesselationTB(GridCells - 1);
        OnePolygon ring(shape.get());
        ring.MakeRegularPolygon(vertices, 1000.0f, 0.0f);
        shape->polygons.push_back(ring);
        shape->SyncFaceTextures();
        // Points into the shape itself, which is why the shape sits behind a unique_ptr at a fixed
        // address.
        shape->currentFaceTextures = &shape->floorTextures;
        // Ten square holes of 60 units on a circle of radius 500.
        for (int h = 0; h < 10; ++h) {
            // The holes stand 0.6283 radians apart. Hole 0 is centred on (500, 0) and covers x 470
            // to 530 and z -30 to 30; its neighbours' centres are about 309 units away, so holes
            // never overlap, and their farthest corners stay well inside the outline's radius of
            // 1000.
            const float a = static_cast<float>(h) * 6.283f / 10.0f;
            const float cx = 500.0f * std::cos(a), cz = 500.0f * std::sin(a);
            const Vec3 p0(cx - 30, 0, cz - 30), p1(cx + 30, 0, cz - 30), p2(cx + 30, 0, cz + 30), p3(cx - 30, 0, cz + 30);
            // Cuts are triangles, so a square is split along its diagonal p0 to p2. Ten holes give
            // twenty cuts.
            PlanarTriangle t1, t2;
            t1.corner[0] = p0; t1.corner[1] = p1; t1.corner[2] = p2;
            t2.corner[0] = p0; t2.corner[1] = p2; t2.corner[2] = p3;
            cuts.push_back(t1);
            cuts.push_back(t2);
        }
        // The generator's steps 1 to 8, done once: the pieces the bound triangulates.
        std::vector<Vec3> points;
        // The generator is a shared instance. Its shape is set by hand because the steps are
        // called one by one here instead of through Generate.
        MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
        floor->shape = shape.get();
        floor->SampleOutline(shape->polygons[0], points);
        const Matrix4 m = PlaneFrameOfPoints(points);
        ClosedPolygon outline;
        // Only x and y of the transformed point are kept, as the outline is flat in its plane
        // frame.
        for (const Vec3& p : points) {
            const Vec3 q = TransformCoord(p, m);
            outline.points.push_back({q.x, q.y});
        }
        float minX, maxX, minY, maxY;
        outline.GetBounds(&minX, &maxX, &minY, &maxY);
        // The grid is square and sized by the larger side, with a margin of 2% before and after
        // it. An extent of 2000 gives an origin 40 below the minimum and cells of 208; ten cells
        // span 2080 and end 40 past the maximum. The shorter side gets a wider margin at its far
        // end.
        const float extent = std::max(maxX - minX, maxY - minY);
        originX = minX - 0.02f * extent;
        originY = minY - 0.02f * extent;
        cell = 1.04f * extent / static_cast<float>(GridCells);
        // CutPieces gets the cuts through this member rather than as an argument, so it must be
        // filled first.
        floor->cutTriangles = cuts;
        floor->CutPieces(outline, m, pieces);
    }

    // One timed run of the generator: refill the cuts, reset, generate into group 0, then finish
    // the node.
    void Generate()
    {
        MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
        // A fresh copy goes in for each run, so cuts stays intact whatever the generator does with
        // its own list. The copy counts towards the measured time.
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

// Times the whole generator. The vertex count is read once after the loop, since each run gets the
// same input.
void BM_FloorGeneration(benchmark::State& state)
{
    // Engine comes first: the FlatShape constructor makes mesh nodes, and the engine must also
    // outlast the floor.
    Engine engine;
    Floor floor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        floor.Generate();
        benchmark::DoNotOptimize(floor.shape->InteriorMesh()->GetVertexCount());
    }
    const uint32_t vertices = floor.shape->InteriorMesh()->GetVertexCount();
    state.counters["vertices"] = vertices;
    // With these flags the library divides the elapsed time by vertices times iterations. For
    // instance, 3,000 vertices in 60 microseconds give 20 nanoseconds per vertex.
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    // The shared instance is dropped while the engine and the floor still exist, and the next
    // benchmark starts with a new one.
    MeshGeneratorFloor::DestroyInstance();
}

// The ear clipping of one cell as the triangulation's steps read, with
// nothing added: a ring of next and previous indices over the cell's points;
// from the current corner, each candidate with a convex corner after it is
// tested against every other vertex of the ring, and one that passes is
// clipped; after n + 2 candidates without one, the candidate reached is.
void PlainEarClip(const ClosedPolygon& cell, std::deque<Triangle2>& triangles)
{
    // n counts the vertices still in the ring and falls by one per clipped ear; the size of p does
    // not change. Fewer than three points give no triangle.
    size_t n = cell.points.size();
    if (n < 3)
        return;
    const std::vector<Vec2> p(cell.points.begin(), cell.points.end());
    std::vector<uint32_t> next(n);
    // Each entry names the following point, and the last wraps to the first: four points give 1,
    // 2, 3, 0. Next links are enough, because taking b out of a, b, c changes only next[a].
    for (size_t i = 0; i < n; ++i)
        next[i] = static_cast<uint32_t>((i + 1) % n);
    // Tests the triangle a, b, c by expressing the other ring vertices in the axes b - a and c - a
    // from a. The walk starts after c and stops at a, so the triangle's own corners are not tested
    // against it.
    auto isEar = [&](uint32_t a) {
        const uint32_t b = next[a], c = next[b];
        Matrix3 frame;
        frame.WorldToAxes2D(p[a], p[b] - p[a], p[c] - p[a]);
        for (uint32_t v = next[c]; v != a; v = next[v]) {
            const Vec3 st = TransformByMatrix3(p[v].ToHomogeneous(), frame);
            // With s and t along the two edges, a point is in the triangle when s, t and 1 - s - t
            // are all at least 0. The comparisons include 0, so a vertex lying exactly on an edge
            // also rejects the ear.
            if (st.x >= 0.0f && st.y >= 0.0f && 1.0f - st.x - st.y >= 0.0f)
                return false;
        }
        return true;
    };
    uint32_t current = 0;
    while (n > 3) {
        // Advances current until an ear is found. When the loop breaks, current is the first
        // corner of the triangle to clip.
        for (size_t i = 0;; ++i) {
            const uint32_t a = current, b = next[a], c = next[b];
            // The angle test comes first because it is cheap; a corner that fails it skips the
            // walk round the ring in isEar.
            if (TurnAngle(p[b] - p[a], p[c] - p[b]) < 3.1415f - 1e-8f && isEar(a))
                break;
            // Ends the search in rings where no candidate passes. With n = 5, i reaches 6 after
            // seven failed candidates, and the one reached is clipped regardless. Without this the
            // loop could run forever.
            if (i > n)
                break;
            current = next[current];
        }
        // The triangle must be stored before the link below changes, as it reads its corners
        // through next.
        triangles.emplace_back(p[current], p[next[current]], p[next[next[current]]]);
        // Drops the middle corner. current stays where it is, so the next search begins at the
        // same vertex; that start decides the order and choice of triangles compared later.
        next[current] = next[next[current]];
        --n;
    }
    // The last three vertices form the final triangle without a test. A cell of n points thus
    // yields n - 2 triangles: a square gives one in the loop and one here.
    triangles.emplace_back(p[current], p[next[current]], p[next[next[current]]]);
}

// Times grid cut, plain clipping and vertex write from the ready pieces. Finding the outline and
// cutting the holes were done in the Floor constructor and are not part of this time.
void BM_FloorBound(benchmark::State& state)
{
    Engine engine;
    Floor floor(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer;
    size_t vertices = 0;
    for (auto _ : state) {
        // Made anew in each run, so the cost of growing the containers is part of the bound.
        std::deque<Triangle2> triangles;
        for (const ClosedPolygon& piece : floor.pieces) {
            std::deque<ClosedPolygon> cells;
            piece.CutIntoGrid(floor.originX, floor.originY, floor.cell, cells);
            for (const ClosedPolygon& cell : cells)
                PlainEarClip(cell, triangles);
        }
        // Triangles do not share vertices, so each one adds three. The buffer keeps its size after
        // the first run and later resizes allocate nothing.
        vertices = triangles.size() * 3;
        buffer.resize(vertices * 32);
        unsigned char* out = buffer.data();
        for (const Triangle2& t : triangles)
            for (const Vec2& c : t.corner) {
                // Eight floats of four bytes make the 32-byte vertex. The plane coordinates are
                // written as they are, without turning them back into the shape's space.
                const float v[8] = {c.x, 0.0f, c.y, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
                std::memcpy(out, v, sizeof v);
                out += sizeof v;
            }
        benchmark::DoNotOptimize(buffer.data());
    }
    // The plain clipping must cut the triangles the generator cuts.
    std::deque<Triangle2> plain, ours;
    // Repeats the cutting outside the timed loop, once with the plain clipping and once with
    // TriangulateOnGrid, over the same pieces, origin and cell.
    for (const ClosedPolygon& piece : floor.pieces) {
        std::deque<ClosedPolygon> cells;
        piece.CutIntoGrid(floor.originX, floor.originY, floor.cell, cells);
        for (const ClosedPolygon& cell : cells)
            PlainEarClip(cell, plain);
        piece.TriangulateOnGrid(floor.originX, floor.originY, floor.cell, ours);
    }
    // Deques compare element by element, so both sides must give the same triangles in the same
    // order. A difference shows up as 0 in the report and does not stop the benchmark.
    state.counters["same_triangles"] = plain == ours ? 1.0 : 0.0;
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    MeshGeneratorFloor::DestroyInstance();
}

// The grid cut alone, to show how the bound's time divides.
void BM_FloorBoundGridCut(benchmark::State& state)
{
    // Same set-up as the full bound, so this time can be subtracted from that one.
    Engine engine;
    Floor floor(static_cast<int>(state.range(0)));
    size_t count = 0;
    for (auto _ : state) {
        std::deque<ClosedPolygon> cells;
        for (const ClosedPolygon& piece : floor.pieces)
            piece.CutIntoGrid(floor.originX, floor.originY, floor.cell, cells);
        count = cells.size();
        // Reads the last cell, so the pieces must leave at least one cell in the grid.
        benchmark::DoNotOptimize(cells.back());
    }
    state.counters["cells"] = static_cast<double>(count);
    MeshGeneratorFloor::DestroyInstance();
}

// --- Shape records: 1,000 two-ring shapes with a light and a wall record,
// saved and loaded through the shape records, beside plain archive writes and
// reads of the same values in the same order.

constexpr int ShapeCount = 1000;
// The code stands in the saved record and is also the key under which BM_ShapeRecordLoad registers
// its maker. ShapeTypeCode, PlainWrite and that registration have to use the same value.
constexpr int32_t FlatCode = 5;

// FlatShape with a type code, which the shape record needs to be saved and to find its maker again
// on loading.
class RecordShape : public FlatShape {
public:
    using FlatShape::FlatShape;
    int32_t ShapeTypeCode() const override { return FlatCode; }
};

std::vector<std::unique_ptr<RecordShape>> MakeRecordShapes()
{
    // Held for the whole function so that it covers each shape's constructor, which calls
    // MakeMeshNodes. The record benchmarks create no Engine and so set up no object factory.
    ShapeNodeSwitch noNodes(false);
    std::vector<std::unique_ptr<RecordShape>> shapes;
    for (int i = 0; i < ShapeCount; ++i) {
        auto shape = std::make_unique<RecordShape>(ShapeContext{});
        for (float y : {0.0f, 300.0f}) {
            OnePolygon ring(shape.get());
            // The radius grows from 100 to 1099, so the shapes differ in their values but hold the
            // same number of them.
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

// The order of the writes is the layout. It has to follow the shape record's own order, or the
// byte comparison in BM_ShapeRecordPlainWrite fails.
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
    // Literals stand for the fields that have the same value in each shape MakeRecordShapes
    // builds; the rest is taken from the shape. A change to those shapes, such as a second wall
    // record, needs a matching change here.
    a.Write(std::string_view("KYF PORTAL SHAPE NT"));
    a.WriteFloat(1.0f);
    a.WriteLong(FlatCode);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteLong(static_cast<int32_t>(s.interiorLights.size()));
    // Each light is led by four longs and a zero vector before its own parameters.
    for (const LightParameters& l : s.interiorLights) {
        a.WriteLong(1);
        a.WriteLong(1);
        a.WriteLong(1);
        a.WriteLong(0);
        Vec3().Save(a);
        l.Save(a);
    }
    a.WriteLong(0);
    // Writes the six longs 0, 1, 0, 0, 0, 0.
    for (int i = 0; i < 6; ++i)
        a.WriteLong(i == 1 ? 1 : 0);
    a.WriteFloat(s.outlineInset);
    a.WriteFloat(s.outlineOutset);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteFloat(0.0f);
    a.WriteLong(0);
    a.WriteLong(1);
    // The two slot boxes and the shape's box are taken live from the shape, since they depend on
    // its radius.
    s.GetSlot()->GetSubtreeBox().Save(a);
    s.GetSlot()->GetItemsBox().Save(a);
    s.GetBox().Save(a);
    a.WriteLong(0);
    s.pivot.Save(a);
    a.WriteLong(0);
    a.WriteLong(0);
    a.WriteLong(0);
    // The counts go before the rings and before each ring's vertices: here 2 rings of 6 vertices.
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
    // MakeRecordShapes gives each shape a single wall record, so index 0 covers them.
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
    // Counts whole values: a string is one value, however many characters it has.
    size_t values = 0;
    for (;;) {
        const uint8_t tag = a.ReadType();
        // Tag 0 marks the end of the values and is the only way out of the loop.
        if (tag == 0)
            break;
        int32_t l;
        float f;
        switch (tag) {
        case 3: a.ReadBinary(l); break;
        case 4: a.ReadBinary(f); break;
        // Any other tag is read as a length and then that many characters, one at a time. The text
        // at the head of each plain record takes this path.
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
        // The inner scope destroys the archive before the stream is viewed, so nothing it may
        // still have to write is missed.
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            WriteShapeFile(archive, *shape);
    }
    // The result is copied out because the view looks into the local stream, which ends with this
    // function.
    return std::string(stream.View());
}

void BM_ShapeRecordSave(benchmark::State& state)
{
    // The shapes are built once outside the loop; the stream is new in each run, so its growth is
    // timed along with the writing.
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
        // Checked once before the timing. On a mismatch the library reports the error and does not
        // run the timed loop, so a bound that writes other data yields no number.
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
    // The maker builds RecordShape for the flat code. The previous maker is kept so that it can be
    // put back after the loop.
    const ShapeMaker previous = RegisterShapeMaker(FlatCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<RecordShape>(context));
    });
    // Lives across the whole loop because the loads construct shapes inside it.
    ShapeNodeSwitch noNodes(false);
    for (auto _ : state) {
        // A new stream per run starts again at the first byte; the bytes themselves are not
        // copied.
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        // Starts as 1,000 null pointers that ReadShapeFile fills. The number must match the shapes
        // saved, and both sides take it from ShapeCount.
        std::vector<std::unique_ptr<PortalShape>> read(ShapeCount);
        for (auto& shape : read)
            ReadShapeFile(archive, CurrentFileVersion, shape, ShapeContext{});
        benchmark::DoNotOptimize(read.back().get());
    }
    RegisterShapeMaker(FlatCode, previous);
}

// Here the reader learns each value's type from its tag and builds no shapes, which leaves the
// bare cost of reading the stream.
void BM_ShapeRecordPlainRead(benchmark::State& state)
{
    const std::string bytes = SavedShapes(MakeRecordShapes());
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        benchmark::DoNotOptimize(PlainRead(archive));
    }
}

// --- The same with the portal world's own classes: 250 each of process areas
// with a door, stairways, areas and pipes, beside plain archive writes and
// reads of the values their records hold, in the same order.

std::vector<std::unique_ptr<PortalShape>> MakeWorldShapes()
{
    ShapeNodeSwitch noNodes(false);
    std::vector<std::unique_ptr<PortalShape>> shapes;
    // 250 rounds add four shapes each, in a fixed rotation. ShapeCount must stay a multiple of
    // four: BM_WorldRecordLoad reads ShapeCount records, and a remainder would leave it short.
    for (int i = 0; i < ShapeCount / 4; ++i) {
        const float size = 400.0f + static_cast<float>(i);
        auto area = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
        for (float y : {0.0f, 360.0f}) {
            OnePolygon ring(area.get());
            ring.MakeRegularPolygon(8, size, y);
            area->polygons.push_back(ring);
        }
        // Done after the rings are in place and before the door is added, as at(0) below throws
        // when there is no wall record.
        area->SyncFaceTextures();
        LocalConnection door;
        door.points = {{0.3f, -1.0f}, {0.7f, -1.0f}, {0.7f, -0.4f}, {0.3f, -0.4f}};
        area->wallTextures.at(0).connections.push_back(door);
        area->wallThickness = 75.0f;
        area->floorHeight = 360.0f;
        shapes.push_back(std::move(area));

        auto stairs = std::make_unique<PortalStairway>(ShapeContext{}, true);
        OnePolygon footprint(stairs.get());
        footprint.MakeSquare(size / 2.0f, 0.0f);
        stairs->polygons.push_back(footprint);
        // Step counts cycle through 12 to 16, so i = 7 gives 14.
        stairs->stepCount = 12 + i % 5;
        shapes.push_back(std::move(stairs));

        auto plane = std::make_unique<PortalArea>(ShapeContext{});
        OnePolygon outline(plane.get());
        outline.MakeRectangle(size, size / 2.0f);
        plane->polygons.push_back(outline);
        plane->SyncFaceTextures();
        shapes.push_back(std::move(plane));

        auto pipe = std::make_unique<PortalPipe>(ShapeContext{});
        pipe->path = {{{0.0f, 0.0f, 0.0f}, 10.0f}, {{size, 0.0f, 0.0f}, 10.0f}, {{size, 300.0f, size}, 8.0f}};
        shapes.push_back(std::move(pipe));
    }
    return shapes;
}

std::string SavedWorldShapes(const std::vector<std::unique_ptr<PortalShape>>& shapes)
{
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            WriteShapeFile(archive, *shape);
    }
    return std::string(stream.View());
}

// One value of a record, as the archive tagged it.
struct PlainValue {
    // The tag decides which member holds the value: chars, shorts and longs share number, strings
    // and binary blocks share text, and the others stay at their defaults.
    uint8_t tag = 0;
    int32_t number = 0;
    float real = 0.0f;
    double wide = 0.0;
    std::string text;
};

// Reads every value of the stream by its tag; with out, keeps them.
size_t ReadValues(Archive& a, std::vector<PlainValue>* out)
{
    // Returned at the end tag or at the first unknown one; out may be null when just the count is
    // wanted.
    size_t values = 0;
    for (;;) {
        PlainValue v;
        v.tag = a.ReadType();
        switch (v.tag) {
        case Archive::TagNone: return values;
        case Archive::TagChar: {
            char c = 0;
            a.ReadBinary(c);
            v.number = c;
            break;
        }
        case Archive::TagShort: {
            int16_t h = 0;
            a.ReadBinary(h);
            v.number = h;
            break;
        }
        case Archive::TagLong: a.ReadBinary(v.number); break;
        case Archive::TagFloat: a.ReadBinary(v.real); break;
        case Archive::TagDouble: a.ReadBinary(v.wide); break;
        // A string that comes back without a value is kept as an empty one and still counted.
        case Archive::TagString: v.text = a.ReadBinaryString().value_or(std::string()); break;
        case Archive::TagBinary: {
            int32_t n = 0;
            a.ReadLong(n);
            // A negative length is treated as 0, so the size cast cannot turn it into a huge
            // allocation.
            v.text.assign(static_cast<size_t>(std::max(n, 0)), '\0');
            for (char& c : v.text)
                a.ReadBinary(c);
            break;
        }
        // The size of an unknown value is not known, so reading cannot go on past it. The list
        // then ends early, and the byte comparison in BM_WorldRecordPlainWrite shows it.
        default: return values; // not written by the records
        }
        ++values;
        if (out)
            out->push_back(std::move(v));
    }
}

void WriteValues(Archive& a, const std::vector<PlainValue>& values)
{
    // Replays the values in order, each with the write that matches its tag, so the stream gets
    // the same tags and bytes back.
    for (const PlainValue& v : values)
        switch (v.tag) {
        case Archive::TagChar: a.WriteChar(static_cast<char>(v.number)); break;
        case Archive::TagShort: a.WriteShort(static_cast<int16_t>(v.number)); break;
        case Archive::TagLong: a.WriteLong(v.number); break;
        case Archive::TagFloat: a.WriteFloat(v.real); break;
        case Archive::TagDouble: a.WriteDouble(v.wide); break;
        case Archive::TagString: a.WriteString(v.text); break;
        // ReadValues stores no tags but the ones it knows, so what is left for this case is
        // TagBinary.
        default: a.WriteBinary(v.text.data(), static_cast<int32_t>(v.text.size())); break;
        }
}

void BM_WorldRecordSave(benchmark::State& state)
{
    auto shapes = MakeWorldShapes();
    for (auto _ : state) {
        MemoryStream stream;
        Archive archive(&stream, true);
        for (const auto& shape : shapes)
            WriteShapeFile(archive, *shape);
        benchmark::DoNotOptimize(stream.Size());
    }
}

void BM_WorldRecordPlainWrite(benchmark::State& state)
{
    // The shapes are gone after this statement; from here on the benchmark works from their saved
    // bytes.
    const std::string bytes = SavedWorldShapes(MakeWorldShapes());
    std::vector<PlainValue> values;
    {
        ByteSpanStream in(bytes.data(), bytes.size());
        Archive archive(&in, false);
        // The list comes from the records themselves, so no layout has to be repeated by hand for
        // these four classes.
        ReadValues(archive, &values);
        // The plain writer puts down exactly the records' bytes.
        MemoryStream stream;
        {
            Archive out(&stream, true);
            WriteValues(out, values);
        }
        // Compared after the inner archive has ended, and before any timing starts.
        if (stream.View() != bytes)
            state.SkipWithError("the plain writer differs from the shape records");
    }
    for (auto _ : state) {
        MemoryStream stream;
        Archive archive(&stream, true);
        // Times the archive writes and the switch on the tag, without walking any shape.
        WriteValues(archive, values);
        benchmark::DoNotOptimize(stream.Size());
    }
    state.counters["values"] = static_cast<double>(values.size());
}

void BM_WorldRecordLoad(benchmark::State& state)
{
    // The makers of the four classes have to be registered before the first load, because
    // ReadShapeFile builds each shape from the type code in its record.
    RegisterProcessAreaShape();
    RegisterStairwayShape();
    RegisterAreaShape();
    RegisterPipeShape();
    const std::string bytes = SavedWorldShapes(MakeWorldShapes());
    ShapeNodeSwitch noNodes(false);
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        std::vector<std::unique_ptr<PortalShape>> read(ShapeCount);
        // Each record is checked, so a failed load is reported as an error instead of passing as a
        // fast time.
        for (auto& shape : read)
            if (!ReadShapeFile(archive, CurrentFileVersion, shape, ShapeContext{}))
                state.SkipWithError("a shape record did not read");
        benchmark::DoNotOptimize(read.back().get());
    }
}

// Reads the values back with the archive's typed reads, in the order the
// records hold them, as a reader that knows the layout does.
void BM_WorldRecordPlainRead(benchmark::State& state)
{
    const std::string bytes = SavedWorldShapes(MakeWorldShapes());
    // The tags are collected before the timing and serve as the known layout: the timed loop calls
    // the typed read directly and need not ask the stream what comes next.
    std::vector<uint8_t> tags;
    {
        ByteSpanStream in(bytes.data(), bytes.size());
        Archive archive(&in, false);
        std::vector<PlainValue> values;
        ReadValues(archive, &values);
        for (const PlainValue& v : values)
            tags.push_back(v.tag);
    }
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive a(&stream, false);
        // Collects the numbers read, and length does the same for the texts, so the compiler
        // cannot drop the reads as unused.
        double sum = 0.0;
        size_t length = 0;
        for (const uint8_t tag : tags)
            switch (tag) {
            case Archive::TagChar: sum += a.ReadChar(); break;
            case Archive::TagShort: sum += a.ReadShort(); break;
            case Archive::TagLong: sum += a.ReadLong(); break;
            case Archive::TagFloat: sum += a.ReadFloat(); break;
            case Archive::TagDouble: sum += a.ReadDouble(); break;
            default: length += a.ReadStringObject().size(); break;
            }
        // One check after the last read is enough to catch a run that went past the end, and keeps
        // the test out of the inner loop.
        if (!a.Good())
            state.SkipWithError("the plain reads ran past the records");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(length);
    }
}

// Each save or load is registered next to its plain counterpart, so the pairs stand together in
// the report.
BENCHMARK(BM_WorldRecordSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldRecordPlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldRecordLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldRecordPlainRead)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ShapeRecordSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordPlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRecordPlainRead)->Unit(benchmark::kMicrosecond);

// The argument is the number of outline vertices, read back through state.range(0).
BENCHMARK(BM_FloorGeneration)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorBound)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorBoundGridCut)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- A plant of process areas, each a building of two storeys over an
// octagon, four doors in the lower storey's walls and a stairway in it.

struct Building {
    // Builds a slot tree: outer below the root, both storeys below outer, and the stairs below the
    // lower storey. x shifts the whole building along the x axis.
    explicit Building(EngineSlot* root, float x)
    {
        auto area = [&](EngineSlot* parent, ProcessArea& object) {
            ShapeContext context;
            context.parentSlot = parent;
            // The area gets a raw pointer to one of the objects held in this struct, so a Building
            // must not move. Plant therefore keeps each one behind a unique_ptr.
            context.simObject = &object;
            return std::make_unique<PortalProcessArea>(context, true);
        };
        outer = area(root, objects[0]);
        for (float y : {0.0f, 100.0f}) {
            OnePolygon ring(outer.get());
            ring.MakeRegularPolygon(8, 800.0f, y);
            // MakeRegularPolygon takes no centre, so the ring is made round the origin and then
            // shifted.
            for (PolygonVertex& v : ring.vertices)
                v.position.x += x;
            outer->polygons.push_back(ring);
        }
        // Both storeys must exist below outer before it is divided. They are given no rings here,
        // and the lower one's wall records are used right after the division.
        lower = area(outer->GetSlot(), objects[1]);
        upper = area(outer->GetSlot(), objects[2]);
        outer->DivideIntoStoreys(2);
        for (int d = 0; d < 4; ++d) {
            LocalConnection door;
            door.points = {{0.3f, -1.0f}, {0.7f, -1.0f}, {0.7f, -0.4f}, {0.3f, -0.4f}};
            // Puts the doors on walls 0, 2, 4 and 6, every second of the eight. at() throws if the
            // division left fewer wall records than that.
            lower->wallTextures.at(static_cast<size_t>(2 * d)).connections.push_back(door);
        }
        // A fresh context: the stairs hang below the lower storey and are given no simulation
        // object.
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
        // Children go before their parents: the stairs hang in the lower storey's slot, and both
        // storeys in outer's. The objects array is destroyed later still, after the areas that
        // point to it.
        stairs.reset();
        upper.reset();
        lower.reset();
        outer.reset();
    }
    // Parents come before children, and Plant refreshes in this order.
    std::vector<PortalShape*> Shapes() const { return {outer.get(), lower.get(), upper.get(), stairs.get()}; }

    // One each for outer, lower and upper, in that order. Declared before the areas so that it
    // outlives them.
    ProcessArea objects[3];
    std::unique_ptr<PortalProcessArea> outer, lower, upper;
    std::unique_ptr<PortalStairway> stairs;
};

struct Plant {
    explicit Plant(int count)
    {
        // Centres are 2000 apart and the outlines reach 800 from them, which leaves at least 400
        // between neighbours.
        for (int i = 0; i < count; ++i)
            buildings.push_back(std::make_unique<Building>(&root, 2000.0f * static_cast<float>(i)));
    }
    void Refresh()
    {
        for (const auto& b : buildings)
            for (PortalShape* shape : b->Shapes())
                shape->Refresh();
    }
    // Leaves out shapes without an interior or exterior mesh, so callers can use each pointer
    // without a null check.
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

    // Declared before the buildings, whose slots hang below it, so it is destroyed after them.
    EngineSlot root{nullptr, false};
    std::vector<std::unique_ptr<Building>> buildings;
};

void PerVertex(benchmark::State& state, size_t vertices)
{
    // Shared by both plant benchmarks, so their times per vertex are worked out alike and can be
    // compared directly.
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
        // Rebuilds the meshes of the same plant in each run; building the plant itself is not
        // timed.
        plant.Refresh();
        // Makes the compiler treat the written vertex memory as used, so the writes stay in.
        benchmark::ClobberMemory();
    }
    // Counted before the generators are destroyed, and both happen while the engine is still
    // alive.
    PerVertex(state, plant.Vertices());
    DestroyMeshGenerators();
}

void BM_PlantMeshBound(benchmark::State& state)
{
    Engine engine;
    Plant plant(static_cast<int>(state.range(0)));
    // One real build gives the nodes the vertex counts and face groups that the plain write has to
    // match.
    plant.Refresh();
    // What the write needs to know of a node, copied before the timing: its vertex count and each
    // group's first and count. The node itself stays owned by its shape in the plant.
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
            // The format has to give 32-byte vertices, because the write below steps eight floats
            // at a time.
            t.node->SetFormat(274, t.count, false);
            VertexStream* stream = t.node->FindStream(0, true);
            // The stream must have room for the count just set before it is locked and written.
            stream->EnsureSize();
            auto* out = static_cast<float*>(stream->LockVertices());
            for (int32_t i = 0; i < t.count; ++i, out += 8) {
                // Only the first float changes with i; the values do not matter, just the number
                // of bytes written.
                const float v[8] = {static_cast<float>(i), 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f};
                std::memcpy(out, v, sizeof v);
            }
            stream->UnlockVertices();
            // Puts the saved ranges back by index, which relies on the node still having its
            // groups in the same order.
            for (size_t g = 0; g < t.groups.size(); ++g) {
                t.node->GetGroups()[g]->first = t.groups[g].first;
                t.node->GetGroups()[g]->count = t.groups[g].second;
            }
            // Comes after the groups are restored, so that the batches are made from the right
            // ranges.
            t.node->RebuildBatches();
        }
        benchmark::ClobberMemory();
    }
    PerVertex(state, plant.Vertices());
    DestroyMeshGenerators();
}

// The argument is the number of buildings. Three sizes show whether the time per vertex holds as
// the plant grows.
BENCHMARK(BM_PlantMeshBuild)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlantMeshBound)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
