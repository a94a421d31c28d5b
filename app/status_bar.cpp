/*
 * Puts text into field 1 of the main frame's status bar, looked up anew on each call; without a
 * frame, a bar or a second field the text is dropped.
 */
#include "app/status_bar.h"

#include "app/main_frame.h"
#include "app/tarvik_app.h"

namespace tarvik {

StatusBar::StatusBar(wxWindow* parent, wxWindowID id, long style) : wxStatusBar(parent, id, style) {}

StatusBar::~StatusBar() = default;

void StatusBar::ShowText(const std::string& text)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        return;
    wxStatusBar* bar = frame->GetStatusBar();
    if (bar && bar->GetFieldsCount() > 1)
        bar->SetStatusText(wxString::From8BitData(text.c_str()), 1);
}

} // namespace tarvik
