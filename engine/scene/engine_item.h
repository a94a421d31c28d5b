#pragma once
// The objects of the 3D scene. An item lives in exactly one slot, which places
// it in the scene graph; it carries its own box, name, walk data, frame and the
// links that point at it. The kinds of the scene file are in item_kinds.h.
//
// Item record, in the order the values appear (every value tagged):
//   long   1 when firstPass is set, else 0
//   long   1 when anchor is set, else 0
//   long   0 (reserved)
//   long   1 when the item has a name, else 0
//   string the name                           (only after a 1)
//   box    the item's own box                 (OrientedBox record)
//   long   1 when the item has walk data      (files above 2.145)
//   walk   the walk data record               (only after a 1)
//   long   1 when the item has a slot         (files above 2.187)
//   box    the slot's items box, then its subtree box (only after a 1)
//   long   the current frame                  (files above 2.207)
#include "core/math/oriented_box.h"
#include "engine/scene/animation_interface.h"
#include "engine/scene/pointer.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

class Archive;
class EngineSlot;
class ItemLink;
class NodeModifier;
class ViewSurface;

// Between the names of an item path; the first name of every path is the
// geometry root's token.
inline constexpr std::string_view ItemPathSeparator = " \\ ";
inline constexpr std::string_view GeometryRootToken = "-g-";

class EngineItem : public Pointer, public AnimationInterface {
public:
    // Joins slot, or, when slot is null, a new slot below parent that owns its
    // items as slotOwnsItems says. The caller guarantees that slot's parent is parent.
    EngineItem(EngineSlot* parent, EngineSlot* slot, bool firstPass, bool slotOwnsItems);
    ~EngineItem() override;

    int GetType() const override { return 0; }
    // Corners of the unit cube's base scaled by the box's x half-size alone and
    // not placed by its transform: the anchor of stored plant shapes was
    // computed so, and the placements saved with them rely on it.
    virtual Vec3 GetBaseCorner0() const;
    virtual Vec3 GetBaseCorner1() const;
    virtual Vec3 GetBaseCorner2() const;
    virtual Vec3 GetBaseCorner3() const;
    virtual Vec3 GetAnchor() const;
    virtual NodeModifier* MakeSelectionFlash() { return nullptr; }
    virtual const Matrix4& GetWorldMatrix() const;
    virtual float GetRadius() const;
    virtual void UpdateBox() {}
    virtual bool IsHidden() const { return false; }
    virtual bool IsPlain() const { return true; } // the boolean query; its consumers decide its use
    virtual bool HitTest(const Segment3& localRay) const;
    virtual bool HasHitTest() const { return false; }
    virtual void Render(ViewSurface* view, int arg);
    // The slot walk asks for what drawing the item reads a few items before
    // it draws it, one link of pointers a step (0 to 3: the item's own lines,
    // then the blocks they point to, and so on); kinds that draw a node ask
    // for the node's lines, then pass the later steps on to the node.
    virtual void PrefetchForRender(int) const {}
    virtual void Save(Archive& archive) const;
    virtual void Load(Archive& archive, float version);
    virtual Vec3 GetBoxCentre() const;

    // Animation: a plain item has no frames of its own.
    uint32_t GetFirstFrame() const override { return 0; }
    uint32_t GetLastFrame() const override { return 0; }
    uint32_t GetCurrentFrame() const override { return currentFrame; }
    void SetFrame(uint32_t frame) override { currentFrame = frame; }

    // Links that point at the item (not owned); ItemLink keeps them.
    void AddLink(ItemLink* link);
    void RemoveLink(ItemLink* link);
    void DetachLinks();
    const std::list<ItemLink*>& GetLinks() const { return links; }

    EngineSlot* GetSlot() const { return slot; }
    EngineItem* GetParentItem() const;
    EngineItem* FindWalkDataOwner() const;
    NodeModifier* GetFlashModifier(bool create);

    std::string GetName() const { return name ? *name : std::string(); }
    bool HasName() const { return name.has_value(); }
    void SetName(std::string_view text);
    bool IsNameUnique() const;
    void MakeUniqueName();

    std::string GetPath() const;
    const OrientedBox& GetBox() const { return box; }
    void SetBox(const OrientedBox& b) { box = b; }
    bool IsAnchor() const { return anchor; }
    void SetAnchor(bool value) { anchor = value; }
    bool IsFirstPass() const { return firstPass; }
    void SetFirstPass(bool value) { firstPass = value; }
    WalkDataReference& GetWalkData() { return walkData; }
    const WalkDataReference& GetWalkData() const { return walkData; }

protected:
    // The box used where the item has none of its own: the slot's subtree box.
    const OrientedBox& EffectiveBox() const;
    // Where a selection flash made for this item is held; the modifier clears
    // it when it is deleted first.
    NodeModifier** FlashModifierSlot() { return &flashModifier; }

    uint32_t currentFrame = 0;

private:
    friend class EngineSlot;

    std::list<ItemLink*> links;
    EngineSlot* slot = nullptr;
    // Owned; the modifier clears this field through its owner slot when it is
    // deleted by the modifier list first.
    NodeModifier* flashModifier = nullptr;
    OrientedBox box;
    bool anchor = false;
    bool firstPass = false;
    std::optional<std::string> name; // none: no name; never an empty string
    WalkDataReference walkData;
};

// The item a path names, searched below start, or from the geometry root when
// start is null; null for any mismatch. With start null a stored path of an
// item below the world root (StoredItemPath) is found through the world's keys.
EngineItem* ResolveItemPath(std::string_view path, const EngineSlot* start = nullptr);

// The items below the world root (the shapes of the simulation's items) have
// no names of their own, so no item path. The layer that makes them gives
// each a key that a stored link keeps, and finds the item again by it.
class WorldItemKeys {
public:
    virtual ~WorldItemKeys() = default;
    // Empty when the item has no key.
    virtual std::string KeyOf(const EngineItem& item) const = 0;
    // Null when no item has the key.
    virtual EngineItem* ItemOf(std::string_view key) const = 0;
};
// Not owned; null removes the keys. Returns the keys installed before.
WorldItemKeys* SetWorldItemKeys(WorldItemKeys* keys);

// Begins the stored path of an item below the world root: "-w-", " \ ", key.
// A program without the keys finds no item by such a path, as it finds none
// by an empty one.
inline constexpr std::string_view WorldRootToken = "-w-";

// The path by which a link stores its item: the item path, or for an item
// below the world root the world root's token and its key; empty when the
// item has neither.
std::string StoredItemPath(const EngineItem& item);

} // namespace tarvik
