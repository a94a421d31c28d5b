#pragma once
// Bases of the concrete servers and tags. A concrete server derives from
// MorvaneBase and Bits16, a concrete tag from DCSItem and Bits16, so the
// BitsInterface operations of every item are those of Bits16.
#include "dcs/interfaces.h"

namespace tarvik {

class MorvaneBase : public DCSIServer {
public:
    ~MorvaneBase() override = default;
};

class DCSItem : public DCSIItem {
public:
    ~DCSItem() override = default;
};

class Bits16 : public virtual BitsInterface, public virtual ISerialize {
public:
    virtual ~Bits16() = default;

    int GetBits() const override { return static_cast<int>(flags_); }
    int ApplyBits(int value, int mode) override;
    void SetBit(unsigned index, bool on) override;
    bool TestBit(unsigned index, bool expected) const override;
    // The flags as one 32-bit word; a reading repository replaces them.
    SerializeStatus Serialize(IRepository* repository) override;

    // Bit n has the value 1 << n.
    bool HasBit(unsigned index) const { return (flags_ >> index) & 1u; }
    void SetFlag(unsigned index) { flags_ |= 1u << index; }
    void ClearFlag(unsigned index) { flags_ &= ~(1u << index); }

private:
    uint32_t flags_ = 0;
};

} // namespace tarvik
