/*
 * Shows the units of one metric in two choices with the conversion factor between them, and lets
 * the user add units or change that factor. The shared unit converter holds all the data; the
 * choices carry pointers to its metrics and units as client data. A change of system or metric
 * runs through FillUnits, which rebuilds both unit lists and ends in UpdateCoefficient. Edits go
 * straight into the converter and mark it modified, which OnExit checks to offer saving.
 */
#include "app/dialogs/metric_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/dialog_text.h"
#include "app/dialogs/unit_name_dialog.h"
#include "app/dialogs/user_input_dialog.h"
#include "core/base/number_text.h"
#include "core/base/user_notice.h"
#include "language/units/unit_converter.h"

namespace tarvik {

namespace {

// The client data carries no type, so T must match what was appended: Metric for metricChoice,
// Unit for the left and right choices. Gives null when nothing is selected.
template <class T>
T* SelectedData(wxChoice* choice)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? nullptr : static_cast<T*>(choice->GetClientData(static_cast<unsigned>(selection)));
}

} // namespace

wxBEGIN_EVENT_TABLE(wxMetricDlg, wxDialog)
    EVT_INIT_DIALOG(wxMetricDlg::OnInitDialog)
    EVT_CLOSE(wxMetricDlg::OnClose)
    EVT_BUTTON(wxID_CANCEL, wxMetricDlg::OnExit)
    EVT_RADIOBUTTON(XRCID("ID_METRIC_METRIC_RADIO_BUTTON"), wxMetricDlg::OnSystemMetric)
    EVT_RADIOBUTTON(XRCID("ID_METRIC_ENGLISH_RADIO_BUTTON"), wxMetricDlg::OnSystemEnglish)
    EVT_RADIOBUTTON(XRCID("ID_METRIC_ALL_RADIO_BUTTON"), wxMetricDlg::OnSystemAll)
    EVT_CHOICE(XRCID("ID_METRIC_METRIC_SELECT_CHOICE"), wxMetricDlg::OnMetricSelected)
    EVT_CHOICE(XRCID("ID_METRIC_LEFT_CHOICE"), wxMetricDlg::OnUnitSelected)
    EVT_CHOICE(XRCID("ID_METRIC_RIGHT_CHOICE"), wxMetricDlg::OnUnitSelected)
    EVT_BUTTON(XRCID("ID_METRIC_NEW_UNIT_BUTTON"), wxMetricDlg::OnNewUnit)
    EVT_BUTTON(XRCID("ID_METRIC_CHANGE_FACTOR_BUTTON"), wxMetricDlg::OnChangeFactor)
wxEND_EVENT_TABLE()

wxMetricDlg::wxMetricDlg(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_METRIC_DIALOG");
    baseUnitText = XRCCTRL(*this, "ID_METRIC_BASE_UNIT_STATIC", wxStaticText);
    newUnitButton = XRCCTRL(*this, "ID_METRIC_NEW_UNIT_BUTTON", wxButton);
    metricChoice = XRCCTRL(*this, "ID_METRIC_METRIC_SELECT_CHOICE", wxChoice);
    leftChoice = XRCCTRL(*this, "ID_METRIC_LEFT_CHOICE", wxChoice);
    rightChoice = XRCCTRL(*this, "ID_METRIC_RIGHT_CHOICE", wxChoice);
    coefficientText = XRCCTRL(*this, "ID_METRIC_COEF_TEXT", wxTextCtrl);
    allRadio = XRCCTRL(*this, "ID_METRIC_ALL_RADIO_BUTTON", wxRadioButton);
    englishRadio = XRCCTRL(*this, "ID_METRIC_ENGLISH_RADIO_BUTTON", wxRadioButton);
    metricRadio = XRCCTRL(*this, "ID_METRIC_METRIC_RADIO_BUTTON", wxRadioButton);
    changeFactorButton = XRCCTRL(*this, "ID_METRIC_CHANGE_FACTOR_BUTTON", wxButton);
    // changeFactorButton needs no test of its own: if it was not found it is null already, so this
    // one pointer tells whether the form is complete.
    if (!baseUnitText || !newUnitButton || !metricChoice || !leftChoice || !rightChoice || !coefficientText ||
        !allRadio || !englishRadio || !metricRadio)
        changeFactorButton = nullptr; // a form without its controls shows nothing
}

void wxMetricDlg::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    if (!HasControls())
        return;
    UnitConverter& converter = GetUnitConverter();
    // The choice gets bare pointers and does not own them; the metrics stay the converter's.
    for (const auto& metric : converter.Metrics())
        metricChoice->Append(From8Bit(metric->GetName()), metric.get());
    // Setting a radio button from code sends no event, so this only mirrors the converter's system
    // and does not call ChooseSystem.
    switch (converter.GetSystem()) {
    case SystemEnglish: englishRadio->SetValue(true); break;
    case SystemMetric: metricRadio->SetValue(true); break;
    case SystemAll: allRadio->SetValue(true); break;
    default: break;
    }
    if (!metricChoice->IsEmpty())
        metricChoice->SetSelection(0);
    FillUnits({});
}

// Rebuilds both unit lists for the selected metric and the converter's current system. The left
// list goes back to its first unit; the right one selects `preferred` if it is listed, otherwise
// its first unit too.
void wxMetricDlg::FillUnits(const std::string& preferred)
{
    Metric* metric = SelectedData<Metric>(metricChoice);
    leftChoice->Clear();
    rightChoice->Clear();
    if (!metric)
        return;
    const int32_t system = GetUnitConverter().GetSystem();
    // Steps through unit indexes, with -1 as the end mark, so a metric without units in this
    // system leaves both lists empty.
    for (int at = metric->FirstUnitOfSystem(system); at != -1; at = metric->NextUnitOfSystem(at, system)) {
        Unit* unit = metric->UnitAt(at);
        leftChoice->Append(From8Bit(unit->GetName()), unit);
        rightChoice->Append(From8Bit(unit->GetName()), unit);
    }
    if (!leftChoice->IsEmpty())
        leftChoice->SetSelection(0);
    if (!rightChoice->IsEmpty()) {
        // The search is case-sensitive, so names that differ only in case, such as mW and MW, stay
        // apart.
        const int found = preferred.empty() ? wxNOT_FOUND : rightChoice->FindString(From8Bit(preferred), true);
        rightChoice->SetSelection(found == wxNOT_FOUND ? 0 : found);
    }
    const Unit* base = metric->GetDefaultUnit(system);
    baseUnitText->SetLabel(base ? From8Bit(base->GetName()) : wxString("*** missing base unit ***"));
    UpdateCoefficient();
}

void wxMetricDlg::UpdateCoefficient()
{
    const Unit* left = SelectedData<Unit>(leftChoice);
    const Unit* right = SelectedData<Unit>(rightChoice);
    if (left && right) {
        coefficientText->ChangeValue(FixedText(GetUnitConverter().GetFactor(left, right)));
        // Both lists hold the same Unit pointers, so comparing pointers tells whether one unit is
        // chosen on both sides. The factor of a unit to itself is not open to change.
        changeFactorButton->Enable(left != right);
    } else {
        coefficientText->ChangeValue(wxEmptyString);
        changeFactorButton->Enable(false);
    }
}

void wxMetricDlg::ChooseSystem(int32_t system)
{
    if (!HasControls())
        return;
    // This changes the shared converter, so the system chosen here outlasts the dialog. It has to
    // come before FillUnits, which reads the system back from the converter.
    GetUnitConverter().SetSystem(system);
    FillUnits({});
}

void wxMetricDlg::OnSystemAll(wxCommandEvent&)
{
    ChooseSystem(SystemAll);
}

void wxMetricDlg::OnSystemEnglish(wxCommandEvent&)
{
    ChooseSystem(SystemEnglish);
}

void wxMetricDlg::OnSystemMetric(wxCommandEvent&)
{
    ChooseSystem(SystemMetric);
}

void wxMetricDlg::OnMetricSelected(wxCommandEvent&)
{
    if (!HasControls())
        return;
    FillUnits({});
    newUnitButton->Enable(SelectedData<Metric>(metricChoice) != nullptr);
}

void wxMetricDlg::OnUnitSelected(wxCommandEvent&)
{
    if (HasControls())
        UpdateCoefficient();
}

void wxMetricDlg::OnNewUnit(wxCommandEvent&)
{
    if (!HasControls())
        return;
    Metric* metric = SelectedData<Metric>(metricChoice);
    if (!metric)
        return;
    wxUnitNameDlg dialog(this);
    dialog.metric = metric;
    if (dialog.ShowModal() != wxID_OK)
        return;
    UnitConverter& converter = GetUnitConverter();
    // Under "All" the unit gets system 4; it equals one base unit until its coefficient changes.
    converter.AddUnit(metric->GetName(), dialog.enteredName, 1.0, converter.GetSystem(), KindLinear);
    // The lists do not follow the converter by themselves. Refilling brings the new unit in and
    // selects it on the right, so the factor shown runs from the first unit to the new one.
    FillUnits(dialog.enteredName);
    converter.SetModified(true);
}

void wxMetricDlg::OnChangeFactor(wxCommandEvent&)
{
    if (!HasControls())
        return;
    Unit* left = SelectedData<Unit>(leftChoice);
    Unit* right = SelectedData<Unit>(rightChoice);
    // Checked again although the button is disabled in these cases, since SetFactor needs two
    // different units.
    if (!left || !right || left == right)
        return;
    wxGenericUserInputDlg input(this, "Enter old template name:", To8Bit(coefficientText->GetValue()), -1, "");
    if (input.ShowModal() != wxID_OK)
        return;
    UnitConverter& converter = GetUnitConverter();
    converter.SetFactor(left, input.resultNumber, right); // refuses 0, so a text that is no number changes nothing
    // Reads the factor back from the converter instead of showing the typed number, so a refused
    // value leaves the old factor on display.
    UpdateCoefficient();
    converter.SetModified(true);
}

void wxMetricDlg::OnExit(wxCommandEvent&)
{
    UnitConverter& converter = GetUnitConverter();
    // The question is put only when something was modified. Answering no skips the save but undoes
    // nothing: the edits stay in the converter in memory.
    if (converter.IsModified() &&
        GetUserNotice().Ask("The measurement system has been modified, do you wish to save the modifications?  "
                            "If you do not they will be lost when you exit the main program.",
                            "Tarvik"))
        converter.Save();
    EndModal(wxID_CANCEL);
}

// Unlike OnExit, this path ends the dialog without the save question; edits made so far remain in
// the shared converter.
void wxMetricDlg::OnClose(wxCloseEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
