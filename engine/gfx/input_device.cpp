#include "engine/gfx/input_device.h"

#include "core/base/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

void InputDevice::AddDevice(std::string name, std::string value)
{
    // A list that was filled by names alone gets empty values first, so that both stay in step.
    deviceValues.resize(deviceNames.size());
    deviceNames.push_back(std::move(name));
    deviceValues.push_back(std::move(value));
}

std::string InputDevice::DeviceValue(size_t index) const
{
    return index < deviceValues.size() ? deviceValues[index] : std::string();
}

std::string InputDevice::DeviceNameOf(const std::string& value) const
{
    if (value.empty())
        return {};
    for (size_t i = 0; i < deviceNames.size() && i < deviceValues.size(); ++i)
        if (deviceValues[i] == value)
            return deviceNames[i];
    return {};
}

void InputDevice::LoadMappings()
{
    if (mappingFile.empty())
        return;
    // Only a regular file, as for the other settings files: opening a FIFO
    // would wait for a writer for ever, and a device might never end.
    const int fd = ::open(mappingFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // A mappings file is a few hundred bytes; more than this is not one.
    constexpr size_t kLimit = 1 << 16;
    std::string text(kLimit, '\0');
    size_t used = 0;
    while (used < kLimit) {
        const ssize_t got = ::read(fd, text.data() + used, kLimit - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(used);
    mappings = ReadInputMappings(text);
}

bool InputDevice::SaveMappings(std::string* error) const
{
    if (mappingFile.empty()) {
        if (error)
            *error = "no file for the input mappings";
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(mappingFile).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return WriteFileAtomically(mappingFile, WriteInputMappings(mappings), error);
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
