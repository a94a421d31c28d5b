/*
 * Creates, stores and copies the walking constraints of one area. Only the zones take part in
 * saving, loading and copying; the walk graph is left alone by all three.
 */
#include "engine/scene/walk_data.h"

#include <algorithm>

namespace tarvik {

WalkData::WalkData() : zones(std::make_unique<ExclusionZones>()) {}

WalkData::~WalkData()
{
    // Members would otherwise be destroyed in reverse order of declaration, the graph before the
    // zones.
    zones.reset();
    walkGraph.reset();
}

void WalkData::Save(Archive& archive) const
{
    zones->Save(archive);
}

void WalkData::Load(Archive& archive, float version)
{
    zones->Load(archive, version);
}

void WalkDataReference::CopyWalkDataFrom(const WalkDataReference& source)
{
    if (source.IsEmpty()) {
        if (!IsEmpty())
            Assign(WalkDataReference());
        return;
    }
    if (IsEmpty())
        Assign(WalkDataReference(new WalkData()));
    ExclusionZones& to = Get()->GetZones();
    const ExclusionZones& from = source->GetZones();
    if (&to != &from) {
        // Layer by layer over those present, then trimmed or extended.
        const std::size_t common = std::min(to.layers.size(), from.layers.size());
        // With 3 layers here and 5 in the source, three are assigned and two appended; with 5 here
        // and 3 there, the last two are dropped.
        for (std::size_t i = 0; i < common; ++i)
            to.layers[i] = from.layers[i];
        to.layers.resize(common);
        to.layers.insert(to.layers.end(), from.layers.begin() + static_cast<std::ptrdiff_t>(common),
                         from.layers.end());
    }
    to.firstFlag = from.firstFlag;
    to.secondFlag = from.secondFlag;
}

} // namespace tarvik
