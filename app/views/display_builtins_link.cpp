// The 2D display built-ins reach the pictures through the hub's current picture.
#include "app/views/display_builtins_link.h"

#include <wx/window.h>

#include "app/central_command.h"
#include "app/user_options.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "builtins/display_links.h"
#include "language/functions/function.h"
#include "simulation/objects/process_area.h"

namespace tarvik {
namespace {

// Null both when no picture is current and when the current one is not 2D, so callers have a
// single pointer to test.
PictureBase_2D* Current2DPicture()
{
    return dynamic_cast<PictureBase_2D*>(g_CentralCommand.GetCurrentPicture());
}

// One object serves two interfaces: the picture operations of the built-ins and the search for the
// 2D window. It keeps no state and asks the hub at each call, so a switch of the current picture
// takes effect at the next call.
class PictureDisplayLink final : public DisplayPictures, public Current2DWindowLocator {
public:
    bool Current2D() override { return Current2DPicture() != nullptr; }

    void SetDisplayItem(int32_t itemId) override
    {
        if (PictureBase_2D* picture = Current2DPicture())
            picture->SetDisplayItem(itemId);
    }

    int32_t DisplayedAreaId() override
    {
        PictureBase_2D* picture = Current2DPicture();
        ProcessArea* area = picture ? picture->GetDisplayedArea() : nullptr;
        // 0 stands for no 2D picture as well as for a 2D picture that displays no area.
        return area ? area->id : 0;
    }

    // Setting a zone is showing the item in it with activation; clearing it
    // is updating the picture: one operation each on the view or the window.
    bool SetChangeZone(int32_t zone, int32_t itemId) override
    {
        // The result tells only whether some picture is current. A current picture that is not 2D
        // also yields true, but its owner is then null and nothing is shown.
        if (!g_CentralCommand.GetCurrentPicture())
            return false;
        wxWindow* owner = OwnerOfCurrent();
        // A dynamic_cast of a null owner gives null, so both branches are skipped without a test
        // of their own.
        if (auto* view = dynamic_cast<wxPictureView*>(owner))
            view->ShowObject(itemId, zone);
        else if (auto* window = dynamic_cast<wxPictureWindow*>(owner))
            window->ShowObject(itemId, zone);
        return true;
    }

    bool ClearChangeZone(int32_t zone) override
    {
        if (!g_CentralCommand.GetCurrentPicture())
            return false;
        wxWindow* owner = OwnerOfCurrent();
        if (auto* view = dynamic_cast<wxPictureView*>(owner))
            view->UpdatePicture(zone);
        else if (auto* window = dynamic_cast<wxPictureWindow*>(owner))
            window->UpdatePicture(zone);
        return true;
    }

    void GridSteps(int32_t& width, int32_t& height) override
    {
        width = g_UserOptions.gridWidth;
        height = g_UserOptions.gridHeight;
    }

    // Position and size are those of the whole window in screen pixels. Both arrays stay untouched
    // when the result is false.
    bool Locate(int32_t position[2], int32_t size[2]) override
    {
        PictureBase_2D* picture = Current2DPicture();
        wxWindow* owner = picture ? picture->GetOwner() : nullptr;
        if (!owner)
            return false;
        // A pane stands for its floating window; the view for itself.
        wxWindow* shown = dynamic_cast<wxPictureWindow*>(owner) && owner->GetParent() ? owner->GetParent() : owner;
        const wxPoint at = shown->GetScreenPosition();
        const wxSize extent = shown->GetSize();
        position[0] = at.x;
        position[1] = at.y;
        size[0] = extent.x;
        size[1] = extent.y;
        return true;
    }

private:
    static wxWindow* OwnerOfCurrent()
    {
        PictureBase_2D* picture = Current2DPicture();
        return picture ? picture->GetOwner() : nullptr;
    }
};

} // namespace

void InstallDisplayBuiltInsLink()
{
    // Both registrations receive the object's address, so it is static and stays valid after this
    // function returns.
    static PictureDisplayLink link;
    InstallDisplayPictures(&link);
    SetCurrent2DWindowLocator(&link);
}

} // namespace tarvik
