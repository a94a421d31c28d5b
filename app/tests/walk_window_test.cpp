// The walk window in the real program: a configuration whose scene asks to
// start in the walk view opens the walk window of 800 x 600 at the first
// walking area instead of the main frame; the mouse turns the view; procedures
// switch it to and from the 2D display and move the avatar; ESC acts by the
// scene's ESC mode. A screenshot of the window is kept in the build
// tree. The engine runs on the dummy back end here, so the window's pixels
// show no scene.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/run_statements.h"
#include "app/subsystem_links.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/install_views.h"
#include "core/archive/archive.h"
#include "engine/render/engine_start.h"
#include "engine/render/gfx_view.h"
#include "engine/gfx/node_modifier.h"
#include "engine/scene/flag_rotation_modifier.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/item_link.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/location_values.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/walk_window.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/executive_services.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

std::string g_walkFile;

class WalkApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_walkFile}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::WalkApp);

namespace tarvik {
namespace {

// The eye height the file is written with: its bytes find the walk settings,
// behind which the writer's start flag (always 0) is patched to 1.
constexpr float kMarkerEyeHeight = 123.25f;
bool g_frameClosed = false;

// Writes the scene section with its start flag patched to 1: the section goes
// to memory first, the flag is found behind the walk settings, and the values
// are copied into the file one by one.
struct SceneSaveLinks : RuntimeLinks {
    // The rest of the file as the program writes it.
    void WriteUserOptionDefaults(Archive& archive) override { ShellRuntimeLinks().WriteUserOptionDefaults(archive); }
    void Write3DWorldSettings(Archive& archive) override { ShellRuntimeLinks().Write3DWorldSettings(archive); }
    void WriteLibraries(Archive& archive, bool exportForm, int32_t saveMode) override
    {
        ShellRuntimeLinks().WriteLibraries(archive, exportForm, saveMode);
    }
    void WriteBackground(Archive& archive) override { ShellRuntimeLinks().WriteBackground(archive); }
    void ResetMaterialReferences() override { ShellRuntimeLinks().ResetMaterialReferences(); }

    void SaveScene(Archive& archive) override
    {
        MemoryStream memory;
        {
            Archive section(&memory, true);
            SaveSceneSection(section);
        }
        std::string bytes(memory.View());
        std::string marker(1, static_cast<char>(Archive::TagFloat));
        marker.append(reinterpret_cast<const char*>(&kMarkerEyeHeight), sizeof kMarkerEyeHeight);
        const size_t at = bytes.find(marker);
        // Two more floats, then the invert flag, the ESC mode and the speed mode.
        const size_t flag = at + 3 * 5 + 3 * 5;
        if (at == std::string::npos || flag >= bytes.size() || bytes[flag] != static_cast<char>(Archive::TagLong)) {
            patched = false;
            return;
        }
        bytes[flag + 4] = 1; // longs are stored big-endian
        MemoryStream copy(bytes);
        Archive in(&copy, false);
        for (;;) {
            switch (in.ReadType()) {
            case Archive::TagLong: {
                int32_t v = 0;
                in.ReadBinary(v);
                archive.WriteLong(v);
                break;
            }
            case Archive::TagFloat: {
                float v = 0;
                in.ReadBinary(v);
                archive.WriteFloat(v);
                break;
            }
            case Archive::TagString:
                archive.WriteString(in.ReadBinaryString().value_or(std::string()));
                break;
            case Archive::TagNone:
                patched = true;
                return;
            default:
                patched = false;
                return;
            }
        }
    }
    bool patched = false;
};

// A configuration with a mixer whose area-enter procedure counts, and a scene
// of one floor item and the walking area Hall linked to the mixer.
void WriteWalkFile(const std::string& path)
{
    StartEngine(2);
    InstallMaterialLibrary();
    InstallSceneVariables();
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.system.BuildTypeLibrary();
    // What the configuration writer needs, as the sample plant's maker sets it up.
    ConnectProcedureMessages();
    Libraries().InitializeUnitConverter();
    RegisterUserOptionKeys();
    PrepareFunctionLibrary();
    auto* mixer = static_cast<SimObj*>(executive.system.Add(kTypeCustom, true));
    mixer->SetName("Mixer");
    mixer->dynamicVariables.AddLocalFloat("entered");
    mixer->programBlocks->DefaultBlock()
        .list.FindOrCreate(ProcedureKind::Ex3DEnterArea, &executive.system)
        ->SetText("entered = entered + 1;\n");

    auto* floor = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
    floor->SetName("Floor");
    WalkingAreaReference hall(new WalkingArea);
    hall.Get()->SetName("Hall");
    hall.Get()->simItemId = mixer->id;
    hall.Get()->onEnter.objectId = mixer->id;
    hall.Get()->onEnter.procedureId = ProcedureKind::Ex3DEnterArea;
    TheSceneEngine.GetWalkingAreas().push_back(hall);
    TheSceneEngine.GetWalkSettings().forwardSpeed = kMarkerEyeHeight;
    TheSceneEngine.GetWalkSettings().sixthValue = 2;

    SceneSaveLinks links;
    RuntimeLinks* previous = executive.links;
    executive.links = &links;
    ASSERT_TRUE(executive.Save(&path, nullptr, 0, false));
    executive.links = previous;
    ASSERT_TRUE(links.patched);
    TheSceneEngine.ClearScene();
    executive.system.Clear();
    TheMaterialContainer.Clear();
    StopEngine();

}

WalkWindow* Window()
{
    return TheEngineEditor.GetWalkWindow();
}

void Move(int x, int y)
{
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(x, y));
    motion.SetEventObject(Window()->GetCanvas());
    Window()->GetCanvas()->GetEventHandler()->ProcessEvent(motion);
}

// With settle off the events that the key posted wait for the main loop.
void PressEscape(bool settle = true)
{
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_ESCAPE;
    up.SetEventObject(Window()->GetCanvas());
    Window()->GetCanvas()->GetEventHandler()->ProcessEvent(up);
    if (settle)
        Settle();
}

float EnteredCount()
{
    SimObjBase* mixer = GetSimulationExecutive().system.FindItemByName("Mixer", 0);
    return mixer ? mixer->FindVariable("entered")->GetFloat() : -1.0f;
}

void Reopen()
{
    const WalkingAreaReferenceList& areas = TheSceneEngine.GetWalkingAreas();
    ASSERT_FALSE(areas.empty());
    TheEngineEditor.OpenWalkWindow(ItemLocation(areas.front()), wxDefaultPosition, wxSize(800, 600));
    Settle();
    ASSERT_NE(Window(), nullptr);
}

std::string LogText()
{
    std::string all;
    for (const MessageLocation& m : GetMessageLog().Messages())
        all += m.text + "|";
    return all;
}

TEST(WalkWindowProgram, StartsInTheWalkWindowInsteadOfTheMainFrame)
{
    ASSERT_NE(Window(), nullptr) << TheEngineEditor.startInWalkView << " "
                                 << TheSceneEngine.GetWalkingAreas().size() << " " << LogText();
    Settle();
    EXPECT_EQ(Window()->GetSize(), wxSize(800, 600));
    EXPECT_EQ(Window()->GetTitle(), "Walk window (ESC toggles the focus))");
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(frame->IsEnabled());
    ASSERT_NE(Window()->GetView(), nullptr) << "the dummy back end makes views";
    EXPECT_TRUE(IsWalkViewOpen());
    EXPECT_EQ(Window()->GetView()->title, "Walk View (press ESC to toggle mouse mode)");
    EXPECT_EQ(Window()->GetView()->GetCamera().walkingArea.GetName(), "Hall");
    EXPECT_EQ(EnteredCount(), 1.0f) << "placing the viewer ran the area's enter procedure";
    // Opening again while it is open changes nothing.
    WalkWindow* open = Window();
    Reopen();
    EXPECT_EQ(Window(), open);

    wxRect rect = Window()->GetScreenRect();
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT, wxBITMAP_TYPE_PNG));
}

TEST(WalkWindowProgram, TheMouseTurnsTheViewByFiveThousandthsOfARadianAPixel)
{
    ASSERT_NE(Window(), nullptr);
    GFXView* view = Window()->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Window()->IsMouseMode());
    const float yaw = view->GetCamera().GetYaw();
    const float pitch = view->GetCamera().GetPitch();
    Move(300, 300); // the first motion only records the position
    EXPECT_FLOAT_EQ(view->GetCamera().GetYaw(), yaw);
    Move(400, 300);
    EXPECT_NEAR(view->GetCamera().GetYaw(), yaw + 0.5f, 1e-5f);
    // Down by 10 pixels with invert mouse Y off: +0.05.
    Move(400, 310);
    EXPECT_NEAR(view->GetCamera().GetPitch(), pitch + 0.05f, 1e-5f);
    // On the right edge the pointer goes to the centre, and nothing turns.
    const int width = Window()->GetCanvas()->GetClientSize().GetWidth();
    Move(width - 1, 310);
    EXPECT_NEAR(view->GetCamera().GetYaw(), yaw + 0.5f, 1e-5f);
    // After a forget, the next motion only records again.
    Window()->ForgetMousePosition();
    Move(100, 310);
    EXPECT_NEAR(view->GetCamera().GetYaw(), yaw + 0.5f, 1e-5f);
}

// Runs the statements in the mixer's simulate procedure for one interval;
// r0, r1 ... hold the results.
void RunInMixer(const std::vector<std::string>& statements)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    auto* mixer = static_cast<SimObj*>(executive.system.FindItemByName("Mixer", 0));
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(RunStatementsOnce(*mixer, statements)) << LogText();
}

float MixerResult(int i)
{
    SimObjBase* mixer = GetSimulationExecutive().system.FindItemByName("Mixer", 0);
    return mixer->FindVariable("r" + std::to_string(i))->GetFloat();
}

// Procedures close the walk window back to the 2D display, open it again at
// the walking area by name, and move the avatar in it.
TEST(WalkWindowProgram, ProceduresSwitchTheWalkWindowAndMoveTheAvatar)
{
    ASSERT_NE(Window(), nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    auto* mixer = static_cast<SimObj*>(executive.system.FindItemByName("Mixer", 0));
    ASSERT_NE(mixer, nullptr);
    auto place = MakeVariable(4);
    auto& spot = static_cast<LocationVariable&>(*place).location;
    spot.walkingArea = TheSceneEngine.GetWalkingAreas().front();
    spot.placement.position = Vec3(12.0f, 1.5f, -7.0f);
    auto value = std::make_unique<NumObj3D>(VariableReference(place.release()));
    value->SetName("spot");
    mixer->dynamicVariables.Append(std::move(value));
    mixer->dynamicVariables.AddLocalFloat("open");
    const std::string id = std::to_string(mixer->id);

    ProcedureHook waiting;
    waiting.objectId = mixer->id;
    waiting.procedureId = ProcedureKind::Ex3DEnterArea;
    TheSceneEngine.ScheduleCall(60000, waiting);
    RunInMixer({"_Switch3DExWindowTo2D(" + id + ")", "_Check3DExOpenState(open)", "open"});
    Settle();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(TheSceneEngine.GetScheduledCalls().empty()) << "the close dropped the waiting call";
    TheSceneEngine.ScheduleCall(60000, waiting);
    EXPECT_EQ(MixerResult(2), 0.0f) << "the closed window reads as closed at once";
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());

    RunInMixer({"_Switch2DWindowTo3DEx(\"Nowhere\")", "_Switch2DWindowTo3DEx(\"Hall\")",
                "_Check3DExOpenState(open)", "open", "_Launch3DWindowEx(\"Hall\")"});
    Settle();
    EXPECT_EQ(MixerResult(0), 0.0f);
    EXPECT_EQ(MixerResult(1), 0.0f);
    EXPECT_EQ(MixerResult(3), 1.0f);
    EXPECT_EQ(MixerResult(4), 1.0f) << "one is open already";
    ASSERT_NE(Window(), nullptr) << LogText();
    ASSERT_NE(Window()->GetView(), nullptr);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(TheSceneEngine.GetScheduledCalls().empty()) << "the open dropped the call scheduled before it";

    Window()->GetView()->eyeHeightOffset = 0.75f;
    RunInMixer({"_MoveAvatarToArea(spot)", "_GetLocationHeight(spot)", "_LockAvatarMovement()"});
    GFXView* view = Window()->GetView();
    EXPECT_EQ(view->GetCamera().GetPosition().x, 12.0f);
    EXPECT_EQ(view->GetCamera().GetPosition().z, -7.0f);
    EXPECT_EQ(view->eyeHeightOffset, 0.0f);
    EXPECT_EQ(MixerResult(1), 1.5f);
    EXPECT_TRUE(view->holdPosition);
    RunInMixer({"_UnlockAvatarMovement()", "_FadeScreenOut(0.2)", "_FadeScreenIn(0)"});
    EXPECT_FALSE(view->holdPosition);
    EXPECT_EQ(view->shadeFactor, 1.0f);
    EXPECT_FALSE(TheSceneEngine.IsPaused());
}

// A fade leaves the view where it was: the pointer moved while the screen
// was dark only gives the next move its start.
TEST(WalkWindowProgram, AFadeForgetsWhereThePointerWas)
{
    ASSERT_NE(Window(), nullptr);
    GFXView* view = Window()->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Window()->IsMouseMode());
    Move(300, 300);
    Move(310, 300);
    for (const char* fade : {"_FadeScreenOut(0)", "_FadeScreenIn(0)"}) {
        SCOPED_TRACE(fade);
        RunInMixer({fade});
        const float yaw = view->GetCamera().GetYaw();
        Move(400, 300); // far from the last position: it only records
        EXPECT_FLOAT_EQ(view->GetCamera().GetYaw(), yaw);
        Move(410, 300);
        EXPECT_NEAR(view->GetCamera().GetYaw(), yaw + 0.05f, 1e-5f);
    }
}

// _HackRotateFlag turns the item that the scene's link variable "flag"
// points to, at the given speed, as the scene's frames advance.
TEST(WalkWindowProgram, TheFlagBuiltInTurnsTheScenesFlag)
{
    auto* flag = new AnimatedTriMeshItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
    flag->SetName("Flag");
    ItemLinkReference link(new ItemLink);
    link.Get()->Attach(flag);
    auto variable = std::make_unique<LinkVariable>();
    variable->name = "flag";
    variable->link = link;
    TheSceneEngine.GetVariables().push_back(VariableReference(variable.release()));

    RunInMixer({"_HackRotateFlag(90, 180)"});
    auto* rotation = dynamic_cast<NodeModifierFlagRotation*>(flag->ownedModifier);
    ASSERT_NE(rotation, nullptr) << "the flag got its rotation";
    EXPECT_EQ(rotation->GetTarget(), 90);
    EXPECT_TRUE(rotation->IsActive());
    // Half a second of frames at 180 degrees a second reaches the target.
    const Matrix4 before = flag->mesh.matrix;
    for (int i = 0; i < 10; ++i) {
        SetFrameTime(50);
        rotation->Advance();
    }
    EXPECT_NEAR(rotation->GetAngle(), 90.0f, 1e-3f);
    EXPECT_FALSE(flag->mesh.matrix == before) << "the item turned";
    // A second call turns the same flag back, with the same modifier.
    RunInMixer({"_HackRotateFlag(0, 90)"});
    EXPECT_EQ(flag->ownedModifier, rotation);
    EXPECT_EQ(rotation->GetTarget(), 0);
    EXPECT_FALSE(rotation->IsIncreasing());
    SetFrameTime(-1);
}

TEST(WalkWindowProgram, EscapeActsByTheScenesEscMode)
{
    ASSERT_NE(Window(), nullptr);
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    struct Case {
        int mode;
        const char* what;
    };
    for (const Case& c : {Case{2, "toggles mouse mode"}, Case{3, "does nothing"}, Case{1, "closes the window"},
                          Case{0, "closes the window and the program"}}) {
        SCOPED_TRACE(c.what);
        if (!Window())
            Reopen();
        TheSceneEngine.GetWalkSettings().sixthValue = c.mode;
        switch (c.mode) {
        case 2:
            ASSERT_TRUE(Window()->IsMouseMode());
            PressEscape();
            EXPECT_FALSE(Window()->IsMouseMode());
            EXPECT_FALSE(Window()->GetCanvas()->HasCapture());
            EXPECT_TRUE(TheSceneEngine.IsPaused());
            PressEscape();
            EXPECT_TRUE(Window()->IsMouseMode());
            EXPECT_FALSE(TheSceneEngine.IsPaused());
            break;
        case 3:
            PressEscape();
            EXPECT_NE(Window(), nullptr);
            EXPECT_TRUE(Window()->IsMouseMode());
            break;
        case 1:
            PressEscape();
            EXPECT_EQ(Window(), nullptr);
            EXPECT_FALSE(IsWalkViewOpen());
            EXPECT_TRUE(frame->IsShown());
            EXPECT_TRUE(frame->IsEnabled());
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
            break;
        case 0:
            // The frame goes when the main loop runs next, at the end of the tests.
            g_CentralCommand.SetModified(false);
            PressEscape(false);
            EXPECT_EQ(Window(), nullptr);
            g_frameClosed = wxTheApp->IsScheduledForDestruction(frame);
            EXPECT_TRUE(g_frameClosed);
            break;
        }
    }
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    // Pointer warps need X11.
    setenv("GDK_BACKEND", "x11", 1);
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_walk_window_";
    program.frameClosedByTests = &tarvik::g_frameClosed;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
        tarvik::g_walkFile = (tarvik::GuiTestFolder() / "walk.sos").string();
        tarvik::WriteWalkFile(tarvik::g_walkFile);
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
