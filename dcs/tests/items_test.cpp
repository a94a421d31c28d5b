/*
 * Checks the ground that the item classes stand on: reference counts and Ptr, the default answers
 * of an item, the Bits16 flag word and lookup by dotted path. PlainItem overrides little, so most
 * calls on it reach the inherited defaults, and it reports its own destruction through a bool
 * owned by the test. StackObject counts final releases instead, which lets the counter be driven
 * to its limits without a delete. Objects start with a count of zero and belong to whoever takes
 * the first reference.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "dcs/bases.h"
#include "dcs/stl_repository.h"
#include "dcs/tests/test_files.h"

namespace tarvik {
namespace {

// A tag that keeps every default, with named children for path lookups.
class PlainItem : public DCSItem, public Bits16 {
public:
    // Both pointers are stored as they are, so the name and the bool must outlive the item.
    explicit PlainItem(const char* name = nullptr, bool* destroyed = nullptr) : name_(name), destroyed_(destroyed) {}
    ~PlainItem() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }
    SerializeStatus Serialize(IRepository* r) override
    {
        // The status of this call is dropped and the one from the flags is returned. The base part
        // adds no bytes: the round-trip test finds just the four bytes of the flags in the file.
        DCSIItem::Serialize(r);
        return Bits16::Serialize(r);
    }
    const char* GetName() override { return name_; }
    int GetCount() override { return static_cast<int>(children_.size()); }
    DCSIItem* GetItem(int i) override { return i >= 0 && i < GetCount() ? children_[i].get() : nullptr; }
    bool Add(DCSIItem* item) override
    {
        // Building a Ptr from the raw pointer takes a reference, so a newly made item with count
        // zero belongs to this parent from here on.
        children_.emplace_back(item);
        return true;
    }

private:
    const char* name_;
    bool* destroyed_;
    std::vector<Ptr<DCSIItem>> children_;
};

// Counts on the stack: the final release is recorded instead of deleting.
class StackObject : public DCSIUnknown {
public:
    void OnFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

TEST(RefCount, FreshObjectLivesUntilTheLastRelease)
{
    bool destroyed = false;
    auto* item = new PlainItem(nullptr, &destroyed);
    EXPECT_EQ(item->AddRef(), 1u);
    EXPECT_EQ(item->AddRef(), 2u);
    EXPECT_EQ(item->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(item->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(RefCount, QueryInterfaceCountsAndAnswersItself)
{
    Ptr<PlainItem> item(new PlainItem);
    void* out = nullptr;
    const char guid[16] = {};
    EXPECT_EQ(item->QueryInterface(guid, &out), 0);
    // The void pointer holds a DCSIUnknown*, which may differ in address from the PlainItem
    // because of the virtual base. It has to be cast back to exactly that type before use.
    EXPECT_EQ(out, static_cast<DCSIUnknown*>(item.get()));
    EXPECT_EQ(item->GetRefCount(), 2u);
    static_cast<DCSIUnknown*>(out)->Release();
    // Without a place for the result the call fails with -1 and must not add a reference, or the
    // item would never be destroyed.
    EXPECT_EQ(item->QueryInterface(guid, nullptr), -1);
    EXPECT_EQ(item->GetRefCount(), 1u);
}

TEST(RefCount, CountsThatWouldWrapAreRefused)
{
    StackObject object;
    EXPECT_EQ(object.Release(), 0u); // no reference to give back
    EXPECT_EQ(object.finalReleases, 0);
    // More calls than 16 bits can count: a wrapping counter would end at 70000 - 65536 = 4464, and
    // that many releases would then destroy an object still in use.
    for (int i = 0; i < 70000; ++i)
        object.AddRef();
    EXPECT_EQ(object.GetRefCount(), 65535u);
    // Saturated: pinned for good, never released under a holder.
    for (int i = 0; i < 70000; ++i)
        object.Release();
    EXPECT_EQ(object.GetRefCount(), 65535u);
    EXPECT_EQ(object.finalReleases, 0);
}

TEST(Ptr, AssignmentKeepsCountsBalanced)
{
    bool destroyed = false;
    Ptr<PlainItem> a(new PlainItem(nullptr, &destroyed));
    // `a` holds the sole reference, so an assignment that released the old pointer before securing
    // the new one would delete the item it is about to keep.
    a = a.get(); // self-assignment
    EXPECT_EQ(a->GetRefCount(), 1u);
    Ptr<DCSIItem> b = a; // through the virtual base
    EXPECT_EQ(a->GetRefCount(), 2u);
    // A move hands the reference over without touching the count, which stays at 2 while `b`
    // becomes empty.
    Ptr<DCSIItem> moved(std::move(b));
    EXPECT_FALSE(b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    moved.reset();
    a = Ptr<PlainItem>(new PlainItem); // the old object had only `a`
    EXPECT_TRUE(destroyed);
}

TEST(ItemDefaults, ANewItemKeepsTheInterfaceDefaults)
{
    Ptr<PlainItem> item(new PlainItem);
    EXPECT_EQ(item->GetBits(), 0);
    EXPECT_TRUE(item->IsEmpty());
    EXPECT_EQ(item->GetName(), nullptr);
    EXPECT_TRUE(item->GetValue()->IsNone());
    EXPECT_EQ(item->GetTextValue(), "???###");
    EXPECT_FALSE(item->SetValue(CValueFloat(1)));
    EXPECT_FALSE(item->SetTextValue("x"));
    EXPECT_EQ(item->GetValueTypeName(), nullptr);
    EXPECT_FALSE(item->FindItem("anything"));
    EXPECT_FALSE(item->GetParent());
    EXPECT_FALSE(item->SetParent(Ptr<DCSIItem>(new PlainItem)));
    EXPECT_EQ(item->GetServerType(), -1);
    EXPECT_TRUE(item->PrepareCycle(0, nullptr));
    // The cycle steps succeed by default, whereas the setters above refuse and the lookups come
    // back empty.
    EXPECT_TRUE(item->ReadValues() && item->AfterRead() && item->BeforeWrite() && item->WriteValues());
    EXPECT_FALSE(item->ApplyBitsToChildren(1, 0));
    EXPECT_FALSE(item->SerializeValues(nullptr));
    CValueFloat target(3);
    // Reports success even though the item's own value is none.
    EXPECT_TRUE(item->CopyValueTo(target));
}

TEST(Bits16, ApplyBitsModes)
{
    // Mode 4 flips bits: 0x05 with 0x0F gives 0x0A. Mode 0 replaces the word and keeps the low 16
    // bits, so 0x12345 becomes 0x2345. Modes 7 and -1 are unknown and leave 0x05 as it was.
    struct Case {
        int start, value, mode, expected;
    } cases[] = {
        {0x05, 0x0F, 4, 0x0A}, {0x05, 0x0F, 7, 0x05}, {0x05, 0x12345, 0, 0x2345}, {0x0F, 0x05, 1, 0x0A},
        {0x0F, 0x05, 2, 0x05}, {0x01, 0x8000, 3, 0x8001}, {0x05, 0x0F, -1, 0x05},
    };
    for (const Case& c : cases) {
        Bits16 bits;
        bits.ApplyBits(c.start, 0);
        EXPECT_EQ(bits.ApplyBits(c.value, c.mode), c.expected) << c.mode;
        EXPECT_EQ(bits.GetBits(), c.expected);
    }
    Bits16 bits;
    bits.SetBit(15, true);
    EXPECT_TRUE(bits.TestBit(15, true));
    // The second argument is the state asked about, so a clear bit tested against false answers
    // true.
    EXPECT_TRUE(bits.TestBit(0, false));
    // Bits run from 0 to 15; an index of 16 throws for setting and testing alike.
    EXPECT_THROW(bits.SetBit(16, true), std::out_of_range);
    EXPECT_THROW(bits.TestBit(16, true), std::out_of_range);
}

TEST(Bits16, FlagsRoundTripAndReplaceOnRead)
{
    test::TempFolder folder;
    const std::string path = folder.File("bits.bin");
    Ptr<PlainItem> written(new PlainItem);
    written->ApplyBits(0xA5A5, 0);
    STLRepository out;
    ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
    written->Serialize(&out);
    out.Close();
    // The 16-bit word takes four bytes in the file, with the upper two zero.
    EXPECT_EQ(test::ReadAll(path), test::U32(0xA5A5));

    Ptr<PlainItem> read(new PlainItem);
    // The exact complement of the stored flags: if reading merged the bits instead of replacing
    // them, the result would be 0xFFFF.
    read->ApplyBits(0x5A5A, 0);
    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    EXPECT_EQ(read->Serialize(&in), 1);
    EXPECT_EQ(read->GetBits(), 0xA5A5);
}

TEST(ItemDefaults, PathLookupTriesTheWholeNameFirst)
{
    Ptr<PlainItem> root(new PlainItem);
    auto* tag = new PlainItem("TAG");
    auto* pv = new PlainItem("PV");
    auto* dotted = new PlainItem("TAG.SP");
    auto* trailing = new PlainItem("END.");
    root->Add(tag);
    tag->Add(pv);
    root->Add(dotted);
    root->Add(trailing);

    // The root has no child called "TAG.PV", so the name is split at the dot and "PV" is found
    // below "TAG". "TAG.SP" is a direct child of the root and "TAG" has no "SP", so it can only be
    // found by its whole name.
    EXPECT_EQ(root->FindItemByPath("TAG.PV").get(), pv);
    EXPECT_EQ(root->FindItemByPath("TAG.SP").get(), dotted);
    EXPECT_EQ(root->FindItemByPath("END.").get(), trailing);
    // An empty part on either side of the dot finds nothing; "TAG." does not fall back to "TAG".
    EXPECT_FALSE(root->FindItemByPath("TAG."));
    EXPECT_FALSE(root->FindItemByPath(".PV"));
    EXPECT_FALSE(root->FindItemByPath("TAG.XX"));
    EXPECT_FALSE(root->FindItemByPath(nullptr));
    EXPECT_EQ(root->FindItem("TAG").get(), tag);
    EXPECT_FALSE(root->FindItem("tag"));
}

} // namespace
} // namespace tarvik
