#pragma once
// The four kinds of item in the scene file's geometry tree, told apart by
// their type codes, which are also the type longs of the slot record:
// TriMeshItem 1, EmptyItem 2, ExternalSceneItem 3, AnimatedTriMeshItem 5
// (4 stands for a plain EngineItem when a file is read).
//
// Records: the item record (engine_item.h), then
//   ExternalSceneItem:   string sceneName
//   TriMeshItem:         the tri-mesh node's record (scene_nodes.h)
//   AnimatedTriMeshItem: the tri-mesh item's, then the key track (keyframe_track.h)
#include "engine/scene/engine_item.h"
#include "engine/scene/keyframe_track.h"
#include "engine/scene/scene_nodes.h"

#include <string>

namespace tarvik {

// An item without geometry: the two root items, groups of the geometry tree.
class EmptyItem : public EngineItem {
public:
    EmptyItem(EngineSlot* parent, EngineSlot* slot, bool firstPass);
    int GetType() const override { return PointerTypeEmptyItem; }
};

// Stands for another scene, named by sceneName.
class ExternalSceneItem : public EmptyItem {
public:
    ExternalSceneItem(EngineSlot* parent, EngineSlot* slot, bool firstPass);
    int GetType() const override { return PointerTypeExternalSceneItem; }
    void Save(Archive& archive) const override;
    void Load(Archive& archive, float version) override;

    std::string sceneName;
};

class TriMeshItem : public EngineItem {
public:
    TriMeshItem(EngineSlot* parent, EngineSlot* slot, bool firstPass);
    // Deletes the selection flash while the highlight it clears still exists.
    ~TriMeshItem() override;
    int GetType() const override { return PointerTypeTriMeshItem; }
    NodeModifier* MakeSelectionFlash() override;
    const Matrix4& GetWorldMatrix() const override { return mesh.matrix; }
    // Queues the node in the view's render lists under its render level, or
    // draws it at once (level 0, or while the lists are being drawn).
    void Render(ViewSurface* view, int arg) override;
    void PrefetchForRender(int step) const override;
    void Save(Archive& archive) const override;
    void Load(Archive& archive, float version) override;

    uint32_t GetFirstFrame() const override { return mesh.GetFirstFrame(); }
    uint32_t GetLastFrame() const override { return mesh.GetLastFrame(); }
    void SetFrame(uint32_t frame) override;

    SceneNodeTriMesh mesh;
    // Written by the selection flash; the renderers add it to the mesh's colour.
    Vec4 highlightColour{0.0f, 0.0f, 0.0f, 0.0f};
};

class AnimatedTriMeshItem : public TriMeshItem {
public:
    AnimatedTriMeshItem(EngineSlot* parent, EngineSlot* slot, bool firstPass);
    ~AnimatedTriMeshItem() override;
    int GetType() const override { return PointerTypeAnimatedTriMeshItem; }
    void Save(Archive& archive) const override;
    void Load(Archive& archive, float version) override;

    uint32_t GetFirstFrame() const override;
    uint32_t GetLastFrame() const override;
    // Moves the node along the key track unless the animation is locked; a
    // track that moves refreshes the slot's bounds.
    void SetFrame(uint32_t frame) override;

    bool animationLocked = false;
    // Owned; the modifier clears this field through its owner slot when it is
    // deleted first (the flag rotation of the run-time).
    NodeModifier* ownedModifier = nullptr;
    KeyframeTrack track;
};

} // namespace tarvik
