#pragma once
// The scene nodes of one shape: the interior and exterior mesh nodes, the
// extra nodes drawn on request (the editor overlay among them), the light
// lists that light each mesh node and the nodes whose transforms place those
// lights, and the see-through flag of each mesh node.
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
    // Each mesh node is drawn see-through by its flag (unless the view draws
    // opaque) and lit as far as the view's lighting and its materials allow.
    void Render(GFXView* view, bool interior, bool exterior, bool extras);
    // Slot 0 takes the view's default light; the list's lights follow from
    // slot 1, moved by their placing node, as far as the view has slots. Slots
    // that the previous call used beyond these are switched off, also when
    // there is no list, so that no shape is lit by the lights of the shape
    // drawn before it.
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
    // Whether each mesh node is drawn see-through, with ExteriorTransparency.
    uint8_t interiorTransparent = 0;
    uint8_t exteriorTransparent = 0;

    // The one opacity with which see-through nodes are drawn.
    static constexpr float ExteriorTransparency = 0.5f;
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
