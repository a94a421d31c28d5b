#include "core/math/plane_frame.h"

#include "core/math/closed_polygon.h"
#include "core/math/convex_region.h"
#include "core/math/corner_set.h"

#include "core/base/float_to_int.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

constexpr size_t TwoFloats = 2 * sizeof(float);
constexpr size_t ThreeFloats = 3 * sizeof(float);

Vec3 RecordPosition(const unsigned char* record, size_t recordSize)
{
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    std::memcpy(xyz, record, recordSize < ThreeFloats ? TwoFloats : ThreeFloats);
    return {xyz[0], xyz[1], xyz[2]};
}

std::vector<Vec3> RecordPositions(const void* records, size_t recordSize, int n)
{
    std::vector<Vec3> positions;
    if (!records || recordSize < TwoFloats || n <= 0)
        return positions;
    const auto* bytes = static_cast<const unsigned char*>(records);
    positions.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        positions.push_back(RecordPosition(bytes + static_cast<size_t>(i) * recordSize, recordSize));
    return positions;
}

Vec2 InPlane(const Vec3& p, const Matrix4& frame)
{
    const Vec3 q = TransformCoord(p, frame);
    return {q.x, q.y};
}

template <typename IsClockwiseIn>
Matrix4 PlaneFrame(std::span<const Vec3> points, const Vec3* normal, IsClockwiseIn isClockwise)
{
    const Matrix4 identity;
    if (points.size() < 3)
        return identity;
    Vec3 c;
    for (const Vec3& p : points)
        c += p;
    c = c / static_cast<float>(points.size());

    size_t f = 0;
    float farDistance = -1.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float distance = points[i].Distance(c);
        if (distance > farDistance) {
            farDistance = distance;
            f = i;
        }
    }
    if (farDistance < GeomEpsilon)
        return identity;
    const Vec3 d0 = (points[f] - c).Normalized();

    const Vec3* g = nullptr;
    float chosenAngle = 0.0f;
    for (const Vec3& p : points) {
        if (p.Distance(c) < GeomEpsilon)
            continue;
        const float angle = d0.AngleBetween((p - c).Normalized());
        if (std::fabs(HALF_PI - angle) < std::fabs(HALF_PI - chosenAngle)) {
            chosenAngle = angle;
            g = &p;
        }
    }
    if (!g || chosenAngle < GeomEpsilon)
        return identity;

    const Vec3 fc = points[f] - c;
    const float k = (c - *g).Dot(fc) / fc.Dot(fc);
    const Vec3 h = c - fc * k;
    Vec3 xAxis = (*g - h).Normalized();
    const Vec3 yAxis = (points[f] - h).Normalized();
    const Vec3 zAxis = normal ? *normal : xAxis.Cross(yAxis);
    Matrix4 frame;
    frame.WorldToAxes(c, xAxis, yAxis, zAxis);
    if (isClockwise(frame)) {
        xAxis = -xAxis;
        frame.WorldToAxes(c, xAxis, yAxis, zAxis);
    }
    return frame;
}

} // namespace

Matrix4 FrameFromNormal(const Vec3& n)
{
    if (!(n.Length() >= GeomEpsilon))
        return Matrix4(); // no direction to build on
    const Vec3 r = {0.0f, n.y, n.z};
    const Vec3 s = {n.x, 0.0f, n.z};
    const Vec3 q = {n.x, n.y, 0.0f};
    Vec3 perpendicular;
    if (s.Length() >= r.Length())
        perpendicular = q.Length() >= s.Length() ? Vec3(-n.y, n.x, 0.0f) : Vec3(-n.z, 0.0f, n.x);
    else
        perpendicular = q.Length() >= r.Length() ? Vec3(-n.y, n.x, 0.0f) : Vec3(0.0f, -n.z, n.y);
    const Vec3 xAxis = perpendicular.Normalized();
    const Vec3 yAxis = n.Normalized();
    const Vec3 zAxis = yAxis.Cross(xAxis).Normalized();
    Matrix4 frame;
    frame.FromAxes({0.0f, 0.0f, 0.0f}, xAxis, yAxis, zAxis);
    return frame;
}

Matrix4 PlaneFrameOfPoints(std::span<const Vec3> points)
{
    return PlaneFrame(points, nullptr, [&](const Matrix4& frame) {
        ClosedPolygon outline;
        for (const Vec3& p : points)
            outline.points.push_back(InPlane(p, frame));
        return outline.IsClockwise();
    });
}

Matrix4 PlaneFrameOfRecords(const void* records, size_t recordSize, int n, const Vec3* normal)
{
    const std::vector<Vec3> positions = RecordPositions(records, recordSize, n);
    return PlaneFrame(positions, normal, [&](const Matrix4& frame) {
        return IsWoundClockwise(records, recordSize, n, frame);
    });
}

bool IsWoundClockwise(const void* records, size_t recordSize, int n, const Matrix4& frame)
{
    const std::vector<Vec3> positions = RecordPositions(records, recordSize, n);
    if (positions.size() < 3)
        return false;
    const size_t count = positions.size();
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
        sum += SignedAngleAt(InPlane(positions[i], frame), InPlane(positions[(i + 1) % count], frame),
                             InPlane(positions[(i + 2) % count], frame));
    const int64_t degrees = TruncateToInt64(RadiansToDegrees(sum));
    return std::llabs(static_cast<int64_t>(n) * 180 - 360 - degrees) > 9;
}

bool EarContainsVertex(const EarNode* p)
{
    const EarNode* v = p->next;
    const EarNode* q = v->next;
    const Vec2 corners[3] = {p->position, v->position, q->position};
    for (const EarNode* node = q->next; node != p; node = node->next)
        if (PointInTriangle2D(corners, node->position))
            return true;
    return false;
}

bool EarIsBlocked(const EarNode* ring, const EarNode* p)
{
    const EarNode* v = p->next;
    const EarNode* q = v->next;
    const EarNode* a = ring;
    do {
        const EarNode* b = a->next;
        if (b != p && a != p && a != v && a != q &&
            SegmentIntersect2D(p->position, q->position, a->position, b->position, nullptr, nullptr))
            return true;
        a = b;
    } while (a != ring);
    return EarContainsVertex(p);
}

namespace {

constexpr double Unit = 1.0 / (1 << 24); // float's unit round-off

// The ring's edges as the leaves of a binary tree in ring order (edge i
// runs from node i to the node after it), each inner node holding the bounds
// of its leaves and the classes of their directions. Ear clipping removes
// nodes only, so the edges stay in ring order and a clip changes two leaves;
// the consecutive edges under a node lie close together and mostly point one
// way, so a query drops whole stretches of the ring at once.
class EdgeTree {
public:
    using Mask = unsigned __int128;
    // Directions modulo a half turn, in 128 classes by a slope-like measure
    // p from 0 to 2 (p = y / (x + y) in the first quadrant, 1 + -x / (y - x)
    // in the second) that grows with the angle at least at the rate of the
    // angle itself, so that each class spans at least 2 / 128 radians. A
    // class and the one on either side of it are near, and any two
    // directions in classes further apart make an angle whose sine is above
    // this.
    static constexpr int Classes = 128;
    static constexpr double SmallestSine = 0.0155;

    static uint32_t ClassOf(const Vec2& d)
    {
        double x = d.x, y = d.y;
        if (y < 0.0 || (y == 0.0 && x < 0.0)) {
            x = -x;
            y = -y;
        }
        const double p = x >= 0.0 ? y / (x + y) : 1.0 - x / (y - x);
        const int c = static_cast<int>(p * (Classes / 2));
        return static_cast<uint32_t>(std::clamp(c, 0, Classes - 1));
    }
    static Mask NearClasses(uint32_t c)
    {
        Mask mask = 0;
        for (int k = -1; k <= 1; ++k)
            mask |= Mask{1} << ((static_cast<int>(c) + k + Classes) % Classes);
        return mask;
    }

    // What a query may skip: subtrees whose bounds lie beyond the band
    // s(x, y) = dx y - dy x + k in [-margin, margin] on one side, and
    // subtrees holding no near class whose bounds miss the box.
    struct Query {
        double dx, dy, k, margin;
        Mask near;
        double lowX, highX, lowY, highY;
        // The stretch of the diagonal's line, dx x + dy y from lowAlong to
        // highAlong, that the box's reach covers.
        double lowAlong, highAlong;
        // The edges from this one to that one in ring order, which the
        // caller skips: between them lies nothing else of the ring.
        size_t skipFrom, skipTo;
    };

    void Build(const std::vector<EarNode>& nodes)
    {
        leaves_ = 1;
        while (leaves_ < nodes.size())
            leaves_ *= 2;
        tree_.assign(2 * leaves_, Empty());
        for (size_t i = 0; i < nodes.size(); ++i)
            tree_[leaves_ + i] = Leaf(&nodes[i].position, &nodes[i].next->position);
        for (size_t i = leaves_ - 1; i >= 1; --i)
            tree_[i] = Join(tree_[2 * i], tree_[2 * i + 1]);
    }

    // Edge `gone` leaves the ring and edge `changed` now runs from `from`
    // to `to`. The nodes close above the two are joined afresh; higher up,
    // bounds and classes need only still hold everything below them, and the
    // new edge lies within the bounds of the two it replaces, so they only
    // grow where the nodes below have outgrown them, which is seldom.
    void Clip(uint32_t gone, uint32_t changed, const Vec2& from, const Vec2& to)
    {
        size_t a = leaves_ + gone, b = leaves_ + changed;
        tree_[a] = Empty();
        tree_[b] = Leaf(&from, &to);
        for (int level = 0; level < ExactLevels && a > 1; ++level) {
            a /= 2;
            b /= 2;
            tree_[a] = Join(tree_[2 * a], tree_[2 * a + 1]);
            if (b != a)
                tree_[b] = Join(tree_[2 * b], tree_[2 * b + 1]);
        }
        Grow(a);
        Grow(b);
    }
    // Whether test(edge) holds for some edge the query does not skip.
    template <typename Test>
    bool Any(const Query& query, Test&& test) const
    {
        // The signs of the diagonal's direction pick the corners of the
        // bounds that each test takes; they hold for the whole search.
        if (query.dx >= 0.0)
            return query.dy >= 0.0 ? AnyWith<true, true>(query, test) : AnyWith<true, false>(query, test);
        return query.dy >= 0.0 ? AnyWith<false, true>(query, test) : AnyWith<false, false>(query, test);
    }

private:
    template <bool DxUp, bool DyUp, typename Test>
    bool AnyWith(const Query& query, Test& test) const
    {
        // The search starts from the subtrees that make up the rest of the
        // ring, so that it never walks down to the skipped edges, whose
        // bounds hold the diagonal's own ends.
        size_t stack[256];
        size_t depth = 0;
        auto cover = [&](size_t from, size_t to) { // the leaves from .. to - 1
            for (size_t l = from + leaves_, r = to + leaves_; l < r; l /= 2, r /= 2) {
                if (l & 1)
                    stack[depth++] = l++;
                if (r & 1)
                    stack[depth++] = --r;
            }
        };
        if (query.skipFrom <= query.skipTo) {
            // A run from the first leaf or to the last one takes a node on
            // each level where its length has a bit set.
            for (size_t bits = query.skipFrom; bits != 0; bits &= bits - 1) {
                const int level = std::countr_zero(bits);
                stack[depth++] = ((leaves_ + query.skipFrom) >> level) - 1;
            }
            const size_t length = leaves_ - (query.skipTo + 1);
            for (size_t bits = length; bits != 0; bits &= bits - 1) {
                const int level = std::countr_zero(bits);
                stack[depth++] = ((2 * leaves_) >> level) - (length >> level);
            }
        } else {
            cover(query.skipTo + 1, query.skipFrom);
        }
        while (depth > 0) {
            const size_t at = stack[--depth];
            const Node& node = tree_[at];
            if (node.classes == 0 || Skips<DxUp, DyUp>(query, node))
                continue;
            if (at >= leaves_) {
                if (test(static_cast<uint32_t>(at - leaves_)))
                    return true;
                continue;
            }
            stack[depth++] = 2 * at + 1;
            stack[depth++] = 2 * at;
        }
        return false;
    }

    struct Node {
        float lowX, lowY, highX, highY;
        Mask classes; // bit c: some edge below points in class c
    };
    static Node Empty() { return {HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 0}; }
    // An edge of no length never crosses anything: the test's determinant is 0.
    static Node Leaf(const Vec2* from, const Vec2* to)
    {
        const Vec2 d = *to - *from;
        if (d.x == 0.0f && d.y == 0.0f)
            return Empty();
        return {std::min(from->x, to->x), std::min(from->y, to->y), std::max(from->x, to->x),
                std::max(from->y, to->y), Mask{1} << ClassOf(d)};
    }
    static constexpr int ExactLevels = 5;
    // Widens the nodes above `at` until one already holds what is below.
    void Grow(size_t at)
    {
        for (; at > 1; at /= 2) {
            Node& parent = tree_[at / 2];
            const Node& child = tree_[at];
            if (Holds(parent, child))
                return;
            parent = Join(parent, child);
        }
    }
    static bool Holds(const Node& a, const Node& b)
    {
        return (b.classes & ~a.classes) == 0 &&
               (b.classes == 0 || (a.lowX <= b.lowX && a.lowY <= b.lowY && a.highX >= b.highX && a.highY >= b.highY));
    }
    static Node Join(const Node& a, const Node& b)
    {
        return {std::min(a.lowX, b.lowX), std::min(a.lowY, b.lowY), std::max(a.highX, b.highX),
                std::max(a.highY, b.highY), a.classes | b.classes};
    }
    // Whether the bounds meet the reach about the diagonal: the box about
    // it, and the stretch of its line across it.
    template <bool dxUp, bool dyUp>
    static bool Meets(const Query& q, const Node& node)
    {
        if (node.lowX > q.highX || node.highX < q.lowX || node.lowY > q.highY || node.highY < q.lowY)
            return false;
        const double low = q.dx * (dxUp ? node.lowX : node.highX) + q.dy * (dyUp ? node.lowY : node.highY);
        const double high = q.dx * (dxUp ? node.highX : node.lowX) + q.dy * (dyUp ? node.highY : node.lowY);
        return !(low > q.highAlong || high < q.lowAlong);
    }
    template <bool dxUp, bool dyUp>
    static bool Skips(const Query& q, const Node& node)
    {
        // The band's side value over the bounds, at its smallest and largest:
        // the signs of dx and dy say which corner gives which.
        const double yLow = dxUp ? node.lowY : node.highY, yHigh = dxUp ? node.highY : node.lowY;
        const double xLow = dyUp ? node.highX : node.lowX, xHigh = dyUp ? node.lowX : node.highX;
        const double low = q.k + q.dx * yLow - q.dy * xLow;
        const double high = q.k + q.dx * yHigh - q.dy * xHigh;
        return low > q.margin || high < -q.margin || ((node.classes & q.near) == 0 && !Meets<dxUp, dyUp>(q, node));
    }

    size_t leaves_ = 0;
    std::vector<Node> tree_; // node 1 the root, node i above 2 i and 2 i + 1
};

// The ring's vertices filed in a uniform grid over its bounds and its edges
// in a tree in ring order, so that a candidate's tests look only at the few
// vertices and edges that the float tests could count, and run the tests
// themselves, unchanged, on them.
//
// An edge from a to b can cross the diagonal from p to q by SegmentIntersect2D
// only when its ends are not both on one side of the diagonal's line by more
// than the test's rounding: with dp = q - p as the test takes it, when the
// side values dp x (a - p) and dp x (b - p) have one sign and both exceed
// 8 u |dp|1 (|a - p|1 + |a - b|1 + |b - p|1) (u the unit round-off, plus the
// smallest subnormal for underflow), the computed numerator of the edge's
// parameter and the computed determinant keep the exact values' relation
// (the numerator larger than the determinant, or of the other sign, by a
// ratio no rounding can undo), so the parameter falls outside [0, 1]. With
// the ring's extent bounding the distances, that is a band about the line.
// Edges along the line, which no box test would bound, lie in the band and
// are tested; edges that point well away from the line are tested only near
// the diagonal itself.
//
// A vertex passes PointInTriangle2D only when each of the three computed side
// values has the sign the triangle's computed orientation asks for; each is
// within 4 u |d|1 |x - a|1 of the exact one, so the vertex lies in the
// triangle's three half-planes moved out by that much, which for a
// degenerate triangle is a thin band along its line.
class RingIndex {
public:
    explicit RingIndex(std::vector<EarNode>& nodes) : nodes_(nodes)
    {
        const size_t n = nodes.size();
        if (n < 64 || n > UINT32_MAX / 4)
            return;
        double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL, magnitude = 0.0;
        for (const EarNode& node : nodes) {
            const double x = node.position.x, y = node.position.y;
            if (!std::isfinite(x) || !std::isfinite(y))
                return; // every test walks the ring
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            magnitude = std::max({magnitude, std::fabs(x), std::fabs(y)});
        }
        const double width = maxX - minX, height = maxY - minY;
        extent_ = width + height; // bounds the L1 distance of any two vertices
        // The bounds on rounding hold while no product of two differences
        // can overflow a float, and the regions' double arithmetic stays far
        // finer than them while the ring is not tiny beside its distance
        // from the origin.
        if (!(width > 0.0) || !(height > 0.0) || !(magnitude < 1e6 * extent_) || !(magnitude < 1e18))
            return;
        // About four vertices per cell, the cells as square as the bounds allow.
        const double side = std::sqrt(width * height / (0.25 * static_cast<double>(n)));
        grid_.columns = std::clamp(static_cast<int>(width / side), 1, 4096);
        grid_.rows = std::clamp(static_cast<int>(height / side), 1, 4096);
        grid_.minX = minX;
        grid_.minY = minY;
        grid_.scaleX = grid_.columns / width;
        grid_.scaleY = grid_.rows / height;
        grid_.pad = 1e-9 * (magnitude + extent_);
        minX_ = minX;
        minY_ = minY;
        maxX_ = maxX;
        maxY_ = maxY;
        cells_.resize(static_cast<size_t>(grid_.columns) * grid_.rows);
        alive_.assign(n, 1);
        witness_.resize(n);
        watchers_.assign(n, None);
        watchNext_.assign(n, None);
        watchPrevious_.assign(n, None);
        watchOf_.assign(n, None);
        for (size_t i = 0; i < n; ++i)
            cells_[VertexCell(static_cast<uint32_t>(i))].push_back({static_cast<uint32_t>(i), nodes[i].position});
        edges_.Build(nodes);
        count_ = n;
        usable_ = true;
    }

    bool Usable() const { return usable_; }

    // EarIsBlocked's answer for the candidate after p.
    bool IsBlocked(const EarNode* p)
    {
        const EarNode* v = p->next;
        const EarNode* q = v->next;
        const uint32_t ip = Index(p), iv = Index(v), iq = Index(q), before = Index(p->previous);
        // The walk from the head meets the same blocked candidates again
        // and again: while the same corners hold the vertex or the edge that
        // blocked one last time, the same test blocks it again.
        Witness& witness = witness_[iv];
        if (witness.p == ip && witness.q == iq && alive_[witness.node] &&
            (witness.end == None || Index(nodes_[witness.node].next) == witness.end))
            return true;
        bool hit = false;
        const Vec2 dp = q->position - p->position;
        if (dp.x != 0.0f || dp.y != 0.0f) { // else the determinant is 0 for every edge
            const double dx = dp.x, dy = dp.y;
            const double margin = 48.0 * Unit * (std::fabs(dx) + std::fabs(dy)) * extent_ + 1e-43;
            const double k = dy * p->position.x - dx * p->position.y;
            // An edge pointing well away from the diagonal (its direction
            // class not near the diagonal's) has a determinant of at least
            // s |dp| |dq|, s the sine of the smallest angle between such
            // classes, so the test's computed parameters pass only when the
            // exact lines meet within about 4.1 u X / s of both segments (X
            // the ring's extent); the box about the diagonal reaches four
            // times that.
            const double nearby = 16.0 * 2.01 * Unit * extent_ / EdgeTree::SmallestSine + 2.0 * grid_.pad + 1e-40;
            EdgeTree::Query query;
            query.dx = dx;
            query.dy = dy;
            query.k = k;
            query.margin = margin;
            query.near = EdgeTree::NearClasses(EdgeTree::ClassOf(dp));
            query.lowX = std::min(p->position.x, q->position.x) - nearby;
            query.highX = std::max(p->position.x, q->position.x) + nearby;
            query.lowY = std::min(p->position.y, q->position.y) - nearby;
            query.highY = std::max(p->position.y, q->position.y) + nearby;
            // Along the line, the reach is the diagonal's own stretch grown
            // by the same distance (|dp| at most |dp|1 per unit of length).
            const double alongP = dx * p->position.x + dy * p->position.y;
            const double alongQ = dx * q->position.x + dy * q->position.y;
            const double alongPad = nearby * (std::fabs(dx) + std::fabs(dy));
            query.lowAlong = std::min(alongP, alongQ) - alongPad;
            query.highAlong = std::max(alongP, alongQ) + alongPad;
            query.skipFrom = before;
            query.skipTo = iq;
            auto crosses = [&](uint32_t a) {
                if (a == ip || a == iv || a == iq || a == before)
                    return false;
                // Both ends beyond the band on one side: no crossing.
                const Vec2& from = nodes_[a].position;
                const Vec2& to = nodes_[a].next->position;
                const double sFrom = dx * from.y - dy * from.x + k, sTo = dx * to.y - dy * to.x + k;
                if ((sFrom > margin && sTo > margin) || (sFrom < -margin && sTo < -margin))
                    return false;
                if (!SegmentIntersect2D(p->position, q->position, from, to, nullptr, nullptr))
                    return false;
                witness = {ip, iq, a, Index(nodes_[a].next)};
                return true;
            };
            // A diagonal is mostly blocked by the edge that blocked the
            // candidate when it had other corners, or by the boundary next to
            // it: those few edges go first.
            if (witness.p != None && witness.end != None && alive_[witness.node]) {
                // That edge, or the few on either side of it: as the corners
                // move on, what blocks them moves along the same boundary.
                const EarNode* up = &nodes_[witness.node];
                const EarNode* down = up;
                hit = crosses(witness.node);
                for (int step = 0; step < 4 && !hit; ++step) {
                    up = up->next;
                    down = down->previous;
                    hit = crosses(Index(up)) || crosses(Index(down));
                }
            }
            const uint32_t back = Index(p->previous->previous), ahead = Index(q->next);
            hit = hit || crosses(back) || crosses(ahead);
            if (!hit) {
                // The edges beside the corners and the diagonal's own make one
                // stretch of the ring, which the search need not look at
                // again, while the ring is too long for the two to overlap.
                if (count_ > 6) {
                    query.skipFrom = back;
                    query.skipTo = ahead;
                }
                hit = edges_.Any(query, crosses);
            }
        }
        if (hit)
            return true;
        const Vec2 corners[3] = {p->position, v->position, q->position};
        const bool counterClockwise = Line2(corners[0], corners[1]).SideValue(corners[2]) >= 0.0f;
        double cut[3][3]; // the half-planes a x + b y + c >= 0 that make the reach
        double reachOut[3]; // how far each moves out, in distance
        for (int i = 0; i < 3; ++i) {
            const Vec2& a = corners[i];
            const Vec2 d = corners[(i + 1) % 3] - a;
            const double dx = d.x, dy = d.y;
            const double margin = 8.0 * Unit * (std::fabs(dx) + std::fabs(dy)) * extent_ + 1e-43;
            const double k = dy * a.x - dx * a.y;
            if (counterClockwise) {
                cut[i][0] = -dy;
                cut[i][1] = dx;
                cut[i][2] = k + margin;
            } else {
                cut[i][0] = dy;
                cut[i][1] = -dx;
                cut[i][2] = -k + margin;
            }
            reachOut[i] = margin / std::sqrt(dx * dx + dy * dy);
        }
        // A vertex in a cell the reach meets but outside the reach itself
        // cannot pass the float test; the reach's cells hold many such.
        auto mayPass = [&](const Vec2& w) {
            for (const auto& c : cut)
                if (c[0] * w.x + c[1] * w.y + c[2] < 0.0)
                    return false;
            return true;
        };
        // The vertex that blocked the candidate when it had other corners
        // is the likeliest to block it again.
        const uint32_t last = witness.node;
        bool inside = witness.p != None && witness.end == None && alive_[last] && last != ip && last != iv &&
                      last != iq && mayPass(nodes_[last].position) && PointInTriangle2D(corners, nodes_[last].position);
        if (inside) {
            witness = {ip, iq, last, None};
            return true;
        }
        auto visit = [&](size_t cell) {
            for (size_t j = 0; j < cells_[cell].size() && !inside; ++j) {
                const uint32_t w = cells_[cell][j].node;
                if (w == ip || w == iv || w == iq)
                    continue;
                const Vec2& position = cells_[cell][j].position;
                inside = mayPass(position) && PointInTriangle2D(corners, position);
                if (inside)
                    witness = {ip, iq, w, None};
            }
            return inside;
        };
        // The reach is the triangle with its sides moved out; where two
        // sides meet at angle t, moving them out by e1 and e2 moves their
        // corner by at most (e1 + e2) / sin t. Unless the triangle is thin,
        // the triangle's box grown by twice that (the sides' rounded
        // directions miss the corners by far less than e) holds the reach,
        // and bounds its rows without cutting a region. Cell numbers are
        // monotone, so the cells met hold every vertex in the reach.
        const double twiceArea = std::fabs(static_cast<double>(corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                                           static_cast<double>(corners[1].y - corners[0].y) * (corners[2].x - corners[0].x));
        double shift = 0.0;
        bool thin = false;
        for (int j = 0; j < 3; ++j) {
            const Vec2 in = corners[j] - corners[(j + 2) % 3], out = corners[(j + 1) % 3] - corners[j];
            const double lengths = std::sqrt((static_cast<double>(in.x) * in.x + static_cast<double>(in.y) * in.y) *
                                             (static_cast<double>(out.x) * out.x + static_cast<double>(out.y) * out.y));
            if (!(twiceArea > 1e-3 * lengths)) {
                thin = true;
                break;
            }
            shift = std::max(shift, (reachOut[(j + 2) % 3] + reachOut[j]) * lengths / twiceArea);
        }
        if (!thin) {
            const double grow = 2.0 * shift + 2.0 * grid_.pad;
            const double lowX = std::min({corners[0].x, corners[1].x, corners[2].x}) - grow;
            const double highX = std::max({corners[0].x, corners[1].x, corners[2].x}) + grow;
            const double lowY = std::min({corners[0].y, corners[1].y, corners[2].y}) - grow;
            const double highY = std::max({corners[0].y, corners[1].y, corners[2].y}) + grow;
            VisitRows(lowX, highX, lowY, highY, cut, visit);
        } else {
            ConvexRegion reach;
            Bounds(reach);
            for (const auto& c : cut)
                reach.Cut(c[0], c[1], c[2]);
            double lowX, highX, lowY, highY;
            if (reach.Bounds(lowX, highX, lowY, highY))
                VisitRows(lowX, highX, lowY, highY, cut, visit);
        }
        return inside;
    }

    // The candidate v was just found blocked: it is filed under the node of
    // what blocked it, so that it is known blocked until that node or its
    // edge changes or its own corners do (which the caller sees).
    void Watch(uint32_t v)
    {
        Unwatch(v);
        const uint32_t by = witness_[v].node;
        watchOf_[v] = by;
        watchPrevious_[v] = None;
        watchNext_[v] = watchers_[by];
        if (watchers_[by] != None)
            watchPrevious_[watchers_[by]] = v;
        watchers_[by] = v;
    }

    // v leaves the ring: its vertex and its edge go, and the edge before it
    // now ends at the node after it. Every candidate filed under either may
    // have lost what blocked it, and goes to reopen(candidate).
    template <typename Reopen>
    void Clip(const EarNode* v, Reopen&& reopen)
    {
        const uint32_t i = Index(v), before = Index(v->previous);
        alive_[i] = 0;
        --count_;
        Remove(VertexCell(i), i);
        edges_.Clip(i, before, v->previous->position, v->next->position);
        Unwatch(i);
        for (uint32_t node : {i, before}) {
            for (uint32_t w = watchers_[node]; w != None;) {
                const uint32_t next = watchNext_[w];
                watchOf_[w] = None;
                reopen(w);
                w = next;
            }
            watchers_[node] = None;
        }
    }

private:
    static constexpr uint32_t None = UINT32_MAX;
    // What blocked a candidate: the corners before and after it then, and a
    // vertex, or an edge from a node to the node it then ended at.
    struct Witness {
        uint32_t p = None, q = None, node = 0, end = None;
    };

    uint32_t Index(const EarNode* node) const { return static_cast<uint32_t>(node - nodes_.data()); }
    void Unwatch(uint32_t v)
    {
        const uint32_t by = watchOf_[v];
        if (by == None)
            return;
        if (watchPrevious_[v] != None)
            watchNext_[watchPrevious_[v]] = watchNext_[v];
        else
            watchers_[by] = watchNext_[v];
        if (watchNext_[v] != None)
            watchPrevious_[watchNext_[v]] = watchPrevious_[v];
        watchOf_[v] = None;
    }
    size_t VertexCell(uint32_t node) const
    {
        return grid_.CellOf(nodes_[node].position.x, nodes_[node].position.y);
    }

    // Calls visit(cell) for the cells that the part of the half-planes
    // a x + b y + c >= 0 within the bounds meets (the cells of a row from the
    // bounds grown by the pad), until a visit returns true. In a row's strip,
    // a point of the part lies above each lower bound x >= (-b y - c) / a at
    // the strip's end where that is least, and below each upper bound
    // likewise; a line that is nearly level bounds x loosely and is left out.
    template <typename Visit>
    void VisitRows(double lowX, double highX, double lowY, double highY, const double (&cut)[3][3], Visit& visit) const
    {
        const double pad = grid_.pad;
        const int y0 = grid_.Row(lowY - pad), y1 = grid_.Row(highY + pad);
        if (y1 - y0 <= 1) {
            const int x0 = grid_.Column(lowX - pad), x1 = grid_.Column(highX + pad);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (visit(static_cast<size_t>(y) * static_cast<size_t>(grid_.columns) + static_cast<size_t>(x)))
                        return;
            return;
        }
        struct Bound {
            double slope, offset; // x = slope y + offset
            bool lower;
        } bounds[3];
        int count = 0;
        for (const auto& c : cut)
            if (std::fabs(c[0]) >= 1e-3 * std::fabs(c[1]))
                bounds[count++] = {-c[1] / c[0], -c[2] / c[0], c[0] > 0.0};
        for (int y = y0; y <= y1; ++y) {
            const double bottom = std::max(lowY, grid_.minY + (static_cast<double>(y) - 1e-3) / grid_.scaleY - pad);
            const double top = std::min(highY, grid_.minY + (static_cast<double>(y) + 1.001) / grid_.scaleY + pad);
            if (!(bottom <= top))
                continue;
            double spanLow = lowX, spanHigh = highX;
            for (int i = 0; i < count; ++i) {
                const Bound& b = bounds[i];
                const double atBottom = b.slope * bottom + b.offset, atTop = b.slope * top + b.offset;
                if (b.lower)
                    spanLow = std::max(spanLow, std::min(atBottom, atTop));
                else
                    spanHigh = std::min(spanHigh, std::max(atBottom, atTop));
            }
            if (!(spanLow <= spanHigh + 2.0 * pad))
                continue;
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(grid_.columns);
            const int x0 = grid_.Column(spanLow - pad), x1 = grid_.Column(spanHigh + pad);
            for (int x = x0; x <= x1; ++x)
                if (visit(row + static_cast<size_t>(x)))
                    return;
        }
    }

    void Remove(size_t cell, uint32_t entry)
    {
        std::vector<Filed>& list = cells_[cell];
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k].node == entry) {
                list[k] = list.back();
                list.pop_back();
                return;
            }
    }

    void Bounds(ConvexRegion& region) const
    {
        region.Box(minX_ - grid_.pad, minY_ - grid_.pad, maxX_ + grid_.pad, maxY_ + grid_.pad);
    }

    std::vector<EarNode>& nodes_;
    size_t count_ = 0; // nodes in the ring
    bool usable_ = false;
    CellGrid grid_;
    double extent_ = 0.0;
    double minX_ = 0.0, minY_ = 0.0, maxX_ = 0.0, maxY_ = 0.0;
    // A vertex filed in a cell keeps its position beside it, so that a
    // cell's vertices are tested without a look at their nodes.
    struct Filed {
        uint32_t node;
        Vec2 position;
    };
    std::vector<std::vector<Filed>> cells_; // the vertices in each cell
    EdgeTree edges_;
    std::vector<uint8_t> alive_;
    std::vector<Witness> witness_; // by the candidate's corner
    // The candidates known blocked, in lists by the node that blocked them.
    std::vector<uint32_t> watchers_, watchNext_, watchPrevious_, watchOf_;
};

} // namespace

void EarClipTriangulate(const void* records, size_t recordSize, int n, void* output)
{
    if (!records || !output || n < 3 || recordSize < TwoFloats)
        return;
    const auto* bytes = static_cast<const unsigned char*>(records);
    auto* out = static_cast<unsigned char*>(output);
    const Matrix4 frame = recordSize < ThreeFloats ? Matrix4() : PlaneFrameOfRecords(records, recordSize, n, nullptr);

    // The ring keeps its own copy of the records, so that output may overlap the input.
    const std::vector<unsigned char> copies(bytes, bytes + static_cast<size_t>(n) * recordSize);
    std::vector<EarNode> nodes(static_cast<size_t>(n));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EarNode& node = nodes[i];
        node.record = copies.data() + i * recordSize;
        node.recordSize = recordSize;
        const Vec3 p = RecordPosition(node.record, recordSize);
        node.position = recordSize < ThreeFloats ? Vec2(p.x, p.y) : InPlane(p, frame);
        node.next = &nodes[(i + 1) % nodes.size()];
        node.previous = &nodes[(i + nodes.size() - 1) % nodes.size()];
    }
    EarNode* head = &nodes[0];
    auto write = [&](const EarNode* a, const EarNode* b, const EarNode* c) {
        for (const EarNode* node : {a, b, c}) {
            std::memcpy(out, node->record, recordSize);
            out += recordSize;
        }
    };
    auto unlink = [&](EarNode* v) {
        v->previous->next = v->next;
        v->next->previous = v->previous;
        if (v == head)
            head = v->next;
    };

    // The walk from the head stops only at corners that are not reflex; the
    // set holds them, so the walk steps over the others without looking.
    // SignedAngleAt's arc cosine decides only at a straight corner: when
    // the cosine it takes (computed here the same way) is above -1, the
    // angle is at most that of the float next to -1, about 3.14125, so the
    // corner counts unless it turns right (the angle then being near 2 pi).
    auto isCandidate = [](const EarNode* v) {
        const Vec2& a = v->previous->position;
        const Vec2& b = v->position;
        const Vec2& c = v->next->position;
        const Vec2 u = a - b, w = c - b;
        const float lu = u.Length(), lw = w.Length();
        if (lu * lw >= GeomEpsilon && std::clamp((u * (1.0f / lu)).Dot(w * (1.0f / lw)), -1.0f, 1.0f) > -1.0f)
            return !Line2(a, b).IsRightOf(c, 0.0f);
        return !(SignedAngleAt(a, b, c) > EnginePi);
    };
    RingIndex ringIndex(nodes);
    CornerSet candidates(nodes.size());
    // The candidates not known to be blocked: with the ring indexed, one
    // found blocked stays out until what blocked it or its corners change.
    CornerSet open(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (isCandidate(&nodes[i])) {
            candidates.Set(i);
            open.Set(i);
        }
    auto index = [&](const EarNode* node) { return static_cast<size_t>(node - nodes.data()); };
    for (int remaining = n; remaining > 3; --remaining) {
        EarNode* ear = nullptr;
        const size_t from = index(head);
        for (size_t pass = 0; pass < 2 && !ear; ++pass) {
            const size_t begin = pass == 0 ? from : 0, end = pass == 0 ? SIZE_MAX : from;
            for (size_t i = open.Next(begin); i != CornerSet::npos && i < end; i = open.Next(i + 1)) {
                const EarNode* p = nodes[i].previous;
                if (!ringIndex.Usable()) {
                    if (!EarIsBlocked(head, p)) {
                        ear = &nodes[i];
                        break;
                    }
                } else if (ringIndex.IsBlocked(p)) {
                    open.Clear(i);
                    ringIndex.Watch(static_cast<uint32_t>(i));
                } else {
                    ear = &nodes[i];
                    break;
                }
            }
        }
        if (!ear)
            ear = head; // no ear anywhere: clip the head so that the loop ends
        write(ear->previous, ear, ear->next);
        EarNode* before = ear->previous;
        EarNode* after = ear->next;
        if (ringIndex.Usable())
            ringIndex.Clip(ear, [&](uint32_t corner) {
                if (candidates.Has(corner))
                    open.Set(corner);
            });
        unlink(ear);
        candidates.Clear(index(ear));
        open.Clear(index(ear));
        for (EarNode* corner : {before, after}) {
            if (isCandidate(corner)) {
                candidates.Set(index(corner));
                open.Set(index(corner));
            } else {
                candidates.Clear(index(corner));
                open.Clear(index(corner));
            }
        }
    }
    write(head, head->next, head->next->next);
}

} // namespace tarvik
