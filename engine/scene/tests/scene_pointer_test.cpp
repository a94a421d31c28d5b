/*
 * Checks the counted references to walking areas, item links and scene variables: when a target is
 * deleted, what the global registry counts, and how saved references find their targets again.
 * TrackedArea and CountedVariable bump a caller's counter in their destructors, so a test sees a
 * deletion without touching the dead object. The registry outlives a single test, so some tests
 * end by checking that no entry is left behind. ListDirectory serves as the scene directory while
 * names and paths are looked up.
 */
#include "core/archive/archive.h"
#include "engine/scene/item_link.h"
#include "engine/scene/pointer.h"
#include "engine/scene/walking_area.h"
#include "language/values/scene_links.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarvik {
namespace {

// An area that notes its own destruction.
class TrackedArea : public WalkingArea {
public:
    TrackedArea(int* deaths, const std::string& name = "area") : deaths(deaths) { SetName(name); }
    ~TrackedArea() override { ++*deaths; }

private:
    int* deaths;
};

// One row of the lifetime table. run gets two fresh areas and leaves just the returned reference
// behind; its locals die when it returns, before the test reads the final count and the deaths.
struct LifetimeCase {
    const char* what;
    // Works on two targets (b is also held outside); returns the reference
    // whose count is then checked, not counting the outside hold.
    std::function<WalkingAreaReference(TrackedArea* a, TrackedArea* b)> run;
    // Leaves out the hold the test keeps on b: a row that returns b with 1 here is expected to
    // read 1 + 1 = 2.
    uint32_t useCount; // of the returned reference
    int deathsOfA;
    int deathsOfB;
};

TEST(ScenePointer, ReferenceLifetimes)
{
    const LifetimeCase cases[] = {
        {"one reference dropped", [](TrackedArea* a, TrackedArea* b) {
             // The temporary dies at the end of this statement, taking a from one use to none and
             // deleting it. The braces matter: with parentheses the line would declare a variable
             // named a.
             WalkingAreaReference{a};
             return WalkingAreaReference(b);
         }, 1, 1, 0},
        {"a copy keeps the target", [](TrackedArea* a, TrackedArea*) {
             WalkingAreaReference first(a);
             WalkingAreaReference second(first);
             EXPECT_EQ(first.GetUseCount(), 2u);
             return second;
         }, 1, 0, 0},
        {"self assignment", [](TrackedArea* a, TrackedArea*) {
             WalkingAreaReference only(a);
             // The alias makes both sides of the next assignment the same object. Releasing the
             // old target before taking the new one would drop the count from 1 to 0 and delete a.
             const WalkingAreaReference& alias = only;
             only = alias;
             only.Assign(only);
             return only;
         }, 1, 0, 0},
        {"assigning a reference to the same target", [](TrackedArea* a, TrackedArea*) {
             WalkingAreaReference first(a), second(a);
             first = second;
             EXPECT_TRUE(first.SameTarget(second));
             EXPECT_EQ(first.GetUseCount(), 2u);
             return first;
         }, 1, 0, 0},
        {"assignment releases the old target", [](TrackedArea* a, TrackedArea* b) {
             WalkingAreaReference toA(a);
             toA = WalkingAreaReference(b);
             return toA;
         }, 1, 1, 0},
        {"reset of the only reference", [](TrackedArea* a, TrackedArea* b) {
             WalkingAreaReference toA(a);
             toA.Reset();
             EXPECT_EQ(toA.GetTag(), nullptr);
             EXPECT_EQ(toA.GetUseCount(), 0u);
             return WalkingAreaReference(b);
         }, 1, 1, 0},
        {"a move hands the use over", [](TrackedArea* a, TrackedArea* b) {
             WalkingAreaReference toA(a);
             // toA must give up its use here. If it still counted, a would have two uses and
             // survive the assignment below, and the row would see 0 deaths instead of 1.
             WalkingAreaReference moved(std::move(toA));
             WalkingAreaReference toB(b);
             moved = std::move(toB); // releases a
             return moved;
         }, 1, 1, 0},
        {"a default reference counts nothing", [](TrackedArea*, TrackedArea* b) {
             WalkingAreaReference empty;
             EXPECT_EQ(empty.GetTag(), nullptr);
             EXPECT_EQ(empty.GetUseCount(), 0u);
             empty = WalkingAreaReference(b);
             EXPECT_EQ(empty.GetTag(), WalkingAreaReference::Tag());
             WalkingAreaReference{}.Reset();
             return empty;
         }, 1, 0, 0},
        {"an observing reference keeps nothing alive", [](TrackedArea* a, TrackedArea*) {
             // Made before a counted reference exists, so a is alive here with 0 uses. Copies
             // observe too; Counted() alone turns the observer into a real use, from 1 to 2.
             WalkingAreaReference back = WalkingAreaReference::Observing(a);
             EXPECT_EQ(back.GetUseCount(), 0u);
             WalkingAreaReference owner(a);
             WalkingAreaReference copyOfBack(back);
             EXPECT_TRUE(copyOfBack.IsObserving());
             EXPECT_EQ(owner.GetUseCount(), 1u);
             WalkingAreaReference counted = back.Counted();
             EXPECT_EQ(owner.GetUseCount(), 2u);
             return owner;
         }, 1, 0, 0},
    };
    for (const LifetimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        int deathsA = 0, deathsB = 0;
        auto* a = new TrackedArea(&deathsA);
        auto* b = new TrackedArea(&deathsB);
        {
            WalkingAreaReference keepB(b); // b outlives the case's own references
            const int32_t before = keepB.GetUseCount();
            {
                WalkingAreaReference result = c.run(a, b);
                if (result.SameTarget(keepB))
                    EXPECT_EQ(result.GetUseCount(), c.useCount + before);
                else
                    EXPECT_EQ(result.GetUseCount(), c.useCount);
                // Deaths while the case's result still holds its target.
                EXPECT_EQ(deathsA, c.deathsOfA);
                EXPECT_EQ(deathsB, c.deathsOfB);
            }
            // a is still alive here if the row never counted it, as with the default reference. A
            // row that returned a has deleted it at the end of the inner block, so a new reference
            // would touch freed memory.
            if (deathsA == 0)
                WalkingAreaReference{a}; // the last reference deletes it
        }
        EXPECT_EQ(deathsA, 1);
        EXPECT_EQ(deathsB, 1);
    }
    // The tag's entry goes with its last use, so a use leaked by a row shows up here.
    EXPECT_FALSE(GetReferenceRegistry().HasTag(WalkingAreaReference::Tag()));
}

TEST(ScenePointer, RegistryTracksEachClassByTarget)
{
    int deaths = 0;
    auto* area = new TrackedArea(&deaths);
    const auto& targets = GetReferenceRegistry().TargetsOf(WalkingAreaReference::Tag());
    EXPECT_TRUE(targets.empty());
    {
        WalkingAreaReference first(area);
        WalkingAreaReference second(area);
        ASSERT_EQ(GetReferenceRegistry().TargetsOf(WalkingAreaReference::Tag()).size(), 1u);
        // There is one entry per target with its uses summed: two references to area give one
        // entry of 2.
        EXPECT_EQ(GetReferenceRegistry().TargetsOf(WalkingAreaReference::Tag()).at(area), 2u);
        EXPECT_TRUE(GetReferenceRegistry().TargetsOf(ItemLinkReference::Tag()).empty());
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(GetReferenceRegistry().TargetsOf(WalkingAreaReference::Tag()).empty());
    // Unregistered pairs and null targets are ignored.
    GetReferenceRegistry().RemoveUse(nullptr, WalkingAreaReference::Tag());
    GetReferenceRegistry().AddUse(nullptr, WalkingAreaReference::Tag());
    EXPECT_FALSE(GetReferenceRegistry().HasTag(WalkingAreaReference::Tag()));
}

class CountedVariable : public SceneVariable {
public:
    explicit CountedVariable(int* deaths) : deaths(deaths) {}
    ~CountedVariable() override { ++*deaths; }
    int32_t GetVariableKind() const override { return 1; }
    bool GetFloat(float& out) const override
    {
        out = 1.5f;
        return true;
    }
    bool GetText(std::string&) const override { return false; }

private:
    int* deaths;
};

TEST(ScenePointer, VariableReferencesCountUnderTheirOwnTag)
{
    int deaths = 0;
    auto* variable = new CountedVariable(&deaths);
    {
        VariableReference first(variable);
        VariableReference second = first;
        const auto& listed = GetReferenceRegistry().TargetsOf(VariableReference::Tag());
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed.begin()->first, variable);
        EXPECT_EQ(listed.begin()->second, 2u);
        EXPECT_EQ(second.Get(), variable);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(GetReferenceRegistry().TargetsOf(VariableReference::Tag()).empty());

    // A reference whose target is no variable hands out nothing.
    int areaDeaths = 0;
    // The tag claims a variable while the target is an area. Get() must then answer null, yet the
    // reference still counts: area and wrong make 2 uses, and both are reset before the area dies.
    PointerReference area(new TrackedArea(&areaDeaths), VariableReference::Tag());
    VariableReference wrong;
    wrong.Assign(area);
    EXPECT_EQ(wrong.Get(), nullptr);
    EXPECT_EQ(wrong.GetUseCount(), 2u);
    wrong.Reset();
    area.Reset();
    EXPECT_EQ(areaDeaths, 1);
}

// A directory over lists a test builds.
class ListDirectory : public SceneDirectory {
public:
    // Installs itself and remembers the directory before it, which the destructor puts back.
    // Nested directories must therefore be destroyed in the reverse order of their creation, as
    // locals are.
    ListDirectory() : previous(SetSceneDirectory(this)) {}
    ~ListDirectory() override { SetSceneDirectory(previous); }
    const WalkingAreaReferenceList& WalkingAreas() const override { return areas; }
    ItemLink* FindByPath(const std::string& path) const override
    {
        for (const ItemLinkReference& link : links)
            if (link.GetPath() == path)
                return link.Get();
        return nullptr;
    }

    // The lists are released after the destructor body has put the old directory back, links
    // before areas.
    WalkingAreaReferenceList areas;
    ItemLinkReferenceList links;

private:
    SceneDirectory* previous;
};

WalkingAreaReference Area(const std::string& name)
{
    auto* area = new WalkingArea();
    area->SetName(name);
    return WalkingAreaReference(area);
}

TEST(ScenePointer, UniqueNamesOfAreasAndLinks)
{
    // The empty reference at the end is a placeholder that the next line fills with a nameless
    // area. "Unnamed" and "Unnamed 0" are both taken, so that area becomes "Unnamed 1".
    WalkingAreaReferenceList areas = {Area("Unnamed"), Area("Unnamed 0"), Area(""), WalkingAreaReference()};
    EXPECT_TRUE(MakeUniqueWalkingAreaName(areas.back() = Area(""), areas));
    EXPECT_EQ(areas.back().GetName(), "Unnamed 1");
    // The copy shares its target with the list. "Unnamed 1" is taken by now, so the number goes on
    // to 2.
    WalkingAreaReference third = *std::next(areas.begin(), 2);
    EXPECT_TRUE(MakeUniqueWalkingAreaName(third, areas));
    EXPECT_EQ(third.GetName(), "Unnamed 2");
    WalkingAreaReference named = Area("Pump house");
    EXPECT_FALSE(MakeUniqueWalkingAreaName(named, areas)); // no clash, no change
    // Names carrying a number are not parsed: a clash appends to the whole name.
    areas.push_back(Area("Hall 0"));
    WalkingAreaReference numbered = Area("Hall 0");
    EXPECT_TRUE(MakeUniqueWalkingAreaName(numbered, areas));
    EXPECT_EQ(numbered.GetName(), "Hall 0 0");

    ItemLinkReferenceList links = {ItemLinkReference(new ItemLink()), ItemLinkReference(new ItemLink())};
    links.front()->SetName("Unnamed");
    EXPECT_TRUE(MakeUniqueItemLinkName(links.back(), links)); // empty name, then no blank
    EXPECT_EQ(links.back()->GetName(), "Unnamed0");
    // A link's own entry in the list is no clash, so the name stays.
    EXPECT_FALSE(MakeUniqueItemLinkName(links.front(), links));
}

TEST(ScenePointer, PathsAndSavedNamesBindAgain)
{
    ListDirectory directory;
    directory.areas = {WalkingAreaReference(), Area("Hall"), Area("Hall")};
    WalkingAreaReference hall = *std::next(directory.areas.begin());
    EXPECT_TRUE(FindWalkingAreaByName("Hall").SameTarget(hall)); // the first match
    EXPECT_TRUE(FindWalkingAreaByName("hall").IsEmpty());        // case counts

    // Each link is tied to what lies above it: top to the area, middle to top, leaf to middle. The
    // path follows that chain, with "///" after the area's name and "/:/" between links; alone has
    // just its name.
    auto* top = new ItemLink(hall);
    top->SetName("valve");
    ItemLinkReference topReference(top);
    auto* middle = new ItemLink(topReference);
    middle->SetName("wheel");
    top->AddChild(middle);
    auto* leaf = new ItemLink(ItemLinkReference::Observing(middle));
    leaf->SetName("knob");
    middle->AddChild(leaf);
    auto* alone = new ItemLink();
    alone->SetName("lamp");
    directory.links = {topReference, ItemLinkReference(middle), ItemLinkReference(leaf), ItemLinkReference(alone)};
    const std::pair<const ItemLinkReference*, const char*> paths[] = {
        {&*std::next(directory.links.begin(), 0), "Hall///valve"},
        {&*std::next(directory.links.begin(), 1), "Hall///valve/:/wheel"},
        {&*std::next(directory.links.begin(), 2), "Hall///valve/:/wheel/:/knob"},
        {&*std::next(directory.links.begin(), 3), "lamp"},
    };
    for (const auto& [reference, path] : paths)
        EXPECT_EQ(reference->GetPath(), path);

    MemoryStream stream;
    {
        Archive out(&stream, true);
        hall.Save(out);
        WalkingAreaReference().Save(out);
        directory.links.back().Save(out);
        std::next(directory.links.begin(), 2)->Save(out);
        ItemLinkReference().Save(out);
        // A record made by hand: flag 1 announces a path, and no link has the path "gone".
        out.WriteLong(1);
        out.Write("gone");
    }
    Archive in(&stream, false);
    // The loads must follow the order of the saves. kept and stays start out with a target, so
    // that a record with flag 0 can be seen to leave it alone.
    WalkingAreaReference area, kept = hall;
    area.Load(in);
    EXPECT_TRUE(area.SameTarget(hall));
    kept.Load(in); // flag 0 keeps the value
    EXPECT_TRUE(kept.SameTarget(hall));
    ItemLinkReference lamp, knob, stays(topReference), gone(topReference);
    lamp.Load(in);
    EXPECT_TRUE(lamp.SameTarget(directory.links.back()));
    knob.Load(in);
    EXPECT_EQ(knob.Get(), leaf);
    stays.Load(in);
    EXPECT_TRUE(stays.SameTarget(topReference));
    // Unlike flag 0, a path that finds nothing clears the reference. The archive still counts as
    // good, because the record itself was read in full.
    gone.Load(in);
    EXPECT_TRUE(gone.IsEmpty());
    EXPECT_TRUE(in.Good());
}

TEST(ScenePointer, EmptyReferencesSaveAsOneLong)
{
    MemoryStream stream;
    {
        Archive out(&stream, true);
        WalkingAreaReference().Save(out);
        ItemLinkReference().Save(out);
    }
    // Each empty reference writes just its flag 0, which takes 5 bytes with its tag: 2 * 5 = 10.
    EXPECT_EQ(stream.Size(), 10u); // two tagged longs
    EXPECT_EQ(WalkingAreaReference().GetName(), "");
    EXPECT_EQ(ItemLinkReference().GetPath(), "");
}

} // namespace
} // namespace tarvik
