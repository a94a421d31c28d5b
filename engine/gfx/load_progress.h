#pragma once
// The progress display of a scene load: the loader sets the total from the
// scene file, and the slot reader counts one step per slot.
#include <cstdint>

namespace tarvik {

class LoadProgressInterface {
public:
    virtual ~LoadProgressInterface() = default;               // 0
    // Stores the total and starts from 0; implementations call this, then show it.
    virtual void Begin(uint32_t total)                         // 1
    {
        totalSteps = total;
        stepsDone = 0;
    }
    // Counts one step, never beyond the total, and shows the new position.
    virtual bool Step() = 0;                                   // 2

    uint32_t GetStepsDone() const { return stepsDone; }
    uint32_t GetTotalSteps() const { return totalSteps; }

protected:
    // The counting rule every implementation shares; true when it moved.
    bool Advance()
    {
        if (stepsDone >= totalSteps)
            return false;
        ++stepsDone;
        return true;
    }

    uint32_t stepsDone = 0;
    uint32_t totalSteps = 0;
};

} // namespace tarvik
