// The real start-up under a display: the main frame in its editor layout, its
// menus, status bar, toolbar and panes, the forms, the message pane and the
// progress window; then the frame closes and the program must end cleanly.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/stopwatch.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/dialogs/io_default_dialog.h"
#include "app/document.h"
#include "app/user_options.h"
#include "core/base/number_text.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/scenario.h"
#include "app/forms.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/message_view.h"
#include "app/shell_state.h"
#include "app/splash_window.h"
#include "app/status_bar.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"

namespace tarvik {

// A document that counts what the shell asks of it.
class CountingDocument : public CTarvikDoc {
public:
    void New() override { ++news; }
    void Tick() override { ++ticks; }
    void RefreshTitle() override { ++titles; }
    void EndOfRun() override {}
    // The counters are static because the document is made by the factory that main() installs;
    // the tests read them without holding the object.
    static inline int news = 0, ticks = 0, titles = 0;
};

class TestApp : public ThrowingAssertApp {
protected:
    // These replace the command line of the test program. EditorLayout expects LaunchMode 0 and
    // the editor's menus from them.
    std::vector<std::string> Arguments() const override { return {"studio", "/editor"}; }
};

} // namespace tarvik

// This gives wxWidgets its way to create TestApp but defines no main(), because the one at the end
// of this file has set-up to do before the toolkit starts.
wxIMPLEMENT_APP_NO_MAIN(tarvik::TestApp);

namespace tarvik {
namespace {


wxMainFrame* Frame()
{
    return GetMainFrameOrNull();
}

// In its default order googletest runs all tests of the MainFrame suite first, also those written
// farther down, and then the other suites. They share one running program, so what a test changes
// and does not put back is met by the next.
TEST(MainFrame, EditorLayout)
{
    wxMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_EQ(frame->GetTitle(), "Tarvik");
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(LaunchMode, 0);
    EXPECT_TRUE(g_ShellState.displayInteraction);
    EXPECT_TRUE(frame->timer.IsRunning());
    EXPECT_EQ(frame->timer.GetInterval(), 500);
    EXPECT_EQ(frame->timer.GetId(), 6157);

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* labels[] = {"&File", "&Edit", "&View", "Build", "Templates", "I/O", "Tools", "&Help"};
    ASSERT_EQ(bar->GetMenuCount(), std::size(labels));
    for (std::size_t i = 0; i < std::size(labels); ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), labels[i]);
    struct Item {
        int id;
        const char* label;
        bool enabled;
    };
    // FindItem searches submenus as well, so the table needs no path to an item. GetItemLabel
    // returns the raw label, which is why the texts keep their "&" marks and the shortcut after
    // the tab.
    const Item items[] = {
        {6059, "&New\tCtrl+N", true},       {6061, "Open using xml", false},   {6071, "E&xit", true},
        {6075, "String in code or variable...", true}, {6081, "Change template name...", false},
        {6087, "Metrics...\tAlt+M", true},  {6097, "Run once\tF10", true},     {6106, "All", true},
        {6112, "Dump tags to file...", true}, {6114, "Input devices...", false}, {6116, "&Help Topics", false},
        {6117, "&About Tarvik...", true},
    };
    for (const Item& item : items) {
        wxMenuItem* found = bar->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.id;
        EXPECT_EQ(found->GetItemLabel(), item.label) << item.id;
        EXPECT_EQ(found->IsEnabled(), item.enabled) << item.id;
    }
    EXPECT_TRUE(bar->FindItem(6069)->IsCheckable());
    EXPECT_FALSE(bar->FindItem(6069)->IsChecked());

    auto* status = dynamic_cast<StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 3);
    // Negative widths are shares of the free space in wxWidgets: field 0 gets five parts for every
    // two of field 2.
    EXPECT_EQ(status->GetStatusWidth(0), -5);
    EXPECT_EQ(status->GetStatusWidth(2), -2);

    wxToolBar* toolbar = frame->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetName(), "toolbar");
    for (int id : {6059, 6060, 6062, 6095, 6098, 6132, 6146, 6147})
        EXPECT_NE(toolbar->FindById(id), nullptr) << id;
    EXPECT_EQ(toolbar->GetToolShortHelp(6095), "Start the simulation");
    ASSERT_NE(frame->scenarioChoice, nullptr);
    // No scenarios are loaded yet, so the choice holds just its fixed first entry.
    EXPECT_EQ(frame->scenarioChoice->GetCount(), 1u);
    EXPECT_EQ(frame->scenarioChoice->GetStringSelection(), "Default");
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(frame->GetIcons().GetIconByIndex(0).GetWidth(), 16);
}

// Each tool shows a picture of its own: drawn, not a plain square of one
// colour, and no two tools alike.
TEST(MainFrame, EveryToolHasAPictureOfItsOwn)
{
    wxToolBar* toolbar = Frame()->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    std::vector<std::pair<int, wxImage>> pictures;
    // The tool count includes separators and embedded controls such as the scenario choice; they
    // have no picture to check and are passed over.
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (!tool || tool->IsSeparator() || tool->IsControl())
            continue;
        const wxBitmap bitmap = tool->GetNormalBitmap();
        ASSERT_TRUE(bitmap.IsOk()) << tool->GetId();
        wxImage image = bitmap.ConvertToImage();
        // One common size lets the comparison below run over fixed lengths: 16 * 16 * 3 = 768
        // colour bytes and 256 alpha bytes.
        image.Rescale(16, 16);
        // Each pixel is packed into one number, so red 255, green 127, blue 0 becomes 0xFF7F00.
        // Pixels with alpha 128 or less are left out; otherwise a plain square with a transparent
        // border would count as two colours.
        std::set<unsigned long> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!image.HasAlpha() || image.GetAlpha(x, y) > 128)
                    colours.insert(static_cast<unsigned long>(image.GetRed(x, y)) << 16 |
                                   static_cast<unsigned long>(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
        EXPECT_GE(colours.size(), 2u) << "tool " << tool->GetId() << " is one plain colour";
        // Only the pictures gathered so far are compared, so each pair is checked once. Equal
        // colours still count as different pictures when both have alpha and the alpha differs.
        for (const auto& [id, other] : pictures)
            EXPECT_FALSE(other.GetWidth() == image.GetWidth() && other.GetHeight() == image.GetHeight() &&
                         std::equal(image.GetData(), image.GetData() + 16 * 16 * 3, other.GetData()) &&
                         (!image.HasAlpha() || !other.HasAlpha() ||
                          std::equal(image.GetAlpha(), image.GetAlpha() + 16 * 16, other.GetAlpha())))
                << "tools " << id << " and " << tool->GetId() << " look the same";
        pictures.emplace_back(tool->GetId(), image);
    }
    // Without this lower limit the test would pass on a toolbar whose tools were all skipped.
    EXPECT_GE(pictures.size(), 30u);
}

TEST(MainFrame, StartUpMadeTheDocumentAndTheTimerTicksIt)
{
    EXPECT_EQ(CountingDocument::news, 1); // File/New at the end of the start-up
    EXPECT_EQ(g_TarvikDoc, GetTarvikApp()->GetDocument());
    EXPECT_EQ(g_CentralCommand.document, g_TarvikDoc);
    // Both values are taken before the wait. The timer fires every 500 ms, so the limit of 3000 ms
    // leaves room for several ticks on a slow machine, while the loop stops at the first one it
    // sees.
    int ticks = CountingDocument::ticks;
    bool phase = BlinkPhase;
    wxStopWatch watch;
    while (CountingDocument::ticks == ticks && watch.Time() < 3000)
        Settle(20);
    // The count must be exactly one more: BlinkPhase has two states, so a second flip would bring
    // back the old value and make the next check meaningless.
    ASSERT_EQ(CountingDocument::ticks, ticks + 1);
    EXPECT_NE(BlinkPhase, phase);
}

TEST(MainFrame, MessagePaneKeepsItsHeightWhenTheFrameResizes)
{
    wxMainFrame* frame = Frame();
    ASSERT_NE(frame->splitter, nullptr);
    EXPECT_EQ(frame->splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(frame->splitter->GetMinimumPaneSize(), 5);
    EXPECT_EQ(frame->splitter->GetWindow1(), frame->pictureContainer);
    EXPECT_EQ(frame->splitter->GetWindow2(), frame->messageView);
    Settle(20);
    int before = frame->messageView->GetSize().y;
    // The tolerance allows for the sash and borders of different themes; the check after the
    // resize is exact because it compares the pane with itself.
    EXPECT_NEAR(before, 130, 8);
    int pictureBefore = frame->pictureContainer->GetSize().y;
    // The frame gets smaller here, and the whole loss of height must fall on the picture
    // container.
    frame->SetSize(wxSize(900, 650));
    Settle(20);
    EXPECT_EQ(frame->messageView->GetSize().y, before);
    EXPECT_LT(frame->pictureContainer->GetSize().y, pictureBefore);
    // Later tests and the screenshot find the frame at this size.
    frame->SetSize(wxSize(1024, 768));
    Settle(20);
}

// A run-time message log of our own for the message pane.
class FakeLog : public SimulationLink {
public:
    std::vector<std::string> MessageTexts() const override
    {
        // The count is mutable because the pane reads through a const method; it shows how often
        // the pane really fetched the texts.
        ++reads;
        return messages;
    }
    int MessagesDropped() const override { return dropped; }
    bool MessageViewUpToDate() const override { return upToDate; }
    void SetMessageViewUpToDate(bool value) override { upToDate = value; }
    void ClearMessageLog() override
    {
        messages.clear();
        dropped = 0;
        upToDate = false;
    }
    // A new text has to clear the flag as well, because the pane skips its reading while the log
    // says the view is up to date.
    void Post(const std::string& text)
    {
        messages.push_back(text);
        upToDate = false;
    }
    std::vector<std::string> messages;
    int dropped = 0;
    bool upToDate = true;
    mutable int reads = 0;
};

TEST(MainFrame, MessagePaneShowsTheLogWhenItChanged)
{
    auto owned = std::make_unique<FakeLog>();
    // The link takes over ownership, so the test keeps a plain pointer to reach the fake. It is
    // used only until the link is taken out at the end.
    FakeLog* log = owned.get();
    InstallSimulationLink(std::move(owned));
    wxTextCtrl* text = Frame()->messageView->TextCtrl();
    EXPECT_TRUE(text->IsEditable() == false);

    log->Post("Build complete.   0 errors");
    g_CentralCommand.Broadcast(13);
    g_CentralCommand.Broadcast(7);
    EXPECT_EQ(log->reads, 1); // the second broadcast found nothing new
    // Each message ends in a newline and two more close the text. When messages were dropped, the
    // notice with its own newline stands between those two, as the longer text below shows.
    EXPECT_EQ(text->GetValue(), "Build complete.   0 errors\n\n\n");

    log->dropped = 4;
    log->Post("second");
    g_CentralCommand.Broadcast(19);
    EXPECT_EQ(text->GetValue(), "Build complete.   0 errors\nsecond\n\n***Too many messages for the buffer.\n\n");

    // "Clear" from the pane's menu empties the log and the pane.
    wxCommandEvent clear(wxEVT_MENU, kIdMessageClear);
    // The event goes straight to the control's handler, so no popup menu has to open. ProcessEvent
    // returns after the handlers have run, and the results can be checked at once.
    text->GetEventHandler()->ProcessEvent(clear);
    EXPECT_TRUE(log->messages.empty());
    EXPECT_EQ(text->GetValue(), "");
    // An empty log has to give an empty pane, without the closing newlines that follow real
    // messages.
    g_CentralCommand.Broadcast(13);
    EXPECT_EQ(text->GetValue(), "");
    // The fake must go before the next test, which expects the pane to show the program's own log.
    InstallSimulationLink(nullptr);
}

TEST(MainFrame, MessagePaneShowsTheRunTimeLog)
{
    wxTextCtrl* text = Frame()->messageView->TextCtrl();
    // The start-up and earlier tests may have posted messages, and the exact comparison below
    // allows only this one.
    GetMessageLog().ClearLog();
    GetMessageLog().PostText("*** Build failed.");
    g_CentralCommand.Broadcast(13);
    EXPECT_EQ(text->GetValue(), "*** Build failed.\n\n\n");
    EXPECT_TRUE(GetMessageLog().Shown());
    wxCommandEvent clear(wxEVT_MENU, kIdMessageClear);
    text->GetEventHandler()->ProcessEvent(clear);
    EXPECT_TRUE(GetMessageLog().Messages().empty());
    EXPECT_EQ(text->GetValue(), "");
}

TEST(MainFrame, StatusTextGoesToTheProgressWindowThenTheStatusBar)
{
    // Start-up left the splash open as the progress window.
    SplashWindow* splash = g_CentralCommand.ProgressWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsSplashOnly());
    // An open progress window takes the status text for itself, so it has to be closed before the
    // status bar can receive any.
    g_CentralCommand.CloseProgress();
    EXPECT_EQ(g_CentralCommand.ProgressWindow(), nullptr);

    g_CentralCommand.ShowRectInStatus(3, 4, 50, 60);
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(1), "(3,4) w=50, h=60");
    g_CentralCommand.SetStatusText("");
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(1), "");
}

TEST(SplashWindow, ProgressSteps)
{
    // The third argument forces a restart. It can be false here because no progress window is
    // open, so a new one is made with 8 steps.
    g_CentralCommand.ShowProgress(nullptr, 8, false);
    SplashWindow* window = g_CentralCommand.ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSize().x, 250);
    g_CentralCommand.ShowProgress(nullptr, 3, false); // open and not forced: nothing
    EXPECT_EQ(window->StepCount(), 8);

    g_CentralCommand.SetProgressValue(5); // before the first step: ignored
    EXPECT_EQ(window->CurrentStep(), -1);
    // Stepping moves the current step from -1 to 0. The number of steps is asserted before Steps()
    // is indexed below.
    g_CentralCommand.NextProgressStep();
    ASSERT_EQ(window->CurrentStep(), 0);
    ASSERT_EQ(window->Steps().size(), 8u);
    // A value of 5 out of 10 fills half the bar, cut to whole pixels: a frame 101 high gives 50.
    // That holds only if the total of 0 in between leaves the 10 in place.
    g_CentralCommand.SetProgressTotal(10);
    g_CentralCommand.SetProgressTotal(0); // ignored
    g_CentralCommand.SetProgressValue(5);
    const wxRect frame = window->Steps()[0].frame;
    EXPECT_EQ(window->Steps()[0].filled.height, static_cast<int>(0.5f * frame.height));
    // This is five times the total; the filling stops at the full height of the frame.
    g_CentralCommand.SetProgressValue(50);
    EXPECT_EQ(window->Steps()[0].filled.height, frame.height);
    // Ten more moves from step 0 would lead to 10, but the last of eight steps is number 7.
    for (int i = 0; i < 10; ++i)
        g_CentralCommand.NextProgressStep();
    EXPECT_EQ(window->CurrentStep(), 7); // the last step stays current
    // Step 6 never received a value of its own: moving on fills the step that is left behind.
    EXPECT_EQ(window->Steps()[6].filled.height, window->Steps()[6].frame.height);
    // Bars 12 wide start every 20 pixels, which leaves gaps of 8. The eighth starts at 20 + 7 * 20
    // = 160 and ends at 172, inside the width of 250.
    EXPECT_EQ(window->Steps()[1].frame.x - window->Steps()[0].frame.x, 20);
    EXPECT_EQ(window->Steps()[0].frame.x, 20);
    EXPECT_EQ(window->Steps()[0].frame.width, 12);

    g_CentralCommand.ShowProgress(nullptr, 20, true); // forced: restarts the open window
    EXPECT_EQ(g_CentralCommand.ProgressWindow(), window);
    EXPECT_EQ(window->StepCount(), 20);
    EXPECT_EQ(window->CurrentStep(), -1);
    g_CentralCommand.SetStatusText("Building: step 2.");
    Settle(20);
    g_CentralCommand.CloseProgress();
}

TEST(Forms, EveryFormLoadsFromTheProgramItself)
{
    // The working folder holds no form file: the forms come from memory.
    EXPECT_FALSE(std::filesystem::exists("wxEditor3D.xrc"));
    wxXmlResource* forms = wxXmlResource::Get();
    const char* dialogs[] = {"ID_ABOUT_MAIN", "ID_USER_INPUT_GENERAL_PURPOSE_DIALOG", "ID_METRIC_DIALOG",
                             "ID_PROFILING_DIALOG",
                             "ID_RUN_BURST_DIALOG", "ID_GLOBAL_VARIABLES_DIALOG", "ID_BUILD_OPTIONS_MAIN"};
    for (const char* name : dialogs) {
        // The dialog is made empty and LoadDialog creates its window from the form. If loading
        // fails there is no handle, and the search for buttons is skipped.
        wxDialog dialog;
        EXPECT_TRUE(forms->LoadDialog(&dialog, Frame(), name)) << name;
        if (dialog.GetHandle()) {
            // A filled form ends through its own buttons; every form has OK or Cancel.
            EXPECT_TRUE(dialog.FindWindow(wxID_OK) || dialog.FindWindow(wxID_CANCEL)) << name;
            dialog.Destroy();
        }
    }
    const char* panels[] = {"ID_EDITOR3D_MAIN_DIALOG", "ID_HANDLERS_PANEL", "ID_NODD_2D_TREND_PANEL",
                            "ID_OPTIONS_TIME_PANEL_MAIN"};
    for (const char* name : panels) {
        // The panel is a child of the main frame, and Destroy deletes it together with its
        // controls. Without that call each one would stay in the frame for the tests that follow.
        auto* panel = new wxPanel;
        EXPECT_TRUE(forms->LoadPanel(panel, Frame(), name)) << name;
        panel->Destroy();
    }
}

TEST(Dialogs, IODefaultOffersTheLiveAndTheDummyConnection)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    ASSERT_TRUE(factory);
    int live = -1;
    // A missing factory means no choice to offer. For type 4 the answer is also false, yet the out
    // parameter is still set, to the type itself.
    EXPECT_FALSE(IsIOStructureChanged(Ptr<DCSIServerFactory>(), 1, &live));
    EXPECT_FALSE(IsIOStructureChanged(factory, 4, &live)); // user-defined: one variant
    EXPECT_EQ(live, 4);
    EXPECT_TRUE(IsIOStructureChanged(factory, 1, &live)); // the Fisher dummy and its live twin
    EXPECT_EQ(live, 2);

    // The controls are looked up in the dialog by their form names at each call, because two
    // dialogs are made below and a kept pointer would outlive the first.
    auto radio = [](wxDialog& dialog, const char* name) { return XRCCTRL(dialog, name, wxRadioButton); };
    auto check = [](wxDialog& dialog) { return XRCCTRL(dialog, "ID_IODEFAULT_DATABASE_CHECK", wxCheckBox); };
    {
        // The library reports the live Fisher interface unavailable: only the dummy can be chosen.
        wxIODefaultDlg dialog(1, Frame(), factory);
        EXPECT_EQ(dialog.GetTitle(), "I/O Default Dialog");
        ASSERT_TRUE(radio(dialog, "ID_IODEFAULT_OPTION_1_RADIO") && radio(dialog, "ID_IODEFAULT_OPTION_2_RADIO"));
        // The first button is the live connection, type 2, and the second the dummy, type 1,
        // although the dialog was opened with the dummy's number.
        EXPECT_EQ(radio(dialog, "ID_IODEFAULT_OPTION_1_RADIO")->GetLabel(), factory->GetConnectionName(2));
        EXPECT_EQ(radio(dialog, "ID_IODEFAULT_OPTION_2_RADIO")->GetLabel(), factory->GetConnectionName(1));
        EXPECT_FALSE(radio(dialog, "ID_IODEFAULT_OPTION_1_RADIO")->IsEnabled());
        EXPECT_TRUE(radio(dialog, "ID_IODEFAULT_OPTION_2_RADIO")->GetValue());
        // While the dummy is chosen the check box is locked in its checked state, so SkipScan is
        // true without any action by the user.
        EXPECT_FALSE(check(dialog)->IsEnabled());
        EXPECT_TRUE(check(dialog)->GetValue());
        EXPECT_EQ(dialog.ChosenType(), 1);
        EXPECT_TRUE(dialog.SkipScan());
    }
    {
        // An available live interface is chosen first; the dummy and the check box answer the user.
        wxIODefaultDlg dialog(4, Frame(), factory);
        EXPECT_TRUE(radio(dialog, "ID_IODEFAULT_OPTION_1_RADIO")->GetValue());
        EXPECT_TRUE(check(dialog)->IsEnabled());
        EXPECT_EQ(dialog.ChosenType(), 4);
        // An event made by hand does not change the control itself. The unchecked state travels in
        // the event's integer, and that is where the dialog has to take it from.
        wxCommandEvent uncheck(wxEVT_CHECKBOX, check(dialog)->GetId());
        uncheck.SetInt(0);
        check(dialog)->GetEventHandler()->ProcessEvent(uncheck);
        EXPECT_FALSE(dialog.SkipScan());
        // No button is really pressed here, so the first radio button goes off only because the
        // dialog's handler does it.
        wxCommandEvent chooseDummy(wxEVT_RADIOBUTTON, XRCID("ID_IODEFAULT_OPTION_2_RADIO"));
        radio(dialog, "ID_IODEFAULT_OPTION_2_RADIO")->GetEventHandler()->ProcessEvent(chooseDummy);
        EXPECT_FALSE(check(dialog)->IsEnabled());
        EXPECT_FALSE(radio(dialog, "ID_IODEFAULT_OPTION_1_RADIO")->GetValue());
        EXPECT_EQ(dialog.ChosenType(), factory->GetDummyType(4));
    }
}

TEST(Images, CharacterImagesUseThePalette)
{
    EXPECT_EQ(ImagePalette.size(), 20u);
    // Several characters may stand for the same colour.
    EXPECT_EQ(ImagePalette.at('G'), ImagePalette.at('4'));
    EXPECT_EQ(ImagePalette.at('5'), ImagePalette.at('y'));
    wxImage image;
    // The characters fill the picture row by row: '1' is at (0,0), '2' at (1,0), '?' at (0,1) and
    // 'z' at (1,1).
    ImageFromCharacters("12?z", 2, 2, image);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_EQ(image.GetBlue(1, 0), 0);
    EXPECT_EQ(image.GetGreen(1, 0), 255);
    EXPECT_EQ(image.GetRed(0, 1), 255); // '?' is no palette character: transparent
    EXPECT_EQ(image.GetGreen(0, 1), 127);
    EXPECT_TRUE(image.IsTransparent(0, 1));
    EXPECT_FALSE(image.IsTransparent(1, 1));
    // A string shorter than the picture leaves the rest transparent instead of reading past it.
    ImageFromCharacters("1", 2, 2, image);
    EXPECT_TRUE(image.IsTransparent(1, 1));
    EXPECT_FALSE(image.IsTransparent(0, 0));
}

TEST(TarvikApp, FontScaling)
{
    auto* app = GetTarvikApp();
    // The application object is shared by all tests, so its resolution is kept here and put back
    // below.
    double dpi = app->GetDpi();
    app->SetDpi(120);
    // The sizes agree with points * 72 / dpi, negated: 12 * 72 / 120 = 7.2 gives -7, and 12 * 72 /
    // 96 gives exactly -9.
    EXPECT_EQ(app->ScalePointSize(12), -7);
    app->SetDpi(96);
    EXPECT_EQ(app->ScalePointSize(12), -9);
    wxMemoryDC dc;
    // The scaled font goes to the drawing context alone; the checks at the end show that the
    // shared default font keeps its 12 points.
    app->SetDCFontScaled(dc, g_DefaultFont);
    EXPECT_EQ(dc.GetFont().GetPointSize(), 10);
    app->SetDpi(dpi);
    EXPECT_EQ(g_DefaultFont.GetFaceName(), "Arial");
    EXPECT_EQ(g_DefaultFont.GetPointSize(), 12);
}

TEST(TarvikApp, NumbersStayInTheCFormUnderAGermanDesktop)
{
    // main() applied LC_ALL=de_DE.UTF-8 to every category before the start-up,
    // as a toolkit that sets the locale from the environment does; the program
    // leaves the locale alone and writes its numbers without it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    // The comma proves that the German locale is really active. Under the C locale the two checks
    // below would pass whatever FixedText did.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FixedText(1.25, 2), "1.25");
    EXPECT_EQ(FixedText(-100.0), "-100.000000");
}

class ToolWindows : public EngineLink {
public:
    explicit ToolWindows(wxWindow* tool) : tool_(tool) {}
    // Any window is reported as lying inside the one tool window, so every focus event leads to it
    // and a repeated activation would show as a second entry.
    wxWindow* FindToolWindow(wxWindow*) const override { return tool_; }
    void ActivateToolWindow(wxWindow* window) override { activated.push_back(window); }
    std::vector<wxWindow*> activated;

private:
    wxWindow* tool_;
};

TEST(TarvikApp, FocusInsideAToolWindowActivatesItOnce)
{
    wxTextCtrl* text = Frame()->messageView->TextCtrl();
    text->SetFocus();
    Settle(20);
    // The check comes before the link is installed, so a skipped test leaves nothing behind.
    if (wxWindow::FindFocus() != text)
        GTEST_SKIP() << "no keyboard focus on this display";
    auto owned = std::make_unique<ToolWindows>(Frame()->messageView);
    ToolWindows* tools = owned.get();
    InstallEngineLink(std::move(owned));
    // Focus is gained, lost and gained again within the same tool window. One entry in the list
    // means that the second gain did not activate it anew. Event_Skip lets normal processing of
    // each event go on.
    wxFocusEvent gained(wxEVT_SET_FOCUS), lost(wxEVT_KILL_FOCUS);
    EXPECT_EQ(wxTheApp->FilterEvent(gained), wxApp::Event_Skip);
    EXPECT_EQ(wxTheApp->FilterEvent(lost), wxApp::Event_Skip);
    EXPECT_EQ(wxTheApp->FilterEvent(gained), wxApp::Event_Skip);
    EXPECT_EQ(tools->activated, std::vector<wxWindow*>{Frame()->messageView});
    InstallEngineLink(nullptr);
}

class KeyRecorder : public EngineLink {
public:
    bool EditorKeyDown(int code, bool, bool) override
    {
        // Only the key code is kept; the order of the entries is the order of arrival.
        downs.push_back(code);
        return false;
    }
    std::vector<int> downs;
};

TEST(TarvikApp, ShiftReachesTheEditorEvenFromATextControl)
{
    auto owned = std::make_unique<KeyRecorder>();
    KeyRecorder* keys = owned.get();
    InstallEngineLink(std::move(owned));
    wxTextCtrl* text = Frame()->messageView->TextCtrl();
    text->SetFocus();
    Settle(20);
    if (wxWindow::FindFocus() != text)
        GTEST_SKIP() << "no keyboard focus on this display";
    // The events are made by hand and given to the filter directly. The letter belongs to the text
    // control that has the focus, so Shift alone may show up in the recorder.
    wxKeyEvent shift(wxEVT_KEY_DOWN);
    shift.m_keyCode = WXK_SHIFT;
    EXPECT_EQ(wxTheApp->FilterEvent(shift), wxApp::Event_Skip);
    wxKeyEvent letter(wxEVT_KEY_DOWN);
    letter.m_keyCode = 'A';
    EXPECT_EQ(wxTheApp->FilterEvent(letter), wxApp::Event_Skip);
    EXPECT_EQ(keys->downs, std::vector<int>{WXK_SHIFT});
    InstallEngineLink(nullptr);
}

TEST(MainFrame, ScenarioChoiceFollowsTheLoadedScenarios)
{
    ScenarioTable& table = GetSimulationExecutive().tables.scenarios;
    table.ClearScenarios();
    table.AddScenario("Start-up", "");
    Scenario* trip = table.AddScenario("Pump trip", "");
    table.SetCurrentScenario(trip);
    g_CentralCommand.Broadcast(20); // loading finished
    wxScenarioChoice* choice = Frame()->scenarioChoice;
    // "Default" takes position 0 and the scenarios follow in the order they were added, so the
    // second one, "Pump trip", is at 2 and is selected as the current one.
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetString(0), "Default");
    EXPECT_EQ(choice->GetString(2), "Pump trip");
    EXPECT_EQ(choice->GetSelection(), 2);

    // Choosing "Default" leaves no scenario current.
    choice->SetSelection(0);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(0);
    choice->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(table.Current(), nullptr);
    EXPECT_EQ(choice->GetSelection(), 0);

    // A load of a simulation without scenarios shows only "Default".
    table.ClearScenarios();
    g_CentralCommand.Broadcast(20);
    EXPECT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetSelection(), 0);
}

TEST(MainFrame, F10RunsItsCommandOnce)
{
    wxMainFrame* frame = Frame();
    int runs = 0;
    auto count = [&](wxCommandEvent&) { ++runs; };
    // A handler bound later is asked first, and this one does not call Skip, so the event ends
    // here and does not go on to the frame's earlier handlers for the command.
    frame->Bind(wxEVT_MENU, count, 6097);
    frame->Raise();
    frame->messageView->TextCtrl()->SetFocus();
    Settle(20);
    if (!wxWindow::FindFocus())
        GTEST_SKIP() << "no keyboard focus on this display";
    wxUIActionSimulator keys;
    keys.Char(WXK_F10);
    wxStopWatch watch;
    while (runs == 0 && watch.Time() < 2000)
        Settle(20);
    // The loop stops at the first run. This further wait gives a second event time to arrive, or a
    // key handled twice would go unseen.
    Settle(20);
    EXPECT_EQ(runs, 1);
    // GTK did not open the menu bar on F10.
    keys.Char(WXK_ESCAPE);
    Settle(20);
    // The handler refers to the local counter and must not outlive the test. Unbind needs the same
    // function object that was bound, which is why the lambda has a name.
    frame->Unbind(wxEVT_MENU, count, 6097);
}

TEST(MainFrame, Screenshot)
{
    Settle(20);
    wxMainFrame* frame = Frame();
    // The rectangle is in screen coordinates because the picture is copied from the screen itself,
    // so it shows what the display really holds.
    wxRect rect = frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap has to be released from the drawing context before it is saved.
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT, wxBITMAP_TYPE_PNG));
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_gui_";
    program.germanLocale = true;
    // The factory must be in place before the start-up makes its document; installed later, the
    // counters would miss the File/New that a test expects to find counted once.
    program.beforeStart = [] {
        tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::CountingDocument>(); });
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
