/*
 * Turns a user's prototype text into typed parameters and runs the procedure body that reads them.
 * ParsePrototype fills the inherited parameter list, which the procedure's context points at, so
 * CompileBody has to come after it. Evaluate then runs the compiled body under a nesting limit
 * shared by all instances. Cloning and merging work from the texts: the name holds the whole
 * prototype, and parsing it again rebuilds the parameters.
 */
#include "language/functions/custom_function.h"

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/procedures/procedure_kinds.h"

#include <set>

namespace tarvik {

int32_t CustomFunction::callDepth_ = 0;

namespace {

constexpr std::size_t MaxPrototypeLength = 99;

// Plain ASCII ranges, so the answer does not depend on the locale; accented letters are refused.
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Used for function names and parameter names alike. The leading underscore is refused, so a
// user's function cannot take a name such as _GetInterval.
bool IsValidName(const std::string& name)
{
    if (name.empty() || name[0] == '_' || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

// Strips spaces only; a tab stays in the text and later fails the name check.
std::string Trimmed(const std::string& text)
{
    std::size_t start = text.find_first_not_of(' ');
    // A text of spaces alone has no start, and substr would throw if given npos.
    if (start == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

enum class ParameterType { Number, Integer, Text, QueueNumber, QueueInteger, QueueText };

// One declaration: its name and type; false when it is not valid.
bool ParseDeclaration(const std::string& declaration, std::string& name, ParameterType& type)
{
    std::size_t at = declaration.find_first_not_of(' ');
    if (at == std::string::npos)
        return false;
    // No space after the first character means there is no type word: "a" and "&a" both declare
    // the number a. It also means that "float" alone is a number parameter with that name.
    if (declaration.find(' ', at) == std::string::npos) {
        if (declaration[at] == '&')
            ++at;
        name = declaration.substr(at);
        type = ParameterType::Number;
        return IsValidName(name);
    }
    if (declaration[at] == '&')
        ++at;
    // Compares at the current position and does not move it; each branch below steps over its word
    // itself.
    auto startsWith = [&](const char* word) { return declaration.compare(at, std::char_traits<char>::length(word), word) == 0; };
    auto skipSpaces = [&] {
        while (at < declaration.size() && declaration[at] == ' ')
            ++at;
    };
    if (startsWith("float")) {
        at += 5;
        type = ParameterType::Number;
    } else if (startsWith("int")) {
        at += 3;
        type = ParameterType::Integer;
    } else if (startsWith("string")) {
        at += 6;
        type = ParameterType::Text;
    } else if (startsWith("queue")) {
        // Spaces may stand before '<' and around '>', but not directly after '<'. For example
        // "queue <float >& b" gives a QueueNumber named b.
        at += 5;
        skipSpaces();
        if (at >= declaration.size() || declaration[at] != '<')
            return false;
        ++at;
        if (startsWith("float")) {
            at += 5;
            type = ParameterType::QueueNumber;
        } else if (startsWith("int")) {
            at += 3;
            type = ParameterType::QueueInteger;
        } else if (startsWith("string")) {
            at += 6;
            type = ParameterType::QueueText;
        } else {
            return false;
        }
        skipSpaces();
        if (at >= declaration.size() || declaration[at] != '>')
            return false;
        ++at;
        skipSpaces();
        if (at < declaration.size() && declaration[at] == '&')
            ++at;
    } else {
        return false;
    }
    // Whatever is left must be one valid name, so a further word or a stray sign makes the
    // declaration fail here.
    skipSpaces();
    name = declaration.substr(at);
    return IsValidName(name);
}

} // namespace

// Counts commas without checking the declarations: "average(float a, float b)" has one comma and
// gives 2. A missing ')' makes the rest of the text count as the inside.
int32_t CountPrototypeParameters(const std::string& prototype)
{
    std::size_t open = prototype.find('(');
    if (open == std::string::npos)
        return 0;
    std::size_t close = prototype.find(')', open);
    std::string inside = prototype.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    // Needed because the count below starts at 1, which would be wrong for "f()".
    if (Trimmed(inside).empty())
        return 0;
    int32_t count = 1;
    for (char c : inside)
        count += c == ',' ? 1 : 0;
    return count;
}

// The context keeps raw pointers to this object and its parameter list, so the body works on
// exactly the parameters that ParsePrototype declares.
CustomFunction::CustomFunction() : procedure(std::make_unique<ProcedureForFunction>())
{
    procedure->Context().ownerFunction = this;
    procedure->Context().localList = &parameters;
}

// The procedure goes first, because its compiled program points into the parameters.
CustomFunction::~CustomFunction()
{
    procedure->Clear();
    procedure.reset();
    parameters.Clear();
}

void CustomFunction::ClearParameters()
{
    // The compiled body points into the parameters.
    procedure->program.reset();
    procedure->compiled = false;
    parameters.Clear();
}

bool CustomFunction::ParsePrototype(const std::string& text)
{
    // The length limit applies to the trimmed text.
    std::string prototype = Trimmed(text);
    if (prototype.empty() || prototype.size() > MaxPrototypeLength)
        return false;
    // The name must touch the parenthesis: "f (a)" yields "f " with a space in it and is refused.
    std::size_t open = prototype.find('(');
    if (open == std::string::npos || !IsValidName(prototype.substr(0, open)))
        return false;
    // From here the old parameters and the compiled program are gone, so the body needs
    // CompileBody again before it can run.
    ClearParameters();
    std::set<std::string> names;
    int32_t count = 0;
    auto addDeclaration = [&](const std::string& declaration) {
        std::string name;
        ParameterType type;
        // The set makes a repeated name fail, as in "f(a, int a)", so a name in the body means one
        // parameter.
        if (!ParseDeclaration(declaration, name, type) || !names.insert(name).second)
            return false;
        switch (type) {
        case ParameterType::Number: parameters.AddLocalFloat(name); break;
        case ParameterType::Integer: parameters.AddLocalLong(name); break;
        case ParameterType::Text: parameters.AddString(name); break;
        case ParameterType::QueueNumber: parameters.AddQueue(name, nullptr, KindFloat); break;
        case ParameterType::QueueInteger: parameters.AddQueue(name, nullptr, KindLong); break;
        case ParameterType::QueueText: parameters.AddQueue(name, nullptr, KindString); break;
        }
        ++count;
        return true;
    };
    std::string rest = prototype.substr(open + 1);
    std::size_t comma;
    // For "f(int a, queue<float> b)" the loop declares "int a" and leaves " queue<float> b)" for
    // the code after it.
    while ((comma = rest.find(',')) != std::string::npos) {
        std::size_t close = rest.find(')');
        // A ')' before the comma ends the list. In "f(a),b" the loop stops here, and the text
        // after ')' is refused below.
        if (close != std::string::npos && close < comma)
            break;
        if (!addDeclaration(rest.substr(0, comma)))
            return false;
        rest = rest.substr(comma + 1);
    }
    std::size_t close = rest.find(')');
    if (close == std::string::npos || close + 1 != rest.size())
        return false;
    std::string last = rest.substr(0, close);
    // An empty rest is allowed so that "f()" declares no parameters.
    if (!last.empty() && !addDeclaration(last))
        return false;
    // The full trimmed prototype becomes the name; GetKey cuts it at '(' when only the function's
    // own name is wanted.
    SetName(prototype, 0);
    parameterCount = count;
    return true;
}

// Does nothing for null. The parameters are not copied but declared afresh by parsing the name
// just taken over.
void CustomFunction::Merge(const CustomFunction* other)
{
    if (!other)
        return;
    SetName(other->GetName(), 0);
    procedure->SetText(other->GetSourceText());
    ParsePrototype(GetName());
}

bool CustomFunction::CompileBody()
{
    return procedure->Compile();
}

float CustomFunction::Evaluate()
{
    // Tested before the counters are raised, so this throw has nothing to undo. With a limit of
    // 200, calls entered at depth 0 to 199 run and the next one stops. Different functions calling
    // each other add to the same count.
    if (callDepth_ >= MaxFunctionCallDepth)
        throw ExceptionCode(6, ProcedureKind::Function,
                            "Function '" + GetName() + "' was called more than " +
                                std::to_string(MaxFunctionCallDepth) + " times within itself.");
    ++callDepth_;
    ++activeCalls;
    // The destructor lowers both counters on every way out, including exceptions; otherwise one
    // failed call would use up depth for good.
    struct Leave {
        int32_t& calls;
        ~Leave()
        {
            --callDepth_;
            --calls;
        }
    } leave{activeCalls};
    try {
        return procedure->Run();
    } catch (const ExceptionCode&) {
        throw;
    } catch (...) {
        return 0.0f;
    }
}

// Builds an independent copy with its own parameters and program, since a compiled program cannot
// be shared: it points into one instance's parameters. The compile comes last because the body
// needs the declared parameters. A clone whose prototype does not parse is returned uncompiled.
std::unique_ptr<Function> CustomFunction::CloneForCall(ProcedureContext&) const
{
    auto clone = std::make_unique<CustomFunction>();
    clone->SetName(GetName(), 0);
    clone->SetSourceText(GetSourceText());
    if (clone->ParsePrototype(clone->GetName()))
        clone->CompileBody();
    return clone;
}

int CustomFunction::SaveHeader(Archive& archive)
{
    archive.Write(std::string_view(GetName()));
    return 1;
}

// Name first, then procedure; LoadBody reads in the same order, so the two must change together.
int CustomFunction::SaveBody(Archive& archive)
{
    archive.Write(std::string_view(GetName()));
    procedure->Save(archive, 0);
    return 1;
}

int CustomFunction::LoadHeader(float, Archive& archive)
{
    SetName(archive.ReadStringObject(), 0);
    return 1;
}

// Restores the name and the procedure but does not call ParsePrototype, so the parameters and
// parameterCount are not rebuilt here.
int CustomFunction::LoadBody(float version, Archive& archive)
{
    SetName(archive.ReadStringObject(), 0);
    procedure->Load(version, archive);
    return 1;
}

} // namespace tarvik
