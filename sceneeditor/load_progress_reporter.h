#pragma once
// The scene load's progress as the shell shows it: no window of its own, the
// status text "Loading: 3D Ex" and one progress step of the hub's display
// (the splash window while it is open) per Begin.
#include "engine/gfx/load_progress.h"

namespace tarvik {

class wxTarvikLoadDialog final : public LoadProgressInterface {
public:
    wxTarvikLoadDialog() = default;
    void Begin(uint32_t total) override;
    bool Step() override;
};

} // namespace tarvik
