#pragma once
// The base of every editable shape of the 3D plant world. A shape is an item of
// the scene model in its own slot (deleting the shape removes the slot with
// it) and one record of an archive (shape_file.h has the record). It keeps the
// simulation object it stands for, its node record with the interior and
// exterior meshes, their lights, the meshes stored with it, the tesselation
// counts of the generators and the editor's overlay node, and turns an edit
// into new geometry through Refresh and Rebuild.
#include "core/archive/archive.h"
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"
#include "engine/gfx/light_parameters.h"
#include "engine/scene/engine_item.h"
#include "world/model/shape_nodes.h"
#include "world/model/shape_state.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tarvik {

class FACE_TEX_INFO;
class SceneNodePolygon;
class SimObjBase;
struct WalkRecord;

// The saved copy of one mesh node (used while the shape has no nodes).
struct StoredMesh {
    std::deque<std::pair<int32_t, int32_t>> faceGroups; // first vertex, count
    int32_t format = 0;
    int32_t stride = 0;
    int32_t count = 0;
    std::vector<uint8_t> bytes;
    bool present = false;

    void Clear() { *this = StoredMesh(); }
};

// A light of a shape as new shapes make it: a white point light.
LightParameters DefaultShapeLight();

// What the creator of a shape hands its constructor.
struct ShapeContext {
    EngineSlot* parentSlot = nullptr; // the slot below which the shape's own slot is made
    SimObjBase* simObject = nullptr;
    void* parent = nullptr; // kept, not used by the base
};

// One walk record of a shape's stair or ramp transition, in world space
// (shape_walk.h builds the graph from them). outlines[0] is the strip at the
// from side, outlines[1] at the to side; one left empty is not part of the
// record. Each side present adds two links, in side order: the transition's
// own walk area, then the layer's walk area at that side.
struct WalkRecord {
    EngineItem* item = nullptr; // the item whose walk area it refers to
    int32_t area = 0;           // that walk area's index (the transition's, or 0)
    float weight = 1.0f;
    ClosedPolygon outlines[2];
    std::vector<std::pair<EngineItem*, int32_t>> links; // item, walk-area index
    // A stairway's connection: the guide path its entry into the record's
    // item starts (0 up, 1 down).
    int32_t path = 0;
};

class PortalShape : public EngineItem, public Archiver {
public:
    PortalShape(const ShapeContext& context, int flag);
    ~PortalShape() override;
    PortalShape(const PortalShape&) = delete;
    PortalShape& operator=(const PortalShape&) = delete;

    // The code of the shape record (shape_file.h); 0 for classes without one.
    virtual int32_t ShapeTypeCode() const { return 0; }

    // --- EngineItem's operations that the base answers.
    NodeModifier* MakeSelectionFlash() override;
    bool IsHidden() const override { return !AreNodesVisible(); }
    virtual bool AreNodesVisible() const;
    void Render(ViewSurface* view, int extrasOnly) override;
    void UpdateBox() override { UpdateBoundingBox(); }
    virtual void UpdateBoundingBox() {}

    // --- The shape's own operations.
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    virtual void BuildInteriorMesh() = 0;
    virtual void BuildExteriorMesh() = 0;
    virtual Vec3 GetCenter() const { return GetBoxCentre(); }
    virtual Vec3 GetReferencePoint() const { return GetCenter(); }
    virtual void BuildWalkPaths() {}
    // Resets the walk graph's surface grids to one: flat at the floor's world
    // height over the inset outline's bounds (shape_walk.cpp).
    virtual void BuildWalkSurface();
    virtual void DrawFootprintOverlay();
    virtual void DrawShapeOverlay() {}
    virtual bool GetOutline(ClosedPolygon& outline, bool inset) const = 0;
    // Appends the records of the shape's transitions: all of them for area -1,
    // else those whose layers are the shape's, with the sides that touch area
    // and their links (shape_walk.cpp).
    virtual void BuildWalkData(std::vector<WalkRecord>& out, EngineItem* item, int32_t area);
    virtual void UpdateDerivedGeometry() {}
    virtual void Refresh();
    // Shows each face's material on the mesh group it textures.
    virtual void ShowFaceMaterials() {}
    virtual void AssignTextureByName(const MaterialId& material, int side) = 0;
    virtual bool ReadOldFormat(Archive& archive);
    virtual void LockPosition() {}
    virtual void UnlockPosition() {}
    virtual Vec3 GetFloorPoint(bool flag) const = 0;
    virtual Vec3 GetCeilingPoint(bool flag) const = 0;
    virtual std::unique_ptr<PortalShape> Clone(bool createNodes) const = 0;
    virtual void CopyFrom(const PortalShape& other);
    virtual bool HasWalkingArea() const { return false; }
    virtual bool IsPolygonal() const { return false; }
    virtual bool IsGround() const { return false; }
    virtual bool IsProcessAreaShape() const { return false; }
    virtual bool IsStairway() const { return false; }
    virtual bool IsPolyObject() const { return false; }

    void Rebuild();
    void SetNodeTransforms(bool identity);
    void SetDepthBias(int32_t value);
    int32_t GetDepthBias() const { return depthBias; }
    void SetTesselationU(int32_t n) { tesselationU = n; Refresh(); }
    void SetTesselationV(int32_t n) { tesselationV = n; Refresh(); }
    void SetTesselationTB(int32_t n) { tesselationTB = n; Refresh(); }
    int32_t GetTesselationU() const { return tesselationU; }
    int32_t GetTesselationV() const { return tesselationV; }
    int32_t GetTesselationTB() const { return tesselationTB; }
    // The node record's see-through flags: on, the exterior is drawn
    // see-through (and the interior not); off, both are opaque. The names are
    // the program's; shapes are always lit.
    void SetExteriorLighting(bool on);
    bool GetExteriorLighting() const;
    Vec3 GetWorldCenter() const { return TransformCoord(GetCenter(), GetWorldMatrix()); }
    Vec3 GetWorldAnchor() const { return TransformCoord(GetAnchor(), GetWorldMatrix()); }
    Vec3 GetWorldCorner(int which) const;
    Vec3 GetWorldReferencePoint() const { return TransformCoord(GetReferencePoint(), GetWorldMatrix()); }
    bool IsBoundToProcessArea() const;
    PortalShape* GetParentShape() const;
    PortalShape* FindGround(bool includeSelf);
    void SetUseParentLights(bool on);
    void MakeDefaultLights();

    // Where the shape's archive values come and go (shape_file.cpp).
    void WriteBaseBody(Archive& archive);
    void ReadBaseBody(Archive& archive, float version);

    // The walking area the shape walks in, sharing its walk data; made on
    // first use. Null without walk data.
    WalkingArea* GetShapeWalkingArea();
    // Takes a walking area of the scene (one read back from a file, which
    // stood for this shape's floor) as the shape's own: it shares the
    // shape's walk data and walks the graph the shape builds. Nothing
    // without walk data.
    void TakeWalkingArea(WalkingArea& area);

    ShapeNodeRecord* GetNodes() const { return nodes.get(); }
    SceneNodeTriMesh* InteriorMesh() const { return nodes ? nodes->InteriorMesh() : nullptr; }
    SceneNodeTriMesh* ExteriorMesh() const { return nodes ? nodes->ExteriorMesh() : nullptr; }
    SimObjBase* GetSimObject() const { return simObject; }
    void SetSimObject(SimObjBase* object) { simObject = object; }
    // The second object linked beside the simulation object (the context's parent).
    void* GetParentObject() const { return parent; }
    void SetParentObject(void* object) { parent = object; }

    bool noMaterialRefs = false;
    bool reservedByte = false;
    bool useParentLights = false;
    StoredMesh interiorMesh;
    StoredMesh exteriorMesh;
    bool meshFromFile = false;
    std::map<int32_t, int32_t> transitionAreas;
    bool builtOnce = false;
    SceneNodePolygon* overlayNode = nullptr; // one of the record's extra nodes
    bool wireframe = false;
    FACE_TEX_INFO* currentFaceTextures = nullptr; // not owned
    std::list<int32_t> childTypeCodes;
    bool needsDefaultLights = false;
    float outlineInset = 50.0f;
    float outlineOutset = 50.0f;
    bool highlighted = false;
    std::vector<LightParameters> interiorLights;
    std::vector<LightParameters> exteriorLights;
    Vec3 pivot;

protected:
    // Makes the two mesh nodes of the record, when there is one.
    void MakeMeshNodes();
    // Adds an overlay node to the record's extra nodes (hidden at first).
    void MakeOverlayNode();

    SimObjBase* simObject = nullptr;
    void* parent = nullptr;
    int32_t tesselationU = 0;
    int32_t tesselationV = 0;
    int32_t tesselationTB = 0;
    std::unique_ptr<ShapeNodeRecord> nodes;
    int32_t depthBias = 0;
    WalkingAreaReference walkingArea; // owned; transitions into the shape observe it
};

// Each visits the items of a slot, then its children, and acts on the shapes.
void RefreshShapesInSlot(EngineSlot* slot);
void SetNodeTransformsInSlot(EngineSlot* slot, bool identity);
void SetOverlayHiddenInSlot(EngineSlot* slot, bool hide);
void ApplyParentLightsInSlot(EngineSlot* slot);
// ApplyParentLightsInSlot from the scene's world root.
void ApplyParentLightsInScene();
class PolygonalPortalShape;
// Calls operation on every polygonal shape of the slot tree.
void ApplyToPolygonalShapesInSlot(EngineSlot* slot, void (*operation)(PolygonalPortalShape&, int32_t, int32_t),
                                  int32_t a, int32_t b);

// Sets the outline to the rectangle (a.x, a.y), (a.x, b.y), (b.x, b.y), (b.x, a.y).
void SetRectangleOutline(std::vector<Vec2>& outline, const Vec2& a, const Vec2& b);
// The cross-hair through point clipped to the polygon (a ring of Vec3 in x/z):
// the segments along x and along z that lie inside it, as pairs of end points.
void FindPolygonCrossings(const std::vector<Vec3>& polygon, const Vec3& point, std::vector<Vec3>& alongX,
                          std::vector<Vec3>& alongZ);

// The handle through which a simulation object holds the shape that anchors
// it. The shape's slot owns nothing: dropping the handle deletes the shape,
// which removes its slot.
class ShapeHandle;

} // namespace tarvik
