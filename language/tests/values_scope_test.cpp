#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/values/numobj_list.h"
#include "language/values/scope_chain.h"

namespace tarvik {
namespace {

struct Lists {
    NumObjList local{ScopeLocal}, dynamic{ScopeDynamic}, statics{ScopeStatic};
    NumObjList globalStatic{ScopeGlobalStatic}, globalDynamic{ScopeGlobalDynamic};
    ScopeChain chain;
    Lists()
    {
        chain.AddList(&statics);
        chain.AddList(&dynamic);
        chain.AddList(&local);
        chain.AddList(&globalStatic);
        chain.AddList(&globalDynamic);
    }
};

TEST(ScopeChain, OrderOfTheLists)
{
    Lists l;
    EXPECT_EQ(l.chain.GetLocalList(), &l.local);
    EXPECT_EQ(l.chain.GetList(ScopeLocal), &l.local);
    EXPECT_EQ(l.chain.GetList(ScopeGlobalDynamic), &l.globalDynamic);
    EXPECT_EQ(l.chain.GetList(ScopeUnknown), nullptr);

    // The order shows through FindListOf, which walks the chain.
    NumObjList otherDynamic(ScopeDynamic);
    NumObj* shared = l.local.AddLocalFloat("v");
    ScopeChain chain;
    chain.AddList(&l.dynamic);
    chain.AddList(&l.local);
    chain.AddList(&l.local);
    chain.AddList(nullptr);
    chain.AddList(&otherDynamic); // right behind the local list
    l.dynamic.AddLocalFloat("d");
    otherDynamic.AddLocalFloat("d");
    EXPECT_EQ(chain.FindQualified("d"), otherDynamic.Find("d"));
    EXPECT_EQ(chain.FindListOf(shared), &l.local);
    chain.ClearNodes();
    EXPECT_EQ(chain.FindQualified("v"), nullptr);
    EXPECT_EQ(l.local.Find("v"), shared); // the lists are untouched
}

TEST(ScopeChain, QualifiedAndUnqualifiedNames)
{
    Lists l;
    NumObj* localX = l.local.AddLocalFloat("x");
    NumObj* staticX = l.statics.AddLocalFloat("x");
    NumObj* onlyStatic = l.statics.AddLocalFloat("s");
    NumObj* dynamicD = l.dynamic.AddLocalFloat("d");
    NumObj* globalX = l.globalStatic.AddLocalFloat("x");
    NumObj* globalDynamicY = l.globalDynamic.AddLocalFloat("y");
    NumObj* onlyGlobal = l.globalStatic.AddLocalFloat("g");

    struct Case {
        const char* name;
        NumObj* expected;
    } cases[] = {
        {"x", localX},
        {"static.x", staticX},
        {"s", nullptr},
        {"static.s", onlyStatic},
        {"d", dynamicD},
        {"dynamic.d", dynamicD},
        {"local.x", localX},
        {"local.", nullptr},
        {"s_global.x", globalX},
        {"d_global.y", globalDynamicY},
        {"S_GLOBAL.x", nullptr},
        {"other.x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.chain.FindQualified(c.name), c.expected) << c.name;

    EXPECT_EQ(l.chain.FindInScope("s", ScopeUnknown), onlyStatic);
    EXPECT_EQ(l.chain.FindInScope("x", ScopeUnknown), staticX); // locals are not searched
    EXPECT_EQ(l.chain.FindInScope("g", ScopeUnknown), onlyGlobal);
    EXPECT_EQ(l.chain.FindInScope("y", ScopeUnknown), globalDynamicY);
    EXPECT_EQ(l.chain.FindInScope("x", ScopeLocal), localX);
    EXPECT_EQ(l.chain.FindInScope("x", 7), nullptr);

    ScopeChain noStatic;
    noStatic.AddList(&l.local);
    EXPECT_EQ(noStatic.FindQualified("static.x"), nullptr);
}

// Long lists answer through their name index; shadowing, first-of-a-name,
// renames, removals and values added after the index was built must show
// exactly as in short lists.
// Chains of more lists than an item or a procedure has: the same order
// rules, however the lists come. "v" is in every list, "d" in the dynamic
// ones only; the table names the lists by their place in `lists`.
TEST(ScopeChain, LongChainsKeepTheOrderRules)
{
    struct Case {
        std::vector<int> added;
        int firstV;
        int firstD;
    };
    // 0, 1 local; 2, 3, 4 dynamic; 5 static; 6 global static; 7 global dynamic.
    const Case cases[] = {
        {{5, 2, 0, 6, 7, 3, 1, 4}, 1, 4},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 1, 4},
        {{7, 6, 5, 4, 3, 2, 1, 0}, 0, 2},
        {{2, 3, 4, 5, 6, 7}, 4, 4}, // no local list: the last dynamic list leads
        {{5, 6, 7, 2, 0}, 0, 2},
        {{4, 4, 0, 4, 5, 6, 7, 1, 3}, 1, 3}, // repeats ignored
    };
    for (const Case& c : cases) {
        NumObjList lists[] = {NumObjList(ScopeLocal),        NumObjList(ScopeLocal),
                              NumObjList(ScopeDynamic),      NumObjList(ScopeDynamic),
                              NumObjList(ScopeDynamic),      NumObjList(ScopeStatic),
                              NumObjList(ScopeGlobalStatic), NumObjList(ScopeGlobalDynamic)};
        for (int i = 0; i < 8; ++i) {
            lists[i].AddLocalFloat("v");
            if (lists[i].GetScope() == ScopeDynamic)
                lists[i].AddLocalFloat("d");
        }
        ScopeChain chain;
        for (int round = 0; round < 2; ++round) { // cleared and built again
            for (int i : c.added)
                chain.AddList(&lists[i]);
            const std::string name = ::testing::PrintToString(c.added);
            EXPECT_EQ(chain.FindQualified("v"), lists[c.firstV].Find("v")) << name;
            EXPECT_EQ(chain.FindQualified("d"), lists[c.firstD].Find("d")) << name;
            EXPECT_EQ(chain.FindQualified("dynamic.d"), lists[c.firstD].Find("d")) << name;
            for (int i : c.added)
                EXPECT_EQ(chain.FindListOf(lists[i].Find("v")), &lists[i]) << name << " list " << i;
            EXPECT_EQ(chain.GetList(ScopeGlobalDynamic), &lists[7]) << name;
            chain.ClearNodes();
            EXPECT_EQ(chain.FindQualified("v"), nullptr);
        }
    }
}

TEST(ScopeChain, LongListsKeepTheScopeRules)
{
    NumObjList local(ScopeLocal), dynamic(ScopeDynamic), statics(ScopeStatic);
    ScopeChain chain;
    chain.AddList(&statics);
    chain.AddList(&dynamic);
    chain.AddList(&local);
    for (int i = 0; i < 40; ++i) {
        local.AddLocalFloat("l" + std::to_string(i));
        dynamic.AddLocalFloat("d" + std::to_string(i));
        statics.AddLocalFloat("s" + std::to_string(i));
    }
    NumObj* localShared = local.AddLocalFloat("shared");
    NumObj* dynamicShared = dynamic.AddLocalFloat("shared");
    NumObj* vector = dynamic.AddVector("vec", nullptr, KindFloat, 3);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(chain.FindQualified("l" + std::to_string(i)), local.Find("l" + std::to_string(i)));
        EXPECT_EQ(chain.FindQualified("d" + std::to_string(i)), dynamic.Find("d" + std::to_string(i)));
        EXPECT_EQ(chain.FindQualified("s" + std::to_string(i)), nullptr); // statics need "static."
        EXPECT_EQ(chain.FindQualified("static.s" + std::to_string(i)), statics.Find("s" + std::to_string(i)));
    }
    EXPECT_EQ(chain.FindQualified("shared"), localShared);
    EXPECT_EQ(chain.FindQualified("dynamic.shared"), dynamicShared);
    EXPECT_EQ(chain.FindQualified("vec[1]"), vector->GetElement(1));
    EXPECT_EQ(chain.FindQualified("nowhere"), nullptr);

    // Added after the indexes were built: found, and the local value still shadows.
    NumObj* late = dynamic.AddLocalFloat("late");
    EXPECT_EQ(chain.FindQualified("late"), late);
    NumObj* lateLocal = local.AddLocalFloat("late");
    EXPECT_EQ(chain.FindQualified("late"), lateLocal);

    // Removed: the next list down answers.
    local.Remove("shared");
    EXPECT_EQ(chain.FindQualified("shared"), dynamicShared);

    // Renamed: the old name is gone, the new one found.
    NumObj* renamed = dynamic.Find("d7");
    renamed->SetName("d7new");
    EXPECT_EQ(chain.FindQualified("d7"), nullptr);
    EXPECT_EQ(chain.FindQualified("d7new"), renamed);

    // A second value of a name appended behind the first: the first answers.
    static float spare = 0.0f;
    dynamic.Append(std::make_unique<NumObj>("d8", &spare));
    EXPECT_EQ(chain.FindQualified("d8"), dynamic.At(8));

    dynamic.Clear();
    EXPECT_EQ(chain.FindQualified("d1"), nullptr);
    EXPECT_EQ(chain.FindQualified("late"), lateLocal);
}

} // namespace
} // namespace tarvik
