#include "language/functions/function_library.h"

#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "language/functions/custom_function.h"
#include "language/functions/date_functions.h"
#include "language/functions/math_functions.h"
#include "language/functions/queue_functions.h"
#include "language/functions/steam_functions.h"
#include "language/functions/string_functions.h"

#include <algorithm>

namespace tarvik {

namespace {

// The families that need only values are part of every library; higher
// layers install theirs (items, ports, files, displays ...).
constexpr BuiltInFamily LanguageFamilies[] = {
    AddMathBuiltIns, AddQueueBuiltIns, AddSteamBuiltIns, AddStringBuiltIns, AddDateBuiltIns,
};

std::vector<BuiltInFamily>& InstalledFamilies()
{
    static std::vector<BuiltInFamily> families;
    return families;
}

CustomFunction* AsCustom(Function* function)
{
    return dynamic_cast<CustomFunction*>(function);
}

// Far more functions than any library file holds; a larger count is damage.
constexpr int32_t MaxStoredFunctions = 1 << 20;

} // namespace

void InstallBuiltInFamily(BuiltInFamily family)
{
    if (std::find(std::begin(LanguageFamilies), std::end(LanguageFamilies), family) != std::end(LanguageFamilies))
        return;
    auto& families = InstalledFamilies();
    if (std::find(families.begin(), families.end(), family) == families.end())
        families.push_back(family);
}

FunctionLibrary& GetFunctionLibrary()
{
    static FunctionLibrary library;
    return library;
}

FunctionLibrary::FunctionLibrary() = default;

FunctionLibrary::~FunctionLibrary()
{
    Clear();
}

void FunctionLibrary::Clear()
{
    functions.clear();
    flags[0] = 0;
}

void FunctionLibrary::CreateBuiltIns()
{
    Clear();
    std::vector<BuiltInEntry> entries;
    for (BuiltInFamily family : LanguageFamilies)
        family(entries);
    for (BuiltInFamily family : InstalledFamilies())
        family(entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BuiltInEntry& a, const BuiltInEntry& b) { return a.row < b.row; });
    for (const BuiltInEntry& entry : entries)
        Add(entry.create(context));
    // Compiled procedures point at the functions just replaced.
    ++changeCounter;
}

Function* FunctionLibrary::Find(const std::string& name) const
{
    // Compile looks up every call by name: compare keys without copying them.
    const std::string_view key = FunctionKey(name);
    for (const auto& function : functions) {
        if (function->GetKey() == key)
            return function.get();
    }
    return nullptr;
}

Function* FunctionLibrary::FindWithCount(const std::string& name, int32_t count) const
{
    const std::string_view key = FunctionKey(name);
    for (const auto& function : functions) {
        if (function->GetKey() == key && function->GetParameterCount() == count)
            return function.get();
    }
    return nullptr;
}

Function* FunctionLibrary::Add(std::unique_ptr<Function> function)
{
    if (!function)
        return nullptr;
    Function* existing = Find(function->GetName());
    if (!existing) {
        Function* added = function.get();
        functions.push_back(std::move(function));
        if (CustomFunction* custom = AsCustom(added)) {
            if (custom->ParsePrototype(custom->GetName()))
                custom->CompileBody();
        }
        return added;
    }
    if (CustomFunction* custom = AsCustom(existing)) {
        custom->Merge(AsCustom(function.get()));
        return existing;
    }
    // A built-in of the same count wins; another count is an overload.
    int32_t newCount = AsCustom(function.get()) ? CountPrototypeParameters(function->GetName())
                                                : function->GetParameterCount();
    if (existing->GetParameterCount() == newCount)
        return nullptr;
    Function* added = function.get();
    functions.push_back(std::move(function));
    return added;
}

void FunctionLibrary::MergeCustomFunctions(const FunctionLibrary& other)
{
    for (const auto& function : other.functions) {
        auto* custom = AsCustom(function.get());
        if (!custom)
            continue;
        Function* existing = Find(custom->GetName());
        if (CustomFunction* own = AsCustom(existing)) {
            own->Merge(custom);
        } else if (!existing) {
            auto copy = std::make_unique<CustomFunction>();
            copy->Merge(custom);
            functions.push_back(std::move(copy));
        }
    }
}

bool FunctionLibrary::CompileCustomFunctions()
{
    // Every prototype first: a body may call a function defined after it, or
    // one that calls it back, and a call site binds to the parameters that
    // the prototype declares (parsing it again would replace them).
    struct Outcome {
        CustomFunction* function;
        bool prototype;
        bool body = false;
    };
    std::vector<Outcome> outcomes;
    for (const auto& function : functions) {
        if (CustomFunction* custom = AsCustom(function.get()))
            outcomes.push_back({custom, custom->ParsePrototype(custom->GetName())});
    }
    for (Outcome& outcome : outcomes)
        outcome.body = outcome.prototype && outcome.function->CompileBody();
    bool allCompiled = true;
    for (const Outcome& outcome : outcomes) {
        if (outcome.body)
            continue;
        PostMessage("The following function does not compile properly.");
        PostMessage(outcome.function->GetName());
        // What the parser and the checks found in the body, with its lines.
        if (outcome.prototype) {
            for (const MessageRecord& record : outcome.function->procedure->messages)
                PostMessageRecord(record);
        }
        allCompiled = false;
    }
    return allCompiled;
}

void FunctionLibrary::Save(Archive& archive)
{
    std::vector<CustomFunction*> custom;
    for (const auto& function : functions) {
        if (CustomFunction* c = AsCustom(function.get()))
            custom.push_back(c);
    }
    archive.Write(CurrentFileVersion);
    archive.Write(static_cast<int32_t>(custom.size()));
    for (CustomFunction* function : custom)
        function->SaveHeader(archive);
    for (CustomFunction* function : custom)
        function->SaveBody(archive);
}

void FunctionLibrary::Load(Archive& archive)
{
    CreateBuiltIns();
    float version = archive.ReadFloat();
    int32_t count = archive.ReadLong();
    if (count < 0 || count > MaxStoredFunctions)
        count = 0;
    if (static_cast<double>(version) > 2.115) {
        // Every prototype is known before any body is read and compiled. A
        // header whose name already stands for a function still has its body
        // read, so that the following bodies stay in place.
        std::vector<std::unique_ptr<CustomFunction>> read;
        std::vector<CustomFunction*> bodyTargets;
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            auto function = std::make_unique<CustomFunction>();
            function->LoadHeader(version, archive);
            CustomFunction* raw = function.get();
            Function* standing = Add(std::move(function));
            if (standing == raw) {
                bodyTargets.push_back(raw);
            } else {
                auto scratch = std::make_unique<CustomFunction>();
                bodyTargets.push_back(scratch.get());
                read.push_back(std::move(scratch));
            }
        }
        for (CustomFunction* target : bodyTargets) {
            if (!archive.Good())
                break;
            target->LoadBody(version, archive);
        }
        return;
    }
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        auto function = std::make_unique<CustomFunction>();
        function->LoadBody(version, archive);
        Add(std::move(function));
    }
}

void FunctionLibrary::SaveIfOpen(Archive& archive)
{
    if (archive.IsOpen())
        Save(archive);
    else
        GetUserNotice().Show("Failed to save Function Library", "Tarvik");
}

void FunctionLibrary::LoadIfOpen(Archive& archive)
{
    if (archive.IsOpen())
        Load(archive);
}

} // namespace tarvik
