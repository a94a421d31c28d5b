/*
 * Brings up, drives and tears down the OpenGL device. The constructor installs the object factory,
 * Start obtains a context and, unless the views have devices of their own, creates the device, and
 * the factory functions at the end supply the GL kinds of renderer, texture, view, sound and
 * input. State changes pass through caches that drop repeated values, so a state changed directly
 * on the device leaves its cache entry stale until ReloadStateCaches reads it back. The destructor
 * works in a fixed order, because GL objects can be freed only while their context is still there.
 */
#include "engine/render/gl/gfx_gl.h"

#include "engine/render/gl/gl_vertex_layout.h"
#include "engine/render/input/input_devices.h"
#include "engine/render/shaders/gl_shaders.h"
#include "engine/render/sound/openal_sound.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/gl/gl_window_host.h"
#include "engine/render/gl/renderers_gl.h"
#include "engine/render/gl/texture_gl.h"
#include "engine/render/gl/vertex_stream_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/time_event_clock.h"
#include "engine/scene/engine_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace tarvik::gl {

namespace {

// Borrowed, not owned: nothing here deletes it. Start and CreateDevice choose between window and
// off-screen drawing by it, so it has to be set before Start.
GLWindowHost* windowHost = nullptr;

template <typename T, typename... A> std::unique_ptr<T> Make(A&&... args)
{
    // Gives an empty pointer when memory runs out instead of throwing, so the factory functions
    // built on it can return null and callers have to test for that.
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<A>(args)...));
}

std::set<int> Ranges(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> out;
    // Both ends are included: {0, 6} adds seven numbers and {21, 21} adds one.
    for (auto [from, to] : ranges)
        for (int i = from; i <= to; ++i)
            out.insert(i);
    return out;
}

const char* GLText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on an error, and building a std::string from null is undefined, so
    // an empty text stands in.
    return text ? text : "";
}

bool HasExtension(const char* name)
{
    GLint count = 0;
    // A core profile no longer offers the extensions as one string, so they are listed by index.
    // Comparing whole names also keeps a name from matching a longer one that begins with it.
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

void LogHex(const char* label, unsigned value)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s0x%.X", label, value);
    GetEngineLog().Write(line);
}

} // namespace

GLWindowHost* SetGLWindowHost(GLWindowHost* host)
{
    // The earlier host goes back to the caller, who can put it back later.
    GLWindowHost* previous = windowHost;
    windowHost = host;
    return previous;
}

GLWindowHost* GetGLWindowHost()
{
    return windowHost;
}

// Makes Start behave as if no context could be had, which exercises its failure path.
bool GFX_GL::failContextForTests = false;
// The number of depth formats to pass over from the front of the table: 1 starts at the 32-bit
// depth format without stencil, and 4 leaves none, so that CreateDevice fails.
int GFX_GL::failDepthFormatsForTests = 0;

const std::set<int>& InvalidRenderStates()
{
    // ReloadStateCaches does not ask the device for these numbers and files them as -2. The set is
    // built once, on the first call.
    static const std::set<int> states =
        Ranges({{0, 6}, {10, 13}, {17, 18}, {21, 21}, {30, 33}, {39, 47}, {49, 51}, {61, 127}, {138, 138},
                {144, 144}, {149, 150}, {153, 153}, {164, 164}, {169, 169}, {177, 177}, {196, 197}});
    return states;
}

const std::set<int>& InvalidStageStates()
{
    static const std::set<int> states = Ranges({{0, 0}, {12, 21}, {25, 25}, {29, 31}});
    return states;
}

const std::set<int>& InvalidSamplerStates()
{
    static const std::set<int> states = {0};
    return states;
}

GFX_GL* GFX_GL::Current()
{
    // Null both when there is no factory and when another kind of back end owns it.
    return TheObjectFactory ? dynamic_cast<GFX_GL*>(TheObjectFactory->GetOwner()) : nullptr;
}

GFX_GL::GFX_GL(InstanceHandle instance)
{
    GetEngineLog().Write("Starting OpenGL renderer");
    CreateObjectFactory(instance);
    // -2 stands for "not known", so that the first ordinary value, such as 0 or 1, differs from
    // the entry and reaches the device.
    renderCache.fill(-2);
    for (auto& row : stageCache)
        row.fill(-2);
    for (auto& row : samplerCache)
        row.fill(-2);
}

bool GFX_GL::Start(InstanceHandle, bool perView)
{
    devicePerView = perView;
    {
        // Two marks taken one after the other prove the clock works: both have to succeed and the
        // second must not lie before the first. A missing factory leaves both pointers empty and
        // fails the same test.
        std::unique_ptr<TimeEvent> first = TheObjectFactory ? TheObjectFactory->CreateTimeEvent() : nullptr;
        std::unique_ptr<TimeEvent> second = TheObjectFactory ? TheObjectFactory->CreateTimeEvent() : nullptr;
        const bool marked = first && second && first->Mark() && second->Mark();
        if (!marked || first->MillisecondsTo(*second) < 0) {
            GetEngineLog().Write("Unable to start engine, performance timer not found.");
            return false;
        }
    }
    GetEngineLog().Write("Starting engine");

    // The OpenGL object: the context, from the window host on screen or EGL off screen.
    bool context = false;
    if (!failContextForTests) {
        // With a window host its context is borrowed; otherwise this object creates an off-screen
        // one and owns it until the destructor.
        if (windowHost) {
            context = windowHost->MakeContextCurrent();
        } else {
            offscreen = OffscreenContext::Create();
            context = offscreen != nullptr;
        }
    }
    if (context) {
        GLint major = 0;
        GLint minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        // Version 3.3 gives 33 and passes, 4.0 gives 40, and 3.2 gives 32 and is refused.
        context = major * 10 + minor >= 33;
    }
    if (!context) {
        GetEngineLog().Write("Couldn't create OpenGL object");
        // The off-screen context may exist and merely be too old, so it is dropped here; with a
        // window host the pointer is empty and this does nothing.
        offscreen.reset();
        return false;
    }

    // GL names no adapter ids: they are logged as 0.
    GetEngineLog().Write("-----------------------------------------------");
    GetEngineLog().Write((std::string("Display driver: ") + GLText(GL_RENDERER)).c_str());
    GetEngineLog().Write((std::string("Driver description: ") + GLText(GL_VENDOR)).c_str());
    GetEngineLog().Write((std::string("Driver version: ") + GLText(GL_VERSION)).c_str());
    LogHex("Vendor id: ", 0);
    LogHex("Device id: ", 0);
    LogHex("SubSys id: ", 0);
    LogHex("Revision: ", 0);
    GetEngineLog().Write("-----------------------------------------------");

    if (!devicePerView) {
        if (!CreateDevice(32, 32)) {
            GetEngineLog().Write("OpenGL device creation failed");
            return false;
        }
        // Has to follow CreateDevice, since without a device the reload returns at once and the
        // caches keep their -2 entries.
        ReloadStateCaches();
    }
    if (TheObjectFactory) {
        // Sound is optional: a null system is skipped and Start still succeeds. The input device
        // is a plain pointer that ReleaseBackEnd deletes.
        soundSystem = TheObjectFactory->CreateSoundSystem();
        if (soundSystem)
            soundSystem->Init(nullptr);
        inputDevice = TheObjectFactory->CreateInputDevice();
    }
    return true;
}

bool GFX_GL::CreateDevice(int, int)
{
    if (windowHost) {
        windowHost->GetDisplaySize(&displayWidth, &displayHeight);
    } else {
        displayWidth = 1920;
        displayHeight = 1080;
    }
    multisample = 0;
    device.reset(new (std::nothrow) GLDevice);
    if (!device) {
        GetEngineLog().Write("Failed to create OpenGL device - no HW acceleration available (?)");
        return false;
    }
    // Mesa's software rasterisers run the vertex stage on the processor.
    const std::string renderer = GLText(GL_RENDERER);
    const bool software = renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("swrast") != std::string::npos;
    GetEngineLog().Write(software ? "Using software vertex processing, HAL device"
                                  : "Using hardware vertex processing, HAL device");
    // Needs the current context. The format it finds also decides stencilBits, and with that
    // whether SetStencil can do anything.
    FindDepthStencilFormat();
    if (depthFormat == 0) {
        stencilBits = 0;
        return false;
    }
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureWidth = maxTextureHeight = size;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Kept between 1 and 8, because the stage and sampler caches have StageCount rows: 32 units
    // are reported as 8.
    simultaneousTextures = std::clamp(units, 1, StageCount);
    s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    if (HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &most);
        // Without either extension the earlier value stands; with one, a fraction is cut off and
        // the result is at least 1.
        maxAnisotropy = std::max(1, static_cast<int>(most));
    }
    // GL keeps errors until they are read. Emptying them here stops a leftover from start-up being
    // blamed on a later call.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The callback looks up the live engine when it runs instead of holding this one, so a call
    // that comes after the factory is gone finds null and does nothing.
    SetVertexLayoutRelease([] {
        if (GFX_GL* live = Current(); live && live->device)
            live->device->Layouts().Clear();
    });
    // The device remembers which program is in use; after a change of programs that memory could
    // name one that no longer exists, so it is dropped.
    SetProgramChangeNotice([] {
        if (GFX_GL* live = Current(); live && live->device)
            live->device->ForgetCurrentProgram();
    });
    // Set once the size limits are known, because GetMaxTextureSize answers -1 until then.
    deviceReady = true;
    LogDeviceCaps();
    PostStart();
    return true;
}

void GFX_GL::FindDepthStencilFormat()
{
    // Depth 24 with stencil 8 first, as the table orders them; the formats
    // with 4 and 1 stencil bits have no GL counterpart.
    struct Candidate {
        GLenum format;
        int stencil;
    };
    const Candidate candidates[] = {{GL_DEPTH24_STENCIL8, 8},
                                    {GL_DEPTH_COMPONENT32, 0},
                                    {GL_DEPTH_COMPONENT24, 0},
                                    {GL_DEPTH_COMPONENT16, 0}};
    // Zero means nothing found and stays if every candidate fails; CreateDevice takes it as
    // failure.
    depthFormat = 0;
    stencilBits = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
    // Support is tested by building a small 32 by 32 framebuffer: one colour buffer stays attached
    // while the depth formats take turns.
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 32, 32);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    for (const Candidate& c : candidates) {
        // The pointer difference is the candidate's place in the table, so a test setting of 2
        // skips places 0 and 1.
        if (failDepthFormatsForTests > 0 && &c - candidates < failDepthFormatsForTests)
            continue;
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, c.format, 32, 32);
        // A packed format has to be attached to depth and stencil together, or the stencil part
        // would not be part of the test.
        const GLenum attachment = c.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Detached before it is deleted, so that the next candidate meets a framebuffer with the
        // colour buffer alone.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &depth);
        // The first complete format wins, so the order of the table is the order of preference.
        if (complete) {
            depthFormat = c.format;
            stencilBits = c.stencil;
            break;
        }
    }
    // Framebuffer 0 is bound on return, whatever was bound before; a caller that draws elsewhere
    // has to bind its own again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

void GFX_GL::LogDeviceCaps()
{
    // GLSL 3.30 does all that shader model 3 does and more.
    GetEngineLog().Write("Vertex shader: v3.0 or better");
    GetEngineLog().Write("Pixel shader: v3.0 or better");
    GetEngineLog().Write("HW shadow maps: yes");
    // The bump-environment stage operations are not among the generated ones.
    GetEngineLog().Write("Environmental bump mapping: no");
    GetEngineLog().Write("Dynamic environment mapping: yes");
    GetEngineLog().Write("Dynamic textures: yes");
    char line[64];
    std::snprintf(line, sizeof line, "Number of simultaneous textures: %d", simultaneousTextures);
    GetEngineLog().Write(line);
    GetEngineLog().Write("W-buffer support: no");
}

void GFX_GL::ReloadStateCaches()
{
    if (!device)
        return;
    // Reads back what the device really holds, so that later comparisons in the cached setters are
    // against true values.
    for (int i = 0; i < RenderStateCount; ++i)
        renderCache[i] = InvalidRenderStates().count(i) ? -2 : static_cast<int32_t>(device->GetRenderState(i));
    for (int s = 0; s < StageCount; ++s) {
        for (int i = 0; i < StageStateCount; ++i)
            stageCache[s][i] = InvalidStageStates().count(i) ? -2 : static_cast<int32_t>(device->GetTextureStageState(s, i));
        for (int i = 0; i < SamplerStateCount; ++i)
            samplerCache[s][i] = InvalidSamplerStates().count(i) ? -2 : static_cast<int32_t>(device->GetSamplerState(s, i));
    }
}

void GFX_GL::SetRenderStateCached(int state, uint32_t value)
{
    // The range is checked before the number is used as an index; a bad one is logged and dropped.
    if (state < 0 || state >= RenderStateCount) {
        GetEngineLog().Write("Invalid render state!!!");
        return;
    }
    // A repeated value costs no device call. Without a device nothing is stored either, so the
    // cache does not claim a state that was not set.
    if (renderCache[state] == static_cast<int32_t>(value) || !device)
        return;
    device->SetRenderState(state, value);
    renderCache[state] = static_cast<int32_t>(value);
}

void GFX_GL::SetSamplerStateCached(int sampler, int state, uint32_t value)
{
    // Sampler and state are two separate indexes, 0 to 7 and 0 to 13, and either one out of range
    // rejects the call.
    if (sampler < 0 || sampler >= StageCount || state < 0 || state >= SamplerStateCount) {
        GetEngineLog().Write("Invalid sampler state!!!");
        return;
    }
    if (samplerCache[sampler][state] == static_cast<int32_t>(value) || !device)
        return;
    device->SetSamplerState(sampler, state, value);
    samplerCache[sampler][state] = static_cast<int32_t>(value);
}

void GFX_GL::SetTextureStageStateCached(int stage, int state, uint32_t value)
{
    if (stage < 0 || stage >= StageCount || state < 0 || state >= StageStateCount) {
        GetEngineLog().Write("Invalid texture stage state!!!");
        return;
    }
    // As with the render states, the entry is written only after the device has taken the value.
    if (stageCache[stage][state] == static_cast<int32_t>(value) || !device)
        return;
    device->SetTextureStageState(stage, state, value);
    stageCache[stage][state] = static_cast<int32_t>(value);
}

void GFX_GL::BeginFlatDrawing()
{
    if (!device)
        return;
    // There is one set of saved values, so Begin and End cannot be nested: a second Begin would
    // save the flat settings over the caller's, and End would then restore those.
    flatCull = device->GetRenderState(RsCullMode);
    flatLighting = device->GetRenderState(RsLighting);
    flatBlend = device->GetRenderState(RsAlphaBlendEnable);
    SetRenderStateCached(RsCullMode, CullNone);
    SetRenderStateCached(RsLighting, 0);
    SetRenderStateCached(RsAlphaBlendEnable, 0);
    // Stage 0 passes the vertex colour through and stage 1 ends the chain, so no texture takes
    // part.
    SetTextureStageStateCached(0, TssColorOp, TopSelectArg1);
    SetTextureStageStateCached(0, TssColorArg1, TaDiffuse);
    SetTextureStageStateCached(1, TssColorOp, TopDisable);
}

void GFX_GL::EndFlatDrawing()
{
    // The texture stages stay as BeginFlatDrawing set them; whoever draws next has to set the
    // stages it needs.
    SetRenderStateCached(RsCullMode, flatCull);
    SetRenderStateCached(RsLighting, flatLighting);
    SetRenderStateCached(RsAlphaBlendEnable, flatBlend);
}

void GFX_GL::ResetDevice()
{
    // A GL context loses nothing; the path is kept so that a caller that
    // asks for a reset gets the views' surfaces and the caches made anew.
    for (GFXView* view : views)
        if (auto* v = dynamic_cast<GFXViewGL*>(view))
            v->ReleaseSwapChain();
    ReleaseAllCubeTextures();
    // The format is looked up after the old surfaces are released and before new ones are made, so
    // that no surface outlives a change of format.
    if (device)
        FindDepthStencilFormat();
    for (GFXView* view : views) {
        if (auto* v = dynamic_cast<GFXViewGL*>(view)) {
            v->CreateSwapChain(-1, -1);
            // Makes the next RenderFrame apply the view's default states again.
            v->viewportRefresh = true;
        }
    }
    // Comes last, so that the caches also take in state changed while the surfaces were rebuilt.
    ReloadStateCaches();
}

GFX_GL::~GFX_GL()
{
    // GL deletes objects of whichever context is current, so this engine's own has to be current
    // before anything is released.
    if (device && offscreen)
        offscreen->MakeCurrent();
    else if (device && windowHost)
        windowHost->MakeContextCurrent();
    ownTexture.reset();
    // The views belong to their windows; what they hold of the device goes now.
    GetEngineLog().Write("Releasing gfx views");
    // The views are told to let go of their surfaces but are not deleted; ReleaseBackEnd later
    // just empties the list.
    for (GFXView* view : views)
        if (auto* v = dynamic_cast<GFXViewGL*>(view))
            v->ReleaseSwapChain();
    GetEngineLog().Write("Releasing texture cache");
    // A temporary texture is made to reach ReleaseStaging. This has to happen before
    // ReleaseBackEnd, which deletes the factory that makes it.
    if (TheObjectFactory)
        if (std::unique_ptr<ObjectTexture> texture = TheObjectFactory->CreateTexture())
            texture->ReleaseStaging();
    ReleaseBackEnd();
    SetVertexLayoutRelease(nullptr);
    SetProgramChangeNotice(nullptr);
    // The device goes before the off-screen context, because its GL objects need that context to
    // be freed.
    device.reset();
    GetEngineLog().Write("Releasing OpenGL objects");
    offscreen.reset();
}

void GFX_GL::GetMaxTextureSize(int& width, int& height)
{
    if (!deviceReady) {
        width = -1;
        height = -1;
        return;
    }
    // The smaller of the device's limit and the engine's own wins: with 16384 and a limit of 4096,
    // both sides come out at 4096.
    width = std::min(maxTextureWidth, textureSizeLimit);
    height = std::min(maxTextureHeight, textureSizeLimit);
}

void GFX_GL::SetCullMode(int mode)
{
    // Mode 0 culls nothing, and modes 1 and 2 swap while cullFlip is set. Toggling cullFlip alone
    // changes no device state; it takes effect at the next call here. Other modes leave the state
    // as it is.
    if (mode == 0)
        SetRenderStateCached(RsCullMode, CullNone);
    else if (mode == 1)
        SetRenderStateCached(RsCullMode, cullFlip ? CullCCW : CullCW);
    else if (mode == 2)
        SetRenderStateCached(RsCullMode, cullFlip ? CullCW : CullCCW);
}

void GFX_GL::SetStencil(bool enable, int function, int reference, int passOp, int failOp, int depthFailOp,
                        unsigned readMask, unsigned writeMask)
{
    // A depth format without stencil bits turns a request to enable into a disable, so callers
    // need not test for it; mirrors then draw their reflections unmasked.
    if (enable && stencilBits > 0) {
        SetRenderStateCached(RsStencilEnable, 1);
        SetRenderStateCached(RsStencilFunc, static_cast<uint32_t>(function));
        SetRenderStateCached(RsStencilRef, static_cast<uint32_t>(reference));
        SetRenderStateCached(RsStencilMask, readMask);
        SetRenderStateCached(RsStencilWriteMask, writeMask);
        SetRenderStateCached(RsStencilPass, static_cast<uint32_t>(passOp));
        SetRenderStateCached(RsStencilFail, static_cast<uint32_t>(failOp));
        SetRenderStateCached(RsStencilZFail, static_cast<uint32_t>(depthFailOp));
    } else {
        SetRenderStateCached(RsStencilEnable, 0);
    }
}

void GFX_GL::SetColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    // One bit per channel: red and alpha together give 1 + 8 = 9, and all four give 15.
    SetRenderStateCached(RsColorWriteEnable, (red ? 1u : 0u) + (green ? 2u : 0u) + (blue ? 4u : 0u) + (alpha ? 8u : 0u));
}

void GFX_GL::SetDepthWrite(bool enable)
{
    SetRenderStateCached(RsZWriteEnable, enable ? 1u : 0u);
}

void GFX_GL::CreateObjectFactory(InstanceHandle instance)
{
    // If memory runs out the global factory stays null, and Start then fails at its clock test.
    TheObjectFactory = new (std::nothrow) ObjectFactoryGL(this, instance);
}

std::unique_ptr<NodeRenderer> ObjectFactoryGL::CreateTriMeshRenderer()
{
    return Make<NodeRendererTriMeshGL>(Gfx());
}

std::unique_ptr<NodeRendererFloor> ObjectFactoryGL::CreateFloorRenderer()
{
    return Make<NodeRendererFloorGL>(Gfx());
}

std::unique_ptr<NodeRenderer> ObjectFactoryGL::CreatePolygonRenderer()
{
    return Make<NodeRendererPolygonGL>(Gfx());
}

std::unique_ptr<NodeRenderer> ObjectFactoryGL::CreateCoordSystemRenderer()
{
    return Make<NodeRendererCoordSystemGL>(Gfx());
}

std::unique_ptr<ObjectTexture> ObjectFactoryGL::CreateTexture()
{
    return Make<ObjectTextureGL>(Gfx());
}

ObjectCubeTexture* ObjectFactoryGL::CreateCubeTexture()
{
    // A plain pointer passes ownership to the caller, unlike the unique_ptr functions; null means
    // that memory ran out.
    return new (std::nothrow) ObjectCubeTextureGL(Gfx());
}

GFXView* ObjectFactoryGL::CreateView()
{
    // The new view has no window yet: GFX::CreateView attaches it and deletes it again if that
    // fails.
    return new (std::nothrow) GFXViewGL(Gfx());
}

std::unique_ptr<SND> ObjectFactoryGL::CreateSoundSystem()
{
    return Make<SND_OpenAL>();
}

std::unique_ptr<ObjectSound> ObjectFactoryGL::CreateSound(SND* system)
{
    return Make<ObjectSoundOpenAL>(system);
}

VertexStream* ObjectFactoryGL::CreateVertexStream(VertexStreamOwner* owner)
{
    return new (std::nothrow) VertexStreamGL(owner);
}

InputDeviceHandler* ObjectFactoryGL::CreateInputDeviceHandler(WindowHandle window)
{
    // A handler needs an input device behind it. ReleaseBackEnd relies on the null, and so has to
    // ask for its handler before it deletes the device.
    if (!TheObjectFactory || !TheObjectFactory->GetOwner() || !TheObjectFactory->GetOwner()->GetInputDevice())
        return nullptr;
    return new (std::nothrow) InputDeviceHandlerWx(window);
}

InputDevice* ObjectFactoryGL::CreateInputDevice()
{
    return new (std::nothrow) InputDeviceSDL;
}

ShaderProgram* ObjectFactoryGL::CreateShaderProgram()
{
    return new (std::nothrow) ShaderProgramGL;
}

ShaderProcedure* ObjectFactoryGL::CreateShaderProcedure(ShaderProgram* owner)
{
    return new (std::nothrow) ShaderProcedureGL(owner);
}

std::unique_ptr<TimeEvent> ObjectFactoryGL::CreateTimeEvent()
{
    // Start asks for two of these to test the clock before it looks for a context.
    return Make<TimeEventClock>();
}

} // namespace tarvik::gl
