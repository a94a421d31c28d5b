// The poly object: a box of stacked rings built into closed walls, a floor
// and a ceiling; a text plane whose first wall carries the picture of its
// display element through a painter, with its texture frame and the sizes
// that keep the default lengths; the record with its gates, old body,
// clone and registry; the trip through a saved display element; the fuzz seeds.
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/vertex_stream.h"
#include "language/values/numobj.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/drawing_data.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_handle.h"
#include "world/model/text_plane_painter.h"
#include "world/tests/world_fixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace tarvik::testing {
namespace {

// A painter that paints four quadrants of known colours and says what it was asked.
class FakePainter final : public TextPlanePainter {
public:
    bool MakeWindow(NODrawingData& element) override
    {
        ++windowsMade;
        return withWindow.insert(&element).second;
    }
    bool AttachOrRedraw(NODrawingData& element, void* context) override
    {
        if (!bound.contains(&element)) {
            bound[&element] = context;
            return false;
        }
        return changed;
    }
    wxImage Paint(NODrawingData&, int edge) override
    {
        edges.push_back(edge);
        wxImage image(edge, edge);
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x) {
                const unsigned char* c = Quadrant(x < edge / 2, y < edge / 2);
                image.SetRGB(x, y, c[0], c[1], c[2]);
            }
        return image;
    }
    const unsigned char* Quadrant(bool left, bool top) const
    {
        return colours[(left ? 0 : 1) + (top ? 0 : 2)];
    }

    unsigned char colours[4][3] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}};
    bool changed = false;
    int windowsMade = 0;
    std::set<NODrawingData*> withWindow;
    std::map<NODrawingData*, void*> bound;
    std::vector<int> edges;
};

class PolyObjectTest : public WorldTest {
protected:
    PolyObjectTest()
    {
        InstallMaterialLibrary();
        RegisterPolyObjectShape();
        previousPainter = SetTextPlanePainter(&painter);
        element = drawing.AddElement();
        element->BindVariable(&value, 0, 0);
        element->fieldAfterLimits = 4;
    }
    ~PolyObjectTest() override
    {
        SetTextPlanePainter(previousPainter);
        RegisterShapeMaker(PolyObjectShapeCode, nullptr);
        TheMaterialContainer.Clear();
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    // A box of three square rings of side 100 at heights 0, 50 and 100.
    static std::unique_ptr<PortalPolyObject> Box(int32_t wallMode)
    {
        auto box = std::make_unique<PortalPolyObject>(ShapeContext{});
        box->wallTextureMode = wallMode;
        for (float y : {0.0f, 50.0f, 100.0f})
            box->polygons.push_back(Square(box.get(), 100.0f, y));
        box->SyncFaceTextures();
        box->Refresh();
        return box;
    }

    // A text plane of side 64 standing in z = 0 (a thin slab: its first wall
    // is the face from (0, 0, 0) to (64, 64, 0)), linked to the element. Its
    // walls keep their own textures, as a plane's do.
    std::unique_ptr<PortalPolyObject> TextPlane(float width = 64.0f, float height = 64.0f)
    {
        ShapeContext context;
        context.parent = element;
        auto plane = std::make_unique<PortalPolyObject>(context);
        plane->simplePlane = true;
        plane->noMaterialRefs = true;
        plane->wallTextureMode = 1;
        plane->textScale = 1.0f;
        plane->SetTesselationU(2);
        plane->SetTesselationV(2);
        for (float y : {0.0f, height}) {
            OnePolygon ring(plane.get());
            for (const Vec3& p : {Vec3(0, y, 0), Vec3(width, y, 0), Vec3(width, y, 1), Vec3(0, y, 1)}) {
                PolygonVertex v;
                v.position = p;
                ring.vertices.push_back(v);
            }
            ring.closed = true;
            plane->polygons.push_back(ring);
        }
        plane->SyncFaceTextures();
        plane->Refresh();
        return plane;
    }

    static const MeshVertex* Vertices(SceneNodeTriMesh& node)
    {
        return static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
    }

    static size_t FirstDifference(const std::string& a, const std::string& b)
    {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i == a.size() && i == b.size() ? std::string::npos : i;
    }

    FakePainter painter;
    TextPlanePainter* previousPainter = nullptr;
    float number = 42.0f;
    NumObj value{"Level", &number};
    SOBDrawingData drawing;
    NODrawingData* element = nullptr;
};

double TriangleArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return 0.5 * static_cast<double>((b - a).Cross(c - a).Length());
}

TEST_F(PolyObjectTest, BoxOfThreeRingsHasClosedWallsAFloorAndACeiling)
{
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto box = Box(mode);
        SceneNodeTriMesh* node = box->ExteriorMesh();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(box->InteriorMesh(), nullptr); // seen from outside only
        // Equipment is solid in every view.
        EXPECT_EQ(box->GetNodes()->exteriorTransparent, 0);
        EXPECT_EQ(box->GetNodes()->interiorTransparent, 0);
        const MeshVertex* v = Vertices(*node);
        ASSERT_NE(v, nullptr);
        const auto& groups = node->GetGroups();
        double floorArea = 0.0, ceilingArea = 0.0;
        std::map<uint32_t, double> wallArea;
        double orientation = 0.0; // the winding against the normals, the same sign everywhere
        bool mixed = false;
        for (uint32_t g = 0; g < groups.size(); ++g) {
            for (int32_t i = 0; i + 2 < groups[g]->count; i += 3) {
                const MeshVertex* t = v + groups[g]->first + i;
                const double area = TriangleArea(t[0].position, t[1].position, t[2].position);
                const Vec3 winding = (t[1].position - t[0].position).Cross(t[2].position - t[0].position);
                const double sign = winding.Dot(t[0].normal);
                if (area > 1e-3) {
                    if (orientation == 0.0)
                        orientation = sign;
                    mixed = mixed || (sign > 0) != (orientation > 0);
                }
                for (int k = 0; k < 3; ++k) {
                    const Vec3& p = t[k].position;
                    const Vec3 n = t[k].normal.Normalized();
                    if (g == 0) {
                        EXPECT_NEAR(p.y, 0.0f, 1e-3f);
                        EXPECT_NEAR(n.y, -1.0f, 1e-3f);
                    } else if (g == 1) {
                        EXPECT_NEAR(p.y, 100.0f, 1e-3f);
                        EXPECT_NEAR(n.y, 1.0f, 1e-3f);
                    } else {
                        // On a side of the box, facing out of it.
                        EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.z)), 50.0f, 1e-3f);
                        EXPECT_GT(n.Dot(Vec3(p.x, 0, p.z)), 0.0f);
                        EXPECT_NEAR(n.y, 0.0f, 1e-3f);
                    }
                }
                (g == 0 ? floorArea : g == 1 ? ceilingArea : wallArea[g]) += area;
            }
        }
        EXPECT_FALSE(mixed);
        EXPECT_NEAR(floorArea, 100.0 * 100.0, 1.0);
        EXPECT_NEAR(ceilingArea, 100.0 * 100.0, 1.0);
        double walls = 0.0;
        for (const auto& [g, area] : wallArea)
            walls += area;
        EXPECT_NEAR(walls, 4 * 100.0 * 100.0, 4.0); // the four sides, closed all round
        if (mode == 0) {
            EXPECT_EQ(wallArea.size(), 1u); // one face group for all walls
            EXPECT_TRUE(wallArea.contains(3));
        } else {
            ASSERT_EQ(wallArea.size(), 4u); // one a wall, a side each
            for (uint32_t g = 3; g < 7; ++g)
                EXPECT_NEAR(wallArea[g], 100.0 * 100.0, 1.0) << g;
        }

        // Floor and ceiling points, and the segment test against the box turned about y.
        EXPECT_EQ(box->GetFloorPoint(true), Vec3(0, 0, 0));
        EXPECT_EQ(box->GetCeilingPoint(true), Vec3(0, 100, 0));
        box->position = Vec3(1000, 0, 0);
        EXPECT_TRUE(box->HitTest(Segment3(Vec3(1000, 50, -500), Vec3(1000, 50, 500))));
        EXPECT_TRUE(box->HitTest(Segment3(Vec3(1000, 500, 0), Vec3(1000, -500, 0))));
        EXPECT_FALSE(box->HitTest(Segment3(Vec3(1080, 50, -500), Vec3(1080, 50, 500))));
        EXPECT_FALSE(box->HitTest(Segment3(Vec3(0, 50, -500), Vec3(0, 50, 500))));
    }

    // Without polygons, or with two walls or fewer, nothing is built.
    PortalPolyObject flat(ShapeContext{});
    flat.polygons.push_back(Square(&flat, 100.0f, 0.0f));
    flat.polygons.back().vertices.resize(2);
    flat.polygons.push_back(flat.polygons.back());
    flat.SyncFaceTextures();
    flat.Refresh();
    EXPECT_EQ(flat.ExteriorMesh()->GetVertexCount(), 0u);
    EXPECT_EQ(flat.GetFloorPoint(true), flat.GetFloorPoint(false));
    PortalPolyObject none(ShapeContext{});
    none.Refresh();
    EXPECT_EQ(none.GetCeilingPoint(true), Vec3());
}

TEST_F(PolyObjectTest, TextPlaneShowsThePaintedPictureAndRepaintsOnlyOnChange)
{
    auto plane = TextPlane();
    ASSERT_TRUE(plane->IsTextPlane());
    ASSERT_TRUE(plane->RefreshNodeText(false));
    EXPECT_EQ(painter.windowsMade, 1);
    EXPECT_EQ(painter.bound.at(element), plane.get());
    EXPECT_EQ(painter.edges, std::vector<int>{256});

    // The material of the first wall's group carries the picture, clamped.
    Material* material = plane->GetTextMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->kind, -1);
    EXPECT_EQ(material->addressMode, 3);
    MaterialGroup* group = plane->wallTextures.at(0).exterior.faceGroup;
    ASSERT_EQ(group, plane->ExteriorMesh()->GetGroup(3));
    auto* groupMaterial = dynamic_cast<ObjectMaterial*>(group->material.get());
    ASSERT_NE(groupMaterial, nullptr);
    EXPECT_EQ(groupMaterial->GetPrimaryRecord(), material);
    EXPECT_EQ(groupMaterial->addressMode, 3);
    ASSERT_NE(material->image, nullptr);
    const wxImage picture = material->image->GetPicture();
    ASSERT_TRUE(picture.IsOk());
    ASSERT_EQ(picture.GetWidth(), 256);
    ASSERT_EQ(picture.GetHeight(), 256);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{200, 10}, std::pair{10, 200}, std::pair{250, 250}}) {
        const unsigned char* c = painter.Quadrant(x < 128, y < 128);
        EXPECT_EQ(picture.GetRed(x, y), c[0]) << x << "," << y;
        EXPECT_EQ(picture.GetGreen(x, y), c[1]) << x << "," << y;
        EXPECT_EQ(picture.GetBlue(x, y), c[2]) << x << "," << y;
    }
    EXPECT_FALSE(material->colourKeyEnabled);

    // Unchanged, the element is not painted again and the picture stays.
    const std::vector<unsigned char> bytes = material->image->GetData();
    EXPECT_FALSE(plane->RefreshNodeText(false));
    EXPECT_EQ(painter.edges.size(), 1u);
    EXPECT_EQ(material->image->GetData(), bytes);
    EXPECT_EQ(painter.windowsMade, 2); // asked again, made nothing

    // A change, or force, paints again; see-through elements key out their background.
    painter.changed = true;
    painter.colours[0][0] = 10;
    element->SetFlagsA(1u << 30);
    element->SetBackground(1, 2, 300);
    EXPECT_TRUE(plane->RefreshNodeText(false));
    EXPECT_EQ(material->image->GetPicture().GetRed(0, 0), 10);
    EXPECT_TRUE(material->colourKeyEnabled);
    EXPECT_EQ(std::vector<int>({material->colourKeyRed, material->colourKeyGreen, material->colourKeyBlue}),
              std::vector<int>({1, 2, 255}));
    painter.changed = false;
    EXPECT_TRUE(plane->RefreshNodeText(true));
    EXPECT_EQ(painter.edges.size(), 3u);
}

TEST_F(PolyObjectTest, TextPlaneRefusesWithoutElementValueNodeOrTextFlag)
{
    struct Case {
        const char* name;
        std::function<void(PortalPolyObject&)> spoil;
    };
    const Case cases[] = {
        {"no linked element", [](PortalPolyObject& p) { p.SetLinkedElement(nullptr); }},
        {"no text flag", [](PortalPolyObject& p) { p.noMaterialRefs = false; }},
        {"element without value", [this](PortalPolyObject&) { element->variable = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plane = TextPlane();
        c.spoil(*plane);
        EXPECT_FALSE(plane->RefreshNodeText(true));
        EXPECT_EQ(plane->GetTextMaterial(), nullptr);
        EXPECT_TRUE(painter.edges.empty());
        element->variable = &value;
    }
    // Without nodes (a shape read for the run-time only) there is nothing to show it on.
    {
        ShapeNodeSwitch noNodes(false);
        ShapeContext context;
        context.parent = element;
        PortalPolyObject bare(context);
        bare.noMaterialRefs = true;
        EXPECT_FALSE(bare.RefreshNodeText(true));
    }
    // Without a painter the material waits blank.
    SetTextPlanePainter(nullptr);
    auto plane = TextPlane();
    EXPECT_FALSE(plane->RefreshNodeText(true));
    SetTextPlanePainter(&painter);
    EXPECT_TRUE(plane->RefreshNodeText(false));
}

// The first wall's exterior frame maps the picture onto the plane: with a
// scale of one, an element size of 4 and a picture of 256, one picture spans
// 64 x 64 units, upright on the face; re-centring puts the picture's middle
// on the plane's.
TEST_F(PolyObjectTest, TextPlaneFrameSpansThePlaneAndRecentresOnce)
{
    auto plane = TextPlane();
    const INT_EXT_FACE_TEX_INFO& side = plane->wallTextures.at(0).exterior;
    EXPECT_FLOAT_EQ(side.lengthU, 64.0f);
    EXPECT_FLOAT_EQ(side.lengthV, 64.0f);
    EXPECT_EQ(side.origin, Vec3(64, 0, 0));
    SceneNodeTriMesh* node = plane->ExteriorMesh();
    const MaterialGroup& wall = *node->GetGroup(3);
    ASSERT_GT(wall.count, 0);
    const MeshVertex* v = Vertices(*node) + wall.first;
    for (int32_t i = 0; i < wall.count; ++i) {
        EXPECT_NEAR(v[i].uv.x, v[i].position.x / 64.0f, 1e-4f) << i;
        EXPECT_NEAR(v[i].uv.y, 1.0f - v[i].position.y / 64.0f, 1e-4f) << i;
    }

    // Half the scale: the picture spans 32 units, and re-centring moves its
    // middle to the plane's middle, once.
    plane->textScale = 0.5f;
    plane->fitText = true;
    plane->SyncFaceTextures();
    EXPECT_FALSE(plane->fitText);
    EXPECT_FLOAT_EQ(side.lengthU, 32.0f);
    EXPECT_FLOAT_EQ(side.shiftU, 16.0f);
    EXPECT_FLOAT_EQ(side.shiftV, 16.0f);
    const Vec2 middle = side.MapPoint(Vec3(32, 32, 0));
    EXPECT_NEAR(middle.x, 0.5f, 1e-5f);
    EXPECT_NEAR(middle.y, 0.5f, 1e-5f);
    plane->textScale = 1.0f;
    plane->SyncFaceTextures();
    EXPECT_FLOAT_EQ(side.shiftU, 16.0f); // no second re-centring
}

TEST_F(PolyObjectTest, DegenerateSizesKeepTheDefaultLengths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float scale;
        int32_t edge;
        int32_t elementSize;
        float width, height;
    };
    const Case cases[] = {
        {"no text scale", 0.0f, 256, 4, 64, 64},   {"NaN text scale", nan, 256, 4, 64, 64},
        {"no texture size", 1.0f, 0, 4, 64, 64},   {"negative texture size", 1.0f, -256, 4, 64, 64},
        {"no element size", 1.0f, 256, 0, 64, 64}, {"no width", 1.0f, 256, 4, 0, 64},
        {"tiny width", 1.0f, 256, 4, 1e-12f, 64},  {"no height", 1.0f, 256, 4, 64, 0},
        {"lengths past the floats", 3e38f, 256, 4, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element->fieldAfterLimits = c.elementSize;
        auto plane = TextPlane(c.width, c.height);
        plane->textScale = c.scale;
        plane->textTextureSize = c.edge;
        plane->fitText = true;
        plane->SyncFaceTextures();
        const INT_EXT_FACE_TEX_INFO& side = plane->wallTextures.at(0).exterior;
        EXPECT_EQ(side.lengthU, 100.0f);
        EXPECT_EQ(side.lengthV, 100.0f);
        EXPECT_EQ(side.shiftU, 0.0f);
        EXPECT_EQ(side.shiftV, 0.0f);
        plane->Refresh(); // builds without a division by zero
        if (c.edge <= 0) {
            EXPECT_FALSE(plane->RefreshNodeText(true)); // nothing to paint into
        }
    }
    EXPECT_TRUE(painter.edges.empty());

    // A size from a file larger than any texture is painted at the largest.
    element->fieldAfterLimits = 4;
    auto plane = TextPlane();
    plane->textTextureSize = 1 << 30;
    EXPECT_TRUE(plane->RefreshNodeText(true));
    EXPECT_EQ(painter.edges, std::vector<int>{MaxTextTextureSize});
}

TEST_F(PolyObjectTest, RecordKeepsItsFieldsThroughEveryGate)
{
    auto box = Box(1);
    box->arbitraryShape = false;
    box->textScale = 2.5f;
    box->textTextureSize = 128;
    box->position = Vec3(5, 6, 7);
    const std::string bytes = Written(*box);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalPolyObject*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->arbitraryShape);
    EXPECT_EQ(copy->textScale, 2.5f);
    EXPECT_EQ(copy->textTextureSize, 128);
    EXPECT_EQ(copy->position, Vec3(5, 6, 7));
    EXPECT_FALSE(copy->fitText);
    EXPECT_EQ(copy->polygons.size(), 3u);
    copy->Refresh(); // the box comes from the shape outside a configuration's load
    EXPECT_EQ(FirstDifference(Written(*copy), bytes), std::string::npos);

    // Cut short anywhere, the record fails and leaves nothing behind.
    const int32_t live = g_ShapeCount;
    for (size_t n = 0; n < bytes.size(); n += 11) {
        std::unique_ptr<PortalShape> cut;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, n), CurrentFileVersion, cut)) << n;
    }
    EXPECT_EQ(g_ShapeCount, live);

    // The body's own gates: the text fields from above 2.043 (widened to
    // double), re-centring below 2.117. The bodies are those an older writer
    // left for a shape without rings, walls, floor or ceiling records.
    for (const float v : {std::nextafter(2.043f, 0.0f), 2.043f, std::nextafter(2.043f, 3.0f), 2.1f,
                          std::nextafter(2.117f, 0.0f), 2.117f, std::nextafter(2.117f, 3.0f), 2.2f}) {
        SCOPED_TRACE(v);
        const auto above = [v](double t) { return static_cast<double>(v) > t; };
        const bool text = above(2.043);
        MemoryStream written;
        {
            Archive a(&written, true);
            if (above(2.071))
                a.WriteLong(0), a.WriteLong(0); // no stored meshes
            a.WriteLong(0), a.WriteLong(0);     // no lights
            for (int32_t k : {0, 1, 0, 0, 0, 0})
                a.WriteLong(k);
            a.WriteFloat(50.0f), a.WriteFloat(50.0f);
            a.WriteLong(1), a.WriteLong(0), a.WriteFloat(0.0f);
            if (above(2.051))
                a.WriteLong(0);
            if (above(2.065))
                a.WriteLong(0), OrientedBox().Save(a);
            if (above(2.075))
                a.WriteLong(0);
            if (above(2.077))
                Vec3().Save(a);
            if (above(2.079))
                a.WriteLong(0);
            if (above(2.097))
                a.WriteLong(0), a.WriteLong(0);
            for (int32_t k : {0, 1, 0, 1, 0, 0}) // rings, text flag, walls, wall mode, walkable, plane
                a.WriteLong(k);
            Vec3(1, 2, 3).Save(a);
            if (static_cast<double>(v) < 2.095)
                Matrix4().Save(a), Matrix4().Save(a);
            a.WriteLong(0), a.WriteLong(0);
            Matrix4().Save(a);
            Vec3().Save(a);
            a.WriteLong(1);
            if (text)
                a.WriteFloat(0.75f), a.WriteLong(64);
            a.WriteLong(-12345);
        }
        const std::string body(written.View());
        ByteSpanStream stream(body.data(), body.size());
        Archive archive(&stream, false);
        PortalPolyObject shape(ShapeContext{});
        shape.hasFloorTextures = shape.hasCeilingTextures = false;
        shape.arbitraryShape = false;
        shape.Read(archive, v);
        ASSERT_TRUE(archive.Good());
        EXPECT_EQ(archive.ReadLong(), -12345);
        EXPECT_TRUE(shape.arbitraryShape);
        EXPECT_EQ(shape.textScale, text ? 0.75f : 0.0f);
        EXPECT_EQ(shape.textTextureSize, text ? 64 : 256);
        EXPECT_EQ(shape.fitText, static_cast<double>(v) < 2.117);
        EXPECT_EQ(shape.position, Vec3(1, 2, 3));
        EXPECT_TRUE(TextPolyObjects().contains(&shape));
    }
}

TEST_F(PolyObjectTest, OldChunkedRecordBuiltByteByByte)
{
    // Chunk 28; the polygonal old body in its form 16 (no floor and ceiling
    // records) around the base's old body, without rings or walls, wall mode
    // 1; the placement's old body; the arbitrary byte; chunk 29.
    std::string magic(32, '\0');
    std::memcpy(magic.data(), "Kyf Portal File", 15);
    Bytes b;
    b.Block(magic).Long(2).Long(0).Long(PolyObjectShapeCode);
    b.Chunk(28).Chunk(16);
    b.Chunk(6).Block4(2).Block4(1).Block4(3).Block4(4);
    b.Block4(4).Block("name");
    b.Block1(1).Block4(0).Block1(0);
    b.Block4(2).Block4(5).Block4(8);
    b.Block1(0).Block4(0).Block4(1).Block4(77).Block4(0);
    b.Chunk(7);
    b.Block4(0).Block4(0); // no polygons, no walls
    b.Block4(1).Chunk(17); // wall mode 1
    b.BlockVec3(5, 6, 7);
    b.Block(std::string(64, '\0')).Block(std::string(64, '\0'));
    b.Block1(1).Block4(3); // locked, variant
    float turned[16] = {};
    turned[0] = turned[5] = turned[10] = turned[15] = 1.0f;
    turned[8] = 0.5f; // row 2, column 0
    std::string rotation(64, '\0');
    std::memcpy(rotation.data(), turned, 64);
    b.Block(rotation);
    b.Block1(0); // not arbitrary
    b.Chunk(29);

    ByteSpanStream stream(b.s.data(), b.s.size());
    Archive archive(&stream, false);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadShapeFile(archive, 1.75f, read, ShapeContext{}));
    auto* poly = dynamic_cast<PortalPolyObject*>(read.get());
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->arbitraryShape);
    EXPECT_EQ(poly->position, Vec3(5, 6, 7));
    EXPECT_EQ(poly->rotation.m[2][0], 0.5f);
    EXPECT_TRUE(poly->positionLocked);
    EXPECT_EQ(poly->wallTextureMode, 1);
    EXPECT_EQ(stream.sgetc(), std::char_traits<char>::eof());

    // Another chunk where 28 belongs is refused.
    Bytes wrong;
    wrong.Block(magic).Long(2).Long(0).Long(PolyObjectShapeCode).Chunk(29);
    ByteSpanStream wrongStream(wrong.s.data(), wrong.s.size());
    Archive wrongArchive(&wrongStream, false);
    EXPECT_FALSE(ReadShapeFile(wrongArchive, 1.75f, read, ShapeContext{}));
}

TEST_F(PolyObjectTest, ClonesCopiesAndReadsJoinTheTextRegistryAndLeaveItWhenDestroyed)
{
    auto plane = TextPlane();
    plane->textScale = 0.25f;
    plane->textTextureSize = 512;
    plane->arbitraryShape = false;
    EXPECT_FALSE(TextPolyObjects().contains(plane.get())); // made by hand: not registered yet

    std::unique_ptr<PortalShape> clone = plane->Clone(true);
    auto* twin = dynamic_cast<PortalPolyObject*>(clone.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(TextPolyObjects().contains(twin));
    EXPECT_EQ(twin->textScale, 0.25f);
    EXPECT_EQ(twin->textTextureSize, 512);
    EXPECT_FALSE(twin->arbitraryShape);
    EXPECT_TRUE(twin->simplePlane);
    EXPECT_EQ(twin->polygons.size(), 2u);
    EXPECT_EQ(twin->wallTextureMode, 1);
    EXPECT_NE(twin->GetNodes(), nullptr);
    EXPECT_EQ(twin->GetLinkedElement(), nullptr); // the link is the creator's to give
    EXPECT_EQ(plane->Clone(false)->GetNodes(), nullptr);

    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(Written(*plane), CurrentFileVersion, read));
    EXPECT_TRUE(TextPolyObjects().contains(static_cast<PortalPolyObject*>(read.get())));
    PortalPolyObject* gone = static_cast<PortalPolyObject*>(read.get());
    read.reset();
    clone.reset();
    EXPECT_FALSE(TextPolyObjects().contains(gone));
    EXPECT_FALSE(TextPolyObjects().contains(twin));

    auto box = Box(0);
    std::unique_ptr<PortalShape> boxCopy = box->Clone(false);
    EXPECT_FALSE(TextPolyObjects().contains(static_cast<PortalPolyObject*>(boxCopy.get())));
}

// A display element carries a text plane as its 3D item through a save and a
// load of its drawing, with the shape services installed as the editor's host
// installs them: the loaded plane equals the saved one, its stored mesh equals
// the one its geometry builds, and linked to the loaded element it shows it.
TEST_F(PolyObjectTest, TextPlaneRoundTripsThroughASavedDisplayElement)
{
    class Services : public ShapeRecordServices {
    public:
        std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase*, bool) override { return nullptr; }
        std::unique_ptr<ItemShape> CopyShape(const ItemShape&, SimObjBase*, bool) override { return nullptr; }
        void HangItemUnderArea(SimObjBase*) override {}
    } services;
    ItemShapeServices* previous = SetItemShapeServices(&services);

    for (const bool text : {true, false}) {
        SCOPED_TRACE(text);
        std::unique_ptr<PortalPolyObject> shape = text ? TextPlane() : Box(1);
        shape->textScale = 0.5f;
        shape->position = Vec3(10, 0, -20);
        shape->Refresh();
        const std::string record = Written(*shape);
        PortalPolyObject* original = shape.get();
        element->item3D = std::make_unique<ShapeHandle>(std::move(shape));

        MemoryStream saved;
        {
            Archive archive(&saved, true);
            element->Save(archive, nullptr);
        }
        SOBDrawingData loadedDrawing;
        NODrawingData* loaded = loadedDrawing.AddElement();
        {
            MemoryStream input{std::string_view(saved.View())};
            Archive archive(&input, false);
            loaded->Load(archive, nullptr, nullptr, false, 0, 0, CurrentFileVersion);
            ASSERT_TRUE(archive.Good());
        }
        auto* handle = dynamic_cast<ShapeHandle*>(loaded->item3D.get());
        ASSERT_NE(handle, nullptr);
        auto* back = dynamic_cast<PortalPolyObject*>(handle->Get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(FirstDifference(Written(*back), record), std::string::npos) << record.size();
        EXPECT_EQ(back->textScale, 0.5f);
        EXPECT_EQ(back->position, Vec3(10, 0, -20));
        EXPECT_EQ(TextPolyObjects().contains(back), text);

        // The mesh read with the record, then the one the shape builds again.
        auto meshOf = [](PortalShape& s) {
            SceneNodeTriMesh* node = s.ExteriorMesh();
            const MeshVertex* v = Vertices(*node);
            std::vector<float> out;
            for (uint32_t i = 0; i < node->GetVertexCount(); ++i)
                out.insert(out.end(), {v[i].position.x, v[i].position.y, v[i].position.z, v[i].normal.x,
                                       v[i].normal.y, v[i].normal.z, v[i].uv.x, v[i].uv.y});
            std::vector<std::pair<int32_t, int32_t>> groups;
            for (const auto& g : node->GetGroups())
                groups.emplace_back(g->first, g->count);
            return std::pair{out, groups};
        };
        ASSERT_TRUE(back->meshFromFile);
        const auto stored = meshOf(*back);
        EXPECT_EQ(stored, meshOf(*original));
        back->Refresh();
        back->Refresh();
        EXPECT_FALSE(back->meshFromFile);
        const auto rebuilt = meshOf(*back);
        ASSERT_FALSE(rebuilt.first.empty());
        ASSERT_EQ(rebuilt.first.size(), stored.first.size());
        for (size_t i = 0; i < rebuilt.first.size(); ++i)
            ASSERT_NEAR(rebuilt.first[i], stored.first[i], 1e-4f) << i;
        EXPECT_EQ(rebuilt.second, stored.second);

        // The load links the shape to the element that shows it.
        EXPECT_EQ(back->GetLinkedElement(), loaded);
        if (text) {
            loaded->fieldAfterLimits = 4;
            loaded->BindVariable(&value, 0, 0);
            EXPECT_TRUE(back->RefreshNodeText(false));
            EXPECT_NE(back->GetTextMaterial(), nullptr);
        }
        element->item3D.reset();
    }
    SetItemShapeServices(previous);
}

// An element that leaves its 3D item to the scene must not leave the item
// pointing back at it.
TEST_F(PolyObjectTest, AKeptShapeForgetsTheElementThatWent)
{
    std::unique_ptr<PortalPolyObject> owned = TextPlane();
    PortalPolyObject* shape = owned.get();
    auto handle = std::make_unique<ShapeHandle>(std::move(owned));
    ShapeHandle* kept = handle.get();
    {
        SOBDrawingData drawing;
        NODrawingData* e = drawing.AddElement();
        e->item3D = std::move(handle);
        e->item3D->LinkElement(e);
        ASSERT_EQ(shape->GetLinkedElement(), e);
        e->format.state |= NODrawingData::kStateKeep3D;
    }
    EXPECT_EQ(shape->GetLinkedElement(), nullptr);
    EXPECT_FALSE(shape->RefreshNodeText(true));
    delete kept;
}

TEST_F(PolyObjectTest, FuzzSeedsAreSoundRecords)
{
    for (const auto& [name, version] : {std::pair{"poly_object_record", CurrentFileVersion},
                                        std::pair{"text_plane_record", CurrentFileVersion},
                                        std::pair{"old_poly_object_record", 1.75f}}) {
        std::ifstream in(std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        std::unique_ptr<PortalShape> read;
        EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), version, read)) << name;
        EXPECT_NE(dynamic_cast<PortalPolyObject*>(read.get()), nullptr) << name;
    }
}

} // namespace
} // namespace tarvik::testing
