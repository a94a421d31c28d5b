/*
 * Tests the queues of numbers, texts, locations, resources and whole values: pushing and popping
 * at both ends, indexed access, erasing, assignment, loading and binding. Number queues are also
 * run against std::deque with a repeatable random sequence. Readers answer an index or type they
 * cannot serve with a default, while location and resource queues throw when an element is set to
 * a foreign type. Assignment converts numbers through the base unit where units differ, and a
 * refused Assign leaves the target empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>

#include "core/exception_code.h"
#include "language/tests/values_test_support.h"
#include "language/values/numobj_list.h"
#include "language/values/queue_values.h"
#include "language/values/scalar_values.h"

namespace tarvik {
namespace {

using testing::MemoryArchive;
using testing::UnitOf;
using testing::Units;

// What the float reader gives for an index outside the queue or an element that holds no number.
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(Queues, BothEndsLimitsAndErase)
{
    NumObjQueueString q("q");
    q.PopBack();
    q.PopFront(); // nothing on an empty queue
    EXPECT_EQ(q.Size(), 0);
    EXPECT_FALSE(q.Erase(0));
    q.PushBack("b");
    q.PushFront("a");
    q.PushBack("c");
    EXPECT_EQ(q.GetElementCount(), 3);
    // Removes b, and what lies behind it moves down: a is 0, c is 1, and index 2 no longer exists.
    EXPECT_TRUE(q.Erase(1));
    EXPECT_FALSE(q.Erase(2));
    EXPECT_FALSE(q.Erase(-1));
    EXPECT_EQ(q.GetIndexedText(0), "a");
    EXPECT_EQ(q.GetIndexedText(1), "c");
    EXPECT_EQ(q.GetIndexedText(2), "????");
    q.PopFront();
    q.PopBack();
    EXPECT_EQ(q.Size(), 0);

    // Many pushes and pops at both ends keep order (the deque wraps its blocks).
    NumObjQueueFloat f("f");
    // A round pushes i at the back and -i at the front, and every third round takes both off
    // again. The numbers must therefore rise from front to back. Of 5000 rounds 1667 cancel out,
    // which leaves 3333 numbers in each half.
    for (int i = 0; i < 5000; ++i) {
        f.PushBack(float(i));
        f.PushFront(float(-i));
        if (i % 3 == 0) {
            f.PopFront();
            f.PopBack();
        }
    }
    for (int i = 1; i < f.Size(); ++i)
        ASSERT_LE(f.GetIndexedFloat(i - 1), f.GetIndexedFloat(i)) << i;
}

// Number queues keep their elements in one circular block: a long random mix
// of pushes, pops, erases and copies at both ends, across the block's wrap
// and its growth while wrapped, must read exactly like std::deque.
TEST(Queues, NumberQueuesMatchADequeAcrossWrapAndGrowth)
{
    // Both queues get the same operations as the model. The numbers lie between -10000 and 9999,
    // which a float holds exactly, so they can be compared for equality.
    NumObjQueueFloat floats("f");
    NumObjQueueLong longs("l");
    std::deque<int32_t> model;
    // A fixed start makes a failure repeat at the same step.
    uint32_t state = 7;
    // A linear congruential generator; unsigned overflow wraps by definition. Fifteen bits from
    // bit 16 up are reduced to the range. From 7 the state becomes 4029102, which gives 61, and 61
    // % 10 = 1 makes the first step a push at the back.
    auto draw = [&state](uint32_t range) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7fff) % range;
    };
    for (int step = 0; step < 20000; ++step) {
        const int32_t value = step - 10000;
        // Growing phases push more than they pop, so growth often finds the block wrapped.
        const uint32_t what = draw(step % 4000 < 2500 ? 10 : 16);
        // 0 to 3 push at the back, 4 to 7 at the front, 8 to 10 pop the front, 11 to 13 pop the
        // back, 14 and 15 erase. With a range of 10 that is eight pushes to two pops and no erase;
        // with 16 it is eight pushes to eight removals, so the size hovers.
        if (what < 4) {
            floats.PushBack(float(value));
            longs.PushBack(float(value));
            model.push_back(value);
        } else if (what < 8) {
            floats.PushFront(float(value));
            longs.PushFront(float(value));
            model.push_front(value);
        } else if (what < 11) {
            floats.PopFront();
            longs.PopFront();
            // The queues accept a pop when empty, but pop_front on an empty std::deque is
            // undefined behaviour, so the model needs the guard.
            if (!model.empty())
                model.pop_front();
        } else if (what < 14) {
            floats.PopBack();
            longs.PopBack();
            if (!model.empty())
                model.pop_back();
        } else {
            // draw() takes a remainder, so a range of 0 must not reach it. An empty queue is tried
            // with index 0 instead, which Erase has to refuse.
            const int at = model.empty() ? 0 : static_cast<int>(draw(static_cast<uint32_t>(model.size())));
            const bool erased = !model.empty();
            EXPECT_EQ(floats.Erase(at), erased);
            EXPECT_EQ(longs.Erase(at), erased);
            if (erased)
                model.erase(model.begin() + at);
        }
        ASSERT_EQ(floats.Size(), static_cast<int>(model.size())) << step;
        // Sizes are compared at each step, but contents only at steps 0, 997, 1994 and so on,
        // because a full pass takes time proportional to the queue.
        if (step % 997 == 0) {
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(floats.GetIndexedFloat(static_cast<int>(i)), float(model[i])) << step << " " << i;
                ASSERT_EQ(longs.GetIndexedLong(static_cast<int>(i)), model[i]) << step << " " << i;
            }
            // A copy reads the same and stays apart from its source.
            NumObjQueueFloat copy("c");
            ASSERT_TRUE(copy.Assign(&floats));
            ASSERT_EQ(copy.Size(), floats.Size());
            for (int i = 0; i < copy.Size(); ++i)
                ASSERT_EQ(copy.GetIndexedFloat(i), floats.GetIndexedFloat(i));
            // If the copy shared its block with the source, this push could disturb the source,
            // whose size is checked next.
            copy.PushFront(1.5f);
            EXPECT_EQ(floats.Size(), static_cast<int>(model.size()));
        }
    }
    // Ended empty or not, out-of-range reads keep their defaults.
    EXPECT_EQ(floats.GetIndexedFloat(floats.Size()), Inf);
    EXPECT_EQ(floats.GetIndexedFloat(-1), Inf);
}

TEST(Queues, ReadersAndSettersByKind)
{
    NumObjQueueFloat f("f");
    NumObjQueueLong l("l");
    NumObjQueueString s("s");
    NumObjQueueLocation3D p("p");
    NumObjQueueResource r("r");
    NumObjQueueNO n("n", nullptr, KindFloat);
    // Six kinds of queue take the same three pushes through the base class. The order ends up as
    // -2.9, 2.9, text, because the second push goes to the front.
    for (NumObjQueue* q : std::initializer_list<NumObjQueue*>{&f, &l, &s, &p, &r, &n}) {
        q->PushBack(2.9f);
        q->PushFront(-2.9f);
        q->PushBack("text");
    }
    // The long queue gives the numbers cut toward zero, and 0 where a text was pushed.
    EXPECT_EQ(l.GetIndexedLong(1), 2);
    EXPECT_EQ(l.GetIndexedLong(0), -2);
    EXPECT_EQ(l.GetIndexedLong(2), 0);
    EXPECT_EQ(f.GetIndexedFloat(1), 2.9f);
    EXPECT_EQ(f.GetIndexedFloat(2), Inf);
    EXPECT_EQ(f.GetIndexedFloat(3), Inf);
    EXPECT_EQ(s.GetIndexedText(0), "???");
    EXPECT_EQ(s.GetIndexedText(2), "text");
    EXPECT_EQ(n.GetElement(1)->GetFloat(), 2.9f);
    // Elements of a value queue are named x, not numbered after their container as in a vector.
    EXPECT_EQ(n.GetElement(1)->GetName(), "x");
    EXPECT_EQ(n.GetIndexedText(1), "2.90");
    EXPECT_EQ(n.GetIndexedText(5), "????");
    // A missing element reads as -777.7 here, where a vector answers with Inf.
    EXPECT_EQ(n.GetElementValue(9), -777.7f);
    EXPECT_EQ(p.GetIndexedLocation3D(2), Location3D{});
    EXPECT_TRUE(r.GetIndexedResource(0).IsEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.GetIndexedText(i), "????");
    EXPECT_EQ(s.GetIndexedFloat(0), Inf);
    EXPECT_EQ(f.GetIndexedLong(0), 0);

    l.SetIndexedValue(1, std::string("anything"));
    EXPECT_EQ(l.GetIndexedLong(1), 0);
    f.SetIndexedValue(1, std::string("anything"));
    EXPECT_EQ(f.GetIndexedFloat(1), 2.9f);
    s.SetIndexedValue(0, 1.0f);
    EXPECT_EQ(s.GetIndexedText(0), "????");
    l.SetIndexedValue(0, -7.9f);
    EXPECT_EQ(l.GetIndexedLong(0), -7);
    l.SetIndexedValue(7, 1.0f); // out of range: nothing
    EXPECT_EQ(l.Size(), 3);

    Location3D where;
    where.z = 3;
    // Index 0 exists because the pushes above added elements to the location queue too, although
    // neither numbers nor texts fit it.
    p.SetIndexedValue(0, where);
    EXPECT_EQ(p.GetIndexedLocation3D(0).z, 3);
    r.SetIndexedValue(1, MaterialId::FromId(8));
    EXPECT_EQ(r.GetIndexedResource(1).GetId(), 8);
}

// The text of the exception is the signature of the overload that refused, so a row also proves
// that its argument type picked the intended overload.
TEST(Queues, LocationAndResourceQueuesRefuseOtherTypes)
{
    NumObjQueueLocation3D p("p"); // empty: the refusal comes before the index check
    NumObjQueueResource r("r");
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { p.SetIndexedValue(0, 5.0f); }, "NumObjQueueLocation3D::SetIndexedValue(int index, float value)"},
        {[&] { p.SetIndexedValue(0, std::string("a")); }, "NumObjQueueLocation3D::SetIndexedValue(int index, std::string value)"},
        {[&] { p.SetIndexedValue(0, MaterialId()); }, "NumObjQueueLocation3D::SetIndexedValue(int index, MaterialId value)"},
        {[&] { p.SetIndexedValue(0, VariableReference()); }, "NumObjQueueLocation3D::SetIndexedValue(int index, VariableReference value)"},
        {[&] { r.SetIndexedValue(0, 5.0f); }, "NumObjQueueResource::SetIndexedValue(int index, float value)"},
        {[&] { r.SetIndexedValue(0, std::string("a")); }, "NumObjQueueResource::SetIndexedValue(int index, std::string value)"},
        {[&] { r.SetIndexedValue(0, Location3D()); }, "NumObjQueueResource::SetIndexedValue(int index, const Location3D& value)"},
        {[&] { r.SetIndexedValue(0, VariableReference()); }, "NumObjQueueResource::SetIndexedValue(int index, VariableReference value)"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Without this a setter that accepted the value silently would pass.
            ADD_FAILURE() << c.text;
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 6);
            EXPECT_EQ(e.text, c.text);
        }
    }
}

TEST(Queues, UnitsAndAssignment)
{
    Units();
    const Unit* inches = UnitOf("length", "inches");
    const Unit* meters = UnitOf("length", "meters");
    NumObjQueueFloat inInches("a", inches);
    // 24 / 12 = 2 in the base unit, while the indexed reader returns the stored 24.
    inInches.PushBack(24.0f);
    EXPECT_FLOAT_EQ(inInches.GetElementValue(0), 2); // feet
    EXPECT_EQ(inInches.GetIndexedFloat(0), 24);

    NumObjQueueFloat inMeters("b", meters);
    // Converts and keeps the target's own unit: 24 * 0.0254 = 0.6096 metres. Assign on a single
    // value instead takes over the unit of the source.
    EXPECT_TRUE(inMeters.Assign(&inInches));
    EXPECT_NEAR(inMeters.GetIndexedFloat(0), 0.6096, 1e-5);
    NumObjQueueLong whole("c", inches);
    EXPECT_TRUE(whole.Assign(&inMeters));
    EXPECT_EQ(whole.GetIndexedLong(0), 24);

    EXPECT_FALSE(inMeters.Assign(&inMeters)); // assigning a queue to itself empties it
    EXPECT_EQ(inMeters.Size(), 0);
    NumObjLocalFloat scalar("s");
    whole.PushBack(1.0f);
    // The scalar is refused, yet the queue is emptied all the same, so a false result does not
    // mean that the target is unchanged.
    EXPECT_FALSE(whole.Assign(&scalar));
    EXPECT_EQ(whole.Size(), 0);

    NumObjQueueNO a("a", nullptr, KindLong), b("b", nullptr, KindLong);
    for (float v : {1.0f, 2.0f, 3.0f})
        a.PushBack(v);
    EXPECT_TRUE(b.Assign(&a));
    ASSERT_EQ(b.Size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetElement(i)->GetLong(), i + 1);
        // Equal numbers in separate elements: a later change to one queue must not reach the
        // other.
        EXPECT_NE(b.GetElement(i), a.GetElement(i));
    }

    NumObjQueueFloat floats("f");
    NumObjQueueLong longs("l");
    floats.PushBack(2.7f);
    floats.PushBack(-2.7f);
    // AssignValue also crosses element kinds, cutting 2.7 to 2 and -2.7 to -2. Copying back cannot
    // restore the fraction, so the float queue then holds -2.
    longs.AssignValue(&floats);
    EXPECT_EQ(longs.GetIndexedLong(0), 2);
    EXPECT_EQ(longs.GetIndexedLong(1), -2);
    floats.AssignValue(&longs);
    EXPECT_EQ(floats.GetIndexedFloat(1), -2);
    // Given a single value, AssignValue leaves the queue alone, where Assign empties it.
    floats.AssignValue(&scalar);
    EXPECT_EQ(floats.Size(), 2);

    NumObjQueueNO texts("t", nullptr, KindString), numbers("n", inches, KindFloat);
    texts.PushBack("w");
    numbers.PushBack(12.0f);
    NumObjQueueNO copyTexts("ct", nullptr, KindString), copyNumbers("cn", nullptr, KindFloat);
    copyTexts.AssignValue(&texts);
    copyNumbers.AssignValue(&numbers);
    EXPECT_EQ(copyTexts.GetIndexedText(0), "w");
    EXPECT_FLOAT_EQ(copyNumbers.GetElement(0)->GetFloat(), 1); // through the base unit
    // The new unit of a value queue is passed on to its elements.
    EXPECT_TRUE(numbers.ChangeUnit(meters));
    EXPECT_EQ(numbers.GetElement(0)->GetUnit(), meters);
}

TEST(Queues, LoadingReplacesContentAndSkipsWhatDoesNotMatch)
{
    Units();
    NumObjQueueFloat saved("q");
    saved.PushBack(1.0f);
    saved.PushBack(2.0f);
    MemoryArchive memory;
    memory.Write([&](Archive& a) {
        saved.Save(a);
        // A marker behind the record: reading 99 back shows that Load stopped at the record's end.
        a.WriteLong(99);
    });
    NumObjQueueFloat loaded("other");
    // This 7 must be gone afterwards; loading does not append to what the queue held.
    loaded.PushBack(7.0f);
    memory.Read([&](Archive& a) {
        bool same = false;
        loaded.Load(a, nullptr, false, 2.296f, same);
        EXPECT_TRUE(same);
        EXPECT_EQ(a.ReadLong(), 99);
    });
    ASSERT_EQ(loaded.Size(), 2);
    EXPECT_EQ(loaded.GetIndexedFloat(1), 2);

    // An old queue of values (below 1.759) carries the element version after its size.
    MemoryArchive old;
    old.Write([](Archive& a) {
        a.WriteString("old");
        a.WriteShort(13);
        a.WriteShort(0); // no obsolete block
        a.WriteShort(0); // no unit
        a.WriteLong(0);
        a.WriteShort(1);   // element kind
        a.WriteLong(1);    // size
        // The element is read by its own version, 2.1, and not by the 1.7 of the queue around it.
        a.WriteFloat(2.1f); // element version
        a.WriteShort(1);
        a.WriteString("x");
        // From here the element is a record of its own: name, kind, number, no unit, attribute. At
        // 2.1 the number follows the kind, whereas at 1.7 a value comes after the attribute.
        a.WriteString("x");
        a.WriteShort(1);
        a.WriteFloat(4.5f);
        a.WriteShort(0);
        a.WriteLong(0);
    });
    NumObjQueueNO values("v", nullptr, KindFloat);
    old.Read([&](Archive& a) {
        bool same = false;
        values.Load(a, nullptr, true, 1.7f, same);
    });
    ASSERT_EQ(values.Size(), 1);
    EXPECT_EQ(values.GetElement(0)->GetFloat(), 4.5f);

    // A huge stored size with nothing behind it ends at the end of the data.
    MemoryArchive huge;
    huge.Write([](Archive& a) {
        a.WriteString("h");
        a.WriteShort(16);
        a.WriteShort(0);
        a.WriteLong(0);
        // The size claims 2147483647 elements while a single one follows. The loader must watch
        // for the end of the data and not rely on the count alone.
        a.WriteLong(0x7fffffff);
        a.WriteString("only");
    });
    NumObjQueueString strings("s");
    huge.Read([&](Archive& a) {
        bool same = false;
        strings.Load(a, nullptr, false, 2.296f, same);
    });
    // Allows one element more than was written, for the read that runs into the end.
    EXPECT_LE(strings.Size(), 2);
}

} // namespace
} // namespace tarvik

namespace tarvik {
namespace {

// A procedure's declared queue bound to the object's queue works on the object's elements.
TEST(Queues, BoundDeclarationsShareTheElements)
{
    NumObjList object(ScopeStatic), declarations(ScopeLocal);
    auto* held = static_cast<NumObjQueue*>(object.AddQueueFloat("f"));
    auto* heldText = static_cast<NumObjQueue*>(object.AddQueueString("s"));
    held->PushBack(1.0f);
    auto* declared = static_cast<NumObjQueue*>(declarations.AddQueueFloat("f"));
    auto* declaredText = static_cast<NumObjQueue*>(declarations.AddQueueString("s"));
    // Binds queues of the same name. The push through the declaration then lands behind the
    // object's 1.0, and Clear through the declaration empties the object's queue.
    declarations.CastToOtherNOL(&object, 1);
    declared->PushBack(2.0f);
    declaredText->PushFront("a");
    EXPECT_EQ(held->Size(), 2);
    EXPECT_EQ(heldText->GetIndexedText(0), "a");
    declared->Clear();
    EXPECT_EQ(held->Size(), 0);

    // Bound to a value of another kind, a queue keeps working on its own elements.
    NumObjList other(ScopeStatic);
    other.AddLocalFloat("s");
    NumObjQueueString lonely("s");
    lonely.PushBack("own");
    // A single value changes its kind when bound to another, but a queue cannot become a float, so
    // it keeps "own" and accepts "more" behind it.
    lonely.ReferTo(other.Find("s"));
    lonely.PushBack("more");
    EXPECT_EQ(lonely.Size(), 2);
    EXPECT_EQ(lonely.GetIndexedText(1), "more");
}

} // namespace
} // namespace tarvik
