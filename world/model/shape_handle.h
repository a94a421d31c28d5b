#pragma once
// How the simulation objects hold the shapes that anchor them, and the part of
// their shape services that moves shape records in and out of a configuration.
#include "simulation/objects/drawing_data.h"
#include "world/model/portal_shape.h"

#include <memory>

namespace tarvik {

// The 3D shape of a simulation object. It owns the shape; the shape's slot
// goes with the shape, so dropping the handle removes the item exactly once.
class ShapeHandle : public ItemShape {
public:
    explicit ShapeHandle(std::unique_ptr<PortalShape> shape) : shape(std::move(shape)) {}
    ~ShapeHandle() override = default;

    PortalShape* Get() const { return shape.get(); }
    void LinkElement(NODrawingData* element) override;
    std::unique_ptr<PortalShape> Release() { return std::move(shape); }

private:
    std::unique_ptr<PortalShape> shape;
};

// The shape that an item's handle holds, or null.
PortalShape* ShapeOfItem(const SimObjBase* item);

// The slot below which an item's shape hangs: its process area's shape's slot
// (the area found by id while a load has not linked it yet), else the scene's
// world root (null without a scene). Never the geometry root: every load and
// ClearScene empties that, and the shapes' slots belong to their items.
EngineSlot* ShapeParentSlotFor(const SimObjBase* item);

// Installs the keys by which stored item links find the items' shapes below
// the world root (world_item_keys.cpp); a second call changes nothing.
void InstallWorldItemKeys();

// Registers every shape class of the portal world with the record factory;
// a second call changes nothing.
void RegisterShapeClasses();

// Shape records of the simulation objects: WriteItemShape writes the handle's
// shape through WriteShapeFile, ReadItemShape reads one through ReadShapeFile
// (with this part's node switch held for the time of the read) below
// ShapeParentSlotFor(owner) and refits its box. The editor's host derives
// from it and adds the other services.
class ShapeRecordServices : public ItemShapeServices {
public:
    void WriteItemShape(Archive& ar, const ItemShape& shape) override;
    std::unique_ptr<ItemShape> ReadItemShape(Archive& ar, float version, SimObjBase* owner) override;

    // Whether read shapes get scene nodes.
    bool createNodes = true;
};

} // namespace tarvik
