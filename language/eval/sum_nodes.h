#pragma once
// Sums of vector elements ("v[i - 1] + v[i] + v[i + 1]"): a chain of
// additions and subtractions whose operands are all float or int element
// reads is computed by its top node in one pass over the element nodes, in
// the order and with the float arithmetic of the chain, without a call per
// operator. The operator nodes of the chain stay in the tree as they were
// built; each element node still keeps the index it last read.
#include "language/eval/operator_nodes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tarvik {

// The element reads of a chain in evaluation order, and which of them are
// subtracted from the running sum (never the first).
class ElementTerms {
public:
    static constexpr int kMost = 8;

    float Sum() const
    {
        float sum = elements_[0]->ElementNumber();
        for (int k = 1; k < count_; ++k) {
            const float term = elements_[k]->ElementNumber();
            sum = (subtracted_ >> k) & 1u ? sum - term : sum + term;
        }
        return sum;
    }
    // The same where all terms are float elements of one vector at one
    // variable plus or minus constants ("v[i - 1] + v[i] + v[i + 1]"): the
    // variable and the vector's list are read once, as nothing the sum does
    // can change them.
    float StencilSum() const
    {
        const float variable = elements_[0]->Index().Variable();
        const NumObjList& values = elements_[0]->List()->Elements();
        const int count = values.Count();
        float sum = 0.0f;
        for (int k = 0; k < count_; ++k) {
            HSANVectorNOL& node = *elements_[k];
            const int32_t index = node.Index().IndexOf(variable);
            node.CheckIndex(index, count);
            const float term = *static_cast<const float*>(ValueStorage(*values.At(index)));
            if (k == 0)
                sum = term;
            else
                sum = (subtracted_ >> k) & 1u ? sum - term : sum + term;
        }
        return sum;
    }
    float Value() const { return stencil_ ? StencilSum() : Sum(); }
    int Count() const { return count_; }
    bool Stencil() const { return stencil_; }

protected:
    std::array<HSANVectorNOL*, kMost> elements_{};
    uint32_t subtracted_ = 0;
    int count_ = 0;
    bool stencil_ = false;

    friend std::unique_ptr<HighSpeedAlphaNode> FuseElementSum(bool, std::unique_ptr<HighSpeedAlphaNode>&,
                                                              std::unique_ptr<HighSpeedAlphaNode>&);
};

// The chain's top node, of its operator's class.
template <class Operator>
class HSANElementSum final : public Operator, public ElementTerms {
public:
    HSANElementSum(std::unique_ptr<HighSpeedAlphaNode> left, std::unique_ptr<HighSpeedAlphaNode> right)
    {
        this->first = std::move(left);
        this->second = std::move(right);
        inline_.SetOther([](const InlineNumber& n) { return static_cast<const ElementTerms*>(n.Data())->Value(); },
                         [](const InlineNumber& n) {
                             return IsTrue(static_cast<const ElementTerms*>(n.Data())->Value());
                         },
                         static_cast<const ElementTerms*>(this));
    }
    float GetNumber() override { return Value(); }
    bool Truth() override { return IsTrue(Value()); }
    const InlineNumber* Inline() const override { return evaluationFusion ? &inline_ : nullptr; }

private:
    InlineNumber inline_;
};

// The addition (or subtraction) of `right` to `left` as a fused sum when
// `right` is an element read and `left` two element reads added or
// subtracted, or such a sum with room for one more term; else null, and
// both operands are left as they are.
std::unique_ptr<HighSpeedAlphaNode> FuseElementSum(bool subtract, std::unique_ptr<HighSpeedAlphaNode>& left,
                                                   std::unique_ptr<HighSpeedAlphaNode>& right);

} // namespace tarvik
