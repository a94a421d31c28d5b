#include "core/math/plane_frame.h"

#include "core/math/closed_polygon.h"
#include "core/math/corner_set.h"

#include "core/base/float_to_int.h"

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
    auto isCandidate = [](const EarNode* v) {
        return !(SignedAngleAt(v->previous->position, v->position, v->next->position) > EnginePi);
    };
    CornerSet candidates(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (isCandidate(&nodes[i]))
            candidates.Set(i);
    auto index = [&](const EarNode* node) { return static_cast<size_t>(node - nodes.data()); };
    for (int remaining = n; remaining > 3; --remaining) {
        EarNode* ear = nullptr;
        const size_t from = index(head);
        for (size_t pass = 0; pass < 2 && !ear; ++pass) {
            const size_t begin = pass == 0 ? from : 0, end = pass == 0 ? SIZE_MAX : from;
            for (size_t i = candidates.Next(begin); i != CornerSet::npos && i < end; i = candidates.Next(i + 1)) {
                if (!EarIsBlocked(head, nodes[i].previous)) {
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
        unlink(ear);
        candidates.Clear(index(ear));
        for (EarNode* corner : {before, after}) {
            if (isCandidate(corner))
                candidates.Set(index(corner));
            else
                candidates.Clear(index(corner));
        }
    }
    write(head, head->next, head->next->next);
}

} // namespace tarvik
