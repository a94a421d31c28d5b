#include "language/values/scope_chain.h"

namespace tarvik {

namespace {
// An item's chain holds three lists, a procedure's five (its locals, its
// item's two, the two global lists).
constexpr std::size_t UsualLength = 5;
} // namespace

void ScopeChain::AddList(NumObjList* list)
{
    if (!list)
        return;
    for (const Node& node : nodes)
        if (node.list == list)
            return;
    if (nodes.empty())
        nodes.reserve(UsualLength);
    const int32_t scope = list->GetScope();
    Node node{scope == ScopeLocal || scope == ScopeDynamic, list};
    if (scope == ScopeLocal) {
        nodes.insert(nodes.begin(), node);
        localList = list;
    } else if (scope == ScopeDynamic) {
        const bool behindLocal = !nodes.empty() && nodes.front().list->GetScope() == ScopeLocal;
        nodes.insert(nodes.begin() + (behindLocal ? 1 : 0), node);
    } else {
        nodes.push_back(node);
    }
}

NumObj* ScopeChain::FindQualified(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // One pass over the name: its hash for every list, and whether it holds
    // a '.' (a scope prefix) or a '[' (an element, found by Find only).
    bool bracket = false, hasDot = false;
    const std::size_t hash = NumObjList::NameHash(name, bracket, hasDot);
    if (!hasDot) {
        if (!bracket) {
            for (const Node& node : nodes)
                if (node.searchUnqualified && node.list->MayHold(hash))
                    if (NumObj* value = node.list->FindExact(name, hash))
                        return value;
            return nullptr;
        }
        for (const Node& node : nodes)
            if (node.searchUnqualified)
                if (NumObj* value = node.list->Find(name))
                    return value;
        return nullptr;
    }
    const auto dot = name.find('.');
    std::string_view prefix(name.data(), dot);
    int32_t scope;
    if (prefix == "static")
        scope = ScopeStatic;
    else if (prefix == "s_global")
        scope = ScopeGlobalStatic;
    else if (prefix == "d_global")
        scope = ScopeGlobalDynamic;
    else if (prefix == "dynamic")
        scope = ScopeDynamic;
    else if (prefix == "local")
        scope = ScopeLocal;
    else
        return nullptr;
    NumObjList* list = GetList(scope);
    return list ? list->Find(name.substr(dot + 1)) : nullptr;
}

NumObj* ScopeChain::FindInScope(const std::string& name, int32_t scope) const
{
    if (scope != ScopeUnknown) {
        NumObjList* list = GetList(scope);
        return list ? list->Find(name) : nullptr;
    }
    for (int32_t each : {ScopeDynamic, ScopeStatic, ScopeGlobalStatic, ScopeGlobalDynamic})
        if (NumObjList* list = GetList(each))
            if (NumObj* value = list->Find(name))
                return value;
    return nullptr;
}

NumObjList* ScopeChain::GetList(int32_t scope) const
{
    for (const Node& node : nodes)
        if (node.list->GetScope() == scope)
            return node.list;
    return nullptr;
}

NumObjList* ScopeChain::FindListOf(const NumObj* value) const
{
    for (const Node& node : nodes)
        if (node.list->Contains(value))
            return node.list;
    return nullptr;
}

void ScopeChain::ClearNodes()
{
    nodes.clear();
    localList = nullptr;
}

} // namespace tarvik
