#pragma once
// What the back end draws: a world matrix and one renderer that the live back
// end's factory makes for the node's kind. The tri-mesh node holds the vertex
// streams (one per animation frame), the material groups and the draw batches
// of a mesh; the polygon node holds coloured lines and points; the floor and
// the coordinate system are the editor's grid and axes.
//
// Tri-mesh record, in the order the values appear (each read only when its
// condition holds, a value not read keeps its present value; comparisons are
// float against float, as the files were written):
//   matrix                                   always
//   long program id (0: none)                above 2.261
//   long primitiveKind, long depthBias,
//   long noDepthTest, long formatCode,
//   long vertexCount                         above 2.233
//   long dynamic                             above 2.203
//   long 0 (reserved)                        always
//   streams: long n, then n times long frame and the stream record
//                                            from 2.201; before it one ignored
//                                            long and one stream record (frame 0)
//   lights: long n, then n longs             above 2.255 (offset by the light base)
//   long 0, or long 1 and the cube texture id above 2.267
//   float envStrength                        above 2.269
//   Vec4 arbitraryVector                     above 2.273 (a double threshold)
//   material reference                       above 2.273 (a double threshold)
//   long specular                            above 2.277
//   long alphaBlend, long constantAlpha,
//   float alphaValue                         above 2.281
//   long renderBatch                         above 2.283
//   long alphaTest, float alphaRef,
//   long alphaFunc                           above 2.285
//   long batchUsesBox                        above 2.287
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"
#include "engine/scene/vertex_stream.h"
#include "engine/scene/material_group.h"
#include "language/values/scene_links.h"

#include <map>
#include <memory>
#include <vector>

namespace tarvik {

class Archive;
class EngineItem;
class NodeRenderer;
class ObjectCubeTexture;
class ShaderProgram;
class ViewSurface;

class SceneNode {
public:
    explicit SceneNode(EngineItem* owner);
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    virtual ~SceneNode();

    // False without a renderer; true without drawing while hidden; else the
    // renderer's result, counting the node as drawn in the view.
    virtual bool Render(ViewSurface* view);
    virtual void Load(Archive& archive, float version);
    virtual void Save(Archive& archive) const;
    // Asks the memory for what Render reads, one link of pointers further at
    // each step (0: the blocks the node points to, 1: what those point to,
    // 2: one further), so that a list of nodes can be prefetched ahead of
    // drawing. Reads pointers only; changes nothing.
    virtual void PrefetchForRender(int step) const;

    bool IsHidden() const { return useAltHidden ? hiddenAlt : hidden; }
    EngineItem* GetOwner() const { return owner; }
    NodeRenderer* GetRenderer() const { return renderer.get(); }

    // Selects hiddenAlt over hidden for every node (the views decide when).
    static bool useAltHidden;

    bool hidden = false;
    bool hiddenAlt = false;
    Matrix4 matrix;
    Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};

protected:
    EngineItem* owner;
    std::unique_ptr<NodeRenderer> renderer;
};

// One draw call over consecutive vertices of one material group.
struct DrawBatch {
    MaterialGroup* group = nullptr; // not owned
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const DrawBatch&) const = default;
};

// Ids of the scene's cube textures as the tri-mesh record stores them. The
// cube-texture registry installs itself; without it nodes keep no cube texture.
class CubeTextureIds {
public:
    virtual ~CubeTextureIds() = default;
    virtual int32_t IdOf(const ObjectCubeTexture* texture) const = 0;
    virtual ObjectCubeTexture* Find(int32_t id) const = 0;
};
CubeTextureIds* SetCubeTextureIds(CubeTextureIds* ids); // returns the previous one
CubeTextureIds* GetCubeTextureIds();

class SceneNodeTriMesh : public SceneNode, public VertexStreamOwner {
public:
    explicit SceneNodeTriMesh(EngineItem* owner);
    ~SceneNodeTriMesh() override;

    void Load(Archive& archive, float version) override;
    void Save(Archive& archive) const override;
    void PrefetchForRender(int step) const override;

    // What the streams read of their node.
    uint32_t GetVertexCount() const override { return static_cast<uint32_t>(vertexCount); }
    uint32_t GetVertexSize() const override { return static_cast<uint32_t>(vertexSize); }
    int32_t GetVertexFormat() const override { return formatCode; }
    bool IsDynamic() const override { return dynamic; }

    VertexStream* FindStream(uint32_t frame, bool create);
    MaterialGroup* GetGroup(uint32_t index);
    void SetFormat(int32_t code, int32_t count, bool dynamicHint);
    void ClearGeometry();
    void RebuildBatches();
    bool HasDiffuse() const;
    void SetProgram(ShaderProgram* newProgram);
    void SetCubeTexture(ObjectCubeTexture* texture) { cubeTexture = texture; }
    void SetMaterial(const MaterialId& id) { material.Assign(id); }
    uint32_t GetFirstFrame() const;
    uint32_t GetLastFrame() const;

    const std::map<uint32_t, std::unique_ptr<VertexStream>>& GetStreams() const { return streams; }
    const std::vector<std::unique_ptr<MaterialGroup>>& GetGroups() const { return groups; }
    std::vector<std::unique_ptr<MaterialGroup>>& Groups() { return groups; }
    const std::vector<DrawBatch>& GetBatches() const { return batches; }
    ShaderProgram* GetProgram() const { return program; }
    ObjectCubeTexture* GetCubeTexture() const { return cubeTexture; }
    const MaterialId& GetMaterial() const { return material; }

    bool dynamic = false;
    bool noDepthTest = false;
    float envStrength = 0.5f;
    Vec4 arbitraryVector{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t depthBias = 0;
    uint32_t currentFrame = 0;
    bool specular = false;
    bool alphaBlend = false;
    bool constantAlpha = false;
    float alphaValue = 0.5f;
    bool alphaTest = false;
    float alphaRef = 0.0f;
    int32_t alphaFunc = 4;
    int32_t primitiveKind = 1;
    std::vector<int32_t> lights; // light numbers: positions in the scene's light list
    int32_t renderBatch = 0;
    bool batchUsesBox = false;
    // Drawn with light shading. When clear, the fixed-function renderer shows
    // the node's colours (its vertex colours, else its materials' colours)
    // and textures as they are. Whoever draws the node sets it each time (a
    // shape's node record, from the view's lighting); not saved.
    bool lit = true;

private:
    int32_t vertexCount = 0;
    int32_t vertexSize = 0;
    int32_t formatCode = 0;
    std::map<uint32_t, std::unique_ptr<VertexStream>> streams;
    std::vector<DrawBatch> batches;
    ShaderProgram* program = nullptr; // not owned
    ObjectCubeTexture* cubeTexture = nullptr;
    MaterialId material;
    std::vector<std::unique_ptr<MaterialGroup>> groups;
};

struct ColouredVertex {
    Vec3 position;
    uint32_t colour = 0; // A8R8G8B8
};

class SceneNodePolygon : public SceneNode {
public:
    SceneNodePolygon(EngineItem* owner, bool preTransformed);

    void AddOutline(const ClosedPolygon& polygon, const Vec4& colour, bool closed);
    // The quadrilateral of the polygon's first four points with an arrow from
    // side P0-P1 to side P3-P2 inside it: 8 vertices for the sides and 14 for
    // the closed seven-point arrow. Needs four points.
    void AddTransitionOutline(const ClosedPolygon& polygon, const Vec4& colour);

    bool preTransformed;
    std::vector<ColouredVertex> lines;
    std::vector<ColouredVertex> points;
    bool rebuild = true;
    bool onTop = false;
    bool flatten = false;
    float flattenHeight = 0.0f;
    bool screenSpace = false;
};

class SceneNodeFloor : public SceneNode {
public:
    explicit SceneNodeFloor(EngineItem* owner);

    bool Render(ViewSurface* v) override;
    void GetPlacement(Matrix4* out) const;

    ViewSurface* view = nullptr;
    bool useMatrix = false;
    bool fixed = true;
    Vec3 firstAxis{1.0f, 0.0f, 0.0f};
    Vec3 secondAxis{0.0f, 1.0f, 0.0f};
    bool positionFromMatrix = false; // the creator sets it
    Vec3 position;
    char pattern[17] = "1010101010101010";
};

class SceneNodeCoordSystem : public SceneNode {
public:
    explicit SceneNodeCoordSystem(EngineItem* owner);

    bool Render(ViewSurface* v) override;
    void ClearThick() { xThick = yThick = zThick = false; }

    ViewSurface* view = nullptr;
    Vec4 xColour{1.0f, 0.0f, 0.0f, 1.0f};
    Vec4 yColour{0.0f, 1.0f, 0.0f, 1.0f};
    Vec4 zColour{0.0f, 0.0f, 1.0f, 1.0f};
    bool xThick = false;
    bool yThick = false;
    bool zThick = false;
};

// The points origin + s direction, s >= 0.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};
// The points origin + t direction, 0 <= t <= 1.
struct RaySegment {
    Vec3 origin;
    Vec3 direction;
};
struct Capsule {
    RaySegment segment;
    float radiusSquared = 0.0f;
};

// The smallest squared distance between a point of the ray and one of the
// segment, with the parameters of a closest pair in the outputs that are given.
float RaySegmentSquaredDistance(const Ray& a, const RaySegment& b, float* sOut, float* tOut);
bool RayWithinCapsule(const Ray& a, const Capsule& c);

// The nearest crossing of the line from `from` through `to` with the mesh's
// triangles (frame 0, in world space through the mesh's matrix), at or beyond
// `from`, as a fraction of from..to. Strips, lists and fans have a surface;
// lines and kinds the renderer does not draw have none.
bool IntersectMeshLine(const SceneNodeTriMesh& mesh, const Vec3& from, const Vec3& to, float& fraction);

} // namespace tarvik
