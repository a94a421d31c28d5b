#pragma once
// The four node renderers of the OpenGL back end. They speak the device
// layer's states (gl_device.h), every state through the back end's caches.
#include "core/math/vector.h"
#include "engine/gfx/node_renderer.h"
#include "engine/render/gl/gl_api.h"
#include "engine/scene/scene_nodes.h"

#include <cstdint>
#include <vector>

namespace tarvik {
class GFXView;
class ObjectMaterial;
class ShaderProcedure;
} // namespace tarvik

namespace tarvik::gl {

class GFX_GL;

// While false, secondary textures (light maps) are ignored; the editor's
// settings set it.
bool& AllowLightmaps();

class NodeRendererTriMeshGL : public NodeRenderer {
public:
    explicit NodeRendererTriMeshGL(GFX_GL* gfx) : gfx(gfx) {}
    bool Render(SceneNode* node, ViewSurface* view) override;

    // The vertex format code itself when it is one the engine uses, else 0.
    static int32_t CheckFVF(int32_t code);

private:
    enum TextureKind : int { TexturePrimary, TextureSecondary, TextureEnvironment, TextureCube };
    struct EntryTextures {
        GLuint name[4] = {};
        GLenum target[4] = {};
        int kind[4] = {};
        int count = 0;
        bool primary = false;
        bool secondary = false;
    };
    void PrepareFixedFunction(SceneNodeTriMesh& node, GFXView& view);
    void PrepareShader(SceneNodeTriMesh& node, GFXView& view, ShaderProcedure* vertex, ShaderProcedure* pixel);
    void SetLights(SceneNodeTriMesh& node, GFXView& view);
    void SetShaderConstants(SceneNodeTriMesh& node, GFXView& view, const DrawBatch* entry);
    void SetBlendStates(SceneNodeTriMesh& node);
    int AddShadeStage(SceneNodeTriMesh& node, GFXView& view, const ObjectMaterial& material, int stage);
    void DrawEntryFixed(SceneNodeTriMesh& node, GFXView& view, const DrawBatch& entry, bool vertexProcedure);
    void DrawEntryShader(SceneNodeTriMesh& node, GFXView& view, const DrawBatch& entry);
    void DrawEntryLines(SceneNodeTriMesh& node, const DrawBatch& entry);
    void DrawHighlight(SceneNodeTriMesh& node, const Vec4& colour);
    void DrawEntry(SceneNodeTriMesh& node, const DrawBatch& entry);
    EntryTextures GatherTextures(SceneNodeTriMesh& node, const ObjectMaterial& material);

    GLuint FirstStreamBuffer(SceneNodeTriMesh& node);

    GFX_GL* gfx;
    GLuint shaderProgram = 0; // of the pair bound by PrepareShader
    ShaderProcedure* shaderVertex = nullptr;
    // The node's first stream's buffer as last looked up: the entry of the
    // node's stream map it was found in and the streams' buffer count then.
    const void* streamEntry = nullptr;
    uint64_t streamGeneration = 0;
    GLuint streamBuffer = 0;
};

class NodeRendererFloorGL : public NodeRendererFloor {
public:
    explicit NodeRendererFloorGL(GFX_GL* gfx) : gfx(gfx) {}
    ~NodeRendererFloorGL() override;
    bool Render(SceneNode* node, ViewSurface* view) override;
    void ReleaseGeometry() override;

    int GetBuildCount() const { return builds; }

private:
    GFX_GL* gfx;
    GLuint buffer = 0;
    int vertexCount = 0;
    int builds = 0;
};

class NodeRendererPolygonGL : public NodeRenderer {
public:
    explicit NodeRendererPolygonGL(GFX_GL* gfx) : gfx(gfx) {}
    ~NodeRendererPolygonGL() override;
    bool Render(SceneNode* node, ViewSurface* view) override;

    // Buffer makes so far: the buffers are made again only when a count or
    // the vertex size changes.
    int GetBufferMakes() const { return makes; }

private:
    void UpdateBuffers(SceneNodePolygon& node);
    void Fill(SceneNodePolygon& node, const std::vector<ColouredVertex>& list, GLuint& buffer, int count);

    GFX_GL* gfx;
    GLuint lineBuffer = 0;
    GLuint pointBuffer = 0;
    int lineCount = 0;
    int pointCount = 0;
    int vertexSize = 0;
    int makes = 0;
};

class NodeRendererCoordSystemGL : public NodeRenderer {
public:
    explicit NodeRendererCoordSystemGL(GFX_GL* gfx) : gfx(gfx) {}
    bool Render(SceneNode* node, ViewSurface* view) override;

    // A pre-transformed vertex: x, y, z, rhw and the colour word.
    struct ScreenVertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // The axis from start to end clipped to the view's frustum, in pixels:
    // 0, 2 (a line) or 6 (two triangles of the width) vertices.
    static int ClipAxis(GFXView& view, const Matrix4& matrix, const Vec3& start, const Vec3& end, const Vec4& colour,
                        int widthInPixels, ScreenVertex* out);

private:
    GFX_GL* gfx;
};

} // namespace tarvik::gl
