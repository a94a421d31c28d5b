#pragma once
// The ordered set of value lists a procedure sees: its locals, the dynamic and
// static variables of its object, the global lists. Unqualified names are
// searched in the local and dynamic lists only; "static.", "dynamic.",
// "local.", "s_global." and "d_global." select one scope.
#include <cstdint>
#include <memory>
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

    // In search order. Every item and procedure holds a chain, so the usual
    // lengths (an item's three lists, a procedure's five: its locals, its
    // item's two, the two global lists) are held in place, with no
    // allocation and read with their owner; a longer chain moves to the heap.
    class Nodes {
    public:
        static constexpr std::size_t InPlace = 5;
        std::size_t Size() const { return count_; }
        bool empty() const { return count_ == 0; }
        Node At(std::size_t i) const
        {
            if (more_)
                return (*more_)[i];
            return {((unqualified_ >> i) & 1) != 0, inPlace_[i]};
        }
        void Insert(std::size_t at, const Node& node);
        void Clear()
        {
            count_ = 0;
            unqualified_ = 0;
            if (more_)
                more_->clear();
        }

    private:
        NumObjList* inPlace_[InPlace] = {};
        uint32_t count_ = 0;
        uint32_t unqualified_ = 0; // bit i: searchUnqualified of in-place node i
        std::unique_ptr<std::vector<Node>> more_;
    };
    Nodes nodes;
    NumObjList* localList = nullptr;
};

} // namespace tarvik
