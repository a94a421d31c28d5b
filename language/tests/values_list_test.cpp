/*
 * Exercises NumObjList from lookup and creation through binding, merging and copying to its
 * archive form. Tests that need units call Units() first, and pointers returned by the Add calls
 * serve later as the expected results of Find. For the archive, Bytes builds streams by hand,
 * apart from the list's own writer, so both the exact output and the reading of old, odd or
 * damaged input can be checked.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/exception_code.h"
#include "language/tests/values_test_support.h"
#include "language/values/location_values.h"
#include "language/values/numobj_list.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"
#include "language/values/scalar_values.h"

namespace tarvik {
namespace {

using testing::MemoryArchive;
using testing::UnitOf;
using testing::Units;

TEST(NumObjListFind, NamesElementsAndMembers)
{
    Units();
    NumObjList list;
    list.AddLocalFloat("Speed");
    // Three elements, so the valid indices are 0 to 2.
    NumObj* v = list.AddVector("v", nullptr, KindFloat, 3);
    NumObjObject* o = static_cast<NumObjObject*>(list.AddObject("o"));
    // The member lives in the object's own list; the outer list reaches it only through the path
    // o.x.
    NumObj* x = o->GetMembers()->AddLocalFloat("x");
    list.AddLocalFloat("f");

    // Names are case-sensitive. Inside brackets a leading space is accepted, and text after the
    // closing bracket is ignored. An index that is missing, not a number, negative, past the end
    // or too large for 32 bits finds nothing, and so does a dot after a value without members,
    // such as f.
    struct Case {
        const char* name;
        NumObj* expected;
    } cases[] = {
        {"Speed", list.At(0)},
        {"speed", nullptr},
        {"", nullptr},
        {"v[2]", v->GetElement(2)},
        {"v[ 0]", v->GetElement(0)},
        {"v[1]tail", v->GetElement(1)},
        {"v[3]", nullptr},
        {"v[-1]", nullptr},
        {"v[1", nullptr},
        {"v[]", nullptr},
        {"v[x]", nullptr},
        {"w[0]", nullptr},
        {"v[99999999999]", nullptr},
        {"o.x", x},
        {"o.y", nullptr},
        {"f.x", nullptr},
        {"nothing.x", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Find(c.name), c.expected) << c.name;

    // The elements of a vector, in contrast, do count as contained.
    EXPECT_TRUE(list.Contains(v->GetElement(1)));
    EXPECT_TRUE(list.Contains(x) == false); // members belong to the record, not to the list's elements
    EXPECT_FALSE(list.Contains(nullptr));
}

TEST(NumObjListFind, LongListsStayCorrectThroughRenamesAndRemovals)
{
    NumObjList list;
    for (int i = 0; i < 40; ++i)
        list.AddLocalFloat("n" + std::to_string(i));
    EXPECT_EQ(list.Find("n31"), list.At(31));
    // The rename goes through the value and not through the list, yet the list has to forget the
    // old name and find the new one at once.
    list.At(31)->SetName("renamed");
    EXPECT_EQ(list.Find("n31"), nullptr);
    EXPECT_EQ(list.Find("renamed"), list.At(31));
    // Everything behind n3 moves up by one: n4 from 3 to 2 + 1 = 3 places down the list is now
    // found at index 3, and the renamed value goes from 31 to 30.
    list.Remove("n3");
    EXPECT_EQ(list.Find("n4"), list.At(3));
    EXPECT_EQ(list.Find("renamed"), list.At(30));
    // After the removal 39 values remain at 0 to 38, so the name that became free again returns at
    // index 39.
    list.AddLocalFloat("n3");
    EXPECT_EQ(list.Find("n3"), list.At(39));
    // The name is held by a float, and a request for another kind gives null instead of replacing
    // it.
    EXPECT_EQ(list.AddLocalLong("n5"), nullptr);
}

// Short lists are scanned and long ones indexed: on either side of the
// change, a name finds its first value (a list may hold a name twice through
// Append), a missing name finds nothing, and a new value is found at once.
TEST(NumObjListFind, ShortAndIndexedListsFindTheFirstOfAName)
{
    // The sizes lie close together around the change and far out on both sides. Each list also
    // grows by two below, after it has been searched, so additions to an already searched list are
    // covered too.
    for (int size : {0, 1, 11, 12, 13, 14, 40}) {
        NumObjList list;
        for (int i = 0; i < size; ++i)
            list.AddLocalFloat("v" + std::to_string(i));
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(list.FindExact("v" + std::to_string(i)), list.At(i)) << size << " " << i;
        // The bare prefix must not match v0, and the name one past the last must not match either.
        EXPECT_EQ(list.FindExact("v"), nullptr) << size;
        EXPECT_EQ(list.FindExact(""), nullptr) << size;
        EXPECT_EQ(list.FindExact("v" + std::to_string(size)), nullptr) << size;
        // Append takes a second value of the same name, which the AddLocal calls do not. The pair
        // lands at indices size and size + 1, and the lookups must give the first.
        list.Append(std::make_unique<NumObjLocalLong>("twice"));
        list.Append(std::make_unique<NumObjLocalFloat>("twice"));
        EXPECT_EQ(list.FindExact("twice"), list.At(size)) << size;
        EXPECT_EQ(list.Find("twice"), list.At(size)) << size;
        EXPECT_EQ(list.AddLocalFloat("twice"), nullptr) << size; // the first holds the name, as a long
        EXPECT_EQ(list.AddLocalLong("twice"), list.At(size)) << size;
    }
}

TEST(NumObjListCreate, PresentNamesAndBoundStorage)
{
    Units();
    NumObjList list;
    NumObj* l = list.AddLocalLong("a");
    EXPECT_EQ(list.AddLocalFloat("a"), nullptr);
    NumObj* f = list.AddLocalFloat("b");
    f->SetFloat(2);
    // Asking again for the same name and kind gives the present value back untouched, so it still
    // holds 2.
    EXPECT_EQ(list.AddLocalFloat("b"), f);
    EXPECT_EQ(f->GetFloat(), 2);
    EXPECT_EQ(list.AddLocalLong("a"), l);

    float storage = 0;
    int16_t s = 0;
    int32_t n = 0;
    std::string text;
    VariableReference reference;
    // No unit is passed; the value gets one of the metric that has the same name as the value.
    NumObj* pressure = list.AddBound("pressure", &storage);
    ASSERT_NE(pressure->GetUnit(), nullptr);
    EXPECT_EQ(pressure->GetUnit()->GetMetric()->GetName(), "pressure");
    list.Add("s", &s, nullptr, 0);
    list.Add("n", &n, nullptr, 0);
    list.Add("text", &text, 0);
    list.Add("ref", &reference);
    // Taken after the successful additions, so the comparison below shows that a refused Add
    // changes neither the count nor this counter.
    int changes = list.GetChanges();
    // The name b is taken by a local float. Unlike AddLocalFloat, the bound Add throws for a taken
    // name even when the kind agrees, since a present value cannot be handed back in place of the
    // caller's storage. The text tells which overload refused.
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { list.Add("b", &storage, nullptr, 0); }, "NumObjList::Add(.,float,.)"},
        {[&] { list.Add("b", &s, nullptr, 0); }, "NumObjList::Add(.,short,.)"},
        {[&] { list.Add("b", &n, nullptr, 0); }, "NumObjList::Add(.,long,.)"},
        {[&] { list.Add("b", &text, 0); }, "NumObjList::Add(.,string,.)"},
        {[&] { list.Add("b", &reference); }, "NumObjList::Add(.,VariableReference,.)"},
    };
    int count = list.Count();
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << c.text;
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 8);
            EXPECT_EQ(e.value, -1);
            EXPECT_EQ(e.text, c.text);
        }
    }
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.GetChanges(), changes);
    // Writes through the bound value into the local variable; the fraction is cut off, not
    // rounded.
    list.Find("n")->SetFloat(12.7f);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(list.Find("ref")->Kind(), Kind3D);

    NumObjList scopes;
    std::string names;
    // Codes 0 to 4 name real scopes and 5 is spelled unknown, while 7 and -1, being outside the
    // range, give the error text.
    for (int code : {0, 1, 2, 3, 4, 5, 7, -1}) {
        scopes.SetScope(code);
        names += scopes.GetScopeName() + "|";
    }
    EXPECT_EQ(names, "local|dynamic|static|global dynamic|global static|unknown|*** error ***|*** error ***|");
}

TEST(NumObjListBinding, CastToOtherListByMode)
{
    Units();
    const Unit* psi = UnitOf("pressure", "psi");
    // Builds a new list for each round, because a cast may bind its values to the object, and a
    // later write would then go through to it.
    auto declarations = [&] {
        auto list = std::make_unique<NumObjList>(ScopeLocal);
        list->AddLocalFloat("present")->SetFloat(1);
        NumObj* missing = list->AddLocalFloat("missing", psi, 6);
        missing->SetFloat(3.5f);
        list->AddString("label")->SetString("hi");
        VariableReference reference;
        list->Append(std::make_unique<NumObj3D>(reference));
        return list;
    };
    // Mode 0 only marks the values it matches, mode 1 also creates missing ones and binds the
    // present ones, and mode 2 creates but does not bind.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        NumObjList object(ScopeStatic);
        // A long under a name that is declared as float: the difference in kind does not keep the
        // two from matching.
        NumObj* present = object.AddLocalLong("present");
        present->SetLong(10);
        auto decl = declarations();
        // Clears the marks first, so that a mark found afterwards can only come from the cast.
        object.SetReferencedAll(false);
        EXPECT_EQ(decl->CastToOtherNOL(&object, mode), nullptr);
        EXPECT_TRUE(present->IsReferenced());
        EXPECT_EQ(object.Find("noname"), nullptr); // 3D variables are never created
        if (mode == 0) {
            EXPECT_EQ(object.Count(), 1);
            continue;
        }
        // The created value takes over kind, unit, attribute and current number from its
        // declaration.
        NumObj* created = object.Find("missing");
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->Kind(), KindFloat);
        EXPECT_EQ(created->GetUnit(), psi);
        EXPECT_EQ(created->GetAttribute(), 6);
        EXPECT_EQ(created->GetFloat(), 3.5f);
        EXPECT_TRUE(created->IsReferenced());
        EXPECT_EQ(object.Find("label")->GetString(), "hi");
        NumObj* declared = decl->Find("present");
        // Writes to the declaration and looks at the object: the 77 arrives there only if the two
        // are bound.
        declared->SetFloat(77);
        EXPECT_EQ(present->GetLong() == 77, mode == 1); // bound only in mode 1
    }
    NumObjList empty;
    auto decl = declarations();
    // Null means that nothing was left unmatched. Without a target list the first declaration
    // comes back, and an empty list has none to return.
    EXPECT_EQ(decl->CastToOtherNOL(nullptr, 1), decl->At(0));
    EXPECT_EQ(empty.CastToOtherNOL(nullptr, 1), nullptr);
}

TEST(NumObjListBinding, MergeDeclarationsKeepsNumbersAcrossKinds)
{
    Units();
    const Unit* psi = UnitOf("pressure", "psi");
    NumObjList mine;
    NumObj* a = mine.AddLocalFloat("a", psi);
    a->SetFloat(2.5f);
    NumObjList asLong;
    asLong.AddLocalLong("a");
    // The kind comes from the other list, while number and unit stay: 2.5 becomes the long 2 and
    // keeps psi, although the other list gave no unit.
    EXPECT_TRUE(mine.MergeDeclarations(&asLong));
    ASSERT_EQ(mine.Count(), 1);
    EXPECT_EQ(mine.At(0)->Kind(), KindLong);
    EXPECT_EQ(mine.At(0)->GetLong(), 2);
    EXPECT_EQ(mine.At(0)->GetUnit(), psi);

    // True is returned only for a change, so merging the same declarations again, the list itself
    // or null gives false.
    EXPECT_FALSE(mine.MergeDeclarations(&asLong));
    EXPECT_FALSE(mine.MergeDeclarations(&mine));
    EXPECT_FALSE(mine.MergeDeclarations(nullptr));

    NumObjList other;
    other.AddLocalFloat("b");
    // The result follows the other list's names: a is not among them and goes, b comes in.
    EXPECT_TRUE(mine.MergeDeclarations(&other));
    ASSERT_EQ(mine.Count(), 1);
    EXPECT_EQ(mine.At(0)->GetName(), "b");
}

TEST(NumObjListCopy, CopiesEveryKind)
{
    Units();
    NumObjList source;
    source.AddLocalFloat("f")->SetFloat(1.25f);
    source.AddLocalDouble("d")->SetDouble(2.5);
    source.AddLocalShort("s")->SetShort(3);
    source.AddLocalLong("l")->SetLong(4);
    source.AddLocalInt("i")->SetInt(5);
    source.AddString("t")->SetString("text");
    source.AddLocalString("e");
    source.AddVector("v", nullptr, KindLong, 2)->GetElement(1)->SetLong(9);
    static_cast<NumObjQueue*>(source.AddQueueFloat("qf"))->PushBack(6.5f);
    static_cast<NumObjQueue*>(source.AddQueueString("qs"))->PushBack("q");
    static_cast<NumObjQueue*>(source.AddQueue("qn", nullptr, KindFloat))->PushBack(7.0f);
    source.AddLocation3D("loc")->AsLocation3D().area_id = 3;
    VariableReference reference;
    source.Append(std::make_unique<NumObj3D>(reference));

    // Both copy routines have to meet the same expectations, so they share one body.
    for (int routine = 0; routine < 2; ++routine) {
        NumObjList copy;
        // Shows that a copy replaces the former content and does not add to it.
        copy.AddLocalFloat("stale");
        if (routine == 0)
            copy.CopyFrom(&source);
        else
            copy.AssignFrom(&source);
        EXPECT_EQ(copy.Find("stale"), nullptr);
        EXPECT_EQ(copy.Count(), source.Count() - 1); // no 3D variable
        EXPECT_EQ(copy.Find("f")->GetFloat(), 1.25f);
        EXPECT_EQ(copy.Find("d")->GetDouble(), 2.5);
        EXPECT_EQ(copy.Find("s")->GetShort(), 3);
        EXPECT_EQ(copy.Find("l")->GetLong(), 4);
        EXPECT_EQ(copy.Find("i")->GetInt(), 5);
        EXPECT_EQ(copy.Find("t")->GetString(), "text");
        // A copy in memory keeps this kind, whereas the archive below brings it back as
        // KindString.
        EXPECT_EQ(copy.Find("e")->Kind(), KindLocalString);
        EXPECT_EQ(copy.Find("v[1]")->GetLong(), 9);
        EXPECT_EQ(static_cast<NumObjQueue*>(copy.Find("qf"))->GetIndexedFloat(0), 6.5f);
        EXPECT_EQ(static_cast<NumObjQueue*>(copy.Find("qs"))->GetIndexedText(0), "q");
        EXPECT_EQ(static_cast<NumObjQueue*>(copy.Find("qn"))->GetElement(0)->GetFloat(), 7.0f);
        EXPECT_EQ(copy.Find("loc")->AsLocation3D().area_id, 3);
        // The copy holds values of its own, so changing one list leaves the other alone.
        EXPECT_NE(copy.Find("f"), source.Find("f"));
    }
    NumObjList missing;
    missing.AddLocalFloat("f")->SetFloat(-1);
    // Present names keep their value, here -1. Absent ones are added as declarations only: d
    // arrives with 0 instead of 2.5, and the queue arrives empty.
    missing.AddMissingFrom(&source);
    EXPECT_EQ(missing.Find("f")->GetFloat(), -1);
    EXPECT_EQ(missing.Find("d")->GetDouble(), 0);
    EXPECT_EQ(static_cast<NumObjQueue*>(missing.Find("qf"))->Size(), 0);
}

// An encoder of tagged items, written from the archive's layout, for golden bytes.
struct Bytes {
    std::string s;
    // The length is itself a tagged long. The text ab becomes the tag 6, the five bytes 3 0 0 0 2,
    // and the two letters, eight bytes in all.
    Bytes& Str(const std::string& text)
    {
        s += char(6);
        Long(static_cast<int32_t>(text.size()));
        s += text;
        return *this;
    }
    // Integers go out high byte first: -2 becomes 2 ff fe.
    Bytes& Short(int16_t v)
    {
        s += char(2);
        s += char((v >> 8) & 0xff);
        s += char(v & 0xff);
        return *this;
    }
    Bytes& Long(int32_t v)
    {
        // Shifting the unsigned form keeps negative numbers well defined. For 70000 the bytes are
        // 3 00 01 11 70.
        s += char(3);
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char((static_cast<uint32_t>(v) >> shift) & 0xff);
        return *this;
    }
    // Floating-point numbers are copied as they lie in memory, unlike integers, so their byte
    // order is that of the machine.
    Bytes& Float(float v)
    {
        s += char(4);
        char raw[4];
        std::memcpy(raw, &v, 4);
        s.append(raw, 4);
        return *this;
    }
    Bytes& Double(double v)
    {
        s += char(5);
        char raw[8];
        std::memcpy(raw, &v, 8);
        s.append(raw, 8);
        return *this;
    }
};

// Fills a list with one value per stored kind, spells out the expected stream and compares it as a
// whole, then reads it back. A change in the order or width of any field breaks the comparison,
// and with it the reading of files that exist already.
TEST(NumObjListArchive, GoldenBytesOfEveryStoredKind)
{
    Units();
    testing::FakeMaterials materials;
    NumObjList list;
    list.AddLocalFloat("f")->SetFloat(0.5f);
    list.AddLocalDouble("d")->SetDouble(0.25);
    list.AddLocalShort("s")->SetShort(-2);
    list.AddLocalLong("l")->SetLong(70000);
    list.AddLocalInt("i")->SetInt(-1);
    list.AddString("t")->SetString("ab");
    list.AddLocalString("e")->SetString("not stored");
    list.AddVector("v", nullptr, KindShort, 1);
    list.AddObject("o");
    Location3D where;
    where.x = 1;
    where.area_id = 4;
    list.AddLocation3D("p")->SetLocation3D(where);
    list.AddResource("r")->SetResource(MaterialId::FromId(12));
    static_cast<NumObjQueue*>(list.AddQueueFloat("qf"))->PushBack(2.0f);
    static_cast<NumObjQueue*>(list.AddQueueLong("ql"))->PushBack(3.0f);
    static_cast<NumObjQueue*>(list.AddQueueString("qs"))->PushBack("z");
    static_cast<NumObjQueue*>(list.AddQueueLocation3D("qp"))->PushBack(where);
    static_cast<NumObjQueue*>(list.AddQueueResource("qr"))->PushBack(MaterialId::FromId(5));
    static_cast<NumObjQueue*>(list.AddQueue("qn", nullptr, KindLong))->PushBack(8.0f);
    VariableReference reference;
    list.Append(std::make_unique<NumObj3D>(reference));

    auto tail = [](Bytes& b, int32_t attribute = 0) { b.Short(0).Long(attribute); }; // no unit, attribute
    // The area id stands between the position and the rotations here, although as a member index
    // it comes last.
    auto location = [&](Bytes& b) { b.Float(1).Float(0).Float(0).Long(4).Float(0).Float(0); };
    Bytes b;
    // The count of 18 includes the 3D variable that ends the stream, even though reading will not
    // create it.
    b.Long(18).Float(2.296f);
    // Each entry first lists kind and name, from which the reader can create the value; the
    // value's own record then repeats name and kind before its data. Scalars put their data before
    // the tail.
    b.Short(1).Str("f").Str("f").Short(1).Float(0.5f); tail(b);
    b.Short(2).Str("d").Str("d").Short(2).Double(0.25); tail(b);
    b.Short(3).Str("s").Str("s").Short(3).Short(-2); tail(b);
    b.Short(4).Str("l").Str("l").Short(4).Long(70000); tail(b);
    b.Short(5).Str("i").Str("i").Short(5).Long(-1); tail(b);
    b.Short(12).Str("t").Str("t").Short(12).Str("ab"); tail(b);
    b.Short(12).Str("e").Str("e").Short(11); tail(b); // kind 11 is listed as 12 and writes no text
    b.Short(6).Str("v").Str("v").Short(6); tail(b);
    // After the tail a vector writes the kind of its elements and then a complete list, with its
    // own count and version.
    b.Short(3).Long(1).Float(2.296f).Short(3).Str("v[0]").Str("v[0]").Short(3).Short(0); tail(b);
    b.Short(10).Str("o").Str("o").Short(10).Long(0); // an object writes its record id only
    // Locations, resources and queues put their data behind the tail, the reverse of the scalars.
    b.Short(17).Str("p").Str("p").Short(17); tail(b); location(b);
    b.Short(19).Str("r").Str("r").Short(19); tail(b); b.Long(12);
    b.Short(14).Str("qf").Str("qf").Short(14); tail(b); b.Long(1).Float(2);
    b.Short(15).Str("ql").Str("ql").Short(15); tail(b); b.Long(1).Long(3);
    b.Short(16).Str("qs").Str("qs").Short(16); tail(b); b.Long(1).Str("z");
    b.Short(18).Str("qp").Str("qp").Short(18); tail(b); b.Long(1); location(b);
    b.Short(20).Str("qr").Str("qr").Short(20); tail(b); b.Long(1).Long(5);
    b.Short(13).Str("qn").Str("qn").Short(13); tail(b);
    // Element kind and count, then entries like those of a list, but without the version that a
    // vector's inner list has.
    b.Short(4).Long(1).Short(4).Str("x").Str("x").Short(4).Long(8); tail(b);
    b.Short(21).Str("noname"); // a 3D variable: kind and name only

    MemoryArchive memory;
    memory.Write([&](Archive& a) { list.Save(a); });
    EXPECT_EQ(memory.Str(), b.s);

    NumObjList back;
    memory.Read([&](Archive& a) { back.Load(a, false, nullptr, false); });
    ASSERT_EQ(back.Count(), 17); // everything but the 3D variable
    EXPECT_EQ(back.Find("f")->GetFloat(), 0.5f);
    EXPECT_EQ(back.Find("d")->GetDouble(), 0.25);
    EXPECT_EQ(back.Find("s")->GetShort(), -2);
    EXPECT_EQ(back.Find("l")->GetLong(), 70000);
    EXPECT_EQ(back.Find("i")->Kind(), KindInt);
    EXPECT_EQ(back.Find("t")->GetString(), "ab");
    // The listing said kind 12, so the value returns as a KindString, and empty, because its text
    // was never written.
    EXPECT_EQ(back.Find("e")->Kind(), KindString);
    EXPECT_EQ(back.Find("e")->GetString(), "");
    // With true, GetKind answers with the kind of the elements and not with that of the container.
    EXPECT_EQ(back.Find("v")->GetKind(true), KindShort);
    EXPECT_EQ(back.Find("v[0]")->Kind(), KindShort);
    EXPECT_EQ(back.Find("o")->Kind(), KindObject);
    EXPECT_EQ(back.Find("p")->AsLocation3D(), where);
    EXPECT_EQ(back.Find("r")->AsResource().GetId(), 12);
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("qf"))->GetIndexedFloat(0), 2);
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("ql"))->GetIndexedLong(0), 3);
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("qs"))->GetIndexedText(0), "z");
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("qp"))->GetIndexedLocation3D(0), where);
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("qr"))->GetIndexedResource(0).GetId(), 5);
    EXPECT_EQ(static_cast<NumObjQueue*>(back.Find("qn"))->GetElement(0)->GetLong(), 8);
    EXPECT_EQ(back.Find("qn")->GetKind(true), KindLong);
}

TEST(NumObjListArchive, CountsExistingOnlyAndOldForms)
{
    Units();
    auto listWith = [](int32_t count, float version, const std::function<void(Bytes&)>& records) {
        Bytes b;
        b.Long(count).Float(version);
        records(b);
        return b.s;
    };
    // The second argument of Load restricts reading to names the list already has.
    auto load = [](const std::string& bytes, NumObjList& into, bool existingOnly) {
        std::stringbuf buffer(bytes);
        Archive a(&buffer, false);
        into.Load(a, existingOnly, nullptr, false);
    };
    // One full entry of the current form, whose last two items are the absent unit and the
    // attribute.
    auto floatRecord = [](Bytes& b, const char* name, float v) {
        b.Short(1).Str(name).Str(name).Short(1).Float(v).Short(0).Long(0);
    };

    NumObjList zero;
    // This particular negative count stands for an empty list, so the record behind it is not
    // read.
    load(listWith(-99999999, 2.296f, [&](Bytes& b) { floatRecord(b, "a", 1); }), zero, false);
    EXPECT_EQ(zero.Count(), 0);

    NumObjList three;
    // Any sign on an ordinary count is dropped here: -3 still announces three records.
    load(listWith(-3, 2.296f, [&](Bytes& b) {
             floatRecord(b, "a", 1);
             floatRecord(b, "b", 2);
             floatRecord(b, "c", 3);
         }),
         three, false);
    EXPECT_EQ(three.Count(), 3);
    EXPECT_EQ(three.Find("c")->GetFloat(), 3);

    NumObjList existing;
    load(listWith(2, 2.296f, [&](Bytes& b) {
             floatRecord(b, "a", 1);
             floatRecord(b, "b", 2);
         }),
         existing, true);
    EXPECT_EQ(existing.Count(), 0);
    existing.AddLocalFloat("b");
    // The record for a has no value to go to, but must be read past in full, or b would be read
    // from the wrong place.
    load(listWith(2, 2.296f, [&](Bytes& b) {
             floatRecord(b, "a", 1);
             floatRecord(b, "b", 2);
         }),
         existing, true);
    EXPECT_EQ(existing.Count(), 1);
    EXPECT_EQ(existing.Find("b")->GetFloat(), 2);

    // Version 1.5 and older: bare records into the values of the same names.
    NumObjList old;
    NumObj* keep = old.AddLocalLong("k");
    // Old records have neither the leading kind and name nor an attribute. The stored float 6.7
    // goes into the long k as 6; new is created, but keeps 0 and not the stored 2.
    load(listWith(2, 1.4f, [&](Bytes& b) {
             b.Str("k").Short(1).Float(6.7f).Short(0);
             b.Str("new").Short(1).Float(2).Short(0);
         }),
         old, false);
    EXPECT_EQ(keep->GetLong(), 6);
    ASSERT_NE(old.Find("new"), nullptr);
    EXPECT_EQ(old.Find("new")->GetFloat(), 0);
}

TEST(NumObjListArchive, DamagedInputEndsCleanly)
{
    Units();
    // Damage may end the load normally or with an ExceptionCode. Either is accepted, and the count
    // tells what had been stored by then.
    auto load = [](const std::string& bytes) {
        NumObjList list;
        std::stringbuf buffer(bytes);
        Archive a(&buffer, false);
        try {
            list.Load(a, false, nullptr, false);
        } catch (const ExceptionCode&) {
        }
        return list.Count();
    };
    Bytes huge;
    // The count promises over two billion records and the stream holds one. Reading must end with
    // the input and keep that one.
    huge.Long(0x7fffffff).Float(2.296f).Short(1).Str("a").Str("a").Short(1).Float(1).Short(0).Long(0);
    EXPECT_EQ(load(huge.s), 1);

    Bytes unknownKind;
    unknownKind.Long(3).Float(2.296f).Short(1).Str("a").Str("a").Short(1).Float(1).Short(0).Long(0);
    // The length of a record of unknown kind cannot be known, so nothing behind it can be found: a
    // stays, and b is never reached.
    unknownKind.Short(8).Str("odd").Short(1).Str("b");
    EXPECT_EQ(load(unknownKind.s), 1);

    // Vectors nested in vectors without end: the reader stops at its depth
    // limit, and the archive says so rather than read on out of step.
    Bytes nested;
    // Each round is a list of one vector whose elements are vectors again, so the next round
    // becomes its element list.
    for (int i = 0; i < 5000; ++i)
        nested.Long(1).Float(2.296f).Short(6).Str("v").Str("v").Short(6).Short(0).Long(0).Short(6);
    EXPECT_LE(load(nested.s), 1);
    {
        // Loaded without a try block: at the depth limit Load has to return normally and leave the
        // failure in the archive's state.
        NumObjList list;
        std::stringbuf buffer(nested.s);
        Archive a(&buffer, false);
        list.Load(a, false, nullptr, false);
        EXPECT_FALSE(a.Good());
    }

    // Cuts at each byte, and so also inside tags, lengths and numbers. No count is expected; the
    // load just has to come back.
    for (std::size_t cut = 0; cut < unknownKind.s.size(); ++cut)
        load(unknownKind.s.substr(0, cut));
}

} // namespace
} // namespace tarvik
