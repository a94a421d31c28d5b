/*
 * Runs the modal form that collects the kind and dimensions of a new poly object. The constructor
 * looks up the form's controls, fills in defaults sized to the parent and writes them to the
 * document at once; Ok writes them again as the user left them. A change of kind goes through
 * OnKindCheck, which keeps a single box ticked, and UpdateControls, which enables the fields that
 * kind uses. The four length inputs sit in a program-wide list as plain pointers, so they must be
 * unregistered before they are deleted.
 */
#include "world/editor/new_poly_object_dialog.h"

#include "world/editor/editor_document.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

// The boxes by kind (index = NewPolyObjectKind).
const char* const kKindBoxes[7] = {
    "ID_EDITOR3D_NEW_POLY_OBJECT_POLYGONAL_BASE_CHECK", "ID_EDITOR3D_NEW_POLY_OBJECT_ROUNDED_CYLINDER_CHECK",
    "ID_EDITOR3D_NEW_POLY_OBJECT_BOX_CHECK",            "ID_EDITOR3D_NEW_POLY_OBJECT_PYRAMID_CHECK",
    "ID_EDITOR3D_NEW_POLY_OBJECT_OPEN_PLANE_CHECK",     "ID_EDITOR3D_NEW_POLY_OBJECT_CYLINDER_CHECK",
    "ID_EDITOR3D_NEW_POLY_OBJECT_CONE_CHECK",
};

const char* const kLengthEdits[4] = {"ID_EDITOR3D_NEW_POLY_OBJECT_RADIUS_EDIT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_ENDING_RADIUS_EDIT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_HEIGHT_EDIT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_ENDING_HEIGHT_EDIT"};
const char* const kLengthUnits[4] = {"ID_EDITOR3D_NEW_POLY_OBJECT_RADIUS_TEXT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_ENDING_RADIUS_TEXT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_HEIGHT_TEXT",
                                     "ID_EDITOR3D_NEW_POLY_OBJECT_ENDING_HEIGHT_TEXT"};

// A base-10 count, or the fallback when the text starts with no number.
int32_t ParseCount(const wxTextCtrl* edit, int32_t fallback)
{
    if (!edit)
        return fallback;
    const std::string text = edit->GetValue().ToStdString();
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    int32_t value = 0;
    // Parsing stops at the first character that is no digit, so "12abc" gives 12. An empty text or
    // a number too large for int32_t gives the fallback.
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() ? value : fallback;
}

void SetText(wxTextCtrl* edit, const char* text)
{
    if (edit)
        edit->ChangeValue(text);
}

} // namespace

// Takes a tenth of the parent's radius and, for a polygonal parent, at most 0.6 of its
// floor-to-ceiling distance. A radius of 5000 gives 500, but with 400 between floor and ceiling
// the result is 240. Anything below 1 falls back to 1200.
int DefaultNewObjectSize(const PortalShape* parent)
{
    if (!parent)
        return 1200;
    const float radius = parent->GetRadius() * 0.1f;
    // The bound comes before the cast because converting a float outside int's range is undefined.
    // A value that fails the test becomes 0 and so ends at the 1200 default.
    int d = std::isfinite(radius) && std::fabs(radius) < 1e9f ? static_cast<int>(radius) : 0;
    if (dynamic_cast<const PolygonalPortalShape*>(parent)) {
        const float span = (parent->GetCeilingPoint(true) - parent->GetFloorPoint(true)).Length() * 0.6f;
        const int g = std::isfinite(span) && span < 1e9f ? static_cast<int>(span) : 0;
        if (g < d)
            d = g;
    }
    return d < 1 ? 1200 : d;
}

wxNewPolyObjectDialog::wxNewPolyObjectDialog(CEditorDocument* document, PortalShape* parentShape)
    : document(document), parentShape(parentShape)
{
    wxXmlResource* forms = wxXmlResource::Get();
    // Without the form a bare dialog is created. The lookups below then find nothing, which is why
    // the controls are tested for null wherever they are used.
    if (!forms->GetResourceNode("ID_EDITOR3D_NEW_POLY_OBJECT_DIALOG") ||
        !forms->LoadDialog(this, nullptr, "ID_EDITOR3D_NEW_POLY_OBJECT_DIALOG"))
        Create(nullptr, wxID_ANY, "New Polygonal Object", wxDefaultPosition, wxSize(335, 390), wxCAPTION);
    auto find = [this](const char* name) { return FindWindow(XRCID(name)); };
    for (int kind = 0; kind < 7; ++kind)
        kindBoxes[static_cast<size_t>(kind)] = dynamic_cast<wxCheckBox*>(find(kKindBoxes[kind]));
    planeChoice = dynamic_cast<wxChoice*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_OPEN_PLANE_CHOICE"));
    fetchText = dynamic_cast<wxCheckBox*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_FETCH_TEXT_FROM_NODD_CHECKBOX"));
    arbitrary = dynamic_cast<wxCheckBox*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_ARBITRARY_CHECK"));
    heightSegments = dynamic_cast<wxTextCtrl*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_HEIGHT_SEGMENT_COUNT_EDIT"));
    widthSegments = dynamic_cast<wxTextCtrl*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_WIDTH_SEGMENT_COUNT_EDIT"));
    endingHeightSegments =
        dynamic_cast<wxTextCtrl*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_ENDING_HEIGHT_SEGMENT_COUNT_EDIT"));
    okButton = dynamic_cast<wxButton*>(find("ID_EDITOR3D_NEW_POLY_OBJECT_OK_BUTTON"));

    // There is never a template shape: the plane and its text stay off.
    if (wxWindow* plane = kindBoxes[KindSimplePlane])
        plane->Enable(false);
    if (planeChoice)
        planeChoice->Enable(false);
    if (fetchText) {
        // The box is disabled but ticked, so TransferToDocument still hands on FetchText as true.
        fetchText->Enable(false);
        fetchText->SetValue(true);
    }
    // The form's button only marks where the preview goes. Its rectangle is kept for OnPaint and
    // the button itself is hidden.
    if (wxWindow* placeholder = find("ID_EDITOR3D_NEW_POLY_OBJECT_SHAPE_OUTFIT_BUTTON")) {
        preview = wxRect(placeholder->GetPosition(), placeholder->GetSize());
        placeholder->Enable(false);
        placeholder->Hide();
    }
    for (int i = 0; i < 4; ++i) {
        lengthEdits[i] = dynamic_cast<wxTextCtrl*>(find(kLengthEdits[i]));
        lengths[static_cast<size_t>(i)] = std::make_unique<wxMetricInputCollection>(
            document, lengthEdits[i], dynamic_cast<wxStaticText*>(find(kLengthUnits[i])));
        // The list gets a bare pointer while the dialog keeps ownership, so ReleaseMetricInputs
        // has to take it out again before the input goes.
        RegisterMetricInputs(lengths[static_cast<size_t>(i)].get());
    }

    // For the default of 1200 units the radius and height are 1200, the ending radius 800 and the
    // ending height 300.
    const float d = static_cast<float>(DefaultNewObjectSize(parentShape));
    lengths[0]->SetValue(d);
    lengths[2]->SetValue(d);
    lengths[1]->SetValue(d * 0.6666667f);
    lengths[3]->SetValue(d * 0.25f);
    SetText(widthSegments, "5");
    // This does not last: UpdateControls below puts in the count that belongs to the ticked kind,
    // "1" for the box.
    SetText(heightSegments, "2");
    SetText(endingHeightSegments, "1");
    for (wxCheckBox* box : kindBoxes)
        if (box)
            box->SetValue(false);
    if (kindBoxes[KindBox])
        kindBoxes[KindBox]->SetValue(true);
    if (arbitrary)
        arbitrary->SetValue(true);
    // UpdateControls comes first because it rewrites the height segment count that
    // TransferToDocument then reads. The document thus holds usable defaults before the dialog is
    // even shown.
    UpdateControls();
    TransferToDocument();

    // Check box events travel up to the dialog, so binding by id works here, and a box the form
    // lacks simply sends none. The kind is captured by value because the loop variable is gone
    // when the handler runs.
    for (int kind = 0; kind < 7; ++kind)
        Bind(wxEVT_CHECKBOX, [this, kind](wxCommandEvent&) { OnKindCheck(kind); }, XRCID(kKindBoxes[kind]));
    Bind(wxEVT_BUTTON, &wxNewPolyObjectDialog::OnOk, this, XRCID("ID_EDITOR3D_NEW_POLY_OBJECT_OK_BUTTON"));
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateControls(); Refresh(); },
         XRCID("ID_EDITOR3D_NEW_POLY_OBJECT_OPEN_PLANE_CHOICE"));
    Bind(wxEVT_CLOSE_WINDOW, &wxNewPolyObjectDialog::OnClose, this);
    Bind(wxEVT_PAINT, &wxNewPolyObjectDialog::OnPaint, this);
}

wxNewPolyObjectDialog::~wxNewPolyObjectDialog()
{
    ReleaseMetricInputs();
}

// wxWidgets may put off the deletion of a top-level window after Destroy. The inputs are
// unregistered right away so that a change of unit in the meantime no longer reaches them.
bool wxNewPolyObjectDialog::Destroy()
{
    ReleaseMetricInputs();
    return wxDialog::Destroy();
}

void wxNewPolyObjectDialog::ReleaseMetricInputs()
{
    for (auto& length : lengths)
        if (length) {
            UnregisterMetricInputs(length.get());
            length.reset();
        }
}

int wxNewPolyObjectDialog::GetSelectedKind() const
{
    // The lowest ticked kind wins, and a box the form lacks counts as not ticked.
    for (int kind = 0; kind < 7; ++kind)
        if (kindBoxes[static_cast<size_t>(kind)] && kindBoxes[static_cast<size_t>(kind)]->GetValue())
            return kind;
    return KindNone;
}

// Reads the controls whether they are enabled or not, so fields the kind does not use are written
// too. A length whose input is gone leaves the document's old value in place, so this has to run
// before ReleaseMetricInputs.
void wxNewPolyObjectDialog::TransferToDocument()
{
    if (!document)
        return;
    NewPolyObjectParameters& p = document->newPolyObjectParameters;
    p.Kind = GetSelectedKind();
    if (lengths[2])
        p.Height = lengths[2]->GetValue();
    if (lengths[3])
        p.EndingHeight = lengths[3]->GetValue();
    if (lengths[0])
        p.Radius = lengths[0]->GetValue();
    if (lengths[1])
        p.EndingRadius = lengths[1]->GetValue();
    p.PlaneWall = planeChoice ? planeChoice->GetSelection() : -1;
    p.FetchText = fetchText && fetchText->GetValue();
    p.WidthSegments = ParseCount(widthSegments, 5);
    // Of the three counts this one alone is raised to at least 1, so a typed "0" becomes 1.
    p.HeightSegments = std::max(ParseCount(heightSegments, 2), 1);
    // The fallback is 0 here although the field starts with "1": text without a number means no
    // ending segments.
    p.EndingHeightSegments = ParseCount(endingHeightSegments, 0);
    p.Arbitrary = arbitrary && arbitrary->GetValue();
}

void wxNewPolyObjectDialog::UpdateControls()
{
    SetText(heightSegments, "2");
    struct Rule {
        bool hs, ws, h, r, er, eh, ehs, ok;
        const char* segments;
    };
    // The flags follow the order of the enable calls below. This first rule stays for no kind, the
    // polygonal base and the plane, and it keeps Ok disabled; the five kinds with a case of their
    // own allow it.
    Rule rule{true, false, true, false, false, false, false, false, "2"};
    switch (GetSelectedKind()) {
    case KindBox: rule = {true, false, true, true, false, false, false, true, "1"}; break;
    case KindPyramid:
    case KindCone: rule = {true, true, true, true, false, false, false, true, "2"}; break;
    case KindCylinder: rule = {true, true, true, true, false, false, false, true, "1"}; break;
    case KindRoundedCylinder: rule = {true, true, true, true, true, true, true, true, "2"}; break;
    default: break;
    }
    auto enable = [](wxWindow* window, bool on) {
        if (window)
            window->Enable(on);
    };
    enable(heightSegments, rule.hs);
    enable(widthSegments, rule.ws);
    enable(lengthEdits[2], rule.h);
    enable(lengthEdits[0], rule.r);
    enable(lengthEdits[1], rule.er);
    enable(lengthEdits[3], rule.eh);
    enable(endingHeightSegments, rule.ehs);
    enable(okButton, rule.ok);
    enable(planeChoice, false);
    enable(fetchText, false);
    // The count goes back to the kind's default on every call, so a number the user typed is
    // replaced when another kind is ticked.
    SetText(heightSegments, rule.segments);
}

void wxNewPolyObjectDialog::OnKindCheck(int kind)
{
    // Makes the boxes act like radio buttons. Clicking the ticked box ticks it again, so a click
    // cannot leave all of them empty. SetValue sends no event, so this does not call itself.
    for (int other = 0; other < 7; ++other)
        if (kindBoxes[static_cast<size_t>(other)])
            kindBoxes[static_cast<size_t>(other)]->SetValue(other == kind);
    Refresh();
    UpdateControls();
}

void wxNewPolyObjectDialog::OnOk(wxCommandEvent&)
{
    // The values must be read before the inputs are released, since TransferToDocument skips a
    // length that has been reset.
    TransferToDocument();
    EndModal(wxID_OK);
    ReleaseMetricInputs();
}

void RunNewPolyObjectDialog(CEditorDocument* document, PortalShape* parent)
{
    // The result of ShowModal is not needed, as the choice is already in the document when it
    // returns. The destructor releases the inputs should Ok not have done so.
    wxNewPolyObjectDialog dialog(document, parent);
    dialog.ShowModal();
}

void wxNewPolyObjectDialog::OnClose(wxCloseEvent& event)
{
    // Only Ok leaves the dialog.
    if (event.CanVeto())
        event.Veto();
}

void wxNewPolyObjectDialog::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create its wxPaintDC even when there is nothing to draw, so this
    // stands before the test for an empty preview.
    wxPaintDC dc(this);
    if (preview.IsEmpty())
        return;
    // Maps the unit square to the middle half of the preview. With a width of 101 pixels, 0 lands
    // 25 pixels from the left edge and 1 lands at 75. Coordinates a little outside 0 to 1 still
    // fall within the preview, which the rounded caps make use of.
    auto pixel = [this](float x, float y) {
        const float sx = 0.25f + 0.5f * x;
        const float sy = 0.25f + 0.5f * y;
        return wxPoint(preview.x + static_cast<int>(sx * static_cast<float>(preview.width - 1)),
                       preview.y + static_cast<int>(sy * static_cast<float>(preview.height - 1)));
    };
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxWHITE_BRUSH);
    const wxPoint a = pixel(0.0f, 0.0f);
    const wxPoint b = pixel(1.0f, 1.0f);
    dc.DrawRectangle(wxRect(a, b));
    auto line = [&](float x0, float y0, float x1, float y1) { dc.DrawLine(pixel(x0, y0), pixel(x1, y1)); };
    // Ten rows: 0, 0.1, ... 0.9, stepped in single precision.
    std::vector<float> rows;
    float at = 0.0f;
    for (int i = 0; i < 10; ++i, at += 0.1f)
        rows.push_back(at);
    switch (GetSelectedKind()) {
    case KindPolygonBase:
    case KindCylinder:
        for (float row : rows)
            line(0.3f, row, 0.7f, row);
        break;
    case KindRoundedCylinder:
        // The caps are shorter lines beyond the body: two above row 0, at negative heights, and
        // the others from row 1 downwards.
        line(0.45f, -0.2f, 0.55f, -0.2f);
        line(0.35f, -0.1f, 0.65f, -0.1f);
        for (float row : rows)
            line(0.3f, row, 0.7f, row);
        line(0.3f, 1.0f, 0.7f, 1.0f);
        line(0.35f, 1.0f, 0.65f, 1.0f);
        line(0.45f, 1.1f, 0.55f, 1.1f);
        break;
    case KindBox:
        for (float row : rows)
            line(0.0f, row, 1.0f, row);
        break;
    case KindPyramid:
    case KindCone:
        // The line widens with the row: row 0 is the tip, and row 0.5 runs from 0.25 to 0.75.
        for (float row : rows)
            line(0.5f - row / 2.0f, row, 0.5f + row / 2.0f, row);
        break;
    default: break;
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

} // namespace tarvik
