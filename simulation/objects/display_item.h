#pragma once
// The class of the last prototype of the type library: a plain item (type id
// 1) that stands for 2D display elements, with its own destructor.
#include "simulation/objects/simobj_base.h"

namespace tarvik {

class DisplayElement2D : public SimObjBase {
public:
    ~DisplayElement2D() override = default;
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<DisplayElement2D>(); }
};

} // namespace tarvik
