/*
 * Puts a maker for the ground shape's code into the table that record reading consults, and takes
 * it out again.
 */
#include "world/model/shape_makers.h"

#include "world/model/portal_ground.h"
#include "world/model/shape_file.h"

namespace tarvik {

void RegisterWorldShapeMakers()
{
    RegisterShapeMaker(GroundShapeCode, [](int32_t, const ShapeContext& context) {
        return std::unique_ptr<PortalShape>(std::make_unique<PortalGround>(context, 0.0f, 0.0f, true));
    });
}

void UnregisterWorldShapeMakers()
{
    // An empty maker erases the entry.
    RegisterShapeMaker(GroundShapeCode, nullptr);
}

} // namespace tarvik
