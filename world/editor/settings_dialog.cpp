/*
 * Shows the editor's settings in a tree of foldable rows and writes changes straight into the
 * global preferences, walk settings, lights and load switches, with no step to apply or cancel
 * them. The constructor builds the rows, binds the handlers, fills the controls through
 * LoadControls and only then sets ready, which most handlers test before acting. Closing releases
 * the metric inputs first, so code that uses them must expect null. Recoloring is a separate job:
 * it groups the shapes below the selected item's slot by their face materials and gives every
 * group six coloured materials.
 */
#include "world/editor/settings_dialog.h"

#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "engine/gfx/object_factory.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/renderers_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "language/values/numobj_list.h"
#include "world/editor/colour_chooser.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/length_unit.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/tool_panes.h"
#include "world/editor/panels/tree_multi_ctrl.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_state.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>

namespace tarvik {

// The code computes with these ids: a radio button's value is its id minus the first id of its
// group, and a unit label takes its text field's id plus one. Inserting an id in the middle shifts
// the ones after it, and the build then stops here.
static_assert(wxSettingsDialog::IdAutoWalking == 6028 && wxSettingsDialog::IdCenterZUnit == 6048 &&
              wxSettingsDialog::IdCorrectBounds == 6049 && wxSettingsDialog::IdAllowErrors == 6055);

namespace {

// The small "R" buttons: at 20 x 22 GTK's padding leaves no room for the
// letter in the dialog's font, so they fit to it with a smaller one.
void ResetButton(wxWindow* row, int id)
{
    auto* button = new wxButton(row, id, "R", wxPoint(200, 2), wxSize(20, 22), wxBU_EXACTFIT);
    button->SetFont(button->GetFont().Smaller());
}

// A scroll bar's position ends at range minus thumb, so gamma runs from 0 to 392 and the
// directional factor from 0 to 100, which its handler turns into 0.0 to 1.0.
constexpr int GammaThumb = 120, GammaRange = 512, GammaPage = 30;
constexpr int DirectionalThumb = 10, DirectionalRange = 110, DirectionalPage = 10;

// The walk settings keep the eye height and speeds scaled by their unit mode.
float WalkUnitFactor(const WalkSettings& walk)
{
    // OnLength multiplies by this before storing: with unitFlag 1, an entered 100 is kept as 250.
    // LoadControls reads back through the getters of the walk settings instead.
    return walk.unitFlag == 1 ? 2.5f : 1.0f;
}

Vec4* ColourOf(int id)
{
    // The pointer leads into the global preferences, so writing through it changes the setting at
    // once. Other ids give null.
    switch (id) {
    case wxSettingsDialog::IdCrossHairColour:
        return &TheEditorPreferences.crossHairColour;
    case wxSettingsDialog::IdCoronaColour:
        return &TheEditorPreferences.coronaColour;
    case wxSettingsDialog::IdTextColour:
        return &TheEditorPreferences.textColour;
    default:
        return nullptr;
    }
}

// The check boxes that only store their state.
bool* FlagOf(int id)
{
    // The flags live in several places, not only in the preferences; calls such as AllowLightmaps
    // return references, so the address is that of the stored flag. Null tells OnCheck that the
    // box needs handling of its own.
    switch (id) {
    case wxSettingsDialog::IdDnD:
        return &TheEditorPreferences.dndPreservesRelativePositions;
    case wxSettingsDialog::IdShowAxes:
        return &TheEditorPreferences.showAxes;
    case wxSettingsDialog::IdTransparentText:
        return &TheEditorPreferences.transparentTextBackground;
    case wxSettingsDialog::IdVrmlSwitchYZ:
        return &TheEditorPreferences.vrmlSwitchYZ;
    case wxSettingsDialog::IdVrmlSkipHidden:
        return &TheEditorPreferences.vrmlSkipInvisible;
    case wxSettingsDialog::IdAutoWalking:
        return &AutoWalkingEnabled;
    case wxSettingsDialog::IdFilterEmissive:
        return &GetShapeLoadSwitches().filterEmissive;
    case wxSettingsDialog::IdForceParentLights:
        return &GetShapeLoadSwitches().forceParentLights;
    case wxSettingsDialog::IdInvertMouse:
        return &TheSceneEngine.GetWalkSettings().flag;
    case wxSettingsDialog::IdLightmaps:
        return &gl::AllowLightmaps();
    case wxSettingsDialog::IdAllowErrors:
        return &TheEditorPreferences.allowExecutablesWithErrors;
    default:
        return nullptr;
    }
}

GFXView* OutputView()
{
    // Null while there is no output window, so callers test the result each time before using it.
    wxOutputWnd* output = TheEditorHost.outputWindow;
    return output ? output->GetView() : nullptr;
}

// The material ids of the bottom face, the top face and every wall, as the
// shape's outside shows them.
std::vector<int32_t> FaceKey(const PolygonalPortalShape& shape)
{
    // The order matters: index 0 is the floor, 1 the ceiling and 2 onwards the walls, matching the
    // side numbers in RecolorRecoveryBeds. The length is the wall count plus two, so shapes with
    // different wall counts never share a group.
    std::vector<int32_t> key;
    key.reserve(shape.wallTextures.size() + 2);
    key.push_back(shape.floorTextures.exterior.material.GetId());
    key.push_back(shape.ceilingTextures.exterior.material.GetId());
    for (const FACE_TEX_INFO& wall : shape.wallTextures)
        key.push_back(wall.exterior.material.GetId());
    return key;
}

void GiveFace(FACE_TEX_INFO& face, const MaterialId& material)
{
    // Both sides change, including the exterior that FaceKey reads, so a second recoloring groups
    // the shapes by their new materials.
    face.interior.AssignMaterial(material);
    face.exterior.AssignMaterial(material);
}

} // namespace

void RecolorRecoveryBeds(EngineItem* selected, RecoveryBedGroups& groups)
{
    // Cleared before the check for a selection, so a call without a slot leaves the groups empty
    // rather than holding earlier results. The groups only point to the shapes and do not own
    // them.
    groups.clear();
    EngineSlot* top = selected ? selected->GetSlot() : nullptr;
    if (!top)
        return;
    // Each slot's items, then its children in order, without recursion.
    std::vector<EngineSlot*> pending{top};
    // The vector serves as a stack. Children are pushed from last to first, so the first is popped
    // next and its whole subtree is visited before its sibling.
    while (!pending.empty()) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        for (EngineItem* item : slot->GetItems())
            if (auto* shape = dynamic_cast<PolygonalPortalShape*>(item))
                groups[FaceKey(*shape)].push_back(shape);
        const std::list<EngineSlot*>& children = slot->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }

    // Red goes to the floor, green to the ceiling, and blue, yellow, magenta and cyan to walls 0
    // to 3.
    static const Vec4 sideColours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                        {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
    int bed = 0;
    // Starts only when the grouping is complete: assigning materials during the walk would alter
    // the keys of shapes not yet grouped if they shared changed faces.
    for (const auto& [key, shapes] : groups) {
        ++bed;
        MaterialId sides[6];
        for (int s = 0; s < 6; ++s) {
            // Fresh ids for every bed, so the materials the shapes had before stay as they are for
            // other users.
            sides[s] = MaterialId::New();
            auto material = std::make_unique<Material>(1);
            char name[64];
            std::snprintf(name, sizeof name, "Recovery bed %d side %d", bed, s + 1);
            material->name = name;
            material->parameters = std::make_unique<MaterialParameters>();
            material->parameters->diffuse = sideColours[s];
            material->parameters->ambient = sideColours[s];
            material->parameters->unlit = true;
            // A shape with three walls has a key of five entries, so side index 5 has no source
            // and gets a plain colour. The same happens when the id is not found or its material
            // has no image.
            if (static_cast<size_t>(s) < key.size())
                if (const Material* source = TheMaterialContainer.GetById(key[static_cast<size_t>(s)]);
                    source && source->image) {
                    // The new material owns its own image object, copied from the source, so
                    // neither depends on the other's lifetime.
                    material->image = std::make_unique<MaterialImage>(*source->image);
                    material->textureSize = source->textureSize;
                }
            // The container takes the material over here; the local pointer is null afterwards, so
            // everything must be filled in before this line.
            TheMaterialContainer.Insert(sides[s], std::move(material));
        }
        for (PolygonalPortalShape* shape : shapes) {
            if (auto* poly = dynamic_cast<PortalPolyObject*>(shape)) {
                PlacementRecord placement;
                // The current placement is read first and only its rotation replaced, which keeps
                // the rest of the record as it was. Shapes already at the default rotation are not
                // set again.
                poly->GetPositionAndRotation(placement);
                if (!(placement.rotation == Matrix4())) {
                    placement.rotation = Matrix4();
                    poly->SetPositionAndRotation(placement);
                }
            }
            GiveFace(shape->floorTextures, sides[0]);
            GiveFace(shape->ceilingTextures, sides[1]);
            // Only four wall colours exist: a fifth wall and those after it keep their materials,
            // and a shape with three walls leaves the last side unused.
            for (size_t w = 0; w < shape->wallTextures.size() && w < 4; ++w)
                GiveFace(shape->wallTextures[w], sides[2 + w]);
            // Refreshed once per shape, after its placement and faces have all been changed.
            shape->Refresh();
        }
    }
}

wxSettingsDialog::wxSettingsDialog(wxWindow* parent, CEditorDocument* document)
    : wxDialog(parent, wxID_ANY, "Settings...", wxDefaultPosition, wxSize(405, 525), wxCAPTION),
      document(document)
{
    // The rows place their controls at fixed offsets: the desktop's usual
    // font leaves the labels no room, so their labels use a smaller one.
    labelFont = GetFont().Smaller();
    new wxButton(this, IdClose, "Close", wxPoint(160, 470));
    tree = new wxTreeMultiCtrl(this, wxID_ANY, wxPoint(10, 10), wxSize(380, 455));
    // Placing every entry once at the end instead of after each append.
    tree->Freeze();

    const int units = tree->AppendNode(wxTreeMultiCtrl::Root, "Units", "units");
    // Opens a new radio group. The tree is the parent of these buttons, so the groups are told
    // apart by creation order alone and the three buttons of a group must be created one after the
    // other.
    AppendRadio(units, IdInternal, "Internal", true, 8);
    AppendRadio(units, IdSI, "SI", false, 8);
    AppendRadio(units, IdUS, "US", false, 8);

    const int textures = tree->AppendNode(wxTreeMultiCtrl::Root, "Textures", "textures");
    AppendCheck(textures, IdLowDetail, "Low detailed textures");

    const int colors = tree->AppendNode(wxTreeMultiCtrl::Root, "Colors", "colors");
    const struct {
        int id;
        const char* label;
        int width;
    } colourRows[] = {{IdCrossHairColour, "Crosshair Color", 300},
                      {IdCoronaColour, "Corona Color", 200},
                      {IdTextColour, "Text Color", 200}};
    // The buttons have no text; LoadControls paints their background in the stored colour and
    // finds that colour by the button's id.
    for (size_t i = 0; i < 3; ++i) {
        wxWindow* row = MakeRow(colors, colourRows[i].label, wxSize(colourRows[i].width, 25), 5);
        colourButtons[i] = new wxButton(row, colourRows[i].id, "", wxPoint(110, 0));
    }
    {
        wxWindow* row = MakeRow(colors, "Gamma correction", wxSize(230, 25), 5);
        gamma = new wxScrollBar(row, IdGamma, wxPoint(110, 5), wxSize(75, 15), wxSB_HORIZONTAL);
        // The start position 0 is provisional; LoadControls moves the thumb to the current value
        // before the dialog is shown.
        gamma->SetScrollbar(0, GammaThumb, GammaRange, GammaPage);
        ResetButton(row, IdGammaReset);
    }
    {
        wxWindow* row = MakeRow(colors, "Directional factor (*)", wxSize(230, 25), 5);
        directional = new wxScrollBar(row, IdDirectional, wxPoint(110, 5), wxSize(75, 15), wxSB_HORIZONTAL);
        directional->SetScrollbar(0, DirectionalThumb, DirectionalRange, DirectionalPage);
        ResetButton(row, IdDirectionalReset);
    }

    const int defaults = tree->AppendNode(wxTreeMultiCtrl::Root, "Defaults", "defaults");
    // These nodes are created now and filled further down. A row's place depends on its node and
    // the order of appends within it, not on when other nodes are filled.
    const int construction = tree->AppendNode(defaults, "Construction", "construction");
    const int walking = tree->AppendNode(defaults, "Walking", "walking");
    const int projection = tree->AppendNode(defaults, "Projection Matrix", "projmatrix");

    const int misc = tree->AppendNode(wxTreeMultiCtrl::Root, "Misc", "misc");
    AppendCheck(misc, IdSingleToolWindow, "Single tool window mode");
    // A doubled ampersand shows as one; a single one would mark the next character as a keyboard
    // shortcut.
    AppendCheck(misc, IdDnD, "Drag&&Drop preserves relative positions");
    AppendCheck(misc, IdInvertMouse, "Invert Mouse Y-axis (*)");
    AppendCheck(misc, IdShowAxes, "Show axes");
    AppendCheck(misc, IdTransparentText, "Transparent text background");
    AppendCheck(misc, IdVrmlSwitchYZ, "VRLM Export switches Y-Z coordinates");
    AppendCheck(misc, IdVrmlSkipHidden, "VRML Export skips hidden items");
    AppendCheck(misc, IdLightmaps, "Allow lightmaps");
    tree->AppendWindow(misc, new wxStaticText(tree, wxID_ANY, "ESC key in walk window: (*)"));
    AppendRadio(misc, IdEscCloses, "immediately (!) closes the application", true, 40);
    AppendRadio(misc, IdEscClosesWalk, "closes the walk window", false, 40);
    AppendRadio(misc, IdEscToggles, "toggles the focus", false, 40);

    // The numbers are, in order, the front spacing, the x positions of the text field, unit label
    // and suffix, the panel's width and the labels' y. With a null suffix its position has no
    // effect.
    MakeLengthRow(walking, EyeHeight, "Eye Height (*)", IdEyeHeight, nullptr, 8, 90, 180, 0, 300, 3);
    MakeLengthRow(walking, WalkSpeed, "Walk Speed (*)", IdWalkSpeed, "/s", 8, 90, 180, 195, 300, 3);
    MakeLengthRow(walking, SlideSpeed, "Slide Speed (*)", IdSlideSpeed, "/s", 8, 90, 180, 195, 300, 3);
    AppendCheck(walking, IdAutoWalking, "Auto-walking on stairs (*)");

    {
        wxWindow* row = MakeRow(projection, "Field of view: (*)", wxSize(200, 25), 3);
        // A plain text field, because the angle is in degrees and must not follow the chosen
        // length unit.
        fieldOfView = new wxTextCtrl(row, IdFieldOfView, "", wxPoint(90, 0), wxSize(80, -1));
    }

    MakeLengthRow(construction, WallThickness, "Wall Thickness", IdWallThickness, nullptr, 8, 90, 180, 0, 300, 3);
    MakeLengthRow(construction, FloorHeight, "Floor Height", IdFloorHeight, nullptr, 8, 90, 180, 0, 300, 3);
    MakeLengthRow(construction, FloorDistance, "Floor Distance", IdFloorDistance, nullptr, 8, 90, 180, 0, 300, 3);

    const int hack = tree->AppendNode(wxTreeMultiCtrl::Root, "Hack", "hack");
    const int coordinates = tree->AppendNode(construction, "Coordinate System", "coordsystem");
    wxTreeMultiWindowInfo deep;
    // Each call adds 4 * 8 = 32 pixels to the initial 8, so the rows below start 72 pixels in from
    // their node.
    deep.Indent(4);
    deep.Indent(4);
    tree->AppendWindow(coordinates, new wxStaticText(tree, wxID_ANY, "Start at:"));
    AppendRadio(coordinates, IdWorldCenter, "World Center", true, deep.frontSpacing);
    AppendRadio(coordinates, IdCenter, "Center", false, deep.frontSpacing);
    AppendRadio(coordinates, IdCorner, "Bottom/Left Corner", false, deep.frontSpacing);
    tree->AppendWindow(coordinates, new wxStaticText(tree, wxID_ANY, "Center maps to:"));
    MakeLengthRow(coordinates, CenterX, "x:", IdCenterX, nullptr, deep.frontSpacing, 20, 105, 0, 250, 5);
    MakeLengthRow(coordinates, CenterY, "y:", IdCenterY, nullptr, deep.frontSpacing, 20, 105, 0, 250, 5);
    MakeLengthRow(coordinates, CenterZ, "z:", IdCenterZ, nullptr, deep.frontSpacing, 20, 105, 0, 250, 5);

    {
        wxWindow* row = MakeRow(hack, "Recolor recovery bed", wxSize(320, 25), 5);
        new wxButton(row, IdRecolor, "Do it!", wxPoint(150, 0), wxSize(60, -1));
    }
    AppendCheck(hack, IdAllowErrors, "Allow creating executables with errors");
    {
        wxWindow* row = MakeRow(hack, "Correct internal slot boundings (may take a while):", wxSize(320, 45), 5);
        new wxButton(row, IdCorrectBounds, "Do it!", wxPoint(250, 0), wxSize(60, -1));
    }
    AppendCheck(hack, IdConvertStrings, "Convert strings to resources on loading");
    AppendCheck(hack, IdFilterEmissive, "Filter emissive material component on load");
    AppendCheck(hack, IdForceParentLights, "Force copying of exterior lights from the parent's interior on load");

    // Ends the freeze begun before the first append, and the tree then places its entries.
    tree->Thaw();
    // Bound before the controls are filled. Events raised by the filling therefore meet ready
    // still false, and the handlers that test it drop them instead of writing settings back.
    BindHandlers();
    LoadControls();
    ready = true;
}

wxSettingsDialog::~wxSettingsDialog()
{
    // The inputs were given pointers to child controls of this dialog. The base class destroys
    // those children only after this body has run, so the inputs go while their controls still
    // exist.
    ReleaseMetricInputs();
    recoveryBedGroups.clear();
}

wxWindow* wxSettingsDialog::MakeRow(int node, const char* label, const wxSize& size, int textY, int frontSpacing)
{
    // The panel is a child of the tree, as AppendWindow requires, and becomes the parent of
    // whatever the caller adds to the row. As usual in wxWidgets, parents delete their children.
    auto* row = new wxPanel(tree, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE);
    (new wxStaticText(row, wxID_ANY, label, wxPoint(0, textY)))->SetFont(labelFont);
    tree->AppendWindow(node, row, wxTreeMultiWindowInfo(1, frontSpacing, 0));
    return row;
}

wxTextCtrl* wxSettingsDialog::MakeLengthRow(int node, MetricField field, const char* label, int textId,
                                            const char* suffix, int frontSpacing, int textX, int unitX,
                                            int suffixX, int panelWidth, int textY)
{
    wxWindow* row = MakeRow(node, label, wxSize(panelWidth, 25), textY, frontSpacing);
    // With this style the Enter key reaches the field as an event of its own instead of being used
    // for the dialog's default handling.
    auto* edit = new wxTextCtrl(row, textId, "", wxPoint(textX, 0), wxSize(80, -1), wxTE_PROCESS_ENTER);
    // Takes the id after the text field's, so that id must stay reserved for the unit label.
    auto* unit = new wxStaticText(row, textId + 1, "", wxPoint(unitX, textY));
    if (suffix)
        new wxStaticText(row, wxID_ANY, suffix, wxPoint(suffixX, textY));
    // The dialog owns the input, one per field; a second row for the same field would replace the
    // first one's input. The callback may hold this because the input is released no later than
    // the dialog.
    metrics[field] = std::make_unique<wxMetricInputEdit>(document, edit, unit);
    metrics[field]->OnChange([this, field] { OnLength(field); });
    return edit;
}

wxCheckBox* wxSettingsDialog::AppendCheck(int node, int id, const char* label)
{
    auto* box = new wxCheckBox(tree, id, label);
    tree->AppendWindow(node, box);
    return box;
}

wxRadioButton* wxSettingsDialog::AppendRadio(int node, int id, const char* label, bool first, int frontSpacing)
{
    // wxRB_GROUP starts a group, and the buttons created after it join until the next one that
    // carries the style.
    auto* radio = new wxRadioButton(tree, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0);
    tree->AppendWindow(node, radio, wxTreeMultiWindowInfo(1, frontSpacing, 0));
    return radio;
}

void wxSettingsDialog::BindHandlers()
{
    // Bound without an id: command events climb from the control through its parents to the
    // dialog, so one handler serves all the buttons and tells them apart by id.
    Bind(wxEVT_RADIOBUTTON, &wxSettingsDialog::OnRadio, this);
    Bind(wxEVT_CHECKBOX, &wxSettingsDialog::OnCheck, this);
    for (const int id : {IdCrossHairColour, IdCoronaColour, IdTextColour})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnColour(id); }, id);
    Bind(wxEVT_BUTTON, &wxSettingsDialog::OnCloseButton, this, IdClose);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCorrectBounds(); }, IdCorrectBounds);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRecolor(); }, IdRecolor);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!ready)
            return;
        // Sets thumb and value together: position 256 corresponds to the offset 0, since 256 / 256
        // - 1 = 0.
        gamma->SetThumbPosition(256);
        if (GFXView* view = OutputView())
            view->shadeOffset = 0.0f;
        RedrawOutput();
    }, IdGammaReset);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!ready)
            return;
        // Position 10 corresponds to the factor 0.1 that is stored on the next line.
        directional->SetThumbPosition(10);
        GetDefaultLights().directional.diffuse = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
        RedrawOutput();
    }, IdDirectionalReset);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFieldOfView(); }, IdFieldOfView);
    Bind(wxEVT_CLOSE_WINDOW, &wxSettingsDialog::OnClose, this);

    // Every kind of scroll event of the two bars.
    const wxEventTypeTag<wxScrollEvent> scrollEvents[] = {
        wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,       wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP,   wxEVT_SCROLL_PAGEDOWN,   wxEVT_SCROLL_THUMBTRACK,   wxEVT_SCROLL_THUMBRELEASE,
        wxEVT_SCROLL_CHANGED};
    for (const auto& type : scrollEvents) {
        gamma->Bind(type, [this](wxScrollEvent& event) {
            // Skipping lets the bar's own processing of the event go on, even while the dialog is
            // not ready.
            event.Skip();
            if (!ready)
                return;
            // Maps position 0 to -1, 256 to 0 and 384 to 0.5; LoadControls does the reverse.
            if (GFXView* view = OutputView())
                view->shadeOffset = static_cast<float>(event.GetPosition()) / 256.0f - 1.0f;
            RedrawOutput();
        });
        directional->Bind(type, [this](wxScrollEvent& event) {
            event.Skip();
            if (!ready)
                return;
            const float factor = static_cast<float>(event.GetPosition()) * 0.01f;
            GetDefaultLights().directional.diffuse = Vec4(factor, factor, factor, 1.0f);
            RedrawOutput();
        });
    }
}

void wxSettingsDialog::LoadControls()
{
    // Looks the box up among all descendants by id and does nothing when there is none, so filling
    // does not depend on the layout of the tree.
    auto check = [this](int id, bool value) {
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id)))
            box->SetValue(value);
    };
    // Relies on the three ids of a group being consecutive. A stored value outside 0 to 2 leaves
    // the group's selection as it is.
    auto radio = [this](int first, int value) {
        if (value < 0 || value > 2)
            return;
        if (auto* button = dynamic_cast<wxRadioButton*>(FindWindow(first + value)))
            button->SetValue(true);
    };
    radio(IdInternal, TheEditorPreferences.units);
    for (size_t i = 0; i < 3; ++i)
        if (const Vec4* colour = ColourOf(colourButtons[i]->GetId())) {
            colourButtons[i]->SetBackgroundColour(ToWxColour(*colour));
            colourButtons[i]->Refresh();
        }
    const GFXView* view = OutputView();
    // Reverses the handler's formula: an offset of -0.5 gives (-0.5 + 1) * 256 = 128. Without a
    // view the offset counts as 0 and the thumb goes to 256.
    gamma->SetThumbPosition(TruncateToInt32((static_cast<double>(view ? view->shadeOffset : 0.0f) + 1.0) * 256.0));
    // Reads the x component alone, because the handlers of this dialog write the same factor to
    // all three colours.
    directional->SetThumbPosition(
        TruncateToInt32(static_cast<double>(GetDefaultLights().directional.diffuse.x) * 100.0));

    // After Close the inputs are gone and only the other controls are shown.
    auto length = [this](MetricField field, float world) {
        if (metrics[field])
            metrics[field]->SetValue(world);
    };
    length(FloorDistance, TheEditorPreferences.floorDistance);
    length(FloorHeight, TheEditorPreferences.floorHeight);
    length(WallThickness, TheEditorPreferences.wallThickness);
    const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    check(IdInvertMouse, walk.flag);
    radio(IdWorldCenter, TheEditorPreferences.coordinateSystem);
    length(CenterX, TheEditorPreferences.centerMapsTo.x);
    length(CenterY, TheEditorPreferences.centerMapsTo.y);
    length(CenterZ, TheEditorPreferences.centerMapsTo.z);
    check(IdShowAxes, TheEditorPreferences.showAxes);
    check(IdTransparentText, TheEditorPreferences.transparentTextBackground);

    // The walk settings keep the eye height in forwardSpeed, the walk speed in sideSpeed and the
    // slide speed in verticalSpeed, and OnLength writes them accordingly. The speeds are shown per
    // second but stored as a thousandth of that, hence the factor 1000.
    length(EyeHeight, walk.GetForwardSpeed());
    length(WalkSpeed, walk.GetSideSpeed() * 1000.0f);
    length(SlideSpeed, walk.GetVerticalSpeed() * 1000.0f);
    check(IdAutoWalking, AutoWalkingEnabled);

    // ChangeValue raises no text event, whereas SetValue would. This function also runs when ready
    // is already true, and an event would then make OnFieldOfView store the formatted text as the
    // new angle.
    fieldOfView->ChangeValue(FixedText(PerspectiveFieldOfView, 2));

    check(IdFilterEmissive, GetShapeLoadSwitches().filterEmissive);
    check(IdForceParentLights, GetShapeLoadSwitches().forceParentLights);
    check(IdDnD, TheEditorPreferences.dndPreservesRelativePositions);
    check(IdSingleToolWindow, SingleToolWindowMode);
    check(IdVrmlSwitchYZ, TheEditorPreferences.vrmlSwitchYZ);
    check(IdVrmlSkipHidden, TheEditorPreferences.vrmlSkipInvisible);
    radio(IdEscCloses, walk.sixthValue);
    check(IdLightmaps, gl::AllowLightmaps());
    check(IdAllowErrors, TheEditorPreferences.allowExecutablesWithErrors);
    check(IdConvertStrings, ConvertStringsToResources());
    check(IdLowDetail, TheMaterialContainer.lowDetailTextures);
}

void wxSettingsDialog::ReleaseMetricInputs()
{
    // Can run more than once, for example on Close and again in the destructor, since resetting an
    // empty pointer does nothing. OnLength and LoadControls test for the null left behind.
    for (auto& metric : metrics)
        metric.reset();
}

void wxSettingsDialog::OnRadio(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Handled before the check of ready, so unlike the other groups this one also answers while
    // the dialog is being built.
    if (id >= IdEscCloses && id <= IdEscToggles) {
        // These three answer from the moment all of them exist.
        if (FindWindow(IdEscCloses) && FindWindow(IdEscClosesWalk) && FindWindow(IdEscToggles))
            TheSceneEngine.GetWalkSettings().sixthValue = id - IdEscCloses;
        return;
    }
    if (!ready)
        return;
    if (id >= IdInternal && id <= IdUS) {
        TheEditorPreferences.units = id - IdInternal;
        // The unit is switched before the controls are filled again, so that the length fields are
        // rewritten under the new unit.
        SetLengthUnit(id - IdInternal);
        LoadControls();
    } else if (id >= IdWorldCenter && id <= IdCorner) {
        TheEditorPreferences.coordinateSystem = id - IdWorldCenter;
        LoadControls();
        RedrawOutput();
    }
}

void wxSettingsDialog::OnCheck(wxCommandEvent& event)
{
    const int id = event.GetId();
    const bool on = event.IsChecked();
    // These two answer from the moment the box exists.
    if (id == IdLightmaps || id == IdAllowErrors) {
        if (FindWindow(id))
            *FlagOf(id) = on;
        RedrawOutput();
        return;
    }
    if (!ready)
        return;
    // Boxes with a plain flag end here. The three ids that follow need more than a stored value,
    // and FlagOf returns null for them.
    if (bool* flag = FlagOf(id)) {
        *flag = on;
        RedrawOutput();
    } else if (id == IdSingleToolWindow) {
        // Kept twice: in the running mode, which LoadControls shows, and in the preferences.
        SingleToolWindowMode = on;
        TheEditorPreferences.singleToolWindowMode = on;
        if (PaneManager* panes = EditorPanes())
            panes->HideInactivePanes();
    } else if (id == IdConvertStrings) {
        SetConvertStringsToResources(on);
    } else if (id == IdLowDetail) {
        // The flag changes before the textures are marked, so whatever is rebuilt afterwards finds
        // the new detail setting. The busy cursor lasts until the end of this block.
        TheMaterialContainer.lowDetailTextures = on;
        wxBusyCursor busy;
        TheMaterialContainer.MarkAllTexturesDirty();
        RedrawOutput();
    }
}

void wxSettingsDialog::OnColour(int id)
{
    if (!ready)
        return;
    Vec4* colour = ColourOf(id);
    // The chooser works on the stored colour itself, so nothing is copied back. When it returns
    // false, neither the buttons nor the output are refreshed.
    if (!colour || !ChooseColour(*colour, this, std::string()))
        return;
    LoadControls();
    // A changed text colour also concerns the selection. The cast gives null when nothing is
    // selected or the item is no PortalShape, and that null is passed on.
    if (id == IdTextColour && document)
        document->UpdateSelection(dynamic_cast<PortalShape*>(document->selectedItem));
    RedrawOutput();
}

void wxSettingsDialog::OnFieldOfView()
{
    if (!ready)
        return;
    float degrees = 0.0f;
    // A text event comes with each edit, so typing 60 first applies 6 degrees and then 60. Text
    // that does not parse, or a value outside 1 to 175, is ignored and the last accepted angle
    // stays in force.
    if (!ParseMetricText(fieldOfView->GetValue().ToStdString(), degrees) || degrees < 1.0f || degrees > 175.0f)
        return;
    // Stored before the view is looked up, so the angle is kept even when there is no output
    // window.
    PerspectiveFieldOfView = degrees;
    GFXView* view = OutputView();
    if (!view)
        return;
    ProjectionRecord& projection = view->Projection();
    projection.fieldOfView = degrees;
    // The top view keeps its orthographic projection; the field of view
    // counts from the next time a perspective is made.
    if (!projection.orthographic) {
        projection.SetPerspective();
        view->SetViewMatrix(view->GetViewMatrix());
    }
    RedrawOutput();
}

void wxSettingsDialog::OnLength(MetricField field)
{
    // Ignores changes made while the constructor fills the fields and changes that come after the
    // inputs were released.
    if (!ready || !metrics[field])
        return;
    float world = 0.0f;
    // A text that yields no value leaves the stored setting as it was.
    if (!metrics[field]->TryGetValue(world))
        return;
    WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    // Applies to the three walk settings only; the other lengths are stored in world units as they
    // are.
    const float factor = WalkUnitFactor(walk);
    switch (field) {
    case EyeHeight:
        // With unitFlag 1, a world value of 170 is stored as 170 * 2.5 = 425.
        walk.forwardSpeed = world * factor;
        break;
    case WalkSpeed:
        // From per second to the stored scale: 3000 becomes 3, and 7.5 with unitFlag 1.
        walk.sideSpeed = world / 1000.0f * factor;
        break;
    case SlideSpeed:
        walk.verticalSpeed = world / 1000.0f * factor;
        break;
    case WallThickness:
        TheEditorPreferences.wallThickness = world;
        break;
    case FloorHeight:
        TheEditorPreferences.floorHeight = world;
        break;
    case FloorDistance:
        TheEditorPreferences.floorDistance = world;
        break;
    case CenterX:
        TheEditorPreferences.centerMapsTo.x = world;
        break;
    case CenterY:
        TheEditorPreferences.centerMapsTo.y = world;
        break;
    case CenterZ:
        TheEditorPreferences.centerMapsTo.z = world;
        break;
    // Belongs to no row; listed so that the switch names this enumerator too.
    case MetricFieldCount:
        break;
    }
}

void wxSettingsDialog::OnCorrectBounds()
{
    if (!ready)
        return;
    // The cursor object restores the normal pointer when the function returns, so it covers the
    // whole refresh.
    wxBusyCursor busy;
    EngineSlot::RefreshWorldRoot();
}

void wxSettingsDialog::OnRecolor()
{
    if (!ready || !document || !document->selectedItem)
        return;
    wxBusyCursor busy;
    // The groups stay in the dialog after the call, as pointers to shapes owned elsewhere, until
    // the next run or the destructor clears them.
    RecolorRecoveryBeds(document->selectedItem, recoveryBedGroups);
    RedrawOutput();
}

void wxSettingsDialog::OnCloseButton(wxCommandEvent&)
{
    // Released while the text fields still exist. After Hide the dialog object lives on without
    // its inputs, and length changes are then ignored.
    ReleaseMetricInputs();
    if (IsModal())
        EndModal(IdClose);
    else
        Hide();
}

void wxSettingsDialog::OnClose(wxCloseEvent& event)
{
    // A close request that may be refused is refused, which leaves the Close button as the way
    // out. Only a close that cannot be vetoed goes on to release the inputs and end the modal
    // loop.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    ReleaseMetricInputs();
    if (IsModal())
        EndModal(IdClose);
}

void wxSettingsDialog::RedrawOutput()
{
    // Skips a window that is already closing. Refresh only requests a repaint, without erasing the
    // background, so several calls in a row are cheap.
    if (wxOutputWnd* output = TheEditorHost.outputWindow; output && !output->IsClosing())
        output->Refresh(false);
}

void EditorHost::ShowSettingsDialog()
{
    CEditorDocument* document = EditorDocumentPointer;
    if (!document)
        return;
    // Lives on the stack: ShowModal returns only once the dialog has ended, and its destructor
    // then runs at the end of this function.
    wxSettingsDialog dialog(nullptr, document);
    dialog.ShowModal();
}

} // namespace tarvik
