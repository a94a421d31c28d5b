#pragma once
// What the programs that drive real windows without the application shell
// share (window tests and benchmarks under Xvfb): an application whose failed
// assertions throw instead of waiting on a dialog, the running of pending
// events, and the toolkit's start and end around the program's own work.
#include <wx/app.h>
#include <wx/image.h>

#include <stdexcept>

namespace tarvik::testing {

class ThrowingWxApp : public wxApp {
public:
    bool OnInit() override { return true; }
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        wxString text;
        text << file << ":" << line << " " << func << ": " << cond << " " << msg;
        throw std::runtime_error(text.ToStdString());
    }
};

// Runs pending events so that layout, painting and posted events happen.
inline void SettleEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
    }
}

// Starts the toolkit (the program named "studio"), with the image handlers;
// false when there is no display.
inline bool StartToolkit()
{
    int argc = 1;
    static char name[] = "studio";
    static char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv))
        return false;
    wxInitAllImageHandlers();
    return wxTheApp->CallOnInit();
}

inline void EndToolkit()
{
    wxTheApp->OnExit();
    wxEntryCleanup();
}

} // namespace tarvik::testing
