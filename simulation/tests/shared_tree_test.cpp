// Objects whose procedures have the same text share one evaluation tree and
// keep their own state: each binds the tree to its own variables, ports and
// locals at every run. A text of its own, or a binding that keeps something
// of the object in the tree, gives an object a tree of its own.
#include "core/exception_code.h"
#include "language/functions/function_library.h"
#include "language/eval/statement_nodes.h"
#include "runtime_test_support.h"

#include <algorithm>

namespace tarvik {
namespace {

using testing::ExecutiveTest;

const char kRing[] = "int k;\n"
                     "k = k + 1;\n"
                     "x = port_remote.in1.flow * 0.5 + seed;\n"
                     "if (x > 100) { x = 100; }\n"
                     "port.out1.flow = x + k;\n";

class SharedTrees : public ExecutiveTest {
protected:
    // A ring of objects with the same procedure text, each with its own seed.
    std::vector<SimObj*> Ring(int n, const char* text = kRing)
    {
        std::vector<SimObj*> items;
        for (int i = 0; i < n; ++i) {
            SimObj* item = Make("Obj" + std::to_string(i));
            item->dynamicVariables.AddLocalFloat("x");
            item->dynamicVariables.AddLocalFloat("n");
            item->dynamicVariables.AddLocalFloat("seed")->SetFloat(static_cast<float>(i + 1));
            item->AddPortTemplate("in", flow);
            item->AddPortTemplate("out", flow);
            if (!items.empty())
                items.back()->Connect("out1", item, "in1");
            items.push_back(item);
        }
        items.back()->Connect("out1", items.front(), "in1");
        for (SimObj* item : items)
            SetText(item, ProcedureKind::Simulate, text);
        EXPECT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        return items;
    }
    static ProcedureForSimObj* Simulate(SimObj* item) { return item->programBlocks->GetSimulate(); }
    static const HighSpeedAlphaNode* TreeOf(SimObj* item)
    {
        auto* shared = dynamic_cast<const HSANSharedTree*>(Simulate(item)->program.get());
        return shared ? shared->Tree() : nullptr;
    }
    static float Out(SimObj* item) { return item->FindPort("out1")->variables.Find("flow")->GetFloat(); }
    // The same ring computed plainly: seed i + 1, k counting the runs.
    static std::vector<float> Expected(int n, int runs)
    {
        std::vector<float> out(static_cast<size_t>(n), 0.0f);
        for (int r = 1; r <= runs; ++r)
            for (int i = 0; i < n; ++i) {
                float x = out[static_cast<size_t>((i + n - 1) % n)] * 0.5f + static_cast<float>(i + 1);
                if (x > 100)
                    x = 100;
                out[static_cast<size_t>(i)] = x + static_cast<float>(r);
            }
        return out;
    }
    static void RunAll(const std::vector<SimObj*>& items, int runs)
    {
        for (int r = 0; r < runs; ++r)
            for (SimObj* item : items)
                Simulate(item)->Run();
    }
};

TEST_F(SharedTrees, ObjectsOfOneTextShareATreeAndKeepTheirOwnState)
{
    const std::vector<SimObj*> items = Ring(4);
    ASSERT_NE(TreeOf(items[0]), nullptr);
    for (SimObj* item : items)
        EXPECT_EQ(TreeOf(item), TreeOf(items[0]));
    RunAll(items, 5);
    const std::vector<float> expected = Expected(4, 5);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(Out(items[i]), expected[i]) << i;
        EXPECT_EQ(Simulate(items[i])->locals.Find("k")->GetFloat(), 5.0f) << i;
    }

    // A changed text stops sharing; the others go on with the old tree.
    SetText(items[2], ProcedureKind::Simulate, std::string(kRing) + "x = x * 2;\n");
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_NE(TreeOf(items[2]), TreeOf(items[0]));
    EXPECT_EQ(TreeOf(items[1]), TreeOf(items[0]));
    const float before = Value(items[2], "x");
    Simulate(items[2])->Run();
    EXPECT_EQ(Value(items[2], "x"), 2.0f * std::min(100.0f, Out(items[1]) * 0.5f + 3.0f)) << before;

    // Deleting sharers leaves the tree to the rest (the sanitizers watch it).
    const HighSpeedAlphaNode* tree = TreeOf(items[3]);
    System().DeleteItem(items[0]);
    System().DeleteItem(items[1]);
    ASSERT_EQ(TreeOf(items[3]), tree);
    const float k = Simulate(items[3])->locals.Find("k")->GetFloat();
    Simulate(items[3])->Run();
    EXPECT_EQ(Simulate(items[3])->locals.Find("k")->GetFloat(), k + 1.0f);
}

TEST_F(SharedTrees, TheRunStepRunsEverySharerOnItsOwnState)
{
    // Enough objects that the step readies later ones while earlier ones run.
    const std::vector<SimObj*> items = Ring(7);
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 1;
    for (int step = 0; step < 3; ++step)
        executive->RunStep();
    const float runs = Simulate(items[0])->locals.Find("k")->GetFloat();
    ASSERT_GE(runs, 3.0f);
    const std::vector<float> expected = Expected(7, static_cast<int>(runs));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(Simulate(items[i])->locals.Find("k")->GetFloat(), runs) << i;
        EXPECT_EQ(Out(items[i]), expected[i]) << i;
    }
}

TEST_F(SharedTrees, ACopySharesTheTreeOfItsSource)
{
    SimObj* source = Make("Source");
    SimObj* copy = Make("Copy");
    for (SimObj* item : {source, copy}) {
        item->dynamicVariables.AddLocalFloat("x");
        item->dynamicVariables.AddLocalFloat("seed")->SetFloat(item == source ? 1.0f : 10.0f);
    }
    SetText(source, ProcedureKind::Simulate, "x = x + seed;\n");
    copy->CopyDefinitionFrom(source, &System());
    copy->FindVariable("seed")->SetFloat(10.0f); // the copy took the source's values as well
    copy->MarkChangedAndRecompile();
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(Simulate(copy)->text, Simulate(source)->text);
    ASSERT_NE(TreeOf(copy), nullptr);
    EXPECT_EQ(TreeOf(copy), TreeOf(source));
    for (int i = 0; i < 3; ++i) {
        Simulate(source)->Run();
        Simulate(copy)->Run();
    }
    EXPECT_EQ(Value(source, "x"), 3.0f);
    EXPECT_EQ(Value(copy, "x"), 30.0f);
}

TEST_F(SharedTrees, SavedSharersLoadAndRunOnAsBefore)
{
    // The count is a saved variable here (locals start again at zero).
    const std::vector<SimObj*> items = Ring(3, "n = n + 1;\n"
                                               "x = port_remote.in1.flow * 0.5 + seed;\n"
                                               "port.out1.flow = x + n;\n");
    RunAll(items, 3);
    const std::string sos = Path("shared.sos");
    ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));

    SimulationExecutive loaded;
    loaded.Install();
    loaded.SetFileNames(sos);
    ASSERT_TRUE(loaded.Load(true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(loaded.Build(false)) << ::testing::PrintToString(LogTexts());
    std::vector<SimObj*> again;
    for (int i = 0; i < 3; ++i) {
        again.push_back(static_cast<SimObj*>(loaded.system.FindItemByName("Obj" + std::to_string(i), 0)));
        ASSERT_TRUE(again.back());
        EXPECT_EQ(Out(again.back()), Out(items[static_cast<size_t>(i)])) << i;
        EXPECT_NE(TreeOf(again.back()), nullptr) << i;
        EXPECT_EQ(TreeOf(again.back()), TreeOf(again.front())) << i;
    }
    // Both configurations run on alike, each on its own state.
    RunAll(again, 2);
    executive->Install();
    RunAll(items, 2);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(Out(again[i]), Out(items[i])) << i;
}

TEST_F(SharedTrees, WhatKeepsTheObjectsOwnGivesATreeOfItsOwn)
{
    struct Case {
        const char* text;
        bool shared;
    };
    GetFunctionLibrary().CreateBuiltIns();
    const Case cases[] = {
        {"x = seed * 2;\n", true},
        {"x = _sqrt(seed);\n", true},                // numbers handed straight over
        {"x = x + seed;\ntrace(x);\n", false},       // names the object in its message
        {"x = seed;\nname = \"a\";\n", false},        // a text variable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimObj* a = Make("A");
        SimObj* b = Make("B");
        for (SimObj* item : {a, b}) {
            item->dynamicVariables.AddLocalFloat("x");
            item->dynamicVariables.AddLocalFloat("seed")->SetFloat(item == a ? 4.0f : 9.0f);
            item->dynamicVariables.AddString("name");
            SetText(item, ProcedureKind::Simulate, c.text);
        }
        ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        const HighSpeedAlphaNode* treeA = TreeOf(a);
        if (c.shared) {
            EXPECT_NE(treeA, nullptr);
            EXPECT_EQ(treeA, TreeOf(b));
        } else {
            EXPECT_TRUE(!treeA || treeA != TreeOf(b));
        }
        Simulate(a)->Run();
        Simulate(b)->Run();
        EXPECT_NE(Value(a, "x"), Value(b, "x"));
        System().DeleteItem(a);
        System().DeleteItem(b);
        GetMessageLog().ClearLog();
    }
}

// One object of its text runs a tree bound to its storage in place; it joins
// the shared tree when a second of the same text comes, and runs in place
// again when it is compiled alone. Its state goes on through every change.
class LoneTrees : public SharedTrees {
protected:
    static constexpr const char* kCount = "n = n + 1;\nx = x + seed * n;\n";
    SimObj* Counter(const std::string& name, float seed, const char* text = kCount)
    {
        SimObj* item = Make(name);
        item->dynamicVariables.AddLocalFloat("x");
        item->dynamicVariables.AddLocalFloat("n");
        item->dynamicVariables.AddLocalFloat("seed")->SetFloat(seed);
        SetText(item, ProcedureKind::Simulate, text);
        return item;
    }
    static bool InPlace(SimObj* item)
    {
        return Simulate(item)->program && !TreeOf(item) && !Simulate(item)->IsEmpty();
    }
    // x after `runs` runs of kCount: seed * (1 + 2 + ... + runs).
    static float Sum(float seed, int runs) { return seed * static_cast<float>(runs * (runs + 1) / 2); }
};

TEST_F(LoneTrees, TheFirstRunsInPlaceJoinsTheSecondAndRunsInPlaceAgainAlone)
{
    SimObj* a = Counter("A", 2.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(InPlace(a));
    RunAll({a}, 2);
    EXPECT_EQ(Value(a, "x"), Sum(2.0f, 2));

    SimObj* b = Counter("B", 5.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    ASSERT_NE(TreeOf(a), nullptr);
    EXPECT_EQ(TreeOf(a), TreeOf(b));
    RunAll({a, b}, 2);
    EXPECT_EQ(Value(a, "x"), Sum(2.0f, 4));
    EXPECT_EQ(Value(b, "x"), Sum(5.0f, 2));

    // The last sharer keeps the tree; compiled again alone, it runs in place.
    System().DeleteItem(b);
    RunAll({a}, 1);
    EXPECT_EQ(Value(a, "x"), Sum(2.0f, 5));
    a->MarkChangedAndRecompile();
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(InPlace(a));
    RunAll({a}, 1);
    EXPECT_EQ(Value(a, "x"), Sum(2.0f, 6));

    // A deleted lone one leaves nothing behind: the next of its text is
    // alone, and the one after joins it.
    System().DeleteItem(a);
    SimObj* c = Counter("C", 3.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(InPlace(c));
    SimObj* d = Counter("D", 7.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    ASSERT_NE(TreeOf(c), nullptr);
    EXPECT_EQ(TreeOf(c), TreeOf(d));
    RunAll({c, d}, 3);
    EXPECT_EQ(Value(c, "x"), Sum(3.0f, 3));
    EXPECT_EQ(Value(d, "x"), Sum(7.0f, 3));
}

TEST_F(LoneTrees, ACompileDuringARunLeavesTheLoneOneInPlaceUntilTheNext)
{
    // The run in progress may be the lone one's own: its tree must stay.
    SimObj* a = Counter("A", 1.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    RunAll({a}, 1);
    SimObj* b = nullptr;
    {
        EvaluationScope running;
        b = Counter("B", 10.0f);
        ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        EXPECT_TRUE(InPlace(a));
        EXPECT_NE(TreeOf(b), nullptr);
    }
    SimObj* c = Counter("C", 100.0f);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    ASSERT_NE(TreeOf(a), nullptr);
    EXPECT_EQ(TreeOf(a), TreeOf(b));
    EXPECT_EQ(TreeOf(c), TreeOf(b));
    RunAll({a, b, c}, 2);
    EXPECT_EQ(Value(a, "x"), Sum(1.0f, 3));
    EXPECT_EQ(Value(b, "x"), Sum(10.0f, 2));
    EXPECT_EQ(Value(c, "x"), Sum(100.0f, 2));
}

TEST_F(LoneTrees, AReloadedConfigurationBindsAsTheOriginalAndRunsOnAlike)
{
    // A lone object of one text beside two of another.
    SimObj* lone = Counter("Lone", 3.0f, "n = n + 1;\nx = x + seed * n * 2;\n");
    const std::vector<SimObj*> pair = {Counter("P0", 1.0f), Counter("P1", 4.0f)};
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(InPlace(lone));
    RunAll({lone, pair[0], pair[1]}, 2);
    const std::string sos = Path("lone.sos");
    ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));
    // Reloaded where the original is gone (trees of a live one are shared
    // with it, as with any other object of the same text).
    for (SimObj* item : {lone, pair[0], pair[1]})
        System().DeleteItem(item);

    SimulationExecutive loaded;
    loaded.Install();
    loaded.SetFileNames(sos);
    ASSERT_TRUE(loaded.Load(true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(loaded.Build(false)) << ::testing::PrintToString(LogTexts());
    auto find = [&](const char* name) { return static_cast<SimObj*>(loaded.system.FindItemByName(name, 0)); };
    SimObj* again = find("Lone");
    const std::vector<SimObj*> pairAgain = {find("P0"), find("P1")};
    ASSERT_TRUE(again && pairAgain[0] && pairAgain[1]);
    EXPECT_TRUE(InPlace(again));
    ASSERT_NE(TreeOf(pairAgain[0]), nullptr);
    EXPECT_EQ(TreeOf(pairAgain[0]), TreeOf(pairAgain[1]));
    RunAll({again, pairAgain[0], pairAgain[1]}, 2);
    EXPECT_EQ(Value(again, "x"), 2.0f * Sum(3.0f, 4));
    EXPECT_EQ(Value(pairAgain[0], "x"), Sum(1.0f, 4));
    EXPECT_EQ(Value(pairAgain[1], "x"), Sum(4.0f, 4));
    executive->Install();
}

TEST_F(LoneTrees, AHostileLoopInPlaceStopsWithTheMessageOfTheSharedForm)
{
    const char* text = "x = seed;\n\nwhile (1) { x = x + 1; }\n";
    SimObj* item = Counter("Runaway", 1.0f, text);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    auto stop = [&] {
        struct Racing : testing::FakeClock {
            uint32_t TickMilliseconds() override { return tick += 20000; }
        } racing;
        Clock* before = SetClock(&racing);
        std::string message;
        try {
            Simulate(item)->Run();
        } catch (const ExceptionCode& e) {
            message = e.text;
        }
        SetClock(before);
        return message;
    };
    ASSERT_TRUE(InPlace(item));
    const std::string alone = stop();
    EXPECT_NE(alone.find("longer than 30 seconds (" + Simulate(item)->Context().DescribeLocation() + ") in the loop at line"),
              std::string::npos)
        << alone;
    Counter("Second", 2.0f, text);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    ASSERT_NE(TreeOf(item), nullptr);
    EXPECT_EQ(stop(), alone);
}

TEST_F(LoneTrees, ATreeOfItsOwnWithoutNumberSlotsNamesItsObjectWhenItStops)
{
    // A text variable keeps the tree to its object, and no slot binds a
    // number: such a tree once ran with no frame and named nobody.
    const char* text = "name = \"a\";\nwhile (1) { name = \"b\"; }\n";
    std::vector<SimObj*> items;
    for (const char* name : {"First", "Second"}) {
        SimObj* item = Make(name);
        item->dynamicVariables.AddString("name");
        SetText(item, ProcedureKind::Simulate, text);
        items.push_back(item);
    }
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    struct Racing : testing::FakeClock {
        uint32_t TickMilliseconds() override { return tick += 20000; }
    } racing;
    for (SimObj* item : items) {
        SCOPED_TRACE(item->GetName());
        EXPECT_TRUE(InPlace(item));
        Clock* before = SetClock(&racing);
        std::string message;
        try {
            Simulate(item)->Run();
        } catch (const ExceptionCode& e) {
            message = e.text;
        }
        SetClock(before);
        EXPECT_NE(message.find("(" + Simulate(item)->Context().DescribeLocation() + ")"), std::string::npos) << message;
    }
}

TEST_F(SharedTrees, AHostileLoopStopsWithTheRunningObjectsName)
{
    const std::vector<SimObj*> items = Ring(3, "x = seed;\nwhile (1) { x = x + 1; }\n");
    ASSERT_EQ(TreeOf(items[1]), TreeOf(items[0]));
    struct Racing : testing::FakeClock {
        uint32_t TickMilliseconds() override { return tick += 20000; }
    } racing;
    Clock* before = SetClock(&racing);
    std::string text;
    try {
        Simulate(items[1])->Run();
    } catch (const ExceptionCode& e) {
        text = e.text;
    }
    SetClock(before);
    EXPECT_NE(text.find("longer than 30 seconds (" + Simulate(items[1])->Context().DescribeLocation() + ")"),
              std::string::npos)
        << text;
    EXPECT_NE(Simulate(items[1])->Context().DescribeLocation(), Simulate(items[0])->Context().DescribeLocation());
    // The frame is the caller's again after the throw: another object runs on its own state.
    EXPECT_EQ(currentEvaluationFrame.slots, nullptr);
    EXPECT_GT(Value(items[1], "x"), 2.0f);
    EXPECT_EQ(Value(items[0], "x"), 0.0f);
}

} // namespace
} // namespace tarvik
