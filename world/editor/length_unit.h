#pragma once
// Lengths of the 3D world are stored in world units and shown in one of
// three display units: plain world units, metres or feet. The metric inputs
// of the editor's dialogs register here, so that a change of unit refreshes
// their labels and values.
#include "core/math/vector.h"

#include <limits>
#include <string>
#include <vector>

class wxStaticText;
class wxTextCtrl;

namespace tarvik {

class CEditorDocument;

// 0 world units, 1 metres, anything else feet; it starts where the "Units"
// preference starts.
inline int LengthUnit = 2;

// Stands for "no value" in every length handed to these functions.
inline constexpr float NoLength = std::numeric_limits<float>::max();

// "-" for no value; else "%.2f", "%.2f m" or "%.2f ft" in the current unit.
std::string FormatLength(float x);
// 0 for no value; else the length in the current unit.
float ToDisplayLength(float x);
Vec3 ToDisplayVec3(const Vec3& v);
float UnitsToMetres(float x);
float UnitsToFeet(float x);
float MetresToUnits(float x);
float FeetToUnits(float x);

// A text input for a length with its unit label. It shows the unit that the
// "Units" preference names when it is made and follows the length unit on
// every refresh.
class wxMetricInputCollection {
public:
    // Either control may be null; neither is owned.
    wxMetricInputCollection(CEditorDocument* document, wxTextCtrl* edit, wxStaticText* unitLabel);

    // The text in world units; a comma counts as the decimal point and text
    // that is no number gives 0.
    float GetValue() const;
    // Shows a world length in the shown unit with two decimals.
    void SetValue(float worldValue);
    void Enable(bool enable);
    // Re-reads the length unit: the label, then the value in the new unit.
    void Refresh();

    int ShownUnit() const { return shownUnit; }
    CEditorDocument* GetDocument() const { return document; }

private:
    float FromShown(float shown) const;
    float ToShown(float world) const;

    CEditorDocument* document;
    wxTextCtrl* edit;
    wxStaticText* unitLabel;
    int shownUnit;
};

// The program-wide list of registered inputs, in order; not owned.
inline std::vector<wxMetricInputCollection*> TheMetricInputCollections;
void RegisterMetricInputs(wxMetricInputCollection* collection);
// Removes every entry of it.
void UnregisterMetricInputs(wxMetricInputCollection* collection);
// Sets the unit, then refreshes every registered input in list order.
void SetLengthUnit(int unit);

} // namespace tarvik
