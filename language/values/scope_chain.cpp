#include "language/values/scope_chain.h"

namespace tarvik {

void ScopeChain::AddList(NumObjList* list)
{
    if (!list)
        return;
    for (Node* node = first.get(); node; node = node->next.get())
        if (node->list == list)
            return;
    auto node = std::make_unique<Node>();
    node->list = list;
    int32_t scope = list->GetScope();
    if (scope == ScopeLocal) {
        node->searchUnqualified = true;
        node->next = std::move(first);
        first = std::move(node);
        localList = list;
    } else if (scope == ScopeDynamic) {
        node->searchUnqualified = true;
        if (first && first->list->GetScope() == ScopeLocal) {
            node->next = std::move(first->next);
            first->next = std::move(node);
        } else {
            node->next = std::move(first);
            first = std::move(node);
        }
    } else {
        std::unique_ptr<Node>* slot = &first;
        while (*slot)
            slot = &(*slot)->next;
        *slot = std::move(node);
    }
}

NumObj* ScopeChain::FindQualified(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    auto dot = name.find('.');
    if (dot == std::string::npos) {
        // Without "[" the name can only match exactly; decide that once for all lists.
        const bool plain = name.find('[') == std::string::npos;
        for (Node* node = first.get(); node; node = node->next.get())
            if (node->searchUnqualified)
                if (NumObj* value = plain ? node->list->FindExact(name) : node->list->Find(name))
                    return value;
        return nullptr;
    }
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
    for (Node* node = first.get(); node; node = node->next.get())
        if (node->list->GetScope() == scope)
            return node->list;
    return nullptr;
}

NumObjList* ScopeChain::FindListOf(const NumObj* value) const
{
    for (Node* node = first.get(); node; node = node->next.get())
        if (node->list->Contains(value))
            return node->list;
    return nullptr;
}

void ScopeChain::ClearNodes()
{
    // Iteratively, so that a long chain cannot exhaust the stack.
    while (first)
        first = std::move(first->next);
    localList = nullptr;
}

} // namespace tarvik
