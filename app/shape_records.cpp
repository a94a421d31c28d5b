#include "app/shape_records.h"

#include "engine/scene/scene_engine.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_handle.h"

namespace tarvik {

namespace {

class ProgramShapeRecords final : public ShapeRecordServices {
public:
    // Items are read in the order of their ids and an area is made before the
    // items in it, so the area's shape is there when its members' come.
    std::unique_ptr<ItemShape> ReadItemShape(Archive& ar, float version, SimObjBase* owner) override
    {
        parentSlot = TheSceneEngine.GetWorldRoot();
        if (owner && owner->processAreaId != 0)
            if (PortalShape* area = ShapeOfItem(GetSimulationExecutive().system.FindItem(owner->processAreaId)))
                parentSlot = area->GetSlot();
        return ShapeRecordServices::ReadItemShape(ar, version, owner);
    }
    // Items get no shape of their own until one is made for them in the 3D world.
    std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase*, bool) override { return nullptr; }
    std::unique_ptr<ItemShape> CopyShape(const ItemShape& shape, SimObjBase* owner, bool) override
    {
        const auto* handle = dynamic_cast<const ShapeHandle*>(&shape);
        if (!handle || !handle->Get())
            return nullptr;
        std::unique_ptr<PortalShape> copy = handle->Get()->Clone(createNodes);
        copy->SetSimObject(owner);
        return std::make_unique<ShapeHandle>(std::move(copy));
    }
    void HangItemUnderArea(SimObjBase*) override {}
};

} // namespace

void InstallShapeRecords()
{
    static bool registered = false;
    if (!registered) {
        RegisterGroundShape();
        RegisterAreaShape();
        RegisterProcessAreaShape();
        RegisterStairwayShape();
        RegisterPipeShape();
        RegisterEmptyShape();
        RegisterPolyObjectShape();
        registered = true;
    }
    static ProgramShapeRecords records;
    if (!GetItemShapeServices())
        SetItemShapeServices(&records);
}

} // namespace tarvik
