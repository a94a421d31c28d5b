// The editor's file dialogs and save questions in the real program, started
// with a relative configuration name. The toolkit's own dialogs are shown by
// their menu commands and answered as a user does: File/Save after each file
// dialog (a file picked in another folder) must still write the configuration
// where it was opened from, and a save over a file whose 3D scene could not be
// read asks first.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/scene_name_lines.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/install_views.h"
#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "language/procedures/procedure.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/config_file.h"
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

// The toolkit's dialogs answered as the user's buttons do: the same response
// that a button sends, so that wx handles it (and any folder change) as its own.
struct GtkCalls {
    using Response = void (*)(void*, int);
    using Filename = char* (*)(void*);
    using Free = void (*)(void*);
    using Mapped = int (*)(void*);
    Response response = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    Filename filename = reinterpret_cast<Filename>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    Free free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    Mapped mapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    bool Usable() const { return response && filename && free && mapped; }
    std::string ChosenFile(void* chooser) const
    {
        char* name = filename(chooser);
        std::string chosen = name ? name : "";
        if (name)
            free(name);
        return chosen;
    }
};
const GtkCalls& Gtk()
{
    static const GtkCalls gtk;
    return gtk;
}
constexpr int kGtkResponseCancel = -6;
constexpr int kGtkResponseYes = -8;
constexpr int kGtkResponseNo = -9;
constexpr int kGtkResponseAccept = -3;
constexpr int kGtkResponseOk = -5;

// Counts the dialogs that enter their modal loop, in the order they come:
// each is told apart by when it came, not by where it lives. A file chooser
// enters twice (its own loop runs inside the dialog's), and counts once.
class DialogHook : public wxModalDialogHook {
public:
    DialogHook() { Register(); }
    ~DialogHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (running.empty() || running.back() != dialog)
            ++entered;
        running.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (!running.empty())
            running.pop_back();
    }
    wxDialog* Open() const { return running.empty() ? nullptr : running.back(); }
    std::vector<wxDialog*> running; // the dialogs in their modal loops, innermost last
    int entered = 0;
};

// One answer: looks at the dialog and returns the response to send, or
// kGiveUp to cancel it as a failure.
using Answer = std::function<int(wxDialog&)>;
constexpr int kGiveUp = 1;

// Runs `command` and answers, in turn, each modal dialog that it brings up
// with the next of `answers`. False when fewer came up, or one was given up.
bool AnswerDialogs(const std::function<void()>& command, const std::vector<Answer>& answers)
{
    if (!Gtk().Usable())
        return false;
    DialogHook hook;
    std::size_t answered = 0;
    bool failed = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dialog = hook.Open();
        if (!dialog || static_cast<std::size_t>(hook.entered) <= answered || answered >= answers.size())
            return;
        void* widget = dialog->GetHandle();
        if (!widget || !Gtk().mapped(widget))
            return;
        const int response = answers[answered++](*dialog);
        if (response == kGiveUp) {
            failed = true;
            Gtk().response(widget, kGtkResponseCancel);
            return;
        }
        Gtk().response(widget, response);
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* open = hook.Open()) {
            failed = true;
            if (void* widget = open->GetHandle())
                Gtk().response(widget, kGtkResponseCancel);
        }
    });
    poll.Start(50);
    watchdog.Start(20000);
    command();
    poll.Stop();
    watchdog.Stop();
    return answered == answers.size() && !failed;
}

// Picks `file` in a file chooser, once the chooser has taken it.
Answer PickFile(const fs::path& file)
{
    return [file](wxDialog& dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(&dialog);
        if (!chooser)
            return kGiveUp;
        chooser->SetPath(wxString::FromUTF8(file.string()));
        void* widget = chooser->GetHandle();
        if (!RunEventsUntil([&] { return Gtk().ChosenFile(widget) == file.string(); }, 5000))
            return kGiveUp;
        return kGtkResponseAccept;
    };
}

bool ChooseInFileDialog(const std::function<void()>& command, const fs::path& file)
{
    return AnswerDialogs(command, {PickFile(file)});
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

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A configuration whose 3D scene cannot be read, opened through File/Open:
// the load says so in a box, and a save over that file asks first in a box
// whose default is another name; only "Replace the file" writes over it.
TEST(UnreadScene, TheLoadSaysSoAndASaveOverTheFileAsksFirst)
{
    const fs::path home = GuiTestFolder();
    // The plant's configuration, with zeros where its scene belongs.
    test::DropSceneNameLines();
    std::string bytes;
    {
        std::stringbuf buffer;
        {
            Archive ar(&buffer, true);
            SerializeConfiguration(GetSimulationExecutive(), ar, 0);
        }
        bytes = buffer.str() + std::string(64, '\0');
    }
    const fs::path damaged = home / "damaged.sos";
    std::ofstream(damaged, std::ios::binary) << bytes;
    fs::copy_file(home / "plant.sos.dcs", damaged.string() + ".dcs", fs::copy_options::overwrite_existing);
    g_CentralCommand.SetModified(false);

    std::string said;
    ASSERT_TRUE(AnswerDialogs([] { Command(6060); }, {PickFile(damaged), [&](wxDialog& dialog) {
                                  auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
                                  said = box ? box->GetMessage().utf8_string() : "";
                                  return box ? kGtkResponseOk : kGiveUp;
                              }}));
    EXPECT_EQ(said, "The 3D scene in '" + damaged.string() +
                        "' could not be read; the simulation was loaded without it.\n"
                        "Saving over this file would lose its 3D scene.");
    ASSERT_EQ(fs::path(Document().fileName), damaged);
    EXPECT_GT(GetSimulationExecutive().system.ItemCount(), 0u);

    // The question, its answers and its default; Cancel writes nothing.
    std::string question, first, second;
    long style = 0;
    const auto askedThen = [&](int response) {
        return [&, response](wxDialog& dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
            if (!box)
                return kGiveUp;
            question = box->GetMessage().utf8_string();
            first = box->GetYesLabel().utf8_string();
            second = box->GetNoLabel().utf8_string();
            style = box->GetMessageDialogStyle();
            return response;
        };
    };
    ASSERT_TRUE(AnswerDialogs([] { Command(6062); }, {askedThen(kGtkResponseCancel)}));
    EXPECT_NE(question.find("3D scene in '" + damaged.string() + "' could not be read"), std::string::npos) << question;
    EXPECT_NE(question.find("would lose the 3D scene"), std::string::npos) << question;
    EXPECT_EQ(first, "Save under another name...");
    EXPECT_EQ(second, "Replace the file");
    EXPECT_EQ(style & (wxNO_DEFAULT | wxCANCEL_DEFAULT), 0) << "another name is not the default";
    EXPECT_EQ(FileBytes(damaged), bytes);

    // The default answer: another name, chosen in the file chooser; the file stays.
    const fs::path kept = home / "kept.sos";
    ASSERT_TRUE(AnswerDialogs([] { Command(6062); }, {askedThen(kGtkResponseYes), PickFile(kept)}));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(FileBytes(damaged), bytes);
    EXPECT_EQ(fs::path(Document().fileName), kept);

    // Opened again, the file is guarded again; the replace answer writes it.
    ASSERT_TRUE(AnswerDialogs([] { Command(6060); },
                              {PickFile(damaged), [](wxDialog&) { return kGtkResponseOk; }}));
    ASSERT_EQ(fs::path(Document().fileName), damaged);
    question.clear();
    ASSERT_TRUE(AnswerDialogs([] { Command(6062); }, {askedThen(kGtkResponseNo)}));
    EXPECT_FALSE(question.empty());
    EXPECT_NE(FileBytes(damaged), bytes);
    EXPECT_EQ(fs::path(Document().fileName), damaged);
    // Replaced once, the file is an ordinary one: the next save asks nothing.
    EXPECT_TRUE(AnswerDialogs([] { Command(6062); }, {}));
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
