/*
 * Evaluates division, powers, the typed equalities and the derivatives, turns texts into
 * resources, and picks the form in which a typed operator reads an operand. FormOf serves
 * MakeTypedForms while a tree is built; the GetNumber bodies pull values from their child nodes at
 * run time. Text look-ups share one registry pointer, which has to be set before a path can
 * resolve. The derivatives keep samples from one evaluation to the next, so their results depend
 * on how often they are called.
 */
#include "language/eval/operator_nodes.h"

#include "core/exception_code.h"
#include "language/eval/resource_lookup.h"
#include "language/procedures/procedure_services.h"

#include <cmath>
#include <utility>

namespace tarvik {

namespace {
MaterialRegistryView* materialRegistry = nullptr;
}

MaterialRegistryView* GetMaterialRegistryView()
{
    return materialRegistry;
}

// Hands back the previous registry so that a caller can restore it; nothing here deletes either
// one.
MaterialRegistryView* SetMaterialRegistryView(MaterialRegistryView* registry)
{
    return std::exchange(materialRegistry, registry);
}

MaterialHandle ResourceFromText(const std::string& text, const char* warning)
{
    MessageRecord record;
    record.text = warning;
    PostMessageRecord(record);
    MaterialHandle handle;
    // Without a registry the handle stays empty, so the path is reported as not found.
    if (materialRegistry)
        handle = materialRegistry->FindByPath(text);
    if (IsEmptyHandle(handle))
        PostMessage("A filename with the given path can't be found - " + text);
    return handle;
}

MaterialHandle HSANConstantText::GetResource()
{
    return ResourceFromText(text_, "Warning! Assigning a constant text to a resource is obsolete.");
}

float DivideByZeroResult()
{
    return GetEvaluationOptions().divideByZeroReturn;
}

float HSANDivide::GetNumber()
{
    float divisor = second->Number();
    // Stored before the zero test, so LastDivisor also shows a divisor of 0.
    lastDivisor_ = divisor;
    if (divisor == 0.0f)
        return DivideByZeroResult();
    return first->Number() / divisor;
}

// The constant test must come first: a constant is also a float leaf and would otherwise be
// classed as Float, losing the copy of its value in the operator.
OperandForm FormOf(const HighSpeedAlphaNode& node)
{
    if (dynamic_cast<const HSANConstant*>(&node))
        return OperandForm::Constant;
    if (node.SlotLeaf() >= 0)
        return node.SlotLeafIsInt() ? OperandForm::SlotInt : OperandForm::SlotFloat;
    if (node.FloatLeaf())
        return OperandForm::Float;
    if (node.IntLeaf())
        return OperandForm::Int;
    // Only a fused element read reads in place; a plain one asks the vector.
    if (evaluationFusion &&
        (dynamic_cast<const HSANVectorNOLFloat*>(&node) || dynamic_cast<const HSANVectorNOLInt*>(&node)))
        return OperandForm::Element;
    if (evaluationFusion && node.Inline())
        return OperandForm::Inline;
    return OperandForm::Node;
}

float HSANExponent::GetNumber()
{
    float base = first->Number();
    float power = second->Number();
    float result = std::pow(base, power);
    // A domain error gives NaN from numbers, a pole or overflow an infinity
    // from finite numbers.
    bool failed = (std::isnan(result) && !std::isnan(base) && !std::isnan(power)) ||
                  (std::isinf(result) && std::isfinite(base) && std::isfinite(power));
    // A NaN or infinite operand passes its result through; pow(-8, 0.5) and pow(0, -1) count as
    // failures.
    if (!failed)
        return result;
    if (GetEvaluationOptions().exponentErrorMode == 3)
        throw ExceptionCode(2, -1, "");
    return 0.0f;
}

float HSANStringEqualTo::GetNumber()
{
    std::string right = second->GetString();
    std::string left = first->GetString();
    return left == right ? 1.0f : 0.0f;
}

float HSANLocation3DEqualTo::GetNumber()
{
    Location3D right = second->GetLocation3D();
    Location3D left = first->GetLocation3D();
    return left == right ? 1.0f : 0.0f;
}

float HSANResourceEqualTo::GetNumber()
{
    MaterialHandle right = second->GetResource();
    MaterialHandle left = first->GetResource();
    return SameMaterial(left, right) ? 1.0f : 0.0f;
}

float HSANFirstDerivative::GetNumber()
{
    float value = first->Number();
    if (firstEvaluation_) {
        current_ = previous_ = value;
        firstEvaluation_ = false;
        return 0.0f;
    }
    // With samples 10 then 13 and 0.5 seconds per interval the result is 6.
    previous_ = current_;
    current_ = value;
    float seconds = GetEvaluationOptions().secondsPerInterval;
    return seconds > 0.0f ? (current_ - previous_) / seconds : 0.0f;
}

float HSANSecondDerivative::GetNumber()
{
    float value = first->Number();
    // The samples shift even during warm-up, so the third call after a reset holds three fresh
    // ones: 1, 4, 9 at one second give 5 - 3 = 2.
    secondPrevious_ = previous_;
    previous_ = current_;
    current_ = value;
    if (warmUp_ > 0) {
        --warmUp_;
        return 0.0f;
    }
    float seconds = GetEvaluationOptions().secondsPerInterval;
    // Written as a negation so that a NaN interval also gives 0.
    if (!(seconds > 0.0f))
        return 0.0f;
    float latest = (current_ - previous_) / seconds;
    float earlier = (previous_ - secondPrevious_) / seconds;
    return (latest - earlier) / seconds;
}

} // namespace tarvik
