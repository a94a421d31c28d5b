#pragma once
// Direct input for the views: a handler reads the mouse and the keyboard of
// one window, polled once per frame; the walk windows switch every handler on
// and off through one flag. `InputDevice` lists the machine's input devices
// and keeps the engine's control map and the walk actions' input mappings.
// The back ends implement the devices.
#include "engine/gfx/input_mappings.h"
#include "engine/gfx/object_factory.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class InputDeviceHandler {
public:
    // Registers the handler in the list that SetInputActive walks.
    explicit InputDeviceHandler(WindowHandle window);
    InputDeviceHandler(const InputDeviceHandler&) = delete;
    InputDeviceHandler& operator=(const InputDeviceHandler&) = delete;

    virtual void ReleaseAll() {}                // 0
    virtual ~InputDeviceHandler();              // 1
    // Takes the devices while input is active and the handler enabled, else lets them go.
    virtual void UpdateAcquisition() = 0;       // 2
    // Reads the mouse movement and buttons and the key states of this frame.
    virtual void Poll() = 0;                    // 3

    void Enable() { enabled = true; }
    void Disable() { enabled = false; }
    bool IsEnabled() const { return enabled; }
    WindowHandle GetWindow() const { return window; }
    // Down when the high bit of the key's byte is set.
    bool IsKeyDown(uint8_t code) const { return (keys[code] & 0x80) != 0; }

    // The mouse movement of the last poll.
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t mouseWheel = 0;
    std::array<bool, 4> buttons{};
    // One byte per key code of the engine's key table.
    std::array<uint8_t, 256> keys{};
    bool flag = false;

protected:
    WindowHandle window;
    bool enabled = true;
};

class InputDevice {
public:
    // The control map starts with the keys 0 to 6, each with an empty list.
    InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    virtual ~InputDevice() = default;           // 0
    // Appends the name of every attached device; the list is not cleared first.
    virtual void EnumerateDevices() = 0;        // 1

    // Lists one device: its name as the user sees it and its device value.
    void AddDevice(std::string name, std::string value);
    // The device value of the listed device at `index`; empty when it has none.
    std::string DeviceValue(size_t index) const;
    // The name of the first listed device with that value; empty when none is.
    std::string DeviceNameOf(const std::string& value) const;

    // Reads the mappings from `mappingFile`; without a file the defaults stay.
    void LoadMappings();
    // Writes them to `mappingFile` atomically; false when that failed or no file is set.
    bool SaveMappings(std::string* error = nullptr) const;

    std::vector<std::string> deviceNames;
    std::vector<std::string> deviceValues; // beside deviceNames
    std::map<int32_t, std::list<int32_t>> controls;
    InputMappings mappings = DefaultInputMappings();
    // Where the mappings are kept between runs; empty: for this run only.
    std::string mappingFile;
};

// Every live handler, in the order made.
const std::list<InputDeviceHandler*>& GetInputDeviceHandlers();
// Stores the flag and lets every handler take or let go of its devices.
void SetInputActive(bool active);
bool GetInputActive();

} // namespace tarvik
