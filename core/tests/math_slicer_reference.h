#pragma once
// The band slicer and the convex subtraction as they were first written: each
// scanline's nodes in an x-ordered multimap, one heap node per map entry. The
// comparison tests hold the faster slicer to these, polygon by polygon.
#include "core/base/float_to_int.h"
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <map>
#include <memory_resource>
#include <utility>
#include <vector>

namespace tarvik::reference {

struct SliceNode;
// A scanline's nodes by x; equal keys keep their insertion order. Their
// memory is the slicer's, freed with it at once.
using SliceNodeMap = std::pmr::multimap<float, SliceNode*>;

struct SliceNode {
    // Kinds of node.
    static constexpr int Vertex = 0; // strictly between two scanlines
    static constexpr int Entry = 1;  // the boundary comes down through the scanline
    static constexpr int Exit = 2;   // the boundary goes up through it
    static constexpr int OnLine = 3; // on a scanline, not (yet) classified

    Vec2 point;
    int scanline = -1;
    int kind = Vertex;
    SliceNode* next = nullptr;
    SliceNode* previous = nullptr;
    // Part of a boundary run along a scanline that only the band below uses;
    // dropped before the band above is walked.
    bool belowOnly = false;
    bool classified = false;
    // Where the node is filed on its scanline, while it is.
    SliceNodeMap::iterator entry;
    bool filed = false;
};

struct Scanline {
    float y = 0.0f;
    SliceNodeMap nodes;
};

class ScanlineSlicer {
public:
    using Entry = SliceNodeMap::iterator;

    explicit ScanlineSlicer(const ClosedPolygon& polygon) : polygon_(polygon) {}
    ScanlineSlicer(const ScanlineSlicer&) = delete;
    ScanlineSlicer& operator=(const ScanlineSlicer&) = delete;

    // Scanlines from y0 up in steps, the last at the polygon's top. A step that
    // is not positive, or more than MaxScanlines scanlines, gives none.
    void SetScanlines(float y0, float step);
    // Three scanlines at the lowest float, 0 and the largest float: band 0
    // below y = 0, band 1 above.
    void SetTwoBands();
    int ScanlineOf(const Vec2& p, bool& onLine) const;
    // Nothing for fewer than 3 points or a point that is not finite.
    void BuildNodes();
    void ClassifyCrossings();
    void ExtractBands(std::deque<ClosedPolygon>& rest, std::deque<ClosedPolygon>* firstBand, int mode);

    // The entry of node on scanline s, or the end of its map when absent.
    Entry FindNode(int s, const SliceNode* node);
    // Nearest entry after `from` whose node is of kind 2 or 3; null at the end.
    SliceNode* NextExitRight(int s, Entry from);
    // Nearest entry before `from` whose node is of kind 1 or 3; null at the beginning.
    SliceNode* PreviousEntryLeft(int s, Entry from);

    
    static constexpr size_t MaxScanlines = 1 << 18;

private:
    SliceNode* NewNode(const Vec2& p, int scanline, int kind);
    void Register(SliceNode* node);
    void MakeScanlines(size_t count);
    void ClassifyRun(SliceNode* start, int b, bool& expectEntry);
    void DropBelowOnly(int s);

    const ClosedPolygon& polygon_;
    float step_ = -1.0f;
    bool twoBand_ = false;
    // Holds the scanlines' map nodes: a slicing makes and drops many.
    std::byte firstBlock_[4096];
    std::pmr::monotonic_buffer_resource memory_{firstBlock_, sizeof firstBlock_};
    std::vector<Scanline> scanlines_;
    std::deque<SliceNode> pool_; // every node of this slicing; freed with the slicer
};


namespace {

constexpr float LowestFloat = -std::numeric_limits<float>::max();
constexpr float LargestFloat = std::numeric_limits<float>::max();

Vec2 Mapped(const Vec2& p, int mode)
{
    return mode == 1 ? Vec2(-p.y, p.x) : mode == 2 ? Vec2(p.y, -p.x) : p;
}

} // namespace

inline void ScanlineSlicer::SetScanlines(float y0, float step)
{
    step_ = step;
    twoBand_ = false;
    scanlines_.clear();
    float maxY = 0.0f;
    polygon_.GetBounds(nullptr, nullptr, nullptr, &maxY);
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(y0))
        return;
    const float wanted = (maxY - y0) / step + 2.0f;
    if (!(wanted >= 1.0f) || wanted > static_cast<float>(MaxScanlines))
        return;
    const int count = TruncateToInt32(wanted);
    MakeScanlines(static_cast<size_t>(count));
    float c = y0;
    for (Scanline& line : scanlines_) {
        line.y = std::min(c, maxY);
        c += step;
    }
}

inline void ScanlineSlicer::MakeScanlines(size_t count)
{
    scanlines_.clear();
    scanlines_.reserve(count);
    for (size_t i = 0; i < count; ++i)
        scanlines_.push_back(Scanline{0.0f, SliceNodeMap(&memory_)});
}

inline void ScanlineSlicer::SetTwoBands()
{
    step_ = -1.0f;
    twoBand_ = true;
    MakeScanlines(3);
    scanlines_[0].y = LowestFloat;
    scanlines_[1].y = 0.0f;
    scanlines_[2].y = LargestFloat;
}

inline int ScanlineSlicer::ScanlineOf(const Vec2& p, bool& onLine) const
{
    onLine = false;
    if (twoBand_) {
        if (std::fabs(p.y) >= 1e-8f)
            return p.y >= 0.0f ? 1 : 0;
        onLine = true;
        return 1;
    }
    if (scanlines_.empty() || step_ == -1.0f)
        return -1;
    const int count = static_cast<int>(scanlines_.size());
    const float a = (p.y - scanlines_[0].y) / step_;
    const int k = TruncateToInt32(a);
    int index = k;
    if (std::fabs(a - static_cast<float>(k)) < 1e-8f) {
        onLine = true;
    } else if (std::fabs(a - static_cast<float>(k + 1)) < 1e-8f) {
        index = k + 1;
        onLine = true;
    } else if (std::fabs(a - static_cast<float>(k - 1)) < 1e-8f) {
        index = k - 1;
        onLine = true;
    } else if (std::fabs(p.y - scanlines_.back().y) < 1e-8f) {
        index = count - 1;
        onLine = true;
    }
    if (static_cast<unsigned>(index) > static_cast<unsigned>(count - 1))
        index = count - 1;
    return index;
}

inline SliceNode* ScanlineSlicer::NewNode(const Vec2& p, int scanline, int kind)
{
    SliceNode& node = pool_.emplace_back();
    node.point = p;
    node.scanline = scanline;
    node.kind = kind;
    return &node;
}

inline void ScanlineSlicer::Register(SliceNode* node)
{
    // upper_bound: a new node goes after the nodes already filed at its x.
    auto& nodes = scanlines_[static_cast<size_t>(node->scanline)].nodes;
    node->entry = nodes.emplace_hint(nodes.upper_bound(node->point.x), node->point.x, node);
    node->filed = true;
}

inline void ScanlineSlicer::BuildNodes()
{
    const size_t n = polygon_.Count();
    if (n < 3 || scanlines_.empty())
        return;
    // Positions key the x-ordered maps: a point that is not a number has no place there.
    for (const Vec2& p : polygon_.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    SliceNode* last = nullptr;
    auto link = [&](SliceNode* node) {
        node->previous = last;
        last->next = node;
        last = node;
    };

    bool prevOnLine = false;
    int prevIndex = ScanlineOf(polygon_.points[0], prevOnLine);
    SliceNode* first = NewNode(polygon_.points[0], prevIndex, prevOnLine ? SliceNode::OnLine : SliceNode::Vertex);
    Register(first);
    last = first;

    for (size_t h = 1; h <= n; ++h) {
        const Vec2& q = polygon_.points[h % n];
        bool onLine = false;
        const int t = ScanlineOf(q, onLine);
        if (t != prevIndex) {
            const Vec2 v = last->point;
            auto crossing = [&](int s) {
                const float ys = scanlines_[static_cast<size_t>(s)].y;
                const float dy = q.y - v.y;
                const float k = std::fabs(dy) > 1e-8f ? (ys - v.y) / dy : 0.0f;
                SliceNode* node = NewNode({(1.0f - k) * v.x + k * q.x, ys}, s, SliceNode::OnLine);
                Register(node);
                link(node);
            };
            if (prevIndex < t) {
                for (int s = prevIndex + 1; s <= (onLine ? t - 1 : t); ++s)
                    crossing(s);
            } else {
                for (int s = prevOnLine ? prevIndex - 1 : prevIndex; s >= t + 1; --s)
                    crossing(s);
            }
        }
        if (h < n) {
            SliceNode* node = NewNode(q, t, onLine ? SliceNode::OnLine : SliceNode::Vertex);
            Register(node);
            link(node);
        } else {
            last->next = first;
            first->previous = last;
        }
        prevIndex = t;
        prevOnLine = onLine;
    }
    ClassifyCrossings();
}

// A run is a stretch of boundary lying along scanline b. Its ends take the
// kinds that let the band below turn along it and the band above find it:
//   run leftwards (interior below): first end 2 when the boundary came up to
//   it, else 3; last end 1 when the boundary goes down from it, else 3; the
//   nodes between 3; every node whose upper side is outside is used by the
//   band below only.
//   run rightwards (interior above): first end 2 when the boundary came up,
//   else 1; last end 2 when the boundary goes up from it, else 1 when it also
//   came up, else 3; the nodes between 2.
inline void ScanlineSlicer::ClassifyRun(SliceNode* start, int b, bool& expectEntry)
{
    auto onLine = [b](const SliceNode* node) {
        return node && node->scanline == b && node->kind != SliceNode::Vertex;
    };
    auto below = [b](const SliceNode* node) { return !node || node->scanline < b; };

    const size_t limit = pool_.size();
    SliceNode* first = start;
    size_t steps = 0;
    while (onLine(first->previous) && first->previous != start && ++steps <= limit)
        first = first->previous;
    if (first->previous == start || steps > limit) {
        // The whole ring lies on the scanline: no crossing to classify.
        for (SliceNode* node = start; node && !node->classified; node = node->next)
            node->classified = true;
        return;
    }
    std::vector<SliceNode*> run{first};
    while (onLine(run.back()->next) && run.back()->next != first && run.size() <= limit)
        run.push_back(run.back()->next);

    SliceNode* last = run.back();
    const bool cameUp = below(first->previous);
    const bool goesDown = below(last->next);
    const bool leftwards = last->point.x < first->point.x;
    for (SliceNode* node : run) {
        node->classified = true;
        node->kind = leftwards ? SliceNode::OnLine : SliceNode::Exit;
        node->belowOnly = leftwards;
    }
    if (leftwards) {
        first->kind = cameUp ? SliceNode::Exit : SliceNode::OnLine;
        first->belowOnly = cameUp;
        last->kind = goesDown ? SliceNode::Entry : SliceNode::OnLine;
        last->belowOnly = goesDown;
    } else {
        first->kind = cameUp ? SliceNode::Exit : SliceNode::Entry;
        last->kind = !goesDown ? SliceNode::Exit : cameUp ? SliceNode::Entry : SliceNode::OnLine;
    }
    if (cameUp && !goesDown)
        expectEntry = true; // the run was an exit
    else if (!cameUp && goesDown)
        expectEntry = false; // the run was an entry
}

inline void ScanlineSlicer::ClassifyCrossings()
{
    bool expectEntry = true;
    for (int b = 0; b < static_cast<int>(scanlines_.size()); ++b) {
        auto side = [b](const SliceNode* node) {
            if (!node || node->scanline < b)
                return -1;
            if (node->scanline == b && node->kind != SliceNode::Vertex)
                return 0;
            return 1;
        };
        for (auto& [x, node] : scanlines_[static_cast<size_t>(b)].nodes) {
            if (node->kind != SliceNode::OnLine || node->classified)
                continue;
            if (side(node->previous) == 0 || side(node->next) == 0) {
                ClassifyRun(node, b, expectEntry);
                continue;
            }
            node->classified = true;
            const int a = side(expectEntry ? node->previous : node->next);
            const int c = side(expectEntry ? node->next : node->previous);
            if (a == c)
                continue; // touches the scanline from one side
            node->kind = expectEntry ? SliceNode::Entry : SliceNode::Exit;
            expectEntry = !expectEntry;
        }
    }
}

inline ScanlineSlicer::Entry ScanlineSlicer::FindNode(int s, const SliceNode* node)
{
    // A node is filed only on its own scanline.
    if (node->filed && node->scanline == s)
        return node->entry;
    return scanlines_[static_cast<size_t>(s)].nodes.end();
}

inline SliceNode* ScanlineSlicer::NextExitRight(int s, Entry from)
{
    auto& nodes = scanlines_[static_cast<size_t>(s)].nodes;
    if (from == nodes.end())
        return nullptr;
    for (auto it = std::next(from); it != nodes.end(); ++it)
        if (it->second->kind == SliceNode::Exit || it->second->kind == SliceNode::OnLine)
            return it->second;
    return nullptr;
}

inline SliceNode* ScanlineSlicer::PreviousEntryLeft(int s, Entry from)
{
    auto& nodes = scanlines_[static_cast<size_t>(s)].nodes;
    if (from == nodes.end())
        return nullptr;
    for (auto it = from; it != nodes.begin();) {
        --it;
        if (it->second->kind == SliceNode::Entry || it->second->kind == SliceNode::OnLine)
            return it->second;
    }
    return nullptr;
}

namespace {

void Detach(SliceNode* node)
{
    if (node->previous && node->previous->next == node)
        node->previous->next = nullptr;
    if (node->next && node->next->previous == node)
        node->next->previous = nullptr;
    node->previous = nullptr;
}

} // namespace

inline void ScanlineSlicer::DropBelowOnly(int s)
{
    auto& nodes = scanlines_[static_cast<size_t>(s)].nodes;
    for (auto it = nodes.begin(); it != nodes.end();) {
        SliceNode* node = it->second;
        if (!node->belowOnly) {
            ++it;
            continue;
        }
        Detach(node);
        node->next = nullptr;
        node->filed = false;
        it = nodes.erase(it);
    }
}

inline void ScanlineSlicer::ExtractBands(std::deque<ClosedPolygon>& rest, std::deque<ClosedPolygon>* firstBand, int mode)
{
    const int count = static_cast<int>(scanlines_.size());
    if (count == 0)
        return;
    int dropped = -1;
    auto lower = [&](int pos) -> SliceNodeMap& {
        if (dropped < pos) {
            DropBelowOnly(pos); // the band below is done with them
            dropped = pos;
        }
        return scanlines_[static_cast<size_t>(pos)].nodes;
    };
    int pos = 0;
    while (lower(pos).empty() && pos < count - 1)
        ++pos;
    bool isFirstBand = true;
    // Every step either consumes a node or moves left along the upper
    // scanline, so a walk is bounded; the guard only keeps a corrupt ring finite.
    const size_t stepLimit = 4 * pool_.size() + 16;
    while (pos < count - 1) {
        if (lower(pos).empty() || (scanlines_[static_cast<size_t>(pos + 1)].nodes.empty() && !twoBand_)) {
            ++pos;
            isFirstBand = false;
            continue;
        }
        std::deque<ClosedPolygon>& out = (isFirstBand && firstBand) ? *firstBand : rest;
        ClosedPolygon& polygon = out.emplace_back();
        SliceNode* c = lower(pos).begin()->second;
        for (size_t steps = 0; c && steps < stepLimit; ++steps) {
            if (mode >= 0 && mode <= 2)
                polygon.points.push_back(Mapped(c->point, mode));
            if (c->scanline == pos) {
                const Entry entry = FindNode(pos, c);
                if (entry == lower(pos).end())
                    break;
                Detach(c);
                SliceNode* next = c->next;
                if (!next && (c->kind == SliceNode::Entry || c->kind == SliceNode::OnLine))
                    next = NextExitRight(pos, entry);
                lower(pos).erase(entry);
                c->filed = false;
                c->next = nullptr;
                c = next;
            } else if (!c->next) {
                c = nullptr;
            } else if (c->next->scanline == pos) {
                c = c->next;
            } else if (c->kind == SliceNode::Vertex || c->kind == SliceNode::Entry || c->scanline != pos + 1) {
                c = nullptr;
            } else {
                c = PreviousEntryLeft(pos + 1, FindNode(pos + 1, c));
            }
        }
    }
}


namespace {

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


inline void SubtractConvex(const ClosedPolygon& a, const ClosedPolygon& b, std::deque<ClosedPolygon>& output)
{
    std::deque<ClosedPolygon> current{a};
    std::deque<ClosedPolygon> next;
    const size_t m = b.Count();
    for (size_t i = 0; i < m; ++i) {
        const Vec2 origin = b.points[i];
        Vec2 u = b.points[(i + 1) % m] - origin;
        if (u.Length() < 1e-8f)
            continue; // an edge without direction cuts nothing
        u.Normalize();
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
        current.swap(next);
        next.clear();
    }
}


inline void SliceIntoBands(const ClosedPolygon& polygon, float y0, float step, std::deque<ClosedPolygon>& rest,
                           std::deque<ClosedPolygon>* firstBand, int mode)
{
    if (polygon.points.size() < 3)
        return;
    ScanlineSlicer slicer(polygon);
    slicer.SetScanlines(y0, step);
    slicer.BuildNodes();
    slicer.ExtractBands(rest, firstBand, mode);
}

} // namespace tarvik::reference
