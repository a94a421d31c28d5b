// The back end's shared operations and the dummy back end: redraw holds, the
// view list, the texture ceiling, time events, the dummy's objects, the
// engine start and stop.
#include "engine/gfx/testing/recording_backend.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/engine_start.h"
#include "engine/render/redraw_hold.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvik {
namespace {

using testing::FakeClock;
using testing::RecordingView;

// Stands in for a real window: the hold counting comes from the base class, and this class only
// counts the redraws that result.
class CountingWindow : public RedrawableWindow {
public:
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

TEST(RedrawHolds, NestedHoldsRedrawOnceWhenTheOutermostEnds)
{
    CountingWindow window;
    RedrawableWindow* outer = nullptr;
    RedrawableWindow* inner = nullptr;
    RefPtrAssign(outer, &window);
    RefPtrAssign(inner, &window);
    // The count falls from 2 to 1, so the redraw is still held back. The outer release brings it
    // to 0 and triggers the one redraw.
    RefPtrRelease(inner);
    EXPECT_EQ(window.redraws, 0);
    RefPtrRelease(outer);
    EXPECT_EQ(window.redraws, 1);
    EXPECT_EQ(window.holdCount, 0);

    // A second release through the same holder ends no other hold.
    RefPtrAssign(outer, &window);
    RefPtrAssign(inner, &window);
    RefPtrRelease(inner);
    // Were this counted again, the hold of the outer holder would end and the window would redraw
    // too early.
    RefPtrRelease(inner);
    EXPECT_EQ(window.holdCount, 1);
    EXPECT_EQ(window.redraws, 1);
    RefPtrRelease(outer);
    EXPECT_EQ(window.redraws, 2);
}

TEST(RedrawHolds, NullHoldersCountNothingAndScopedHoldsSurviveExceptions)
{
    RedrawableWindow* holder = nullptr;
    // Assigning null leaves the holder empty, so the release that follows has no window to count
    // down.
    RefPtrAssign(holder, nullptr);
    EXPECT_EQ(holder, nullptr);
    RefPtrRelease(holder); // nothing to do

    CountingWindow window;
    try {
        // The hold ends when the exception unwinds the block. Without that the window would stay
        // at a count of 1 and never redraw again.
        RedrawHold hold(&window);
        EXPECT_EQ(window.holdCount, 1);
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(window.holdCount, 0);
    EXPECT_EQ(window.redraws, 1);
}

// A dummy back end whose views record, so that attaching can fail.
class RecordingViewFactory : public ObjectFactoryDummy {
public:
    using ObjectFactoryDummy::ObjectFactoryDummy;
    // The setting is copied when a view is made, so changing it on the factory affects later views
    // and not existing ones. The caller takes ownership.
    GFXView* CreateView() override
    {
        auto* view = new RecordingView;
        view->attachWorks = attachWorks;
        return view;
    }
    bool attachWorks = true;
};

// A dummy back end with the recording factory in place of its own. The factory is not deleted
// here, since destroying the back end deletes whatever TheObjectFactory points to.
class DummyEngine : public ::testing::Test {
protected:
    DummyEngine()
    {
        // The present factory is deleted before the global pointer is overwritten, or it would
        // leak.
        delete TheObjectFactory;
        TheObjectFactory = factory = new RecordingViewFactory(&gfx, nullptr);
    }
    ~DummyEngine() override
    {
        // Loops over a copy of the list, because DestroyView removes entries from the original.
        // This body runs before the gfx member is destroyed, so the back end is still there to do
        // it.
        for (GFXView* view : std::vector<GFXView*>(gfx.GetViews()))
            gfx.DestroyView(view);
    }

    GFX_Dummy gfx{nullptr};
    RecordingViewFactory* factory = nullptr;
};

TEST_F(DummyEngine, ViewsAreListedOldestFirstAndTheNewestIsActive)
{
    GFXView* first = gfx.CreateView(nullptr, "Walk View", 32, 32, false, 0);
    GFXView* second = gfx.CreateView(nullptr, "3D View", 640, 480, false, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(gfx.GetViews(), (std::vector<GFXView*>{first, second}));
    EXPECT_FALSE(first->active);
    EXPECT_TRUE(second->active);
    // The cast holds because this fixture's factory makes nothing but RecordingViews. The title
    // was stored by Attach.
    EXPECT_EQ(static_cast<RecordingView*>(first)->title, "Walk View");

    gfx.SetActiveView(first);
    EXPECT_TRUE(first->active);
    EXPECT_FALSE(second->active);

    // Cleared first, so that a true value afterwards can only come from DestroyView.
    first->viewportRefresh = false;
    gfx.DestroyView(second);
    EXPECT_EQ(gfx.GetViews(), std::vector<GFXView*>{first});
    EXPECT_TRUE(first->viewportRefresh) << "the view left alone re-applies its states";

    // A view that is not listed only re-checks the count.
    first->viewportRefresh = false;
    // Null matches no entry. One view is still listed, so it is told to refresh as if another had
    // just gone.
    gfx.DestroyView(nullptr);
    EXPECT_TRUE(first->viewportRefresh);
}

TEST_F(DummyEngine, ViewsThatCannotBeMadeLeaveTheListAlone)
{
    // CreateView must then return null and keep the failed view out of the list.
    factory->attachWorks = false;
    EXPECT_EQ(gfx.CreateView(nullptr, "v", 8, 8, false, 0), nullptr);
    EXPECT_TRUE(gfx.GetViews().empty());

    factory->attachWorks = true;
    // With one device for each view, a second view is refused while the first exists.
    gfx.devicePerView = true;
    GFXView* first = gfx.CreateView(nullptr, "v", 8, 8, false, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gfx.CreateView(nullptr, "w", 8, 8, false, 0), nullptr) << "the device belongs to the first view";
    EXPECT_EQ(gfx.GetViews(), std::vector<GFXView*>{first});
}

TEST(TextureCeiling, PostStartLowersTheCeilingToTheSmallerDeviceEdge)
{
    struct Case {
        // The ceiling is the smaller of 512 and the shorter device edge: 512 x 128 gives 128,
        // while 1024 x 1024 leaves 512. A size of -1 is unknown and changes nothing.
        int width, height, ceiling;
    } cases[] = {{1024, 1024, 512}, {256, 512, 256}, {512, 128, 128}, {-1, -1, 512}};
    for (const Case& c : cases) {
        testing::FakeGFX gfx;
        testing::FakeObjectFactory factory(&gfx);
        testing::ScopedObjectFactory scoped(&factory);
        // Set anew for each case, because PostStart lowers the ceiling and does not raise it
        // again.
        SetTextureSizeCeiling(512);
        gfx.maxWidth = c.width;
        gfx.maxHeight = c.height;
        // The return value is the shorter edge itself, even when the ceiling stays: 1024 for the
        // first case, -1 for the last.
        EXPECT_EQ(gfx.PostStart(), std::min(c.width, c.height));
        EXPECT_EQ(GetTextureSizeCeiling(), c.ceiling) << c.width << " x " << c.height;
        EXPECT_NE(gfx.GetOwnTexture(), nullptr);
    }
    // The ceiling is global, so it is put back for the tests that follow.
    SetTextureSizeCeiling(512);
}

TEST(TimeEvents, MillisecondsBetweenStampsTruncateTowardZero)
{
    FakeClock clock;
    // Set before the first event is made, since the events ask for the frequency once and keep it.
    // At this rate 15 counts are 1.5 ms and give 1, while -15 give -1 and not -2.
    clock.frequency = 10000; // 0.1 ms a count
    struct Case {
        int64_t counts;
        int64_t ms;
    } cases[] = {{0, 0}, {15, 1}, {-15, -1}, {-20, -2}, {9, 0}, {10000, 1000}};
    for (const Case& c : cases) {
        TimeEventClock a, b;
        // The base is reset for each case and is large enough that the negative steps leave the
        // counter positive.
        clock.counter = 100000;
        ASSERT_TRUE(a.Mark());
        clock.counter += c.counts;
        ASSERT_TRUE(b.Mark());
        EXPECT_EQ(a.MillisecondsTo(b), c.ms) << c.counts << " counts";
    }
}

TEST(TimeEvents, ShiftCloneAndUnmarkedEvents)
{
    FakeClock clock;
    TimeEventClock start, from, to, unmarked;
    clock.counter = 1000;
    start.Mark();
    from.Mark();
    clock.counter = 6000;
    to.Mark();
    // -1 is the answer when either end is unmarked, so it can't be told from a real difference of
    // -1 ms; check IsMarked where that matters.
    EXPECT_EQ(unmarked.MillisecondsTo(to), -1);
    EXPECT_EQ(to.MillisecondsTo(unmarked), -1);

    TimeEventClock shifted;
    shifted.CopyFrom(start);
    shifted.Shift(unmarked, to);
    EXPECT_EQ(shifted.GetStamp(), start.GetStamp()) << "an unmarked end moves nothing";
    // Moves the stamp by the distance between the two events: 1000 + (6000 - 1000) = 6000.
    shifted.Shift(from, to);
    EXPECT_EQ(shifted.GetStamp(), 6000);

    // Clone returns a plain pointer that the caller must delete.
    std::unique_ptr<TimeEvent> copy(to.Clone());
    EXPECT_EQ(to.MillisecondsTo(*copy), 0);
}

TEST(TimeEvents, WithoutACounterNothingIsMeasured)
{
    FakeClock clock;
    // A frequency of 0 means that there is no counter. Mark then fails and leaves the event
    // unmarked.
    clock.frequency = 0;
    TimeEventClock a, b;
    EXPECT_FALSE(a.Mark());
    EXPECT_FALSE(a.IsMarked());
    b.Mark();
    EXPECT_EQ(a.MillisecondsTo(b), -1);

    // The frequency is asked again by the first event once a counter exists.
    clock.frequency = 1000;
    TimeEventClock c, d;
    EXPECT_TRUE(c.Mark());
    EXPECT_TRUE(d.Mark());
    EXPECT_EQ(c.MillisecondsTo(d), 0);
}

TEST_F(DummyEngine, DummyObjectsSucceedWithoutADevice)
{
    int w = 0, h = 0;
    gfx.GetMaxTextureSize(w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    EXPECT_FALSE(gfx.SupportsDynamicTextures());

    // The dummy's textures hold no device memory, so creating one must leave the running total as
    // it was.
    const int64_t total = GetTextureMemoryTotal();
    std::unique_ptr<ObjectTexture> texture = TheObjectFactory->CreateTexture();
    // Success is 0 here, not true.
    EXPECT_EQ(texture->Create(64, 64, 1), 0);
    EXPECT_EQ(GetTextureMemoryTotal(), total);

    int pitch = 0;
    void* bits = nullptr;
    EXPECT_FALSE(texture->Lock(0, pitch, bits)) << "no pixels before CreateDynamic";
    ASSERT_TRUE(texture->CreateDynamic(64, 32, 1));
    ASSERT_TRUE(texture->Lock(0, pitch, bits));
    // The pitch is the width of 64, though a row of four-byte pixels takes 256 bytes.
    EXPECT_EQ(pitch, 64);
    static_cast<unsigned char*>(bits)[64 * 32 * 4 - 1] = 1; // the block holds 8,192 bytes

    int p1 = 0, p2 = 0;
    void* s1 = texture->LockStaging(p1);
    void* s2 = texture->LockStaging(p2);
    // A second lock without an unlock gives the same block again, not a new one.
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(p1, 4096);
    // Touches the last byte of 1024 rows of 4096 bytes, so a memory checker would notice a smaller
    // block.
    static_cast<unsigned char*>(s1)[4096 * 1024 - 1] = 1;
    texture->UnlockStaging();
    EXPECT_NE(texture->LockStaging(p1), nullptr);
    texture->ReleaseStaging();

    std::unique_ptr<ObjectSound> sound = TheObjectFactory->CreateSound(nullptr);
    EXPECT_EQ(sound->Lock(), nullptr);
    // Lock depends on this size: it gives null while the size is 0 and one lasting block
    // afterwards.
    sound->dataSize = 100;
    void* data = sound->Lock();
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(sound->Lock(), data);
    sound->fileName = "missing.wav";
    // Even the loop flag stays false here, unlike the OpenAL sound, which remembers the flag of
    // its last Play.
    sound->Play(true);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsLooping());

    std::unique_ptr<InputDeviceHandler> input(TheObjectFactory->CreateInputDeviceHandler(nullptr));
    ASSERT_NE(input, nullptr) << "a handler though the dummy has no input device";
    // Polling without a device must leave the key states at zero.
    input->Poll();
    for (uint8_t key : input->keys)
        EXPECT_EQ(key, 0);
    std::unique_ptr<InputDevice> device(TheObjectFactory->CreateInputDevice());
    ASSERT_NE(device, nullptr);
    device->EnumerateDevices();
    EXPECT_TRUE(device->deviceNames.empty());

    std::unique_ptr<TimeEvent> a = TheObjectFactory->CreateTimeEvent();
    std::unique_ptr<TimeEvent> b = TheObjectFactory->CreateTimeEvent();
    ASSERT_TRUE(a->Mark() && b->Mark());
    // These events run on the real clock, so only the order is checked.
    EXPECT_GE(a->MillisecondsTo(*b), 0);

    std::unique_ptr<VertexStream> stream(TheObjectFactory->CreateVertexStream(nullptr));
    // The stream has memory only between Allocate and Release; outside that Lock returns null.
    EXPECT_EQ(stream->Lock(), nullptr);
    stream->Allocate(12);
    EXPECT_NE(stream->Lock(), nullptr);
    stream->Release();
    EXPECT_EQ(stream->Lock(), nullptr);
}

TEST(DummyView, FramesStopAtOnceWithoutASurface)
{
    GFX_Dummy gfx(nullptr);
    GFXView* view = gfx.CreateView(nullptr, "Walk View", 32, 32, false, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasSurface());
    // The view was asked for at 32 x 32, but attaching it to the dummy does not take over that
    // size.
    EXPECT_EQ(view->width, 1) << "the size stays as constructed";
    EXPECT_FALSE(view->RenderFrame(true));
    EXPECT_TRUE(view->drawAll) << "nothing of the frame ran";
    gfx.DestroyView(view);
}

// The hardware factory hands out no input handler without an input device.
class NoInputFactory : public ObjectFactoryDummy {
public:
    using ObjectFactoryDummy::ObjectFactoryDummy;
    // Null is a valid answer here, and the back end has to cope with it at shutdown.
    InputDeviceHandler* CreateInputDeviceHandler(WindowHandle) override { return nullptr; }
};

TEST(BackEndShutdown, ANullInputHandlerIsSkippedAndTheFactoryGoes)
{
    auto* gfx = new GFX_Dummy(nullptr);
    gfx->Start(nullptr, false);
    // Swapped before the shutdown, which then works with the factory that yields no handler.
    delete TheObjectFactory;
    TheObjectFactory = new NoInputFactory(gfx, nullptr);
    // Getting past this line is the test for the null handler. The global factory is deleted along
    // with the back end, so the test must not delete it.
    delete gfx;
    EXPECT_EQ(TheObjectFactory, nullptr);
}

// A file that can't be opened gives an empty string, and the searches in it then find nothing.
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EngineStart, EveryRendererEndsOnTheDummyWithoutVideoAndStopsCleanly)
{
    // Other tests' engines start in parallel, so this one has a state folder
    // of its own and reads its own log.
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("tarvik_engine_start_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    // Has to be set before the engine starts and opens its log.
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    // Without an OpenGL context types 0 and 3 fall back to the dummy too.
    gl::GFX_GL::failContextForTests = true;
    // 3 and 0 reach the dummy by way of the failed OpenGL context, 2 asks for it directly. Each
    // round starts and stops a whole engine, so leftovers of one would show in the next.
    for (int renderer : {3, 0, 2}) {
        ASSERT_TRUE(StartEngine(renderer));
        EXPECT_FALSE(HasVideoOutput()) << "the dummy gives no 3D output";
        ASSERT_NE(TheObjectFactory, nullptr);
        EXPECT_NE(dynamic_cast<GFX_Dummy*>(TheObjectFactory->GetOwner()), nullptr);
        EXPECT_NE(TheObjectFactory->GetOwner()->GetSoundSystem(), nullptr);
        EXPECT_NE(TheSceneEngine.GetGeometryRoot(), nullptr);
        EXPECT_NE(TheSceneEngine.GetWorldRoot(), nullptr);
        StopEngine();
        EXPECT_EQ(TheObjectFactory, nullptr);
        EXPECT_EQ(TheSceneEngine.GetGeometryRoot(), nullptr);
        // Closed so that the log is complete on disk before it is read.
        GetEngineLog().Close();

        const std::string log = ReadFile(EngineLogPath().c_str());
        // The failed OpenGL back end is shut down first; the dummy's lines come last.
        const auto at = [&log](const char* line) { return log.rfind(line); };
        EXPECT_NE(at("KYF LOG File"), std::string::npos);
        // These three stop the test when a line is missing. The comparisons below would not
        // notice, as npos is the largest value and passes as the later position.
        ASSERT_NE(at("Starting Dummy renderer\n"), std::string::npos) << log;
        ASSERT_NE(at("Releasing texture cache\n"), std::string::npos) << log;
        ASSERT_NE(at("Releasing all sound objects\n"), std::string::npos) << log;
        EXPECT_LT(at("Starting Dummy renderer"), at("Releasing texture cache"));
        EXPECT_LT(at("Releasing texture cache"), at("Releasing all sound objects"));
    }
    // The flag is static and would make OpenGL fail for later tests in this process as well.
    gl::GFX_GL::failContextForTests = false;
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST(EngineStart, ASecondStartStopsTheRunningEngineFirst)
{
    // Drops a size remembered from an earlier test, which would be returned in place of the guess.
    ForgetMaxTextureSize();
    int width = 0, height = 0;
    EnsureMaxTextureSize(width, height); // asked before any engine: a guess
    EXPECT_EQ(width, 2048);
    ASSERT_TRUE(StartEngine(2));
    // The guess of 2048 was not kept: once an engine runs, its own 1024 replaces it.
    EnsureMaxTextureSize(width, height);
    EXPECT_EQ(width, 1024) << "the running back end is asked";
    // Belongs to the running engine and is gone after the second StartEngine, so it is not used
    // beyond that.
    GFX* first = TheObjectFactory->GetOwner();
    GFXView* view = first->CreateView(nullptr, "View", 32, 32, false, 0);
    ASSERT_NE(view, nullptr);
    first->DestroyView(view);
    // No StopEngine comes before this: the start itself has to shut the first engine down, and the
    // single stop below must then be enough.
    ASSERT_TRUE(StartEngine(2));
    ASSERT_NE(TheObjectFactory, nullptr);
    EXPECT_NE(TheSceneEngine.GetGeometryRoot(), nullptr);
    StopEngine();
    EXPECT_EQ(TheObjectFactory, nullptr);
    GetEngineLog().Close();
}

} // namespace
} // namespace tarvik
