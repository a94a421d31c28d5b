#pragma once
// The shareable holder of what constrains walking in one area: its exclusion
// zones, and the walk graph built from them (never stored; rebuilt from the
// zones). Items and walking areas refer to theirs through a
// `WalkDataReference`.
//
// Walk data record: exactly the zones record (exclusion_zones.h).
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/pointer.h"
#include "engine/scene/walk_graph.h"

#include <memory>

namespace tarvik {

class WalkData : public Pointer {
public:
    WalkData();
    ~WalkData() override;

    void Save(Archive& archive) const;
    // Reads the zones record into the zones in place.
    void Load(Archive& archive, float version);

    ExclusionZones& GetZones() { return *zones; }
    const ExclusionZones& GetZones() const { return *zones; }
    EngineWalkData* GetWalkGraph() const { return walkGraph.get(); }
    void SetWalkGraph(std::unique_ptr<EngineWalkData> graph) { walkGraph = std::move(graph); }
    void DiscardWalkGraph() { walkGraph.reset(); }

private:
    std::unique_ptr<ExclusionZones> zones; // never null
    std::unique_ptr<EngineWalkData> walkGraph;
};

} // namespace tarvik
