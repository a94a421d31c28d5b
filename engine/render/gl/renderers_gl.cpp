/*
 * Draws tri-meshes, the floor grid, polygons and coordinate axes by turning each scene node into
 * device transforms, cached states and primitive calls. The tri-mesh renderer prepares a node
 * once, by shader program or by fixed function, then draws it batch by batch; the program chosen
 * in preparation is kept in the renderer and decides how the batches are drawn. The floor and
 * polygon renderers own vertex buffers, built on demand, and have the vertex layouts forget a
 * buffer before deleting it. The axes are clipped and projected on the CPU and drawn from memory.
 */
#include "engine/render/gl/renderers_gl.h"

#include "core/base/float_to_int.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/gl_shader_path.h"
#include "engine/render/gl/gl_vertex_layout.h"
#include "engine/render/gl/texture_gl.h"
#include "engine/render/gl/vertex_stream_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/shader_library.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/object_light.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_formats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <typeinfo>

namespace tarvik::gl {

namespace {

// dynamic_cast, answered without the run-time type search when the object
// is exactly of the class asked for, which it is on every draw of a mesh.
template <class To, class From>
To* Cast(From* from)
{
    // The null test comes first because typeid of a dereferenced null pointer throws. Null, and an
    // object of a class derived from the one asked for, go on to the dynamic_cast.
    if (from && typeid(*from) == typeid(To))
        return static_cast<To*>(from);
    return dynamic_cast<To*>(from);
}

// Render states are 32-bit words, so a float state such as the depth bias or the point size
// travels as its bit pattern: 1.0f becomes 0x3F800000, not 1.
uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Gives 0 for a null stream or one of another class; VertexLayouts::Bind refuses a buffer of 0.
GLuint StreamBuffer(VertexStream* stream)
{
    auto* gl = Cast<VertexStreamGL>(stream);
    return gl ? gl->GetBuffer() : 0;
}

// Null when the batch has no group or its material is of another class. Render skips such batches,
// and the entry functions rely on that when they dereference the result unchecked.
const ObjectMaterial* EntryMaterial(const DrawBatch& entry)
{
    return entry.group ? Cast<const ObjectMaterial>(entry.group->material.get()) : nullptr;
}

GLuint TextureName(ObjectTexture* texture)
{
    auto* gl = Cast<ObjectTextureGL>(texture);
    return gl ? gl->GetName() : 0;
}

// The material of an entry of a node drawn without light shading: its
// colour, all of it emissive (the colour that light falling straight on it
// would show, or the unlit block's own emissive), so that neither lights nor
// the ambient add to it; the diffuse alpha stays the vertices' alpha.
MaterialParameters Unshaded(const MaterialParameters& lit)
{
    MaterialParameters flat;
    flat.diffuse = Vec4(0.0f, 0.0f, 0.0f, lit.diffuse.w);
    flat.ambient = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    flat.specular = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    // Each colour channel is capped at 1: emissive 0.3 with diffuse 0.9 gives 1.0, not 1.2. The
    // emissive w is carried over as it is.
    flat.emissive = Vec4(std::min(1.0f, lit.emissive.x + lit.diffuse.x), std::min(1.0f, lit.emissive.y + lit.diffuse.y),
                         std::min(1.0f, lit.emissive.z + lit.diffuse.z), lit.emissive.w);
    flat.power = 0.0f;
    return flat;
}

// Matrix rows for the shader constants.
void Rows(const Matrix4& m, float* out)
{
    // Written row by row, so the output needs room for 16 floats; the x translation in row 3,
    // column 0 lands at index 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = m.m[r][c];
}

} // namespace

// Returned by reference, so a caller changes the setting by assigning to the result. The one
// static value serves every tri-mesh renderer, and GatherTextures reads it for each batch.
bool& AllowLightmaps()
{
    static bool allow = true;
    return allow;
}

// --- Tri-mesh.

int32_t NodeRendererTriMeshGL::CheckFVF(int32_t code)
{
    return VertexInfoForFVF(code) ? code : 0;
}

// Returns true also when there is nothing to draw or the device is not ready. Preparation runs
// once for the node; the loop then sets the states of each batch, since batches may differ in
// material.
bool NodeRendererTriMeshGL::Render(SceneNode* base, ViewSurface* surface)
{
    auto* node = Cast<SceneNodeTriMesh>(base);
    // The quick cast covers the usual GL view; a view of another GFXView class is found by the
    // second cast.
    GFXView* view = Cast<GFXViewGL>(surface);
    if (!view)
        view = dynamic_cast<GFXView*>(surface);
    if (!node || !view || !gfx->IsDeviceReady())
        return true;
    if (node->noDepthTest)
        view->DisableDepthTest();
    ShaderProcedure* vertex = nullptr;
    ShaderProcedure* pixel = nullptr;
    if (ShaderProgram* program = node->GetProgram())
        std::tie(vertex, pixel) = program->SelectProcedures(node);
    // The renderer serves many nodes, and PrepareShader returns early for a node without streams.
    // Without this reset the program of the node before would still be seen by the batch loop.
    shaderProgram = 0;
    shaderVertex = vertex;
    if (vertex)
        PrepareShader(*node, *view, vertex, pixel);
    else
        PrepareFixedFunction(*node, *view);

    // When the scratch link points at the item that holds this very mesh, the node is drawn in
    // plain red in place of its batches.
    EngineItem* linked = GetScratchItemLink().GetItem();
    auto* highlighted = dynamic_cast<TriMeshItem*>(linked);
    if (highlighted && &highlighted->mesh == node) {
        DrawHighlight(*node, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    } else {
        for (const DrawBatch& entry : node->GetBatches()) {
            if (!EntryMaterial(entry) || entry.count == 0)
                continue;
            // Line lists are picked out first, whatever procedures the node has. The shader route
            // needs both a pixel procedure and a linked program; a vertex procedure alone goes
            // through the fixed route, which is told of it for the sake of the texture
            // coordinates.
            if (node->primitiveKind == 2)
                DrawEntryLines(*node, entry);
            else if (pixel && shaderProgram)
                DrawEntryShader(*node, *view, entry);
            else
                DrawEntryFixed(*node, *view, entry, vertex != nullptr);
        }
    }
    if (node->noDepthTest)
        view->EnableDepthTest(2);
    GLDevice& device = gfx->GetDevice();
    // The streams and the program are released here so that the next renderer does not inherit
    // them.
    device.SetStreamSource(0, 0, 0);
    device.SetStreamSource(1, 0, 0);
    device.UseProgram(0, 0, 1);
    return true;
}

void NodeRendererTriMeshGL::PrepareFixedFunction(SceneNodeTriMesh& node, GFXView& view)
{
    // FirstStreamBuffer dereferences the first entry of the stream map, which an empty map does
    // not have.
    if (node.GetStreams().empty())
        return;
    // A node with an empty light list leaves the device's lights as they are.
    if (!node.lights.empty())
        SetLights(node, view);
    GLDevice& device = gfx->GetDevice();
    device.SetTransform(TsWorld, node.matrix);
    device.SetFVF(CheckFVF(node.GetVertexFormat()));
    device.SetStreamSource(0, FirstStreamBuffer(node), static_cast<int>(node.GetVertexSize()));
    gfx->SetRenderStateCached(RsDepthBias, FloatBits(static_cast<float>(node.depthBias)));
    // One choice for all four sources: with vertex colours each material term reads the vertex,
    // otherwise the material. DrawHighlight has to turn the emissive source back to the material
    // because of this.
    const uint32_t source = node.HasDiffuse() ? McsColor1 : McsMaterial;
    gfx->SetRenderStateCached(RsDiffuseMaterialSource, source);
    gfx->SetRenderStateCached(RsSpecularMaterialSource, source);
    gfx->SetRenderStateCached(RsAmbientMaterialSource, source);
    gfx->SetRenderStateCached(RsEmissiveMaterialSource, source);
    gfx->SetRenderStateCached(RsLighting, 1);
}

GLuint NodeRendererTriMeshGL::FirstStreamBuffer(SceneNodeTriMesh& node)
{
    // The map's first entry is known from the map itself; its stream, and the
    // stream's buffer, only by reading two more blocks, which a frame of many
    // nodes pays for in waits on memory. A stream that is made, replaced or
    // freed anywhere moves the count; a new first entry moves its address.
    const auto first = node.GetStreams().begin();
    // A std::map entry stays at its address while others come and go, so the address can stand for
    // the entry. It says nothing of a stream replaced inside the entry, which is why the
    // generation is compared as well.
    const void* entry = &*first;
    const uint64_t generation = VertexStreamGL::Generation();
    if (entry != streamEntry || generation != streamGeneration) {
        streamBuffer = StreamBuffer(first->second.get());
        streamEntry = entry;
        streamGeneration = generation;
    }
    return streamBuffer;
}

void NodeRendererTriMeshGL::SetLights(SceneNodeTriMesh& node, GFXView& view)
{
    const auto& lights = TheSceneEngine.GetLights();
    // Valid lights are packed into consecutive slots. With eight slots, eight scene lights and the
    // list 4, -1, 7, light 4 goes to slot 0, the -1 is skipped, light 7 goes to slot 1, and slots
    // 2 to 7 are switched off. The limit applies to the list before skipping, so a bad number uses
    // up one of its places.
    const int n = std::min(static_cast<int>(node.lights.size()), static_cast<int>(view.lightSlots));
    GLDevice& device = gfx->GetDevice();
    int set = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t number = node.lights[static_cast<size_t>(i)];
        if (number < 0 || static_cast<size_t>(number) >= lights.size())
            continue;
        device.SetLight(set, lights[static_cast<size_t>(number)]->GetParameters());
        device.LightEnable(set, true);
        ++set;
    }
    // The device keeps its lights from node to node; a slot not filled now would go on shining
    // with an earlier node's light.
    for (int j = set; j < view.lightSlots; ++j)
        device.LightEnable(j, false);
}

// Links the program, writes its constants, then picks the one or two streams to bind. When
// something needed is lacking it leaves the stored program at 0, and Render then sends the batches
// down the fixed route.
void NodeRendererTriMeshGL::PrepareShader(SceneNodeTriMesh& node, GFXView& view, ShaderProcedure* vertex,
                                          ShaderProcedure* pixel)
{
    const auto& streams = node.GetStreams();
    if (streams.empty())
        return;
    auto* link = dynamic_cast<GLShaderProcedureLink*>(vertex);
    const GLuint program = link ? link->ProgramWith(pixel) : 0;
    // Defaults go in before the constants below, since written later they would overwrite them.
    if (program)
        link->SetDefaults(program);
    // Stored before the next call because SetShaderConstants reads the program from the renderer
    // and returns at once when it is 0. The null entry makes it use the first batch's material for
    // now.
    shaderProgram = program;
    SetShaderConstants(node, view, nullptr);
    // Streams around the current frame and the weight between them.
    VertexStream* lo = streams.begin()->second.get();
    VertexStream* hi = lo;
    int count = 1;
    float weight = 0.0f;
    if (streams.size() > 1) {
        const float f = static_cast<float>(node.currentFrame);
        // With streams at frames 0, 10 and 20, frame 13 finds 20 above and 10 below, and the
        // weight is 3 / 10 = 0.3. Exactly at frame 10 the pair is the same and the weight is 0.
        auto upper = streams.upper_bound(node.currentFrame);
        // Past the last frame the last stream serves as both ends. The same happens before the
        // first frame, where there is no lower neighbour to step back to.
        if (upper == streams.end())
            upper = std::prev(streams.end());
        auto lower = upper;
        if (upper != streams.begin() && static_cast<float>(upper->first) > f)
            lower = std::prev(upper);
        const float span = static_cast<float>(upper->first) - static_cast<float>(lower->first);
        // Both ends being one stream gives a span of 0; the weight is then set to 1 rather than
        // dividing by zero, and either end shows the same frame.
        weight = span > 0.0f ? (f - static_cast<float>(lower->first)) / span : 1.0f;
        lo = lower->second.get();
        hi = upper->second.get();
        // Two streams are bound even when both ends are the same one, so the stream count depends
        // on the node having several streams and not on the current frame.
        count = 2;
    }
    if (program && vertex->semantics[kSemanticWeight]) {
        const float w[4] = {weight, 0.0f, 0.0f, 0.0f};
        link->SetSemantic(program, kSemanticWeight, w, 1);
    }
    GLDevice& device = gfx->GetDevice();
    const GLuint first = StreamBuffer(lo);
    if (program && first && VertexInfoForFVF(node.GetVertexFormat())) {
        device.UseProgram(program, node.GetVertexFormat(), count);
        device.SetStreamSource(0, first, static_cast<int>(node.GetVertexSize()));
        if (count == 2)
            device.SetStreamSource(1, StreamBuffer(hi), static_cast<int>(node.GetVertexSize()));
    } else {
        // No program, no buffer or an unknown vertex format: clearing the program is the signal to
        // Render that the shader route is closed for this node.
        shaderProgram = 0;
    }
    gfx->SetRenderStateCached(RsLighting, 0);
}

// Runs once in preparation with a null entry and again for each batch drawn by shader, where the
// batch's own material colour replaces the first one's.
void NodeRendererTriMeshGL::SetShaderConstants(SceneNodeTriMesh& node, GFXView& view, const DrawBatch* entry)
{
    auto* link = dynamic_cast<GLShaderProcedureLink*>(shaderVertex);
    if (!link || !shaderProgram)
        return;
    float rows[16];
    auto matrix = [&](ShaderSemantic semantic, const Matrix4& m) {
        Rows(m, rows);
        link->SetSemantic(shaderProgram, semantic, rows, 4);
    };
    const Matrix4& world = node.matrix;
    const Matrix4& viewMatrix = view.GetViewMatrix();
    const Matrix4& projection = view.Projection().matrix;
    matrix(kSemanticWorldMatrix, world);
    matrix(kSemanticInvWorldMatrix, world.Inverse());
    matrix(kSemanticViewMatrix, viewMatrix);
    matrix(kSemanticInvViewMatrix, viewMatrix.Inverse());
    // The depth remap belongs wherever a projection reaches GL.
    matrix(kSemanticProjMatrix, GLDevice::RemapDepth(projection));
    matrix(kSemanticViewProjMatrix, GLDevice::RemapDepth(viewMatrix * projection));
    // Vectors are rows here, so the product reads left to right: world, then view, then
    // projection. The remap is applied to the finished product, as the projection is its last
    // factor.
    matrix(kSemanticWorldViewProjMatrix, GLDevice::RemapDepth(world * viewMatrix * projection));
    const auto& lights = TheSceneEngine.GetLights();
    std::vector<float> positions;
    std::vector<float> diffuse;
    for (int32_t number : node.lights) {
        if (number < 0 || static_cast<size_t>(number) >= lights.size())
            continue;
        const LightParameters& l = lights[static_cast<size_t>(number)]->GetParameters();
        // Each valid light adds one row of four to both arrays, so the two stay in step: three
        // lights give twelve floats in each and a row count of 3. There is no limit by light slots
        // here, unlike in SetLights.
        positions.insert(positions.end(), {l.position.x, l.position.y, l.position.z, 1.0f});
        diffuse.insert(diffuse.end(), {l.diffuse.x, l.diffuse.y, l.diffuse.z, l.diffuse.w});
    }
    // Without a valid light the two light constants keep the values that SetDefaults wrote.
    if (!positions.empty()) {
        link->SetSemantic(shaderProgram, kSemanticLightPos, positions.data(), static_cast<int>(positions.size() / 4));
        link->SetSemantic(shaderProgram, kSemanticLightDiffuse, diffuse.data(), static_cast<int>(diffuse.size() / 4));
    }
    Vec4 materialDiffuse(0.0f, 0.0f, 0.0f, 0.0f);
    // A batch without a usable material, or a node without batches, leaves the diffuse colour at
    // four zeros.
    const DrawBatch* source = entry ? entry : (node.GetBatches().empty() ? nullptr : &node.GetBatches().front());
    if (const ObjectMaterial* material = source ? EntryMaterial(*source) : nullptr)
        materialDiffuse = material->GetParameters().diffuse;
    const float md[4] = {materialDiffuse.x, materialDiffuse.y, materialDiffuse.z, materialDiffuse.w};
    link->SetSemantic(shaderProgram, kSemanticMaterialDiffuse, md, 1);
    const float strength[4] = {node.envStrength, 0.0f, 0.0f, 0.0f};
    link->SetSemantic(shaderProgram, kSemanticEnvStrength, strength, 1);
    const Vec4& a = node.arbitraryVector;
    const float arbitrary[4] = {a.x, a.y, a.z, a.w};
    link->SetSemantic(shaderProgram, kSemanticArbitrary, arbitrary, 1);
    // Without an owner both the bounding matrix and its inverse are the identity.
    Matrix4 bounding(true);
    if (EngineItem* owner = node.GetOwner())
        bounding = owner->GetBox().transform;
    matrix(kSemanticBoundingMatrix, bounding);
    matrix(kSemanticInvBoundingMatrix, node.GetOwner() ? bounding.Inverse() : Matrix4(true));
}

void NodeRendererTriMeshGL::SetBlendStates(SceneNodeTriMesh& node)
{
    // A surface blend set on the device object overrides the node: it turns blending on for an
    // opaque node and supplies the factor. A node with alpha 0.5 drawn under a surface factor of
    // 0.25 gets 0.25.
    const bool blend = node.alphaBlend || gfx->surfaceBlend;
    const bool useFactor = node.constantAlpha || gfx->surfaceBlend;
    const float factor = gfx->surfaceBlend ? gfx->surfaceBlendFactor : node.alphaValue;
    if (blend) {
        gfx->SetRenderStateCached(RsAlphaBlendEnable, 1);
        gfx->SetRenderStateCached(RsSrcBlend, BlendSrcAlpha);
        gfx->SetRenderStateCached(RsDestBlend, BlendInvSrcAlpha);
        // The operation passes on its first argument, so the choice below settles where alpha
        // comes from: the constant factor, or the current alpha.
        gfx->SetTextureStageStateCached(0, TssAlphaOp, TopSelectArg1);
        if (useFactor) {
            gfx->SetTextureStageStateCached(0, TssAlphaArg1, TaTFactor);
            gfx->SetTextureStageStateCached(0, TssAlphaArg2, TaCurrent);
            // The factor is packed into all four channels, though the alpha argument set above
            // reads just its alpha.
            gfx->SetRenderStateCached(RsTextureFactor, PackColorARGB(Vec4(factor, factor, factor, factor)));
        } else {
            gfx->SetTextureStageStateCached(0, TssAlphaArg1, TaCurrent);
            gfx->SetTextureStageStateCached(0, TssAlphaArg2, TaCurrent);
        }
    } else {
        // Switched off explicitly, as the state would otherwise last from the batch or node drawn
        // before.
        gfx->SetRenderStateCached(RsAlphaBlendEnable, 0);
    }
    if (node.alphaTest) {
        gfx->SetRenderStateCached(RsAlphaTestEnable, 1);
        gfx->SetRenderStateCached(RsAlphaFunc, static_cast<uint32_t>(node.alphaFunc));
        // The reference is cut to a whole number, not rounded: 127.9 becomes 127.
        gfx->SetRenderStateCached(RsAlphaRef, static_cast<uint32_t>(TruncateToInt32(node.alphaRef)));
    } else {
        gfx->SetRenderStateCached(RsAlphaTestEnable, 0);
    }
}

// Collects the textures in a fixed order: primary, secondary, environment, cube. Missing ones
// leave no gap, so the index of a texture is also the unit it is bound to; with a primary texture
// and a cube map alone, the cube map gets unit 1. Four entries are the most there can be.
NodeRendererTriMeshGL::EntryTextures NodeRendererTriMeshGL::GatherTextures(SceneNodeTriMesh& node,
                                                                          const ObjectMaterial& material)
{
    EntryTextures t;
    auto add = [&t](GLuint name, GLenum target, int kind) {
        if (!name)
            return false;
        t.name[t.count] = name;
        t.target[t.count] = target;
        t.kind[t.count] = kind;
        ++t.count;
        return true;
    };
    t.primary = add(TextureName(material.GetPrimaryTexture()), GL_TEXTURE_2D, TexturePrimary);
    // With lightmaps off the secondary texture is left out of the list altogether, so the lighting
    // and stage choices in DrawEntryFixed are made as for a material without one.
    if (AllowLightmaps())
        t.secondary = add(TextureName(material.GetSecondaryTexture()), GL_TEXTURE_2D, TextureSecondary);
    if (Material* environment = TheMaterialContainer.Find(node.GetMaterial()))
        add(TextureName(environment->GetTexture()), GL_TEXTURE_2D, TextureEnvironment);
    if (auto* cube = dynamic_cast<ObjectCubeTextureGL*>(node.GetCubeTexture()))
        add(cube->GetTexture(true), GL_TEXTURE_CUBE_MAP, TextureCube);
    return t;
}

// Sets the whole fixed-function state of one batch: material, blending, one stage for each texture
// and the view's shade stage after them. Then it draws and unbinds the textures.
void NodeRendererTriMeshGL::DrawEntryFixed(SceneNodeTriMesh& node, GFXView& view, const DrawBatch& entry,
                                           bool vertexProcedure)
{
    const ObjectMaterial& material = *EntryMaterial(entry);
    GLDevice& device = gfx->GetDevice();
    const EntryTextures t = GatherTextures(node, material);
    gfx->SetCullMode(material.GetFlag() ? 0 : 1);
    const MaterialParameters& parameters = material.GetParameters();
    // Highlights need a lit node with specular on, a power of at least 5 and no secondary texture;
    // a power of 4.9 shows none.
    gfx->SetRenderStateCached(RsSpecularEnable,
                              node.lit && node.specular && parameters.power >= 5.0f && !t.secondary ? 1 : 0);
    // A node drawn unshaded whose vertices carry colours shows them unlit;
    // one that takes its colour from the material keeps lighting on with the
    // colour made emissive, which no light or ambient changes.
    const bool vertexColoursOnly = !node.lit && node.HasDiffuse();
    // With both a primary and a secondary texture, stage 0 takes the primary texture alone and
    // stage 1 multiplies it by the secondary. The vertex colour has no part in that, so lighting
    // is not computed.
    gfx->SetRenderStateCached(RsLighting, (t.primary && t.secondary) || vertexColoursOnly ? 0 : 1);
    MaterialParameters drawn = parameters;
    if (!node.lit)
        drawn = Unshaded(parameters);
    else if (t.secondary && !t.primary)
        drawn.emissive = drawn.diffuse;
    device.SetMaterial(drawn);
    SetBlendStates(node);
    for (int i = 0; i < t.count; ++i) {
        device.SetTexture(i, {t.name[i], t.target[i]});
        // The index names the coordinate set a unit reads, the primary texture taking set 0.
        // Environment and cube textures have the reflection flag added, which asks for generated
        // coordinates; with a vertex procedure the flag is left off, as the procedure supplies the
        // coordinates.
        uint32_t index = static_cast<uint32_t>(i);
        if (t.kind[i] == TexturePrimary)
            index = 0;
        else if (t.kind[i] != TextureSecondary && !vertexProcedure)
            index |= TciCameraSpaceReflection;
        gfx->SetTextureStageStateCached(i, TssTexCoordIndex, index);
    }
    const uint32_t address = static_cast<uint32_t>(material.addressMode);
    int shadeStage = 1;
    if (t.count >= 1) {
        // The stages form a chain. With a primary and an environment texture, stage 0 multiplies
        // the diffuse colour by the primary, stage 1 multiplies that by the environment, and stage
        // 2 is the first one free.
        for (int i = 0; i < t.count; ++i) {
            if (i == 0) {
                gfx->SetTextureStageStateCached(0, TssColorOp, t.primary && t.secondary ? TopSelectArg2 : TopModulate);
                gfx->SetTextureStageStateCached(0, TssColorArg1, TaDiffuse);
                gfx->SetTextureStageStateCached(0, TssColorArg2, TaTexture);
            } else {
                gfx->SetTextureStageStateCached(i, TssColorOp, TopModulate);
                gfx->SetTextureStageStateCached(i, TssColorArg1, TaCurrent);
                gfx->SetTextureStageStateCached(i, TssColorArg2, TaTexture);
            }
            gfx->SetSamplerStateCached(i, SampAddressU, address);
            gfx->SetSamplerStateCached(i, SampAddressV, address);
        }
        // Ends the chain after the last texture; AddShadeStage may then take this same stage for
        // the shade and end the chain one further on.
        gfx->SetTextureStageStateCached(t.count, TssColorOp, TopDisable);
        shadeStage = t.count;
    } else {
        // Without textures stage 0 just passes the diffuse colour on, and the shade keeps its
        // initial place at stage 1.
        gfx->SetTextureStageStateCached(0, TssColorOp, TopSelectArg1);
        gfx->SetTextureStageStateCached(0, TssColorArg1, TaDiffuse);
        gfx->SetTextureStageStateCached(0, TssColorArg2, TaCurrent);
        gfx->SetSamplerStateCached(0, SampAddressU, address);
        gfx->SetSamplerStateCached(0, SampAddressV, address);
        gfx->SetTextureStageStateCached(0, TssTexCoordIndex, 0);
    }
    AddShadeStage(node, view, material, shadeStage);
    DrawEntry(node, entry);
    // Unbinds the units used, so that a following batch with fewer textures does not find these
    // still in place.
    for (int i = 0; i < t.count; ++i)
        device.SetTexture(i, {});
}

// Adds the view's shade and the node's colour offset as one more stage behind the textures, and
// returns the index of the first stage after the chain.
int NodeRendererTriMeshGL::AddShadeStage(SceneNodeTriMesh& node, GFXView& view, const ObjectMaterial& material,
                                         int stage)
{
    // An offset of 0 with a factor of 1 gives 0, which changes nothing. A factor of 0.5 gives
    // -0.5; for a node colour of 0 each channel is then 0.5 * 255 = 127.5, cut to 127, and that
    // grey is subtracted.
    const float s = (view.shadeOffset + 1.0f) * view.shadeFactor - 1.0f;
    const Vec4& h = node.colour;
    // A stored NaN colour survives the clamp; the checked truncation makes it 0.
    const float c[3] = {std::clamp(s + h.x, -1.0f, 1.0f), std::clamp(s + h.y, -1.0f, 1.0f),
                        std::clamp(s + h.z, -1.0f, 1.0f)};
    const uint32_t r = static_cast<uint32_t>(TruncateToInt32(std::fabs(c[0]) * 255.0f));
    const uint32_t g = static_cast<uint32_t>(TruncateToInt32(std::fabs(c[1]) * 255.0f));
    const uint32_t b = static_cast<uint32_t>(TruncateToInt32(std::fabs(c[2]) * 255.0f));
    // With every stage taken by textures the shade is dropped and no state is touched.
    if (stage >= StageCount)
        return stage;
    // A shade that comes to zero in all three channels needs no stage; the chain is then ended at
    // the stage passed in.
    if (r || g || b) {
        gfx->SetRenderStateCached(RsTextureFactor, r << 16 | g << 8 | b);
        gfx->SetTextureStageStateCached(stage, TssColorOp, c[0] > 0.0f ? TopAdd : TopSubtract);
        gfx->SetTextureStageStateCached(stage, TssColorArg1, TaCurrent);
        gfx->SetTextureStageStateCached(stage, TssColorArg2, TaTFactor);
        gfx->SetSamplerStateCached(stage, SampAddressU, static_cast<uint32_t>(material.addressMode));
        gfx->SetSamplerStateCached(stage, SampAddressV, static_cast<uint32_t>(material.addressMode));
        gfx->SetTextureStageStateCached(stage, TssTexCoordIndex, static_cast<uint32_t>(stage));
        ++stage;
    }
    // The chain needs a closing stage just when one is left; a full chain ends by itself.
    if (stage < StageCount)
        gfx->SetTextureStageStateCached(stage, TssColorOp, TopDisable);
    return stage;
}

void NodeRendererTriMeshGL::DrawEntryShader(SceneNodeTriMesh& node, GFXView& view, const DrawBatch& entry)
{
    const ObjectMaterial& material = *EntryMaterial(entry);
    GLDevice& device = gfx->GetDevice();
    const EntryTextures t = GatherTextures(node, material);
    // Written again for each batch, ahead of its constants, so that what the batch before set does
    // not linger in the program.
    if (auto* link = dynamic_cast<GLShaderProcedureLink*>(shaderVertex))
        link->SetDefaults(shaderProgram);
    SetShaderConstants(node, view, &entry);
    // Units follow the gathering order, so which unit a texture has depends on which of the others
    // are there.
    for (int i = 0; i < t.count; ++i)
        device.SetTexture(i, {t.name[i], t.target[i]});
    SetBlendStates(node);
    DrawEntry(node, entry);
    for (int i = 0; i < t.count; ++i)
        device.SetTexture(i, {});
}

// Lines show the diffuse colour without textures: stage 0 passes it on and stage 1 is closed,
// which cuts off stages left by an earlier batch.
void NodeRendererTriMeshGL::DrawEntryLines(SceneNodeTriMesh& node, const DrawBatch& entry)
{
    gfx->SetRenderStateCached(RsLighting, node.lit ? 1 : 0);
    gfx->SetTextureStageStateCached(0, TssColorOp, TopSelectArg1);
    gfx->SetTextureStageStateCached(0, TssColorArg1, TaDiffuse);
    gfx->SetTextureStageStateCached(1, TssColorOp, TopDisable);
    DrawEntry(node, entry);
}

// Draws the mesh in one flat colour. Lighting is on, yet diffuse, ambient and specular are zero,
// so the emissive term gives the whole colour. It handles triangle lists and draws nothing for the
// other primitive kinds.
void NodeRendererTriMeshGL::DrawHighlight(SceneNodeTriMesh& node, const Vec4& colour)
{
    if (node.primitiveKind != 1)
        return;
    gfx->SetRenderStateCached(RsLighting, 1);
    gfx->SetRenderStateCached(RsEmissiveMaterialSource, McsMaterial);
    MaterialParameters glow;
    glow.diffuse = glow.ambient = glow.specular = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    glow.emissive = colour;
    glow.power = 0.0f;
    gfx->GetDevice().SetMaterial(glow);
    gfx->SetTextureStageStateCached(0, TssColorOp, TopSelectArg1);
    gfx->SetTextureStageStateCached(0, TssColorArg1, TaDiffuse);
    // Batches are ignored: the whole vertex range goes out in one call, so 300 vertices make 100
    // triangles.
    gfx->GetDevice().DrawPrimitive(PtTriangleList, 0, static_cast<int>(node.GetVertexCount() / 3));
}

// The device wants a number of primitives, while a batch holds a number of vertices. Ten vertices
// make 8 triangles as a strip or a fan, twelve make 4 triangles as a list or 6 lines. An unknown
// kind draws nothing.
void NodeRendererTriMeshGL::DrawEntry(SceneNodeTriMesh& node, const DrawBatch& entry)
{
    const int count = static_cast<int>(entry.count);
    const int first = static_cast<int>(entry.first);
    GLDevice& device = gfx->GetDevice();
    switch (node.primitiveKind) {
    case 0: device.DrawPrimitive(PtTriangleStrip, first, count - 2); break;
    case 1: device.DrawPrimitive(PtTriangleList, first, count / 3); break;
    case 2: device.DrawPrimitive(PtLineList, first, count / 2); break;
    case 3: device.DrawPrimitive(PtTriangleFan, first, count - 2); break;
    default: break;
    }
}

// --- Floor.

NodeRendererFloorGL::~NodeRendererFloorGL()
{
    ReleaseGeometry();
}

void NodeRendererFloorGL::ReleaseGeometry()
{
    if (buffer) {
        // The layouts must drop the buffer before its name is freed, as GL may hand the same name
        // to a new buffer. Without a live device object there are no layouts to tell.
        if (GFX_GL* live = GFX_GL::Current())
            live->GetDevice().Layouts().Forget(buffer);
        glDeleteBuffers(1, &buffer);
    }
    // A buffer of 0 is what makes the next Render build the grid again.
    buffer = 0;
    vertexCount = 0;
}

bool NodeRendererFloorGL::Render(SceneNode* base, ViewSurface*)
{
    auto* node = dynamic_cast<SceneNodeFloor*>(base);
    if (!node || !gfx->IsDeviceReady())
        return true;
    // The grid does not depend on the node, so it is uploaded once and kept; the node's placement
    // goes into the world matrix instead. Each vertex is three floats, 12 bytes.
    if (!buffer) {
        const std::vector<Vec3> grid = GridLines();
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * 12), grid.data(), GL_STATIC_DRAW);
        vertexCount = static_cast<int>(grid.size());
        ++builds;
    }
    gfx->BeginFlatDrawing();
    GLDevice& device = gfx->GetDevice();
    device.SetFVF(FvfXyz);
    device.SetStreamSource(0, buffer, 12);
    Matrix4 world(true);
    // A floor that is not fixed takes its orientation from GetPlacement, and the translation row
    // is then replaced by the node's origin, read from its matrix or its position. A fixed floor
    // uses its matrix if told to, and otherwise lies untransformed.
    if (!node->fixed) {
        node->GetPlacement(&world);
        const Vec3 origin =
            node->positionFromMatrix ? Vec3(node->matrix.m[3][0], node->matrix.m[3][1], node->matrix.m[3][2]) : node->position;
        world.m[3][0] = origin.x;
        world.m[3][1] = origin.y;
        world.m[3][2] = origin.z;
    } else if (node->useMatrix) {
        world = node->matrix;
    }
    device.SetTransform(TsWorld, world);
    device.DrawPrimitive(PtLineList, 0, vertexCount / 2);
    // A floor that is not fixed also shows its two axes, the first in red and the second in green,
    // each 1000 units long from the node's position.
    if (!node->fixed) {
        struct Coloured {
            Vec3 p;
            uint32_t colour;
        };
        const Vec3& at = node->position;
        const Coloured lines[4] = {{at, 0xFF0000u},
                                   {at + node->firstAxis * 1000.0f, 0xFF0000u},
                                   {at, 0x00FF00u},
                                   {at + node->secondAxis * 1000.0f, 0x00FF00u}};
        // The end points are already in world coordinates, so the grid's world matrix must not
        // apply to them.
        device.SetTransform(TsWorld, Matrix4(true));
        device.SetFVF(FvfXyz | FvfDiffuse);
        // Two lines of two vertices, each vertex 16 bytes: 12 for the position and 4 for the
        // colour.
        device.DrawPrimitiveUP(PtLineList, 2, lines, 16);
    }
    gfx->EndFlatDrawing();
    device.SetStreamSource(0, 0, 0);
    return true;
}

// --- Polygon.

NodeRendererPolygonGL::~NodeRendererPolygonGL()
{
    // The same order as for the floor: the layouts forget each buffer before it is deleted.
    for (GLuint* b : {&lineBuffer, &pointBuffer}) {
        if (*b) {
            if (GFX_GL* live = GFX_GL::Current())
                live->GetDevice().Layouts().Forget(*b);
            glDeleteBuffers(1, b);
        }
        *b = 0;
    }
}

void NodeRendererPolygonGL::Fill(SceneNodePolygon& node, const std::vector<ColouredVertex>& list, GLuint& buffer,
                                 int count)
{
    // An empty list gets no buffer, and Render skips a buffer of 0.
    if (count <= 0)
        return;
    std::vector<uint32_t> words;
    words.reserve(static_cast<size_t>(count) * 5);
    for (const ColouredVertex& v : list) {
        words.push_back(std::bit_cast<uint32_t>(v.position.x));
        // The flattening height replaces y for vertices that still go through the transforms;
        // pre-transformed ones keep their own y.
        words.push_back(std::bit_cast<uint32_t>(node.preTransformed || !node.flatten ? v.position.y : node.flattenHeight));
        words.push_back(std::bit_cast<uint32_t>(v.position.z));
        // Pre-transformed vertices carry a fourth coordinate of 1, which makes them five words (20
        // bytes) instead of four (16). UpdateBuffers and Render use the same two sizes.
        if (node.preTransformed)
            words.push_back(std::bit_cast<uint32_t>(1.0f));
        words.push_back(v.colour);
    }
    if (!buffer) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(words.size() * 4), words.data(), GL_DYNAMIC_DRAW);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Overwrites the existing storage without resizing it. That holds because UpdateBuffers
        // deletes the buffer whenever the count or the vertex size changes.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(words.size() * 4), words.data());
    }
}

void NodeRendererPolygonGL::UpdateBuffers(SceneNodePolygon& node)
{
    if (!node.rebuild)
        return;
    // The flag is taken down here, so the buffers are filled again once something sets it anew.
    node.rebuild = false;
    const int lines = static_cast<int>(node.lines.size());
    const int points = static_cast<int>(node.points.size());
    const int size = node.preTransformed ? 20 : 16;
    // A change of the vertex size needs new buffers as much as a change of
    // count: the other size would not fit the ones there are.
    if (lines != lineCount || points != pointCount || size != vertexSize) {
        // Both buffers go even if just one count changed; zeroing them makes Fill allocate new
        // ones of the right size.
        for (GLuint* b : {&lineBuffer, &pointBuffer}) {
            if (*b) {
                gfx->GetDevice().Layouts().Forget(*b);
                glDeleteBuffers(1, b);
            }
            *b = 0;
        }
        ++makes;
    }
    lineCount = lines;
    pointCount = points;
    vertexSize = size;
    Fill(node, node.lines, lineBuffer, lines);
    Fill(node, node.points, pointBuffer, points);
}

bool NodeRendererPolygonGL::Render(SceneNode* base, ViewSurface* surface)
{
    auto* node = dynamic_cast<SceneNodePolygon*>(base);
    auto* view = dynamic_cast<GFXView*>(surface);
    if (!node || !gfx->IsDeviceReady())
        return true;
    // The depth comparison is remembered and put back at the end, since a node drawn on top sets
    // it to pass everywhere.
    const uint32_t zfunc = static_cast<uint32_t>(gfx->GetCachedRenderState(RsZFunc));
    gfx->SetRenderStateCached(RsZFunc, node->onTop ? CmpAlways : CmpLessEqual);
    UpdateBuffers(*node);
    gfx->BeginFlatDrawing();
    GLDevice& device = gfx->GetDevice();
    device.SetTransform(TsWorld, node->matrix);
    // In screen space the node's matrix alone places the vertices. The view and projection taken
    // away here are applied again after drawing, if the surface is a view.
    if (node->screenSpace) {
        device.SetTransform(TsView, Matrix4(true));
        device.SetTransform(TsProjection, Matrix4(true));
    }
    gfx->SetRenderStateCached(RsPointScaleEnable, 0);
    // Format and stride have to agree with the words that Fill wrote: 20 bytes with the fourth
    // coordinate, 16 without.
    const int32_t format = node->preTransformed ? (FvfXyzRhw | FvfDiffuse) : (FvfXyz | FvfDiffuse);
    const int stride = node->preTransformed ? 20 : 16;
    if (lineBuffer && lineCount > 0) {
        device.SetFVF(format);
        device.SetStreamSource(0, lineBuffer, stride);
        device.DrawPrimitive(PtLineList, 0, lineCount / 2);
        device.SetStreamSource(0, 0, 0);
    }
    if (pointBuffer && pointCount > 0) {
        device.SetFVF(format);
        device.SetStreamSource(0, pointBuffer, stride);
        gfx->SetRenderStateCached(RsPointSize, FloatBits(10.0f));
        device.DrawPrimitive(PtPointList, 0, pointCount);
        // Points are drawn at size 10, and the size goes back to 1 for whatever is drawn next.
        gfx->SetRenderStateCached(RsPointSize, FloatBits(1.0f));
        device.SetStreamSource(0, 0, 0);
    }
    gfx->EndFlatDrawing();
    gfx->SetRenderStateCached(RsZFunc, zfunc);
    if (node->screenSpace && view) {
        view->ApplyViewTransform();
        view->ApplyProjectionTransform();
    }
    return true;
}

// --- Coordinate system.

int NodeRendererCoordSystemGL::ClipAxis(GFXView& view, const Matrix4& matrix, const Vec3& startPoint,
                                        const Vec3& endPoint, const Vec4& colour, int widthInPixels, ScreenVertex* out)
{
    const Vec3 start = TransformCoord(startPoint, matrix);
    const Vec3 end = TransformCoord(endPoint, matrix);
    view.ComputeFrustumPlanes();
    // The visible part is kept as a range of the axis, 0 being its start and 1 its end; each plane
    // crossed can narrow it from one side.
    float t0 = 0.0f;
    float t1 = 1.0f;
    const Vec3 direction = end - start;
    for (int i = 0; i < 6; ++i) {
        const Plane& plane = view.GetFrustumPlane(i);
        // A positive distance means outside. Both ends outside one plane rule out the whole axis;
        // both inside leave the range alone.
        const float a = plane.SignedDistance(start);
        const float b = plane.SignedDistance(end);
        if (a > 0.0f && b > 0.0f)
            return 0;
        if (a <= 0.0f && b <= 0.0f)
            continue;
        const float along = plane.normal.Dot(direction);
        // An axis almost parallel to the plane would make the division below blow up.
        if (std::fabs(along) < 1e-8f)
            continue;
        // The point where the distance reaches zero. A start 3 outside and an end 1 inside give 3
        // / 4 = 0.75: the start is the outer end, so the range now begins at 0.75.
        const float l = -a / along;
        if (a <= 0.0f)
            t1 = std::min(t1, l);
        else
            t0 = std::max(t0, l);
    }
    // Past a corner of the frustum the two ends cross: nothing of the axis is inside.
    if (t0 > t1)
        return 0;
    const Matrix4 viewProjection = view.GetViewMatrix() * view.Projection().matrix;
    const float w = static_cast<float>(view.width);
    const float h = static_cast<float>(view.height);
    ScreenVertex p[2];
    for (int k = 0; k < 2; ++k) {
        const Vec3 q = start + direction * (k == 0 ? t0 : t1);
        float c[4];
        // The point as a row vector times the matrix, with w taken as 1, which is why row 3 is
        // added unscaled.
        for (int j = 0; j < 4; ++j)
            c[j] = q.x * viewProjection.m[0][j] + q.y * viewProjection.m[1][j] + q.z * viewProjection.m[2][j] +
                   viewProjection.m[3][j];
        const float iw = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        // Maps -1..1 to whole pixels, with y turned over because screen rows count downwards. In a
        // view of 800 by 600, the point (0.5, 0.5) lands at x = 200 + 400 = 600 and y = -150 + 300
        // = 150.
        p[k].x = std::trunc((c[0] * iw) * w / 2.0f + w / 2.0f);
        p[k].y = std::trunc(-(c[1] * iw) * h / 2.0f + h / 2.0f);
        p[k].z = c[2] * iw;
        p[k].rhw = iw;
        p[k].colour = PackColorARGB(colour);
    }
    if (widthInPixels <= 1) {
        out[0] = p[0];
        out[1] = p[1];
        return 2;
    }
    // A vector at right angles to the line on the screen. For a level line from (100, 50) to (300,
    // 50) it is (0, 200), normalised to (0, 1); width 5 gives an offset of 2.5 cut to 2, so the
    // band runs from y 48 to y 52.
    Vec2 m(p[0].y - p[1].y, p[1].x - p[0].x);
    m.Normalize();
    const float mx = std::trunc(m.x * static_cast<float>(widthInPixels) / 2.0f);
    const float my = std::trunc(m.y * static_cast<float>(widthInPixels) / 2.0f);
    auto at = [&](int k, float sign) {
        ScreenVertex v = p[k];
        v.x += sign * mx;
        v.y += sign * my;
        return v;
    };
    // Two triangles that share the diagonal from the start's minus side to the end's plus side.
    out[0] = at(0, -1.0f);
    out[1] = at(1, -1.0f);
    out[2] = at(1, 1.0f);
    out[3] = at(1, 1.0f);
    out[4] = at(0, -1.0f);
    out[5] = at(0, 1.0f);
    return 6;
}

bool NodeRendererCoordSystemGL::Render(SceneNode* base, ViewSurface*)
{
    auto* node = dynamic_cast<SceneNodeCoordSystem*>(base);
    if (!node || !gfx->IsDeviceReady())
        return true;
    // The view comes from the node and not from the surface passed in; its size is needed to turn
    // the axes into pixels.
    auto* view = dynamic_cast<GFXView*>(node->view);
    if (!view || view->width <= 0 || view->height <= 0)
        return true;
    ScreenVertex axes[3][6];
    int counts[3];
    const Vec3 ends[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const Vec4* colours[3] = {&node->xColour, &node->yColour, &node->zColour};
    const bool thick[3] = {node->xThick, node->yThick, node->zThick};
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        // Each axis runs from -1 to 1 in the node's own coordinates and is placed by its matrix. A
        // thick axis is 5 pixels wide, a thin one a plain line.
        counts[i] = ClipAxis(*view, node->matrix, ends[i] * -1.0f, ends[i], *colours[i], thick[i] ? 5 : 1, axes[i]);
        total += counts[i];
    }
    // Left before the first state change, so nothing has to be put back.
    if (total == 0)
        return true;
    GLDevice& device = gfx->GetDevice();
    device.SetTransform(TsWorld, Matrix4(true));
    for (int s : {RsDiffuseMaterialSource, RsSpecularMaterialSource, RsAmbientMaterialSource, RsEmissiveMaterialSource})
        gfx->SetRenderStateCached(s, McsColor1);
    gfx->SetRenderStateCached(RsAlphaBlendEnable, 0);
    gfx->SetRenderStateCached(RsLighting, 0);
    // The winding of a thick axis depends on which way it points on the screen, so culling is off
    // while the axes are drawn and its old value is restored afterwards.
    const uint32_t cull = device.GetRenderState(RsCullMode);
    gfx->SetRenderStateCached(RsCullMode, CullNone);
    device.SetFVF(FvfXyzRhw | FvfDiffuse);
    for (int i = 0; i < 3; ++i) {
        if (counts[i] == 0)
            continue;
        // Six vertices make two triangles and two make one line; 20 bytes is four floats and a
        // colour word.
        if (thick[i])
            device.DrawPrimitiveUP(PtTriangleList, 2, axes[i], 20);
        else
            device.DrawPrimitiveUP(PtLineList, 1, axes[i], 20);
    }
    gfx->SetRenderStateCached(RsLighting, 1);
    gfx->SetRenderStateCached(RsCullMode, cull);
    return true;
}

} // namespace tarvik::gl
