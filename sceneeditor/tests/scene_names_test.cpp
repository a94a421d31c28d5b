// The scene names of procedures: each of the six prefixes designates its
// variable, zone or procedure call in a scene of two walking areas with
// linked items; what designates nothing is reported as an unknown name.
#include "sceneeditor/tests/scene_editor_fixture.h"

#include "engine/scene/item_link.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/numobj.h"
#include "sceneeditor/scene_names.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/runtime/scenario.h"

namespace tarvik::testing {
namespace {

class SceneNamesTest : public SceneEditorTest {
protected:
    SceneNamesTest()
    {
        InstallSceneNames();
        hall = AddArea("Hall");
        yard = AddArea("Yard");
        hallLight = AddFloat(hall.Get()->GetVariables(), "Light");
        yardLight = AddFloat(yard.Get()->GetVariables(), "Light");
        gate = AddFloat(yard.Get()->GetVariables(), "Gate");
        valve = AddFloat(TheSceneEngine.GetVariables(), "Valve");

        // The pump's link in the hall, a lamp hanging below it, and a sign
        // at the scene's top level, in no area.
        hall.Get()->AddLink("Pump");
        const ItemLinkReference pumpLink = hall.Get()->GetLinks().back();
        pumpLink.Get()->AddChild(new ItemLink());
        pumpLink.Get()->GetChildren().back().Get()->SetName("Lamp");
        TheSceneEngine.GetItemLinks().emplace_back(new ItemLink());
        TheSceneEngine.GetItemLinks().back().Get()->SetName("Sign");
        for (const ItemLinkReference& link :
             {pumpLink, pumpLink.Get()->GetChildren().back(), TheSceneEngine.GetItemLinks().back()})
            TheSimItemLinks.LinkItemLink(link);
        pump = Linked(pumpLink.Get()->GetValue());
        lamp = Linked(pumpLink.Get()->GetChildren().back().Get()->GetValue());
        sign = Linked(TheSceneEngine.GetItemLinks().back().Get()->GetValue());
        hallItem = Linked(hall.Get()->simItemId);
        yardItem = Linked(yard.Get()->simItemId);

        // Procedures by name: the pump's Start in its own table and another
        // in the Drill scenario's, the yard's Open.
        drill = Executive().tables.scenarios.AddScenario("Drill", "");
        pumpStart = AddNamed(pump->programBlocks->DefaultBlock(), 1000, "Start");
        drillStart = AddNamed(pump->programBlocks->BlockFor(drill), 1001, "Start");
        yardOpen = AddNamed(yardItem->programBlocks->DefaultBlock(), 1000, "Open");
        pumpDrill = pump->programBlocks->BlockFor(drill).list.FindOrCreate(ProcedureKind::Ex3DInit, &Executive().system);
    }

    WalkingAreaReference AddArea(const std::string& name)
    {
        WalkingAreaReference area(new WalkingArea);
        area.Get()->SetName(name);
        TheSceneEngine.GetWalkingAreas().push_back(area);
        TheSimItemLinks.LinkWalkingArea(area);
        return area;
    }
    static FloatVariable* AddFloat(std::vector<VariableReference>& list, const std::string& name)
    {
        auto* variable = new FloatVariable();
        variable->name = name;
        list.emplace_back(variable);
        return variable;
    }
    SimObj* Linked(int32_t id)
    {
        SimObjBase* item = Executive().system.FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return static_cast<SimObj*>(item);
    }
    ProcedureForSimObj* AddNamed(ProgramBlock& block, int32_t kind, const std::string& name)
    {
        ProcedureForSimObj* procedure = block.list.FindOrCreate(kind, &Executive().system);
        procedure->userName = name;
        return procedure;
    }
    // The procedure whose names are resolved: the object's Simulate.
    static ProcedureForSimObj& Of(SimObj* object)
    {
        return *object->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    }

    WalkingAreaReference hall, yard;
    FloatVariable *hallLight = nullptr, *yardLight = nullptr, *gate = nullptr, *valve = nullptr;
    SimObj *pump = nullptr, *lamp = nullptr, *sign = nullptr, *hallItem = nullptr, *yardItem = nullptr;
    Scenario* drill = nullptr;
    ProcedureForSimObj *pumpStart = nullptr, *drillStart = nullptr, *yardOpen = nullptr, *pumpDrill = nullptr;
};

TEST_F(SceneNamesTest, EachPrefixDesignatesItsTargetAndUnknownNamesAreReported)
{
    enum Expect { Var, Zone, Call, Unknown };
    const struct Case {
        const char* name;
        ProcedureForSimObj* from;
        Expect expect;
        const Variable* variable = nullptr;  // Var
        const WalkingArea* area = nullptr;   // Zone
        int32_t layer = 0, zone = 0;         // Zone
        int32_t object = 0, kind = 0, scenario = -1; // Call
    } cases[] = {
        // "ex3d.": the area the running object stands for, directly, through
        // its link, or through the link its own link hangs below.
        {"ex3d.Light", &Of(hallItem), Var, hallLight},
        {"ex3d.Light", &Of(yardItem), Var, yardLight},
        {"ex3d.Light", &Of(pump), Var, hallLight},
        {"ex3d.Light", &Of(lamp), Var, hallLight},
        {"ex3d.Gate", &Of(yardItem), Var, gate},
        {"ex3d.Gate", &Of(pump), Unknown},  // the hall has no Gate
        {"ex3d.Light", &Of(sign), Unknown}, // a link in no area
        {"ex3d.", &Of(pump), Unknown},
        {"ex3d.Valve", &Of(pump), Unknown}, // scene-wide, not the area's
        {"g_ex3d.Valve", &Of(pump), Var, valve},
        {"g_ex3d.Light", &Of(pump), Unknown},
        {"p_ex3d.Yard.Light", &Of(pump), Var, yardLight},
        {"p_ex3d.Hall.Light", &Of(sign), Var, hallLight},
        {"p_ex3d.Hall.Gate", &Of(pump), Unknown},
        {"p_ex3d.Cellar.Light", &Of(pump), Unknown},
        {"p_ex3d.Yard", &Of(pump), Unknown},
        {"ez_ex3d.1.2", &Of(pump), Zone, nullptr, hall.Get(), 1, 2},
        {"ez_ex3d.0.7", &Of(yardItem), Zone, nullptr, yard.Get(), 0, 7},
        {"ez_ex3d.1.2", &Of(sign), Unknown},
        {"ez_ex3d.1", &Of(pump), Unknown},
        {"ez_ex3d.a.b", &Of(pump), Unknown},
        {"ez_p_ex3d.Yard.3.4", &Of(pump), Zone, nullptr, yard.Get(), 3, 4},
        {"ez_p_ex3d.Cellar.3.4", &Of(pump), Unknown},
        {"ez_p_ex3d.Yard.3", &Of(pump), Unknown},
        // "pc_ex3d.": the running object's procedure in the table of the
        // calling procedure, or that of the item linked to a named area.
        {"pc_ex3d.Start", &Of(pump), Call, nullptr, nullptr, 0, 0, pump->id, 1000, -1},
        {"pc_ex3d.Start", pumpDrill, Call, nullptr, nullptr, 0, 0, pump->id, 1001, 0},
        {"pc_ex3d.Yard.Open", &Of(pump), Call, nullptr, nullptr, 0, 0, yardItem->id, 1000, -1},
        {"pc_ex3d.Open", &Of(pump), Unknown},
        {"pc_ex3d.Cellar.Open", &Of(pump), Unknown},
        {"pc_ex3d.Hall.Open", &Of(pump), Unknown},
        {"EX3D.Light", &Of(pump), Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcedureForSimObj& procedure = *c.from;
        procedure.messages.clear();
        std::string member;
        NumObj* value = procedure.Context().ResolveVariable(c.name, member, 3);
        if (c.expect == Unknown) {
            EXPECT_EQ(value, nullptr);
            ASSERT_EQ(procedure.messages.size(), 1u);
            EXPECT_EQ(procedure.messages[0].text, std::string("Unable to make sense of '") + c.name + "' as a variable.");
            EXPECT_EQ(procedure.messages[0].line, 3);
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(procedure.messages.empty());
        SceneVariable* target = value->As3D().Get();
        switch (c.expect) {
        case Var: EXPECT_EQ(target, c.variable); break;
        case Zone: {
            auto* zone = dynamic_cast<ExclusionZoneVariable*>(target);
            ASSERT_NE(zone, nullptr);
            EXPECT_EQ(zone->GetArea().Get(), c.area);
            EXPECT_EQ(zone->layer, c.layer);
            EXPECT_EQ(zone->zone, c.zone);
            break;
        }
        case Call: {
            auto* call = dynamic_cast<ProcCallVariable*>(target);
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call->hook.objectId, c.object);
            EXPECT_EQ(call->hook.procedureId, c.kind);
            EXPECT_EQ(call->hook.subIndex, c.scenario);
            break;
        }
        case Unknown: break;
        }
    }
}

TEST_F(SceneNamesTest, VariablesAreSharedWithinAProcedureZonesAndCallsAreNewEachTime)
{
    ProcedureContext& context = Of(pump).Context();
    std::string member;
    const auto resolve = [&](const char* name) { return context.ResolveVariable(name, member, -1); };
    EXPECT_EQ(resolve("ex3d.Light"), resolve("ex3d.Light"));
    EXPECT_EQ(resolve("p_ex3d.Hall.Light"), resolve("ex3d.Light")); // the same variable
    EXPECT_EQ(resolve("g_ex3d.Valve"), resolve("g_ex3d.Valve"));
    for (const char* name : {"ez_ex3d.1.2", "ez_p_ex3d.Yard.1.2", "pc_ex3d.Start", "pc_ex3d.Yard.Open"}) {
        NumObj* first = resolve(name);
        NumObj* second = resolve(name);
        ASSERT_TRUE(first && second) << name;
        EXPECT_NE(first, second) << name;
        EXPECT_NE(first->As3D().Get(), second->As3D().Get()) << name;
    }
}

// Through a compile and a run: the pump's procedure writes its area's light
// and the yard's gate, its procedure calls run, and a misspelt name fails the
// compile with its message.
TEST_F(SceneNamesTest, AProcedureWritesTheVariablesItsNamesDesignate)
{
    ProcedureForSimObj& procedure = Of(pump);
    procedure.SetText("ex3d.Light = 7;\np_ex3d.Yard.Gate = 2;\n");
    ASSERT_TRUE(procedure.Compile()) << (procedure.messages.empty() ? "" : procedure.messages[0].text);
    procedure.Run();
    EXPECT_EQ(hallLight->value, 7.0f);
    EXPECT_EQ(gate->value, 2.0f);
    EXPECT_EQ(yardLight->value, 0.0f);

    // A procedure-call value runs its procedure through the program's caller,
    // the one of the calling procedure's own table.
    pumpStart->SetText("g_ex3d.Valve = 3;\n");
    drillStart->SetText("g_ex3d.Valve = 4;\n");
    ASSERT_TRUE(pumpStart->Compile() && drillStart->Compile());
    std::string member;
    for (const auto& [from, seen] : {std::pair{&procedure, 3.0f}, std::pair{pumpDrill, 4.0f}}) {
        NumObj* call = from->Context().ResolveVariable("pc_ex3d.Start", member, -1);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(GetProcedureCaller()->Run(static_cast<ProcCallVariable*>(call->As3D().Get())->hook), 1);
        EXPECT_EQ(valve->value, seen);
    }

    procedure.SetText("ex3d.Light = 1;\nex3d.Lihgt = 2;\n");
    EXPECT_FALSE(procedure.Compile());
    ASSERT_FALSE(procedure.messages.empty());
    EXPECT_EQ(procedure.messages[0].text, "Unable to make sense of 'ex3d.Lihgt' as a variable.");
}

} // namespace
} // namespace tarvik::testing
