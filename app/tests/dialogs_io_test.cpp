// The IO systems, IO flags, IO changes, hot-key selection and background
// options dialogs under a display, in the real program: their forms, then each
// dialog shown modally and driven as a user would, under a watchdog.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/dialogs/grid_options_dialog.h"
#include "app/dialogs/hot_key_select_dialog.h"
#include "app/dialogs/io_changes_dialog.h"
#include "app/dialogs/io_default_dialog.h"
#include "app/dialogs/io_flags_dialog.h"
#include "app/dialogs/io_options_dialog.h"
#include "app/dialogs/key_text_ctrl.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "core/base/user_notice.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

// Drives the dialogs with mouse clicks, posted events and synthetic keys, then checks their
// controls, their results and the program state they changed. main starts the program with this
// application object, and the tests use its main frame as parent. RunModal is the common path: it
// queues the steps, lets ShowModal run them inside its loop, and ends the loop itself if the steps
// do not. Several tests share the one simulation executive and the one set of user options, so
// their fixtures write the values they need before each test. RecordingNotice replaces message
// boxes, which would block the run.
class DialogsApp : public ThrowingAssertApp {
protected:
    // The start-up reads these in place of the process's own arguments, so switches meant for the
    // test runner do not reach it. The first entry stands where the program name would.
    std::vector<std::string> Arguments() const override { return {"studio", "/editor"}; }
};

} // namespace tarvik

// The NO_MAIN form registers the application class without defining main, which this program
// supplies itself at the end.
wxIMPLEMENT_APP_NO_MAIN(tarvik::DialogsApp);

namespace tarvik {
namespace {

// Set in main's beforeStart callback. Tests build the paths of their report and configuration
// files from it, so it has to be filled before the first of them runs.
std::filesystem::path g_folder;


// Parent for the dialogs under test, handed out as a plain wxWindow. It is null when there is no
// application or no main frame.
wxWindow* Frame()
{
    return GetMainFrameOrNull();
}

// Answers message boxes and questions, recording their texts.
class RecordingNotice : public UserNotice {
public:
    // The swap lasts as long as the object lives. Declare it before a dialog whose constructor may
    // already report something, or that text goes to the notice installed earlier.
    RecordingNotice() : previous_(SetUserNotice(this)) {}
    ~RecordingNotice() override { SetUserNotice(previous_); }
    void Show(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    // Answers no to each question. The caption is dropped here, so entries of `captions` line up
    // with entries of `texts` only while nothing but Show has been called.
    bool Ask(const std::string& text, const std::string&) override
    {
        texts.push_back(text);
        return false;
    }
    std::vector<std::string> texts, captions;

private:
    // Not owned. It has to outlive this object, because the destructor installs it again.
    UserNotice* previous_;
};

// Shows `dialog` modally and runs `steps` inside its loop. A loop still
// running after the steps and a grace period is ended by the watchdog, and
// the test fails.
int RunModal(wxDialog& dialog, const std::function<void()>& steps, int milliseconds = 10000)
{
    bool hung = false;
    wxTimer watchdog;
    // Ends each modal dialog it finds and not just `dialog`: if a step opened a second one on top,
    // the outer ShowModal could not return while the inner loop was still running.
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal()) {
                hung = true;
                open->EndModal(wxID_ABORT);
            }
    });
    watchdog.StartOnce(milliseconds);
    // Queued here and run by the loop that ShowModal starts below. Calling the steps directly
    // would act on a dialog that is not modal yet. The captured references stay valid because this
    // function does not return before the loop has ended.
    dialog.CallAfter([&] {
        Settle();
        steps();
    });
    const int result = dialog.ShowModal();
    watchdog.Stop();
    // EXPECT and not ASSERT, since an ASSERT needs a function that returns void. After a hang the
    // caller still gets a result, wxID_ABORT, which also fails its own comparison with wxID_OK or
    // wxID_CANCEL.
    EXPECT_FALSE(hung) << "the modal loop of \"" << dialog.GetTitle() << "\" did not end";
    return result;
}

// A click of the real mouse on the middle of a control.
void Click(wxWindow* window)
{
    // A failed ASSERT leaves Click but not the steps that called it. The failure is recorded, the
    // remaining steps go on, and the watchdog ends the dialog if the missed click was the one to
    // close it.
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsShownOnScreen()) << window->GetName();
    wxUIActionSimulator mouse;
    // Screen coordinates, because the simulator moves the real pointer. A control at 100,50 of
    // size 80 by 24 is clicked at 140,62. The pointer hits whatever window lies on top there, so
    // the dialog must not be covered.
    const wxRect rect = window->GetScreenRect();
    mouse.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    Settle();
    mouse.MouseClick();
    Settle();
}

// Sends a command event straight to the control's handler and has it processed before returning,
// without pointer or focus. It serves where the real action raises no event, as after
// wxChoice::SetSelection, and where a click would have no effect, as on a disabled button.
void Post(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    // An event built by hand has no source object, so a handler that asks which control sent it
    // would get null without this.
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// The X server shows a newly mapped window only after a few frames.
void WaitForPaint(wxWindow* window)
{
    // Raise belongs to top-level windows, so any other window is just repainted where it stands.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
        top->Raise();
    window->Refresh();
    window->Update();
    // Fifty rounds of 30 ms make at least 1.5 seconds per call. Events are handled between the
    // sleeps, since one long sleep would also hold up the painting it waits for. Within RunModal
    // this time counts against the watchdog.
    for (int i = 0; i < 50; ++i) {
        wxMilliSleep(30);
        Settle();
    }
}

// The window as the X server shows it. ImageMagick reads the server itself:
// a toolkit screen copy may hand back what an earlier window left there.
void Screenshot(wxWindow* window, const std::string& name)
{
    WaitForPaint(window);
    const wxRect r = window->GetScreenRect();
    const std::string path = std::string(TARVIK_SHOT_DIR) + "/" + name;
    // A window of 510 by 350 at 40,60 gives "-crop 510x350+40+60". The +repage drops the crop's
    // offset, so that the saved picture starts at its own corner.
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                                "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage " + path;
    // A missing ImageMagick or a folder that cannot be written fails the test here, with the
    // command in the message, and the remaining steps still run.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The colour of each swatch centre as the dialog paints them, drawn off screen.
std::vector<wxColour> SwatchColours(const wxGridOptionsDlg& dialog)
{
    // A grey that no colour set by the fixture matches, so a swatch the dialog leaves out reads
    // back as 128,128,128. The test without an area relies on this to show that no local swatch is
    // painted.
    const wxColour blank(128, 128, 128);
    wxBitmap canvas(dialog.GetClientSize());
    wxMemoryDC memory(canvas);
    memory.SetBackground(wxBrush(blank));
    memory.Clear();
    dialog.PaintSwatches(memory);
    // The bitmap is taken out of the memory DC before its pixels are read, so that the drawing is
    // finished and the bitmap is free to use.
    memory.SelectObject(wxNullBitmap);
    const wxImage image = canvas.ConvertToImage();
    std::vector<wxColour> colours;
    for (int i = 0; i < 3; ++i) {
        const wxRect rect = dialog.SwatchRect(i);
        // The middle of the swatch keeps clear of a frame around it. A swatch at 20,30 of size 40
        // by 16 is read at 40,38.
        const wxPoint centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
        colours.emplace_back(image.GetRed(centre.x, centre.y), image.GetGreen(centre.x, centre.y),
                             image.GetBlue(centre.x, centre.y));
    }
    return colours;
}

// Text controls keep their content as a value, not a label, and the cast also catches classes
// derived from wxTextCtrl. For other controls GetLabel keeps the mnemonic mark, which is why the
// expected texts below say "&File" and not "File".
std::string Label(wxWindow* window)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue().ToStdString();
    return window->GetLabel().ToStdString();
}

// --- The forms ----------------------------------------------------------------

struct NamedControl {
    // A bare pointer, so the text has to outlive the table. The names of the flags form point into
    // the static strings that Forms() keeps.
    const char* name;
    // Compared with IsKindOf, so an object of a derived class passes as well.
    wxClassInfo* kind;
    const char* label; // null: not checked
};

// What one dialog resource must contain. `name` is the resource to load, and `size` is measured on
// the client area, without the frame the window manager adds.
struct Form {
    const char* name;
    const char* title;
    wxSize size;
    std::vector<NamedControl> controls;
};

// Five forms are written out by hand. The flags form is built in a loop, because its twelve rows
// repeat the same three controls under names that follow a pattern.
std::vector<Form> Forms()
{
    auto* button = wxCLASSINFO(wxButton);
    auto* check = wxCLASSINFO(wxCheckBox);
    auto* radio = wxCLASSINFO(wxRadioButton);
    auto* label = wxCLASSINFO(wxStaticText);
    auto* text = wxCLASSINFO(wxTextCtrl);
    auto* list = wxCLASSINFO(wxListCtrl);
    auto* box = wxCLASSINFO(wxStaticBox);
    std::vector<Form> forms = {
        {"ID_IO_OPTIONS_MAIN", "I/O Options Dialog", {280, 150},
         {{"ID_IOOPTIONS_IO_LIST", wxCLASSINFO(wxListBox), nullptr},
          {"ID_IOOPTIONS_OK_BUTTON", button, "OK"},
          {"wxID_CANCEL", button, "Cancel"}}},
        {"ID_IO_DEFAULT_MAIN", "I/O Default Dialog", {305, 120},
         {{"ID_IODEFAULT_OPTION_1_RADIO", radio, nullptr},
          {"ID_IODEFAULT_OPTION_2_RADIO", radio, nullptr},
          {"ID_IODEFAULT_DATABASE_CHECK", check, "&I know the external database is fine, don't scan it."},
          {"ID_IODEFAULT_OK_BUTTON", button, "OK"}}},
        {"ID_IO_CHANGES_DETECTED_MAIN", "I/O Changes Detected Dialog", {510, 350},
         {{"ID_IOCHANGESDETECTED_NEW_TEXT", label, "0"},
          {"ID_IOCHANGESDETECTED_LOST_TEXT", label, "0"},
          {"ID_IOCHANGESDETECTED_MISMATCHED_TEXT", label, "0"},
          {"ID_IOCHANGESDETECTED_MATCHED_TEXT", label, "0"},
          {"ID_IOCHANGESDETECTED_NEW_LIST", list, nullptr},
          {"ID_IOCHANGESDETECTED_LOST_LIST", list, nullptr},
          {"ID_IOCHANGESDETECTED_MISMATCHED_LIST", list, nullptr},
          {"ID_IOCHANGESDETECTED_REMOVE_CHECK", check, "Remove unrecognized elements"},
          {"ID_IOCHANGESDETECTED_PRINT_BUTTON", button, "&Print changes to file"},
          {"ID_IOCHANGESDETECTED_UPDATE_BUTTON", button, "&Update simulation"},
          {"wxID_CANCEL", button, "Exit"},
          {"ID_IOCHANGESDETECTED_MESSAGE_TEXT", label, ""}}},
        {"ID_HOT_KEY_SELECT_DIALOG", "Hot Key Select Dialog", {340, 130},
         {{"ID_HOTKEYSELECT_KEY_TEXT", wxCLASSINFO(wxKeyTextCtrl), ""},
          {"ID_HOTKEYSELECT_CTRL_CHECK", check, "Ctrl"},
          {"ID_HOTKEYSELECT_ALT_CHECK", check, "Alt"},
          {"ID_HOTKEYSELECT_SHIFT_CHECK", check, "Shift"},
          {"ID_HOTKEYSELECT_MESSAGE_TEXT", label, ""},
          {"ID_HOTKEYSELECT_OK_BUTTON", button, "Ok"},
          {"wxID_CANCEL", button, "Cancel"}}},
        {"ID_GRID_OPTIONS_MAIN", "Background Options", {415, 245},
         {{"ID_GRIDOPTIONS_WIDTH_TEXT", text, nullptr},
          {"ID_GRIDOPTIONS_HEIGHT_TEXT", text, nullptr},
          {"ID_GRIDOPTIONS_GRID_INVISIBLE_RADIO", radio, "Invisible"},
          {"ID_GRIDOPTIONS_GRID_COLOR_RADIO", radio, "Visible, use color:"},
          {"ID_GRIDOPTIONS_GRID_COLOR_STATICBOX", box, nullptr},
          {"ID_GRIDOPTIONS_GRID_COLOR_BUTTON", button, "Change"},
          {"ID_GRIDOPTIONS_DEFAULT_COLOR_RADIO", radio, "Default color"},
          {"ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_BUTTON", button, "Change"},
          {"ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_STATICBOX", box, nullptr},
          {"ID_GRIDOPTIONS_LOCAL_COLOR_RADIO", radio, "Local color"},
          {"ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_BUTTON", button, "Change"},
          {"ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_STATICBOX", box, nullptr},
          {"ID_GRIDOPTIONS_FILE_CHECK", check, "&File"},
          {"ID_GRIDOPTIONS_CHANGE_FILE_BUTTON", button, "Change"},
          {"ID_GRIDOPTIONS_FILE_NAME_STATIC", label, nullptr},
          {"ID_GRIDOPTIONS_OK_BUTTON", button, "Ok"},
          {"wxID_CANCEL", button, "Cancel"}}},
    };
    // The first text is the part that a row's three control names share, the second what its text
    // control must show. INPUT_ONCE yields ID_IOFLAGS_INPUT_ONCE_TEXT,
    // ID_IOFLAGS_IO_INPUT_ONCE_CHECK and ID_IOFLAGS_SIMULATION_INPUT_ONCE_CHECK.
    const char* rows[][2] = {{"INPUT_ONCE", "Input once"},     {"INPUT_NORMAL", "Input normal"},
                             {"INPUT_ALWAYS", "Intput always"}, {"INPUT_NEVER", "Input never"},
                             {"INPUT_DIRTY", "Input dirty"},   {"INPUT_ERROR", "Input error"},
                             {"OUTPUT_ONCE", "Output once"},   {"OUTPUT_NORMAL", "Output normal"},
                             {"OUTPUT_ALWAYS", "Output always"}, {"OUTPUT_NEVER", "Output never"},
                             {"OUTPUT_DIRTY", "Output dirty"}, {"OUTPUT_ERROR", "Output error"}};
    // Static because the returned controls point into these strings after the function has ended.
    // A second call clears them, so the table from an earlier call must not be used after that.
    static std::vector<std::string> names;
    names.clear();
    // Twelve rows times three names. The reserve keeps push_back from moving the strings, which
    // could leave the c_str() pointers already stored dangling, so this number has to grow with
    // the rows.
    names.reserve(36);
    Form flags{"ID_IO_FLAGS_MAIN", "I/O Flags Dialog", {500, 470},
               {{"ID_IOFLAGS_IO_CHOICE", wxCLASSINFO(wxChoice), nullptr},
                {"ID_IOFLAGS_SIMULATION_CHOICE", wxCLASSINFO(wxChoice), nullptr},
                {"ID_IOFLAGS_OK_BUTTON", button, "OK"},
                {"wxID_CANCEL", button, "Cancel"}}};
    for (const auto& row : rows) {
        names.push_back(std::string("ID_IOFLAGS_") + row[0] + "_TEXT");
        flags.controls.push_back({names.back().c_str(), text, row[1]});
        names.push_back(std::string("ID_IOFLAGS_IO_") + row[0] + "_CHECK");
        flags.controls.push_back({names.back().c_str(), check, nullptr});
        names.push_back(std::string("ID_IOFLAGS_SIMULATION_") + row[0] + "_CHECK");
        flags.controls.push_back({names.back().c_str(), check, nullptr});
    }
    forms.push_back(flags);
    return forms;
}

// Each resource is loaded into a plain wxDialog, not into its own dialog class. What is checked is
// therefore the form as stored, before a dialog's constructor fills, hides or disables anything.
TEST(Forms, EachFormHasItsTitleSizeAndNamedControls)
{
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        wxDialog dialog;
        // Without the form there is nothing to look at, so the whole test stops here, and the
        // forms after it are not checked in that run.
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, Frame(), form.name));
        EXPECT_EQ(dialog.GetTitle(), form.title);
        // The size given is the least: a dialog whose controls need more room in
        // the desktop's font grows to hold them.
        wxSize expected = form.size;
        if (dialog.GetSizer())
            expected.IncTo(dialog.GetSizer()->CalcMin());
        EXPECT_EQ(dialog.GetClientSize(), expected);
        for (const NamedControl& control : form.controls) {
            // Names are turned into ids by XRCID, while the Cancel button is then looked up by the
            // stock id itself, the same one the dialog tests below use to click it.
            wxWindow* window = dialog.FindWindow(XRCID(control.name));
            if (std::string(control.name) == "wxID_CANCEL")
                window = dialog.FindWindow(wxID_CANCEL);
            // The lines below dereference the window, so a missing control has to stop the test
            // and not just count as a failure.
            ASSERT_NE(window, nullptr) << control.name;
            EXPECT_TRUE(window->IsKindOf(control.kind)) << control.name << " is a " << window->GetClassInfo()->GetClassName();
            if (control.label) {
                EXPECT_EQ(Label(window), control.label) << control.name;
            }
        }
    }
    // The key text is the capturing control and is read-only.
    wxDialog dialog;
    // Loaded afresh, as the dialogs of the loop are gone by now.
    wxXmlResource::Get()->LoadDialog(&dialog, Frame(), "ID_HOT_KEY_SELECT_DIALOG");
    auto* key = XRCCTRL(dialog, "ID_HOTKEYSELECT_KEY_TEXT", wxKeyTextCtrl);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->IsEditable());
}

// --- IO options -------------------------------------------------------------------

TEST(IOOptions, RowsComeFromTheFactoryAndTheCheckedOnesFromTheRunTime)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    ASSERT_TRUE(factory);
    SimulationExecutive& executive = GetSimulationExecutive();
    // The executive is shared with the other tests. Its servers are set aside so that the first
    // dialog sees none in use, and they are put back on the last line.
    std::vector<Ptr<DCSIServer>> held = executive.ioSystems;
    executive.ioSystems.clear();
    {
        // Nothing in use: nothing checked, and OK gives nothing.
        wxIOOptionsDlg dialog(Frame(), factory);
        wxCheckListBox* rows = dialog.CheckList();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->GetName(), "ID_IOOPTIONS_IO_LIST");
        EXPECT_EQ(rows->GetSize(), wxSize(170, 125));
        // An ASSERT, since the reads by row index below need the three rows to exist.
        ASSERT_EQ(rows->GetCount(), 3u);
        EXPECT_EQ(rows->GetString(0), "Fisher");
        EXPECT_EQ(rows->GetString(1), "Honeywell");
        EXPECT_EQ(rows->GetString(2), "User Defined");
        for (unsigned row = 0; row < 3; ++row)
            EXPECT_FALSE(rows->IsChecked(row));
        // OK with nothing checked still returns wxID_OK. An empty selection is a valid answer, and
        // it is the result code that tells it from Cancel.
        EXPECT_EQ(RunModal(dialog, [&] { Click(XRCCTRL(dialog, "ID_IOOPTIONS_OK_BUTTON", wxButton)); }), wxID_OK);
        EXPECT_TRUE(dialog.SelectedTypes().empty());
    }
    // A Fisher dummy server counts by its live type.
    const char* dummy = factory->GetConnectionName(kFisherDummy);
    // The factory creates servers by connection name and not by type, so the type was first
    // translated with GetConnectionName.
    Ptr<DCSIServer> fisher = factory->CreateServer(dummy);
    ASSERT_TRUE(fisher);
    executive.AddIOSystem(fisher);
    {
        wxIOOptionsDlg dialog(Frame(), factory);
        wxCheckListBox* rows = dialog.CheckList();
        EXPECT_TRUE(rows->IsChecked(0));
        EXPECT_FALSE(rows->IsChecked(2));
        // Row 0 starts checked because of the Fisher server added above. Unchecking it and
        // checking row 2 must leave kUserDefined alone in the result, which shows that the answer
        // follows the boxes at OK and not the servers in use.
        const int result = RunModal(dialog, [&] {
            rows->Check(0, false);
            rows->Check(2, true);
            Click(XRCCTRL(dialog, "ID_IOOPTIONS_OK_BUTTON", wxButton));
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.SelectedTypes(), std::vector<int>{kUserDefined});
    }
    {
        // The Fisher server is still in use, so row 0 is checked as well as row 1. After Cancel
        // both are ignored and the selection is empty.
        wxIOOptionsDlg dialog(Frame(), factory);
        dialog.CheckList()->Check(1);
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog.FindWindow(wxID_CANCEL)); }), wxID_CANCEL);
        EXPECT_TRUE(dialog.SelectedTypes().empty());
    }
    executive.ioSystems = held;
}

// --- IO default --------------------------------------------------------------------

// A factory whose live interfaces are reserved by another simulation.
class ReservedFactory : public DCSIServerFactory {
public:
    const std::vector<int>& GetServerTypes() override { return types_; }
    const char* GetConnectionName(int type) override { return type == 2 ? "Live line" : "Dummy line"; }
    const char* GetFamilyName(int) override { return "Family"; }
    // The dummy is type 1 and the live interface type 2, whatever type is asked about. The tests
    // compare ChosenType() with these two numbers.
    int GetDummyType(int) override { return 1; }
    int GetLiveType(int) override { return 2; }
    int GetLiveAvailability(int) override { return availability; }
    // From here on the methods refuse with false or null. The dialog's choices below rest on the
    // names, types and availability given above.
    bool AddServer(Ptr<DCSIServer>) override { return false; }
    bool RemoveServer(Ptr<DCSIServer>) override { return false; }
    Ptr<DCSIServer> GetServer(int) override { return nullptr; }
    Ptr<DCSIServer> CreateServer(const char*) override { return nullptr; }
    const char* GetServerName(int) override { return nullptr; }
    bool LoadStructure(const std::string&, std::vector<Ptr<DCSIServer>>*, int32_t) override { return false; }
    bool SaveStructure(const std::string&, std::vector<Ptr<DCSIServer>>*) override { return false; }
    bool LoadValues(const std::string&, std::vector<Ptr<DCSIServer>>*) override { return false; }
    bool SaveValues(const std::string&, std::vector<Ptr<DCSIServer>>*) override { return false; }
    // With 2 the dialog says that the live interface is reserved and disables it, with 1 it offers
    // and preselects it. The value is public so that a test can change it before building the
    // dialog.
    int availability = 2;

private:
    // A member, because GetServerTypes returns a reference that has to stay valid after the call.
    std::vector<int> types_{2};
};

// The constructor does the judging: by the time it returns, the message has been shown, the live
// button is disabled and the dummy is selected. That is why the notice is created before the
// dialog.
TEST(IODefault, AReservedLiveInterfaceIsSaidAndOnlyTheDummyOffered)
{
    RecordingNotice notice;
    Ptr<DCSIServerFactory> factory(new ReservedFactory);
    wxIODefaultDlg dialog(1, Frame(), factory);
    // ASSERT, because captions[0] is read next and would not exist if nothing had been shown.
    ASSERT_EQ(notice.texts, std::vector<std::string>{"Another simulation is running and has reserved the live interface."});
    EXPECT_EQ(notice.captions[0], "Tarvik");
    auto* live = XRCCTRL(dialog, "ID_IODEFAULT_OPTION_1_RADIO", wxRadioButton);
    auto* dummy = XRCCTRL(dialog, "ID_IODEFAULT_OPTION_2_RADIO", wxRadioButton);
    EXPECT_EQ(live->GetLabel(), "Live line");
    EXPECT_EQ(dummy->GetLabel(), "Dummy line");
    EXPECT_FALSE(live->IsEnabled());
    EXPECT_TRUE(dummy->GetValue());
    EXPECT_EQ(dialog.ChosenType(), 1);
    // The frame's close is refused; OK ends the dialog with the dummy and the scan skipped.
    const int result = RunModal(dialog, [&] {
        // Close(false) lets the dialog veto the close. That it is still modal afterwards shows
        // that it did, and that OK has to end it.
        dialog.Close(false);
        Settle();
        EXPECT_TRUE(dialog.IsModal());
        Click(XRCCTRL(dialog, "ID_IODEFAULT_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.ChosenType(), 1);
    // The user touched nothing but OK, so this is the state the dialog came up with.
    EXPECT_TRUE(dialog.SkipScan());
}

TEST(IODefault, AnAvailableLiveInterfaceIsChosenFirstAndTheUserMayTurnToTheDummy)
{
    RecordingNotice notice;
    // The plain pointer is kept just to set the availability; the Ptr made from it two lines on
    // takes the object over. The value has to be set before the dialog is built, since the
    // constructor reads it.
    auto* raw = new ReservedFactory;
    raw->availability = 1;
    Ptr<DCSIServerFactory> factory(raw);
    wxIODefaultDlg dialog(1, Frame(), factory);
    EXPECT_TRUE(notice.texts.empty());
    EXPECT_EQ(dialog.ChosenType(), 2);
    auto* check = XRCCTRL(dialog, "ID_IODEFAULT_DATABASE_CHECK", wxCheckBox);
    const int result = RunModal(dialog, [&] {
        // The box starts ticked, so one click unticks it and SkipScan() turns false.
        Click(check); // the user wants the scan after all
        EXPECT_FALSE(dialog.SkipScan());
        Click(XRCCTRL(dialog, "ID_IODEFAULT_OPTION_2_RADIO", wxRadioButton));
        // Choosing the dummy disables the box but does not tick it again. The final check that
        // SkipScan() is still false depends on that.
        EXPECT_FALSE(check->IsEnabled());
        Click(XRCCTRL(dialog, "ID_IODEFAULT_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.ChosenType(), 1);
    EXPECT_FALSE(dialog.SkipScan());
}

// --- IO flags ----------------------------------------------------------------------

TEST(IOFlags, APresetIsMatchedByTheAlwaysNeverAndDirtyBits)
{
    const auto& presets = IOFlagsPresets();
    // The last preset is the catch-all and has no bits of its own. The table below expects its
    // name, "Custom", for words that no other preset matches.
    EXPECT_EQ(presets.back().flags, 0);
    struct Case {
        uint16_t flags;
        const char* preset;
    };
    // Input bits lie in the low byte, and the matching output bits eight places higher. 0x0008 is
    // input always and 0x0800 output always, so 0x0808 makes "Always". 0x0810 joins output always
    // with input never, 0x0010, and falls through to "Custom".
    const Case cases[] = {
        {0x0808, "Always"},        {0x0808 | 0x0002 | 0x4000, "Always"}, // once and error bits do not count
        {0x0008, "Input always"},  {0x0800, "Output always"},
        {0x1010, "Never"},         {0x2020, "Dirty"},
        {0x0000, "Custom"},        {0x0810, "Custom"}, // no preset gives it
    };
    // IOFlagsPresetFor returns an index into the list, not a flag word. The names are compared as
    // text, since equal strings may lie at different addresses.
    for (const Case& c : cases)
        EXPECT_STREQ(presets[static_cast<size_t>(IOFlagsPresetFor(c.flags))].name, c.preset) << std::hex << c.flags;
}

TEST(IOFlags, PresetsSetTheBoxesAndTheBoxesSelectThePreset)
{
    // The first word belongs to the IO column and the second to the simulation column. 0x0808
    // matches a preset; 0x0004 is input normal, a bit that the matching leaves out, so that column
    // starts as "Custom".
    wxIOFlagsDlg dialog(Frame(), 0x0808, 0x0004);
    auto* ioChoice = XRCCTRL(dialog, "ID_IOFLAGS_IO_CHOICE", wxChoice);
    auto* simChoice = XRCCTRL(dialog, "ID_IOFLAGS_SIMULATION_CHOICE", wxChoice);
    auto box = [&](const char* name) { return XRCCTRL(dialog, name, wxCheckBox); };
    EXPECT_EQ(ioChoice->GetStringSelection(), "Always");
    EXPECT_TRUE(box("ID_IOFLAGS_IO_INPUT_ALWAYS_CHECK")->GetValue());
    EXPECT_TRUE(box("ID_IOFLAGS_IO_OUTPUT_ALWAYS_CHECK")->GetValue());
    EXPECT_EQ(simChoice->GetStringSelection(), "Custom");
    EXPECT_TRUE(box("ID_IOFLAGS_SIMULATION_INPUT_NORMAL_CHECK")->GetValue());

    const int result = RunModal(dialog, [&] {
        // A preset chosen sets the twelve boxes of its column only.
        ioChoice->SetSelection(3);
        // SetSelection changes the shown row without raising an event, so the choice event is
        // posted by hand with the same index. Without it the boxes would stay as they were.
        Post(ioChoice, wxEVT_CHOICE, 3);
        EXPECT_TRUE(box("ID_IOFLAGS_IO_INPUT_NEVER_CHECK")->GetValue());
        EXPECT_TRUE(box("ID_IOFLAGS_IO_OUTPUT_NEVER_CHECK")->GetValue());
        EXPECT_FALSE(box("ID_IOFLAGS_IO_INPUT_ALWAYS_CHECK")->GetValue());
        EXPECT_TRUE(box("ID_IOFLAGS_SIMULATION_INPUT_NORMAL_CHECK")->GetValue());
        // Clicking boxes selects the preset they now make up.
        Click(box("ID_IOFLAGS_SIMULATION_INPUT_ALWAYS_CHECK"));
        // The word is now 0x0004 | 0x0008. Input normal does not count in the matching, which
        // leaves 0x0008, "Input always". The next click adds 0x0800 and completes "Always".
        EXPECT_EQ(simChoice->GetStringSelection(), "Input always");
        Click(box("ID_IOFLAGS_SIMULATION_OUTPUT_ALWAYS_CHECK"));
        EXPECT_EQ(simChoice->GetStringSelection(), "Always");
        // "Never" is 0x1010. Unticking output never takes away 0x1000 and leaves 0x0010, for which
        // no preset exists.
        Click(box("ID_IOFLAGS_IO_OUTPUT_NEVER_CHECK"));
        EXPECT_EQ(ioChoice->GetStringSelection(), "Custom");
        Click(XRCCTRL(dialog, "ID_IOFLAGS_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(result, wxID_OK);
    // The always bits that the word began with are gone, because the preset replaced the column
    // before the last box was unticked.
    EXPECT_EQ(dialog.IOFlags(), 0x0010);
    // The normal bit from the constructor survives next to the two bits clicked in. A box that the
    // preset matching ignores still belongs to the word.
    EXPECT_EQ(dialog.SimulationFlags(), 0x0004 | 0x0008 | 0x0800);
}

TEST(IOFlags, CancelKeepsTheWordsGiven)
{
    wxIOFlagsDlg dialog(Frame(), 0x2020, 0);
    const int result = RunModal(dialog, [&] {
        // With this box ticked the boxes stand for 0x2022, but the word must still read 0x2020
        // after Cancel. Edits may reach the result through OK alone.
        Click(XRCCTRL(dialog, "ID_IOFLAGS_IO_INPUT_ONCE_CHECK", wxCheckBox));
        Click(dialog.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.IOFlags(), 0x2020);
}

// --- IO changes ------------------------------------------------------------------

// The bits of a test item or server.
template <class Base>
class WithBits : public Base {
public:
    int GetBits() const override { return bits_; }
    // Stores the whole value, ignores the second argument and returns what was stored, so a
    // following GetBits gives the same number.
    int ApplyBits(int value, int) override { return bits_ = value; }
    void SetBit(unsigned, bool) override {}
    // Answers the opposite of what the caller expects, for whichever bit it asks about. No bit
    // test succeeds on these objects, and SetBit changes nothing.
    bool TestBit(unsigned, bool expected) const override { return !expected; }

private:
    int bits_ = 0;
};

// A tag whose parameters are its children. FIC101 with PV and SP gets two child tags, while LI200
// without parameters has none and is itself the item to connect to.
class TestTag : public WithBits<DCSIItem> {
public:
    explicit TestTag(std::string name, std::vector<std::string> parameters = {}) : name_(std::move(name))
    {
        // The vector was taken by value, so its strings can be moved into the children. Each child
        // is built without parameters of its own, which keeps the tree one level deep.
        for (std::string& parameter : parameters)
            children.push_back(Ptr<DCSIItem>(new TestTag(std::move(parameter))));
    }
    const char* GetName() override { return name_.c_str(); }
    int GetCount() override { return static_cast<int>(children.size()); }
    DCSIItem* GetItem(int index) override
    {
        // The sign is tested before the index is cast to size_t, where a negative number would
        // turn into a huge one. An index outside the list gives null.
        return index >= 0 && index < GetCount() ? children[static_cast<size_t>(index)].get() : nullptr;
    }
    Ptr<DCSIItem> FindItem(const char* name) override
    {
        // Compares exact names and returns the first match, or null when no child has the name.
        for (const Ptr<DCSIItem>& child : children)
            if (std::string(child->GetName()) == name)
                return child;
        return nullptr;
    }
    std::vector<Ptr<DCSIItem>> children;

private:
    std::string name_;
};

// A server holding the four lists of a scan, and tags with parameters.
class ScanServer : public WithBits<DCSIServer> {
public:
    // Takes the outcome from `connectable`. A server with `connected` false and `connectable` true
    // comes up on the first Connect, and with both false it stays unreachable.
    bool Connect() override
    {
        connected = connectable;
        return connected;
    }
    bool IsConnected() override { return connected; }
    bool IsDiagnosticEnabled() override { return diagnostic; }
    bool Initialize(bool remove) override
    {
        // Each call leaves its flag in the list, so one comparison checks both how often the
        // server was initialised and with what argument.
        initializations.push_back(remove);
        return true;
    }
    bool CreateItem(const std::vector<std::string>&) override { return false; }
    bool DeleteItem(const char*) override { return false; }
    void Start() override { ++starts; }
    void Stop() override {}
    bool SaveStructureFile(const char*) override { return false; }
    bool SaveValuesFile(const char*) override { return false; }
    bool LoadStructureFile(const char*, int32_t) override { return false; }
    bool LoadValuesFile(const char*) override { return false; }
    SerializeStatus Serialize(IRepository*) override { return 1; }
    const char* GetName() override { return "Scan test server"; }
    Ptr<DCSIItem> FindItem(const char* name) override
    {
        // "FIC101.PV" has its dot at 6: the first six characters name the tag, and the text from
        // index 7 is looked up among its children. Without a dot the position is npos, substr
        // takes the whole name, and the tag itself is returned.
        const std::string path = name;
        const size_t dot = path.find('.');
        auto found = tags.find(path.substr(0, dot));
        if (found == tags.end())
            return nullptr;
        return dot == std::string::npos ? found->second : found->second->FindItem(path.c_str() + dot + 1);
    }

    // These start as a healthy server. Clearing `diagnostic` makes the changes dialog report that
    // it cannot synchronise, and clearing the other two that it cannot connect.
    bool connectable = true, connected = true, diagnostic = true;
    std::map<std::string, Ptr<DCSIItem>> tags;
    std::vector<bool> initializations;
    int starts = 0;
};

// A simulation whose IO objects reach tags of the test server: a controller
// in an area with its flow and setpoint on FIC101.PV and FIC101.SP, and a
// level on the parameterless tag LI200.
class IOChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The executive outlives each test, so leftovers of an earlier one are cleared before the
        // objects are built.
        executive.Clear();
        SimulationObjectSystem& system = executive.system;
        // Add returns a general object, and the cast is right only as long as the class matches
        // the type constant in the same line.
        auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
        area->SetName("Boiler");
        auto* controller = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        controller->SetName("FIC101 Flow controller");
        // The membership supplies the first half of the path that found connections report,
        // "Boiler/FIC101 Flow controller".
        area->AddMember(controller);
        controller->dynamicVariables.AddLocalFloat("Flow");
        controller->dynamicVariables.AddLocalFloat("Setpoint");
        controller->dynamicVariables.AddLocalFloat("Level");
        // This IO object is kept, because the update test looks at the item it is bound to before
        // and after the dialog.
        flow = Attach(controller, "Flow", "FIC101.PV");
        Attach(controller, "Setpoint", "FIC101.SP");
        Attach(controller, "Level", "LI200");
        server = new ScanServer;
        // Shares ownership with the executive's list. The server stays alive through `held` when a
        // test empties that list, and the plain pointer beside it stays usable.
        held = Ptr<DCSIServer>(server);
        server->tags["FIC101"] = Ptr<DCSIItem>(new TestTag("FIC101", {"PV", "SP"}));
        server->tags["LI200"] = Ptr<DCSIItem>(new TestTag("LI200"));
        // The server knows this tag, but no IO object uses it. It supplies the "no existing
        // connections" row in the lists and the report.
        server->tags["TI900"] = Ptr<DCSIItem>(new TestTag("TI900", {"PV"}));
        executive.AddIOSystem(held);
        // Binding looks the tags up in the given servers, so it comes after the server has its
        // tags and has been added.
        flow->BindTags(&executive.ioSystems);
    }
    void TearDown() override
    {
        // The chooser is set for the whole program. Without this reset, the path picked by one
        // test would also answer a later one.
        SetReportPathChooser(nullptr);
        executive.Clear();
    }

    // Creates an analog IO object for one variable of `owner`. Two names are involved: tagName
    // takes the name of the owner's variable, while the name on the server goes into tagList as
    // the connection.
    SimIO* Attach(SimObj* owner, const std::string& variable, const std::string& tag)
    {
        auto* io = static_cast<SimIO*>(executive.system.Add(kTypeAnalog, true));
        io->tagName = variable;
        owner->TryAttach(io);
        io->tagList.AddConnection(tag, -1);
        return io;
    }

    SimulationExecutive& executive = GetSimulationExecutive();
    ScanServer* server = nullptr;
    Ptr<DCSIServer> held;
    SimIO* flow = nullptr;
};

// Reads one column from top to bottom. In the lost and changed lists column 0 is the element and
// column 1 its parameter.
std::vector<std::string> Rows(wxListCtrl* list, int column)
{
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(list->GetItemText(row, column).ToStdString());
    return rows;
}

TEST_F(IOChanges, ConnectionsAreFoundByTagAndParameter)
{
    std::vector<TagConnection> found;
    // The return value counts the matches of this call alone, while the vector may already hold
    // earlier ones.
    EXPECT_EQ(executive.FindConnections("FIC101", "PV", found), 1u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].elementName, "FIC101");
    EXPECT_EQ(found[0].parameter, "PV");
    EXPECT_EQ(found[0].variableName, "Flow");
    EXPECT_EQ(found[0].processItem, "Boiler/FIC101 Flow controller");
    // Found connections are appended.
    EXPECT_EQ(executive.FindConnections("LI200", "", found), 1u);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].variableName, "Level");
    // Each pair fails in its own way: a tag without its parameter, a prefix of a real tag, a tag
    // that no IO object uses, and a parameter with something added.
    for (const auto& [tag, parameter] : {std::pair{"FIC101", ""}, {"FIC10", "PV"}, {"TI900", "PV"}, {"FIC101", "PV.X"}})
        EXPECT_EQ(executive.FindConnections(tag, parameter, found), 0u) << tag << "." << parameter;
    // The index shows the IO objects as they were until it is dropped.
    Attach(static_cast<SimObj*>(executive.system.FindItemByName("FIC101 Flow controller", 0)), "Flow", "TI900.PV");
    EXPECT_EQ(executive.FindConnections("TI900", "PV", found), 0u);
    // Code that adds or removes connections has to call this before the next lookup. Above, the
    // new TI900.PV connection is not found; here the index is dropped, and the lookup that follows
    // builds it with that connection in it.
    executive.ForgetConnections();
    EXPECT_EQ(executive.FindConnections("TI900", "PV", found), 1u);
}

TEST_F(IOChanges, EachScanIsJudged)
{
    struct Case {
        std::vector<std::string> added, lost, mismatched;
        const char* message;
        // Whether the Print button, the remove box and the Update button are enabled, and last
        // whether the remove box is ticked.
        bool print, remove, update, removeChecked;
    };
    // Which lists hold entries decides the outcome. Empty lists leave nothing to do, new tags
    // alone allow an update but no printout, and lost or mismatched tags turn the message serious.
    // The remove box comes up ticked for the lost tag alone, but not when new and mismatched tags
    // come with it.
    const Case cases[] = {
        {{}, {}, {},
         "Odd changes have been detected in the external database. There are no new, lost, or changed entries. "
         "Instead the existing entries are in different locations. The simulation has already been updated for "
         "these new locations.",
         false, false, false, false},
        {{"NEW1", "NEW2"}, {}, {},
         "The external database has changed, but no serious problems have been detected. In addition to "
         "detecting new elements the addressing of existing elements may have changed. These minor changes are "
         "already done (independent of the 'update' button).",
         false, true, true, false},
        {{}, {"TI900"}, {},
         "Serious changes detected. You should dump the changes to file and examine the file before proceeding. "
         "Whether you decide to update or not the package may have made changes it deems safe. If you do not "
         "want any changes to the simulation, do not save it.",
         true, true, true, true},
        {{"NEW1"}, {"TI900"}, {"FIC101"},
         "Serious changes detected. You should dump the changes to file and examine the file before proceeding. "
         "Whether you decide to update or not the package may have made changes it deems safe. If you do not "
         "want any changes to the simulation, do not save it.",
         true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        server->newItems = c.added;
        server->lostItems = c.lost;
        server->mismatchedItems = c.mismatched;
        // One matched tag in each case gives its counter a value to show without making the
        // changes more serious.
        server->matchedItems = {"LI200"};
        // The constructor reads the lists, so they are filled first and a new dialog is built for
        // each case. None is shown, as the texts and states are set by then.
        wxIOChangesDetectedDlg dialog(&executive, held, Frame());
        EXPECT_FALSE(dialog.ScanFailed());
        auto text = [&](const char* name) { return XRCCTRL(dialog, name, wxStaticText)->GetLabel().ToStdString(); };
        EXPECT_EQ(text("ID_IOCHANGESDETECTED_MESSAGE_TEXT"), c.message);
        EXPECT_EQ(text("ID_IOCHANGESDETECTED_NEW_TEXT"), std::to_string(c.added.size()));
        EXPECT_EQ(text("ID_IOCHANGESDETECTED_LOST_TEXT"), std::to_string(c.lost.size()));
        EXPECT_EQ(text("ID_IOCHANGESDETECTED_MISMATCHED_TEXT"), std::to_string(c.mismatched.size()));
        EXPECT_EQ(text("ID_IOCHANGESDETECTED_MATCHED_TEXT"), "1");
        EXPECT_EQ(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton)->IsEnabled(), c.print);
        EXPECT_EQ(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_REMOVE_CHECK", wxCheckBox)->IsEnabled(), c.remove);
        EXPECT_EQ(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_UPDATE_BUTTON", wxButton)->IsEnabled(), c.update);
        EXPECT_EQ(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_REMOVE_CHECK", wxCheckBox)->GetValue(), c.removeChecked);
        EXPECT_EQ(Rows(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_NEW_LIST", wxListCtrl), 0), c.added);
    }
}

TEST_F(IOChanges, ListsShowEveryConnectionOfTheChangedTags)
{
    server->newItems = {"XV300"};
    // FIC101 has two connections and so fills two rows. TI900 has none but still gets a row, with
    // a remark in place of the parameter.
    server->lostItems = {"FIC101", "TI900"};
    server->mismatchedItems = {"LI200"};
    wxIOChangesDetectedDlg dialog(&executive, held, Frame());
    auto* lost = XRCCTRL(dialog, "ID_IOCHANGESDETECTED_LOST_LIST", wxListCtrl);
    auto* changed = XRCCTRL(dialog, "ID_IOCHANGESDETECTED_MISMATCHED_LIST", wxListCtrl);
    EXPECT_EQ(Rows(lost, 0), (std::vector<std::string>{"FIC101", "FIC101", "TI900"}));
    EXPECT_EQ(Rows(lost, 1), (std::vector<std::string>{"PV", "SP", "no existing connections"}));
    EXPECT_EQ(Rows(changed, 0), std::vector<std::string>{"LI200"});
    // LI200 is connected as a whole, without a parameter, so its second column stays empty. That
    // differs from the remark for a tag with no connections.
    EXPECT_EQ(Rows(changed, 1), std::vector<std::string>{""});
    wxListItem heading;
    // GetColumn fills in just what the mask asks for, and without the text flag the heading would
    // come back empty.
    heading.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(lost->GetColumn(1, heading));
    EXPECT_EQ(heading.GetText(), "Connection");
    EXPECT_EQ(lost->GetColumnWidth(0), 70);
    // The content has been checked by now. The dialog is run so that it is on screen for the
    // picture, and its result is not used.
    RunModal(dialog, [&] {
        Screenshot(&dialog, "io_changes_dialog.png");
        Click(dialog.FindWindow(wxID_CANCEL));
    });
}

TEST_F(IOChanges, FailedScansAreSaidAndLeaveOnlyTheUpdateButton)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    Ptr<DCSIServer> userDefined = factory->CreateServer(factory->GetConnectionName(kUserDefined));
    ASSERT_TRUE(userDefined);
    auto* unsynchronised = new ScanServer;
    // Still connected, but without its diagnostic, so the dialog gets past the connection and
    // fails at the step after it.
    unsynchronised->diagnostic = false;
    auto* unreachable = new ScanServer;
    // Both flags are cleared. With `connectable` left true, the dialog's own attempt to connect
    // would succeed.
    unreachable->connected = unreachable->connectable = false;
    struct Case {
        Ptr<DCSIServer> server;
        const char* message;
    };
    // The null entry stands for a server that this program cannot supply. The table's Ptr entries
    // own the two plain servers made above, which is why one can still be examined after the loop.
    const Case cases[] = {
        {nullptr, "Failed to perform scan.  The required DCS Server is unavailable in this version of the application."},
        {userDefined, "Failed to perform scan.  Unable to connect DCS Server to the DCS."},
        {Ptr<DCSIServer>(unreachable), "Failed to perform scan.  Unable to connect DCS Server to the DCS."},
        {Ptr<DCSIServer>(unsynchronised), "Failed to perform scan.  Unable to syncronize with DCS."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        wxIOChangesDetectedDlg dialog(&executive, c.server, Frame());
        EXPECT_TRUE(dialog.ScanFailed());
        EXPECT_EQ(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_MESSAGE_TEXT", wxStaticText)->GetLabel(), c.message);
        // A question mark and not a zero, because zero would claim a scan that found nothing.
        for (const char* counter : {"ID_IOCHANGESDETECTED_NEW_TEXT", "ID_IOCHANGESDETECTED_LOST_TEXT",
                                    "ID_IOCHANGESDETECTED_MISMATCHED_TEXT", "ID_IOCHANGESDETECTED_MATCHED_TEXT"})
            EXPECT_EQ(XRCCTRL(dialog, counter, wxStaticText)->GetLabel(), "?");
        EXPECT_FALSE(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(wxID_CANCEL)->IsEnabled());
        // "Update" only closes: nothing is applied and the server is not initialised.
        const int result =
            RunModal(dialog, [&] { Click(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_UPDATE_BUTTON", wxButton)); });
        EXPECT_EQ(result, wxID_OK);
    }
    // The update test expects an entry in this list after the same click. Here the scan failed, so
    // the list has to be empty.
    EXPECT_TRUE(unsynchronised->initializations.empty());
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode hands the bytes over as they lie on disk. A file that cannot be opened gives an
    // empty string, which then fails the comparison in the test.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A global, so that the path choosers can be lambdas without a capture.
std::string g_reportPath;

TEST_F(IOChanges, TheReportHasALineForEachConnection)
{
    server->lostItems = {"FIC101", "TI900"};
    server->mismatchedItems = {};
    server->newItems = {"XV300"};
    wxIOChangesDetectedDlg dialog(&executive, held, Frame());
    g_reportPath = (g_folder / "changes.txt").string();
    // Takes the place of the file dialog, which would open another modal loop when Print is
    // clicked.
    SetReportPathChooser([](wxWindow*) { return g_reportPath; });
    RecordingNotice notice;
    RunModal(dialog, [&] {
        Click(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton));
        Click(dialog.FindWindow(wxID_CANCEL));
    });
    // A report that was written says nothing. A text in this list would be the complaint about a
    // failed write.
    EXPECT_TRUE(notice.texts.empty());
    // An element's name stands on the first of its lines only, so the SP line begins blank. A
    // section without tags has a remark in place of the table, heading included. New tags such as
    // XV300 do not appear in the report.
    EXPECT_EQ(ReadFile(g_reportPath),
              "Lost Tags\n"
              "\n"
              "|--- Element Name ----| Parameter -|- Variable Name --|--- Process Item ---\n"
              "                FIC101           PV               Flow Boiler/FIC101 Flow controller\n"
              "                                 SP           Setpoint Boiler/FIC101 Flow controller\n"
              "                 TI900 no existing connections                    \n"
              "\n\n\n"
              "Changed Tags\n"
              "\n"
              "  no changed tags\n"
              "\n\n");
}

TEST(TagChangesReport, EmptySectionsSayNoTags)
{
    // The fields are element, parameter, variable and process item, in that order. The empty
    // parameter must leave a blank column, so that the variable name stays under its heading.
    const std::vector<TagConnection> changed = {{"LI200", "", "Level", "Tank"}};
    // The flag after each list is true for the empty section and false for the one with rows. The
    // first call mixes the two, and the second has both sections empty.
    EXPECT_EQ(TagChangesReport({}, true, changed, false),
              "Lost Tags\n\n  no lost tags\n\n\n\n\n\nChanged Tags\n\n"
              "|--- Element Name ----| Parameter -|- Variable Name --|--- Process Item ---\n"
              "                 LI200                           Level Tank\n");
    EXPECT_EQ(TagChangesReport({}, true, {}, true),
              "Lost Tags\n\n  no lost tags\n\n\n\n\n\nChanged Tags\n\n  no changed tags\n\n\n");
}

TEST_F(IOChanges, AReportThatCannotBeWrittenIsSaidAndTheDialogStays)
{
    server->lostItems = {"TI900"};
    wxIOChangesDetectedDlg dialog(&executive, held, Frame());
    // The folder named is a file: nothing can be written there.
    const std::filesystem::path blocker = g_folder / "blocker";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the dialog tries to write below this path.
    std::ofstream(blocker) << "kept";
    g_reportPath = (blocker / "changes.txt").string();
    SetReportPathChooser([](wxWindow*) { return g_reportPath; });
    RecordingNotice notice;
    RunModal(dialog, [&] {
        Click(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton));
        // A failed write is reported but does not end the dialog, so the user can pick another
        // file.
        EXPECT_TRUE(dialog.IsModal());
        // No name chosen: nothing happens.
        SetReportPathChooser([](wxWindow*) { return std::string(); });
        Click(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_PRINT_BUTTON", wxButton));
        Click(dialog.FindWindow(wxID_CANCEL));
    });
    // The whole list is compared, so this also proves that the second click, with an empty path,
    // showed no message.
    EXPECT_EQ(notice.texts, std::vector<std::string>{"Problem writing data to '" + g_reportPath + "', operation aborted."});
    EXPECT_EQ(notice.captions, std::vector<std::string>{"Tarvik"});
    EXPECT_EQ(ReadFile(blocker), "kept");
}

TEST_F(IOChanges, UpdateBindsTheChangedTagsAgainAndInitialisesTheServer)
{
    server->lostItems = {"TI900"};
    server->mismatchedItems = {"FIC101"};
    wxIOChangesDetectedDlg dialog(&executive, held, Frame());
    // The scan gave FIC101 new parameters; the IO objects still hold the old ones.
    Ptr<DCSIItem> before = flow->tagList.GetItem(0);
    ASSERT_TRUE(before);
    // Puts a new object under the same name. `before` keeps the old one alive, so the new object
    // cannot get its address, and comparing the two pointers below means something.
    server->tags["FIC101"] = Ptr<DCSIItem>(new TestTag("FIC101", {"PV", "SP"}));
    // Cleared first, so that the mark found at the end can come only from the update.
    flow->SetChanged(false);
    const int result = RunModal(dialog, [&] { Click(XRCCTRL(dialog, "ID_IOCHANGESDETECTED_UPDATE_BUTTON", wxButton)); });
    EXPECT_EQ(result, wxID_OK);
    // One call, with removal asked for. The test never touched the remove box, so the flag comes
    // from the state in which the dialog set it.
    EXPECT_EQ(server->initializations, std::vector<bool>{true});
    Ptr<DCSIItem> after = flow->tagList.GetItem(0);
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    // Being another object than before is not enough. It has to be the very item the server now
    // returns for that name.
    EXPECT_EQ(after.get(), server->FindItem("FIC101.PV").get());
    EXPECT_TRUE(flow->changed);
}

TEST_F(IOChanges, AConfigurationLoadShowsTheScanOfItsServer)
{
    // Saved without servers, so that the load finds the IO objects in the file.
    const std::string file = (g_folder / "scan.sos").string();
    executive.ioSystems.clear();
    ASSERT_TRUE(executive.Save(&file, nullptr, 0, false));
    // Added after saving, so the file contains no server, yet the load finds this one in place.
    executive.AddIOSystem(held);
    server->connected = false; // the load connects it
    server->lostItems = {"FIC101"};
    bool shown = false;
    std::vector<std::string> lostRows;
    // RunModal cannot serve here, because the dialog is created deep inside the load. This timer
    // looks for it every 100 ms from within whatever loop is running.
    wxTimer answer;
    // The load's modal dialog is answered from inside its loop, under the watchdog below.
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxIOChangesDetectedDlg*>(window);
            if (!dialog || !dialog->IsModal())
                continue;
            shown = true;
            // Read before the click, because the click ends the dialog and the list may be gone
            // with it.
            lostRows = Rows(XRCCTRL(*dialog, "ID_IOCHANGESDETECTED_LOST_LIST", wxListCtrl), 1);
            Click(XRCCTRL(*dialog, "ID_IOCHANGESDETECTED_UPDATE_BUTTON", wxButton));
            // Returns without starting the timer again, so one dialog is answered. A second one
            // would be left to the watchdog.
            return;
        }
        // The dialog is not up yet. The timer fires once per start, so it is set again for the
        // next look.
        answer.StartOnce(100);
    });
    answer.StartOnce(100);
    wxTimer watchdog;
    bool hung = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal()) {
                hung = true;
                open->EndModal(wxID_ABORT);
            }
    });
    // Longer than the limit in RunModal, since it has to cover the load itself as well as the
    // dialog.
    watchdog.StartOnce(15000);
    RecordingNotice notice;
    // Returns once the dialog inside it has been answered, so both timers do their work during
    // this call.
    executive.Open(file, false, "");
    watchdog.Stop();
    answer.Stop();
    EXPECT_FALSE(hung);
    EXPECT_TRUE(shown);
    // Column 1 of the lost list: the parameters of the two connections to FIC101.
    EXPECT_EQ(lostRows, (std::vector<std::string>{"PV", "SP"}));
    EXPECT_EQ(server->initializations, std::vector<bool>{true});
    EXPECT_EQ(server->starts, 2); // the load starts a server whose scan was applied
}

// --- Hot-key selection -------------------------------------------------------------

void Press(wxWindow* keyText, int code)
{
    // Hands the control a key-down event of its own making. The test does not depend on focus or
    // keyboard layout, and the event carries no modifier state, so the Ctrl in the expected texts
    // comes from the dialog's box.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(keyText);
    keyText->GetEventHandler()->ProcessEvent(key);
}

TEST(HotKeySelect, KeysAreCheckedAgainstTheListAndShownByName)
{
    // As the hot-key list's caller would: the record of an area and the configuration's hot keys.
    HotKeyList& list = GetSimulationExecutive().tables.areaHotKeys;
    // This is the executive's own list and not a copy, so it is emptied before the test and again
    // at the end.
    list.keys.clear();
    HotKey taken;
    taken.kind = HotKey::kArea;
    taken.keyCode = 'B';
    // The value 1 is Ctrl, so the combination already taken is Ctrl + B, while a plain B is still
    // free.
    taken.modifiers = 1;
    list.keys.push_back(taken);
    HotKey edited;
    edited.kind = HotKey::kArea;
    HotKeySelectDialog dialog(Frame(), edited, &list);
    auto* keyText = XRCCTRL(dialog, "ID_HOTKEYSELECT_KEY_TEXT", wxKeyTextCtrl);
    auto* message = XRCCTRL(dialog, "ID_HOTKEYSELECT_MESSAGE_TEXT", wxStaticText);
    auto* ok = XRCCTRL(dialog, "ID_HOTKEYSELECT_OK_BUTTON", wxButton);
    auto* ctrl = XRCCTRL(dialog, "ID_HOTKEYSELECT_CTRL_CHECK", wxCheckBox);
    ASSERT_TRUE(keyText && message && ok && ctrl);
    // No key has been chosen yet, and a hot key without one cannot be accepted.
    EXPECT_FALSE(ok->IsEnabled());

    struct Step {
        int key;       // a key pressed, or 0 for the Ctrl box clicked
        const char* text;
        const char* message;
        int32_t code;  // the record's virtual-key code afterwards
    };
    // The steps build on each other. A plain B is accepted, and the box then turns it into Ctrl +
    // B, so pressing B again meets the entry in the list and is refused. A refused key leaves the
    // earlier one in place: after Escape the record still holds F24, 0x87.
    const Step steps[] = {
        {WXK_CONTROL, "", "", 0},                                       // a modifier alone changes nothing
        {' ', "", "That selection is in not available.", 0},
        {WXK_NUMPAD_MULTIPLY, "", "That selection is in not available.", 0},
        {WXK_DIVIDE, "", "That selection is in not available.", 0},
        {'B', "B", "", 'B'},
        {0, "Ctrl + B", "", 'B'},                                        // the box is not checked against the list
        {'B', "Ctrl + B", "That selection is in use.", 'B'},
        {WXK_ALT, "Ctrl + B", "That selection is in use.", 'B'},        // GTK's Alt is a modifier too
        {WXK_NUMPAD7, "Ctrl + Keypad 7", "", 0x67},
        {WXK_NUMPAD_ADD, "Ctrl + Keypad +", "", 0x6B},
        {WXK_SUBTRACT, "Ctrl + Keypad -", "", 0x6D},
        {WXK_NUMPAD_DECIMAL, "Ctrl + Keypad .", "", 0x6E},
        {WXK_NUMPAD_SEPARATOR, "Ctrl + Keypad \\", "", 0x6C},
        {WXK_END, "Ctrl + End", "", 0x23},
        {WXK_LEFT, "Ctrl + Left Arrow", "", 0x25},
        {WXK_F24, "Ctrl + F24", "", 0x87},
        {WXK_ESCAPE, "Ctrl + F24", "That selection is in not available.", 0x87},
        {'7', "Ctrl + 7", "", '7'},
    };
    const int result = RunModal(dialog, [&] {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            if (step.key == 0)
                Click(ctrl);
            else
                Press(keyText, step.key);
            EXPECT_EQ(keyText->GetValue(), step.text);
            // The message is compared after ordinary keys alone. For the two modifiers and the box
            // click, the text and the key code are what is checked.
            if (step.key != WXK_CONTROL && step.key != WXK_ALT && step.key != 0) {
                EXPECT_EQ(message->GetLabel(), step.message);
            }
            EXPECT_EQ(dialog.GetHotKey().keyCode, step.code);
            // The button follows the stored key and not the last message. It stays enabled after a
            // refused key, because the key accepted earlier still stands.
            EXPECT_EQ(ok->IsEnabled(), step.code != 0);
        }
        // A key typed on the real keyboard reaches the dialog, not the text.
        keyText->SetFocus();
        Settle();
        // The window manager may keep the focus elsewhere, and then the key would go to another
        // window. In that case this part is skipped without failing.
        if (wxWindow::FindFocus() == keyText) {
            wxUIActionSimulator keyboard;
            keyboard.Char(WXK_HOME);
            Settle();
            // The Ctrl box is still ticked from the table's steps, so the name is shown with its
            // prefix.
            EXPECT_EQ(keyText->GetValue(), "Ctrl + Home");
        }
        Screenshot(&dialog, "hot_key_select_dialog.png");
        dialog.Close(false); // refused
        Settle();
        Click(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    // The Ctrl box gives the 1. The kind is not something the dialog edits, so it must come back
    // as it went in.
    EXPECT_EQ(dialog.GetHotKey().modifiers, 1);
    EXPECT_EQ(dialog.GetHotKey().kind, HotKey::kArea);
    list.keys.clear();
}

TEST(HotKeySelect, OkWaitsForAKeyAndCancelEnds)
{
    HotKey edited;
    // The value 4 is Shift, which is why that box comes up ticked and why Q is shown as "Shift +
    // Q".
    edited.modifiers = 4;
    HotKeySelectDialog dialog(Frame(), edited, nullptr);
    EXPECT_TRUE(XRCCTRL(dialog, "ID_HOTKEYSELECT_SHIFT_CHECK", wxCheckBox)->GetValue());
    const int result = RunModal(dialog, [&] {
        // Without a key "Ok" does nothing, even when its event arrives.
        Post(XRCCTRL(dialog, "ID_HOTKEYSELECT_OK_BUTTON", wxButton), wxEVT_BUTTON);
        Settle();
        EXPECT_TRUE(dialog.IsModal());
        // A null list leaves nothing to compare with, so the key is accepted and the button would
        // now work. The test leaves by Cancel all the same.
        Press(XRCCTRL(dialog, "ID_HOTKEYSELECT_KEY_TEXT", wxKeyTextCtrl), 'Q'); // no list: nothing is taken
        EXPECT_EQ(XRCCTRL(dialog, "ID_HOTKEYSELECT_KEY_TEXT", wxKeyTextCtrl)->GetValue(), "Shift + Q");
        Click(dialog.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// --- Background options -------------------------------------------------------------

class GridOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSimulationExecutive().Clear();
        area = static_cast<ProcessArea*>(GetSimulationExecutive().system.Add(kTypeProcessArea, true));
        area->drawing.SetColour(10, 200, 30);
        // This bit makes the area use its own colour. With it set the dialog starts on "Local
        // color", and choosing "Default color" has to clear it.
        area->drawing.flags |= 0x10;
        // The id 7 belongs to no real material. It only has to match the number that the name
        // lookup below answers to.
        area->drawing.SetPicture(MaterialId::Untracked(7));
        // The program's real options, which are not put back afterwards. Each test of this fixture
        // gets these values anew, so the changes of one do not reach the next.
        UserOptions& options = g_UserOptions;
        options.gridWidth = 8;
        options.gridHeight = 12;
        options.gridVisible = 1;
        // The three channels differ from each other here and in the other colours, so a swapped
        // channel or a mixed-up swatch shows in the comparison.
        options.gridColorRed = 1, options.gridColorGreen = 2, options.gridColorBlue = 3;
        options.screenColorRed = 250, options.screenColorGreen = 240, options.screenColorBlue = 20;
        // The lookup is replaced for the whole program, and the old one is kept for TearDown. With
        // it the dialog can show a file name without an image being loaded.
        previousLookup = SetMaterialNameLookup([](const MaterialId& image) {
            return image.GetId() == 7 ? std::string("plant_floor.png") : std::string();
        });
    }
    void TearDown() override
    {
        SetMaterialNameLookup(previousLookup);
        GetSimulationExecutive().Clear();
        // Set back on its own, because the test without an area writes this field directly.
        GetSimulationExecutive().backgroundImage = MaterialId();
    }

    ProcessArea* area = nullptr;
    MaterialNameLookup previousLookup = nullptr;
};

TEST_F(GridOptions, OkStoresTheGridTheColoursAndTheAreaSettings)
{
    wxGridOptionsDlg dialog(area, Frame());
    auto* width = XRCCTRL(dialog, "ID_GRIDOPTIONS_WIDTH_TEXT", wxTextCtrl);
    auto* height = XRCCTRL(dialog, "ID_GRIDOPTIONS_HEIGHT_TEXT", wxTextCtrl);
    EXPECT_EQ(width->GetValue(), "8");
    EXPECT_EQ(height->GetValue(), "12");
    EXPECT_TRUE(XRCCTRL(dialog, "ID_GRIDOPTIONS_LOCAL_COLOR_RADIO", wxRadioButton)->GetValue());
    EXPECT_TRUE(XRCCTRL(dialog, "ID_GRIDOPTIONS_FILE_CHECK", wxCheckBox)->GetValue());
    EXPECT_EQ(XRCCTRL(dialog, "ID_GRIDOPTIONS_FILE_NAME_STATIC", wxStaticText)->GetLabel(), "plant_floor.png");
    // A Change button is shown for the selected choice alone. The area starts on its local colour,
    // so the one for the default colour is hidden.
    EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_BUTTON", wxButton)->IsShown());
    EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_GRID_COLOR_STATICBOX", wxStaticBox)->IsShown());
    const int result = RunModal(dialog, [&] {
        // The swatches are painted where the hidden boxes were: default, local, grid.
        EXPECT_EQ(SwatchColours(dialog),
                  (std::vector<wxColour>{wxColour(250, 240, 20), wxColour(10, 200, 30), wxColour(1, 2, 3)}));
        // The hidden box marks the place of its swatch. Moving the box in the form moves the
        // painted colour with it.
        EXPECT_EQ(dialog.SwatchRect(2), XRCCTRL(dialog, "ID_GRIDOPTIONS_GRID_COLOR_STATICBOX", wxStaticBox)->GetRect());
        Screenshot(&dialog, "grid_options_dialog.png");
        // ChangeValue raises no text event, so the sizes have to be taken from the controls when
        // OK is clicked.
        width->ChangeValue("0");    // stored as 1
        height->ChangeValue("1e3"); // not an integer: kept
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_DEFAULT_COLOR_RADIO", wxRadioButton));
        EXPECT_TRUE(XRCCTRL(dialog, "ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_BUTTON", wxButton)->IsShown());
        EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_BUTTON", wxButton)->IsShown());
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_GRID_INVISIBLE_RADIO", wxRadioButton));
        EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_GRID_COLOR_BUTTON", wxButton)->IsShown());
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(result, wxID_OK);
    const UserOptions& options = g_UserOptions;
    // The typed 0 lies below the smallest size and is raised to 1. The height keeps its 12,
    // because "1e3" is refused as a whole and not read as 1.
    EXPECT_EQ(options.gridWidth, 1);
    EXPECT_EQ(options.gridHeight, 12);
    EXPECT_EQ(options.gridVisible, 0);
    EXPECT_EQ(options.gridColorBlue, 3); // kept although the grid is hidden
    EXPECT_EQ(options.screenColorRed, 250);
    // The bit alone is cleared. The local colour and the picture stay stored, as the next two
    // checks show, so a later return to the local colour finds it again.
    EXPECT_EQ(area->drawing.flags & 0x10, 0);
    EXPECT_EQ(area->drawing.green, 200);
    EXPECT_EQ(area->drawing.GetPicture().GetId(), 7);
}

TEST_F(GridOptions, ClearingTheFileRemovesTheImageAtOnceAndCancelKeepsTheRest)
{
    wxGridOptionsDlg dialog(area, Frame());
    const int result = RunModal(dialog, [&] {
        // Typed but not confirmed, so the stored width has to be 8 at the end.
        XRCCTRL(dialog, "ID_GRIDOPTIONS_WIDTH_TEXT", wxTextCtrl)->ChangeValue("40");
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_FILE_CHECK", wxCheckBox));
        EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_CHANGE_FILE_BUTTON", wxButton)->IsShown());
        EXPECT_EQ(XRCCTRL(dialog, "ID_GRIDOPTIONS_FILE_NAME_STATIC", wxStaticText)->GetLabel(), "");
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_DEFAULT_COLOR_RADIO", wxRadioButton));
        Click(dialog.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // The picture was removed by the click itself, so Cancel does not bring it back. The width and
    // the colour choice, by contrast, wait for OK and are unchanged.
    EXPECT_TRUE(area->drawing.GetPicture().IsEmpty());
    EXPECT_EQ(g_UserOptions.gridWidth, 8);
    EXPECT_NE(area->drawing.flags & 0x10, 0);
}

TEST_F(GridOptions, WithoutAnAreaTheImageIsTheSimulationsAndNoLocalColourIsOffered)
{
    // Without an area the dialog works on this image, so it gets the id for which the fixture's
    // lookup has a name.
    GetSimulationExecutive().backgroundImage = MaterialId::Untracked(7);
    wxGridOptionsDlg dialog(nullptr, Frame());
    EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_LOCAL_COLOR_RADIO", wxRadioButton)->IsShown());
    EXPECT_FALSE(XRCCTRL(dialog, "ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_BUTTON", wxButton)->IsShown());
    EXPECT_EQ(XRCCTRL(dialog, "ID_GRIDOPTIONS_FILE_NAME_STATIC", wxStaticText)->GetLabel(), "plant_floor.png");
    const int result = RunModal(dialog, [&] {
        Screenshot(&dialog, "grid_options_without_area.png");
        // Index 1 is the local colour. The grey is the untouched background of the canvas and not
        // a colour the dialog chose.
        EXPECT_EQ(SwatchColours(dialog)[1], wxColour(128, 128, 128)); // no local swatch
        // A valid integer below the smallest size, so it is stored as 1 and not ignored like text
        // that is no number.
        XRCCTRL(dialog, "ID_GRIDOPTIONS_HEIGHT_TEXT", wxTextCtrl)->ChangeValue("-5");
        Click(XRCCTRL(dialog, "ID_GRIDOPTIONS_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(g_UserOptions.gridHeight, 1);
    EXPECT_EQ(GetSimulationExecutive().backgroundImage.GetId(), 7);
}

TEST(GridSize, TypedSizesAreReadAsBaseTenIntegers)
{
    struct Case {
        const char* text;
        bool read;
        int32_t size;
    };
    // A leading blank or plus sign is accepted, but anything after the digits refuses the whole
    // text. Numbers below 1 count as read and become 1. 99999999999 does not fit in 32 bits and is
    // refused, not cut down.
    const Case cases[] = {
        {"25", true, 25},          {" 7", true, 7},          {"+3", true, 3},
        {"0", true, 1},            {"-12", true, 1},         {"", false, 0},
        {"abc", false, 0},         {"12px", false, 0},       {"1,5", false, 0},
        {"99999999999", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        int32_t size = 0;
        EXPECT_EQ(ParseGridSize(c.text, size), c.read) << c.text;
        // After a refusal the size is not compared, so what the function leaves in it is not laid
        // down here.
        if (c.read) {
            EXPECT_EQ(size, c.size) << c.text;
        }
    }
}

TEST_F(GridOptions, ThePictureViewsCommandMarksTheDocumentModified)
{
    // Cleared first, so that the mark at the end can come only from this command.
    g_CentralCommand.SetModified(false);
    wxTimer answer;
    // The command opens the dialog itself and returns after it has closed, so the OK click has to
    // come from a timer that runs inside the modal loop.
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxGridOptionsDlg*>(window); dialog && dialog->IsModal()) {
                Click(XRCCTRL(*dialog, "ID_GRIDOPTIONS_OK_BUTTON", wxButton));
                return;
            }
        // Reached when the dialog is not open yet; the timer looks again in 100 ms.
        answer.StartOnce(100);
    });
    answer.StartOnce(100);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal())
                open->EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(10000);
    // Blocks until the timer above has clicked OK. The result is true although no setting was
    // altered, and the document counts as modified all the same.
    EXPECT_TRUE(EditBackgroundOptions(area, Frame()));
    watchdog.Stop();
    EXPECT_TRUE(g_CentralCommand.IsModified());
}

} // namespace
} // namespace tarvik

// Fills in the settings of the shared GUI test program and leaves the start, the tests and the
// exit code to RunGuiTests.
int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_dialogs_io_";
    // Typed numbers are read the same under a desktop whose decimal mark is a comma.
    program.germanLocale = true;
    program.end = tarvik::GuiTestProgram::End::Destroy;
    // A callback, so that this runs as part of the program's own start. The folder has to be
    // stored before a test builds a path from it.
    program.beforeStart = [] {
        tarvik::g_folder = tarvik::GuiTestFolder();
        tarvik::InstallSimulationDocument();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
