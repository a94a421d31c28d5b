// Face textures: the mapping of a placement, the old embedded textures and
// inline colours, and the cross-hair and rectangle helpers of the shape base.
#include "core/fuzz/quiet_output.h"
#include "engine/scene/material_library.h"
#include "world/tests/world_fixture.h"

namespace tarvik::testing {
namespace {

class FaceTextureTest : public WorldTest {
protected:
    // The switches are shared by all tests in the process. Resetting them in the destructor also
    // covers a test that leaves early on a failed assertion.
    ~FaceTextureTest() override { GetShapeLoadSwitches() = ShapeLoadSwitches(); }
};

TEST_F(FaceTextureTest, NewPlacementMapsByItsRepeatLengths)
{
    // By default u runs from 1 down to 0 over a length of 100, as 1 - (x - shiftU) / 100. So x =
    // 100 gives 0, and with a shift of 50 the point x = 50 maps to 1 again.
    INT_EXT_FACE_TEX_INFO placement;
    const Vec2 origin = placement.MapPoint(Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(origin.x, 1.0f);
    EXPECT_FLOAT_EQ(origin.y, 1.0f);
    const Vec2 along = placement.MapPoint(Vec3(100, 0, 0));
    EXPECT_NEAR(along.x, 0.0f, 1e-6f);
    EXPECT_NEAR(along.y, 1.0f, 1e-6f);
    placement.shiftU = 50.0f;
    EXPECT_NEAR(placement.MapPoint(Vec3(50, 0, 0)).x, 1.0f, 1e-6f);
}

// The pixel byte count is passed apart from width and height, so that a record can be built whose
// picture size and data disagree.
Bytes EmbeddedTexture(int32_t width, int32_t height, size_t pixelBytes)
{
    Bytes b;
    // The explicit length of 4 keeps the closing zero in the name; a string made from the bare
    // literal would stop before it.
    b.Chunk(22).Block1(1).Block4(4).Block(std::string("tex\0", 4));
    b.Block4(width).Block4(height).Block4(0);
    std::string pixels(pixelBytes, '\0');
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        pixels[i] = '\x30';     // blue
        pixels[i + 1] = '\x20'; // green
        pixels[i + 2] = '\x10'; // red
        pixels[i + 3] = '\xff';
    }
    b.Block(pixels).Chunk(23);
    return b;
}

TEST_F(FaceTextureTest, EmbeddedTexturesMustHoldTheirPixelsExactly)
{
    QuietOutput quiet;
    // A 2 x 3 picture needs 2 * 3 * 4 = 24 bytes, so 20 and 28 are one pixel short and one over.
    // Zero width is refused although 0 bytes would fit. The product of -2 and -3 also gives 24, so
    // signs must be tested one by one. For 65536 x 65536 the pixel count is 2^32, which wraps to 0
    // in 32 bits.
    struct Case {
        int32_t width, height;
        size_t bytes;
        bool read;
    } cases[] = {{2, 3, 24, true}, {2, 3, 20, false}, {2, 3, 28, false}, {0, 3, 0, false},
                 {-2, -3, 24, false}, {65536, 65536, 16, false}};
    for (const Case& c : cases) {
        const std::string bytes = EmbeddedTexture(c.width, c.height, c.bytes).s;
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        Material material(1);
        EXPECT_EQ(ReadOldEmbeddedTexture(archive, material), c.read) << c.width << "x" << c.height;
        if (c.read) {
            ASSERT_NE(material.image, nullptr);
            const wxImage picture = material.image->GetPicture();
            ASSERT_TRUE(picture.IsOk());
            // Pixel (1, 2) is the last of the 2 x 3 picture. The record holds blue first and
            // wxImage red first, so three different values reveal swapped channels.
            EXPECT_EQ(picture.GetRed(1, 2), 0x10);
            EXPECT_EQ(picture.GetGreen(1, 2), 0x20);
            EXPECT_EQ(picture.GetBlue(1, 2), 0x30);
            EXPECT_EQ(material.fileName, "tex<*OLD_FILE*>");
        } else {
            EXPECT_EQ(material.image, nullptr);
        }
    }
    // The image handlers that encoding installed go with the test: no wx
    // application runs here to clean them up at exit.
    wxImage::CleanUpHandlers();
}

TEST_F(FaceTextureTest, OldInlineColoursBecomeSharedMaterials)
{
    // A placement of 2.05: frame, two old vectors, radian rotation, stretch
    // longs, the dropped long, then colours of the 1.789 form and a texture
    // reference without a file.
    auto placement = [](float red) {
        Bytes b;
        b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}).Float(0.0f).Long(0).Long(0).Long(0);
        // The first four floats are the diffuse colour with alpha 0.3, the last four the emissive
        // one, and 4.0 is the power. The checks below expect alpha 1, emissive black and power 0,
        // so none of these passes through as written.
        b.Floats({red, 0.5f, 0.5f, 0.3f, 0, 0, 0, 0, 0.2f, 0.2f, 0.2f, 0.7f}).Float(4.0f);
        b.Long(0);
        return b.s;
    };
    const std::string bytes = placement(0.25f) + placement(0.25f) + placement(0.75f);
    ByteSpanStream stream(bytes.data(), bytes.size());
    Archive archive(&stream, false);
    INT_EXT_FACE_TEX_INFO a, b, c;
    // Has to be set before the reads, because the filter acts while the colours are loaded.
    GetShapeLoadSwitches().filterEmissive = true;
    a.Read(archive, 2.05f);
    b.Read(archive, 2.05f);
    c.Read(archive, 2.05f);
    ASSERT_TRUE(archive.Good());
    ASSERT_FALSE(a.material.IsEmpty());
    // Equal colours end in one shared material, while the placement with red 0.75 gets its own.
    EXPECT_EQ(a.material, b.material);
    EXPECT_NE(a.material, c.material);
    const Material* record = TheMaterialContainer.Find(a.material);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->parameters, nullptr);
    EXPECT_EQ(record->parameters->diffuse, Vec4(0.25f, 0.5f, 0.5f, 1.0f)); // alpha forced to 1
    EXPECT_EQ(record->parameters->emissive, Vec4(0, 0, 0, 1));             // filtered on load
    EXPECT_EQ(record->parameters->power, 0.0f);
}

TEST_F(FaceTextureTest, PlacementWithoutMaterialReferencesRoundTrips)
{
    auto shape = MakePrism(10.0f, 10.0f);
    shape->noMaterialRefs = true;
    // Writing looks at this global to learn which shape is being saved, and with it whether
    // material references are left out. The expected bytes therefore end after the two lengths.
    g_ShapeBeingSaved = shape.get();
    INT_EXT_FACE_TEX_INFO placement;
    placement.rotation = 45;
    placement.lengthU = 7.0f;
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        placement.Write(archive);
    }
    EXPECT_EQ(stream.View(), Bytes()
                                 .Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})
                                 .Float(0)
                                 .Float(0)
                                 .Long(45)
                                 .Float(7)
                                 .Float(100)
                                 .s);
    Archive reader(&stream, false);
    INT_EXT_FACE_TEX_INFO read;
    read.Read(reader, CurrentFileVersion);
    EXPECT_TRUE(reader.Good());
    EXPECT_EQ(read.rotation, 45);
    EXPECT_EQ(read.lengthU, 7.0f);
    EXPECT_TRUE(read.material.IsEmpty());
    // The global is a bare pointer to a local shape, so it is cleared before that shape goes out
    // of scope.
    g_ShapeBeingSaved = nullptr;
}

TEST_F(FaceTextureTest, CrossHairAndRectangleHelpers)
{
    std::vector<Vec3> alongX, alongZ;
    // The line z = 20 meets the triangle's side at x = 0 and its slanted edge, where x + z = 100,
    // at x = 80.
    FindPolygonCrossings({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, Vec3(20, 0, 20), alongX, alongZ);
    ASSERT_EQ(alongX.size(), 2u);
    EXPECT_NEAR(alongX[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(alongX[1].x, 80.0f, 1e-4f);
    ASSERT_EQ(alongZ.size(), 2u);
    EXPECT_LT(alongZ[0].z, alongZ[1].z);
    // With no polygon the lines reach 100000 to either side of the point. The vectors still hold
    // the earlier crossings, so the new first entry also shows that they are emptied.
    FindPolygonCrossings({}, Vec3(1, 0, 2), alongX, alongZ);
    EXPECT_EQ(alongX.front(), Vec3(1 - 100000.0f, 0, 2));
    EXPECT_EQ(alongZ.back(), Vec3(1, 0, 2 + 100000.0f));
    // The point already in the outline must vanish, as the rectangle replaces the contents instead
    // of adding to them.
    std::vector<Vec2> outline{{9, 9}};
    SetRectangleOutline(outline, Vec2(1, 2), Vec2(3, 4));
    EXPECT_EQ(outline, (std::vector<Vec2>{{1, 2}, {1, 4}, {3, 4}, {3, 2}}));
}

TEST_F(FaceTextureTest, OldBodiesGetDefaultLightsOnceOnTheirFirstRefresh)
{
    auto shape = MakePrism(100.0f, 50.0f);
    shape->needsDefaultLights = true;
    shape->Refresh();
    EXPECT_EQ(shape->interiorLights.size(), 6u);
    EXPECT_EQ(shape->exteriorLights.size(), 4u);
    EXPECT_FALSE(shape->needsDefaultLights);
    // Taking one light away before the second refresh shows that the flag decides, not the number
    // of lights: the removed one does not come back.
    shape->interiorLights.pop_back();
    shape->Refresh();
    EXPECT_EQ(shape->interiorLights.size(), 5u);
}

} // namespace
} // namespace tarvik::testing
