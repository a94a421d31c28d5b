#pragma once
// A walking area of the scene: a named region the viewer walks in (a floor, a
// platform, a yard). It owns its walk data, from which its walk graph is
// built, the item links placed in it, and four procedure hooks fired when the
// walk view opens, when the viewer enters or leaves the area and when it
// crosses into another named region. Areas are held by counted
// `WalkingAreaReference`s (the scene's list, locations); the area's links
// observe it.
//
// Area record, in the order the values appear:
//   string name
//   long 1 and the walk data record, or long 0
//   long link count, then per link long 1 and the link record, or long 0
//   placement record                        (read above 2.189)
//   anchor link record                      (read above 2.199)
//   long 1, onEnter hook; long 1, onLeave hook (read above 2.217; a flag
//                                            other than 1 resets the hook)
//   onWalkViewStart hook                    (read above 2.231)
//   onRegionChange hook                     (read above 2.241)
//   long simulation item id                 (read above 2.219)
//   long count, then each environment map's cube-texture id (read from 2.267)
//
// Variable references, in a later pass of the scene file: long count, then
// each reference as the variable list writes it (read from 2.193). Files of
// 2.221 to 2.223 follow it with each link's old block of references.
#include "engine/scene/item_link.h"
#include "engine/scene/pointer.h"
#include "engine/scene/procedure_hook.h"
#include "language/values/scene_links.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace tarvik {

class EngineSlot;
class EngineWalkData;
class ObjectCubeTexture;

// How the variable references of walking areas are stored: the scene's
// variable list installs itself. Without it an area with variables cannot be
// saved and a record with references cannot be read.
class VariableReferenceRecords {
public:
    virtual ~VariableReferenceRecords() = default;
    virtual void WriteReference(Archive& archive, const VariableReference& reference) = 0;
    virtual VariableReference ReadReference(Archive& archive, float version) = 0;
};
VariableReferenceRecords* SetVariableReferenceRecords(VariableReferenceRecords* records); // returns the previous one

class WalkingArea : public Pointer {
public:
    // Empty, with new empty walk data.
    WalkingArea();
    ~WalkingArea() override;
    WalkingArea(const WalkingArea&) = delete;
    WalkingArea& operator=(const WalkingArea&) = delete;

    int GetType() const override { return PointerTypeWalkingArea; }

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);
    void SaveVariableReferences(Archive& archive) const;
    void LoadVariableReferences(Archive& archive, float version);

    // The area with its placement, where the viewer enters it.
    ItemLocation GetLocation() const;
    // The link that a "/:/"-joined path names below this area, or null.
    ItemLink* FindLinkByPath(const std::string& path) const;
    // Removes the link from the area's links or their trees; true when it was there.
    bool RemoveLink(const ItemLinkReference& link);
    // Attaches again every link (and the anchor link) that lost its item;
    // returns how many found theirs.
    int32_t RestoreBrokenLinks();
    // Adds a link of this area (it observes the area).
    ItemLink* AddLink(const std::string& linkName);

    // The walk graph, built from the walk data's zones (walking_area_graph.cpp).
    void DiscardWalkGraph();
    void BuildWalkGraph();
    // After every area's graph exists: the cross-area transitions.
    void AddCrossAreaConnections();
    EngineWalkData* GetWalkGraph() const;

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    const ItemLinkReferenceList& GetLinks() const { return links; }
    std::vector<VariableReference>& GetVariables() { return variables; }
    WalkDataReference& GetWalkData() { return walkData; }
    const WalkDataReference& GetWalkData() const { return walkData; }
    Placement placement;
    ItemLink& GetAnchorLink() { return anchorLink; }
    const ItemLink& GetAnchorLink() const { return anchorLink; }
    int32_t simItemId = 0;
    ProcedureHook onWalkViewStart;
    ProcedureHook onEnter;
    ProcedureHook onLeave;
    ProcedureHook onRegionChange;
    std::list<ObjectCubeTexture*> environmentMaps; // not owned

    // Distinguishes this area from any later one at the same address.
    uint64_t GetSerial() const { return serial; }

private:
    void AddTransitionRegions(EngineWalkData& graph, int32_t area) const;

    std::string name;
    ItemLinkReferenceList links;
    std::vector<VariableReference> variables;
    WalkDataReference walkData;
    ItemLink anchorLink;
    uint64_t serial;
};

// The area observed at that address, when it is still the one with that
// serial; else null.
WalkingArea* FindLiveWalkingArea(const WalkingArea* observed, uint64_t serial);

// The walk graphs of the world's items, which the layer above the scene
// builds: it alone knows an item's floor (its height and its place in the
// world, the openings cut into it, the stairs that join it to its
// neighbours). A walking area that stands for an item's floor walks on that
// item's graph.
class ItemWalkGraphs {
public:
    virtual ~ItemWalkGraphs() = default;
    // The item takes the area as the walking area of its floor: the area
    // shares the item's walk data from now on. False when the item has no
    // floor of its own to walk (the area keeps its walk data).
    virtual bool TakeWalkingArea(EngineItem& item, WalkingArea& area) = 0;
    // The height of the item's floor under the ground point (x and z in the
    // world); false when the point does not lie over the item's floor.
    virtual bool FloorUnder(const EngineItem& item, const Vec2& ground, float& height) const = 0;
    // Builds the graph of every item below the root that walks on its own
    // graph, then joins the graphs of neighbouring items.
    virtual void BuildGraphs(EngineSlot* root) = 0;
};

// The world installs its builder when it registers its items; null until then.
void InstallItemWalkGraphs(ItemWalkGraphs* graphs);
ItemWalkGraphs* GetItemWalkGraphs();

// Builds the graph of every area of the list, then their cross-area
// transitions. With a world root and an installed item builder, the items'
// graphs below the root are built first; an area that shares an item's walk
// data walks the graph its item built and is left out of the zone build.
void BuildWalkGraphs(const WalkingAreaReferenceList& areas, EngineSlot* worldRoot = nullptr);

// The item that a walking area made for an item's floor takes as its own: the
// first item marked as an anchor in the slots from the floor item's own up
// (where a location at the floor item binds), else the floor item itself. A
// viewer in the area is drawn from that item's slot down, so a scene that
// marks the item over a whole site shows the site from every floor on it.
EngineItem* WalkingAreaItemFor(EngineItem* floor);

// A scene's walking areas come back from a file as records of their own. An
// area that stood for the floor of an item below the world root (items there
// have no path to be saved by) finds that item again by its equal walk data
// and takes the item for it (WalkingAreaItemFor) as its own; with an
// installed item builder the item also takes the area as its floor's, so
// that the area walks the item's graph again. Where several items hold equal
// walk data (storeys without zones of their own), the builder tells which
// floor the area's entry point stands on: the highest under it.
// Areas that already have their item, and items already taken, are left.
// Returns how many areas found theirs.
int32_t BindWalkingAreasToWorldItems(const WalkingAreaReferenceList& areas, EngineSlot* worldRoot);

} // namespace tarvik
