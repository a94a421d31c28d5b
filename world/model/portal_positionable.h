#pragma once
// The placement of the shapes that are moved and turned as a whole: an offset
// from the shape's own reference point and a rotation about it, the world
// matrix they make (or a fixed one that replaces them), moves and turns that
// carry the slot's other shapes or the shapes below along, an undo history,
// and the placement body the shape writes right after its own body.
//
// Body: vec3 position; two matrices read and dropped (v < 2.095); long locked
// 1/0; long variant; matrix rotation; vec3 process-area offset (v >= 1.792).
// Old body: blocks of 12 bytes position, 64 and 64 bytes dropped, 1 byte
// locked, 4 bytes variant, 64 bytes rotation, all little-endian.
#include "core/archive/archive.h"
#include "core/math/matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class EngineSlot;
class PortalShape;
class SceneNodeCoordSystem;

struct PlacementRecord {
    Vec3 position;
    Matrix4 rotation;
};

// The placement tool's switches (the editor sets them).
inline bool ApplyOnMainAndSubImages = false; // moves and turns take the whole slot
inline int32_t g_PlacementMode = 0;          // 0 position, 1 scale, 2 rotation, 3 resize plane
inline bool g_PlacementAxesShown = false;
inline bool g_PlacementAxesForced = false; // axes at the position whatever the mode
inline int32_t g_ResizeCornerSwitch = 0;
// The one coordinate-axes node; null while the editor window does not exist.
inline SceneNodeCoordSystem* g_PlacementAxes = nullptr;

class PortalPositionable {
public:
    PortalPositionable() = default;
    virtual ~PortalPositionable();
    PortalPositionable(const PortalPositionable&) = delete;
    PortalPositionable& operator=(const PortalPositionable&) = delete;

    // The shape's world matrix: the fixed one, or T(-c) R T(c) T(p) with c the
    // owner's reference point. Each placement keeps its own result.
    virtual const Matrix4& GetWorldMatrix() const;
    virtual void LockPosition();
    virtual void UnlockPosition();
    // Copies the other shape's placement when it has one.
    virtual void CopyFrom(const PortalShape& other);

    Vec3 GetWorldPosition() const;
    void MoveTo(const Vec3& target, bool moveChildren);
    void Rotate(const Matrix4& r);
    void MoveReferencePointTo(const Vec3& target);
    void GetPositionAndRotation(PlacementRecord& out) const { out = {position, rotation}; }
    void SetPositionAndRotation(const PlacementRecord& in) { position = in.position; rotation = in.rotation; }
    // Places the editor's axes on this shape as the tool's mode asks.
    void Update();

    void SetFixedWorldMatrix(const Matrix4& m);
    void ClearFixedWorldMatrix() { fixedWorldMatrix.reset(); }
    bool HasFixedWorldMatrix() const { return fixedWorldMatrix != nullptr; }
    const Matrix4* GetFixedWorldMatrix() const { return fixedWorldMatrix.get(); }
    void BakeFixedWorldMatrix(const Matrix4& r, const Vec3& p);
    bool HasSameUpDirection(const PortalPositionable* other) const;

    void PushHistory();
    void UndoPlacement();
    bool HasHistory() const { return !history.empty(); }
    const std::vector<PlacementRecord>& GetHistory() const { return history; }

    void Write(Archive& archive) const;
    // False when a value could not be read.
    bool Read(Archive& archive, float version);
    bool ReadOldFormat(Archive& archive);

    Vec3 position;
    Matrix4 rotation;
    PortalShape* owner = nullptr; // the shape itself, set by its constructor
    bool positionLocked = false;
    int32_t variant = 0;
    Vec3 processAreaOffset;

private:
    bool IsCurrent(const PlacementRecord& record) const;

    std::vector<PlacementRecord> history; // oldest first
    std::unique_ptr<Matrix4> fixedWorldMatrix;
    mutable Matrix4 worldResult;
};

// The placement of a shape, or null for a shape that has none.
PortalPositionable* PlacementOf(PortalShape* shape);
const PortalPositionable* PlacementOf(const PortalShape* shape);

// Make and destroy the editor's one axes node (owned here; the editor draws it).
void CreatePlacementAxes();
void DestroyPlacementAxes();

} // namespace tarvik
