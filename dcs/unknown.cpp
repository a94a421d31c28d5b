#include "dcs/unknown.h"

namespace tarvik {

uint32_t DCSIUnknown::AddRef()
{
    if (count_ != kSaturated)
        ++count_;
    return count_;
}

uint32_t DCSIUnknown::Release()
{
    // A count that would wrap is refused: 0 has no reference to give back and a
    // saturated object stays pinned (see RefCount).
    if (count_ == 0)
        return 0;
    if (count_ == kSaturated)
        return kSaturated;
    const uint32_t result = static_cast<uint32_t>(count_) - 1;
    if (--count_ == 0)
        OnFinalRelease();
    return result;
}

int32_t DCSIUnknown::QueryInterface(const void*, void** out)
{
    // Without a place to put it, a reference taken here could never be given back.
    if (!out)
        return -1;
    AddRef();
    *out = this;
    return 0;
}

} // namespace tarvik
