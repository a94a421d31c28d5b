/*
 * Grows a chain of element additions and subtractions one term at a time: the first fused node
 * joins a pair with a third element, and a later call extends the sum on its left. Nothing is
 * moved until the operand checks have passed, so on null the caller still holds both operands. The
 * new node then owns them, which keeps the collected element pointers valid.
 */
#include "language/eval/sum_nodes.h"

namespace tarvik {

std::unique_ptr<HighSpeedAlphaNode> FuseElementSum(bool subtract, std::unique_ptr<HighSpeedAlphaNode>& left,
                                                   std::unique_ptr<HighSpeedAlphaNode>& right)
{
    if (!evaluationFusion || !left || !right || FormOf(*right) != OperandForm::Element)
        return nullptr;
    std::array<HSANVectorNOL*, ElementTerms::kMost> elements{};
    uint32_t subtracted = 0;
    int count = 0;
    if (const auto* sum = dynamic_cast<const ElementTerms*>(left.get())) {
        if (sum->Count() >= ElementTerms::kMost)
            return nullptr;
        elements = sum->elements_;
        subtracted = sum->subtracted_;
        count = sum->Count();
    } else {
        const InlineNumber* pair = left->Inline();
        if (!pair || pair->LeftForm() != OperandForm::Element || pair->RightForm() != OperandForm::Element)
            return nullptr;
        if (pair->Shape() != InlineOperation::Add && pair->Shape() != InlineOperation::Subtract)
            return nullptr;
        elements[0] = pair->Left().element;
        elements[1] = pair->Right().element;
        if (pair->Shape() == InlineOperation::Subtract)
            subtracted = 2u;
        count = 2;
    }
    // Taken before the move empties `right`; the Element form tested above is what permits the
    // static cast.
    auto* element = static_cast<HSANVectorNOL*>(right.get());
    std::unique_ptr<HighSpeedAlphaNode> result;
    ElementTerms* terms = nullptr;
    if (subtract) {
        auto node = std::make_unique<HSANElementSum<HSANSubtract>>(std::move(left), std::move(right));
        terms = node.get();
        result = std::move(node);
    } else {
        auto node = std::make_unique<HSANElementSum<HSANAdd>>(std::move(left), std::move(right));
        terms = node.get();
        result = std::move(node);
    }
    elements[static_cast<std::size_t>(count)] = element;
    // Bit k marks term k: v[0] - v[1] - v[2] starts with the pair's mask 2 and gains bit 2 here,
    // giving 6.
    if (subtract)
        subtracted |= 1u << count;
    terms->elements_ = elements;
    terms->subtracted_ = subtracted;
    terms->count_ = count + 1;
    const HSANVectorNOL& head = *elements[0];
    bool stencil = head.List() && !head.IntElements() && head.Index().ReadsVariable();
    // `count` still excludes the new term, so k <= count takes it in. One int element, other
    // vector or other variable sends Value() to Sum().
    for (int k = 1; k <= count && stencil; ++k) {
        const HSANVectorNOL& term = *elements[static_cast<std::size_t>(k)];
        stencil = term.List() == head.List() && !term.IntElements() && term.Index().SameVariable(head.Index());
    }
    terms->stencil_ = stencil;
    return result;
}

} // namespace tarvik
