// The 2D display built-ins, compiled and run through the procedure language
// against a plant built in code, with the pictures and the 3D world faked.
#include "builtins_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "builtins/display_builtins.h"
#include "core/exception_code.h"
#include "language/eval/resource_lookup.h"
#include "language/values/queue_values.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// An empty shape: the tests need just its address, to see which element's 3D item was switched.
struct FakeShape : ItemShape {};

// Records what the built-ins ask of the picture and answers according to current, so that one test
// can play all three situations.
class FakePictures : public DisplayPictures {
public:
    // Stricter than the zone calls below: a 3D picture (3) is not a 2D one, yet it still lets the
    // zone calls succeed.
    bool Current2D() override { return current == 2; }
    void SetDisplayItem(int32_t itemId) override { displayItems.push_back(itemId); }
    int32_t DisplayedAreaId() override { return areaId; }
    bool SetChangeZone(int32_t zone, int32_t itemId) override
    {
        // Recorded before the answer is given, so a refused request with no picture open is seen
        // too.
        zonesSet.emplace_back(zone, itemId);
        return current != 0;
    }
    bool ClearChangeZone(int32_t zone) override
    {
        zonesCleared.push_back(zone);
        return current != 0;
    }
    void GridSteps(int32_t& width, int32_t& height) override
    {
        // Unequal steps, so that a mix-up of width and height shows. _SetImageSizeToGrid turns
        // them into right 10 + 16 = 26 and bottom 20 + 24 = 44.
        width = 16;
        height = 24;
    }

    int current = 2; // 0 none, 2 a 2D picture, 3 a 3D picture
    int32_t areaId = 0;
    std::vector<int32_t> displayItems;
    std::vector<std::pair<int32_t, int32_t>> zonesSet;
    std::vector<int32_t> zonesCleared;
};

// Keeps the calls that reach the 3D world as pairs in the order they came, for the tests to
// compare.
class FakeWorld : public DisplayWorld {
public:
    void Set3DItemExistence(ItemShape* shape, bool exists) override { existence.emplace_back(shape, exists); }
    void RotateFlags(int32_t angle, int32_t speed) override { flags.emplace_back(angle, speed); }
    std::vector<std::pair<ItemShape*, bool>> existence;
    std::vector<std::pair<int32_t, int32_t>> flags;
};

class FakeRegistry : public MaterialRegistryView {
public:
    MaterialHandle FindByPath(const std::string& path) override
    {
        // Noted before the file is looked for, so failed lookups count as well.
        asked.push_back(path);
        if (!std::filesystem::is_regular_file(path))
            return {};
        // Ids follow the order of first sight: the first path gets 0 + 7 = 7, the next new one 8.
        // A path seen before keeps its id, because emplace does not replace an entry.
        auto [it, added] = ids.emplace(path, static_cast<int32_t>(ids.size()) + 7);
        return MaterialId::Untracked(it->second);
    }
    std::vector<std::string> asked;
    std::map<std::string, int32_t> ids;
};

class DisplayBuiltInsTest : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        InstallDisplayPictures(&pictures);
        InstallDisplayWorld(&world);
        probe = Make("Probe");
        // The edges are inclusive: 10 to 49 is 40 wide and 20 to 29 is 10 high. The size and
        // centre checks below rest on these numbers.
        probe->drawing.SetRect(10, 20, 49, 29);
        x = probe->dynamicVariables.AddLocalFloat("x");
        other = probe->dynamicVariables.AddLocalFloat("other");
        group = probe->dynamicVariables.AddString("group");
        // The text equals the ending of the names in Group(), so this variable can stand for that
        // display group.
        group->SetString("Alarm");
    }
    void TearDown() override
    {
        // The fakes are members of the fixture, so they are taken out before they are destroyed.
        InstallDisplayPictures(nullptr);
        InstallDisplayWorld(nullptr);
        // Zones live in the shared system; one left over would hide the notice that
        // SetChangeZoneWithoutZonesIsReportedAtCompile waits for.
        system().changeZones.clear();
        BuiltInsTest::TearDown();
    }
    // Elements are numbered by the test; they show `value` in list order.
    NODrawingData* Element(NumObj* value, int32_t number, bool valueColours = false)
    {
        NODrawingData* e = probe->drawing.AddElement();
        e->BindVariable(value, 0, 0);
        e->id = number;
        // The size is derived from the number, so a measured size tells which element it came
        // from: number 3 is 43 by 13.
        e->width = 40 + number;
        e->height = 10 + number;
        // The bit that lets the colour built-ins find the element by its variable.
        if (valueColours)
            e->format.options |= 0x40000;
        return e;
    }
    // Elements of the display group "Alarm", on the top-level drawing.
    std::vector<NODrawingData*> Group()
    {
        std::vector<NODrawingData*> elements;
        // The ending after the last underscore is what ties these two variables to the group
        // "Alarm".
        for (const char* name : {"g_1_Alarm", "g_2_Alarm"}) {
            NODrawingData* e = system().rootDrawing.AddElement();
            e->BindVariable(system().globalDynamic.AddLocalFloat(name), 0, 0);
            e->width = 70;
            e->height = 30;
            elements.push_back(e);
        }
        return elements;
    }
    // Turns the colour array into a vector, which can be compared and printed as a whole.
    static std::vector<int32_t> Triple(const int32_t (&rgb)[3]) { return {rgb[0], rgb[1], rgb[2]}; }
    // Finds the text anywhere within a message, so anything a message carries around it does not
    // matter.
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    FakePictures pictures;
    FakeWorld world;
    SimObj* probe = nullptr;
    NumObj* x = nullptr;
    NumObj* other = nullptr;
    NumObj* group = nullptr;
};

TEST_F(DisplayBuiltInsTest, PrototypesAndHelpTextsAreTheSystemsOwn)
{
    struct Case {
        const char* key;
        const char* prototype;
        const char* helpStart;
    };
    const Case cases[] = {
        {"_SetValueForegroundColor", "_SetValueForegroundColor(variable,red,green,blue)",
         "Internally defined.\nThe first value must be an existing variable.  The second value is the integer"},
        {"_Set2DBlinkColor", "_Set2DBlinkColor(variable,red,green,blue)",
         "Internally defined.\nThe first value must indicate the item (-1) or the sub-image id."},
        {"_Set2DFormat", "_Set2DFormat(item or subimage id, graphic or color name)",
         "Internally defined.\nThe first value defines the id of the sub-image."},
        {"_SetSubImageVisibleState", "_SetSubImageVisibleState(sub_image_id,state)",
         "Internally defined.\nIf the 'state' parameter is zero, the sub-image and and handlers are suppressed\n"},
        {"_Draw2DCircle", "_Draw2DCircle(variable, int red, int green, int blue, int pen_width, int x, int y, int radius",
         "Internally defined.\nDraws the outline of the designated circle in the specified color."},
        {"_Draw2DEllipse",
         "_Draw2DEllipse(variable, int red, int green, int blue, int pen_width, int top_left_x, int top_left_y, "
         "int width, int height)",
         "Internally defined.\nDraws the outline of the designated polygon in the specified color."},
        {"_HackRotateFlag", "_HackRotateFlag(angle)", "Internally defined.\nRotates the flag"},
        {"_SetChangeZone", "_SetChangeZone(change zone, item id)",
         "Internally defined.\nSets the specified change zone to the specified item.\n\nNorth zone = -1\nEast zone = "
         "-2\nSouth zone = -3\n West zone = -4\n\nReturn is 0."},
        {"_GetValueDimensions2D", "_GetValueDimensions2D(variable, width, height)",
         "Internally defined.\nReturns the coordinates  of the calling item's rectangle."},
    };
    // The key is the bare name here. The help text is compared at its start alone, which is what
    // rfind with position 0 and a result of 0 means.
    for (const Case& c : cases) {
        Function* function = GetFunctionLibrary().Find(c.key);
        ASSERT_NE(function, nullptr) << c.key;
        EXPECT_EQ(function->GetName(), c.prototype);
        EXPECT_EQ(function->GetHelpText().rfind(c.helpStart, 0), 0u) << c.key << ": " << function->GetHelpText();
    }
    EXPECT_TRUE(GetFunctionLibrary().Find("_SetValueBlinkColor")->GetHelpText().ends_with(
        "display window.  /n/nThe return value is always zero."));
    // A name may stand for several functions that differ in their number of parameters: the plain
    // lookup above gave _HackRotateFlag(angle), and this one asks for the form with a speed.
    EXPECT_EQ(GetFunctionLibrary().FindWithCount("_HackRotateFlag", 2)->GetParameterCount(), 2);
    EXPECT_EQ(GetFunctionLibrary().FindWithCount("_Draw2DPolygon", 7)->GetParameterCount(), 7);
}

// The value-colour bit picks the elements; a trend head passes a background down its chain.
TEST_F(DisplayBuiltInsTest, ColoursByVariable)
{
    // Shows the same variable as the next element but lacks the value-colour bit, so it must keep
    // its default colours.
    NODrawingData* plain = Element(x, 1);
    NODrawingData* coloured = Element(x, 2, true);
    NODrawingData* head = Element(other, 3, true);
    // Kind 5 is what lets the background pass on to the next member of the chain.
    head->displayKind = 5;
    NODrawingData* first = head->AddMember(probe);
    first->displayKind = 5;
    NODrawingData* second = first->AddMember(probe);
    NODrawingData* third = second->AddMember(probe);
    // A colour unlike both the default and the one being set, so it is certain that the walk did
    // not get this far.
    third->SetBackground(1, 1, 1);
    Program(probe, {"_SetValueForegroundColor(x, 255, 0, 0)", "_SetValueBlinkColor(x, 0, 0, 255)",
                    "_SetValueBackgroundColor(x, 1, 2, 3)", "_SetValueBackgroundColor(other, 9, 8, 7)",
                    "_SetValueForegroundColor(other, 300, -4, 5)"});
    RunOnce();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(R(probe, i), 0.0f);
    // Each colour call changes its own triple: foreground, blink and background of the one element
    // end up with three different values.
    EXPECT_EQ(Triple(coloured->format.foreground), (std::vector<int32_t>{255, 0, 0}));
    EXPECT_EQ(Triple(coloured->format.blink), (std::vector<int32_t>{0, 0, 255}));
    EXPECT_EQ(Triple(coloured->format.background), (std::vector<int32_t>{1, 2, 3}));
    // The defaults, black on white, are still there on the element without the bit.
    EXPECT_EQ(Triple(plain->format.foreground), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Triple(plain->format.background), (std::vector<int32_t>{255, 255, 255}));
    // The walk: head (kind 5), first (kind 5), second (set, kind 0: stop), third untouched.
    for (NODrawingData* e : {head, first, second})
        EXPECT_EQ(Triple(e->format.background), (std::vector<int32_t>{9, 8, 7}));
    EXPECT_EQ(Triple(third->format.background), (std::vector<int32_t>{1, 1, 1}));
    // Values pass unchanged; the foreground stays on the head.
    EXPECT_EQ(Triple(head->format.foreground), (std::vector<int32_t>{300, -4, 5}));
    EXPECT_EQ(Triple(first->format.foreground), (std::vector<int32_t>{0, 0, 0}));
}

// A string variable or a literal text names a display group when no element of the caller shows it.
TEST_F(DisplayBuiltInsTest, ColoursByGroupName)
{
    // These elements sit on the top-level drawing, not on the probe's, so only the group name can
    // lead to them.
    const std::vector<NODrawingData*> alarm = Group();
    NODrawingData* own = Element(x, 1); // no value colours: the variable path changes nothing
    // No element of the probe shows the variable group, so its text "Alarm" is taken as a group
    // name, just like the literal in the second call. "Nothing" names no group, and the call
    // passes without an effect.
    Program(probe, {"_SetValueBackgroundColor(group, 10, 20, 30)", "_SetValueBlinkColor(\"Alarm\", 4, 5, 6)",
                    "_SetValueForegroundColor(x, 7, 7, 7)", "_SetValueForegroundColor(\"Nothing\", 7, 7, 7)"});
    RunOnce();
    for (NODrawingData* e : alarm) {
        EXPECT_EQ(Triple(e->format.background), (std::vector<int32_t>{10, 20, 30}));
        EXPECT_EQ(Triple(e->format.blink), (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(Triple(e->format.foreground), (std::vector<int32_t>{0, 0, 0}));
    }
    EXPECT_EQ(Triple(own->format.foreground), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(DisplayBuiltInsTest, BlinkingBitsIgnoreTheValueColourBit)
{
    NODrawingData* a = Element(x, 1);
    NODrawingData* b = Element(x, 2, true);
    NODrawingData* c = Element(other, 3);
    // Both blinking bits start set on this element, so that clearing one can be seen to spare the
    // other.
    c->format.state |= 0x300;
    // Any value but zero switches blinking on, hence the 2. The first three calls go by variable;
    // the last goes by element number and so reaches b alone.
    Program(probe, {"_SetValueForegroundBlinking(x, 1)", "_SetValueBackgroundBlinking(x, 2)",
                    "_SetValueForegroundBlinking(other, 0)", "_Set2DGraphicBlinking(2, 1)"});
    RunOnce();
    for (NODrawingData* e : {a, b})
        EXPECT_EQ(e->format.state & 0x300, 0x300);
    // 0x300 without the foreground bit 0x100 leaves the background bit 0x200.
    EXPECT_EQ(c->format.state & 0x300, 0x200);
    EXPECT_EQ(b->format.options & 0x400000, 0x400000);
    EXPECT_EQ(a->format.options & 0x400000, 0);
}

TEST_F(DisplayBuiltInsTest, FirstArgumentChecks)
{
    Program(probe, {"_SetValueBackgroundBlinking(3, 1)"});
    // A constant as first argument is refused while building, so nothing is run here.
    EXPECT_FALSE(executive().Build(false));
    EXPECT_TRUE(Logged("First parameter of _SetValueBackgroundBlinking must be a defined variable."));
    // Cleared so that the next message can only come from the second build.
    GetMessageLog().ClearLog();
    Program(probe, {"_GetDimensions2D(3, x)"});
    EXPECT_FALSE(executive().Build(false));
    EXPECT_TRUE(Logged("Parameter 0 (counting from 0) of _GetDimensions2D(height, width) must be a defined variable."));
}

// Element numbers: the colour, format and blinking built-ins stop the step with code 6.
TEST_F(DisplayBuiltInsTest, ElementNumberFailures)
{
    // The single element is number 4, which makes 99, 7 and 9 unknown numbers. In the two copy
    // cases the 4 is the valid half, so the message must name the other parameter.
    Element(x, 4);
    struct Case {
        std::string call, message;
    };
    const Case cases[] = {
        {"_Set2DBlinkColor(-1, 1, 2, 3)", "Item blink not supported in _Set2DBlinkColor."},
        {"_Set2DBackgroundColor(-1, 1, 2, 3)", "Item blink not supported in _Set2DBackgroundColor."},
        {"_Set2DForegroundColor(99, 1, 2, 3)", "Invalid sub-image id in _Set2DForegroundColor."},
        {"_Set2DFormat(-1, \"%5.1f\")", "Invalid sub-image id in _Set2DFormat."},
        {"_Set2DGraphicBlinking(-1, 1)", "Item blink not supported in _Set2DGraphicBlinking."},
        {"_Set2DGraphicBlinking(7, 1)", "Invalid sub-image id in _Set2DGraphicBlinking."},
        {"_Copy2DSubImageColor(9, 4)", "Invalid sub-image for first parameter in _Copy2DSubImageColor."},
        {"_Copy2DSubImageColor(4, 9)", "Invalid sub-image for second parameter in _Copy2DSubImageColor."},
    };
    for (const Case& c : cases) {
        Program(probe, {c.call});
        // A step that was broken off leaves the run mode at 2, so it is set back before each new
        // program.
        executive().SetRunMode(0);
        std::string failure;
        try {
            RunOnce();
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 6) << c.call;
            failure = e.text;
        }
        EXPECT_EQ(R(probe, 0), -99.0f) << c.call; // the statement never finished
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.call << ": " << failure;
    }
}

TEST_F(DisplayBuiltInsTest, ElementNumberChanges)
{
    NODrawingData* three = Element(x, 3);
    NODrawingData* four = Element(other, 4);
    // Three different triples, so that a copy which mixes up foreground, background and blink
    // would show.
    four->SetForeground(1, 2, 3);
    four->SetBackground(4, 5, 6);
    four->SetBlink(7, 8, 9);
    four->format.options = 0x1234;
    four->formatText = "%d";
    const int32_t optionsBefore = three->format.options;
    // The statements run in order, and the order matters: element 3 takes its colours from element
    // 4 before the last call recolours 4. Copying an element onto itself is allowed and returns 0.
    Program(probe, {"_Set2DGraphic(3, \"valve\")", "_Set2DBlinkGraphic(3, \"red\")", "_Copy2DSubImageColor(4, 4)",
                    "_Copy2DSubImageColor(3, 4)", "_Set2DFormat(4, \"%6.2f\")", "_Set2DForegroundColor(4, 11, 12, 13)"});
    RunOnce();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(R(probe, i), 0.0f) << i;
    // The copy takes colours alone: the options and the format text of element 4 do not come
    // along.
    EXPECT_EQ(three->format.options, optionsBefore);
    // The colours element 4 had at the time of the copy, not the 11, 12, 13 it got afterwards.
    EXPECT_EQ(Triple(three->format.foreground), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Triple(three->format.background), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(Triple(three->format.blink), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(three->formatText, "");
    EXPECT_EQ(four->formatText, "%6.2f");
    EXPECT_EQ(four->format.options, 0x1234);
    EXPECT_EQ(Triple(four->format.foreground), (std::vector<int32_t>{11, 12, 13}));
}

TEST_F(DisplayBuiltInsTest, VisibleStateAndThe3DItem)
{
    NODrawingData* seven = Element(x, 7);
    seven->item3D = std::make_unique<FakeShape>();
    // Starts hidden, so that the second call has something to show; its state 2 counts as visible
    // like any value but zero.
    seven->format.state &= ~NODrawingData::kStateVisible;
    Program(probe, {"_SetSubImageVisibleState(-1, 0)", "_SetSubImageVisibleState(7, 2)",
                    "_SetSubImageVisibleState(99, 0)", "_SetSubImageVisibleState(-1, 0)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f); // nothing remembered yet: nothing done
    EXPECT_EQ(R(probe, 1), 1.0f);
    // An unknown number returns 0, whereas -1 with nothing remembered returns 1.
    EXPECT_EQ(R(probe, 2), 0.0f);
    EXPECT_EQ(R(probe, 3), 1.0f);
    EXPECT_TRUE(seven->format.state & NODrawingData::kStateVisible);
    // Each call site remembers its own element: the last one never found any.
    ASSERT_EQ(world.existence.size(), 1u);
    EXPECT_EQ(world.existence[0], std::make_pair(static_cast<ItemShape*>(seven->item3D.get()), true));

    Program(probe, {"_SetSubImageVisibleState(7, 0)", "_SetSubImageVisibleState(-1, 3)"});
    // Emptied after the first run, so that the count below covers the new program alone.
    world.existence.clear();
    executive().SetRunMode(0);
    RunOnce();
    EXPECT_FALSE(seven->format.state & NODrawingData::kStateVisible);
    // Only the call for element 7 reached the world.
    EXPECT_EQ(world.existence.size(), 1u); // the -1 call is its own call site
}

// One call site remembers its element by number: once the element is gone, -1 does nothing.
TEST_F(DisplayBuiltInsTest, VisibleStateForgetsAnElementThatWent)
{
    NODrawingData* seven = Element(x, 7);
    seven->item3D = std::make_unique<FakeShape>();
    // The element number comes from a variable, so the test can change it between steps while the
    // call site stays the same.
    NumObj* n = probe->dynamicVariables.AddLocalFloat("n");
    n->SetFloat(7.0f);
    Program(probe, {"_SetSubImageVisibleState(n, 1)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f);
    ASSERT_EQ(world.existence.size(), 1u);
    n->SetFloat(-1.0f);
    // RunStep without RunOnce: no new build, so the call site still has its memory of element 7,
    // and -1 now refers to it.
    executive().RunStep();
    EXPECT_EQ(world.existence.size(), 2u); // the remembered element's 3D item again
    probe->drawing.RemoveElement(seven);
    executive().RunStep();
    // Still 1, as for a -1 that finds nothing remembered, and the world gets no further call.
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(world.existence.size(), 2u);
}

TEST_F(DisplayBuiltInsTest, DrawnShapes)
{
    NODrawingData* second = Element(x, 2); // list order: the later element comes first
    NODrawingData* first = Element(x, 1);
    const std::vector<NODrawingData*> alarm = Group();
    auto* xs = static_cast<NumObjQueueLong*>(probe->dynamicVariables.AddQueueLong("xs"));
    auto* ys = static_cast<NumObjQueueLong*>(probe->dynamicVariables.AddQueueLong("ys"));
    // Three x values against four y values: the shorter queue sets the number of corners, so the
    // 99 is dropped and the polygon is (0,0), (10,0), (10,10).
    for (int32_t v : {0, 10, 10})
        xs->Elements().push_back(v);
    for (int32_t v : {0, 0, 10, 99})
        ys->Elements().push_back(v);
    probe->dynamicVariables.AddLocalFloat("nothing");
    Program(probe, {"_Draw2DPolygon(x, 255, 0, 0, 2, xs, ys)", "_Draw2DCircle(x, 0, 255, 0, 0, 20, 30, 5)",
                    "_Draw2DEllipse(x, 0, 0, 255, 1, 5, 6, 40, 20)", "_Draw2DLine(x, 1, 2, 3, 3, 1, 2, 30, 40)",
                    "_Draw2DLine(group, 9, 9, 9, 1, 0, 0, 5, 5)", "_Draw2DCircle(nothing, 0, 0, 0, 1, 1, 1, 1)",
                    "_Draw2DLine(\"Nowhere\", 0, 0, 0, 1, 0, 0, 1, 1)"});
    RunOnce();
    // Both elements show x, but a drawn shape goes to one of them, the first in list order.
    EXPECT_TRUE(second->shapes.empty());
    ASSERT_EQ(first->shapes.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(R(probe, i), static_cast<float>(first->shapes[static_cast<size_t>(i)].number));
    // Later shapes get higher numbers. Since the result is the shape's number, it can be passed on
    // to _Draw2DRotate or _DeleteDrawnImage2D.
    EXPECT_LT(R(probe, 0), R(probe, 1));
    EXPECT_LT(R(probe, 2), R(probe, 3));
    const DrawnShape& polygon = first->shapes[0];
    EXPECT_EQ(polygon.kind, 1);
    EXPECT_EQ(polygon.points, (std::vector<std::pair<float, float>>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(polygon.penWidth, 2);
    EXPECT_EQ(Triple(polygon.outline), (std::vector<int32_t>{255, 0, 0}));
    EXPECT_EQ(first->shapes[1].kind, 3);
    EXPECT_EQ(first->shapes[1].points.front(), std::make_pair(20.0f, 30.0f));
    // The call asked for a pen width of 0.
    EXPECT_EQ(first->shapes[1].penWidth, 1); // at least one pixel
    EXPECT_TRUE(first->shapes[2].ellipse);
    // An ellipse is kept as two opposite corners, not as corner and size: 5 + 40 = 45 and 6 + 20 =
    // 26.
    EXPECT_EQ(first->shapes[2].points, (std::vector<std::pair<float, float>>{{5, 6}, {45, 26}}));
    EXPECT_FALSE(first->shapes[3].ellipse);
    EXPECT_EQ(first->shapes[3].points, (std::vector<std::pair<float, float>>{{1, 2}, {30, 40}}));
    // By group name: the group's first element; no element: -1.
    NODrawingData* groupFirst = system().GetDisplayGroup("Alarm").front();
    ASSERT_EQ(groupFirst->shapes.size(), 1u);
    EXPECT_EQ(R(probe, 4), static_cast<float>(groupFirst->shapes[0].number));
    // One shape over both elements of the group, so the second element was not drawn on.
    EXPECT_EQ(alarm[0]->shapes.size() + alarm[1]->shapes.size(), 1u);
    // "nothing" exists as a variable, but no element shows it; "Nowhere" is not a group. Both give
    // -1.
    EXPECT_EQ(R(probe, 5), -1.0f);
    EXPECT_EQ(R(probe, 6), -1.0f);
}

TEST_F(DisplayBuiltInsTest, RotationBrushAndDeletion)
{
    NODrawingData* e = Element(x, 1);
    const int32_t red[3] = {255, 0, 0};
    // Two equal triangles: a is turned twice by 90 degrees and b once by 180, so they must end up
    // alike.
    const int32_t a = e->AddPolygon(red, 1, {10, 20, 20}, {10, 10, 30});
    const int32_t b = e->AddPolygon(red, 1, {10, 20, 20}, {10, 10, 30});
    const int32_t c = e->AddLine(red, 1, 0, 0, 5, 5);
    // Shape numbers are given out at run time, so they are put into the program text as strings.
    const std::string A = std::to_string(a), B = std::to_string(b), C = std::to_string(c);
    const int32_t counter = e->changeCounter;
    Program(probe, {"_Draw2DRotate(" + A + ", 10, 10, 90)", "_Draw2DRotate(" + A + ", 10, 10, 90)",
                    "_Draw2DRotate(" + B + ", 10, 10, 180)", "_Draw2DRotate(999, 0, 0, 5)",
                    "_Draw2DSetBrush(" + A + ", -1, 40, 50)", "_Draw2DSetBrush(" + B + ", 0, 1, 2)",
                    "_Draw2DSetBrush(999, 0, 0, 0)", "_DeleteDrawnImage2D(" + C + ")", "_DeleteDrawnImage2D(" + C + ")"});
    RunOnce();
    // The -1 results are the rotation and the brush on the unknown shape 999. Deleting returns 0
    // both times, also when the shape has already gone.
    const std::vector<float> expected = {0, 0, 0, -1, 0, 0, -1, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(R(probe, static_cast<int>(i)), expected[i]) << i;
    // The line c is deleted, and the two triangles remain.
    ASSERT_EQ(e->shapes.size(), 2u);
    const DrawnShape* sa = e->FindShape(a);
    const DrawnShape* sb = e->FindShape(b);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(sa->points[i].first, sb->points[i].first, 1e-3);
        EXPECT_NEAR(sa->points[i].second, sb->points[i].second, 1e-3);
    }
    // Half a turn mirrors the point at the centre: 10 - (20 - 10) = 0, and y stays 10.
    EXPECT_NEAR(sb->points[1].first, 0.0f, 0.01); // (20, 10) about (10, 10) by 180 degrees
    EXPECT_NEAR(sb->points[1].second, 10.0f, 0.01);
    // A red of -1 switches the brush off, yet the triple is stored as given, which the next check
    // shows.
    EXPECT_FALSE(sa->brushOn);
    EXPECT_EQ(Triple(sa->brush), (std::vector<int32_t>{-1, 40, 50}));
    EXPECT_TRUE(sb->brushOn);
    // Six of the calls change a shape: three rotations, two brushes and one deletion. The counter
    // has to rise by more than four for them.
    EXPECT_GT(e->changeCounter, counter + 4);
}

TEST_F(DisplayBuiltInsTest, ImageStyleColourAndSize)
{
    SOBDrawingData& d = probe->drawing;
    struct Case {
        std::string call;
        int32_t style;
    };
    // The cases run in sequence on one drawing. The box style 2 comes before each call that goes
    // back to 1, so that there is something to undo.
    const Case styles[] = {{"_MakeImageBox()", 2}, {"_RestoreImageColor()", 1}, {"_MakeImageBox()", 2},
                           {"_MakeImageImage()", 1}, {"_SetImageColor(300, 20, 30)", 3}};
    for (const Case& c : styles) {
        Program(probe, {c.call});
        executive().SetRunMode(0);
        RunOnce();
        EXPECT_EQ(d.style, c.style) << c.call;
    }
    // Colours are stored as given; 300 is not cut to 255.
    EXPECT_EQ(std::vector<int32_t>({d.red, d.green, d.blue}), (std::vector<int32_t>{300, 20, 30}));

    struct Size {
        std::string call;
        int32_t right, bottom;
    };
    // Each size starts from the result of the one before. A value of zero or less leaves its side
    // alone, so the first call moves just the bottom to 20 + 20 = 40, the second does nothing and
    // the third sets the right edge to 10 + 30 = 40. The top left corner stays where it is.
    const Size sizes[] = {{"_SetImageSize(0, 20)", 49, 40}, {"_SetImageSize(-5, -5)", 49, 40},
                          {"_SetImageSize(30, 0)", 40, 40}, {"_SetImageSizeToGrid()", 26, 44}};
    for (const Size& s : sizes) {
        Program(probe, {s.call});
        executive().SetRunMode(0);
        RunOnce();
        EXPECT_EQ(d.left, 10);
        EXPECT_EQ(d.top, 20);
        EXPECT_EQ(d.right, s.right) << s.call;
        EXPECT_EQ(d.bottom, s.bottom) << s.call;
        // The centre must follow each change of size. The division is in whole numbers: with the
        // right edge at 40 it is 10 + 31 / 2 = 25.
        EXPECT_EQ(d.centreX, 10 + (d.right - 10 + 1) / 2);
        EXPECT_EQ(d.centreY, 20 + (d.bottom - 20 + 1) / 2);
    }
}

TEST_F(DisplayBuiltInsTest, ChangeImageAsksTheMaterialRegistry)
{
    FakeRegistry registry;
    MaterialRegistryView* previous = SetMaterialRegistryView(&registry);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tarvik_change_image.png";
    // The file has to exist on disk because the fake registry looks for it; its content is not
    // read here.
    std::ofstream(file) << "png";
    probe->dynamicVariables.AddResource("picture");
    probe->dynamicVariables.AddResource("again");
    probe->dynamicVariables.AddResource("missing");
    probe->dynamicVariables.AddResource("none");
    // The text is set by hand because Program declares its result variables as floats or strings,
    // and _ChangeImage returns a resource.
    probe->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(
        "picture = _ChangeImage(\"" + file.string() + "\");\nagain = _ChangeImage(\"" + file.string() +
        "\");\nmissing = _ChangeImage(\"/nowhere/valve.png\");\nnone = _ChangeImage(\"\");\n");
    probe->MarkChangedAndRecompile();
    RunOnce();
    EXPECT_EQ(probe->FindVariable("picture")->AsResource().GetId(), 7);
    // The same path gives the same id again.
    EXPECT_EQ(probe->FindVariable("again")->AsResource().GetId(), 7);
    EXPECT_TRUE(probe->FindVariable("missing")->AsResource().IsEmpty());
    EXPECT_TRUE(probe->FindVariable("none")->AsResource().IsEmpty());
    EXPECT_EQ(registry.asked.size(), 3u); // an empty name is not looked up
    EXPECT_EQ(probe->drawing.style, 1);   // nothing changes by itself
    // The registry is local to this test, so the earlier one is put back before it goes out of
    // scope.
    SetMaterialRegistryView(previous);
    std::filesystem::remove(file);
}

TEST_F(DisplayBuiltInsTest, CurrentPictureAndZones)
{
    SimObj* pump = Make("Pump");
    // With one zone defined, the check for missing change zones stays quiet.
    system().changeZones[1] = ChangeZone{1, 100, 100, nullptr};
    pictures.areaId = 42;
    const std::string P = std::to_string(pump->id);
    Program(probe, {"_GetCurrent2DDisplay()", "_ChangeDisplay(" + P + ")", "_SetChangeZone(1, " + P + ")",
                    "_ClearChangeZone(-1)", "_ClearChangeZone(0)"});
    struct Case {
        int current;
        float area;
        size_t displayItems;
        bool message;
    };
    // A 2D picture reports its area and takes the item to display. A 3D picture does neither but
    // accepts the zone calls. With no picture the zone calls are refused and leave their messages.
    const Case cases[] = {{2, 42, 1, false}, {3, 0, 0, false}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        // A fresh fake for each case, so that recorded calls do not add up. The assignment keeps
        // the address that was installed in SetUp.
        pictures = FakePictures();
        pictures.areaId = 42;
        pictures.current = c.current;
        GetMessageLog().ClearLog();
        executive().SetRunMode(0);
        RunOnce();
        EXPECT_EQ(R(probe, 0), c.area) << c.current;
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(R(probe, i), 0.0f);
        EXPECT_EQ(pictures.displayItems.size(), c.displayItems);
        // The request reaches the picture in all three cases; its answer decides about the
        // message, not about the return value, which stays 0.
        ASSERT_EQ(pictures.zonesSet.size(), 1u);
        EXPECT_EQ(pictures.zonesSet[0], std::make_pair(1, pump->id));
        EXPECT_EQ(pictures.zonesCleared, (std::vector<int32_t>{-1, 0}));
        EXPECT_EQ(Logged("SetChangeZone::Evaluate(), unable to execute command. No 2D view open?"), c.message);
        EXPECT_EQ(Logged("ClearChangeZone::Evaluate(), unable to execute command. No 2D view open?"), c.message);
    }
    // The last case had no picture, so the list is empty here. One more run with a 2D picture
    // shows that the id handed over is the pump's.
    if (pictures.displayItems.empty()) {
        pictures.current = 2;
        executive().SetRunMode(0);
        RunOnce();
        EXPECT_EQ(pictures.displayItems, (std::vector<int32_t>{pump->id}));
    }
}

TEST_F(DisplayBuiltInsTest, SetChangeZoneWithoutZonesIsReportedAtCompile)
{
    Program(probe, {"_SetChangeZone(1, 5)"});
    RunOnce(); // a notice, not a compile error: the call runs
    EXPECT_TRUE(Logged("There are no change zones defined."));
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(pictures.zonesSet.size(), 1u);
}

TEST_F(DisplayBuiltInsTest, CentreMoveAndDimensions)
{
    probe->dynamicVariables.AddLocalInt("ix");
    probe->dynamicVariables.AddLocalInt("iy");
    // Starts at 0.5, so that a correct 30 shows the old value was replaced. The int and float
    // pairs check that both kinds of variable are filled.
    probe->dynamicVariables.AddLocalFloat("fx")->SetFloat(0.5f);
    probe->dynamicVariables.AddLocalFloat("fy");
    probe->dynamicVariables.AddLocalFloat("h");
    probe->dynamicVariables.AddLocalFloat("w");
    probe->dynamicVariables.AddLocalFloat("vw");
    probe->dynamicVariables.AddLocalFloat("vh");
    probe->dynamicVariables.AddLocalFloat("gw");
    probe->dynamicVariables.AddLocalFloat("gh");
    Element(x, 3); // 43 wide, 13 high
    Group();
    // The order of the outputs differs: _GetDimensions2D gives height then width,
    // _GetValueDimensions2D width then height. The move stands last because it changes the centre
    // that the first two calls read.
    Program(probe, {"_GetItemCenter2D(ix, iy)", "_GetItemCenter2D(fx, fy)", "_GetDimensions2D(h, w)",
                    "_GetValueDimensions2D(x, vw, vh)", "_GetValueDimensions2D(\"Alarm\", gw, gh)",
                    "_MoveItem2D(100, 200)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(R(probe, 5), 1.0f);
    auto value = [&](const char* name) { return probe->FindVariable(name)->GetFloat(); };
    // From the rectangle of the fixture: 10 + 40 / 2 = 30 and 20 + 10 / 2 = 25.
    EXPECT_EQ(value("ix"), 30.0f);
    EXPECT_EQ(value("iy"), 25.0f);
    EXPECT_EQ(value("fx"), 30.0f);
    EXPECT_EQ(value("fy"), 25.0f);
    EXPECT_EQ(value("h"), 10.0f); // height first, as the prototype says
    EXPECT_EQ(value("w"), 40.0f);
    EXPECT_EQ(value("vw"), 43.0f);
    EXPECT_EQ(value("vh"), 13.0f);
    EXPECT_EQ(value("gw"), 70.0f);
    EXPECT_EQ(value("gh"), 30.0f);
    // The target is the item's centre, so half the width and half the height are taken off: left
    // 80, top 195.
    EXPECT_EQ(probe->drawing.left, 100 - 20);
    EXPECT_EQ(probe->drawing.top, 200 - 5);
}

TEST_F(DisplayBuiltInsTest, DimensionsInAnElementHandlerGiveTheElementsHeightFirst)
{
    NODrawingData* e = Element(x, 5); // 45 wide, 15 high
    probe->dynamicVariables.AddLocalFloat("h");
    probe->dynamicVariables.AddLocalFloat("w");
    // The same call as in the test above, but owned by an element: there it measures the element,
    // 15 by 45, and not the item, 10 by 40.
    ProcedureForSimObj* click = e->handlers.FindOrCreate(5, &system());
    ASSERT_NE(click, nullptr);
    click->SetText("_GetDimensions2D(h, w);\n");
    // The simulate procedure itself has nothing to do; Program also marks the probe for
    // recompiling, and RunOnce then builds it before the handler is started by hand.
    Program(probe, {"0"});
    RunOnce();
    executive().RunHandler(e->GetHandler(5));
    EXPECT_EQ(probe->FindVariable("h")->GetFloat(), 15.0f) << ::testing::PrintToString(Log());
    EXPECT_EQ(probe->FindVariable("w")->GetFloat(), 45.0f);
}

TEST_F(DisplayBuiltInsTest, FlagRotationGoesToTheScene)
{
    Program(probe, {"_HackRotateFlag(370, 15)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    // The angle is passed on as given: 370 is not reduced to 10.
    EXPECT_EQ(world.flags, (std::vector<std::pair<int32_t, int32_t>>{{370, 15}}));
}

} // namespace
} // namespace tarvik
