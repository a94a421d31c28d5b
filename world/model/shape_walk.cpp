#include "world/model/shape_walk.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_shape.h"
#include "world/model/portal_stairway.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

// Below this a bound of the walk surface counts as empty.
constexpr float SurfaceTolerance = 1e-8f;

// The height in the world of the floor a shape's walkers stand on.
float WalkFloorHeight(const PortalShape& shape)
{
    return shape.IsPolygonal() ? TransformCoord(shape.GetFloorPoint(true), shape.GetWorldMatrix()).y : 0.0f;
}

WalkPosition PositionOf(EngineItem* item, int32_t area)
{
    auto* shape = dynamic_cast<PortalShape*>(item);
    return WalkPosition::At(shape ? shape->GetShapeWalkingArea() : nullptr, area);
}

WalkRegion MakeRegion(const ClosedPolygon& outline, int32_t grid, const ExclusionZone* zone)
{
    WalkRegion region;
    region.SetOutline(outline);
    region.grid = grid;
    if (zone) {
        if (!zone->affectsWalking) {
            region.bounding = false;
            region.named = true;
        }
        region.name = zone->name;
    }
    return region;
}

// A record's sides as transition regions of one walk area: each side present
// leads to the two walk areas its links name, in order.
void AddRecordRegions(EngineWalkData& graph, int32_t area, const WalkRecord& record, int32_t grid)
{
    std::size_t link = 0;
    for (const ClosedPolygon& outline : record.outlines) {
        if (outline.Count() < 3)
            continue;
        TransitionRegion region;
        region.SetOutline(outline);
        region.grid = grid;
        region.speed = record.weight;
        for (int k = 0; k < 2 && link < record.links.size(); ++k, ++link)
            region.targets.push_back(PositionOf(record.links[link].first, record.links[link].second));
        graph.areas[static_cast<std::size_t>(area)].transitions.push_back(std::move(region));
    }
}

PortalShape* TargetOf(PortalShape& shape, int32_t kind)
{
    EngineItem* parent = shape.GetParentItem();
    switch (kind) {
    case ZoneTargetParent:
        return dynamic_cast<PortalShape*>(parent);
    case ZoneTargetGrandparent:
        return parent ? dynamic_cast<PortalShape*>(parent->GetParentItem()) : nullptr;
    case ZoneTargetNextFloor:
    case ZoneTargetPreviousFloor: {
        // The floors are the parent's other storeys; the query needs no more
        // of the polygonal shape it is asked of than the parent.
        auto* floors = dynamic_cast<PolygonalPortalShape*>(parent);
        if (!floors)
            return nullptr;
        return kind == ZoneTargetNextFloor ? floors->FindProcessAreaAbove(&shape)
                                           : floors->FindProcessAreaBelow(&shape);
    }
    default:
        return nullptr;
    }
}

} // namespace

WalkingArea* PortalShape::GetShapeWalkingArea()
{
    if (GetWalkData().IsEmpty())
        return nullptr;
    if (walkingArea.IsEmpty())
        walkingArea = WalkingAreaReference(new WalkingArea());
    if (walkingArea->GetWalkData().Get() != GetWalkData().Get())
        walkingArea->GetWalkData() = GetWalkData();
    // A viewer in the area is drawn from its own item's slot down: the
    // nearest anchor over the shape, else the shape.
    EngineItem* own = WalkingAreaItemFor(this);
    if (walkingArea->GetAnchorLink().GetItem() != own)
        walkingArea->GetAnchorLink().Attach(own);
    return walkingArea.Get();
}

void PortalShape::TakeWalkingArea(WalkingArea& area)
{
    if (GetWalkData().IsEmpty())
        return;
    walkingArea = WalkingAreaReference(&area);
    GetShapeWalkingArea();
}

void PortalShape::BuildWalkSurface()
{
    WalkData* data = GetWalkData().Get();
    EngineWalkData* graph = data ? data->GetWalkGraph() : nullptr;
    if (!graph)
        return;
    graph->heightGrids.clear();
    HeightGrid& surface = graph->heightGrids.emplace_back();
    surface.MakeFlat(WalkFloorHeight(*this));
    // The frame maps the outline's bounds onto the unit square.
    Matrix3 frame;
    ClosedPolygon outline;
    if (GetOutline(outline, true) && outline.Count() > 0) {
        float minX = outline.points[0].x, maxX = minX, minZ = outline.points[0].y, maxZ = minZ;
        for (const Vec2& p : outline.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.y);
            maxZ = std::max(maxZ, p.y);
        }
        const float width = maxX - minX, depth = maxZ - minZ;
        if (width > SurfaceTolerance && depth > SurfaceTolerance)
            frame.Set(1.0f / width, 0.0f, 0.0f, 0.0f, 1.0f / depth, 0.0f, -minX / width, -minZ / depth, 1.0f);
    }
    surface.SetTransform(frame);
}

void PortalShape::BuildWalkData(std::vector<WalkRecord>& out, EngineItem* item, int32_t area)
{
    const WalkData* data = GetWalkData().Get();
    if (!data)
        return;
    const ExclusionZones& zones = data->GetZones();
    const int32_t n = zones.TransitionsLayerIndex();
    if (n < 0)
        return;
    const auto& stairs = zones.layers[static_cast<std::size_t>(n)].zones;
    const Matrix4 world = GetWorldMatrix();
    const auto ownLayer = [n](int32_t layer) { return layer >= 0 && layer < n; };
    for (std::size_t i = 0; i < stairs.size(); ++i) {
        const ExclusionZone& zone = stairs[i];
        if (area != -1 && !(ownLayer(zone.fromLayer) && ownLayer(zone.toLayer)))
            continue;
        ClosedPolygon start, end;
        BuildTransitionEdgeRects(zones, world, start, end, static_cast<int32_t>(i));
        if (start.Count() == 0)
            continue; // not a quadrilateral: no edges to cross
        const int32_t index = static_cast<int32_t>(i);
        const int32_t own = n + index;
        WalkRecord record;
        record.item = item;
        const auto found = transitionAreas.find(index);
        record.area = found != transitionAreas.end() ? found->second : 0;
        record.weight = zone.walkSpeed;
        if (area == -1 || area == zone.fromLayer || area == own) {
            record.outlines[0] = std::move(start);
            if (area != -1)
                record.links.insert(record.links.end(), {{this, own}, {this, zone.fromLayer}});
        }
        if (area == -1 || area == zone.toLayer || area == own) {
            record.outlines[1] = std::move(end);
            if (area != -1)
                record.links.insert(record.links.end(), {{this, own}, {this, zone.toLayer}});
        }
        if (record.outlines[0].Count() == 0 && record.outlines[1].Count() == 0)
            continue;
        out.push_back(std::move(record));
    }
}

void BuildShapeWalkGraph(PortalShape& shape)
{
    WalkData* data = shape.GetWalkData().Get();
    if (!data)
        return;
    WalkingArea* own = shape.GetShapeWalkingArea();
    auto built = std::make_unique<EngineWalkData>();
    built->owner = own;
    built->ownerSerial = own->GetSerial();
    built->areas.clear();
    built->heightGrids.clear();
    EngineWalkData& graph = *built;
    data->SetWalkGraph(std::move(built));
    shape.transitionAreas.clear();

    ClosedPolygon outline;
    if (!shape.GetOutline(outline, true))
        return;
    shape.BuildWalkSurface();
    if (graph.heightGrids.empty()) { // a subclass's surface that made none
        graph.heightGrids.emplace_back().MakeFlat(0.0f);
        graph.heightGrids.back().SetTransform(Matrix3Identity);
    }
    const float floor = graph.heightGrids[0].heights[0][0];
    const Matrix4 world = shape.GetWorldMatrix();
    const ExclusionZones& zones = data->GetZones();
    const int32_t transitions = zones.TransitionsLayerIndex();
    const int32_t layers = std::max(transitions, 1);

    // One walk area per ordinary layer, each on a flat grid at its height
    // over the floor; layer 0 walks on the surface itself.
    graph.areas.resize(static_cast<std::size_t>(layers));
    graph.layerGrids.assign(static_cast<std::size_t>(layers), 0);
    for (int32_t b = 1; b < transitions; ++b) {
        HeightGrid& grid = graph.heightGrids.emplace_back();
        grid.MakeFlat(floor + zones.layers[static_cast<std::size_t>(b)].height);
        grid.SetTransform(Matrix3Identity);
        graph.layerGrids[static_cast<std::size_t>(b)] = static_cast<int32_t>(graph.heightGrids.size() - 1);
    }
    if (transitions > 0 && zones.layers[0].height != 0.0f) {
        HeightGrid& grid = graph.heightGrids.emplace_back();
        grid.MakeFlat(floor + zones.layers[0].height);
        grid.SetTransform(Matrix3Identity);
        graph.layerGrids[0] = static_cast<int32_t>(graph.heightGrids.size() - 1);
    }
    graph.areas[0].regions.push_back(MakeRegion(outline, graph.layerGrids[0], nullptr));
    shape.BuildWalkPaths();

    // Walkable children stand in holes of the floor; their stairs and ramps
    // are entered from it.
    std::vector<WalkRecord> childRecords;
    if (EngineSlot* slot = shape.GetSlot())
        for (EngineSlot* childSlot : slot->GetChildren())
            for (EngineItem* item : childSlot->GetItems()) {
                auto* child = dynamic_cast<PolygonalPortalShape*>(item);
                if (!child || !child->walkable)
                    continue;
                ClosedPolygon outset;
                if (child->GetOutline(outset, false))
                    graph.areas[0].regions.push_back(MakeRegion(outset, graph.layerGrids[0], nullptr));
                child->BuildWalkData(childRecords, &shape, 0);
            }

    // A storey's floor is open where a stairway climbs into it from the
    // storey below: nobody stands over the opening.
    if (shape.IsProcessAreaShape())
        if (EngineSlot* slot = shape.GetSlot(); slot && slot->GetRawParent())
            for (EngineSlot* storey : slot->GetRawParent()->GetChildren())
                for (EngineSlot* childSlot : storey->GetChildren())
                    for (EngineItem* item : childSlot->GetItems()) {
                        auto* stairs = dynamic_cast<PortalStairway*>(item);
                        if (!stairs || FindProcessAreaAboveParent(stairs) != &shape)
                            continue;
                        std::vector<Vec2> opening;
                        stairs->GetOpeningOutline(opening, true);
                        if (opening.size() < 3)
                            continue;
                        ClosedPolygon hole;
                        hole.points.assign(opening.begin(), opening.end());
                        graph.areas[0].regions.push_back(MakeRegion(hole, graph.layerGrids[0], nullptr));
                    }

    // Ordinary layers: layer 0's zones are cut out of the floor; in a higher
    // layer zone 0 is the outline and the others are cut out of it.
    for (int32_t b = 0; b < transitions; ++b) {
        const auto& layerZones = zones.layers[static_cast<std::size_t>(b)].zones;
        WalkArea& area = graph.areas[static_cast<std::size_t>(b)];
        for (const ExclusionZone& zone : layerZones) {
            ClosedPolygon polygon;
            if (ZoneToWorldPolygon(polygon, zone, world))
                area.regions.push_back(MakeRegion(polygon, graph.layerGrids[static_cast<std::size_t>(b)], &zone));
        }
    }

    // Every stair or ramp walks in an area of its own on its own grid, after
    // the layers' areas (without a layer there is nothing to join).
    if (transitions >= 1) {
        const auto& stairs = zones.layers[static_cast<std::size_t>(transitions)].zones;
        graph.transitionGrids.assign(stairs.size(), 0);
        for (std::size_t i = 0; i < stairs.size(); ++i) {
            const int32_t index = transitions + static_cast<int32_t>(i);
            HeightGrid grid;
            BuildTransitionWalkRegion(zones, &graph, world, stairs[i], grid);
            graph.heightGrids.push_back(std::move(grid));
            const int32_t gridIndex = static_cast<int32_t>(graph.heightGrids.size() - 1);
            graph.transitionGrids[i] = gridIndex;
            if (graph.areas.size() <= static_cast<std::size_t>(index))
                graph.areas.resize(static_cast<std::size_t>(index) + 1);
            ClosedPolygon polygon;
            if (ZoneToWorldPolygon(polygon, stairs[i], world))
                graph.areas[static_cast<std::size_t>(index)].regions.push_back(
                    MakeRegion(polygon, gridIndex, &stairs[i]));
            shape.transitionAreas[static_cast<int32_t>(i)] = index;
        }
    }

    // The edges of each stair lead between its area and the layers it joins.
    for (std::size_t a = 0; a < graph.areas.size(); ++a) {
        std::vector<WalkRecord> records;
        shape.BuildWalkData(records, &shape, static_cast<int32_t>(a));
        for (const WalkRecord& record : records) {
            const int32_t stair = record.area - transitions;
            const int32_t grid = stair >= 0 && static_cast<std::size_t>(stair) < graph.transitionGrids.size()
                                     ? graph.transitionGrids[static_cast<std::size_t>(stair)]
                                     : 0;
            AddRecordRegions(graph, static_cast<int32_t>(a), record, grid);
        }
    }
    // A child's stair is entered on the floor's grid: grids belong to the graph
    // that uses them.
    for (const WalkRecord& record : childRecords)
        AddRecordRegions(graph, 0, record, graph.layerGrids[0]);
}

// Connections that a shape makes between two walk areas of its own choosing
// (a stairway's foot and top end): records listing all transitions that carry
// two links. Each becomes a transition region in both areas, leading first
// to the other side.
void AddConnections(PortalShape& shape)
{
    std::vector<WalkRecord> records;
    shape.BuildWalkData(records, &shape, -1);
    for (const WalkRecord& record : records) {
        if (record.links.size() != 2 || record.outlines[0].Count() < 3)
            continue;
        PortalShape* sides[2];
        EngineWalkData* graphs[2];
        bool usable = true;
        for (std::size_t k = 0; k < 2; ++k) {
            sides[k] = dynamic_cast<PortalShape*>(record.links[k].first);
            const WalkData* data = sides[k] ? sides[k]->GetWalkData().Get() : nullptr;
            graphs[k] = data ? data->GetWalkGraph() : nullptr;
            usable = usable && graphs[k] && record.links[k].second >= 0 &&
                     static_cast<std::size_t>(record.links[k].second) < graphs[k]->areas.size();
        }
        if (!usable || sides[0] == sides[1])
            continue;
        WalkPosition ends[2];
        for (std::size_t k = 0; k < 2; ++k) {
            ends[k] = WalkPosition::At(sides[k]->GetShapeWalkingArea(), record.links[k].second);
            if (sides[k] == record.item)
                ends[k].path = record.path;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            TransitionRegion region;
            region.SetOutline(record.outlines[0]);
            region.speed = record.weight;
            region.grid = graphs[k]->LayerGrid(record.links[k].second);
            region.targets = {ends[1 - k], ends[k]};
            graphs[k]->areas[static_cast<std::size_t>(record.links[k].second)].transitions.push_back(
                std::move(region));
        }
    }
}

void BuildItemWalkData(PortalShape& shape)
{
    WalkData* data = shape.GetWalkData().Get();
    EngineWalkData* graph = data ? data->GetWalkGraph() : nullptr;
    if (!graph)
        return;
    AddConnections(shape);
    const ExclusionZones& zones = data->GetZones();
    if (zones.TransitionsLayerIndex() < 0)
        return; // no layer of its own for the cross transitions
    WalkingArea* own = shape.GetShapeWalkingArea();
    const Matrix4 world = shape.GetWorldMatrix();
    const auto& crossing = zones.layers[static_cast<std::size_t>(zones.CrossPATransitionsLayerIndex())].zones;
    for (const ExclusionZone& zone : crossing) {
        if (zone.fromLayer < 0 || zone.toLayer < 0 || static_cast<std::size_t>(zone.fromLayer) >= graph->areas.size())
            continue;
        ClosedPolygon outline;
        if (!ZoneToWorldPolygon(outline, zone, world))
            continue;
        PortalShape* target = TargetOf(shape, zone.toKind);
        if (!target || target == &shape)
            continue;
        const WalkData* targetData = target->GetWalkData().Get();
        EngineWalkData* targetGraph = targetData ? targetData->GetWalkGraph() : nullptr;
        if (!targetGraph || static_cast<std::size_t>(zone.toLayer) >= targetGraph->areas.size())
            continue;
        // One record on both sides: out of it the viewer lands in whichever
        // of the two areas takes the point.
        const WalkPosition from = WalkPosition::At(own, zone.fromLayer);
        const WalkPosition to = WalkPosition::At(target->GetShapeWalkingArea(), zone.toLayer);
        TransitionRegion region;
        region.SetOutline(outline);
        region.targets = {from, to};
        region.grid = targetGraph->LayerGrid(zone.toLayer);
        targetGraph->areas[static_cast<std::size_t>(zone.toLayer)].transitions.push_back(region);
        region.grid = graph->LayerGrid(zone.fromLayer);
        graph->areas[static_cast<std::size_t>(zone.fromLayer)].transitions.push_back(std::move(region));
    }
}

void BuildWalkDataForScene(EngineSlot* slot)
{
    if (!slot)
        return;
    for (EngineSlot* child : slot->GetChildren())
        BuildWalkDataForScene(child);
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            BuildItemWalkData(*shape);
}

void BuildSlotWalkGraph(EngineSlot& slot)
{
    if (slot.GetItems().empty())
        return;
    auto* own = dynamic_cast<PortalShape*>(slot.GetItems().front());
    if (own && (own->IsProcessAreaShape() || own->IsStairway() || own->IsGround() || dynamic_cast<PortalEmpty*>(own)))
        BuildShapeWalkGraph(*own);
}

void BuildSceneWalkGraphs(EngineSlot* root)
{
    struct Visit {
        EngineSlot* slot;
        bool childrenDone;
    };
    // Children before their parents, without recursion: a stairway cuts the
    // floors of the storeys it joins before they are built.
    std::vector<Visit> pending{{root, false}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (!visit.slot)
            continue;
        if (!visit.childrenDone) {
            pending.push_back({visit.slot, true});
            const auto& children = visit.slot->GetChildren();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back({*child, false});
            continue;
        }
        for (EngineItem* item : visit.slot->GetItems())
            if (auto* shape = dynamic_cast<PortalShape*>(item); shape && !shape->builtOnce)
                shape->Refresh();
        BuildSlotWalkGraph(*visit.slot);
    }
    BuildWalkDataForScene(root);
}

namespace {

class ShapeWalkGraphs final : public ItemWalkGraphs {
public:
    bool TakeWalkingArea(EngineItem& item, WalkingArea& area) override
    {
        auto* shape = dynamic_cast<PortalShape*>(&item);
        if (!shape || shape->GetWalkData().IsEmpty())
            return false;
        shape->TakeWalkingArea(area);
        return true;
    }
    bool FloorUnder(const EngineItem& item, const Vec2& ground, float& height) const override
    {
        const auto* shape = dynamic_cast<const PortalShape*>(&item);
        ClosedPolygon outline;
        if (!shape || shape->GetWalkData().IsEmpty() || !shape->GetOutline(outline, true) || !outline.Contains(ground))
            return false;
        height = WalkFloorHeight(*shape);
        return true;
    }
    void BuildGraphs(EngineSlot* root) override { BuildSceneWalkGraphs(root); }
};

} // namespace

void InstallShapeWalkGraphs()
{
    static ShapeWalkGraphs graphs;
    InstallItemWalkGraphs(&graphs);
}

} // namespace tarvik
