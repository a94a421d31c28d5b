#pragma once
// Constants, arithmetic and logical operators, the typed comparisons and the
// derivative nodes. Comparisons and logical operators give 1.0 or 0.0.
#include "language/eval/high_speed_alpha_node.h"

namespace tarvik {

class HSANConstant final : public HighSpeedAlphaNode {
public:
    explicit HSANConstant(float value) : value_(value) { SetLeaf(&value_); }
    float GetNumber() override { return value_; }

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

class HSANAdd final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l + second->Number(); }
};
class HSANSubtract final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l - second->Number(); }
};
class HSANMultiply final : public HighSpeedAlphaNode {
public:
    float GetNumber() override { float l = first->Number(); return l * second->Number(); }
};
// Division by zero yields the "divide by zero return" option without
// evaluating the left operand; the right operand is evaluated first.
class HSANDivide final : public HighSpeedAlphaNode {
public:
    float GetNumber() override;
    float LastDivisor() const { return lastDivisor_; }

private:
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
    float GetNumber() override { return IsTrue(first->Number()) ? 0.0f : 1.0f; }
};
class HSANLogicalAnd final : public HighSpeedAlphaNode {
public:
    float GetNumber() override
    {
        if (!IsTrue(first->Number()))
            return 0.0f;
        return IsTrue(second->Number()) ? 1.0f : 0.0f;
    }
};
class HSANLogicalOr final : public HighSpeedAlphaNode {
public:
    float GetNumber() override
    {
        if (IsTrue(first->Number()))
            return 1.0f;
        return IsTrue(second->Number()) ? 1.0f : 0.0f;
    }
};

#define TARVIK_NUMERIC_COMPARISON(Class, op)                                   \
    class Class final : public HighSpeedAlphaNode {                            \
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

} // namespace tarvik
