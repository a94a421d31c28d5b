// What the world editor's walk view asks of the shell: its 3D picture, the
// command hub's handler runs and refresh hold, and the user options' pitch
// limits.
#include "app/walk_view_link.h"

#include "app/central_command.h"
#include "app/user_options.h"
#include "app/views/picture_base_3d.h"
#include "world/editor/walk_view.h"

namespace tarvik {

namespace {

class ShellWalkPicture final : public WalkPicture {
public:
    explicit ShellWalkPicture(wxWindow* owner) : picture(owner) {}
    void MakeCurrent() override { picture.MakeCurrent(); }

private:
    PictureBase_3D picture; // gives the previous picture back when it goes
};

class ShellWalkViewLink final : public WalkViewShell {
public:
    std::unique_ptr<WalkPicture> MakePicture(wxWindow* owner) override
    {
        return std::make_unique<ShellWalkPicture>(owner);
    }
    void CallHandler(ProcedureForSimObj* handler) override { g_CentralCommand.CallHandler(handler); }
    void HoldRefresh(bool hold) override
    {
        if (hold)
            g_CentralCommand.refreshSuspended = true;
        else
            g_CentralCommand.ResumeRefresh();
    }
    float MaxPanAngleUp() const override { return g_UserOptions.maxPanAngleUp; }
    float MaxPanAngleDown() const override { return g_UserOptions.maxPanAngleDown; }
};

} // namespace

void InstallWalkViewLink()
{
    InstallWalkViewShell(std::make_unique<ShellWalkViewLink>());
}

} // namespace tarvik
