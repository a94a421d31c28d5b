#pragma once
// The structural edits of a ring-built shape that the poly object editor
// offers: refining, deleting, adding a segment, sharpening and softening.
// They keep the rings consistent: every ring has the same vertex count (a
// column is always inserted or removed in every ring), the per-wall face
// records follow the walls they texture (a split wall's record is copied to
// its new half, a merged wall keeps the record of its first half), and the
// smooth vertices get their averaged handles again once the neighbourhood
// changed. None of them rebuilds the meshes; the caller does.
#include <cstdint>

namespace tarvik {

class PolygonalPortalShape;

// What the editor has selected: 0 none, 1 a ring, 2 the segment between ring
// `ring` and the one above, 3 a vertex, 4 a column (the vertices of index
// `vertex` in all rings), 5 the wall between column `vertex` and the next.
enum RingPartKind : int {
    RingPartNone = 0,
    RingPartRing = 1,
    RingPartRingSegment = 2,
    RingPartVertex = 3,
    RingPartColumn = 4,
    RingPartColumnSegment = 5,
};

struct RingPart {
    int kind = RingPartNone;
    int32_t ring = -1;
    int32_t vertex = -1;
};

// The smooth flag of a vertex whose handles the user holds: it counts as
// smooth everywhere, but softening and re-averaging leave its handles alone.
inline constexpr int32_t SmoothCustom = 2;

// The shape's rings could be edited: at least one ring, all rings of the
// same vertex count.
bool RingsAreConsistent(const PolygonalPortalShape& shape);
// Whether the selection names parts that exist.
bool RingPartIsValid(const PolygonalPortalShape& shape, const RingPart& part);

// New vertices half-way (on the curve, t = 0.5) between neighbouring
// vertices of the part: a ring gets a new column on each of its edges, a
// column a new ring in each of its segments, a ring segment one ring in its
// middle, a column segment one column in its middle and a vertex a column on
// each side. False (nothing changed) for an invalid part.
bool RefineRingPart(PolygonalPortalShape& shape, const RingPart& part);
// Removes the ring, or the vertex's or the column's column from every ring;
// a ring segment collapses (its upper ring goes and the rings above come down
// by its height) and a column segment's two columns become one at their
// middle. Refused (false) where fewer than two rings or three vertices a
// ring would remain.
bool DeleteRingPart(PolygonalPortalShape& shape, const RingPart& part);
// A copy of the top (or bottom) ring becomes a new ring at that end and the
// rings are spread evenly over the height the object had (a single ring
// grows by its own width). False without rings.
bool AddRingSegment(PolygonalPortalShape& shape, bool top);
// The part's vertices become smooth (averaged handles; custom handles are
// kept) or sharp. A ring segment takes both its rings and a column segment
// both its columns.
bool SetRingPartSmooth(PolygonalPortalShape& shape, const RingPart& part, bool smooth);
// Gives the vertex handles of its own (custom), or averaged ones again.
void SetVertexCustom(PolygonalPortalShape& shape, int32_t ring, int32_t vertex, bool custom);
// Every smooth vertex that is not custom gets the averaged handles of its
// neighbourhood.
void ReaverageSmoothVertices(PolygonalPortalShape& shape);
// The height step from ring `ring` to the next (vertex 0 of each); 0 where
// either ring is missing.
float RingSpacing(const PolygonalPortalShape& shape, int32_t ring);

} // namespace tarvik
