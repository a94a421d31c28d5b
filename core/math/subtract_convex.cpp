/*
 * Cuts the convex polygon b out of this one by taking b's edges in turn. A piece that an edge's
 * line crosses is split along it: one part is finished and goes to output, the other waits in next
 * for the following edge. Whatever is left in current after the last edge is dropped.
 */
#include "core/math/scanline_slicer.h"

#include <limits>
#include <utility>

namespace tarvik {

namespace {

// The homogeneous 1 makes the matrix's translation apply; q.z is ignored, so m has to be affine.
ClosedPolygon MappedBy(const ClosedPolygon& polygon, const Matrix3& m)
{
    ClosedPolygon out;
    for (const Vec2& p : polygon.points) {
        const Vec3 q = TransformByMatrix3(p.ToHomogeneous(), m);
        out.points.emplace_back(q.x, q.y);
    }
    return out;
}

void MapInPlace(ClosedPolygon& polygon, const Matrix3& m)
{
    for (Vec2& p : polygon.points) {
        const Vec3 q = TransformByMatrix3(p.ToHomogeneous(), m);
        p = Vec2(q.x, q.y);
    }
}

} // namespace

void ClosedPolygon::SubtractConvex(const ClosedPolygon& b, std::deque<ClosedPolygon>& output) const
{
    std::deque<ClosedPolygon> current{*this};
    std::deque<ClosedPolygon> next;
    const size_t m = b.Count();
    for (size_t i = 0; i < m; ++i) {
        const Vec2 origin = b.points[i];
        Vec2 u = b.points[(i + 1) % m] - origin;
        if (u.Length() < 1e-8f)
            continue; // an edge without direction cuts nothing
        u.Normalize();
        // w is u turned a quarter left, so y in this frame is the signed distance from the edge
        // line: for an edge from (0,0) to (2,0), the point (1,3) has y = 3.
        const Vec2 w = {-u.y, u.x};
        Matrix3 frame;
        frame.FromAxes2D(origin, u, w);
        const Matrix3 toFrame = frame.Inverse();

        for (ClosedPolygon& piece : current) {
            // The distances from the edge line alone tell whether the piece
            // is cut; only a cut piece is mapped whole.
            float minT = std::numeric_limits<float>::max();
            float maxT = -std::numeric_limits<float>::max();
            for (const Vec2& p : piece.points) {
                const float t = TransformByMatrix3(p.ToHomogeneous(), toFrame).y;
                minT = std::min(minT, t);
                maxT = std::max(maxT, t);
            }
            // Strict on both sides, so a piece that merely touches the line with a corner or side
            // is not split.
            if (minT < 0.0f && maxT > 0.0f) {
                const ClosedPolygon c = MappedBy(piece, toFrame);
                std::deque<ClosedPolygon> outside, inside;
                if (c.Count() >= 3) {
                    ScanlineSlicer slicer(c);
                    slicer.SetTwoBands();
                    slicer.BuildNodes();
                    slicer.ExtractBands(inside, &outside, 0);
                }
                for (ClosedPolygon& s : outside) {
                    MapInPlace(s, frame);
                    output.push_back(std::move(s));
                }
                for (ClosedPolygon& r : inside) {
                    MapInPlace(r, frame);
                    next.push_back(std::move(r));
                }
            } else if (minT < 1.0f && maxT < 1.0f) {
                output.push_back(std::move(piece));
            } else {
                next.push_back(std::move(piece));
            }
        }
        // The swap leaves the moved-from pieces in next, and clearing it discards them before the
        // next edge.
        current.swap(next);
        next.clear();
    }
}

} // namespace tarvik
