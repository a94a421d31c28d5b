// The scene section as a simulation file's load reads it: a scene built in
// code comes back whole; sections of older versions, built value by value
// from the rows they had, are converted and linked; damaged sections leave an
// empty scene and a message.
#include "sceneeditor/tests/scene_editor_fixture.h"

#include <random>

#include "core/math/oriented_box.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/item_link.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_light.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure_kinds.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/objects/program_block.h"

namespace tarvik::testing {
namespace {

class EngineEditorTest : public SceneEditorTest {
protected:
    void BuildScene()
    {
        TheSceneEngine.ClearScene();
        auto* tank = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        tank->SetName("Tank");
        auto* inlet = new EmptyItem(tank->GetSlot(), nullptr, false);
        inlet->SetName("Inlet");
        auto* sky = new DeviceLessCubeTexture;
        sky->name = "sky";
        TheSceneEngine.GetEnvironmentMaps().push_back(sky);
        TheSceneEngine.AddLight(std::make_unique<ObjectLight>());

        WalkingAreaReference hall(new WalkingArea);
        hall.Get()->SetName("Hall");
        hall.Get()->simItemId = 5;
        hall.Get()->onEnter.objectId = 5;
        hall.Get()->onEnter.procedureId = ProcedureKind::Ex3DEnterArea;
        hall.Get()->AddLink("Door");
        TheSceneEngine.GetWalkingAreas().push_back(hall);
        TheSceneEngine.GetWalkingAreas().emplace_back();
        ItemLinkReference valve(new ItemLink);
        valve.Get()->SetName("Valve");
        valve.Get()->Attach(tank);
        valve.Get()->SetValue(6);
        TheSceneEngine.GetItemLinks().push_back(valve);

        auto* level = new FloatVariable;
        level->name = "level";
        level->value = 2.5f;
        TheSceneEngine.GetVariables().emplace_back(level);
        hall.Get()->GetVariables().push_back(TheSceneEngine.GetVariables().front());
        TheSceneEngine.GetSceneGroups().front().groups.emplace_back("mirror");
        TheSceneEngine.GetSceneGroups().emplace_back();
    }
};

TEST_F(EngineEditorTest, ASceneBuiltInCodeComesBackWhole)
{
    BuildScene();
    const std::string first = SceneBytes();
    TheEngineEditor.ResetScene();
    DeleteAllCubeTextures();
    ASSERT_TRUE(Load(first, CurrentFileVersion)) << Log();
    EXPECT_FALSE(TheEngineEditor.startInWalkView) << "the writer writes 0";
    EXPECT_EQ(SceneBytes(), first);

    // What came back, and the links rebuilt from the objects' own ids.
    ASSERT_EQ(Root()->GetChildren().size(), 1u);
    EXPECT_EQ(Root()->GetChildren().front()->GetItem()->GetName(), "Tank");
    ASSERT_EQ(TheSceneEngine.GetWalkingAreas().size(), 2u);
    EXPECT_TRUE(TheSceneEngine.GetWalkingAreas().back().IsEmpty());
    EXPECT_EQ(TheSceneEngine.GetLights().size(), 1u);
    EXPECT_EQ(TheSceneEngine.GetEnvironmentMaps().size(), 1u);
    EXPECT_EQ(TheSceneEngine.GetSceneGroups().size(), 2u);
    EXPECT_EQ(TheSimItemLinks.AreaByItemId().count(5), 1u);
    EXPECT_EQ(TheSimItemLinks.LinkByItemId().count(6), 1u);
    WalkingArea* hall = TheSceneEngine.GetWalkingAreas().front().Get();
    EXPECT_EQ(hall->onEnter.procedureId, ProcedureKind::Ex3DEnterArea);
    ASSERT_EQ(hall->GetVariables().size(), 1u);
    EXPECT_EQ(hall->GetVariables()[0].Get(), TheSceneEngine.GetVariables()[0].Get());

    // Into a fresh program: the same bytes again.
    TheEngineEditor.ResetScene();
    DeleteAllCubeTextures();
    EXPECT_TRUE(TheSceneEngine.GetWalkingAreas().empty());
    EXPECT_TRUE(TheSimItemLinks.AreaByItemId().empty());
    ASSERT_TRUE(Load(first, CurrentFileVersion)) << Log();
    EXPECT_EQ(SceneBytes(), first);
}

// A section of version v as the writer of that version laid it out, value by
// value: two top slots, one walking area with a link (from 2.181) or the old
// walking-area tree (below 2.181), one item link.
struct OldSection {
    float v;
    int32_t areaItem = 0;      // the area's linked item (from 2.219)
    int32_t enterKind = 20;    // the area's stored record kinds (from 2.217)
    int32_t leaveKind = 21;
    int32_t linkValue = 0;     // the link's linked item (from 2.219)

    bool Above(double t) const { return VersionAbove(v, t); }
    bool Below(double t) const { return VersionBelow(v, t); }

    void Item(Archive& a, const std::string& name) const
    {
        a.WriteLong(2); // an empty item
        a.WriteLong(1);
        a.WriteLong(0);
        a.WriteLong(0);
        a.WriteLong(1);
        a.WriteString(name);
        OrientedBox().Save(a);
        if (Above(2.145))
            a.WriteLong(0);
        if (Above(2.187))
            a.WriteLong(0);
        if (Above(2.207))
            a.WriteLong(0);
    }
    // A slot with an item of that name (none for ""), and children.
    void Slot(Archive& a, const std::string& item, const std::vector<std::string>& children, int depth = 0) const
    {
        a.WriteLong(item.empty() ? 0 : 1);
        if (!item.empty())
            Item(a, item);
        OrientedBox().Save(a);
        OrientedBox().Save(a);
        a.WriteLong(static_cast<int32_t>(children.size()));
        for (const std::string& child : children)
            Slot(a, child, {}, depth + 1);
    }
    void Link(Archive& a, const std::string& name) const
    {
        a.WriteString(name);
        a.WriteLong(0);
        if (Above(2.205))
            a.WriteString("");
        if (Above(2.219))
            a.WriteLong(linkValue);
        if (Above(2.235))
            a.WriteLong(1);
        if (Above(2.225)) {
            a.WriteLong(linkValue);
            a.WriteLong(11);
        }
        if (Above(2.229))
            a.WriteLong(0);
    }
    void Area(Archive& a) const
    {
        a.WriteString("Hall");
        a.WriteLong(0);
        a.WriteLong(1);
        a.WriteLong(1);
        Link(a, "Door");
        if (Above(2.189)) {
            Vec3().Save(a);
            a.WriteLong(0);
            a.WriteFloat(0.0f);
            a.WriteFloat(0.0f);
        }
        if (Above(2.199))
            Link(a, "");
        if (Above(2.217)) {
            for (int32_t kind : {enterKind, leaveKind}) {
                a.WriteLong(1);
                a.WriteLong(areaItem);
                a.WriteLong(kind);
            }
        }
        if (Above(2.231)) {
            a.WriteLong(areaItem);
            a.WriteLong(22);
        }
        if (Above(2.241)) {
            a.WriteLong(areaItem);
            a.WriteLong(23);
        }
        if (Above(2.219))
            a.WriteLong(areaItem);
        if (!Below(2.267))
            a.WriteLong(0);
    }
    std::string Bytes() const
    {
        return Written([&](Archive& a) {
            if (Above(2.243))
                a.WriteLong(0);
            if (Above(2.267))
                a.WriteLong(0);
            if (!Below(2.179)) {
                a.WriteFloat(170.0f);
                a.WriteFloat(0.5f);
                a.WriteFloat(0.2f);
                a.WriteLong(1);
                a.WriteLong(1);
                if (Above(2.275))
                    a.WriteLong(0);
            }
            a.WriteLong(1); // start in the walk view
            a.WriteLong(4);
            Slot(a, "", {"Tank", "Pump"});
            if (!Below(2.181)) {
                a.WriteLong(2);
                a.WriteLong(1);
                Area(a);
                a.WriteLong(0);
                a.WriteLong(1);
                a.WriteLong(1);
                Link(a, "Valve");
            }
            a.WriteLong(0); // variable list
            a.WriteLong(0); // references
            if (Below(2.227)) {
                a.WriteLong(0);
                a.WriteLong(2);
                a.WriteLong(1);
                a.WriteLong(7);
                a.WriteLong(0);
            }
            if (Below(2.181)) {
                // The old tree: its one top slot holds the areas' slots.
                a.WriteLong(0);
                OrientedBox().Save(a);
                OrientedBox().Save(a);
                a.WriteLong(1);
                Slot(a, "", {"Hall", "", "Yard"});
            }
            if (Above(2.193)) {
                a.WriteLong(0);
                if (Above(2.221) && !Above(2.223))
                    a.WriteLong(0); // the area's one link
            }
            if (Above(2.221) && Below(2.223))
                a.WriteLong(0); // the item link
            if (Above(2.267))
                a.WriteLong(0);
            if (Above(2.291))
                a.WriteLong(0);
        });
    }
};

TEST_F(EngineEditorTest, OlderSectionsAreConvertedAndLinked)
{
    struct Case {
        float v;
        const char* what;
        int32_t areas;        // walking areas after the load
        bool itemsCreated;    // the fix-up below 2.221 made linked items
        int32_t linkKind;     // the item link's record kind afterwards
        int32_t initKind;     // the area's kind-12 record afterwards
        int32_t enterKind;
    };
    const std::vector<Case> cases = {
        {2.18f, "old walking-area tree", 2, true, 0, 12, 13},
        {2.2f, "areas in rows, items made", 1, true, 0, 12, 13},
        {2.222f, "extras dropped, kind fix-ups", 1, false, 0, 12, 13},
        {2.226f, "no item-link kind fix-up", 1, false, 11, 12, 13},
        {2.245f, "renumbering only", 1, false, 11, 22, 13},
        {2.296f, "current: nothing converted", 1, false, 11, 22, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldSection section{c.v};
        const size_t itemsBefore = ItemCount();
        // From 2.219 areas and links name their item: a programmable one with
        // procedures of the old numbers.
        ProgramBlock* block = nullptr;
        int32_t id = 0;
        if (!VersionBelow(c.v, 2.221)) {
            SimObj* owner = AddItem("Mixer");
            block = &owner->programBlocks->DefaultBlock();
            block->list.FindOrCreate(20, &Executive().system);
            block->list.FindOrCreate(21, &Executive().system);
            id = owner->id;
            section.areaItem = id;
            section.linkValue = id;
        }
        ASSERT_TRUE(Load(section.Bytes(), c.v)) << Log();
        EXPECT_TRUE(TheEngineEditor.startInWalkView);
        // Several stored top slots all come below the geometry root, in order.
        ASSERT_EQ(Root()->GetChildren().size(), 2u);
        EXPECT_EQ(Root()->GetChildren().front()->GetItem()->GetName(), "Tank");
        EXPECT_EQ(Root()->GetChildren().back()->GetItem()->GetName(), "Pump");
        ASSERT_EQ(static_cast<int32_t>(TheSceneEngine.GetWalkingAreas().size()), c.areas + (c.v >= 2.181f));
        WalkingArea* area = TheSceneEngine.GetWalkingAreas().front().Get();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetName(), "Hall");
        if (c.itemsCreated) {
            EXPECT_GT(ItemCount(), itemsBefore);
            EXPECT_NE(Executive().system.FindItemByName("Hall", 0), nullptr);
            EXPECT_EQ(TheSimItemLinks.AreaByItemId().count(area->simItemId), 1u);
        } else {
            EXPECT_EQ(ItemCount(), itemsBefore + 1);
            EXPECT_EQ(area->simItemId, id);
        }
        if (c.v >= 2.181f) {
            ASSERT_EQ(TheSceneEngine.GetItemLinks().size(), 1u);
            EXPECT_EQ(TheSceneEngine.GetItemLinks().front()->GetProcedure().procedureId, c.linkKind);
            EXPECT_EQ(TheSceneEngine.GetWalkingAreas().front()->GetLinks().size(), 1u);
        }
        EXPECT_EQ(area->onWalkViewStart.procedureId, c.initKind);
        EXPECT_EQ(area->onEnter.procedureId, c.enterKind);
        EXPECT_EQ(TheSceneEngine.GetSceneGroups().size(), 1u) << "the default group";
        if (block && c.enterKind == ProcedureKind::Ex3DEnterArea) {
            // The renumbered procedures took the event kinds.
            EXPECT_NE(block->list.Find(ProcedureKind::Ex3DEnterArea), nullptr);
            EXPECT_NE(block->list.Find(ProcedureKind::Ex3DExitArea), nullptr);
            EXPECT_EQ(block->list.Find(20), nullptr);
        }
        TheEngineEditor.ResetScene();
        EXPECT_EQ(ItemCount(), itemsBefore) << "the reset removes the linked items";
    }

    GetMessageLog().ClearLog();
    EXPECT_FALSE(Load(OldSection{2.166f}.Bytes(), 2.166f)) << "too old";
    EXPECT_TRUE(TheSceneEngine.GetWalkingAreas().empty());
}

TEST_F(EngineEditorTest, CutAndHostileSectionsFailWithAMessageAndAnEmptyScene)
{
    BuildScene();
    const std::string scene = SceneBytes();
    // Every cut point of the section: false, one message, nothing kept.
    for (size_t cut = 1; cut < scene.size(); cut += 3) {
        GetMessageLog().ClearLog();
        EXPECT_FALSE(Load(scene.substr(0, cut), CurrentFileVersion)) << cut;
        EXPECT_LE(GetMessageLog().Messages().size(), 1u) << cut;
        EXPECT_TRUE(TheSceneEngine.GetWalkingAreas().empty()) << cut;
        EXPECT_TRUE(TheSceneEngine.GetItemLinks().empty()) << cut;
        EXPECT_TRUE(Root()->GetChildren().empty()) << cut;
        EXPECT_EQ(TheSceneEngine.GetSceneGroups().size(), 1u) << cut;
    }

    // Counts far beyond the data.
    const int32_t huge = 0x7fffffff;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"lights", Encoded({Value::L(huge)})},
        {"environment maps", Encoded({Value::L(0), Value::L(huge)})},
        {"slot items", Encoded({Value::L(0), Value::L(0), Value::F(1), Value::F(1), Value::F(1), Value::L(0),
                                Value::L(2), Value::L(0), Value::L(0), Value::L(0), Value::L(huge)})},
        {"negative count", Encoded({Value::L(-5)})},
        {"text for a count", Encoded({Value::S("lights")})},
    };
    for (const auto& [what, bytes] : cases) {
        GetMessageLog().ClearLog();
        EXPECT_FALSE(Load(bytes, CurrentFileVersion)) << what;
        EXPECT_EQ(GetMessageLog().Messages().size(), 1u) << what << Log();
        EXPECT_TRUE(Root()->GetChildren().empty()) << what;
    }
}

// Only the clean end of the data is "no scene". A section that cannot be read
// from its first value is damaged like one cut further in: it is reported,
// and the load says the file held a scene it could not read.
TEST_F(EngineEditorTest, ASectionUnreadableFromItsFirstValueIsReportedAsDamaged)
{
    std::mt19937 random(40);
    std::string noise(64, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"zeroed", std::string(64, '\0')},
        {"0xff", std::string(64, '\xff')},
        {"random", noise},
        {"cut in the first value", SceneBytes().substr(0, 3)},
    };
    for (const auto& [what, bytes] : cases) {
        GetMessageLog().ClearLog();
        EXPECT_FALSE(Load(bytes, CurrentFileVersion)) << what;
        EXPECT_TRUE(TheEngineEditor.SceneUnreadable()) << what;
        EXPECT_EQ(GetMessageLog().Messages().size(), 1u) << what << Log();
        EXPECT_TRUE(Root()->GetChildren().empty()) << what;
    }

    // The flag of a section and nothing after it: no scene, and nothing to say.
    GetMessageLog().ClearLog();
    EXPECT_FALSE(Load("", CurrentFileVersion));
    EXPECT_FALSE(TheEngineEditor.SceneUnreadable());
    EXPECT_TRUE(GetMessageLog().Messages().empty()) << Log();

    // A whole section reads, and leaves no mark.
    BuildScene();
    EXPECT_TRUE(Load(SceneBytes(), CurrentFileVersion));
    EXPECT_FALSE(TheEngineEditor.SceneUnreadable());
}

} // namespace
} // namespace tarvik::testing
