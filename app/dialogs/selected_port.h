#pragma once
// The command hub keeps the selected port as an index into the ports of the
// selected object; these name "none" and resolve the index to the port.
#include <cstdint>

#include "app/central_command.h"
#include "simulation/objects/simobj.h"

namespace tarvik {

inline constexpr int32_t kNoSelectedPort = -1;

// The selected port, or null when no port of the selected object is selected.
inline Port* SelectedPort()
{
    const SimObj* object = g_CentralCommand.selectedSimObj;
    const int32_t index = g_CentralCommand.selectedPort;
    if (!object || index < 0 || static_cast<std::size_t>(index) >= object->ports.size())
        return nullptr;
    return object->ports[static_cast<std::size_t>(index)].get();
}

} // namespace tarvik
