#pragma once
// The picture that stands for the 3D walk window among the hub's pictures.
// While the walk window has the keyboard focus it is the current picture, so
// that keys go to it and the 2D display built-ins find no 2D picture to act
// on. It draws nothing; its only content is a hot-key list of its own.
#include <cstdint>
#include <vector>

#include "app/central_command.h"
#include "simulation/runtime/hot_key.h"

class wxKeyEvent;
class wxWindow;

namespace tarvik {

class PictureBase_3D : public PictureBase {
public:
    // The owner handles the GenericEvent of type 2 that a display-element
    // hot key sends. The picture is never registered with the hub.
    explicit PictureBase_3D(wxWindow* owner);
    // Gives the current picture back when it is still this one.
    ~PictureBase_3D() override;
    PictureBase_3D(const PictureBase_3D&) = delete;
    PictureBase_3D& operator=(const PictureBase_3D&) = delete;

    bool OnKey(wxKeyEvent& event) override { return HandleKey(event); }
    // True when the key was used: only a key-down that matches a hot key of
    // a display element, which the owner then activates.
    bool HandleKey(wxKeyEvent& event);
    // The key as a virtual-key code with modifier flags (1 Ctrl, 2 Alt, 4 Shift).
    bool HandleVirtualKey(int32_t keyCode, uint16_t modifiers);

    // The owner gained the keyboard focus: this picture becomes current.
    void MakeCurrent();
    // The owner goes: while this picture is current the main picture becomes
    // current again; any other current picture stays. The hot keys go.
    void Release();

    std::vector<HotKey>& HotKeys() { return hotKeys_; }
    wxWindow* GetOwner() const { return owner_; }

private:
    wxWindow* owner_;
    std::vector<HotKey> hotKeys_;
};

} // namespace tarvik
