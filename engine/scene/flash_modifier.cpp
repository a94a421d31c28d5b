/*
 * Writes a tri-mesh item's highlight colour according to the current mode. Mode 1 stays active and
 * asks for the flash colour on each Advance, while modes 2 and 3 write one fixed colour and stop.
 */
#include "engine/scene/flash_modifier.h"

#include "engine/scene/item_kinds.h"

namespace tarvik {

bool NodeModifierFlash::StartFlashing()
{
    mode = 1;
    active = true;
    return true;
}

void NodeModifierFlash::StartMarking()
{
    mode = 2;
    active = true;
}

NodeModifierFlashNT::NodeModifierFlashNT(TriMeshItem* item, NodeModifier** ownerSlot)
    : NodeModifierFlash(ownerSlot), target(item)
{
}

NodeModifierFlashNT::~NodeModifierFlashNT()
{
    if (target)
        target->highlightColour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
}

void NodeModifierFlashNT::Advance()
{
    if (!target) {
        active = false;
        return;
    }
    NodeModifier::Advance();
    switch (mode) {
    case 0: active = false; break;
    case 1: target->highlightColour = GetFlashColour(); break;
    // The mark outlasts the active state: its colour stays on the item after the modifier stops.
    case 2:
        target->highlightColour = Vec4(0.8f, 0.0f, 0.0f, 0.0f);
        active = false;
        break;
    case 3:
        target->highlightColour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        active = false;
        break;
    default: break;
    }
}

} // namespace tarvik
