/*
 * Changes a set of sixteen flags by mask, by single index or from a repository. ApplyBits masks
 * off the upper half of the word after each change, and SetBit refuses an index of 16 or more, so
 * bits 16 to 31 stay clear.
 */
#include "dcs/bases.h"

#include <stdexcept>

namespace tarvik {

int Bits16::ApplyBits(int value, int mode)
{
    const uint32_t v = static_cast<uint32_t>(value);
    // An unknown mode changes nothing. Example for mode 4: 0x0F0F with 0x00FF gives 0x0FF0.
    switch (mode) {
    case 0: flags_ = v; break;
    case 1: flags_ &= ~v; break;
    case 2: flags_ &= v; break;
    case 3: flags_ |= v; break;
    case 4: flags_ ^= v; break;
    default: break;
    }
    flags_ &= 0xFFFFu;
    return static_cast<int>(flags_);
}

void Bits16::SetBit(unsigned index, bool on)
{
    if (index >= 16)
        throw std::out_of_range("bitset");
    if (on)
        SetFlag(index);
    else
        ClearFlag(index);
}

bool Bits16::TestBit(unsigned index, bool expected) const
{
    if (index >= 16)
        throw std::out_of_range("bitset");
    return HasBit(index) == expected;
}

SerializeStatus Bits16::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    if (repository->IsWriting()) {
        repository->Write(static_cast<uint32_t>(GetBits()));
    } else if (repository->IsReading()) {
        uint32_t value = flags_;
        repository->Read(value);
        if (repository->Failed())
            return 0;
        // Loading goes through ApplyBits so that stray upper bits are dropped.
        ApplyBits(static_cast<int>(value), 0);
    }
    return repository->Failed() ? 0 : 1;
}

} // namespace tarvik
