/*
 * Implements the drawable nodes of the scene: their drawing, prefetching, storage and geometry,
 * together with the ray and line tests used on them. A node gets its renderer from the object
 * factory when it is constructed, and Render hands the node to that renderer. A tri-mesh node
 * keeps vertex data in streams keyed by animation frame and derives its draw batches from the
 * material groups, so a change to groups, counts or primitive kind needs RebuildBatches before the
 * next draw. Save and Load must agree field by field, because the record carries no tags. The cube
 * texture registry is shared state that both of them consult.
 */
#include "engine/scene/scene_nodes.h"

#include "core/archive/archive.h"
#include "core/math/plane.h"
#include "engine/gfx/node_renderer.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/view_surface.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/vertex_formats.h"
#include "engine/gfx/shader_lookup.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {

// Not owned. While it is null, Save records no cube texture and Load drops the id it reads.
CubeTextureIds* installedCubeTextureIds = nullptr;

} // namespace

// The previous registry is handed back so that a caller can put it back later; passing null
// uninstalls the current one.
CubeTextureIds* SetCubeTextureIds(CubeTextureIds* ids)
{
    CubeTextureIds* previous = installedCubeTextureIds;
    installedCubeTextureIds = ids;
    return previous;
}

CubeTextureIds* GetCubeTextureIds()
{
    return installedCubeTextureIds;
}

bool SceneNode::useAltHidden = false;

SceneNode::SceneNode(EngineItem* owner) : owner(owner) {}

// Defined here and not in the header because the unique_ptr needs the complete NodeRenderer type
// to delete it, and the header only forward-declares that type.
SceneNode::~SceneNode() = default;

bool SceneNode::Render(ViewSurface* view)
{
    // Tested before the hidden flag, so a node that is hidden and also has no renderer reports
    // false.
    if (!renderer)
        return false;
    if (IsHidden())
        return true;
    // The node is counted whatever the renderer returned, and a null view only skips the counting.
    const bool drawn = renderer->Render(this, view);
    if (view)
        view->CountDrawnNode();
    return drawn;
}

void SceneNode::PrefetchForRender(int step) const
{
    if (step == 0)
        __builtin_prefetch(renderer.get());
}

void SceneNode::Load(Archive& archive, float)
{
    matrix.Load(archive);
}

void SceneNode::Save(Archive& archive) const
{
    matrix.Save(archive);
}

SceneNodeTriMesh::SceneNodeTriMesh(EngineItem* owner) : SceneNode(owner)
{
    // Without a live factory the node is still usable as data: it can be filled, loaded and saved,
    // but Render returns false.
    if (TheObjectFactory)
        renderer = TheObjectFactory->CreateTriMeshRenderer();
}

// Call with steps 0, 1 and 2 in that order, leaving time between them. Step 1 walks the batch
// array that step 0 asked for, and step 2 reads the groups that step 1 asked for; run out of
// order, the walk itself waits on memory. Other step values do nothing. A prefetch of a null
// address does not fault, so only real dereferences are guarded.
void SceneNodeTriMesh::PrefetchForRender(int step) const
{
    SceneNode::PrefetchForRender(step);
    if (step == 0) {
        __builtin_prefetch(lights.data());
        __builtin_prefetch(batches.data());
        if (!streams.empty())
            __builtin_prefetch(&*streams.begin());
    } else if (step == 1) {
        for (const DrawBatch& batch : batches)
            __builtin_prefetch(batch.group);
        if (!streams.empty())
            __builtin_prefetch(streams.begin()->second.get());
    } else if (step == 2) {
        for (const DrawBatch& batch : batches) {
            if (batch.group)
                __builtin_prefetch(batch.group->material.get());
        }
    }
}

SceneNodeTriMesh::~SceneNodeTriMesh()
{
    // Batches hold plain pointers into the groups, so they go first. The streams were created with
    // this node as their owner and are released here in the body, while the node is still a
    // complete tri-mesh node.
    batches.clear();
    groups.clear();
    for (auto& [frame, stream] : streams)
        stream->FreeBuffer();
    streams.clear();
    SetProgram(nullptr);
}

// Returns null when the frame is absent and creation is not wanted, when there is no factory, or
// when the factory yields nothing. In those cases the map gains no empty entry, so the other
// methods can dereference each stream without a test.
VertexStream* SceneNodeTriMesh::FindStream(uint32_t frame, bool create)
{
    const auto found = streams.find(frame);
    if (found != streams.end())
        return found->second.get();
    if (!create || !TheObjectFactory)
        return nullptr;
    std::unique_ptr<VertexStream> stream(TheObjectFactory->CreateVertexStream(this));
    if (!stream)
        return nullptr;
    return streams.emplace(frame, std::move(stream)).first->second.get();
}

// Grows the list up to the index: asking for group 2 of an empty node makes groups 0, 1 and 2.
// Groups are held by pointer, so earlier results stay valid as the list grows. Batches copy the
// counts of the groups, so a caller that fills in the returned group must call RebuildBatches
// afterwards.
MaterialGroup* SceneNodeTriMesh::GetGroup(uint32_t index)
{
    FindStream(0, true);
    while (groups.size() <= index) {
        groups.push_back(std::make_unique<MaterialGroup>());
        RebuildBatches();
    }
    return groups[index].get();
}

void SceneNodeTriMesh::SetFormat(int32_t code, int32_t count, bool)
{
    formatCode = code;
    vertexCount = count;
    // The vertex size follows from the format code and is set only together with it. An unknown
    // code gives size 0.
    const VertexInfo* info = VertexInfoForFVF(code);
    vertexSize = info ? info->size : 0;
}

void SceneNodeTriMesh::ClearGeometry()
{
    // Stream and group objects stay in place; only the buffers, the format and the batches are
    // dropped, so pointers to streams and groups remain valid.
    formatCode = vertexCount = vertexSize = 0;
    for (auto& [frame, stream] : streams)
        stream->FreeBuffer();
    batches.clear();
}

// Joins neighbouring groups with the same material and key into one draw call. For example, counts
// 6, 0, 3 and 12, where the first and third groups match and the fourth differs, give a batch at 0
// with 9 vertices and a batch at 9 with 12.
void SceneNodeTriMesh::RebuildBatches()
{
    batches.clear();
    if (groups.empty())
        return;
    MaterialGroup* g0 = groups.front().get();
    // This kind is drawn whole with the first group's material; the group counts are not
    // consulted.
    if (primitiveKind == 2) {
        batches.push_back({g0, 0, static_cast<uint32_t>(vertexCount)});
        return;
    }
    if (groups.size() == 1) {
        if (g0->count > 0)
            batches.push_back({g0, 0, static_cast<uint32_t>(g0->count)});
        return;
    }
    // Groups are taken to lie one after another in the buffer in list order;
    // a group's own first element is not consulted (stored meshes were built so).
    DrawBatch current{g0, 0, static_cast<uint32_t>(g0->count)};
    uint32_t position = static_cast<uint32_t>(g0->count);
    const MaterialGroup* previous = g0;
    for (std::size_t i = 1; i < groups.size(); ++i) {
        MaterialGroup* g = groups[i].get();
        // An empty group takes no room in the buffer and does not become the previous group, so
        // matching groups on either side of it still join.
        if (g->count == 0)
            continue;
        const uint32_t count = static_cast<uint32_t>(g->count);
        // A joined batch keeps the pointer of its first group only, so both the material and the
        // key have to match.
        if (g->SameMaterial(*previous) && g->key == previous->key) {
            current.count += count;
        } else {
            batches.push_back(current);
            current = {g, position, count};
        }
        position += count;
        previous = g;
    }
    if (current.count > 0)
        batches.push_back(current);
}

bool SceneNodeTriMesh::HasDiffuse() const
{
    const VertexInfo* info = VertexInfoForFVF(formatCode);
    return info && info->diffuse != -1;
}

void SceneNodeTriMesh::SetProgram(ShaderProgram* newProgram)
{
    program = newProgram;
}

uint32_t SceneNodeTriMesh::GetFirstFrame() const
{
    // The map is ordered by frame, so its ends are the lowest and highest frames. A result of 0
    // can also mean that there are no streams.
    return streams.empty() ? 0 : streams.begin()->first;
}

uint32_t SceneNodeTriMesh::GetLastFrame() const
{
    return streams.empty() ? 0 : streams.rbegin()->first;
}

// Writes the full newest layout without conditions. Any field added or moved here needs the same
// change in Load, under a version test.
void SceneNodeTriMesh::Save(Archive& archive) const
{
    SceneNode::Save(archive);
    archive.WriteLong(static_cast<int32_t>(ShaderProgramId(program)));
    archive.WriteLong(primitiveKind);
    archive.WriteLong(depthBias);
    archive.WriteBool(noDepthTest);
    archive.WriteLong(formatCode);
    archive.WriteLong(vertexCount);
    archive.WriteBool(dynamic);
    // Reserved slot; Load reads it and discards the value.
    archive.WriteLong(0);
    archive.WriteLong(static_cast<int32_t>(streams.size()));
    for (const auto& [frame, stream] : streams) {
        archive.WriteLong(static_cast<int32_t>(frame));
        stream->Save(archive, *this);
    }
    archive.WriteLong(static_cast<int32_t>(lights.size()));
    for (const int32_t light : lights)
        archive.WriteLong(light);
    // Id 0 stands for no texture. A texture that is set while no registry is installed is also
    // written as none, which keeps the flag and the optional id consistent.
    const int32_t cubeId = cubeTexture && installedCubeTextureIds ? installedCubeTextureIds->IdOf(cubeTexture) : 0;
    archive.WriteBool(cubeId != 0);
    if (cubeId != 0)
        archive.WriteLong(cubeId);
    archive.WriteFloat(envStrength);
    arbitraryVector.Save(archive);
    if (ValueMaterials* materials = GetValueMaterials())
        materials->WriteReference(archive, material);
    else
        archive.MarkFailed(); // a material reference cannot be written without the library
    archive.WriteBool(specular);
    archive.WriteBool(alphaBlend);
    archive.WriteBool(constantAlpha);
    archive.WriteFloat(alphaValue);
    archive.WriteLong(renderBatch);
    archive.WriteBool(alphaTest);
    archive.WriteFloat(alphaRef);
    archive.WriteLong(alphaFunc);
    archive.WriteBool(batchUsesBox);
}

// Reads fields in record order under version tests. A 2.25 record, for instance, has the format
// block, the dynamic flag and the stream list, but neither a program id nor lights, and the
// members for those stay as they were.
void SceneNodeTriMesh::Load(Archive& archive, float version)
{
    SceneNode::Load(archive, version);
    if (VersionAboveF(version, 2.261f)) {
        const int32_t id = archive.ReadLong();
        SetProgram(FindShaderProgram(static_cast<uint32_t>(id)));
    }
    // Held in locals so that the format, count and vertex size change together through SetFormat.
    int32_t code = formatCode, count = vertexCount;
    if (NodeKeepsFormat(version)) {
        primitiveKind = archive.ReadLong();
        depthBias = archive.ReadLong();
        noDepthTest = archive.ReadBool();
        code = archive.ReadLong();
        count = archive.ReadLong();
    }
    if (VersionAboveF(version, 2.203f))
        dynamic = archive.ReadBool();
    // Must come before the streams are read: they take vertex count, size and format from this
    // node.
    if (NodeKeepsFormat(version))
        SetFormat(code, count, dynamic);
    archive.ReadLong();
    if (VersionAtLeastF(version, 2.201f)) {
        const int32_t n = archive.ReadLong();
        // Each stream is read before the next is made, so a count beyond the
        // data stops at the first failed read.
        for (int32_t i = 0; i < n && archive.Good(); ++i) {
            const uint32_t frame = static_cast<uint32_t>(archive.ReadLong());
            // The frame number is checked before use, so a failed read cannot add a stream under a
            // meaningless frame.
            if (!archive.Good() || !TheObjectFactory)
                break;
            std::unique_ptr<VertexStream> stream(TheObjectFactory->CreateVertexStream(this));
            if (!stream) {
                archive.MarkFailed();
                break;
            }
            stream->Load(archive, version, *this);
            auto& slot = streams[frame];
            // A frame that already has a stream, from earlier or repeated in the record, is
            // replaced, and the old buffer is released first.
            if (slot)
                slot->FreeBuffer();
            slot = std::move(stream);
        }
        // Stream records cannot be stepped over without a stream object to read them, so the rest
        // of the record would be out of step.
        if (n > 0 && !TheObjectFactory)
            archive.MarkFailed();
    } else {
        archive.ReadLong();
        if (VertexStream* stream = FindStream(0, true))
            stream->Load(archive, version, *this);
        else
            archive.MarkFailed();
    }
    // Done even after a failed read, so that the batches match the kind and vertex count now held.
    RebuildBatches();
    if (!archive.Good())
        return; // nothing after a damaged stream would be read in step
    if (VersionAboveF(version, 2.255f)) {
        const int32_t n = archive.ReadLong();
        for (int32_t i = 0; i < n && archive.Good(); ++i) {
            const int32_t light = archive.ReadLong();
            // Stored numbers are shifted by the light base: with a base of 4, stored light 1
            // becomes 5.
            if (archive.Good())
                lights.push_back(light + TheSceneEngine.GetLightBase());
        }
    }
    if (VersionAboveF(version, 2.267f)) {
        if (archive.ReadLong() == 0) {
            cubeTexture = nullptr;
        } else {
            const int32_t id = archive.ReadLong();
            cubeTexture = installedCubeTextureIds ? installedCubeTextureIds->Find(id) : nullptr;
        }
    }
    if (VersionAboveF(version, 2.269f))
        envStrength = archive.ReadFloat();
    // Compares as double, unlike its neighbours. A float version and the double 2.273 need not
    // round to the same value, so switching to the float test could change which files are taken
    // to hold these fields.
    if (VersionAbove(version, 2.273)) {
        arbitraryVector.Load(archive);
        if (ValueMaterials* materials = GetValueMaterials())
            SetMaterial(materials->ReadReference(archive, version));
        else
            archive.MarkFailed(); // nothing tells how long a material reference is without the library
    }
    if (VersionAboveF(version, 2.277f))
        specular = archive.ReadBool();
    if (VersionAboveF(version, 2.281f)) {
        alphaBlend = archive.ReadBool();
        constantAlpha = archive.ReadBool();
        alphaValue = archive.ReadFloat();
    }
    if (VersionAboveF(version, 2.283f))
        renderBatch = archive.ReadLong();
    if (VersionAboveF(version, 2.285f)) {
        alphaTest = archive.ReadBool();
        alphaRef = archive.ReadFloat();
        alphaFunc = archive.ReadLong();
    }
    if (VersionAboveF(version, 2.287f))
        batchUsesBox = archive.ReadBool();
}

SceneNodePolygon::SceneNodePolygon(EngineItem* owner, bool preTransformed)
    : SceneNode(owner), preTransformed(preTransformed)
{
    if (TheObjectFactory)
        renderer = TheObjectFactory->CreatePolygonRenderer();
}

void SceneNodePolygon::AddOutline(const ClosedPolygon& polygon, const Vec4& colour, bool closed)
{
    // Signed arithmetic matters for an empty polygon: the open case gives -1 segments, so the loop
    // does not run and the modulo by zero is not reached. A closed triangle gives 3 segments and 6
    // vertices, the last segment joining point 2 to point 0; left open, it gives 2 segments.
    const int64_t n = static_cast<int64_t>(polygon.Count());
    const int64_t segments = closed ? n : n - 1;
    const uint32_t c = PackColorARGB(colour);
    for (int64_t i = 0; i < segments; ++i) {
        lines.push_back({polygon.points[static_cast<std::size_t>(i)].ToVec3XZ(), c});
        lines.push_back({polygon.points[static_cast<std::size_t>((i + 1) % n)].ToVec3XZ(), c});
    }
}

void SceneNodePolygon::AddTransitionOutline(const ClosedPolygon& polygon, const Vec4& colour)
{
    if (polygon.Count() < 4)
        return;
    const Vec3 p0 = polygon.points[0].ToVec3XZ(), p1 = polygon.points[1].ToVec3XZ();
    const Vec3 p2 = polygon.points[2].ToVec3XZ(), p3 = polygon.points[3].ToVec3XZ();
    const auto mix = [](float a, const Vec3& u, float b, const Vec3& v) { return u * a + v * b; };
    // The q pairs are cross lines at 10, 50 and 90 percent of the way from side P0-P1 to side
    // P3-P2. For corners (0,0), (10,0), (10,10), (0,10) the arrow runs (4,1), (6,1), (6,5), (7,5),
    // tip (5,9), (3,5), (4,5).
    const Vec3 q0 = mix(0.9f, p0, 0.1f, p3), q1 = mix(0.9f, p1, 0.1f, p2);
    const Vec3 q2 = mix(0.5f, p0, 0.5f, p3), q3 = mix(0.5f, p1, 0.5f, p2);
    const Vec3 q4 = mix(0.1f, p0, 0.9f, p3), q5 = mix(0.1f, p1, 0.9f, p2);
    const Vec3 arrow[7] = {mix(0.6f, q0, 0.4f, q1), mix(0.4f, q0, 0.6f, q1), mix(0.4f, q2, 0.6f, q3),
                           mix(0.3f, q2, 0.7f, q3), mix(0.5f, q4, 0.5f, q5), mix(0.7f, q2, 0.3f, q3),
                           mix(0.6f, q2, 0.4f, q3)};
    const uint32_t c = PackColorARGB(colour);
    const Vec3 sides[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        lines.push_back({sides[i], c});
        lines.push_back({sides[(i + 1) % 4], c});
    }
    for (int i = 0; i < 7; ++i) {
        lines.push_back({arrow[i], c});
        lines.push_back({arrow[(i + 1) % 7], c});
    }
}

SceneNodeFloor::SceneNodeFloor(EngineItem* owner) : SceneNode(owner)
{
    if (TheObjectFactory)
        renderer = TheObjectFactory->CreateFloorRenderer();
}

bool SceneNodeFloor::Render(ViewSurface* v)
{
    // Stored before the base call, because the renderer receives only a SceneNode and the view as
    // arguments and may look at the node's own fields.
    view = v;
    return SceneNode::Render(v);
}

void SceneNodeFloor::GetPlacement(Matrix4* out) const
{
    // Only the cross product is normalized; the two axes go in as given, so their length and angle
    // are up to whoever sets them. Swapping the operands would flip the middle axis.
    out->FromAxes(Vec3(), firstAxis, secondAxis.Cross(firstAxis).Normalized(), secondAxis);
}

SceneNodeCoordSystem::SceneNodeCoordSystem(EngineItem* owner) : SceneNode(owner)
{
    if (TheObjectFactory)
        renderer = TheObjectFactory->CreateCoordSystemRenderer();
}

bool SceneNodeCoordSystem::Render(ViewSurface* v)
{
    view = v;
    return SceneNode::Render(v);
}

namespace {

float ClampedAbove(float value)
{
    return value < 0.0f ? 0.0f : value;
}

} // namespace

// Minimises the quadratic Q(s, t), the squared distance between the two parametrised points, over
// s >= 0 and 0 <= t <= 1. The ray direction must not be zero, since A is a divisor.
float RaySegmentSquaredDistance(const Ray& a, const RaySegment& b, float* sOut, float* tOut)
{
    const Vec3 d = a.origin - b.origin;
    const float A = a.direction.Dot(a.direction);
    const float B = -a.direction.Dot(b.direction);
    const float C = b.direction.Dot(b.direction);
    const float D = a.direction.Dot(d);
    const float E = -b.direction.Dot(d);
    const float F = d.Dot(d);
    // In exact arithmetic this is never negative; the absolute value absorbs rounding when the
    // directions are nearly parallel.
    const float det = std::fabs(A * C - B * B);
    const auto Q = [&](float s, float t) {
        return A * s * s + 2.0f * B * s * t + C * t * t + 2.0f * D * s + 2.0f * E * t + F;
    };
    // The one-dimensional optima along the edges of the half-strip.
    const auto onT0 = [&] { return ClampedAbove(-D / A); };
    const auto onT1 = [&] { return ClampedAbove(-(B + D) / A); };
    const auto onS0 = [&] {
        const float t = -E / C;
        return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    };
    float s = 0.0f, t = 0.0f, value = 0.0f;
    if (det >= 1e-5f) {
        // Numerators of the free optimum, still multiplied by det, so t <= det means t <= 1 and
        // the division waits until the point is known to be inside. Example: a ray from the origin
        // along (1,0,0) and a segment from (2,1,-1) along (0,0,2) give det 4, s 8 and t 2, hence s
        // = 2, t = 0.5 and a squared distance of 1.
        s = B * E - C * D;
        t = B * D - A * E;
        if (s >= 0.0f && t >= 0.0f && t <= det) {
            s /= det;
            t /= det;
            value = s * (A * s + B * t + 2.0f * D) + t * (B * s + C * t + 2.0f * E) + F;
        } else {
            // Outside the half-strip: the least of Q over the edges that bound
            // the region where the free optimum lies.
            struct Candidate {
                float s, t;
            };
            // At most two edges can be violated at once, since t cannot be both below 0 and above
            // det. Q is convex, so the constrained minimum lies on one of the violated edges.
            Candidate candidates[2];
            int n = 0;
            if (t < 0.0f)
                candidates[n++] = {onT0(), 0.0f};
            else if (t > det)
                candidates[n++] = {onT1(), 1.0f};
            if (s < 0.0f)
                candidates[n++] = {0.0f, onS0()};
            s = candidates[0].s;
            t = candidates[0].t;
            value = Q(s, t);
            for (int i = 1; i < n; ++i) {
                const float v = Q(candidates[i].s, candidates[i].t);
                if (v < value) {
                    value = v;
                    s = candidates[i].s;
                    t = candidates[i].t;
                }
            }
        }
    } else if (B > 0.0f) {
        // Parallel and pointing against each other: the segment's origin is its end farthest along
        // the ray, so it is the best choice once s is held at 0 or more.
        t = 0.0f;
        s = ClampedAbove(-D / A);
        value = s == 0.0f ? F : F + s * D;
    } else {
        // Same direction: here the far end of the segment lies farthest along the ray. A segment
        // of zero length also arrives here, with B equal to 0, and t = 1 names the same point as t
        // = 0.
        t = 1.0f;
        s = ClampedAbove(-(B + D) / A);
        value = C + 2.0f * E + F + s * (B + D);
    }
    if (sOut)
        *sOut = s;
    if (tOut)
        *tOut = t;
    // Rounding can leave a tiny negative value when the two touch.
    return std::fabs(value);
}

bool RayWithinCapsule(const Ray& a, const Capsule& c)
{
    // Both sides are squared, which avoids a square root; touching the surface counts as within.
    return RaySegmentSquaredDistance(a, c.segment, nullptr, nullptr) <= c.radiusSquared;
}

bool IntersectMeshLine(const SceneNodeTriMesh& mesh, const Vec3& from, const Vec3& to, float& fraction)
{
    // Looks frame 0 up without creating it, so a mesh that has no such stream is simply missed.
    const auto found = mesh.GetStreams().find(0);
    const VertexInfo* info = VertexInfoForFVF(mesh.GetVertexFormat());
    if (found == mesh.GetStreams().end() || !info || info->position < 0 || mesh.GetVertexCount() < 3)
        return false;
    VertexStream& stream = *found->second;
    const auto* bytes = static_cast<const unsigned char*>(stream.LockVertices());
    if (!bytes)
        return false;
    const uint32_t n = mesh.GetVertexCount();
    const auto vertex = [&](uint32_t i) {
        Vec3 p;
        // Copied bytewise because a position inside a packed vertex need not be aligned for a
        // Vec3.
        std::memcpy(&p, bytes + static_cast<std::size_t>(i) * info->size + info->position, sizeof p);
        return TransformCoord(p, mesh.matrix);
    };
    bool hit = false;
    float nearest = std::numeric_limits<float>::max();
    const auto test = [&](uint32_t a, uint32_t b, uint32_t c) {
        float t = 0.0f;
        // There is no upper limit on t, so a crossing beyond the second point counts and gives a
        // fraction above 1.
        if (IntersectLineTriangle(vertex(a), vertex(b), vertex(c), from, to, nullptr, &t) && t >= 0.0f &&
            t < nearest) {
            nearest = t;
            hit = true;
        }
    };
    switch (mesh.primitiveKind) {
    case 0:
        for (uint32_t i = 0; i + 2 < n; ++i)
            test(i, i + 1, i + 2);
        break;
    case 1:
        // Leftover vertices that do not fill a triangle are ignored: 7 vertices give 2 triangles.
        for (uint32_t i = 0; i + 2 < n; i += 3)
            test(i, i + 1, i + 2);
        break;
    case 3:
        // Fan around vertex 0: 5 vertices give (0,1,2), (0,2,3) and (0,3,4).
        for (uint32_t i = 1; i + 1 < n; ++i)
            test(0, i, i + 1);
        break;
    default: break; // lines have no surface to hit
    }
    // Every path after a successful lock must reach this call, so the loops above must not return
    // early.
    stream.UnlockVertices();
    // On a miss the caller's value is left untouched.
    if (hit)
        fraction = nearest;
    return hit;
}

} // namespace tarvik
