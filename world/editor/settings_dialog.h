#pragma once
// The 3D settings dialog: the editor preferences and a few program-wide
// switches on the pages of a tree control. Every change is written back at
// once, so the one button is "Close". It also offers two maintenance
// actions: recomputing the slots' bounding boxes and colouring "recovery
// beds" (every side of a group of equal shapes in its own plain colour).
#include <wx/dialog.h>
#include <wx/font.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxCheckBox;
class wxButton;
class wxRadioButton;
class wxScrollBar;
class wxStaticText;
class wxTextCtrl;
class wxCloseEvent;
class wxCommandEvent;

namespace tarvik {

class CEditorDocument;
class EngineItem;
class PolygonalPortalShape;
class wxMetricInputEdit;
class wxTreeMultiCtrl;

// Keys are ordered by length first, then id by id.
struct RecoveryBedKeyLess {
    bool operator()(const std::vector<int32_t>& a, const std::vector<int32_t>& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
};
// The shapes by the material ids of their bottom face, top face and walls.
using RecoveryBedGroups = std::map<std::vector<int32_t>, std::vector<PolygonalPortalShape*>, RecoveryBedKeyLess>;

// Groups the polygonal shapes in the item's slot and every slot below it by
// their face materials, then gives every group six new plain materials
// ("Recovery bed <b> side <s>": red, green, blue, yellow, magenta, cyan) on
// its bottom, top and first four walls. The groups are made afresh on every
// call, so a second call colours the groups the shapes now form instead of
// adding materials for the old ones too.
void RecolorRecoveryBeds(EngineItem* selected, RecoveryBedGroups& groups);

class wxSettingsDialog : public wxDialog {
public:
    // The control identifiers.
    enum : int {
        IdInternal = 6000, IdSI, IdUS, IdLowDetail, IdCrossHairColour, IdCoronaColour, IdTextColour, IdGamma,
        IdGammaReset, IdDirectional, IdDirectionalReset, IdDnD, IdSingleToolWindow, IdInvertMouse, IdShowAxes,
        IdTransparentText, IdVrmlSwitchYZ, IdVrmlSkipHidden, IdEscCloses, IdEscClosesWalk, IdEscToggles,
        IdLightmaps, IdEyeHeight, IdEyeHeightUnit, IdWalkSpeed, IdWalkSpeedUnit, IdSlideSpeed, IdSlideSpeedUnit,
        IdAutoWalking, IdFieldOfView = 6033, IdFloorDistance, IdFloorDistanceUnit, IdFloorHeight, IdFloorHeightUnit,
        IdWallThickness, IdWallThicknessUnit, IdWorldCenter, IdCenter, IdCorner, IdCenterX, IdCenterXUnit, IdCenterY,
        IdCenterYUnit, IdCenterZ, IdCenterZUnit, IdCorrectBounds, IdConvertStrings = 6051, IdRecolor,
        IdFilterEmissive, IdForceParentLights, IdAllowErrors
    };
    static constexpr int IdClose = wxID_CANCEL; // 5101

    // The length inputs in the order the dialog keeps them.
    enum MetricField {
        EyeHeight, WalkSpeed, SlideSpeed, WallThickness, FloorHeight, FloorDistance, CenterX, CenterY, CenterZ,
        MetricFieldCount
    };

    wxSettingsDialog(wxWindow* parent, CEditorDocument* document);
    ~wxSettingsDialog() override;

    // Shows every value again, the lengths in the current unit.
    void LoadControls();
    // Unregisters and deletes the length inputs.
    void ReleaseMetricInputs();

    wxTreeMultiCtrl* Tree() const { return tree; }
    wxMetricInputEdit* Metric(MetricField field) const { return metrics[field].get(); }
    const RecoveryBedGroups& GetRecoveryBedGroups() const { return recoveryBedGroups; }

private:
    wxWindow* MakeRow(int node, const char* label, const wxSize& size, int textY, int frontSpacing = 8);
    wxTextCtrl* MakeLengthRow(int node, MetricField field, const char* label, int textId, const char* suffix,
                              int frontSpacing, int textX, int unitX, int suffixX, int panelWidth, int textY);
    wxCheckBox* AppendCheck(int node, int id, const char* label);
    wxRadioButton* AppendRadio(int node, int id, const char* label, bool first, int frontSpacing);
    void BindHandlers();
    void OnRadio(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnColour(int id);
    void OnFieldOfView();
    void OnLength(MetricField field);
    void OnCorrectBounds();
    void OnRecolor();
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void RedrawOutput();

    CEditorDocument* document;
    wxTreeMultiCtrl* tree = nullptr;
    std::array<std::unique_ptr<wxMetricInputEdit>, MetricFieldCount> metrics;
    wxTextCtrl* fieldOfView = nullptr;
    wxScrollBar* gamma = nullptr;
    wxScrollBar* directional = nullptr;
    std::array<wxButton*, 3> colourButtons{};
    wxFont labelFont;
    bool ready = false;
    RecoveryBedGroups recoveryBedGroups;
};

} // namespace tarvik
