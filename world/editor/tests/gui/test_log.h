#pragma once
// wx's own log messages in a GUI test program. Left to itself, wx shows them
// in a modal box at the next idle time (a picture file that does not open, a
// file that cannot be written), and under Xvfb nobody closes it: the run
// hangs until its time limit, inside a test or in the shutdown after the
// last one, and the message is never seen. Here each message goes to stderr
// instead, and an error fails the test that is running.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdio>
#include <string>

namespace tarvik {

class TestLog final : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        // Debug and trace messages (image handlers added twice...) stay quiet.
        if (level > wxLOG_Info)
            return;
        const std::string message = text.utf8_string();
        std::fprintf(stderr, "wx log: %s\n", message.c_str());
        if (level <= wxLOG_Error)
            ADD_FAILURE() << "wx logged an error: " << message;
    }
};

// The test log for the rest of the run, in place of wx's own.
inline void UseTestLog()
{
    delete wxLog::SetActiveTarget(new TestLog);
}

} // namespace tarvik
