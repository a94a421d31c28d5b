// Scene variables: texts and records of every kind, the variable list and
// its index references, and the value lists of the run-time snapshot.
#include "engine/scene/item_link.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/tests/scene_fixture.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/walking_area.h"
#include "core/archive/paths.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <unistd.h>

namespace tarvik::testing {
namespace {

// The texts in these tests name "Hall" and "Valve", and they resolve because the constructor puts
// a walking area and an item link of those names into the engine's own lists.
class VariableTest : public SceneTest {
protected:
    VariableTest()
    {
        InstallSceneVariables();
        hall = WalkingAreaReference(new WalkingArea);
        hall.Get()->SetName("Hall");
        TheSceneEngine.GetWalkingAreas().push_back(hall);
        pump = Group("Pump");
        valve = ItemLinkReference(new ItemLink);
        valve.Get()->SetName("Valve");
        valve.Get()->Attach(pump);
        TheSceneEngine.GetItemLinks().push_back(valve);
    }
    // By now the references a test body held in local vectors are gone, so this cleanup also drops
    // the variables they kept alive and the next test starts without them.
    ~VariableTest() override { CleanupVariableList(); }

    // The returned pointer owns nothing: the reference put into the list keeps the variable alive.
    // It points at the variable and not at the vector's slot, so it stays valid when the vector
    // grows.
    template <typename T>
    static T* Held(std::vector<VariableReference>& list, const std::string& name)
    {
        auto* variable = new T;
        variable->name = name;
        list.emplace_back(variable);
        return variable;
    }

    WalkingAreaReference hall;
    EmptyItem* pump = nullptr;
    ItemLinkReference valve;
};

// Numbers as text in the "C" form even where the locale writes a comma.
class GermanLocale {
public:
    // Passing null only asks for the current locale. The answer is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    GermanLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        // If the locale is missing, setlocale returns null and changes nothing, so the
        // destructor's restore does no harm in that case.
        available = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool available = false;

private:
    std::string previous;
};

TEST_F(VariableTest, EveryKindsTextAndRecordComeBack)
{
    // It lives to the end of the test, so setting, printing, saving and reading all run under a
    // locale that writes 1,5 for 1.5.
    GermanLocale german;
    // Without this stop the test would run on under the old locale and could pass without having
    // met a decimal comma.
    ASSERT_TRUE(german.available) << "the de_DE.UTF-8 locale is installed by scripts/setup";

    struct Case {
        int32_t kind;
        std::string text;
        const char* keyword;
    };
    const std::vector<Case> cases = {
        {1, "1.5000", "float"},
        {1, "-273.1500", "float"},
        {2, "-42", "int"},
        {3, "Valve", "link"},
        {4, "Hall:2:(1.50,-2.25,3.00):(0.10,0.20)", "location"},
        {4, "NULL", "location"},
        {5, "alarm.wav", "sound"},
        {6, "Tank 3, level", "string"},
        {7, "Hall/Trans./3", "exzone"},
        {7, "Hall/CrossPA/0", "exzone"},
        {7, "Hall/2/5", "exzone"},
        {8, "proc_call", "proc_call"},
        {9, "Light #2 @ Valve", "light"},
        {9, "Light #0 @ [root]", "light"},
        {9, "???", "light"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Variable> variable = MakeVariable(c.kind);
        ASSERT_TRUE(variable) << c.kind;
        EXPECT_STREQ(variable->GetKeyword(), c.keyword);
        // Kind 8 is given no text; its Text() is expected to equal its keyword.
        if (c.kind != 8) {
            EXPECT_TRUE(variable->SetFromText(c.text)) << c.text;
        }
        EXPECT_EQ(variable->Text(), c.text);
        variable->name = "v";
        std::unique_ptr<Variable> read;
        // The variable goes through its binary record and comes back through the factory function,
        // which has to pick the right class from the kind stored in the record.
        ReadBack(Written([&](Archive& archive) { variable->Save(archive); }),
                 [&](Archive& archive) { read = CreateVariableFromArchive(archive, 2.296f); });
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->Text(), c.text) << "record of " << c.keyword;
        EXPECT_EQ(read->name, "v");
        // Assignment works between two variables of one kind; further down, a float refuses an
        // integer.
        EXPECT_TRUE(read->AssignFrom(*variable));
    }

    IntegerVariable count;
    // The fraction is cut off, not rounded: 2.9 gives 2.
    count.SetFloat(2.9f);
    EXPECT_EQ(count.Text(), "2");
    // Converting NaN to an integer is undefined in C++, so SetFloat has to catch it first; the
    // agreed result is 0.
    count.SetFloat(std::nanf(""));
    EXPECT_EQ(count.value, 0);
    FloatVariable real;
    EXPECT_FALSE(real.AssignFrom(count));
    // Leading blanks and the plus sign are accepted, and reading stops at the "x", which leaves
    // 2.5.
    real.SetFromText("  +2.5x");
    EXPECT_EQ(real.value, 2.5f);
    LinkVariable link;
    // A link text must match the name of a link in the engine's list, and the fixture adds just
    // "Valve".
    EXPECT_FALSE(link.SetFromText("Nowhere"));
}

TEST_F(VariableTest, RecordsOfUnknownKindsAndTheNoDynamicStateGate)
{
    // Kinds 1 to 9 are the ones used above, so 0 and 10 are the nearest numbers outside them.
    for (int32_t kind : {0, 10, -1}) {
        ReadBack(Encoded({Value::L(kind), Value::S("x")}), [](Archive& archive) {
            EXPECT_EQ(CreateVariableFromArchive(archive, 2.296f), nullptr);
        });
    }
    std::unique_ptr<Variable> older, newer;
    // At 2.236 the record is kind, name and value. Reading a flag here would take the 7 for it and
    // leave nothing for the value.
    ReadBack(Encoded({Value::L(2), Value::S("n"), Value::L(7)}),
             [&](Archive& archive) { older = CreateVariableFromArchive(archive, 2.236f); });
    // At 2.238 a flag stands between name and value. A reader that missed it would return 1
    // instead of 7.
    ReadBack(Encoded({Value::L(2), Value::S("n"), Value::L(1), Value::L(7)}),
             [&](Archive& archive) { newer = CreateVariableFromArchive(archive, 2.238f); });
    EXPECT_EQ(older->Text(), "7");
    EXPECT_FALSE(older->HasNoDynamicState());
    EXPECT_EQ(newer->Text(), "7");
    EXPECT_TRUE(newer->HasNoDynamicState());
}

TEST_F(VariableTest, TheListKeepsHeldVariablesAndReferencesByIndex)
{
    std::vector<VariableReference> held;
    Held<FloatVariable>(held, "a");
    Held<StringVariable>(held, "b");
    Held<IntegerVariable>(held, "c");
    // A second reference to "b", which must be written with the same index and not as a fourth
    // variable.
    held.push_back(held[1]);

    std::string bytes = Written([&](Archive& archive) {
        SaveVariableList(archive);
        for (const VariableReference& reference : held)
            WriteVariableReference(archive, reference);
        WriteVariableReference(archive, VariableReference());
        // The list lets go while the vector still holds the variables. Clearing the vector
        // afterwards frees them, so the size of 3 checked below counts just what was loaded.
        CleanupVariableList();
    });
    held.clear();

    std::vector<VariableReference> read;
    ReadBack(bytes, [&](Archive& archive) {
        ASSERT_TRUE(LoadVariableList(archive, 2.296f));
        ASSERT_EQ(GetVariableList().size(), 3u);
        // Five references were written: "a", "b", "c", "b" again and an empty one.
        for (int i = 0; i < 5; ++i)
            read.push_back(ReadVariableReference(archive));
    });
    ASSERT_NE(read[1].Get(), nullptr);
    EXPECT_EQ(read[1].Get(), read[3].Get()) << "two references to one variable share its index";
    EXPECT_EQ(read[4].Get(), nullptr);
    // Only what is still held after the list lets go is saved again.
    read.erase(read.begin() + 2);
    // Erasing slot 2 removed the one reference to "c", so cleanup drops it. "a" and "b" stay, and
    // "b" counts once although two references hold it.
    CleanupVariableList();
    std::string again = Written([](Archive& archive) { SaveVariableList(archive); });
    ReadBack(again, [](Archive& archive) { EXPECT_EQ(archive.ReadLong(), 2); });
    CleanupVariableList();

    // Indices outside the list read as empty references.
    ReadBack(bytes, [](Archive& archive) { ASSERT_TRUE(LoadVariableList(archive, 2.296f)); });
    // The loaded list has the indices 0 to 2, so -1 and 3 lie directly outside. The second long of
    // the record is the index.
    for (int32_t index : {-1, 3}) {
        ReadBack(Encoded({Value::L(1), Value::L(index)}),
                 [](Archive& archive) { EXPECT_TRUE(ReadVariableReference(archive).IsEmpty()); });
    }
}

TEST_F(VariableTest, ValueListsSkipWhatIsGoneAndReadOn)
{
    std::vector<VariableReference> list;
    auto* speed = Held<FloatVariable>(list, "speed");
    auto* hidden = Held<IntegerVariable>(list, "hidden");
    auto* count = Held<IntegerVariable>(list, "count");
    auto* label = Held<StringVariable>(list, "label");
    speed->value = 1.0f;
    hidden->SetNoDynamicState(true);
    count->value = 5;
    label->value = "old";
    std::string bytes = Written([&](Archive& archive) { WriteVariableValues(list, archive); });
    // The leading count is 4, so it includes "hidden" although that variable has no dynamic state.
    ReadBack(bytes, [](Archive& archive) { EXPECT_EQ(archive.ReadLong(), 4); });

    // "speed" was renamed and "label" changed kind since the snapshot.
    speed->name = "velocity";
    // No variable is called "speed" any more, so the stored 1.0 finds no target and 9.0 must
    // survive.
    speed->value = 9.0f;
    count->value = 0;
    // The string variable makes way for a float of the same name. A match by name alone would put
    // a string record into a float.
    list.pop_back();
    Held<FloatVariable>(list, "label")->value = 3.0f;
    ReadBack(bytes, [&](Archive& archive) { EXPECT_TRUE(ReadVariableValues(list, archive, 2.296f)); });
    EXPECT_EQ(speed->value, 9.0f);
    // This record follows those of "speed" and "hidden", so 5 arrives only if skipped records are
    // read to their exact end.
    EXPECT_EQ(count->value, 5);
    EXPECT_EQ(static_cast<FloatVariable*>(list.back().Get())->value, 3.0f);

    count->value = 0;
    // An older version counts as success, but nothing is taken from the data, so the 0 set above
    // stays.
    ReadBack(bytes, [&](Archive& archive) { EXPECT_TRUE(ReadVariableValues(list, archive, 2.238f)); });
    EXPECT_EQ(count->value, 0) << "no value lists before 2.239";
    // Three bytes short, the data ends too early and the result must be false.
    ReadBack(bytes.substr(0, bytes.size() - 3),
             [&](Archive& archive) { EXPECT_FALSE(ReadVariableValues(list, archive, 2.296f)); });
}

TEST_F(VariableTest, SnapshotsCarryTheSceneAndAreaValuesPastAnAreaThatWent)
{
    auto* speed = Held<FloatVariable>(TheSceneEngine.GetVariables(), "speed");
    speed->value = 1.5f;
    auto* door = Held<IntegerVariable>(hall.Get()->GetVariables(), "door");
    door->value = 3;
    WalkingAreaReference yard(new WalkingArea);
    yard.Get()->SetName("Yard");
    auto& areas = TheSceneEngine.GetWalkingAreas();
    areas.push_back(yard);
    auto* gate = Held<StringVariable>(yard.Get()->GetVariables(), "gate");
    gate->value = "open";
    const std::string bytes = Written([](Archive& archive) { TheSceneEngine.SaveDynamicState(archive); });

    // The hall has gone since: its values are read and dropped, and the yard's still come.
    speed->value = 0.0f;
    door->value = 0;
    gate->value = "shut";
    // This removes the engine's reference, but the fixture's member still holds the hall, so the
    // pointer to "door" stays valid for the check below.
    areas.erase(std::find_if(areas.begin(), areas.end(),
                             [](const WalkingAreaReference& area) { return area.GetName() == "Hall"; }));
    ReadBack(bytes, [](Archive& archive) { EXPECT_TRUE(TheSceneEngine.LoadDynamicState(archive, 2.296f)); });
    EXPECT_EQ(speed->value, 1.5f);
    EXPECT_EQ(door->value, 0);
    EXPECT_EQ(gate->value, "open");

    gate->value = "shut";
    ReadBack(bytes, [](Archive& archive) { EXPECT_TRUE(TheSceneEngine.LoadDynamicState(archive, 2.238f)); });
    EXPECT_EQ(gate->value, "shut") << "no snapshot values before 2.239";
    ReadBack(bytes.substr(0, bytes.size() - 2),
             [](Archive& archive) { EXPECT_FALSE(TheSceneEngine.LoadDynamicState(archive, 2.296f)); });
    // The engine outlives the test, so variables left in its lists would still be there for the
    // next one.
    TheSceneEngine.GetVariables().clear();
    areas.clear();
}

// A PCM wave of 8 bytes of samples at 44,100 bytes a second.
std::string SmallWave()
{
    // RIFF numbers are stored low byte first, and shifting gives that order on any machine: 44100
    // is 0xAC44 and becomes 44 AC 00 00.
    const auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string s = "RIFF";
    // The size counts what follows this field: 4 for "WAVE", 24 for the format chunk and 16 for
    // the data chunk, 44 in all.
    put(s, 44, 4);
    s += "WAVEfmt ";
    put(s, 16, 4);
    put(s, 1, 2);
    put(s, 1, 2);
    put(s, 22050, 4);
    // Bytes per second are 22050 samples times 2 bytes, the figure the length check divides by.
    put(s, 44100, 4);
    put(s, 2, 2);
    put(s, 16, 2);
    s += "data";
    put(s, 8, 4);
    s += "abcdefgh";
    return s;
}

// A back end with a running sound system.
class SoundGFX final : public FakeGFX {
public:
    SoundGFX() { soundSystem = std::make_unique<FakeSoundSystem>(); }
};

TEST_F(VariableTest, SoundsComeFromTheSoundsFolderUnderTheBaseFolder)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("tarvik-sounds-" + std::to_string(getpid()));
    fs::create_directories(root / "sounds");
    std::ofstream(root / "sounds" / "pump.wav", std::ios::binary) << SmallWave();
    std::ofstream(root / "beside.wav", std::ios::binary) << SmallWave();
    const std::string savedBase = BaseFolder;
    BaseFolder = root.string(); // without a trailing separator
    SoundGFX gfx;
    FakeObjectFactory withSound(&gfx);
    ScopedObjectFactory live(&withSound);
    {
        // The inner block lets the references go while the back end and the object factory still
        // exist.
        std::vector<VariableReference> held;
        auto* pump = Held<SoundVariable>(held, "pump");
        EXPECT_EQ(pump->GetSound(), nullptr) << "no file name, no sound";
        EXPECT_TRUE(pump->SetFromText("pump.wav"));
        EXPECT_EQ(pump->Text(), "pump.wav");
        ObjectSound* made = pump->GetSound();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->fileName, (root / "sounds" / "pump.wav").string());
        // 8 bytes at 44100 bytes a second last about 0.00018 seconds.
        EXPECT_FLOAT_EQ(pump->GetLength(), 8.0f / 44100.0f);
        EXPECT_EQ(pump->GetSound(), made) << "made once";

        pump->SetVolume(-300);
        pump->Play(true);
        auto* fake = static_cast<FakeSound*>(made);
        EXPECT_TRUE(fake->playing);
        EXPECT_TRUE(fake->looping);
        EXPECT_FALSE(fake->in3D);
        EXPECT_EQ(fake->volume, -300);
        pump->SetVolume(-1.5f);
        EXPECT_EQ(fake->volume, -1.5f) << "the fraction of a decibel reaches the sound";
        pump->Play3D(*Group("Motor"), false);
        EXPECT_TRUE(fake->in3D);
        // The fake notes the loop flag of each play: true for the plain one, false for the one in
        // 3D.
        EXPECT_EQ(fake->plays, (std::vector<bool>{true, false}));
        EXPECT_EQ(static_cast<FakeSoundSystem*>(gfx.GetSoundSystem())->commits, 1);
        pump->Stop();
        EXPECT_FALSE(pump->IsPlaying());

        // The release lets every sound go; the next use makes it again.
        ReleaseAllVariableSounds();
        EXPECT_FALSE(pump->IsPlaying());
        EXPECT_NE(pump->GetSound(), nullptr);

        // Only the sounds folder is looked in, and a new name drops the sound.
        pump->SetFileName("beside.wav");
        // The file does exist, but beside the sounds folder, so a null result shows that the base
        // folder itself is not searched.
        EXPECT_EQ(pump->GetSound(), nullptr);
        EXPECT_EQ(pump->GetLength(), 0.0f);
    }
    BaseFolder = savedBase;
    // With an error code remove_all reports a failure there instead of throwing, so a leftover
    // folder does not fail the test.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
} // namespace tarvik::testing
