#pragma once
// A set of ring corners by their index in the ring as it was built. Ear
// clipping only ever removes nodes from a ring, so index order stays ring
// order, and "the next corner of the set after this node" is a search for
// the next set bit; a second level of bits, one per word, keeps that search
// short across long runs of corners outside the set.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

class CornerSet {
public:
    explicit CornerSet(size_t n) : words_((n + 63) / 64), summary_((words_.size() + 63) / 64) {}

    void Set(size_t i)
    {
        words_[i / 64] |= uint64_t{1} << (i % 64);
        summary_[i / 4096] |= uint64_t{1} << (i / 64 % 64);
    }
    void Clear(size_t i)
    {
        uint64_t& w = words_[i / 64];
        w &= ~(uint64_t{1} << (i % 64));
        if (w == 0)
            summary_[i / 4096] &= ~(uint64_t{1} << (i / 64 % 64));
    }
    bool Has(size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }
    // The first member at or after i; npos when there is none.
    size_t Next(size_t i) const
    {
        size_t w = i / 64;
        if (w >= words_.size())
            return npos;
        const uint64_t here = words_[w] & (~uint64_t{0} << (i % 64));
        if (here)
            return w * 64 + static_cast<size_t>(std::countr_zero(here));
        ++w;
        size_t s = w / 64;
        if (s >= summary_.size())
            return npos;
        uint64_t mask = w % 64 ? summary_[s] & (~uint64_t{0} << (w % 64)) : summary_[s];
        while (!mask) {
            if (++s >= summary_.size())
                return npos;
            mask = summary_[s];
        }
        w = s * 64 + static_cast<size_t>(std::countr_zero(mask));
        return w * 64 + static_cast<size_t>(std::countr_zero(words_[w]));
    }
    static constexpr size_t npos = SIZE_MAX;

private:
    std::vector<uint64_t> words_;
    std::vector<uint64_t> summary_; // bit w: word w has a member
};

} // namespace tarvik
