// The walk view's frame steps through a recording view: picking links and
// items with their flash and mark, walking a plant's walk graph with a
// handler holding walk keys, and recording and replaying the camera.
#include "engine/gfx/node_modifier.h"
#include "engine/render/gfx_view.h"
#include "engine/render/node_modifiers.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/flash_modifier.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/procedure_caller.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/testing/scene_fakes.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvik {
namespace {

using testing::RecordingView;

// Stands in for the real caller and keeps the hooks in the order they ran, so that the tests can
// check sequences as well as presence.
class RecordingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        // Packs both ids into one number: object 1 with procedure 2 reads 12. This stays
        // unambiguous as long as the procedure ids are below 10, as they are here.
        runs.push_back(hook.objectId * 10 + hook.procedureId);
        return 1;
    }
    bool Check(const ProcedureHook&) override { return true; }
    std::vector<int32_t> runs;
};

// A handler whose keys and buttons the test holds.
class HeldKeys : public InputDeviceHandler {
public:
    HeldKeys() : InputDeviceHandler(nullptr) {}
    void UpdateAcquisition() override {}
    // Leaves the key table untouched, so a key set by Hold stays down over any number of frames
    // until the test releases it.
    void Poll() override { ++polls; }
    // The high bit marks a key as down; 0 means released.
    void Hold(uint8_t code, bool down) { keys[code] = down ? 0x80 : 0; }
    int polls = 0;
};

class WalkView : public ::testing::Test {
protected:
    WalkView()
    {
        // The previous caller is kept because the hook caller is global and must be put back after
        // the test.
        previousCaller = SetProcedureCaller(&caller);
        view = std::make_unique<RecordingView>();
        view->viewMode = ViewModeWalk;
        view->Projection().SetViewportSize(100, 100);
        SetFrameTime(0);
    }
    ~WalkView() override
    {
        // The view goes first, before the modifiers, links and areas it may still refer to. The
        // engine's lists are global, so they are emptied here or the next test would start with
        // this one's entries.
        view.reset();
        DeleteNodeModifiers();
        TheSceneEngine.GetItemLinks().clear();
        TheSceneEngine.GetWalkingAreas().clear();
        // This must happen before the member caller is destroyed, or the global pointer would
        // outlive it.
        SetProcedureCaller(previousCaller);
        SetInputActive(false);
    }

    // A tri-mesh item whose box (and one triangle) faces the viewer at z = at.
    TriMeshItem* Target(const std::string& name, float at)
    {
        auto* item = new TriMeshItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        item->SetName(name);
        item->mesh.SetFormat(2, 3, false);
        const float corners[9] = {-10, -10, at, 10, -10, at, 0, 10, at};
        // Copies nine floats in one block, three corners of x, y and z, so the format set above
        // must have vertices of exactly three floats.
        std::memcpy(item->mesh.FindStream(0, true)->LockVertices(), corners, sizeof corners);
        OrientedBox box;
        // With a half depth of 1, a centre at + 1 puts the front of the box exactly at z = at. Box
        // and triangle therefore give the same distance to the viewer.
        box.transform.m[3][2] = at + 1.0f;
        box.halfSize = {10, 10, 1};
        box.valid = true;
        item->SetBox(box);
        return item;
    }
    // Asks for the existing modifier and does not have one made. The tests read its mode straight
    // away, so the item must have its flash by then.
    static NodeModifierFlash* Flash(EngineItem* item)
    {
        return static_cast<NodeModifierFlash*>(item->GetFlashModifier(false));
    }

    // Declared first and so destroyed last: the scene the items live in outlasts the caller and
    // the view.
    testing::FakeScene scene;
    RecordingCaller caller;
    ProcedureCaller* previousCaller = nullptr;
    std::unique_ptr<RecordingView> view;
};

TEST_F(WalkView, TheNearestCandidateWithinReachIsMarkedAndTheOldOneFlashes)
{
    // The two distances lie on either side of the reach: 799 is picked and 801 is not.
    TriMeshItem* near = Target("near", 799);
    TriMeshItem* far = Target("far", 801);
    // The casts give the braced list a single element type, which the loop needs.
    for (EngineItem* item : {static_cast<EngineItem*>(near), static_cast<EngineItem*>(far)})
        item->GetFlashModifier(true); // candidates without a flash are passed over
    view->PickCandidates().emplace_back(far);
    view->PickNearestCandidate();
    EXPECT_EQ(view->GetTargetLink().GetItem(), nullptr) << "801 is out of reach";

    // The near item is added behind the far one, so its place in the list does not decide the
    // pick.
    view->PickCandidates().emplace_back(near);
    view->PickNearestCandidate();
    EXPECT_EQ(view->GetTargetLink().GetItem(), near);
    EXPECT_EQ(Flash(near)->mode, 2) << "marked";

    // The mode is zeroed by hand so that a repeated call to the modifier would show as a change
    // from 0.
    Flash(near)->mode = 0;
    view->PickNearestCandidate();
    EXPECT_EQ(Flash(near)->mode, 0) << "the same target calls nothing";

    // Removes the near item again and leaves the far one, still out of reach. The target is then
    // lost, which sets the old one flashing.
    view->PickCandidates().pop_back();
    view->PickNearestCandidate();
    EXPECT_EQ(view->GetTargetLink().GetItem(), nullptr);
    EXPECT_EQ(Flash(near)->mode, 1) << "the old target flashes";

    view->PickCandidates().clear();
    view->PickNearestCandidate();
    EXPECT_EQ(view->GetTargetLink().GetItem(), nullptr);
}

TEST_F(WalkView, LinksWithin300AreFocusedAndTheOldFocusFlashes)
{
    auto* area = new WalkingArea();
    area->SetName("Hall");
    TheSceneEngine.GetWalkingAreas().emplace_back(area);
    // The camera must have a walking area for links to be picked; the last part of the test takes
    // it away again.
    view->Camera().walkingArea = WalkingAreaReference(area);

    // The link is put in the engine's list and not handed to the view, so the picking has to find
    // it there.
    const auto link = [](EngineItem* item) {
        auto* l = new ItemLink(item);
        l->GetProcedure().objectId = 3;
        TheSceneEngine.GetItemLinks().emplace_back(l);
        return l;
    };
    // 299 and 301 lie just inside and just outside the reach of 300.
    ItemLink* valve = link(Target("valve", 299));
    ItemLink* pump = link(Target("pump", 301));
    (void)pump;
    view->PickNearestLink();
    ASSERT_FALSE(view->GetFocusedLink().IsEmpty());
    EXPECT_EQ(view->GetFocusedLink().Get(), valve);
    // Nothing in this test asked for a flash modifier beforehand, so picking the link has to
    // supply it.
    EXPECT_EQ(Flash(valve->GetItem())->mode, 2);

    Flash(valve->GetItem())->mode = 0;
    view->PickNearestLink();
    EXPECT_EQ(Flash(valve->GetItem())->mode, 0) << "the same link two frames running calls nothing";

    // Turned away: nothing in reach, the focus flashes and goes.
    view->Camera().SetYaw(EnginePi);
    view->PickNearestLink();
    EXPECT_TRUE(view->GetFocusedLink().IsEmpty());
    EXPECT_EQ(Flash(valve->GetItem())->mode, 1);

    // Without a walking area the focus is left alone.
    view->Camera().SetYaw(0);
    // Facing forwards again restores the focus, so that the check below has something to lose.
    view->PickNearestLink();
    view->Camera().walkingArea.Reset();
    view->Camera().SetYaw(EnginePi);
    // The viewer is turned away as before, which would drop the focus if the camera still had an
    // area.
    view->PickNearestLink();
    EXPECT_FALSE(view->GetFocusedLink().IsEmpty());
}

// The corners are listed in order round the outline. These are plan coordinates: a zone's y is the
// z of a camera position.
ExclusionZone Rectangle(float x0, float y0, float x1, float y1, const std::string& name = {})
{
    ExclusionZone zone;
    zone.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    zone.name = name;
    return zone;
}

// All three hooks share one object id and differ in the procedure: for hooks = 1 the caller
// records 11 on entering, 12 on leaving and 13 on a change of region.
WalkingArea* AddArea(const std::string& name, int32_t hooks)
{
    auto* area = new WalkingArea();
    area->SetName(name);
    area->onEnter.objectId = area->onLeave.objectId = area->onRegionChange.objectId = hooks;
    area->onEnter.procedureId = 1;
    area->onLeave.procedureId = 2;
    area->onRegionChange.procedureId = 3;
    TheSceneEngine.GetWalkingAreas().emplace_back(area);
    return area;
}

// A hall (0..200 x 0..100) with a wall and a named control room, joined at
// its west side to a yard west of it.
class WalkPlant : public WalkView {
protected:
    WalkPlant()
    {
        hall = AddArea("Hall", 1);
        ExclusionZones& zones = hall->GetWalkData()->GetZones();
        // Layer 0 holds the outlines to walk on and layer 2 the crossings; layer 1 stays empty
        // here.
        zones.layers.resize(3);
        // The wall covers y from 0 to 60 of a floor that reaches 100, which leaves a gap from 60
        // to 100 to get past it.
        zones.layers[0].zones = {Rectangle(0, 0, 200, 100, "Floor"), Rectangle(100, 0, 110, 60, "Wall"),
                                 Rectangle(150, 10, 190, 35, "Control room")};
        // The room is no obstacle: it can be walked into and serves to name the region.
        zones.layers[0].zones[2].affectsWalking = false;
        // The crossing straddles x = 0, the border between the two areas, reaching 10 into each.
        ExclusionZone across = Rectangle(-10, 20, 10, 80);
        across.fromLayer = 0;
        across.toLayer = 0;
        across.toKind = ZoneTargetWalkingArea;
        // The target is found by name, so this text has to match the name given to the yard below.
        across.targetPath = "Yard";
        zones.layers[2].zones = {across};

        yard = AddArea("Yard", 2);
        ExclusionZones& yardZones = yard->GetWalkData()->GetZones();
        yardZones.layers.resize(3);
        yardZones.layers[0].zones = {Rectangle(-200, 0, 0, 100)};
        // Built only now, since the hall's crossing can be joined to the yard only once both areas
        // have their zones.
        BuildWalkGraphs(TheSceneEngine.GetWalkingAreas());

        // The handler goes to the view; the pointer kept here is for pressing its keys.
        view->SetInputHandler(keys = new HeldKeys);
        SetInputActive(true);
        hall->GetWalkGraph()->EnterAt(0, 0);
        ItemLocation start(WalkingAreaReference(hall), Placement{{30, 180, 20}, 0.0f, 0.0f, 0});
        view->SetCameraLocation(start);
        // Placing the camera runs the hall's enter hook. Clearing the list leaves each test with
        // the hooks of its own steps.
        caller.runs.clear();
    }

    // One walk frame after the scene's tick advanced the modifiers.
    void Frame(int64_t milliseconds = 50)
    {
        // The order matters: the modifiers advance with this frame's time first, then the walk
        // frame reads the keys. A key pressed now therefore sets the direction in this frame and
        // moves the camera in the next.
        SetFrameTime(milliseconds);
        AdvanceNodeModifiers();
        view->WalkFrame();
    }

    WalkingArea* hall = nullptr;
    WalkingArea* yard = nullptr;
    HeldKeys* keys = nullptr;
};

TEST_F(WalkPlant, HeldKeysWalkTheGraphAndCrossIntoTheYardWithItsHooks)
{
    ASSERT_NE(hall->GetWalkGraph(), nullptr);
    view->Camera().SetYaw(EnginePi / 2.0f); // facing +x, into the hall
    keys->Hold(GetWalkKeys().forward, true);
    // Two frames are needed: the first one takes up the direction, the second one moves.
    Frame();
    Frame();
    const Vec3 east = view->GetCamera().GetPosition();
    EXPECT_GT(east.x, 30.0f);
    // Facing along +x the walk has practically no part along z, so the camera keeps its 20.
    EXPECT_NEAR(east.z, 20.0f, 1e-2f);
    EXPECT_FLOAT_EQ(east.y, 180.0f) << "the eye height of the floor";
    EXPECT_EQ(view->GetWalkModifier()->GetDirections(), WalkForward);

    // Released: the modifier stops and the camera stays.
    keys->Hold(GetWalkKeys().forward, false);
    // Letting go has the same delay of a frame as pressing, so the position is read only after the
    // second one.
    Frame();
    Frame();
    const Vec3 stopped = view->GetCamera().GetPosition();
    Frame();
    EXPECT_EQ(view->GetCamera().GetPosition(), stopped);

    // Westwards through the crossing: the hall's leave, the yard's enter.
    keys->Hold(GetWalkKeys().backward, true);
    // The limit of 200 frames makes a crossing that never happens end in the assertion below
    // instead of an endless loop.
    for (int i = 0; i < 200 && view->GetCamera().walkingArea.Get() != yard; ++i)
        Frame();
    ASSERT_EQ(view->GetCamera().walkingArea.Get(), yard);
    EXPECT_LT(view->GetCamera().GetPosition().x, 10.0f);
    // 12 is the hall's leave and 21 the yard's enter. The search wants them next to each other in
    // this order, whatever else was recorded around them.
    const std::vector<int32_t> crossing = {12, 21};
    EXPECT_NE(std::search(caller.runs.begin(), caller.runs.end(), crossing.begin(), crossing.end()),
              caller.runs.end());
}

// A key held while the window loses the keyboard never comes up: the walk
// must end with the input, not carry on in the last direction.
TEST_F(WalkPlant, AWalkEndsWhenTheInputGoesInactiveWithAKeyHeld)
{
    view->Camera().SetYaw(EnginePi / 2.0f);
    keys->Hold(GetWalkKeys().forward, true);
    keys->Hold(GetWalkKeys().run[0], true);
    Frame();
    Frame();
    ASSERT_EQ(view->GetWalkModifier()->GetDirections(), WalkForward);
    ASSERT_TRUE(view->GetWalkModifier()->run);

    // The key table still says forward and run are down; the missing input alone must end the
    // walk.
    SetInputActive(false);
    Frame();
    EXPECT_EQ(view->GetWalkModifier()->GetDirections(), 0);
    EXPECT_FALSE(view->GetWalkModifier()->run);
    // One more frame lets the modifiers advance with the cleared direction before the resting
    // position is taken.
    Frame();
    const Vec3 stopped = view->GetCamera().GetPosition();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(view->GetCamera().GetPosition(), stopped) << "the walker stays where the input left him";
}

// A viewer placed at an item stands on it until it walks into another area:
// then the location names that area alone, and the view is drawn from the
// area's own item; an area without one is drawn from the geometry root.
TEST_F(WalkPlant, CrossingIntoAnAreaLeavesTheItemAndDrawsFromTheAreasItem)
{
    auto* site = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
    // Placed in the site's slot, so the viewer starts one level below the item the yard is tied to
    // later.
    auto* hallFloor = new EmptyItem(site->GetSlot(), nullptr, false);
    // Gives the item the hall's walk data, so that a viewer standing on it can walk the hall and
    // use its crossing.
    hallFloor->GetWalkData() = hall->GetWalkData();
    // The location is made from an item and not an area, which is why the camera has a slot but no
    // walking area at first.
    view->SetCameraLocation(ItemLocation(hallFloor, Placement{{30, 180, 20}, 0.0f, 0.0f, 0}));
    EXPECT_EQ(view->GetCamera().GetSlot(), hallFloor->GetSlot());
    EXPECT_TRUE(view->GetCamera().walkingArea.IsEmpty());

    view->Camera().SetYaw(EnginePi / 2.0f); // backwards is westwards, to the yard
    keys->Hold(GetWalkKeys().backward, true);
    for (int i = 0; i < 200 && view->GetCamera().walkingArea.Get() != yard; ++i)
        Frame();
    ASSERT_EQ(view->GetCamera().walkingArea.Get(), yard);
    EXPECT_EQ(view->GetCamera().itemLink.GetItem(), nullptr) << "no longer on the hall's floor";
    EXPECT_EQ(view->GetCamera().GetSlot(), TheSceneEngine.GetGeometryRoot()) << "the yard has no item";
    // Compares addresses: the camera must refer to the yard's own data and not to a copy.
    EXPECT_EQ(&view->GetCamera().GetWalkData(), &yard->GetWalkData()) << "walking on the yard's own data";
    // The camera is not set again, yet its slot changes at once, so the slot is worked out from
    // the area's link when asked for.
    yard->GetAnchorLink().Attach(site);
    EXPECT_EQ(view->GetCamera().GetSlot(), site->GetSlot());
    // The link is released before its item is deleted, and the floor is deleted before the site
    // whose slot it sits in.
    yard->GetAnchorLink().Detach();
    delete hallFloor;
    delete site;
}

TEST_F(WalkPlant, AHeldPositionDoesNotMoveAndWallsAreWalkedRound)
{
    view->Camera().SetYaw(EnginePi / 2.0f);
    keys->Hold(GetWalkKeys().forward, true);
    // The forward key stays down, so an exactly unchanged position over five frames is the work of
    // this flag.
    view->holdPosition = true;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(view->GetCamera().GetPosition(), (Vec3{30, 180, 20}));

    // Into the wall: the walk slides along it and never stands inside it or off the floor.
    view->holdPosition = false;
    // Checked after every frame, because a walker who passes through the wall could be in a proper
    // place again by the end. The start at z = 20 lies in front of the wall, which reaches to 60.
    for (int i = 0; i < 40; ++i) {
        Frame();
        const Vec3& p = view->GetCamera().GetPosition();
        // The comparisons are strict, so standing on the wall's very edge counts as outside it.
        EXPECT_FALSE(p.x > 100.0f && p.x < 110.0f && p.z < 60.0f) << p.x << "," << p.z;
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 200.0f && p.z >= 0.0f && p.z <= 100.0f) << p.x << "," << p.z;
    }
    EXPECT_GT(view->GetCamera().GetPosition().x, 110.0f) << "past the wall by sliding round it";
}

TEST_F(WalkPlant, EnteringANamedRegionReportsItAndRunsTheRegionHook)
{
    // The start is 10 short of the room at x = 150, and z = 20 lies within its 10 to 35, so
    // walking straight along +x leads in.
    ItemLocation inside(WalkingAreaReference(hall), Placement{{140, 180, 20}, 0.0f, 0.0f, 0});
    view->SetCameraLocation(inside);
    view->Camera().SetYaw(EnginePi / 2.0f);
    keys->Hold(GetWalkKeys().forward, true);
    // Stops at the first name reported, so the check below also fails if another zone, such as the
    // floor, is named first.
    for (int i = 0; i < 100 && view->currentRegionName.empty(); ++i)
        Frame();
    EXPECT_EQ(view->currentRegionName, "Control room");
    // 13 is the hall's object 1 with procedure 3, the change of region.
    EXPECT_NE(std::find(caller.runs.begin(), caller.runs.end(), 13), caller.runs.end());
}

TEST_F(WalkView, ThePitchReturnsIntoItsLimitsWithTheFrameTime)
{
    ViewCamera& camera = view->Camera();
    camera.SetPitchLimits(-0.2f, 0.2f);
    camera.SetPitch(1.0f);
    SetFrameTime(1000); // 0.6 radians
    view->ReturnPitch();
    // 1.0 - 0.6 = 0.4, which is still above the maximum of 0.2, so the next call steps again.
    EXPECT_FLOAT_EQ(camera.GetPitch(), 0.4f);
    view->ReturnPitch();
    // 0.4 - 0.6 = -0.2: the step is not cut short at 0.2 on the way and ends right at the lower
    // limit.
    EXPECT_FLOAT_EQ(camera.GetPitch(), -0.2f) << "a whole step, but not past the other limit";
    view->ReturnPitch();
    EXPECT_FLOAT_EQ(camera.GetPitch(), -0.2f) << "within the limits it is left alone";
    camera.SetPitch(-0.5f);
    view->ReturnPitch();
    // From below the step goes upwards: -0.5 + 0.6 = 0.1.
    EXPECT_FLOAT_EQ(camera.GetPitch(), 0.1f);
    // A negative frame time must move nothing; simply multiplied in, it would push the pitch
    // further out.
    SetFrameTime(-1);
    camera.SetPitch(1.0f);
    view->ReturnPitch();
    EXPECT_FLOAT_EQ(camera.GetPitch(), 1.0f);
}

TEST_F(WalkView, RecordingAndPlaybackInterpolateBetweenEntries)
{
    // Recording goes by this clock, in seconds, while playback goes by the frame time in
    // milliseconds.
    testing::FakeClock clock;
    view->walkingEnabled = false; // the camera is moved by hand here
    view->StartRecording(10);
    ASSERT_TRUE(view->IsRecording());
    const Vec3 spots[] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 50}};
    for (int i = 0; i < 3; ++i) {
        view->Camera().SetPosition(spots[i]);
        view->Camera().SetYaw(static_cast<float>(i));
        view->Camera().SetPitch(0.1f * static_cast<float>(i));
        clock.now += 10;
        SetFrameTime(20);
        view->WalkFrame();
        // The period counts from the last record and not from a fixed grid. The records fall at
        // 10, 25 and 40 seconds; a grid of tens would add one at 30 and make four entries.
        clock.now += 5; // between records: nothing
        view->WalkFrame();
    }
    ASSERT_EQ(view->GetHistory().size(), 3u);

    view->StartPlayback(10);
    EXPECT_FALSE(view->IsRecording()) << "playback ends recording";
    // A playback frame shows the current moment and then adds the frame time, so the three frames
    // below fall at 0, 15000 and 30000 ms.
    SetFrameTime(15000);
    view->WalkFrame(); // 0 ms: entry 0
    EXPECT_EQ(view->GetCamera().GetPosition(), spots[0]);
    view->WalkFrame(); // 15000 ms: halfway between entries 1 and 2
    // 15000 / 10000 = 1.5, half of the way from entry 1 to entry 2: x is (100 + 200) / 2 and z is
    // (0 + 50) / 2. Yaw and pitch are blended in the same way.
    EXPECT_EQ(view->GetCamera().GetPosition(), (Vec3{150, 0, 25}));
    EXPECT_FLOAT_EQ(view->GetCamera().GetYaw(), 1.5f);
    EXPECT_FLOAT_EQ(view->GetCamera().GetPitch(), 0.15f);
    view->WalkFrame(); // 30000 ms: past the last entry
    EXPECT_FALSE(view->IsPlaying());
}

TEST_F(WalkView, PeriodsOfNoTimeAreRefusedAndOneEntryStopsAtOnce)
{
    testing::FakeClock clock;
    // Both zero and a negative period leave the view neither recording nor playing.
    for (int seconds : {0, -3}) {
        view->StartRecording(seconds);
        EXPECT_FALSE(view->IsRecording()) << seconds;
        view->StartPlayback(seconds);
        EXPECT_FALSE(view->IsPlaying()) << seconds;
    }
    view->StartRecording(1);
    // Adds an entry directly, without waiting for the clock to reach a period.
    view->RecordLocation();
    view->StartPlayback(1);
    SetFrameTime(20);
    view->WalkFrame();
    // With a single entry there is no second one to move towards, so playback ends in its first
    // frame.
    EXPECT_FALSE(view->IsPlaying());

    // 2^29 s is 2^32 x 125 ms: a period that 32 bits would wrap to 0.
    view->walkingEnabled = false;
    const Vec3 start = view->GetCamera().GetPosition();
    view->Camera().SetPosition(start + Vec3{100, 0, 0});
    // The history now holds two entries 100 apart, so the position after the frame tells which of
    // them is shown.
    view->RecordLocation();
    view->StartPlayback(1 << 29);
    view->WalkFrame();
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_EQ(view->GetCamera().GetPosition(), start) << "still at the first entry";
}

TEST_F(WalkView, SettingTheCameraRunsTheAreasHooks)
{
    WalkingArea* hall = AddArea("Hall", 1);
    WalkingArea* yard = AddArea("Yard", 2);
    // The camera had no area before, so no leave hook runs ahead of the hall's enter.
    view->SetCameraLocation(ItemLocation(WalkingAreaReference(hall)));
    EXPECT_EQ(caller.runs, std::vector<int32_t>{11}) << "enter only";

    ViewCamera next{ItemLocation(WalkingAreaReference(yard))};
    next.yawLocked = true;
    next.SetPitchLimits(-0.1f, 0.3f);
    view->SetCamera(next);
    // The old area's leave, 12, comes before the new area's enter, 21.
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{11, 12, 21}));
    // SetCamera takes over the whole camera, with its yaw lock and pitch limits, not just the
    // place.
    EXPECT_TRUE(view->GetCamera().yawLocked);
    EXPECT_FLOAT_EQ(view->GetCamera().pitchMaximum, 0.3f);

    view->SetCamera(next); // the same area: no hooks
    EXPECT_EQ(caller.runs.size(), 3u);
    // Moving by location alone runs the same pair of hooks: the yard's leave, 22, then the hall's
    // enter, 11.
    view->MoveCameraTo(ItemLocation(WalkingAreaReference(hall)));
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{11, 12, 21, 22, 11}));
}

} // namespace
} // namespace tarvik
