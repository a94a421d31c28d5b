#pragma once
// The main frame's status bar; the hub shows its status text in the second field.
#include <string>

#include <wx/statusbr.h>

namespace tarvik {

class StatusBar : public wxStatusBar {
public:
    StatusBar(wxWindow* parent, wxWindowID id, long style);
    ~StatusBar() override;

    // Into field 1 of the main frame's status bar; nothing without a main frame.
    static void ShowText(const std::string& text);
    static void ClearText() { ShowText(std::string()); }
    // The hub's progress calls reach the status bar when no progress window is open.
    void SetProgressTotal(float) {}
    void SetProgressValue(float) {}

private:
    [[maybe_unused]] int32_t value0_ = 0;
    [[maybe_unused]] float scale_ = 1.0f;
    [[maybe_unused]] int32_t value1_ = 0;
    [[maybe_unused]] int32_t value2_ = 0;
};

} // namespace tarvik
