/*
 * Tests the values that refer to a scene: locations placed in areas, strings that turn into
 * material resources, and 3D variables kept in a list. The area placement, the folder for relative
 * picture names and the conversion switch are shared by the whole process, so a test that sets one
 * puts it back. Archives are written to memory and read again, once with the version number
 * altered to imitate an older file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/archive/paths.h"
#include "language/tests/values_test_support.h"
#include "language/values/location_values.h"
#include "language/values/numobj_list.h"
#include "language/values/scalar_values.h"

namespace tarvik {
namespace {

using testing::MemoryArchive;
using testing::Units;

// Installs itself for its own lifetime and then restores the former placement, so it must outlive
// the calls that rely on it.
class FakeAreas : public AreaPlacement {
public:
    FakeAreas() { previous = SetAreaPlacement(this); }
    ~FakeAreas() override { SetAreaPlacement(previous); }
    bool GetWorldCentre(int32_t areaId, float centre[3]) const override
    {
        // Only area 7 exists; for others the centre is left unwritten, and the caller must go by
        // the result.
        if (areaId != 7)
            return false;
        centre[0] = 10;
        centre[1] = 20;
        centre[2] = 30;
        return true;
    }

private:
    AreaPlacement* previous;
};

TEST(Locations, MembersEqualityAndAreas)
{
    NumObjLocation3D loc("loc");
    loc.Location().area_id = -1;
    // The id is read as unsigned, so -1 gives 2^32 - 1, which as a float rounds to the same number
    // as the literal.
    EXPECT_EQ(loc.GetIndexedValue(5), 4294967295.0f);
    loc.SetIndexedValue(5, 7.9f);
    EXPECT_EQ(loc.Location().area_id, 7);
    loc.SetIndexedValue(4, 1.5f);
    EXPECT_EQ(loc.GetIndexedValue(4), 1.5f);
    // Past the last member, reading gives infinity and writing does nothing.
    EXPECT_EQ(loc.GetIndexedValue(6), std::numeric_limits<float>::infinity());
    loc.SetIndexedValue(9, 1); // nothing

    // What follows the last dot decides, whatever stands before it. An unknown member gives -1, an
    // empty name -2.
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"loc.rotation_y", 4}, {"a.b.x", 0}, {"loc.w", -1}, {"loc.area_id", 5}, {"loc", -1}, {"z", 2},
                 {"", -2}};
    for (const Case& c : cases)
        EXPECT_EQ(loc.GetMemberIndex(c.name), c.index) << c.name;

    Location3D a, b;
    // Coordinates and rotations are compared with a tolerance, but the area id exactly.
    b.rotation_x = 1e-9f;
    EXPECT_EQ(a, b);
    b.area_id = 1;
    EXPECT_NE(a, b);

    FakeAreas areas;
    Location3D placed;
    float world[3] = {11, 22, 33};
    // Stores the offset from the area's centre: 11 - 10 = 1, 22 - 20 = 2, 33 - 30 = 3.
    // GetWorldPosition adds the centre again, so y returns to 22.
    placed.SetInArea(7, world);
    EXPECT_EQ(placed.x, 1);
    EXPECT_EQ(placed.z, 3);
    float back[3];
    placed.GetWorldPosition(back);
    EXPECT_EQ(back[1], 22);
    placed.SetInArea(8, world); // no such area: the world position itself
    EXPECT_EQ(placed.x, 11);
}

TEST(Resources, StringsNamingMaterialsOrPicturesBecomeResources)
{
    Units();
    testing::FakeMaterials materials;
    materials.byName["Steel"] = 3;
    materials.byName["valve.gif"] = 4;
    testing::TempConfigHome folder;
    std::filesystem::create_directories(folder.Folder() + "/pumps");
    std::ofstream(folder.Folder() + "/pumps/valve.png") << "png";
    std::ofstream(folder.Folder() + "/valve.PnG") << "png";
    // Takes the path of a file and keeps its folder, against which the relative names below are
    // resolved.
    StoreFolderOfPath(folder.Folder() + "/sim.sos");

    // The ids 101 to 103 are handed out one per picture in the order of the rows, even when two
    // rows mean the same file, so the rows cannot be reordered freely. A backslash separates
    // folders too, and the picture's name drops its folder. The .gif is found by its material name
    // and not as a picture.
    struct Case {
        const char* text;
        int32_t id; // 0: stays a string
        const char* imageName;
    } cases[] = {
        {"pumps/valve.png", 101, "valve.png"},
        {"valve.PnG", 102, "valve.PnG"},
        {"pumps\\valve.png", 103, "valve.png"},
        {"missing.png", 0, nullptr},
        {"valve.gif", 4, nullptr},
        {"Steel", 3, nullptr},
        {"Iron", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NumObjLocalTrueString text("picture");
        text.SetString(c.text);
        // Cleared so that a name left by an earlier row cannot satisfy this one.
        materials.lastImageName.clear();
        std::unique_ptr<NumObj> converted = ConvertStringToResource(text);
        if (!c.id) {
            EXPECT_EQ(converted, nullptr);
            continue;
        }
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(converted->Kind(), KindResource);
        EXPECT_EQ(converted->GetName(), "picture");
        EXPECT_EQ(converted->AsResource().GetId(), c.id);
        if (c.imageName) {
            EXPECT_EQ(materials.lastImageName, c.imageName);
        }
    }
    NumObjLocalFloat number("n");
    EXPECT_EQ(ConvertStringToResource(number), nullptr);

    // An old list's string values are converted as they are read.
    NumObjList list;
    list.AddString("skin")->SetString("Steel");
    MemoryArchive memory;
    memory.Write([&](Archive& a) { list.Save(a); });
    std::string bytes = memory.Str();
    // The same list as written by version 2.1 (the float after the count).
    NumObjList old;
    {
        std::string patched = bytes;
        float v = 2.1f;
        // The count takes five bytes, a tag and four of data, and the float's tag is at index 5,
        // so its data starts at 6.
        std::memcpy(&patched[6], &v, 4);
        std::stringbuf buffer(patched);
        Archive a(&buffer, false);
        old.Load(a, false, nullptr, false);
    }
    ASSERT_NE(old.Find("skin"), nullptr);
    EXPECT_EQ(old.Find("skin")->Kind(), KindResource);
    NumObjList current;
    memory.Read([&](Archive& a) { current.Load(a, false, nullptr, false); });
    EXPECT_EQ(current.Find("skin")->Kind(), KindString);
    // With the switch on, strings of the current version are converted as well; it is turned off
    // directly after the one load that needs it.
    SetConvertStringsToResources(true);
    NumObjList converted;
    memory.Read([&](Archive& a) { converted.Load(a, false, nullptr, false); });
    SetConvertStringsToResources(false);
    EXPECT_EQ(converted.Find("skin")->Kind(), KindResource);
    // Forgets the folder, which is about to disappear with the test.
    StoreFolderOfPath("");
}

TEST(SceneVariables, ListsKeepThemOutOfTheFile)
{
    Units();
    auto* variable = new testing::FakeVariable(); // owned by its references
    variable->number = 2;
    NumObjList list;
    NumObj* scene = list.Append(std::make_unique<NumObj3D>(VariableReference(variable)));
    list.AddLocalFloat("after")->SetFloat(5);
    MemoryArchive memory;
    memory.Write([&](Archive& a) { list.Save(a); });
    // Reads back into the same list. The file has only kind and name for the scene value, so the
    // reader steps over it, leaves its variable attached and still finds the value after it.
    memory.Read([&](Archive& a) { list.Load(a, false, nullptr, false); });
    EXPECT_EQ(list.Find("noname"), scene);
    EXPECT_EQ(scene->As3D().Get(), variable);
    EXPECT_EQ(list.Find("after")->GetFloat(), 5);
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
} // namespace tarvik
