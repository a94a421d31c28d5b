// Building a walking area's walk graph from its zones: one walk area per
// ordinary layer and one per transition zone, the transition regions at both
// edges of every stair or ramp, and the cross-area transitions to other areas.
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

#include <vector>

namespace tarvik {

// Null both without walk data and before a build. The pointer is borrowed and must not be kept
// across a discard or rebuild.
EngineWalkData* WalkingArea::GetWalkGraph() const
{
    return walkData.IsEmpty() ? nullptr : walkData->GetWalkGraph();
}

void WalkingArea::DiscardWalkGraph()
{
    if (!walkData.IsEmpty())
        walkData->DiscardWalkGraph();
}

// Numbers the graph's areas so that ordinary layers come first and transition zones follow: with
// the transitions layer at index 2 and three zones in it, 0 and 1 are layers and 2, 3 and 4 are
// the zones. The other methods here count on this numbering. Without a transitions layer the loops
// do not run and the graph holds just the ground grid.
void WalkingArea::BuildWalkGraph()
{
    DiscardWalkGraph();
    if (walkData.IsEmpty())
        return;
    const ExclusionZones& zones = walkData->GetZones();
    auto graph = std::make_unique<EngineWalkData>();
    graph->owner = this;
    // Owner and serial are the pair that FindLiveWalkingArea takes.
    graph->ownerSerial = serial;
    graph->areas.clear();
    graph->heightGrids.clear();
    HeightGrid& ground = graph->heightGrids.emplace_back();
    ground.MakeFlat(0.0f);
    ground.SetTransform(Matrix3Identity);
    // Copied out now, because the reference to the ground grid need not stay valid while
    // heightGrids grows below.
    const float groundValue = ground.heights[0][0];

    const int32_t transitions = zones.TransitionsLayerIndex();
    // -1 stands for no grid and remains for a layer without zones.
    if (transitions > 0)
        graph->layerGrids.assign(static_cast<std::size_t>(transitions), -1);
    if (transitions >= 0)
        graph->transitionGrids.assign(zones.layers[static_cast<std::size_t>(transitions)].zones.size(), 0);
    const auto ensureArea = [&](int32_t index) {
        while (graph->areas.size() <= static_cast<std::size_t>(index))
            graph->areas.emplace_back();
    };
    for (int32_t b = 0; b <= transitions; ++b) {
        // A layer without zones gets its area too; otherwise the index of an area would no longer
        // be that of its layer.
        if (b < transitions)
            ensureArea(b);
        const ExclusionZoneLayer& layer = zones.layers[static_cast<std::size_t>(b)];
        for (std::size_t i = 0; i < layer.zones.size(); ++i) {
            const ExclusionZone& zone = layer.zones[i];
            const int32_t target = b < transitions ? b : transitions + static_cast<int32_t>(i);
            ensureArea(target);
            WalkRegion region;
            if (b == transitions) {
                HeightGrid stairs;
                // The transitions layer is the last one the loop reaches, so the graph passed in
                // already holds the floor grids of the ordinary layers.
                BuildTransitionWalkRegion(zones, graph.get(), Matrix4Identity, zone, stairs);
                graph->heightGrids.push_back(std::move(stairs));
                region.grid = static_cast<int32_t>(graph->heightGrids.size() - 1);
                graph->transitionGrids[i] = region.grid;
            } else if (i == 0) {
                // Made once per layer, for its first zone, and entered in layerGrids for the whole
                // layer. With the ground at 0 and a layer height of 3 the floor lies at 3.
                HeightGrid& floor = graph->heightGrids.emplace_back();
                floor.MakeFlat(groundValue + layer.height);
                floor.SetTransform(Matrix3Identity);
                region.grid = static_cast<int32_t>(graph->heightGrids.size() - 1);
                graph->layerGrids[static_cast<std::size_t>(b)] = region.grid;
            }
            ClosedPolygon outline;
            // A zone without a usable outline adds no region, but its area and any grid made for
            // it stay, so the indices of later zones do not move.
            if (!ZoneToWorldPolygon(outline, zone, Matrix4Identity))
                continue;
            region.SetOutline(outline);
            if (!zone.affectsWalking) {
                region.bounding = false;
                region.named = true;
            }
            region.name = zone.name;
            graph->areas[static_cast<std::size_t>(target)].regions.push_back(std::move(region));
        }
    }
    // Waits until all areas and transition grids exist, since each area may need the grid of any
    // stair.
    for (std::size_t a = 0; a < graph->areas.size(); ++a)
        AddTransitionRegions(*graph, static_cast<int32_t>(a));
    // Handed over only when complete; until here GetWalkGraph() returns null, which is why
    // AddTransitionRegions gets the graph as an argument.
    walkData->SetWalkGraph(std::move(graph));
}

// Adds to one area the edges of the stairs that touch it. With the transitions layer at 2, a first
// stair from layer 0 to layer 1 gives area 0 its start edge, area 1 its end edge and area 2, the
// stair itself, both.
void WalkingArea::AddTransitionRegions(EngineWalkData& graph, int32_t area) const
{
    const ExclusionZones& zones = walkData->GetZones();
    const int32_t transitions = zones.TransitionsLayerIndex();
    if (transitions < 0)
        return;
    // The range test comes first, as it protects the index into layers.
    const auto holdsZones = [&](int32_t layer) {
        return layer >= 0 && layer <= transitions && !zones.layers[static_cast<std::size_t>(layer)].zones.empty();
    };
    const auto& stairs = zones.layers[static_cast<std::size_t>(transitions)].zones;
    for (std::size_t i = 0; i < stairs.size(); ++i) {
        const ExclusionZone& zone = stairs[i];
        const int32_t own = transitions + static_cast<int32_t>(i);
        if (!holdsZones(zone.fromLayer) || !holdsZones(zone.toLayer) || zone.Count() < 4)
            continue;
        ClosedPolygon start, end;
        BuildTransitionEdgeRects(zones, Matrix4Identity, start, end, static_cast<int32_t>(i));
        const auto add = [&](const ClosedPolygon& outline, int32_t layer) {
            TransitionRegion region;
            region.SetOutline(outline);
            region.grid = graph.transitionGrids[i];
            // Names both sides of the edge, the stair and then the layer, whichever area the
            // region is added to.
            region.targets = {WalkPosition::At(this, own), WalkPosition::At(this, layer)};
            graph.areas[static_cast<std::size_t>(area)].transitions.push_back(std::move(region));
        };
        if (area == zone.fromLayer || area == own)
            add(start, zone.fromLayer);
        if (area == zone.toLayer || area == own)
            add(end, zone.toLayer);
    }
}

// Needs the graphs of the other areas as well, so it runs after all of them are built.
void WalkingArea::AddCrossAreaConnections()
{
    EngineWalkData* graph = GetWalkGraph();
    if (!graph)
        return;
    const ExclusionZones& zones = walkData->GetZones();
    const int32_t cross = zones.CrossPATransitionsLayerIndex();
    if (cross < 0)
        return;
    for (const ExclusionZone& zone : zones.layers[static_cast<std::size_t>(cross)].zones) {
        if (zone.fromLayer < 0 || zone.toLayer < 0 || static_cast<std::size_t>(zone.fromLayer) >= graph->areas.size())
            continue;
        ClosedPolygon outline;
        if (!ZoneToWorldPolygon(outline, zone, Matrix4Identity))
            continue;
        TransitionRegion region;
        region.SetOutline(outline);
        region.grid = graph->LayerGrid(zone.fromLayer);
        // When the other area or its graph is not found, the region is still added, with this side
        // as its only target.
        region.targets = {WalkPosition::At(this, zone.fromLayer)};
        if (zone.toKind == ZoneTargetWalkingArea) {
            const WalkingAreaReference other = FindWalkingAreaByName(zone.targetPath);
            EngineWalkData* otherGraph = other.IsEmpty() ? nullptr : other->GetWalkGraph();
            // Only an ordinary layer of the other area can be reached: with its transitions layer
            // at 2, a toLayer of 1 passes and 2, a stair's index, does not. The second test guards
            // the index into the areas really built.
            if (otherGraph && zone.toLayer < other->GetWalkData()->GetZones().TransitionsLayerIndex() &&
                static_cast<std::size_t>(zone.toLayer) < otherGraph->areas.size()) {
                region.targets.push_back(WalkPosition::At(other.Get(), zone.toLayer));
                // The same outline goes into the other area's graph, on the grid of its own layer,
                // so the crossing exists from both sides although only this area has the zone.
                TransitionRegion mirror;
                mirror.SetOutline(outline);
                mirror.grid = otherGraph->LayerGrid(zone.toLayer);
                mirror.targets = {WalkPosition::At(this, zone.fromLayer), WalkPosition::At(other.Get(), zone.toLayer)};
                otherGraph->areas[static_cast<std::size_t>(zone.toLayer)].transitions.push_back(std::move(mirror));
            }
        }
        graph->areas[static_cast<std::size_t>(zone.fromLayer)].transitions.push_back(std::move(region));
    }
}

namespace {

// Returned by reference, so that the setter and the getter share one variable.
ItemWalkGraphs*& InstalledItemWalkGraphs()
{
    static ItemWalkGraphs* graphs = nullptr;
    return graphs;
}

} // namespace

void InstallItemWalkGraphs(ItemWalkGraphs* graphs)
{
    InstalledItemWalkGraphs() = graphs;
}

ItemWalkGraphs* GetItemWalkGraphs()
{
    return InstalledItemWalkGraphs();
}

// The order matters: discard all graphs, let the items build theirs, build the remaining areas
// from zones, then connect.
void BuildWalkGraphs(const WalkingAreaReferenceList& areas, EngineSlot* worldRoot)
{
    for (const WalkingAreaReference& area : areas)
        if (!area.IsEmpty())
            area->DiscardWalkGraph();
    ItemWalkGraphs* items = GetItemWalkGraphs();
    // Without a builder or a root, no item graphs are made and the areas are built from their
    // zones.
    if (items && worldRoot)
        items->BuildGraphs(worldRoot);
    // Every graph left from before was discarded above: an area that has one
    // now shares the walk data of an item, which built it in its own frame.
    std::vector<WalkingArea*> zoned;
    for (const WalkingAreaReference& area : areas)
        if (!area.IsEmpty() && !area->GetWalkGraph()) {
            area->BuildWalkGraph();
            zoned.push_back(area.Get());
        }
    // A separate loop, because a zone may name an area that stands later in the list. Areas on an
    // item's graph are not asked for their own crossings, but can still be the target of one.
    for (WalkingArea* area : zoned)
        area->AddCrossAreaConnections();
}

} // namespace tarvik
