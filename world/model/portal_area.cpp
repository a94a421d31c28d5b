/*
 * Turns a polygon outline into one textured plane by running the ceiling generator with the
 * floor's texture record. The constructor makes the exterior node and caches its group 0, which
 * BuildExteriorMesh fills again after a texture assignment that touches the exterior. Saving,
 * loading and copying handle the polygonal base first and the placement base second, so Write and
 * Read have to change together.
 */
#include "world/model/portal_area.h"

#include "engine/scene/box_fitting.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_nodes.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/shape_file.h"

namespace tarvik {

PortalArea::PortalArea(const ShapeContext& context) : PolygonalPortalShape(context, 0)
{
    owner = this;
    if (nodes) {
        nodes->exteriorNode = std::make_unique<SceneNodeTriMesh>(this);
        nodes->exteriorLightNode = nodes->exteriorNode.get();
        exteriorGroup = ExteriorMesh()->GetGroup(0);
        SetExteriorLighting(false);
        SetDepthBias(depthBias);
    }
    MakeDefaultLights();
    useParentLights = true;
    hasFloorTextures = true;
    hasCeilingTextures = false;
    SetUseParentLights(true);
}

void PortalArea::UpdateBoundingBox()
{
    // While this flag is set, the box that was stored with the shape stays as it is.
    if (g_ShapeBoxesFromFile)
        return;
    std::vector<Vec3> points;
    for (const OnePolygon& ring : polygons)
        for (const PolygonVertex& v : ring.vertices) {
            points.push_back(v.position);
            // A second point 10 units up gives the flat outline a volume: a vertex at y = 2 adds
            // points at y = 2 and y = 12.
            points.push_back(v.position + Vec3(0.0f, 10.0f, 0.0f));
        }
    OrientedBox box;
    if (!points.empty())
        FitBoxToPoints(points, box);
    SetBox(box);
}

void PortalArea::Write(Archive& archive)
{
    PolygonalPortalShape::Write(archive);
    PortalPositionable::Write(archive);
}

void PortalArea::Read(Archive& archive, float version)
{
    PolygonalPortalShape::Read(archive, version);
    if (archive.Good())
        PortalPositionable::Read(archive, version);
}

void PortalArea::BuildExteriorMesh()
{
    SceneNodeTriMesh* node = ExteriorMesh();
    if (!node || !exteriorGroup)
        return;
    MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
    MeshGenerator::Reset();
    currentFaceTextures = &floorTextures;
    ceiling->Generate(*this, *exteriorGroup, false);
    MeshGenerator::FinishNode(*node, wireframe);
}

void PortalArea::AssignTextureByName(const MaterialId& material, int side)
{
    // Side 0 is the interior, 1 the exterior and 2 both; other values change nothing.
    if (side < 0 || side > 2)
        return;
    Material* record = TheMaterialContainer.Find(material);
    auto give = [&](INT_EXT_FACE_TEX_INFO& placement) {
        placement.AssignMaterial(material);
        // An unknown material is still assigned, but the old mapping lengths stay.
        if (record) {
            placement.lengthU = record->faceMappingU;
            placement.lengthV = record->faceMappingV;
        }
    };
    if (side == 0 || side == 2) {
        give(floorTextures.interior);
        BuildInteriorMesh();
    }
    if (side == 1 || side == 2) {
        give(floorTextures.exterior);
        BuildExteriorMesh();
    }
}

bool PortalArea::ReadOldFormat(Archive& archive)
{
    int32_t id = 0;
    if (ReadChunkHeader(archive, 0, &id) != 0 || (id != 20 && id != 38))
        return false;
    if (!PolygonalPortalShape::ReadOldFormat(archive))
        return false;
    if (id == 38)
        PortalPositionable::ReadOldFormat(archive);
    int32_t closing = 0;
    ReadChunkHeader(archive, id == 38 ? 39 : 21, &closing);
    // The cached group is fetched again once the old body is in, since BuildExteriorMesh draws
    // into it and returns early when it is null.
    exteriorGroup = ExteriorMesh() ? ExteriorMesh()->GetGroup(0) : nullptr;
    return true;
}

std::unique_ptr<PortalShape> PortalArea::Clone(bool createNodes) const
{
    // The switch has to exist before the constructor runs, because that is where the exterior node
    // is set up or left out.
    ShapeNodeSwitch nodeSwitch(createNodes);
    auto copy = std::make_unique<PortalArea>(ShapeContext());
    copy->CopyFrom(*this);
    return copy;
}

void PortalArea::CopyFrom(const PortalShape& other)
{
    PolygonalPortalShape::CopyFrom(other);
    PortalPositionable::CopyFrom(other);
}

void PortalArea::SyncFaceTextures()
{
    FitFloorTexture(true);
    FitFloorTexture(false);
}

void RegisterAreaShape()
{
    RegisterShapeMaker(AreaShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalArea>(context));
    });
}

} // namespace tarvik
