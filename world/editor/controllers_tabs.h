#pragma once
// The tab controllers: what a drag on the selected shape does. The pane
// whose tab is active chooses: the textures panes slide the edited face's
// texture, the connections pane moves the current wall's last opening, and
// otherwise the placement tool moves or turns a placed shape as its mode
// says. Each refreshes the panel that shows what it changed.
#include "world/editor/editor_controller.h"

#include <cstdint>

namespace tarvik {

class PolygonalPortalShape;
class PortalShape;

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

class ControllerTabPlacement : public EditorController {
public:
    using EditorController::EditorController;
    // A press on the selection: true when a drag of its placement begins
    // (position and rotation modes of a placed shape).
    bool BeginDrag(PortalShape* shape);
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
    PortalShape* shape = nullptr;
    static inline bool placementActive = true;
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
