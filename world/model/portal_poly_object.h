#pragma once
// A free-standing solid of stacked rings (boxes, pyramids, cylinders, cones
// and their copies), seen from outside only: floor from the first ring,
// ceiling from the last, the skin between the rings. A poly object can also be
// a text plane: a flat rectangle whose first wall shows the live picture of a
// 2D display element (its linked element). Text poly objects are registered so
// that the run-time can refresh all their pictures at once.
//
// Body: the polygonal body, the placement body, long 1 when the shape is
// arbitrary else 0, float text scale and long text texture size (v > 2.043).
// Old body: chunk 28, the polygonal old body, the placement's old body, a
// 1-byte block (arbitrary), chunk 29.
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

#include <memory>
#include <set>

namespace tarvik {

class Material;
class NODrawingData;

inline constexpr int32_t PolyObjectShapeCode = 8;

// Pictures painted for text planes are at most this many pixels an edge: the
// size comes from files.
inline constexpr int32_t MaxTextTextureSize = 4096;

class PortalPolyObject : public PolygonalPortalShape, public PortalPositionable {
public:
    // context.parent is the linked display element (a NODrawingData), or null.
    explicit PortalPolyObject(const ShapeContext& context);
    ~PortalPolyObject() override;

    int32_t ShapeTypeCode() const override { return PolyObjectShapeCode; }
    bool IsPolyObject() const override { return true; }
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override;
    void DrawFootprintOverlay() override {}
    bool ReadOldFormat(Archive& archive) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool flag) const override;
    Vec3 GetCeilingPoint(bool flag) const override;
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;
    void SyncFaceTextures() override;

    bool IsPlaceable() const override { return true; }
    Vec3 GetPlacementPosition() const override { return position; }
    void SetPlacementPosition(const Vec3& p) override { position = p; }

    // Paints the linked element into the text material; true when a new
    // picture was set. force repaints an element that did not change.
    bool RefreshNodeText(bool force);

    NODrawingData* GetLinkedElement() const { return static_cast<NODrawingData*>(parent); }
    void SetLinkedElement(NODrawingData* element) { parent = element; }
    // A simple plane with text and a linked element, of at least two rings of
    // two vertices: its first wall carries the text.
    bool IsTextPlane() const;
    Material* GetTextMaterial() const { return textMaterial.get(); }

    bool arbitraryShape = true;
    bool textMaterialAttached = false;
    float textScale = 0.0f;
    int32_t textTextureSize = 256;
    bool fitText = false;

private:
    void LinkExteriorFaces();
    void PlaceText();
    void JoinTextPolyObjects();

    std::unique_ptr<Material> textMaterial;
};

// The text poly objects of the program (those with noMaterialRefs set), by
// address; a poly object joins on Read and CopyFrom and leaves when destroyed.
const std::set<PortalPolyObject*>& TextPolyObjects();

// Registers the poly object's maker with the record factory (shape_file.h).
void RegisterPolyObjectShape();

} // namespace tarvik
