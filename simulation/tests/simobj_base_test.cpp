#include "simulation/objects/simobj_base.h"

#include "core/exception_code.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

class SimObjBaseTest : public ObjectSystemTest {};

// The drawing body of a new item: flags 0x400, rectangle -99999, black, style 1, no picture.
Bytes& NewDrawingBody(Bytes& b) {
    b.Long(0x400);
    for (int i = 0; i < 4; ++i)
        b.Long(-99999);
    b.Long(0).Long(0).Long(0).Long(1);
    return b.Long(0).Long(0); // picture id 0 (no material services), value120
}

TEST_F(SimObjBaseTest, BodyGoldenBytes) {
    SimObjBase item;
    item.id = 12;
    item.SetName("Pump");
    item.description = "feed";
    item.processAreaId = 3;
    item.discrete = true;
    Bytes expected;
    expected.String("SimObjBase").Long(12).String("Pump").String("feed").Long(3).EmptyList();
    NewDrawingBody(expected).EmptyList().Short(1).Short(0).Short(0);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { item.Save(ar, nullptr); }), expected.str());

    // An export context writes the item as locked.
    int exportContext = 1;
    std::string exported = WriteBytes([&](Archive& ar) { item.Save(ar, &exportContext); });
    SimObjBase back;
    ReadBytes(exported, [&](Archive& ar) { back.Encountered(ar, nullptr, nullptr, 2.296f); });
    EXPECT_TRUE(back.locked);
    EXPECT_TRUE(back.discrete);
    EXPECT_EQ(back.GetName(), "Pump");
    EXPECT_EQ(back.processAreaId, 3);
}

// Older bodies carry fields that are read and dropped by version.
TEST_F(SimObjBaseTest, OldBodiesByVersion) {
    auto oldDrawing = [](Bytes& b) { // a 1.6 to 1.75 drawing body
        b.Short(0).Long(0).Long(0);  // dropped before 1.677 (the short only above 1.559)
        b.Long(1).Long(2).Long(30).Long(40).Long(9).Long(8).Long(7).Long(1).String("");
    };
    {
        Bytes b;
        b.String("SimObjBase").Long(5).String("Old").String("").Long(0).Long(777).EmptyList();
        oldDrawing(b);
        b.Long(4242).EmptyList().Short(1).String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 1.6f);
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_EQ(item.id, 5);
        EXPECT_TRUE(item.discrete);
        EXPECT_FALSE(item.libraryFlag2);
        EXPECT_FALSE(item.locked);
        EXPECT_EQ(item.drawing.right, 30);
        EXPECT_NE(item.drawing.flags & 0x400, 0);
    }
    {
        Bytes b;
        b.String("SimObjBase").Long(6).String("Mid").String("").Long(0).EmptyList();
        b.Long(1).Long(2).Long(3).Long(4).Long(5).Long(0).Long(0).Long(0).Long(1).String("");
        b.EmptyList().EmptyList().Short(0).Short(1).String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 1.75f);
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_TRUE(item.locked);
    }
    {
        Bytes b;
        b.String("SimObjBase").Long(7).String("New").String("").Long(0).EmptyList();
        b.Long(0);
        for (int i = 0; i < 8; ++i)
            b.Long(0);
        b.String("").Long(0); // before 2.105 the picture is a text
        b.EmptyList().Short(0).Short(2);
        b.Short(1).String("x").Short(1).Long(2).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
        b.String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 2.0f);
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_TRUE(item.locked);
    }
}

TEST_F(SimObjBaseTest, AttachmentIsSymmetric) {
    SimObjBase* a = system.Add(kTypeSimObj, true);
    SimObjBase* b = system.Add(kTypeSimObj, true);
    EXPECT_TRUE(a->Attach(b));
    EXPECT_FALSE(a->Attach(b));
    EXPECT_EQ(a->attachedItems, std::vector<SimObjBase*>{b});
    EXPECT_EQ(b->attachedItems, std::vector<SimObjBase*>{a});
    EXPECT_TRUE(b->Detach(a));
    EXPECT_TRUE(a->attachedItems.empty());
    EXPECT_TRUE(b->attachedItems.empty());
    EXPECT_FALSE(a->TryAttach(system.Add(kTypeProcessArea, true)));
}

TEST_F(SimObjBaseTest, RepeatedDigitalTagMarksExactlyOne) {
    for (bool firstHasEntries : {false, true}) {
        auto* owner = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        owner->dynamicVariables.AddLocalShort("Run");
        auto* first = static_cast<Digital*>(system.Add(kTypeDigital, true));
        auto* second = static_cast<Digital*>(system.Add(kTypeDigital, true));
        first->tagName = second->tagName = "Run";
        if (firstHasEntries)
            first->tagList.AddConnection("P101.RUN", 1);
        ASSERT_TRUE(owner->Attach(first));
        ASSERT_TRUE(owner->Attach(second));
        EXPECT_EQ(first->duplicate, !firstHasEntries);
        EXPECT_EQ(second->duplicate, firstHasEntries);
    }
}

TEST_F(SimObjBaseTest, ReferencesResolveIdsAndReportMissingOnes) {
    SimObjBase* a = system.Add(kTypeSimObjBase, true);
    SimObjBase* b = system.Add(kTypeSimObjBase, true);
    Bytes refs;
    refs.Float(111.222f).Short(3).Long(b->id).Long(404).Long(405).Float(111.222f);
    refs.Long(0).Short(0).Long(0).Long(0); // drawing: no elements, no shape, no areas, no procedures
    refs.String("after");
    ReadBytes(refs.str(), [&](Archive& ar) {
        a->Deserialize2(ar, &system, nullptr, 2.296f);
        EXPECT_EQ(ar.ReadStringObject(), "after");
    });
    EXPECT_TRUE(a->IsAttached(b));
    EXPECT_EQ(LogTexts(), std::vector<std::string>(1, "SimObjBase::Deserialize2() Unable to find attached "
                                                      "SimObjBase\n"));
    EXPECT_EQ(GetMessageLog().Messages().size(), 1u); // the second one repeats the first

    Bytes bad;
    bad.Float(111.0f);
    ReadBytes(bad.str(), [&](Archive& ar) {
        EXPECT_THROW(a->Deserialize2(ar, &system, nullptr, 2.296f), ExceptionCode);
    });
}

TEST_F(SimObjBaseTest, KindsAndDynamicCopy) {
    SimObjBase base;
    SimObj obj;
    EXPECT_FALSE(base.IsKindOf(kTypeSimObj));
    EXPECT_TRUE(obj.IsKindOf(kTypeSimObj));
    EXPECT_TRUE(obj.IsKindOf(kTypeSimObjBase));
    EXPECT_EQ(base.GetTypeName(), "SimObjBase");

    auto* source = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    Analog target;
    EXPECT_EQ(target.CopyDynamicDataFrom(nullptr, nullptr), -1);
    EXPECT_EQ(target.CopyDynamicDataFrom(&obj, nullptr), -2);
    EXPECT_EQ(target.CopyDynamicDataFrom(source, nullptr), -3);
    target.id = source->id;
    source->value = 42.5f;
    EXPECT_EQ(target.CopyDynamicDataFrom(source, nullptr), 1);
    EXPECT_EQ(target.value, 42.5f);
}

} // namespace
} // namespace tarvik
