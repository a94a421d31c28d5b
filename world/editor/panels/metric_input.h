#pragma once
// The panels' length inputs: a text control with its unit label, shown in
// the current length unit and read back in world units. The handlers run on
// every change of the text, so a text that is no number yet (or no finite
// one) is reported as such and leaves the shape alone; the field is
// rewritten only when the user presses Enter or leaves it.
#include "world/editor/length_unit.h"

#include <functional>
#include <memory>
#include <string>

class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace tarvik {

class CEditorDocument;

// The number typed, with a comma counting as the decimal point; false for an
// empty text, trailing garbage, NaN or an infinity. Always the "C" form.
bool ParseMetricText(std::string text, float& value);
// A shown value in `unit` (0 world units, 1 metres, else feet) in world units.
float MetricToWorld(float shown, int unit);

// A text control wrapped for metric input, registered with the document's
// list for as long as it lives so that a change of unit rewrites it.
class wxMetricInputEdit {
public:
    wxMetricInputEdit(CEditorDocument* document, wxTextCtrl* edit, wxStaticText* unitLabel);
    ~wxMetricInputEdit();
    wxMetricInputEdit(const wxMetricInputEdit&) = delete;
    wxMetricInputEdit& operator=(const wxMetricInputEdit&) = delete;

    // The typed length in world units; false (and `world` untouched) when the
    // text does not parse.
    bool TryGetValue(float& world) const;
    void SetValue(float world);
    void Enable(bool enable);
    wxTextCtrl* Edit() const { return edit; }
    wxMetricInputCollection& Collection() { return collection; }

    // Runs on every change of the text (not on SetValue's own writes).
    void OnChange(std::function<void()> handler);

private:
    wxTextCtrl* edit;
    wxMetricInputCollection collection;
    float lastGood = 0.0f;
    // The control outlives this wrapper while its panel is destroyed: its
    // handlers check this first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace tarvik
