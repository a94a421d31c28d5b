/*
 * Implements the item kinds of the geometry tree on top of EngineItem. Save and Load handle the
 * base record first and then the fields of the kind itself, in the same order on both sides.
 * TriMeshItem hands drawing, records and frames on to its mesh; AnimatedTriMeshItem adds a key
 * track that moves that mesh's matrix when the frame is set.
 */
#include "engine/scene/item_kinds.h"

#include "core/archive/archive.h"
#include "engine/gfx/view_surface.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/flash_modifier.h"

#include <algorithm>

namespace tarvik {

EmptyItem::EmptyItem(EngineSlot* parent, EngineSlot* slot, bool firstPass)
    : EngineItem(parent, slot, firstPass, true)
{
}

ExternalSceneItem::ExternalSceneItem(EngineSlot* parent, EngineSlot* slot, bool firstPass)
    : EmptyItem(parent, slot, firstPass)
{
}

void ExternalSceneItem::Save(Archive& archive) const
{
    EngineItem::Save(archive);
    archive.WriteString(sceneName);
}

void ExternalSceneItem::Load(Archive& archive, float version)
{
    EngineItem::Load(archive, version);
    sceneName = archive.ReadStringObject();
}

TriMeshItem::TriMeshItem(EngineSlot* parent, EngineSlot* slot, bool firstPass)
    : EngineItem(parent, slot, firstPass, true), mesh(this)
{
}

TriMeshItem::~TriMeshItem()
{
    delete *FlashModifierSlot(); // its destructor clears the field
}

NodeModifier* TriMeshItem::MakeSelectionFlash()
{
    return new NodeModifierFlashNT(this, FlashModifierSlot());
}

void TriMeshItem::Render(ViewSurface* view, int)
{
    // Batch 0, a null view and a view busy drawing its lists all go on to the direct call below.
    if (mesh.renderBatch != 0 && view && !view->IsDrawingLists()) {
        if (mesh.batchUsesBox)
            view->AddTransparent(mesh.renderBatch, &mesh, GetBox().transform);
        else
            view->AddOpaque(mesh.renderBatch, &mesh);
        return;
    }
    mesh.Render(view);
}

void TriMeshItem::PrefetchForRender(int step) const
{
    // Step 0 covers the mesh object itself; later steps go to the mesh, counted from 0 again.
    if (step > 0) {
        mesh.PrefetchForRender(step - 1);
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(&mesh);
    for (size_t offset = 0; offset < sizeof mesh; offset += 64)
        __builtin_prefetch(bytes + offset);
    // The mesh need not start on a 64-byte boundary, so its last byte can lie in a block the loop
    // did not touch.
    __builtin_prefetch(bytes + sizeof mesh - 1);
}

void TriMeshItem::Save(Archive& archive) const
{
    EngineItem::Save(archive);
    mesh.Save(archive);
}

void TriMeshItem::Load(Archive& archive, float version)
{
    EngineItem::Load(archive, version);
    mesh.Load(archive, version);
}

void TriMeshItem::SetFrame(uint32_t frame)
{
    currentFrame = frame;
    mesh.currentFrame = frame;
}

AnimatedTriMeshItem::AnimatedTriMeshItem(EngineSlot* parent, EngineSlot* slot, bool firstPass)
    : TriMeshItem(parent, slot, firstPass)
{
}

AnimatedTriMeshItem::~AnimatedTriMeshItem()
{
    delete ownedModifier;
}

void AnimatedTriMeshItem::Save(Archive& archive) const
{
    TriMeshItem::Save(archive);
    track.Save(archive);
}

void AnimatedTriMeshItem::Load(Archive& archive, float version)
{
    TriMeshItem::Load(archive, version);
    track.Load(archive, version);
}

uint32_t AnimatedTriMeshItem::GetFirstFrame() const
{
    return std::min(track.FirstFrame(), mesh.GetFirstFrame());
}

uint32_t AnimatedTriMeshItem::GetLastFrame() const
{
    return std::max(track.LastFrame(), mesh.GetLastFrame());
}

void AnimatedTriMeshItem::SetFrame(uint32_t frame)
{
    // Runs before the lock check, so a locked item still passes the frame on to its mesh.
    TriMeshItem::SetFrame(frame);
    if (animationLocked)
        return;
    track.Apply(frame, mesh.matrix);
    // The refresh is left out when neither list has more than one key, as the track then gives the
    // same position and rotation for every frame.
    if ((track.positions.size() > 1 || track.rotations.size() > 1) && GetSlot())
        GetSlot()->Refresh(false);
}

} // namespace tarvik
