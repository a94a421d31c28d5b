#include "core/math/scanline_slicer.h"

#include "core/math/convex_region.h"
#include "core/math/corner_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

namespace {

constexpr double FloatRounding = 1.0 / (1 << 23); // twice float's unit round-off, for margin

// The ring's vertices filed in a uniform grid over the polygon's bounds, so
// that an ear test looks only at the vertices in the cells its triangle
// crosses instead of walking the whole ring. The
// test itself is IsEar's, point for point: the grid only skips vertices that
// IsEar's arithmetic cannot count as contained.
class EarGrid {
public:
    static constexpr uint32_t Gone = UINT32_MAX;

    EarGrid(const SliceNode* nodes, size_t n) : nodes_(nodes), total_(n)
    {
        for (size_t i = 0; i < n; ++i) {
            const Vec2& p = nodes[i].point;
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return; // unusable: every test walks the ring
            magnitude_ = std::max({magnitude_, std::fabs(p.x), std::fabs(p.y)});
        }
        usable_ = true;
        File(nodes, n);
    }

    // Files the `live` vertices of the ring from `first` afresh, in cells
    // sized for their number: as the ring shrinks, ears grow and the cells
    // filed for the whole polygon would be scanned mostly empty.
    void Rebuild(const SliceNode* first, size_t live)
    {
        if (usable_ && !members_.empty())
            File(first, live);
    }
    size_t Filed() const { return filed_; }

private:
    void File(const SliceNode* first, size_t n)
    {
        members_.clear();
        filed_ = n;
        float minX = first->point.x, maxX = minX, minY = first->point.y, maxY = minY;
        const SliceNode* v = first;
        for (size_t i = 0; i < n; ++i, v = v->next) {
            const Vec2& p = v->point;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const float width = maxX - minX, height = maxY - minY;
        if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height) || n < 16)
            return;
        // About four vertices per cell (fewer, smaller cells cost more in the long
        // thin ears of a jagged outline than the vertices they spare), the cells as square as the bounds allow.
        const double side = std::sqrt(static_cast<double>(width) * height / (0.25 * static_cast<double>(n)));
        columns_ = std::clamp(static_cast<int>(width / side), 1, 4096);
        rows_ = std::clamp(static_cast<int>(height / side), 1, 4096);
        minX_ = minX;
        minY_ = minY;
        maxX_ = maxX;
        maxY_ = maxY;
        scaleX_ = static_cast<float>(columns_) / width;
        scaleY_ = static_cast<float>(rows_) / height;
        cellHeight_ = 1.0 / static_cast<double>(scaleY_);

        cellOf_.resize(total_);
        slot_.assign(total_, Gone);
        start_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
        v = first;
        for (size_t i = 0; i < n; ++i, v = v->next) {
            const size_t at = static_cast<size_t>(v - nodes_);
            cellOf_[at] = static_cast<uint32_t>(CellOf(v->point));
            ++start_[cellOf_[at] + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        members_.resize(n);
        live_.assign(start_.size() - 1, 0);
        v = first;
        for (size_t i = 0; i < n; ++i, v = v->next) {
            const uint32_t node = static_cast<uint32_t>(v - nodes_);
            const uint32_t cell = cellOf_[node];
            const uint32_t at = start_[cell] + live_[cell]++;
            members_[at] = {v->point, node};
            slot_[node] = at;
        }
    }

public:
    // A clipped vertex leaves its cell: the cell's last vertex takes its
    // place, so that the cells hold only vertices still in the ring.
    void Remove(const SliceNode* node)
    {
        if (members_.empty())
            return;
        const uint32_t i = static_cast<uint32_t>(node - nodes_);
        if (slot_[i] == Gone)
            return;
        const uint32_t cell = cellOf_[i];
        const uint32_t last = start_[cell] + --live_[cell];
        const uint32_t at = slot_[i];
        members_[at] = members_[last];
        slot_[members_[at].node] = at;
        slot_[i] = Gone;
    }

    // IsEar's answer; when no, `blocker` is the vertex found in the
    // triangle, or Gone when the plain walk answered.
    bool IsEar(const SliceNode* a, uint32_t& blocker) const
    {
        blocker = Gone;
        if (members_.empty())
            return tarvik::IsEar(a);
        const SliceNode* b = a->next;
        const SliceNode* c = b->next;
        if (b == a || c == a || c == b)
            return tarvik::IsEar(a);
        Matrix3 frame;
        frame.WorldToAxes2D(a->point, b->point - a->point, c->point - a->point);
        Reach reach;
        if (!ReachOf(frame, reach))
            return tarvik::IsEar(a);
        if (reach.count == 0)
            return true; // no point of the box can pass
        const uint32_t ia = static_cast<uint32_t>(a - nodes_), ib = static_cast<uint32_t>(b - nodes_),
                       ic = static_cast<uint32_t>(c - nodes_);
        // Row by row, only the columns that the triangle crosses within the
        // row. A row is widened by a thousandth of a cell, more than the
        // rounding of the float cell arithmetic that filed the vertices.
        const int y0 = Row(Down(reach.lowY - reach.pad)), y1 = Row(Up(reach.highY + reach.pad));
        for (int y = y0; y <= y1; ++y) {
            const double bottom = minY_ + (static_cast<double>(y) - 1e-3) * cellHeight_ - reach.pad;
            const double top = minY_ + (static_cast<double>(y) + 1.001) * cellHeight_ + reach.pad;
            double lowX = HUGE_VAL, highX = -HUGE_VAL;
            reach.SpanInStrip(std::max(bottom, reach.lowY), std::min(top, reach.highY), lowX, highX);
            if (!(lowX <= highX))
                continue;
            const int x0 = Column(Down(lowX - reach.pad)), x1 = Column(Up(highX + reach.pad));
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(columns_);
            for (size_t cell = row + static_cast<size_t>(x0); cell <= row + static_cast<size_t>(x1); ++cell) {
                for (uint32_t k = start_[cell], end = start_[cell] + live_[cell]; k < end; ++k) {
                    const Member& m = members_[k];
                    if (m.node == ia || m.node == ib || m.node == ic)
                        continue;
                    const Vec3 st = TransformByMatrix3(m.point.ToHomogeneous(), frame);
                    if (st.x >= 0.0f && st.y >= 0.0f && 1.0f - st.x - st.y >= 0.0f) {
                        blocker = m.node;
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    // The region where the containment test may say yes: a convex polygon
    // (the grid's box cut by the test's three half-planes, each moved out by
    // the most that float rounding can shift it), and a pad for the float
    // arithmetic that filed the vertices in cells.
    struct Reach : ConvexRegion {
        double pad;
        double lowX, highX, lowY, highY;
    };

    // A bound to float for the cell arithmetic. The pad that every bound
    // carries exceeds the rounding for values within 16 times the polygon's
    // magnitude, and values further out fall in the edge cells either way.
    static float Down(double v) { return static_cast<float>(v); }
    static float Up(double v) { return static_cast<float>(v); }

    size_t CellOf(const Vec2& p) const
    {
        return static_cast<size_t>(Row(p.y)) * static_cast<size_t>(columns_) + static_cast<size_t>(Column(p.x));
    }
    // Monotone in the coordinate; within a thousandth of a cell of the exact
    // cell boundaries, which the rows searched are widened by.
    static int Cell(float offset, float scale, int count)
    {
        const float at = offset * scale;
        if (!(at >= 0.0f))
            return 0;
        return at >= static_cast<float>(count) ? count - 1 : static_cast<int>(at);
    }
    int Column(float x) const { return Cell(x - minX_, scaleX_, columns_); }
    int Row(float y) const { return Cell(y - minY_, scaleY_, rows_); }

    // Every vertex that the containment test with this frame could count as
    // contained. The test computes s = x m00 + y m10 + m20 and t likewise in
    // float, then 1 - s - t; each of the three may be off by a few units of
    // rounding of the terms' magnitudes, so a vertex that passes lies where
    // the exact s, t and 1 - s - t are at least minus those errors. Bounding
    // the region by the half-planes themselves, not by a grown triangle,
    // keeps it thin for the slivers that near-collinear corners make. False
    // when the frame is too degenerate to bound.
    bool ReachOf(const Matrix3& f, Reach& reach) const
    {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                m[r][k] = f.m[r][k];
                if (!std::isfinite(m[r][k]))
                    return false;
            }
        const double p = magnitude_;
        // Two products and two sums stay within three units of rounding of
        // the terms' magnitudes (taken as four; the smallest subnormal once
        // more for each operation that may underflow).
        const double errorS =
            2.0 * FloatRounding * (p * (std::fabs(m[0][0]) + std::fabs(m[1][0])) + std::fabs(m[2][0])) + 1e-44;
        const double errorT =
            2.0 * FloatRounding * (p * (std::fabs(m[0][1]) + std::fabs(m[1][1])) + std::fabs(m[2][1])) + 1e-44;
        // 1 - s - t of a passing vertex has s and t of at most about 1, so
        // its own rounding is two units of 2 at most.
        const double errorU = errorS + errorT + 4.0 * FloatRounding;
        if (!std::isfinite(errorU))
            return false;
        reach.pad = 4e-6 * (p + 1.0);
        // The three half-planes meet in a triangle: where s and t, s and
        // 1 - s - t, t and 1 - s - t reach their bounds. While the frame is
        // well conditioned its inverse, taken in double, gives those corners
        // in the plane far more exactly than the bounds need; otherwise the
        // half-planes cut the grid's box, which needs no inverse.
        const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        const double norm = std::max({std::fabs(m[0][0]), std::fabs(m[0][1]), std::fabs(m[1][0]), std::fabs(m[1][1])});
        if (det != 0.0 && norm * norm < 1e10 * std::fabs(det)) {
            const double inv00 = m[1][1] / det, inv01 = -m[0][1] / det;
            const double inv10 = -m[1][0] / det, inv11 = m[0][0] / det;
            const double ox = -(m[2][0] * inv00 + m[2][1] * inv10), oy = -(m[2][0] * inv01 + m[2][1] * inv11);
            const double st[3][2] = {{-errorS, -errorT}, {1.0 + errorT + errorU, -errorT}, {-errorS, 1.0 + errorS + errorU}};
            for (int k = 0; k < 3; ++k) {
                reach.corner[k][0] = ox + st[k][0] * inv00 + st[k][1] * inv10;
                reach.corner[k][1] = oy + st[k][0] * inv01 + st[k][1] * inv11;
            }
            reach.count = 3;
            return Bound(reach);
        }
        const double x0 = minX_ - reach.pad, x1 = maxX_ + reach.pad;
        const double y0 = minY_ - reach.pad, y1 = maxY_ + reach.pad;
        reach.Box(x0, y0, x1, y1);
        reach.Cut(m[0][0], m[1][0], m[2][0] + errorS);
        reach.Cut(m[0][1], m[1][1], m[2][1] + errorT);
        reach.Cut(-m[0][0] - m[0][1], -m[1][0] - m[1][1], 1.0 - m[2][0] - m[2][1] + errorU);
        return Bound(reach);
    }

    // An empty region bounds nothing, so no vertex needs the test.
    static bool Bound(Reach& reach)
    {
        return reach.Bounds(reach.lowX, reach.highX, reach.lowY, reach.highY) || reach.count == 0;
    }

    const SliceNode* nodes_;
    size_t total_ = 0;  // vertices of the whole ring
    size_t filed_ = 0;  // vertices filed at the last build
    bool usable_ = false;
    // A vertex as its cell holds it: its point beside its ring index.
    struct Member {
        Vec2 point;
        uint32_t node;
    };

    std::vector<uint32_t> start_;   // each cell's first member
    std::vector<uint32_t> live_;    // each cell's count of vertices still in the ring
    std::vector<Member> members_;
    std::vector<uint32_t> slot_;    // each vertex's place in members_, Gone once clipped
    std::vector<uint32_t> cellOf_;
    int columns_ = 0, rows_ = 0;
    float minX_ = 0.0f, minY_ = 0.0f, maxX_ = 0.0f, maxY_ = 0.0f, scaleX_ = 0.0f, scaleY_ = 0.0f;
    double cellHeight_ = 0.0;
    float magnitude_ = 0.0f;
};

bool IsConvexCorner(const SliceNode* b)
{
    return TurnAngle(b->point - b->previous->point, b->next->point - b->point) < 3.1415f - 1e-8f;
}

// When the frame of a candidate cannot be inverted (its corners are on one
// line, or so close that the determinant's reciprocal overflows), every
// entry of the inverse is an infinity or NaN, so every coordinate the test
// computes is too, and no vertex passes all three of its comparisons: the
// candidate is an ear whatever the ring holds.
bool HasNoInside(const SliceNode* a)
{
    const SliceNode* b = a->next;
    const SliceNode* c = b->next;
    Matrix3 frame;
    frame.FromAxes2D(a->point, b->point - a->point, c->point - a->point);
    return std::isinf(1.0f / frame.Determinant());
}

} // namespace

namespace {

// Rings up to this size are clipped by the plain walk: for them the whole
// ring is about as short as the cells an index would look at, and setting
// one up costs more than the walk (a floor's grid cells are mostly this small).
constexpr size_t SmallRing = 40;

// The walk as stated: from the current candidate on, one whose corner after
// it is convex and that no other vertex of the ring lies in is clipped; after
// n + 2 candidates without one, the candidate reached is. The ring is a
// table of next indices on the stack.
void TriangulateSmall(const std::deque<Vec2>& points, std::deque<Triangle2>& triangles)
{
    size_t n = points.size();
    Vec2 p[SmallRing];
    uint8_t next[SmallRing];
    for (size_t i = 0; i < n; ++i) {
        p[i] = points[i];
        next[i] = static_cast<uint8_t>(i + 1 == n ? 0 : i + 1);
    }
    auto isEar = [&](uint8_t a) {
        const uint8_t b = next[a], c = next[b];
        Matrix3 frame;
        frame.WorldToAxes2D(p[a], p[b] - p[a], p[c] - p[a]);
        for (uint8_t v = next[c]; v != a; v = next[v]) {
            const Vec3 st = TransformByMatrix3(p[v].ToHomogeneous(), frame);
            if (st.x >= 0.0f && st.y >= 0.0f && 1.0f - st.x - st.y >= 0.0f)
                return false;
        }
        return true;
    };
    uint8_t current = 0;
    while (n > 3) {
        for (size_t i = 0;; ++i) {
            const uint8_t a = current, b = next[a], c = next[b];
            if (TurnAngle(p[b] - p[a], p[c] - p[b]) < 3.1415f - 1e-8f && isEar(a))
                break;
            if (i > n)
                break;
            current = next[current];
        }
        triangles.emplace_back(p[current], p[next[current]], p[next[next[current]]]);
        next[current] = next[next[current]];
        --n;
    }
    triangles.emplace_back(p[current], p[next[current]], p[next[next[current]]]);
}

} // namespace

void ClosedPolygon::Triangulate(std::deque<Triangle2>& triangles) const
{
    size_t n = points.size();
    if (n < 3)
        return;
    if (n <= SmallRing)
        return TriangulateSmall(points, triangles);
    EarRing ring = MakeEarRing();
    SliceNode* const nodes = ring.First();
    SliceNode* current = nodes;
    EarGrid grid(current, n);
    CornerSet convex(n);
    for (size_t i = 0; i < n; ++i)
        if (IsConvexCorner(&nodes[i]))
            convex.Set(i);
    auto index = [&](const SliceNode* node) { return static_cast<size_t>(node - nodes); };
    auto emit = [&](const SliceNode* a) {
        triangles.emplace_back(a->point, a->next->point, a->next->next->point);
    };
    // The search comes back to the same blocked candidates after each clip
    // nearby: while a candidate keeps its corners and the vertex found in
    // its triangle stays in the ring, the same test finds it again.
    struct Witness {
        uint32_t a = EarGrid::Gone, c = EarGrid::Gone, vertex = EarGrid::Gone;
    };
    std::vector<Witness> witness(n);
    std::vector<uint8_t> alive(n, 1);
    auto isEar = [&](const SliceNode* a) {
        const uint32_t ia = static_cast<uint32_t>(index(a)), ib = static_cast<uint32_t>(index(a->next)),
                       ic = static_cast<uint32_t>(index(a->next->next));
        Witness& w = witness[ib];
        if (w.vertex != EarGrid::Gone && w.a == ia && w.c == ic && alive[w.vertex])
            return false;
        if (HasNoInside(a))
            return true;
        uint32_t blocker = EarGrid::Gone;
        if (grid.IsEar(a, blocker))
            return true;
        w = {ia, ic, blocker};
        return false;
    };
    while (n > 3) {
        // One lap of candidates from current, in ring order: candidate a is
        // taken when the corner after it is convex and a is an ear. A lap
        // without one clips the candidate after the start, where a walk of
        // n + 2 candidates would have stopped.
        const size_t from = index(current->next);
        SliceNode* found = nullptr;
        for (size_t pass = 0; pass < 2 && !found; ++pass) {
            const size_t begin = pass == 0 ? from : 0, end = pass == 0 ? SIZE_MAX : from;
            for (size_t b = convex.Next(begin); b != CornerSet::npos && b < end; b = convex.Next(b + 1)) {
                if (isEar(nodes[b].previous)) {
                    found = nodes[b].previous;
                    break;
                }
            }
        }
        current = found ? found : current->next;
        emit(current);
        SliceNode* middle = current->next;
        grid.Remove(middle);
        alive[index(middle)] = 0;
        convex.Clear(index(middle));
        current->next = middle->next;
        middle->next->previous = current;
        --n;
        for (SliceNode* corner : {current, current->next}) {
            if (IsConvexCorner(corner))
                convex.Set(index(corner));
            else
                convex.Clear(index(corner));
        }
        if (n >= 64 && n * 2 <= grid.Filed())
            grid.Rebuild(current, n);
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
