// The input devices dialog in the real program (`studio /editor` on the
// sample plant) under Xvfb, with SDL's virtual joystick plugged in before the
// engine starts: the main frame's "Input devices..." command opens it, the
// joystick is listed by its name, "Walk forward" is mapped to it and Cancel
// keeps the old mapping while Save keeps the new one (also in the settings
// folder), an alternative mapping is added and deleted, and only a double
// click on a row's "Device" cell opens the device chooser. The user is a
// timer that acts in whichever of the modal dialogs is on top.
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "app/document/simulation_document.h"
#include "core/base/user_folders.h"
#include "engine/gfx/input_device.h"
#include "world/editor/input_devices_dialog.h"

#include <SDL.h>
#include "world/editor/tests/gui/editor_program.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik {

// Stays -1 until main's beforeStart hook has attached the stick, so a negative value means SDL
// refused it. The GUID text is filled in only after a successful attach and is otherwise empty.
int g_stick = -1;          // the virtual joystick's device index
std::string g_stickGuid;   // and its GUID as text
const char* const kStickName = "Tarvik Test Stick";

} // namespace tarvik

// Supplies the wxWidgets application object without a main function, because this file defines its
// own main at the end. The macro has to stand at global scope, which is why the namespace is
// closed before it and opened again after it.
wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

// A modal dialog that no other modal dialog was opened over.
wxDialog* InnermostModal()
{
    // Works in two passes: first the modal, visible dialogs are collected, then the first one that
    // is no other's parent is returned. With the input devices dialog open and a chooser parented
    // to it, the first is covered and the chooser is the answer. The order of the top level window
    // list therefore does not matter for such a chain. The result is null while nothing is modal.
    std::vector<wxDialog*> modal;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown())
            modal.push_back(dialog);
    for (wxDialog* dialog : modal) {
        bool covered = false;
        for (wxDialog* other : modal)
            covered = covered || (other != dialog && other->GetParent() == dialog);
        if (!covered)
            return dialog;
    }
    return nullptr;
}

// Sends the button's command event straight to its handler, without pointer or focus, so whatever
// the handler does is done when this returns. A missing button fails the test but leaves only this
// function; the caller carries on.
void Press(wxDialog* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void Press(wxDialog* dialog, const char* name)
{
    Press(dialog, XRCID(name));
}

// The user: a list of steps, each waiting for its kind of dialog to be the
// innermost modal one (and for its pause since the step before), then acting
// once. An act must not open a modal dialog itself (the timer does not fire
// again inside its own handler): dialogs are opened by real clicks. A device
// chooser that no step waits for counts as unexpected and is cancelled. A
// watchdog ends every modal loop when the steps do not finish.
class ModalUser {
public:
    // One action of the user. `wants` is asked again on later ticks until it accepts the innermost
    // dialog, while `act` runs once. The pause is in milliseconds, counted from the end of the
    // step before.
    struct Step {
        std::function<bool(wxDialog*)> wants;
        std::function<void(wxDialog*)> act;
        long pauseMs = 150;
    };

    // Appends a step for one dialog class. The cast in `act` can be dereferenced because Run
    // passes it the same dialog that `wants` has just accepted. The class must be named at the
    // call, since it cannot be deduced from a lambda.
    template <class Dialog>
    ModalUser& In(std::function<void(Dialog&)> act, long pauseMs = 150)
    {
        steps.push_back({[](wxDialog* d) { return dynamic_cast<Dialog*>(d) != nullptr; },
                         [act](wxDialog* d) { act(*dynamic_cast<Dialog*>(d)); }, pauseMs});
        return *this;
    }

    // A double click on a cell of a list (row -1: below the last row), as
    // two steps: the pointer goes there, then the button clicks twice.
    enum class List { Mapping, Alternative };
    // The pause given here applies to the pointer move; the click step after it has In's default
    // of 150 ms. Splitting them lets the event loop handle the move before the buttons go down.
    // The arguments are captured by value because the steps run long after this call has returned.
    ModalUser& DoubleClick(List list, long row, int column, long pauseMs = 500)
    {
        In<wxInputDevicesDialog>(
            [=](wxInputDevicesDialog& dialog) {
                wxListCtrl* control = list == List::Mapping ? static_cast<wxListCtrl*>(dialog.MappingList())
                                                            : static_cast<wxListCtrl*>(dialog.AlternativeList());
                ASSERT_NE(control, nullptr);
                wxRect cell;
                if (row >= 0) {
                    ASSERT_TRUE(control->GetSubItemRect(row, column, cell));
                } else {
                    // Keeps the x range of the wanted column, so that the row is the only thing
                    // wrong with the click. For a last row at y 100 with height 20, GetBottom() is
                    // 119, the cell starts at 119 + 40 = 159 and the pointer goes to its middle, y
                    // 169.
                    wxRect last;
                    ASSERT_GT(control->GetItemCount(), 0);
                    ASSERT_TRUE(control->GetSubItemRect(control->GetItemCount() - 1, column, last));
                    cell = last;
                    cell.y = last.GetBottom() + 2 * last.height;
                    ASSERT_LT(cell.y, control->GetClientSize().y) << "no room below the last row";
                }
                // The simulator takes screen coordinates while the list reports its cells in its
                // own client coordinates, hence the conversion.
                wxUIActionSimulator().MouseMove(
                    control->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
            },
            pauseMs);
        // Clicks wherever the pointer is by then, so nothing may move it between the two steps.
        In<wxInputDevicesDialog>([](wxInputDevicesDialog&) { wxUIActionSimulator().MouseDblClick(); });
        return *this;
    }

    // A real click on a button of the input devices dialog, for buttons that
    // open a dialog of their own: its loop must run inside the toolkit's
    // event dispatch, which may recurse, not inside this timer's.
    ModalUser& Click(const char* name, long pauseMs = 300)
    {
        // The step keeps `name` as a bare pointer until it runs, so callers must pass text that
        // lives that long, such as a string literal.
        In<wxInputDevicesDialog>(
            [name](wxInputDevicesDialog& dialog) {
                wxWindow* button = dialog.FindWindow(XRCID(name));
                ASSERT_NE(button, nullptr) << name;
                const wxSize size = button->GetSize();
                wxUIActionSimulator().MouseMove(button->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
            },
            pauseMs);
        In<wxInputDevicesDialog>([](wxInputDevicesDialog&) { wxUIActionSimulator().MouseClick(); });
        return *this;
    }

    // Runs `open`, which shows the first dialog modally, until every step was taken.
    bool Run(const std::function<void()>& open, long watchdogMs = 20000)
    {
        // Runs from its construction, so the first step's pause also covers the time it takes to
        // open the dialog.
        wxStopWatch sinceLast;
        wxTimer tick;
        tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* top = InnermostModal();
            if (!top)
                return;
            // Tells an unasked-for chooser from one the steps expect. If a double click on an
            // "Action" cell opened a chooser, the front step would be waiting for the input
            // devices dialog; the chooser is then counted and cancelled, and the remaining steps
            // can go on. Other dialogs that do not match are left alone until a step wants them or
            // the watchdog ends them.
            if (steps.empty() || !steps.front().wants(top)) {
                if (dynamic_cast<wxInputDeviceSelectionDialog*>(top)) {
                    ++unexpectedChoosers;
                    top->EndModal(wxID_CANCEL);
                }
                return;
            }
            if (sinceLast.Time() < steps.front().pauseMs)
                return;
            // The step is copied and taken off the list before it acts, so it is never repeated,
            // even when its act closes the dialog or fails an assertion.
            Step step = steps.front();
            steps.pop_front();
            sinceLast.Start();
            step.act(top);
            // Restarted after the act as well, so that the next pause is counted from its end,
            // however long it took, for instance to save a screenshot.
            sinceLast.Start();
        });
        // Pauses are checked at these 50 ms ticks, so a step runs at the first tick at or after
        // its pause, not exactly on it.
        tick.Start(50);
        bool timedOut = false;
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            timedOut = true;
            // Ends nested dialogs from the inside out, since the innermost one is looked up anew
            // on each pass. Eight passes are the upper limit, and a pass that finds no modal
            // dialog does nothing.
            for (int i = 0; i < 8; ++i)
                if (wxDialog* dialog = InnermostModal())
                    dialog->EndModal(wxID_CANCEL);
        });
        watchdog.StartOnce(static_cast<int>(watchdogMs));
        // Blocks in the dialog's modal loop until it is closed, which is why both timers have to
        // be running beforehand. They capture this function's locals by reference and are stopped
        // before it returns.
        open();
        tick.Stop();
        watchdog.Stop();
        Settle();
        // Steps left over count as failure too: a dialog that closes early, or never opens,
        // returns here without the watchdog having fired.
        return !timedOut && steps.empty();
    }

    int unexpectedChoosers = 0;

private:
    // Used up by Run, which is why each scenario below builds a ModalUser of its own.
    std::deque<Step> steps;
};

// The main frame's "Input devices..." command, as the menu sends it.
void OpenFromTheMenu()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    // The event is processed on the spot, so with a modal dialog this returns only once that
    // dialog is closed. The tests therefore hand the function to ModalUser::Run and do not call it
    // themselves.
    wxCommandEvent menu(wxEVT_MENU, 6114);
    menu.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(menu);
}

// The cells of one row as UTF-8 in column order; for the lists here 0 is the action, 1 the device
// and 2 the key.
std::vector<std::string> Row(wxListCtrl* list, long row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        cells.push_back(list->GetItemText(row, column).utf8_string());
    return cells;
}

std::string StoredMappingsText()
{
    // A file that cannot be opened yields empty text, not an error, so a mapping that was not
    // stored shows up in the caller's comparison.
    std::ifstream in(UserConfigFile(kInputMappingsFileName));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ChooseDevice(wxInputDeviceSelectionDialog& chooser, const char* name)
{
    // If the name is not listed, the assertion returns with the chooser still open. The step has
    // been used by then, so when the next one waits for the input devices dialog, Run counts this
    // chooser as unexpected and cancels it.
    const int row = chooser.Choice()->FindString(name);
    ASSERT_NE(row, wxNOT_FOUND) << name;
    chooser.Choice()->SetSelection(row);
    Press(&chooser, "ID_EDITOR3D_INPUT_DEVICE_SELECTION_OK_BUTTON");
}

// Takes a copy of the mappings before each test but has no TearDown that puts them back. What a
// test saves or sets on the device stays there unless the test undoes it, so the order of the
// tests matters.
class InputDevicesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = CurrentInputDevice();
        ASSERT_NE(device, nullptr) << "the back end reads no input devices";
        before = device->mappings;
    }

    // Borrowed from CurrentInputDevice(); the fixture never deletes it.
    InputDevice* device = nullptr;
    InputMappings before;
};

using List = ModalUser::List;

TEST_F(InputDevicesDialog, TheMenuCommandOpensItWithTheJoystickListedByName)
{
    ASSERT_GE(g_stick, 0);
    // Filled while the dialog is open and compared after Run, when its controls can no longer be
    // asked. The expected rows have "Walk forward" on the keyboard, so this test has to come
    // before the one that saves the stick for it.
    std::vector<std::string> choices, mappingRows;
    std::vector<std::string> columns;
    ModalUser user;
    user.In<wxInputDevicesDialog>(
        [&](wxInputDevicesDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Input devices");
            for (unsigned i = 0; i < dialog.DeviceChoice()->GetCount(); ++i)
                choices.push_back(dialog.DeviceChoice()->GetString(i).utf8_string());
            wxListCtrl* list = dialog.MappingList();
            for (long row = 0; row < list->GetItemCount(); ++row)
                mappingRows.push_back(Row(list, row)[0] + "|" + Row(list, row)[1] + "|" + Row(list, row)[2]);
            wxListCtrl* const lists[] = {list, dialog.AlternativeList()};
            for (wxListCtrl* each : lists)
                for (int c = 0; c < each->GetColumnCount(); ++c) {
                    wxListItem column;
                    // GetColumn fills in only what the mask asks for; without it the title would
                    // come back empty.
                    column.SetMask(wxLIST_MASK_TEXT);
                    each->GetColumn(c, column);
                    columns.push_back(column.GetText().utf8_string() + " " + std::to_string(each->GetColumnWidth(c)));
                }
            EXPECT_EQ(dialog.AlternativeList()->GetItemCount(), 0);
            SaveWindow(&dialog, "input_devices.png");
            Press(&dialog, wxID_CANCEL);
        },
        700);
    ASSERT_TRUE(user.Run(OpenFromTheMenu));
    ASSERT_GE(choices.size(), 3u);
    EXPECT_EQ(choices[0], "Keyboard");
    EXPECT_EQ(choices[1], "Mouse");
    EXPECT_NE(std::find(choices.begin(), choices.end(), kStickName), choices.end());
    EXPECT_EQ(mappingRows, (std::vector<std::string>{
                               "Walk forward|Keyboard|", "Walk back|Keyboard|", "Strafe left|Keyboard|",
                               "Strafe right|Keyboard|", "Use item|Keyboard|", "Turn head horizontal|Mouse|",
                               "Turn head vertical|Mouse|"}));
    // The widths of the first three columns, 110, 165 and 101, are also the basis of the ColumnAt
    // cases in the last test.
    EXPECT_EQ(columns, (std::vector<std::string>{"Action 110", "Device 165", "Key 101", "Action 110", "Device 120",
                                                 "Key 68"}));
    EXPECT_EQ(device->mappings, before);
}

TEST_F(InputDevicesDialog, WalkForwardMappedToTheJoystickIsDroppedByCancelAndKeptBySave)
{
    std::string shown;
    ModalUser cancelled;
    cancelled.DoubleClick(List::Mapping, 0, 1)
        .In<wxInputDeviceSelectionDialog>([](wxInputDeviceSelectionDialog& chooser) {
            EXPECT_EQ(chooser.GetTitle(), "Input Device Selection");
            EXPECT_EQ(chooser.Choice()->GetSelection(), 0) << "the first device is preselected";
            ChooseDevice(chooser, kStickName);
        })
        .In<wxInputDevicesDialog>([&](wxInputDevicesDialog& dialog) {
            // The list shows the joystick by its name, while the mapping stores its GUID text.
            // Keyboard and mouse are stored as the words "keyboard" and "mouse".
            shown = Row(dialog.MappingList(), 0)[1];
            EXPECT_EQ(dialog.EditedMappings().primary.at(0).device, g_stickGuid);
            EXPECT_EQ(device->mappings.primary.at(0).device, "keyboard") << "the dialog edits a copy";
            Press(&dialog, wxID_CANCEL);
        });
    ASSERT_TRUE(cancelled.Run(OpenFromTheMenu));
    EXPECT_EQ(shown, kStickName);
    EXPECT_EQ(device->mappings, before) << "Cancel leaves the mappings as they were";
    EXPECT_EQ(cancelled.unexpectedChoosers, 0);

    ModalUser saved;
    saved.DoubleClick(List::Mapping, 0, 1)
        .In<wxInputDeviceSelectionDialog>(
            [](wxInputDeviceSelectionDialog& chooser) { ChooseDevice(chooser, kStickName); })
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) {
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_OK_BUTTON");
        });
    ASSERT_TRUE(saved.Run(OpenFromTheMenu));
    EXPECT_EQ(device->mappings.primary.at(0).device, g_stickGuid);
    // Starts at 1 because action 0, "Walk forward", is the one that was changed; the others must
    // equal the copy taken in SetUp.
    for (int32_t action = 1; action < kWalkActionCount; ++action)
        EXPECT_EQ(device->mappings.primary.at(action), before.primary.at(action)) << action;
    // Kept for the next run.
    EXPECT_EQ(ReadInputMappings(StoredMappingsText()), device->mappings);

    // The chooser's Cancel changes nothing either.
    ModalUser chooserCancelled;
    // Selects another device, then cancels the chooser but saves the outer dialog. A selection
    // that slipped into the edited copy would thus reach the device and fail the last check.
    chooserCancelled.DoubleClick(List::Mapping, 0, 1)
        .In<wxInputDeviceSelectionDialog>([](wxInputDeviceSelectionDialog& chooser) {
            chooser.Choice()->SetSelection(1);
            Press(&chooser, wxID_CANCEL);
        })
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) {
            EXPECT_EQ(Row(dialog.MappingList(), 0)[1], kStickName);
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_OK_BUTTON");
        });
    ASSERT_TRUE(chooserCancelled.Run(OpenFromTheMenu));
    EXPECT_EQ(device->mappings.primary.at(0).device, g_stickGuid);
}

TEST_F(InputDevicesDialog, AnAlternativeMappingIsAddedAndDeleted)
{
    ASSERT_TRUE(device->mappings.alternatives.empty());
    std::vector<std::string> added;
    ModalUser adding;
    // "New" opens a dialog of its own, so it goes through Click and a real mouse event. The OK and
    // Cancel buttons only close dialogs and can be sent with Press.
    adding
        .Click("ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_NEW_BUTTON")
        .In<wxActionSelectionDialog>([](wxActionSelectionDialog& chooser) {
            EXPECT_EQ(chooser.GetTitle(), "Action Selection");
            ASSERT_EQ(chooser.Choice()->GetCount(), 7u);
            EXPECT_EQ(chooser.Choice()->GetString(0), "Walk forward");
            EXPECT_EQ(chooser.Choice()->GetString(6), "Turn head vertical");
            EXPECT_EQ(chooser.Choice()->GetSelection(), 0);
            Press(&chooser, wxID_CANCEL);
        })
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) {
            EXPECT_EQ(dialog.AlternativeList()->GetItemCount(), 0) << "New, then Cancel, adds nothing";
        })
        .Click("ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_NEW_BUTTON")
        .In<wxActionSelectionDialog>([](wxActionSelectionDialog& chooser) {
            chooser.Choice()->SetSelection(chooser.Choice()->FindString("Strafe left"));
            Press(&chooser, "ID_EDITOR3D_ACTION_SELECTION_OK_BUTTON");
        })
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) {
            ASSERT_EQ(dialog.AlternativeList()->GetItemCount(), 1);
            EXPECT_EQ(Row(dialog.AlternativeList(), 0), (std::vector<std::string>{"Strafe left", "", ""}));
        })
        .DoubleClick(List::Alternative, 0, 1)
        .In<wxInputDeviceSelectionDialog>([](wxInputDeviceSelectionDialog& chooser) { ChooseDevice(chooser, "Mouse"); })
        .In<wxInputDevicesDialog>([&](wxInputDevicesDialog& dialog) {
            added = Row(dialog.AlternativeList(), 0);
            SaveWindow(&dialog, "input_devices_alternative.png");
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_OK_BUTTON");
        });
    ASSERT_TRUE(adding.Run(OpenFromTheMenu));
    EXPECT_EQ(added, (std::vector<std::string>{"Strafe left", "Mouse", ""}));
    ASSERT_EQ(device->mappings.alternatives.size(), 1u);
    // The key is the action's number, which is its row in the mapping list: "Walk forward" is 0,
    // "Walk back" 1 and "Strafe left" 2.
    EXPECT_EQ(device->mappings.alternatives.at(2), (std::vector<InputMappingEntry>{{"mouse"}}));
    EXPECT_EQ(ReadInputMappings(StoredMappingsText()), device->mappings);

    // Starts at -1 so that a step that never ran cannot pass for an empty list.
    int rowsLeft = -1;
    ModalUser deleting;
    deleting
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) {
            ASSERT_EQ(dialog.AlternativeList()->GetItemCount(), 1);
            // Delete is pressed first without a selection, then again with row 0 selected. Both
            // can happen in one step because the handler works within Press and opens no dialog.
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_DELETE_BUTTON");
            EXPECT_EQ(dialog.AlternativeList()->GetItemCount(), 1) << "with nothing selected nothing goes";
            dialog.AlternativeList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_DELETE_BUTTON");
        })
        .In<wxInputDevicesDialog>([&](wxInputDevicesDialog& dialog) {
            rowsLeft = dialog.AlternativeList()->GetItemCount();
            EXPECT_EQ(device->mappings.alternatives.size(), 1u) << "Delete edits the copy";
            Press(&dialog, "ID_EDITOR3D_INPUT_DEVICES_OK_BUTTON");
        });
    ASSERT_TRUE(deleting.Run(OpenFromTheMenu));
    EXPECT_EQ(rowsLeft, 0);
    // The map itself must be empty: deleting an action's last alternative removes its key and does
    // not leave an empty list under it.
    EXPECT_TRUE(device->mappings.alternatives.empty());
    EXPECT_EQ(ReadInputMappings(StoredMappingsText()), device->mappings);
}

TEST_F(InputDevicesDialog, OnlyADoubleClickOnARowsDeviceCellOpensTheChooser)
{
    // One alternative, so that its list has room below its last row.
    device->mappings.alternatives[4] = {{"keyboard"}};
    // Taken after the alternative was added, so the final comparison is against what the dialog
    // was opened with, not against `before`.
    const InputMappings shown = device->mappings;
    int choosersOpened = 0;
    ModalUser user;
    // The first four double clicks must open nothing. Each is followed by a step that waits for
    // the input devices dialog, so a chooser that did appear would be counted as unexpected. The
    // fourth hits the "Device" column, with only the row missing.
    user.DoubleClick(List::Mapping, 0, 0)  // "Action"
        .DoubleClick(List::Mapping, 2, 2)  // "Key"
        .DoubleClick(List::Alternative, 0, 0)
        .DoubleClick(List::Alternative, -1, 1) // below the last row
        .DoubleClick(List::Alternative, 0, 1)  // "Device"
        .In<wxInputDeviceSelectionDialog>([&](wxInputDeviceSelectionDialog& chooser) {
            ++choosersOpened;
            Press(&chooser, wxID_CANCEL);
        })
        .DoubleClick(List::Mapping, 3, 1)
        .In<wxInputDeviceSelectionDialog>([&](wxInputDeviceSelectionDialog& chooser) {
            ++choosersOpened;
            Press(&chooser, wxID_CANCEL);
        })
        .In<wxInputDevicesDialog>([](wxInputDevicesDialog& dialog) { Press(&dialog, wxID_CANCEL); }, 500);
    // The pauses alone add up to 4.7 s: six double clicks of 650 ms, two choosers of 150 ms and
    // the last step's 500 ms.
    ASSERT_TRUE(user.Run(OpenFromTheMenu, 30000));
    EXPECT_EQ(choosersOpened, 2);
    EXPECT_EQ(user.unexpectedChoosers, 0) << "a double click outside a Device cell opened the chooser";
    EXPECT_EQ(device->mappings, shown);
    // The alternative was set directly on the device, past the dialog, so Cancel does not take it
    // away.
    device->mappings = before;
}

TEST_F(InputDevicesDialog, TheColumnOfAPointIsCountedFromTheColumnWidths)
{
    // Never shown, so no modal loop runs and no ModalUser is needed; the methods are called
    // directly.
    wxInputDevicesDialog dialog(GetMainFrameOrNull(), device);
    wxActionMapListCtrl* list = dialog.MappingList();
    ASSERT_NE(list, nullptr);
    // The right edge of a column still belongs to it: 110 is column 0 and 111 column 1, 110 + 165
    // = 275 is column 1 and 276 column 2, 275 + 101 = 376 is column 2. Points further right give
    // 3, one past the last column.
    const struct {
        int x;
        int column;
    } cases[] = {{0, 0}, {1, 0}, {110, 0}, {111, 1}, {275, 1}, {276, 2}, {376, 2}, {377, 3}, {2000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(list->ColumnAt(c.x), c.column) << c.x;
    // Rows outside the list are refused before anything opens.
    dialog.OnMappingCellActivated(list, -1, 1);
    // The item count is the first row number past the end. Column 1 is the one that would open a
    // chooser, so it is the row or the null list that gets the call refused.
    dialog.OnMappingCellActivated(list, list->GetItemCount(), 1);
    dialog.OnMappingCellActivated(nullptr, 0, 1);
    EXPECT_EQ(dialog.EditedMappings(), device->mappings);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_input_devices_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
        // Plugged in before the engine starts, as a stick the user already has.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Startup goes on without a stick; g_stick is still -1 then, and the first test reports
        // it.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return;
        SDL_VirtualJoystickDesc desc{};
        // SDL rejects a description whose version field does not match, so zeroing the structure
        // is not enough.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.name = tarvik::kStickName;
        tarvik::g_stick = SDL_JoystickAttachVirtualEx(&desc);
        if (tarvik::g_stick >= 0) {
            // A GUID is 16 bytes, written as 32 hexadecimal digits, plus the terminating zero.
            char guid[33] = {};
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(tarvik::g_stick), guid, sizeof guid);
            tarvik::g_stickGuid = guid;
        }
    };
    program.afterShutdown = [](int result) {
        // Detaching comes before the joystick subsystem is shut down, and only if the attach had
        // worked. The test result is passed through unchanged.
        if (tarvik::g_stick >= 0)
            SDL_JoystickDetachVirtual(tarvik::g_stick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return result;
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
