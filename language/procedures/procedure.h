#pragma once
// Procedure: one program of the procedure language with its source text, its
// syntax tree, the evaluation tree that runs and the context that binds its
// names. A procedure compiles on demand and stays current while the function
// library and the procedure library registry keep their revision numbers.
#include "language/eval/high_speed_alpha_node.h"
#include "language/eval/statement_nodes.h"
#include "language/parser/alpha_node.h"
#include "language/procedures/procedure_context.h"
#include "language/values/numobj_list.h"
#include "language/values/part_block.h"
#include "language/values/scope_chain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
struct SoloTreeBinding;

class Procedure {
public:
    explicit Procedure(int32_t kind = -1);
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;
    virtual ~Procedure();

    virtual void SetText(const std::string& newText);
    // Copies the other's text (preferText, other not in tree form) or its syntax tree.
    virtual void CopyFrom(const Procedure* other, bool preferText);
    // Replaces every occurrence, left to right, never inside a replacement.
    virtual void ReplaceText(const std::string& search, const std::string& replacement);
    virtual void Clear();
    virtual std::string GetName() const;
    virtual bool Compile();
    virtual bool CompileText(const std::string& newText);
    // Recompiles once when a revision number changed; true when `program` is ready.
    virtual bool IsCurrent();
    virtual bool Recompile();
    virtual void Save(Archive& archive, int32_t saveMode);
    virtual void Load(float version, Archive& archive);

    // Evaluates the program: its number, or the number a return statement threw.
    float Run();
    // Ready a coming run, for loops over many objects: the program's node,
    // then (once that is in) the storage a shared tree binds. Neither reads
    // anything but the procedure and its own program.
    void PrefetchProgram() const
    {
        if (const HighSpeedAlphaNode* node = program.get()) {
            __builtin_prefetch(node);
            __builtin_prefetch(reinterpret_cast<const char*>(node) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(node) + 128);
        }
    }
    void PrefetchBindings() const
    {
        if (sharedHold_ && static_cast<const void*>(program.get()) == sharedHold_) {
            const auto* hold = static_cast<const HSANSharedTree*>(sharedHold_);
            void* const* slots = hold->Slots();
            for (uint32_t k = 0, n = hold->SlotCount(); k < n; ++k)
                __builtin_prefetch(slots[k], 1);
        }
    }
    void MakeEmpty();
    bool IsEmpty() const;
    // Binds an empty text to a library template ("#include(" + name + ");").
    bool SetInclude(const std::string& libraryProcedureName);
    // Adds one search hit per line holding `search`; returns their count.
    int32_t FindText(const std::string& search, std::vector<MessageRecord>& hits, const void* owner) const;

    // The context is made on first use: most procedures never have a text
    // to compile. Until then the procedure keeps what its binding set; once
    // made, the context keeps its address for the procedure's life, since
    // compiled trees hold on to it.
    ProcedureContext& Context();
    const ProcedureContext* FindContext() const { return context_.get(); }
    // What binding gives the context, made or not.
    void SetContextKind(int32_t contextKind);
    void SetObjectSystem(ObjectSystemView* system);
    void SetDisplayElementNumber(const int32_t* number);
    void SetOwnerItem(bool hasOwnerItem, int32_t ownerItemNumber);

    // What a run reads of the procedure comes first, so that a run step over
    // many objects finds it in the one line it fetches ahead of the run.
    std::unique_ptr<HighSpeedAlphaNode> program;

protected:
    // The shared tree's hold that `program` was made (compared with
    // `program`, which others may replace).
    const void* sharedHold_ = nullptr;

public:
    int32_t kind;
    bool compiled = false;
    bool treeForm = false;

protected:
    // The tree was let go of after a compile or a save (and a copy parses
    // the text again).
    bool treeDropped_ = false;
    // Builds from text bind through a frame, so that procedures of the same
    // text and bindings share one evaluation tree (the first of a text is
    // bound in place until a second comes).
    bool shareTrees_ = false;

public:
    std::string text;
    AlphaTree syntaxTree; // its nodes come from an arena of its own

protected:
    // What binding set before the context was made.
    struct ContextBinding {
        PortListView* portList = nullptr;
        ProcedureOwner* ownerObject = nullptr;
        ObjectSystemView* objectSystem = nullptr;
        const int32_t* displayElementNumber = nullptr;
        int32_t kind = -1;
        int32_t scenario = -1;
        int32_t ownerItemNumber = -1;
        bool hasOwnerItem = false;
    };
    ContextBinding binding_;
    std::unique_ptr<ProcedureContext> context_;

public:
    int32_t libraryRevision = 0;
    int32_t functionRevision = 0;
    std::vector<MessageRecord> messages;

protected:
    // Fills a context made on first use with what binding set.
    virtual void PrepareContext(ProcedureContext& made);
    // Load after the form's short: the text, or the stored tree.
    void LoadBody(float version, Archive& archive);
    // Lets go of what the last build made beside the program (its messages,
    // cached 3D values, declared locals), so that a build from the held tree
    // starts as a build from text does.
    virtual void ForgetBuild();
    bool BuildFromText();
    bool BuildFromTree();
    // Parses `text` again into `syntaxTree`; false on a syntax error. With
    // `report`, a text that does not parse adds the parser's text (with its
    // line and column) to `messages`, so that every owner can show it.
    bool Parse(bool report = false);
    bool Finish();
    // Runs `tree` on this procedure's own storage, as one of its sharers.
    void HoldShared(std::shared_ptr<HighSpeedAlphaNode> tree, const std::vector<void*>& slots);
    // The tree of this procedure alone, built again with its storage bound
    // in place (no frame to read through); false when that build failed.
    bool BuildInPlace(const std::vector<void*>& slots);
    // Lets go of the syntax tree of a text-form procedure.
    void DropTextTree();
    // Set while this procedure is the only one of its text and bindings: it
    // runs a tree bound to its storage in place, and keeps the slot table
    // with which it joins the shared tree when a second procedure comes.
    std::unique_ptr<SoloTreeBinding> solo_;
};

// How many evaluation trees procedures share now (for tests and benchmarks).
std::size_t SharedTreeCount();

// A simulation object's procedure: locals of its own, and a scope chain over
// the owner's variables (or the globals) and the locals.
class ProcedureForSimObj : public Procedure {
public:
    ProcedureForSimObj();
    ~ProcedureForSimObj() override;
    // Procedures made while an object is read lie with its other parts.
    static void* operator new(size_t size) { return PartBlock::Allocate(size); }
    static void operator delete(void* part, size_t size) noexcept { PartBlock::Free(part, size); }

    void Clear() override;
    std::string GetName() const override;
    void Save(Archive& archive, int32_t saveMode) override;
    void Load(float version, Archive& archive) override;

    // What Save writes for a blank procedure (no text, no name, text form)
    // in the text-keeping mode, for one that was never made.
    static void SaveBlank(Archive& archive);
    // The start of a stored record, read before there is a procedure to hold it.
    struct StoredStart {
        bool treeForm = false;
        std::string text;
        std::string userName;
    };
    // Reads a record's start; true when that was the whole record and it
    // holds no more than a blank, never-made procedure does.
    static bool ReadBlankRecord(float version, Archive& archive, StoredStart& start);
    // Reads the rest of a record whose start ReadBlankRecord took, leaving
    // the procedure as Load would have.
    void LoadAfterStart(float version, Archive& archive, StoredStart&& start);

    // Binds the procedure to its owner (or to the globals without one).
    void Bind(ProcedureOwner* owner, bool hasOwnerItem, int32_t ownerItemNumber, int32_t newKind, int32_t scenario);

    std::string userName;
    NumObjList locals{ScopeLocal};
    ScopeChain scopes;

protected:
    void PrepareContext(ProcedureContext& made) override;
    void ForgetBuild() override;
};

// The body of a user-defined function.
class ProcedureForFunction : public Procedure {
public:
    ProcedureForFunction() : Procedure(100) {}
};

// True when the procedure has nothing to run (no program, or the empty one).
inline bool IsEmptyProgram(const Procedure& procedure)
{
    return procedure.IsEmpty();
}

// The two global variable lists that procedures without an owner see.
void SetGlobalVariableLists(NumObjList* globalStatic, NumObjList* globalDynamic);

} // namespace tarvik
