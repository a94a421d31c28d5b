#pragma once
// Constants, arithmetic and logical operators, the typed comparisons and the
// derivative nodes. Comparisons and logical operators give 1.0 or 0.0.
#include "language/eval/high_speed_alpha_node.h"
#include "language/eval/value_nodes.h"

#include <memory>
#include <type_traits>

namespace tarvik {

class HSANConstant final : public HighSpeedAlphaNode {
public:
    explicit HSANConstant(float value) : value_(value) { SetLeaf(&value_); }
    float GetNumber() override { return value_; }
    static void* operator new(std::size_t size) { return TakeLeafNode(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { GiveLeafNode(memory, size); }

private:
    float value_;
};

class HSANConstantText final : public HighSpeedAlphaNode {
public:
    explicit HSANConstantText(std::string text) : text_(std::move(text)) {}
    std::string GetString() override { return text_; }
    // A text naming a texture: the obsolete path through which a constant
    // becomes a resource.
    MaterialHandle GetResource() override;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class HSANAdd : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l + second->Number(); }
};
class HSANSubtract : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l - second->Number(); }
};
class HSANMultiply : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l * second->Number(); }
};
// Division by zero yields the "divide by zero return" option without
// evaluating the left operand; the right operand is evaluated first.
class HSANDivide : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
    float LastDivisor() const { return lastDivisor_; }

protected:
    float lastDivisor_ = 0.0f;
};
class HSANExponent final : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
};
class HSANNegate final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { return -first->Number(); }
};
class HSANNot final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { return Truth() ? 1.0f : 0.0f; }
    bool Truth() override { return !first->Test(); }
};
class HSANLogicalAnd final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { return Truth() ? 1.0f : 0.0f; }
    bool Truth() override { return first->Test() && second->Test(); }
};
class HSANLogicalOr final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { return Truth() ? 1.0f : 0.0f; }
    bool Truth() override { return first->Test() || second->Test(); }
};

#define TARVIK_NUMERIC_COMPARISON(Class, op)                                   \
    class Class : public HighSpeedAlphaNode {                                  \
    public:                                                                    \
        float GetNumber() override                                             \
        {                                                                      \
            float l = first->Number();                                      \
            return (l op second->Number()) ? 1.0f : 0.0f;                   \
        }                                                                      \
    };
TARVIK_NUMERIC_COMPARISON(HSANEqualTo, ==)
TARVIK_NUMERIC_COMPARISON(HSANNotEqualTo, !=)
TARVIK_NUMERIC_COMPARISON(HSANGreaterThan, >)
TARVIK_NUMERIC_COMPARISON(HSANGreaterThanOrEqualTo, >=)
TARVIK_NUMERIC_COMPARISON(HSANLessThan, <)
TARVIK_NUMERIC_COMPARISON(HSANLessThanOrEqualTo, <=)
#undef TARVIK_NUMERIC_COMPARISON

// Typed comparisons evaluate the right operand first.
class HSANStringEqualTo : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
};
class HSANStringNotEqualTo final : public HSANStringEqualTo {
public:
    float GetNumber() override { return HSANStringEqualTo::GetNumber() != 0.0f ? 0.0f : 1.0f; }
};
class HSANLocation3DEqualTo : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
};
class HSANLocation3DNotEqualTo final : public HSANLocation3DEqualTo {
public:
    float GetNumber() override { return HSANLocation3DEqualTo::GetNumber() != 0.0f ? 0.0f : 1.0f; }
};
class HSANResourceEqualTo : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
};
class HSANResourceNotEqualTo final : public HSANResourceEqualTo {
public:
    float GetNumber() override { return HSANResourceEqualTo::GetNumber() != 0.0f ? 0.0f : 1.0f; }
};

// The derivative nodes give (current - previous) / seconds per interval, and
// the second derivative the change of two such values over the interval.
// They start from zero after a reset and never reset their operand.
class HSANFirstDerivative final : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
    void Reset() override { firstEvaluation_ = true; }

private:
    float current_ = 0.0f;
    float previous_ = 0.0f;
    bool firstEvaluation_ = true;
};
class HSANSecondDerivative final : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
    void Reset() override { warmUp_ = 2; }

private:
    float current_ = 0.0f;
    float previous_ = 0.0f;
    float secondPrevious_ = 0.0f;
    int32_t warmUp_ = 2;
};

// Where an operator's operands are leaves, the builder gives it a form that
// reads them in place by their known type, with no test of the operand's kind
// and no call (TypedOperands); a constant's value is kept in the operator
// itself, so that a run never touches the constant's node. Each form is
// still its operator's class.
// A shared tree's variables are read through the running frame (SlotFloat,
// SlotInt); a float or int vector's element through the element node's own
// read, without a virtual call (Element).
// An operator over two such leaves is run in place by its parent (Inline).
enum class OperandForm { Node, Float, Int, Constant, SlotFloat, SlotInt, Element, Inline };

class InlineNumber;
union OperandPlace {
    const void* storage;
    float value;
    uint32_t slot;
    HSANVectorNOL* element;
    const InlineNumber* computation;
};

// What an inline computation computes, for parents that run the common
// shapes themselves (a counted loop's condition and step, a sum of element
// reads).
enum class InlineOperation : uint8_t {
    Other,
    Add,
    Subtract,
    Multiply,
    Equal,
    NotEqual,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
};

// The computation of a typed operator over two leaf operands (any form but
// Node and Inline), which its parent (another operator, a condition, a
// float or int store) runs through one direct function of the operator and
// the forms, in place of the node's virtual call and its reads: the same
// reads in the same order and the same float arithmetic.
class InlineNumber {
public:
    float Compute() const { return compute_(*this); }
    bool Holds() const { return holds_(*this); }

    template <class Operation, OperandForm Left, OperandForm Right>
    void Set(OperandPlace left, OperandPlace right);
    // A computation of another shape (Other), which finds its data through
    // `data`.
    void SetOther(float (*compute)(const InlineNumber&), bool (*holds)(const InlineNumber&), const void* data)
    {
        compute_ = compute;
        holds_ = holds;
        left_.storage = data;
    }
    const void* Data() const { return left_.storage; }

    InlineOperation Shape() const { return operation_; }
    OperandForm LeftForm() const { return leftForm_; }
    OperandForm RightForm() const { return rightForm_; }
    OperandPlace Left() const { return left_; }
    OperandPlace Right() const { return right_; }

private:
    float (*compute_)(const InlineNumber&) = nullptr;
    bool (*holds_)(const InlineNumber&) = nullptr;
    OperandPlace left_{nullptr};
    OperandPlace right_{nullptr};
    InlineOperation operation_ = InlineOperation::Other;
    OperandForm leftForm_ = OperandForm::Node;
    OperandForm rightForm_ = OperandForm::Node;
};

template <OperandForm Form>
inline float ReadOperand(HighSpeedAlphaNode* node, OperandPlace place)
{
    if constexpr (Form == OperandForm::Float)
        return *static_cast<const float*>(place.storage);
    else if constexpr (Form == OperandForm::Int)
        return static_cast<float>(*static_cast<const int32_t*>(place.storage));
    else if constexpr (Form == OperandForm::Constant)
        return place.value;
    else if constexpr (Form == OperandForm::SlotFloat)
        return HighSpeedAlphaNode::ReadFloatSlot(place.slot);
    else if constexpr (Form == OperandForm::SlotInt)
        return HighSpeedAlphaNode::ReadIntSlot(place.slot);
    else if constexpr (Form == OperandForm::Element)
        return place.element->ElementNumber();
    else if constexpr (Form == OperandForm::Inline)
        return place.computation->Compute();
    else
        return node->GetNumber();
}

template <class Operation>
constexpr InlineOperation InlineOperationOf();

template <class Operation, OperandForm Left, OperandForm Right>
void InlineNumber::Set(OperandPlace left, OperandPlace right)
{
    left_ = left;
    right_ = right;
    operation_ = InlineOperationOf<Operation>();
    leftForm_ = Left;
    rightForm_ = Right;
    compute_ = [](const InlineNumber& n) {
        const float l = ReadOperand<Left>(nullptr, n.left_);
        return static_cast<float>(Operation()(l, ReadOperand<Right>(nullptr, n.right_)));
    };
    holds_ = [](const InlineNumber& n) {
        const float l = ReadOperand<Left>(nullptr, n.left_);
        const auto result = Operation()(l, ReadOperand<Right>(nullptr, n.right_));
        if constexpr (std::is_same_v<decltype(result), const bool>)
            return result;
        else
            return IsTrue(result);
    };
}

// Where an operand of that form is read.
template <OperandForm Form>
OperandPlace PlaceOf(HighSpeedAlphaNode& node)
{
    OperandPlace place{nullptr};
    if constexpr (Form == OperandForm::Float)
        place.storage = node.FloatLeaf();
    else if constexpr (Form == OperandForm::Int)
        place.storage = node.IntLeaf();
    else if constexpr (Form == OperandForm::Constant)
        place.value = *node.FloatLeaf();
    else if constexpr (Form == OperandForm::SlotFloat || Form == OperandForm::SlotInt)
        place.slot = static_cast<uint32_t>(node.SlotLeaf());
    else if constexpr (Form == OperandForm::Element)
        place.element = static_cast<HSANVectorNOL*>(&node);
    else if constexpr (Form == OperandForm::Inline)
        place.computation = node.Inline();
    return place;
}

template <class Operator, class Compute, OperandForm Left, OperandForm Right>
class HSANTypedOperands final : public Operator {
public:
    HSANTypedOperands(std::unique_ptr<HighSpeedAlphaNode> left, std::unique_ptr<HighSpeedAlphaNode> right)
    {
        left_ = PlaceOf<Left>(*left);
        right_ = PlaceOf<Right>(*right);
        this->first = std::move(left);
        this->second = std::move(right);
        if constexpr (IsLeaf(Left) && IsLeaf(Right))
            inline_.template Set<Compute, Left, Right>(left_, right_);
    }
    float GetNumber() override { return static_cast<float>(Result()); }
    const InlineNumber* Inline() const override
    {
        if constexpr (IsLeaf(Left) && IsLeaf(Right))
            return evaluationFusion ? &inline_ : nullptr;
        else
            return nullptr;
    }
    // Defined with the stores (assignment_nodes.h), which the builder sees.
    std::unique_ptr<HSANCompute> FuseNumberStore(const HSANCompute& store) override;
    bool Truth() override
    {
        if constexpr (std::is_same_v<decltype(Result()), bool>)
            return Result();
        else
            return IsTrue(Result());
    }

private:
    auto Result()
    {
        const float l = ReadOperand<Left>(this->first.get(), left_);
        return Compute()(l, ReadOperand<Right>(this->second.get(), right_));
    }
    static constexpr bool IsLeaf(OperandForm form) { return form != OperandForm::Node && form != OperandForm::Inline; }
    OperandPlace left_{nullptr};
    OperandPlace right_{nullptr};
    InlineNumber inline_;
};

// The "divide by zero return" option.
float DivideByZeroResult();

// Division over operands read by their forms: the divisor first, kept as the
// last divisor, the dividend only when the divisor is not zero.
template <OperandForm Left, OperandForm Right>
class HSANTypedDivide final : public HSANDivide {
public:
    HSANTypedDivide(std::unique_ptr<HighSpeedAlphaNode> left, std::unique_ptr<HighSpeedAlphaNode> right)
    {
        left_ = PlaceOf<Left>(*left);
        right_ = PlaceOf<Right>(*right);
        first = std::move(left);
        second = std::move(right);
    }
    float GetNumber() override
    {
        const float divisor = ReadOperand<Right>(second.get(), right_);
        lastDivisor_ = divisor;
        if (divisor == 0.0f)
            return DivideByZeroResult();
        return ReadOperand<Left>(first.get(), left_) / divisor;
    }
    bool Truth() override { return IsTrue(HSANTypedDivide::GetNumber()); }
    // Defined with the stores (assignment_nodes.h), which the builder sees.
    std::unique_ptr<HSANCompute> FuseNumberStore(const HSANCompute& store) override;

private:
    OperandPlace left_{nullptr};
    OperandPlace right_{nullptr};
};

// The form in which a parent reads that operand.
OperandForm FormOf(const HighSpeedAlphaNode& node);

// The node `Node<L, R>` of the operands' forms over the two operands.
template <template <OperandForm, OperandForm> class Node>
std::unique_ptr<HighSpeedAlphaNode> MakeTypedForms(std::unique_ptr<HighSpeedAlphaNode> left,
                                                   std::unique_ptr<HighSpeedAlphaNode> right)
{
    const OperandForm l = FormOf(*left);
    const OperandForm r = FormOf(*right);
    auto make = [&]<OperandForm L, OperandForm R>() -> std::unique_ptr<HighSpeedAlphaNode> {
        return std::make_unique<Node<L, R>>(std::move(left), std::move(right));
    };
    auto withLeft = [&]<OperandForm L>() {
        switch (r) {
        case OperandForm::Float: return make.template operator()<L, OperandForm::Float>();
        case OperandForm::Int: return make.template operator()<L, OperandForm::Int>();
        case OperandForm::Constant: return make.template operator()<L, OperandForm::Constant>();
        case OperandForm::SlotFloat: return make.template operator()<L, OperandForm::SlotFloat>();
        case OperandForm::SlotInt: return make.template operator()<L, OperandForm::SlotInt>();
        case OperandForm::Element: return make.template operator()<L, OperandForm::Element>();
        case OperandForm::Inline: return make.template operator()<L, OperandForm::Inline>();
        default: return make.template operator()<L, OperandForm::Node>();
        }
    };
    switch (l) {
    case OperandForm::Float: return withLeft.template operator()<OperandForm::Float>();
    case OperandForm::Int: return withLeft.template operator()<OperandForm::Int>();
    case OperandForm::Constant: return withLeft.template operator()<OperandForm::Constant>();
    case OperandForm::SlotFloat: return withLeft.template operator()<OperandForm::SlotFloat>();
    case OperandForm::SlotInt: return withLeft.template operator()<OperandForm::SlotInt>();
    case OperandForm::Element: return withLeft.template operator()<OperandForm::Element>();
    case OperandForm::Inline: return withLeft.template operator()<OperandForm::Inline>();
    default: return withLeft.template operator()<OperandForm::Node>();
    }
}

template <class Operator, class Compute>
struct TypedOperandsOf {
    template <OperandForm L, OperandForm R>
    using Node = HSANTypedOperands<Operator, Compute, L, R>;
};

// The operator of `Operator`'s class over the two operands, in the form
// that fits their leaves.
template <class Operator, class Compute>
std::unique_ptr<HighSpeedAlphaNode> TypedOperands(std::unique_ptr<HighSpeedAlphaNode> left,
                                                  std::unique_ptr<HighSpeedAlphaNode> right)
{
    return MakeTypedForms<TypedOperandsOf<Operator, Compute>::template Node>(std::move(left), std::move(right));
}

// The computations of the typed forms; comparisons give their truth, which
// as a number is 1.0 or 0.0.
struct AddNumbers {
    float operator()(float l, float r) const { return l + r; }
};
struct SubtractNumbers {
    float operator()(float l, float r) const { return l - r; }
};
struct MultiplyNumbers {
    float operator()(float l, float r) const { return l * r; }
};
#define TARVIK_COMPARE_NUMBERS(Name, op)                                      \
    struct Name {                                                             \
        bool operator()(float l, float r) const { return l op r; }           \
    };
TARVIK_COMPARE_NUMBERS(NumbersEqual, ==)
TARVIK_COMPARE_NUMBERS(NumbersNotEqual, !=)
TARVIK_COMPARE_NUMBERS(NumbersGreater, >)
TARVIK_COMPARE_NUMBERS(NumbersGreaterOrEqual, >=)
TARVIK_COMPARE_NUMBERS(NumbersLess, <)
TARVIK_COMPARE_NUMBERS(NumbersLessOrEqual, <=)
#undef TARVIK_COMPARE_NUMBERS

template <class Operation>
constexpr InlineOperation InlineOperationOf()
{
    if constexpr (std::is_same_v<Operation, AddNumbers>)
        return InlineOperation::Add;
    else if constexpr (std::is_same_v<Operation, SubtractNumbers>)
        return InlineOperation::Subtract;
    else if constexpr (std::is_same_v<Operation, MultiplyNumbers>)
        return InlineOperation::Multiply;
    else if constexpr (std::is_same_v<Operation, NumbersEqual>)
        return InlineOperation::Equal;
    else if constexpr (std::is_same_v<Operation, NumbersNotEqual>)
        return InlineOperation::NotEqual;
    else if constexpr (std::is_same_v<Operation, NumbersGreater>)
        return InlineOperation::Greater;
    else if constexpr (std::is_same_v<Operation, NumbersGreaterOrEqual>)
        return InlineOperation::GreaterOrEqual;
    else if constexpr (std::is_same_v<Operation, NumbersLess>)
        return InlineOperation::Less;
    else if constexpr (std::is_same_v<Operation, NumbersLessOrEqual>)
        return InlineOperation::LessOrEqual;
    else
        return InlineOperation::Other;
}

} // namespace tarvik
