// What the program's start-up connects: procedures and the measurement system
// report to the message log and its pane, the user options reach evaluation
// and the executive, and the shutdown releases the parser tables.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/message_view.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/material_bitmap.h"
#include "app/views/picture_base_2d.h"
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "app/subsystem_links.h"
#include "engine/gfx/sound.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walking_area.h"
#include "language/eval/resource_lookup.h"
#include "language/parser/syntax_analyzer.h"
#include "language/procedures/procedure_kinds.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

class StartUpApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::StartUpApp);

namespace tarvik {
namespace {

// The message log as the start-up left it.
std::vector<std::string> g_startUpMessages;

std::vector<std::string> LogTexts()
{
    std::vector<std::string> texts;
    for (const MessageLocation& message : GetMessageLog().Messages())
        texts.push_back(message.GetText(true));
    return texts;
}

std::string PaneText()
{
    g_CentralCommand.Broadcast(13);
    return GetMainFrameOrNull()->messageView->TextCtrl()->GetValue().ToStdString();
}

// One object of the program's own object system with a Simulate procedure.
class ProcedureObject {
public:
    explicit ProcedureObject(const std::string& text)
    {
        SimulationObjectSystem& system = GetSimulationExecutive().system;
        item_ = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item_->SetName("Pump");
        item_->dynamicVariables.AddLocalFloat("x");
        item_->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
        item_->MarkChangedAndRecompile();
        built_ = item_->Build(&system);
    }
    ~ProcedureObject() { GetSimulationExecutive().system.DeleteItem(item_); }
    ProcedureObject(const ProcedureObject&) = delete;
    ProcedureObject& operator=(const ProcedureObject&) = delete;

    bool Built() const { return built_; }
    // Runs the procedure and answers x; a failure's code goes to `code`.
    float Run(int* code = nullptr)
    {
        try {
            item_->programBlocks->GetSimulate()->Run();
        } catch (const ExceptionCode& error) {
            if (code)
                *code = error.code;
        }
        return item_->FindVariable("x")->GetFloat();
    }

private:
    SimObj* item_ = nullptr;
    bool built_ = false;
};

// Loads the program's options from a configuration's options block, as the
// configuration reader does, with `change` made to the defaults.
void LoadOptions(const std::function<void(UserOptions&)>& change)
{
    UserOptions source;
    change(source);
    std::stringbuf buffer;
    {
        Archive archive(&buffer, true);
        source.WriteToArchive(archive);
    }
    Archive archive(&buffer, false);
    ASSERT_TRUE(g_UserOptions.ReadFromArchive(archive));
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { GetMessageLog().ClearLog(); }
    void TearDown() override
    {
        g_UserOptions.ResetToDefaults();
        GetMessageLog().ClearLog();
    }
};

TEST_F(StartUp, UnitConverterReportsToTheMessageLogFromItsFirstLoad)
{
    // No user file in the test's configuration folder: its load says so in the log.
    const std::string missing = "Problem loading unit converter data file '" + UnitConverter::UserFilePath() + "'.";
    EXPECT_NE(std::find(g_startUpMessages.begin(), g_startUpMessages.end(), missing), g_startUpMessages.end())
        << ::testing::PrintToString(g_startUpMessages);

    EXPECT_EQ(GetUnitConverter().FindUnit("no such quantity", "furlong"), nullptr);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"UnitConverter: could not find no such quantity, furlong./n"});
}

TEST_F(StartUp, ProcedureMessagesReachTheMessagePane)
{
    ProcedureObject pump("trace 2.5;\nbreak;\n");
    ASSERT_TRUE(pump.Built()) << ::testing::PrintToString(LogTexts());
    int code = 0;
    pump.Run(&code);
    EXPECT_EQ(code, 3);
    std::string pane = PaneText();
    // "show trace location" is on by default, so the trace names where it ran.
    EXPECT_NE(pane.find("TRACE: Interval"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Value= 2.500000\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("**Break"), std::string::npos) << pane;
    EXPECT_NE(pane.find("(item): Pump"), std::string::npos) << pane;
}

TEST_F(StartUp, LoadedOptionsChangeWhatProceduresEvaluate)
{
    struct Case {
        const char* what;
        const char* text;
        std::function<void(UserOptions&)> change;
        float expected;
        int code; // of the failure, 0 for none
    };
    const Case cases[] = {
        {"division by zero, default", "x = 7 / 0;", [](UserOptions&) {}, 0.0f, 0},
        {"division by zero", "x = 7 / 0;", [](UserOptions& o) { o.divideByZeroReturn = 5.5f; }, 5.5f, 0},
        {"square root of a negative, default", "x = _sqrt(-4);", [](UserOptions&) {}, 0.0f, 0},
        {"square root of a negative", "x = _sqrt(-4);", [](UserOptions& o) { o.exponentErrorReturn = -1.0f; },
         -1.0f, 0},
        {"exponent errors stop the run", "x = 1;\nx = _sqrt(-4);",
         [](UserOptions& o) { o.exponentErrorMode = 3; }, 1.0f, 6},
        {"seconds per interval", "x = _GetSecondsPerInterval();",
         [](UserOptions& o) { o.secondsPerInterval = 0.25f; }, 0.25f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadOptions(c.change);
        ProcedureObject pump(c.text);
        ASSERT_TRUE(pump.Built()) << ::testing::PrintToString(LogTexts());
        int code = 0;
        EXPECT_EQ(pump.Run(&code), c.expected);
        EXPECT_EQ(code, c.code);
        g_UserOptions.ResetToDefaults();
    }

    // Resetting the options resets what evaluation sees.
    LoadOptions([](UserOptions& o) { o.divideByZeroReturn = 9.0f; });
    g_UserOptions.ResetToDefaults();
    ProcedureObject pump("x = 7 / 0;");
    EXPECT_EQ(pump.Run(), 0.0f);
}

TEST_F(StartUp, TraceLocationFollowsTheOption)
{
    LoadOptions([](UserOptions& o) { o.showTraceLocation = 0; });
    ProcedureObject pump("trace 2.5;");
    ASSERT_TRUE(pump.Built());
    pump.Run();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Value= 2.500000"});
}

TEST_F(StartUp, SaveTrendDataIsTheExecutivesTrendHistorySwitch)
{
    RunSettings& settings = GetSimulationExecutive().settings;
    // The option is off by default, and the start-up handed it on.
    EXPECT_FALSE(settings.trendHistory);
    LoadOptions([](UserOptions& o) { o.saveTrendData = 1; });
    EXPECT_TRUE(settings.trendHistory);
    g_UserOptions.ResetToDefaults();
    EXPECT_FALSE(settings.trendHistory);
    // Whoever sets the option directly applies it.
    g_UserOptions.saveTrendData = 1;
    g_UserOptions.Apply();
    EXPECT_TRUE(settings.trendHistory);
}

TEST_F(StartUp, TheScenesMaterialsAndVariablesServeValuesProceduresAndPictures)
{
    // A picture file whose top-left colour is its background.
    wxImage picture(6, 4);
    picture.SetRGB(wxRect(0, 0, 6, 4), 10, 20, 30);
    picture.SetRGB(2, 2, 200, 100, 50);
    const std::string path = (GuiTestFolder() / "pump.png").string();
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));

    ValueMaterials* values = GetValueMaterials();
    MaterialImages* images = GetMaterialImages();
    MaterialRegistryView* registry = GetMaterialRegistryView();
    ASSERT_TRUE(values && images && registry);
    MaterialId pump = values->MaterialFromImage("Pump", path);
    ASSERT_FALSE(pump.IsEmpty());
    // A named material: the library's two tables and this test hold it.
    EXPECT_EQ(pump.GetUseCount(), 3);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(images->GetImageSize(pump, width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(images->GetName(pump), "Pump");
    // The 2D pictures draw it masked by its top-left colour.
    wxBitmap bitmap = MaterialBitmap(pump);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 6);
    ASSERT_NE(bitmap.GetMask(), nullptr);
    wxImage shown = bitmap.ConvertToImage();
    EXPECT_TRUE(shown.IsTransparent(0, 0));
    EXPECT_FALSE(shown.IsTransparent(2, 2));
    // The material goes with its last holder outside the library.
    const int32_t pumpId = pump.GetId();
    pump = MaterialId();
    EXPECT_EQ(TheMaterialContainer.GetById(pumpId), nullptr);

    // A stored picture that does not open shows as a checkerboard, and says so.
    GetMessageLog().ClearLog();
    const std::string missing = (GuiTestFolder() / "gone.png").string();
    MaterialId standIn = values->MaterialFromImage("Gone", missing);
    ASSERT_FALSE(standIn.IsEmpty());
    EXPECT_TRUE(images->GetImageSize(standIn, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"The picture file \"" + missing +
                                                   "\" can't be opened; a checkerboard stands in for it."});
    standIn = MaterialId();

    // Procedures name picture files by path; the file's material is found again.
    MaterialHandle byPath = registry->FindByPath(path);
    ASSERT_FALSE(byPath.IsEmpty());
    EXPECT_EQ(registry->FindByPath(path), byPath);

    // Procedures store into the scene's variables by name.
    auto* valve = new FloatVariable;
    valve->name = "Valve";
    auto* count = new IntegerVariable;
    count->name = "Count";
    auto* label = new StringVariable;
    label->name = "Label";
    std::vector<VariableReference>& variables = TheSceneEngine.GetVariables();
    variables = {VariableReference(valve), VariableReference(count), VariableReference(label)};
    {
        ProcedureObject object(
            "g_ex3d.Valve = 2.5;\ng_ex3d.Count = 2.9;\ng_ex3d.Label = \"open\";\nx = g_ex3d.Valve + g_ex3d.Count;\n");
        ASSERT_TRUE(object.Built()) << ::testing::PrintToString(LogTexts());
        EXPECT_EQ(object.Run(), 4.5f);
    }
    EXPECT_EQ(valve->value, 2.5f);
    EXPECT_EQ(count->value, 2);
    EXPECT_EQ(label->value, "open");
    variables.clear();

    // The per-area scene names resolve too, and a name that designates
    // nothing in the scene stops the build.
    WalkingAreaReference hall(new WalkingArea);
    hall.Get()->SetName("Hall");
    auto* light = new FloatVariable;
    light->name = "Light";
    hall.Get()->GetVariables().emplace_back(light);
    TheSceneEngine.GetWalkingAreas().push_back(hall);
    {
        ProcedureObject object("p_ex3d.Hall.Light = 1.5;\n");
        ASSERT_TRUE(object.Built()) << ::testing::PrintToString(LogTexts());
        object.Run();
        EXPECT_EQ(light->value, 1.5f);
    }
    EXPECT_FALSE(ProcedureObject("p_ex3d.Hall.Lamp = 1;\n").Built());
    TheSceneEngine.GetWalkingAreas().clear();

    // The exit's clear empties the library.
    Engine().ClearMaterials();
    EXPECT_EQ(TheMaterialContainer.size(), 0u);
    EXPECT_FALSE(images->GetImageSize(byPath, width, height));
}

// The material library hands an id on once its material is gone (a purge
// lowers the counter, as every configuration load does): a picture painted
// with the old material shows the new one's image, not a bitmap kept of the
// old.
TEST_F(StartUp, AChangedMaterialsImageReachesAPicture)
{
    ValueMaterials* values = GetValueMaterials();
    MaterialImages* images = GetMaterialImages();
    ASSERT_TRUE(values && images);
    const auto pictureFile = [](const char* name, unsigned char r, unsigned char g, unsigned char b) {
        wxImage picture(8, 8);
        picture.SetRGB(wxRect(0, 0, 8, 8), r, g, b);
        const std::string path = (GuiTestFolder() / name).string();
        EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
        return path;
    };
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
    ASSERT_NE(area, nullptr);
    PictureBase_2D picture(nullptr, nullptr, false);
    picture.Resize(20, 20);
    const auto shown = [&](const MaterialId& material) {
        area->drawing.SetPicture(material);
        picture.ShowArea(area);
        wxBitmap target(20, 20);
        {
            wxMemoryDC dc(target);
            picture.Paint(dc);
        }
        const wxImage pixels = target.ConvertToImage();
        return wxColour(pixels.GetRed(4, 4), pixels.GetGreen(4, 4), pixels.GetBlue(4, 4));
    };

    // Held throughout: a purge lowers the counter to the largest id still held.
    MaterialId kept = values->MaterialFromImage("Kept", pictureFile("green.png", 0, 220, 0));
    MaterialId tank = values->MaterialFromImage("Tank", pictureFile("red.png", 220, 0, 0));
    ASSERT_FALSE(tank.IsEmpty());
    const int32_t id = tank.GetId();
    EXPECT_EQ(shown(tank), wxColour(220, 0, 0));
    // The tank's material goes, the library is purged and its id comes back
    // with another picture.
    area->drawing.SetPicture(MaterialId());
    picture.ShowArea(area);
    tank = MaterialId();
    TheMaterialContainer.Purge();
    MaterialId valve = values->MaterialFromImage("Valve", pictureFile("blue.png", 0, 0, 220));
    ASSERT_EQ(valve.GetId(), id) << "the id is not handed on here; the case shows nothing";
    EXPECT_EQ(shown(valve), wxColour(0, 0, 220));

    // Reading a configuration marks what was made of the images as stale.
    const uint64_t before = images->GetRevision();
    TheMaterialContainer.BeginRead(false);
    EXPECT_NE(images->GetRevision(), before);

    area->drawing.SetPicture(MaterialId());
    picture.ShowArea(nullptr);
    valve = MaterialId();
    kept = MaterialId();
    system.DeleteItem(area);
}

std::string EngineLogText()
{
    GetEngineLog().Close(); // flushed; the engine writes nothing more at run time
    std::ifstream in(EngineLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EngineStartUp, TheEngineRunsOnTheOpenGLBackEndWithVideo)
{
    // Mesa's software renderer counts as video.
    ASSERT_NE(TheObjectFactory, nullptr);
    EXPECT_NE(dynamic_cast<gl::GFX_GL*>(TheObjectFactory->GetOwner()), nullptr);
    EXPECT_TRUE(g_CentralCommand.videoCapable);
    EXPECT_NE(TheSceneEngine.GetGeometryRoot(), nullptr);
    EXPECT_NE(TheSceneEngine.GetWorldRoot(), nullptr);
    const std::string log = EngineLogText();
    EXPECT_NE(log.find("KYF LOG File\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Starting OpenGL renderer\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Starting Dummy renderer\n"), std::string::npos) << log;
}

// The chime of a slow operation plays from the program's own bytes through the
// running engine's sound system, and the sound stop silences it.
TEST(EngineStartUp, TheShellsChimePlaysThroughTheEngine)
{
    ASSERT_NE(TheObjectFactory, nullptr);
    SND* system = TheObjectFactory->GetOwner()->GetSoundSystem();
    ASSERT_NE(system, nullptr);
    Engine().PlayEngineSound("ding.wav");
    ObjectSound* sound = system->GetCurrentSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->fileName, "ding.wav");
    EXPECT_TRUE(sound->IsPlaying());
    Engine().StopEngineSounds();
    EXPECT_FALSE(sound->IsPlaying());
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_startup_";
    program.beforeStart = [] {
        tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::QuietDocument>(); });
    };
    program.afterStart = [] {
        tarvik::g_startUpMessages = tarvik::LogTexts();
        // The simulation document fills the function library; this one does not.
        tarvik::PrepareFunctionLibrary();
    };
    // The procedures above loaded the parser's shared tables; the shutdown lets them go.
    program.afterTests = [](int result) {
        return !tarvik::SharedParseTable() || !tarvik::SharedLexer() ? 5 : result;
    };
    program.afterShutdown = [](int result) {
        // The engine stopped with the program: its back end and factory are gone.
        if (tarvik::TheObjectFactory || tarvik::TheSceneEngine.GetGeometryRoot()) {
            std::fputs("the shutdown left the engine running\n", stderr);
            return 7;
        }
        if (tarvik::SharedParseTable() || tarvik::SharedLexer()) {
            std::fputs("the shutdown left the parser tables loaded\n", stderr);
            return 6;
        }
        return result;
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
