// Polygons and the polygonal shape: drawing, orientation, cyclic access, the
// version fix-ups of the ring body, the shape's measures and face stepping.
#include "engine/scene/scene_nodes.h"
#include "world/model/editor_markers.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

// CreateRectangle is shared state outside the fixture, and some tests switch it on. GoogleTest
// builds a new fixture object for each test, so clearing the flag in the destructor keeps
// rectangle mode from leaking into the next test, even when a failed ASSERT ends a body early.
class PolygonTest : public WorldTest {
protected:
    ~PolygonTest() override { CreateRectangle = false; }
};

// Builds a ring directly from points and sets closed by hand, so none of the drawing checks in
// CommitLastVertex or TryClose run. Vertex fields other than the position keep their defaults, and
// the order of the points decides the orientation.
OnePolygon Ring(std::initializer_list<Vec3> points, bool closed)
{
    OnePolygon ring;
    for (const Vec3& p : points) {
        PolygonVertex v;
        v.position = p;
        ring.vertices.push_back(v);
    }
    ring.closed = closed;
    return ring;
}

// One drawing step and what it must answer.
struct Step {
    enum Kind { Commit, Move, Close } kind;
    Vec3 point;
    // A Move returns nothing, so its steps list true to match the value the loop starts with.
    bool result;
    // Counts the rubber-band vertex too: after the first commit the ring holds 2 vertices, the
    // fixed one and the one that follows the mouse.
    size_t countAfter;
};

struct DrawingCase {
    const char* what;
    bool rectangle;
    std::vector<Step> steps;
    Vec3 lastPosition; // of the rubber-band vertex after the steps (or the last one when closed)
};

// Replays each table row on a fresh ring, checking the answer and the vertex count after every
// step and the position once at the end. A refused commit leaves the count alone, yet the last
// vertex stays at the refused point, which is why those rows expect that point as lastPosition.
TEST_F(PolygonTest, DrawingRules)
{
    // Length of the edge from (100, 0, 0) to the mouse at (150, 0, 40), about 64.03. Snapping
    // turns the edge to a right angle but keeps this length, so the corner lands at (100, 0, r),
    // or at (100, 0, -r) for the mirrored mouse position.
    const float r = std::sqrt(50.0f * 50.0f + 40.0f * 40.0f);
    // The refused points are picked to break one rule each. Going from (100, 0, 0) back to (50, 0,
    // 1) leaves an angle of about 1.15 degrees to the first edge. The edge from (100, 0, 100) to
    // (50, 0, -50) passes z = 0 at x = 66.7, inside the first edge from 0 to 100.
    const std::vector<DrawingCase> cases = {
        {"rubber band follows the mouse", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Move, {100, 0, 0}, true, 2}},
         {100, 0, 0}},
        {"a fold back below two degrees is refused", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Commit, {50, 0, 1}, false, 3}},
         {50, 0, 1}},
        {"the mirror-image fold, near 358 degrees, is taken", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Commit, {50, 0, -1}, true, 4}},
         {50, 0, -1}},
        {"an edge across an earlier one is refused", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Commit, {100, 0, 100}, true, 4}, {Step::Commit, {50, 0, -50}, false, 4}},
         {50, 0, -50}},
        {"three vertices do not close", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3}, {Step::Close, {}, false, 3}},
         {100, 0, 0}},
        {"a triangle closes once its rubber band goes", false,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Commit, {100, 0, 100}, true, 4}, {Step::Close, {}, true, 3}},
         {100, 0, 100}},
        {"rectangle snaps to a right angle on the left", true,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Move, {150, 0, 40}, true, 3}},
         {100, 0, r}},
        {"rectangle snaps to a right angle on the right", true,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Move, {150, 0, -40}, true, 3}},
         {100, 0, -r}},
        {"a rectangle closes at four vertices", true,
         {{Step::Commit, {0, 0, 0}, true, 2}, {Step::Commit, {100, 0, 0}, true, 3},
          {Step::Commit, {150, 0, 40}, true, 4}, {Step::Close, {}, true, 4}},
         {100, 0, r}},
    };
    for (const DrawingCase& c : cases) {
        // Set before the ring is drawn on, for false as well as true, so a row doesn't inherit the
        // mode of the row before it.
        CreateRectangle = c.rectangle;
        OnePolygon ring;
        ring.ResetToOneVertex();
        for (const Step& s : c.steps) {
            bool result = true;
            switch (s.kind) {
            case Step::Commit: result = ring.CommitLastVertex(s.point); break;
            case Step::Move: ring.MoveLastVertex(s.point); break;
            // Closing a freehand ring drops the rubber band, taking the triangle from 4 vertices
            // to 3. The rectangle keeps all 4, because its last vertex is a real corner.
            case Step::Close: result = ring.TryClose(); break;
            }
            EXPECT_EQ(result, s.result) << c.what;
            EXPECT_EQ(ring.vertices.size(), s.countAfter) << c.what;
        }
        // In a closed rectangle the snapped corner is vertex 2, as vertex 3 is the corner that
        // completes the shape. In the other rows the vertex of interest is the last one.
        const Vec3 last = c.rectangle && ring.vertices.size() == 4 && ring.closed ? ring.vertices[2].position
                                                                                   : ring.vertices.back().position;
        // The engine's pi of 3.1415 leaves the right angle a little off.
        EXPECT_NEAR(last.x, c.lastPosition.x, 0.02f) << c.what;
        // A quarter turn computed with 3.1415 is off by about 0.00005 radians, which shifts a
        // point 64 units away by about 0.003, well inside this tolerance.
        EXPECT_NEAR(last.z, c.lastPosition.z, 0.02f) << c.what;
    }
}

TEST_F(PolygonTest, LimitToParentRefusesWhatLeavesTheParent)
{
    // Parent floor: the square 0..50 as two triangles; parent outline the same square.
    OnePolygon parent = Ring({{0, 0, 0}, {50, 0, 0}, {50, 0, 50}, {0, 0, 50}}, true);
    OnePolygon ring;
    ring.limitToParent = true;
    // The ring is handed the address of a local, so parent is declared first and outlives it.
    ring.parentOutline = &parent;
    // A flat list with three points per triangle: the two halves of the square on either side of
    // the diagonal from (0, 0, 0) to (50, 0, 50).
    ring.SetParentTriangles({{0, 0, 0}, {50, 0, 0}, {50, 0, 50}, {0, 0, 0}, {50, 0, 50}, {0, 0, 50}});
    ring.ResetToOneVertex();
    EXPECT_TRUE(ring.CommitLastVertex({10, 0, 10}));
    EXPECT_TRUE(ring.CommitLastVertex({40, 0, 10}));
    EXPECT_FALSE(ring.CommitLastVertex({80, 0, 10})) << "the edge crosses the parent outline";
    CreateRectangle = true;
    OnePolygon rectangle;
    rectangle.limitToParent = true;
    // This ring gets the floor triangles but no outline, so the refusal further down has to come
    // from the triangles.
    rectangle.SetParentTriangles({{0, 0, 0}, {50, 0, 0}, {50, 0, 50}, {0, 0, 0}, {50, 0, 50}, {0, 0, 50}});
    rectangle.ResetToOneVertex();
    EXPECT_TRUE(rectangle.CommitLastVertex({10, 0, 10}));
    EXPECT_TRUE(rectangle.CommitLastVertex({40, 0, 10}));
    // From (40, 0, 10) this edge is already at a right angle, so snapping leaves the corner at
    // about z = 90, beyond the parent's limit of 50.
    EXPECT_FALSE(rectangle.CommitLastVertex({40, 0, 90})) << "the snapped corner leaves the parent";
    // The same ring takes a valid point straight after a refusal, so a refused commit must not
    // spoil its state.
    EXPECT_TRUE(rectangle.CommitLastVertex({40, 0, 30}));
}

TEST_F(PolygonTest, OrientationAndReverse)
{
    // Walking +x and then +z counts as the normal direction. The ring below has the same corners
    // in the opposite order.
    OnePolygon left = Ring({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_FALSE(left.IsReversed());
    OnePolygon right = Ring({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true);
    EXPECT_TRUE(right.IsReversed());
    right.Reverse();
    EXPECT_FALSE(right.IsReversed());
    // New vertex i is old vertex n - 3 - i, wrapped.
    EXPECT_EQ(right.vertices[0].position, Vec3(0, 0, 10));
    EXPECT_EQ(right.vertices[1].position, Vec3(0, 0, 0));
    // For i = 2 and n = 4 the formula gives -1, which wraps to old vertex 3 at (10, 0, 0).
    EXPECT_EQ(right.vertices[2].position, Vec3(10, 0, 0));
    EXPECT_EQ(right.vertices[3].position, Vec3(10, 0, 10));
}

TEST_F(PolygonTest, CyclicAccessOffsetsAndBuilders)
{
    OnePolygon empty;
    // With no vertices there is no count to wrap by, so the answer must be a default vertex rather
    // than a modulo by zero.
    const PolygonVertex none = empty.GetVertex(3);
    EXPECT_EQ(none.colour, -1);
    EXPECT_EQ(none.ringWeight, 1.0f);
    OnePolygon five;
    five.MakeRegularPolygon(5, 10.0f, 0.0f);
    // C++ gives -1 % 5 as -1, so negative indices need an extra shift to land on 4. Index 7 wraps
    // to 2.
    EXPECT_EQ(five.GetVertex(-1).position, five.vertices[4].position);
    EXPECT_EQ(five.GetVertex(7).position, five.vertices[2].position);
    OnePolygon square = Ring({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    // A positive distance moves both edges at the corner towards the inside of this ring, so
    // corner (0, 0, 0) goes to (1, 0, 1). A negative one moves it outwards.
    const Vec3 in = square.GetOffsetCorner(0, 1.0f);
    EXPECT_NEAR(in.x, 1.0f, 1e-5f);
    EXPECT_NEAR(in.z, 1.0f, 1e-5f);
    const Vec3 out = square.GetOffsetCorner(0, -1.0f);
    EXPECT_NEAR(out.x, -1.0f, 1e-5f);
    EXPECT_NEAR(out.z, -1.0f, 1e-5f);
    OnePolygon line = Ring({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false);
    // The two edges at this vertex are collinear, so their offset lines coincide and have no
    // single crossing point. The expected result is a plain sideways shift by the distance.
    const Vec3 middle = line.GetOffsetCorner(1, 2.0f);
    EXPECT_NEAR(middle.x, 5.0f, 1e-5f);
    EXPECT_NEAR(middle.z, 2.0f, 1e-5f);
    OnePolygon two;
    // Two sides can't enclose an area, so the count is raised to 3.
    two.MakeRegularPolygon(2, 1.0f, 0.0f);
    EXPECT_EQ(two.Count(), 3);
    EXPECT_FLOAT_EQ(square.GetPerimeter(), 40.0f);
}

TEST_F(PolygonTest, RingBodyFixUpsByVersion)
{
    // Writes a ring body field by field in the order Read consumes it, so a change to the layout
    // must be made in both. The last vertex gets x = 0 again, repeating the first: for n = 5 the x
    // values are 0, 1, 2, 3, 0.
    auto body = [](bool closed, int n) {
        Bytes b;
        b.Long(closed ? 1 : 0).Floats({0, 0, 0, 1}).Long(0).Long(n);
        for (int i = 0; i < n; ++i) {
            const float x = i == n - 1 ? 0.0f : static_cast<float>(i);
            b.Floats({x, 0, 0, 0, 0, 0}).Long(-1).Floats({0, 0}).Long(0).Floats({0, 0, 0, 0, 0, 0, 1, 1});
        }
        b.Long(1);
        return b.s;
    };
    // The repeated end vertex is what the fix-ups act on. At 1.75 an open ring with matching ends
    // becomes closed and loses the duplicate, going from 5 to 4. At 2.018 a closed ring loses it
    // as well, while at 2.02 and 2.1 the ring is kept as stored.
    struct Case {
        float version;
        bool closed;
        bool closedAfter;
        int32_t count;
    } cases[] = {{1.75f, false, true, 4}, {2.02f, true, true, 5}, {2.018f, true, true, 4}, {2.1f, false, false, 5}};
    for (const Case& c : cases) {
        // The stream is given a pointer into this string, so it must stay alive until Read has
        // finished.
        const std::string bytes = body(c.closed, 5);
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        OnePolygon ring;
        ring.Read(archive, c.version);
        EXPECT_TRUE(archive.Good());
        EXPECT_EQ(ring.closed, c.closedAfter) << c.version;
        EXPECT_EQ(ring.Count(), c.count) << c.version;
    }
}

TEST_F(PolygonTest, OutlineLines)
{
    SceneNodePolygon node(nullptr, false);
    OnePolygon open = Ring({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, false);
    open.AppendOutline(node, Vec4(1, 1, 1, 1));
    // lines holds two end points per segment: an open ring of 3 vertices has 2 segments, and
    // closing it adds a third.
    EXPECT_EQ(node.lines.size(), 2u * 2);
    // AppendOutline adds to what is already there, so the counts below hold only after a clear.
    node.lines.clear();
    open.closed = true;
    open.AppendOutline(node, Vec4(1, 1, 1, 1));
    EXPECT_EQ(node.lines.size(), 3u * 2);
    node.lines.clear();
    open.closed = false;
    open.vertices[1].smooth = 1;
    open.vertices[1].ringTangent = Vec3(1, 0, 0);
    open.AppendOutline(node, Vec4(1, 1, 1, 1));
    // Both edges touch the smooth vertex 1, so each is drawn as a curve of 15 segments, giving 60
    // end points. The curve must still end exactly on the last vertex.
    EXPECT_EQ(node.lines.size(), 2u * 15 * 2);
    EXPECT_EQ(node.lines.back().position, Vec3(10, 0, 10));
}

TEST_F(PolygonTest, ShapeHeightsSpacingAndColumns)
{
    auto shape = MakePrism(10.0f, 1.0f);
    shape->polygons.push_back(Square(shape.get(), 10.0f, 3.0f));
    // Setting the gap above ring 0 also carries the rings higher up: ring 2 starts at 3 and ends
    // at 4.
    shape->SetLayerSpacing(0, 2.0f);
    EXPECT_EQ(shape->polygons[0].vertices[0].position.y, 0.0f);
    EXPECT_EQ(shape->polygons[1].vertices[0].position.y, 2.0f);
    EXPECT_EQ(shape->polygons[2].vertices[0].position.y, 4.0f);
    shape->SetLayerSpacing(2, 5.0f); // no ring above the last: nothing
    shape->SetLayerSpacing(-1, 5.0f);
    EXPECT_EQ(shape->polygons[2].vertices[0].position.y, 4.0f);

    shape->polygons.push_back(Square(shape.get(), 10.0f, 9.0f));
    // The step between rings is a whole number: 10 over 3 gaps gives 3, so the heights are 0, 3, 6
    // and 9 and the top ring stays below 10.
    shape->SetPolygonHeightsFromFirst(0, 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shape->polygons[static_cast<size_t>(i)].vertices[3].position.y, static_cast<float>(3 * i));
    shape->polygons[0].SetHeights(1.0f, 0);
    // Spreading starts from the height of the first ring, here 1, and divides without truncating
    // to the total: 6 over 3 gaps gives 1, 3, 5 and 7.
    shape->SpreadPolygonHeights(6.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shape->polygons[static_cast<size_t>(i)].vertices[0].position.y, 1.0f + 2.0f * static_cast<float>(i));

    // One ring: both go to the bottom instead of dividing by zero.
    auto single = std::make_unique<TestPrismShape>(ShapeContext{});
    single->polygons.push_back(Square(single.get(), 10.0f, 5.0f));
    single->SetPolygonHeightsFromFirst(2, 8);
    EXPECT_EQ(single->polygons[0].vertices[0].position.y, 2.0f);
    single->SpreadPolygonHeights(6.0f);
    EXPECT_EQ(single->polygons[0].vertices[0].position.y, 2.0f);

    // Rings of different counts: each is read within its own vertices.
    single->polygons.push_back(Ring({{0, 7, 0}, {1, 7, 0}, {1, 7, 1}}, true));
    // Column 3 exists in the square but not in the triangle above it, whose last index is 2.
    EXPECT_GT(single->GetColumnLength(3), 0.0f);
    EXPECT_GT(single->GetMaxColumnLength(), 0.0f);
    single->currentPolygon = 9;
    // An index past the last ring falls back to ring 0, while a shape with no rings gives null, as
    // the next test shows.
    EXPECT_EQ(single->GetCurrentPolygon(), &single->polygons[0]);
}

// Each query here would normally read a ring, so with none present it has to return zero, null or
// false instead of indexing into an empty list.
TEST_F(PolygonTest, EmptyShapeAnswersNeutrally)
{
    TestPrismShape shape{ShapeContext{}};
    EXPECT_EQ(shape.GetCurrentPolygon(), nullptr);
    EXPECT_EQ(shape.GetAnchor(), Vec3());
    EXPECT_EQ(shape.GetCenter(), Vec3());
    EXPECT_EQ(shape.GetBaseCorner0(), Vec3());
    EXPECT_EQ(shape.GetRadius(), 0.0f);
    EXPECT_FALSE(shape.HitTest(Segment3({0, 10, 0}, {0, -10, 0})));
    ClosedPolygon outline;
    EXPECT_FALSE(shape.GetOutline(outline, true));
}

TEST_F(PolygonTest, HitTestPicksTriangleFloorsAndWalls)
{
    auto shape = std::make_unique<TestPrismShape>(ShapeContext{});
    shape->polygons.push_back(Ring({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, true));
    shape->polygons.push_back(Ring({{0, 50, 0}, {100, 50, 0}, {0, 50, 100}}, true));
    Vec3 point;
    float t = 0.0f;
    // The segment passes inside the triangle, as 10 + 10 is below 100, and crosses both levels.
    // The nearer hit along the segment must win, so y is 50 and not 0. ASSERT is used because
    // point means nothing without a hit.
    ASSERT_TRUE(shape->HitTestSegment(Segment3({10, 100, 10}, {10, -100, 10}), &point, &t));
    EXPECT_NEAR(point.y, 50.0f, 1e-3f); // the ceiling first, from above
    // At x = 10 the segment meets the wall at z = 0 first and the slanted wall at z = 90 later, so
    // this checks the nearest hit among walls.
    ASSERT_TRUE(shape->HitTestSegment(Segment3({10, 25, -100}, {10, 25, 100}), &point, &t));
    EXPECT_NEAR(point.z, 0.0f, 1e-3f); // the wall along the first edge
}

TEST_F(PolygonTest, FaceSteppingAndHighlight)
{
    // Stands in for the editor's markers and records what the shape asks for, so the test can read
    // back the marker position and visibility without an editor.
    class Markers : public EditorMarkers {
    public:
        void PlaceVertexMarker(const Vec3& p, const Vec3&, const Vec3&) override { position = p; }
        void SetVertexMarkerHidden(bool h) override { hidden = h; }
        SceneNodeTriMesh* FaceHighlight() override { return &highlight; }
        SceneNodeTriMesh* OpeningPreview() override { return &preview; }
        Vec4 FaceHighlightColour() const override { return Vec4(0.5f, 0.5f, 0.0f, 1.0f); }
        Vec3 position;
        bool hidden = false;
        SceneNodeTriMesh highlight{nullptr};
        SceneNodeTriMesh preview{nullptr};
    } markers;
    // Registered before any face or vertex is selected, since selecting reports to the current
    // markers. The previous pointer is kept because markers is a local that must not stay
    // registered after the test.
    EditorMarkers* previous = SetEditorMarkers(&markers);
    auto shape = std::make_unique<TestPrismShape>(ShapeContext{});
    shape->polygons.push_back(Ring({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, true));
    shape->polygons.push_back(Ring({{0, 50, 0}, {100, 50, 0}, {0, 50, 100}}, true));
    // Creates one wall texture entry per side, which the face selection below relies on.
    shape->SyncFaceTextures();
    ASSERT_EQ(shape->wallTextures.size(), 3u);
    // Walls are numbered from 0 and the two other faces are -2 and -1. Without wrap the order
    // after the last wall is -2, -1, 0, and with wrap the step goes from wall 2 straight to wall
    // 0.
    struct Step {
        int32_t from;
        bool wrap;
        int32_t to;
    } steps[] = {{2, false, -2}, {2, true, 0}, {-2, false, -1}, {-1, false, 0}, {0, false, 1}};
    for (const Step& s : steps) {
        shape->currentFace = s.from;
        shape->SelectNextFace(s.wrap);
        EXPECT_EQ(shape->currentFace, s.to) << s.from;
    }
    shape->SelectFace(1, true);
    // The pointer must refer to the shape's own entry, not to a copy.
    EXPECT_EQ(shape->currentFaceTextures, &shape->wallTextures[1]);
    EXPECT_FALSE(markers.highlight.hidden);
    EXPECT_EQ(markers.highlight.GetVertexFormat(), 66);
    EXPECT_EQ(markers.highlight.GetVertexCount(), 4u * 12);
    // Here -3 selects no face, so the highlight is hidden and the texture pointer is cleared.
    shape->SelectFace(-3, false);
    EXPECT_TRUE(markers.highlight.hidden);
    EXPECT_EQ(shape->currentFaceTextures, nullptr);

    // A corner vertex is marked but the marker stays hidden.
    shape->SelectVertex(1, 2);
    EXPECT_TRUE(markers.hidden);
    EXPECT_EQ(markers.position, Vec3(0, 50, 100));
    shape->polygons[1].vertices[2].smooth = 1;
    // The smooth flag was written straight into the vertex, so selecting again is what updates the
    // marker.
    shape->SelectVertex(1, 2);
    EXPECT_FALSE(markers.hidden);
    SetEditorMarkers(previous);
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// On a square prism the handles of a corner run along the ring's tangent at
// the corner (perpendicular to the bisector, in the ring's plane) and straight
// up the column.
TEST_F(PolygonTest, SmoothHandlesOfAPrismCorner)
{
    auto shape = MakePrism(10.0f, 10.0f);
    shape->polygons.push_back(Square(shape.get(), 10.0f, 20.0f));
    Vec3 along, across;
    shape->ComputeVertexHandles(1, 0, along, across);
    EXPECT_NEAR(along.y, 0.0f, 1e-6f);
    EXPECT_NEAR(along.Length(), 1.0f, 1e-5f);
    const Vec3 corner = shape->polygons[1].vertices[0].position;
    EXPECT_NEAR(along.Dot(Vec3(corner.x, 0.0f, corner.z).Normalized()), 0.0f, 1e-5f);
    // Either direction along the column is accepted, so the sign is dropped.
    EXPECT_NEAR(std::fabs(across.y), 1.0f, 1e-5f);
    // Rings 0 and 2 have a neighbour on one side only, and vertex 3 is the last of its ring, so
    // its next neighbour wraps to vertex 0.
    for (int32_t r : {0, 2}) { // the extrapolated rings give finite handles too
        shape->ComputeVertexHandles(r, 3, along, across);
        EXPECT_TRUE(along.IsFinite() && across.IsFinite());
        EXPECT_NEAR(std::fabs(across.y), 1.0f, 1e-5f);
    }
    shape->SetColumnSmooth(2, true);
    for (const OnePolygon& ring : shape->polygons) {
        EXPECT_EQ(ring.vertices[2].smooth, 1);
        EXPECT_NEAR(ring.vertices[2].ringTangent.Length(), 1.0f, 1e-5f);
    }
    // Switching smoothing off clears the flag but leaves the tangent, so a handle set earlier
    // isn't lost.
    shape->SetPolygonSmooth(0, false);
    EXPECT_EQ(shape->polygons[0].vertices[2].smooth, 0);
    EXPECT_NEAR(shape->polygons[0].vertices[2].ringTangent.Length(), 1.0f, 1e-5f); // kept
    // Ring 7 and vertex 9 don't exist. Nothing is asserted: the calls just have to return without
    // touching memory out of range.
    shape->SetVertexSmooth(7, 0, true);
    shape->SetVertexSmooth(0, 9, true);
}

} // namespace
} // namespace tarvik::testing
