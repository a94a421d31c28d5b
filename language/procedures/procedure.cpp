#include "language/procedures/procedure.h"

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/eval/conversion.h"
#include "language/eval/statement_nodes.h"
#include "language/functions/custom_function.h"
#include "language/functions/function_library.h"
#include "language/parser/compile_procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/procedures/semantic_checks.h"
#include "language/procedures/syntax_tree_archive.h"

#include <algorithm>
#include <list>
#include <sstream>
#include <unordered_map>

namespace tarvik {

namespace {
NumObjList* globalStaticList = nullptr;
NumObjList* globalDynamicList = nullptr;
} // namespace

namespace {

// The trees that procedures share, by their text (with the kind and the
// revisions they were built at) and the build's record; a tree lives while a
// procedure holds it. Until a second procedure of the same key comes, the
// first runs a tree of its own bound in place (`solo`).
class SharedTreeTable {
public:
    struct Entry {
        std::string record;
        std::weak_ptr<HighSpeedAlphaNode> tree;
        SoloTreeBinding* solo = nullptr;
        bool Unused() const { return tree.expired() && !solo; }
    };
    // Whether any procedure of the text holds a tree built from it.
    bool Known(const std::string& text)
    {
        auto found = trees_.find(text);
        return found != trees_.end() &&
               std::any_of(found->second.begin(), found->second.end(), [](const Entry& e) { return !e.Unused(); });
    }
    // The key's entry; it stays where it is while a solo procedure names it.
    Entry& Find(const std::string& text, const std::string& record)
    {
        if (size_ >= sweepAt_)
            Sweep();
        std::list<Entry>& entries = trees_[text];
        for (Entry& entry : entries)
            if (entry.record == record)
                return entry;
        ++size_;
        return entries.emplace_back(Entry{record, {}, nullptr});
    }
    std::size_t Count()
    {
        Sweep();
        std::size_t count = 0;
        for (const auto& [text, entries] : trees_)
            for (const Entry& entry : entries)
                count += entry.tree.expired() ? 0 : 1;
        return count;
    }

private:
    // Forgets the keys that no procedure holds any more.
    void Sweep()
    {
        size_ = 0;
        for (auto it = trees_.begin(); it != trees_.end();) {
            it->second.remove_if([](const Entry& e) { return e.Unused(); });
            size_ += it->second.size();
            it = it->second.empty() ? trees_.erase(it) : std::next(it);
        }
        sweepAt_ = std::max<std::size_t>(64, 2 * size_);
    }
    std::unordered_map<std::string, std::list<Entry>> trees_;
    std::size_t size_ = 0;
    std::size_t sweepAt_ = 64;
};

SharedTreeTable& SharedTrees()
{
    static SharedTreeTable* table = new SharedTreeTable; // lives after every procedure
    return *table;
}

} // namespace

struct SoloTreeBinding {
    SoloTreeBinding(SharedTreeTable::Entry& entry, Procedure& owner, std::vector<void*> slots)
        : entry(entry), owner(owner), slots(std::move(slots))
    {
        entry.solo = this;
    }
    ~SoloTreeBinding()
    {
        if (entry.solo == this)
            entry.solo = nullptr;
    }
    SoloTreeBinding(const SoloTreeBinding&) = delete;
    SoloTreeBinding& operator=(const SoloTreeBinding&) = delete;
    SharedTreeTable::Entry& entry;
    Procedure& owner;
    std::vector<void*> slots;
};

std::size_t SharedTreeCount()
{
    return SharedTrees().Count();
}

void SetGlobalVariableLists(NumObjList* globalStatic, NumObjList* globalDynamic)
{
    globalStaticList = globalStatic;
    globalDynamicList = globalDynamic;
}

std::string ProcedureKindName(int32_t kind)
{
    switch (kind) {
    case -1: return "Prgm: Undefined";
    case 0: return "Prgm: Simulate";
    case 1: return "Prgm: Balance";
    case 2: return "Prgm: Init.";
    case 4: return "Prgm: End of Pass";
    case 5: return "Prgm: 2D Left Click Handler";
    case 6: return "Prgm: Keystroke Handler";
    case 8: return "Prgm: Mouse over handler";
    case 9: return "Prgm: Mouse not over handler";
    case 10: return "Prgm: Left Double Click handler";
    case 11: return "Prgm: 3D Left Click Handler";
    case 12: return "Ex3D: Init";
    case 13: return "Ex3D: OnEnterArea";
    case 14: return "Ex3D: OnExitArea";
    case 15: return "Ex3D: OnChangeZone";
    default: return "??????";
    }
}

Procedure::Procedure(int32_t procedureKind) : kind(procedureKind)
{
    binding_.kind = procedureKind;
}

Procedure::~Procedure()
{
    program.reset();
    syntaxTree.reset();
    if (context_)
        context_->Clear(false);
}

ProcedureContext& Procedure::Context()
{
    if (!context_) {
        context_ = std::make_unique<ProcedureContext>();
        PrepareContext(*context_);
    }
    return *context_;
}

void Procedure::PrepareContext(ProcedureContext& made)
{
    made.kind = binding_.kind;
    made.messageSink = &messages;
    made.scenario = binding_.scenario;
    made.portList = binding_.portList;
    made.ownerObject = binding_.ownerObject;
    made.hasOwnerItem = binding_.hasOwnerItem;
    made.ownerItemNumber = binding_.ownerItemNumber;
    made.objectSystem = binding_.objectSystem;
    made.displayElementNumber = binding_.displayElementNumber;
}

void Procedure::SetContextKind(int32_t contextKind)
{
    binding_.kind = contextKind;
    if (context_)
        context_->kind = contextKind;
}

void Procedure::SetObjectSystem(ObjectSystemView* system)
{
    binding_.objectSystem = system;
    if (context_)
        context_->objectSystem = system;
}

void Procedure::SetDisplayElementNumber(const int32_t* number)
{
    binding_.displayElementNumber = number;
    if (context_)
        context_->displayElementNumber = number;
}

void Procedure::SetOwnerItem(bool hasOwnerItem, int32_t ownerItemNumber)
{
    binding_.hasOwnerItem = hasOwnerItem;
    binding_.ownerItemNumber = ownerItemNumber;
    if (context_) {
        context_->hasOwnerItem = hasOwnerItem;
        context_->ownerItemNumber = ownerItemNumber;
    }
}

void Procedure::SetText(const std::string& newText)
{
    text = newText;
    compiled = false;
}

void Procedure::CopyFrom(const Procedure* other, bool preferText)
{
    if (!other || other == this)
        return;
    if (preferText && !other->treeForm) {
        treeForm = false;
        SetText(other->text);
        return;
    }
    treeForm = true;
    syntaxTree.reset();
    treeDropped_ = false;
    // A compiled text lets go of its tree; the copy takes the tree that its
    // text parses to, as it would have found it held.
    Procedure* source = const_cast<Procedure*>(other);
    const bool parsedAgain = source->treeDropped_ && !source->syntaxTree && source->Parse();
    struct DropAgain {
        Procedure* source;
        bool parsed;
        ~DropAgain()
        {
            if (parsed)
                source->DropTextTree();
        }
    } dropAgain{source, parsedAgain};
    if (!other->syntaxTree)
        return;
    // The copy goes through the archive form, as a saved tree would.
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        WriteAlphaTree(*other->syntaxTree, writer);
    }
    Archive reader(&buffer, false);
    AlphaArenaScope scope(syntaxTree.Arena());
    syntaxTree.Set(std::make_unique<AlphaNode>());
    ReadAlphaTree(*syntaxTree, reader, CurrentFileVersion);
}

void Procedure::ReplaceText(const std::string& search, const std::string& replacement)
{
    if (search.empty() || text.empty())
        return;
    std::size_t at = 0;
    while ((at = text.find(search, at)) != std::string::npos) {
        text.replace(at, search.size(), replacement);
        at += replacement.size();
    }
}

void Procedure::Clear()
{
    text.erase();
    if (context_)
        context_->Clear(false);
    syntaxTree.reset();
    treeDropped_ = false;
    sharedHold_ = nullptr;
    solo_.reset();
    program.reset();
    messages.clear();
    libraryRevision = 0;
    functionRevision = 0;
    compiled = false;
}

std::string Procedure::GetName() const
{
    return ProcedureKindName(kind);
}

bool Procedure::Compile()
{
    if (treeForm)
        return BuildFromTree();
    std::string kept = text;
    Clear();
    text = kept;
    return BuildFromText();
}

bool Procedure::CompileText(const std::string& newText)
{
    if (treeForm)
        return BuildFromTree();
    Clear();
    text = newText;
    return BuildFromText();
}

bool Procedure::IsCurrent()
{
    if (compiled && functionRevision == GetFunctionLibrary().changeCounter &&
        libraryRevision == GetLibraryRegistryRevision())
        return true;
    return Recompile();
}

bool Procedure::Recompile()
{
    compiled = false;
    return Compile();
}

bool Procedure::Parse(bool report)
{
    syntaxTree.reset();
    treeDropped_ = false;
    std::string errorText;
    bool errorFlag = false;
    int32_t errorLine = -1;
    IncludeStack includes{nullptr};
    {
        AlphaArenaScope scope(syntaxTree.Arena());
        syntaxTree.Set(CompileProcedureText(Context(), text, errorText, errorFlag, kind, &includes, &errorLine));
    }
    if (!syntaxTree)
        syntaxTree.reset(); // the nodes of the failed parse
    if (report && !syntaxTree && errorFlag && !errorText.empty())
        Context().ReportError(errorText, errorLine);
    return syntaxTree != nullptr;
}

bool Procedure::Finish()
{
    if (!program)
        return false;
    compiled = true;
    libraryRevision = GetLibraryRegistryRevision();
    functionRevision = GetFunctionLibrary().changeCounter;
    return true;
}

bool Procedure::BuildFromText()
{
    compiled = false;
    sharedHold_ = nullptr;
    solo_.reset();
    if (text.empty()) {
        program = std::make_unique<HSANComputeTerminate>();
        return Finish();
    }
    if (!Parse(true))
        return false;
    SharedBuild share;
    const bool sharing = shareTrees_ && !Context().ownerFunction;
    std::string key;
    if (sharing) {
        key = std::to_string(kind);
        key += '\n';
        key += std::to_string(GetLibraryRegistryRevision());
        key += ',';
        key += std::to_string(GetFunctionLibrary().changeCounter);
        key += '\n';
        key += text;
        // The first of its text is built in place straight away: most texts
        // of a configuration are an object's own.
        share.inPlace = !SharedTrees().Known(key);
    }
    Context().sharedBuild = sharing ? &share : nullptr;
    program = BuildStatementList(syntaxTree.get(), Context());
    Context().sharedBuild = nullptr;
    if (!messages.empty())
        program.reset();
    if (program && sharing && !IsEmpty()) {
        if (!share.shareable) {
            // A tree that keeps something of this object's own is never
            // shared: bound in place, it reads no frame.
            if (!share.inPlace)
                BuildInPlace(share.slots);
        } else {
            SharedTreeTable::Entry& entry = SharedTrees().Find(key, share.record);
            std::shared_ptr<HighSpeedAlphaNode> tree = entry.tree.lock();
            const bool alone = !tree && !entry.solo;
            if (alone || share.inPlace) {
                // Alone, it runs faster in place, one load less per variable;
                // its slot table waits for a second of its key. (A build in
                // place that finds the key taken, by a compile the build
                // itself caused, stays on its own.)
                if ((share.inPlace || BuildInPlace(share.slots)) && alone)
                    solo_ = std::make_unique<SoloTreeBinding>(entry, *this, std::move(share.slots));
            } else {
                // Another holds this key, so the text was known and the build
                // went through the frame.
                if (!tree) {
                    tree.reset(program.release());
                    entry.tree = tree;
                }
                // The one that ran alone joins the tree now, unless a run
                // is in progress (it may be its own): it stays bound in
                // place and joins when the next one comes.
                if (entry.solo && !EvaluationScope::Active()) {
                    Procedure& first = entry.solo->owner;
                    std::vector<void*> slots = std::move(entry.solo->slots);
                    first.solo_.reset();
                    first.HoldShared(tree, slots);
                }
                HoldShared(std::move(tree), share.slots);
            }
        }
    }
    DropTextTree();
    return Finish();
}

void Procedure::HoldShared(std::shared_ptr<HighSpeedAlphaNode> tree, const std::vector<void*>& slots)
{
    std::unique_ptr<HSANSharedTree> hold = MakeSharedTree(std::move(tree), slots, Context());
    sharedHold_ = hold.get();
    program = std::move(hold);
}

bool Procedure::BuildInPlace(const std::vector<void*>& slots)
{
    // The same syntax tree, built without a frame, makes the same nodes with
    // the storage in place of the slot numbers.
    std::unique_ptr<HighSpeedAlphaNode> fixed = BuildStatementList(syntaxTree.get(), Context());
    if (!fixed || !messages.empty()) {
        // Not expected after a build that succeeded; the slot form stays.
        messages.clear();
        HoldShared(std::shared_ptr<HighSpeedAlphaNode>(program.release()), slots);
        return false;
    }
    program = std::move(fixed);
    return true;
}

void Procedure::DropTextTree()
{
    // A procedure in text form is saved, included and copied from its text,
    // which is parsed again when a tree is wanted; keeping the checked tree
    // beside the compiled program would be most of a procedure's memory.
    if (treeForm || !syntaxTree)
        return;
    syntaxTree.reset();
    treeDropped_ = true;
}

void Procedure::ForgetBuild()
{
    messages.clear();
    if (context_)
        context_->Clear(false);
}

bool Procedure::BuildFromTree()
{
    sharedHold_ = nullptr;
    solo_.reset();
    program.reset();
    compiled = false;
    // Else a local that a block declares would already be known where the
    // program uses the owner's variable of that name before the block, and
    // an old build's messages would fail every later one.
    ForgetBuild();
    if (!syntaxTree) {
        program = std::make_unique<HSANComputeTerminate>();
        return Finish();
    }
    // The held tree stays one that the checks have never rewritten.
    AlphaTree copy;
    {
        AlphaArenaScope scope(copy.Arena());
        copy.Set(CloneAlphaTree(*syntaxTree));
    }
    IncludeStack includes{nullptr};
    {
        AlphaArenaScope scope(syntaxTree.Arena()); // the included trees join the checked one
        CheckAlphaTree(syntaxTree.get(), Context(), kind, includes);
    }
    // A stored tree is converted even when its checks failed, so its nesting
    // is measured whole (the checks may have stopped early): the builder and
    // the evaluation recurse.
    if (CheckNesting(*syntaxTree, Context()))
        program = BuildStatementList(syntaxTree.get(), Context());
    if (!messages.empty())
        program.reset();
    syntaxTree = std::move(copy);
    return Finish();
}

float Procedure::Run()
{
    if (!program)
        return 0.0f;
    // A function body runs inside the evaluation of its caller; deep calls
    // within calls stop here rather than exhaust the stack.
    if (EvaluationScope::StackUsed() > kEvaluationStackBudget) {
        std::string text = "Procedure stopped after nesting function calls too deeply";
        if (Context().ownerFunction)
            text += " in '" + Context().ownerFunction->GetName() + "'";
        std::string where = Context().DescribeLocation();
        if (!where.empty())
            text += " (" + where + ")";
        throw ExceptionCode(6, kind, text + ".");
    }
    EvaluationScope scope;
    try {
        return program->GetNumber();
    } catch (const ExceptionCode&) {
        throw;
    } catch (float value) {
        return value;
    } catch (double value) {
        return static_cast<float>(value);
    } catch (int value) {
        return static_cast<float>(value);
    } catch (long value) {
        return static_cast<float>(value);
    } catch (short value) {
        return static_cast<float>(value);
    } catch (...) {
        throw ExceptionCode(6, kind, Context().DescribeLocation());
    }
}

void Procedure::MakeEmpty()
{
    sharedHold_ = nullptr;
    solo_.reset();
    program = std::make_unique<HSANComputeTerminate>();
    compiled = false;
}

bool Procedure::IsEmpty() const
{
    if (!program)
        return true;
    auto* statement = dynamic_cast<const HSANCompute*>(program.get());
    return statement && statement->IsTerminator();
}

bool Procedure::SetInclude(const std::string& name)
{
    const std::string opening = "#include(";
    if (text.empty()) {
        text = opening + name + ");";
        return true;
    }
    if (text.compare(0, opening.size(), opening) == 0) {
        std::size_t close = text.find(')', opening.size());
        if (close != std::string::npos)
            text.replace(opening.size(), close - opening.size(), name);
    }
    return false;
}

int32_t Procedure::FindText(const std::string& search, std::vector<MessageRecord>& hits, const void* owner) const
{
    if (text.empty() || search.empty())
        return 0;
    int32_t count = 0;
    std::size_t from = 0;
    // Lines are counted on from the previous hit, not from the start each time.
    int32_t lineNumber = 1;
    std::size_t counted = 0;
    while (from <= text.size()) {
        std::size_t at = text.find(search, from);
        if (at == std::string::npos)
            break;
        std::size_t lineStart = text.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        std::size_t lineEnd = text.find('\n', at);
        lineNumber += static_cast<int32_t>(std::count(text.data() + counted, text.data() + at, '\n'));
        counted = at;
        MessageRecord hit;
        hit.text = text.substr(lineStart, (lineEnd == std::string::npos ? text.size() : lineEnd) - lineStart);
        if (!hit.text.empty() && hit.text.back() == '\r') // a text typed with Windows line ends
            hit.text.pop_back();
        hit.place = MessagePlace::Object;
        hit.owner = owner;
        hit.itemNumber = context_ ? context_->OwnerItemNumber()
                                  : (binding_.hasOwnerItem ? binding_.ownerItemNumber : -1);
        hit.line = lineNumber;
        hit.kind = kind;
        hit.detail = search;
        hits.push_back(std::move(hit));
        ++count;
        from = lineEnd == std::string::npos ? at + 1 : lineEnd + 1;
    }
    return count;
}

void Procedure::Save(Archive& archive, int32_t saveMode)
{
    // Mode 0 keeps a text as text; so does a text that does not parse, rather
    // than lose it.
    if (!treeForm && (saveMode == 0 || !Parse())) {
        archive.Write(static_cast<int16_t>(0));
        archive.Write(std::string_view(text));
        return;
    }
    archive.Write(static_cast<int16_t>(1));
    bool passKind = kind == -1 || kind == 0 || kind == 1 || kind == 2 || kind == 4;
    if (!syntaxTree || (saveMode == 3 && passKind)) {
        archive.Write(static_cast<int16_t>(0));
        return;
    }
    archive.Write(static_cast<int16_t>(1));
    WriteAlphaTree(*syntaxTree, archive);
    DropTextTree();
}

void Procedure::Load(float version, Archive& archive)
{
    Clear();
    if (static_cast<double>(version) > 1.617)
        treeForm = archive.ReadShort() != 0;
    LoadBody(version, archive);
}

void Procedure::LoadBody(float version, Archive& archive)
{
    if (!treeForm) {
        text = archive.ReadStringObject();
        return;
    }
    if (archive.ReadShort() != 0) {
        AlphaArenaScope scope(syntaxTree.Arena());
        syntaxTree.Set(std::make_unique<AlphaNode>());
        ReadAlphaTree(*syntaxTree, archive, version);
    }
}

ProcedureForSimObj::ProcedureForSimObj() : Procedure(-1)
{
    shareTrees_ = true;
    scopes.AddList(&locals);
}

void ProcedureForSimObj::PrepareContext(ProcedureContext& made)
{
    Procedure::PrepareContext(made);
    made.scopeChain = &scopes;
    made.localList = &locals;
}

ProcedureForSimObj::~ProcedureForSimObj()
{
    program.reset();
    locals.Clear();
}

void ProcedureForSimObj::Clear()
{
    Procedure::Clear();
    locals.Clear();
}

void ProcedureForSimObj::ForgetBuild()
{
    Procedure::ForgetBuild();
    locals.Clear();
}

std::string ProcedureForSimObj::GetName() const
{
    std::string name = ProcedureKindName(kind);
    if (name.empty() || name[0] == '?')
        return userName;
    return name;
}

void ProcedureForSimObj::Save(Archive& archive, int32_t saveMode)
{
    Procedure::Save(archive, saveMode);
    archive.Write(std::string_view(userName));
    archive.Write(static_cast<int32_t>(0));
}

void ProcedureForSimObj::Load(float version, Archive& archive)
{
    Procedure::Load(version, archive);
    if (static_cast<double>(version) > 2.209)
        userName = archive.ReadStringObject();
    if (static_cast<double>(version) > 2.221)
        archive.ReadLong();
}

void ProcedureForSimObj::SaveBlank(Archive& archive)
{
    // Save's writes for an empty text and name.
    archive.Write(static_cast<int16_t>(0));
    archive.Write(std::string_view());
    archive.Write(std::string_view());
    archive.Write(static_cast<int32_t>(0));
}

bool ProcedureForSimObj::ReadBlankRecord(float version, Archive& archive, StoredStart& start)
{
    // Load's reads, in its order, as far as the form allows without a procedure.
    const double v = version;
    start.treeForm = v > 1.617 && archive.ReadShort() != 0;
    if (start.treeForm)
        return false;
    start.text = archive.ReadStringObject();
    if (v > 2.209)
        start.userName = archive.ReadStringObject();
    if (v > 2.221)
        archive.ReadLong();
    return start.text.empty() && start.userName.empty();
}

void ProcedureForSimObj::LoadAfterStart(float version, Archive& archive, StoredStart&& start)
{
    Clear();
    treeForm = start.treeForm;
    if (!treeForm) {
        text = std::move(start.text);
        userName = std::move(start.userName);
        return;
    }
    LoadBody(version, archive);
    if (static_cast<double>(version) > 2.209)
        userName = archive.ReadStringObject();
    if (static_cast<double>(version) > 2.221)
        archive.ReadLong();
}

void ProcedureForSimObj::Bind(ProcedureOwner* owner, bool hasOwnerItem, int32_t ownerItemNumber, int32_t newKind,
                              int32_t scenario)
{
    kind = newKind;
    SetContextKind(newKind);
    binding_.scenario = scenario;
    if (context_)
        context_->scenario = scenario;
    scopes.ClearNodes();
    if (owner) {
        scopes.AddList(owner->GetStaticVariables());
        scopes.AddList(owner->GetDynamicVariables());
        binding_.portList = owner->GetPortList();
        if (context_)
            context_->portList = binding_.portList;
    } else {
        scopes.AddList(globalStaticList);
        scopes.AddList(globalDynamicList);
    }
    scopes.AddList(&locals);
    binding_.ownerObject = owner;
    if (context_)
        context_->ownerObject = owner;
    SetOwnerItem(hasOwnerItem, ownerItemNumber);
}

} // namespace tarvik
