#pragma once
// Cuts one counter-clockwise polygon along horizontal scanlines into band
// polygons, each one connected part of the input between two neighbouring
// scanlines, traced counter-clockwise. The polygon becomes a ring of nodes
// (its vertices plus every crossing of an edge with a scanline), each filed on
// the scanline at or below it in x order; crossings are marked as entries or
// exits, and the bands are walked one by one, consuming each band's lower
// scanline.
#include "core/math/closed_polygon.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tarvik {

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
    // While filed, the node's neighbours on its scanline in x order (equal x
    // in the order the nodes were made): one sort when the ring is built,
    // then unlinked as the walk consumes them.
    SliceNode* left = nullptr;
    SliceNode* right = nullptr;
    bool filed = false;
};

struct Scanline {
    float y = 0.0f;
    SliceNode* first = nullptr; // the leftmost node filed on it
};

class ScanlineSlicer {
public:
    // A filed node stands for its own place on its scanline; null is none.
    using Entry = SliceNode*;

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

    // The entry of node on scanline s, or null when it is not filed there.
    Entry FindNode(int s, const SliceNode* node);
    // Nearest entry after `from` whose node is of kind 2 or 3; null at the end.
    SliceNode* NextExitRight(int s, Entry from);
    // Nearest entry before `from` whose node is of kind 1 or 3; null at the beginning.
    SliceNode* PreviousEntryLeft(int s, Entry from);

    const std::vector<Scanline>& Scanlines() const { return scanlines_; }

    static constexpr size_t MaxScanlines = 1 << 18;

private:
    SliceNode* NewNode(const Vec2& p, int scanline, int kind);
    void MakeScanlines(size_t count);
    void FileNodes();
    void Unfile(SliceNode* node);
    void ClassifyRun(SliceNode* start, int b, bool& expectEntry);
    void DropBelowOnly(int s);

    const ClosedPolygon& polygon_;
    float step_ = -1.0f;
    bool twoBand_ = false;
    std::vector<Scanline> scanlines_;
    // Every node of this slicing, in the order made; reserved whole before
    // the first is made, so that the ring's pointers stay valid.
    std::vector<SliceNode> pool_;
};

// The polygon's points as a circular ring of nodes (scanline -1, kind 0) for
// ear clipping; owns its nodes.
class EarRing {
public:
    explicit EarRing(const ClosedPolygon& polygon);
    EarRing(const EarRing&) = delete;
    EarRing& operator=(const EarRing&) = delete;
    EarRing(EarRing&&) = default;
    // The node of point 0; null for fewer than 3 points.
    SliceNode* First() { return nodes_.empty() ? nullptr : &nodes_[0]; }

private:
    std::vector<SliceNode> nodes_;
};

// Whether the triangle (a, a.next, a.next.next) contains no other ring vertex
// (points on its edges count as contained).
bool IsEar(const SliceNode* a);

} // namespace tarvik
