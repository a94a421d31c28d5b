// The 3D windows as procedures open, switch and steer them: the walk view of
// the 3D world editor (the 3D window, opened at a location inside a process
// area), the scene editor's walk window (the 3DEx window, opened at a named
// walking area) and the view windows (floating 2D displays). Missing areas,
// windows and engines show only in the result numbers.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "builtins/builtin_rows.h"
#include "builtins/builtin_support.h"
#include "builtins/display_support.h"
#include "builtins/scene_variable_builtins.h"
#include "builtins/shell_requests.h"
#include "builtins/walk_view_links.h"
#include "core/exception_code.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walking_area.h"
#include "language/eval/call_nodes.h"
#include "language/values/location_values.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// Turns procedure calls into requests to three window systems: the walk view behind WalkView(),
// the 3DEx window behind Ex() and the 2D view windows behind ViewWindowShell().
// AddWalkViewBuiltIns registers a factory for each built-in; parameters are bound in the
// constructors and read when the call is evaluated. The opening built-ins check their target
// first, then take the rectangle of the current 2D window and open the 3D window there. A switch
// that replaces a view window leaves a mark of 1 on the 3D window, and the way back reads that
// mark before closing to choose between a new view window and the main picture.
ViewWindowRequests defaultViewWindows;
// Never null: it starts at the default object and InstallViewWindowRequests puts that back for a
// null argument, so ViewWindowShell() can dereference it untested.
ViewWindowRequests* installedViewWindows = &defaultViewWindows;

// The 3DEx window, or one that is never open.
Walk3DExViews& Ex()
{
    // Stands in when no 3DEx window is installed, so callers of Ex() need no null test. It
    // overrides just the view query and inherits the other answers from Walk3DExViews.
    struct Closed final : Walk3DExViews {
        GFXView* Current3DExView() override { return nullptr; }
    };
    static Closed closed;
    // Looked up on each call, so a window installed or removed between two calls is noticed. Do
    // not keep the returned reference across such a change.
    Walk3DExViews* views = Current3DExWindow();
    return views ? *views : closed;
}

// A location is valid when its area is a process area with a 3D shape.
bool ValidLocation(const Location3D& location)
{
    // An id that finds no item gives null, which makes the location invalid just like an item of
    // another type or an area without a shape.
    SimObjBase* area = Executive().system.FindItem(location.area_id);
    return area && area->IsKindOf(kTypeProcessArea) && area->drawing.shape3D;
}

// The first walking area of the scene's order with exactly that name.
WalkingArea* FindWalkingArea(const std::string& name)
{
    // Empty references are passed over before Get() is dereferenced. The name test runs over the
    // whole list until a match, and null tells the caller that none was found.
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area.Get()->GetName() == name)
            return area.Get();
    return nullptr;
}

// A screen rectangle as the pair of arrays that the window interfaces take. It starts as zeros,
// and the opening built-ins give up when TakeCurrent2D fails, so no window is opened with a
// rectangle that was not filled.
struct Rect {
    int32_t position[2] = {0, 0};
    int32_t size[2] = {0, 0};
    // The window that shows the current 2D picture.
    bool TakeCurrent2D() { return Function::GetCurrent2DWindowRect(position, size); }
};

// Common base of the built-ins that keep nothing about the object calling them. Set3DExistence
// remembers its caller's id at construction and is therefore not built on this class; a new
// built-in that stores such state must not be either.
class WindowFunction : public SimulationFunction {
public:
    using SimulationFunction::SimulationFunction;
    bool NeedsOwnInstance() const override { return false; }
};

template <class Self>
using WindowBuiltIn = SimulationBuiltIn<Self, WindowFunction>;

const char kLaunchHelp[] = "Launches a 3D window at the specified location, if the location is valid.\n\n"
                           "The return value is 0 if the location is not valid, otherwise the value is 1.";

const char kSwitchTo3DHelp[] =
    "If a 3D window already exists, it is first destroyed.\nIf the current window is 3D, nothing happens.\n"
    "If the current window is the base 2D window, then the functions simply creates a 3D window.\n"
    "If the current window is a view window, then that window is destroyed and a 3D window is created in the "
    "same position with the same size.\n\nA return of 1 indicates a 3D window was created, otherwise the return "
    "is 1.";

const char kSwitchTo2DHelp[] =
    "If the current window is 3D, then it is destroyed and a view window is created in the same position with "
    "the same size.\n\nSee _ChangeDisplay for the description of the parameter.\n\nThe return is meaningless.";

// A built-in whose one parameter is a location with its own storage.
template <class Self>
class LocationBuiltIn : public WindowBuiltIn<Self> {
public:
    LocationBuiltIn(const char* prototype, const char* help) : WindowBuiltIn<Self>(prototype, help)
    {
        // The location has to stay the first parameter, because Location() fetches it by index 0.
        // The this-> is required since parameters belongs to a base that depends on Self.
        this->parameters.AddLocation3D("location");
    }

protected:
    // Reads the argument back from the parameter's own storage. It gives null when there is no
    // parameter or it does not hold a 3D location, so callers test the pointer before use. The
    // pointer is not owned by the caller.
    const Location3D* Location() const
    {
        auto* value = this->parameters.Count() > 0 ? dynamic_cast<NumObjLocation3D*>(this->parameters.At(0)) : nullptr;
        return value ? &value->Location() : nullptr;
    }
};

class Launch3DWindow final : public LocationBuiltIn<Launch3DWindow> {
public:
    explicit Launch3DWindow(ProcedureContext* = nullptr)
        : LocationBuiltIn("_Launch3DWindow(location)", kLaunchHelp)
    {
    }
    // Nothing is opened before both the location and the rectangle of the current 2D window are
    // known. Start gets true here and shows the window itself, while Switch2DWindowTo3D passes
    // false and calls Show() afterwards.
    float Evaluate() override
    {
        const Location3D* location = Location();
        if (!location || !ValidLocation(*location))
            return 1.0f;
        Rect rect;
        if (!rect.TakeCurrent2D())
            return 1.0f;
        // An open walk view stays as it is.
        WalkView().Start(true, *location, rect.position, rect.size);
        return 0.0f;
    }
};

class Launch3DWindowEx final : public WindowBuiltIn<Launch3DWindowEx> {
public:
    explicit Launch3DWindowEx(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Launch3DWindowEx(area_path)", kLaunchHelp)
    {
        // The parameter is given the address of areaPath_, and Evaluate takes the argument from
        // that field.
        parameters.Add("area_path", &areaPath_, 0);
    }
    float Evaluate() override
    {
        // The engine test comes first because FindWalkingArea goes on to ask the scene engine for
        // its areas. An open 3DEx window is left alone, whereas Switch2DWindowTo3D ends an open
        // walk view and starts a new one.
        if (!Ex().EngineRuns() || Ex().IsOpen())
            return 1.0f;
        WalkingArea* area = FindWalkingArea(areaPath_);
        if (!area)
            return 1.0f;
        Rect rect;
        if (!rect.TakeCurrent2D())
            return 1.0f;
        Ex().OpenAt(area->GetLocation(), rect.position, rect.size);
        return 0.0f;
    }

private:
    std::string areaPath_;
};

class Check3DExOpenState final : public WindowBuiltIn<Check3DExOpenState> {
public:
    explicit Check3DExOpenState(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Check3DExOpenState(state)", "Checks for the state of the 3DEx window")
    {
        parameters.AddBound("is_open", &isOpen_);
    }
    // The answer is written into the caller's argument, so the call must pass a number variable
    // there; a constant or an expression would leave nothing to assign to.
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckVariableArgument(callNode, context, 0, NumberArgument);
    }
    // The state goes out through the first argument as 1 or 0. The return value is 1 in both cases
    // and says nothing about the window.
    float Evaluate() override
    {
        AssignInteger(ArgumentTarget(arguments, 0), Ex().IsOpen() ? 1 : 0);
        return 1.0f;
    }

private:
    int32_t isOpen_ = 0;
};

// Shared by both _CreateViewWindow built-ins, which differ just in the size they ask for. The
// result can be null, so test it before showing an item in the window.
wxWindow* OpenViewWindow(int32_t width, int32_t height)
{
    const int32_t position[2] = {-1, -1};
    const int32_t size[2] = {width, height};
    return ViewWindowShell().OpenViewWindow(position, size);
}

class CreateViewWindow final : public WindowBuiltIn<CreateViewWindow> {
public:
    explicit CreateViewWindow(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CreateViewWindow()", "Launches an additional view window.  Return is 0.")
    {
    }
    float Evaluate() override
    {
        OpenViewWindow(300, 400);
        return 0.0f;
    }
};

// Has the same procedure name as CreateViewWindow and differs from it by the parameter list. An
// area that cannot be used does not stop the call: the window still opens, but at the default size
// and without an item.
class CreateViewWindowWithArea final : public WindowBuiltIn<CreateViewWindowWithArea> {
public:
    explicit CreateViewWindowWithArea(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CreateViewWindow(area)",
                            "Launches an additional view window with the specified area.  Return is 0.")
    {
        parameters.Add("area_path", &areaPath_, 0);
    }
    float Evaluate() override
    {
        SimObjBase* area = Executive().system.FindItemByPath(areaPath_);
        // An item of another type is treated like a path that finds nothing, so GetExtent and
        // ShowItemInViewWindow below are reached with process areas only.
        if (area && !area->IsKindOf(kTypeProcessArea))
            area = nullptr;
        int32_t width = 400, height = 300;
        if (area)
            area->GetExtent(width, height);
        // An extent read from a file may stand at the end of the int range.
        const auto grown = [](int32_t length, int32_t border) {
            // The sum is made in 64 bits and then capped, since adding to a length near the limit
            // would overflow int32_t. A length of 2147483647 with border 10 gives 2147483657 and
            // is cut back to 2147483647.
            return static_cast<int32_t>(std::min<int64_t>(int64_t{length} + border, INT32_MAX));
        };
        // Without an area the defaults 400 by 300 become a window of 410 by 335. With one, the
        // area's extent gets the same additions.
        wxWindow* window = OpenViewWindow(grown(width, 10), grown(height, 35));
        if (area && window)
            ViewWindowShell().ShowItemInViewWindow(window, area->id);
        return 0.0f;
    }

private:
    std::string areaPath_;
};

class Switch2DWindowTo3D final : public LocationBuiltIn<Switch2DWindowTo3D> {
public:
    explicit Switch2DWindowTo3D(ProcedureContext* = nullptr)
        : LocationBuiltIn("_Switch2DWindowTo3D(location_3D)", kSwitchTo3DHelp)
    {
    }
    float Evaluate() override
    {
        try {
            // Remembered before the walk view opens, so that the window destroyed below is the one
            // that was current when the call began, whatever opening a 3D window does to the
            // current window.
            wxWindow* replaced = ViewWindowShell().CurrentViewWindow();
            const Location3D* location = Location();
            if (!location || !ValidLocation(*location))
                return 1.0f;
            // The rectangle is taken while the view window still exists; after DestroyViewWindow
            // its place would be lost. If it cannot be had, an open walk view is still untouched,
            // because End() comes later.
            Rect rect;
            if (!rect.TakeCurrent2D())
                return 1.0f;
            WalkView3D& walk = WalkView();
            // Start does nothing while a walk view is open, so the old one must be ended first or
            // the new location would be ignored.
            if (walk.IsOpen())
                walk.End();
            walk.Start(false, *location, rect.position, rect.size);
            // Start reports no result, so success is read from IsOpen(). If the walk view did not
            // open, the view window is kept and no mark is set.
            if (walk.IsOpen()) {
                walk.Show();
                if (replaced) {
                    // The mark is what later makes _Switch3DWindowTo2D open a view window again;
                    // without it the display would go to the main picture.
                    walk.SetReplacedViewWindowMark(1);
                    ViewWindowShell().DestroyViewWindow(replaced);
                }
            }
            return 0.0f;
        } catch (...) {
            // Whatever was thrown inside, of any type, leaves here as this one ExceptionCode, so
            // callers do not see the original exception.
            throw ExceptionCode(6, -1, "Error in Switch2DWindowTo3D call to The3DEditor.");
        }
    }
};

class Switch2DWindowTo3DEx final : public WindowBuiltIn<Switch2DWindowTo3DEx> {
public:
    explicit Switch2DWindowTo3DEx(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Switch2DWindowTo3DEx(area_path)", kSwitchTo3DHelp)
    {
        parameters.Add("area_path", &areaPath_, 0);
    }
    float Evaluate() override
    {
        if (!Ex().EngineRuns() || Ex().IsOpen())
            return 1.0f;
        wxWindow* replaced = ViewWindowShell().CurrentViewWindow();
        WalkingArea* area = FindWalkingArea(areaPath_);
        if (!area)
            return 0.0f;
        Rect rect;
        if (!rect.TakeCurrent2D())
            return 1.0f;
        Ex().OpenAt(area->GetLocation(), rect.position, rect.size);
        // The view window goes only once the 3DEx window is really open, so a failed opening
        // leaves the user the window they had. The mark is kept on the 3DEx window for
        // _Switch3DExWindowTo2D.
        if (Ex().IsOpen() && replaced) {
            Ex().SetReplacedViewWindowMark(1);
            ViewWindowShell().DestroyViewWindow(replaced);
        }
        return 0.0f;
    }

private:
    std::string areaPath_;
};

// After the 3D window closes: a view window where it stood when it had
// replaced one, else the main picture shows the display.
void BackTo2D(const Rect& rect, int32_t mark, int32_t itemId)
{
    // Only a mark of exactly 1 brings a view window back. If that window cannot be opened, the
    // item is not shown in the main picture instead.
    if (mark == 1) {
        if (wxWindow* window = ViewWindowShell().OpenViewWindow(rect.position, rect.size))
            ViewWindowShell().ShowItemInViewWindow(window, itemId);
    } else {
        ViewWindowShell().ShowItemInMainPicture(itemId);
    }
}

// The row setting of a way back to 2D that refreshes the views afterwards.
constexpr int32_t kRefreshViews = 1;

// Closes a 3D window (`Self::Window()`, closed by `Self::Close`) and shows its
// place in 2D again.
template <class Self>
class SwitchTo2DBuiltIn : public RowBuiltIn<Self, WindowFunction> {
public:
    // Binds the one parameter for both ways back, which is why the constructors of the derived
    // classes are empty.
    SwitchTo2DBuiltIn() { this->parameters.AddBound("itemid", &itemId_); }
    float Evaluate() override
    {
        auto& window = Self::Window();
        // With no 3D window open the call changes nothing: no view window is opened, the main
        // picture keeps its item and no refresh is made.
        if (!window.IsOpen())
            return 0.0f;
        Rect rect;
        // Rectangle and mark belong to the open window and must be read before Close. In the
        // host's walk view, for instance, the mark reads as 0 once the window is gone, which would
        // always send the display to the main picture.
        window.GetRect(rect.position, rect.size);
        const int32_t mark = window.GetReplacedViewWindowMark();
        Self::Close(window);
        BackTo2D(rect, mark, itemId_);
        // Of the two rows only the 3DEx one asks for this. The refresh comes last so that it
        // covers the window or picture BackTo2D has just filled.
        if (Self::kRow.setting == kRefreshViews)
            ViewWindowShell().LiveRefresh();
        return 0.0f;
    }

private:
    int32_t itemId_ = 0;
};

// Supplies kRow, Window() and Close() as static members, which the base reaches through Self at
// compile time; no virtual call is involved. A further way back to 2D needs the same three.
class Switch3DWindowTo2D final : public SwitchTo2DBuiltIn<Switch3DWindowTo2D> {
public:
    static constexpr BuiltInRow kRow{"_Switch3DWindowTo2D(item)", kSwitchTo2DHelp};
    explicit Switch3DWindowTo2D(ProcedureContext* = nullptr) {}
    static WalkView3D& Window() { return WalkView(); }
    static void Close(WalkView3D& walk) { walk.End(); }
};

class Switch3DExWindowTo2D final : public SwitchTo2DBuiltIn<Switch3DExWindowTo2D> {
public:
    static constexpr BuiltInRow kRow{.prototype = "_Switch3DExWindowTo2D(item)", .help = kSwitchTo2DHelp,
                                     .setting = kRefreshViews};
    explicit Switch3DExWindowTo2D(ProcedureContext* = nullptr) {}
    static Walk3DExViews& Window() { return Ex(); }
    static void Close(Walk3DExViews& ex) { ex.Close(); }
};

const char kPositionHelpEnd[] =
    "\n\nA return value of zero is normal, an non-zero value indicates that the function failed, probably because "
    "the first value, id, does not match an area.";

// The row setting of a viewer position that keeps the head's orientation.
constexpr int32_t kKeepHeading = 1;

// Puts the walker at the location. The help text ends with the family's note
// on the result.
template <class Self>
class ViewerPositionBuiltIn : public LocationBuiltIn<Self> {
public:
    ViewerPositionBuiltIn() : LocationBuiltIn<Self>(Self::kRow.prototype, Help()) {}
    float Evaluate() override
    {
        const Location3D* location = this->Location();
        if (!location)
            return 0.0f;
        // The second argument is true for _Set3DViewerPositionOnly, whose row carries
        // kKeepHeading, so the walker moves without turning the head.
        WalkView().SetViewerPosition(*location, Self::kRow.setting == kKeepHeading);
        return 1.0f;
    }

private:
    // Static because it runs while the base class is still being constructed, when no member of
    // this object may be used yet.
    static const char* Help()
    {
        // Built once for each Self and kept until the program ends. A plain local string would be
        // destroyed on return and leave the help pointer dangling.
        static const std::string text = std::string(Self::kRow.help) + kPositionHelpEnd;
        return text.c_str();
    }
};

class Set3DViewerPosition final : public ViewerPositionBuiltIn<Set3DViewerPosition> {
public:
    static constexpr BuiltInRow kRow{"_Set3DViewerPosition(3D location)", "Sets the avatar location in the 3D world."};
    explicit Set3DViewerPosition(ProcedureContext* = nullptr) {}
};

class Set3DViewerPositionOnly final : public ViewerPositionBuiltIn<Set3DViewerPositionOnly> {
public:
    static constexpr BuiltInRow kRow{
        .prototype = "_Set3DViewerPositionOnly(3D location)",
        .help = "Sets the avatar position in the 3D world. It doesn't change the head orientation.",
        .setting = kKeepHeading};
    explicit Set3DViewerPositionOnly(ProcedureContext* = nullptr) {}
};

class Freeze3DViewerPosition final : public WindowBuiltIn<Freeze3DViewerPosition> {
public:
    explicit Freeze3DViewerPosition(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Freeze3DViewerPosition(int window_id, int state)",
                            "This function freezes the user in 3D based on the state.\n\n0 = unfrozen\n"
                            "1 = movement frozen, but the 'head' can turn\n2 = both movement and viewing are "
                            "frozen.  The return value is 0.\n\nNote: the first parameter, window_id, is currently "
                            "unused and must be zero for future compatibility.")
    {
        parameters.AddBound("window_id", &windowId_);
        parameters.AddBound("state", &state_);
    }
    float Evaluate() override
    {
        // The state is passed on unclamped. By the walk view's rules 1 stops movement only, 3 acts
        // like 2, and a negative value freezes nothing because it is not above 0. The window id is
        // accepted but not read.
        WalkView().SetFreezeState(state_);
        return 0.0f;
    }

private:
    int32_t windowId_ = 0;
    int32_t state_ = 0;
};

class Get3DViewerLastPosition final : public WindowBuiltIn<Get3DViewerLastPosition> {
public:
    explicit Get3DViewerLastPosition(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Get3DViewerLastPosition()",
                            "This function returns the 3D value defining the most recent viewer position.")
    {
    }
    // The result is a location, so this built-in answers through EvaluateLocation3D where the
    // others implement Evaluate.
    Location3D EvaluateLocation3D() override { return WalkView().GetLastViewerPosition(); }
};

class Lock3DCursor final : public WindowBuiltIn<Lock3DCursor> {
public:
    explicit Lock3DCursor(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Lock3DCursor(lock_state)",
                            "If lock_state is 0, then the cursor is not locked to the view, otherwise it is.  The "
                            "return value has no meaning.")
    {
        parameters.AddBound("lock_state", &lock_);
    }
    float Evaluate() override
    {
        // Without an open walk view the request is dropped and not remembered for the next one.
        // Any value other than 0 locks, so -1 does as well.
        if (WalkView().IsOpen())
            WalkView().LockCursor(lock_ != 0);
        return 0.0f;
    }

private:
    int32_t lock_ = 0;
};

class IsAvatarInArea final : public WindowBuiltIn<IsAvatarInArea> {
public:
    explicit IsAvatarInArea(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_IsAvatarInArea(area_id)",
                            "If the avatar is in the area or any sub-areas, the return value is 1, otherwise it is 0.")
    {
        parameters.AddBound("target_area_id", &areaId_);
    }
    float Evaluate() override
    {
        const SimulationObjectSystem& system = Executive().system;
        SimObjBase* object = system.FindItem(areaId_);
        if (!object)
            return 0.0f;
        // The area asked about goes first and the area the walker stands in second; swapped, a
        // walker in a sub-area would no longer count. AvatarArea() is null while no walk goes on.
        return system.IsInArea(object, WalkView().AvatarArea()) ? 1.0f : 0.0f;
    }

private:
    int32_t areaId_ = 0;
};

class Set3DExistence final : public SimulationBuiltIn<Set3DExistence> {
public:
    explicit Set3DExistence(ProcedureContext* context)
        : SimulationBuiltIn("_Set3DExistence(exists)",
                            "If the 'exists' parameter is zero, the item will be removed from the 3D world.\n\nIf the "
                            "'exists' parameter is non-zero, the item will be restored to the visible world.\n\nThe "
                            "return value is meaningless")
    {
        // The one built-in here that uses its context. When no item is calling, callerId_ stays 0,
        // and Evaluate takes 0 as no caller and does nothing.
        if (SimObjBase* caller = CallingItem(context))
            callerId_ = caller->id;
        parameters.AddBound("exists", &exists_);
    }
    float Evaluate() override
    {
        // By id: the calling object or its shape may have gone since the
        // call was compiled.
        if (SimObjBase* caller = callerId_ ? Executive().system.FindItem(callerId_) : nullptr)
            WalkView().SetItemExistence(caller, exists_ != 0);
        return 0.0f;
    }

private:
    int32_t callerId_ = 0;
    int32_t exists_ = 0;
};

class ExclusionZoneEnable final : public WindowBuiltIn<ExclusionZoneEnable> {
public:
    explicit ExclusionZoneEnable(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ExclusionZoneEnable(int area_id, int region, zone_id, on_off)",
                            "\nEnables or disables the specified zone based on the state.\n\nstate=0/1 means "
                            "disabled/enabled.\n\nThe return is 0 if the zone does not exist, 1 otherwise.")
    {
        parameters.AddBound("area_id", &areaId_);
        parameters.AddBound("region", &region_);
        parameters.AddBound("zone_id", &zone_);
        parameters.AddBound("state", &state_);
    }
    float Evaluate() override
    {
        // The indices go through unchecked; the walk view judges them and answers false for an
        // area, region or zone it lacks. Any state other than 0 enables the zone.
        return WalkView().SetExclusionZoneState(areaId_, region_, zone_, state_ != 0) ? 1.0f : 0.0f;
    }

private:
    int32_t areaId_ = 0, region_ = 0, zone_ = 0, state_ = 0;
};

class GetEx3DLocationName final : public WindowBuiltIn<GetEx3DLocationName> {
public:
    explicit GetEx3DLocationName(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetEx3DLocationName(name)", "Returns the 3D position")
    {
        parameters.Add("name", &name_, 0);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckVariableArgument(callNode, context, 0, StringArgument);
    }
    float Evaluate() override
    {
        GFXView* view = Ex().IsOpen() ? Ex().Current3DExView() : nullptr;
        // One branch is a temporary, so the conditional yields a copy, and binding it to a const
        // reference keeps that copy alive to the end of the function. With no view it is an empty
        // reference and the argument stays unchanged.
        const WalkingAreaReference& area = view ? view->GetCamera().walkingArea : WalkingAreaReference();
        if (!area.IsEmpty())
            if (NumObj* target = ArgumentTarget(arguments, 0))
                target->SetString(area.Get()->GetName());
        return 0.0f;
    }

private:
    std::string name_;
};

// Pairs a row number with a factory that makes a new T whenever it is called. Every class
// registered below therefore needs a constructor taking a ProcedureContext*, even where it ignores
// the context.
template <class T>
BuiltInEntry Entry(int32_t row)
{
    return {row, [](ProcedureContext& c) { return std::make_unique<T>(&c); }};
}

} // namespace

ViewWindowRequests& ViewWindowShell()
{
    return *installedViewWindows;
}

// The pointer is stored, not the object, so the installed object must stay alive until another one
// or null is installed.
void InstallViewWindowRequests(ViewWindowRequests* views)
{
    installedViewWindows = views ? views : &defaultViewWindows;
}

// The row numbers must stay distinct, and each belongs to the class beside it. The numbers 23 and
// 38 are not taken by this list, so the rows cannot be derived by counting.
void AddWalkViewBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<Set3DExistence>(21));
    entries.push_back(Entry<ExclusionZoneEnable>(22));
    entries.push_back(Entry<Launch3DWindow>(24));
    entries.push_back(Entry<Get3DViewerLastPosition>(25));
    entries.push_back(Entry<Set3DViewerPosition>(26));
    entries.push_back(Entry<Set3DViewerPositionOnly>(27));
    entries.push_back(Entry<Freeze3DViewerPosition>(28));
    entries.push_back(Entry<Lock3DCursor>(29));
    entries.push_back(Entry<IsAvatarInArea>(30));
    entries.push_back(Entry<Switch2DWindowTo3D>(31));
    entries.push_back(Entry<Switch3DWindowTo2D>(32));
    entries.push_back(Entry<Switch3DExWindowTo2D>(33));
    entries.push_back(Entry<Switch2DWindowTo3DEx>(34));
    entries.push_back(Entry<Launch3DWindowEx>(35));
    entries.push_back(Entry<CreateViewWindow>(36));
    entries.push_back(Entry<CreateViewWindowWithArea>(37));
    entries.push_back(Entry<GetEx3DLocationName>(39));
    entries.push_back(Entry<Check3DExOpenState>(40));
}

} // namespace tarvik
