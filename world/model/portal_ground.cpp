/*
 * Builds, stores and meshes a four-cornered surface whose two sides go through one generator. As
 * constructed, corners 0 and 1 lie on the +z edge and 2 and 3 on the -z edge, with 0 and 2 at -x;
 * the box, outline and texture frame rely on that numbering. LinkSurfaceTextures gives the texture
 * sides their mesh node and its group 0, so it runs after the nodes are made and after a read.
 * Build fills that group for the requested side and does nothing when the node is absent.
 */
#include "world/model/portal_ground.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/walk_data.h"
#include "world/meshgen/bilinear_form.h"
#include "world/model/shape_file.h"

#include <cmath>

namespace tarvik {

PortalGround::PortalGround(const ShapeContext& context, float width, float length, bool addChildTypes)
    : PortalShape(context, 0)
{
    GetWalkData().Assign(WalkDataReference(new WalkData()));
    tesselationU = 8;
    tesselationV = 8;
    currentFaceTextures = &surfaceTextures;
    if (g_CreateShapeNodes) {
        MakeMeshNodes();
        // Width 80 and length 60 give corner 0 at (-40, 0, 30) and corner 3 at (40, 0, -30).
        const float w = width / 2.0f, l = length / 2.0f;
        corners[0] = Vec3(-w, 0.0f, l);
        corners[1] = Vec3(w, 0.0f, l);
        corners[2] = Vec3(-w, 0.0f, -l);
        corners[3] = Vec3(w, 0.0f, -l);
        for (const bool interior : {true, false}) {
            INT_EXT_FACE_TEX_INFO& side = surfaceTextures.Select(interior);
            // Corner 0 is the texture origin and the edges to corners 1 and 2 span the frame, so
            // the corners must be set first.
            side.SetFrame(corners[0], corners[1] - corners[0], corners[2] - corners[0]);
            side.rotation = 180;
        }
        LinkSurfaceTextures();
        MakeOverlayNode();
    }
    if (addChildTypes)
        childTypeCodes = {9, 8, 17, 18, 19, 21, 20, 5, 10, 11, 13};
    MakeDefaultLights();
}

void PortalGround::LinkSurfaceTextures()
{
    if (SceneNodeTriMesh* node = InteriorMesh()) {
        surfaceTextures.interior.node = node;
        surfaceTextures.interior.faceGroup = node->GetGroup(0);
    }
    if (SceneNodeTriMesh* node = ExteriorMesh()) {
        surfaceTextures.exterior.node = node;
        surfaceTextures.exterior.faceGroup = node->GetGroup(0);
    }
}

float PortalGround::GetRadius() const
{
    // Half the diagonal: an 80 by 60 ground gives 100 / 2 = 50.
    return (corners[3] - corners[0]).Length() / 2.0f;
}

Vec3 PortalGround::GetCenter() const
{
    return (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0f;
}

void PortalGround::UpdateBoundingBox()
{
    // While a configuration opens, the box stored with the shape holds.
    if (g_ShapeBoxesFromFile)
        return;
    OrientedBox box;
    box.transform.SetTranslation(GetCenter());
    // The height is a fixed 100 either way from the centre, so the flat surface still gets a box
    // with volume. An 80 by 60 ground has half sizes 40, 100 and 30.
    box.halfSize = Vec3((corners[3].x - corners[2].x) / 2.0f, 100.0f, (corners[0].z - corners[2].z) / 2.0f);
    box.valid = true;
    SetBox(box);
}

void PortalGround::Write(Archive& archive)
{
    WriteBaseBody(archive);
    for (const Vec3& corner : corners)
        corner.Save(archive);
    surfaceTextures.Write(archive);
    // Read loads a walk data record unconditionally, so one has to be written even when the slot
    // is empty.
    if (GetWalkData().IsEmpty())
        GetWalkData().Assign(WalkDataReference(new WalkData()));
    GetWalkData()->Save(archive);
}

void PortalGround::Read(Archive& archive, float version)
{
    ReadBaseBody(archive, version);
    for (Vec3& corner : corners)
        corner.Load(archive);
    surfaceTextures.Read(archive, version);
    if (GetWalkData().IsEmpty())
        GetWalkData().Assign(WalkDataReference(new WalkData()));
    GetWalkData()->Load(archive, version);
    // Linked last, after surfaceTextures has been read, so both sides point at this shape's own
    // nodes.
    LinkSurfaceTextures();
}

void PortalGround::Build(SceneNodeTriMesh* node, bool interior)
{
    MeshGeneratorBilinearForm* generator = MeshGeneratorBilinearForm::GetInstance();
    if (!node || !generator)
        return;
    MeshGenerator::Reset();
    generator->Generate(*this, *node->GetGroup(0), interior);
    MeshGenerator::FinishNode(*node, wireframe);
}

void PortalGround::BuildInteriorMesh()
{
    Build(InteriorMesh(), true);
}

void PortalGround::BuildExteriorMesh()
{
    Build(ExteriorMesh(), false);
}

bool PortalGround::GetOutline(ClosedPolygon& outline, bool inset) const
{
    outline.points.clear();
    // This order walks round the edge; 0, 1, 2, 3 would cross itself, since 1 to 2 and 3 to 0 are
    // diagonals. Height is dropped, as the outline lies in the x-z plane.
    for (const int i : {2, 3, 1, 0})
        outline.points.push_back({corners[i].x, corners[i].z});
    if (inset)
        outline.Inset(outlineInset, false);
    else
        outline.Offset(outlineOutset, false);
    return true;
}

void PortalGround::AssignTextureByName(const MaterialId& material, int)
{
    // The mapping lengths change only for a known material, whereas the assignment below happens
    // in either case. The side argument is ignored, so both sides get the same material.
    if (const Material* record = TheMaterialContainer.Find(material))
        for (const bool interior : {true, false}) {
            surfaceTextures.Select(interior).lengthU = record->faceMappingU;
            surfaceTextures.Select(interior).lengthV = record->faceMappingV;
        }
    surfaceTextures.interior.AssignMaterial(material);
    surfaceTextures.exterior.AssignMaterial(material);
}

bool PortalGround::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 12, nullptr) != 0)
        return false;
    if (!PortalShape::ReadOldFormat(archive))
        return false;
    for (Vec3& corner : corners)
        ReadBlockVec3(archive, corner);
    if (!surfaceTextures.ReadOldFormat(archive))
        return false;
    ReadChunkHeader(archive, 13, nullptr);
    return true;
}

std::unique_ptr<PortalShape> PortalGround::Clone(bool createNodes) const
{
    ShapeNodeSwitch nodeSwitch(createNodes);
    // The zero size is a placeholder, as CopyFrom overwrites all four corners.
    auto copy = std::make_unique<PortalGround>(ShapeContext{}, 0.0f, 0.0f, true);
    copy->CopyFrom(*this);
    return copy;
}

void PortalGround::CopyFrom(const PortalShape& base)
{
    const auto* other = dynamic_cast<const PortalGround*>(&base);
    if (!other)
        return;
    PortalShape::CopyFrom(base);
    for (int i = 0; i < 4; ++i)
        corners[i] = other->corners[i];
    // The placements and materials; each side keeps the node it textures.
    surfaceTextures = other->surfaceTextures;
}

void RegisterGroundShape()
{
    RegisterShapeMaker(GroundShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalGround>(context, 0.0f, 0.0f, true));
    });
}


void PortalGround::ShowFaceMaterials()
{
    surfaceTextures.interior.ShowMaterial();
    surfaceTextures.exterior.ShowMaterial();
}

} // namespace tarvik
