/*
 * Supplies the numeric built-ins and hands the library one entry per function, each a row number
 * and a factory. Nothing is constructed until the library has sorted the entries by row and calls
 * the factories. A made function binds its parameters to its own float members; Evaluate reads
 * those members and passes them to a static Direct function or, for _random, to a random source.
 * Where Direct is also published through directOne or directTwo, a call can skip the members and
 * still get the same number. The installed random source is the one piece of state shared with the
 * rest of the program, and a _random reads it in its constructor.
 */
#include "language/functions/math_functions.h"

#include "core/base/number_text.h"
#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/eval/statement_nodes.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

RandomSource* installedRandomSource = nullptr;

// Draws for a _random made while no source was installed (the language on its
// own): the fixed linear congruential generator, never seeded.
class FallbackRandom final : public RandomSource {
public:
    float Random(float lowLimit, float highLimit) override
    {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on; a signed state would
        // overflow. The first call turns state 1 into 2745024, and its bits 16 to 30 give the draw
        // 41.
        state_ = state_ * 214013u + 2531011u;
        const int32_t draw = static_cast<int32_t>((state_ >> 16) & 0x7fff);
        // The draw runs from 0 to 32767 and is divided by 32767, so both limits can come out. With
        // limits 0 and 100 a draw of 41 gives about 0.125. Limits in reverse order also work,
        // since the span is then negative.
        return lowLimit + (highLimit - lowLimit) * (static_cast<float>(draw) / 32767.0f);
    }

private:
    uint32_t state_ = 1;
};

RandomSource& Fallback()
{
    // One generator serves every _random that falls back to it, so their draws come from a single
    // sequence.
    static FallbackRandom fallback;
    return fallback;
}

// A built-in of one number parameter x.
template <long double (*Compute)(long double)>
class UnaryMath final : public Function {
public:
    // The help text is kept as a bare pointer, so it must outlive the function and its clones; the
    // table at the end passes string literals.
    UnaryMath(const char* prototype, const char* help) : help_(help)
    {
        SetName(prototype, 0);
        // The parameter is tied to the address of this object's x_, which is why a clone is built
        // through the constructor and binds its own member.
        parameters.AddBound("x", &x_);
        directOne = &Direct;
    }
    // Compute is a template argument, not a member, so Direct needs no object and its address fits
    // directOne. The work is done in long double and rounded to float once, at the end.
    static float Direct(float x) { return static_cast<float>(Compute(static_cast<long double>(x))); }
    float Evaluate() override { return Direct(x_); }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<UnaryMath>(GetName().c_str(), help_);
    }

private:
    const char* help_;
    float x_ = 0.0f;
};

// These wrappers give the template one exact signature to take, which the overloaded std functions
// do not. None of them checks its range: _acos(2) yields NaN and _log(0) negative infinity,
// without an execution error.
long double Abs(long double x) { return std::fabs(x); }
long double Acos(long double x) { return std::acos(x); }
long double Asin(long double x) { return std::asin(x); }
// With a second argument of 1 the point lies in the right half plane, so this equals the plain arc
// tangent, between -pi/2 and pi/2.
long double Atan(long double x) { return std::atan2(x, 1.0L); }
long double Cos(long double x) { return std::cos(x); }
long double Cosh(long double x) { return std::cosh(x); }
// The base 2 logarithm times ln 2: for 8 it is 3 * 0.693147, about 2.0794.
long double Log(long double x) { return std::log2(x) * 0.693147180559945309417232121458176568L; }
// The same route with the base 10 logarithm of 2 as the factor.
long double Log10(long double x) { return std::log2(x) * 0.301029995663981195213738894724493027L; }
long double Sin(long double x) { return std::sin(x); }
long double Sinh(long double x) { return std::sinh(x); }
long double Tan(long double x) { return std::tan(x); }
long double Tanh(long double x) { return std::tanh(x); }

// Two number parameters, declared in the given order.
class BinaryMath : public Function {
public:
    BinaryMath(const char* prototype, const char* first, const char* second, const char* help) : help_(help)
    {
        SetName(prototype, 0);
        parameters.AddBound(first, &a_);
        parameters.AddBound(second, &b_);
    }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }

protected:
    const char* help_;
    float a_ = 0.0f;
    float b_ = 0.0f;
};

class MaxFunction final : public BinaryMath {
public:
    MaxFunction() : BinaryMath("_max(x,y)", "x", "y", "Returns the larger of two values.") { directTwo = &Direct; }
    // A comparison with NaN is false, so the second argument is returned whenever either one is
    // NaN: _max(NaN,1) is 1 but _max(1,NaN) is NaN. _min behaves the same way.
    static float Direct(float a, float b) { return a > b ? a : b; }
    float Evaluate() override { return Direct(a_, b_); }
    // With separate a_ and b_ per call site, the inner call of _max(9,_max(5,2)) cannot overwrite
    // the 9 held for the outer one.
    bool NeedsOwnInstance() const override { return true; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<MaxFunction>(); }
};

class MinFunction final : public BinaryMath {
public:
    MinFunction() : BinaryMath("_min(x,y)", "x", "y", "Returns the lesser of two values.") { directTwo = &Direct; }
    static float Direct(float a, float b) { return a < b ? a : b; }
    float Evaluate() override { return Direct(a_, b_); }
    bool NeedsOwnInstance() const override { return true; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<MinFunction>(); }
};

// The first argument lands in y, the second in x: the angle of the point
// (first, second).
class Atan2Function final : public BinaryMath {
public:
    Atan2Function() : BinaryMath("_atan2(x,y)", "y", "x", "Returns the arc tangent of x and y.")
    {
        directTwo = &Direct;
    }
    // `y` is the first argument, `x` the second.
    static float Direct(float y, float x)
    {
        // The second argument takes the numerator's place in std::atan2: _atan2(1,0) is 0 and
        // _atan2(0,1) is about 1.5708.
        return static_cast<float>(std::atan2(static_cast<long double>(x), static_cast<long double>(y)));
    }
    float Evaluate() override { return Direct(a_, b_); }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<Atan2Function>(); }
};

// The integer remainder of the truncated numbers. A zero divisor gives 0, and
// the one quotient that overflows (INT32_MIN by -1) has the remainder 0.
class ModFunction final : public BinaryMath {
public:
    ModFunction() : BinaryMath("_mod(x,y)", "x", "y", "Returns the modulo of two values.") { directTwo = &Direct; }
    float Evaluate() override { return Direct(a_, b_); }
    static float Direct(float a, float b)
    {
        int32_t x = TruncateToInt32(a);
        int32_t y = TruncateToInt32(b);
        // Must come before the division. A divisor such as 0.5 truncates to 0 and ends here too,
        // and since every integer leaves remainder 0 by -1, that shortcut changes no result.
        if (y == 0 || y == -1)
            return 0.0f;
        // The remainder takes the sign of the first argument: _mod(-7.9,3) works on -7 and 3 and
        // gives -1.
        return static_cast<float>(x % y);
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<ModFunction>(); }
};

// Sets no directTwo, because its result depends on the state of the source and not on the two
// limits alone. A clone goes through the constructor again, so it takes the source installed at
// that moment, which may differ from the one its original holds.
class RandFunction final : public BinaryMath {
public:
    RandFunction()
        : BinaryMath("_random(lowlimit,highlimit)", "lowlimit", "highlimit",
                     "Returns a random number inside the range x to y."),
          source_(installedRandomSource ? installedRandomSource : &Fallback())
    {
    }
    float Evaluate() override { return source_->Random(a_, b_); }
    bool NeedsOwnInstance() const override { return true; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<RandFunction>(); }

private:
    // Not owned; the source has to outlive every _random made while it was installed.
    RandomSource* source_;
};

class SqrtFunction final : public Function {
public:
    SqrtFunction()
    {
        SetName("_sqrt(x)", 0);
        parameters.AddBound("x", &x_);
        directOne = &Direct;
    }
    float Evaluate() override { return Direct(x_); }
    static float Direct(float x)
    {
        // x to the power 0.5; the correctly rounded root gives the same float
        // at a small part of the cost of an extended-precision power. The
        // single-precision root is that float too (a double root rounded to
        // float is never rounded twice wrongly: 53 >= 2 * 24 + 2 bits).
        if (x >= 0.0f)
            return std::sqrt(x);
        // Reached for negative numbers and also for NaN, which fails the comparison above. The
        // options are consulted on each such call: mode 3 stops with an execution error, any other
        // mode yields the configured return value.
        const EvaluationOptions& options = GetEvaluationOptions();
        if (options.exponentErrorMode != 3)
            return options.exponentErrorReturn;
        throw ExceptionCode(6, -1, "Negative argument (" + FixedText(x) + ") passed to square root function.");
    }
    std::string GetHelpText() const override
    {
        return "Internally defined.\nReturns the square root of x.\n\nIf x < 0 the function returns a 0.";
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<SqrtFunction>(); }

private:
    float x_ = 0.0f;
};

template <bool Positive>
class InfinityFunction final : public Function {
public:
    InfinityFunction() { SetName(Positive ? "_PositiveInfinity(x)" : "_NegativeInfinity(x)", 0); }
    float Evaluate() override
    {
        float infinity = std::numeric_limits<float>::infinity();
        return Positive ? infinity : -infinity;
    }
    std::string GetHelpText() const override
    {
        return "Internally defined.\nReturns 1 if the value is at positive or negative infinity.\n        0 otherwise.";
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<InfinityFunction>();
    }
};

template <long double (*Compute)(long double)>
BuiltInEntry Unary(int32_t row, const char* prototype, const char* help)
{
    // The lambda copies the two pointers, not the texts, and may run long after this function has
    // returned.
    return {row, [prototype, help](ProcedureContext&) { return std::make_unique<UnaryMath<Compute>>(prototype, help); }};
}

template <class T>
BuiltInEntry Made(int32_t row)
{
    return {row, [](ProcedureContext&) { return std::make_unique<T>(); }};
}

} // namespace

RandomSource* GetRandomSource()
{
    return installedRandomSource;
}

RandomSource* SetRandomSource(RandomSource* source)
{
    // Handing back the previous source lets a caller restore it afterwards. Functions already made
    // keep the pointer they took.
    RandomSource* previous = installedRandomSource;
    installedRandomSource = source;
    return previous;
}

// The row decides a function's place in the library, not the order of these lines, as the entries
// of all families are sorted together. When two built-ins share a key and a parameter count, the
// one with the lower row stays and the later one is dropped.
void AddMathBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Unary<Abs>(41, "_abs(x)", "Returns the absolute value of x."));
    entries.push_back(Unary<Acos>(42, "_acos(x)", "Returns the arc cosine of x."));
    entries.push_back(Unary<Asin>(43, "_asin(x)", "Returns the arc sine of x."));
    entries.push_back(Unary<Atan>(44, "_atan(x)", "Returns the arc tangent of x."));
    entries.push_back(Made<Atan2Function>(45));
    entries.push_back(Unary<Cos>(46, "_cos(x)", "Returns the cosine of x."));
    entries.push_back(Unary<Cosh>(47, "_cosh(x)", "Returns the hyperbolic cosine of x."));
    entries.push_back(Unary<Log>(48, "_log(x)", "Returns the natural logarithm of x."));
    entries.push_back(Unary<Log10>(49, "_log10(x)", "Returns the base 10 logarithm of x."));
    entries.push_back(Made<MaxFunction>(50));
    entries.push_back(Made<MinFunction>(51));
    entries.push_back(Made<RandFunction>(52));
    entries.push_back(Unary<Sin>(53, "_sin(x)", "Return the sine of x."));
    entries.push_back(Unary<Sinh>(54, "_sinh(x)", "Returns the  hyperbolic sine of x"));
    entries.push_back(Made<SqrtFunction>(55));
    entries.push_back(Unary<Tan>(56, "_tan(x)", "Returns the tangent of x."));
    entries.push_back(Unary<Tanh>(57, "_tanh(x)", "Returns the hyperbolic tangent of x."));
    entries.push_back(Made<ModFunction>(58));
    entries.push_back(Made<InfinityFunction<true>>(127));
    entries.push_back(Made<InfinityFunction<false>>(128));
}

} // namespace tarvik
