/*
 * Models a pipe as a list of centre points with radii and turns it into a tube mesh, a box, hit
 * tests and an editing overlay. The path is the shared state: corners, centre and radius are
 * computed from it on each call, and MakeInput hands a copy to the generator. Those calculations
 * need at least one point, which Read restores when the stored path is empty. The material sits in
 * the exterior side of pipeTextures, which LinkTextures ties to the node after construction,
 * reading and copying.
 */
#include "world/model/portal_pipe.h"

#include "engine/scene/box_fitting.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "world/model/pipe_path.h"
#include "world/model/shape_file.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

PortalPipe::PortalPipe(const ShapeContext& context) : PortalShape(context, 0)
{
    owner = this;
    currentFaceTextures = &pipeTextures;
    if (g_CreateShapeNodes && nodes) {
        // Seen from outside only: one tube node, which also places the lights.
        nodes->exteriorNode = std::make_unique<SceneNodeTriMesh>(this);
        nodes->exteriorLightNode = nodes->exteriorNode.get();
        SetDepthBias(depthBias);
        // The exterior node must exist by now, because LinkTextures does nothing without it.
        LinkTextures();
        MakeOverlayNode();
        nodes->interiorTransparent = 0;
        nodes->exteriorTransparent = 0;
    }
    useParentLights = true;
}

void PortalPipe::LinkTextures()
{
    if (SceneNodeTriMesh* node = ExteriorMesh()) {
        pipeTextures.exterior.node = node;
        pipeTextures.exterior.faceGroup = node->GetGroup(0);
    }
}

void PortalPipe::PathBounds(Vec3& low, Vec3& high) const
{
    // Needs a non-empty path, since front() is undefined on an empty vector. Only the centre
    // points count; the radii are left out, so the tube can reach past these bounds.
    low = high = path.front().position;
    for (const PipePoint& point : path) {
        low = Vec3(std::min(low.x, point.position.x), std::min(low.y, point.position.y),
                   std::min(low.z, point.position.z));
        high = Vec3(std::max(high.x, point.position.x), std::max(high.y, point.position.y),
                    std::max(high.z, point.position.z));
    }
}

Vec3 PortalPipe::GetBaseCorner0() const
{
    Vec3 low, high;
    PathBounds(low, high);
    return low;
}

Vec3 PortalPipe::GetBaseCorner1() const
{
    Vec3 low, high;
    PathBounds(low, high);
    // The four base corners lie in the low z plane, with 0 and 1 diagonally opposite: points (0,
    // 0, 0) and (4, 2, 6) give corner 0 at (0, 0, 0) and corner 1 at (4, 2, 0).
    return Vec3(high.x, high.y, low.z);
}

Vec3 PortalPipe::GetBaseCorner2() const
{
    Vec3 low, high;
    PathBounds(low, high);
    return Vec3(high.x, low.y, low.z);
}

Vec3 PortalPipe::GetBaseCorner3() const
{
    Vec3 low, high;
    PathBounds(low, high);
    return Vec3(low.x, high.y, low.z);
}

Vec3 PortalPipe::GetAnchor() const
{
    // The centre of the box's bottom face.
    Vec3 low, high;
    PathBounds(low, high);
    return Vec3((low.x + high.x) / 2.0f, low.y, (low.z + high.z) / 2.0f);
}

Vec3 PortalPipe::GetCenter() const
{
    Vec3 sum;
    for (const PipePoint& point : path)
        sum = sum + point.position;
    // This is the mean of the points, not the middle of the bounds: x values 0, 1 and 8 give 3,
    // not 4.
    return sum / static_cast<float>(path.size());
}

float PortalPipe::GetRadius() const
{
    const Vec3 c = GetCenter();
    float m = 0.0f;
    for (const PipePoint& point : path)
        m = std::max(m, point.position.Distance(c));
    // Twice the largest distance from the centre, but at least 20: a distance of 15 gives 30, and
    // 4 gives 20. A single-point path would otherwise have radius 0.
    return m > 10.0f ? 2.0f * m : 20.0f;
}

void PortalPipe::UpdateBoundingBox()
{
    if (g_ShapeBoxesFromFile)
        return;
    // At least three samples per circle: a complexity of 5 gives 8, a negative one gives 3.
    const int32_t n = std::max(0, complexity) + 3;
    std::vector<Vec3> samples;
    // The form i + 1 < size() holds for an empty path too, where size() - 1 would wrap round. A
    // single point yields no samples, and the default box is set.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i].position, b = path[i + 1].position;
        const Vec3 axis = (b - a).Normalized();
        // Any direction across the axis spans the circle's plane with its cross.
        const Vec3 other = std::fabs(axis.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        // The cross product of nearly parallel vectors is close to zero, hence the change of
        // helper near the x axis: axis (1, 0, 0) takes (0, 1, 0) and yields u = (0, 0, 1).
        const Vec3 u = axis.Cross(other).Normalized();
        const Vec3 v = axis.Cross(u);
        for (const PipePoint* end : {&path[i], &path[i + 1]})
            for (int32_t k = 0; k < n; ++k) {
                const float angle = static_cast<float>(k) * 6.283f / static_cast<float>(n);
                samples.push_back(end->position + (u * std::cos(angle) + v * std::sin(angle)) * end->radius);
            }
    }
    OrientedBox box;
    if (!samples.empty())
        FitBoxToPoints(samples, box);
    SetBox(box);
}

bool PortalPipe::HitTest(const Segment3& localRay) const
{
    return PipePathHitTest(path, localRay);
}

void PortalPipe::Write(Archive& archive)
{
    WriteBaseBody(archive);
    PortalPositionable::Write(archive);
    WritePipePath(archive, path);
    pipeTextures.exterior.Write(archive);
    archive.WriteFloat(0.0f);
    archive.WriteLong(smooth ? 1 : 0);
    archive.WriteLong(complexity);
}

void PortalPipe::Read(Archive& archive, float version)
{
    ReadBaseBody(archive, version);
    if (!archive.Good() || !PortalPositionable::Read(archive, version))
        return;
    // The points go into a local first, so a failed read leaves the present path in place.
    std::vector<PipePoint> points;
    if (!ReadPipePath(archive, version, points))
        return;
    // The first point always exists; an empty path keeps it at the origin.
    path = points.empty() ? std::vector<PipePoint>{PipePoint{}} : std::move(points);
    if (VersionAtLeast(version, 2.028)) {
        // From 2.028 to below 2.039 the record holds colours, which become a material; from 2.039
        // on it is a full texture record. Versions below 2.028 skip this block and keep the
        // current smooth and complexity.
        if (VersionAtLeast(version, 2.039)) {
            pipeTextures.exterior.Read(archive, version);
        } else {
            const MaterialId material = ReadOldPipeColours(archive, version);
            if (!archive.Good())
                return;
            pipeTextures.exterior.AssignMaterial(material);
        }
        SetPipeDefaultRadius(archive.ReadFloat());
        smooth = archive.ReadLong() == 1;
        complexity = archive.ReadLong();
    }
    // These versions get their pivot from the points, so this has to come after the path is set.
    if (VersionBelow(version, 2.077))
        pivot = GetCenter();
    LinkTextures();
}

PipeInput PortalPipe::MakeInput() const
{
    PipeInput input;
    input.path = path;
    input.complexity = complexity; // the generator holds it to a ring it can make
    input.smooth = smooth;
    input.lengthU = pipeTextures.exterior.lengthU;
    input.lengthV = pipeTextures.exterior.lengthV;
    return input;
}

void PortalPipe::BuildExteriorMesh()
{
    SceneNodeTriMesh* node = ExteriorMesh();
    MeshGeneratorPipe* generator = MeshGeneratorPipe::GetInstance();
    if (!node || !generator)
        return;
    MeshGenerator::Reset();
    generator->Generate(MakeInput(), *node->GetGroup(0));
    MeshGenerator::FinishNode(*node, wireframe);
}

void PortalPipe::DrawShapeOverlay()
{
    if (!overlayNode)
        return;
    const uint32_t white = PackColorARGB(Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    const uint32_t red = PackColorARGB(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (size_t i = 0; i < path.size(); ++i) {
        // A negative selectedPoint matches no index, so no point is drawn red.
        const bool selected = static_cast<int32_t>(i) == selectedPoint;
        overlayNode->points.push_back({path[i].position, selected ? red : white});
        if (i + 1 < path.size()) {
            overlayNode->lines.push_back({path[i].position, white});
            overlayNode->lines.push_back({path[i + 1].position, white});
        }
    }
    if (rubberEnd) {
        overlayNode->lines.push_back({path.back().position, white});
        overlayNode->lines.push_back({*rubberEnd, white});
    }
}

void PortalPipe::AssignTextureByName(const MaterialId& material, int)
{
    pipeTextures.exterior.AssignMaterial(material);
}

std::unique_ptr<PortalShape> PortalPipe::Clone(bool createNodes) const
{
    std::unique_ptr<PortalPipe> copy;
    {
        ShapeNodeSwitch nodeSwitch(createNodes);
        copy = std::make_unique<PortalPipe>(ShapeContext{});
    }
    copy->CopyFrom(*this);
    return copy;
}

void PortalPipe::CopyFrom(const PortalShape& base)
{
    PortalShape::CopyFrom(base);
    PortalPositionable::CopyFrom(base);
    // The base parts are copied before this test, whatever the source shape; path and material
    // come only from another pipe.
    const auto* other = dynamic_cast<const PortalPipe*>(&base);
    if (!other)
        return;
    path = other->path;
    // The placement and material; this pipe's side keeps its own node.
    pipeTextures.exterior = other->pipeTextures.exterior;
    LinkTextures();
    smooth = other->smooth;
    complexity = other->complexity;
}

void RegisterPipeShape()
{
    RegisterShapeMaker(PipeShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalPipe>(context));
    });
}


void PortalPipe::ShowFaceMaterials()
{
    pipeTextures.interior.ShowMaterial();
    pipeTextures.exterior.ShowMaterial();
}

} // namespace tarvik
