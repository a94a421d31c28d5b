// The poly-object mode's controller and the poly object editor's picking.
#include "world/editor/controllers_poly_object.h"

#include "engine/scene/scene_nodes.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/poly_object_panel.h"
#include "world/model/polygon.h"
#include "world/model/portal_poly_object.h"

#include <wx/event.h>

#include <limits>

namespace tarvik {

namespace {

float DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const float length2 = ab.Dot(ab);
    // A segment of almost no length would divide by zero; its start point stands for it instead.
    float t = length2 > 1e-12f ? (p - a).Dot(ab) / length2 : 0.0f;
    // Keeps the nearest point between the ends: with a (0,0,0), b (10,0,0) and p (13,4,0), t is
    // 1.3 and becomes 1, so the distance is 5, measured from b.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return p.Distance(a + ab * t);
}

float DistanceToRing(const PolygonalPortalShape& shape, int32_t r, const Vec3& p)
{
    const OnePolygon& ring = shape.polygons[static_cast<size_t>(r)];
    float best = std::numeric_limits<float>::max();
    // The last pass asks for vertex Count(), which has to be the first vertex again for the
    // closing edge to be measured.
    for (int32_t k = 0; k < ring.Count(); ++k)
        best = std::min(best, DistanceToSegment(p, ring.GetVertex(k).position, ring.GetVertex(k + 1).position));
    return best;
}

float DistanceToColumn(const PolygonalPortalShape& shape, int32_t k, const Vec3& p)
{
    float best = std::numeric_limits<float>::max();
    const size_t rings = shape.polygons.size();
    // One ring has no stretch between rings, so the loop below would leave every column at the
    // maximum and none could be picked.
    if (rings == 1)
        return p.Distance(shape.polygons.front().GetVertex(k).position);
    for (size_t r = 0; r + 1 < rings; ++r)
        best = std::min(best, DistanceToSegment(p, shape.polygons[r].GetVertex(k).position,
                                                shape.polygons[r + 1].GetVertex(k).position));
    return best;
}

// The index with the lowest score, the first one on a tie, or -1 when count is zero or less. A
// score equal to the float maximum is never chosen.
template <class Score>
int32_t Lowest(int32_t count, Score score)
{
    int32_t found = -1;
    float best = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < count; ++i)
        if (const float s = score(i); s < best) {
            best = s;
            found = i;
        }
    return found;
}

} // namespace

RingPart PickRingPart(const PolygonalPortalShape& shape, const Vec3& p, int kind)
{
    RingPart part;
    part.kind = kind;
    // The cases below take the column count from the first ring and use it on all of them, so
    // inconsistent rings leave the part with nothing but its kind set.
    if (!RingsAreConsistent(shape))
        return part;
    const int32_t rings = static_cast<int32_t>(shape.polygons.size());
    const int32_t columns = shape.polygons.front().Count();
    switch (kind) {
    case RingPartRing: part.ring = Lowest(rings, [&](int32_t r) { return DistanceToRing(shape, r, p); }); break;
    case RingPartRingSegment:
        // Segment r lies between rings r and r + 1, and the smallest sum of both distances picks
        // it. For a point 12, 2 and 8 away from three rings the sums are 14 and 10, so segment 1
        // wins. A single ring gives a count of 0 and so -1.
        part.ring = Lowest(rings - 1, [&](int32_t r) {
            return DistanceToRing(shape, r, p) + DistanceToRing(shape, r + 1, p);
        });
        break;
    case RingPartVertex: {
        float best = std::numeric_limits<float>::max();
        for (int32_t r = 0; r < rings; ++r)
            for (int32_t k = 0; k < columns; ++k)
                if (const float d = p.Distance(shape.polygons[static_cast<size_t>(r)].GetVertex(k).position);
                    d < best) {
                    best = d;
                    part.ring = r;
                    part.vertex = k;
                }
        break;
    }
    case RingPartColumn:
        part.vertex = Lowest(columns, [&](int32_t k) { return DistanceToColumn(shape, k, p); });
        break;
    case RingPartColumnSegment:
        // Columns close into a loop, unlike rings: with 4 of them, segment 3 joins column 3 to
        // column 0. A lone column would be paired with itself, so it is left out.
        if (columns >= 2)
            part.vertex = Lowest(columns, [&](int32_t k) {
                return DistanceToColumn(shape, k, p) + DistanceToColumn(shape, (k + 1) % columns, p);
            });
        break;
    default: break;
    }
    return part;
}

// True means the press was used up by a pick; false leaves it to the caller's ordinary handling,
// with the panel untouched.
bool ControllerTabPolyObjectEditor::Pick(wxMouseEvent& event)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    auto* object = document ? dynamic_cast<PortalPolyObject*>(document->selectedItem) : nullptr;
    wxPolyObjectDialog* panel = PolyObjectPanel();
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PanePolyObject) : nullptr;
    // Only while the pane is on offer and in sight does a click pick parts.
    if (!object || !panel || PolyObjectSelectionKind == 0 || !pane || !panes->IsPaneInSet(PanePolyObject) ||
        !pane->IsShown())
        return false;
    Vec3 from, to, hit;
    if (!owner->GetPickRay(event.GetX(), event.GetY(), from, to))
        return false;
    // The mesh as drawn first; the outline's prism where there is none.
    bool found = false;
    if (const SceneNodeTriMesh* mesh = object->ExteriorMesh(); mesh && mesh->GetVertexCount() > 0)
        found = wxOutputWnd::HitNodeWorld(*mesh, from, to, &hit);
    if (!found)
        found = object->HitTestSegment(Segment3(from, to), &hit, nullptr);
    if (!found)
        return false;
    // The hit is in world coordinates while the ring vertices are in the object's own, so a moved
    // or turned object would otherwise be measured in the wrong place.
    const Vec3 local = TransformCoord(hit, object->GetWorldMatrix().Inverse());
    const RingPart part = PickRingPart(*object, local, PolyObjectSelectionKind);
    panel->SetPicked(part.ring, part.vertex);
    panel->UpdateControls(0);
    panel->SelectVertex();
    owner->Refresh(false);
    return true;
}

ControllerEditPolyObject::ControllerEditPolyObject(wxOutputWnd* owner, int flag)
    : ShapeEditingController(owner, flag), tab(std::make_unique<ControllerTabPolyObjectEditor>(owner, flag))
{
}

ControllerEditPolyObject::~ControllerEditPolyObject() = default;

void ControllerEditPolyObject::OnLeftDown(wxMouseEvent& event)
{
    // The pick gets the press first; the base class sees it only when no part was picked.
    if (tab->Pick(event)) {
        EndDrag();
        return;
    }
    ShapeEditingController::OnLeftDown(event);
}

} // namespace tarvik
