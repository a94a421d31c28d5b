#pragma once
// The selection flash of a tri-mesh item: the views start and stop it on the
// modifier that the item hands out, and it writes the item's highlight colour.
#include "engine/gfx/node_modifier.h"

namespace tarvik {

class TriMeshItem;

class NodeModifierFlash : public NodeModifier {
public:
    using NodeModifier::NodeModifier;

    // Mode 1, active; true.
    bool StartFlashing();
    // Mode 2, active.
    void StartMarking();

    int32_t mode = 0; // 0 idle, 1 flash with the flash colour, 2 mark, 3 clear
};

class NodeModifierFlashNT : public NodeModifierFlash {
public:
    NodeModifierFlashNT(TriMeshItem* item, NodeModifier** ownerSlot);
    // Clears the item's highlight.
    ~NodeModifierFlashNT() override;
    void Advance() override;

    TriMeshItem* target;
};

} // namespace tarvik
