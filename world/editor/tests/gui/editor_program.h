#pragma once
// The real program in the editor layout (`studio <plant> /editor`) for the
// 3D editor's tests under Xvfb: the application that starts it over the
// sample plant, and the small steps that drive it. Each test program
// implements the application once: wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp).
#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/editor_host_link.h"
#include "app/shell_state.h"
#include "app/main_frame.h"
#include "app/views/install_views.h"
#include "app/views/image_window.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "app/tests/gui_test_program.h"
#include "engine/render/gl/view_gl.h"
#include "app/tests/throwing_assert_app.h"
#include "world/editor/tests/gui/test_log.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_handle.h"

#include <gtest/gtest.h>
#include <wx/xrc/xmlres.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {

// The sample plant's file, set by the test program's main.
inline std::string g_plantFile;

class EditorApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

namespace editor_program {

inline CEditorDocument& Document()
{
    if (!EditorDocumentPointer)
        throw std::runtime_error("no editor document");
    return *EditorDocumentPointer;
}

inline PaneManager& Panes()
{
    if (!EditorPanes())
        throw std::runtime_error("no panes");
    return *EditorPanes();
}

// The 3D view in the picture's place, through the frame's "Toggle" tool
// (a second use would give the picture back).
inline void Show3DView()
{
    wxWindow* output = TheEditorHost.outputWindow;
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!output || !frame || output->IsShown())
        return;
    wxCommandEvent tool(wxEVT_TOOL, 6125);
    tool.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(tool);
    Settle();
}

// The item selected in 3D as the picture view and the pick pane select it:
// its mode, panes, flash and marker.
inline void SelectIn3D(EngineItem* item)
{
    TheEditorHost.SelectItem(item, true);
    Settle();
}

// A real click at a point of the window.
inline void ClickAt(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(at));
    Settle(3);
    mouse.MouseClick();
    Settle(3);
}

// A tool of the frame's tool bar, as a click on it sends it.
inline void UseTool(int id)
{
    wxCommandEvent tool(wxEVT_TOOL, id);
    tool.SetEventObject(GetMainFrameOrNull());
    GetMainFrameOrNull()->GetEventHandler()->ProcessEvent(tool);
    Settle();
}

// A menu command of the frame, as the menu sends it.
inline void Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(GetMainFrameOrNull());
    GetMainFrameOrNull()->ProcessWindowEvent(event);
    Settle();
}

// A control of a pane by its form name, or null.
template <class Control = wxWindow>
Control* InPane(int pane, const char* name)
{
    wxToolWindow* window = Panes().FindPane(pane);
    return window ? dynamic_cast<Control*>(window->FindWindow(XRCID(name))) : nullptr;
}

// A click on a pane's control where the user would: the pane comes to the
// front first, as a window manager brings it. The control must be shown and
// enabled (else the test fails here).
inline void ClickControl(int pane, const char* name)
{
    wxToolWindow* window = Panes().FindPane(pane);
    ASSERT_NE(window, nullptr);
    wxWindow* control = window->FindWindow(XRCID(name));
    ASSERT_NE(control, nullptr) << name;
    ASSERT_TRUE(control->IsShownOnScreen()) << name;
    ASSERT_TRUE(control->IsEnabled()) << name;
    window->Raise();
    Settle();
    ClickAt(control, wxPoint(std::min(8, control->GetSize().x / 2), control->GetSize().y / 2));
}

template <class Control = wxWindow>
Control* InPane(int pane, const std::string& name)
{
    return InPane<Control>(pane, name.c_str());
}

inline void ClickControl(int pane, const std::string& name)
{
    ClickControl(pane, name.c_str());
}

// A press at `from`, a drag in eight steps to `to` and the release.
inline void DragOn(wxWindow* window, const wxPoint& from, const wxPoint& to)
{
    // A press soon after a click at the same place would be a double click.
    wxMilliSleep(700);
    Settle();
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(from));
    Settle(3);
    mouse.MouseDown();
    Settle(3);
    for (int i = 1; i <= 8; ++i) {
        mouse.MouseMove(window->ClientToScreen(from + (to - from) * i / 8));
        Settle(2);
    }
    mouse.MouseUp();
    Settle(3);
}

// The pixel of the output window's canvas where a world point shows in the
// active view; (-1, -1) when it is out of view.
inline wxPoint PixelOf(const Vec3& world)
{
    wxOutputWnd* output = TheEditorHost.outputWindow;
    const Vec2 at = output->WorldToScreen(world);
    if (at.x < 0.0f || at.y < 0.0f)
        return wxPoint(-1, -1);
    const wxSize size = output->GetCanvas()->GetClientSize();
    return wxPoint(static_cast<int>(at.x * static_cast<float>(size.x)), static_cast<int>(at.y * static_cast<float>(size.y)));
}

// The first shape of the scene, parents before children, that `wanted` takes.
template <class Shape = PortalShape, class Wanted>
Shape* FindSceneShape(Wanted wanted)
{
    std::vector<EngineSlot*> pending{TheSceneEngine.GetWorldRoot()};
    while (!pending.empty()) {
        EngineSlot* slot = pending.front();
        pending.erase(pending.begin());
        if (!slot)
            continue;
        for (EngineItem* item : slot->GetItems())
            if (auto* shape = dynamic_cast<Shape*>(item); shape && wanted(*shape))
                return shape;
        for (EngineSlot* child : slot->GetChildren())
            pending.push_back(child);
    }
    return nullptr;
}

// An OpenGL view's last frame as a picture of its size (black where the
// read gave fewer pixels than the view has).
inline wxImage FrameOf(gl::GFXViewGL& view)
{
    const std::vector<unsigned char> pixels = view.ReadPixels();
    wxImage picture(view.width, view.height);
    if (pixels.size() != static_cast<size_t>(view.width) * static_cast<size_t>(view.height) * 4)
        return picture;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * view.width + x) * 4;
            picture.SetRGB(x, y, p[0], p[1], p[2]);
        }
    return picture;
}

// The output window's last frame as the engine view drew it (empty without
// an OpenGL view): the screen keeps stale pictures of GL windows under Xvfb.
inline wxImage ViewFrame()
{
    wxOutputWnd* output = TheEditorHost.outputWindow;
    output->Redraw();
    auto* view = dynamic_cast<gl::GFXViewGL*>(output->GetView());
    return view ? FrameOf(*view) : wxImage();
}

// The output window's last frame into the build tree.
inline void SaveFrame(const std::string& name)
{
#ifdef TARVIK_SCREENSHOT_DIR
    const wxImage picture = ViewFrame();
    if (picture.IsOk()) {
        EXPECT_TRUE(picture.SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG));
    }
#else
    (void)name;
#endif
}

// A click on a unit's drawing in the editor layout's picture, as an author
// selects it: the picture is shown for it ("Toggle" gives it back in the 3D
// view's place) and the 3D view again after. The unit is the program's
// selection and, through it, the editor's. False when the picture shows no
// drawing of it.
inline bool ClickUnitIn2D(const char* name)
{
    SimObjBase* unit = GetSimulationExecutive().system.FindItemByName(name, 0);
    wxMainFrame* frame = GetMainFrameOrNull();
    wxOutputWnd* output = TheEditorHost.outputWindow;
    if (!unit || !frame || !output)
        return false;
    const bool threeD = output->IsShown();
    if (threeD)
        UseTool(6125); // Toggle
    wxDibWnd* drawing = nullptr;
    for (wxWindow* child : frame->pictureView->GetChildren())
        if (auto* icon = dynamic_cast<wxDibWnd*>(child); icon && icon->IsShownOnScreen() && icon->GetObjectId() == unit->id)
            drawing = icon;
    if (drawing)
        ClickAt(drawing, wxPoint(drawing->GetClientSize().x / 2, drawing->GetClientSize().y / 2));
    if (threeD)
        UseTool(6125);
    if (!drawing) {
        std::string shown;
        for (wxWindow* child : frame->pictureView->GetChildren())
            if (auto* icon = dynamic_cast<wxDibWnd*>(child); icon && icon->IsShownOnScreen())
                if (SimObjBase* o = GetSimulationExecutive().system.FindItem(icon->GetObjectId()))
                    shown += o->GetName() + "; ";
        ADD_FAILURE() << "the picture shows no drawing of " << name << " but " << shown << " (3D " << threeD << ", picture " << frame->pictureView->IsShownOnScreen() << frame->pictureView->IsShown() << frame->IsShown() << g_ShellState.show3DPane << ", children " << frame->pictureView->GetChildren().size() << ")";
    }
    return drawing && g_CentralCommand.selectedObject == unit;
}

// Selects what lies under a world point of the perspective view as a user
// does in any mode: the Pick tool, Shift with the pointer over it (the pane
// highlights it) and the pane's Select button. False when the point is out
// of view or something else took the highlight.
inline bool PickInView(EngineItem* item, const Vec3& world)
{
    // The pick pane is offered only while a shape is selected: first a unit
    // of the plant is, by a click on its drawing.
    if (EditorDocumentPointer && EditorDocumentPointer->GetMode() == 0 && !ClickUnitIn2D("P101 Feed pump")) {
        ADD_FAILURE() << "the pump's drawing selects nothing";
        return false;
    }
    Command(6149); // View > Perspective view
    UseTool(6146); // Pick
    wxToolWindow* pane = Panes().FindPane(PanePick);
    auto* pick = pane ? dynamic_cast<wxPickItemDialog*>(pane->panel) : nullptr;
    wxOutputWnd* output = TheEditorHost.outputWindow;
    if (!pick || output->GetActiveView() != 1) {
        ADD_FAILURE() << "no pick pane, or not the perspective view";
        return false;
    }
    const wxPoint pixel = PixelOf(world);
    if (pixel.x < 0) {
        ADD_FAILURE() << "the point is out of view";
        return false;
    }
    wxWindow* canvas = output->GetCanvas();
    wxUIActionSimulator user;
    user.KeyDown(WXK_SHIFT);
    Settle(3);
    user.MouseMove(canvas->ClientToScreen(pixel + wxPoint(3, 2)));
    Settle(3);
    user.MouseMove(canvas->ClientToScreen(pixel));
    RunEventsUntil([&] { return pick->GetHighlightedItem() == item; }, 2000);
    user.KeyUp(WXK_SHIFT);
    Settle(3);
    if (pick->GetHighlightedItem() != item) {
        ADD_FAILURE() << "the pointer highlights " << pick->GetHighlightedItem() << ", not " << item;
        return false;
    }
    wxWindow* button = pane->FindWindow(XRCID("ID_EDITOR3D_PICK_SELECT_BUTTON"));
    if (!button || !button->IsShownOnScreen())
        return false;
    pane->Raise();
    Settle();
    ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    return EditorDocumentPointer && EditorDocumentPointer->selectedItem == item;
}

// A picture of one window's client area into the build tree.
inline void SaveWindow(wxWindow* window, const std::string& name)
{
#ifdef TARVIK_SCREENSHOT_DIR
    window->Update();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    wxClientDC source(window);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.ConvertToImage().SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
#else
    (void)window;
    (void)name;
#endif
}

// A picture of the frame and the shown panes, each copied from its own
// window at its place on the screen; the 3D view's part is its own last
// frame (the screen keeps stale pictures of GL windows under Xvfb).
// A modal loop that nothing ends fails the test instead of hanging it: after
// `milliseconds` every modal dialog still open is cancelled.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int milliseconds)
    {
        timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
        });
        timer_.StartOnce(milliseconds);
    }
    void Stop() { timer_.Stop(); }

private:
    wxTimer timer_;
};

// Presses one of a dialog's buttons as a click on it would.
inline void PressButton(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    if (!button) {
        ADD_FAILURE() << "the dialog has no button " << id;
        return;
    }
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(press);
}

// Plays the user of the modal dialogs of class `Dialog` that `open` brings
// up: a timer finds each one and hands it to `answer`, which fills it in and
// presses a button, and returns false to leave it to the next tick. Returns
// whether `done` held within `milliseconds`; a dialog nobody answers is
// cancelled by the watchdog instead of hanging the test.
template <class Dialog>
bool AnswerModal(const std::function<bool(Dialog&)>& answer, const std::function<void()>& open,
                 const std::function<bool()>& done, long milliseconds = 5000)
{
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<Dialog*>(window);
            if (dialog && dialog->IsModal() && answer(*dialog))
                return;
        }
    });
    user.Start(300);
    ModalWatchdog watchdog(15000);
    open();
    const bool held = RunEventsUntil(done, milliseconds);
    user.Stop();
    watchdog.Stop();
    Settle();
    return held;
}

// A process area shape of the plant, found from the world root.
inline PortalShape* FindProcessAreaShape(EngineSlot* slot, int depth = 0)
{
    if (!slot || depth > 64)
        return nullptr;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item); shape && shape->IsProcessAreaShape())
            return shape;
    for (EngineSlot* child : slot->GetChildren())
        if (PortalShape* found = FindProcessAreaShape(child, depth + 1))
            return found;
    return nullptr;
}

// The empty anchor the process area's object hangs its shape on, as the
// editor makes it for an area without a shape.
inline PortalEmpty* AnchorOf(SimObjBase& area)
{
    TheEditorHost.EnsureProcessAreaAnchors({&area});
    return dynamic_cast<PortalEmpty*>(ShapeOfItem(&area));
}

// A new empty for `object` below `parentSlot`: the shape an object of the
// plant has before the author gives it one.
inline PortalEmpty* PlaceEmpty(SimObjBase& object, EngineSlot* parentSlot, bool hasWalkData = false)
{
    ShapeContext inside;
    inside.parentSlot = parentSlot;
    inside.simObject = &object;
    object.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(inside, hasWalkData, false));
    return dynamic_cast<PortalEmpty*>(ShapeOfItem(&object));
}

// The object's empty made a poly object as an author makes it: the empty
// selected in 3D, the frame's "Empty" tool, the pane's "Poly object" button
// and Ok in the modal dialog that the button opens; `look` sees the dialog
// before Ok is pressed. The new shape, or null.
inline PortalPolyObject* MakePolyObjectFromEmpty(SimObjBase& object,
                                                 const std::function<void(wxNewPolyObjectDialog&)>& look = {})
{
    auto* empty = dynamic_cast<PortalEmpty*>(ShapeOfItem(&object));
    if (!empty) {
        ADD_FAILURE() << "the object has no empty to make a poly object of";
        return nullptr;
    }
    SelectIn3D(empty);
    UseTool(6141); // Empty
    wxToolWindow* pane = Panes().FindPane(PaneEmpty);
    if (!pane || !pane->IsShown()) {
        ADD_FAILURE() << "the Empty tool shows no Empty pane";
        return nullptr;
    }
    // The dialog is modal: a timer plays the user, who presses its Ok.
    bool answered = false;
    AnswerModal<wxNewPolyObjectDialog>(
        [&](wxNewPolyObjectDialog& dialog) {
            if (answered)
                return false;
            answered = true;
            if (look)
                look(dialog);
            PressButton(&dialog, dialog.OkButton()->GetId());
            return true;
        },
        [] { ClickControl(PaneEmpty, "ID_EDITOR3D_EMPTY_POLY_OBJECT_BUTTON"); }, [&] { return answered; });
    EXPECT_TRUE(answered) << "the Poly object button opened no dialog";
    return dynamic_cast<PortalPolyObject*>(ShapeOfItem(&object));
}

// Types into a pane's text box as a user does: a click in it, the text
// selected and replaced by keys. Without a window manager a click does not
// move the keyboard focus between top-level windows, so the box takes it
// as the manager would give it.
inline void TypeInto(wxToolWindow* pane, wxTextCtrl* edit, const std::string& text)
{
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(edit, nullptr);
    pane->Raise();
    Settle();
    ClickAt(edit, wxPoint(5, edit->GetSize().y / 2));
    edit->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return edit->HasFocus(); }));
    edit->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(text.c_str());
    Settle();
}

inline void SaveScreen(const std::string& name)
{
#ifdef TARVIK_SCREENSHOT_DIR
    Settle();
    wxMilliSleep(200);
    Settle();
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        return;
    // The frame and the pane in front, the one the user works with (the
    // shown panes stand stacked beside the frame; the others' client areas
    // would be copied over it).
    std::vector<wxWindow*> windows{frame};
    if (PaneManager* panes = EditorPanes()) {
        wxToolWindow* front = panes->ActivePane();
        for (int id = 0; id < PaneCount && !front; ++id)
            if (wxToolWindow* pane = panes->FindPane(id); pane && pane->IsShownOnScreen())
                front = pane;
        if (front && front->IsShownOnScreen())
            windows.push_back(front);
    }
    wxRect all;
    for (wxWindow* window : windows)
        all.Union(wxRect(window->GetScreenPosition(), window->GetClientSize()));
    wxBitmap bitmap(all.width, all.height);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxBLACK_BRUSH);
    memory.Clear();
    for (wxWindow* window : windows) {
        wxClientDC source(window);
        const wxPoint at = window->GetScreenPosition() - all.GetPosition();
        const wxSize size = window->GetClientSize();
        memory.Blit(at.x, at.y, size.x, size.y, &source, 0, 0);
    }
    memory.SelectObject(wxNullBitmap);
    wxImage picture = bitmap.ConvertToImage();
    wxOutputWnd* output = TheEditorHost.outputWindow;
    if (auto* view = output ? dynamic_cast<gl::GFXViewGL*>(output->GetView()) : nullptr) {
        output->Redraw();
        const wxPoint at = output->GetCanvas()->GetScreenPosition() - all.GetPosition();
        picture.Paste(FrameOf(*view), at.x, at.y);
        // The panes stand over the view.
        for (wxWindow* window : windows) {
            if (window == frame)
                continue;
            const wxRect rect(window->GetScreenPosition() - all.GetPosition(), window->GetClientSize());
            wxBitmap part(rect.width, rect.height);
            wxMemoryDC partMemory(part);
            wxClientDC source(window);
            partMemory.Blit(0, 0, rect.width, rect.height, &source, 0, 0);
            partMemory.SelectObject(wxNullBitmap);
            picture.Paste(part.ConvertToImage(), rect.x, rect.y);
        }
    }
    picture.SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
#else
    (void)name;
#endif
}

// A test of the editor in the real program: the frame, its editor document
// and the output window are there, and the frame's "Toggle" has put the 3D
// view in the picture's place.
class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(GetMainFrameOrNull(), nullptr);
        ASSERT_NE(EditorDocumentPointer, nullptr);
        output = TheEditorHost.outputWindow;
        ASSERT_NE(output, nullptr);
        Show3DView();
        ASSERT_TRUE(output->IsShown());
    }

    wxOutputWnd* output = nullptr;
};

// What the test program's main does: the real program over a copy of the
// sample plant with its document and picture views, the output window on
// the screen when `onScreen3D`, wx's messages on stderr. After the tests the selection is cleared and
// the shapes the tests gave `made` go, in that order (children before their
// parents), before the scene does.
inline int RunEditorTests(int argc, char** argv, const std::string& folderPrefix,
                          std::vector<SimObjBase*> made = {}, bool onScreen3D = false)
{
    GuiTestProgram program;
    program.folderPrefix = folderPrefix;
    program.samplePlant = &g_plantFile;
    program.beforeStart = [onScreen3D] {
        InstallSimulationDocument();
        InstallPictureViews();
        if (onScreen3D)
            UseOnScreen3D(true);
    };
    program.afterStart = [] { UseTestLog(); };
    program.afterTests = [made](int result) {
        if (EditorDocumentPointer)
            EditorDocumentPointer->selectedItem = nullptr;
        for (SimObjBase* object : made)
            object->drawing.shape3D.reset();
        return result;
    };
    return RunGuiTests(argc, argv, program);
}

} // namespace editor_program
} // namespace tarvik
