/*
 * Turns typed lengths into world units and back for one text control. Typing runs through parsing
 * and unit conversion, and the last good value is remembered so that leaving the field or pressing
 * Enter can restore it over a text that does not parse. The event handlers share the alive flag
 * with the wrapper, since the control can still send events after the wrapper is gone.
 */
#include "world/editor/panels/metric_input.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvik {

bool ParseMetricText(std::string text, float& value)
{
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // std::from_chars takes no leading plus, so it is skipped here: " +1,5 " reads as 1.5.
    if (begin < end && *begin == '+')
        ++begin;
    float parsed = 0.0f;
    const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
    // The whole text must be used up: "1,234.5" has become "1.234.5", where parsing stops at the
    // second point, so it is refused.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

float MetricToWorld(float shown, int unit)
{
    if (unit == 0)
        return shown;
    return unit == 1 ? MetresToUnits(shown) : FeetToUnits(shown);
}

wxMetricInputEdit::wxMetricInputEdit(CEditorDocument* document, wxTextCtrl* edit, wxStaticText* unitLabel)
    : edit(edit), collection(document, edit, unitLabel)
{
    RegisterMetricInputs(&collection);
    if (!edit)
        return;
    // The field shows the value as the shape has it once the typing is over.
    auto rewrite = [this, alive = alive](auto& event) {
        // Without Skip the control's own focus handling would not run.
        event.Skip();
        if (!*alive)
            return;
        float world = 0.0f;
        SetValue(TryGetValue(world) ? world : lastGood);
    };
    edit->Bind(wxEVT_KILL_FOCUS, [rewrite](wxFocusEvent& event) { rewrite(event); });
    edit->Bind(wxEVT_TEXT_ENTER, [rewrite](wxCommandEvent& event) { rewrite(event); });
}

wxMetricInputEdit::~wxMetricInputEdit()
{
    *alive = false;
    UnregisterMetricInputs(&collection);
}

bool wxMetricInputEdit::TryGetValue(float& world) const
{
    if (!edit)
        return false;
    float shown = 0.0f;
    if (!ParseMetricText(edit->GetValue().ToStdString(), shown))
        return false;
    const float converted = MetricToWorld(shown, collection.ShownUnit());
    // A finite number can still overflow to infinity in the conversion.
    if (!std::isfinite(converted))
        return false;
    world = converted;
    return true;
}

void wxMetricInputEdit::SetValue(float world)
{
    if (!std::isfinite(world))
        return;
    lastGood = world;
    collection.SetValue(world);
}

void wxMetricInputEdit::Enable(bool enable)
{
    collection.Enable(enable);
}

void wxMetricInputEdit::OnChange(std::function<void()> handler)
{
    if (!edit)
        return;
    // The handler also runs for a text that does not parse, so it must ask TryGetValue itself
    // before using a number.
    edit->Bind(wxEVT_TEXT, [this, handler, alive = alive](wxCommandEvent& event) {
        event.Skip();
        if (!*alive)
            return;
        float world = 0.0f;
        if (TryGetValue(world))
            lastGood = world;
        handler();
    });
}

} // namespace tarvik
