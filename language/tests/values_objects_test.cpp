/*
 * Tests values that contain other values: vectors, objects whose member records are counted and
 * shared, the table that tracks those records, and the registry of named definitions they are
 * built from. Objects reach their records through ObjectRef, so a record lives while a reference
 * to it remains. Saving writes ids for the records, and loading resolves them through the loaded
 * table. The registry is shared by the whole process, so the tests that fill it also clear it.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "language/tests/values_test_support.h"
#include "language/values/numobj_list.h"
#include "language/values/object_values.h"
#include "language/values/scalar_values.h"

namespace tarvik {
namespace {

using testing::MemoryArchive;
using testing::UnitOf;
using testing::Units;

// Collects the names in index order, so that one comparison checks count, order and naming
// together.
std::vector<std::string> ElementNames(const NumObj& vector)
{
    std::vector<std::string> names;
    for (int i = 0; i < vector.GetElementCount(); ++i)
        names.push_back(vector.GetElement(i)->GetName());
    return names;
}

TEST(Vectors, ElementsNamesAndResizing)
{
    NumObjVectorNOL v("v", nullptr, KindShort, 3);
    // A vector reports itself as a vector; asked with true it gives the kind of its elements.
    EXPECT_EQ(v.GetKind(), KindVector);
    EXPECT_EQ(v.GetKind(true), KindShort);
    EXPECT_EQ(ElementNames(v), (std::vector<std::string>{"v[0]", "v[1]", "v[2]"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.GetElement(i)->Kind(), KindShort);
        EXPECT_EQ(v.GetElement(i)->GetShort(), 0);
    }
    // An index on either side of the range gives null, so callers must check before using the
    // element.
    EXPECT_EQ(v.GetElement(3), nullptr);
    EXPECT_EQ(v.GetElement(-1), nullptr);
    // Element names are derived from the vector's name, so renaming the vector renames them too.
    v.SetName("w");
    EXPECT_EQ(ElementNames(v), (std::vector<std::string>{"w[0]", "w[1]", "w[2]"}));

    // Shrinking discards the elements cut off: the 5 in w[1] is gone, and growing again brings a
    // fresh 0.
    v.GetElement(1)->SetShort(5);
    v.Resize(1);
    EXPECT_EQ(ElementNames(v), (std::vector<std::string>{"w[0]"}));
    v.Resize(3);
    EXPECT_EQ(ElementNames(v), (std::vector<std::string>{"w[0]", "w[1]", "w[2]"}));
    EXPECT_EQ(v.GetElement(1)->GetShort(), 0);

    // A queue is not accepted as an element kind and the vector falls back to floats; the negative
    // size below becomes 0.
    NumObjVectorNOL odd("q", nullptr, KindQueue, 2);
    EXPECT_EQ(odd.GetElement(0)->Kind(), KindFloat);
    NumObjVectorNOL negative("n", nullptr, KindFloat, -4);
    EXPECT_EQ(negative.GetElementCount(), 0);
    EXPECT_TRUE(v.IsStructured());
}

TEST(Vectors, ValuesAcrossVectorsAndUnits)
{
    Units();
    const Unit* inches = UnitOf("length", "inches");
    NumObjVectorNOL a("a", inches, KindFloat, 3);
    NumObjVectorNOL b("b", nullptr, KindFloat, 2);
    // Sets 12, 24 and 36 inches, that is 1, 2 and 3 feet.
    for (int i = 0; i < 3; ++i)
        a.GetElement(i)->SetFloat(float(i + 1) * 12);
    EXPECT_FLOAT_EQ(a.GetElementValue(2), 3); // in feet, the base unit
    EXPECT_EQ(a.GetElementValue(3), std::numeric_limits<float>::infinity());
    b.GetElement(0)->SetFloat(10);
    b.GetElement(1)->SetFloat(20);
    // b has no unit, so its numbers count as base units: 10 and 20 feet become 120 and 240 inches.
    // b has no third element, and a keeps its 36 there.
    a.AssignValue(&b);
    EXPECT_FLOAT_EQ(a.GetElement(0)->GetFloat(), 120);
    EXPECT_FLOAT_EQ(a.GetElement(1)->GetFloat(), 240);
    EXPECT_FLOAT_EQ(a.GetElement(2)->GetFloat(), 36);
    NumObjLocalFloat four("four");
    four.SetFloat(4);
    // A single value is spread over the whole vector: 4 feet give 48 inches in each element.
    a.AssignValue(&four);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(a.GetElement(i)->GetFloat(), 48);

    EXPECT_FALSE(a.Assign(&four));
    EXPECT_EQ(a.GetElementCount(), 3);
    // Unlike AssignValue, Assign takes over the size, the names and the bare numbers of the
    // source: three elements become two, and 20 stays 20.
    EXPECT_TRUE(a.Assign(&b));
    EXPECT_EQ(ElementNames(a), (std::vector<std::string>{"b[0]", "b[1]"}));
    EXPECT_EQ(a.GetElement(1)->GetFloat(), 20);
}

TEST(Objects, SharedRecordsLiveWhileReferenced)
{
    ObjectTable table;
    // An unknown definition name still yields a record, just one without members.
    ObjectRef record = table.CreateFromDefinition("nothing known");
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(record.GetMembers()->Count(), 0);
    {
        NumObjObject first("a", record);
        NumObjObject second("b", record);
        // The two objects still refer to the record, so giving up the local reference must not
        // free it.
        record.Release();
        first.GetMembers()->AddLocalFloat("m")->SetFloat(3);
        EXPECT_EQ(second.GetMembers()->Find("m")->GetFloat(), 3);
        EXPECT_EQ(second.GetElementCount(), 1);
        EXPECT_EQ(table.Count(), 1);
    }
    EXPECT_EQ(table.Count(), 0); // nothing but the table held it

    NumObjObject alone("c");
    NumObjObject other("d");
    other.GetMembers()->AddLocalLong("n")->SetLong(4);
    EXPECT_TRUE(alone.Assign(&other));
    // Assign makes both objects share one member list instead of copying the members.
    EXPECT_EQ(alone.GetMembers(), other.GetMembers());
    NumObjLocalFloat notAnObject("f");
    EXPECT_FALSE(alone.Assign(&notAnObject));
}

TEST(Objects, LongChainsOfRecordsAreFreedWithoutDeepRecursion)
{
    // Each record's member holds the only reference to the record before it.
    ObjectRef head = ObjectRef::MakeEmpty();
    // Freeing a record releases the reference its member holds to the one before. Done by nested
    // calls, 200000 links would need as many levels of stack.
    for (int i = 0; i < 200000; ++i) {
        ObjectRef next = ObjectRef::MakeEmpty();
        next.GetMembers()->AddObject("previous", head);
        head = next;
    }
    head.Release();
    EXPECT_FALSE(head);

    // The same chain held by a table goes when the table lets its records go.
    ObjectTable table;
    {
        ObjectRef last = table.CreateFromDefinition("link");
        for (int i = 0; i < 1000; ++i) {
            ObjectRef next = table.CreateFromDefinition("link");
            next.GetMembers()->AddObject("previous", last);
            last = next;
        }
        table.ClearRecords();
        EXPECT_EQ(table.Count(), 0);
        // last still refers to its record, so that record keeps its member although the table now
        // counts none.
        EXPECT_EQ(last.GetMembers()->Count(), 1);
    }
}

// Static objects are destroyed after the program's thread-locals: a record
// they hold is still freed cleanly at exit.
TEST(Objects, RecordsHeldByStaticObjectsAreFreedAtExit)
{
    // EXPECT_EXIT runs the block in a child process and checks how it ended. The exit therefore
    // does not stop the test runner, and a crash while held is being destroyed would show as a
    // wrong status.
    EXPECT_EXIT(
        {
            static ObjectRef held = ObjectRef::MakeEmpty();
            held.GetMembers()->AddObject("inner", ObjectRef::MakeEmpty());
            ObjectRef::MakeEmpty().Release(); // the freeing path has run once before exit
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Objects, DefinitionsAndMemberIndexes)
{
    ObjectDefinitions& definitions = GetObjectDefinitions();
    NumObjList* pump = definitions.FindOrCreate("pump");
    pump->AddLocalFloat("a")->SetFloat(1.5f);
    pump->AddLocalFloat("b");
    EXPECT_EQ(definitions.FindOrCreate(""), nullptr);
    EXPECT_EQ(definitions.Find(""), nullptr);

    ObjectTable table;
    NumObjObject o("o", table.CreateFromDefinition("pump"));
    EXPECT_EQ(o.GetMembers()->Find("a")->GetFloat(), 1.5f);
    // The object has its own copy of the member, starting at the definition's value, so setting it
    // does not touch the definition.
    EXPECT_NE(o.GetMembers()->Find("a"), pump->Find("a"));
    // A name is object, dot, member, and the index is the member's position in the definition: a
    // was added first and is 0, b is 1. An unknown member, a missing dot or nothing after the dot
    // gives -2.
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"o.b", 1}, {"o.a", 0}, {"o.c", -2}, {"o", -2}, {"o.", -2}, {"", -2}};
    for (const Case& c : cases)
        EXPECT_EQ(o.GetMemberIndex(c.name), c.index) << c.name;
    NumObjObject unknown("u");
    EXPECT_EQ(unknown.GetMemberIndex("u.a"), -2);
    definitions.Clear();
    // The index comes from the registry and not from the object's own members, so it is lost once
    // the definitions are cleared.
    EXPECT_EQ(o.GetMemberIndex("o.a"), -2);
}

TEST(Objects, TableAndRegistryRoundTrip)
{
    Units();
    ObjectDefinitions& definitions = GetObjectDefinitions();
    // Entries left by an earlier test would upset the count of two checked after loading.
    definitions.Clear();
    definitions.FindOrCreate("valve")->AddLocalFloat("open")->SetFloat(0.5f);
    definitions.FindOrCreate("tank")->AddLocalLong("level");

    ObjectTable table;
    NumObjList variables;
    NumObj* first = variables.AddObject("first", table.CreateFromDefinition("valve"));
    // Uses the record of first, so three variables stand on two records.
    variables.AddObject("again", static_cast<NumObjObject*>(first)->Record());
    static_cast<NumObjObject*>(variables.AddObject("second", table.CreateFromDefinition("tank")))
        ->GetMembers()->Find("level")->SetLong(9);

    MemoryArchive memory;
    memory.Write([&](Archive& a) {
        definitions.Save(a);
        // Ids must be given out before the table and the variables are saved, because the
        // variables refer to their records by id. Afterwards they are dropped, and the id reads 0
        // again.
        table.NumberForSave();
        table.Save(a);
        variables.Save(a);
        table.ClearIds();
    });
    EXPECT_EQ(table.At(0)->id, 0);
    definitions.Clear();

    ObjectTable loadedTable;
    NumObjList loaded;
    // Loading follows the order of saving. The table has to come before the variables, which look
    // up their ids in it, and clearing the ids any earlier would leave nothing to match.
    memory.Read([&](Archive& a) {
        definitions.Load(a);
        loadedTable.Load(a, 2.296f);
        loaded.Load(a, false, &loadedTable, false);
        loadedTable.ClearIds();
    });
    EXPECT_EQ(definitions.All().size(), 2u);
    EXPECT_EQ(definitions.Find("valve")->Find("open")->GetFloat(), 0.5f);
    auto* f = static_cast<NumObjObject*>(loaded.Find("first"));
    auto* again = static_cast<NumObjObject*>(loaded.Find("again"));
    auto* second = static_cast<NumObjObject*>(loaded.Find("second"));
    ASSERT_TRUE(f && again && second);
    EXPECT_EQ(f->GetMembers(), again->GetMembers()); // still one shared record
    EXPECT_EQ(f->GetMembers()->Find("open")->GetFloat(), 0.5f);
    EXPECT_EQ(second->GetMembers()->Find("level")->GetLong(), 9);
    // Works because the record still knows its definition after loading and the registry has been
    // filled again.
    EXPECT_EQ(f->GetMemberIndex("first.open"), 0);
    EXPECT_EQ(loadedTable.Count(), 2);

    // A saved id without its table gives an empty object; an old table holds only its count.
    ObjectTable empty;
    NumObjList orphan;
    // Definitions and table are read into temporaries just to move the archive on to the
    // variables.
    memory.Read([&](Archive& a) {
        ObjectDefinitions().Load(a);
        ObjectTable().Load(a, 2.296f);
        orphan.Load(a, false, &empty, false);
    });
    EXPECT_EQ(static_cast<NumObjObject*>(orphan.Find("first"))->GetElementCount(), 0);
    MemoryArchive old;
    // At version 1.5 the table is a float and the count 5, with no records behind it. Reading 42
    // next shows that the loader did not look for five records.
    old.Write([](Archive& a) {
        a.WriteFloat(0);
        a.WriteLong(5);
        a.WriteLong(42);
    });
    old.Read([](Archive& a) {
        ObjectTable t;
        t.Load(a, 1.5f);
        EXPECT_EQ(t.Count(), 0);
        EXPECT_EQ(a.ReadLong(), 42);
    });
    definitions.Clear();
}

} // namespace
} // namespace tarvik

namespace tarvik {
namespace {

TEST(Vectors, BoundDeclarationsShareTheElements)
{
    NumObjList object(ScopeStatic), declarations(ScopeLocal);
    NumObj* vector = object.AddVector("v", nullptr, KindFloat, 2);
    NumObj* declaredVector = declarations.AddVector("v", nullptr, KindFloat, 2);
    // Binds the declared vector to the object's vector of the same name; from here a write through
    // one is seen in the other.
    declarations.CastToOtherNOL(&object, 1);
    declaredVector->GetElement(1)->SetFloat(7);
    EXPECT_EQ(vector->GetElement(1)->GetFloat(), 7);
    declaredVector->SetName("w"); // renames its own elements only
    EXPECT_EQ(vector->GetElement(0)->GetName(), "v[0]");
}

} // namespace
} // namespace tarvik
