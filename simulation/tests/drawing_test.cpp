/*
 * Checks drawings and their elements: rectangles, grouping, shapes, copying, storage and the
 * placement of members in process areas. Most tests make items in the fixture's object system,
 * change or store a drawing, and compare the resulting coordinates, ids or pointers. Round trips
 * clear the drawing between writing and reading, so what is found afterwards came from the bytes.
 * Old file layouts are put together field by field and read with an explicit version. Two
 * recorders replace the material library and the window factory for the length of a test; both are
 * global hooks, so the previous one has to be put back.
 */
#include "core/archive/paths.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

class Drawings : public ObjectSystemTest {};

TEST_F(Drawings, RectanglesAndGrid) {
    SOBDrawingData drawing;
    // The corners are given in reverse and SetRect sorts them, so (10, 20, 0, 0) becomes left 0,
    // top 0, right 10, bottom 20. The centre is then 5, 10.
    drawing.SetRect(10, 20, 0, 0);
    EXPECT_EQ(drawing.left, 0);
    EXPECT_EQ(drawing.top, 0);
    EXPECT_EQ(drawing.right, 10);
    EXPECT_EQ(drawing.bottom, 20);
    EXPECT_EQ(drawing.centreX, 5);
    EXPECT_EQ(drawing.centreY, 10);
    // The centre is what lands on the grid, not the corner. Across, 14 + 8/2 = 18 goes down to 10,
    // and 10 - 4 gives 6. Down, 26 + 6/2 = 29 goes to 20, and 20 - 3 gives 17. The size stays as
    // it was.
    SOBDrawingData::Rect snapped = SOBDrawingData::SnapToGrid(5, {14, 26, 8, 6}, 10, 10);
    EXPECT_EQ(snapped.x, 6);
    EXPECT_EQ(snapped.y, 17);
    EXPECT_EQ(snapped.width, 8);

    SimObj centred;
    centred.drawing.SetRect(0, 0, 20, 10);
    centred.CentreDrawingAt(100, 50);
    EXPECT_EQ(centred.drawing.left, 90);
    EXPECT_EQ(centred.drawing.top, 45);
    // The far corner ends one beyond the old size: 90 + 20 + 1 = 111 and 45 + 10 + 1 = 56.
    EXPECT_EQ(centred.drawing.right, 111);
    EXPECT_EQ(centred.drawing.bottom, 56);
}

// Reads one drawing in the current form and one in the 2.05 form, both stored with flags 0x1. Only
// the old one gains the bit 0x400.
TEST_F(Drawings, OldFilesGetTheOldLayoutFlag) {
    SOBDrawingData drawing;
    drawing.flags = 0x1;
    const std::string body = WriteBytes([&](Archive& ar) { drawing.Save(ar); });
    SOBDrawingData current, old;
    ReadBytes(body, [&](Archive& ar) { current.Load(ar, 2.296f); });
    EXPECT_EQ(current.flags, 0x1);
    // 2.05 stores the picture as a text, so the same fields with an empty text.
    testing::Bytes b;
    b.Long(0x1);
    // The eight numbers after the flags start with left, top, right and bottom. Each holds its own
    // index, so right must read 2 and bottom 3.
    for (int i = 0; i < 8; ++i)
        b.Long(i);
    b.String("").Long(0);
    ReadBytes(b.str(), [&](Archive& ar) { old.Load(ar, 2.05f); });
    EXPECT_EQ(old.flags, 0x401);
    EXPECT_EQ(old.right, 2);
    EXPECT_EQ(old.bottom, 3);
}

// Records which picture file a drawing asks the material library for.
class PictureRecorder : public ValueMaterials {
public:
    // Installs itself on construction and puts the earlier library back on destruction, so a test
    // only has to keep the recorder in scope.
    PictureRecorder() { previous = SetValueMaterials(this); }
    ~PictureRecorder() override { SetValueMaterials(previous); }
    void WriteReference(Archive&, const MaterialId&) override {}
    MaterialId ReadReference(Archive&, float) override { return {}; }
    MaterialId FindByName(const std::string&) override { return {}; }
    // Logs the name and the path parted by a space. The fixed id 7 lets the test see that the
    // answer reached the drawing.
    MaterialId MaterialFromImage(const std::string& name, const std::string& path) override {
        names.push_back(name + " " + path);
        return MaterialId::FromId(7);
    }
    std::vector<std::string> names;

private:
    ValueMaterials* previous = nullptr;
};

TEST_F(Drawings, AStoredPictureFileIsFoundBesideTheSimulation) {
    PictureRecorder materials;
    // StoreFolderOfPath changes these globals, so they are copied first and restored once the load
    // is done.
    const std::string folder = BaseFolder, relative = RelativePathFolder;
    StoreFolderOfPath("/plants/unit 2/plant.sos");
    testing::Bytes b;
    b.Long(0x1);
    for (int i = 0; i < 8; ++i)
        b.Long(i);
    // A relative path with a backslash. The load joins it to the folder of the simulation file and
    // turns the separator, which gives "/plants/unit 2/" + "pics/pump.bmp"; the material is named
    // after the last part.
    b.String("pics\\pump.bmp").Long(0);
    SOBDrawingData old;
    ReadBytes(b.str(), [&](Archive& ar) { old.Load(ar, 2.05f); });
    BaseFolder = folder;
    RelativePathFolder = relative;
    EXPECT_EQ(materials.names, std::vector<std::string>{"pump.bmp /plants/unit 2/pics/pump.bmp"});
    EXPECT_EQ(old.picture.GetId(), 7);
}

TEST_F(Drawings, ElementRectanglesAndGroups) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->drawing.SetRect(0, 0, 100, 100);
    NODrawingData* e = pump->drawing.AddElement();
    // Sorted, x runs from 5 to 10, but a width of 5 is raised to the minimum of 10. The height 40
    // - 10 = 30 is large enough to stay.
    e->SetRect(10, 10, 5, 40);
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->width, 10);
    EXPECT_EQ(e->y, 10);
    EXPECT_EQ(e->height, 30);
    // Equal top and bottom give a height of 0, which also becomes 10.
    e->SetRect(0, 20, 50, 20);
    EXPECT_EQ(e->height, 10);

    NODrawingData* member = e->AddMember(nullptr);
    e->displayKind = 5;
    // Set on the head, the background reaches the members of the group; the foreground stays with
    // the element it was set on.
    e->SetBackground(1, 2, 3);
    e->SetForeground(9, 9, 9);
    EXPECT_EQ(member->format.background[2], 3);
    EXPECT_NE(member->format.foreground[0], 9);
    EXPECT_EQ(member->head, e);
    EXPECT_EQ(pump->drawing.FindElementById(member->id), member);

    // The counter is set back by hand before each step to make the ids predictable. Renumber then
    // walks the chain from the head and hands out 8, 9 and 10.
    pump->drawing.lastElementId = 7;
    // A member can be added through another member; it still joins the head's chain, as the
    // renumbering below shows.
    NODrawingData* third = member->AddMember(nullptr);
    pump->drawing.lastElementId = 7;
    e->Renumber();
    EXPECT_EQ(e->id, 8);
    EXPECT_EQ(member->id, 9);
    EXPECT_EQ(third->id, 10);
    EXPECT_EQ(e->MaxId(), 10);

    const int32_t red[3] = {255, 0, 0};
    // A pen width of 0 is stored as 1.
    const int32_t shape = e->AddLine(red, 0, 0, 0, 5, 5);
    EXPECT_EQ(e->FindShape(shape)->penWidth, 1);
    EXPECT_FALSE(e->RemoveShape(shape + 100));
    // The drawing searches its elements for the shape number. A second removal finds nothing and
    // returns false.
    EXPECT_TRUE(pump->drawing.RemoveDrawnShape(shape));
    EXPECT_FALSE(pump->drawing.RemoveDrawnShape(shape));
    EXPECT_EQ(e->AddEllipse(red, 2, 0, 0, 4, 2), shape + 1); // numbers come from the item
}

// Records where the picture views would put each element's window.
class RecordingWindows : public ElementWindowFactory {
public:
    class Window : public ElementWindow {
    public:
        // The log is held by reference, so the factory must still exist whenever a window is
        // placed.
        explicit Window(std::vector<std::string>& log) : log_(log) {}
        void Place(int32_t x, int32_t y, int32_t w, int32_t h) override {
            log_.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                           std::to_string(h));
        }
        std::vector<std::string>& log_;
    };
    std::unique_ptr<ElementWindow> MakeElementWindow(NODrawingData*) override {
        return std::make_unique<Window>(placed);
    }
    std::vector<std::string> placed;
};

TEST_F(Drawings, ElementWindowsFollowTheDrawing) {
    RecordingWindows windows;
    // Must be set before the element is bound, because binding is what asks the factory for a
    // window.
    ElementWindowFactory* previous = SetElementWindowFactory(&windows);
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("A");
    pump->drawing.SetRect(100, 50, 300, 250);
    NODrawingData* e = pump->drawing.AddElement();
    e->BindVariable(pump->FindVariable("A"), 110, 70);
    ASSERT_NE(e->window, nullptr);
    // The element keeps its position relative to the drawing: 110 - 100 = 10 and 70 - 50 = 20.
    // With the drawing moved to 0, 0 the window therefore goes to 10,20.
    pump->drawing.MoveTo(0, 0);
    EXPECT_EQ(windows.placed.back(), "10,20 120x80");
    SetElementWindowFactory(previous);
}

TEST_F(Drawings, ElementOrderAndFieldsSurviveSaveAndLoad) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("A");
    pump->dynamicVariables.AddString("B");
    pump->staticVariables.AddLocalFloat("C");
    pump->drawing.SetRect(100, 100, 200, 200);
    for (const char* name : {"A", "B", "C"}) {
        NODrawingData* e = pump->drawing.AddElement();
        // The position is given in the coordinates of the area and stored relative to the
        // drawing's corner: 110 - 100 = 10 and 120 - 100 = 20.
        e->BindVariable(pump->FindVariable(name), 110, 120);
        e->label = name;
    }
    const int32_t red[3] = {255, 0, 0};
    // A shape to lose: shapes are not part of the references, so after reading the list is
    // expected to be empty.
    pump->drawing.FirstElement()->AddCircle(red, 2, 1, 1, 3);
    // AddElement puts the new element in front, so the order here is C, B, A. Reading must not
    // turn it round.
    std::vector<std::string> before;
    for (NODrawingData* e = pump->drawing.FirstElement(); e; e = pump->drawing.NextElement(e))
        before.push_back(e->label);

    const std::string refs = WriteBytes([&](Archive& ar) { pump->drawing.Serialize2(ar, &system, nullptr); });
    pump->drawing.Clear(false, false);
    ReadBytes(refs, [&](Archive& ar) { pump->drawing.Deserialize2(ar, &system, nullptr, 2.296f, false); });
    std::vector<std::string> after;
    for (NODrawingData* e = pump->drawing.FirstElement(); e; e = pump->drawing.NextElement(e)) {
        after.push_back(e->label);
        EXPECT_EQ(e->variable, pump->FindVariable(e->label));
        EXPECT_EQ(e->x, 10);
        EXPECT_EQ(e->y, 20);
        EXPECT_TRUE(e->shapes.empty());
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(pump->drawing.FirstElement()->scope, ScopeStatic); // C was added last, so it is first
    EXPECT_EQ(pump->drawing.NextElement(pump->drawing.FirstElement())->displayKind, 6); // a text
}

TEST_F(Drawings, PositionsAtTheEndsOfTheStoredRangeWrapAsStored) {
    // Stored corners and extents are 32-bit numbers; sums that leave the range
    // wrap as they do in the file instead of overflowing.
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("A");
    pump->drawing.SetRect(0, 0, 100, 100);
    NODrawingData* e = pump->drawing.AddElement();
    e->BindVariable(pump->FindVariable("A"), 0, 0);
    // The corners lie almost the whole range apart, so the width does not fit: (INT32_MAX - 1) -
    // (INT32_MIN + 2) = 2^32 - 4, which is -4 in 32 bits. The test fixes no result of its own; it
    // only asks that the stored form gives back the same four numbers.
    e->SetRect(INT32_MAX - 1, INT32_MIN + 1, INT32_MIN + 2, INT32_MAX);
    // Copied because Clear destroys the element.
    const int32_t x = e->x, y = e->y, width = e->width, height = e->height;
    const std::string refs = WriteBytes([&](Archive& ar) { pump->drawing.Serialize2(ar, &system, nullptr); });
    pump->drawing.Clear(false, false);
    ReadBytes(refs, [&](Archive& ar) { pump->drawing.Deserialize2(ar, &system, nullptr, 2.296f, false); });
    e = pump->drawing.FirstElement();
    ASSERT_TRUE(e);
    EXPECT_EQ(std::vector<int32_t>({e->x, e->y, e->width, e->height}), std::vector<int32_t>({x, y, width, height}));
}

TEST_F(Drawings, ExtentsAndPlacementsAtTheEndsOfTheStoredRangeWrapAsStored) {
    // A file may hold any 32-bit corner; extents, placements and moves of
    // them wrap as the stored numbers do instead of overflowing.
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("A");
    // The fields are set directly, since SetRect would sort the corners and this state could not
    // arise.
    pump->drawing.left = pump->drawing.top = INT32_MAX;
    pump->drawing.right = pump->drawing.bottom = 0;
    NODrawingData* e = pump->drawing.AddElement();
    e->x = e->y = INT32_MAX;
    e->width = e->height = 10;
    int32_t right = 0, bottom = 0;
    pump->drawing.GetExtent(right, bottom);
    EXPECT_EQ(std::make_pair(right, bottom), std::make_pair(8, 8)); // 2^32 - 2 + 10

    // An element's far corner that wraps past the top does not widen the area.
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    // These elements live on the stack and the area only borrows them, so both are removed before
    // the test ends.
    NODrawingData wrapped(nullptr), plain(nullptr);
    wrapped.x = wrapped.y = INT32_MAX - 5;
    wrapped.width = wrapped.height = 10;
    plain.x = 100;
    plain.y = 50;
    plain.width = plain.height = 50;
    area->AddElement(&wrapped);
    area->AddElement(&plain);
    area->GetExtent(right, bottom);
    // Comes from the plain element alone, 100 + 50 and 50 + 50. The other one's far corner,
    // INT32_MAX - 5 + 10, wraps to INT32_MIN + 4 and loses the comparison.
    EXPECT_EQ(std::make_pair(right, bottom), std::make_pair(150, 100));
    area->RemoveElement(&wrapped);
    area->RemoveElement(&plain);

    // A new member goes 15 to the right of the others.
    auto* first = Make<SimObj>(kTypeSimObj, "First");
    first->drawing.SetRect(INT32_MAX - 20, 0, INT32_MAX - 5, 10);
    ASSERT_TRUE(area->AddMember(first));
    auto* second = Make<SimObj>(kTypeSimObj, "Second");
    ASSERT_TRUE(area->AddMember(second));
    // INT32_MAX - 5 + 15 is 10 past the top, which wraps to INT32_MIN + 9.
    EXPECT_EQ(second->drawing.left, INT32_MIN + 9);

    // A position bound relative to a drawing at the bottom of the range.
    pump->drawing.SetRect(INT32_MIN + 5, 0, INT32_MIN + 50, 50);
    e->BindVariable(pump->FindVariable("A"), INT32_MAX, 0);
    // INT32_MAX - (INT32_MIN + 5) = 2^32 - 6, which is -6 in 32 bits.
    EXPECT_EQ(e->x, -6);

    // The centre wraps first: INT32_MAX + 4 becomes -2147483645. Rounding towards zero gives
    // -2147483640, and taking off the half width of 4 gives the expected x. The y value follows
    // the same way with 3.
    auto snapped = SOBDrawingData::SnapToGrid(5, {INT32_MAX, INT32_MAX, 8, 6}, 10, 10);
    EXPECT_EQ(std::make_pair(snapped.x, snapped.y), std::make_pair(-2147483644, -2147483643));
}

TEST_F(Drawings, OldExternalPositionsMoveByTheDrawingAndWrap) {
    // Before 1.693 an external element's position was kept relative to its
    // drawing; reading it moves it by the drawing's corner.
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    pump->drawing.SetRect(INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX);
    testing::Bytes b;
    b.Long(1);                                       // one element
    b.Long(10).Long(20).Long(40).Long(60);           // corners
    b.Long(0).String("");                            // no owner, no variable
    b.Long(0).Long(0);                               // kind, first old flag
    for (int c = 0; c < 6; ++c)
        b.Long(0);                                   // colours
    b.Float(1.0f).Float(0.0f).String("").Short(0);   // limits, label
    b.Long(0);                                       // no old formats
    b.Short(1).Long(area->id);                       // external, in the area
    b.Short(0).Long(0).Long(0);
    // Version 1.65 selects the layout with relative positions, so the bytes above have to follow
    // that older field order.
    ReadBytes(b.str(), [&](Archive& ar) { pump->drawing.Deserialize2(ar, &system, nullptr, 1.65f, false); });
    NODrawingData* e = pump->drawing.FirstElement();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->external);
    EXPECT_EQ(e->area, area);
    // The corner moves by INT32_MAX - 5: 10 + INT32_MAX - 5 wraps to INT32_MIN + 4, and 20 leads
    // to INT32_MIN + 14. The size comes from the stored corners, 40 - 10 and 60 - 20.
    EXPECT_EQ(std::vector<int32_t>({e->x, e->y, e->width, e->height}),
              std::vector<int32_t>({INT32_MIN + 4, INT32_MIN + 14, 30, 40}));
    int32_t right = 0, bottom = 0;
    area->GetExtent(right, bottom);
    // The wrapped far corners are negative, so the element does not widen the area.
    EXPECT_EQ(std::make_pair(right, bottom), std::make_pair(0, 0));
}

TEST_F(Drawings, CopiedGroupMembersTakeTheHeadsRectangleAtTheTopOfTheRange) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    auto* copy = Make<SimObj>(kTypeSimObj, "Copy");
    for (SimObj* item : {pump, copy}) {
        // The copy needs variables of the same names, because copied elements are bound to the
        // target item's own variables.
        item->dynamicVariables.AddLocalFloat("A");
        item->dynamicVariables.AddLocalFloat("B");
    }
    NODrawingData* head = pump->drawing.AddElement();
    head->BindVariable(pump->FindVariable("A"), 0, 0);
    head->AddMember(nullptr)->BindVariable(pump->FindVariable("B"), 0, 0);
    // The head's far corner lies past the top of the range, INT32_MAX - 5 + 10. The copied member
    // must still come out 10 by 20.
    head->x = INT32_MAX - 5;
    head->y = INT32_MAX - 3;
    head->width = 10;
    head->height = 20;
    copy->drawing.CopyFrom(&pump->drawing, nullptr, false, false, false, 1, nullptr, 0, false, false);
    NODrawingData* copied = copy->drawing.FirstElement();
    ASSERT_TRUE(copied && copied->next);
    EXPECT_EQ(copied->next->variable, copy->FindVariable("B"));
    EXPECT_EQ(std::make_pair(copied->next->width, copied->next->height), std::make_pair(10, 20));
}

TEST_F(Drawings, CopiedGroupMembersStandOnTheCopiedHead) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    auto* copy = Make<SimObj>(kTypeSimObj, "Copy");
    for (SimObj* item : {pump, copy}) {
        item->dynamicVariables.AddLocalFloat("A");
        item->dynamicVariables.AddLocalFloat("B");
        // Both drawings stand away from the origin, so a member whose position was offset by a
        // drawing's corner once too often or too seldom would miss the head by 100 and 40.
        item->drawing.left = 100;
        item->drawing.top = 40;
    }
    NODrawingData* head = pump->drawing.AddElement();
    head->BindVariable(pump->FindVariable("A"), 0, 0);
    head->AddMember(nullptr)->BindVariable(pump->FindVariable("B"), 0, 0);
    head->x = 10;
    head->y = 20;
    head->width = 30;
    head->height = 15;
    copy->drawing.CopyFrom(&pump->drawing, nullptr, false, false, false, 1, nullptr, 0, false, false);
    NODrawingData* copied = copy->drawing.FirstElement();
    ASSERT_TRUE(copied && copied->next);
    const NODrawingData* member = copied->next.get();
    EXPECT_EQ(std::vector<int32_t>({member->x, member->y, member->width, member->height}),
              std::vector<int32_t>({copied->x, copied->y, copied->width, copied->height}));
}

TEST_F(Drawings, LongChainsAreReadAndFreedWithoutDeepRecursion) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("A");
    NODrawingData* head = pump->drawing.AddElement();
    head->BindVariable(pump->FindVariable("A"), 0, 0);
    NODrawingData* tail = head;
    // Each element holds the next through a smart pointer. Plain nested destruction would go one
    // call deeper per element, and a chain of this length could exhaust the stack. Clear and the
    // reading are both put to that test.
    for (int i = 0; i < 20000; ++i) {
        tail = tail->AddMember(nullptr);
        tail->BindVariable(pump->FindVariable("A"), 0, 0);
    }
    const std::string refs = WriteBytes([&](Archive& ar) { pump->drawing.Serialize2(ar, &system, nullptr); });
    pump->drawing.Clear(false, false);
    ReadBytes(refs, [&](Archive& ar) { pump->drawing.Deserialize2(ar, &system, nullptr, 2.296f, false); });
    int length = 0;
    // Follows next directly, because the members hang on the head's chain. The head and 20000
    // members make 20001.
    for (NODrawingData* e = pump->drawing.FirstElement(); e; e = e->next.get())
        ++length;
    EXPECT_EQ(length, 20001);
}

TEST_F(Drawings, AreaMembersNamesAndPlacement) {
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    auto* other = Make<ProcessArea>(kTypeProcessArea, "Other");
    // Never added to a system, so it refuses members.
    ProcessArea unprepared;
    auto* first = Make<SimObj>(kTypeSimObj, "Pump");
    EXPECT_FALSE(unprepared.AddMember(first));
    // An IO item is refused as a member; an area takes SimObj items.
    EXPECT_FALSE(area->AddMember(Make<Digital>(kTypeDigital, "Tag")));

    first->drawing.SetRect(150, 0, 200, 40);
    ASSERT_TRUE(area->AddMember(first));
    auto* second = Make<SimObj>(kTypeSimObj, "Pump");
    auto* third = Make<SimObj>(kTypeSimObj, "Pump");
    ASSERT_TRUE(area->AddMember(second));
    ASSERT_TRUE(area->AddMember(third));
    // A name already used in the area gets "renamed " in front, again and again until it is free.
    // The third pump finds both "Pump" and "renamed Pump" taken.
    EXPECT_EQ(second->GetName(), "renamed Pump");
    EXPECT_EQ(third->GetName(), "renamed renamed Pump");
    // The first member's right edge is 200, and 200 + 15 = 215.
    EXPECT_EQ(second->drawing.left, 215);
    EXPECT_EQ(second->drawing.top, 0);

    NODrawingData* external = area->drawing.AddElement();
    // Moving an item to another area must also take its elements off the old area's drawing, so
    // one is planted there first.
    external->owner = first;
    ASSERT_TRUE(other->AddMember(first));
    EXPECT_EQ(area->FindMemberByName("Pump"), nullptr);
    EXPECT_EQ(first->processAreaId, other->id);
    EXPECT_EQ(area->drawing.ElementCount(), 0u);

    // Both lists are rebuilt from the items after a load.
    area->members.clear();
    ASSERT_TRUE(area->PrepareBuild(&system));
    EXPECT_EQ(area->members.size(), 2u);
}

} // namespace
} // namespace tarvik
