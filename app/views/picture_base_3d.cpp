// The walk window's picture: its hot keys and its turn as the current picture.
#include "app/views/picture_base_3d.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/window.h>

#include "app/generic_event.h"
#include "app/user_options.h"
#include "app/virtual_keys.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

namespace {
// The user-options bit that lets hot keys act.
constexpr uint32_t kHotKeysEnabled = 0x10;
} // namespace

// The owner pointer is only stored. HandleVirtualKey checks it for null before sending to it.
PictureBase_3D::PictureBase_3D(wxWindow* owner) : owner_(owner) {}

PictureBase_3D::~PictureBase_3D()
{
    // The hub keeps the current picture as a plain pointer, so it must let go of this one before
    // the memory does.
    Release();
}

void PictureBase_3D::MakeCurrent()
{
    g_CentralCommand.SetCurrentPicture(this);
}

void PictureBase_3D::Release()
{
    if (g_CentralCommand.currentPicture == this)
        g_CentralCommand.RestoreCurrentPicture();
    hotKeys_.clear();
}

bool PictureBase_3D::HandleKey(wxKeyEvent& event)
{
    // A single key press also brings char and key-up events. Answering those too would activate
    // the element more than once.
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return false;
    uint16_t modifiers = 0;
    if (event.ControlDown())
        modifiers |= 1;
    if (event.AltDown())
        modifiers |= 2;
    if (event.ShiftDown())
        modifiers |= 4;
    return HandleVirtualKey(VirtualKeyFromWxKey(event.GetKeyCode()), modifiers);
}

bool PictureBase_3D::HandleVirtualKey(int32_t keyCode, uint16_t modifiers)
{
    // With hotKeysOnlyRunning set, keys act only in run state 1. The option bit must be set in
    // either case.
    if ((g_UserOptions.hotKeysOnlyRunning && GetSimulationExecutive().runState != 1) ||
        !g_UserOptions.IsFlagSet(kHotKeysEnabled))
        return false;
    // The three modifier bits must match exactly: Ctrl+Shift arrives as 5 and does not fire a key
    // stored with 1. The first match decides, so a later record with the same key is not reached.
    auto key = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const HotKey& k) {
        return k.keyCode == keyCode && (k.modifiers & 7) == (modifiers & 7);
    });
    if (key == hotKeys_.end() || key->kind != HotKey::kDisplayElement)
        return false;
    // By ids: the owner's handler may rebuild what the record points at.
    NODrawingData* element = key->GetDisplayElement();
    GenericEvent activate(2);
    // An element without owner is sent with owner id 0.
    activate.value = element && element->owner ? element->owner->id : 0;
    activate.secondValue = element ? element->id : 0;
    if (owner_)
        owner_->GetEventHandler()->ProcessEvent(activate);
    return true;
}

} // namespace tarvik
