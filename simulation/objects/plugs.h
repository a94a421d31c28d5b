#pragma once
// Four small kinds of programmable object: a custom object that starts
// without variables, a plug whose ports take any type, the system's reserved
// plug that takes every otherwise unconnected port, and the stand-in for an
// item whose kind the type library does not know.
#include "simulation/objects/simobj.h"

namespace tarvik {

class CustomSimObj : public SimObj {
public:
    CustomSimObj();
    bool IsKindOf(int32_t kind) const override { return kind == kTypeCustom || SimObj::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<CustomSimObj>(); }
};

class Plug : public SimObj {
public:
    Plug();
    bool IsKindOf(int32_t kind) const override { return kind == kTypePlug || SimObj::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<Plug>(); }
    bool PrepareBuild(SimulationObjectSystem* system) override;
    virtual bool PruneAndInitialize(int16_t level); // 38
};

class PlugReserved : public Plug {
public:
    PlugReserved();
    bool IsKindOf(int32_t kind) const override { return kind == kTypePlugReserved || Plug::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<PlugReserved>(); }
    void BeginUsageScan() override {}
    void RemoveUnused() override {}
};

class UnknownItem : public PlugReserved {
public:
    UnknownItem();
    bool IsKindOf(int32_t kind) const override { return kind == kTypeUnknownItem || PlugReserved::IsKindOf(kind); }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<UnknownItem>(); }
    bool IsDuplicate() override { return false; }
};

} // namespace tarvik
