#include "engine/gfx/input_device.h"

namespace tarvik {

namespace {

std::list<InputDeviceHandler*>& Handlers()
{
    static std::list<InputDeviceHandler*> handlers;
    return handlers;
}

bool inputActive = false;

} // namespace

InputDeviceHandler::InputDeviceHandler(WindowHandle window) : window(window)
{
    Handlers().push_back(this);
}

InputDeviceHandler::~InputDeviceHandler()
{
    Handlers().remove(this);
}

InputDevice::InputDevice()
{
    for (int32_t id = 0; id <= 6; ++id)
        controls[id];
}

const std::list<InputDeviceHandler*>& GetInputDeviceHandlers()
{
    return Handlers();
}

void SetInputActive(bool active)
{
    inputActive = active;
    for (InputDeviceHandler* handler : Handlers())
        handler->UpdateAcquisition();
}

bool GetInputActive()
{
    return inputActive;
}

} // namespace tarvik
