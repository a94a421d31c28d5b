/*
 * Keeps a tree of slots and answers questions about it: frame ranges, picking, drawing, and
 * reading or writing it as nested records. Bounds travel upward, from the items to a slot's items
 * box, then into its subtree box and on to its parent's, while drawing and picking travel downward
 * and drop whole branches by those boxes. Children that stick out of their parent's items box are
 * kept in a separate set, which the culled walk uses when that box is out of view. Code that
 * changes a child list must also mark the walk order stale and keep the protruding set free of
 * departed children.
 */
#include "engine/scene/engine_slot.h"

#include "core/archive/archive.h"
#include "engine/gfx/load_progress.h"
#include "engine/gfx/view_surface.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace tarvik {

bool EngineSlot::deferBounds = false;

EngineSlot::EngineSlot(EngineSlot* parent, bool ownsItems)
    : ownsItems(ownsItems), ownsItemsCopy(ownsItems)
{
    suppressed = false;
    this->parent = parent;
    firstPass = true;
    // A new slot joins at the end of its parent's list, and list order is the order of drawing
    // within a pass and of saving.
    if (parent) {
        parent->children.push_back(this);
        parent->walkOrderStale = true;
    }
    visible = true;
    subtreeVisible = true;
    // A new slot counts as visible, so its ancestors have to be marked as well; otherwise
    // RenderAll and Pick would turn back above it.
    if (TheSceneEngine.GetWorldRoot())
        SetSubtreeVisible(true);
}

EngineSlot::~EngineSlot()
{
    if (parent) {
        SetSubtreeVisible(false);
        parent->children.remove(this);
        parent->walkOrderStale = true;
        parent->protruding.erase(this);
    }
    if (ownsItems) {
        // EngineItem may call RemoveItem, which would invalidate an iterator over the list itself,
        // so the deletion runs over a copy.
        const std::vector<EngineItem*> copy(items.begin(), items.end());
        for (EngineItem* item : copy)
            delete item;
        items.clear();
    }
    // The list is emptied and each child's parent link cut before any child is deleted, so a
    // child's destructor finds no parent and leaves this half-destroyed slot alone. A child that
    // does not own its items is only cut loose and lives on without a parent.
    const std::vector<EngineSlot*> copy(children.begin(), children.end());
    children.clear();
    for (EngineSlot* child : copy) {
        child->parent = nullptr;
        if (child->ownsItems)
            delete child;
    }
    protruding.clear();
}

uint32_t EngineSlot::GetFirstFrame() const
{
    // The largest value is neutral for min, so a subtree without items returns it, while
    // GetLastFrame returns 0 there. A first frame above the last one therefore means that there
    // was nothing to ask.
    uint32_t first = std::numeric_limits<uint32_t>::max();
    for (const EngineItem* item : items)
        first = std::min(first, item->GetFirstFrame());
    for (const EngineSlot* child : children)
        first = std::min(first, child->GetFirstFrame());
    return first;
}

uint32_t EngineSlot::GetLastFrame() const
{
    uint32_t last = 0;
    for (const EngineItem* item : items)
        last = std::max(last, item->GetLastFrame());
    for (const EngineSlot* child : children)
        last = std::max(last, child->GetLastFrame());
    return last;
}

uint32_t EngineSlot::GetCurrentFrame() const
{
    // Only the front item is asked; the children's frames may differ and are not looked at.
    return items.empty() ? 0 : items.front()->GetCurrentFrame();
}

void EngineSlot::SetFrame(uint32_t frame)
{
    for (EngineItem* item : items)
        item->SetFrame(frame);
    for (EngineSlot* child : children)
        child->SetFrame(frame);
}

void EngineSlot::Step(uint32_t delta)
{
    for (EngineItem* item : items)
        item->Step(delta);
    for (EngineSlot* child : children)
        child->Step(delta);
}

bool EngineSlot::IsRoot() const
{
    return this == TheSceneEngine.GetWorldRoot() || this == TheSceneEngine.GetGeometryRoot();
}

EngineSlot* EngineSlot::GetParent() const
{
    if (!parent || parent->IsRoot())
        return nullptr;
    return parent;
}

bool EngineSlot::IsDescendantOf(const EngineSlot* ancestor) const
{
    if (!ancestor)
        return false;
    // The climb starts at the parent, so a slot is not its own descendant. It follows the raw link
    // rather than GetParent, so the two roots count as ancestors too.
    for (const EngineSlot* s = parent; s; s = s->parent) {
        if (s == ancestor)
            return true;
    }
    return false;
}

int32_t EngineSlot::CountSlots() const
{
    int32_t count = 1;
    for (const EngineSlot* child : children)
        count += child->CountSlots();
    return count;
}

void EngineSlot::RemoveItem(EngineItem* item)
{
    items.remove(item);
}

// Works in the items box's own frame, where that box is centred on the origin and reaches h along
// each axis. A box is convex, so a child lies wholly inside when its eight corners do, and one
// corner outside is enough to put it in the set. With h.x of 5, a corner at x = 5 is still inside
// and one at 5.1 is not. The children's subtree boxes and the items box must be up to date before
// this runs.
void EngineSlot::RecomputeProtruding()
{
    protruding.clear();
    const Matrix4 toItems = itemsBox.transform.Inverse();
    const Vec3& h = itemsBox.halfSize;
    for (EngineSlot* child : children) {
        Vec3 corners[8];
        child->subtreeBox.Corners(corners);
        for (const Vec3& corner : corners) {
            const Vec3 p = TransformCoord(corner, toItems);
            if (p.x < -h.x || p.x > h.x || p.y < -h.y || p.y > h.y || p.z < -h.z || p.z > h.z) {
                protruding.insert(child);
                break;
            }
        }
    }
}

void EngineSlot::UpdateBounds()
{
    const bool empty = items.empty() && children.empty();
    // With deferral on, the boxes keep their present values even if items have moved, and an empty
    // slot is left entirely alone.
    if (deferBounds) {
        if (!empty)
            RecomputeProtruding();
        return;
    }
    itemsBox.Clear();
    subtreeBox.Clear();
    if (empty)
        return;
    // Item boxes are in the item's own space and need its world matrix; the subtree boxes below
    // are already in world space and are merged with the identity.
    for (const EngineItem* item : items) {
        if (item->box.valid)
            itemsBox.Extend(item->box, item->GetWorldMatrix());
    }
    const Matrix4 identity;
    subtreeBox.Extend(itemsBox, identity);
    for (const EngineSlot* child : children) {
        // A child without a valid box, such as an empty one, has no extent to add.
        if (child->subtreeBox.valid)
            subtreeBox.Extend(child->subtreeBox, identity);
    }
    RecomputeProtruding();
}

void EngineSlot::UpdateBoundsRecursive()
{
    // Children first, without one stack frame per level of a deep tree.
    std::vector<EngineSlot*> order{this};
    // The list grows while it is walked, so it is indexed: push_back may move the storage and
    // would break iterators. Parents land ahead of their children, so the reversed pass meets the
    // children first. A slot A with children B and C, and D below B, is listed A, B, C, D and
    // updated D, C, B, A.
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (EngineSlot* child : order[i]->children)
            order.push_back(child);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->UpdateBounds();
}

// Rebuilds the sets from the boxes as they stand. Slot records hold boxes but no protruding sets,
// so slots that LoadSlot has read need this or a bounds update before the culled walk can rely on
// them.
void EngineSlot::UpdateProtrudingRecursive()
{
    std::vector<EngineSlot*> order{this};
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (EngineSlot* child : order[i]->children)
            order.push_back(child);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->RecomputeProtruding();
}

// Carries a change of bounds towards the root and stops at the first slot whose subtree box
// already lies inside its parent's. Growth is passed on as far as it matters, but a box that
// shrinks leaves its ancestors at their old size. The flag spares only the starting slot, whose
// ancestors are still recomputed.
void EngineSlot::PropagateBounds(bool alreadyUpdated)
{
    const Matrix4 identity;
    for (EngineSlot* current = this;; current = current->parent) {
        if (!alreadyUpdated)
            current->UpdateBounds();
        alreadyUpdated = false;
        if (!current->parent || current->subtreeBox.IsInside(current->parent->subtreeBox, identity))
            return;
    }
}

void EngineSlot::Refresh(bool recursive)
{
    const bool deferred = deferBounds;
    deferBounds = false;
    if (recursive)
        UpdateBoundsRecursive();
    // After a recursive update this slot is already current, so the same flag tells the climb not
    // to compute it twice.
    PropagateBounds(recursive);
    // The roots do without valid boxes: RenderCulled exempts a slot without a parent from its
    // validity test, and Pick skips the box test for both roots.
    for (EngineSlot* root : {TheSceneEngine.GetWorldRoot(), TheSceneEngine.GetGeometryRoot()}) {
        if (root) {
            root->subtreeBox.valid = false;
            root->itemsBox.valid = false;
        }
    }
    deferBounds = deferred;
}

void EngineSlot::RefreshWorldRoot()
{
    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    if (!root)
        return;
    // Unlike Refresh, this does not lift deferBounds. While that is set, only the protruding sets
    // are rebuilt here.
    root->UpdateBoundsRecursive();
    root->subtreeBox.valid = false;
    root->itemsBox.valid = false;
}

EngineItem* EngineSlot::Pick(const Segment3& ray, float& distance) const
{
    // Set before any early return, so a miss gives null together with the largest float.
    distance = std::numeric_limits<float>::max();
    if (!IsRoot()) {
        float boxDistance = 0.0f;
        if (!subtreeBox.IntersectSegment(ray, Matrix4(), boxDistance, nullptr))
            return nullptr;
    }
    if (!subtreeVisible)
        return nullptr;
    EngineItem* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // A hidden slot hides only its own items here; its children are still searched, as they carry
    // flags of their own.
    if (visible) {
        for (EngineItem* item : items) {
            const Matrix4& world = item->GetWorldMatrix();
            float d = 0.0f;
            if (!item->box.IntersectSegment(ray, world, d, nullptr))
                continue;
            bool counted = !item->HasHitTest();
            if (!counted) {
                // The hit test gets the segment in the item's own space. It only accepts or
                // rejects the item: the distance compared stays the one to its box, so of two
                // accepted items with boxes at 4 and 7 the first wins. On equal distances the one
                // met earlier stays, and a slot's own items come before its children.
                Segment3 local = ray;
                local.Transform(world.Inverse());
                counted = item->HitTest(local);
            }
            if (counted && d < bestDistance) {
                best = item;
                bestDistance = d;
            }
        }
    }
    for (const EngineSlot* child : children) {
        float d = 0.0f;
        EngineItem* hit = child->Pick(ray, d);
        if (hit && d < bestDistance) {
            best = hit;
            bestDistance = d;
        }
    }
    distance = bestDistance;
    return best;
}

void EngineSlot::SetVisible(bool v)
{
    std::vector<EngineSlot*> pending{this};
    while (!pending.empty()) {
        EngineSlot* s = pending.back();
        pending.pop_back();
        s->visible = v;
        // Hiding clears only the visible flags and leaves subtreeVisible as it was;
        // SetSubtreeVisible(false) is the call that clears those upward.
        if (v)
            s->subtreeVisible = true;
        pending.insert(pending.end(), s->children.begin(), s->children.end());
    }
}

// Marking a slot true marks its ancestors below the roots as well, since a walk reaches it only
// through them. Marking it false climbs only as long as nothing visible is found at the next level
// up.
void EngineSlot::SetSubtreeVisible(bool v)
{
    for (EngineSlot* s = this; s;) {
        s->subtreeVisible = v;
        if (v) {
            for (EngineSlot* up = s->GetParent(); up; up = up->GetParent())
                up->subtreeVisible = true;
            return;
        }
        EngineSlot* up = s->GetParent();
        if (!up) {
            // Top-level slots stay marked, so that a root's walk still enters them.
            s->subtreeVisible = true;
            return;
        }
        if (up->visible)
            return;
        // The list includes s itself, so the climb goes on only once the visible flag of s has
        // been cleared too.
        for (const EngineSlot* sibling : up->children) {
            if (sibling->visible)
                return;
        }
        s = up;
    }
}

void EngineSlot::RenderItems(ViewSurface* view, int arg)
{
    if (suppressed)
        return;
    for (EngineItem* item : items)
        item->Render(view, arg);
}

void EngineSlot::RenderAll(ViewSurface* view, int arg)
{
    if (!subtreeVisible || suppressed)
        return;
    // Children of the first pass are drawn first, then the other children, and the slot's own
    // items last. Nothing is culled on this path.
    for (EngineSlot* child : children) {
        if (child->firstPass)
            child->RenderAll(view, arg);
    }
    for (EngineSlot* child : children) {
        if (!child->firstPass)
            child->RenderAll(view, arg);
    }
    if (visible)
        RenderItems(view, arg);
}

namespace {

// The walk waits on memory: every child slot is its own heap block, reached
// through a list node of its own, and so are its first item and that item's
// list node. While one child is culled and queued, the walk asks for the list
// node three children ahead, the slot two ahead, its item list node and the
// next child's item, each found through what the step before brought in.
void PrefetchSlot(const EngineSlot* slot)
{
    // Asks for one address in every 64 bytes, so a slot of 200 bytes takes four requests, at
    // offsets 0, 64, 128 and 192.
    const char* bytes = reinterpret_cast<const char*>(slot);
    for (size_t offset = 0; offset < sizeof(EngineSlot); offset += 64)
        __builtin_prefetch(bytes + offset);
}

template <class Iterator>
Iterator Step(Iterator it, Iterator end)
{
    // Stops at the end, so the iterators that run ahead can be moved on safely when fewer children
    // remain than the walk looks ahead.
    return it == end ? end : std::next(it);
}

// First-pass children in order, then the others in order. The second lap
// runs only when the first met a child that waits for it, so that a plain
// subtree is walked once.
template <class Children>
void RenderInPasses(const Children& children, ViewSurface* view, int arg)
{
    const auto end = children.end();
    auto it = children.begin();
    auto one = Step(it, end);
    auto two = Step(one, end);
    auto three = Step(two, end);
    if (two != end)
        PrefetchSlot(*two);
    if (three != end)
        __builtin_prefetch(&*three);
    bool later = false;
    while (it != end) {
        EngineSlot* child = *it;
        if (two != end && !(*two)->GetItems().empty())
            __builtin_prefetch(&(*two)->GetItems().front());
        if (one != end && !(*one)->GetItems().empty())
            __builtin_prefetch((*one)->GetItems().front());
        if (three != end) {
            PrefetchSlot(*three);
            if (auto four = std::next(three); four != end)
                __builtin_prefetch(&*four);
        }
        if (child->IsFirstPass())
            child->RenderCulled(view, arg);
        else
            later = true;
        // Each iterator takes the place of the one behind it, so only the furthest has to follow a
        // new link.
        it = one;
        one = two;
        two = three;
        three = Step(three, end);
    }
    if (!later)
        return;
    for (EngineSlot* child : children) {
        if (!child->IsFirstPass())
            child->RenderCulled(view, arg);
    }
}

} // namespace

void EngineSlot::RenderChildrenCulled(ViewSurface* view, int arg)
{
    // The copy is reused from frame to frame until a change to the list marks it stale. A change
    // that forgot the mark would leave the walk with deleted slots or without new ones.
    if (walkOrderStale) {
        walkOrder.assign(children.begin(), children.end());
        walkOrderStale = false;
    }
    // The same order as RenderInPasses. Items of level 0 are drawn here, as
    // the walk meets them, so the walk asks ahead for what they read, one
    // link of pointers a step, each found through what the step before
    // brought in: the slot eight children ahead, its item list node six
    // ahead, the item's first line five ahead, then what the item's kind
    // reads (its own lines, the blocks they point to...) four to one ahead.
    const size_t count = walkOrder.size();
    const auto firstItem = [this](size_t at) -> const EngineItem* {
        const auto& list = walkOrder[at]->items;
        return list.empty() ? nullptr : list.front();
    };
    bool later = false;
    for (size_t i = 0; i < count; ++i) {
        if (i + 8 < count)
            PrefetchSlot(walkOrder[i + 8]);
        if (i + 6 < count && !walkOrder[i + 6]->items.empty())
            __builtin_prefetch(&walkOrder[i + 6]->items.front());
        if (i + 5 < count)
            if (const EngineItem* item = firstItem(i + 5))
                __builtin_prefetch(item);
        // Over four turns of the outer loop a child passes through steps 0 to 3. At i = 0,
        // children 4, 3, 2 and 1 get steps 0, 1, 2 and 3; at i = 1, child 4 gets step 1.
        for (int step = 0; step < 4; ++step)
            if (i + 4 - step < count)
                if (const EngineItem* item = firstItem(i + 4 - step))
                    item->PrefetchForRender(step);
        EngineSlot* child = walkOrder[i];
        if (child->firstPass)
            child->RenderCulled(view, arg);
        else
            later = true;
    }
    if (!later)
        return;
    for (EngineSlot* child : walkOrder) {
        if (!child->firstPass)
            child->RenderCulled(view, arg);
    }
}

// Chooses among three cases. With the subtree box out of view nothing is drawn. With the items box
// in view each child is visited and tests its own boxes, then the items are drawn.
void EngineSlot::RenderCulled(ViewSurface* view, int arg)
{
    if ((!subtreeBox.valid && parent) || suppressed)
        return;
    if (view->CullBox(subtreeBox))
        return;
    if (!view->CullBox(itemsBox)) {
        RenderChildrenCulled(view, arg);
        RenderItems(view, arg);
        return;
    }
    // The items box is out of view, and so is every child that lies wholly within it; only those
    // that stick out can still be seen. The set is sorted by address, so within a pass the order
    // may differ from the list's.
    RenderInPasses(protruding, view, arg);
}

void EngineSlot::MakeUniqueNames()
{
    for (EngineItem* item : items)
        item->MakeUniqueName();
    for (EngineSlot* child : children)
        child->MakeUniqueNames();
}

void EngineSlot::DetachAllLinks()
{
    for (EngineItem* item : items)
        item->DetachLinks();
    for (EngineSlot* child : children)
        child->DetachAllLinks();
}

void EngineSlot::AdoptChildrenOf(EngineSlot& other)
{
    // The boxes of both slots and this slot's protruding set are not recomputed here, so the
    // bounds have to be updated before they describe the new tree.
    const std::vector<EngineSlot*> moving(other.children.begin(), other.children.end());
    other.children.clear();
    other.walkOrderStale = true;
    other.protruding.clear();
    walkOrderStale = true;
    for (EngineSlot* child : moving) {
        child->parent = this;
        children.push_back(child);
    }
}

void EngineSlot::MoveBelow(EngineSlot* newParent)
{
    if (newParent == this)
        return;
    if (parent) {
        parent->children.remove(this);
        parent->walkOrderStale = true;
        // A slot left in the former parent's set would still be drawn from there, and would dangle
        // once deleted.
        parent->protruding.erase(this);
    }
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
        parent->walkOrderStale = true;
        // The new ancestors may be marked as having nothing visible below them, which would hide
        // this slot.
        if (subtreeVisible)
            SetSubtreeVisible(true);
    }
}

void SaveSlot(const EngineSlot* slot, Archive& archive)
{
    if (!slot)
        return;
    // The count precedes the items, so it is taken in a pass of its own and must use the same test
    // as the loop below. Items of types 1, 0 and 5 give a count of 2.
    int32_t written = 0;
    for (const EngineItem* item : slot->GetItems())
        written += item->GetType() != 0 ? 1 : 0;
    archive.WriteLong(written);
    for (const EngineItem* item : slot->GetItems()) {
        if (item->GetType() == 0)
            continue;
        archive.WriteLong(item->GetType());
        item->Save(archive);
    }
    slot->GetSubtreeBox().Save(archive);
    slot->GetItemsBox().Save(archive);
    archive.WriteLong(static_cast<int32_t>(slot->GetChildren().size()));
    for (const EngineSlot* child : slot->GetChildren())
        SaveSlot(child, archive);
}

namespace {

// Holds what all levels of the recursive read share. A failure at any depth marks the archive and
// returns false through each level above, so reading stops at once.
struct SlotReader {
    Archive& archive;
    LoadProgressInterface* progress;
    float version;
    std::string error;

    bool Fail(std::string text)
    {
        if (error.empty())
            error = std::move(text);
        archive.MarkFailed();
        return false;
    }

    // Reads one slot record into slot (already made below its parent).
    bool Read(EngineSlot* slot, int depth)
    {
        // The top slot has depth 0, so depths up to 256 pass and 257 fails. The limit also bounds
        // the recursion, which a damaged file could otherwise drive until the stack ran out.
        if (depth > MaxSlotDepth)
            return Fail("The scene's slots are nested too deeply.");
        if (progress)
            progress->Step();
        const int32_t itemCount = archive.ReadLong();
        // Each entry holds at least its type, so a count beyond the data ends
        // the loop at the first failed read instead of reserving anything.
        for (int32_t i = 0; i < itemCount && archive.Good(); ++i) {
            const int32_t type = archive.ReadLong();
            if (!archive.Good())
                break;
            EngineItem* item = nullptr;
            switch (type) {
            case 1: item = new TriMeshItem(slot->GetRawParent(), slot, false); break;
            case 2: item = new EmptyItem(slot->GetRawParent(), slot, false); break;
            case 3: item = new ExternalSceneItem(slot->GetRawParent(), slot, false); break;
            case 4: item = new EngineItem(slot->GetRawParent(), slot, false, false); break;
            case 5: item = new AnimatedTriMeshItem(slot->GetRawParent(), slot, false); break;
            default:
                // Nothing tells how long an unknown item's record is, so every
                // later value would be misread.
                return Fail("The scene holds an item of unknown type " + std::to_string(type) + ".");
            }
            // Up to version 2.131 an item of type 2 is its type number alone; loading a body would
            // consume the values that follow it.
            if (type != 2 || VersionAbove(version, 2.131))
                item->Load(archive, version);
        }
        if (!archive.Good())
            return Fail("The scene's slot records end early.");
        slot->SubtreeBox().Load(archive, version);
        slot->ItemsBox().Load(archive, version);
        const int32_t childCount = archive.ReadLong();
        for (int32_t i = 0; i < childCount && archive.Good(); ++i) {
            // The child hangs below its slot before its record is read, so a failure halfway
            // leaves nothing unattached.
            auto* child = new EngineSlot(slot, true);
            if (!Read(child, depth + 1))
                return false;
        }
        if (!archive.Good())
            return Fail("The scene's slot records end early.");
        return true;
    }
};

} // namespace

EngineSlot* LoadSlot(EngineSlot* parent, Archive& archive, LoadProgressInterface* progress, float version,
                     std::string* error)
{
    SlotReader reader{archive, progress, version, {}};
    auto* slot = new EngineSlot(parent, true);
    bool ok = false;
    // Deleting the top slot is enough on either way out: the slots below it were made to own their
    // items, so its destructor deletes them in turn, and it also takes the slot out of the
    // parent's list.
    try {
        ok = reader.Read(slot, 0);
    } catch (...) {
        delete slot;
        throw;
    }
    if (!ok) {
        delete slot;
        if (error)
            *error = reader.error;
        return nullptr;
    }
    return slot;
}

} // namespace tarvik
