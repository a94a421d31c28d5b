#pragma once
// A walking area of the scene: a named region the viewer walks in. Areas are
// held by counted `WalkingAreaReference`s (the scene's list, locations, links'
// back references observe).
#include "engine/scene/pointer.h"

#include <string>

namespace tarvik {

class WalkingArea : public Pointer {
public:
    int GetType() const override { return PointerTypeWalkingArea; }

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }

private:
    std::string name;
};

} // namespace tarvik
