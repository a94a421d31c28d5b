// VRML export of a plant of about 100,000 triangles (five grounds of 71 x 71
// cells, both sides, no textures), beside the floor measured in the same run:
// per face group, the positions, normals and texture coordinates in VRML's
// frame sorted with the export's own tolerance order, neighbours that it
// cannot tell apart sharing a number, and the same numbers (points and
// indices, same formats) written with std::to_chars into one buffer and one
// file write. And pipe mesh generation of 1,000 pipes of 20
// points beside a plain write of as many 32-byte vertices.
#include <benchmark/benchmark.h>

#include "engine/render/dummy_backend.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "world/export/vrml_exporter.h"
#include "world/meshgen/pipe_generator.h"
#include "world/model/portal_ground.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;

// Installs the dummy object factory for one benchmark run. Each benchmark declares it before its
// Plant, so the factory is still there while the grounds are destroyed. The destructor deletes the
// factory before the member gfx, to which it was given a pointer, goes away.
struct Engine {
    Engine() { TheObjectFactory = new ObjectFactoryDummy(&gfx, nullptr); }
    ~Engine()
    {
        delete TheObjectFactory;
        TheObjectFactory = nullptr;
    }
    GFX_Dummy gfx{nullptr};
};

struct Plant {
    Plant()
    {
        // The graph is created only if there is none, and madeGraph records that this Plant must
        // delete it again.
        if (!TheSceneEngine.GetWorldRoot()) {
            TheSceneEngine.CreateSceneGraph();
            madeGraph = true;
        }
        ShapeContext context;
        context.parentSlot = TheSceneEngine.GetWorldRoot();
        for (int i = 0; i < 5; ++i) {
            auto ground = std::make_unique<PortalGround>(context, 1000.0f, 800.0f, false);
            for (Vec3& c : ground->corners) {
                c.x += 1100.0f * static_cast<float>(i);
                // Uses the x already shifted by the line above, so the slope runs on across all
                // five grounds. In ground 2 a corner at x = 500 moves to 2700 and rises by 6 + 27
                // = 33.
                c.y += 3.0f * static_cast<float>(i) + 0.01f * c.x;
            }
            ground->SetName("Ground " + std::to_string(i));
            ground->SetTesselationU(70);
            ground->SetTesselationV(70);
            // Three vertices make one triangle, with none shared. At two triangles a cell, 71 * 71
            // * 2 * 2 sides * 5 grounds gives 100,820.
            for (SceneNodeTriMesh* node : {ground->InteriorMesh(), ground->ExteriorMesh()})
                triangles += node->GetVertexCount() / 3;
            grounds.push_back(std::move(ground));
        }
        folder = (std::filesystem::temp_directory_path() / "tarvik_export_bench").string();
        std::filesystem::create_directories(folder);
    }
    ~Plant()
    {
        // The grounds were made under the graph's root slot, so they must go before the graph;
        // left to member destruction, they would go after it.
        grounds.clear();
        if (madeGraph)
            TheSceneEngine.DeleteSceneGraph();
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::vector<std::unique_ptr<PortalGround>> grounds;
    std::string folder;
    size_t triangles = 0;
    bool madeGraph = false;
};

void BM_VRMLExport(benchmark::State& state)
{
    Engine engine;
    Plant plant;
    // Building the plant lies outside the timing; each iteration exports the same grounds to the
    // same file name.
    for (auto _ : state)
        benchmark::DoNotOptimize(TheVRMLExporter.Export(plant.folder, "plant.wrl"));
    state.counters["triangles"] = static_cast<double>(plant.triangles);
}

void Append(std::string& out, float value)
{
    // Even the largest float takes 39 digits, a sign, a point and two decimals, 43 characters, so
    // 64 are enough and the error code needs no look. 2 becomes "2.00".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
    out.append(buffer, end.ptr);
}

// The tolerance order of the export's point lists, written out here so that
// the floor pays no call for it: equal within 1e-8 in all three is equal;
// else x decides unless within 1e-8, then y likewise, then z.
bool ToleranceLess(const Vec3& a, const Vec3& b)
{
    // From 0.125 up, neighbouring floats lie at least 1.49e-8 apart, so there only identical
    // values count as equal; the tolerance matters close to zero.
    constexpr float e = 1e-8f;
    if (std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e)
        return false;
    if (a.x < b.x)
        return true;
    if (std::fabs(a.x - b.x) >= e)
        return false;
    if (a.y < b.y)
        return true;
    if (std::fabs(a.y - b.y) >= e)
        return false;
    // Reached only when x and y are within the tolerance, so z must differ by at least 1e-8 and a
    // plain comparison will do.
    return a.z < b.z;
}

void BM_VRMLExportFloor(benchmark::State& state)
{
    Engine engine;
    Plant plant;
    const std::string path = plant.folder + "/floor.wrl";
    std::string out;
    struct Point {
        Vec3 value;
        // The vertex's place in its group, kept through the sort so that the number can be stored
        // back under it.
        int32_t vertex;
    };
    std::vector<Point> points;
    std::vector<int32_t> numbers;
    for (auto _ : state) {
        out.clear();
        for (const auto& ground : plant.grounds)
            for (SceneNodeTriMesh* node : {ground->InteriorMesh(), ground->ExteriorMesh()}) {
                VertexStream* stream = node->GetStreams().at(0).get();
                const auto* v = static_cast<const MeshVertex*>(stream->LockVertices());
                for (const auto& group : node->GetGroups()) {
                    const int32_t count = group->count;
                    // Three blocks of count numbers, one per list: with 6 vertices, the normal of
                    // vertex 2 is at 1 * 6 + 2 = 8.
                    numbers.resize(3 * static_cast<size_t>(count));
                    for (int list = 0; list < 3; ++list) {
                        // Into VRML's right-handed frame, as the export writes them.
                        points.clear();
                        for (int32_t i = 0; i < count; ++i) {
                            const MeshVertex& m = v[group->first + i];
                            // Texture coordinates get a z of 0, so that one sort and one
                            // comparison serve all three lists; that 0 is never written.
                            const Vec3 value = list == 0   ? Vec3(m.position.x, m.position.y, -m.position.z)
                                               : list == 1 ? Vec3(m.normal.x, m.normal.y, -m.normal.z)
                                                           : Vec3(m.uv.x, m.uv.y, 0.0f);
                            points.push_back({value, i});
                        }
                        std::sort(points.begin(), points.end(),
                                  [](const Point& a, const Point& b) { return ToleranceLess(a.value, b.value); });
                        // Neighbours that neither order before the other share a number.
                        int32_t number = -1;
                        for (size_t k = 0; k < points.size(); ++k) {
                            const Point& p = points[k];
                            // Each point is compared with its direct neighbour, and a value is
                            // written only where a new number begins. Sorted values A, A, B from
                            // vertices 4, 0, 2 write A and B once and store 0, 0, 1 under 4, 0 and
                            // 2.
                            if (k == 0 || ToleranceLess(points[k - 1].value, p.value)) {
                                if (k > 0)
                                    out += ", ";
                                Append(out, p.value.x);
                                out += ' ';
                                // The second texture coordinate is flipped only on output; the
                                // sort has used the unflipped one.
                                Append(out, list == 2 ? 1.0f - p.value.y : p.value.y);
                                if (list != 2) {
                                    out += ' ';
                                    Append(out, p.value.z);
                                }
                                ++number;
                            }
                            numbers[static_cast<size_t>(list) * count + p.vertex] = number;
                        }
                        out += '\n';
                    }
                    for (int list = 0; list < 3; ++list) {
                        for (int32_t i = 0; i < count; ++i) {
                            // An int32_t takes at most 11 characters, sign included.
                            char buffer[16];
                            const auto end = std::to_chars(buffer, buffer + sizeof buffer,
                                                           numbers[static_cast<size_t>(list) * count + i]);
                            out.append(buffer, end.ptr);
                            out += ", ";
                            // A -1 closes the face after every third index: 0, 1, 2, 2, 1, 3
                            // becomes "0, 1, 2, -1, 2, 1, 3, -1, ".
                            if (i % 3 == 2)
                                out += "-1, ";
                        }
                        out += '\n';
                    }
                }
                // Only after the last group, since v points into the locked vertices.
                stream->UnlockVertices();
            }
        // The file write is part of the timed floor, as it is of the export.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = static_cast<double>(plant.triangles);
    state.counters["bytes"] = static_cast<double>(out.size());
}

std::vector<PipeInput> Pipes()
{
    std::vector<PipeInput> pipes(1000);
    for (size_t p = 0; p < pipes.size(); ++p) {
        PipeInput& pipe = pipes[p];
        pipe.complexity = 5;
        for (int i = 0; i < 20; ++i) {
            const float t = static_cast<float>(i);
            // A path that bends every few points in all three directions.
            pipe.path.push_back({Vec3(100.0f * t + static_cast<float>(p), 30.0f * std::sin(t * 0.9f),
                                      40.0f * std::cos(t * 0.7f)),
                                 5.0f + 0.1f * t});
        }
    }
    return pipes;
}

void BM_PipeGeneration(benchmark::State& state)
{
    const std::vector<PipeInput> pipes = Pipes();
    MeshGeneratorPipe* generator = MeshGeneratorPipe::GetInstance();
    size_t vertices = 0;
    for (auto _ : state) {
        // Set back each iteration, so the counter gives the vertices of one pass over the 1,000
        // pipes and not the sum of all passes.
        vertices = 0;
        for (const PipeInput& pipe : pipes) {
            // The generator leaves its vertices in the global TheMeshVertices; the reset before
            // each pipe keeps the size read below to that pipe alone.
            MeshGenerator::Reset();
            MaterialGroup group;
            generator->Generate(pipe, group);
            vertices += TheMeshVertices.size();
            benchmark::DoNotOptimize(TheMeshVertices.data());
        }
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    // Only after the loop, as generator points to this instance; the bound fetches its own.
    MeshGeneratorPipe::DestroyInstance();
}

void BM_PipeGenerationBound(benchmark::State& state)
{
    // The vertex count that the generator gives for the same pipes.
    const std::vector<PipeInput> pipes = Pipes();
    size_t perPipe = 0;
    {
        // Runs the generator once before the timing, just to learn how many vertices to write.
        MeshGenerator::Reset();
        MaterialGroup group;
        MeshGeneratorPipe::GetInstance()->Generate(pipes[0], group);
        perPipe = TheMeshVertices.size();
        MeshGeneratorPipe::DestroyInstance();
    }
    std::vector<MeshVertex> buffer;
    for (auto _ : state) {
        for (size_t p = 0; p < pipes.size(); ++p) {
            // Keeps the capacity, so after the first pipe the loop measures writing and not
            // allocation.
            buffer.clear();
            for (size_t i = 0; i < perPipe; ++i) {
                const float f = static_cast<float>(i);
                // Eight floats, 32 bytes, with values that cost almost nothing to compute.
                buffer.push_back({Vec3(f, f, f), Vec3(0, 1, 0), Vec2(f, f)});
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["vertices"] = static_cast<double>(perPipe * pipes.size());
}

BENCHMARK(BM_VRMLExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VRMLExportFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeGeneration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeGenerationBound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
