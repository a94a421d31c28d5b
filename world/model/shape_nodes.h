#pragma once
// The scene nodes of one shape: the interior and exterior mesh nodes, the
// extra nodes drawn on request (the editor overlay among them), the light
// lists that light each mesh node and the nodes whose transforms place those
// lights, and the lighting switch of each mesh node.
#include "engine/gfx/light_parameters.h"
#include "engine/scene/flash_modifier.h"
#include "engine/scene/scene_nodes.h"

#include <memory>
#include <vector>

namespace tarvik {

class GFXView;
class PortalShape;

class ShapeNodeRecord {
public:
    ShapeNodeRecord() = default;
    ~ShapeNodeRecord() { Release(); }
    ShapeNodeRecord(const ShapeNodeRecord&) = delete;
    ShapeNodeRecord& operator=(const ShapeNodeRecord&) = delete;

    // Destroys both mesh nodes and every extra node.
    void Release();

    // Draws the parts asked for; the shape's render hook calls it with
    // (true, true, false), or (false, false, true) for the extra nodes only.
    // Each mesh node is lit by its switch, unless the view draws unlit.
    void Render(GFXView* view, bool interior, bool exterior, bool extras);
    // Slot 0 takes the view's default light; the list's lights follow from
    // slot 1, moved by their placing node, as far as the view has slots. Slots
    // that the previous call used beyond this list are switched off.
    void ApplyLights(GFXView* view, bool interior);

    SceneNodeTriMesh* InteriorMesh() const { return dynamic_cast<SceneNodeTriMesh*>(interiorNode.get()); }
    SceneNodeTriMesh* ExteriorMesh() const { return dynamic_cast<SceneNodeTriMesh*>(exteriorNode.get()); }

    std::unique_ptr<SceneNode> interiorNode;
    std::unique_ptr<SceneNode> exteriorNode;
    std::vector<std::unique_ptr<SceneNode>> extraNodes;
    SceneNode* interiorLightNode = nullptr; // not owned
    SceneNode* exteriorLightNode = nullptr; // not owned
    std::vector<LightParameters>* interiorLights = nullptr; // not owned
    std::vector<LightParameters>* exteriorLights = nullptr; // not owned
    // Whether each mesh node is lit; shapes are drawn opaque from both sides.
    uint8_t interiorLighting = 0;
    uint8_t exteriorLighting = 0;
    float interiorAlpha = 0.5f;
    float exteriorAlpha = 0.5f;

    // The slot count that the last ApplyLights left on, kept across shapes.
    static int32_t lightSlotsInUse;
};

// The selection flash of a shape: flashes the shape's exterior node by its colour.
class NodeModifierFlashingForEditor : public NodeModifierFlash {
public:
    NodeModifierFlashingForEditor(PortalShape* shape, NodeModifier** ownerSlot);
    // Leaves the exterior colour at zero.
    ~NodeModifierFlashingForEditor() override;
    void Advance() override;

    PortalShape* shape; // not owned; null when the shape went first
};

} // namespace tarvik
