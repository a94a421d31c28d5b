// The 3D window built-ins reach the walk view through the editor host.
#include <wx/gdicmn.h>

#include "builtins/builtin_support.h"
#include "builtins/walk_view_links.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_host.h"
#include "world/editor/walk_view.h"
#include "world/model/shape_handle.h"

namespace tarvik {
namespace {

// Answers the walk view interface by passing each request to TheEditorHost and its walkWindow. It
// holds no state: whether a walk view is open is read from walkWindow each time, and requests that
// need the window do nothing or give a neutral answer while that pointer is null. WalkView() hands
// out this object unless InstallWalkView3D has put another in its place.
class HostWalkView final : public WalkView3D {
public:
    bool IsOpen() override { return TheEditorHost.walkWindow != nullptr; }

    void Start(bool show, const Location3D& at, const int32_t position[2], const int32_t size[2]) override
    {
        TheEditorHost.StartWalkView(show, at, nullptr, wxPoint(position[0], position[1]), wxSize(size[0], size[1]));
    }

    void End() override { TheEditorHost.EndWalkView(); }

    void Show() override
    {
        if (wxWalkWnd* window = TheEditorHost.walkWindow)
            window->Show();
    }

    void GetRect(int32_t position[2], int32_t size[2]) override
    {
        // Without a window the arrays are left as the caller set them. The position is in screen
        // coordinates, as Start expects, so the rectangle can be used to open another window at
        // the same place.
        wxWalkWnd* window = TheEditorHost.walkWindow;
        if (!window)
            return;
        const wxPoint at = window->GetScreenPosition();
        const wxSize extent = window->GetSize();
        position[0] = at.x;
        position[1] = at.y;
        size[0] = extent.x;
        size[1] = extent.y;
    }

    int32_t GetReplacedViewWindowMark() override
    {
        // The mark lives on the window itself and is lost when the walk view ends, so read it
        // before End().
        wxWalkWnd* window = TheEditorHost.walkWindow;
        return window ? window->replacedViewWindow : 0;
    }

    void SetReplacedViewWindowMark(int32_t mark) override
    {
        if (wxWalkWnd* window = TheEditorHost.walkWindow)
            window->replacedViewWindow = mark;
    }

    void SetViewerPosition(const Location3D& at, bool positionOnly) override
    {
        TheEditorHost.SetViewerPositionAtProcessArea(at, positionOnly);
    }

    Location3D GetLastViewerPosition() override
    {
        Location3D out;
        TheEditorHost.GetLastViewerPosition(out);
        return out;
    }

    void SetFreezeState(int32_t state) override { TheEditorHost.SetViewerPositionFrozen(state); }

    void LockCursor(bool lock) override
    {
        if (wxWalkWnd* window = TheEditorHost.walkWindow)
            window->SetMouseMode(lock);
    }

    void SetItemExistence(SimObjBase* item, bool exists) override
    {
        if (PortalShape* shape = ShapeOfItem(item))
            TheEditorHost.Set3DItemExistence(shape, exists);
    }

    bool SetExclusionZoneState(int32_t areaId, int32_t region, int32_t zone, bool enabled) override
    {
        return TheEditorHost.SetExclusionZoneTransition(areaId, region, zone, enabled);
    }

    // The walk view keeps the area the walker stands in as the object
    // system's current area; outside a walk that field is the shell's.
    const SimObjBase* AvatarArea() override
    {
        return TheEditorHost.walkWindow ? Executive().system.currentArea : nullptr;
    }
};

HostWalkView hostWalkView;
WalkView3D* installedWalkView = &hostWalkView;

} // namespace

WalkView3D& WalkView()
{
    return *installedWalkView;
}

WalkView3D* InstallWalkView3D(WalkView3D* walkView)
{
    // The host's own view is reported as null, so the result can be handed straight back to
    // restore what was there. Installing t first returns null; a later call with null returns t
    // and puts the host's view back.
    WalkView3D* previous = installedWalkView == &hostWalkView ? nullptr : installedWalkView;
    installedWalkView = walkView ? walkView : &hostWalkView;
    return previous;
}

} // namespace tarvik
