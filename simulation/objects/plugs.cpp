/*
 * Sets up four kinds of programmable object, where each constructor runs after its base's, so the
 * type id and description set last are the ones that stay.
 */
#include "simulation/objects/plugs.h"

namespace tarvik {

CustomSimObj::CustomSimObj() {
    typeId = kTypeCustom;
    staticVariables.Clear();
    dynamicVariables.Clear();
}

Plug::Plug() {
    typeId = kTypePlug;
    SetDescription("Plug");
}

bool Plug::PrepareBuild(SimulationObjectSystem* system) {
    AddPortTemplate("plug", kPortReservedPlug);
    return SimObj::PrepareBuild(system);
}

bool Plug::PruneAndInitialize(int16_t level) {
    // The search starts afresh after each removal because RemovePort changes the list being
    // walked; the loop ends once every port left has a peer.
    for (;;) {
        Port* unconnected = nullptr;
        for (auto& port : ports)
            if (!port->peer) {
                unconnected = port.get();
                break;
            }
        if (!unconnected)
            break;
        RemovePort(unconnected);
    }
    return Initialize(level);
}

PlugReserved::PlugReserved() {
    typeId = kTypePlugReserved;
    SetDescription("Plug (reserved)");
}

UnknownItem::UnknownItem() {
    typeId = kTypeUnknownItem;
    SetDescription("Unknown Item");
}

} // namespace tarvik
