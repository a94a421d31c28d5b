#pragma once
// The tab controllers: what a drag on the selected shape does. The pane
// whose tab is active chooses: the textures panes slide the edited face's
// texture, the connections pane moves the current wall's last opening, and
// otherwise the placement tool moves or turns a placed shape as its mode
// says. Each refreshes the panel that shows what it changed.
#include "core/math/vector.h"
#include "world/editor/editor_controller.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class CEditorDocument;
class PolygonalPortalShape;
class PortalShape;
struct LightParameters;

// Radians of turn per pixel of horizontal drag in the rotation mode.
inline constexpr float DragRotationPerPixel = 0.01f;
// 15 degrees in radians, with the program's pi.
inline constexpr float RotationStep = 3.1415f / 12.0f;
// A drag across this many pixels slides a texture by one repeat.
inline constexpr float TextureDragPixelsPerRepeat = 200.0f;

// The turn to make now out of `delta` gathered into `accumulated`: all of it,
// or with steps only the whole 15-degree steps, the rest kept for later.
float TakeDragRotation(float& accumulated, float delta, bool stepped);

// Moves the last opening of the wall by (du, dv) in fractions of the wall,
// kept inside the wall; false when the wall has no opening.
bool MoveWallOpening(PolygonalPortalShape& shape, int32_t wall, float du, float dv);

// A scale drag across this many pixels doubles (or halves) the shape.
inline constexpr float ScaleDragPixelsPerDoubling = 200.0f;

// The face of a polygonal shape that a world ray meets first: -1 floor,
// -2 ceiling, 0.. the walls, on the interior or the exterior mesh.
struct FacePick {
    int32_t face = -3;
    bool interior = false;
    float t = 0.0f; // along the ray, 0 at its start and 1 at its end
};
bool PickFace(PolygonalPortalShape& shape, const Vec3& from, const Vec3& to, FacePick& out);

// A poly object whose base ring is round (a cylinder, cone or rounded
// cylinder): its one diameter sets both its width and its depth.
bool HasRoundBase(const PolygonalPortalShape& shape);

// Resizes the shape through its own operations, keeping its world centre; a
// value below 1e-8 leaves that dimension. A poly object's ring tangents keep
// their proportion to the edges. Ends with the shape's rebuild.
void ResizeShape(PolygonalPortalShape& shape, float width, float depth, float height);

// Moves a face's plane by distance along its outward normal (shape units):
// the floor and ceiling rings up or down, a wall's two columns sideways.
// False for a face the shape does not have or a distance that is not finite.
bool MoveFacePlane(PolygonalPortalShape& shape, int32_t face, float distance);

// The placement axes follow the selection while the Placement pane is
// active: the selected positionable shape is locked (the axes follow only a
// locked shape), every other shape is unlocked, and the axes are hidden when
// nothing they could stand on is selected.
void UpdatePlacementAxes(CEditorDocument* document, bool placementPaneActive);

// The light the Lights pane edits: side 0 the interior list, 1 the exterior
// list of the selected shape; index -1 none.
struct LightChoice {
    int side = 0;
    int index = -1;
};
inline LightChoice SelectedLight;
// The chosen light of the shape, or null.
LightParameters* ChosenLight(PortalShape* shape);
std::vector<LightParameters>* ChosenLightList(PortalShape* shape);

class ControllerTabPlacement : public EditorController {
public:
    using EditorController::EditorController;
    // A press on the selection at the pixel: true when a drag begins (a
    // placed shape's position and rotation, a polygonal shape's scale, or
    // the plane of the face under the pointer).
    bool BeginDrag(PortalShape* shape, int x = -1, int y = -1);
    // True when the shape changed.
    bool Drag(int previousX, int previousY, int x, int y);
    void EndDrag(bool moved);
    // The placement panel's typed inputs act only while this is set; a drag
    // clears it till it ends, so that the panel's refreshes cannot move the
    // shape under the pointer.
    static bool IsPlacementActive() { return placementActive; }
    // The placement panel shows the selection again.
    static void UpdatePanel();

private:
    bool DragScale(int previousX, int previousY, int x, int y);
    bool DragPlane(int previousX, int previousY, int x, int y);

    PortalShape* shape = nullptr;
    int32_t planeFace = -3;  // the face whose plane a resize-plane drag moves
    Vec3 planePoint;         // where the drag took it, in world space
    Vec3 planeNormal;        // its outward normal in world space
    static inline bool placementActive = true;
};

// The Lights pane's drag: the chosen light of the selection follows the
// pointer in the horizontal plane at its height.
class ControllerTabLights : public EditorController {
public:
    using EditorController::EditorController;
    bool BeginDrag(PortalShape* shape);
    bool Drag(int previousX, int previousY, int x, int y);
    void EndDrag(bool moved);
    static void UpdatePanel();

private:
    PortalShape* shape = nullptr;
};

class ControllerTabTextureOperator : public EditorController {
public:
    using EditorController::EditorController;
    // True when the selection has a face record the textures panel edits.
    bool BeginDrag(PortalShape* shape);
    bool Drag(int previousX, int previousY, int x, int y);
    void EndDrag(bool moved);
    // The textures panes show the selection's textures again.
    static void UpdatePanel();

private:
    PortalShape* shape = nullptr;
};

class ControllerTabConnections : public EditorController {
public:
    using EditorController::EditorController;
    // True when the selection's current wall has an opening to move.
    bool BeginDrag(PortalShape* shape);
    bool Drag(int previousX, int previousY, int x, int y);
    void EndDrag(bool moved);

private:
    PolygonalPortalShape* shape = nullptr;
    int32_t wall = -1;
};

} // namespace tarvik
