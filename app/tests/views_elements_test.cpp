// Display element windows and item icons: what they draw into memory device
// contexts (never checked on text), how their updates follow values, colours
// and the blink phase, what hostile element data does to them, and the mail
// hand-off of an element's mail action.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/shell_state.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/display_element_window.h"
#include "app/views/image_window.h"
#include "app/views/material_bitmap.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/central_command.h"
#include "language/values/numobj.h"
#include "language/values/queue_values.h"
#include "platform/mail.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/runtime/trend.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

// Colours print as their components in failures.
void PrintTo(const wxColour& c, std::ostream* os)
{
    *os << "(" << int(c.Red()) << ", " << int(c.Green()) << ", " << int(c.Blue()) << ")";
}

namespace tarvik {

// Only the toolkit and the font scaling of the program: no main frame.
class ElementsTestApp : public ThrowingAssertApp {
public:
    // Returning true without making a window is enough: main goes on to the tests, and those that
    // need a frame make their own.
    bool OnInit() override { return true; }
    int OnExit() override { return 0; }
};

} // namespace tarvik

// Defines the application object without an entry point. The main at the end starts the toolkit by
// hand, so that GoogleTest reads the command line first.
wxIMPLEMENT_APP_NO_MAIN(tarvik::ElementsTestApp);

namespace tarvik {
namespace {

// The three colours differ by 200 in two channels, far more than the tolerances of Near (40) and
// ColourNear (90), so one can't pass for another.
const wxColour kForeground(200, 0, 0);
const wxColour kBackground(0, 0, 200);
const wxColour kBlink(0, 200, 0);

// The material library, as far as the windows read it.
class FakeMaterials final : public MaterialImages {
public:
    // Pixels are three bytes each (red, green, blue), row by row from the top without padding, so
    // rgb must hold width * height * 3 bytes.
    struct Image {
        int32_t width, height;
        std::vector<uint8_t> rgb;
    };
    // Keyed by the number of the material id. An id without an entry plays the material that the
    // library doesn't have.
    std::map<int32_t, Image> images;

    bool GetImageSize(const MaterialId& id, int32_t& width, int32_t& height) override
    {
        auto found = images.find(id.GetId());
        if (found == images.end())
            return false;
        width = found->second.width;
        height = found->second.height;
        return true;
    }
    std::string GetName(const MaterialId& id) override { return "material " + std::to_string(id.GetId()); }
    bool GetPixels(const MaterialId& id, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) override
    {
        // The lookup comes first because operator[] below would insert an empty image for an
        // unknown id, and the next size query would then succeed with it.
        if (!GetImageSize(id, width, height))
            return false;
        rgb = images[id.GetId()].rgb;
        return true;
    }
};

void SetTriple(int32_t triple[3], const wxColour& c)
{
    triple[0] = c.Red();
    triple[1] = c.Green();
    triple[2] = c.Blue();
}

// Compares channel by channel and includes the tolerance itself: with 40, a red of 160 still
// matches 200 and 159 doesn't.
bool Near(const wxColour& a, const wxColour& b, int tolerance = 40)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// True when a pixel within `radius` of (x, y) has about the colour.
bool ColourNear(const wxImage& image, int x, int y, const wxColour& colour, int radius = 1)
{
    // Searches a square of 2 * radius + 1 pixels a side, so 9 pixels for the default radius and 25
    // for the radius of 2 used for trend ends.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int px = x + dx, py = y + dy;
            // The bounds come before the pixel is read, since trend ends at x 0 or x 100 make the
            // square reach past the image. The tolerance of 90 accepts line pixels softened by
            // blending, but not the background.
            if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() &&
                Near(PixelAt(image, px, py), colour, 90))
                return true;
        }
    return false;
}

// One element bound to a float, shown through a window that is never created
// (as the 3D world uses them), drawn into a memory bitmap.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before AddElement, so that the display windows are registered when the first
        // element is made. The created window tests rely on an element having its window from the
        // start.
        InstallDisplayElementWindows();
        // The phase is a global that tests flip and leave flipped, so every test sets its own
        // start.
        BlinkPhase = false;
        element = drawing.AddElement();
        // The element refers to the fixture's value object, so a test that binds a local object
        // instead must bind this one again before it returns.
        element->BindVariable(&value, 0, 0);
        element->width = 100;
        element->height = 20;
        element->lowLimit = 0.0f;
        element->highLimit = 100.0f;
        element->formatText = "%.1f";
        SetTriple(element->format.foreground, kForeground);
        SetTriple(element->format.background, kBackground);
        SetTriple(element->format.blink, kBlink);
        element->format.options = 0;
        element->format.state = NODrawingData::kStateVisible;
    }

    // Writes kind and flags into the element and attaches the window last, so that the window
    // takes over finished settings. The A flags go to options and the B flags to state, where the
    // visible bit is added for every test. Limits, label and formats must be set before the call
    // for the same reason.
    void Show(int kind, uint32_t flagsA = 0, uint32_t flagsB = 0)
    {
        element->displayKind = kind;
        element->format.options = static_cast<int32_t>(flagsA);
        element->format.state = static_cast<int32_t>(flagsB | NODrawingData::kStateVisible);
        window.Attach(this, nullptr, element);
    }

    // Draws the attached element into a bitmap that starts out empty: DrawContent creates it for
    // the rectangle given. The result is a copy that tests can read pixel by pixel.
    wxImage Draw(int width = 100, int height = 20)
    {
        wxBitmap bitmap;
        wxMemoryDC dc;
        window.DrawContent(dc, bitmap, wxRect(0, 0, width, height));
        // The bitmap has to leave the device context before it is converted, as its pixels belong
        // to the context while it is selected.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // The value object holds the address of this float, so tests change the element's value by
    // assigning here.
    float number = 30.0f;
    NumObj value{"Level", &number};
    SOBDrawingData drawing;
    // Belongs to drawing; the fixture never deletes it.
    NODrawingData* element = nullptr;
    // Declared last and so destroyed first, while the drawing, its element and the bound value
    // still exist.
    wxDisplayNO window;
};

// --- Bars ---------------------------------------------------------------------

struct BarCase {
    const char* name;
    int kind;
    uint32_t flagsA;
    float value, low, high;
    int firstFilled, lastFilled; // along the bar's axis; first > last for none
};

// Every case checks all 100 pixels along the bar. With the range 0..100 a pixel is one percent: 30
// fills 0..29 from the left, or 70..99 against the right edge. With both limits 0 the span counts
// as 1, so 0.5 fills half, 0..49. NaN and values below the range leave the bar empty, while 250
// and 3e38 fill it without running over.
TEST_F(ElementTest, BarsHaveTheirLengthAndSideClippedToTheWindow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BarCase cases[] = {
        {"from the left", 1, wxDisplayNO::kA_FromLeft, 30, 0, 100, 0, 29},
        {"against the right edge", 1, 0, 30, 0, 100, 70, 99},
        {"longer than the window", 1, wxDisplayNO::kA_FromLeft, 250, 0, 100, 0, 99},
        {"negative", 1, wxDisplayNO::kA_FromLeft, -40, 0, 100, 1, 0},
        {"zero range counts as a span of 1", 1, wxDisplayNO::kA_FromLeft, 0.5f, 0, 0, 0, 49},
        {"NaN", 1, wxDisplayNO::kA_FromLeft, nan, 0, 100, 1, 0},
        {"huge", 1, 0, 3e38f, 0, 100, 0, 99},
        {"vertical from the bottom", 2, wxDisplayNO::kA_FromBottom, 25, 0, 100, 75, 99},
        {"vertical from the top", 2, 0, 25, 0, 100, 0, 24},
        {"vertical below the range", 2, wxDisplayNO::kA_FromBottom, -1e30f, 0, 100, 1, 0},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        number = c.value;
        element->lowLimit = c.low;
        element->highLimit = c.high;
        // Attaches anew for each case, after value and limits are in place, so no case sees the
        // bar of the one before.
        Show(c.kind, c.flagsA);
        // The long side is 100 pixels for both directions, which lets one loop and one pair of
        // expected indices serve horizontal and vertical bars.
        wxImage image = c.kind == 1 ? Draw(100, 20) : Draw(20, 100);
        for (int i = 0; i < 100; ++i) {
            const wxColour pixel = c.kind == 1 ? PixelAt(image, i, 10) : PixelAt(image, 10, i);
            // For the cases given as 1 and 0 no index satisfies both conditions, so the whole bar
            // must show the background.
            const bool filled = i >= c.firstFilled && i <= c.lastFilled;
            ASSERT_TRUE(Near(pixel, filled ? kForeground : kBackground)) << "at " << i;
        }
    }
}

// --- Buttons ----------------------------------------------------------------------

TEST_F(ElementTest, ButtonsCarryTheBevelFrameRaisedOrPressed)
{
    element->label.clear(); // no text: only the fill and the frame
    Show(4);
    const int w = 100, h = 20;
    struct Line {
        int x, y;
        int raised, pressed; // grey levels
    } lines[] = {
        {50, 0, 230, 140},     // outer top
        {0, 10, 230, 140},     // outer left
        {50, 1, 255, 100},     // inner top
        {50, h - 1, 100, 255}, // outer bottom
        {w - 1, 10, 100, 255}, // outer right
        {50, h - 2, 140, 230}, // inner bottom
    };
    for (bool pressed : {false, true}) {
        // Only the button state changes between the two rounds, without a new Attach, so
        // DrawContent has to read it on every draw.
        window.SetButtonDown(pressed);
        wxImage image = Draw(w, h);
        for (const Line& line : lines) {
            // Pressing mirrors the light: an edge that is 230 when raised is 140 when pressed, and
            // 255 changes with 100, at the top and left as well as at the bottom and right.
            int grey = pressed ? line.pressed : line.raised;
            // The closest grey levels in the table, 230 and 255, are 25 apart. A tolerance of 12
            // therefore tells the inner line of the frame from the outer one.
            EXPECT_TRUE(Near(PixelAt(image, line.x, line.y), wxColour(grey, grey, grey), 12))
                << "pressed " << pressed << " at " << line.x << "," << line.y;
        }
        // The frame must stay at the edges: the centre keeps the background colour in both states.
        EXPECT_TRUE(Near(PixelAt(image, 50, 10), kBackground));
    }
}

// --- Trends -------------------------------------------------------------------------

struct TrendCase {
    const char* name;
    uint32_t flagsA;
    int visible;
    // Listed from the newest sample because that is where the drawn line starts; the test turns
    // the order round when it fills the history.
    std::vector<float> newestFirst;
    int startX, startY, endX, endY;
};

// 80, then 50s, then 20: newest first.
std::vector<float> ManySamples(int count)
{
    // The count must be at least 1, as front and back need an element. With exactly 1 the only
    // sample would end as 20.
    std::vector<float> samples(static_cast<size_t>(count), 50.0f);
    samples.front() = 80.0f;
    samples.back() = 20.0f;
    return samples;
}

// Checks the two ends of the line. With 11 visible samples there are 10 steps across 100 pixels,
// so the oldest lies at x 100. At one pixel per sample the third sample lies at x 2. With 200
// visible places and 150 samples, a step is 101 / 199 of a pixel, so the last one lies at 149 *
// 101 / 199, about 75.6, and the line ends at 75.
TEST_F(ElementTest, TrendsRunFromTheirNewestSampleAcrossThePlot)
{
    TrendHistory history(nullptr, &value, 100, 1);
    element->trend = &history;
    element->format.trendSettings0 = 0; // border
    element->format.trendSettings2 = 1; // line thickness
    // Plot 101 x 51, range 0..100: 80 lies at y 9 (drawn from 8), 20 at y 39.
    const TrendCase cases[] = {
        {"left to right", 0, 11, {80, 50, 50, 50, 50, 50, 50, 50, 50, 50, 20}, 0, 8, 100, 39},
        {"right to left", wxDisplayNO::kA_FromLeft, 11, {20, 50, 50, 50, 50, 50, 50, 50, 50, 50, 80}, 100, 38, 0, 9},
        {"a visible count of 1 spans the plot", 0, 1, {80, 20}, 0, 8, 100, 39},
        {"one pixel per sample", wxDisplayNO::kA_PixelPerSample, 2, {80, 50, 20}, 0, 8, 2, 39},
        {"more samples than pixels share them", 0, 200, ManySamples(150), 0, 8, 75, 39}, // 101 / 199 a sample
    };
    for (const TrendCase& c : cases) {
        SCOPED_TRACE(c.name);
        history.samples.assign(c.newestFirst.rbegin(), c.newestFirst.rend()); // stored oldest first
        // The number of visible samples. The value 1 would leave no step to divide the width by;
        // that case expects its two samples to span the whole plot instead.
        element->format.trendSettings1 = c.visible;
        Show(5, c.flagsA);
        wxImage image = Draw(101, 51);
        EXPECT_TRUE(ColourNear(image, c.startX, c.startY, kForeground, 2));
        EXPECT_TRUE(ColourNear(image, c.endX, c.endY, kForeground, 2));
        EXPECT_TRUE(Near(PixelAt(image, 50, 48), kBackground)); // below the line, left of the legend
    }
    // The history is a local object and the element outlives it, so the pointer is cleared before
    // the function ends.
    element->trend = nullptr;
}

// --- Overlay shapes --------------------------------------------------------------

TEST_F(ElementTest, OverlayShapesGoOverTheElement)
{
    const int red[3] = {255, 0, 0}, yellow[3] = {255, 255, 0};
    // Corners come as a list of x and a list of y values: (10, 10), (30, 10), (30, 30), (10, 30),
    // a square with (20, 20) at its centre.
    element->AddPolygon(red, 1, {10, 30, 30, 10}, {10, 10, 30, 30});
    // The Add functions append, so back() is the shape just added. The brush has to be set here,
    // before the next shape takes that place.
    element->shapes.back().brushOn = true;
    SetTriple(element->shapes.back().brush, *wxRED);
    // Centre (70, 20) and radius 10 put the rim at x 80, where the test looks for yellow. The
    // centre must stay free of it, as the brush is off.
    element->AddCircle(yellow, 2, 70, 20, 10);
    element->shapes.back().brushOn = false;
    DrawnShape line;
    line.kind = 4; // without the ellipse mark: the line through its two points
    // The line rises 39 in 99 pixels, so at x 50 it is at y 19.7, within the one pixel searched
    // around (50, 20). It misses the probe at (20, 20), where it runs near y 8.
    line.points = {{0, 0}, {99, 39}};
    element->shapes.push_back(line);
    element->label.clear();
    Show(3); // a label without text: the background, then the shapes
    wxImage image = Draw(100, 40);
    EXPECT_TRUE(Near(PixelAt(image, 20, 20), *wxRED));       // inside the filled polygon
    EXPECT_TRUE(ColourNear(image, 80, 20, *wxYELLOW));          // on the circle
    EXPECT_FALSE(ColourNear(image, 70, 20, *wxYELLOW, 3));      // inside the open circle
    EXPECT_TRUE(ColourNear(image, 50, 20, wxColour(0, 0, 0), 1));  // the line across
}

// --- Updates --------------------------------------------------------------------------

TEST_F(ElementTest, UpdateReportsOnlyRealChanges)
{
    // Attaching takes the present value, 30, as the starting point, which is why the first step,
    // changing nothing, must report no change.
    Show(0);
    struct Step {
        const char* what;
        // The steps build on each other: each one is judged against the state the step before left
        // in the window, so their order matters.
        std::function<void()> change;
        bool changed;
    } steps[] = {
        {"nothing", [] {}, false},
        {"a new value", [this] { number = 31.0f; }, true},
        {"the same value again", [] {}, false},
        {"the attributes", [this] { ++element->changeCounter; }, true},
        {"NaN", [this] { number = std::numeric_limits<float>::quiet_NaN(); }, true},
        {"NaN still", [] {}, false},
        {"a blink phase without blinking", [] { BlinkPhase = !BlinkPhase; }, false},
    };
    for (const Step& step : steps) {
        step.change();
        // The second NaN step is the delicate one. NaN never equals itself, so comparing the raw
        // floats would report a change at every update and redraw without end.
        EXPECT_EQ(window.Update(false), step.changed) << step.what;
    }
}

TEST_F(ElementTest, TrendsRedrawWhenTheirSamplesMove)
{
    // A trend is judged by its samples and not by the bound value. The test first lets the count
    // grow and then keeps it while the newest sample changes, so a comparison of counts alone
    // would not pass.
    TrendHistory history(nullptr, &value, 100, 1);
    history.samples = {1, 2, 3};
    element->trend = &history;
    Show(5);
    EXPECT_FALSE(window.Update(false)); // the value changes nothing by itself
    history.samples.push_back(4);
    EXPECT_TRUE(window.Update(false));
    EXPECT_FALSE(window.Update(false));
    history.samples.back() = 5; // a new newest sample in place
    EXPECT_TRUE(window.Update(false));
    // The history ends with this function, so the element must let go of it first.
    element->trend = nullptr;
}

// A format is used only when it fits a number and a text; any other is shown literally, so "%n%n"
// never reaches a print function, where it would write to memory. 12.25 is exact in binary, and
// the tie goes to the even digit: 12.2.
TEST_F(ElementTest, NumbersShowThroughTheCheckedFormat)
{
    struct Case {
        const char* format;
        const char* label;
        float number;
        uint32_t flagsA;
        const char* shown;
    } cases[] = {
        {"%.1f", "", 12.25f, 0, "12.2"},
        {"%.0f %s", "m3/h", 7.0f, 0, "7 m3/h"}, // the number, then the element's text
        {"%n%n", "", 1.0f, 0, "%n%n"},          // shown as it stands
        {"%.1f", "", std::numeric_limits<float>::infinity(), 0, "????"},
    };
    // Infinite values show the text from the user options instead of a formatted number, so it is
    // set before the cases run.
    g_UserOptions.infinity = "????";
    for (const Case& c : cases) {
        element->formatText = c.format;
        element->label = c.label;
        number = c.number;
        // Attaching anew builds the text at once, so GetText is right without a call to Update.
        Show(0, c.flagsA);
        EXPECT_EQ(window.GetText().ToStdString(), c.shown) << c.format;
    }
}

TEST_F(ElementTest, IndexedTextsAndImagesFollowTheValue)
{
    element->format.texts = {"Off", "On", "Fault"};
    element->format.pictures = {MaterialId::Untracked(7), MaterialId::Untracked(8)};
    struct Case {
        float index;
        const char* text;
        int32_t image;
    } cases[] = {{1.9f, "On", 8}, {0, "Off", 7}, {3, "?????", 0}, {-1, "?????", 0}, {1e15f, "?????", 0},
                 {1e20f, "Off", 7}, // beyond 64 bits: index 0, as every float-to-integer conversion
                 {std::numeric_limits<float>::quiet_NaN(), "Off", 7}};
    for (const Case& c : cases) {
        number = c.index;
        // The same value is shown twice, as text and then as picture, to prove that both kinds
        // treat the index alike.
        Show(11);
        EXPECT_EQ(window.GetText().ToStdString(), c.text) << c.index;
        Show(10);
        EXPECT_EQ(window.GetImage().GetId(), c.image) << c.index;
    }
}

// --- Colours and blinking ----------------------------------------------------------

TEST_F(ElementTest, BlinkingFollowsTheBlinkPhase)
{
    struct Case {
        const char* name;
        uint32_t flagsA, flagsB;
        bool foregroundBlinks, backgroundBlinks;
    } cases[] = {
        {"foreground", wxDisplayNO::kA_Blink, wxDisplayNO::kB_BlinkForeground, true, false},
        {"background", wxDisplayNO::kA_Blink, wxDisplayNO::kB_BlinkBackground, false, true},
        {"both asked, foreground first", wxDisplayNO::kA_Blink,
         wxDisplayNO::kB_BlinkForeground | wxDisplayNO::kB_BlinkBackground, true, false},
        {"programmed colours blink both",
         wxDisplayNO::kA_Blink | wxDisplayNO::kA_ProgrammedColours,
         wxDisplayNO::kB_BlinkForeground | wxDisplayNO::kB_BlinkBackground, true, true},
        {"blink option off", 0, wxDisplayNO::kB_BlinkForeground, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the phase on. Going back to off before Show makes the first
        // phase of the loop below a real change.
        BlinkPhase = false;
        Show(0, c.flagsA, c.flagsB);
        // Each entry differs from the phase before it, starting from off, so a blinking element
        // must report a change in every round and a steady one in none.
        for (bool phase : {true, false, true}) {
            BlinkPhase = phase;
            const bool blinking = c.foregroundBlinks || c.backgroundBlinks;
            EXPECT_EQ(window.Update(false), blinking);
            // The blink colour is expected only when this colour blinks and the phase is on; in
            // the off phase the element's own colour must come back.
            EXPECT_EQ(window.GetForeground(), c.foregroundBlinks && phase ? kBlink : kForeground);
            EXPECT_EQ(window.GetBackground(), c.backgroundBlinks && phase ? kBlink : kBackground);
        }
    }
}

TEST_F(ElementTest, ProgrammedColoursFollowTheElement)
{
    Show(0, wxDisplayNO::kA_ProgrammedColours);
    // Attach has already taken the colours, so nothing is new until SetForeground changes them.
    EXPECT_FALSE(window.Update(false));
    element->SetForeground(1, 2, 3);
    EXPECT_TRUE(window.Update(false));
    EXPECT_EQ(window.GetForeground(), wxColour(1, 2, 3));
    EXPECT_FALSE(window.Update(false));
}

// A static element is a label (kind 3) or button (kind 4) that isn't bound, doesn't blink and
// isn't marked for constant updates. The table turns off one of these conditions at a time.
TEST_F(ElementTest, StaticElementsSkipUpdatesUnlessForced)
{
    struct Case {
        int kind;
        bool bound;
        uint32_t flagsA;
        bool isStatic;
    } cases[] = {{3, false, 0, true},
                 {4, false, 0, true},
                 {4, true, 0, false},
                 {3, false, wxDisplayNO::kA_AlwaysUpdate, false},
                 {3, false, wxDisplayNO::kA_Blink, false},
                 {0, false, 0, false}};
    for (const Case& c : cases) {
        // This field tells whether the element is bound: with it set, the button in the third case
        // is no longer static although nothing else changed.
        element->byteAfterSize = c.bound;
        element->label = "Pump";
        Show(c.kind, c.flagsA);
        EXPECT_EQ(window.IsStatic(), c.isStatic) << c.kind;
    }
    // Still unbound and labelled "Pump" from the last case, so this label is static, and the
    // changes of text and value below must go unnoticed until an update is forced.
    Show(3);
    element->label = "Valve";
    number = 99.0f;
    EXPECT_FALSE(window.Update(false));
    EXPECT_EQ(window.GetText(), "Pump");
    EXPECT_TRUE(window.Update(true));
    EXPECT_EQ(window.GetText(), "Valve");
}

// --- Wrapped text (line breaking only: no text is measured in pixels) ---------

TEST(WrappedText, LinesBreakAtWordsAndAtEveryKindOfLineEnd)
{
    // Stands in for font measurement, so the results don't depend on installed fonts. At 10 per
    // character a width of 100 holds ten: "open the" takes 80, "open the valve" would take 140, so
    // the line breaks before "valve".
    auto tenPerCharacter = [](const wxString& text) { return static_cast<int>(text.length()) * 10; };
    struct Case {
        const char* text;
        int width;
        std::vector<const char*> lines;
    } cases[] = {
        {"open the valve now", 100, {"open the", "valve now"}},
        {"open   the    valve", 200, {"open the valve"}},                   // runs of blanks part words once
        {"a\r\nb\n\rc\rd\ne", 200, {"a", "b", "c", "d", "e"}},             // each line end breaks once
        {"a\n\nb", 200, {"a", " ", "b"}},                                  // an empty line keeps its place
        {"x emergencyshutdown y", 60, {"x", "emergencyshutdown", "y"}},     // never broken, stands alone
        {"abcde fghij", 50, {"abcde", "fghij"}},                            // as wide as the rectangle
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        // The cases also fix that \r\n and \n\r count as one line end each, that an empty line
        // becomes a single blank, and that an empty text gives no lines at all.
        std::vector<wxString> lines = WrapTextLines(c.text, c.width, tenPerCharacter);
        // Stops the test on a wrong count, as the loop below indexes the expected lines with the
        // actual number.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << c.text;
    }
}

// --- Hostile data ------------------------------------------------------------------------

TEST_F(ElementTest, HostileElementDataDrawsWithoutHarm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    TrendHistory history(nullptr, &value, 100, 1);
    // NaN, both ends of the float range, infinity and 1e-38, which lies below the smallest normal
    // float of about 1.18e-38. The distance from -huge to huge is itself too large for a float.
    history.samples = {nan, huge, -huge, 0, std::numeric_limits<float>::infinity(), 1e-38f};
    // Kind 8 shows a queue, so it gets one with values of the same sort.
    NumObjQueueFloat queue("Samples");
    for (float s : {nan, huge, -huge, 5.0f})
        queue.PushBack(s);
    element->format.texts = {"a"};
    element->format.pictures = {MaterialId::Untracked(123456)};
    // Each part would harm a plain print call: %n writes to memory, %s and %* take arguments that
    // aren't there, and the last asks for a width of almost a billion.
    element->formatText = "%n%s%*d%999999999f";
    element->label = "%n";
    const int pen[3] = {-5, 999, 0};
    // The colour leaves the range 0..255 on both sides, the pen is about a billion wide, and the
    // corners are huge or not numbers. The circle below adds a negative pen width.
    element->AddPolygon(pen, 1 << 30, {huge, -huge, nan}, {nan, 0, huge});
    element->AddCircle(pen, -3, huge, nan, huge);
    for (float v : {nan, huge, -huge, 0.0f}) {
        number = v;
        for (float low : {0.0f, huge, nan})
            for (int32_t border : {0, -2000000000, 2000000000})
                for (int32_t visible : {-5, 0, 1, 2000000000}) {
                    element->lowLimit = low;
                    // Makes three ranges: 0 to -0 is empty, huge to -huge is reversed with a span
                    // that overflows to infinity, and NaN remains NaN.
                    element->highLimit = -low;
                    // 2000000000 still fits 32 bits, but twice that doesn't, so taking the border
                    // off both sides in plain int arithmetic would overflow.
                    element->format.trendSettings0 = border;
                    element->format.trendSettings1 = visible;
                    element->format.trendSettings2 = -32768;
                    // With the loops around it this makes 4 * 3 * 3 * 4 * 13 = 1872 draws. No
                    // pixel is checked; the test asks that every one of them returns.
                    for (int kind = 0; kind <= 12; ++kind) {
                        element->trend = kind == 5 ? &history : nullptr;
                        if (kind == 8)
                            element->variable = &queue;
                        // Sets every flag at once, including combinations that exclude each other,
                        // such as several alignments.
                        Show(kind, 0xffffffffu, 0xffffffffu);
                        Draw(37, 23);
                        // The following kinds expect the float, so the queue is bound for one draw
                        // only.
                        element->variable = &value;
                    }
                }
    }
    element->trend = nullptr;
    Show(0);
    // A format with a single unfit part is refused as a whole: neither the value nor the label is
    // put into it.
    EXPECT_EQ(window.GetText().ToStdString(), "%n%s%*d%999999999f");
    // An empty or negative rectangle must return before a bitmap is made, which the last check
    // sees from the bitmap still being invalid.
    wxBitmap bitmap;
    wxMemoryDC dc;
    window.DrawContent(dc, bitmap, wxRect(0, 0, 0, 10)); // nothing to draw into
    window.DrawContent(dc, bitmap, wxRect(0, 0, 10, -1));
    EXPECT_FALSE(bitmap.IsOk());
}

// --- Created windows ------------------------------------------------------------------

class CreatedWindowTest : public ElementTest {
protected:
    // Adds the fake library and a real frame to the element fixture. The element must exist first,
    // and bitmaps kept from an earlier library are dropped, because tests use small ids of their
    // own that could otherwise be answered from the old pictures.
    void SetUp() override
    {
        ElementTest::SetUp();
        previous = SetMaterialImages(&materials);
        ForgetMaterialBitmaps();
        frame = new wxFrame(nullptr, wxID_ANY, "elements", wxPoint(0, 0), wxSize(400, 300));
        frame->Show();
    }
    // Undoes the setup from the outside in. The frame is only marked by Destroy and deleted during
    // idle processing, so that runs while the fake library is still in place. The previous library
    // returns last, as the fake one dies with the fixture.
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        // One test installs a maker that refers to its own local list, so it must not stay behind
        // for later windows.
        SetVideoPlayerMaker(nullptr);
        ForgetMaterialBitmaps();
        SetMaterialImages(previous);
    }

    // Draws a created window through its own painting into a bitmap of its present client size. A
    // size change made by that painting shows only in the next call.
    wxImage Paint(wxDisplayNO& w)
    {
        wxBitmap bitmap(w.GetClientSize());
        wxMemoryDC dc(bitmap);
        w.PaintTo(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    FakeMaterials materials;
    MaterialImages* previous = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(CreatedWindowTest, ImagesWithoutMaterialShowTheErrorHatch)
{
    auto* w = new wxDisplayNO;
    ASSERT_TRUE(w->Create(nullptr, wxRect(10, 10, 41, 41), frame));
    element->format.pictures = {MaterialId::Untracked(99)}; // not in the library
    number = 0;
    w->Attach(this, nullptr, element);
    Show(10);
    // Show sets kind 10 on the element but attaches only the fixture's own window. This one has to
    // be attached again to take the new kind.
    w->Attach(this, nullptr, element);
    wxImage image = Paint(*w);
    // Black hatch lines on white, and nothing else (the edges of the lines may be grey).
    int dark = 0, light = 0, grey = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            wxColour c = PixelAt(image, x, y);
            // Each comparison adds 0 or 1. Dark and light read only the red channel, which is
            // enough because nearly all pixels must be grey.
            grey += c.Red() == c.Green() && c.Green() == c.Blue();
            dark += c.Red() < 100;
            light += c.Red() > 200;
        }
    const int all = image.GetWidth() * image.GetHeight();
    // For 41 x 41 pixels this asks for at least 1664 grey ones out of 1681, more than 168 dark and
    // more than 560 light, so neither a blank nor a solid black window passes.
    EXPECT_GE(grey, all * 99 / 100);
    EXPECT_GT(dark, all / 10);
    EXPECT_GT(light, all / 3);
}

TEST_F(CreatedWindowTest, ImageElementsAreOnePixelLargerThanTheirSize)
{
    materials.images[5] = {16, 8, std::vector<uint8_t>(16 * 8 * 3, 90)};
    auto* w = new wxDisplayNO;
    ASSERT_TRUE(w->Create(nullptr, wxRect(0, 0, 10, 10), frame));
    element->width = 30;
    element->height = 12;
    element->format.pictures = {MaterialId::Untracked(5)};
    number = 0;
    Show(10, wxDisplayNO::kA_ScaleImage);
    w->Attach(this, nullptr, element);
    // The window was created as 10 x 10. This first paint lets it take the element's size, so that
    // the second one gets a bitmap that includes (25, 10).
    Paint(*w);
    EXPECT_EQ(w->GetSize(), wxSize(31, 13));
    wxImage image = Paint(*w);
    // The point lies outside the 16 x 8 source image and can only be grey when the image has been
    // stretched to 30 x 12.
    EXPECT_TRUE(Near(PixelAt(image, 25, 10), wxColour(90, 90, 90), 5)); // scaled to the element's size
}

// Child windows are never see-through: a masked image shows the picture's
// background where its mask is, taken from the picture's back buffer.
TEST_F(CreatedWindowTest, MaskedImagesShowThePictureUnderThem)
{
    // The left half is magenta, which the mask treats as see-through, and the right half is dark
    // grey, which stays as it is.
    FakeMaterials::Image picture{16, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (uint8_t c : x < 8 ? std::array<uint8_t, 3>{255, 0, 255} : std::array<uint8_t, 3>{60, 60, 60})
                picture.rgb.push_back(c);
    materials.images[9] = picture;
    // Without the grid the picture's background is one plain colour, so the pixel expected behind
    // the mask can be named exactly.
    g_UserOptions.gridActive = 0;
    g_UserOptions.screenColorRed = 10;
    g_UserOptions.screenColorGreen = 200;
    g_UserOptions.screenColorBlue = 10;
    auto* view = new wxPictureView(nullptr, frame, wxSize(300, 200));
    view->Picture().Resize(300, 200);
    wxBitmap screen(300, 200);
    {
        wxMemoryDC dc(screen);
        // Fills the picture's back buffer before any element is painted; the masked image takes
        // its background from there.
        view->Picture().Paint(dc);
    }
    auto* w = new wxDisplayNO;
    // Here the picture is handed over as well as the parent window, since a masked image needs to
    // know whose background lies under it.
    ASSERT_TRUE(w->Create(&view->Picture(), wxRect(50, 40, 17, 9), view));
    element->width = 16;
    element->height = 8;
    element->format.pictures = {MaterialId::Untracked(9)};
    number = 0;
    for (bool masked : {true, false}) {
        Show(10, masked ? wxDisplayNO::kA_MaskedImage : 0u);
        w->Attach(this, nullptr, element);
        wxImage image = Paint(*w);
        // The same pixel of the magenta half shows the screen colour with the mask and magenta
        // without it. The grey half is equal in both rounds.
        EXPECT_EQ(PixelAt(image, 2, 2), masked ? wxColour(10, 200, 10) : wxColour(255, 0, 255)) << masked;
        EXPECT_EQ(PixelAt(image, 12, 4), wxColour(60, 60, 60)) << masked;
    }
    view->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST_F(CreatedWindowTest, OnlyLocalAviNamesAreTriedAsVideos)
{
    std::vector<std::string> tried;
    // Records every path that gets as far as a player and then refuses it, so the window must be
    // left without media for each name.
    SetVideoPlayerMaker([&tried](wxWindow*, const std::string& path) -> std::unique_ptr<ElementVideoPlayer> {
        tried.push_back(path);
        return nullptr;
    });
    auto* w = new wxDisplayNO;
    ASSERT_TRUE(w->Create(nullptr, wxRect(0, 0, 40, 40), frame));
    std::string name;
    NumObj text("Clip", &name);
    element->variable = &text;
    element->displayKind = 7;
    w->Attach(this, nullptr, element);
    // A name needs the dot and the lower case ending, and must not be an address: "xavi",
    // "CLIP.AVI" and the two with "://" are dropped before a player is asked for. That leaves
    // "x.avi" and "a.avi".
    for (const char* candidate : {"x.avi", "xavi", "CLIP.AVI", "http://host/clip.avi", "file:///x.avi", "a.avi"}) {
        name = candidate;
        w->Update(false);
        EXPECT_EQ(w->GetMediaState(), wxDisplayNO::kNothing);
    }
    ASSERT_EQ(tried.size(), 2u);
    // Only the end is compared, because the window may put a folder in front of the name.
    EXPECT_TRUE(tried[0].ends_with("x.avi"));
    EXPECT_TRUE(tried[1].ends_with("a.avi"));
    // The text object is local to this test, so the element goes back to the fixture's value
    // before it disappears.
    element->variable = &value;
}

// Either side may be destroyed first. Removing an element takes its window along at idle time, and
// destroying the parent leaves the element with a handle that reports no window and ignores
// updates.
TEST_F(CreatedWindowTest, ElementWindowsGoWithTheirElementOrTheirParent)
{
    NODrawingData* second = drawing.AddElement();
    second->BindVariable(&value, 0, 0);
    for (NODrawingData* e : {element, second}) {
        ASSERT_NE(e->window, nullptr);
        e->window->Create(nullptr, frame, {5, 5, 20, 20});
        e->window->Attach(this, nullptr, e);
        EXPECT_TRUE(e->window->IsCreated());
    }
    wxDisplayNO* shown = DisplayWindowOf(element);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetParent(), frame);
    // A size from a damaged configuration: X11 would refuse it and end the program.
    element->window->Place(-5000000, 40000, std::numeric_limits<int32_t>::max(), -7);
    // Position and size are limited to 16 bits: -5000000 becomes -32768, 40000 and the largest int
    // become 32767, and the height of -7 is raised to 1.
    EXPECT_EQ(shown->GetRect(), wxRect(-32768, 32767, 32767, 1));
    drawing.RemoveElement(second); // the element goes first: its window follows at the next idle time
    wxTheApp->ProcessIdle();
    frame->DestroyChildren();       // the parent goes first: the element keeps a handle that knows
    EXPECT_FALSE(element->window->IsCreated());
    EXPECT_FALSE(element->window->Update(true));
}

// --- Item icons -------------------------------------------------------------------------

TEST(FloodFill, ReachesOnlyTheSurfaceJoinedToTheStartPixel)
{
    // White, a black square around the centre, a black corner apart from it
    // and a black pixel touching the square only at a corner.
    wxImage image(20, 20);
    image.SetRGB(wxRect(0, 0, 20, 20), 255, 255, 255);
    // Covers 6 to 13 in both directions, so the single pixel at (14, 14) touches its corner at
    // (13, 13) and no side.
    image.SetRGB(wxRect(6, 6, 8, 8), 0, 0, 0);
    image.SetRGB(wxRect(0, 0, 3, 3), 0, 0, 0);
    image.SetRGB(14, 14, 0, 0, 0);
    FloodFillSurface(image, 10, 10, *wxBLACK, *wxRED);
    EXPECT_EQ(PixelAt(image, 10, 10), *wxRED);
    EXPECT_EQ(PixelAt(image, 6, 13), *wxRED);
    EXPECT_EQ(PixelAt(image, 1, 1), *wxBLACK);
    EXPECT_EQ(PixelAt(image, 14, 14), *wxBLACK); // diagonal neighbours are not joined
    EXPECT_EQ(PixelAt(image, 17, 17), *wxWHITE);
    FloodFillSurface(image, 17, 17, *wxBLACK, *wxGREEN); // a start pixel of another colour fills nothing
    EXPECT_EQ(PixelAt(image, 17, 17), *wxWHITE);
    // A start outside the image must do nothing rather than read a pixel that doesn't exist.
    FloodFillSurface(image, -1, 50, *wxBLACK, *wxGREEN);
}

class IconTest : public CreatedWindowTest {};

// Without an image the icon has a fixed size of 20 x 10. With one, both sides are a pixel less
// than the image: 33 x 17 gives 32 x 16.
TEST_F(IconTest, SizeComesFromTheImageLessOnePixel)
{
    materials.images[3] = {33, 17, std::vector<uint8_t>(33 * 17 * 3, 0)};
    wxDibWnd none(MaterialId(), 1, &drawing);
    wxDibWnd sized(MaterialId::Untracked(3), 1, &drawing);
    int32_t w = 0, h = 0;
    none.GetImageSize(w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    sized.GetImageSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
}

TEST_F(IconTest, ANewImageKeepsTheCentre)
{
    materials.images[3] = {33, 17, std::vector<uint8_t>(33 * 17 * 3, 0)};
    auto* icon = new wxDibWnd(MaterialId(), 1, &drawing);
    ASSERT_TRUE(icon->Create(wxRect(100, 50, 21, 11), true, frame));
    icon->SetImage(MaterialId::Untracked(3));
    // Centre (100 + 10, 50 + 5) stays; new corner 110 - 16, 55 - 8.
    EXPECT_EQ(icon->GetRect(), wxRect(94, 47, 32, 16));
}

// Recoloured mode changes the black area joined to the centre pixel and leaves other black parts
// alone. Solid mode then paints the whole icon in the colour, even where the image is white.
TEST_F(IconTest, RecolouredModeFillsOnlyTheBlackAreaAtTheCentre)
{
    // 21 x 21: white, a black square in the middle, a black corner apart.
    FakeMaterials::Image picture{21, 21, std::vector<uint8_t>(21 * 21 * 3, 255)};
    auto black = [&picture](int x0, int y0, int size) {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                for (int c = 0; c < 3; ++c)
                    picture.rgb[(static_cast<size_t>(y) * 21 + x) * 3 + c] = 0;
    };
    // Covers 7 to 13, which includes the centre at (10, 10). The second square, 18 to 20, has
    // white all around it and must stay black.
    black(7, 7, 7);
    black(18, 18, 3);
    materials.images[4] = picture;
    auto* icon = new wxDibWnd(MaterialId::Untracked(4), 1, &drawing);
    ASSERT_TRUE(icon->Create(wxRect(0, 0, 21, 21), true, frame));
    icon->SetColour(0, 160, 0);
    icon->SetMode(wxDibWnd::kRecoloured);
    wxBitmap bitmap(21, 21);
    {
        // The block ends the device context before the bitmap is converted, which releases the
        // bitmap from it.
        wxMemoryDC dc(bitmap);
        icon->PaintTo(dc);
    }
    wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(PixelAt(image, 10, 10), wxColour(0, 160, 0));
    EXPECT_EQ(PixelAt(image, 7, 13), wxColour(0, 160, 0));
    EXPECT_EQ(PixelAt(image, 19, 19), *wxBLACK);
    EXPECT_EQ(PixelAt(image, 3, 3), *wxWHITE);
    icon->SetMode(wxDibWnd::kSolidColour);
    {
        wxMemoryDC dc(bitmap);
        icon->PaintTo(dc);
    }
    EXPECT_EQ(PixelAt(bitmap.ConvertToImage(), 3, 3), wxColour(0, 160, 0));
}

// Covers the icon's own drag, outside a picture view. A drag starts only in interaction mode and
// only while the drawing isn't locked.
TEST_F(IconTest, DraggingCapturesOnceAndEndsWhenTheCaptureIsLost)
{
    auto* icon = new wxDibWnd(MaterialId(), 1, &drawing);
    ASSERT_TRUE(icon->Create(wxRect(0, 0, 21, 11), true, frame));
    g_ShellState.displayInteraction = true;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(icon);
    icon->GetEventHandler()->ProcessEvent(down);
    EXPECT_TRUE(icon->IsDragging());
    // The toolkit asserts when a window that holds the mouse captures it again, so the handler
    // must notice the running drag.
    icon->GetEventHandler()->ProcessEvent(down); // a second press asks for no second capture
    wxMouseCaptureLostEvent lost(icon->GetId());
    icon->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(icon->IsDragging());
    // The lost event was sent by hand, so the toolkit may still count the capture as held. It is
    // released before the next presses.
    if (icon->HasCapture())
        icon->ReleaseMouse();

    // The lock sits on the drawing and not on the icon, so setting it takes effect for an icon
    // that already exists.
    drawing.flags |= wxDibWnd::kLocked;
    icon->GetEventHandler()->ProcessEvent(down);
    EXPECT_FALSE(icon->IsDragging());
    drawing.flags &= ~wxDibWnd::kLocked;
    g_ShellState.displayInteraction = false;
    icon->GetEventHandler()->ProcessEvent(down);
    EXPECT_FALSE(icon->IsDragging()); // not in the editor
}

// The icon as the picture view makes it: a click selects the item, and the
// selection rebuilds the picture (and so drops the icon) from inside the
// icon's own handler; a drag starts the view's move.
TEST_F(IconTest, InThePictureViewAClickSelectsAndADragMoves)
{
    InstallImageWindows();
    materials.images[3] = {33, 17, std::vector<uint8_t>(33 * 17 * 3, 0)};
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
    area->SetName("Pumps");
    SimObjBase* pump = system.Add(kTypeCustom, true); // an item the hub lets the user select
    pump->SetName("P-1");
    area->AddMember(pump);
    // Left, top, right and bottom: the icon is expected at (40, 30) with 72 - 40 = 32 by 46 - 30 =
    // 16 pixels.
    pump->drawing.SetRect(40, 30, 72, 46);
    pump->drawing.SetPicture(MaterialId::Untracked(3));
    auto* view = new wxPictureView(nullptr, frame, wxSize(300, 200));
    g_CentralCommand.SetSelectedObject(area, false);
    view->Picture().ShowArea(area);
    // Looks the icon up afresh each time, because a selection replaces it. Hidden ones are passed
    // over: a dropped icon stays among the children until pending events are handled.
    auto icon = [view]() -> wxDibWnd* {
        for (wxWindow* child : view->GetChildren())
            if (auto* found = dynamic_cast<wxDibWnd*>(child); found && found->IsShown())
                return found;
        return nullptr;
    };
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(icon()->GetRect(), wxRect(40, 30, 32, 16));
    g_ShellState.displayInteraction = true;

    // Sends the event straight to the handler, so everything it causes has happened when the call
    // returns, except what is put off as a pending event.
    auto press = [](wxWindow* target, wxEventType type, wxPoint at, bool leftDown) {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.SetPosition(at);
        event.SetLeftDown(leftDown);
        target->GetEventHandler()->ProcessEvent(event);
    };
    wxDibWnd* clicked = icon();
    press(clicked, wxEVT_LEFT_DOWN, {5, 5}, true);
    press(clicked, wxEVT_LEFT_UP, {5, 5}, false);
    EXPECT_EQ(g_CentralCommand.selectedObject, pump);
    EXPECT_FALSE(clicked->IsShown()); // rebuilt: the old icon waits for the end of its event
    // Deletes the dropped icon. The pointer clicked must not be used after this.
    wxTheApp->ProcessPendingEvents();

    wxDibWnd* dragged = icon();
    ASSERT_NE(dragged, nullptr);
    press(dragged, wxEVT_LEFT_DOWN, {5, 5}, true);
    // Moves 4 pixels across and 3 down with the button held. The drag now belongs to the view, so
    // the icon itself must not report one.
    press(dragged, wxEVT_MOTION, {9, 8}, true);
    EXPECT_FALSE(dragged->IsDragging());
    EXPECT_EQ(view->GetDragMode(), wxPictureView::kDragObject);
    if (view->HasCapture())
        view->ReleaseMouse();

    g_ShellState.displayInteraction = false;
    // The selection and the view are given up before the system is cleared, since both refer to
    // objects that Clear removes.
    g_CentralCommand.SetSelectedObject(nullptr, false);
    view->Destroy();
    wxTheApp->ProcessPendingEvents();
    system.Clear();
}

// --- The look of every kind, for the eye -------------------------------------------------

TEST_F(CreatedWindowTest, ScreenshotOfEveryKind)
{
    materials.images[6] = {24, 24, std::vector<uint8_t>(24 * 24 * 3, 0)};
    // Makes a red ramp from 0 on the left to 10 * 23 = 230 on the right, which stays within a
    // byte.
    for (int i = 0; i < 24 * 24; ++i)
        materials.images[6].rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(10 * (i % 24));
    TrendHistory history(nullptr, &value, 100, 1);
    for (int i = 0; i < 60; ++i)
        history.samples.push_back(50.0f + 40.0f * std::sin(i / 6.0f));
    std::string text = "Outlet temperature high, check the cooling water valve";
    NumObj textValue("Message", &text);
    wxBitmap shot(400, 300);
    wxMemoryDC target(shot);
    target.SetBackground(wxBrush(wxColour(192, 192, 192)));
    target.Clear();
    struct Shown {
        int kind;
        uint32_t flagsA, flagsB;
        wxRect rect;
    } shown[] = {
        {0, 0, wxDisplayNO::kB_CentreX | wxDisplayNO::kB_CentreY, {10, 10, 100, 24}},
        {1, wxDisplayNO::kA_FromLeft, 0, {10, 44, 120, 20}},
        {2, wxDisplayNO::kA_FromBottom, 0, {140, 10, 20, 100}},
        {3, 0, 0, {10, 74, 100, 20}},
        {4, 0, wxDisplayNO::kB_CentreX | wxDisplayNO::kB_CentreY, {10, 104, 100, 28}},
        {5, 0, 0, {170, 10, 200, 110}},
        {6, wxDisplayNO::kA_MultiLine, wxDisplayNO::kB_CentreX, {10, 140, 150, 70}},
        {10, 0, 0, {170, 140, 25, 25}},
        {11, 0, 0, {210, 140, 100, 20}},
    };
    element->label = "Level";
    element->format.texts = {"Closed", "Open"};
    element->format.pictures = {MaterialId::Untracked(6)};
    element->width = 24;
    element->height = 24;
    for (const Shown& s : shown) {
        auto* w = new wxDisplayNO;
        ASSERT_TRUE(w->Create(nullptr, s.rect, frame));
        // Trend and text are locals of this test, bound only for the kind that shows them and
        // taken off again after the loop.
        element->trend = s.kind == 5 ? &history : nullptr;
        element->variable = s.kind == 6 ? &textValue : &value;
        element->format.trendSettings0 = 3;
        element->format.trendSettings1 = 60;
        element->format.trendSettings2 = 2;
        // The indexed kinds need 0 to hit their short lists; 62.5 would lie outside both.
        number = s.kind == 10 || s.kind == 11 ? 0.0f : 62.5f;
        element->label = s.kind == 3 ? "Tank T-1" : s.kind == 4 ? "Start" : "";
        element->formatText = s.kind == 0 ? "%.1f %%" : "%.1f";
        Show(s.kind, s.flagsA, s.flagsB);
        w->Attach(this, nullptr, element);
        // PaintTo draws from (0, 0), so the origin is moved to put each element in its own place
        // on the shared sheet.
        target.SetDeviceOrigin(s.rect.x, s.rect.y);
        w->PaintTo(target);
        w->Destroy();
    }
    element->trend = nullptr;
    element->variable = &value;
    target.SetDeviceOrigin(0, 0);
    auto* icon = new wxDibWnd(MaterialId(), 1, &drawing);
    ASSERT_TRUE(icon->Create(wxRect(320, 200, 21, 11), true, frame));
    target.SetDeviceOrigin(320, 200);
    icon->PaintTo(target); // the name box sizes the icon on its first paint
    icon->PaintTo(target);
    target.SelectObject(wxNullBitmap);
    // The look isn't compared with anything. The test passes when the picture can be written.
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT, wxBITMAP_TYPE_PNG));
}

// --- Mail -------------------------------------------------------------------------------

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() / ("tarvik_mail_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        SetMailTestFile("");
        std::filesystem::remove_all(folder);
    }
    // Reads in binary, so that carriage returns reach the comparison. A file that can't be opened
    // reads as an empty text.
    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A stand-in program that writes its arguments, one per line, and its input.
    void MakeProgram(const std::filesystem::path& path)
    {
        std::ofstream out(path);
        // The arguments are written before the input file is created, so once "input" exists,
        // "args" is complete. cat is called by its full path because the tests point PATH at this
        // folder alone.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (folder / "args").string()
            << "\"\n/bin/cat > \"" << (folder / "input").string() << "\"\n";
        // Closed before it is run: the system refuses to start a program file that is still open
        // for writing.
        out.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    std::filesystem::path folder;
};

// With a test file set, SendMail writes there what it would hand over: the xdg-email arguments one
// per line, a blank line, then the message for the fallback program. The line break is taken out
// of the subject, so "Bcc:" stays part of its text. Line ends of the body remain \n as an argument
// and become \r\n in the message.
TEST_F(MailTest, ALineBreakInTheSubjectAddsNoHeader)
{
    SetMailTestFile((folder / "sent").string());
    MailMessage message;
    message.recipients = {"operator@plant.example"};
    message.subject = "Level high\r\nBcc: everyone@example.com";
    message.body = "Tank T-1\nat 95 %";
    ASSERT_EQ(SendMail(message, "/usr/sbin/sendmail -t"), MailResult::Sent);
    const std::string sent = Read(folder / "sent");
    EXPECT_EQ(sent,
              "xdg-email\n--subject\nLevel highBcc: everyone@example.com\n--body\nTank T-1\nat 95 %\n"
              "operator@plant.example\n\n"
              "To: operator@plant.example\r\nSubject: Level highBcc: everyone@example.com\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nTank T-1\r\nat 95 %\r\n");
}

// Refused are an empty list, an empty address, one that starts with a dash, and one that would
// start with a dash once its line break is taken out. Nothing may be written for any of them.
TEST_F(MailTest, RecipientsThatReadAsOptionsAreRefused)
{
    SetMailTestFile((folder / "sent").string());
    for (std::vector<std::string> to : {std::vector<std::string>{}, {"--attach=/etc/passwd"}, {"\n-x"}, {""}}) {
        MailMessage message;
        message.recipients = to;
        EXPECT_EQ(SendMail(message, ""), MailResult::Refused);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "sent"));
}

// The subject is full of shell syntax and must arrive unchanged in one argument, which fails if a
// shell ever reads the command. There is no body, so no option for it is expected.
TEST_F(MailTest, XdgEmailGetsEveryValueAsOneArgument)
{
    MakeProgram(folder / "xdg-email");
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", folder.c_str(), 1);
    MailMessage message;
    message.recipients = {"a@b.example"};
    message.subject = "x; rm -rf ~ $(id) 'q'";
    MailResult result = SendMail(message, "");
    // Restored before the first check, because a failing ASSERT leaves the function at once.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(result, MailResult::Sent);
    // SendMail doesn't wait for xdg-email to finish, so the test polls for its output, at most 200
    // times 20 ms, or 4 seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(folder / "input"); ++i)
        usleep(20000);
    usleep(50000);
    EXPECT_EQ(Read(folder / "args"), "--subject\nx; rm -rf ~ $(id) 'q'\na@b.example\n");
}

// xdg-email ends with a syntax error, and opens no composer, when an option's
// value is empty; a display element's mail has no body, and may have no subject.
TEST(MailArguments, NoOptionIsHandedAnEmptyValue)
{
    struct Case {
        std::string subject, body;
        std::vector<std::string> attachments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Level high", "", {}, {"xdg-email", "--subject", "Level high", "a@b.example"}},
        {"", "", {}, {"xdg-email", "a@b.example"}},
        {"\r\n", "Tank T-1", {}, {"xdg-email", "--body", "Tank T-1", "a@b.example"}},
        {"", "", {"", "/tmp/report.txt"}, {"xdg-email", "--attach", "/tmp/report.txt", "a@b.example"}},
    };
    for (const Case& c : cases) {
        MailMessage message;
        message.recipients = {"a@b.example"};
        message.subject = c.subject;
        message.body = c.body;
        message.attachments = c.attachments;
        // A subject made of line breaks only is empty once they are removed and loses its option
        // too, as the third case shows. An empty attachment is skipped while its neighbour is
        // kept.
        const std::vector<std::string> arguments = XdgEmailArguments(message);
        EXPECT_EQ(arguments, c.expected) << c.subject << "|" << c.body;
        // Starts after the program name and stops before the last argument, so i + 1 is a valid
        // index whenever an option is found.
        for (size_t i = 1; i + 1 < arguments.size(); ++i) {
            if (arguments[i].starts_with("--")) {
                EXPECT_FALSE(arguments[i + 1].empty()) << arguments[i];
            }
        }
    }
}

// The fallback command is split into program and arguments, so the script sees "-t" as its only
// argument and gets the message as input. When neither program can be found, the result says so.
TEST_F(MailTest, WithoutXdgEmailTheFallbackReadsTheMessage)
{
    MakeProgram(folder / "sendmail");
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // Points PATH at a folder that doesn't exist, so xdg-email can't be found even on a machine
    // that has it.
    setenv("PATH", (folder / "none").c_str(), 1);
    MailMessage message;
    message.recipients = {"a@b.example"};
    message.subject = "Pump P-2\ntripped";
    MailResult viaFallback = SendMail(message, (folder / "sendmail").string() + " -t");
    MailResult without = SendMail(message, (folder / "missing").string() + " -t");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(viaFallback, MailResult::Sent);
    EXPECT_EQ(without, MailResult::NoMailProgram);
    EXPECT_EQ(Read(folder / "args"), "-t\n");
    // The output is read at once, so SendMail must have waited for the fallback to end. An empty
    // body leaves just the blank line after the headers.
    EXPECT_EQ(Read(folder / "input"), "To: a@b.example\r\nSubject: Pump P-2tripped\r\nMIME-Version: 1.0\r\n"
                                      "Content-Type: text/plain; charset=UTF-8\r\n\r\n");
}

} // namespace
} // namespace tarvik

// Starts the toolkit by hand around the tests and returns their result. It returns 2 when the
// toolkit can't start, for instance without a display, and 3 when the program's own setup fails.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs none of them, so it must work before the toolkit and without a
    // display, as when a build lists them.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // The toolkit gets a command line of its own with just a name, so it never sees the options
    // meant for GoogleTest.
    int wxArgc = 1;
    char name[] = "studio";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    // Registers the image formats; without it the screenshot test couldn't save its PNG.
    wxInitAllImageHandlers();
    if (!wxTheApp->CallOnInit() || tarvik::InitializeProgram() < 0)
        return 3;
    int result = RUN_ALL_TESTS();
    // Called by hand because the toolkit's own main loop never runs here. It must precede the
    // cleanup, which deletes the application object.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
