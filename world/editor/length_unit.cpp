/*
 * Converts lengths between world units and the unit on display, writes them as text, and keeps the
 * registered text inputs in step with that unit. FormatLength and the ToDisplay functions go by
 * the global LengthUnit, while an input converts by its own shownUnit, which it takes up at
 * construction and again on Refresh. SetLengthUnit changes the global first and then lets each
 * registered input re-express its value.
 */
#include "world/editor/length_unit.h"

#include "core/base/number_text.h"
#include "world/editor/editor_preferences.h"
#include "world/model/world_units.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>

namespace tarvik {

namespace {

constexpr float MetresPerUnit = MetresPerWorldUnit;
// The product is about 1/30, so a world unit is a thirtieth of a foot and 1200 units come out as
// 40 ft. FeetToUnits holds the inverse, 30, as its own literal, so the two have to change
// together.
constexpr float FeetPerUnit = 0.4f * 0.083333336f;


float InUnit(float x, int unit)
{
    if (unit == 0)
        return x;
    return unit == 1 ? UnitsToMetres(x) : UnitsToFeet(x);
}

float FromUnit(float x, int unit)
{
    if (unit == 0)
        return x;
    return unit == 1 ? MetresToUnits(x) : FeetToUnits(x);
}

const char* UnitLabel(int unit)
{
    if (unit == 0)
        return "";
    return unit == 1 ? "m" : "ft";
}

} // namespace

std::string FormatLength(float x)
{
    if (x == NoLength)
        return "-";
    // A toolkit may have set LC_NUMERIC from the desktop: the text is made
    // without it, so that a German desktop still shows "1.50 m".
    switch (LengthUnit) {
    case 0:
        return FixedText(x, 2);
    case 1:
        return FixedText(UnitsToMetres(x), 2) + " m";
    default:
        return FixedText(UnitsToFeet(x), 2) + " ft";
    }
}

float ToDisplayLength(float x)
{
    if (x == NoLength)
        return 0.0f;
    return InUnit(x, LengthUnit);
}

// Each component is tested for NoLength by itself, so one without a value becomes 0 while the
// others are still converted.
Vec3 ToDisplayVec3(const Vec3& v)
{
    return Vec3(ToDisplayLength(v.x), ToDisplayLength(v.y), ToDisplayLength(v.z));
}

float UnitsToMetres(float x)
{
    return x * MetresPerUnit;
}

float UnitsToFeet(float x)
{
    return x * FeetPerUnit;
}

float MetresToUnits(float x)
{
    return x * 100.0f;
}

float FeetToUnits(float x)
{
    return x * 30.0f;
}

wxMetricInputCollection::wxMetricInputCollection(CEditorDocument* document, wxTextCtrl* edit,
                                                 wxStaticText* unitLabel)
    : document(document), edit(edit), unitLabel(unitLabel), shownUnit(TheEditorPreferences.units)
{
    // Just the label is set here. The text stays as the control has it until the owner calls
    // SetValue.
    if (unitLabel)
        unitLabel->SetLabel(UnitLabel(shownUnit));
}

float wxMetricInputCollection::FromShown(float shown) const
{
    return FromUnit(shown, shownUnit);
}

float wxMetricInputCollection::ToShown(float world) const
{
    return InUnit(world, shownUnit);
}

float wxMetricInputCollection::GetValue() const
{
    if (!edit)
        return 0.0f;
    std::string text = edit->GetValue().ToStdString();
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    float shown = 0.0f;
    // from_chars ignores the locale, accepts no leading blanks or plus sign, and stops at the
    // first character that does not fit. Hence the steps above: " +1,5 m" is read as 1.5. A number
    // out of float's range counts as an error and gives 0.
    const auto result = std::from_chars(begin, end, shown);
    if (result.ec != std::errc())
        shown = 0.0f;
    return FromShown(shown);
}

void wxMetricInputCollection::SetValue(float worldValue)
{
    if (!edit)
        return;
    // ChangeValue sends no text event, so a value set by the program does not look like typing to
    // the handlers.
    edit->ChangeValue(FixedText(ToShown(worldValue), 2));
}

void wxMetricInputCollection::Enable(bool enable)
{
    if (edit)
        edit->Enable(enable);
    if (unitLabel)
        unitLabel->Enable(enable);
}

void wxMetricInputCollection::Refresh()
{
    // The value is read in the old unit and shown again in the new one.
    const float world = GetValue();
    shownUnit = LengthUnit == 0 || LengthUnit == 1 ? LengthUnit : 2;
    if (unitLabel)
        unitLabel->SetLabel(UnitLabel(shownUnit));
    SetValue(world);
}

void RegisterMetricInputs(wxMetricInputCollection* collection)
{
    TheMetricInputCollections.push_back(collection);
}

void UnregisterMetricInputs(wxMetricInputCollection* collection)
{
    auto& list = TheMetricInputCollections;
    list.erase(std::remove(list.begin(), list.end(), collection), list.end());
}

void SetLengthUnit(int unit)
{
    LengthUnit = unit;
    // A refresh may unregister; the list is walked by index over a copy.
    const std::vector<wxMetricInputCollection*> inputs = TheMetricInputCollections;
    for (wxMetricInputCollection* input : inputs)
        if (input)
            input->Refresh();
}

} // namespace tarvik
