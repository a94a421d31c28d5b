// The user input, measurement-system, unit-name, port, create-executable and
// small dialogs under a display, in the real program: their forms, then each
// dialog driven as a user would, opened from its real opener where it has one,
// with every modal loop under a watchdog.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/dialogs/add_port_dialog.h"
#include "app/dialogs/create_executable_dialog.h"
#include "app/dialogs/metric_dialog.h"
#include "app/dialogs/port_values_list.h"
#include "app/dialogs/ports_list.h"
#include "app/dialogs/selected_port.h"
#include "app/dialogs/small_dialogs.h"
#include "app/dialogs/unit_name_dialog.h"
#include "app/dialogs/user_input_dialog.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/subsystem_links.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "core/base/user_notice.h"
#include "language/units/unit_converter.h"
#include "language/values/object_values.h"
#include "language/values/scalar_values.h"
#include "libraries/library_entry.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"

namespace tarvik {

// The argument list plays the part of a command line: "studio" stands where the program name goes,
// and "/editor" is the one switch handed to the program.
class DialogsApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", "/editor"}; }
};

} // namespace tarvik

// Makes this class the one that wxWidgets instantiates but writes no main(), since this program
// defines its own at the end. The macro has to stand at global scope, which is why the namespace
// is closed before it and opened again after.
wxIMPLEMENT_APP_NO_MAIN(tarvik::DialogsApp);

namespace tarvik {
namespace {

namespace fs = std::filesystem;
// Stays empty until the beforeStart hook in main fills it, so it must not be read while static
// objects are being constructed.
fs::path g_folder;


// Parent for the dialogs under test. It can be null when there is no main frame, which Screenshot
// checks before using it.
wxWindow* Frame()
{
    return GetMainFrameOrNull();
}

// Records message boxes and questions and answers the questions in turn; a
// question nobody expected fails the test and is answered no.
class RecordingNotice : public UserNotice {
public:
    // Members are initialized in declaration order and previous_ is declared last, so the answers
    // and both record vectors exist before this object is installed as the receiver of notices.
    explicit RecordingNotice(std::deque<bool> replies = {}) : answers(std::move(replies)), previous_(SetUserNotice(this))
    {
    }
    // Puts back the notice that was active before. Nested instances therefore have to end in
    // reverse order of creation, which block scope gives them.
    ~RecordingNotice() override { SetUserNotice(previous_); }
    void Show(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    // Questions go into the same vectors as plain messages, so a test can compare the whole
    // sequence of texts in the order they appeared. A text and its caption share an index.
    bool Ask(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        // ADD_FAILURE records the failure without returning, so the dialog that asked still gets
        // an answer and its modal loop can end.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Gives an empty string when nothing has been recorded, so comparing it with an expected text
    // fails normally instead of reading from an empty vector.
    std::string Last() const { return texts.empty() ? std::string() : texts.back(); }

    // Public so that a test can refill the queue halfway through, as the port deletion test does
    // before its last question.
    std::deque<bool> answers;
    std::vector<std::string> texts, captions;

private:
    UserNotice* previous_;
};

// Ends every modal loop still running when it fires, and fails the test.
class Watchdog {
public:
    // The timer handler captures this object by address, so a watchdog has to stay where it was
    // created; RunModal keeps it on the stack for the length of the loop.
    explicit Watchdog(int milliseconds)
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // Goes through all top-level windows instead of one known dialog, because a step may
            // have opened a second modal dialog on top of the first, and the outer loop cannot go
            // on until the inner one has ended.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal()) {
                    fired = true;
                    open->EndModal(wxID_ABORT);
                }
        });
        // Fires once. A modal loop that is entered after that moment is not ended by this
        // watchdog.
        timer_.StartOnce(milliseconds);
    }
    ~Watchdog() { timer_.Stop(); }
    bool fired = false;

private:
    wxTimer timer_;
};

// Shows `dialog` modally and runs `steps` inside its loop.
int RunModal(wxDialog& dialog, const std::function<void()>& steps)
{
    // 15 seconds is longer than the 10 seconds WhenModal waits, so a dialog awaited from the start
    // of the steps is reported as missing before its outer loop is ended by force.
    Watchdog watchdog(15000);
    // Queued before ShowModal, which blocks; the call is carried out once the modal loop handles
    // pending events. Capturing by reference is sound because this function does not return until
    // that loop has ended.
    dialog.CallAfter([&] {
        Settle();
        steps();
    });
    const int result = dialog.ShowModal();
    // The failure names the dialog by its title, since the result alone (wxID_ABORT) would not
    // tell which loop hung.
    EXPECT_FALSE(watchdog.fired) << "the modal loop of \"" << dialog.GetTitle() << "\" did not end";
    return result;
}

// Runs `steps` on the next dialog of type T once its modal loop runs: the
// dialogs that other windows open themselves.
template <class T>
void WhenModal(std::function<void(T&)> steps)
{
    // Call this before the action that opens the dialog: the opener blocks inside ShowModal, so
    // nothing written after it could reach the dialog. The timer lives on the heap because this
    // function returns long before the dialog appears.
    auto* poll = new wxTimer;
    const wxLongLong started = wxGetLocalTimeMillis();
    // The captures are copies, as the parameters and locals of WhenModal are gone by the time the
    // timer ticks.
    poll->Bind(wxEVT_TIMER, [poll, steps, started](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) {
                // The steps run nested loops: nothing of this handler is touched after them.
                wxTimer* self = poll;
                // A local copy of the steps, so that running them does not depend on the handler's
                // captures staying alive through the nested event loops.
                const std::function<void(T&)> act = steps;
                // The timer must be stopped before the steps run. They process events, and a
                // further tick after 20 ms would find the same modal dialog and run the steps a
                // second time.
                self->Stop();
                Settle();
                act(*dialog);
                // Deleting the timer here would destroy the very handler that is executing, so the
                // deletion is left to the event loop.
                wxTheApp->CallAfter([self] { delete self; });
                return;
            }
        // Gives up after 10 seconds, so that a dialog that does not open turns into a test failure
        // and the timer does not keep ticking into later tests.
        if (wxGetLocalTimeMillis() - started > 10000) {
            poll->Stop();
            wxTheApp->CallAfter([poll] { delete poll; });
            ADD_FAILURE() << "the awaited dialog was never shown";
        }
    });
    poll->Start(20);
}

// ProcessEvent runs the handlers before it returns. If a handler opens a modal dialog, this call
// comes back only after that dialog is closed, so the steps for it must already be waiting in
// WhenModal. Being a command event, it also travels up from the control to its dialog.
void Post(wxWindow* control, wxEventType type, int value = 0)
{
    // A failed ASSERT leaves this helper but not the test that called it; the caller goes on with
    // its next line.
    ASSERT_NE(control, nullptr);
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // The number carried by the event: the selected index for a choice, 1 for a radio button that
    // is on, 0 for a button press.
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// Sends the click event directly, so a disabled button reacts as well. Tests that care about the
// enabled state check it separately, and some use this to reach the check behind the OK button.
void Press(wxWindow* button)
{
    Post(button, wxEVT_BUTTON);
}

// The search is case-sensitive. An entry that is missing ends the helper before anything is
// selected, with the wanted text in the failure message.
void Choose(wxChoice* choice, const wxString& text)
{
    const int at = choice->FindString(text, true);
    ASSERT_NE(at, wxNOT_FOUND) << text;
    // Setting the selection from code sends no event, so the event a user's choice would cause is
    // posted by hand afterwards. The order matters, because handlers may read the selection from
    // the control.
    choice->SetSelection(at);
    Post(choice, wxEVT_CHOICE, at);
}

// As with Choose, SetValue only changes the state of the button; the dialog learns of it through
// the event posted next.
void Pick(wxRadioButton* radio)
{
    radio->SetValue(true);
    Post(radio, wxEVT_RADIOBUTTON, 1);
}

// Types into the focused control with the real keyboard.
void Type(wxTextCtrl* text, const char* characters)
{
    // Simulated keys go to whatever window has the focus, so focus is set first and given time to
    // arrive. With all the text selected, the typed characters replace the old content instead of
    // adding to it.
    text->SetFocus();
    text->SelectAll();
    Settle();
    wxUIActionSimulator keys;
    // Real keystrokes respect the control's length limit, while SetValue does not, which is why
    // the length limit test types its text.
    keys.Text(characters);
    Settle();
}

// Tells the list's handlers about a selection or an activation without changing the row's own
// selected state. A test that uses it checks what the handlers do, not what the list highlights.
void PostListEvent(wxListCtrl* list, wxEventType type, long row)
{
    wxListEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.SetIndex(row);
    list->GetEventHandler()->ProcessEvent(event);
}

// The window of a report list that the mouse really lands on, and the point in
// it that lies on a row's cell.
wxWindow* RowArea(wxListCtrl* list)
{
    // The generic list control draws its rows in an inner child window whose class is internal to
    // wxWidgets, so it is recognized by its class name. Where no such child exists, the list
    // itself receives the mouse.
    for (wxWindow* child : list->GetChildren())
        if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow")
            return child;
    return list;
}

// The middle of a row where the list's own hit test finds it: the point that
// a mouse event on the row area carries.
wxPoint CellPoint(wxListCtrl* list, long row, int column)
{
    // Four pixels into the wanted column: for column 2 that is 4 plus the widths of columns 0 and
    // 1.
    int x = 4;
    for (int at = 0; at < column; ++at)
        x += list->GetColumnWidth(at);
    int first = -1, last = -1;
    // Row heights and the header offset are not known here, so each pixel line is probed. If the
    // row answers from y = 17 to y = 33, the point returned has y = 25.
    for (int y = 0; y < RowArea(list)->GetClientSize().GetHeight(); ++y) {
        int flags = 0;
        if (list->HitTest(wxPoint(x, y), flags) == row && (flags & wxLIST_HITTEST_ONITEM)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    // A row that was not found leaves both bounds at -1, so the point returned has y = -1 and lies
    // outside the row area. The test has failed by then but goes on.
    EXPECT_GE(first, 0) << "row " << row << " is not shown";
    return wxPoint(x, (first + last) / 2);
}

// The column decides what the double click means: in the port values list a name folds or unfolds
// an array, and a value opens the input dialog. The event goes to the row area because mouse
// events do not travel up to parent windows.
void DoubleClick(wxListCtrl* list, long row, int column)
{
    wxWindow* area = RowArea(list);
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    const wxPoint at = CellPoint(list, row, column);
    event.SetPosition(at);
    event.SetEventObject(area);
    area->GetEventHandler()->ProcessEvent(event);
}

// Reads the text as shown, row by row, so that one comparison covers the contents, the order of
// the rows and the number of columns.
std::vector<std::vector<std::string>> Rows(wxListCtrl* list)
{
    std::vector<std::vector<std::string>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            cells.push_back(list->GetItemText(row, column).ToStdString());
        rows.push_back(cells);
    }
    return rows;
}

void Screenshot(wxWindow* window, const std::string& name)
{
    // Without a window manager the main frame stays drawn over the windows of the tests.
    const bool mainShown = Frame() && window != Frame() && !dynamic_cast<wxDialog*>(window) && Frame()->IsShown();
    // Only a window that is neither the main frame nor a dialog needs this; the same flag decides
    // further down whether the frame is shown again.
    if (mainShown)
        Frame()->Hide();
    // The picture is copied from the pixels on the screen, so the window has to be on top and
    // fully painted before the copy is made.
    window->Raise();
    Settle();
    // Report lists lay out their rows at idle time.
    wxTheApp->ProcessIdle();
    window->Update();
    Settle();
    const wxSize size = window->GetClientSize();
    wxClientDC screen(window);
    wxBitmap shot(size.GetWidth(), size.GetHeight());
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &screen, 0, 0);
    // Takes the bitmap out of the memory DC, so that the drawing is complete and the bitmap is
    // free to be saved.
    memory.SelectObject(wxNullBitmap);
    // TARVIK_SHOT_DIR comes from the build settings. The folder has to exist, or saving fails and
    // with it the test.
    EXPECT_TRUE(shot.SaveFile(std::string(TARVIK_SHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG));
    if (mainShown)
        Frame()->Show();
}

// --- Forms

struct Control {
    // The name used in the resource file, turned into a numeric id when the control is looked up.
    const char* name;
    // Compared with IsKindOf, so a control of a derived class also passes.
    wxClassInfo* kind;
    const char* label; // null: not checked (texts and lists)
    wxPoint position;
};

struct Form {
    const char* name;
    const char* title;
    // The outer size of the dialog as GetSize reports it, not its client area.
    wxSize size;
    std::vector<Control> controls;
};

// Compares the loaded resource forms with a table of titles, sizes, control classes, labels and
// pixel positions. A change to a form has to be made in this table too. The scoped traces name the
// form and the control in a failure message.
TEST(Forms, EachFormHasItsTitleSizeAndNamedControls)
{
    auto* button = wxCLASSINFO(wxButton);
    auto* text = wxCLASSINFO(wxTextCtrl);
    auto* label = wxCLASSINFO(wxStaticText);
    auto* radio = wxCLASSINFO(wxRadioButton);
    auto* choice = wxCLASSINFO(wxChoice);
    auto* list = wxCLASSINFO(wxListCtrl);
    const Form forms[] = {
        {"ID_USER_INPUT_GENERAL_PURPOSE_DIALOG", "User Input - general purpose", {280, 170},
         {{"ID_USER_INPUT_UPPER_PROMPT_STATIC", label, "Upper prompt", {10, 10}},
          {"ID_USER_INPUT_LOWER_PROMPT_STATIC", label, "Lower prompt", {10, 50}},
          {"ID_USER_INPUT_ENTERED_TEXT", text, nullptr, {10, 130}},
          {"ID_USER_INPUT_OK_BUTTON", button, "Ok", {200, 10}},
          {"wxID_CANCEL", button, "Cancel", {200, 40}}}},
        {"ID_NEW_UNIT_DIALOG", "New Unit Dialog", {260, 130},
         {{"ID_NEW_UNIT_ENTERED_TEXT", text, nullptr, {10, 80}},
          {"ID_NEW_UNIT_OK_BUTTON", button, "OK", {175, 5}},
          {"wxID_CANCEL", button, "Cancel", {175, 35}}}},
        {"ID_METRIC_DIALOG", "Metric Dialog", {490, 260},
         {{"ID_METRIC_BASE_UNIT_STATIC", label, "Static text Static text Static text", {290, 75}},
          {"ID_METRIC_NEW_UNIT_BUTTON", button, "&New Unit", {15, 180}},
          {"ID_METRIC_METRIC_SELECT_CHOICE", choice, nullptr, {15, 15}},
          {"ID_METRIC_LEFT_CHOICE", choice, nullptr, {51, 130}},
          {"ID_METRIC_RIGHT_CHOICE", choice, nullptr, {195, 130}},
          {"ID_METRIC_COEF_TEXT", text, nullptr, {345, 130}},
          {"ID_METRIC_ALL_RADIO_BUTTON", radio, "&All", {200, 35}},
          {"ID_METRIC_ENGLISH_RADIO_BUTTON", radio, "&English", {200, 55}},
          {"ID_METRIC_METRIC_RADIO_BUTTON", radio, "&Metric", {200, 75}},
          {"ID_METRIC_CHANGE_FACTOR_BUTTON", button, "&Change factor", {15, 215}},
          {"wxID_CANCEL", button, "Exit", {400, 15}}}},
        {"ID_ADD_PORT_MAIN", "Add Port Dialog", {500, 250},
         {{"ID_ADDPORT_NAME_TEXT", text, nullptr, {10, 25}},
          {"ID_ADDPORT_TYPE_TEXT", text, nullptr, {170, 25}},
          {"ID_ADDPORT_BIDIRECTIONAL_RADIO", radio, "Bi-directional", {290, 10}},
          {"ID_ADDPORT_INPUT_RADIO", radio, "Input", {290, 30}},
          {"ID_ADDPORT_OUTPUT_RADIO", radio, "Output", {290, 50}},
          {"ID_ADDPORT_PORT_LIST", list, nullptr, {10, 80}},
          {"ID_ADDPORT_PARAMETER_LIST", list, nullptr, {360, 80}},
          {"ID_ADDPORT_OK_BUTTON", button, "Ok", {410, 10}},
          {"wxID_CANCEL", button, "Cancel", {410, 45}}}},
        {"ID_PORT_DIALOG_MAIN", "Port Dialog", {260, 165},
         {{"ID_PORTDIALOG_TYPE_TEXT", text, nullptr, {10, 47}},
          {"ID_PORTDIALOG_DESCRIPTION_TEXT", text, nullptr, {10, 100}},
          {"ID_PORTDIALOG_OK_BUTTON", button, "Ok", {175, 10}},
          {"wxID_CANCEL", button, "Cancel", {175, 45}}}},
        {"ID_CREATE_EXECUTABLE_MAIN", "Create Executable Dialog", {450, 300},
         {{"ID_CREATEEXECUTABLE_FILENAME_STATIC", label, "filename", {20, 35}},
          {"ID_CREATEEXECUTABLE_CHANGE_FILE_BUTTON", button, "Change File...", {20, 55}},
          {"ID_CREATEEXECUTABLE_LOAD_AND_RUN_CHECK", radio, "Load and &run", {20, 120}},
          {"ID_CREATEEXECUTABLE_LOAD_ONLY_CHECK", radio, "Load &only", {20, 140}},
          {"ID_CREATEEXECUTABLE_AUTO_START_BUTTON", button, "Auto-start options", {20, 190}},
          {"ID_CREATEEXECUTABLE_OK_BUTTON", button, "OK", {370, 15}},
          {"wxID_CANCEL", button, "Cancel", {370, 50}}}},
        {"ID_ABOUT_MAIN", "About Tarvik", {250, 120}, {{"wxID_CANCEL", button, "&Ok", {95, 85}}}},
        {"ID_COMBO_COMPARISION_MAIN", "Combo Comparision Dialog", {270, 100},
         {{"ID_COMBO_COMPARISION_CHOICE", choice, nullptr, {15, 20}},
          {"ID_COMBO_COMPARISION_OK_BUTTON", button, "Ok", {40, 65}},
          {"wxID_CANCEL", button, "Cancel", {150, 65}}}},
        {"ID_YES_TO_ALL_MAIN", "Yes To All Dialog", {385, 160},
         {{"ID_YESTOALL_PROMPT_STATIC", label, "This library already contains the template:", {10, 10}},
          {"ID_YESTOALL_NAME_STATIC", label, "name", {20, 30}},
          {"ID_YESTOALL_OLD_DATE_STATIC", label, "old date", {50, 50}},
          {"ID_YESTOALL_NEW_DATE_STATIC", label, "new date", {230, 80}},
          {"ID_YESTOALL_YES_BUTTON", button, "Yes", {25, 120}},
          {"ID_YESTOALL_YESTOALL_BUTTON", button, "Yes to all", {115, 120}},
          {"ID_YESTOALL_NO_BUTTON", button, "No", {205, 120}}}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // The dialog object exists first and the resource is loaded into it, the two-step way that
        // derived dialog classes need as well.
        wxDialog dialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, Frame(), form.name));
        EXPECT_EQ(dialog.GetTitle(), form.title);
        EXPECT_EQ(dialog.GetSize(), form.size);
        // With this style, command events from the controls stop at the dialog and do not travel
        // on to the main frame.
        EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
        EXPECT_EQ(dialog.FindWindow(wxID_OK), nullptr); // the generic buttons are gone
        for (const Control& control : form.controls) {
            SCOPED_TRACE(control.name);
            // "wxID_CANCEL" is a standard id name, and the resource system maps it to the stock
            // id. This is why other tests can find the same button with FindWindow(wxID_CANCEL).
            wxWindow* window = dialog.FindWindow(wxXmlResource::GetXRCID(control.name));
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->IsKindOf(control.kind)) << window->GetClassInfo()->GetClassName();
            if (control.label) {
                EXPECT_EQ(window->GetLabel(), control.label);
            }
            EXPECT_EQ(window->GetPosition(), control.position);
        }
        dialog.Destroy();
    }

    // The fixed texts, to the byte.
    wxDialog metric;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&metric, Frame(), "ID_METRIC_DIALOG"));
    // These texts are matched by content among the child windows, not by name. GetLabel keeps the
    // ampersand that marks a shortcut, so "&Units:" is expected with it.
    std::vector<std::string> labels;
    for (wxWindow* child : metric.GetChildren())
        if (dynamic_cast<wxStaticText*>(child))
            labels.push_back(child->GetLabel().ToStdString());
    for (const char* expected : {"Unit System:", "Base units:", "&Units:", "=", "X",
                                 "When creating new units, the package will multiply the right-handed unit by the "
                                 "coefficient in order to generate the left-handed one.  Changing the coefficient "
                                 "applies to the LEFT-HANDED units."})
        EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
    metric.Destroy();

    wxDialog executable;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&executable, Frame(), "ID_CREATE_EXECUTABLE_MAIN"));
    bool noteFound = false;
    for (wxWindow* child : executable.GetChildren())
        noteFound = noteFound || child->GetLabel() == "Note:\n\n1. The executable will require the file "
                                                      "libMorvane.so.\n2. Remember to include any necessary "
                                                      "sound, video, or dynamic save files.";
    EXPECT_TRUE(noteFound);
    executable.Destroy();

    // The template ports panel places the ports list by its registered class.
    auto* panel = new wxPanel;
    ASSERT_TRUE(wxXmlResource::Get()->LoadPanel(panel, Frame(), "ID_TEMPLATE_LIB_PAGE_PORTS_PANEL"));
    EXPECT_EQ(panel->GetSize(), wxSize(620, 420));
    // The cast gives null if the resource loader made a plain list control, so this line checks
    // that the custom class was really used.
    auto* ports = dynamic_cast<wxPortsList*>(panel->FindWindow(XRCID("ID_TEMPLATE_LIB_PAGE_PORTS_LISTCTRL")));
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(ports->GetSize(), wxSize(605, 405));
    EXPECT_TRUE(ports->HasFlag(wxLC_REPORT) && ports->HasFlag(wxLC_SINGLE_SEL));
    // The state before SetObject has been called; a list that shows an object's ports has the
    // value 2.
    EXPECT_EQ(ports->columnState, 1);
    // -1 means that no row is remembered from a right click. Deleting relies on this value.
    EXPECT_EQ(ports->popupRow, -1);
    panel->Destroy();
}

// --- User input

TEST(UserInput, TheTextIsTrimmedAndReadAsANumberInTheCLocale)
{
    // Under a German locale, whose decimal mark is a comma, a point still marks the decimals.
    struct NumericLocale {
        // The current locale name is copied into a string before the change, because the text that
        // setlocale returns may be overwritten by the next call.
        NumericLocale() : saved(setlocale(LC_NUMERIC, nullptr)) { setlocale(LC_NUMERIC, "de_DE.UTF-8"); }
        // Restores the locale however the test ends, including through a failed ASSERT; otherwise
        // later tests would format numbers with a comma.
        ~NumericLocale() { setlocale(LC_NUMERIC, saved.c_str()); }
        std::string saved;
    } german;
    // If the German locale is not installed, setlocale leaves the old one in place and the cases
    // below would prove nothing, so the test stops here.
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    struct Case {
        const char* typed;
        const char* text;
        float number;
    };
    // Reading stops at the first character that does not fit, so "3 apples" gives 3 and "1,5"
    // gives 1. "0x1p3" is 1 times 2 to the power 3, or 8. The 39-digit number is about 1.23e38 and
    // fits a float, whose limit is about 3.4e38; with 40 digits it is 1.23e39 and counts as no
    // number.
    const Case cases[] = {
        {"  42.5  ", "42.5", 42.5f},
        {"abc", "abc", 0.0f},
        {"3 apples", "3 apples", 3.0f},
        {"1,5", "1,5", 1.0f},
        {"-2.5e2", "-2.5e2", -250.0f},
        {"1e39", "1e39", 0.0f},                                        // beyond a float: no number
        {"-inf", "-inf", 0.0f},
        {"nan", "nan", 0.0f},
        {"0x1p3", "0x1p3", 8.0f},
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456789", 1.2345679e38f},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890", 0.0f}, // 40 long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        wxGenericUserInputDlg dialog(Frame(), "Lower", "", -1, "Upper");
        // An empty start text leaves OK disabled. SetValue in the steps sends a text event, and
        // that enables it.
        EXPECT_FALSE(dialog.okButton->IsEnabled());
        const int result = RunModal(dialog, [&] {
            dialog.enteredText->SetValue(c.typed);
            EXPECT_TRUE(dialog.okButton->IsEnabled());
            Press(dialog.okButton);
        });
        EXPECT_EQ(result, wxID_OK);
        // The text result is checked apart from the number: "abc" still ends with OK and is kept
        // as text, while its number is 0.
        EXPECT_EQ(dialog.resultText, c.text);
        EXPECT_FLOAT_EQ(dialog.resultNumber, c.number);
    }
}

TEST(UserInput, BlanksAreRefusedAndTheNumberFormStartsFromPercentF)
{
    RecordingNotice notice;
    {
        wxGenericUserInputDlg dialog(Frame(), "Enter search string:", "", -1, "");
        const int result = RunModal(dialog, [&] {
            // Blanks are enough to enable OK, since the button only follows whether there is any
            // text. The refusal comes when OK is pressed, and the dialog stays open for another
            // try.
            Type(dialog.enteredText, "   ");
            EXPECT_EQ(dialog.enteredText->GetValue(), "   ");
            EXPECT_TRUE(dialog.okButton->IsEnabled());
            Press(dialog.okButton);
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(notice.Last(), "You did not enter anything.  Try again.");
            EXPECT_EQ(notice.captions.back(), "Message");
            dialog.Close(); // closing the window cancels
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(dialog.lowerPrompt->GetLabel(), "Enter search string:");
    }
    {
        wxGenericUserInputDlg dialog(Frame(), "Lower", 0.1f, "Upper");
        // The float constructor fills in the text with six decimals, so OK is enabled from the
        // start and pressing it at once gives back the same number.
        EXPECT_EQ(dialog.enteredText->GetValue(), "0.100000");
        EXPECT_TRUE(dialog.okButton->IsEnabled());
        const int result = RunModal(dialog, [&] { Press(dialog.okButton); });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.resultText, "0.100000");
        EXPECT_FLOAT_EQ(dialog.resultNumber, 0.1f);
    }
    {
        // A length limit holds typed text to that many characters.
        wxGenericUserInputDlg dialog(Frame(), "Lower", "ab", 4, "Upper");
        // The start text "ab" is replaced by the typing, and of the eight typed characters only
        // "abcd" gets in.
        EXPECT_TRUE(dialog.okButton->IsEnabled());
        RunModal(dialog, [&] {
            Type(dialog.enteredText, "abcdefgh");
            EXPECT_EQ(dialog.enteredText->GetValue(), "abcd");
            Press(dialog.FindWindow(wxID_CANCEL));
        });
    }
}

// --- Measurement system

struct MetricFixture : ::testing::Test {
    // The converter is shared by the whole process. Clearing the flag keeps the dialog from asking
    // about changes made by an earlier test. Factors are not reset here, so a test that changes
    // one puts it back itself.
    void SetUp() override
    {
        converter.SetModified(false);
        converter.SetSystem(SystemAll);
    }
    void TearDown() override
    {
        converter.SetModified(false);
        converter.SetSystem(SystemAll);
    }
    UnitConverter& converter = GetUnitConverter();
};

using MetricDialog = MetricFixture;

TEST_F(MetricDialog, ShowsCoefficientsAndChangesFactors)
{
    ASSERT_TRUE(converter.IsInitialized());
    Unit* inches = converter.FindUnit("length", "inches");
    Unit* feet = converter.FindUnit("length", "feet");
    ASSERT_TRUE(inches && feet);
    // Kept so that the shared unit can be restored on the last line of the test.
    const double inchesFactor = inches->factor;
    wxMetricDlg dialog(Frame());
    const int result = RunModal(dialog, [&] {
        // The first metric, "no units", under "All": one unnamed unit against itself.
        EXPECT_TRUE(dialog.allRadio->GetValue());
        EXPECT_EQ(dialog.metricChoice->GetString(0), "no units");
        EXPECT_EQ(dialog.metricChoice->GetSelection(), 0);
        EXPECT_EQ(dialog.leftChoice->GetCount(), 1u);
        EXPECT_EQ(dialog.leftChoice->GetString(0), "");
        EXPECT_EQ(dialog.coefficientText->GetValue(), "1.000000");
        // A unit compared with itself has no factor to change, so the button is off until two
        // different units are chosen.
        EXPECT_FALSE(dialog.changeFactorButton->IsEnabled());

        Choose(dialog.metricChoice, "length");
        EXPECT_EQ(dialog.leftChoice->GetStringSelection(), "feet");
        EXPECT_EQ(dialog.rightChoice->GetStringSelection(), "feet");
        Choose(dialog.leftChoice, "inches");
        // The coefficient is the left unit's factor divided by the right one's. Feet has the
        // factor 1 and inches 12, so inches over feet gives 12 / 1.
        EXPECT_EQ(dialog.coefficientText->GetValue(), "12.000000");
        EXPECT_TRUE(dialog.changeFactorButton->IsEnabled());
        Screenshot(&dialog, "metric_dialog.png");

        // inches = feet x 10
        WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
            EXPECT_EQ(input.lowerPrompt->GetLabel(), "Enter old template name:");
            EXPECT_EQ(input.upperPrompt->GetLabel(), "");
            EXPECT_EQ(input.enteredText->GetValue(), "12.000000");
            input.enteredText->SetValue("10");
            Press(input.okButton);
        });
        Press(dialog.changeFactorButton);
        // With the coefficient 10 and feet on the right, the factor of inches becomes 10 times 1.
        EXPECT_DOUBLE_EQ(inches->factor, 10.0);
        EXPECT_EQ(dialog.coefficientText->GetValue(), "10.000000");
        EXPECT_TRUE(converter.IsModified());

        // feet = inches x 10 makes inches a tenth of a foot.
        Choose(dialog.leftChoice, "feet");
        Choose(dialog.rightChoice, "inches");
        WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
            input.enteredText->SetValue("10");
            Press(input.okButton);
        });
        Press(dialog.changeFactorButton);
        EXPECT_NEAR(inches->factor, 0.1, 1e-7);

        // A text that is no number changes no factor.
        WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
            input.enteredText->SetValue("abc");
            Press(input.okButton);
        });
        Press(dialog.changeFactorButton);
        // The input dialog itself ends with OK and the number 0 for "abc". The metric dialog must
        // not store that, as a factor of 0 would make every conversion with the unit meaningless.
        EXPECT_NEAR(inches->factor, 0.1, 1e-7);

        // Under "English" the metric "time" lists nothing.
        Pick(dialog.englishRadio);
        // The radio button changes the system in the shared converter, not just the dialog's own
        // view, which is why the fixture sets it back.
        EXPECT_EQ(converter.GetSystem(), SystemEnglish);
        Choose(dialog.metricChoice, "time");
        // With no unit to compare there is no coefficient either: the text is emptied instead of
        // showing an old value, and the button goes off.
        EXPECT_TRUE(dialog.leftChoice->IsEmpty());
        EXPECT_TRUE(dialog.rightChoice->IsEmpty());
        EXPECT_EQ(dialog.coefficientText->GetValue(), "");
        EXPECT_FALSE(dialog.changeFactorButton->IsEnabled());

        // The question on leaving; No keeps the changes in memory and the flag set.
        RecordingNotice notice({false});
        // The exit button has the Cancel id, so leaving gives wxID_CANCEL whatever the answer to
        // the question is.
        Press(dialog.FindWindow(wxID_CANCEL));
        ASSERT_EQ(notice.texts.size(), 1u);
        EXPECT_EQ(notice.texts[0], "The measurement system has been modified, do you wish to save the "
                                   "modifications?  If you do not they will be lost when you exit the main program.");
        EXPECT_EQ(notice.captions[0], "Tarvik");
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(converter.IsModified());
    EXPECT_NEAR(inches->factor, 0.1, 1e-7);
    inches->factor = inchesFactor;
}

TEST_F(MetricDialog, NewUnitComesFromTheUnitNameDialogAndJoinsTheChosenSystem)
{
    const fs::path file = UnitConverter::UserFilePath();
    // Removed beforehand, so that finding the file at the end proves that this test saved it.
    fs::remove(file);
    wxMetricDlg dialog(Frame());
    RunModal(dialog, [&] {
        Pick(dialog.englishRadio);
        Choose(dialog.metricChoice, "length");
        WhenModal<wxUnitNameDlg>([](wxUnitNameDlg& names) {
            EXPECT_FALSE(names.okButton->IsEnabled());
            names.textControl->SetValue("furlong");
            EXPECT_TRUE(names.okButton->IsEnabled());
            Press(names.okButton);
        });
        Press(dialog.newUnitButton);
        const Unit* furlong = converter.FindUnit("length", "furlong");
        ASSERT_NE(furlong, nullptr);
        // The new unit takes the system whose radio button is active at that moment. It starts
        // with the factor 1, equal to the base unit, until the user changes it.
        EXPECT_EQ(furlong->system, SystemEnglish);
        EXPECT_DOUBLE_EQ(furlong->factor, 1.0);
        EXPECT_EQ(dialog.rightChoice->GetStringSelection(), "furlong");
        EXPECT_TRUE(converter.IsModified());

        Pick(dialog.metricRadio);
        // The unit belongs to the English system, so it drops out of the list under "Metric" and
        // is back under "All".
        EXPECT_EQ(dialog.rightChoice->FindString("furlong", true), wxNOT_FOUND);
        Pick(dialog.allRadio);
        EXPECT_NE(dialog.rightChoice->FindString("furlong", true), wxNOT_FOUND);

        // Cancelling the unit name adds nothing.
        WhenModal<wxUnitNameDlg>([](wxUnitNameDlg& names) {
            names.textControl->SetValue("league");
            Press(names.FindWindow(wxID_CANCEL));
        });
        Press(dialog.newUnitButton);
        EXPECT_EQ(converter.FindUnit("length", "league"), nullptr);

        // Yes saves the measurement system and clears the flag.
        RecordingNotice notice({true});
        Press(dialog.FindWindow(wxID_CANCEL));
        EXPECT_EQ(notice.texts.size(), 1u);
    });
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(converter.IsModified());

    // Without changes the dialog closes at once, asking nothing.
    wxMetricDlg again(Frame());
    // Holds no replies, so a question would fail the test even before the check that no text was
    // recorded.
    RecordingNotice silent;
    EXPECT_EQ(RunModal(again, [&] { Press(again.FindWindow(wxID_CANCEL)); }), wxID_CANCEL);
    EXPECT_TRUE(silent.texts.empty());
}

// A name counts as taken when it matches a unit of this metric exactly or is one of its aliases.
// "Feet" is therefore new although "feet" exists, while "pound" is refused. Blanks and commas
// inside a name are allowed.
TEST_F(MetricFixture, UnitNameAllowsOkOnlyForANewName)
{
    struct Case {
        const char* metric;
        const char* typed;
        bool ok;
    };
    const Case cases[] = {
        {"length", "newton", true}, {"length", "feet", false}, {"length", "Feet", true},
        {"length", "", false},      {"force", "pound", false}, // the alias names "pound (force)"
        {"length", "two words, too", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.metric) + " / " + c.typed);
        wxUnitNameDlg dialog(Frame());
        // The opener sets this after construction. It tells the dialog which metric's units to
        // search for the typed name.
        dialog.metric = converter.FindMetric(c.metric);
        ASSERT_NE(dialog.metric, nullptr);
        RunModal(dialog, [&] {
            // A different text goes in first, so that setting the text of the case is a real
            // change, even for the empty one, and the handler judges it.
            dialog.textControl->SetValue("x");
            dialog.textControl->SetValue(c.typed);
            EXPECT_EQ(dialog.okButton->IsEnabled(), c.ok);
            // The name is kept up to date with each change of the text, before OK is pressed.
            EXPECT_EQ(dialog.enteredName, c.typed);
            Press(dialog.okButton); // OK ends the dialog for any text that is not empty
            // Only the empty text leaves the dialog open, and then it has to be closed here or the
            // modal loop would run until the watchdog ends it.
            if (dialog.IsModal()) {
                EXPECT_STREQ(c.typed, "");
                dialog.Close();
            }
        });
    }
}

// --- Ports

// A port-type table of two types, restored after each test.
struct PortsFixture : ::testing::Test {
    void SetUp() override
    {
        // The table is shared by the whole process, so it is emptied first; the tests rely on
        // Steam being row 0 and Water row 1.
        table.Clear();
        steam = table.AddType("Steam");
        water = table.AddType("Water");
        // What is added to the type here is passed on: a Steam port made through the add-port
        // dialog gets both variables, while Water has none.
        Port* type = table.FindTypeById(steam);
        type->description = "Process steam";
        type->variables.AddLocalFloat("flow");
        type->variables.AddLocalFloat("temp");
        pump.SetName("Pump");
        tank.SetName("Tank");
        g_CentralCommand.selectedSimObj = nullptr;
        g_CentralCommand.selectedPort = 0;
    }
    void TearDown() override
    {
        // The fixture owns the pump and the tank, but the central command outlives them, so it
        // must not keep a pointer to either.
        g_CentralCommand.selectedSimObj = nullptr;
        g_CentralCommand.selectedPort = 0;
        table.Clear();
    }
    // A shown frame holding a ports list of the given object or template.
    wxPortsList* ShowList(SimObj* object, LibraryEntry* entry)
    {
        frame = new wxFrame(Frame(), wxID_ANY, "Ports", wxDefaultPosition, wxSize(400, 300));
        // Created in two steps, the default constructor and then Create, as the resource loader
        // does. The frame is the parent and deletes the list.
        auto* list = new wxPortsList;
        list->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
        list->SetObject(object, entry);
        // The list has to be shown and laid out before CellPoint can find rows in it by hit
        // testing.
        frame->Show();
        Settle();
        return list;
    }
    // Destroy on a frame only schedules the deletion, so events are processed here to carry it
    // out. This has to happen in the destructor body, while the pump and tank that the list points
    // to still exist.
    ~PortsFixture() override
    {
        if (frame)
            frame->Destroy();
        Settle();
    }

    PortTypeTable& table = GetPortTypeTable();
    int32_t steam = 0, water = 0;
    SimObj pump, tank;
    wxFrame* frame = nullptr;
};

using AddPort = PortsFixture;

TEST_F(AddPort, OkFollowsTheNameAndTheChosenType)
{
    // A null port means that a new one is to be made. OK then needs both a name and a chosen type,
    // and losing either turns it off again.
    wxAddPortDlg dialog(Frame(), nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(Rows(dialog.portList), (std::vector<std::vector<std::string>>{{"Steam", "Process steam"},
                                                                                {"Water", ""}}));
        EXPECT_TRUE(dialog.bidirectionalRadio->GetValue());
        // The type cannot be typed in; the field only mirrors the selected row of the port list.
        EXPECT_FALSE(dialog.typeText->IsEnabled());
        EXPECT_FALSE(dialog.okButton->IsEnabled());
        PostListEvent(dialog.portList, wxEVT_LIST_ITEM_SELECTED, 0);
        EXPECT_EQ(dialog.typeText->GetValue(), "Steam");
        EXPECT_EQ(Rows(dialog.parameterList), (std::vector<std::vector<std::string>>{{"flow"}, {"temp"}}));
        EXPECT_FALSE(dialog.okButton->IsEnabled()); // no name yet
        Type(dialog.nameText, "F");
        EXPECT_TRUE(dialog.okButton->IsEnabled());
        PostListEvent(dialog.portList, wxEVT_LIST_ITEM_DESELECTED, 0);
        EXPECT_EQ(dialog.typeText->GetValue(), "");
        EXPECT_EQ(dialog.parameterList->GetItemCount(), 0);
        EXPECT_FALSE(dialog.okButton->IsEnabled());
        Press(dialog.FindWindow(wxID_CANCEL));
    });
    // "F" was typed, but the name is taken over on OK, so a cancelled dialog reports none.
    EXPECT_EQ(dialog.GetPortName(), "");
}

TEST_F(AddPort, NamesAreCheckedAsTyped)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    // A name starts with a letter and goes on with letters, digits or underscores. Unlike the user
    // input dialog, this one does not trim: a blank at either end makes the name illegal.
    const Case cases[] = {{"_in", false}, {"2nd", false}, {" Feed", false}, {"Feed ", false},
                          {"Fe-ed", false}, {"Feed_2", true}, {"x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotice notice;
        wxAddPortDlg dialog(Frame(), nullptr);
        const int result = RunModal(dialog, [&] {
            dialog.nameText->SetValue(c.name);
            PostListEvent(dialog.portList, wxEVT_LIST_ITEM_SELECTED, 1);
            Pick(dialog.outputRadio);
            Press(dialog.okButton);
            // After a refusal the dialog is still open, so the steps have to cancel it to get out
            // of the loop.
            if (dialog.IsModal())
                Press(dialog.FindWindow(wxID_CANCEL));
        });
        if (c.accepted) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_TRUE(notice.texts.empty());
            EXPECT_EQ(dialog.GetPortName(), c.name);
            EXPECT_EQ(dialog.GetTypeName(), "Water");
            // Directions are stored as numbers: 0 for both ways, 1 for input and 2 for output.
            EXPECT_EQ(dialog.resultDirection, 2);
        } else {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(notice.texts, std::vector<std::string>{"You did not enter a legal port name."});
        }
    }

    // A legal name without a type is refused on its own message.
    RecordingNotice notice;
    wxAddPortDlg dialog(Frame(), nullptr);
    RunModal(dialog, [&] {
        // OK is still disabled at this point because no type is chosen. Press sends the event
        // anyway and so reaches the check behind the button.
        dialog.nameText->SetValue("Feed");
        Press(dialog.okButton);
        EXPECT_TRUE(dialog.IsModal());
        Press(dialog.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(notice.texts, std::vector<std::string>{"You did not select a port type."});
}

TEST_F(AddPort, AModifiedPortIsAskedAboutItsConnectionBeforeItsName)
{
    Port* feed = pump.AddPort("feed", steam, 1);
    Port* out = tank.AddPort("out", steam, 2);
    // Attaching sets the peer on both ports, and it is this link that the question is about.
    ASSERT_TRUE(pump.AttachPort("feed", &tank, "out", true));
    ASSERT_EQ(feed->peer, out);
    const char* question = "This port has a connection to another port.  For the modification to proceed the "
                           "connection will be broken.  Do you wish to proceed?";
    {
        // Nothing changed: the dialog cancels, asking nothing.
        RecordingNotice notice;
        wxAddPortDlg dialog(Frame(), feed);
        EXPECT_EQ(dialog.nameText->GetValue(), "feed");
        EXPECT_EQ(dialog.typeText->GetValue(), "Steam");
        EXPECT_TRUE(dialog.inputRadio->GetValue());
        EXPECT_EQ(dialog.portList->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
        EXPECT_EQ(dialog.parameterList->GetItemCount(), 2);
        // Unchanged data ends with Cancel instead of OK, so the caller has nothing to replace and
        // the connection stays.
        EXPECT_EQ(RunModal(dialog, [&] {
                      Screenshot(&dialog, "add_port_dialog.png");
                      Press(dialog.okButton);
                  }),
                  wxID_CANCEL);
        EXPECT_TRUE(notice.texts.empty());
    }
    {
        RecordingNotice notice({false});
        wxAddPortDlg dialog(Frame(), feed);
        EXPECT_EQ(RunModal(dialog, [&] {
                      dialog.nameText->SetValue("feed2");
                      Press(dialog.okButton);
                  }),
                  wxID_CANCEL);
        // Answering No closes the dialog as cancelled, and the name is not looked at any more.
        EXPECT_EQ(notice.texts, std::vector<std::string>{question});
    }
    {
        // Yes, then an illegal name: the name is still refused and the dialog stays.
        RecordingNotice notice({true});
        wxAddPortDlg dialog(Frame(), feed);
        RunModal(dialog, [&] {
            dialog.nameText->SetValue("2feed");
            Press(dialog.okButton);
            EXPECT_TRUE(dialog.IsModal());
            Press(dialog.FindWindow(wxID_CANCEL));
        });
        // The order is part of the check: the connection is asked about first, and the name is
        // judged only after a Yes.
        EXPECT_EQ(notice.texts, (std::vector<std::string>{question, "You did not enter a legal port name."}));
    }
    {
        // A partner of the reserved plug type is no connection to ask about.
        out->typeId = kPortReservedPlug;
        // No reply is prepared, so the test fails if the question is asked after all.
        RecordingNotice notice;
        wxAddPortDlg dialog(Frame(), feed);
        EXPECT_EQ(RunModal(dialog, [&] {
                      Pick(dialog.outputRadio);
                      Press(dialog.okButton);
                  }),
                  wxID_OK);
        EXPECT_TRUE(notice.texts.empty());
        EXPECT_EQ(feed->peer, out); // the dialog itself changes nothing
    }
}

using PortsList = PortsFixture;

TEST_F(PortsList, ShowsThePortsAndAddsOneThroughTheAddPortDialog)
{
    pump.AddPort("feed", steam, 1);
    pump.AddPort("drain", water, 2);
    pump.AddPort("link", water, 0);
    // Created with a known type and changed afterwards, which makes a port whose type id has no
    // entry in the table.
    Port* odd = pump.AddPort("odd", steam, 1);
    odd->typeId = 77; // a type the table does not hold
    wxPortsList* list = ShowList(&pump, nullptr);
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_EQ(list->columnState, 2);
    // The arrows stand for the direction: "<--" is 1, "-->" is 2 and "<-->" is 0. For the unknown
    // type the direction is not shown either, although the port still holds 1.
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"feed", "<--", "Steam"},
                                                                 {"drain", "-->", "Water"},
                                                                 {"link", "<-->", "Water"},
                                                                 {"odd", "????", "????"}}));
    wxListItem heading;
    // GetColumn fills in only the parts named in the mask; without it the heading text would not
    // be fetched.
    heading.SetMask(wxLIST_MASK_TEXT);
    const char* headings[] = {"Name", "Dir.", "Type"};
    for (int column = 0; column < 3; ++column) {
        list->GetColumn(column, heading);
        EXPECT_EQ(heading.GetText(), headings[column]);
    }

    // A right click below the last row leaves only "Add Port".
    const wxPoint below(10, CellPoint(list, 3, 0).y + 40);
    // The caller owns the menu, so it is kept in a unique_ptr. Building it also stores the row
    // under the point in popupRow, which the delete command reads later.
    std::unique_ptr<wxMenu> menu(list->BuildPopupMenu(below));
    EXPECT_EQ(list->popupRow, -1);
    EXPECT_TRUE(menu->IsEnabled(kIdPortAdd));
    EXPECT_FALSE(menu->IsEnabled(kIdPortDelete));
    menu.reset(list->BuildPopupMenu(CellPoint(list, 1, 0)));
    EXPECT_EQ(list->popupRow, 1);
    EXPECT_TRUE(menu->IsEnabled(kIdPortDelete));

    // A real right click on a row opens the popup menu for that row; Escape closes it.
    wxTimer escape;
    // While the popup menu is open it runs its own loop, and the call that opened it does not
    // return. The timer repeats, so an Escape sent before the menu was up does no harm and a later
    // one closes it.
    escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    escape.Start(200);
    wxWindow* area = RowArea(list);
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetPosition(CellPoint(list, 2, 1));
    right.SetEventObject(area);
    area->GetEventHandler()->ProcessEvent(right);
    escape.Stop();
    EXPECT_EQ(list->popupRow, 2);

    WhenModal<wxAddPortDlg>([](wxAddPortDlg& dialog) {
        EXPECT_EQ(dialog.editedPort, nullptr);
        dialog.nameText->SetValue("vent");
        PostListEvent(dialog.portList, wxEVT_LIST_ITEM_SELECTED, 0);
        Pick(dialog.outputRadio);
        Press(dialog.okButton);
    });
    // The command is sent to the list itself, as if chosen from its popup menu. The dialog it
    // opens is handled by the steps registered just before.
    wxCommandEvent add(wxEVT_MENU, kIdPortAdd);
    list->GetEventHandler()->ProcessEvent(add);
    Port* vent = pump.FindPort("vent");
    ASSERT_NE(vent, nullptr);
    EXPECT_EQ(vent->typeId, steam);
    EXPECT_EQ(vent->direction, 2);
    // The two variables, flow and temp, come from the Steam type.
    EXPECT_EQ(vent->variables.Count(), 2);
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(4), "vent");
    // Each row carries the address of its port. A row left over from a deleted port would hold a
    // dangling pointer, so the rows have to be refilled after a change.
    EXPECT_EQ(reinterpret_cast<Port*>(list->GetItemData(4)), vent);
    list->Refresh();
    Screenshot(frame, "ports_list.png");
}

TEST_F(PortsList, DeletingRefillsTheRowsSoThatActivatingOneIsSafe)
{
    pump.AddPort("feed", steam, 1);
    pump.AddPort("drain", water, 2);
    tank.AddPort("in", water, 1);
    ASSERT_TRUE(pump.AttachPort("drain", &tank, "in", true));
    g_CentralCommand.selectedSimObj = &pump;
    g_CentralCommand.SetSelectedPort(0);
    wxPortsList* list = ShowList(&pump, nullptr);

    // Two replies for three delete commands: the second command finds no remembered row and gives
    // a message instead of a question.
    RecordingNotice notice({false, true});
    std::unique_ptr<wxMenu> menu(list->BuildPopupMenu(CellPoint(list, 0, 0)));
    wxCommandEvent remove(wxEVT_MENU, kIdPortDelete);
    list->GetEventHandler()->ProcessEvent(remove); // No keeps the port
    EXPECT_NE(pump.FindPort("feed"), nullptr);
    // The remembered row is used up even when the answer is No, so a later command cannot act on
    // an old click. The popup menu has to be built again before each deletion.
    EXPECT_EQ(list->popupRow, -1);
    list->GetEventHandler()->ProcessEvent(remove); // the popup row was used up
    menu.reset(list->BuildPopupMenu(CellPoint(list, 0, 0)));
    list->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(notice.texts, (std::vector<std::string>{"Are you sure you want to delete port 'feed'?",
                                                      "Please select an item to delete.",
                                                      "Are you sure you want to delete port 'feed'?"}));
    EXPECT_EQ(pump.FindPort("feed"), nullptr);
    // The selection is an index into the ports of the object. Once port 0 is gone that index would
    // mean a different port, so the selection is dropped.
    EXPECT_EQ(g_CentralCommand.selectedPort, kNoSelectedPort);
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"drain", "-->", "Water"}}));

    // The row left is the live port: activating it opens that port in the add-port dialog.
    Port* drain = pump.FindPort("drain");
    WhenModal<wxAddPortDlg>([drain](wxAddPortDlg& dialog) {
        EXPECT_EQ(dialog.editedPort, drain);
        EXPECT_EQ(dialog.nameText->GetValue(), "drain");
        Press(dialog.FindWindow(wxID_CANCEL));
    });
    PostListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);

    // Deleting a connected port breaks the connection on both sides.
    notice.answers = {true};
    // After the first deletion the remaining port has moved up, so row 0 is now "drain".
    menu.reset(list->BuildPopupMenu(CellPoint(list, 0, 0)));
    list->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(pump.FindPort("drain"), nullptr);
    EXPECT_EQ(tank.FindPort("in")->peer, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(PortsList, ModifyingReplacesThePortAndRefusesATakenName)
{
    pump.AddPort("feed", steam, 1);
    pump.AddPort("inlet", steam, 1);
    pump.AddPort("drain", water, 2);
    tank.AddPort("out", steam, 2);
    ASSERT_TRUE(pump.AttachPort("feed", &tank, "out", true));
    g_CentralCommand.selectedSimObj = &pump;
    g_CentralCommand.SetSelectedPort(0);
    wxPortsList* list = ShowList(&pump, nullptr);

    struct Case {
        const char* name;
        const char* message;
    };
    // "inlet" has the same type as the edited port, Steam, while "drain" is a Water port. That
    // difference selects the message.
    const Case refused[] = {{"inlet", "This port name already exists."},
                            {"drain", "Another port with this name but a different type already exists."}};
    for (const Case& c : refused) {
        // The Yes answers the connection question, which comes before the name is compared with
        // the other ports.
        RecordingNotice notice({true});
        WhenModal<wxAddPortDlg>([&c](wxAddPortDlg& dialog) {
            dialog.nameText->SetValue(c.name);
            Press(dialog.okButton);
        });
        PostListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);
        EXPECT_EQ(notice.Last(), c.message);
        EXPECT_EQ(pump.ports.size(), 3u);
        // Agreeing to break the connection is not enough to break it: the refused name has to
        // leave the link in place.
        EXPECT_EQ(pump.FindPort("feed")->peer, tank.FindPort("out"));
    }

    RecordingNotice notice({true});
    WhenModal<wxAddPortDlg>([](wxAddPortDlg& dialog) {
        dialog.nameText->SetValue("supply");
        Pick(dialog.bidirectionalRadio);
        Press(dialog.okButton);
    });
    PostListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);
    EXPECT_EQ(pump.FindPort("feed"), nullptr);
    Port* supply = pump.FindPort("supply");
    ASSERT_NE(supply, nullptr);
    EXPECT_EQ(supply->peer, nullptr);
    EXPECT_EQ(supply->direction, 0);
    EXPECT_EQ(tank.FindPort("out")->peer, nullptr);
    EXPECT_EQ(g_CentralCommand.selectedPort, kNoSelectedPort);
    // The changed port is a new one added at the end, so it moves from the first row to the last,
    // and the old index can no longer serve as the selection.
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"inlet", "<--", "Steam"},
                                                                 {"drain", "-->", "Water"},
                                                                 {"supply", "<-->", "Steam"}}));
}

// An owner that cannot break a connection.
class StuckConnections : public SimulationLink {
public:
    // Reports failure without touching either port, so that the callers' handling of a failed
    // disconnect can be checked.
    bool DisconnectPort(SimObjBase*, Port*) override { return false; }
};

TEST_F(PortsList, AConnectionThatCannotBeBrokenLeavesThePortAsItWas)
{
    pump.AddPort("feed", steam, 1);
    tank.AddPort("out", steam, 2);
    ASSERT_TRUE(pump.AttachPort("feed", &tank, "out", true));
    wxPortsList* list = ShowList(&pump, nullptr);
    // Replaces the link used by the whole program, so it goes in only after the ports have been
    // attached.
    InstallSimulationLink(std::make_unique<StuckConnections>());

    RecordingNotice notice({true, true});
    WhenModal<wxAddPortDlg>([](wxAddPortDlg& dialog) {
        dialog.nameText->SetValue("supply");
        Press(dialog.okButton);
    });
    PostListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0); // modify
    std::unique_ptr<wxMenu> menu(list->BuildPopupMenu(CellPoint(list, 0, 0)));
    wxCommandEvent remove(wxEVT_MENU, kIdPortDelete);
    list->GetEventHandler()->ProcessEvent(remove); // delete
    // Puts an ordinary link back before the checks, because a failed ASSERT further down would
    // leave the test and keep the failing one installed for later tests.
    InstallSimulationLink(std::make_unique<SimulationLink>());

    const std::string failure = "CentralCommand::DisconnectPort, 3";
    // Modifying and deleting both ask first, then try to disconnect, and stop with the same
    // message when that fails. The two questions use up the two replies.
    EXPECT_EQ(notice.texts, (std::vector<std::string>{
                                "This port has a connection to another port.  For the modification to proceed the "
                                "connection will be broken.  Do you wish to proceed?",
                                failure, "Are you sure you want to delete port 'feed'?", failure}));
    ASSERT_NE(pump.FindPort("feed"), nullptr);
    EXPECT_EQ(pump.FindPort("supply"), nullptr);
    EXPECT_EQ(pump.FindPort("feed")->peer, tank.FindPort("out"));
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"feed", "<--", "Steam"}}));
}

TEST_F(PortsList, TemplatePortsAndTheListWithoutAnOwner)
{
    LibraryEntry entry;
    // A template port has no owning object, hence the null. The name is set separately, as
    // creation takes only the type and the direction.
    entry.portList.ports.push_back(table.CreatePort(nullptr, "Steam", 1));
    entry.portList.ports.back()->name = "feed";
    wxPortsList* list = ShowList(nullptr, &entry);
    EXPECT_TRUE(list->IsEnabled());

    // A template takes a new port at its end, even under a name it holds.
    WhenModal<wxAddPortDlg>([](wxAddPortDlg& dialog) {
        dialog.nameText->SetValue("feed");
        PostListEvent(dialog.portList, wxEVT_LIST_ITEM_SELECTED, 1);
        Press(dialog.okButton);
    });
    wxCommandEvent add(wxEVT_MENU, kIdPortAdd);
    list->GetEventHandler()->ProcessEvent(add);
    // The second port points both ways because no direction was picked, and both ways is the
    // dialog's default.
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"feed", "<--", "Steam"},
                                                                 {"feed", "<-->", "Water"}}));

    RecordingNotice notice({true});
    std::unique_ptr<wxMenu> menu(list->BuildPopupMenu(CellPoint(list, 0, 0)));
    wxCommandEvent remove(wxEVT_MENU, kIdPortDelete);
    list->GetEventHandler()->ProcessEvent(remove);
    ASSERT_EQ(entry.portList.ports.size(), 1u);
    // Both ports are called "feed", so this shows that deletion works on the clicked row and not
    // on the first port of that name.
    EXPECT_EQ(entry.portList.ports[0]->typeId, water);
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"feed", "<-->", "Water"}}));

    // A locked template, and no owner at all, disable the list; editing then is a configuration error.
    entry.locked = 1;
    list->SetObject(nullptr, &entry);
    EXPECT_FALSE(list->IsEnabled());
    // This also detaches the list from the local entry, which goes out of scope before the fixture
    // destroys the frame.
    list->SetObject(nullptr, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    // With neither an object nor a template there is nowhere to put a port, so the call ends with
    // the message.
    list->EditPort(nullptr);
    EXPECT_EQ(notice.Last(), "SYSTEM ERROR: Configuration problem, operation canceled.");
}

TEST_F(PortsFixture, PortTypeDialogTrimsAndRefusesDuplicates)
{
    struct Case {
        const char* typed;
        const char* message; // null: accepted
    };
    // The cases build on each other: the first adds "Condensate" in trimmed form, and the second
    // is a duplicate because of that.
    const Case cases[] = {{" Condensate ", nullptr}, {"Condensate", "This port type already exists."},
                          {"   ", "You have not entered a port type."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingNotice notice;
        // A null port asks for a new type; passing an existing one, as at the end of the test,
        // edits that one.
        wxPortTypeDlg dialog(Frame(), nullptr);
        auto* text = XRCCTRL(dialog, "ID_PORTDIALOG_TYPE_TEXT", wxTextCtrl);
        auto* description = XRCCTRL(dialog, "ID_PORTDIALOG_DESCRIPTION_TEXT", wxTextCtrl);
        ASSERT_TRUE(text && description && description->IsMultiLine());
        const int result = RunModal(dialog, [&] {
            text->SetValue(c.typed);
            description->SetValue("Returned water");
            Press(dialog.FindWindow(XRCID("ID_PORTDIALOG_OK_BUTTON")));
            if (dialog.IsModal())
                Press(dialog.FindWindow(wxID_CANCEL));
        });
        if (!c.message) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_TRUE(notice.texts.empty());
            EXPECT_EQ(dialog.resultTypeName, "Condensate");
            const Port* created = table.FindType("Condensate");
            ASSERT_NE(created, nullptr);
            EXPECT_EQ(created->description, "Returned water");
        } else {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(notice.texts, std::vector<std::string>{c.message});
        }
    }
    // Steam, Water and the one accepted new type; the refused cases added nothing.
    EXPECT_EQ(table.types.size(), 3u);

    // An existing type keeps its name; only its description changes.
    Port* type = table.FindType("Water");
    wxPortTypeDlg dialog(Frame(), type);
    auto* text = XRCCTRL(dialog, "ID_PORTDIALOG_TYPE_TEXT", wxTextCtrl);
    auto* description = XRCCTRL(dialog, "ID_PORTDIALOG_DESCRIPTION_TEXT", wxTextCtrl);
    EXPECT_EQ(text->GetValue(), "Water");
    EXPECT_EQ(RunModal(dialog, [&] {
                  description->SetValue("Cooling water");
                  Press(dialog.FindWindow(XRCID("ID_PORTDIALOG_OK_BUTTON")));
              }),
              wxID_OK);
    EXPECT_EQ(type->name, "Water");
    EXPECT_EQ(type->description, "Cooling water");
    EXPECT_EQ(table.types.size(), 3u);
}

// --- Port values

using PortValues = PortsFixture;

TEST_F(PortValues, RowsFollowTheSelectedPortAndEditValues)
{
    Port* in = pump.AddPort("in", water, 1);
    // Water has no variables of its own, so the values are added to the ports directly, and the
    // two ends can hold different sets.
    in->variables.AddLocalFloat("flow")->SetFloat(2.5f);
    in->variables.AddString("tag")->SetString("FIC-101");
    in->variables.AddVector("levels", nullptr, KindFloat, 3);
    for (int index = 0; index < 3; ++index)
        in->variables.Find("levels")->GetElement(index)->SetFloat(static_cast<float>(index + 1));
    Port* out = tank.AddPort("out", water, 2);
    out->variables.AddLocalFloat("flow")->SetFloat(7.0f);
    // The elements are left at zero, and there is no "tag" on this side. The partner column then
    // shows zeros for the array elements and a blank for the tag.
    out->variables.AddVector("levels", nullptr, KindFloat, 3);
    pump.AddPort("spare", water, 0)->variables.AddLocalFloat("flow")->SetFloat(1.0f);

    frame = new wxFrame(Frame(), wxID_ANY, "Port values", wxDefaultPosition, wxSize(420, 240));
    auto* panel = new wxPortValuesPanel(frame);
    frame->Show();
    Settle();
    wxPortValuesList* list = panel->list;
    EXPECT_EQ(list->GetItemCount(), 0); // no port selected

    g_CentralCommand.selectedSimObj = &pump;
    // Calling the setter brings the panel up to date at once, without an explicit refresh.
    g_CentralCommand.SetSelectedPort(0);
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"flow", "2.500000", ""},
                                                                 {"tag", "FIC-101", ""},
                                                                 {"levels", "array (3 entries)", ""}}));
    ASSERT_TRUE(pump.AttachPort("in", &tank, "out", true));
    // Refreshes the panel after the attach, so that the partner's values appear in the third
    // column.
    panel->Refresh(nullptr);
    EXPECT_EQ(list->GetItemText(0, 2), "7.000000");
    Settle();

    // A name expands an array into its elements, the last on top, and folds them back.
    DoubleClick(list, 2, 0);
    // One array row gives way to three element rows, so three rows become five.
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"flow", "2.500000", "7.000000"},
                                                                 {"tag", "FIC-101", ""},
                                                                 {"levels[2]", "3.000000", "0.000000"},
                                                                 {"levels[1]", "2.000000", "0.000000"},
                                                                 {"levels[0]", "1.000000", "0.000000"}}));
    // Row 3 is "levels[1]": a double click on an element's name folds the whole array, not just
    // from the first element.
    DoubleClick(list, 3, 0);
    EXPECT_EQ(Rows(list).back(), (std::vector<std::string>{"levels", "array (3 entries)", ""}));
    EXPECT_EQ(list->GetItemCount(), 3);

    // A value opens the user input dialog; a text that is no number sets 0.
    WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
        // The upper prompt tells whose value is being edited, the object and the port on separate
        // lines; the lower prompt names the variable.
        EXPECT_EQ(input.upperPrompt->GetLabel(), "Pump\nin");
        EXPECT_EQ(input.lowerPrompt->GetLabel(), "flow");
        EXPECT_EQ(input.enteredText->GetValue(), "2.500000");
        input.enteredText->SetValue("lots");
        Press(input.okButton);
    });
    DoubleClick(list, 0, 1);
    // Unlike the metric dialog, which ignores such a text, the port value takes the 0 that the
    // input dialog reports for it.
    EXPECT_EQ(in->variables.Find("flow")->GetFloat(), 0.0f);
    EXPECT_EQ(list->GetItemText(0, 1), "0.000000");

    // The partner's column edits the partner's value, a text value takes the text.
    WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
        EXPECT_EQ(input.upperPrompt->GetLabel(), "Tank\nout");
        input.enteredText->SetValue("9.25");
        Press(input.okButton);
    });
    DoubleClick(list, 0, 2);
    EXPECT_EQ(out->variables.Find("flow")->GetFloat(), 9.25f);
    WhenModal<wxGenericUserInputDlg>([](wxGenericUserInputDlg& input) {
        EXPECT_EQ(input.enteredText->GetValue(), "FIC-101");
        input.enteredText->SetValue(" LIC-7 ");
        Press(input.okButton);
    });
    DoubleClick(list, 1, 1);
    // The input dialog trims its text, so the blanks around "LIC-7" do not reach the variable.
    EXPECT_EQ(in->variables.Find("tag")->GetString(), "LIC-7");
    EXPECT_EQ(Rows(list)[1], (std::vector<std::string>{"tag", "LIC-7", ""}));
    Screenshot(frame, "port_values.png");

    // A port without a partner: its partner column does nothing; without a selection nothing does.
    g_CentralCommand.SetSelectedPort(1);
    EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"flow", "1.000000", ""}}));
    // No dialog is awaited here: the partner column of an unconnected port must open none, and one
    // that opened would block the test.
    DoubleClick(list, 0, 2);
    g_CentralCommand.SetSelectedPort(kNoSelectedPort);
    EXPECT_EQ(list->GetItemCount(), 0);

    // Too small to be of use, the panel hides itself, and shows itself again.
    panel->SetSize(200, 10);
    EXPECT_TRUE(panel->hidden);
    EXPECT_FALSE(panel->IsShown());
    // The panel has to react to a new size even while hidden, or it could not come back. Ten
    // pixels of height are too few and a hundred are enough.
    panel->SetSize(200, 100);
    EXPECT_FALSE(panel->hidden);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(list->GetSize(), wxSize(200, 100));
}

// --- Create executable

bool MakeImmutable(const fs::path& file, bool on)
{
    // Opening for reading is enough to change the attribute flags, and it works on a file whose
    // mode forbids writing.
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first and a single bit is changed, so the file's other attributes
    // survive. Where the file system does not support such flags or the user lacks the privilege,
    // one of the calls fails and the function returns false.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// Cancels the toolkit's file chooser before it shows, noting what it was asked.
class FileChooserAnswer : public wxModalDialogHook {
public:
    // From here until destruction the hook sees each dialog that is about to run modally, so the
    // object should live only around the call that opens the chooser.
    FileChooserAnswer() { Register(); }
    ~FileChooserAnswer() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // wxID_NONE lets other dialogs run as usual. Another value, such as the Cancel returned
        // for the chooser, becomes the result of ShowModal without the dialog being shown.
        if (!chooser)
            return wxID_NONE;
        wildcard = chooser->GetWildcard().ToStdString();
        title = chooser->GetMessage().ToStdString();
        // True only if the chooser both saves and asks before overwriting.
        save = chooser->HasFlag(wxFD_SAVE) && chooser->HasFlag(wxFD_OVERWRITE_PROMPT);
        return wxID_CANCEL;
    }
    std::string wildcard, title;
    bool save = false;
};

TEST(CreateExecutable, RefusesAnExistingFileThatCannotBeWritten)
{
    const fs::path locked = g_folder / "plant_locked";
    // The temporary stream closes the file at the end of this statement, before its mode is
    // changed.
    std::ofstream(locked) << "old";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root writes whatever the mode says; an immutable file it cannot write either.
    if (geteuid() == 0 && !MakeImmutable(locked, true))
        GTEST_SKIP() << "no file here that this user cannot write";
    RecordingNotice notice;
    {
        // The false selects "Load only" at the start; picking the other button later turns runFlag
        // to 1.
        wxCreateExecutableDlg dialog(Frame(), locked.string(), false);
        EXPECT_EQ(RunModal(dialog, [&] {
                      EXPECT_EQ(dialog.fileNameLabel->GetLabel(), locked.string());
                      EXPECT_TRUE(dialog.loadOnlyRadio->GetValue());
                      Pick(dialog.loadOnlyRadio);
                      Pick(dialog.loadAndRunRadio);
                      EXPECT_EQ(dialog.runFlag, 1);
                      EXPECT_TRUE(dialog.loadAndRunRadio->GetValue());
                      EXPECT_FALSE(dialog.loadOnlyRadio->GetValue());
                      Press(dialog.FindWindow(XRCID("ID_CREATEEXECUTABLE_AUTO_START_BUTTON")));
                      EXPECT_TRUE(dialog.IsModal());
                      // The file is checked when OK is pressed. A refusal shows the message and
                      // leaves the dialog open, so another name can be given.
                      Press(dialog.FindWindow(XRCID("ID_CREATEEXECUTABLE_OK_BUTTON")));
                      EXPECT_TRUE(dialog.IsModal());
                      // A cancelled file chooser keeps the name; its filter names executables without an extension.
                      FileChooserAnswer chooser;
                      Press(dialog.FindWindow(XRCID("ID_CREATEEXECUTABLE_CHANGE_FILE_BUTTON")));
                      EXPECT_EQ(chooser.wildcard, "Executable (*)|*");
                      EXPECT_EQ(chooser.title, "Choose a file");
                      EXPECT_TRUE(chooser.save);
                      EXPECT_EQ(dialog.fileName, locked.string());
                      // Set directly, since the chooser was cancelled. The new name does not exist
                      // yet and can be created, so OK now goes through.
                      dialog.fileName = (g_folder / "plant_new").string();
                      Press(dialog.FindWindow(XRCID("ID_CREATEEXECUTABLE_OK_BUTTON")));
                  }),
                  wxID_OK);
        EXPECT_EQ(dialog.runFlag, 1);
    }
    // The flag has to come off again, because an immutable file cannot be deleted, not even by
    // root, and the test folder could not be cleared.
    if (geteuid() == 0)
        MakeImmutable(locked, false);
    // Exactly one message: it comes from the first OK, while the auto-start button, the cancelled
    // chooser and the second OK add none.
    EXPECT_EQ(notice.texts,
              std::vector<std::string>{"Either unable to create or write to file '" + locked.string() + "'."});
    EXPECT_EQ(notice.captions, std::vector<std::string>{"Message"});
}

// --- Small dialogs

TEST(SmallDialogs, AboutComboAndYesToAllAnswer)
{
    {
        wxAboutDlg dialog(Frame());
        EXPECT_EQ(RunModal(dialog, [&] {
                      EXPECT_FALSE(dialog.Close()); // a close that may be vetoed is refused
                      EXPECT_TRUE(dialog.IsModal());
                      // The visible "Ok" button has the Cancel id, yet the dialog reports wxID_OK.
                      Press(dialog.FindWindow(wxID_CANCEL));
                  }),
                  wxID_OK);
    }
    {
        int first = 1, second = 2;
        // Each entry pairs a label with a pointer. The dialog hands back the pointer of the chosen
        // label, so the objects have to outlive it.
        wxComboComparisonDlg dialog(Frame(), {{"Pump", &first}, {"Valve", &second}});
        EXPECT_EQ(dialog.choice->GetCount(), 2u);
        EXPECT_FALSE(dialog.okButton->IsEnabled());
        EXPECT_EQ(RunModal(dialog, [&] {
                      Choose(dialog.choice, "Valve");
                      EXPECT_TRUE(dialog.okButton->IsEnabled());
                      Press(dialog.okButton);
                  }),
                  wxID_OK);
        EXPECT_EQ(dialog.result, &second);
    }
    struct Answer {
        const char* button;
        int result;
        uint8_t no, yesToAll;
    };
    // The result alone is not enough. Yes and "Yes to all" both end with wxID_OK and differ in
    // yesToAllFlag; No and a cancel both end with wxID_CANCEL and differ in noFlag.
    const Answer answers[] = {{"ID_YESTOALL_YES_BUTTON", wxID_OK, 0, 0},
                              {"ID_YESTOALL_YESTOALL_BUTTON", wxID_OK, 0, 1},
                              {"ID_YESTOALL_NO_BUTTON", wxID_CANCEL, 1, 0},
                              {"wxID_CANCEL", wxID_CANCEL, 0, 0}};
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.button);
        wxYesToAllDlg dialog(Frame(), "Feed pump", "2026-12-01 10:00", "2026-12-31 14:00");
        EXPECT_EQ(XRCCTRL(dialog, "ID_YESTOALL_NAME_STATIC", wxStaticText)->GetLabel(), "Feed pump");
        EXPECT_EQ(XRCCTRL(dialog, "ID_YESTOALL_OLD_DATE_STATIC", wxStaticText)->GetLabel(), "2026-12-01 10:00");
        EXPECT_EQ(XRCCTRL(dialog, "ID_YESTOALL_NEW_DATE_STATIC", wxStaticText)->GetLabel(), "2026-12-31 14:00");
        const int result = RunModal(dialog, [&] {
            if (std::string(answer.button) == "wxID_CANCEL") {
                // Sent to the dialog itself, as there is no button to press; this is the path of a
                // cancel that does not come from a control of the form.
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                dialog.GetEventHandler()->ProcessEvent(cancel); // the form has no Cancel button
            } else {
                Press(dialog.FindWindow(XRCID(answer.button)));
            }
        });
        EXPECT_EQ(result, answer.result);
        EXPECT_EQ(dialog.noFlag, answer.no);
        EXPECT_EQ(dialog.yesToAllFlag, answer.yesToAll);
    }
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_dialogs_ports_";
    program.end = tarvik::GuiTestProgram::End::Destroy;
    // Sets up what the tests rely on before they run: the folder for the executable files and the
    // simulation document.
    program.beforeStart = [] {
        tarvik::g_folder = tarvik::GuiTestFolder();
        tarvik::InstallSimulationDocument();
    };
    // The result of the test run becomes the exit code of the program.
    return tarvik::RunGuiTests(argc, argv, program);
}
