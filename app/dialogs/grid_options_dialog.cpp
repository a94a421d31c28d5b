/*
 * Edits working copies of the grid and background settings. The constructor fills them from
 * g_UserOptions and from the area's drawing data, or from the executive's background image when
 * there is no area. The handlers change the copies and call ShowState or repaint, and Apply writes
 * the copies back on OK. Removing the image is the exception, as RemoveImage stores that
 * immediately. EditBackgroundOptions runs the dialog and announces an accepted change to the rest
 * of the program.
 */
#include "app/dialogs/grid_options_dialog.h"

#include <charconv>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/notification_codes.h"
#include "app/user_options.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

namespace {

// The drawing flag of an area that uses its own background colour.
constexpr int32_t kLocalBackgroundFlag = 0x10;

std::string NoMaterialName(const MaterialId&)
{
    return {};
}

// Never null, since SetMaterialNameLookup puts NoMaterialName in place of a null; ShowState
// therefore calls it without a test.
MaterialNameLookup g_materialName = &NoMaterialName;

} // namespace

// Hands back the lookup it replaced, so that a caller can restore it afterwards.
MaterialNameLookup SetMaterialNameLookup(MaterialNameLookup lookup)
{
    MaterialNameLookup previous = g_materialName;
    g_materialName = lookup ? lookup : &NoMaterialName;
    return previous;
}

bool ParseGridSize(const std::string& text, int32_t& size)
{
    // Read as strtol would (leading blanks, a sign), without the locale.
    const char* first = text.c_str();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    // std::from_chars accepts a minus sign but no plus, so a plus has to be stepped over here.
    if (first != last && *first == '+')
        ++first;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // The whole text must be used up, and size is left alone on failure. "12" gives 12, "+7" gives
    // 7, and "0" and "-5" both give 1, while "", "12px", "12 " and "99999999999" are refused.
    if (error != std::errc() || end != last)
        return false;
    size = value < 1 ? 1 : value;
    return true;
}

wxBEGIN_EVENT_TABLE(wxGridOptionsDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_GRIDOPTIONS_OK_BUTTON"), wxGridOptionsDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxGridOptionsDlg::OnCancel)
    EVT_BUTTON(XRCID("ID_GRIDOPTIONS_GRID_COLOR_BUTTON"), wxGridOptionsDlg::OnGridColour)
    EVT_BUTTON(XRCID("ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_BUTTON"), wxGridOptionsDlg::OnDefaultColour)
    EVT_BUTTON(XRCID("ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_BUTTON"), wxGridOptionsDlg::OnLocalColour)
    EVT_BUTTON(XRCID("ID_GRIDOPTIONS_CHANGE_FILE_BUTTON"), wxGridOptionsDlg::OnFileChange)
    EVT_RADIOBUTTON(XRCID("ID_GRIDOPTIONS_DEFAULT_COLOR_RADIO"), wxGridOptionsDlg::OnDefaultRadio)
    EVT_RADIOBUTTON(XRCID("ID_GRIDOPTIONS_LOCAL_COLOR_RADIO"), wxGridOptionsDlg::OnLocalRadio)
    EVT_CHECKBOX(XRCID("ID_GRIDOPTIONS_FILE_CHECK"), wxGridOptionsDlg::OnFileCheck)
    EVT_RADIOBUTTON(XRCID("ID_GRIDOPTIONS_GRID_COLOR_RADIO"), wxGridOptionsDlg::OnGridVisible)
    EVT_RADIOBUTTON(XRCID("ID_GRIDOPTIONS_GRID_INVISIBLE_RADIO"), wxGridOptionsDlg::OnGridInvisible)
    EVT_PAINT(wxGridOptionsDlg::OnPaint)
    EVT_CLOSE(wxGridOptionsDlg::OnClose)
wxEND_EVENT_TABLE()

wxGridOptionsDlg::wxGridOptionsDlg(ProcessArea* area, wxWindow* parent) : area_(area)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_GRID_OPTIONS_MAIN");
    changeDefaultButton_ = XRCCTRL(*this, "ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_BUTTON", wxButton);
    changeLocalButton_ = XRCCTRL(*this, "ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_BUTTON", wxButton);
    changeFileButton_ = XRCCTRL(*this, "ID_GRIDOPTIONS_CHANGE_FILE_BUTTON", wxButton);
    gridColourButton_ = XRCCTRL(*this, "ID_GRIDOPTIONS_GRID_COLOR_BUTTON", wxButton);
    defaultRadio_ = XRCCTRL(*this, "ID_GRIDOPTIONS_DEFAULT_COLOR_RADIO", wxRadioButton);
    localRadio_ = XRCCTRL(*this, "ID_GRIDOPTIONS_LOCAL_COLOR_RADIO", wxRadioButton);
    fileCheck_ = XRCCTRL(*this, "ID_GRIDOPTIONS_FILE_CHECK", wxCheckBox);
    gridInvisibleRadio_ = XRCCTRL(*this, "ID_GRIDOPTIONS_GRID_INVISIBLE_RADIO", wxRadioButton);
    gridColourRadio_ = XRCCTRL(*this, "ID_GRIDOPTIONS_GRID_COLOR_RADIO", wxRadioButton);
    fileName_ = XRCCTRL(*this, "ID_GRIDOPTIONS_FILE_NAME_STATIC", wxStaticText);
    widthText_ = XRCCTRL(*this, "ID_GRIDOPTIONS_WIDTH_TEXT", wxTextCtrl);
    heightText_ = XRCCTRL(*this, "ID_GRIDOPTIONS_HEIGHT_TEXT", wxTextCtrl);
    defaultBox_ = XRCCTRL(*this, "ID_GRIDOPTIONS_CHANGE_DEFAULT_COLOR_STATICBOX", wxStaticBox);
    localBox_ = XRCCTRL(*this, "ID_GRIDOPTIONS_CHANGE_LOCAL_COLOR_STATICBOX", wxStaticBox);
    gridBox_ = XRCCTRL(*this, "ID_GRIDOPTIONS_GRID_COLOR_STATICBOX", wxStaticBox);
    if (!changeDefaultButton_ || !changeLocalButton_ || !changeFileButton_ || !gridColourButton_ || !defaultRadio_ ||
        !localRadio_ || !fileCheck_ || !gridInvisibleRadio_ || !gridColourRadio_ || !fileName_ || !widthText_ ||
        !heightText_ || !defaultBox_ || !localBox_ || !gridBox_) {
        area_ = nullptr;
        return;
    }
    // The swatches take the boxes' places (the form places them on the dialog itself).
    wxStaticBox* boxes[] = {defaultBox_, localBox_, gridBox_};
    // The order of the boxes fixes the swatch indices that PaintSwatches relies on. Each box only
    // marks a place on the form and is hidden so that it does not cover the painted rectangle.
    for (int i = 0; i < 3; ++i) {
        swatches_[i] = boxes[i]->GetRect();
        boxes[i]->Hide();
    }

    const UserOptions& options = g_UserOptions;
    // ChangeValue sets the text without sending a text event, which SetValue would do.
    widthText_->ChangeValue(wxString::Format("%d", static_cast<int>(options.gridWidth)));
    heightText_->ChangeValue(wxString::Format("%d", static_cast<int>(options.gridHeight)));
    gridColour_ = {options.gridColorRed, options.gridColorGreen, options.gridColorBlue};
    gridVisible_ = options.gridVisible != 0;
    defaultColour_ = {options.screenColorRed, options.screenColorGreen, options.screenColorBlue};
    if (area_) {
        const SOBDrawingData& drawing = area_->drawing;
        localColour3_ = {drawing.red, drawing.green, drawing.blue};
        localColour_ = (drawing.flags & kLocalBackgroundFlag) != 0;
        image_ = drawing.GetPicture();
    } else {
        // Without an area there is no colour of its own to choose, so the default colour is forced
        // and the controls for the local one disappear.
        localColour_ = false;
        image_ = GetSimulationExecutive().backgroundImage;
        localRadio_->Hide();
        changeLocalButton_->Hide();
    }
    file_ = !image_.IsEmpty();
    ShowState();
}

wxGridOptionsDlg::~wxGridOptionsDlg() = default;

// Carries the copies over to the controls, never the other way, so it has to follow a change of
// localColour_, file_, gridVisible_ or image_. A change button shows only beside the choice it
// belongs to: with localColour_ true the default colour's button is hidden and the local one
// appears, provided there is an area. Only the chosen radio is set, because wxWidgets clears the
// others of the same group.
void wxGridOptionsDlg::ShowState()
{
    changeDefaultButton_->Show(!localColour_);
    changeLocalButton_->Show(localColour_ && area_);
    (localColour_ ? localRadio_ : defaultRadio_)->SetValue(true);
    fileCheck_->SetValue(file_);
    changeFileButton_->Show(file_);
    fileName_->SetLabel(wxString::From8BitData(g_materialName(image_).c_str()));
    (gridVisible_ ? gridColourRadio_ : gridInvisibleRadio_)->SetValue(true);
    gridColourButton_->Show(gridVisible_);
}

// Works directly on one of the three colour copies, which keeps its value when the colour dialog
// is cancelled.
void wxGridOptionsDlg::ChooseColour(Rgb& colour)
{
    colourData_.SetColour(wxColour(colour.red, colour.green, colour.blue));
    wxColourDialog dialog(this, &colourData_);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Keeping the returned data carries the user's custom colours over to the next colour dialog.
    colourData_ = dialog.GetColourData();
    const wxColour chosen = colourData_.GetColour();
    colour = {chosen.Red(), chosen.Green(), chosen.Blue()};
    // The swatches are drawn from the copies in OnPaint, so a repaint is enough to show the new
    // colour.
    Refresh(true);
}

void wxGridOptionsDlg::RemoveImage()
{
    // Takes effect at once: a later Cancel does not bring the image back.
    if (area_)
        area_->drawing.SetPicture(MaterialId());
    else
        GetSimulationExecutive().backgroundImage = MaterialId();
    // The copy must be cleared as well, or Apply would write the old image back on OK.
    image_ = MaterialId();
}

// Grid and default colour go to the user options in either case. The remaining settings go to the
// area, or, without one, the image alone goes to the executive.
void wxGridOptionsDlg::Apply()
{
    UserOptions& options = g_UserOptions;
    options.gridColorRed = gridColour_.red;
    options.gridColorGreen = gridColour_.green;
    options.gridColorBlue = gridColour_.blue;
    options.gridVisible = gridVisible_ ? 1 : 0;
    options.screenColorRed = defaultColour_.red;
    options.screenColorGreen = defaultColour_.green;
    options.screenColorBlue = defaultColour_.blue;
    int32_t size = 0;
    // A size that cannot be read keeps the option's old value and does not hold up the OK. With
    // "abc" as height and "20" as width, only the width changes.
    if (ParseGridSize(std::string(heightText_->GetValue().To8BitData()), size))
        options.gridHeight = size;
    if (ParseGridSize(std::string(widthText_->GetValue().To8BitData()), size))
        options.gridWidth = size;
    if (area_) {
        SOBDrawingData& drawing = area_->drawing;
        drawing.SetColour(localColour3_.red, localColour3_.green, localColour3_.blue);
        // Touches the one bit and keeps the other drawing flags: 0x03 becomes 0x13 for the local
        // colour, and 0x13 goes back to 0x03 for the default one.
        drawing.flags = localColour_ ? (drawing.flags | kLocalBackgroundFlag) : (drawing.flags & ~kLocalBackgroundFlag);
        drawing.SetPicture(image_);
    } else {
        GetSimulationExecutive().backgroundImage = file_ ? image_ : MaterialId();
    }
}

void wxGridOptionsDlg::OnOk(wxCommandEvent&)
{
    Apply();
    EndModal(wxID_OK);
}

void wxGridOptionsDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxGridOptionsDlg::OnGridColour(wxCommandEvent&)
{
    ChooseColour(gridColour_);
}

void wxGridOptionsDlg::OnDefaultColour(wxCommandEvent&)
{
    ChooseColour(defaultColour_);
}

void wxGridOptionsDlg::OnLocalColour(wxCommandEvent&)
{
    ChooseColour(localColour3_);
}

void wxGridOptionsDlg::OnFileChange(wxCommandEvent&) {}

void wxGridOptionsDlg::OnDefaultRadio(wxCommandEvent&)
{
    localColour_ = false;
    ShowState();
}

void wxGridOptionsDlg::OnLocalRadio(wxCommandEvent&)
{
    localColour_ = true;
    ShowState();
}

void wxGridOptionsDlg::OnFileCheck(wxCommandEvent& event)
{
    file_ = event.IsChecked();
    if (!file_)
        RemoveImage();
    // Has to come after RemoveImage, because it looks up the name of image_ and would otherwise
    // still show the removed one.
    ShowState();
}

void wxGridOptionsDlg::OnGridVisible(wxCommandEvent&)
{
    gridVisible_ = true;
    ShowState();
}

void wxGridOptionsDlg::OnGridInvisible(wxCommandEvent&)
{
    gridVisible_ = false;
    ShowState();
}

void wxGridOptionsDlg::OnPaint(wxPaintEvent&)
{
    // A paint handler must create a wxPaintDC even if it draws nothing, since this is what marks
    // the area as repainted.
    wxPaintDC dc(this);
    PaintSwatches(dc);
}

void wxGridOptionsDlg::PaintSwatches(wxDC& dc) const
{
    auto fill = [&dc](const Rgb& colour, const wxRect& rect) {
        const wxColour c(colour.red, colour.green, colour.blue);
        // The pen takes the fill colour too, so the rectangle's outline does not show as a frame.
        dc.SetPen(wxPen(c, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(rect);
    };
    fill(defaultColour_, swatches_[0]);
    fill(gridColour_, swatches_[2]);
    if (area_)
        fill(localColour3_, swatches_[1]);
}

void wxGridOptionsDlg::OnClose(wxCloseEvent& event)
{
    // The close box is refused here, so the user leaves through OK or Cancel; a close that cannot
    // be refused ends as Cancel.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

bool EditBackgroundOptions(ProcessArea* area, wxWindow* parent)
{
    wxGridOptionsDlg dialog(area, parent);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Apply has already stored the settings when ShowModal returns wxID_OK, so views that react to
    // the broadcast find the new values.
    g_CentralCommand.SetModified(true);
    g_CentralCommand.Broadcast(kNotifyProcessArea);
    return true;
}

} // namespace tarvik
