#pragma once
// The "Background Options" dialog of a 2D picture: the picture grid (shown or
// not, its colour, its cell size) and the background (the program-wide default
// colour or a colour of the process area's own, and a background image). The
// grid and the default colour are user options; the local colour, the choice
// between the two colours and the image belong to the area's drawing data, or,
// without an area, the image is the simulation's default background.
#include <string>

#include <wx/colourdata.h>
#include <wx/dialog.h>

#include "language/values/scene_links.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

namespace tarvik {

class ProcessArea;

// The name of the material an image names, "" when there is none. The scene's
// material container answers it once it is installed; until then every image
// is nameless.
using MaterialNameLookup = std::string (*)(const MaterialId& image);
MaterialNameLookup SetMaterialNameLookup(MaterialNameLookup lookup);

class wxGridOptionsDlg : public wxDialog {
public:
    wxGridOptionsDlg(ProcessArea* area, wxWindow* parent);
    ~wxGridOptionsDlg() override;

    // Where the swatches are painted: the default, local and grid colour.
    const wxRect& SwatchRect(int index) const { return swatches_[index]; }
    // The swatches as the dialog paints them.
    void PaintSwatches(wxDC& dc) const;

private:
    struct Rgb {
        int red = 0, green = 0, blue = 0;
    };

    void ShowState();
    void ChooseColour(Rgb& colour);
    void RemoveImage();
    void Apply();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnGridColour(wxCommandEvent& event);
    void OnDefaultColour(wxCommandEvent& event);
    void OnLocalColour(wxCommandEvent& event);
    void OnFileChange(wxCommandEvent& event);
    void OnDefaultRadio(wxCommandEvent& event);
    void OnLocalRadio(wxCommandEvent& event);
    void OnFileCheck(wxCommandEvent& event);
    void OnGridVisible(wxCommandEvent& event);
    void OnGridInvisible(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);

    wxButton* changeDefaultButton_ = nullptr;
    wxButton* changeLocalButton_ = nullptr;
    wxButton* changeFileButton_ = nullptr;
    wxButton* gridColourButton_ = nullptr;
    wxRadioButton* defaultRadio_ = nullptr;
    wxRadioButton* localRadio_ = nullptr;
    wxCheckBox* fileCheck_ = nullptr;
    wxRadioButton* gridInvisibleRadio_ = nullptr;
    wxRadioButton* gridColourRadio_ = nullptr;
    wxStaticText* fileName_ = nullptr;
    wxTextCtrl* widthText_ = nullptr;
    wxTextCtrl* heightText_ = nullptr;
    wxStaticBox* defaultBox_ = nullptr;
    wxStaticBox* localBox_ = nullptr;
    wxStaticBox* gridBox_ = nullptr;
    wxColourData colourData_;
    wxRect swatches_[3];
    ProcessArea* area_;
    bool localColour_ = false;
    bool file_ = false;
    bool gridVisible_ = false;
    MaterialId image_;
    Rgb gridColour_;
    Rgb defaultColour_;
    Rgb localColour3_;

    wxDECLARE_EVENT_TABLE();
};

// What the picture view's "Properties" command does for its process area (or
// null): shows the dialog and, on OK, marks the document modified and tells
// every view that the pictures changed. True when it ended with OK.
bool EditBackgroundOptions(ProcessArea* area, wxWindow* parent);

// A typed grid size as the option takes it: the base-10 integer of the text,
// raised to 1 when smaller; false for text that is no integer (or out of range).
bool ParseGridSize(const std::string& text, int32_t& size);

} // namespace tarvik
