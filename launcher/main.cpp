// The launcher: looks at the machine's OpenGL, refuses with a message when the
// program could not draw its 3D views, and otherwise starts `studio` from its
// own folder, with the one configuration file it was given, and ends at once.
// It ends with 0 only when `studio` started.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/base/user_notice.h"
#include "launcher/graphics_probe.h"
#include "launcher/launcher.h"
#include "platform/process_start.h"

namespace tarvik::launcher {

// wxWidgets starts only for a message; the checks and the start need no display.
class LauncherApp final : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace tarvik::launcher

namespace {

using tarvik::launcher::Notice;

class MessageBoxNotice final : public tarvik::UserNotice {
public:
    void Show(const std::string& text, const std::string& caption) override
    {
        wxMessageBox(wxString::From8BitData(text.c_str()), wxString::From8BitData(caption.c_str()),
                     wxOK | wxICON_INFORMATION);
    }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        Show(text, caption);
        return false;
    }
};

// Shows `notice` in a message box, or, with no display to show it on, writes
// its caption and text to the error stream; the launcher then ends with 1.
int Refuse(const Notice& notice, int argc, char** argv)
{
    bool started = false;
    {
        wxLogNull quiet; // no display is no error here: the text goes to the error stream instead
        started = wxEntryStart(argc, argv);
    }
    MessageBoxNotice box;
    if (started)
        tarvik::SetUserNotice(&box);
    tarvik::GetUserNotice().Show(notice.text, notice.caption);
    tarvik::SetUserNotice(nullptr);
    if (started)
        wxEntryCleanup();
    return 1;
}

// The launcher's own path as the system knows it; never taken from the
// command line, which the caller chooses.
std::optional<std::string> OwnPath()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return path.string();
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(tarvik::launcher::LauncherApp);

int main(int argc, char** argv)
{
    using namespace tarvik::launcher;
    if (std::optional<Notice> refusal = CheckGraphics(ProbeGraphics()))
        return Refuse(*refusal, argc, argv);

    std::optional<std::string> own = OwnPath();
    std::optional<std::string> studio = own ? StudioPathBeside(*own) : std::nullopt;
    const std::string tunables = tarvik::WithHugePageHeap(std::getenv("GLIBC_TUNABLES"));
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    // A configuration named on the command line (the desktop's "%f") is
    // handed on; the rest of the command line is the caller's, not studio's.
    const std::vector<std::string> arguments = StudioArguments({argv + 1, argv + argc});
    if (!studio || tarvik::StartProcess(*studio, arguments))
        return Refuse(InternalErrorNotice(), argc, argv);
    return 0;
}
