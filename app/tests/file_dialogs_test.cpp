// File/Save after each file dialog of the editor, in the real program started
// with a relative configuration name: the toolkit's own file chooser is shown
// by its menu command and answered as a user does (a file in another folder),
// and the save must still write the configuration where it was opened from.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/install_views.h"
#include "core/base/user_notice.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

std::string g_plantFile;

class RelativePlantApp : public ThrowingAssertApp {
protected:
    // As a user types it in a terminal: relative to the working folder.
    std::vector<std::string> Arguments() const override { return {"studio", "plant.sos", "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::RelativePlantApp);

namespace tarvik {
namespace {

namespace fs = std::filesystem;

wxMainFrame& Frame()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        throw std::runtime_error("no main frame");
    return *frame;
}

SimulationDocument& Document()
{
    auto* document = dynamic_cast<SimulationDocument*>(GetTarvikApp()->GetDocument());
    if (!document)
        throw std::runtime_error("no document");
    return *document;
}

void Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
}

// Records every message and answers every question with yes.
class RecordingNotice : public UserNotice {
public:
    RecordingNotice() : previous_(SetUserNotice(this)) {}
    ~RecordingNotice() override { SetUserNotice(previous_); }
    void Show(const std::string& text, const std::string&) override { shown.push_back(text); }
    bool Ask(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> shown;

private:
    UserNotice* previous_;
};

// The toolkit's chooser answered as the user's OK does: the same response
// that its button sends, so that wx handles it (and any folder change) as its own.
struct GtkCalls {
    using Response = void (*)(void*, int);
    using Filename = char* (*)(void*);
    using Free = void (*)(void*);
    Response response = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    Filename filename = reinterpret_cast<Filename>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    Free free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    bool Usable() const { return response && filename && free; }
    std::string ChosenFile(void* chooser) const
    {
        char* name = filename(chooser);
        std::string chosen = name ? name : "";
        if (name)
            free(name);
        return chosen;
    }
};
constexpr int kGtkResponseAccept = -3;

// Notes the file chooser that is about to run its modal loop.
class ChooserHook : public wxModalDialogHook {
public:
    ChooserHook() { Register(); }
    ~ChooserHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
            open = chooser;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == open)
            open = nullptr;
    }
    wxFileDialog* open = nullptr;
};

// Runs `command`, waits for its file chooser and picks `file` in it. False
// when no chooser came up or it could not be answered.
bool ChooseInFileDialog(const std::function<void()>& command, const fs::path& file)
{
    static const GtkCalls gtk;
    if (!gtk.Usable())
        return false;
    ChooserHook hook;
    bool answered = false;
    bool stuck = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxFileDialog* chooser = hook.open;
        if (answered || !chooser || !chooser->IsShown())
            return;
        answered = true;
        chooser->SetPath(wxString::FromUTF8(file.string()));
        // The chooser takes a named file once it has read its folder.
        void* widget = chooser->GetHandle();
        if (!RunEventsUntil([&] { return gtk.ChosenFile(widget) == file.string(); }, 5000)) {
            stuck = true;
            chooser->EndModal(wxID_CANCEL);
            return;
        }
        gtk.response(widget, kGtkResponseAccept);
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (hook.open) {
            stuck = true;
            hook.open->EndModal(wxID_CANCEL);
        }
    });
    poll.Start(50);
    watchdog.StartOnce(20000);
    command();
    poll.Stop();
    watchdog.Stop();
    return answered && !stuck;
}

struct DialogCase {
    const char* what;
    int command;
    const char* file;      // in the other folder
    bool fileExists;       // an open dialog needs a file to pick
    bool changesFolder;    // the VRML export moves into the folder of its files
};

TEST(FileDialogs, FileSaveWritesTheConfigurationAfterEachOfThem)
{
    const fs::path home = fs::current_path();
    const fs::path elsewhere = home / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_TRUE(fs::path(Document().fileName).is_absolute()) << Document().fileName;
    EXPECT_EQ(fs::path(Document().fileName), home / "plant.sos");
    EXPECT_EQ(GetSimulationExecutive().ioDatabaseFileName, (home / "plant.sos.dcs").string());

    // The open command takes a copy of the plant, so it comes last.
    fs::copy_file(home / "plant.sos", elsewhere / "copy.sos");
    fs::copy_file(home / "plant.sos.dcs", elsewhere / "copy.sos.dcs");
    const DialogCase cases[] = {
        {"Dump tags to file", 6112, "tags.txt", false, false},
        {"Bulk tag create", 6111, "new_tags.txt", true, false},
        {"Load Dynamic State", 6068, "state.dyn", true, false},
        {"Export 3D to VRML", 6070, "plant.wrl", false, true},
        {"Save As", 6063, "renamed.sos", false, false},
        {"Open", 6060, "copy.sos", true, false},
    };
    for (const DialogCase& test : cases) {
        SCOPED_TRACE(test.what);
        fs::current_path(home);
        if (test.fileExists && !fs::exists(elsewhere / test.file))
            std::ofstream(elsewhere / test.file) << "";
        RecordingNotice notice;
        ASSERT_TRUE(ChooseInFileDialog([&] { Command(test.command); }, elsewhere / test.file))
            << "the file dialog did not come up or could not be answered";
        Settle();
        if (test.changesFolder)
            EXPECT_EQ(fs::current_path(), elsewhere);
        else
            EXPECT_EQ(fs::current_path(), home) << "the dialog changed the working folder";

        // File/Save puts the configuration back where the document says it is.
        const fs::path saved = Document().fileName;
        ASSERT_TRUE(saved.is_absolute()) << saved;
        ASSERT_TRUE(fs::remove(saved)) << saved;
        notice.shown.clear();
        Command(6062);
        EXPECT_TRUE(fs::exists(saved)) << "File/Save did not write " << saved;
        EXPECT_TRUE(fs::exists(saved.string() + ".dcs"));
        for (const std::string& text : notice.shown)
            ADD_FAILURE() << "File/Save said: " << text;
        if (saved.parent_path() != elsewhere) {
            EXPECT_FALSE(fs::exists(elsewhere / saved.filename())) << "the save went into the dialog's folder";
        }
    }
    EXPECT_EQ(fs::path(Document().fileName), elsewhere / "copy.sos");
    fs::current_path(home);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_file_dialogs_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
