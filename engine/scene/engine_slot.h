#pragma once
// The nodes of the scene graph. A slot holds its items (normally one), its
// child slots and two world-space boxes: one around its own items and one
// around its whole subtree. Slots carry no transform; items place themselves.
//
// Slot record, in the order the values appear:
//   long   number of items written (items of type 0 are left out)
//   per item: long type, then the item's record
//   box    the subtree box
//   box    the items box
//   long   number of children
//   per child: the child's slot record, in list order
#include "core/math/oriented_box.h"
#include "engine/scene/animation_interface.h"
#include "engine/scene/pointer.h"

#include <list>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class EngineItem;
class LoadProgressInterface;
class ViewSurface;

class EngineSlot : public Pointer, public AnimationInterface {
public:
    // A slot below parent (null for a root). A slot that owns its items deletes
    // them with itself; one that does not is deleted with its last item.
    EngineSlot(EngineSlot* parent, bool ownsItems);
    explicit EngineSlot(EngineSlot* parent) : EngineSlot(parent, false) {}
    ~EngineSlot() override;

    int GetType() const override { return 6; }

    uint32_t GetFirstFrame() const override;
    uint32_t GetLastFrame() const override;
    uint32_t GetCurrentFrame() const override;
    void SetFrame(uint32_t frame) override;
    void Step(uint32_t delta) override;

    EngineItem* GetItem() const { return items.empty() ? nullptr : items.front(); }
    // Null also when the parent is one of the two roots.
    EngineSlot* GetParent() const;
    EngineSlot* GetRawParent() const { return parent; }
    bool IsDescendantOf(const EngineSlot* ancestor) const;
    int32_t CountSlots() const;
    bool IsRoot() const;

    const std::list<EngineItem*>& GetItems() const { return items; }
    const std::list<EngineSlot*>& GetChildren() const { return children; }
    const std::set<EngineSlot*>& GetProtruding() const { return protruding; }
    const OrientedBox& GetItemsBox() const { return itemsBox; }
    const OrientedBox& GetSubtreeBox() const { return subtreeBox; }
    OrientedBox& ItemsBox() { return itemsBox; }
    OrientedBox& SubtreeBox() { return subtreeBox; }
    bool OwnsItems() const { return ownsItems; }

    void UpdateBounds();
    void UpdateBoundsRecursive();
    void UpdateProtrudingRecursive();
    void PropagateBounds(bool alreadyUpdated);
    void Refresh(bool recursive);
    static void RefreshWorldRoot();

    // The nearest item hit by the segment from ray.p0 towards ray.p1.
    EngineItem* Pick(const Segment3& ray, float& distance) const;

    void SetVisible(bool v);
    void SetSubtreeVisible(bool v);
    bool IsVisible() const { return visible; }
    bool IsSubtreeVisible() const { return subtreeVisible; }
    bool IsSuppressed() const { return suppressed; }
    void SetSuppressed(bool value) { suppressed = value; }
    bool IsFirstPass() const { return firstPass; }
    void SetFirstPass(bool value) { firstPass = value; }

    void RenderItems(ViewSurface* view, int arg);
    void RenderAll(ViewSurface* view, int arg);
    void RenderCulled(ViewSurface* view, int arg);

    void MakeUniqueNames();
    void DetachAllLinks();

    // Takes the children of other (keeping their order) below this slot.
    void AdoptChildrenOf(EngineSlot& other);
    // Leaves the present parent's children and becomes the last child of
    // newParent (null: no parent). The caller keeps the tree a tree: newParent
    // is neither this slot nor below it.
    void MoveBelow(EngineSlot* newParent);

    // While set, UpdateBounds keeps both boxes and recomputes only the
    // protruding set; Refresh lifts it for its own duration.
    static bool deferBounds;

private:
    friend class EngineItem;
    void RemoveItem(EngineItem* item);
    void RecomputeProtruding();
    void RenderChildrenCulled(ViewSurface* view, int arg);

    EngineSlot* parent = nullptr;
    bool ownsItems = false;
    std::list<EngineItem*> items;
    std::list<EngineSlot*> children;
    bool firstPass = true;
    OrientedBox itemsBox;
    OrientedBox subtreeBox;
    std::set<EngineSlot*> protruding;
    // The children in list order, contiguous, for the culled walk, which
    // would otherwise wait on one list node after another; copied again
    // when the list has changed.
    std::vector<EngineSlot*> walkOrder;
    bool walkOrderStale = true;
    bool ownsItemsCopy = false; // set from the same argument; the slot operations do not read it
    bool visible = true;
    bool subtreeVisible = true;
    bool spareFlag = true; // set at construction; the slot operations do not read it
    bool suppressed = false;
};

// Writes slot and, recursively, its children; a null slot writes nothing.
void SaveSlot(const EngineSlot* slot, Archive& archive);
// Reads one slot record into a new slot below parent. On a damaged or unknown
// record the new slot and everything read into it are deleted, the archive is
// marked failed, error (when given) says why, and null is returned.
EngineSlot* LoadSlot(EngineSlot* parent, Archive& archive, LoadProgressInterface* progress, float version,
                     std::string* error = nullptr);

// How deeply slot records may nest before a file counts as damaged.
inline constexpr int MaxSlotDepth = 256;

} // namespace tarvik
