/*
 * Puts value lists in search order and resolves names by walking them front to back, so a match in
 * an earlier list hides the same name further on. AddList decides a list's position and whether
 * plain names search it; Nodes::Insert keeps that flag aligned with its list through shifts and
 * the move to the heap. A scope prefix goes through GetList, which settles on one list.
 */
#include "language/values/scope_chain.h"

namespace tarvik {

void ScopeChain::AddList(NumObjList* list)
{
    if (!list)
        return;
    for (std::size_t i = 0; i < nodes.Size(); ++i)
        if (nodes.At(i).list == list)
            return;
    const int32_t scope = list->GetScope();
    Node node{scope == ScopeLocal || scope == ScopeDynamic, list};
    // A local or dynamic list goes ahead of earlier ones of its kind, so the latest wins. Adding
    // global static G, dynamic D, then local L gives [G], [D, G], [L, D, G]; a further dynamic E
    // gives [L, E, D, G].
    if (scope == ScopeLocal) {
        nodes.Insert(0, node);
        localList = list;
    } else if (scope == ScopeDynamic) {
        const bool behindLocal = !nodes.empty() && nodes.At(0).list->GetScope() == ScopeLocal;
        nodes.Insert(behindLocal ? 1 : 0, node);
    } else {
        nodes.Insert(nodes.Size(), node);
    }
}

void ScopeChain::Nodes::Insert(std::size_t at, const Node& node)
{
    if (!more_ && count_ == InPlace) {
        // more_ stays null until the copy is complete, because At reads from it as soon as it is
        // set.
        auto moved = std::make_unique<std::vector<Node>>();
        for (std::size_t i = 0; i < count_; ++i)
            moved->push_back(At(i));
        more_ = std::move(moved);
    }
    if (more_) {
        more_->insert(more_->begin() + static_cast<std::ptrdiff_t>(at), node);
    } else {
        // Flags below `at` stay and the rest move up one bit, in step with the pointers. Flags 011
        // with `at` 1 and a false new flag give 101.
        const uint32_t below = (1u << at) - 1;
        unqualified_ = (unqualified_ & below) | ((unqualified_ & ~below) << 1) |
                       (node.searchUnqualified ? 1u << at : 0u);
        // Runs from the end down so that no pointer is overwritten before it has been copied.
        for (std::size_t i = count_; i > at; --i)
            inPlace_[i] = inPlace_[i - 1];
        inPlace_[at] = node.list;
    }
    ++count_;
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
            for (std::size_t i = 0; i < nodes.Size(); ++i) {
                const Node node = nodes.At(i);
                if (node.searchUnqualified && node.list->MayHold(hash))
                    if (NumObj* value = node.list->FindExact(name, hash))
                        return value;
            }
            return nullptr;
        }
        for (std::size_t i = 0; i < nodes.Size(); ++i) {
            const Node node = nodes.At(i);
            if (node.searchUnqualified)
                if (NumObj* value = node.list->Find(name))
                    return value;
        }
        return nullptr;
    }
    // Only the first dot splits the name: "static.a.b" looks up "a.b" in the static list.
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
    for (std::size_t i = 0; i < nodes.Size(); ++i)
        if (NumObjList* list = nodes.At(i).list; list->GetScope() == scope)
            return list;
    return nullptr;
}

NumObjList* ScopeChain::FindListOf(const NumObj* value) const
{
    for (std::size_t i = 0; i < nodes.Size(); ++i)
        if (NumObjList* list = nodes.At(i).list; list->Contains(value))
            return list;
    return nullptr;
}

// The lists themselves are not deleted. localList is reset too, or GetLocalList would still return
// a list that has left the chain.
void ScopeChain::ClearNodes()
{
    nodes.Clear();
    localList = nullptr;
}

} // namespace tarvik
