#include "world/model/shape_nodes.h"

#include "engine/render/gfx_view.h"

#include <algorithm>
#include "engine/gfx/object_factory.h"
#include "world/model/portal_shape.h"

namespace tarvik {

int32_t ShapeNodeRecord::lightSlotsInUse = 0;

void ShapeNodeRecord::Release()
{
    interiorNode.reset();
    exteriorNode.reset();
    extraNodes.clear();
    interiorLightNode = exteriorLightNode = nullptr;
}

namespace {

// A mesh node is lit by its switch, and never while the view draws unlit.
void LightBySwitch(SceneNode* node, uint8_t lightingSwitch, const GFXView* view)
{
    if (auto* mesh = dynamic_cast<SceneNodeTriMesh*>(node))
        mesh->lit = lightingSwitch != 0 && (!view || view->lighting);
}

} // namespace

void ShapeNodeRecord::Render(GFXView* view, bool interior, bool exterior, bool extras)
{
    if (interior && interiorNode) {
        LightBySwitch(interiorNode.get(), interiorLighting, view);
        ApplyLights(view, true);
        interiorNode->Render(view);
    }
    if (exterior && exteriorNode) {
        LightBySwitch(exteriorNode.get(), exteriorLighting, view);
        ApplyLights(view, false);
        exteriorNode->Render(view);
    }
    if (extras)
        for (auto& node : extraNodes)
            node->Render(view);
}

void ShapeNodeRecord::ApplyLights(GFXView* view, bool interior)
{
    if (!view)
        return;
    view->SetLight(0, GetDefaultLights().points[0]);
    view->LightEnable(0, true);
    std::vector<LightParameters>* list = interior ? interiorLights : exteriorLights;
    if (!list)
        return; // the previous shape's slots stay as they were
    SceneNode* placing = interior ? interiorLightNode : exteriorLightNode;
    int32_t slot = 1;
    for (size_t k = 0; k < list->size() && slot < view->lightSlots; ++k, ++slot) {
        LightParameters light = (*list)[k];
        if (placing)
            light.position = TransformCoord(light.position, placing->matrix);
        view->SetLight(slot, light);
        view->LightEnable(slot, true);
    }
    // Slots the previous shape lit beyond this list go dark; the count never
    // names a slot the view does not have.
    for (int32_t k = slot; k < lightSlotsInUse && k < view->lightSlots; ++k)
        view->LightEnable(k, false);
    lightSlotsInUse = std::min<int32_t>(slot, view->lightSlots);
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
    if (record && !record->exteriorNode)
        return;
    NodeModifier::Advance();
    SceneNode* node = record ? record->exteriorNode.get() : nullptr;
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
