/*
 * Turns stacked rings into one exterior mesh and, for a text plane, keeps a painted picture on the
 * first wall. BuildExteriorMesh lends texture records to the generators through
 * currentFaceTextures and fills numbered groups of the node. RefreshNodeText attaches a private
 * material, has SyncFaceTextures lay out the text through PlaceText, then paints the picture.
 * Reading, writing and copying run the polygonal part first, then the placement, then the fields
 * added here. A shared set of raw pointers holds the text objects, so joining it and the
 * destructor's erase belong together.
 */
#include "world/model/portal_poly_object.h"

#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_nodes.h"
#include "simulation/objects/display_element.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/meshgen/poly_skin.h"
#include "world/model/shape_file.h"
#include "world/model/text_plane_painter.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// A function-local static is built on first use, so the set exists before the first object joins,
// whatever the order of static initialisation. It owns nothing.
std::set<PortalPolyObject*>& Registry()
{
    static std::set<PortalPolyObject*> members;
    return members;
}

// Below the common tolerance a divisor counts as zero (NaN from a file too).
bool Usable(float value)
{
    return std::fabs(value) >= 1e-8f && std::isfinite(value);
}

// The colour key of a text picture: the element's background, whose pixels
// the element's see-through flag makes transparent.
constexpr uint32_t SeeThroughFlag = 1u << 30;

// Without the clamp the cast would wrap: 300 would become 44 instead of 255.
unsigned char Channel(int32_t v)
{
    return static_cast<unsigned char>(std::clamp(v, 0, 255));
}

} // namespace

const std::set<PortalPolyObject*>& TextPolyObjects()
{
    return Registry();
}

PortalPolyObject::PortalPolyObject(const ShapeContext& context) : PolygonalPortalShape(context, 0)
{
    // The placement asks its owner for the reference point, centre and slot; with a null owner it
    // would turn the shape about the origin and Update would do nothing.
    owner = this;
    useParentLights = true;
    currentFace = -3;
    wallTextureMode = 0;
    if (nodes) {
        // Seen from outside only: one mesh node, which also places the lights.
        nodes->exteriorNode = std::make_unique<SceneNodeTriMesh>(this);
        nodes->exteriorLightNode = nodes->exteriorNode.get();
        SetDepthBias(depthBias);
        LinkExteriorFaces();
        SetExteriorLighting(false);
    }
}

PortalPolyObject::~PortalPolyObject()
{
    // Erasing an object that never joined does nothing, so no flag needs checking. The code below
    // must run here, while textMaterial still exists to be compared.
    Registry().erase(this);
    // The face group holds the text material without owning it.
    if (SceneNodeTriMesh* node = ExteriorMesh(); node && textMaterial)
        for (const auto& group : node->GetGroups())
            if (auto* material = dynamic_cast<ObjectMaterial*>(group->material.get());
                material && material->GetPrimaryRecord() == textMaterial.get())
                material->SetPrivate(nullptr);
}

// Floor, ceiling and the shared wall record get groups 0, 1 and 3. Group 3 is also that of wall 0
// when walls are textured one by one, since wall i uses group i + 3.
void PortalPolyObject::LinkExteriorFaces()
{
    SceneNodeTriMesh* node = ExteriorMesh();
    if (!node)
        return;
    const std::pair<FACE_TEX_INFO*, uint32_t> links[] = {
        {&floorTextures, 0}, {&ceilingTextures, 1}, {&allWallsTextures, 3}};
    for (const auto& [record, group] : links) {
        record->exterior.node = node;
        record->exterior.faceGroup = node->GetGroup(group);
    }
}

// Reads noMaterialRefs, a member of the base, so call it after the base part is loaded or copied.
// The set absorbs repeated joins.
void PortalPolyObject::JoinTextPolyObjects()
{
    if (noMaterialRefs)
        Registry().insert(this);
}

// The height is that of the first ring's first vertex, in the shape's own coordinates; x and z are
// zero.
Vec3 PortalPolyObject::GetFloorPoint(bool) const
{
    if (polygons.empty() || polygons.front().vertices.empty())
        return Vec3();
    return Vec3(0.0f, polygons.front().vertices[0].position.y, 0.0f);
}

Vec3 PortalPolyObject::GetCeilingPoint(bool) const
{
    if (polygons.empty() || polygons.back().vertices.empty())
        return Vec3();
    return Vec3(0.0f, polygons.back().vertices[0].position.y, 0.0f);
}

void PortalPolyObject::BuildExteriorMesh()
{
    MeshGenerator::Reset();
    SceneNodeTriMesh* node = ExteriorMesh();
    if (!node || polygons.empty() || wallTextures.size() <= 2)
        return;
    // The generators work on whatever currentFaceTextures points to, so the pointer is borrowed
    // here and put back at the end.
    FACE_TEX_INFO* remembered = currentFaceTextures;
    ClearFaceMesh(false);
    currentFaceTextures = &floorTextures;
    MeshGeneratorFloor::GetInstance()->Generate(*this, *node->GetGroup(0), false);
    currentFaceTextures = &ceilingTextures;
    MeshGeneratorCeiling::GetInstance()->Generate(*this, *node->GetGroup(1), false);
    MeshGeneratorPolySkin* skin = MeshGeneratorPolySkin::GetInstance();
    // In per-wall mode wall 0 fills group 3 and wall 2 group 5. The skin generator is a shared
    // instance that keeps its faceIndex, so both branches must set it before generating.
    if (wallTextureMode != 0) {
        for (size_t i = 0; i < wallTextures.size(); ++i) {
            skin->faceIndex = static_cast<int32_t>(i);
            currentFaceTextures = &wallTextures[i];
            skin->Generate(*this, *node->GetGroup(static_cast<uint32_t>(i + 3)), false);
        }
    } else {
        skin->faceIndex = -1;
        currentFaceTextures = &allWallsTextures;
        skin->Generate(*this, *node->GetGroup(3), false);
    }
    currentFaceTextures = remembered;
    MeshGenerator::FinishNode(*node, wireframe);
}

// PlaceText indexes two vertices in each of the first two rings without checking, so this must
// hold before it is called.
bool PortalPolyObject::IsTextPlane() const
{
    return simplePlane && noMaterialRefs && GetLinkedElement() && polygons.size() >= 2 &&
           polygons[0].Count() >= 2 && polygons[1].Count() >= 2;
}

void PortalPolyObject::SyncFaceTextures()
{
    // The wall records come from the base: a text plane without any first gets them.
    if (!IsTextPlane() || wallTextures.empty()) {
        PolygonalPortalShape::SyncFaceTextures();
        if (!IsTextPlane() || wallTextures.empty())
            return;
    }
    PlaceText();
}

void PortalPolyObject::PlaceText()
{
    // The frame starts at the second vertex of ring 0; h runs from the second vertex back to the
    // first, m from ring 0 to ring 1.
    const Vec3 p00 = polygons[0].GetVertex(0).position, p01 = polygons[0].GetVertex(1).position;
    const Vec3 p10 = polygons[1].GetVertex(0).position, p11 = polygons[1].GetVertex(1).position;
    const float w = p01.x - p00.x;
    const float t = p10.y - p00.y;
    // The same cap as in RefreshNodeText, so the scale is worked out for the picture size that is
    // painted.
    const float edge = static_cast<float>(std::min(textTextureSize, MaxTextTextureSize));
    const float e = static_cast<float>(GetLinkedElement()->fieldAfterLimits);
    const Vec3 h = p10 - p11;
    const Vec3 m = p10 - p00;
    INT_EXT_FACE_TEX_INFO& side = wallTextures.front().exterior;
    side.SetFrame(p01, h, m);
    // A plane or element without extent, or a scale or size of nothing,
    // keeps the default lengths rather than dividing by zero.
    float a = 0.0f, b = 0.0f;
    bool scaled = Usable(textScale) && edge > 0.0f && Usable(e) && Usable(w) && Usable(t);
    if (scaled) {
        // With w 200, t 100, edge 200, e 10 and textScale 10, b is 10 / (0.5 * 10) = 2 and a is
        // 0.5 * 2 = 1. An upright rectangle along x then gets lengthU 200 * 1 and lengthV 100 * 2,
        // both 200, so a square picture is not stretched.
        b = textScale / ((t / edge) * e);
        a = (t / w) * b;
        // Usable inputs can still overflow or shrink to nothing once divided and multiplied, so
        // the results are tested too.
        scaled = Usable(a) && Usable(b) && Usable(h.Length() * a) && Usable(m.Length() * b);
    }
    // Leaving here keeps fitText set, so a later call with usable values can still do the fitting.
    if (!scaled) {
        side.lengthU = 100.0f;
        side.lengthV = 100.0f;
        return;
    }
    side.lengthU = h.Length() * a;
    side.lengthV = m.Length() * b;
    // Shifts by the distance between the middle of the scaled area and the middle of the plane.
    // With h.x -200, a 1, m.y 100 and b 2, shiftU is 0 and shiftV is 50 - 100 = -50. It runs once;
    // later calls leave the shifts alone.
    if (fitText) {
        const Vec3 c1 = p01 + Vec3(h.x * a / 2.0f, 0.0f, 0.0f) + Vec3(0.0f, m.y * b / 2.0f, 0.0f);
        const Vec3 c2 = p01 + Vec3(h.x / 2.0f, 0.0f, 0.0f) + Vec3(0.0f, m.y / 2.0f, 0.0f);
        side.shiftU = -(c2 - c1).x;
        side.shiftV = (c2 - c1).y;
        fitText = false;
    }
}

bool PortalPolyObject::RefreshNodeText(bool force)
{
    NODrawingData* element = GetLinkedElement();
    SceneNodeTriMesh* node = ExteriorMesh();
    if (!element || !noMaterialRefs || !element->variable || !node)
        return false;
    if (!textMaterial) {
        textMaterial = std::make_unique<Material>(-1);
        textMaterial->addressMode = 3;
        textMaterial->parameters = std::make_unique<MaterialParameters>();
        textMaterial->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The first wall's group takes the material on first use, and again
    // should the wall records have come only later or the group lost it. A
    // plane read with its stored mesh was never generated, so its wall record
    // does not know its group yet: wall 0 is group 3, as the generator makes it.
    if (!wallTextures.empty() && !wallTextures.front().exterior.faceGroup && wallTextureMode != 0) {
        wallTextures.front().exterior.node = node;
        wallTextures.front().exterior.faceGroup = node->GetGroup(3);
    }
    if (!wallTextures.empty())
        if (MaterialGroup* group = wallTextures.front().exterior.faceGroup)
            if (auto* material = dynamic_cast<ObjectMaterial*>(group->material.get());
                material && material->GetPrimaryRecord() != textMaterial.get()) {
                material->addressMode = 3;
                material->SetPrivate(textMaterial.get());
                textMaterialAttached = true;
            }
    // Should there be no painter yet, textMaterialAttached stays set and the layout below is done
    // by a later call.
    TextPlanePainter* painter = GetTextPlanePainter();
    if (!painter)
        return false;
    if (painter->MakeWindow(*element))
        force = true;
    // AttachOrRedraw stands on the left so that it runs even when force is already true; the other
    // order would skip it.
    force = painter->AttachOrRedraw(*element, this) || force;
    // Remembers the flag, which is cleared below, so that a newly attached material gets its
    // picture even if the element did not change.
    const bool resynced = textMaterialAttached;
    if (textMaterialAttached) {
        SyncFaceTextures();
        Refresh();
        textMaterialAttached = false;
    }
    if (!textMaterial->image)
        textMaterial->image = std::make_unique<MaterialImage>();
    else if (!force && !resynced)
        return false;
    const int edge = std::min(textTextureSize, MaxTextTextureSize);
    if (edge <= 0)
        return false;
    const wxImage picture = painter->Paint(*element, edge);
    if (!picture.IsOk() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return false;
    textMaterial->image->SetFromPicture(picture);
    textMaterial->textureSize = edge;
    textMaterial->MarkTextureDirty();
    // Image, size and colour key are all set before GetTexture is called.
    textMaterial->colourKeyEnabled = (element->FlagsA() & SeeThroughFlag) != 0;
    textMaterial->colourKeyRed = Channel(element->format.background[0]);
    textMaterial->colourKeyGreen = Channel(element->format.background[1]);
    textMaterial->colourKeyBlue = Channel(element->format.background[2]);
    textMaterial->GetTexture();
    return true;
}

// The order must match Read. Both text values are written unconditionally, while Read expects them
// only above 2.043.
void PortalPolyObject::Write(Archive& archive)
{
    PolygonalPortalShape::Write(archive);
    PortalPositionable::Write(archive);
    archive.WriteLong(arbitraryShape ? 1 : 0);
    archive.WriteFloat(textScale);
    archive.WriteLong(textTextureSize);
}

void PortalPolyObject::Read(Archive& archive, float version)
{
    PolygonalPortalShape::Read(archive, version);
    if (!archive.Good() || !PortalPositionable::Read(archive, version))
        return;
    arbitraryShape = archive.ReadLong() == 1;
    // Older bodies leave the defaults in place: a textScale of 0 is not usable, so PlaceText falls
    // back to lengths of 100.
    if (VersionAbove(version, 2.043)) {
        textScale = archive.ReadFloat();
        textTextureSize = archive.ReadLong();
    }
    if (!archive.Good())
        return;
    JoinTextPolyObjects();
    // Bodies before 2.117 get their text shifts worked out once by PlaceText.
    if (VersionBelow(version, 2.117))
        fitText = true;
}

bool PortalPolyObject::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 28, nullptr) != 0)
        return false;
    if (!PolygonalPortalShape::ReadOldFormat(archive))
        return false;
    PortalPositionable::ReadOldFormat(archive);
    uint8_t arbitrary = 0;
    ReadBlockByte(archive, arbitrary);
    arbitraryShape = arbitrary != 0;
    // Must follow the placement's body, whose position and rotation make up the world matrix.
    SetNodeTransforms(false);
    ReadChunkHeader(archive, 29, nullptr);
    return true;
}

std::unique_ptr<PortalShape> PortalPolyObject::Clone(bool createNodes) const
{
    std::unique_ptr<PortalPolyObject> copy;
    {
        // The switch is scoped to this block, so it governs the constructor only and not the
        // copying after it.
        ShapeNodeSwitch nodeSwitch(createNodes);
        copy = std::make_unique<PortalPolyObject>(ShapeContext());
    }
    copy->CopyFrom(*this);
    return copy;
}

// The text material is not copied; the copy makes its own in RefreshNodeText. A source of another
// type gives only its polygonal and placement parts.
void PortalPolyObject::CopyFrom(const PortalShape& base)
{
    PolygonalPortalShape::CopyFrom(base);
    PortalPositionable::CopyFrom(base);
    if (const auto* other = dynamic_cast<const PortalPolyObject*>(&base)) {
        arbitraryShape = other->arbitraryShape;
        textScale = other->textScale;
        textTextureSize = other->textTextureSize;
    }
    JoinTextPolyObjects();
}

void RegisterPolyObjectShape()
{
    RegisterShapeMaker(PolyObjectShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalPolyObject>(context));
    });
}

} // namespace tarvik
