#pragma once
// Named, clickable handles on items. A link points at an item of the scene
// graph, runs its procedure when the user picks it in the walk-through, and
// hangs below a walking area or another link, so that links form named trees.
// A link's children are counted references; its parent and its walking area
// are observing back references, so a tree dies with its last owner.
//
// Link record, in the order the values appear:
//   string name
//   long 1 and string item path, or long 0 (no item, or an item without path);
//                   an item below the world root has the path "-w-", " \ ",
//                   and its key (see StoredItemPath)
//   string remembered path                          (read above 2.205)
//   long value                                      (read above 2.219)
//   long pickable                                   (read above 2.235)
//   procedure hook: long object id, long procedure id (read above 2.225)
//   long child count, then each child's record      (read above 2.229)
// Files below 2.181 carry an old block after the item path (read, dropped).
//
// Location record: long 1 and the item's stored path; or long 2 and the walking-area
// reference; or long 0. Placement record: Vec3 position, long link field,
// float first angle, float second angle.
#include "core/math/vector.h"
#include "engine/scene/pointer.h"
#include "engine/scene/procedure_hook.h"

#include <list>
#include <string>

namespace tarvik {

class Archive;
class EngineItem;
class EngineSlot;

class ItemLink : public Pointer {
public:
    ItemLink();
    explicit ItemLink(const WalkingAreaReference& area);
    explicit ItemLink(const ItemLinkReference& parentLink);
    explicit ItemLink(EngineItem* item);
    // Takes the other's item, names, paths and settings; not its children,
    // which belong to one parent.
    ItemLink(const ItemLink& other);
    ItemLink& operator=(const ItemLink& other) { return Assign(other); }
    ~ItemLink() override;

    int GetType() const override { return PointerTypeItemLink; }

    void Attach(EngineItem* target);
    // Remembers the item's path so that the link can attach again later.
    void Detach();
    ItemLink& Assign(const ItemLink& other);
    // After the scene graph was rebuilt: children first, then this link finds
    // its item by the remembered path.
    void AttachAgain();

    // The descendant that a path of "/:/"-joined names leads to, or null.
    ItemLink* FindChild(const std::string& path) const;
    // Removes the link from the tree below this one; true when it was there.
    bool RemoveFromTree(const ItemLinkReference& link);
    // The nearest pickable link hit by the ray among this one and its direct
    // children, within 800 units; distance is the largest float without a hit.
    ItemLink* Pick(const Vec3& origin, const Vec3& direction, float& distance);

    // The item is stored by its StoredItemPath. With worldKeys off an item
    // below the world root is stored without a path, as files always had it:
    // a walking area's anchor is bound again by its walk data when a walk
    // starts, which also hands the area its walk graph.
    void Save(Archive& archive, bool worldKeys = true) const;
    // Records nested deeper than MaxLinkDepth mark the archive failed.
    void Load(Archive& archive, float version);

    EngineItem* GetItem() const { return item; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    const std::string& GetRememberedPath() const { return rememberedPath; }
    const WalkingAreaReference& GetWalkingArea() const { return walkingArea; }
    // The walking area lets go of the link before it goes.
    void ClearWalkingArea() { walkingArea.Reset(); }
    const ItemLinkReference& GetParent() const { return parent; }
    ProcedureHook& GetProcedure() { return procedure; }
    const ProcedureHook& GetProcedure() const { return procedure; }
    int32_t GetValue() const { return value; }
    void SetValue(int32_t v) { value = v; }
    bool IsPickable() const { return pickable; }
    void SetPickable(bool v) { pickable = v; }
    const std::list<ItemLinkReference>& GetChildren() const { return children; }
    // Hangs child below this link (it observes this link as its parent).
    void AddChild(ItemLink* child);

private:
    void LoadAt(Archive& archive, float version, int depth);
    void ClearChildren();

    EngineItem* item = nullptr;
    std::string rememberedPath;
    WalkingAreaReference walkingArea; // observing
    ItemLinkReference parent;         // observing
    ProcedureHook procedure;
    std::string name;
    int32_t value = 0;
    bool pickable = true;
    std::list<ItemLinkReference> children;
};

inline constexpr int MaxLinkDepth = 256;
// Farthest hit that picking accepts.
inline constexpr float LinkPickRange = 800.0f;

// The nearest hit of the ray with the triangles of the item's mesh (frame 0),
// as a distance along the ray in world units.
bool IntersectItemMesh(const EngineItem& item, const Vec3& origin, const Vec3& direction, float& distance);

struct Placement {
    Vec3 position;
    float firstAngle = 0.0f;
    float secondAngle = 0.0f;
    int32_t linkField = 0;

    void Save(Archive& archive) const;
    void Load(Archive& archive);
};

// A place in the scene: an item (with the nearest anchor item above it) or a
// walking area, and a placement.
class ItemLocation {
public:
    ItemLocation() = default;
    explicit ItemLocation(EngineItem* item);
    explicit ItemLocation(const WalkingAreaReference& area);
    ItemLocation(EngineItem* item, const Placement& place);
    ItemLocation(const WalkingAreaReference& area, const Placement& place);
    ItemLocation(const ItemLocation& other);
    ItemLocation& operator=(const ItemLocation& other) { return Assign(other); }
    ItemLocation& Assign(const ItemLocation& other);

    EngineSlot* GetSlot() const;
    const WalkDataReference& GetWalkData() const;

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);
    // The placement record followed by the location record.
    void SaveWithPlacement(Archive& archive) const;
    void LoadWithPlacement(Archive& archive, float version);

    ItemLink anchorLink;
    ItemLink itemLink;
    WalkingAreaReference walkingArea;
    Placement placement;

private:
    void AnchorAt(EngineItem* item);
};

} // namespace tarvik
