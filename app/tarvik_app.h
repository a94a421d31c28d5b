#pragma once
// The application object: the start-up in its fixed order, the event filter
// for keys and focus, and the shutdown.
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/font.h>

#include "app/command_line.h"

class wxDC;
class wxTextCtrl;

namespace tarvik {

class CTarvikDoc;
class SingleInstanceLock;
class wxMainFrame;

class wxTarvikApp : public wxApp {
public:
    wxTarvikApp();
    ~wxTarvikApp() override;

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;

    wxMainFrame* GetMainFrame() const { return mainFrame_; }
    CTarvikDoc* GetDocument() const { return document_.get(); }
    std::string GetCommandLine() const { return commandLine_.joinedCommandLine; }
    double GetDpi() const { return dpi_; }
    void SetDpi(double dpi) { dpi_ = dpi; }

    int ScalePointSize(int points) const;
    void SetDCFontScaled(wxDC& dc, const wxFont& font) const;
    void SetTextCtrlFontScaled(wxTextCtrl& control, const wxFont& font) const;
    bool IsWalkModeActive() const;

    bool ParseSwitches(const std::string& simulationFile) { return commandLine_.ParseSwitches(simulationFile); }
    bool ReadParameterFile(const std::string& name) { return commandLine_.ReadParameterFile(name); }
    const CommandLine& GetLaunchArguments() const { return commandLine_; }
    bool CreatedInstanceLock() const;

protected:
    // The arguments as the start-up reads them; tests replace them.
    virtual std::vector<std::string> Arguments() const;

private:
    CommandLine commandLine_;
    std::unique_ptr<SingleInstanceLock> instanceLock_;
    std::unique_ptr<CTarvikDoc> document_;
    wxMainFrame* mainFrame_ = nullptr;
    double dpi_ = 96.0;
    wxWindow* rememberedToolWindow_ = nullptr;
};

// The application object when one runs, else null.
wxTarvikApp* GetTarvikApp();
// The main frame when the application has one, else null.
wxMainFrame* GetMainFrameOrNull();

// The default display font of the 2D displays.
extern wxFont g_DefaultFont;

// The program-wide initialisation and shutdown; negative from the first ends
// the start-up.
int InitializeProgram();
int ShutdownProgram();

// Vendor name of the global configuration (a build setting).
extern const char* const kVendorName;

} // namespace tarvik
