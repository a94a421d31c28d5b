/*
 * Binds the names a procedure uses to values while it compiles, and collects the errors met on the
 * way. ResolveVariable tries the scope chain and locals, then ports, then an object or location
 * before the first dot, then the scene prefixes; a name that fits none of them ends in ReportError
 * and a null result. Scene values are owned by the context's cache, while the lists, ports and
 * owners are plain pointers it does not delete. The scene resolver, template library, message log,
 * options and registry revision are shared by all contexts through file-level variables.
 */
#include "language/procedures/procedure_context.h"

#include "language/procedures/procedure_kinds.h"
#include "language/procedures/semantic_checks.h"
#include "language/values/numobj_list.h"
#include "language/values/scope_chain.h"
#include "language/values/location_values.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarvik {

namespace {

// These pointers are borrowed and stay null until a setter installs something, so the code here
// tests the resolver and the log before using them.
SceneNameResolver* sceneResolver = nullptr;
TemplateLibraryView* templateLibrary = nullptr;
ProcedureMessageLog* messageLog = nullptr;
EvaluationOptions evaluationOptions;
// Starts at 1 while a procedure's own libraryRevision starts at 0, so a procedure that has never
// taken over the number differs from it.
int32_t libraryRegistryRevision = 1;

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be
    // where char is signed.
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // With equal lengths, the prefix test covers the whole of both strings.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

struct PrefixEntry {
    const char* text;
    ScenePrefix prefix;
    // True makes each mention of the name get its own value instead of a cached one.
    bool alwaysNew;
};
// In the order they are tried.
constexpr PrefixEntry kScenePrefixes[] = {
    {"ex3d.", ScenePrefix::ObjectVariable, false},
    {"g_ex3d.", ScenePrefix::GlobalVariable, false},
    {"p_ex3d.", ScenePrefix::AreaVariable, false},
    {"ez_ex3d.", ScenePrefix::ObjectExclusionZone, true},
    {"ez_p_ex3d.", ScenePrefix::AreaExclusionZone, true},
    {"pc_ex3d.", ScenePrefix::ProcedureCall, true},
};

} // namespace

SceneNameResolver* GetSceneNameResolver()
{
    return sceneResolver;
}

SceneNameResolver* SetSceneNameResolver(SceneNameResolver* resolver)
{
    // Hands back the previous resolver, so a caller can put it back later; the old one is not
    // deleted.
    return std::exchange(sceneResolver, resolver);
}

TemplateLibraryView* GetTemplateLibrary()
{
    return templateLibrary;
}

TemplateLibraryView* SetTemplateLibrary(TemplateLibraryView* library)
{
    return std::exchange(templateLibrary, library);
}

ProcedureMessageLog* GetProcedureMessageLog()
{
    return messageLog;
}

ProcedureMessageLog* SetProcedureMessageLog(ProcedureMessageLog* log)
{
    return std::exchange(messageLog, log);
}

void PostMessage(const std::string& text)
{
    if (messageLog)
        messageLog->Post(text);
}

void PostMessageRecord(const MessageRecord& record)
{
    if (messageLog)
        messageLog->PostRecord(record);
}

EvaluationOptions& GetEvaluationOptions()
{
    return evaluationOptions;
}

int32_t GetLibraryRegistryRevision()
{
    return libraryRegistryRevision;
}

void RaiseLibraryRegistryRevision()
{
    ++libraryRegistryRevision;
}

ProcedureContext::~ProcedureContext() = default;

bool ProcedureContext::CheckTree(AlphaNode& root, int32_t procedureKind, IncludeStack& includes)
{
    return CheckAlphaTree(&root, *this, procedureKind, includes);
}

void ProcedureContext::ReportError(const std::string& text, int32_t line) const
{
    if (!messageSink)
        return;
    MessageRecord record;
    record.text = text;
    record.line = line;
    record.kind = kind;
    record.itemNumber = OwnerItemNumber();
    // The first owner that is set decides the place: object, then template, then function, then a
    // bare item number.
    if (ownerObject) {
        record.place = MessagePlace::Object;
        record.owner = ownerObject;
    } else if (ownerTemplate) {
        record.place = MessagePlace::Template;
        record.owner = ownerTemplate;
    } else if (ownerFunction) {
        record.place = MessagePlace::Function;
        record.owner = ownerFunction;
    } else if (hasOwnerItem) {
        record.place = MessagePlace::Item;
    } else {
        // With no owner to point at, the record is dropped and HasErrors does not see it.
        return;
    }
    messageSink->push_back(std::move(record));
}

std::string ProcedureContext::DescribeLocation() const
{
    std::string text;
    if (ownerObject)
        text = ProcedureKindName(kind);
    if (hasOwnerItem)
        text += ", id=" + std::to_string(ownerItemNumber);
    return text;
}

NumObj* ProcedureContext::DeclareLocal(const std::string& name, const std::string& typeWord)
{
    if (!localList || name.empty())
        return nullptr;
    // Every type word other than "int" yields a float local.
    if (typeWord == "int")
        return localList->AddLocalInt(name);
    return localList->AddLocalFloat(name);
}

NumObj* ProcedureContext::DeclareLocalVector(const std::string& name, int32_t count)
{
    if (!localList || name.empty())
        return nullptr;
    return localList->AddVector(name, nullptr, KindInt, count);
}

PortView* ProcedureContext::FindPort(const std::string& name) const
{
    if (!portList || name.empty())
        return nullptr;
    // Port names match with case, the first match wins, and null entries are skipped.
    for (int32_t i = 0; i < portList->GetPortCount(); ++i) {
        PortView* port = portList->GetPort(i);
        if (port && port->GetPortName() == name)
            return port;
    }
    return nullptr;
}

NumObj* ProcedureContext::Get3DValue(const VariableReference& reference, bool alwaysNew)
{
    if (!reference.Get())
        return nullptr;
    // Two references count as the same when they point at the same variable, so repeated mentions
    // of one variable share one value.
    if (!alwaysNew) {
        for (const auto& cached : cache3D) {
            if (cached->As3D().Get() == reference.Get())
                return cached.get();
        }
    }
    // The cache holds pointers, so values handed out earlier keep their address when the vector
    // grows; they die in Clear.
    cache3D.push_back(std::make_unique<NumObj3D>(reference));
    return cache3D.back().get();
}

void ProcedureContext::Clear(bool full)
{
    if (full) {
        scopeChain = nullptr;
        localList = nullptr;
    }
    cache3D.clear();
}

NumObj* ProcedureContext::ResolveVariable(const std::string& name, std::string& member, int32_t line)
{
    if (name.empty())
        return nullptr;
    member = name;

    // Leaves the caller what follows the first dot: "a.b.c" gives "b.c", and a name without a dot
    // is passed on whole.
    auto found = [&](NumObj* value) {
        value->SetInUse(true);
        std::size_t dot = name.find('.');
        member = dot == std::string::npos ? name : name.substr(dot + 1);
        return value;
    };
    // The scopes first, then the procedure's own locals.
    auto lookUp = [&](const std::string& text) -> NumObj* {
        NumObj* value = scopeChain ? scopeChain->FindQualified(text) : nullptr;
        if (!value && localList)
            value = localList->Find(text);
        return value;
    };

    // The full dotted name is looked up first, so a variable stored under such a name wins over a
    // port or scene reading of it.
    if (NumObj* value = lookUp(name))
        return found(value);
    // Port prefixes ignore case, unlike the scene prefixes below.
    bool local = StartsWithNoCase(name, "port.");
    if (local || StartsWithNoCase(name, "port_remote."))
        return ResolvePortVariable(name, local, member, line);

    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        if (NumObj* value = lookUp(name.substr(0, dot))) {
            // Only these two kinds accept a member here. The member stays the full name,
            // "obj.width" and not "width", unlike in the exact match above; other kinds go on to
            // the scene prefixes.
            if (value->Kind() == KindObject || value->Kind() == KindLocation3D) {
                value->SetInUse(true);
                member = name;
                return value;
            }
        }
        for (const PrefixEntry& entry : kScenePrefixes) {
            std::string prefix = entry.text;
            // The name must be longer than the prefix, so a bare "ex3d." is reported as unknown.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
                VariableReference reference;
                if (sceneResolver)
                    reference = sceneResolver->Resolve(entry.prefix, name.substr(prefix.size()), *this);
                // A scene name that designates nothing is as wrong as any
                // other unknown name: a misspelling must not compile to nothing.
                if (NumObj* value = Get3DValue(reference, entry.alwaysNew))
                    return value;
                // Only one prefix can match at the start of a name, so a failed resolve goes
                // straight to the error.
                break;
            }
        }
    }
    ReportError("Unable to make sense of '" + name + "' as a variable.", line);
    return nullptr;
}

NumObj* ProcedureContext::ResolvePortVariable(const std::string& name, bool local, std::string& member, int32_t line)
{
    // "port.in1.temp" gives port "in1" and parameter "temp"; "port.in1" has no second dot and uses
    // "in1" for both.
    std::size_t firstDot = name.find('.');
    std::size_t secondDot = name.find('.', firstDot + 1);
    std::string portName = name.substr(firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                                    : secondDot - firstDot - 1);
    std::string parameter = secondDot == std::string::npos ? portName : name.substr(secondDot + 1);
    member = parameter;
    if (!portList) {
        ReportError("Unable to find any ports, much less '" + portName + "' in '" + name + "'.", line);
        return nullptr;
    }
    PortView* port = FindPort(portName);
    if (!port) {
        ReportError("Unable to locate port '" + portName + "' in '" + name + "'.", line);
        return nullptr;
    }
    // Marked before the parameter is looked up, so the mark stays even when that lookup fails.
    port->MarkInUse();
    int special = 0;
    PortView* connected = local ? nullptr : port->GetConnectedPort();
    if (!local) {
        // A remote parameter must exist on the near port before it is read from the connected one.
        // If the near port lacks it, only the two item names can still succeed. Without a
        // connection, the near port itself is searched.
        if (connected && !port->FindPortVariable(parameter)) {
            if (EqualsNoCase(parameter, "_Item_Id"))
                special = 1;
            else if (EqualsNoCase(parameter, "_Item_Path"))
                special = 2;
            port = nullptr;
        } else if (connected) {
            port = connected;
        }
    }
    if (port) {
        if (NumObj* value = port->FindPortVariable(parameter))
            return value;
    }
    // special is set only when a connected port exists, so the dereference below holds. The item's
    // number or path is stored in a local such as "_port_remote.in1._Item_Id" as it stands while
    // the name is being bound.
    if (special != 0 && localList) {
        std::string localName = "_" + name;
        int32_t item = connected->GetOwnerItemNumber();
        if (special == 1) {
            NumObj* value = localList->AddLocalLong(localName);
            if (value) {
                value->SetLong(item);
                value->SetInUse(true);
            }
            return value;
        }
        NumObj* value = localList->AddString(localName);
        if (value) {
            // A negative item number or a missing object system gives an empty path, not an error.
            value->SetString(item >= 0 && objectSystem ? objectSystem->FullItemName(item) : std::string());
            value->SetInUse(true);
        }
        return value;
    }
    ReportError("Unable to locate parameter '" + parameter + "' in '" + name + "'.", line);
    return nullptr;
}

} // namespace tarvik
