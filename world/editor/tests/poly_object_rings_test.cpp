// The poly object editor's ring edits on each primitive: refining, deleting
// and adding segments keep every ring at one vertex count, the wall records
// beside the walls they texture and the smooth flags in step; the mesh still
// builds and a save and a read give the same rings back. Sharpening and
// softening, the segment height and the picking of parts under the pointer.
#include "core/archive/archive.h"
#include "world/editor/controllers_poly_object.h"
#include "world/editor/editor_host.h"
#include "world/editor/primitives.h"
#include "world/model/poly_object_rings.h"
#include "world/model/portal_poly_object.h"
#include "engine/scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// Builds primitives as stacks of rings, runs ring edits on them and checks the shape that comes
// out. Make numbers the wall records before an edit, and RecordNumbers reads the numbers back
// after it, so a lost, doubled or misplaced record shows up. The large test crosses a table of
// primitives with a table of edits; the others follow single edits through exact coordinates,
// flags and handles. The engine is started before a test body and stopped after it, so the objects
// are locals of the body and are gone before the engine stops.
class PolyObjectRings : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    void SetUp() override { ASSERT_TRUE(TheEditorHost.StartEngine(2)); }
    void TearDown() override { TheEditorHost.StopEngine(); }

    // A primitive whose wall records carry their wall's number (100 + i).
    static std::unique_ptr<PortalPolyObject> Make(const PrimitiveRings& primitive)
    {
        auto object = std::make_unique<PortalPolyObject>(ShapeContext{});
        ApplyPrimitive(*object, primitive);
        // The offset of 100 keeps wall numbers apart from small stray values: a record holding 0
        // would read back as -100 and could not pass for wall 0.
        for (size_t i = 0; i < object->wallTextures.size(); ++i)
            object->wallTextures[i].value = static_cast<int32_t>(100 + i);
        return object;
    }
};

struct Primitive {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. The rings are made
    // afresh for each edit because the edit changes the object.
    PrimitiveRings (*make)();
};

// Each with three rings or more and four vertices or more a ring.
const Primitive kPrimitives[] = {
    {"box", [] { return MakeBoxRings(3, 100.0f, 300.0f); }},
    {"pyramid", [] { return MakePyramidRings(3, 100.0f, 300.0f); }},
    {"cylinder", [] { return MakeCylinderRings(6, 3, 100.0f, 300.0f); }},
    {"cone", [] { return MakeConeRings(6, 3, 100.0f, 300.0f); }},
    {"rounded cylinder", [] { return MakeRoundedCylinderRings(6, 2, 1, 100.0f, 60.0f, 200.0f, 50.0f); }},
};

enum class Op { Refine, Delete, AddTop, AddBottom };

// One edit and what it should do to a primitive of n columns and m rings. The expectations are
// relative, so the same row serves a box of four columns and a cylinder of six.
struct Case {
    const char* name;
    Op op;
    // Kind, ring and vertex, with -1 for an index the kind does not use. A vertex of -2 is a mark
    // of this table alone, replaced by the last column before the edit because n differs between
    // primitives.
    RingPart part;
    // Change in the vertex count of a ring. The "refine ring" row leaves it 0, as its doubling
    // depends on n and is worked out in the test.
    int columnsAdded;
    // Change in the number of rings. On a Refine row, -1 means instead that each gap between rings
    // gains one, which gives 2m - 1 rings.
    int ringsAdded;
    // The wall records afterwards by their old wall numbers; empty: unchanged.
    std::vector<int> (*records)(int n);
};

// The records expected from edits that change the number of rings but not of columns: a wall runs
// through the whole height, so its record stays as it was.
std::vector<int> Same(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

const Case kCases[] = {
    {"refine ring", Op::Refine, {RingPartRing, 1, -1}, 0, 0,
     [](int n) { std::vector<int> o; for (int i = 0; i < n; ++i) { o.push_back(i); o.push_back(i); } return o; }},
    {"refine ring segment", Op::Refine, {RingPartRingSegment, 0, -1}, 0, 1, Same},
    {"refine vertex", Op::Refine, {RingPartVertex, 1, 1}, 2, 0,
     [](int n) { std::vector<int> o{0, 0, 1, 1}; for (int i = 2; i < n; ++i) o.push_back(i); return o; }},
    {"refine column", Op::Refine, {RingPartColumn, -1, 2}, 0, -1, Same},
    {"refine column segment", Op::Refine, {RingPartColumnSegment, -1, 1}, 1, 0,
     [](int n) { std::vector<int> o{0, 1, 1}; for (int i = 2; i < n; ++i) o.push_back(i); return o; }},
    {"delete ring", Op::Delete, {RingPartRing, 1, -1}, 0, -1, Same},
    {"delete ring segment", Op::Delete, {RingPartRingSegment, 0, -1}, 0, -1, Same},
    {"delete vertex", Op::Delete, {RingPartVertex, 0, 1}, -1, 0,
     [](int n) { std::vector<int> o{0}; for (int i = 2; i < n; ++i) o.push_back(i); return o; }},
    {"delete first column", Op::Delete, {RingPartColumn, -1, 0}, -1, 0,
     [](int n) { std::vector<int> o; for (int i = 1; i < n; ++i) o.push_back(i); return o; }},
    {"delete column segment", Op::Delete, {RingPartColumnSegment, -1, 1}, -1, 0,
     [](int n) { std::vector<int> o{0}; for (int i = 2; i < n; ++i) o.push_back(i); return o; }},
    {"delete the closing column segment", Op::Delete, {RingPartColumnSegment, -1, -2}, -1, 0,
     [](int n) { std::vector<int> o; for (int i = 0; i + 1 < n; ++i) o.push_back(i); return o; }},
    {"add top segment", Op::AddTop, {}, 0, 1, Same},
    {"add bottom segment", Op::AddBottom, {}, 0, 1, Same},
};

// Keeps the order of the walls, so comparing the result checks count, order and origin at once.
// Refining a ring of a box should give 0, 0, 1, 1, 2, 2, 3, 3.
std::vector<int> RecordNumbers(const PortalPolyObject& object)
{
    std::vector<int> out;
    for (const FACE_TEX_INFO& record : object.wallTextures)
        out.push_back(record.value - 100);
    return out;
}

TEST_F(PolyObjectRings, EditsKeepTheRingsInStepOnEveryPrimitive)
{
    for (const Primitive& primitive : kPrimitives) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(primitive.name) + ": " + c.name);
            auto object = Make(primitive.make());
            // Both counts are taken before the edit, since the expectations are measured from
            // them. A box here has n = 4 and m = 3.
            const int n = object->polygons.front().Count();
            const int m = static_cast<int>(object->polygons.size());
            // A closed ring has as many walls as vertices, so there is one record for each column.
            // The expected record lists rest on this.
            ASSERT_EQ(static_cast<int>(object->wallTextures.size()), n);
            bool smoothBefore = object->polygons.front().vertices[0].smooth != 0;
            // A copy, because the table is constant and its rows are used again for the next
            // primitive. The mark -2 becomes 3 on a box and 5 on a six-sided cylinder, naming the
            // wall from the last column back to the first.
            RingPart part = c.part;
            if (part.vertex == -2)
                part.vertex = n - 1;

            // Starts false so that an Op added without a case in the switch fails the assertion
            // below.
            bool done = false;
            switch (c.op) {
            case Op::Refine: done = RefineRingPart(*object, part); break;
            case Op::Delete: done = DeleteRingPart(*object, part); break;
            case Op::AddTop: done = AddRingSegment(*object, true); break;
            case Op::AddBottom: done = AddRingSegment(*object, false); break;
            }
            // A fatal assertion leaves the whole test, so the combinations after a failing one do
            // not run.
            ASSERT_TRUE(done);
            // With m = 3, refining a column gives 5 rings, deleting a ring 2 and adding a segment
            // 4. The test of c.op tells the two meanings of -1 apart.
            const int expectedRings = c.ringsAdded == -1 && c.op == Op::Refine ? 2 * m - 1 : m + c.ringsAdded;
            ASSERT_EQ(static_cast<int>(object->polygons.size()), expectedRings);
            // The row is recognised by its name, so renaming "refine ring" in the table must be
            // matched here. The std::string makes the comparison one of text; two char pointers
            // would compare addresses. With n = 4 that row expects 8 columns, "refine vertex" 6.
            const int expectedColumns =
                std::string(c.name) == "refine ring" ? 2 * n : n + c.columnsAdded;
            for (const OnePolygon& ring : object->polygons) {
                EXPECT_EQ(ring.Count(), expectedColumns);
                EXPECT_TRUE(ring.closed);
                // Rings that an edit inserts or copies must point at this object as their owner
                // too.
                EXPECT_EQ(ring.owner, object.get());
                for (const PolygonVertex& v : ring.vertices) {
                    // Primitives are smooth all over or sharp all over, and stay so.
                    EXPECT_EQ(v.smooth != 0, smoothBefore);
                    // Sharp vertices are left out, as the unit length is asked only of handles
                    // that shape a curve.
                    if (v.smooth) {
                        EXPECT_NEAR(v.ringTangent.Length(), 1.0f, 1e-4f);
                    }
                }
            }
            // The list is built from the old n. Deleting vertex 1 of a box drops record 1 and
            // leaves 0, 2, 3; deleting its closing segment leaves 0, 1, 2.
            EXPECT_EQ(RecordNumbers(*object), c.records(n));
            // Ring indices shift with an edit, so a selection kept by index could name another
            // ring afterwards.
            EXPECT_TRUE(object->selectedPolygons.empty());
            EXPECT_EQ(object->currentPolygon, -1);

            // The mesh builds with a face group for every wall.
            object->SyncFaceTextures();
            object->Refresh();
            // Fatal, because the next line dereferences the mesh.
            ASSERT_NE(object->ExteriorMesh(), nullptr);
            EXPECT_GT(object->ExteriorMesh()->GetVertexCount(), 0u);
            // Counted again after the sync, which must neither add nor drop records when the edit
            // has already kept them in step.
            EXPECT_EQ(static_cast<int>(object->wallTextures.size()), expectedColumns);
            for (const FACE_TEX_INFO& record : object->wallTextures)
                EXPECT_NE(record.exterior.faceGroup, nullptr);

            // A save and a read give the same rings back.
            MemoryStream stream;
            {
                // The block ends the writing archive before the stream's bytes are viewed, so
                // whatever its destructor might still write is included.
                Archive archive(&stream, true);
                ASSERT_TRUE(TheEditorHost.WriteShapeToArchive(archive, *object));
            }
            MemoryStream input{stream.View()};
            Archive archive(&input, false);
            std::unique_ptr<PortalShape> read;
            ASSERT_TRUE(
                TheEditorHost.ReadShapeFromArchive(archive, CurrentFileVersion, read, ShapeContext{}, false));
            // The cast also checks that the reader made the right kind of shape. The pointer is
            // borrowed; `read` keeps the ownership.
            auto* copy = dynamic_cast<PortalPolyObject*>(read.get());
            ASSERT_NE(copy, nullptr);
            // Fatal, as the loops below index both objects with the same ring and vertex numbers.
            ASSERT_EQ(copy->polygons.size(), object->polygons.size());
            EXPECT_EQ(copy->wallTextures.size(), object->wallTextures.size());
            for (size_t r = 0; r < copy->polygons.size(); ++r) {
                ASSERT_EQ(copy->polygons[r].Count(), expectedColumns);
                for (size_t k = 0; k < copy->polygons[r].vertices.size(); ++k) {
                    const PolygonVertex& a = copy->polygons[r].vertices[k];
                    const PolygonVertex& b = object->polygons[r].vertices[k];
                    // Against zero, EXPECT_FLOAT_EQ tolerates only a few of the tiniest float
                    // steps, so the position must come back practically bit for bit.
                    EXPECT_FLOAT_EQ(a.position.Distance(b.position), 0.0f);
                    EXPECT_EQ(a.smooth, b.smooth);
                    EXPECT_FLOAT_EQ(a.ringTangent.Distance(b.ringTangent), 0.0f);
                }
            }
        }
    }
}

TEST_F(PolyObjectRings, NewVerticesLieOnTheSurfaceAndSegmentsMoveTheRingsAbove)
{
    // A straight wall splits at its middle.
    auto box = Make(MakeBoxRings(3, 100.0f, 300.0f));
    // Column 0 stands at (-50, -50) in x and z and column 1 at (50, -50), so the middle of their
    // wall is (0, -50). The new vertex takes index 1 and the old column 1 moves to 2.
    ASSERT_TRUE(RefineRingPart(*box, {RingPartColumnSegment, -1, 0}));
    const Vec3 middle = box->polygons[2].vertices[1].position;
    EXPECT_NEAR(middle.x, 0.0f, 1e-4f);
    EXPECT_NEAR(middle.y, 300.0f, 1e-4f);
    EXPECT_NEAR(middle.z, -50.0f, 1e-4f);
    EXPECT_EQ(box->polygons[2].vertices[1].smooth, 0);

    // On a curved one the new vertex stays near the circle, where the
    // chord's middle would be at r cos 30 degrees.
    auto cylinder = Make(MakeCylinderRings(6, 2, 100.0f, 300.0f));
    ASSERT_TRUE(RefineRingPart(*cylinder, {RingPartColumnSegment, -1, 0}));
    const Vec3 p = cylinder->polygons[0].vertices[1].position;
    // With six sides the chord's middle is at 100 * cos 30 = 86.6, well outside the tolerance of
    // 3, so plain halving of the edge would fail here.
    EXPECT_NEAR(std::hypot(p.x, p.z), 100.0f, 3.0f);
    EXPECT_EQ(cylinder->polygons[0].vertices[1].smooth, 1);

    // A new ring in a segment stands half-way; the total height stays.
    auto tall = Make(MakeBoxRings(3, 100.0f, 300.0f));
    // The rings stand at 0, 150 and 300. Segment 1 runs from 150 to 300, so the new ring comes in
    // at index 2 with height 225 and the top moves to index 3.
    ASSERT_TRUE(RefineRingPart(*tall, {RingPartRingSegment, 1, -1}));
    EXPECT_FLOAT_EQ(tall->polygons[2].vertices[0].position.y, 225.0f);
    EXPECT_FLOAT_EQ(tall->polygons[3].vertices[0].position.y, 300.0f);

    // A collapsed segment takes its height with it.
    ASSERT_TRUE(DeleteRingPart(*tall, {RingPartRingSegment, 0, -1}));
    ASSERT_EQ(tall->polygons.size(), 3u);
    EXPECT_FLOAT_EQ(tall->polygons[0].vertices[0].position.y, 0.0f);
    EXPECT_FLOAT_EQ(tall->polygons[1].vertices[0].position.y, 75.0f);
    EXPECT_FLOAT_EQ(tall->polygons[2].vertices[0].position.y, 150.0f);

    // A merged wall's two columns meet at their middle, in the first's place.
    auto merged = Make(MakeBoxRings(2, 100.0f, 100.0f));
    // Wall 3 closes the ring from column 3 at (-50, 50) to column 0 at (-50, -50), so they meet at
    // (-50, 0). The merged column is looked for at index 0, not 3, so the wrap does not renumber
    // the columns that stay.
    ASSERT_TRUE(DeleteRingPart(*merged, {RingPartColumnSegment, -1, 3}));
    EXPECT_NEAR(merged->polygons[0].vertices[0].position.x, -50.0f, 1e-4f);
    EXPECT_NEAR(merged->polygons[0].vertices[0].position.z, 0.0f, 1e-4f);

    // Added segments: the top or bottom ring's copy, the rings spread over
    // the height the object had.
    auto cone = Make(MakeConeRings(6, 2, 100.0f, 300.0f));
    // The widths are read before the edit, because afterwards index 1 holds the copy of the bottom
    // ring and the top is at index 2.
    const float bottomWidth = cone->polygons[0].GetWidth();
    const float topWidth = cone->polygons[1].GetWidth();
    ASSERT_TRUE(AddRingSegment(*cone, false));
    ASSERT_EQ(cone->polygons.size(), 3u);
    // Three rings share the old height of 300 evenly. The bottom width appears twice, since the
    // copy keeps its outline while its height changes.
    const float heights[] = {0.0f, 150.0f, 300.0f};
    const float widths[] = {bottomWidth, bottomWidth, topWidth};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_FLOAT_EQ(cone->polygons[r].vertices[3].position.y, heights[r]);
        EXPECT_FLOAT_EQ(cone->polygons[r].GetWidth(), widths[r]);
    }
}

TEST_F(PolyObjectRings, EditsThatWouldLeaveTooLittleOrNameNothingAreRefused)
{
    auto box = Make(MakeBoxRings(2, 100.0f, 100.0f));
    // Three columns and three rings: refusals to delete a column here come from the column
    // minimum, not from the ring minimum.
    auto triangle = Make(MakeCylinderRings(3, 3, 100.0f, 100.0f));
    // The rows borrow the two objects and share them, so a refused edit that still changed
    // something would also upset the rows after it.
    const struct {
        PortalPolyObject* object;
        RingPart part;
        // Set where the part does not exist, so that refining must be refused as well. The other
        // rows name real parts that are merely too few to delete.
        bool refine;
    } rows[] = {
        {box.get(), {RingPartRing, 0, -1}, false},          // two rings are the least
        {box.get(), {RingPartRingSegment, 0, -1}, false},
        {triangle.get(), {RingPartColumn, -1, 0}, false},    // three vertices are the least
        {triangle.get(), {RingPartVertex, 1, 2}, false},
        {triangle.get(), {RingPartColumnSegment, -1, 0}, false},
        {box.get(), {RingPartRingSegment, 1, -1}, true},     // no ring above the top
        {box.get(), {RingPartRing, 2, -1}, true},
        {box.get(), {RingPartVertex, 0, 4}, true},
        {box.get(), {RingPartColumn, -1, -1}, true},
        {box.get(), {RingPartNone, 0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.part.kind << " ring " << row.part.ring << " vertex "
                                        << row.part.vertex);
        // Read anew for each row, just before the attempts, so the checks below show what these
        // attempts did.
        const size_t rings = row.object->polygons.size();
        const int columns = row.object->polygons.front().Count();
        EXPECT_FALSE(DeleteRingPart(*row.object, row.part));
        if (row.refine) {
            EXPECT_FALSE(RefineRingPart(*row.object, row.part));
        }
        EXPECT_EQ(row.object->polygons.size(), rings);
        EXPECT_EQ(row.object->polygons.front().Count(), columns);
    }
    // Rings of different counts are not edited at all.
    box->polygons[1].vertices.pop_back();
    EXPECT_FALSE(RefineRingPart(*box, {RingPartRing, 0, -1}));
    EXPECT_FALSE(SetRingPartSmooth(*box, {RingPartRing, 0, -1}, true));
}

TEST_F(PolyObjectRings, SharpenSoftenAndCustomHandles)
{
    auto cylinder = Make(MakeCylinderRings(6, 3, 100.0f, 300.0f));
    // Cylinder vertices start smooth, so only ring 1 should read 0 afterwards.
    ASSERT_TRUE(SetRingPartSmooth(*cylinder, {RingPartRing, 1, -1}, false));
    for (size_t r = 0; r < 3; ++r)
        for (const PolygonVertex& v : cylinder->polygons[r].vertices)
            EXPECT_EQ(v.smooth, r == 1 ? 0 : 1);
    // A segment of columns takes both its columns, the closing one wrapping.
    ASSERT_TRUE(SetRingPartSmooth(*cylinder, {RingPartColumnSegment, -1, 5}, false));
    for (size_t r = 0; r < 3; ++r) {
        const OnePolygon& ring = cylinder->polygons[r];
        EXPECT_EQ(ring.vertices[5].smooth, 0);
        EXPECT_EQ(ring.vertices[0].smooth, 0);
        EXPECT_EQ(ring.vertices[1].smooth, r == 1 ? 0 : 1);
    }

    // Softening a box column gives its vertices the averaged handles.
    auto box = Make(MakeBoxRings(3, 100.0f, 300.0f));
    // Box vertices start sharp. A column names no ring, so vertex 2 changes in all three rings
    // while its neighbour, vertex 1, stays sharp.
    ASSERT_TRUE(SetRingPartSmooth(*box, {RingPartColumn, -1, 2}, true));
    for (int32_t r = 0; r < 3; ++r) {
        const PolygonVertex& v = box->polygons[static_cast<size_t>(r)].vertices[2];
        EXPECT_EQ(v.smooth, 1);
        Vec3 along, across;
        // Computing the handles again after the edit must give what was stored: the first result
        // runs along the ring, the second across the rings.
        box->ComputeVertexHandles(r, 2, along, across);
        EXPECT_FLOAT_EQ(v.ringTangent.Distance(along), 0.0f);
        EXPECT_FLOAT_EQ(v.crossTangent.Distance(across), 0.0f);
        EXPECT_EQ(box->polygons[static_cast<size_t>(r)].vertices[1].smooth, 0);
    }

    // A custom vertex keeps its handles through softening and refining;
    // sharpening still clears it, and giving up custom averages again.
    SetVertexCustom(*box, 1, 2, true);
    // Used only until the next edits; later checks index the vertex again, since an edit may move
    // the rings in memory.
    PolygonVertex& custom = box->polygons[1].vertices[2];
    EXPECT_EQ(custom.smooth, SmoothCustom);
    // Straight up is a direction that averaging along a level ring would not give, so a y of 1
    // later on proves the handle was kept and a small y proves it was averaged anew.
    custom.ringTangent = Vec3(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(SetRingPartSmooth(*box, {RingPartRing, 1, -1}, true));
    EXPECT_EQ(box->polygons[1].vertices[2].smooth, SmoothCustom);
    EXPECT_FLOAT_EQ(box->polygons[1].vertices[2].ringTangent.y, 1.0f);
    // The segment goes on at the top, so ring 1 keeps its index and the same vertex can be
    // checked.
    ASSERT_TRUE(AddRingSegment(*box, true));
    EXPECT_FLOAT_EQ(box->polygons[1].vertices[2].ringTangent.y, 1.0f);
    SetVertexCustom(*box, 1, 2, false);
    EXPECT_EQ(box->polygons[1].vertices[2].smooth, 1);
    EXPECT_LT(std::fabs(box->polygons[1].vertices[2].ringTangent.y), 0.5f);
    // Made custom once more, so that the sharpening below meets a custom vertex and not a plainly
    // smooth one.
    SetVertexCustom(*box, 1, 2, true);
    ASSERT_TRUE(SetRingPartSmooth(*box, {RingPartVertex, 1, 2}, false));
    EXPECT_EQ(box->polygons[1].vertices[2].smooth, 0);
}

TEST_F(PolyObjectRings, TheSegmentHeightMovesTheRingsAboveIt)
{
    auto box = Make(MakeBoxRings(3, 100.0f, 300.0f));
    EXPECT_FLOAT_EQ(RingSpacing(*box, 1), 150.0f);
    EXPECT_FLOAT_EQ(RingSpacing(*box, 2), 0.0f); // no ring above the top
    // Ring 2 moves from 300 to 150 + 40 = 190, while ring 1 and the segment under it stay.
    box->SetLayerSpacing(1, 40.0f);
    EXPECT_FLOAT_EQ(RingSpacing(*box, 1), 40.0f);
    EXPECT_FLOAT_EQ(RingSpacing(*box, 0), 150.0f);
    for (const PolygonVertex& v : box->polygons[2].vertices)
        EXPECT_FLOAT_EQ(v.position.y, 190.0f);
    box->SetLayerSpacing(0, -5.0f); // refused
    EXPECT_FLOAT_EQ(RingSpacing(*box, 0), 150.0f);
}

TEST_F(PolyObjectRings, APointPicksTheNearestPartOfEachKind)
{
    // Rings at 0, 150 and 300 of a 100-wide square.
    auto box = Make(MakeBoxRings(3, 100.0f, 300.0f));
    // Corners run from column 0 at (-50, -50) in x and z through (50, -50) and (50, 50) to (-50,
    // 50). So (45, 160, 48) is nearest to column 2 on the ring at 150, and a point on the side x =
    // -50 lies on segment 3, which closes the ring.
    const struct {
        Vec3 point;
        int kind;
        int32_t ring;
        int32_t vertex;
    } rows[] = {
        {Vec3(0.0f, 140.0f, -50.0f), RingPartRing, 1, -1},
        {Vec3(0.0f, 290.0f, -50.0f), RingPartRing, 2, -1},
        {Vec3(0.0f, 100.0f, -50.0f), RingPartRingSegment, 0, -1},
        {Vec3(0.0f, 200.0f, -50.0f), RingPartRingSegment, 1, -1},
        {Vec3(45.0f, 160.0f, 48.0f), RingPartVertex, 1, 2},
        {Vec3(-48.0f, 10.0f, -40.0f), RingPartVertex, 0, 0},
        {Vec3(50.0f, 80.0f, 45.0f), RingPartColumn, -1, 2},
        {Vec3(0.0f, 80.0f, 50.0f), RingPartColumnSegment, -1, 2},
        {Vec3(-50.0f, 80.0f, 10.0f), RingPartColumnSegment, -1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        // The kind is given and the point decides just which part of that kind is meant. Indices
        // the kind does not use come back as -1.
        const RingPart part = PickRingPart(*box, row.point, row.kind);
        EXPECT_EQ(part.kind, row.kind);
        EXPECT_EQ(part.ring, row.ring);
        EXPECT_EQ(part.vertex, row.vertex);
    }
}

} // namespace
} // namespace tarvik
