// The world editor's host in the real program under Xvfb, in the editor
// layout with the sample plant: the engine on the OpenGL back end through the
// window host (llvmpipe), the document and output window that the load made,
// the mode lock that disables the frame's menus and toolbar, the output
// size that the picture view asks for, and the frame's 3D commands
// reaching the host.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/editor_host_link.h"
#include "app/main_frame.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/install_views.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/gfx/sound.h"
#include "engine/render/gl/gl_window_host.h"
#include "simulation/runtime/message_log.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"

namespace tarvik {

std::string g_plantFile;

class EditorPlantApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorPlantApp);

namespace tarvik {
namespace {


wxMainFrame& Frame()
{
    return *GetMainFrameOrNull();
}

void Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
}

TEST(EditorHostGui, EngineRunsOnOpenGLThroughTheWindowHost)
{
    EXPECT_NE(gl::GetGLWindowHost(), nullptr);
    EXPECT_NE(gl::GFX_GL::Current(), nullptr);
    EXPECT_TRUE(EngineHardwareActive());
    EXPECT_TRUE(g_CentralCommand.videoCapable);
    // The engine log in the state folder names Mesa's software renderer.
    std::ifstream log(GuiTestFolder() / "tarvik" / "kyf.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Starting OpenGL renderer"), std::string::npos);
    EXPECT_NE(text.find("llvmpipe"), std::string::npos) << text;
}

// A sound file whose samples pass the cap is neither loaded nor played, and
// the message log says why, on both ways procedures reach sounds.
TEST(EditorHostGui, ASoundPastTheCapIsRefusedWithAMessage)
{
    const std::filesystem::path path = GuiTestFolder() / "sparse.wav";
    const auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>(v >> (8 * i)));
        return s;
    };
    const uint32_t samples = 100u << 20;
    {
        std::ofstream out(path, std::ios::binary);
        out << "RIFF" << le(36 + samples, 4) << "WAVE" << "fmt " << le(16, 4) << le(1, 2) << le(2, 2)
            << le(44100, 4) << le(176400, 4) << le(4, 2) << le(16, 2) << "data" << le(samples, 4);
    }
    std::filesystem::resize_file(path, 44 + uint64_t{samples});
    const std::string problem = "The sound file '" + path.string() +
                                "' holds 100 MiB of samples; a sound may hold at most 64 MiB, so it is not played.";
    const auto logged = [&problem] {
        for (const MessageLocation& message : GetMessageLog().Messages())
            if (message.text == problem)
                return true;
        return false;
    };
    std::unique_ptr<ObjectSound> sound = TheEditorHost.CreateSoundObject();
    ASSERT_NE(sound, nullptr);
    GetMessageLog().ClearLog();
    EXPECT_FALSE(TheEditorHost.OpenSoundFile(sound.get(), path.string()));
    EXPECT_TRUE(logged());
    GetMessageLog().ClearLog();
    TheEditorHost.PlayEngineSound(path.string(), false);
    EXPECT_TRUE(logged());
    GetMessageLog().ClearLog();
    std::filesystem::remove(path);
}

TEST(EditorHostGui, LoadMadeTheDocumentAndTheOutputWindowOfThePicturesSize)
{
    ASSERT_NE(EditorDocumentPointer, nullptr);
    ASSERT_NE(TheEditorHost.outputWindow, nullptr);
    EXPECT_EQ(EditorDocumentPointer->outputWindow, TheEditorHost.outputWindow);
    EXPECT_TRUE(TheEditorHost.editorReady);
    EXPECT_EQ(EditorDocumentPointer->GetMode(), ModeDefault);
    EXPECT_EQ(TheEditorHost.outputWindow->GetParent(), Frame().pictureContainer);
    // The picture view asks for its size from its first layout on, before
    // the editor is ready; the size recorded then landed when it became
    // ready, and every later one lands at once.
    EXPECT_FALSE(TheEditorHost.resizePending);
    EXPECT_EQ(TheEditorHost.outputWindow->GetSize(), Frame().pictureView->GetClientSize());
    Frame().SetSize(Frame().GetSize() - wxSize(120, 90));
    Settle();
    EXPECT_EQ(TheEditorHost.outputWindow->GetSize(), Frame().pictureView->GetClientSize());
    TheEditorHost.ResizeEditorOutput(300, 200);
    EXPECT_FALSE(TheEditorHost.resizePending);
    EXPECT_EQ(TheEditorHost.outputWindow->GetSize(), wxSize(300, 200));
    // The cursors: a stock cross, the standard arrow and one with every pixel masked.
    EXPECT_TRUE(EditorDocumentPointer->crossCursor && EditorDocumentPointer->crossCursor->IsOk());
    EXPECT_TRUE(EditorDocumentPointer->invisibleCursor && EditorDocumentPointer->invisibleCursor->IsOk());
    EXPECT_EQ(EditorDocumentPointer->normalCursor, wxSTANDARD_CURSOR);
    const wxImage& image = EditorDocumentPointer->CursorImage();
    EXPECT_EQ(image.GetSize(), wxSize(32, 32));
    EXPECT_TRUE(image.HasMask());
    EXPECT_TRUE(image.IsTransparent(0, 0) && image.IsTransparent(31, 31) && image.IsTransparent(16, 7));
}

bool MenusEnabled(bool enabled)
{
    wxMenuBar* menus = Frame().GetMenuBar();
    for (size_t i = 0; i < menus->GetMenuCount(); ++i)
        if (menus->IsEnabledTop(i) != enabled)
            return false;
    return menus->GetMenuCount() > 0;
}

// Entering a polygon mode locks the mode and disables the menus, the toolbar
// and the host window until the lock is cleared and a mode is set again.
TEST(EditorHostGui, PolygonModesLockTheModeAndDisableMenusAndToolbar)
{
    CEditorDocument& document = *EditorDocumentPointer;
    auto* host = new wxPanel(&Frame());
    document.hostWindow = host;
    wxToolBar* toolbar = Frame().GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    const struct {
        unsigned mode;
        bool clearLockFirst;
        unsigned modeAfter;
        bool enabledAfter;
    } steps[] = {
        {ModeGround, false, ModeGround, true},           // no lock change: nothing is switched
        {ModeNewPolygon, false, ModeNewPolygon, false},  // the lock is set
        {ModeDefault, false, ModeNewPolygon, false},     // ignored while locked
        {ModeEditPolyObject, true, ModeEditPolyObject, true},
        {ModeEditPolygon, false, ModeEditPolygon, false},
        {ModeProcessArea, true, ModeProcessArea, true},
        {12, false, 12, true},                            // any other value is stored
        {ModeDefault, false, ModeDefault, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        if (step.clearLockFirst)
            PolygonEditLock = false;
        document.SetMode(step.mode);
        EXPECT_EQ(document.GetMode(), step.modeAfter);
        EXPECT_EQ(PolygonEditLock, !step.enabledAfter);
        EXPECT_TRUE(MenusEnabled(step.enabledAfter));
        EXPECT_EQ(toolbar->IsEnabled(), step.enabledAfter);
        EXPECT_EQ(host->IsEnabled(), step.enabledAfter);
    }
    document.hostWindow = nullptr;
    host->Destroy();
}

// The Walk tool puts the document into the walk-position mode; the view
// toggles and the reset-camera flag reach the host's cameras.
TEST(EditorHostGui, FrameCommandsReachTheHost)
{
    Command(6128);
    EXPECT_EQ(EditorDocumentPointer->GetMode(), ModeGetWalkPosition);
    EditorDocumentPointer->SetMode(ModeDefault);

    const bool freeCamera = FreeCameraMode;
    Command(6129);
    EXPECT_NE(FreeCameraMode, freeCamera);
    Command(6129);
    EXPECT_EQ(FreeCameraMode, freeCamera);
    const bool frozen = CameraFrozen;
    Command(6130);
    EXPECT_NE(CameraFrozen, frozen);
    Command(6130);
    EXPECT_EQ(CameraFrozen, frozen);
    const bool keepsEye = ResetCameraKeepsEye;
    Command(6131);
    EXPECT_NE(ResetCameraKeepsEye, keepsEye);
    Command(6131);
    EXPECT_EQ(ResetCameraKeepsEye, keepsEye);
}

// Export 3D to VRML asks for a file and writes the scene there; Cancel writes nothing.
TEST(EditorHostGui, ExportCommandWritesTheChosenFile)
{
    static std::filesystem::path target;
    static int asked = 0;
    const EditorHost::ExportFileChooser previous = EditorHost::chooseExportFile;
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        target = GuiTestFolder() / (ok ? "plant.wrl" : "cancelled.wrl");
        EditorHost::chooseExportFile = ok ? +[](std::string& folder, std::string& name) {
            ++asked;
            folder = target.parent_path().string();
            name = target.filename().string();
            return true;
        } : +[](std::string&, std::string&) {
            ++asked;
            return false;
        };
        Command(6070);
        EXPECT_EQ(std::filesystem::exists(target), ok);
    }
    EditorHost::chooseExportFile = previous;
    EXPECT_EQ(asked, 2);
    std::ifstream written(target);
    std::string first;
    std::getline(written, first);
    EXPECT_EQ(first.rfind("#VRML V2.0", 0), 0u) << first;
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_editor_host_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
        tarvik::UseOnScreen3D(true);
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
