#pragma once
// The poly object editor's tab controller: while the editor panel picks
// parts, a press on the selected poly object picks the ring, segment,
// vertex, column or column segment under the pointer instead of selecting or
// dragging the object.
#include "world/editor/editor_controller.h"
#include "world/model/poly_object_rings.h"

namespace tarvik {

struct Vec3;

// The part of the kind nearest to a point in the shape's own coordinates:
// the nearest vertex, the ring or column whose edges pass nearest, or the
// segment whose two bounding rings (columns) are nearest together. The kind
// comes back as asked; indices -1 when the rings cannot be picked from.
RingPart PickRingPart(const PolygonalPortalShape& shape, const Vec3& local, int kind);

class ControllerTabPolyObjectEditor : public EditorController {
public:
    using EditorController::EditorController;
    // True when the press was taken as a pick of the selected poly object;
    // the panel then shows the picked part.
    bool Pick(wxMouseEvent& event);
};

} // namespace tarvik
