/*
 * Turns a procedure text with directive lines into a self-contained check. Read applies the
 * directives in line order and binds the procedure to this object as its owner; Run compiles and
 * executes it under the script's own options with a recording message log; Check compares the
 * outcome with the stored expectations. Variables made by directives live in the list that the
 * procedure reaches through the owner interface, so their final values can be read back after the
 * run. The order is Read, Run, Check, because Check reads the live variables and the last result
 * as well as the outcome it is given.
 */
#include "language/procedures/procedure_script.h"

#include "core/base/float_to_int.h"
#include "language/functions/custom_function.h"
#include "language/functions/function_library.h"
#include "language/units/unit_converter.h"
#include "language/values/location_values.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tarvik {

namespace {

std::string Trim(const std::string& text)
{
    // Only blanks and tabs are cut, so a carriage return survives. Text of nothing else ends at
    // the early return, which keeps npos out of substr.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the length to the text, so a text shorter than the prefix is simply unequal
    // and nothing throws.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads the number at the start and ignores what follows it: "3]" gives 3, which Declare relies on
// for vector sizes. Text without a leading number gives 0 and no error.
float ParseNumber(const std::string& text)
{
    std::string trimmed = Trim(text);
    float value = 0.0f;
    std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return value;
}

// Parts are trimmed, so "1, 2" gives "1" and "2". Empty text gives no parts, a trailing comma adds
// none, but "1,,2" gives an empty middle part.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ','))
        parts.push_back(Trim(part));
    return parts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Writes straight into the caller's vector, which must outlive the log. Both kinds of posting land
// in one list in the order they arrive; a record keeps only its text, not its location.
class RecordingLog final : public ProcedureMessageLog {
public:
    explicit RecordingLog(std::vector<std::string>& texts) : texts_(texts) {}
    void Post(const std::string& text) override { texts_.push_back(text); }
    void PostRecord(const MessageRecord& record) override { texts_.push_back(record.text); }

private:
    std::vector<std::string>& texts_;
};

// "int" maps to KindLong here; the vector branch of Declare changes that to KindInt. An unknown
// word gives -1, and each caller decides what that means.
int32_t KindOfWord(const std::string& word)
{
    if (word == "float") return KindFloat;
    if (word == "double") return KindDouble;
    if (word == "int") return KindLong;
    if (word == "string") return KindString;
    if (word == "location") return KindLocation3D;
    return -1;
}

// Takes "x,y,z,area" from the left. Missing parts keep the defaults of Location3D, so "1,2" sets
// only x and y, and parts after the fourth are ignored.
Location3D ParseLocation(const std::string& text)
{
    Location3D location;
    std::vector<std::string> parts = SplitCommas(text);
    float* fields[] = {&location.x, &location.y, &location.z};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        *fields[i] = ParseNumber(parts[i]);
    if (parts.size() > 3)
        location.area_id = TruncateToInt32(ParseNumber(parts[3]));
    return location;
}

// Writes the four parts in the order ParseLocation reads them, without blanks, such as
// "1.5,0,2,3".
std::string LocationText(const Location3D& location)
{
    return ShortNumberText(location.x) + "," + ShortNumberText(location.y) + "," + ShortNumberText(location.z) + "," +
           std::to_string(location.area_id);
}

} // namespace

std::string ShortNumberText(float value)
{
    char buffer[64];
    // to_chars writes no terminating null, so the string is built from the range that ends at
    // result.ptr. A whole number comes out without a decimal point: 5.0f gives "5".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

ProcedureScript::ProcedureScript()
{
    // The unit converter is shared by the whole program, so only the first script that finds it
    // uninitialized sets it up.
    if (!GetUnitConverter().IsInitialized())
        GetUnitConverter().Initialize();
    procedure_ = std::make_unique<ProcedureForSimObj>();
}

ProcedureScript::~ProcedureScript()
{
    // Read binds the procedure to this object as its owner, so the procedure goes first, while the
    // variable lists and the other members still exist.
    procedure_.reset();
}

// Takes the part after "var ": the first word is the type, the second the name, and the rest of
// the line the initial value. The type must therefore be written without blanks, as in
// queue<float>. On false, problem holds the reason.
bool ProcedureScript::Declare(const std::string& rest, std::string& problem)
{
    std::istringstream in(rest);
    std::string type, name;
    in >> type >> name;
    std::string value;
    std::getline(in, value);
    value = Trim(value);
    // The equals sign is optional: "float x 2.5" and "float x = 2.5" both leave "2.5" as the
    // value.
    if (StartsWith(value, "="))
        value = Trim(value.substr(1));
    int count = 0;
    // For "v[3]" the bracket is at 1, the count is read from "3]" as 3, and the name becomes "v".
    // The bracket has to touch the name, since the name is a single word. Only the vector branch
    // uses the count.
    std::size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        count = TruncateToInt32(ParseNumber(name.substr(bracket + 1)));
        name = name.substr(0, bracket);
    }
    NumObj* variable = nullptr;
    if (type == "float") variable = variables_.AddLocalFloat(name);
    else if (type == "double") variable = variables_.AddLocalDouble(name);
    else if (type == "short") variable = variables_.AddLocalShort(name);
    else if (type == "long") variable = variables_.AddLocalLong(name);
    else if (type == "int") variable = variables_.AddLocalInt(name);
    else if (type == "string") variable = variables_.AddString(name);
    else if (type == "location") variable = variables_.AddLocation3D(name);
    else if (type == "resource") variable = variables_.AddResource(name);
    else if (type == "queue<float>") variable = variables_.AddQueueFloat(name);
    else if (type == "queue<int>") variable = variables_.AddQueueLong(name);
    else if (type == "queue<string>") variable = variables_.AddQueueString(name);
    else if (type == "queue<location>") variable = variables_.AddQueueLocation3D(name);
    else if (type == "queue<resource>") variable = variables_.AddQueueResource(name);
    else if (StartsWith(type, "values<") && type.back() == '>') {
        // The word between the brackets: "values<float>" has 13 characters, so 5 are taken from
        // position 7, giving "float". An unknown word falls back to float elements.
        int32_t kind = KindOfWord(type.substr(7, type.size() - 8));
        variable = variables_.AddQueue(name, nullptr, kind < 0 ? KindFloat : kind);
    } else if (StartsWith(type, "vector<") && type.back() == '>') {
        int32_t kind = KindOfWord(type.substr(7, type.size() - 8));
        variable = variables_.AddVector(name, nullptr, kind == KindLong ? KindInt : kind, count);
        std::vector<std::string> parts = SplitCommas(value);
        // Ends at whichever runs out first, elements or values: "v[3] = 1,2" leaves the third
        // element as it was created, and a fourth value would be ignored.
        for (int i = 0; variable && i < count && static_cast<std::size_t>(i) < parts.size(); ++i) {
            NumObj* element = variable->GetElement(i);
            // Each element gets its part both as a number and as text, so the loop needs no branch
            // on the element kind.
            element->SetFloat(ParseNumber(parts[static_cast<std::size_t>(i)]));
            element->SetString(parts[static_cast<std::size_t>(i)]);
        }
        // The elements are filled already; an empty value makes the general assignment further
        // down return early.
        value.clear();
    } else if (type == "object" && value.empty()) {
        variable = variables_.AddObject(name);
    } else if (type == "object") {
        // Directives apply in line order, so a definition from this script has to stand above the
        // variable that uses it. The variable gets its own copy, which leaves the definition
        // itself unchanged by the run.
        NumObjList* definition = GetObjectDefinitions().Find(value);
        if (!definition) {
            problem = "unknown object definition '" + value + "'";
            return false;
        }
        variable = variables_.AddObject(name, ObjectRef::MakeCopy(definition, value, nullptr));
        value.clear();
    } else {
        problem = "unknown type '" + type + "'";
        return false;
    }
    if (!variable) {
        problem = "cannot declare '" + name + "'";
        return false;
    }
    if (value.empty())
        return true;
    // Queues are tried first, as several kinds are queues. GetKind(true) can answer with a plain
    // kind or a queue kind, so a queue of strings is recognized under both.
    if (auto* queue = dynamic_cast<NumObjQueue*>(variable)) {
        int32_t elementKind = variable->GetKind(true);
        for (const std::string& part : SplitCommas(value)) {
            if (elementKind == KindString || elementKind == KindQueueString)
                queue->PushBack(part);
            else if (elementKind == KindQueueLocation3D)
                queue->PushBack(ParseLocation(part));
            else
                queue->PushBack(ParseNumber(part));
        }
    } else if (variable->Kind() == KindString) {
        variable->SetString(value);
    } else if (variable->Kind() == KindLocation3D) {
        variable->SetLocation3D(ParseLocation(value));
    } else {
        // The remaining kinds take one number. It passes through float, so a double set to 0.1
        // holds the float nearest to 0.1.
        variable->SetDouble(ParseNumber(value));
    }
    return true;
}

// Expects a trimmed line that starts with "//". Each prefix includes its trailing blank, and the
// substr offset equals the prefix length, 4 for "var ". Since the body is trimmed, a bare "var"
// matches nothing and counts as an ordinary comment.
bool ProcedureScript::Directive(const std::string& line, int32_t lineNumber, std::string& problem)
{
    std::string body = Trim(line.substr(2));
    auto expect = [&](ScriptExpectation::Kind kind, const std::string& text) {
        ScriptExpectation expectation{kind, {}, Trim(text), lineNumber};
        if (kind == ScriptExpectation::Value) {
            // The split is at the first " =": "result = 5" gives the name "result" and the text
            // "5". The name has to be taken first, because the next step overwrites the text it is
            // cut from.
            std::size_t equals = expectation.text.find(" =");
            if (equals == std::string::npos) {
                problem = "an expected value needs 'name = value'";
                return false;
            }
            expectation.name = Trim(expectation.text.substr(0, equals));
            expectation.text = Trim(expectation.text.substr(equals + 2));
        }
        expectations_.push_back(expectation);
        return true;
    };
    if (StartsWith(body, "var "))
        return Declare(body.substr(4), problem);
    if (StartsWith(body, "expect: "))
        return expect(ScriptExpectation::Value, body.substr(8));
    if (StartsWith(body, "expect message: "))
        return expect(ScriptExpectation::Message, body.substr(16));
    if (StartsWith(body, "expect compile error: "))
        return expect(ScriptExpectation::CompileError, body.substr(22));
    if (StartsWith(body, "expect runtime error: "))
        return expect(ScriptExpectation::RuntimeError, body.substr(22));
    if (StartsWith(body, "function ")) {
        // Only stored here. Run splits the text and compiles it once the function library is
        // ready.
        functions_.push_back(Trim(body.substr(9)));
        return true;
    }
    if (StartsWith(body, "kind ")) {
        // Used by Read after its last line, so the directive may stand anywhere in the script; the
        // last one wins.
        kind_ = TruncateToInt32(ParseNumber(body.substr(5)));
        return true;
    }
    if (StartsWith(body, "define ")) {
        std::istringstream in(body.substr(7));
        std::string typeName, member;
        in >> typeName;
        NumObjList* definition = GetObjectDefinitions().FindOrCreate(typeName);
        // The registry outlives the script: a definition left by an earlier
        // script must not lend this one its members.
        definition->Clear();
        while (in >> member) {
            // "flow:float" splits at 4 into "flow" and "float". A member without a colon keeps its
            // whole text as the name and becomes a float.
            std::size_t colon = member.find(':');
            std::string memberName = member.substr(0, colon);
            std::string memberType = colon == std::string::npos ? "float" : member.substr(colon + 1);
            if (memberType == "float") definition->AddLocalFloat(memberName);
            else if (memberType == "int") definition->AddLocalLong(memberName);
            else if (memberType == "string") definition->AddString(memberName);
            else if (memberType == "location") definition->AddLocation3D(memberName);
            else if (memberType == "queue") definition->AddQueueFloat(memberName);
            else {
                problem = "unknown member type '" + memberType + "'";
                return false;
            }
        }
        return true;
    }
    if (StartsWith(body, "option ")) {
        std::istringstream in(body.substr(7));
        std::string option;
        float value = 0;
        std::string number;
        in >> option >> number;
        // A missing number reads as 0. The values stay in this script's own options and reach the
        // evaluation only while Run is active.
        value = ParseNumber(number);
        if (option == "divide_by_zero") options_.divideByZeroReturn = value;
        else if (option == "exponent_mode") options_.exponentErrorMode = TruncateToInt32(value);
        else if (option == "exponent_return") options_.exponentErrorReturn = value;
        else if (option == "trace_location") options_.showTraceLocation = TruncateToInt16(value);
        else if (option == "seconds") options_.secondsPerInterval = value;
        else {
            problem = "unknown option '" + option + "'";
            return false;
        }
        return true;
    }
    return true; // an ordinary comment
}

bool ProcedureScript::Read(const std::string& script, std::string& problem)
{
    std::istringstream in(script);
    std::string line;
    int32_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline stops at the line feed and leaves the carriage return of a Windows line end,
        // which Trim would keep. Left in place, it would become part of an expected text and the
        // comparison would fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string trimmed = Trim(line);
        // A directive needs a line of its own, though it may be indented; one behind program text
        // is not seen.
        if (StartsWith(trimmed, "//") && !Directive(trimmed, lineNumber, problem)) {
            problem = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
    }
    // Binding waits for the end of the loop because a kind directive may come late. The text is
    // set whole, directives included, so its lines keep the numbers they have in the script.
    procedure_->Bind(this, true, 1, kind_, 0);
    procedure_->SetText(script);
    return true;
}

ScriptOutcome ProcedureScript::Run()
{
    ScriptOutcome outcome;
    // The options and the message log are shared by the whole program, so both are replaced for
    // this run and put back before returning. The log also refers to the local outcome, so it must
    // not stay installed after this function.
    EvaluationOptions saved = GetEvaluationOptions();
    GetEvaluationOptions() = options_;
    RecordingLog log(outcome.messages);
    ProcedureMessageLog* previousLog = SetProcedureMessageLog(&log);

    FunctionLibrary& library = GetFunctionLibrary();
    library.CreateBuiltIns();
    for (const std::string& function : functions_) {
        // "twice(a) = return a * 2;" splits at the first " = " into the prototype "twice(a)" and
        // the body "return a * 2;". Later equals signs stay in the body. Without a separator the
        // whole text is the prototype and the body is empty.
        std::size_t equals = function.find(" = ");
        auto custom = std::make_unique<CustomFunction>();
        custom->SetName(function.substr(0, equals), 0);
        custom->SetSourceText(equals == std::string::npos ? std::string() : function.substr(equals + 3));
        library.Add(std::move(custom));
    }
    // As a loaded procedure library does: the bodies once every prototype is known.
    if (!functions_.empty())
        library.CompileCustomFunctions();
    ++library.changeCounter;

    outcome.compiled = procedure_->Compile();
    // Copied whether or not the compile succeeded, so the texts are there for a failure report
    // too.
    for (const MessageRecord& record : procedure_->messages)
        outcome.compileMessages.push_back(record.text);
    if (outcome.compiled) {
        try {
            // A run that throws never assigns the result, so it stays 0 and "result" reads as 0
            // afterwards. Catching the error here also lets the restoring steps below run.
            outcome.result = procedure_->Run();
        } catch (const ExceptionCode& error) {
            outcome.failed = true;
            outcome.error = error;
        }
    }
    lastResult_ = outcome.result;
    SetProcedureMessageLog(previousLog);
    GetEvaluationOptions() = saved;
    return outcome;
}

std::string ProcedureScript::ValueText(const std::string& name) const
{
    // The word "result" is reserved: it is answered before the variables are searched.
    if (name == "result")
        return ShortNumberText(lastResult_);
    // Variables declared by directives come before the procedure's own locals, so a local of the
    // same name is hidden. An unknown name gives a fixed text, which then shows up in the failure
    // line.
    NumObj* variable = variables_.Find(name);
    if (!variable)
        variable = procedure_->locals.Find(name);
    if (!variable)
        return "(no variable)";
    // Elements are joined by commas without blanks. Check compares texts exactly, so an
    // expectation has to read "1,2" and not "1, 2".
    if (auto* queue = dynamic_cast<NumObjQueue*>(variable)) {
        std::string text;
        for (int i = 0; i < queue->Size(); ++i) {
            if (i > 0)
                text += ",";
            switch (variable->GetKind(true)) {
            case KindString:
            case KindQueueString: text += queue->GetIndexedText(i); break;
            // Integers are written directly; through float, 16777217 would become 16777216.
            case KindQueueLong: text += std::to_string(queue->GetIndexedLong(i)); break;
            case KindQueueLocation3D: text += LocationText(queue->GetIndexedLocation3D(i)); break;
            case KindQueueResource: text += std::to_string(queue->GetIndexedResource(i).GetId()); break;
            default:
                // A queue of values holds element objects that are read one by one, while the
                // other queues give their numbers by index.
                if (variable->Kind() == KindQueue)
                    text += ShortNumberText(queue->GetElement(i)->GetFloat());
                else
                    text += ShortNumberText(queue->GetIndexedFloat(i));
                break;
            }
        }
        return text;
    }
    switch (variable->Kind()) {
    case KindString: return variable->GetString();
    case KindLocation3D: return LocationText(variable->AsLocation3D());
    case KindResource: return std::to_string(variable->AsResource().GetId());
    case KindVector: {
        std::string text;
        for (int i = 0; i < variable->GetElementCount(); ++i) {
            NumObj* element = variable->GetElement(i);
            text += (i > 0 ? "," : "");
            if (element->Kind() == KindString)
                text += element->GetString();
            else if (element->Kind() == KindLocation3D)
                text += LocationText(element->AsLocation3D());
            else
                text += ShortNumberText(element->GetFloat());
        }
        return text;
    }
    // Lists the members' values in definition order without their names. An object variable that
    // refers to no object has no member list and gives an empty text.
    case KindObject: {
        NumObjList* members = static_cast<NumObjObject*>(variable)->GetMembers();
        std::string text;
        for (int i = 0; members && i < members->Count(); ++i) {
            NumObj* member = members->At(i);
            text += (i > 0 ? "," : "");
            if (member->Kind() == KindString)
                text += member->GetString();
            else
                text += ShortNumberText(member->GetFloat());
        }
        return text;
    }
    // The other kinds, double and long among them, are compared at float precision: a double of
    // 0.1 reads as "0.1".
    default: return ShortNumberText(variable->GetFloat());
    }
}

// An empty list means that every expectation is met. The first loop only learns whether errors are
// expected, because an unexpected failure must be reported even when no directive speaks of it.
std::vector<std::string> ProcedureScript::Check(const ScriptOutcome& outcome) const
{
    std::vector<std::string> failures;
    auto fail = [&](const ScriptExpectation& expectation, const std::string& what) {
        failures.push_back("line " + std::to_string(expectation.line) + ": " + what);
    };
    bool expectsCompileError = false;
    bool expectsRuntimeError = false;
    for (const ScriptExpectation& expectation : expectations_) {
        expectsCompileError |= expectation.kind == ScriptExpectation::CompileError;
        expectsRuntimeError |= expectation.kind == ScriptExpectation::RuntimeError;
    }
    if (!outcome.compiled && !expectsCompileError) {
        std::string all;
        for (const std::string& message : outcome.compileMessages)
            all += " [" + message + "]";
        // No directive stands for this failure, so it carries no line number; all compile messages
        // are appended in brackets instead.
        failures.push_back("did not compile:" + all);
    }
    if (outcome.failed && !expectsRuntimeError)
        failures.push_back("run failed with code " + std::to_string(outcome.error.code) + ": " + outcome.error.text);
    for (const ScriptExpectation& expectation : expectations_) {
        switch (expectation.kind) {
        case ScriptExpectation::Value: {
            std::string actual = ValueText(expectation.name);
            // Text against text, not number against number: an expected "5.0" does not match the
            // "5" that ShortNumberText writes.
            if (actual != expectation.text)
                fail(expectation, expectation.name + " is '" + actual + "', expected '" + expectation.text + "'");
            break;
        }
        case ScriptExpectation::Message: {
            // The whole message has to match, but its position and how often it came do not
            // matter.
            if (!Holds(outcome.messages, expectation.text))
                fail(expectation, "no message '" + expectation.text + "'");
            break;
        }
        case ScriptExpectation::CompileError: {
            // Both conditions count: the message must be there and the compile must have failed.
            // The same text from a compile that succeeded does not meet the expectation.
            if (!Holds(outcome.compileMessages, expectation.text) || outcome.compiled)
                fail(expectation, "no compile error '" + expectation.text + "'");
            break;
        }
        case ScriptExpectation::RuntimeError: {
            // "5 number=3 v" is read as code 5, number "3" and text "v". The number word is
            // recognized by its first letter, and the part behind its equals sign is kept.
            std::istringstream in(expectation.text);
            int32_t code = 0;
            in >> code;
            std::string number, text;
            in >> std::ws;
            if (in.peek() == 'n') {
                in >> number;
                number = number.substr(number.find('=') + 1);
            }
            std::getline(in, text);
            text = Trim(text);
            // The code must match; number and text are compared only when the directive gives
            // them. The number is compared in its short text form, so 3 is written "3".
            bool matches = outcome.failed && outcome.error.code == code && (text.empty() || outcome.error.text == text) &&
                           (number.empty() || ShortNumberText(outcome.error.number) == number);
            if (!matches)
                fail(expectation, "expected runtime error '" + expectation.text + "', got " +
                                      (outcome.failed ? std::to_string(outcome.error.code) + " '" + outcome.error.text +
                                                            "' " + ShortNumberText(outcome.error.number)
                                                      : std::string("none")));
            break;
        }
        }
    }
    return failures;
}

} // namespace tarvik
