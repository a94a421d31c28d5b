#include "platform/single_instance.h"

#include <cstdlib>

#include <wx/log.h>
#include <wx/snglinst.h>

namespace tarvik {

SingleInstanceLock::SingleInstanceLock(const std::string& name)
{
    wxString folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = wxString::FromUTF8(runtime);
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    wxLogNull quiet; // a lock that cannot be made is not worth a message box
    if (!checker->Create(wxString::FromUTF8(name.c_str()), folder))
        return;
    createdHere_ = !checker->IsAnotherRunning();
    checker_ = std::move(checker);
}

SingleInstanceLock::~SingleInstanceLock() = default;

} // namespace tarvik
