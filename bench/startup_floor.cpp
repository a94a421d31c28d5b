// The floor of the start-up benchmark: a wxWidgets program that opens one
// frame of the main frame's size and title, and nothing else.
#include <wx/app.h>
#include <wx/frame.h>

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Tarvik", wxDefaultPosition, wxSize(1024, 768));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(FloorApp);
