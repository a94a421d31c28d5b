// One walk-view frame on the dummy back end over 10,000 tri-mesh items in
// 1,000 slots (a third transparent, render levels 1 to 3), through a dummy
// view that reports a surface, beside the bound: one flat loop that culls the
// same slot boxes, queues the same nodes, sorts the same transparent ones by
// the same distance and draws the same survivors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/dummy_backend.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"

namespace {

using namespace tarvik;

// The slots form a grid of 40 columns and 1000 / 40 = 25 rows, filled row by row.
constexpr int SlotCount = 1000;
constexpr int ItemsPerSlot = 10;
constexpr int Columns = 40;

// What the flat loop needs of one slot: copies of its two boxes and pointers to its items, which
// it does not own.
struct FlatSlot {
    OrientedBox subtree;
    OrientedBox items;
    std::vector<TriMeshItem*> members;
};

// Builds the scene once for both benchmarks: the engine's slots and the flat copy are filled from
// the same items, so the two loops work on the same nodes.
struct Fixture {
    Fixture()
    {
        TheSceneEngine.CreateSceneGraph();
        auto* container = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        container->SetName("Plant");
        for (int s = 0; s < SlotCount; ++s) {
            auto* slot = new EngineSlot(container->GetSlot(), true);
            FlatSlot flatSlot;
            for (int i = 0; i < ItemsPerSlot; ++i) {
                const int n = s * ItemsPerSlot + i;
                auto* item = new TriMeshItem(container->GetSlot(), slot, false);
                item->SetName("Item" + std::to_string(n));
                OrientedBox box;
                box.halfSize = {3.0f, 2.0f, 3.0f};
                // The sums are done in int and cast last. Slot 41, item 3 lands at x = (1 - 20) *
                // 100 + 24 = -1876 and z = 1 * 100 + 50 = 150. Items stand 8 apart and are 6 wide,
                // so those of one slot never overlap.
                box.transform.SetTranslation(static_cast<float>((s % Columns - Columns / 2) * 100 + i * 8), 0.0f,
                                             static_cast<float>((s / Columns) * 100 + 50));
                box.valid = true;
                item->SetBox(box);
                // Level and transparency both come from n % 3, so the transparent items are
                // exactly those of level 1, and levels 2 and 3 are opaque.
                item->mesh.renderBatch = 1 + n % 3;
                item->mesh.batchUsesBox = n % 3 == 0;
                flatSlot.members.push_back(item);
            }
            flat.push_back(std::move(flatSlot));
        }
        TheSceneEngine.GetGeometryRoot()->Refresh(true);
        // The boxes are copied after the refresh and stay as they are then; an item moved later
        // would leave them stale. front() needs at least one item in each slot.
        for (std::size_t s = 0; s < flat.size(); ++s) {
            const EngineSlot* slot = flat[s].members.front()->GetSlot();
            flat[s].subtree = slot->GetSubtreeBox();
            flat[s].items = slot->GetItemsBox();
        }
        top = container->GetSlot();

        view.viewMode = ViewModeWalk;
        view.Camera().itemLink.Attach(container);
        view.Camera().SetPosition({0.0f, 10.0f, -100.0f});
        view.Projection().SetViewportSize(800, 600);
        view.UpdateCameraMatrix();
        view.RenderFrame(false); // the first frame draws everything at once
    }

    // Declared before the view, so that the back end is constructed first and destroyed after it.
    GFX_Dummy gfx{nullptr};
    testing::SurfaceViewDummy view;
    std::vector<FlatSlot> flat;
    EngineSlot* top = nullptr;
};

Fixture& Scene()
{
    // Built on the first call and kept until the program exits, so repeated calls of a benchmark
    // function reuse one scene and its cost stays outside the timed loops.
    static Fixture fixture;
    return fixture;
}

void BM_WalkViewFrame(benchmark::State& state)
{
    Fixture& f = Scene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.view.RenderFrame(false));
        benchmark::DoNotOptimize(f.view.GetFrameDrawnNodes());
    }
    state.counters["drawn"] = f.view.GetFrameDrawnNodes();
}
BENCHMARK(BM_WalkViewFrame)->Unit(benchmark::kMicrosecond);

// The bound: the frame's culling, queueing, sorting and drawing over flat arrays.
void BM_FlatCullAndSort(benchmark::State& state)
{
    Fixture& f = Scene();
    GFXView& view = f.view;
    // Done once, before timing: the camera stands still, so the planes and the view matrix hold
    // for all iterations.
    view.ComputeFrustumPlanes();
    const Matrix4& viewMatrix = view.GetViewMatrix();
    struct Far {
        float distance;
        SceneNode* node;
    };
    // Kept outside the loop, since clear() leaves the capacity and later iterations need not
    // allocate again.
    std::vector<SceneNode*> opaque[3];
    std::vector<Far> transparent[3];
    int drawn = 0;
    for (auto _ : state) {
        for (auto& bucket : opaque)
            bucket.clear();
        for (auto& bucket : transparent)
            bucket.clear();
        if (view.CullBox(f.top->GetSubtreeBox()) == 0) {
            for (const FlatSlot& slot : f.flat) {
                // A result of 0 keeps the box. Items are not culled one by one: a slot that passes
                // both tests queues all ten.
                if (view.CullBox(slot.subtree) != 0 || view.CullBox(slot.items) != 0)
                    continue;
                for (TriMeshItem* item : slot.members) {
                    SceneNodeTriMesh& mesh = item->mesh;
                    // Levels count from 1 and the buckets from 0; a renderBatch outside 1 to 3
                    // would index past the arrays.
                    const int level = mesh.renderBatch - 1;
                    if (mesh.batchUsesBox) {
                        transparent[level].push_back(
                            {ViewDistance(item->GetBox().transform, mesh.matrix, viewMatrix), &mesh});
                    } else {
                        opaque[level].push_back(&mesh);
                    }
                }
            }
        }
        drawn = 0;
        // All opaque levels are drawn before the first transparent one, and only the transparent
        // buckets pay for a sort.
        for (auto& bucket : opaque)
            for (SceneNode* node : bucket) {
                node->Render(&view);
                ++drawn;
            }
        for (auto& bucket : transparent) {
            std::sort(bucket.begin(), bucket.end(), [](const Far& a, const Far& b) { return a.distance < b.distance; });
            for (const Far& entry : bucket) {
                entry.node->Render(&view);
                ++drawn;
            }
        }
        benchmark::DoNotOptimize(drawn);
    }
    // The count of the last iteration, to be held against the same counter of BM_WalkViewFrame:
    // the bound is fair only if both draw equally many.
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_FlatCullAndSort)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
