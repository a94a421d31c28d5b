#pragma once
// The test programs start the real application object. A failed wxASSERT
// throws, so that it fails the test instead of waiting on a modal box that
// nobody answers under Xvfb.
#include "app/document.h"
#include "app/tarvik_app.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/string.h>

namespace tarvik {

class ThrowingAssertApp : public wxTarvikApp {
public:
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        throw std::runtime_error(wxString::Format("wx assertion %s:%d %s %s %s", file, line, func, cond, msg)
                                     .ToStdString());
    }
};

// A document that does nothing, for tests that drive the frame and views alone.
class QuietDocument : public CTarvikDoc {
public:
    void New() override {}
    void Tick() override {}
    void RefreshTitle() override {}
    void EndOfRun() override {}
};

// Tests of both layouts run twice; PICTURE_LAYOUT=runtime picks the run-time one.
inline bool EditorLayout()
{
    const char* layout = std::getenv("PICTURE_LAYOUT");
    return !layout || std::string(layout) != "runtime";
}

class LayoutTestApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override
    {
        if (EditorLayout())
            return {"studio", "/editor"};
        return {"studio"};
    }
};

} // namespace tarvik
