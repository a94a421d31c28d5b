/*
 * Stores exclusion zones in layers, reads them back from records of many versions, and turns them
 * into geometry for walking and drawing. Zone corners are ground points, x and z, which a matrix
 * takes to world space. A transition zone is a quadrilateral whose edge from corner 0 to 1 is the
 * start and whose edge from 3 to 2 is the end. BuildTransitionWalkRegion spans a frame between
 * those edges and the heights of two layers, and BuildStairProfile cuts it into steps. Zones are
 * addressed by layer and zone index, so inserting or removing one shifts those after it.
 */
#include "engine/scene/exclusion_zones.h"

#include "core/archive/archive.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walk_graph.h"

#include <algorithm>

namespace tarvik {

namespace {

// The editors accept 1 to 5000 stairs; a count from a damaged file must not
// size the profile.
constexpr int32_t MaxStairCount = 5000;

} // namespace

// ---------------------------------------------------------------- records

void ExclusionZone::Save(Archive& archive) const
{
    // The order is the file format and has to match Load. The constant 0 fills a place that Load
    // reads and discards, so it cannot be dropped without moving all the fields behind it.
    ClosedPolygon::Save(archive);
    archive.WriteBool(holeToCeiling);
    archive.WriteBool(holeToFloor);
    archive.WriteLong(0);
    archive.WriteBool(affectsWalking);
    archive.WriteBool(holeInAdjacentFloors);
    archive.WriteLong(fromLayer);
    archive.WriteLong(toLayer);
    archive.WriteLong(stairCount);
    archive.WriteString(name);
    archive.WriteLong(toKind);
    archive.WriteFloat(walkSpeed);
    archive.WriteString(targetPath);
}

void ExclusionZone::LoadOldOutline(Archive& archive, float version)
{
    const bool closed = archive.ReadLong() == 1;
    for (int i = 0; i < 4; ++i)
        archive.ReadFloat();
    archive.ReadLong();
    const int32_t count = archive.ReadLong();
    points.clear();
    // One vertex block at a time: a damaged count ends at the end of the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        Vec2 p;
        // A vertex block holds 18 values, of which only the first and third are kept, as the
        // ground point. The rest must still be read, or the next vertex would start in the wrong
        // place.
        p.x = archive.ReadFloat();
        archive.ReadFloat();
        p.y = archive.ReadFloat();
        for (int k = 0; k < 3; ++k)
            archive.ReadFloat();
        archive.ReadLong();
        archive.ReadFloat();
        archive.ReadFloat();
        archive.ReadLong();
        for (int k = 0; k < 8; ++k)
            archive.ReadFloat();
        points.push_back(p);
    }
    archive.ReadLong();
    // In these versions a closed outline loses its last stored point, so five points become four.
    if (VersionAtMost(version, 2.018) && closed && !points.empty())
        points.pop_back();
}

void ExclusionZone::Load(Archive& archive, float version)
{
    if (VersionAtLeast(version, 2.139))
        ClosedPolygon::Load(archive, version);
    else
        LoadOldOutline(archive, version);
    // After a failed outline the remaining fields keep the values they had.
    if (!archive.Good())
        return;
    holeToCeiling = archive.ReadBool();
    holeToFloor = archive.ReadBool();
    archive.ReadLong();
    affectsWalking = archive.ReadBool();
    // Each gate covers fields that older records lack, and a field that is skipped keeps its
    // value. A version between 2.093 and 2.119, for example, reads the layers and stairCount but
    // leaves name alone. A wrong bound here would shift everything read afterwards.
    if (VersionAtLeast(version, 1.806))
        holeInAdjacentFloors = archive.ReadBool();
    if (VersionAbove(version, 2.089)) {
        fromLayer = archive.ReadLong();
        toLayer = archive.ReadLong();
    }
    if (VersionAbove(version, 2.093))
        stairCount = archive.ReadLong();
    if (VersionAbove(version, 2.119))
        name = archive.ReadStringObject();
    if (VersionAbove(version, 2.121))
        toKind = archive.ReadLong();
    if (VersionAbove(version, 2.169))
        walkSpeed = archive.ReadFloat();
    if (VersionAbove(version, 2.197))
        targetPath = archive.ReadStringObject();
}

ExclusionZones::ExclusionZones() : layers(3) {}

void ExclusionZones::Save(Archive& archive) const
{
    archive.WriteLong(LayerCount());
    for (const ExclusionZoneLayer& layer : layers) {
        archive.WriteFloat(layer.height);
        archive.WriteString(layer.name);
        archive.WriteLong(static_cast<int32_t>(layer.zones.size()));
        for (const ExclusionZone& zone : layer.zones)
            zone.Save(archive);
    }
}

void ExclusionZones::Load(Archive& archive, float version)
{
    // For these versions nothing is read and the present layers stay as they are, because the
    // return comes before the clear.
    if (VersionBelow(version, 1.804))
        return;
    layers.clear();
    // Up to version 2.085 there is a single layer, stored without a count or a height, so both are
    // supplied here.
    const bool oldLayers = VersionAtMost(version, 2.085);
    const int32_t count = oldLayers ? 1 : archive.ReadLong();
    // Layers and zones one at a time: a damaged count ends at the end of the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        ExclusionZoneLayer& layer = layers.emplace_back();
        layer.height = oldLayers ? 0.0f : archive.ReadFloat();
        if (VersionAbove(version, 2.119))
            layer.name = archive.ReadStringObject();
        const int32_t zones = archive.ReadLong();
        for (int32_t j = 0; j < zones && archive.Good(); ++j)
            layer.zones.emplace_back().Load(archive, version);
    }
    // Appends the layers that older records lack. A record of version 2.085 or earlier gets both,
    // making three with the one it holds; one from 2.087 up to but not including 2.121 gets only
    // the second.
    if (VersionBelow(version, 2.087))
        layers.emplace_back();
    if (VersionBelow(version, 2.121))
        layers.emplace_back();
}

// ---------------------------------------------------------------- layers and zones

int32_t ExclusionZones::LayerIndexOfCode(int32_t code) const
{
    if (code == TRANSITIONS_LAYER)
        return TransitionsLayerIndex();
    if (code == CROSS_PA_TRANSITIONS_LAYER)
        return CrossPATransitionsLayerIndex();
    // Any other code is taken as the index itself without a range check; ZoneAt checks the range
    // when the index is used.
    return code;
}

int32_t ExclusionZones::LayerCodeOfIndex(int32_t index) const
{
    if (index == TransitionsLayerIndex())
        return TRANSITIONS_LAYER;
    if (index == CrossPATransitionsLayerIndex())
        return CROSS_PA_TRANSITIONS_LAYER;
    return index;
}

std::string ExclusionZones::LayerDisplayName(int32_t index) const
{
    if (index == TransitionsLayerIndex())
        return "Transitions";
    if (index == CrossPATransitionsLayerIndex())
        return "Cross PA Transitions";
    if (index < 0 || index >= LayerCount())
        return std::string();
    return layers[static_cast<std::size_t>(index)].name;
}

bool ExclusionZones::HasNoZones() const
{
    // Looks at layer 0 alone, so the answer is also true when only other layers hold zones, or
    // when there are fewer than three layers.
    return layers.size() < 3 || layers[0].zones.empty();
}

const ExclusionZone* ExclusionZones::ZoneAt(int32_t layer, int32_t zone) const
{
    if (layer < 0 || layer >= LayerCount())
        return nullptr;
    const auto& zones = layers[static_cast<std::size_t>(layer)].zones;
    if (zone < 0 || static_cast<std::size_t>(zone) >= zones.size())
        return nullptr;
    return &zones[static_cast<std::size_t>(zone)];
}

ExclusionZone* ExclusionZones::ZoneAt(int32_t layer, int32_t zone)
{
    // Casting const away is sound here because this overload is called on an object that is not
    // const.
    return const_cast<ExclusionZone*>(static_cast<const ExclusionZones*>(this)->ZoneAt(layer, zone));
}

// Keeps the stored flag and a running walk graph in step, using the same layer and zone numbers
// for both. Without a graph only the flag changes, and for an unknown zone neither does.
bool ExclusionZones::SetZoneAffectsWalking(int32_t layer, int32_t zone, bool enabled, EngineWalkData* graph)
{
    ExclusionZone* found = ZoneAt(layer, zone);
    if (!found)
        return false;
    found->affectsWalking = enabled;
    if (graph)
        graph->SetRegionBounding(layer, zone, enabled);
    return true;
}

// ---------------------------------------------------------------- geometry

namespace {

Vec2 WorldGround(const Vec2& local, const Matrix4& matrix)
{
    return TransformCoord(local.ToVec3XZ(), matrix).ToVec2XZ();
}

// The rectangle 10 units to either side of the edge a -> b.
void EdgeRectangle(const Vec2& a, const Vec2& b, ClosedPolygon& out)
{
    // The normal has length 1 before scaling, so the edge's own length does not affect the width.
    // An edge from (0, 0) to (4, 0) gives corners at (0, 10), (4, 10), (4, -10) and (0, -10), in
    // one winding or the other, which the last call settles.
    const Vec2 normal = b.Subtract(a).Normalized().PerpLeft().Scaled(10.0f);
    out.points = {a + normal, b + normal, b - normal, a - normal};
    out.MakeCounterClockwise();
}

} // namespace

bool ZoneToWorldPolygon(ClosedPolygon& out, const ExclusionZone& zone, const Matrix4& matrix)
{
    // Fewer than three points enclose no area. The polygon passed in is then left as it was, so
    // callers have to look at the result before using it.
    if (zone.Count() < 3)
        return false;
    out.points.resize(zone.Count());
    for (std::size_t i = 0; i < zone.Count(); ++i)
        out.points[i] = WorldGround(zone.points[i], matrix);
    return true;
}

void BuildTransitionEdgeRects(const ExclusionZones& zones, const Matrix4& matrix, ClosedPolygon& start,
                              ClosedPolygon& end, int32_t zoneIndex)
{
    // Cleared before the checks, so a missing or incomplete zone gives two empty polygons rather
    // than those of an earlier call.
    start.points.clear();
    end.points.clear();
    const ExclusionZone* zone = zones.ZoneAt(zones.TransitionsLayerIndex(), zoneIndex);
    // Only a quadrilateral has both edges; anything less has no corners to read.
    if (!zone || zone->Count() < 4)
        return;
    Vec2 w[4];
    for (std::size_t i = 0; i < 4; ++i)
        w[i] = WorldGround(zone->points[i], matrix);
    EdgeRectangle(w[0], w[1], start);
    // Taken from corner 3 to corner 2, so that in a quadrilateral listed in order both edges run
    // the same way.
    EdgeRectangle(w[3], w[2], end);
}

void BuildTransitionWalkRegion(const ExclusionZones& zones, const EngineWalkData* graph, const Matrix4& matrix,
                               const ExclusionZone& zone, HeightGrid& grid)
{
    float base = 0.0f;
    if (graph)
        base = graph->GridAt(0).Height({0.0f, 0.0f}) - TheSceneEngine.GetWalkSettings().GetForwardSpeed();
    const bool layersKnown = zone.fromLayer >= 0 && zone.toLayer >= 0 && zone.fromLayer < zones.LayerCount() &&
                             zone.toLayer < zones.LayerCount();
    // Without two known layers or four corners there is no slope to build, so the region becomes
    // flat at the base height.
    if (!layersKnown || zone.Count() < 4) {
        grid.MakeFlat(base);
        grid.SetTransform(Matrix3Identity);
        return;
    }
    const float h1 = zones.layers[static_cast<std::size_t>(zone.fromLayer)].height;
    const float h2 = zones.layers[static_cast<std::size_t>(zone.toLayer)].height;
    const Vec3 p0 = TransformCoord(zone.points[0].ToVec3XZ(), matrix);
    const Vec3 p1 = TransformCoord(zone.points[1].ToVec3XZ(), matrix);
    const Vec3 p3 = TransformCoord(zone.points[3].ToVec3XZ(), matrix);
    Matrix4 placement;
    // The x axis runs along the start edge, z from the start to the end edge, and y spans the
    // difference in height. Corner 2 is not used, so the region is a parallelogram. With layer
    // heights 0 and 3 and a base of 1, on level ground, it climbs from 1 to 4.
    placement.FromAxes({p0.x, h1 + base, p0.z}, p1 - p0, {0.0f, h2 - h1, 0.0f}, p3 - p0);
    BuildStairProfile(placement, zone.stairCount, grid);
}

void BuildStairProfile(const Matrix4& placement, int32_t stairCount, HeightGrid& grid)
{
    // A count of 1 or less, including a negative one, adds no steps and leaves a plain ramp from
    // hs to he.
    const int32_t n = std::min(stairCount, MaxStairCount);
    const Vec3 o = TransformCoord({0.0f, 0.0f, 0.0f}, placement);
    // Subtracting the transformed origin removes the translation and leaves the bare axis.
    const Vec3 x = TransformCoord({1.0f, 0.0f, 0.0f}, placement) - o;
    const Vec3 z = TransformCoord({0.0f, 0.0f, 1.0f}, placement) - o;
    Matrix3 ground;
    ground.WorldToAxes2D(o.ToVec2XZ(), x.ToVec2XZ(), z.ToVec2XZ());
    grid.SetTransform(ground);

    const float hs = o.y;
    // The point (0, 1, 1) takes in the full rise and the full run, so its height is that of the
    // far end.
    const float he = TransformCoord({0.0f, 1.0f, 1.0f}, placement).y;
    std::vector<float> v{0.0f};
    std::vector<float> h{hs};
    if (n > 1) {
        const float step = (he - hs) / static_cast<float>(n);
        // Each pair of breaks makes one riser: the height stays a step lower up to k/n and is
        // reached a tenth of a stair's depth later. With n = 4 and a climb from 0 to 4, the first
        // riser goes from 0 at 0.25 to 1 at 0.275. The gap keeps the riser a steep slope instead
        // of two heights at one position. Both lists must grow together, since heights are matched
        // to breaks by index.
        for (int32_t k = 1; k < n; ++k) {
            const float at = static_cast<float>(k) / static_cast<float>(n);
            v.push_back(at);
            v.push_back(at + 0.1f / static_cast<float>(n));
            h.push_back(hs + static_cast<float>(k - 1) * step);
            h.push_back(hs + static_cast<float>(k) * step);
        }
    }
    v.insert(v.end(), {1.0f, 1.0f});
    h.insert(h.end(), {he, he});
    grid.uBreaks = {0.0f, 1.0f};
    grid.vBreaks = std::move(v);
    grid.heights.clear();
    // Both ends of a row get the same height, so the stair is level across its width.
    for (const float value : h)
        grid.heights.push_back({value, value});
}

// ---------------------------------------------------------------- drawing

void DrawExclusionZones(const ExclusionZones& zones, SceneNodePolygon* node, int32_t selectedLayer,
                        int32_t selectedZone, int32_t editedZone, bool highlight)
{
    if (!node)
        return;
    const int32_t transitions = zones.TransitionsLayerIndex();
    for (int32_t i = 0; i < zones.LayerCount(); ++i) {
        const auto& layer = zones.layers[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < static_cast<int32_t>(layer.zones.size()); ++j) {
            const ExclusionZone& zone = layer.zones[static_cast<std::size_t>(j)];
            Vec4 colour{0.15f, 0.15f, 0.15f, 1.0f};
            if (i == selectedLayer) {
                // In the selected layer, unless it is layer 0 or the transitions, zone 0 has
                // colours of its own. With zone 2 selected there, zone 0 is green, zone 1 blue and
                // zone 2 magenta; selecting zone 0 turns it yellow. Zones of other layers stay
                // dark grey.
                if (i != 0 && i != transitions && j == 0)
                    colour = selectedZone == 0 ? Vec4{1.0f, 1.0f, 0.0f, 1.0f} : Vec4{0.0f, 1.0f, 0.0f, 1.0f};
                else
                    colour = j == selectedZone ? Vec4{1.0f, 0.0f, 1.0f, 1.0f} : Vec4{0.0f, 0.0f, 1.0f, 1.0f};
            }
            if (highlight)
                colour = {0.3f, 0.3f, 0.0f, 1.0f};
            // The zone being edited is left out of the outlines. The layer is compared as well,
            // because the same zone number exists in other layers.
            if (j == editedZone && i == selectedLayer)
                continue;
            // A transition drawn with its arrow needs both of its edges.
            if (i == transitions && zone.Count() >= 4)
                node->AddTransitionOutline(zone, colour);
            else
                node->AddOutline(zone, colour, true);
        }
    }
    node->rebuild = true;
}

} // namespace tarvik
