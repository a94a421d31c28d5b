// The built-ins on scene variables that act on the avatar and the view of the
// scene editor's walk window, and on the walk data of walking areas:
// exclusion zones, whether an item link may run its procedure, moving,
// teleporting and locking the avatar, a location's height, the fades and
// the trigger zone of the latest zone change. Missing areas, walk data,
// items or windows are not errors: the call does nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "builtins/scene_variable_builtins.h"
#include "builtins/scene_variable_support.h"
#include "core/base/clock.h"
#include "core/base/float_to_int.h"
#include "engine/render/gfx_view.h"
#include "engine/render/node_modifiers.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"

namespace tarvik {
namespace {

// A fade holds the thread; no fade runs longer than a procedure may.
constexpr int64_t kLongestFadeMilliseconds = 30000;

Walk3DExViews* Window()
{
    return Current3DExWindow();
}

// The view of the open walk window, or null.
GFXView* ExView()
{
    Walk3DExViews* window = Window();
    return window ? window->Current3DExView() : nullptr;
}

// The one scene-variable argument of kind `kind`, or the error; null (with
// `present` false) when the argument holds no scene variable.
template <class T>
T* KindArgument(HSANParameter* arguments, int32_t kind, const char* error, bool& present)
{
    Variable* variable;
    present = SceneArgument(arguments, 0, variable);
    if (!present)
        return nullptr;
    T* typed = OfKind<T>(variable, kind);
    if (!typed)
        FailSceneCall(error);
    return typed;
}

// Both flags of an exclusion zone: the walking area's walk graph (the layer
// must be one of the graph's) and its exclusion zones.
void SetExclusionZone(ExclusionZoneVariable& variable, bool enabled)
{
    const WalkingAreaReference area = variable.GetArea();
    WalkData* walk = area.IsEmpty() ? nullptr : area.Get()->GetWalkData().Get();
    if (!walk)
        return;
    ExclusionZones& zones = walk->GetZones();
    EngineWalkData* graph = walk->GetWalkGraph();
    int32_t layer = -1;
    if (graph) {
        const int32_t index = zones.LayerIndexOfCode(variable.layer);
        if (index >= 0 && static_cast<std::size_t>(index) < graph->areas.size())
            layer = index;
    }
    const int32_t zone = variable.zone;
    if (layer < 0 || zone < 0)
        return;
    graph->SetRegionBounding(layer, zone, enabled);
    if (ExclusionZone* found = zones.ZoneAt(layer, zone))
        found->affectsWalking = enabled;
}

class ExclusionZoneSwitch : public SceneVariableFunction {
public:
    ExclusionZoneSwitch(const char* prototype, const char* help, const char* error, bool enabled)
        : SceneVariableFunction(prototype, help), error_(error), enabled_(enabled)
    {
        AddScene("exclusion_zone");
    }
    float Run() override
    {
        bool present;
        if (auto* zone = KindArgument<ExclusionZoneVariable>(arguments, KindExclusionZone, error_, present))
            SetExclusionZone(*zone, enabled_);
        return 0.0f;
    }

private:
    const char* error_;
    bool enabled_;
};

class EnableExclusionZone final : public SimulationBuiltIn<EnableExclusionZone, ExclusionZoneSwitch> {
public:
    explicit EnableExclusionZone(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_EnableExclusionZone(exclusion_zone)", "Enables an exclusion zone.",
                            "Invalid 1st parameter in _EnableExclusionZone (exclusion_zone expected).", true)
    {
    }
};

class DisableExclusionZone final : public SimulationBuiltIn<DisableExclusionZone, ExclusionZoneSwitch> {
public:
    explicit DisableExclusionZone(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_DisableExclusionZone(exclusion_zone)", "Disables an exclusion zone.",
                            "Invalid 1st parameter in _DisableExclusionZone (exclusion_zone expected).", false)
    {
    }
};

class SetAllowProcExec final : public SceneBuiltIn<SetAllowProcExec> {
public:
    explicit SetAllowProcExec(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_SetAllowProcExec(item_link, allow)",
                            "Determines wether an item link may or may not execute its procedure based on user "
                            "interaction.")
    {
        AddScene("item_var");
        AddInteger("allow", &allow_);
    }
    float Run() override
    {
        bool present;
        auto* variable = KindArgument<LinkVariable>(
            arguments, KindLink, "Invalid 1st parameter in _SetAllowProcExec (item_link_3d expected).", present);
        ItemLink* link = variable ? variable->link.Get() : nullptr;
        EngineItem* item = link ? link->GetItem() : nullptr;
        if (item && item->GetSlot())
            link->SetPickable(allow_ != 0);
        return 0.0f;
    }

private:
    int32_t allow_ = 0;
};

class MoveAvatarToArea final : public SceneBuiltIn<MoveAvatarToArea> {
public:
    explicit MoveAvatarToArea(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_MoveAvatarToArea(location)", "Moves the avatar to the given location.")
    {
        AddScene("location_var");
    }
    float Run() override
    {
        bool present;
        auto* location = KindArgument<LocationVariable>(
            arguments, KindLocation, "Invalid 1st parameter in _MoveAvatarToArea (location_3d expected).", present);
        GFXView* view = location ? ExView() : nullptr;
        if (!view)
            return 0.0f;
        view->eyeHeightOffset = 0.0f;
        // The move takes the links and the walking area; the avatar stands at
        // the location's placement before the leave and enter procedures run,
        // after which nothing of the view is touched (they may close the window).
        view->Camera().placement = location->location.placement;
        view->MoveCameraTo(location->location);
        return 0.0f;
    }
};

class MovementLock : public SceneVariableFunction {
public:
    MovementLock(const char* prototype, const char* help, bool lock) : SceneVariableFunction(prototype, help), lock_(lock)
    {
    }
    float Run() override
    {
        if (GFXView* view = ExView())
            view->holdPosition = lock_;
        return 0.0f;
    }

private:
    bool lock_;
};

class LockAvatarMovement final : public SimulationBuiltIn<LockAvatarMovement, MovementLock> {
public:
    explicit LockAvatarMovement(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_LockAvatarMovement()",
                            "Prevents the user to move the avatar. Moving the head is still allowed.", true)
    {
    }
};

class UnlockAvatarMovement final : public SimulationBuiltIn<UnlockAvatarMovement, MovementLock> {
public:
    explicit UnlockAvatarMovement(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_UnlockAvatarMovement()", "Allows the user to move the avatar.", false)
    {
    }
};

class GetLocationHeight final : public SceneBuiltIn<GetLocationHeight> {
public:
    explicit GetLocationHeight(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetLocationHeight(location)", "Gets the height component of a given location.")
    {
        AddScene("location_var");
    }
    float Run() override
    {
        bool present;
        auto* location = KindArgument<LocationVariable>(
            arguments, KindLocation, "Invalid 1st parameter in _GetLocationHeight (location_3d expected).", present);
        return location ? location->location.placement.position.y : 0.0f;
    }
};

class JumpToLocation final : public SceneBuiltIn<JumpToLocation> {
public:
    explicit JumpToLocation(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_JumpToLocation(location)", "Changes the current 3D location of the avatar.")
    {
        AddScene("location_var");
    }
    float Run() override
    {
        bool present;
        auto* location = KindArgument<LocationVariable>(
            arguments, KindLocation, "Invalid 1st parameter in _JumpToLocation (location_3d expected).", present);
        GFXView* view = location ? ExView() : nullptr;
        if (!view)
            return 0.0f;
        // The head's limits stay the camera's; the height offset stays too.
        ViewCamera next = view->GetCamera();
        const ItemLocation& to = location->location;
        next.anchorLink = to.anchorLink;
        next.itemLink = to.itemLink;
        next.walkingArea = to.walkingArea;
        next.placement = to.placement;
        view->SetCamera(next);
        // The leave and enter procedures may have closed the window.
        if (ExView() == view)
            view->UpdateCameraMatrix();
        return 0.0f;
    }
};

// The fade duration and the fade itself.
class FadeScreen {
public:
    // The level (0 black, 1 fully visible) and one frame.
    static void ShowLevel(GFXView& view, float level)
    {
        view.shadeFactor = level;
        view.RenderFrame(true);
    }

    // Renders frames with the level moving from one end to the other until
    // the duration has passed, then the end level; the scene is paused the
    // while, so that the fade's time does not count towards scheduled calls.
    void Run(GFXView& view, bool fadeIn)
    {
        TheSceneEngine.Pause(false);
        if (NodeModifierWalk* walk = view.GetWalkModifier())
            walk->Stop();
        // A duration that is no number, or none, fades at once.
        const int64_t duration = TruncateToInt64(static_cast<double>(fadeSpeed) * 1000.0);
        const int64_t bound = std::min(duration, kLongestFadeMilliseconds);
        Clock& clock = GetClock();
        const int64_t frequency = std::max<int64_t>(clock.PerformanceFrequency(), 1);
        const int64_t start = clock.PerformanceCounter();
        auto elapsed = [&] { return (clock.PerformanceCounter() - start) * 1000 / frequency; };
        for (int64_t ms = elapsed(); ms < bound; ms = elapsed()) {
            const float along = static_cast<float>(static_cast<double>(ms) / static_cast<double>(duration));
            ShowLevel(view, fadeIn ? along : 1.0f - along);
            // A frame's procedures may have closed the window.
            if (ExView() != &view)
                break;
        }
        if (ExView() == &view)
            ShowLevel(view, fadeIn ? 1.0f : 0.0f);
        TheSceneEngine.Resume();
        // The pointer moved while the screen was dark must not turn the view.
        if (Walk3DExViews* window = Window()) {
            window->InvalidatePlacement();
            window->ForgetMousePosition();
        }
    }

protected:
    float fadeSpeed = 0.0f;
};

class Fade : public SceneVariableFunction, public FadeScreen {
public:
    Fade(const char* prototype, const char* help, bool fadeIn) : SceneVariableFunction(prototype, help), in_(fadeIn)
    {
        AddFloat("fade_speed", &fadeSpeed);
    }
    float Run() override
    {
        if (GFXView* view = ExView())
            FadeScreen::Run(*view, in_);
        return 0.0f;
    }

private:
    bool in_;
};

class FadeScreenIn final : public SimulationBuiltIn<FadeScreenIn, Fade> {
public:
    explicit FadeScreenIn(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_FadeScreenIn(fade_speed)", "Fades the 3D view in.", true)
    {
    }
};

class FadeScreenOut final : public SimulationBuiltIn<FadeScreenOut, Fade> {
public:
    explicit FadeScreenOut(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_FadeScreenOut(fade_speed)", "Fades the 3D view out.", false)
    {
    }
};

class GetOnChangeTriggerZoneName final : public SceneBuiltIn<GetOnChangeTriggerZoneName>, public FadeScreen {
public:
    explicit GetOnChangeTriggerZoneName(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetOnChangeTriggerZoneName(zone_name)",
                            "Returns the name of the zone which caused this OnChangeZone event.")
    {
        AddScene("zone_name");
    }
    float Run() override
    {
        GFXView* view = ExView();
        if (!view)
            return 0.0f;
        bool present;
        if (auto* text = KindArgument<StringVariable>(
                arguments, KindStringVariable, "Invalid 1st parameter in _GetOnChangeTriggerZoneName(string expected).",
                present))
            text->value = view->currentRegionName;
        return 0.0f;
    }
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    return {row, [](ProcedureContext& c) { return std::make_unique<T>(&c); }};
}

} // namespace

void AddAvatarBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<EnableExclusionZone>(158));
    entries.push_back(Entry<DisableExclusionZone>(159));
    entries.push_back(Entry<SetAllowProcExec>(161));
    entries.push_back(Entry<MoveAvatarToArea>(162));
    entries.push_back(Entry<LockAvatarMovement>(163));
    entries.push_back(Entry<UnlockAvatarMovement>(164));
    entries.push_back(Entry<GetLocationHeight>(165));
    entries.push_back(Entry<JumpToLocation>(166));
    entries.push_back(Entry<FadeScreenIn>(167));
    entries.push_back(Entry<FadeScreenOut>(168));
    entries.push_back(Entry<GetOnChangeTriggerZoneName>(169));
}

} // namespace tarvik
