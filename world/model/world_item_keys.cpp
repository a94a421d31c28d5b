// The keys by which stored links find the shapes of the simulation's items
// below the world root: the item's id for its own shape, and the id, "." and
// the element's position for the shape of one of its display elements (a
// text plane). Ids are kept by the configuration, so a key made before a
// save finds the same shape after the load.
#include "engine/scene/engine_item.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/object_system.h"
#include "world/model/shape_handle.h"

#include <charconv>

namespace tarvik {

namespace {

PortalShape* ShapeOfHandle(const ItemShape* shape)
{
    auto* handle = dynamic_cast<const ShapeHandle*>(shape);
    return handle ? handle->Get() : nullptr;
}

// A decimal number of digits only, the whole text.
bool ParseNumber(std::string_view text, int32_t& out)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && at == text.data() + text.size();
}

class ShapeKeys final : public WorldItemKeys {
public:
    std::string KeyOf(const EngineItem& item) const override
    {
        const auto* shape = dynamic_cast<const PortalShape*>(&item);
        const SimObjBase* owner = shape ? shape->GetSimObject() : nullptr;
        if (!owner || owner->id <= 0)
            return {};
        if (ShapeOfItem(owner) == shape)
            return std::to_string(owner->id);
        const auto& elements = owner->drawing.elements;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i] && ShapeOfHandle(elements[i]->item3D.get()) == shape)
                return std::to_string(owner->id) + "." + std::to_string(i);
        return {};
    }

    EngineItem* ItemOf(std::string_view key) const override
    {
        const std::size_t dot = key.find('.');
        int32_t id = 0, element = -1;
        if (!ParseNumber(key.substr(0, dot), id) ||
            (dot != std::string_view::npos && !ParseNumber(key.substr(dot + 1), element)))
            return nullptr;
        SimulationObjectSystem* system = GetLiveObjectSystem();
        const SimObjBase* owner = system && id > 0 ? system->FindItem(id) : nullptr;
        if (!owner)
            return nullptr;
        if (element < 0)
            return ShapeOfItem(owner);
        const auto& elements = owner->drawing.elements;
        if (static_cast<std::size_t>(element) >= elements.size() || !elements[static_cast<std::size_t>(element)])
            return nullptr;
        return ShapeOfHandle(elements[static_cast<std::size_t>(element)]->item3D.get());
    }
};

} // namespace

void InstallWorldItemKeys()
{
    static ShapeKeys keys;
    SetWorldItemKeys(&keys);
}

} // namespace tarvik
