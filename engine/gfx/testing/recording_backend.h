/*
 * The fakes answer from public fields that a test sets beforehand, and store or count the calls
 * they get. Time events read the FakeTime of the factory that made them, so a test moves one clock
 * for all of them, and the factory must outlive them. A sound asks its system whether it may have
 * a buffer, which lets a test make buffers fail. Renderers pass to the caller while the factory
 * keeps plain pointers to them for inspection.
 */
#pragma once
// Fakes of the engine's back end for tests of the scene and the engine: a
// hand-driven clock behind the time events, a view surface that records what
// is queued and answers the frustum test as told, renderers and sounds that
// record their calls, and a factory that hands them out. Install the factory
// with ScopedObjectFactory.
#include "core/math/matrix.h"
#include "core/math/oriented_box.h"
#include "engine/gfx/load_progress.h"
#include "engine/gfx/node_renderer.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/time_event.h"
#include "engine/gfx/view_surface.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::testing {

// The counter that fake time events read: counts per second and the count now.
struct FakeTime {
    int64_t frequency = 1000000; // microseconds
    int64_t counter = 0;
    bool works = true;

    // Part counts are cut off: at the default frequency 16.6667 ms adds 16666, but at a frequency
    // of 1000 a step of 0.5 ms adds nothing, however often it is repeated.
    void AdvanceMilliseconds(double ms) { counter += static_cast<int64_t>(ms * frequency / 1000.0); }
};

class FakeTimeEvent final : public TimeEvent {
public:
    explicit FakeTimeEvent(FakeTime* time) : time(time) {}

    bool Mark() override
    {
        if (!time->works) {
            // A failed mark also cancels an earlier one, so that the old stamp is not measured
            // from.
            marked = false;
            return false;
        }
        stamp = time->counter;
        marked = true;
        return true;
    }
    int64_t MillisecondsTo(const TimeEvent& later) const override
    {
        // The cast is unchecked: the other event must be a FakeTimeEvent too, and on the same
        // clock for the difference to mean anything.
        const auto& other = static_cast<const FakeTimeEvent&>(later);
        if (!time->works || !marked || !other.marked)
            return -1;
        // Cuts towards zero: at the default frequency, stamps of 1000 and 3500 are 2 ms apart.
        return static_cast<int64_t>(static_cast<double>(other.stamp - stamp) * 1000.0 / time->frequency);
    }
    void Shift(const TimeEvent& from, const TimeEvent& to) override
    {
        const auto& a = static_cast<const FakeTimeEvent&>(from);
        const auto& b = static_cast<const FakeTimeEvent&>(to);
        // Moves the stamp by the gap between the two events, which takes that gap out of later
        // measurements: a stamp of 1000 with events at 4000 and 9000 becomes 6000. If one of the
        // three is unmarked, nothing moves.
        if (marked && a.marked && b.marked)
            stamp += b.stamp - a.stamp;
    }
    TimeEvent* Clone() const override
    {
        // The copy reads the same clock and belongs to the caller.
        auto* copy = new FakeTimeEvent(time);
        copy->CopyFrom(*this);
        return copy;
    }
    void CopyFrom(const TimeEvent& other) override
    {
        const auto& source = static_cast<const FakeTimeEvent&>(other);
        // The clock pointer is not copied, so the stamp makes sense only between events on one
        // clock.
        stamp = source.stamp;
        marked = source.marked;
    }

    int64_t stamp = 0;
    bool marked = false;

private:
    // Not owned.
    FakeTime* time;
};

class RecordingViewSurface : public ViewSurface {
public:
    // One queue holds both kinds in the order they came. For opaque nodes the world matrix is just
    // a default one, since AddOpaque is given none.
    struct Queued {
        int level;
        SceneNode* node;
        Matrix4 world;
        bool transparent;
    };

    void AddOpaque(int level, SceneNode* node) override { queued.push_back({level, node, Matrix4(), false}); }
    void AddTransparent(int level, SceneNode* node, const Matrix4& world) override
    {
        queued.push_back({level, node, world, true});
    }
    bool IsDrawingLists() const override { return drawingLists; }
    void CountDrawnNode() override { ++drawnNodes; }
    uint32_t CullBox(const OrientedBox& box) override
    {
        // Recorded before any decision, so the list holds every box that was asked about,
        // including invalid ones and those found visible.
        culledBoxes.push_back(box);
        if (!box.valid)
            return 0;
        // With no function set, nothing is culled.
        return cull ? cull(box) : 0;
    }

    std::vector<Queued> queued;
    std::vector<OrientedBox> culledBoxes;
    std::function<uint32_t(const OrientedBox&)> cull; // not 0: culled
    bool drawingLists = false;
    int drawnNodes = 0;
};

class RecordingNodeRenderer : public NodeRenderer {
public:
    bool Render(SceneNode* node, ViewSurface* view) override
    {
        // The call is recorded even when the result is set to false.
        drawn.emplace_back(node, view);
        return result;
    }

    std::vector<std::pair<SceneNode*, ViewSurface*>> drawn;
    bool result = true;
};

// Drawing always succeeds here. There is no geometry to drop, so released just counts the
// requests.
class RecordingFloorRenderer : public NodeRendererFloor {
public:
    bool Render(SceneNode* node, ViewSurface* view) override
    {
        drawn.emplace_back(node, view);
        return true;
    }
    void ReleaseGeometry() override { ++released; }

    std::vector<std::pair<SceneNode*, ViewSurface*>> drawn;
    int released = 0;
};

class FakeSound : public ObjectSound {
public:
    using ObjectSound::ObjectSound;

    void SetPlayCursor(uint32_t offset) override { cursor = offset; }
    uint32_t GetPlayCursor() override { return cursor; }
    bool CreateBuffer() override
    {
        // A sound without a system gets no buffer. The data size must be set before this call,
        // because it decides how many zeroed samples Lock can hand out.
        bufferReady = system ? system->CreateBuffer(this) : false;
        if (bufferReady)
            samples.assign(dataSize, 0);
        return bufferReady;
    }
    void ReleaseBuffer() override { samples.clear(); }
    // The empty check also covers a released buffer, because ReleaseBuffer leaves bufferReady as
    // it was.
    void* Lock() override { return bufferReady && !samples.empty() ? samples.data() : nullptr; }
    void Unlock() override { ++unlocks; }
    // No time passes for a fake sound: the cursor stays where it was set, and even an unlooped
    // sound keeps playing until Stop.
    void Play(bool loop) override
    {
        looping = loop;
        playing = true;
        plays.push_back(loop);
    }
    void Stop() override { playing = false; }
    void SetPosition3D(const Vec3& p) override { position = p; }
    void Enable3D(bool enable) override { in3D = enable; }
    bool IsPlaying() override { return playing; }
    bool IsLooping() override { return looping; }
    void SetVolume(float decibels) override { volume = decibels; }

    std::vector<char> samples;
    std::vector<bool> plays; // the loop flag of each Play
    uint32_t cursor = 0;
    bool playing = false;
    bool looping = false;
    bool in3D = true;
    Vec3 position;
    float volume = 0.0f;
    int unlocks = 0;
};

class FakeSoundSystem : public SND {
public:
    bool Init(void*) override { return true; }
    bool CreateBuffer(ObjectSound*) override { return buffersWork; }
    void SetListener(const Vec3& p, const Vec3& front, const Vec3& top) override
    {
        // Stored at once rather than held back for CommitListener, so a test for the commit has to
        // look at commits.
        listener = {p, front, top};
    }
    void CommitListener() override { ++commits; }
    void GetCaps(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) override
    {
        for (uint32_t* out : {a, b, c, d})
            if (out)
                *out = 0;
    }

    struct Listener {
        Vec3 position, front, top;
    } listener;
    int commits = 0;
    bool buffersWork = true;
};

// A texture without a device: Allocate counts 4 bytes a texel over the levels.
class FakeTexture : public ObjectTexture {
public:
    int32_t Allocate() override
    {
        int32_t bytes = 0;
        // A 64 by 32 texture with 3 levels counts 8192 + 2048 + 512 = 10752 bytes. Zero levels
        // count as one. An edge of 1 halves to 0, so the levels after it add nothing.
        for (int w = width, h = height, l = 0; l < std::max(levels, 1); ++l, w /= 2, h /= 2)
            bytes += 4 * w * h;
        ++allocations;
        return bytes;
    }
    void ReleaseSurface() override { ++releases; }
    bool CreateDynamic(int, int, int) override { return false; }
    void* LockStaging(int& pitch) override
    {
        pitch = 0;
        ++stagingLocks;
        // The staging image can never be had, so this exercises the caller's failure path; the
        // attempt is still counted.
        return nullptr;
    }
    void UnlockStaging() override {}
    void UploadFromStaging(bool keep) override { uploads.push_back(keep); }
    void DownloadToStaging() override {}
    void ReleaseStaging() override {}
    bool Lock(int, int& pitch, void*& bits) override
    {
        pitch = 0;
        bits = nullptr;
        return false;
    }
    bool Unlock() override { return false; }

    int allocations = 0;
    int releases = 0;
    int stagingLocks = 0;
    std::vector<bool> uploads;
};

class FakeGFX : public GFX {
public:
    bool Start(InstanceHandle, bool) override { return true; }
    void ResetDevice() override {}
    void GetMaxTextureSize(int& width, int& height) override
    {
        width = maxWidth;
        height = maxHeight;
    }
    bool SupportsDynamicTextures() override { return false; }
    void SetCullMode(int mode) override { cullMode = mode; }
    void SetStencil(bool, int, int, int, int, int, unsigned, unsigned) override {}
    void SetColorWriteMask(bool, bool, bool, bool) override {}
    void SetDepthWrite(bool) override {}
    // Leaves TheObjectFactory untouched, so a test must install a factory itself before PostStart
    // can make a texture.
    void CreateObjectFactory(InstanceHandle) override {}

    // The defaults lie above the starting ceiling of 512, so PostStart lowers it only if a test
    // sets a smaller edge here.
    int maxWidth = 1024;
    int maxHeight = 1024;
    int cullMode = 0;
};

// Hands out the fakes above; the operations a test does not need give null.
class FakeObjectFactory : public ObjectFactory {
public:
    // The base constructor refills the default lights, so a test that changes them must do so
    // after making the factory.
    explicit FakeObjectFactory(GFX* owner = nullptr) : ObjectFactory(owner, nullptr) {}

    std::unique_ptr<NodeRenderer> CreateTriMeshRenderer() override { return Renderer(); }
    std::unique_ptr<NodeRendererFloor> CreateFloorRenderer() override
    {
        return std::make_unique<RecordingFloorRenderer>();
    }
    std::unique_ptr<NodeRenderer> CreatePolygonRenderer() override { return Renderer(); }
    std::unique_ptr<NodeRenderer> CreateCoordSystemRenderer() override { return Renderer(); }
    std::unique_ptr<ObjectTexture> CreateTexture() override { return std::make_unique<FakeTexture>(); }
    ObjectCubeTexture* CreateCubeTexture() override { return nullptr; }
    GFXView* CreateView() override { return nullptr; }
    std::unique_ptr<SND> CreateSoundSystem() override { return std::make_unique<FakeSoundSystem>(); }
    std::unique_ptr<ObjectSound> CreateSound(SND* system) override { return std::make_unique<FakeSound>(system); }
    VertexStream* CreateVertexStream(VertexStreamOwner* owner) override
    {
        // Counted even when no maker is set and the caller gets null.
        ++vertexStreams;
        return makeVertexStream ? makeVertexStream(owner) : nullptr;
    }
    InputDeviceHandler* CreateInputDeviceHandler(WindowHandle) override { return nullptr; }
    InputDevice* CreateInputDevice() override { return nullptr; }
    ShaderProgram* CreateShaderProgram() override { return nullptr; }
    ShaderProcedure* CreateShaderProcedure(ShaderProgram*) override { return nullptr; }
    std::unique_ptr<TimeEvent> CreateTimeEvent() override
    {
        ++timeEvents;
        // Events hold the address of this factory's clock, so they must be gone before the factory
        // is.
        return std::make_unique<FakeTimeEvent>(&time);
    }

    FakeTime time;
    // Vertex streams are the scene's own records; tests of the scene supply
    // them (a new stream that the caller takes over).
    std::function<VertexStream*(VertexStreamOwner*)> makeVertexStream;
    std::vector<RecordingNodeRenderer*> renderers; // made here, owned by their nodes
    int vertexStreams = 0;
    int timeEvents = 0;

private:
    std::unique_ptr<NodeRenderer> Renderer()
    {
        auto renderer = std::make_unique<RecordingNodeRenderer>();
        // The kept pointer is valid only until the owner deletes the renderer. Mesh, polygon and
        // coordinate-system renderers all land here and can be told apart only by their order;
        // floor renderers are not listed.
        renderers.push_back(renderer.get());
        return renderer;
    }
};

// Installs a factory as the live one for a scope.
class ScopedObjectFactory {
public:
    explicit ScopedObjectFactory(ObjectFactory* factory) : previous(std::exchange(TheObjectFactory, factory))
    {
        ForgetMaxTextureSize();
    }
    ~ScopedObjectFactory()
    {
        // Puts back what was live when the scope began, so nested scopes must end in reverse
        // order. The installed factory is not deleted.
        TheObjectFactory = previous;
        ForgetMaxTextureSize();
    }
    ScopedObjectFactory(const ScopedObjectFactory&) = delete;
    ScopedObjectFactory& operator=(const ScopedObjectFactory&) = delete;

private:
    ObjectFactory* previous;
};

class RecordingLoadProgress : public LoadProgressInterface {
public:
    bool Step() override
    {
        // Counted before Advance decides, so steps that it answers with false are included.
        ++calls;
        return Advance();
    }

    int calls = 0;
};

} // namespace tarvik::testing
