/*
 * Draws a shape's scene nodes with the shape's own lights, and flashes its exterior node in the
 * editor. Render prepares each mesh, sets the view's light slots and draws at once, because
 * interior and exterior use the same slots in turn. The flash modifier reaches the exterior node
 * through the shape on each step, so it copes with nodes that come and go.
 */
#include "world/model/shape_nodes.h"

#include "engine/gfx/object_factory.h"
#include "engine/render/gfx_view.h"
#include "world/model/portal_shape.h"

namespace tarvik {

void ShapeNodeRecord::Release()
{
    interiorNode.reset();
    exteriorNode.reset();
    extraNodes.clear();
    // These do not own their nodes; cleared so that ApplyLights cannot follow a pointer to a
    // released one.
    interiorLightNode = exteriorLightNode = nullptr;
}

namespace {

// A mesh node is see-through by its flag, never in a view that draws opaque,
// and lit whenever the view lights (its materials may still be unlit).
void PrepareMesh(SceneNode* node, uint8_t transparent, const GFXView* view)
{
    auto* mesh = dynamic_cast<SceneNodeTriMesh*>(node);
    if (!mesh)
        return;
    const bool opaque = view && view->opaqueDrawing;
    mesh->alphaBlend = transparent != 0 && !opaque;
    mesh->constantAlpha = true;
    mesh->alphaValue = ShapeNodeRecord::ExteriorTransparency;
    mesh->lit = !view || view->lighting;
}

} // namespace

void ShapeNodeRecord::Render(GFXView* view, bool interior, bool exterior, bool extras)
{
    if (interior && interiorNode) {
        PrepareMesh(interiorNode.get(), interiorTransparent, view);
        ApplyLights(view, true);
        interiorNode->Render(view);
    }
    if (exterior && exteriorNode) {
        PrepareMesh(exteriorNode.get(), exteriorTransparent, view);
        ApplyLights(view, false);
        exteriorNode->Render(view);
    }
    if (extras)
        for (auto& node : extraNodes)
            node->Render(view);
}

// Slot 0 holds the first default light and the shape's lights start at 1. With 8 slots and 10
// lights, the first seven are used; with 2 lights, slots 3 to 7 go dark.
void ShapeNodeRecord::ApplyLights(GFXView* view, bool interior)
{
    if (!view)
        return;
    view->SetLight(0, GetDefaultLights().points[0]);
    view->LightEnable(0, true);
    const std::vector<LightParameters>* list = interior ? interiorLights : exteriorLights;
    SceneNode* placing = interior ? interiorLightNode : exteriorLightNode;
    int32_t slot = 1;
    if (list) {
        for (size_t k = 0; k < list->size() && slot < view->lightSlots; ++k, ++slot) {
            // A copy, so the transform below does not pile up on the stored light with every draw.
            LightParameters light = (*list)[k];
            if (placing)
                light.position = TransformCoord(light.position, placing->matrix);
            view->SetLight(slot, light);
            view->LightEnable(slot, true);
        }
    }
    // Every slot beyond these goes dark, whatever lit it before (the shape
    // drawn last, the frame's default lights): a shape's look must not depend
    // on what was drawn before it.
    for (int32_t k = slot; k < view->lightSlots; ++k)
        view->LightEnable(k, false);
}

NodeModifierFlashingForEditor::NodeModifierFlashingForEditor(PortalShape* shape, NodeModifier** ownerSlot)
    : NodeModifierFlash(ownerSlot), shape(shape)
{
}

NodeModifierFlashingForEditor::~NodeModifierFlashingForEditor()
{
    if (shape && shape->GetNodes() && shape->GetNodes()->exteriorNode)
        shape->GetNodes()->exteriorNode->colour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
}

void NodeModifierFlashingForEditor::Advance()
{
    if (!shape) {
        active = false;
        return;
    }
    ShapeNodeRecord* record = shape->GetNodes();
    // Nodes without an exterior one: wait, still active, without advancing the flash.
    if (record && !record->exteriorNode)
        return;
    NodeModifier::Advance();
    SceneNode* node = record ? record->exteriorNode.get() : nullptr;
    // Mode 1 keeps flashing; 2 leaves a steady red and 3 clears the colour, and both then end the
    // modifier.
    switch (mode) {
    case 0: active = false; break;
    case 1:
        if (node)
            node->colour = GetFlashColour();
        break;
    case 2:
        if (node)
            node->colour = Vec4(0.8f, 0.0f, 0.0f, 0.0f);
        active = false;
        break;
    case 3:
        if (node)
            node->colour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        active = false;
        break;
    default: break;
    }
}

} // namespace tarvik
