#pragma once
// The ordered set of value lists a procedure sees: its locals, the dynamic and
// static variables of its object, the global lists. Unqualified names are
// searched in the local and dynamic lists only; "static.", "dynamic.",
// "local.", "s_global." and "d_global." select one scope.
#include <string>
#include <vector>

#include "language/values/numobj_list.h"

namespace tarvik {

class ScopeChain {
public:
    ScopeChain() = default;
    ~ScopeChain() = default;
    ScopeChain(const ScopeChain&) = delete;
    ScopeChain& operator=(const ScopeChain&) = delete;

    // Local lists go first, dynamic lists right behind the first local list
    // (or first), every other list last; a list already in the chain is ignored.
    void AddList(NumObjList* list);
    NumObj* FindQualified(const std::string& name) const;
    // One scope, or for ScopeUnknown the dynamic, static, global static and
    // global dynamic lists in that order.
    NumObj* FindInScope(const std::string& name, int32_t scope) const;
    NumObjList* GetList(int32_t scope) const;
    NumObjList* FindListOf(const NumObj* value) const;
    void ClearNodes();

    NumObjList* GetLocalList() const { return localList; }

private:
    struct Node {
        bool searchUnqualified = false;
        NumObjList* list = nullptr; // not owned
    };

    // In search order, in one block: every item and procedure holds a chain,
    // so a chain costs one allocation, which rebinding keeps.
    std::vector<Node> nodes;
    NumObjList* localList = nullptr;
};

} // namespace tarvik
