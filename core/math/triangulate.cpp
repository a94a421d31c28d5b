#include "core/math/scanline_slicer.h"

namespace tarvik {

EarRing::EarRing(const ClosedPolygon& polygon)
{
    const size_t n = polygon.Count();
    if (n < 3)
        return;
    nodes_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        nodes_[i].point = polygon.points[i];
        nodes_[i].scanline = -1;
        nodes_[i].kind = SliceNode::Vertex;
        nodes_[i].next = &nodes_[(i + 1) % n];
        nodes_[i].previous = &nodes_[(i + n - 1) % n];
    }
}

EarRing ClosedPolygon::MakeEarRing() const
{
    return EarRing(*this);
}

bool IsEar(const SliceNode* a)
{
    if (!a || !a->next)
        return false;
    const SliceNode* b = a->next;
    if (b == a || !b->next)
        return false;
    const SliceNode* c = b->next;
    if (c == a || c == b)
        return false;
    // p = A + s (B - A) + t (C - A), solved through the inverse of the frame.
    Matrix3 frame;
    frame.WorldToAxes2D(a->point, b->point - a->point, c->point - a->point);
    for (const SliceNode* v = c->next; v && v != a; v = v->next) {
        const Vec3 st = TransformByMatrix3(v->point.ToHomogeneous(), frame);
        if (st.x >= 0.0f && st.y >= 0.0f && 1.0f - st.x - st.y >= 0.0f)
            return false;
    }
    return true;
}

void ClosedPolygon::Triangulate(std::deque<Triangle2>& triangles) const
{
    size_t n = points.size();
    if (n < 3)
        return;
    EarRing ring = MakeEarRing();
    SliceNode* current = ring.First();
    auto emit = [&](const SliceNode* a) {
        triangles.emplace_back(a->point, a->next->point, a->next->next->point);
    };
    while (n > 3) {
        for (size_t i = 0;; ++i) {
            const SliceNode* a = current;
            const SliceNode* b = a->next;
            const SliceNode* c = b->next;
            const bool convex = TurnAngle(b->point - a->point, c->point - b->point) < 3.1415f - 1e-8f;
            if (convex && IsEar(a))
                break;
            if (i > n)
                break; // no proper ear: clip this one anyway so that the loop ends
            current = current->next;
        }
        emit(current);
        SliceNode* middle = current->next;
        current->next = middle->next;
        middle->next->previous = current;
        --n;
    }
    emit(current);
}

void ClosedPolygon::CutIntoGrid(float x0, float y0, float cell, std::deque<ClosedPolygon>& cells) const
{
    std::deque<ClosedPolygon> rows;
    SliceIntoBands(y0, cell, rows, nullptr, 1);
    for (const ClosedPolygon& row : rows)
        row.SliceIntoBands(x0, cell, cells, nullptr, 2);
}

void ClosedPolygon::TriangulateOnGrid(float x0, float y0, float cell, std::deque<Triangle2>& triangles) const
{
    std::deque<ClosedPolygon> cells;
    CutIntoGrid(x0, y0, cell, cells);
    for (const ClosedPolygon& c : cells)
        c.Triangulate(triangles);
}

} // namespace tarvik
