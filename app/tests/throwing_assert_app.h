#pragma once
// The test programs start the real application object. A failed wxASSERT
// throws, so that it fails the test instead of waiting on a modal box that
// nobody answers under Xvfb.
#include "app/tarvik_app.h"

#include <stdexcept>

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

} // namespace tarvik
