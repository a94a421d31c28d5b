#pragma once
// The measurement system of the one unit converter, looked through and edited
// in place: metrics, the units of the chosen unit system, the coefficient
// between two units, new units and changed coefficients. Everything acts on
// the converter at once.
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace tarvik {

class wxMetricDlg : public wxDialog {
public:
    explicit wxMetricDlg(wxWindow* parent);

    wxStaticText* baseUnitText = nullptr;
    wxButton* newUnitButton = nullptr;
    wxChoice* metricChoice = nullptr;
    wxChoice* leftChoice = nullptr;
    wxChoice* rightChoice = nullptr;
    wxTextCtrl* coefficientText = nullptr;
    wxRadioButton* allRadio = nullptr;
    wxRadioButton* englishRadio = nullptr;
    wxRadioButton* metricRadio = nullptr;
    wxButton* changeFactorButton = nullptr;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnSystemMetric(wxCommandEvent& event);
    void OnSystemEnglish(wxCommandEvent& event);
    void OnSystemAll(wxCommandEvent& event);
    void OnMetricSelected(wxCommandEvent& event);
    void OnUnitSelected(wxCommandEvent& event);
    void OnNewUnit(wxCommandEvent& event);
    void OnChangeFactor(wxCommandEvent& event);

    void FillUnits(const std::string& preferred);
    void UpdateCoefficient();
    void ChooseSystem(int32_t system);
    bool HasControls() const { return changeFactorButton != nullptr; }

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
