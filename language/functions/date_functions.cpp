/*
 * Implements the built-ins that read the clock, query or set the simulation's interval, and
 * schedule items. AddDateBuiltIns appends entries whose factories create the function objects.
 * Clock functions return 0 and write their results into the caller's variables, while interval
 * functions talk to one installed executive. Most of these take that pointer when constructed, so
 * the executive has to be installed before they are created. Without an executive they fall back
 * to fixed results, except that scheduling an item by id throws.
 */
#include "language/functions/date_functions.h"

#include "core/base/clock.h"
#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/eval/call_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/procedures/procedure_context.h"
#include "language/procedures/procedure_services.h"

#include <algorithm>
#include <ctime>

namespace tarvik {

namespace {

// Shared by all built-ins here and not owned. Replacing it does not reach the ExecutiveFunction
// instances already created, which hold their own copy of the pointer.
IntervalExecutive* installedExecutive = nullptr;

// Keeps the help pointer without copying the text, so it must point to storage that lasts, such as
// a literal. A class that passes nullptr has to override GetHelpText, because appending a null
// pointer to a string is undefined.
class DateFunction : public Function {
public:
    DateFunction(const char* prototype, const char* help) : help_(help) { SetName(prototype, 0); }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }

protected:
    const char* help_;
};

// Converts the program's clock to local time. localtime_r fills a caller's buffer, so no shared
// static result is involved.
std::tm LocalNow()
{
    std::time_t now = GetClock().Now();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The four date or time built-ins: three parts, and for the text forms a
// combined fourth text. Results go into the arguments' variables.
enum class Clockwork { DateText, TimeText, DateNumbers, TimeNumbers };

// One class serves all four variants. Its helpers are static and take the variant as an argument
// because the base constructor needs the prototype before which_ is set.
class DateTimeFunction final : public DateFunction {
public:
    explicit DateTimeFunction(Clockwork which)
        : DateFunction(Prototype(which), IsDate(which) ? "Returns the current date in the passed parameters.  Return "
                                                         "value is 0."
                                                       : "Returns the current time in the passed parameters.  Return "
                                                         "value is 0."),
          which_(which)
    {
        const char* names[] = {IsDate(which) ? "month" : "hour", IsDate(which) ? "day" : "minute",
                               IsDate(which) ? "year" : "second"};
        // The parameters are bound to this object's own parts_; Evaluate does not use them and
        // writes to the call's arguments instead.
        for (int i = 0; i < 3; ++i)
            parameters.Add(names[i], &parts_[i], 0);
        if (IsText(which))
            parameters.Add("combined", &parts_[3], 0);
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<DateTimeFunction>(which_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // The text forms have the fourth, combined argument. Each argument must be a variable,
        // since a literal could not receive a result.
        int count = IsText(which_) ? 4 : 3;
        for (int i = 0; i < count; ++i)
            CheckVariableArgument(callNode, context, i, IsText(which_) ? StringArgument : NumberArgument);
    }
    float Evaluate() override
    {
        // The clock is read once, so all parts belong to the same moment.
        std::tm now = LocalNow();
        int values[3];
        if (IsDate(which_)) {
            // std::tm counts months from 0 and years from 1900: tm_mon 2 and tm_year 124 become 3
            // and 2024.
            values[0] = now.tm_mon + 1;
            values[1] = now.tm_mday;
            values[2] = now.tm_year + 1900;
        } else {
            values[0] = now.tm_hour;
            values[1] = now.tm_min;
            values[2] = now.tm_sec;
        }
        if (!IsText(which_)) {
            for (int i = 0; i < 3; ++i) {
                // An argument without a target is skipped and the others are still written.
                if (NumObj* target = ArgumentTarget(arguments, i))
                    target->SetLong(values[i]);
            }
            return 0.0f;
        }
        std::string texts[4];
        if (IsDate(which_)) {
            texts[0] = MonthText(values[0]);
            texts[1] = std::to_string(values[1]);
            texts[2] = std::to_string(values[2]);
            // Month 3, day 5 and year 2024 give "March 5, 2024".
            texts[3] = texts[0] + " " + texts[1] + ", " + texts[2];
        } else {
            for (int i = 0; i < 3; ++i)
                texts[i] = std::to_string(values[i]);
            // The parts are not padded: three seconds past 9:05 reads "9:5:3".
            texts[3] = texts[0] + ":" + texts[1] + ":" + texts[2];
        }
        for (int i = 0; i < 4; ++i) {
            if (NumObj* target = ArgumentTarget(arguments, i))
                target->SetString(texts[i]);
        }
        return 0.0f;
    }

private:
    static bool IsDate(Clockwork which) { return which == Clockwork::DateText || which == Clockwork::DateNumbers; }
    static bool IsText(Clockwork which) { return which == Clockwork::DateText || which == Clockwork::TimeText; }
    static const char* Prototype(Clockwork which)
    {
        switch (which) {
        case Clockwork::DateText: return "_GetDateInText(month,day,year,combined)";
        case Clockwork::TimeText: return "_GetTimeInText(hour,minute,second,combined)";
        case Clockwork::DateNumbers: return "_GetDateInNumbers(month,day,year)";
        case Clockwork::TimeNumbers: return "_GetTimeInNumbers(hour,minute,second)";
        }
        return "";
    }

    Clockwork which_;
    std::string parts_[4];
};

// The interval built-ins keep the executive of their call site.
template <class Self>
class ExecutiveFunction : public DateFunction {
public:
    ExecutiveFunction(const char* prototype, const char* help)
        : DateFunction(prototype, help), executive_(GetIntervalExecutive())
    {
    }
    // Overrides the default of false, because each instance holds state of its own: the executive
    // and, in some classes, bound arguments or an item.
    bool NeedsOwnInstance() const override { return true; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext& context) const override
    {
        return std::make_unique<Self>(context);
    }

protected:
    IntervalExecutive* executive_;
};

class GetInterval final : public ExecutiveFunction<GetInterval> {
public:
    explicit GetInterval(ProcedureContext&) : ExecutiveFunction("_GetInterval()", "Returns the current interval.") {}
    // The counter becomes a float, which holds whole numbers exactly up to 16777216. Without an
    // executive the result is 0.
    float Evaluate() override { return executive_ ? static_cast<float>(executive_->GetIntervalCounter()) : 0.0f; }
};

class SetInterval final : public ExecutiveFunction<SetInterval> {
public:
    explicit SetInterval(ProcedureContext&)
        : ExecutiveFunction("_SetInterval()",
                            "Sets the interval to the indicated value and returns a 1 if the indicated value is "
                            "greater than or equal to the current interval.  Otherwise the current interval remains "
                            "unchanged and SetInterval(...) returns a 0.")
    {
        parameters.AddBound("interval", &interval_);
    }
    float Evaluate() override
    {
        // The counter is cast to signed so that a negative request stays negative: -1 against
        // counter 0 is refused, whereas an unsigned comparison would see 4294967295 and accept it.
        // A value equal to the counter is accepted.
        if (!executive_ || interval_ < static_cast<int32_t>(executive_->GetIntervalCounter()))
            return 0.0f;
        executive_->SetIntervalCounter(static_cast<uint32_t>(interval_));
        return 1.0f;
    }

private:
    int32_t interval_ = 0;
};

class GetIntervalFraction final : public ExecutiveFunction<GetIntervalFraction> {
public:
    explicit GetIntervalFraction(ProcedureContext&)
        : ExecutiveFunction("_GetIntervalFraction()",
                            "Returns the current interval fraction.  This value will always be 1 unless the dynamic "
                            "loading option has been selected and the simulation is running fast enough to make "
                            "multiple passes in a given interval.")
    {
    }
    // Without an executive the answer is 1, the same as outside multi-pass intervals.
    float Evaluate() override { return executive_ ? executive_->GetIntervalFraction() : 1.0f; }
};

const char* const intervalNote =
    "  This only has meaning when dynamic loading has been selected.\n\nNote: It is possible for both "
    "IsStartOfInterval() and IsEndOfInterval() to return 1 at the same time.";

// Passes nullptr to the base because its text is joined at run time. The help_ here is a separate
// string that hides the base's pointer, and GetHelpText is overridden to use it.
class IsStartOfInterval final : public ExecutiveFunction<IsStartOfInterval> {
public:
    explicit IsStartOfInterval(ProcedureContext&)
        : ExecutiveFunction("_IsStartOfInterval()", nullptr),
          help_(std::string("Returns 1 if the simulation is processing the interval for the first time, otherwise "
                            "it returns 0.") +
                intervalNote)
    {
    }
    std::string GetHelpText() const override { return "Internally defined.\n" + help_; }
    // The pass count is not raised in burst passes, so this tests for exactly 1, not for the first
    // call.
    float Evaluate() override { return executive_ && executive_->GetPassCount() == 1 ? 1.0f : 0.0f; }

private:
    std::string help_;
};

class IsEndOfInterval final : public ExecutiveFunction<IsEndOfInterval> {
public:
    explicit IsEndOfInterval(ProcedureContext&)
        : ExecutiveFunction("_IsEndOfInterval()", nullptr),
          help_(std::string("Returns 1 if the simulation is processing the interval for the last time, otherwise "
                            "it returns 0.") +
                intervalNote)
    {
    }
    std::string GetHelpText() const override { return "Internally defined.\n" + help_; }
    // An exact comparison with 1.0f, so a fraction just below it still counts as not finished.
    // When an interval is done in a single pass with fraction 1, IsStartOfInterval returns 1 as
    // well.
    float Evaluate() override { return executive_ && executive_->GetIntervalFraction() == 1.0f ? 1.0f : 0.0f; }

private:
    std::string help_;
};

class GetSecondsPerInterval final : public DateFunction {
public:
    GetSecondsPerInterval()
        : DateFunction("_GetSecondsPerInterval()",
                       "Returns the time in seconds from the previous interval to this one.  Often fractional.")
    {
    }
    // Needs no context and holds no state, so a fresh default object is enough.
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<GetSecondsPerInterval>();
    }
    float Evaluate() override { return GetEvaluationOptions().secondsPerInterval; }
};

// Remembers the last item found, so repeated calls with the same id avoid another lookup.
class ScheduleAnyItem final : public ExecutiveFunction<ScheduleAnyItem> {
public:
    explicit ScheduleAnyItem(ProcedureContext&)
        : ExecutiveFunction("_ScheduleAnyItem(id, interval)",
                            "Notifies the Discrete Executive to schedule the given item at the given interval.")
    {
        parameters.AddBound("id", &id_);
        parameters.AddBound("interval", &interval_);
    }
    float Evaluate() override
    {
        // The null test matters besides the id: cachedId_ starts at -1, and an argument of -1 must
        // still be looked up on the first call.
        if (id_ != cachedId_ || !cachedItem_) {
            ProcedureOwner* item = executive_ ? executive_->FindDiscreteItem(id_) : nullptr;
            // Covers both an unknown id and a missing executive. The cache is only written after
            // this, so a failed lookup does not replace the earlier item.
            if (!item)
                throw ExceptionCode(4, -2, std::string());
            cachedItem_ = item;
            cachedId_ = id_;
        }
        // executive_ cannot be null here, since a cached item can only have come from it.
        executive_->ScheduleItem(*cachedItem_, TruncateToInt32(interval_));
        return 0.0f;
    }

private:
    int32_t id_ = 0;
    float interval_ = 0.0f;
    int32_t cachedId_ = -1;
    ProcedureOwner* cachedItem_ = nullptr;
};

// The item is the owner of the procedure containing the call, taken from the context at
// construction, so a clone made for another context schedules that context's owner.
class ScheduleThisItem final : public ExecutiveFunction<ScheduleThisItem> {
public:
    explicit ScheduleThisItem(ProcedureContext& context)
        : ExecutiveFunction("_ScheduleThisItem(interval)",
                            "Notifies the Discrete Executive to schedule this item at the interval specified."),
          item_(context.ownerObject)
    {
        parameters.AddBound("interval", &interval_);
    }
    float Evaluate() override
    {
        // A procedure of no item has nothing to schedule.
        if (executive_ && item_)
            executive_->ScheduleItem(*item_, TruncateToInt32(interval_));
        return 0.0f;
    }

private:
    ProcedureOwner* item_;
    float interval_ = 0.0f;
};

// Unlike the ExecutiveFunction classes, it asks for the executive on each call and so follows a
// later installation.
class ScheduleIntervalBurst final : public DateFunction {
public:
    ScheduleIntervalBurst()
        : DateFunction("_ScheduleIntervalBurst(count)",
                       "Notifies the Continuous Executive to run the requested number of intervals.  These intervals "
                       "will run as fast as possible, windows will not update and external databases will not "
                       "update.\n\n  A return of 0 indicates a problem of some sort and the intervals have not been "
                       "scheduled.")
    {
        parameters.AddBound("burst_count", &count_);
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<ScheduleIntervalBurst>();
    }
    float Evaluate() override
    {
        IntervalExecutive* executive = GetIntervalExecutive();
        if (!executive)
            return 0.0f;
        // Requests do not add up; the larger one wins. With 10 pending, a request for 5 leaves 10
        // and one for 20 makes it 20. A negative count cannot lower a pending request.
        executive->SetBurstRequest(std::max(executive->GetBurstRequest(), count_));
        return 1.0f;
    }

private:
    int32_t count_ = 0;
};

// Entry for a type whose constructor takes the calling procedure's context; the factory passes it
// on.
template <class T>
BuiltInEntry WithContext(int32_t row)
{
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(context); }};
}

// Entry for a type with a default constructor; the context given to the factory is ignored.
template <class T>
BuiltInEntry Plain(int32_t row)
{
    return {row, [](ProcedureContext&) { return std::make_unique<T>(); }};
}

BuiltInEntry ClockReading(int32_t row, Clockwork which)
{
    // The variant is captured by value because the factory runs after this function has returned.
    return {row, [which](ProcedureContext&) { return std::make_unique<DateTimeFunction>(which); }};
}

} // namespace

const char* MonthText(int month)
{
    static const char* const names[] = {"Jan", "Feb", "March", "April", "May", "June",
                                        "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[month - 1] : "???";
}

IntervalExecutive* GetIntervalExecutive()
{
    return installedExecutive;
}

// Returning the previous pointer lets a caller install an executive for a while and then put the
// old one back.
IntervalExecutive* SetIntervalExecutive(IntervalExecutive* executive)
{
    IntervalExecutive* previous = installedExecutive;
    installedExecutive = executive;
    return previous;
}

// Appends and keeps what the vector already holds. A type is listed through WithContext or Plain
// according to its constructor, and a mismatch does not compile.
void AddDateBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(ClockReading(1, Clockwork::DateText));
    entries.push_back(ClockReading(2, Clockwork::TimeText));
    entries.push_back(ClockReading(3, Clockwork::DateNumbers));
    entries.push_back(ClockReading(4, Clockwork::TimeNumbers));
    entries.push_back(WithContext<GetInterval>(5));
    entries.push_back(WithContext<SetInterval>(6));
    entries.push_back(WithContext<GetIntervalFraction>(7));
    entries.push_back(WithContext<IsStartOfInterval>(8));
    entries.push_back(WithContext<IsEndOfInterval>(9));
    entries.push_back(Plain<GetSecondsPerInterval>(10));
    entries.push_back(WithContext<ScheduleAnyItem>(16));
    entries.push_back(WithContext<ScheduleThisItem>(17));
    entries.push_back(Plain<ScheduleIntervalBurst>(18));
}

} // namespace tarvik
