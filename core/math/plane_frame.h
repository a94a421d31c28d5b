#pragma once
// Frames in the plane of a planar outline, and the ear-clipping triangulator
// of the mesh generators, which cuts an outline of opaque vertex records into
// triangles. A record starts with its position: two floats (x, y) when it is
// shorter than 12 bytes, else three (x, y, z).
#include "core/math/matrix.h"

#include <cstddef>
#include <span>

namespace tarvik {

// A frame at the origin whose y axis is the normalised normal; the identity
// for a zero normal.
Matrix4 FrameFromNormal(const Vec3& normal);
// The world-to-plane transform of planar points, under which they run
// counter-clockwise in x and y; the identity when they span no plane.
Matrix4 PlaneFrameOfPoints(std::span<const Vec3> points);
// The same for the positions of n vertex records, with an optional z axis.
Matrix4 PlaneFrameOfRecords(const void* records, size_t recordSize, int n, const Vec3* normal);
// Whether the record positions, taken through frame, run clockwise.
bool IsWoundClockwise(const void* records, size_t recordSize, int n, const Matrix4& frame);

// One vertex of the ring the ear clipper works on.
struct EarNode {
    const unsigned char* record = nullptr; // the ring's copy of the vertex record
    size_t recordSize = 0;
    Vec2 position;
    EarNode* next = nullptr;
    EarNode* previous = nullptr;
};

// Writes n - 2 triangles, each as three whole records, into output (room for
// 3 (n - 2) records). Records shorter than two floats are refused.
void EarClipTriangulate(const void* records, size_t recordSize, int n, void* output);
// Whether the diagonal from p to the node after the candidate crosses a ring
// edge, or the candidate triangle holds another vertex.
bool EarIsBlocked(const EarNode* ring, const EarNode* p);
bool EarContainsVertex(const EarNode* p);

} // namespace tarvik
