#pragma once
// What every GUI test program does around its tests: a private settings
// folder, the real application started as `studio`, and a shutdown that goes
// through the program's own close. Each program says only what differs.
#include "app/central_command.h"
#include "app/main_frame.h"
#include "app/tarvik_app.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace tarvik {

// Runs pending events so that layout, painting and posted events happen.
inline void Settle(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
    }
}

// Runs the program's events until done answers true or the time is up.
template <class Done>
bool RunEventsUntil(Done done, long milliseconds = 3000)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        Settle(1);
        if (done())
            return true;
        wxMilliSleep(10);
    }
    return done();
}

// The dialogs a helper has answered, told apart by their lives rather than
// their addresses: an optimised build often makes the next dialog in the
// memory of the one just freed, and that is a new dialog. A window is
// forgotten when it is destroyed, and a dialog also each time it is shown
// again, so no entry ever stands for a later dialog.
class AnsweredDialogs : public wxEventFilter {
public:
    AnsweredDialogs() { wxEvtHandler::AddFilter(this); }
    ~AnsweredDialogs() override { wxEvtHandler::RemoveFilter(this); }
    AnsweredDialogs(const AnsweredDialogs&) = delete;
    AnsweredDialogs& operator=(const AnsweredDialogs&) = delete;

    // True, once, for a dialog not answered yet; it counts as answered from then on.
    bool Take(const wxDialog& dialog) { return answered.insert(&dialog).second; }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_DESTROY || type == wxEVT_INIT_DIALOG)
            answered.erase(event.GetEventObject());
        return Event_Skip;
    }

private:
    std::set<const wxObject*> answered;
};

struct GuiTestProgram {
    // The private folder: settings home and current folder, removed at the end.
    std::string folderPrefix = "tarvik_gui_";
    // Copies the sample plant (and its IO database) into the folder and names it here.
    std::string* samplePlant = nullptr;
    // Numbers in files and typed texts must not follow a desktop whose decimal mark is a comma.
    bool germanLocale = false;
    // How the program ends: through the frame's own Close, or by destroying it.
    enum class End { Close, Destroy } end = End::Close;
    // Set by a test that closed the main frame itself.
    const bool* frameClosedByTests = nullptr;
    std::function<void()> beforeStart;        // installs, before the application exists
    std::function<void()> afterStart;         // after OnInit, before the tests
    std::function<int(int)> afterTests;       // may change the result, before the shutdown
    std::function<int(int)> afterShutdown;    // may change the result, after the shutdown
};

// The folder that this run's program uses.
inline std::filesystem::path& GuiTestFolder()
{
    static std::filesystem::path folder;
    return folder;
}

inline int RunGuiTests(int argc, char** argv, const GuiTestProgram& program)
{
    namespace fs = std::filesystem;
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    fs::path& folder = GuiTestFolder();
    folder = fs::temp_directory_path() / (program.folderPrefix + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    if (program.germanLocale)
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    fs::current_path(folder);
#ifdef TARVIK_SAMPLE_PLANT
    if (program.samplePlant) {
        for (const char* name : {"plant.sos", "plant.sos.dcs"})
            fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                          fs::copy_options::overwrite_existing);
        *program.samplePlant = (folder / "plant.sos").string();
    }
#endif
    if (program.beforeStart)
        program.beforeStart();

    int wxArgc = 1;
    char name[] = "studio";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    if (program.germanLocale)
        std::setlocale(LC_ALL, "");
    if (!wxTheApp->CallOnInit())
        return 3;
    if (program.afterStart)
        program.afterStart();
    int result = RUN_ALL_TESTS();
    if (program.afterTests)
        result = program.afterTests(result);

    wxMainFrame* frame = GetMainFrameOrNull();
    switch (program.end) {
    case GuiTestProgram::End::Close:
        // Close as the user does; the program must get through its shutdown.
        g_CentralCommand.SetModified(false);
        if (!(program.frameClosedByTests && *program.frameClosedByTests) && (!frame || !frame->Close(false)))
            result = 4;
        wxTheApp->OnRun();
        break;
    case GuiTestProgram::End::Destroy:
        if (frame)
            frame->Destroy();
        break;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (program.afterShutdown)
        result = program.afterShutdown(result);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return result;
}

} // namespace tarvik
