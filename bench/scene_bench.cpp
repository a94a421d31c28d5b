// Save and load of a scene graph of 10,000 tri-mesh items in 1,000 slots,
// each mesh with a 24-vertex stream of the dummy back end and one material
// group whose material is a colour of the material library, beside the bound:
// the same values written and read straight through the archive in one loop,
// from and into flat arrays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/archive/archive.h"
#include "engine/render/dummy_backend.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"

namespace {

using namespace tarvik;

constexpr int SlotCount = 1000;
constexpr int ItemsPerSlot = 10;
constexpr int VertexCount = 24;
constexpr int FormatCode = 274; // position, normal, one texture set: 32 bytes
// Must agree with FormatCode: 3 + 3 + 2 floats of 4 bytes are 32. The fixture copies VertexCount *
// VertexSize = 24 * 32 = 768 bytes into each locked stream, so a larger value here without a
// matching format would write past its end.
constexpr int VertexSize = 32;

// The dummy back end as the live factory, the material library with one
// colour material, and the scene graph.
struct Engine {
    // The back end starts and the material library is installed before the material is inserted,
    // and the scene graph comes last. Fixture relies on all of this when it takes the geometry
    // root and gives steel to its meshes.
    Engine()
    {
        gfx.Start(nullptr, false);
        InstallMaterialLibrary();
        auto material = std::make_unique<Material>(1);
        material->name = "Steel";
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = {0.6f, 0.6f, 0.65f, 1.0f};
        steel = MaterialId::New();
        TheMaterialContainer.Insert(steel, std::move(material));
        TheSceneEngine.CreateSceneGraph();
    }

    GFX_Dummy gfx{nullptr};
    MaterialId steel;
};

Engine& Scene()
{
    // Built on the first call. Fixture's constructor calls Scene() before anything else, so the
    // engine is complete before the fixture is, and at exit it is destroyed after it.
    static Engine engine;
    return engine;
}

// The values of one item as the bound keeps them.
struct FlatItem {
    std::string name;
    Matrix4 matrix;
    OrientedBox box;
    std::string vertices;
    int32_t groupCount = VertexCount;
    int32_t materialId = 0;
};

// The two boxes of a slot.
struct FlatSlot {
    OrientedBox items;
    OrientedBox subtree;
};

// Builds the scene and, in the same loops, the flat copy that WriteFlat writes. Each value set on
// an item has to reach flat too, or the two byte sequences differ and BM_CheckSameBytes reports
// it.
struct Fixture {
    Fixture()
    {
        Scene();
        container = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        container->SetName("Plant");
        std::string vertices(VertexCount * VertexSize, '\0');
        for (int s = 0; s < SlotCount; ++s) {
            EngineSlot* slot = new EngineSlot(container->GetSlot(), true);
            for (int i = 0; i < ItemsPerSlot; ++i) {
                // The running number of the item over all slots: slot 3, item 7 gives 37, hence
                // the name "Item37" and a box at x = 37. WriteFlat counts k the same way, so
                // flat[37] is this item.
                const int n = s * ItemsPerSlot + i;
                auto* item = new TriMeshItem(container->GetSlot(), slot, false);
                item->SetName("Item" + std::to_string(n));
                OrientedBox box;
                box.halfSize = {1.0f, 2.0f, 3.0f};
                box.transform.SetTranslation(static_cast<float>(n), 0.0f, 0.0f);
                box.valid = true;
                item->SetBox(box);
                item->mesh.matrix.SetTranslation(static_cast<float>(n), 1.0f, 2.0f);
                // The format comes before the group and the stream are fetched below, since it
                // states how many vertices of which layout the mesh holds.
                item->mesh.SetFormat(FormatCode, VertexCount, false);
                MaterialGroup* group = item->mesh.GetGroup(0);
                group->count = VertexCount;
                static_cast<ObjectMaterial&>(*group->material).SetPrimary(Scene().steel);
                // A byte pattern, not meaningful coordinates; the item's box is set by hand above.
                // The cast keeps the low 8 bits, so item 300 starts with byte 44 and items 256
                // apart hold equal streams.
                for (std::size_t b = 0; b < vertices.size(); ++b)
                    vertices[b] = static_cast<char>(n + b);
                std::memcpy(item->mesh.FindStream(0, false)->LockVertices(), vertices.data(), vertices.size());
                item->mesh.RebuildBatches();
                // The braces fill FlatItem by position, so a member added or moved there must be
                // added or moved here as well.
                flat.push_back({item->GetName(), item->mesh.matrix, box, vertices, VertexCount,
                                Scene().steel.GetId()});
            }
        }
        // The slot boxes are copied only after this refresh. Copies taken earlier would hold the
        // boxes from before it, and the bound would write other values than the saved scene.
        TheSceneEngine.GetGeometryRoot()->Refresh(true);
        EngineSlot* top = container->GetSlot();
        containerBoxes = {top->GetItemsBox(), top->GetSubtreeBox()};
        // WriteFlat pairs slots[s] with the items from s * ItemsPerSlot on, so the children must
        // come in the order in which the loop above made them.
        for (const EngineSlot* slot : top->GetChildren())
            slots.push_back({slot->GetItemsBox(), slot->GetSubtreeBox()});
    }

    EmptyItem* container;
    std::vector<FlatItem> flat;
    FlatSlot containerBoxes;
    std::vector<FlatSlot> slots;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

std::string SavedScene()
{
    // Starts a new round of material writing, so that the first item carries the full material
    // record and the later ones the id alone, which is what WriteFlat imitates with k == 0.
    TheMaterialContainer.BeginWrite();
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        SaveSlot(TheFixture().container->GetSlot(), archive);
    }
    // Copies the bytes out, because the stream ends with this function.
    return std::string(stream.View());
}

// --- The bound: the same value sequence from flat arrays.

void WriteMatrix(Archive& a, const Matrix4& m)
{
    for (const auto& row : m.m)
        for (const float f : row)
            a.WriteFloat(f);
}

void WriteBox(Archive& a, const OrientedBox& box)
{
    WriteMatrix(a, box.transform);
    a.WriteFloat(box.halfSize.x);
    a.WriteFloat(box.halfSize.y);
    a.WriteFloat(box.halfSize.z);
    a.WriteLong(box.valid ? 1 : 0);
}

// Repeats the layout of SaveSlot value by value. The literal numbers are part of that layout: a
// change in what a slot, item, mesh or material saves must be followed here and in ReadFlat, in
// the same place and with the same type.
void WriteFlat(Archive& a, const Fixture& fixture)
{
    const std::vector<FlatItem>& items = fixture.flat;
    // The container slot's own item and boxes.
    a.WriteLong(1);
    a.WriteLong(2);
    for (int32_t v : {0, 0, 0, 1})
        a.WriteLong(v);
    a.WriteString("Plant");
    WriteBox(a, OrientedBox());
    a.WriteLong(0);
    a.WriteLong(1);
    WriteBox(a, fixture.containerBoxes.items);
    WriteBox(a, fixture.containerBoxes.subtree);
    a.WriteLong(0);
    // The slot's own boxes, subtree first, while the item above wrote them items first. The same
    // reversal follows the items of each slot below.
    WriteBox(a, fixture.containerBoxes.subtree);
    WriteBox(a, fixture.containerBoxes.items);
    a.WriteLong(SlotCount);
    // Not reset between slots, so it indexes the flat list directly; zero also marks the first use
    // of the material.
    std::size_t k = 0;
    for (int s = 0; s < SlotCount; ++s) {
        const FlatSlot& slot = fixture.slots[static_cast<std::size_t>(s)];
        a.WriteLong(ItemsPerSlot);
        for (int i = 0; i < ItemsPerSlot; ++i, ++k) {
            const FlatItem& item = items[k];
            a.WriteLong(1);
            for (int32_t v : {0, 0, 0, 1})
                a.WriteLong(v);
            a.WriteString(item.name);
            WriteBox(a, item.box);
            a.WriteLong(0);
            a.WriteLong(1);
            WriteBox(a, slot.items);
            WriteBox(a, slot.subtree);
            a.WriteLong(0);
            WriteMatrix(a, item.matrix);
            for (int32_t v : {0, 1, 0, 0, FormatCode, VertexCount, 0, 0, 1, 0})
                a.WriteLong(v);
            a.WriteBinary(item.vertices.data(), static_cast<int32_t>(item.vertices.size()));
            for (int32_t v : {1, item.groupCount, 0, 1})
                a.WriteLong(v);
            // The group's material: the full record with its first use, the id after it.
            a.WriteLong(1);
            a.WriteLong(0);
            a.WriteLong(k == 0 ? 1 : 0);
            a.WriteLong(item.materialId);
            if (k == 0)
                TheMaterialContainer.Find(MaterialId::Untracked(item.materialId))->WriteRecord(a);
            for (int32_t v : {0, 0, 0, 0, 0})
                a.WriteLong(v);
            a.WriteFloat(0.5f);
            for (const float f : {0.0f, 0.0f, 0.0f, 1.0f})
                a.WriteFloat(f);
            for (int32_t v : {0, 0, 0, 0})
                a.WriteLong(v);
            a.WriteFloat(0.5f);
            a.WriteLong(0);
            a.WriteLong(0);
            a.WriteFloat(0.0f);
            a.WriteLong(4);
            a.WriteLong(0);
        }
        WriteBox(a, slot.subtree);
        WriteBox(a, slot.items);
        // Stands where the container wrote SlotCount: these slots have no children.
        a.WriteLong(0);
    }
}

void ReadMatrix(Archive& a, Matrix4& m)
{
    for (auto& row : m.m)
        for (float& f : row)
            f = a.ReadFloat();
}

void ReadBox(Archive& a, OrientedBox& box)
{
    ReadMatrix(a, box.transform);
    box.halfSize.x = a.ReadFloat();
    box.halfSize.y = a.ReadFloat();
    box.halfSize.z = a.ReadFloat();
    box.valid = a.ReadLong() == 1;
}

// Skips a colour material's full record (no images).
void ReadMaterialRecord(Archive& a)
{
    std::string text;
    a.ReadLong();
    // The floats and the long after them are there only when this flag is 1. The record carries no
    // length to skip by, so one value too many or too few would shift everything read after it.
    if (a.ReadLong() == 1) {
        for (int f = 0; f < 17; ++f)
            a.ReadFloat();
        a.ReadLong();
    }
    a.ReadLong();
    a.ReadStringObject(text);
    a.ReadStringObject(text);
    a.ReadFloat();
    a.ReadFloat();
    for (int v = 0; v < 3; ++v)
        a.ReadLong();
    for (int c = 0; c < 3; ++c)
        a.ReadChar();
    a.ReadLong();
    a.ReadLong();
}

// Reads what WriteFlat wrote (and what the scene saves) into flat arrays.
std::vector<FlatItem> ReadFlat(Archive& a)
{
    std::vector<FlatItem> items;
    OrientedBox box;
    std::string text;
    for (int i = 0; i < 6; ++i)
        a.ReadLong();
    a.ReadStringObject(text);
    ReadBox(a, box);
    a.ReadLong();
    a.ReadLong();
    for (int i = 0; i < 2; ++i)
        ReadBox(a, box);
    a.ReadLong();
    for (int i = 0; i < 2; ++i)
        ReadBox(a, box);
    const int32_t slots = a.ReadLong();
    // Good() is tested in both loops so that a failed archive ends the reading instead of adding
    // items up to a garbage count. The short list is then caught by the size check in
    // BM_LoadBound.
    for (int32_t s = 0; s < slots && a.Good(); ++s) {
        const int32_t count = a.ReadLong();
        for (int32_t i = 0; i < count && a.Good(); ++i) {
            // The reference holds until the next emplace_back, which may move the items; it is
            // used within this pass only.
            FlatItem& item = items.emplace_back();
            for (int v = 0; v < 5; ++v)
                a.ReadLong();
            a.ReadStringObject(item.name);
            ReadBox(a, item.box);
            a.ReadLong();
            a.ReadLong();
            ReadBox(a, box);
            ReadBox(a, box);
            a.ReadLong();
            ReadMatrix(a, item.matrix);
            for (int v = 0; v < 10; ++v)
                a.ReadLong();
            // A missing binary string becomes an empty one, and the loop conditions decide whether
            // to go on.
            item.vertices = a.ReadLongBinaryString().value_or(std::string());
            a.ReadLong();
            item.groupCount = a.ReadLong();
            a.ReadLong();
            a.ReadLong();
            a.ReadLong();
            a.ReadLong();
            // With 1 the full record follows the id, as for the first item; otherwise the next
            // item value comes straight after the id.
            const int32_t code = a.ReadLong();
            item.materialId = a.ReadLong();
            if (code == 1)
                ReadMaterialRecord(a);
            for (int v = 0; v < 5; ++v)
                a.ReadLong();
            a.ReadFloat();
            for (int v = 0; v < 4; ++v)
                a.ReadFloat();
            for (int v = 0; v < 4; ++v)
                a.ReadLong();
            a.ReadFloat();
            a.ReadLong();
            a.ReadLong();
            a.ReadFloat();
            a.ReadLong();
            a.ReadLong();
        }
        ReadBox(a, box);
        ReadBox(a, box);
        a.ReadLong();
    }
    return items;
}

void BM_SaveScene(benchmark::State& state)
{
    EngineSlot* slot = TheFixture().container->GetSlot();
    for (auto _ : state) {
        // Inside the loop, since each pass must write the full material record again to save the
        // same bytes.
        TheMaterialContainer.BeginWrite();
        MemoryStream stream;
        Archive archive(&stream, true);
        SaveSlot(slot, archive);
        benchmark::DoNotOptimize(stream.Size());
    }
}
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);

// Needs no BeginWrite: WriteFlat decides by its own counter where the record goes.
void BM_SaveBound(benchmark::State& state)
{
    const Fixture& fixture = TheFixture();
    for (auto _ : state) {
        MemoryStream stream;
        Archive archive(&stream, true);
        WriteFlat(archive, fixture);
        benchmark::DoNotOptimize(stream.Size());
    }
}
BENCHMARK(BM_SaveBound)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state)
{
    const std::string bytes = SavedScene();
    EngineSlot* root = TheSceneEngine.GetGeometryRoot();
    for (auto _ : state) {
        TheMaterialContainer.BeginRead(false);
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        EngineSlot* read = LoadSlot(root, archive, nullptr, CurrentFileVersion);
        benchmark::DoNotOptimize(read);
        state.PauseTiming();
        // The 1,000 slots plus the container's own make 1,001.
        if (!read || read->CountSlots() != SlotCount + 1)
            state.SkipWithError("the scene did not read back");
        // Deleted while the clock is paused, so that the copies neither pile up in the graph nor
        // count as loading time.
        delete read;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_LoadBound(benchmark::State& state)
{
    // The bytes come from the scene and not from WriteFlat, so both loads read the same input.
    const std::string bytes = SavedScene();
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        std::vector<FlatItem> items = ReadFlat(archive);
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        if (items.size() != static_cast<std::size_t>(SlotCount * ItemsPerSlot) || !archive.Good())
            state.SkipWithError("the bound did not read the scene");
        // Destroys the 10,000 items with their strings outside the measured time, as BM_LoadScene
        // does with its slots.
        items = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadBound)->Unit(benchmark::kMillisecond);

// The bound writes exactly the bytes the scene saves.
void BM_CheckSameBytes(benchmark::State& state)
{
    const Fixture& fixture = TheFixture();
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        WriteFlat(archive, fixture);
    }
    if (std::string(stream.View()) != SavedScene())
        state.SkipWithError("the bound writes other bytes than the scene");
    // The comparison is already done; the loop is there because a benchmark has to run one. After
    // SkipWithError it runs no pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(stream.Size());
}
BENCHMARK(BM_CheckSameBytes)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
