#pragma once
// The pick panel's controller: while Shift is held, the item under the
// pointer in the 3D view is highlighted and handed to the pick panel, which
// makes its simulation object the program's selection on request. It works
// while the pick pane is on offer and shown, beside the mode's controller.
#include "world/editor/editor_controller.h"

namespace tarvik {

class EngineItem;
class PortalShape;
struct Vec3;

class ControllerTabPickItem : public EditorController {
public:
    using EditorController::EditorController;
    void OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y) override;

    // The nearest shape with a simulation object that the ray from `from` to
    // `to` meets on its drawn meshes, or null.
    static PortalShape* ItemOnRay(const Vec3& from, const Vec3& to);
};

} // namespace tarvik
