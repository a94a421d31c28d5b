// The material library: use counts and the library's reactions to them, the
// reference form written and read, older bitmap records, texture sizing and
// the texel fill, cube textures and object materials.
#include "engine/scene/cube_texture.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/tests/scene_fixture.h"

#include <wx/mstream.h>

#include <cstring>

namespace tarvik::testing {
namespace {

// The library installed for a test and emptied after it.
class MaterialTest : public SceneTest {
protected:
    // The tracker and the value materials are read out before InstallMaterialLibrary runs, because
    // the destructor hands these two back. Read afterwards, they would be whatever the install had
    // put in place.
    MaterialTest()
    {
        previousTracker = SetMaterialUseTracker(nullptr);
        previousValues = GetValueMaterials();
        InstallMaterialLibrary();
    }
    ~MaterialTest() override
    {
        // The container and the cube textures let go of their ids while this test's tracker and
        // value materials are still in force; only then do the earlier ones return. The group
        // material maker is set to none, not to a saved value, so a later fixture that needs one
        // must set it.
        TheMaterialContainer.Clear();
        DeleteAllCubeTextures();
        SetMaterialUseTracker(previousTracker);
        SetValueMaterials(previousValues);
        SetGroupMaterialMaker(nullptr);
    }

    // Byte i of the RGB data is seed + 7i modulo 256: seed 1 gives 1, 8, 15 for the first pixel,
    // and byte 37 wraps from 260 to 4. Equal sizes and seeds give equal pictures, which the merge
    // test relies on.
    static wxImage Picture(int width, int height, unsigned char seed)
    {
        wxImage picture(width, height);
        unsigned char* rgb = picture.GetData();
        for (int i = 0; i < width * height * 3; ++i)
            rgb[i] = static_cast<unsigned char>(seed + i * 7);
        return picture;
    }
    static std::unique_ptr<Material> ImageMaterial(int kind, const std::string& name, unsigned char seed = 1)
    {
        auto material = std::make_unique<Material>(kind);
        material->name = name;
        material->image = std::make_unique<MaterialImage>();
        material->image->SetFromPicture(Picture(8, 8, seed));
        return material;
    }
    // The container takes the material over, and the returned id is its use outside the library. A
    // caller that ignores the result drops that use at once: kind-0 materials stay in the
    // container all the same, kind-2 ones vanish with their last outside holder.
    static MaterialId Add(std::unique_ptr<Material> material)
    {
        MaterialId id = MaterialId::New();
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    }

    MaterialUseTracker* previousTracker = nullptr;
    ValueMaterials* previousValues = nullptr;
};

TEST_F(MaterialTest, UseCountsFollowCopiesAssignmentsAndDestruction)
{
    MaterialId first = MaterialId::New();
    EXPECT_EQ(first.GetId(), MaterialId::GetLastId());
    EXPECT_EQ(first.GetUseCount(), 1);
    MaterialId second = MaterialId::New();
    EXPECT_EQ(second.GetId(), first.GetId() + 1);

    // The expected count is taken while held still keeps what act put there, so copies parked in
    // it are included and temporaries made inside act are not.
    struct Case {
        const char* what;
        std::function<void(MaterialId&, std::vector<MaterialId>&)> act;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"two copies", [](MaterialId& id, std::vector<MaterialId>& held) { held = {id, id}; }, 3},
        {"assigned its own id", [](MaterialId& id, std::vector<MaterialId>&) { id.Assign(MaterialId(id)); }, 1},
        {"copy assigned away",
         [](MaterialId& id, std::vector<MaterialId>& held) {
             // The copy raises the count to 2, and giving that copy the empty id brings it back to
             // 1.
             held = {id};
             held[0].Assign(MaterialId());
         },
         1},
        {"untracked assigned", [](MaterialId& id, std::vector<MaterialId>&) {
             // An untracked id stays outside the counting even as the target of an assignment:
             // plain keeps 0 and id keeps its single use.
             MaterialId plain = MaterialId::Untracked(0);
             plain.Assign(id);
             EXPECT_EQ(plain.GetId(), 0);
         }, 1},
        {"registered again", [](MaterialId& id, std::vector<MaterialId>& held) {
             held = {MaterialId::FromRegistered(id.GetId())};
         }, 2},
    };
    for (const Case& c : cases) {
        MaterialId id = MaterialId::New();
        std::vector<MaterialId> held;
        c.act(id, held);
        EXPECT_EQ(id.GetUseCount(), c.expected) << c.what;
        // The number is saved because id is about to lose it. held is cleared first, which makes
        // the assignment to id the last use; the count is then asked through an untracked id,
        // which adds no use of its own.
        int32_t raw = id.GetId();
        held.clear();
        id = MaterialId();
        EXPECT_EQ(MaterialId::Untracked(raw).GetUseCount(), 0) << c.what << ": the last use erases the id";
    }
    EXPECT_EQ(MaterialId().GetUseCount(), 0);
    EXPECT_TRUE(MaterialId::FromRegistered(MaterialId::GetLastId() + 7).IsEmpty());
}

TEST_F(MaterialTest, LibraryDropsNamedMaterialsAndTexturesNobodyHolds)
{
    // A named material is held by both tables; the outside holder's last use
    // removes it.
    MaterialId named = TheMaterialContainer.GetByName("Brick", true);
    ASSERT_NE(TheMaterialContainer.Find(named), nullptr);
    // One use is the variable, the other two belong to the tables. Emptying the variable leaves 2,
    // and at that point the library drops the material.
    EXPECT_EQ(named.GetUseCount(), 3);
    EXPECT_EQ(TheMaterialContainer.Find(named)->image->GetWidth(), 16);
    int32_t namedId = named.GetId();
    named = MaterialId();
    EXPECT_EQ(TheMaterialContainer.GetById(namedId), nullptr);
    // Passing false only looks the name up; with true the call would make a new "Brick" and hide
    // the removal.
    EXPECT_TRUE(TheMaterialContainer.GetByName("Brick", false).IsEmpty());

    // A kind-1 material builds its texture at once while a device runs and
    // gives it back when only the library holds it.
    FakeGFX gfx;
    // Destruction runs backwards through these declarations, so the scope ends before the factory
    // it installed, and the factory before the device it points to. PostStart has to come before
    // Add, since the texture is built on insertion only while a device runs.
    FakeObjectFactory withDevice(&gfx);
    ScopedObjectFactory live(&withDevice);
    gfx.PostStart();
    MaterialId eager = Add(ImageMaterial(1, "Eager"));
    Material* record = TheMaterialContainer.Find(eager);
    ASSERT_NE(record->PeekTexture(), nullptr);
    int32_t eagerId = eager.GetId();
    // A kind-1 material outlives its last outside holder, so the raw record pointer is still good
    // afterwards. The assertion on GetById proves this before the pointer is followed to see that
    // the texture is gone.
    eager = MaterialId();
    ASSERT_EQ(TheMaterialContainer.GetById(eagerId), record);
    EXPECT_EQ(record->PeekTexture(), nullptr);

    // Two named materials of one name (two picture files called alike): the
    // first one's last holder goes and only it leaves the name's list.
    MaterialId first = Add(ImageMaterial(2, "pump.png", 1));
    MaterialId second = Add(ImageMaterial(2, "pump.png", 2));
    MaterialId third = Add(ImageMaterial(2, "pump.png", 3));
    const int32_t firstId = first.GetId(), secondId = second.GetId();
    // The second material goes before the first, so the removals do not simply follow the order of
    // insertion. third is what the name then finds, with its own use and the two of the tables.
    second = MaterialId();
    EXPECT_EQ(TheMaterialContainer.GetById(secondId), nullptr);
    first = MaterialId();
    EXPECT_EQ(TheMaterialContainer.GetById(firstId), nullptr);
    EXPECT_EQ(TheMaterialContainer.GetByName("pump.png", false), third);
    EXPECT_EQ(third.GetUseCount(), 3);

    // While the library is suspended nothing reacts.
    MaterialId quiet = TheMaterialContainer.GetByName("Quiet", true);
    int32_t quietId = quiet.GetId();
    {
        // The guard covers just this assignment. The count drops from 3 to 2 inside it, and
        // leaving the scope does not make up for the missed reaction, so Quiet stays in the
        // tables.
        MaterialContainer::Suspend suspend(TheMaterialContainer);
        quiet = MaterialId();
    }
    EXPECT_NE(TheMaterialContainer.GetById(quietId), nullptr);
    // Purging removes the image and colour materials only the library holds
    // and lowers the id counter to the largest id still held.
    TheMaterialContainer.Purge();
    // Eager goes, being held by the library alone. Quiet stays although the tables are its only
    // holders too, so the id counter cannot sink below quietId.
    EXPECT_EQ(TheMaterialContainer.GetById(eagerId), nullptr);
    EXPECT_EQ(MaterialId::GetLastId(), quietId);
}

TEST_F(MaterialTest, ReferencesWriteTheFullRecordOncePerArchive)
{
    MaterialId stone = Add(ImageMaterial(0, "Stone"));
    Material& record = *TheMaterialContainer.Find(stone);
    record.parameters = std::make_unique<MaterialParameters>();
    record.parameters->power = 4.0f;
    MaterialId named = TheMaterialContainer.GetByName("Glass", true);

    // Starts the bookkeeping of what has been written. The first reference to stone then carries
    // the whole record, and the second one in the same archive just its id.
    TheMaterialContainer.BeginWrite();
    std::string written = Written([&](Archive& archive) {
        TheMaterialContainer.WriteReference(stone, archive);
        TheMaterialContainer.WriteReference(stone, archive);
        TheMaterialContainer.WriteReference(named, archive);
        TheMaterialContainer.WriteReference(MaterialId(), archive);
    });
    std::string expected = Written([&](Archive& archive) {
        // A reference by id opens with 1 and 0, followed by a code and the id. Code 1 announces
        // that the full record comes next.
        for (int32_t v : {1, 0, 1, stone.GetId(), 0})
            archive.WriteLong(v);
        archive.WriteLong(1);
        record.parameters->Write(archive);
        archive.WriteLong(1);
        record.image->Write(archive);
        archive.WriteString("Stone");
        archive.WriteString("");
        archive.WriteFloat(100.0f);
        archive.WriteFloat(100.0f);
        archive.WriteLong(record.textureSize);
        archive.WriteLong(1);
        archive.WriteLong(0);
        for (int i = 0; i < 3; ++i)
            archive.WriteChar(0);
        archive.WriteLong(0);
        archive.WriteLong(0);
        // With code 0 the reference ends after the id: four longs instead of the whole record.
        for (int32_t v : {1, 0, 0, stone.GetId()})
            archive.WriteLong(v);
        // A named material is written as 1, 1 and its name, without an id, so its number in this
        // session does not matter to a reader. The empty reference that follows is a single 0.
        archive.WriteLong(1);
        archive.WriteLong(1);
        archive.WriteString("Glass");
        archive.WriteLong(0);
    });
    EXPECT_EQ(written, expected);
}

TEST_F(MaterialTest, ArchivesReadInTurnKeepTheirIdsApartAndMergeReusesEqualMaterials)
{
    MaterialId stone = Add(ImageMaterial(0, "Stone", 3));
    TheMaterialContainer.BeginWrite();
    std::string bytes = Written([&](Archive& archive) {
        TheMaterialContainer.WriteReference(stone, archive);
        TheMaterialContainer.WriteReference(stone, archive);
    });

    // Each call reads the bytes as one archive: the first reference brings the full record, the
    // second only the id which that record introduced.
    auto readTwo = [&](std::vector<MaterialId>& out) {
        ReadBack(bytes, [&](Archive& archive) {
            out.push_back(TheMaterialContainer.ReadReference(archive, 2.296f));
            out.push_back(TheMaterialContainer.ReadReference(archive, 2.296f));
        });
    };
    std::vector<MaterialId> first, second;
    TheMaterialContainer.BeginRead(false);
    readTwo(first);
    // A new read forgets how the earlier archive's stored ids map to live ones. Without it the
    // same stored id could resolve to the material of the first read, and second[0] would not
    // differ from first[0].
    TheMaterialContainer.BeginRead(false);
    readTwo(second);
    ASSERT_FALSE(first[0].IsEmpty());
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(second[0], second[1]);
    EXPECT_NE(first[0], second[0]);
    EXPECT_NE(first[0], stone);
    EXPECT_EQ(TheMaterialContainer.Find(second[0])->name, "Stone");

    std::vector<MaterialId> merged;
    TheMaterialContainer.BeginMerge();
    // Measured when stone and its two read copies are all present. The merge compares contents,
    // adds nothing and settles on stone, the earliest of the three equal materials.
    size_t before = TheMaterialContainer.size();
    readTwo(merged);
    EXPECT_EQ(TheMaterialContainer.size(), before);
    EXPECT_EQ(merged[0], stone);
    EXPECT_EQ(merged[1], stone);
}

TEST_F(MaterialTest, ReferenceCodesFoldAndUnknownIdsReadEmpty)
{
    auto read = [](const std::function<void(Archive&)>& write, bool fold) {
        MaterialId out;
        TheMaterialContainer.BeginRead(fold);
        ReadBack(Written(write), [&](Archive& archive) { out = TheMaterialContainer.ReadReference(archive, 2.296f); });
        return out;
    };
    // Captured by copy, because the parameters are gone by the time the returned writer runs.
    auto idOnly = [](int32_t code, int32_t id) {
        return [=](Archive& archive) {
            for (int32_t v : {1, 0, code, id})
                archive.WriteLong(v);
        };
    };
    // No record with 4242 came earlier in this archive, so code 0 has nothing to resolve to. Code
    // 2 passes the number through as it stands, although no record came with it either.
    EXPECT_TRUE(read(idOnly(0, 4242), false).IsEmpty());
    EXPECT_EQ(read(idOnly(2, 4242), false).GetId(), 4242);
    // Folded, code 4 is an id-only 2.
    EXPECT_EQ(read(idOnly(4, 77), true).GetId(), 77);
    // A cut-short record reads nothing and marks the archive.
    std::string cut = Written(idOnly(1, 5));
    // Code 1 promises a full record, but the bytes end after the id 5. The container's size is
    // compared as well, so that no half-read material stays behind.
    TheMaterialContainer.BeginRead(false);
    size_t before = TheMaterialContainer.size();
    ReadBack(cut, [&](Archive& archive) {
        EXPECT_TRUE(TheMaterialContainer.ReadReference(archive, 2.296f).IsEmpty());
    });
    EXPECT_EQ(TheMaterialContainer.size(), before);
}

// A bitmap record of the older form, byte by byte.
struct Bitmap {
    // The defaults describe a well-formed 2x2 picture of 8 bits a pixel; a test case overrides
    // just the fields it wants to bend.
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bits = 8;
    // Added to the true offset of the pixels. With two palette entries that is 14 + 40 + 8 = 62;
    // -20 makes it 42, inside the headers, and 8 makes it 70.
    int32_t offsetDelta = 0;
    int32_t paletteEntries = 2;
    int32_t pixelBytesDelta = 0;
    // Fills each pixel byte unless there are 24 bits a pixel. At 4 bits a byte holds two pixels,
    // so 0x10 is index 1 followed by index 0.
    uint8_t index = 1;
    int32_t pixelBytes = -1; // -1: what the rows need

    void Write(Archive& archive) const
    {
        std::string info(40, '\0');
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(width));
        put32(8, static_cast<uint32_t>(height));
        uint16_t planes = 1;
        std::memcpy(&info[12], &planes, 2);
        std::memcpy(&info[14], &bits, 2);
        put32(32, bits <= 8 ? static_cast<uint32_t>(paletteEntries) : 0);
        for (int i = 0; i < (bits <= 8 ? paletteEntries : 0); ++i) {
            // The order is blue, green, red, unused. Entry 1 is 10, 20, 201, hence the red of 201
            // that the decoding test looks for.
            unsigned char entry[4] = {static_cast<unsigned char>(10 * i), 20, static_cast<unsigned char>(200 + i), 0};
            info.append(reinterpret_cast<char*>(entry), 4);
        }
        // Rows are padded to whole 4-byte units: two 24-bit pixels are 48 bits, (48 + 31) / 32 = 2
        // units, 8 bytes. The 64-bit type is needed for the 2^20 by 2^20 case, whose 2^40 bytes do
        // not fit in 32 bits.
        int64_t stride = (static_cast<int64_t>(width) * bits + 31) / 32 * 4;
        int64_t rows = std::abs(static_cast<int64_t>(height));
        // A given pixelBytes replaces the computed size, which lets the huge case state its
        // dimensions and still carry 16 bytes. A negative result is held at 0, since as a size_t
        // it would become enormous.
        int64_t size = pixelBytes >= 0 ? pixelBytes : std::max<int64_t>(0, stride * rows + pixelBytesDelta);
        std::string pixels(static_cast<size_t>(size), '\0');
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<char>(bits == 24 ? i * 40 : index);
        archive.WriteShort(1);
        archive.WriteShort(0x4d42);
        archive.WriteLong(0);
        archive.WriteShort(0);
        archive.WriteShort(0);
        archive.WriteLong(static_cast<int32_t>(14 + info.size()) + offsetDelta);
        archive.WriteBinary(info.data(), static_cast<int32_t>(info.size()));
        archive.WriteBinary(pixels.data(), static_cast<int32_t>(pixels.size()));
    }
};

TEST_F(MaterialTest, OlderBitmapRecordsDecodeOrGiveTheCheckerboard)
{
    struct Case {
        const char* what;
        Bitmap bitmap;
        bool decoded;
    };
    const std::vector<Case> cases = {
        {"8-bit", {}, true},
        {"24-bit", {.bits = 24}, true},
        {"4-bit", {.bits = 4, .index = 0x10}, true},
        {"offset below the headers", {.offsetDelta = -20}, false},
        {"offset beyond the block", {.offsetDelta = 8}, false},
        {"palette index past the palette", {.index = 9}, false},
        {"pixel block too short", {.pixelBytesDelta = -1}, false},
        {"huge size", {.width = 1 << 20, .height = 1 << 20, .pixelBytes = 16}, false},
        {"negative width", {.width = -3}, false},
        {"1-bit", {.bits = 1}, false},
    };
    for (const Case& c : cases) {
        Material material(0);
        bool complete = false;
        ReadBack(Written([&](Archive& archive) { c.bitmap.Write(archive); }),
                 [&](Archive& archive) { complete = material.ReadBitmapRecord(archive); });
        // A record is complete when it was read through to its end, even if its contents cannot be
        // shown. The bad records are therefore complete too, and get the checkerboard in place of
        // their picture.
        EXPECT_TRUE(complete) << c.what;
        ASSERT_TRUE(material.image) << c.what;
        wxImage picture = material.image->GetPicture();
        ASSERT_TRUE(picture.IsOk()) << c.what;
        if (c.decoded) {
            EXPECT_EQ(picture.GetWidth(), c.bitmap.width) << c.what;
            EXPECT_EQ(material.textureSize, 4) << c.what;
            if (c.bitmap.bits == 8) {
                EXPECT_EQ(picture.GetRed(0, 0), 201) << c.what << ": palette entries are B, G, R";
            }
        } else {
            EXPECT_EQ(picture.GetWidth(), 16) << c.what;
            EXPECT_EQ(picture.GetRed(0, 0), 0) << c.what;
            EXPECT_EQ(picture.GetRed(4, 0), 255) << c.what;
        }
    }
    // A record cut short still leaves a drawable material.
    std::string whole = Written([](Archive& archive) { Bitmap{}.Write(archive); });
    // The cuts fall after 3 bytes, half way and one byte before the end. complete starts as true
    // here, so the false must come from the read itself.
    for (size_t cut : {size_t{3}, whole.size() / 2, whole.size() - 1}) {
        Material material(0);
        bool complete = true;
        ReadBack(whole.substr(0, cut), [&](Archive& archive) { complete = material.ReadBitmapRecord(archive); });
        EXPECT_FALSE(complete) << cut;
        ASSERT_TRUE(material.image) << cut;
        EXPECT_EQ(material.image->GetWidth(), 16) << cut;
    }
}

TEST_F(MaterialTest, TextureSizeFitsTheImage)
{
    struct Case {
        int width, height, start, expected;
    };
    // 3 goes up to 4, 100x60 to 128 by its larger side, 64 stays, and 1x1 still gets 4. 600 ends
    // at its starting size of 512.
    for (const Case& c : std::vector<Case>{{600, 600, 512, 512}, {3, 3, 512, 4}, {100, 60, 512, 128},
                                            {1, 1, 4, 4}, {64, 64, 512, 64}}) {
        Material material(0);
        material.image = std::make_unique<MaterialImage>();
        material.image->SetFromPicture(wxImage(c.width, c.height));
        material.textureSize = c.start;
        material.FitTextureSize();
        EXPECT_EQ(material.textureSize, c.expected) << c.width << "x" << c.height;
    }
}

// A texture whose staging image is narrower than the texture claims.
class StagedTexture : public FakeTexture {
public:
    // Each lock refills the buffer, so a texel the fill did not reach reads 0xdeadbeef. The pitch
    // is in bytes, 4 a texel, and follows stagingWidth, not the width given to Create. The next
    // lock may invalidate the returned pointer.
    void* LockStaging(int& pitch) override
    {
        pitch = stagingWidth * 4;
        texels.assign(static_cast<size_t>(stagingWidth) * height + guard, 0xdeadbeef);
        return texels.data();
    }
    int stagingWidth = 4;
    size_t guard = 0;
    std::vector<uint32_t> texels;
};

TEST_F(MaterialTest, TexelFillKeysColoursAndStaysInsideTheStagingImage)
{
    FakeGFX gfx;
    FakeObjectFactory withDevice(&gfx);
    ScopedObjectFactory live(&withDevice);
    gfx.PostStart();
    Material material(0);
    material.image = std::make_unique<MaterialImage>();
    wxImage picture(8, 8);
    picture.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    // Overwrites the left half: columns 0 to 3 are now blue, 4 to 7 stay red.
    picture.SetRGB(wxRect(0, 0, 4, 8), 0, 0, 255);
    material.image->SetFromPicture(picture);
    material.colourKeyEnabled = true;
    material.colourKeyBlue = 255;

    StagedTexture texture;
    texture.Create(8, 8, 1);
    texture.stagingWidth = 8;
    material.FillTexels(texture, Vec4(1, 1, 1, 1));
    EXPECT_EQ(texture.texels[0], 0x000000ffu) << "keyed blue is transparent";
    EXPECT_EQ(texture.texels[7], 0xffff0000u);

    // A staging image of 4 texels a row: nothing is written past it.
    texture.stagingWidth = 4;
    material.FillTexels(texture, Vec4(1, 1, 1, 1));
    // 4 texels by 8 rows, with no spare room. Row 1 starts at texel 4; stepping by the texture's
    // own 8 texels would leave column 4 of row 0 there, which is red.
    ASSERT_EQ(texture.texels.size(), 32u);
    EXPECT_EQ(texture.texels[3], 0x000000ffu);
    EXPECT_EQ(texture.texels[4], 0x000000ffu) << "row 1 starts at the pitch";
}

TEST_F(MaterialTest, NamesAreMadeUniqueIgnoringCase)
{
    Add(ImageMaterial(0, "Stone"));
    Add(ImageMaterial(0, "stone 0"));
    // "stone 0" occupies number 0 for "Stone" as well, since case is ignored, so 1 is the first
    // free number.
    EXPECT_EQ(TheMaterialContainer.MakeUniqueName("Stone"), "Stone 1");
    EXPECT_EQ(TheMaterialContainer.MakeUniqueName("Slate"), "Slate");
    EXPECT_EQ(TheMaterialContainer.MakeUniqueName(""), "NoName");

    Material& stone = *TheMaterialContainer.Find(TheMaterialContainer.begin()->first);
    stone.colourKeyEnabled = true;
    stone.alphaImage = std::make_unique<MaterialImage>();
    // Passing false leaves the colour key and the alpha image out of the clone, and its name is
    // made unique. Matches, called with true, still accepts the pair although all three differ.
    std::unique_ptr<Material> clone = stone.Clone(false, -1);
    EXPECT_EQ(clone->name, "Stone 1");
    EXPECT_FALSE(clone->colourKeyEnabled);
    EXPECT_EQ(clone->alphaImage, nullptr);
    EXPECT_TRUE(clone->Matches(stone, true, -1));
    EXPECT_EQ(Material(2).Clone(true, -1), nullptr);
}

TEST_F(MaterialTest, ImageFilesBecomeMaterialsOnce)
{
    // wxWidgets can save or load a PNG only after its handler has been registered.
    EnsureImageHandlers();
    std::string path = ::testing::TempDir() + "tarvik_material_test.png";
    ASSERT_TRUE(Picture(5, 3, 9).SaveFile(path, wxBITMAP_TYPE_PNG));
    MaterialId made = TheMaterialContainer.FromImageFile(path, true);
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_EQ(TheMaterialContainer.Find(made)->name, "tarvik_material_test.png");
    EXPECT_EQ(TheMaterialContainer.Find(made)->image->GetWidth(), 5);
    EXPECT_EQ(TheMaterialContainer.FromImageFile(path, true), made);
    EXPECT_TRUE(TheMaterialContainer.FromImageFile(path + ".missing", true).IsEmpty());
    EXPECT_TRUE(TheMaterialContainer.FromImageFile("", false).IsEmpty());
    std::remove(path.c_str());
}

TEST_F(MaterialTest, MaterialImageRecordsAtTheirGates)
{
    MaterialImage empty;
    EXPECT_EQ(Written([&](Archive& archive) { empty.Write(archive); }),
              Encoded({Value::L(0), Value::L(0)}));
    MaterialImage picture;
    picture.SetFromPicture(Picture(3, 2, 5));
    std::string bytes(picture.GetData().begin(), picture.GetData().end());
    MaterialImage newer, older;
    // Version 2.138 has one long ahead of the length and 2.136 has none, so the same picture is
    // encoded in two ways.
    ReadBack(Encoded({Value::L(0), Value::L(static_cast<int32_t>(bytes.size())), Value::B(bytes)}),
             [&](Archive& archive) { EXPECT_TRUE(newer.Read(archive, 2.138f)); });
    ReadBack(Encoded({Value::L(static_cast<int32_t>(bytes.size())), Value::B(bytes)}),
             [&](Archive& archive) { EXPECT_TRUE(older.Read(archive, 2.136f)); });
    EXPECT_EQ(newer.GetWidth(), 3);
    EXPECT_TRUE(older.Equals(picture));
    // A size that disagrees with the block, or bytes that do not decode.
    MaterialImage bad;
    ReadBack(Encoded({Value::L(0), Value::L(3), Value::B(bytes)}),
             [&](Archive& archive) { EXPECT_FALSE(bad.Read(archive, 2.296f)); });
    ReadBack(Encoded({Value::L(0), Value::L(3), Value::B("abc")}),
             [&](Archive& archive) { EXPECT_FALSE(bad.Read(archive, 2.296f)); });
    EXPECT_TRUE(bad.IsEmpty());

    // A PNG whose header asks for ten billion pixels is refused before decoding.
    std::string huge(bytes.begin(), bytes.begin() + 33);
    // The 33 bytes kept are the PNG's 8-byte signature and its whole 25-byte IHDR chunk, in which
    // width and height lie at 16 and 20, high byte first.
    for (int at : {16, 20}) {
        const unsigned char edge[4] = {0x00, 0x01, 0x86, 0xa0}; // 100000
        std::memcpy(&huge[static_cast<size_t>(at)], edge, 4);
    }
    EXPECT_FALSE(bad.SetFromBytes(huge));
    EXPECT_FALSE(bad.SetFromBytes("GIF89a"));
    EXPECT_TRUE(bad.SetFromBytes(bytes));
}

TEST_F(MaterialTest, CubeTexturesAreRenumberedAndReadBackInOrder)
{
    std::vector<std::unique_ptr<DeviceLessCubeTexture>> made;
    for (int i = 0; i < 9; ++i)
        made.push_back(std::make_unique<DeviceLessCubeTexture>());
    EXPECT_EQ(made.back()->GetId(), 9);
    // Indexes are erased from the highest down, so that no erasure shifts one still to come. The
    // element at index n has id n + 1.
    for (int drop : {7, 6, 5, 3, 2, 0})
        made.erase(made.begin() + drop);
    // Ids 2, 5 and 9 are left.
    ASSERT_EQ(made.size(), 3u);
    made[0]->name = "north";
    // The id from GetByName is a temporary, so the face must hold a use of its own, or Sky would
    // be dropped at the end of this statement.
    made[1]->SetFace(2, TheMaterialContainer.GetByName("Sky", true));
    TheMaterialContainer.BeginWrite();
    std::string bytes = Written([](Archive& archive) { WriteAllCubeTextures(archive); });
    // Writing closes the gaps: 2, 5 and 9 become 1, 2 and 3. A texture made afterwards therefore
    // gets 4, and its short scope takes it out of the registry again.
    EXPECT_EQ(made[0]->GetId(), 1);
    EXPECT_EQ(made[2]->GetId(), 3);
    {
        DeviceLessCubeTexture next;
        EXPECT_EQ(next.GetId(), 4);
    }
    // The originals must be gone before the read, so that what the registry holds afterwards came
    // from the archive. The textures read back are left to the fixture's destructor.
    made.clear();
    ASSERT_TRUE(GetCubeTextures().empty());
    TheMaterialContainer.BeginRead(false);
    ReadBack(bytes, [](Archive& archive) { EXPECT_TRUE(ReadAllCubeTextures(archive, 2.296f)); });
    const auto& registry = GetCubeTextures();
    ASSERT_EQ(registry.size(), 3u);
    EXPECT_EQ(registry.begin()->first, 1);
    EXPECT_EQ(registry.at(1)->name, "north");
    EXPECT_EQ(TheMaterialContainer.Find(registry.at(2)->GetFace(2))->name, "Sky");
}

TEST_F(MaterialTest, ObjectMaterialsGiveTheRendererItsBlocks)
{
    ObjectMaterial surface;
    EXPECT_EQ(&surface.GetParameters(), &ObjectMaterial::DefaultParameters);
    surface.SetPrimary(MaterialId::Untracked(MaterialId::GetLastId() + 50));
    EXPECT_TRUE(surface.GetPrimary().IsEmpty());
    EXPECT_EQ(surface.GetPrimaryRecord(), nullptr);

    MaterialId plain = Add(ImageMaterial(0, "Plain"));
    surface.SetPrimary(plain);
    EXPECT_EQ(&surface.GetParameters(), &ObjectMaterial::TexturedParameters);

    Material& record = *TheMaterialContainer.Find(plain);
    record.parameters = std::make_unique<MaterialParameters>();
    record.parameters->diffuse = Vec4(0.2f, 0.4f, 0.6f, 1.0f);
    record.parameters->unlit = true;
    // An unlit material moves its diffuse colour to emissive and zeroes diffuse and specular, so
    // the colour shows without any light.
    const MaterialParameters& unlit = surface.GetParameters();
    EXPECT_EQ(unlit.diffuse, Vec4(0, 0, 0, 0));
    EXPECT_EQ(unlit.specular, Vec4(0, 0, 0, 0));
    EXPECT_EQ(unlit.emissive, record.parameters->diffuse);

    // The record's flag follows the tri-mesh gate; the secondary its own.
    surface.SetFlag(true);
    TheMaterialContainer.BeginWrite();
    std::string bytes = Written([&](Archive& archive) { surface.Write(archive); });
    // The same bytes are read under two versions. At 2.233 the flag is not read and is still the
    // next value, so ReadType gives something other than 0; at 2.234 it is consumed and nothing is
    // left.
    for (float version : {2.233f, 2.234f}) {
        ObjectMaterial read;
        bool flagLeft = false;
        TheMaterialContainer.BeginRead(false);
        ReadBack(bytes, [&](Archive& archive) {
            read.Read(archive, version);
            flagLeft = archive.ReadType() != 0;
        });
        EXPECT_EQ(read.GetFlag(), version > 2.233f) << version;
        EXPECT_EQ(flagLeft, version <= 2.233f) << version;
        EXPECT_EQ(read.GetPrimaryRecord()->name, "Plain");
    }
}

} // namespace
} // namespace tarvik::testing
