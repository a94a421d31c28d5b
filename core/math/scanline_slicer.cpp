#include "core/math/scanline_slicer.h"

#include "core/base/float_to_int.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace tarvik {

namespace {

constexpr float LowestFloat = -std::numeric_limits<float>::max();
constexpr float LargestFloat = std::numeric_limits<float>::max();

Vec2 Mapped(const Vec2& p, int mode)
{
    return mode == 1 ? Vec2(-p.y, p.x) : mode == 2 ? Vec2(p.y, -p.x) : p;
}

} // namespace

void ScanlineSlicer::SetScanlines(float y0, float step)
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

void ScanlineSlicer::MakeScanlines(size_t count)
{
    scanlines_.assign(count, Scanline{});
}

void ScanlineSlicer::SetTwoBands()
{
    step_ = -1.0f;
    twoBand_ = true;
    MakeScanlines(3);
    scanlines_[0].y = LowestFloat;
    scanlines_[1].y = 0.0f;
    scanlines_[2].y = LargestFloat;
}

int ScanlineSlicer::ScanlineOf(const Vec2& p, bool& onLine) const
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

SliceNode* ScanlineSlicer::NewNode(const Vec2& p, int scanline, int kind)
{
    SliceNode& node = pool_.emplace_back();
    node.point = p;
    node.scanline = scanline;
    node.kind = kind;
    return &node;
}

namespace {

// Orders floats as < does, with -0 and 0 as one value (the points are finite).
uint32_t OrderedBits(float x)
{
    if (x == 0.0f)
        x = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

} // namespace

// Files every node on its scanline in x order, equal x in the order made.
// A few nodes are sorted by insertion, more by a stable radix sort of the x
// bits, after which each node is appended to its own scanline.
void ScanlineSlicer::FileNodes()
{
    const size_t n = pool_.size();
    auto link = [this](SliceNode* node, SliceNode*& left) {
        node->left = left;
        node->filed = true;
        if (left)
            left->right = node;
        else
            scanlines_[static_cast<size_t>(node->scanline)].first = node;
        left = node;
    };
    if (n <= 64) {
        struct Key {
            uint64_t place; // scanline, then x
            SliceNode* node;
        };
        Key keys[64];
        for (size_t i = 0; i < n; ++i) {
            const Key key{static_cast<uint64_t>(static_cast<uint32_t>(pool_[i].scanline)) << 32 |
                              OrderedBits(pool_[i].point.x),
                          &pool_[i]};
            size_t j = i;
            for (; j > 0 && keys[j - 1].place > key.place; --j)
                keys[j] = keys[j - 1];
            keys[j] = key;
        }
        SliceNode* left = nullptr;
        for (size_t i = 0; i < n; ++i) {
            if (left && left->scanline != keys[i].node->scanline)
                left = nullptr;
            link(keys[i].node, left);
        }
        return;
    }
    std::vector<uint32_t> scratch(4 * n); // one block for the keys, the order and their copies
    uint32_t* bits = scratch.data();
    uint32_t* order = bits + n;
    uint32_t* nextBits = order + n;
    uint32_t* nextOrder = nextBits + n;
    for (size_t i = 0; i < n; ++i) {
        bits[i] = OrderedBits(pool_[i].point.x);
        order[i] = static_cast<uint32_t>(i);
    }
    for (int shift = 0; shift < 32; shift += 8) {
        size_t count[257] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[((bits[i] >> shift) & 0xFFu) + 1];
        if (count[((bits[0] >> shift) & 0xFFu) + 1] == n)
            continue; // one digit for all: the order stands
        for (size_t d = 1; d < 257; ++d)
            count[d] += count[d - 1];
        for (size_t i = 0; i < n; ++i) {
            const size_t to = count[(bits[i] >> shift) & 0xFFu]++;
            nextBits[to] = bits[i];
            nextOrder[to] = order[i];
        }
        std::swap(bits, nextBits);
        std::swap(order, nextOrder);
    }
    std::vector<SliceNode*> lastOn(scanlines_.size(), nullptr);
    for (size_t k = 0; k < n; ++k)
        link(&pool_[order[k]], lastOn[static_cast<size_t>(pool_[order[k]].scanline)]);
}

void ScanlineSlicer::Unfile(SliceNode* node)
{
    if (node->left)
        node->left->right = node->right;
    else
        scanlines_[static_cast<size_t>(node->scanline)].first = node->right;
    if (node->right)
        node->right->left = node->left;
    node->left = node->right = nullptr;
    node->filed = false;
}

void ScanlineSlicer::BuildNodes()
{
    const size_t n = polygon_.Count();
    if (n < 3 || scanlines_.empty())
        return;
    // Positions key the x-ordered maps: a point that is not a number has no place there.
    for (const Vec2& p : polygon_.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    // Each point's scanline first, to count the crossings: the pool is
    // reserved whole, since the ring links point into it.
    std::vector<int> lineOf(n); // the scanline, negated and less one when on it
    for (size_t h = 0; h < n; ++h) {
        bool onLine = false;
        const int s = ScanlineOf(polygon_.points[h], onLine);
        lineOf[h] = onLine ? -s - 1 : s;
    }
    auto line = [&](size_t h) { return lineOf[h] < 0 ? -lineOf[h] - 1 : lineOf[h]; };
    auto onLineOf = [&](size_t h) { return lineOf[h] < 0; };
    size_t total = n;
    for (size_t h = 1; h <= n; ++h) {
        const int p = line(h - 1), t = line(h % n);
        if (p < t)
            total += static_cast<size_t>(std::max(0, (onLineOf(h % n) ? t - 1 : t) - p));
        else if (p > t)
            total += static_cast<size_t>(std::max(0, (onLineOf(h - 1) ? p - 1 : p) - t));
    }
    pool_.clear();
    pool_.reserve(total);

    SliceNode* last = nullptr;
    auto link = [&](SliceNode* node) {
        node->previous = last;
        last->next = node;
        last = node;
    };

    bool prevOnLine = onLineOf(0);
    int prevIndex = line(0);
    SliceNode* first = NewNode(polygon_.points[0], prevIndex, prevOnLine ? SliceNode::OnLine : SliceNode::Vertex);
    last = first;

    for (size_t h = 1; h <= n; ++h) {
        const Vec2& q = polygon_.points[h % n];
        const bool onLine = onLineOf(h % n);
        const int t = line(h % n);
        if (t != prevIndex) {
            const Vec2 v = last->point;
            auto crossing = [&](int s) {
                const float ys = scanlines_[static_cast<size_t>(s)].y;
                const float dy = q.y - v.y;
                const float k = std::fabs(dy) > 1e-8f ? (ys - v.y) / dy : 0.0f;
                link(NewNode({(1.0f - k) * v.x + k * q.x, ys}, s, SliceNode::OnLine));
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
            link(NewNode(q, t, onLine ? SliceNode::OnLine : SliceNode::Vertex));
        } else {
            last->next = first;
            first->previous = last;
        }
        prevIndex = t;
        prevOnLine = onLine;
    }
    FileNodes();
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
void ScanlineSlicer::ClassifyRun(SliceNode* start, int b, bool& expectEntry)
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

void ScanlineSlicer::ClassifyCrossings()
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
        for (SliceNode* node = scanlines_[static_cast<size_t>(b)].first; node; node = node->right) {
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

ScanlineSlicer::Entry ScanlineSlicer::FindNode(int s, const SliceNode* node)
{
    // A node is filed only on its own scanline.
    return node->filed && node->scanline == s ? const_cast<SliceNode*>(node) : nullptr;
}

SliceNode* ScanlineSlicer::NextExitRight(int, Entry from)
{
    if (!from)
        return nullptr;
    for (SliceNode* node = from->right; node; node = node->right)
        if (node->kind == SliceNode::Exit || node->kind == SliceNode::OnLine)
            return node;
    return nullptr;
}

SliceNode* ScanlineSlicer::PreviousEntryLeft(int, Entry from)
{
    if (!from)
        return nullptr;
    for (SliceNode* node = from->left; node; node = node->left)
        if (node->kind == SliceNode::Entry || node->kind == SliceNode::OnLine)
            return node;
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

void ScanlineSlicer::DropBelowOnly(int s)
{
    for (SliceNode* node = scanlines_[static_cast<size_t>(s)].first; node;) {
        SliceNode* right = node->right;
        if (node->belowOnly) {
            Detach(node);
            node->next = nullptr;
            Unfile(node);
        }
        node = right;
    }
}

void ScanlineSlicer::ExtractBands(std::deque<ClosedPolygon>& rest, std::deque<ClosedPolygon>* firstBand, int mode)
{
    const int count = static_cast<int>(scanlines_.size());
    if (count == 0)
        return;
    int dropped = -1;
    // The leftmost node still filed on scanline pos, once the band below is
    // done with its below-only nodes.
    auto lower = [&](int pos) -> SliceNode* {
        if (dropped < pos) {
            DropBelowOnly(pos);
            dropped = pos;
        }
        return scanlines_[static_cast<size_t>(pos)].first;
    };
    int pos = 0;
    while (!lower(pos) && pos < count - 1)
        ++pos;
    bool isFirstBand = true;
    // Every step either consumes a node or moves left along the upper
    // scanline, so a walk is bounded; the guard only keeps a corrupt ring finite.
    const size_t stepLimit = 4 * pool_.size() + 16;
    while (pos < count - 1) {
        if (!lower(pos) || (!scanlines_[static_cast<size_t>(pos + 1)].first && !twoBand_)) {
            ++pos;
            isFirstBand = false;
            continue;
        }
        std::deque<ClosedPolygon>& out = (isFirstBand && firstBand) ? *firstBand : rest;
        ClosedPolygon& polygon = out.emplace_back();
        SliceNode* c = lower(pos);
        for (size_t steps = 0; c && steps < stepLimit; ++steps) {
            if (mode >= 0 && mode <= 2)
                polygon.points.push_back(Mapped(c->point, mode));
            if (c->scanline == pos) {
                const Entry entry = FindNode(pos, c);
                if (!entry)
                    break;
                Detach(c);
                SliceNode* next = c->next;
                if (!next && (c->kind == SliceNode::Entry || c->kind == SliceNode::OnLine))
                    next = NextExitRight(pos, entry);
                Unfile(c);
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

void ClosedPolygon::SliceIntoBands(float y0, float step, std::deque<ClosedPolygon>& rest,
                                   std::deque<ClosedPolygon>* firstBand, int mode) const
{
    if (points.size() < 3)
        return;
    ScanlineSlicer slicer(*this);
    slicer.SetScanlines(y0, step);
    slicer.BuildNodes();
    slicer.ExtractBands(rest, firstBand, mode);
}

} // namespace tarvik
