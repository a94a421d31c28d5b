#pragma once
// The syntax tree of a procedure: one AlphaNode per construct, built by the
// parser reduction by reduction and then rewritten in place by the semantic
// checks (kinds, bindings, included trees).
//
// Shape of the tree (what each link holds, by kind, is listed in AlphaKind):
//   child0  left or single operand, first argument, loop or then body,
//           assignment target, index list of a variable, initial value
//   child1  right operand, else statement, for-loop body, assigned value,
//           second trace value
//   child2  next argument of a call (arguments are chained through it)
//   next    next element of a list: statements, declarations, the
//           expressions of an expression list; a list is its first node
//   child4  condition list of if, while, do-while and for
//   child5  third clause of a for loop
// Each node owns its six links. Destruction and cloning are iterative, so a
// list of any length or an expression nested to any depth is safe.
//
// A tree that a procedure keeps (AlphaTree) takes its nodes from an arena of
// its own: every node made while an AlphaArenaScope names that arena, which
// includes the trees included into it and the clones made for it. Deleting
// one node of such a tree (a transient node of the parser, a subtree the
// checks replace) releases its slot to the arena, where it stays unused
// until the arena goes; the whole tree goes with its arena in one pass over
// the arena's slots, without a walk along its links. Nodes made outside any
// scope (tests, tools) come from a shared pool and are deleted link by link.
// An arena's nodes link only to nodes of the same arena.
//
// The semantic checks, the conversion to evaluation nodes and the evaluation
// recurse along every link but `next`, so a compile refuses a tree nested
// deeper than kMaxAlphaNesting (see AlphaTreeNestedDeeperThan).
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

class NumObj;
class Function;
class AlphaArena;

// The arena new nodes come from on this thread; null: the shared pool.
inline thread_local AlphaArena* tAlphaArena = nullptr;

// Node kinds. Stored in saved trees: the numbers never change.
namespace AlphaKind {
enum : int32_t {
    FunctionName = 0,           // name; transient, consumed by the call productions
    Constant = 1,               // value
    Add = 2,                    // child0 + child1
    Subtract = 3,               // child0 - child1
    LogicalAnd = 4,             // child0 && child1
    LogicalOr = 5,              // child0 || child1
    Multiply = 6,               // child0 * child1
    Divide = 7,                 // child0 / child1
    Exponent = 8,               // child0 ** child1
    Negate = 9,                 // -child0
    Not = 10,                   // !child0
    ConstantText = 11,          // name = the string's text (without quotes)
    EqualTo = 20,               // child0 == child1
    GreaterThan = 21,           // child0 > child1
    GreaterThanOrEqualTo = 22,  // child0 >= child1
    LessThan = 23,              // child0 < child1
    LessThanOrEqualTo = 24,     // child0 <= child1
    NotEqualTo = 25,            // child0 != child1
    VariableUse = 30,           // name; child0 = index list (optional)
    TypeName = 31,              // name = the type keyword; transient
    Declaration = 32,           // name = declared identifier; child0 = initial value (optional)
    ObjectVariable = 33,        // set by the checks: an object variable used without a member
    NewObject = 35,             // set by the checks: "_new." plus a registered definition
    Location3DParameter = 36,   // set by the checks: member of a Location3D; value = member index
    Assign = 51,                // child0 = target VariableUse, child1 = value
    ObjectParameterFloat = 61,  // set by the checks: object member of parameter type 1 or 2
    ObjectParameterLong = 62,   // set by the checks: parameter type 3, 4 or 5
    ObjectParameterString = 63, // set by the checks: parameter type 12
    ObjectParameterLocation3D = 64, // set by the checks: parameter type 17
    ObjectParameterResource = 65,   // set by the checks: parameter type 19
    FunctionCall = 97,          // name; child0 = first argument, the rest chained through child2
    Return = 102,               // -
    ReturnValue = 103,          // child0 = value
    While = 104,                // child0 = body, child4 = condition list
    DoWhile = 105,              // child0 = body, child4 = condition list
    ForLoop = 106,              // child0 = first clause, child1 = body, child4 = condition, child5 = third clause
    Empty = 107,                // -
    If = 108,                   // child0 = then, child4 = condition list
    IfElse = 109,               // child0 = then, child1 = else, child4 = condition list
    Include = 110,              // name = the included procedure's name
    IncludedProcedure = 111,    // set by the checks: child0 = the included tree
    Break = 201,                // -
    BreakValue = 202,           // child0 = value
    Trace = 203,                // -
    TraceValue = 204,           // child0 = value
    TraceTwoValues = 205,       // child0 = first, child1 = second
};
} // namespace AlphaKind

// The second text of a node. No node that the parser builds has one, so it
// is kept as one pointer that is null while the text is empty: a node then
// takes two cache lines instead of three, which is most of what building and
// deleting a large tree costs. It reads as a std::string.
class AlphaText {
public:
    AlphaText() = default;
    AlphaText(const char* text) { Set(std::string_view(text)); }
    explicit AlphaText(std::string_view text) { Set(text); }
    AlphaText(const AlphaText& other) { Set(other); }
    AlphaText(AlphaText&&) noexcept = default;
    AlphaText& operator=(const AlphaText& other) {
        if (this != &other) Set(other);
        return *this;
    }
    AlphaText& operator=(AlphaText&&) noexcept = default;
    AlphaText& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    AlphaText& operator=(const char* text) { return *this = std::string_view(text); }
    AlphaText& operator=(const std::string& text) { return *this = std::string_view(text); }
    AlphaText& operator=(std::string&& text) {
        if (text.empty()) text_.reset();
        else text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }

    bool empty() const { return !text_; }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    const std::string& str() const { return text_ ? *text_ : EmptyText(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    friend bool operator==(const AlphaText& a, std::string_view b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const AlphaText& text);

private:
    static const std::string& EmptyText();
    void Set(std::string_view text) {
        if (text.empty()) text_.reset();
        else if (text_) text_->assign(text);
        else text_ = std::make_unique<std::string>(text);
    }
    std::unique_ptr<std::string> text_; // null for the empty text
};

// Value of a node at creation; nodes built with an operator or statement kind
// carry 0.0 instead, constants their number.
inline constexpr float kAlphaUnsetValue = -777777.0f;

class AlphaNode {
public:
    explicit AlphaNode(std::unique_ptr<AlphaNode> first = nullptr, std::unique_ptr<AlphaNode> second = nullptr) noexcept
        : child0(std::move(first)), child1(std::move(second)) {}
    AlphaNode(const AlphaNode&) = delete;
    AlphaNode& operator=(const AlphaNode&) = delete;
    ~AlphaNode();

    // Nodes come from the arena in scope, or else from a shared pool (see
    // alpha_node.cpp). A delete destroys the node and then gives its slot
    // back to where it came from.
    static void* operator new(std::size_t size);
    static void operator delete(AlphaNode* node, std::destroying_delete_t) noexcept;

    // The six owned links in their fixed order (the order in which they are
    // deleted, checked, saved and loaded).
    static constexpr int kLinkCount = 6;
    std::unique_ptr<AlphaNode>& Link(int i) {
        switch (i) {
        case 0: return child0;
        case 1: return child1;
        case 2: return child2;
        case 3: return next;
        case 4: return child4;
        default: return child5;
        }
    }
    const std::unique_ptr<AlphaNode>& Link(int i) const { return const_cast<AlphaNode*>(this)->Link(i); }

    // Deletes the six links (iteratively) and leaves the node without children.
    void DeleteLinks();

    // child0 and the two texts first: they are what an arena's final sweep
    // reads, so that it touches one cache line of each node.
    std::unique_ptr<AlphaNode> child0;
    std::string name;   // identifier, dotted name, function name, include name or string text
    AlphaText text2;    // a second text; empty in every node the parser builds
    std::unique_ptr<AlphaNode> child1;
    std::unique_ptr<AlphaNode> child2;
    std::unique_ptr<AlphaNode> next;
    std::unique_ptr<AlphaNode> child4;
    std::unique_ptr<AlphaNode> child5;

    int32_t line = 0;   // source line: the line of the token that followed the node's phrase
    int32_t kind = 0;   // an AlphaKind
    float value = kAlphaUnsetValue;
    int32_t index = 0;  // member index of an object parameter (set by the checks)
    Function* function = nullptr; // the resolved function of a call; not owned
    NumObj* variable = nullptr;   // the resolved variable of a variable node; not owned
    int32_t flags = 0;

    bool InArena() const { return inArena_; }

private:
    // Made while an arena was in scope (operator new took the slot from it).
    bool inArena_ = tAlphaArena != nullptr;
};

// Slots for the nodes of one tree, taken in address order from blocks that
// grow with the tree, and all freed together.
class AlphaArena {
public:
    AlphaArena() = default;
    AlphaArena(const AlphaArena&) = delete;
    AlphaArena& operator=(const AlphaArena&) = delete;
    // Every node still alive in the arena goes, without a walk of its links.
    ~AlphaArena();

    void* Take() {
        if (used_ == capacity_) Grow();
        return blocks_.back().slots + used_++;
    }
    // The slot of a node that was destroyed: it stays unused until the arena
    // goes (a node does not know which arena it is in, so it cannot be put
    // back on a list; the parser's transient nodes are few).
    static void Release(void* memory) noexcept {
        *static_cast<std::uintptr_t*>(memory) = kFreeMark;
    }

private:
    struct Slot {
        alignas(AlphaNode) unsigned char bytes[sizeof(AlphaNode)];
    };
    // A released slot carries an odd word where a live node keeps its child0
    // pointer, which is never odd, so the final sweep can tell them apart.
    static constexpr std::uintptr_t kFreeMark = 1;
    struct Block {
        Slot* slots;
        std::size_t count;
        bool kept; // goes back to the cache of larger blocks
    };
    void Grow();

    std::size_t used_ = 0;     // slots taken from the last block
    std::size_t capacity_ = 0; // slots of the last block
    std::vector<Block> blocks_;
};

// Makes the nodes built on this thread come from `arena` (null: the shared
// pool) until the scope ends.
class AlphaArenaScope {
public:
    explicit AlphaArenaScope(AlphaArena* arena) noexcept : previous_(tAlphaArena) { tAlphaArena = arena; }
    ~AlphaArenaScope() { tAlphaArena = previous_; }
    AlphaArenaScope(const AlphaArenaScope&) = delete;
    AlphaArenaScope& operator=(const AlphaArenaScope&) = delete;

private:
    AlphaArena* previous_;
};

// A syntax tree with the arena of its nodes; reads like a pointer to its root.
class AlphaTree {
public:
    AlphaTree() = default;
    AlphaTree(AlphaTree&& other) noexcept
        : arena_(std::move(other.arena_)), root_(std::exchange(other.root_, nullptr)) {}
    AlphaTree& operator=(AlphaTree&& other) noexcept {
        if (this != &other) {
            reset();
            arena_ = std::move(other.arena_);
            root_ = std::exchange(other.root_, nullptr);
        }
        return *this;
    }
    ~AlphaTree() { reset(); }

    // The arena the tree's nodes are to come from (made on first use).
    AlphaArena* Arena() {
        if (!arena_) arena_ = std::make_unique<AlphaArena>();
        return arena_.get();
    }
    // Takes `root` as the tree's root, deleting the previous one; its nodes
    // come from Arena() or from the shared pool.
    void Set(std::unique_ptr<AlphaNode> root);
    // Deletes the tree, and its arena in one step.
    void reset() noexcept;

    AlphaNode* get() const { return root_; }
    AlphaNode& operator*() const { return *root_; }
    AlphaNode* operator->() const { return root_; }
    explicit operator bool() const { return root_ != nullptr; }
    friend bool operator==(const AlphaTree& tree, std::nullptr_t) { return tree.root_ == nullptr; }

private:
    std::unique_ptr<AlphaArena> arena_;
    AlphaNode* root_ = nullptr; // owned: deleted alone when it is not an arena node
};

// How deep a tree may nest: the number of links other than `next` between
// the top list and its deepest node ('-(-1);' nests 2, so does
// 'if (a) b = 1;'; parentheses make no nodes). Far beyond what anyone writes
// by hand, and low enough that every recursive stage stays well inside the
// stack, also with the sanitizers' larger frames.
inline constexpr int32_t kMaxAlphaNesting = 1000;

// True when `root`'s tree nests deeper than `limit` (iteratively).
bool AlphaTreeNestedDeeperThan(const AlphaNode& root, int32_t limit);

// A deep copy of the parser's part of a tree: links, line, kind, value, name
// and text2. Bindings, index and flags are left unset (the checks set them).
std::unique_ptr<AlphaNode> CloneAlphaTree(const AlphaNode& node);

// The last node of the chain of next links that starts at `node`.
inline AlphaNode* LastInChain(AlphaNode* node) {
    while (node && node->next) node = node->next.get();
    return node;
}

} // namespace tarvik
