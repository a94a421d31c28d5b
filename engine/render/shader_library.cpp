/*
 * Reads, writes, builds and serves the tree of shader programs. LoadFrom empties the tree, reads
 * the records recursively from memory and then builds program by program: each procedure is
 * compiled, and Bind sorts the procedures into two tables by stream count and light count.
 * SelectProcedures later picks a vertex and pixel pair from those tables, building first if the
 * program still needs it. The id map is shared state: programs enter it on loading or in
 * MarkStable and leave it on destruction, so it holds plain pointers to programs that the tree
 * owns.
 */
#include "engine/render/shader_library.h"

#include "core/archive/archive.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/vertex_formats.h"

#include <algorithm>
#include <streambuf>

namespace tarvik {

namespace {

// Deeper trees than any library needs are taken for damaged data.
constexpr int kMaxDepth = 64;
// More lights than any view has slots for: a location beyond it is damaged
// data, and would size the tables by it.
constexpr int32_t kMaxLocation = 64;

void Report(std::string* errorText, const std::string& message)
{
    if (errorText)
        *errorText = message;
}

// The flags in the order the record stores them, each with the version the
// file must be above for it to be there (0: always).
struct StoredFlag {
    ShaderSemantic semantic;
    double above;
};
// The order here is the file format, and it differs from the enum's order: the inverse world
// matrix sits between the world and view matrices there but near the end here. Save and Load both
// walk this table, so a new flag belongs at the end with its own version, or older files would be
// read out of step.
constexpr StoredFlag kStoredFlags[] = {
    {kSemanticWeight, 0},
    {kSemanticLightPos, 0},
    {kSemanticLightDiffuse, 0},
    {kSemanticWorldViewProjMatrix, 0},
    {kSemanticWorldMatrix, 0},
    {kSemanticViewMatrix, 0},
    {kSemanticProjMatrix, 0},
    {kSemanticViewProjMatrix, 0},
    {kSemanticMaterialDiffuse, 2.265},
    {kSemanticEnvStrength, 2.269},
    {kSemanticArbitrary, 2.273},
    {kSemanticBoundingMatrix, 2.293},
    {kSemanticInvBoundingMatrix, 2.293},
    {kSemanticInvWorldMatrix, 2.295},
    {kSemanticInvViewMatrix, 2.295},
};

class MemoryBuffer : public std::streambuf {
public:
    // The bytes are not copied, so they must outlive the buffer. setg wants non-const pointers,
    // hence the cast, but only a read area is set up and nothing is written through it. Reading
    // beyond the end gives end of file, which is how truncated data shows.
    MemoryBuffer(const unsigned char* bytes, std::size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes));
        setg(begin, begin, begin + size);
    }
};

} // namespace

int ShaderProgramNode::loadDepth = 0;

// ---------------------------------------------------------------- procedures

void ShaderProcedure::Save(Archive& archive) const
{
    archive.WriteString(name);
    archive.WriteLong(kind);
    archive.WriteLong(streamCount);
    archive.WriteLong(location);
    archive.WriteLong(interfaceCode);
    for (const StoredFlag& flag : kStoredFlags)
        archive.WriteBool(semantics[flag.semantic]);
}

void ShaderProcedure::Load(Archive& archive, float version)
{
    name = archive.ReadStringObject();
    kind = archive.ReadLong();
    streamCount = archive.ReadLong();
    location = archive.ReadLong();
    interfaceCode = archive.ReadLong();
    semantics.fill(false);
    // A flag too new for the file is not read at all and keeps the false set above. A file of
    // version 2.27, for example, holds the eight unconditional flags plus material diffuse and env
    // strength, and the next value already belongs to the following record.
    for (const StoredFlag& flag : kStoredFlags) {
        if (flag.above == 0 || VersionAbove(version, flag.above))
            semantics[flag.semantic] = archive.ReadBool();
    }
}

// ---------------------------------------------------------------- folders

void ShaderProgramNode::SaveHead(Archive& archive, int32_t childCount) const
{
    archive.WriteString(name);
    archive.WriteLong(childCount);
}

void ShaderProgramNode::Save(Archive& archive) const
{
    SaveHead(archive, static_cast<int32_t>(children.size()));
    for (const auto& child : children) {
        // LoadChildren reads this value back as a long to decide which class to create before the
        // child's own record starts, so it has to come first.
        archive.WriteBool(child->AsProgram() != nullptr);
        child->Save(archive);
    }
}

bool ShaderProgramNode::LoadHead(Archive& archive, int32_t& childCount)
{
    name = archive.ReadStringObject();
    childCount = archive.ReadLong();
    // False also for a count of zero or less, which for a folder simply means that there is
    // nothing more to read. ShaderProgram::Load ignores the result, because zero is the count it
    // expects.
    return archive.Good() && childCount >= 1;
}

void ShaderProgramNode::Load(Archive& archive, float version)
{
    if (!TheObjectFactory)
        return;
    int32_t count = 0;
    if (LoadHead(archive, count))
        LoadChildren(archive, version, count);
}

// Recurses through each child's Load, with loadDepth counting the levels that are open at the
// moment. The loop is left by break rather than return, so that the count is lowered again and the
// next load starts from zero.
void ShaderProgramNode::LoadChildren(Archive& archive, float version, int32_t childCount)
{
    if (loadDepth >= kMaxDepth) {
        archive.MarkFailed();
        return;
    }
    ++loadDepth;
    // A hostile count ends with the data: each child reads before the next.
    for (int32_t i = 0; i < childCount && archive.Good(); ++i) {
        const int32_t kind = archive.ReadLong();
        if (!archive.Good())
            break;
        std::unique_ptr<ShaderProgramNode> child;
        if (kind != 0)
            child.reset(TheObjectFactory->CreateShaderProgram());
        else
            child = std::make_unique<ShaderProgramNode>();
        if (!child) {
            archive.MarkFailed();
            break;
        }
        // The child joins the tree before its record is read, so whatever was read of it stays in
        // place if the data ends midway. Load is virtual, which lets a program read its longer
        // record here.
        Append(std::move(child)).Load(archive, version);
    }
    --loadDepth;
}

ShaderProgramNode& ShaderProgramNode::Append(std::unique_ptr<ShaderProgramNode> child)
{
    children.push_back(std::move(child));
    return *children.back();
}

bool ShaderProgramNode::IsInSubtree(const ShaderProgramNode* other) const
{
    if (!other || other == this)
        return true;
    return std::any_of(children.begin(), children.end(),
                       [other](const auto& child) { return child->IsInSubtree(other); });
}

bool ShaderProgramNode::HasStableProgram() const
{
    const ShaderProgram* program = AsProgram();
    if (program && program->GetId() != 0)
        return true;
    return std::any_of(children.begin(), children.end(), [](const auto& child) { return child->HasStableProgram(); });
}

bool ShaderProgramNode::HasProgramWithValue() const
{
    const ShaderProgram* program = AsProgram();
    if (program && program->value != 0)
        return true;
    return std::any_of(children.begin(), children.end(),
                       [](const auto& child) { return child->HasProgramWithValue(); });
}

// ---------------------------------------------------------------- programs

ShaderProgram::~ShaderProgram()
{
    // The id map holds a plain pointer to this program, which would dangle if the entry stayed.
    TheShaderLibrary().Leave(this);
}

void ShaderProgram::Save(Archive& archive) const
{
    SaveHead(archive, 0);
    archive.WriteLong(static_cast<int32_t>(id));
    archive.WriteLong(static_cast<int32_t>(requiredMask));
    archive.WriteString(source);
    archive.WriteString(notes);
    archive.WriteLong(static_cast<int32_t>(procedures.size()));
    for (const auto& procedure : procedures)
        procedure->Save(archive);
}

// Replaces the content of this program, including its id and procedures. The tables still point at
// the old procedures until the next Bind, and setting needsBuild at the end is what makes
// SelectProcedures rebuild before it reads them.
void ShaderProgram::Load(Archive& archive, float version)
{
    if (!TheObjectFactory)
        return;
    int32_t childCount = 0;
    LoadHead(archive, childCount);
    if (childCount != 0) {
        // A program has no children: the record is not one.
        archive.MarkFailed();
        return;
    }
    ShaderLibrary& library = TheShaderLibrary();
    // Leave looks the entry up by the current id, so it has to run before the new id overwrites
    // it.
    library.Leave(this);
    id = static_cast<uint32_t>(archive.ReadLong());
    // An id already held by another program is not taken a second time.
    if (!archive.Good() || !library.Enter(id, this))
        id = 0;
    requiredMask = static_cast<uint32_t>(archive.ReadLong());
    source = archive.ReadStringObject();
    notes = archive.ReadStringObject();
    const int32_t count = archive.ReadLong();
    procedures.clear();
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        std::unique_ptr<ShaderProcedure> procedure(TheObjectFactory->CreateShaderProcedure(this));
        if (!procedure) {
            archive.MarkFailed();
            break;
        }
        procedure->Load(archive, version);
        // A procedure that was cut short is dropped with its unique_ptr; the complete ones before
        // it are kept.
        if (!archive.Good())
            break;
        AddProcedure(std::move(procedure));
    }
    needsBuild = true;
    buildFailed = false;
}

ShaderProcedure& ShaderProgram::AddProcedure(std::unique_ptr<ShaderProcedure> procedure)
{
    procedure->owner = this;
    procedures.push_back(std::move(procedure));
    return *procedures.back();
}

bool ShaderProgram::MarkStable()
{
    if (needsBuild)
        return false;
    if (id != 0)
        return true; // a program keeps its id for life
    ShaderLibrary& library = TheShaderLibrary();
    // One above the highest id in use, so gaps are not filled: with 3 and 7 taken the next is 8.
    // If the highest is the largest 32-bit value the sum wraps to 0, which means no id, and the
    // call fails.
    const uint32_t next = library.ids.empty() ? 1 : library.ids.rbegin()->first + 1;
    if (next == 0 || !library.Enter(next, this))
        return false;
    id = next;
    return true;
}

void ShaderProgram::Invalidate()
{
    needsBuild = true;
    buildFailed = false;
}

// Compiles the procedures in order and stops at the first failure, then binds. A compile failure
// hands back the procedure through failed; a Bind failure leaves failed null and gives only the
// text, so a caller can tell the two apart.
bool ShaderProgram::Build(ShaderProcedure** failed, int* errorLine, std::string* errorText)
{
    if (failed)
        *failed = nullptr;
    for (const auto& procedure : procedures) {
        if (errorLine)
            *errorLine = -1;
        if (errorText)
            errorText->clear();
        if (!procedure->Compile(errorLine, errorText)) {
            if (failed)
                *failed = procedure.get();
            return false;
        }
    }
    const bool bound = Bind(errorText);
    if (bound)
        needsBuild = false;
    return bound;
}

// Works in three passes: check the procedures and find the highest location, place the vertex
// procedures, then place the pixel procedures. The vertex pass must be complete first, because a
// pixel procedure is matched against the interface code of the vertex procedure in its slot.
bool ShaderProgram::Bind(std::string* errorText)
{
    int32_t size = 0;
    for (const auto& procedure : procedures) {
        if (procedure->kind == ShaderProcedure::kVertex && procedure->streamCount != 1 &&
            procedure->streamCount != 2) {
            Report(errorText, "Invalid stream count for procedure '" + procedure->name + "'.");
            return false;
        }
        if (procedure->location > kMaxLocation) {
            Report(errorText, "Invalid location for procedure '" + procedure->name + "'.");
            return false;
        }
        size = std::max(size, std::max(procedure->location, 0));
    }
    for (Table& table : tables) {
        table.size = size;
        // Two more than the highest location: one slot for the default and one for zero lights.
        // Locations -1, 0 and 3 give size 3 and five entries, of which 0, 1 and 4 are used. The
        // limit checked above keeps a table to 66 entries.
        table.entries.assign(static_cast<std::size_t>(size) + 2, Entry{});
    }
    const auto conflict = [errorText](const ShaderProcedure& procedure, const ShaderProcedure& other) {
        Report(errorText, "The procedure  '" + procedure.name + "' conflicts with '" + other.name + "'.");
        return false;
    };
    for (const auto& procedure : procedures) {
        if (procedure->kind != ShaderProcedure::kVertex)
            continue;
        // Locations below -1 fall to the default entry, as the sizing counts them.
        const std::size_t index = static_cast<std::size_t>(std::max(procedure->location, -1) + 1);
        // The first pass has limited a vertex procedure's stream count to 1 or 2, so this index
        // stays within the two tables.
        Entry& entry = tables[procedure->streamCount - 1].entries[index];
        if (entry.vertex)
            return conflict(*procedure, *entry.vertex);
        entry.vertex = procedure.get();
    }
    for (const auto& procedure : procedures) {
        if (procedure->kind != ShaderProcedure::kPixel)
            continue;
        const std::size_t index = static_cast<std::size_t>(std::max(procedure->location, -1) + 1);
        Entry& single = tables[0].entries[index];
        Entry& morph = tables[1].entries[index];
        if (single.pixel)
            return conflict(*procedure, *single.pixel);
        // A pixel procedure is placed without regard to its stream count: it is offered to both
        // tables and enters where the slot has no vertex procedure or one with the same interface
        // code. With code 5, it joins a plain vertex procedure of code 5 but not a morphing one of
        // code 7 at the same location.
        for (Entry* entry : {&single, &morph}) {
            if (!entry->vertex || entry->vertex->interfaceCode == procedure->interfaceCode)
                entry->pixel = procedure.get();
        }
        if (!single.pixel && !morph.pixel) {
            Report(errorText, "Cannot find a proper location for the procedure  '" + procedure->name + "'.");
            return false;
        }
    }
    return true;
}

bool ShaderProgram::MatchesFormat(int32_t formatCode) const
{
    const VertexInfo* info = VertexInfoForFVF(formatCode);
    // The masks must be equal, so a mesh format with extra elements is refused just like one that
    // lacks some. A format code without a known layout matches nothing.
    return info && ElementMask(*info) == requiredMask;
}

std::pair<ShaderProcedure*, ShaderProcedure*> ShaderProgram::SelectProcedures(const SceneNodeTriMesh* node)
{
    if (!node)
        return {};
    if (needsBuild) {
        if (buildFailed)
            return {};
        if (!Build(nullptr, nullptr, nullptr)) {
            // Remembered so that a broken program is not compiled again on every call; Invalidate
            // or a new Load clears it.
            buildFailed = true;
            return {};
        }
    }
    if (node->GetStreams().empty() || !MatchesFormat(node->GetVertexFormat()))
        return {};
    const Table& table = tables[node->GetStreams().size() > 1 ? 1 : 0];
    if (table.entries.empty())
        return {};
    // Starts from the default pair and replaces each half on its own where the entry for the exact
    // light count has one. With size 3, two lights look at entry 3, while five lights are beyond
    // the table and keep the default.
    Entry pair = table.entries[0];
    const std::size_t lights = node->lights.size();
    if (lights <= static_cast<std::size_t>(table.size)) {
        const Entry& specific = table.entries[lights + 1];
        if (specific.vertex)
            pair.vertex = specific.vertex;
        if (specific.pixel)
            pair.pixel = specific.pixel;
    }
    // The halves may come from different entries, which Bind did not match against each other. On
    // unequal interface codes the vertex procedure is kept and the pixel procedure is dropped.
    if (pair.vertex && pair.pixel && pair.vertex->interfaceCode != pair.pixel->interfaceCode)
        pair.pixel = nullptr;
    return {pair.vertex, pair.pixel};
}

bool ShaderProgram::HasProcedureNamed(const std::string& procedureName) const
{
    return std::any_of(procedures.begin(), procedures.end(),
                       [&procedureName](const auto& procedure) { return procedure->name == procedureName; });
}

// ---------------------------------------------------------------- library

ShaderLibrary::ShaderLibrary()
{
    // Makes this library the one that answers program lookups, and keeps the former lookup for the
    // destructor to put back.
    previousLookup = SetShaderProgramLookup(this);
}

ShaderLibrary::~ShaderLibrary()
{
    // The programs take themselves out of the id map as they go, so they are deleted while the map
    // still exists.
    root.DeleteChildren();
    SetShaderProgramLookup(previousLookup);
}

ShaderLibrary& TheShaderLibrary()
{
    static ShaderLibrary library;
    return library;
}

// Id 0 means no id: it succeeds without an entry, so many programs can have it at once. Entering a
// program again under the id it already holds also succeeds.
bool ShaderLibrary::Enter(uint32_t id, ShaderProgram* program)
{
    if (id == 0)
        return true;
    const auto [at, inserted] = ids.emplace(id, program);
    return inserted || at->second == program;
}

void ShaderLibrary::Leave(ShaderProgram* program)
{
    const auto at = ids.find(program->id);
    // The pointer is compared because the id alone does not prove that this program is the holder;
    // another program's entry must stay.
    if (at != ids.end() && at->second == program)
        ids.erase(at);
}

void ShaderLibrary::Clear()
{
    root.DeleteChildren();
    if (TheObjectFactory) {
        // ReleaseBackEndCache is virtual, so an object from the factory is needed to reach the
        // back end's version. This one has no id and is gone at the end of the block.
        std::unique_ptr<ShaderProgram> scratch(TheObjectFactory->CreateShaderProgram());
        if (scratch)
            scratch->ReleaseBackEndCache();
    }
}

bool ShaderLibrary::LoadFrom(const unsigned char* bytes, std::size_t size)
{
    // Clearing first also frees the old ids; otherwise programs in the new data with the same ids
    // would be refused them and end up with 0.
    Clear();
    if (!bytes || size == 0)
        return false;
    MemoryBuffer buffer(bytes, size);
    Archive archive(&buffer, false);
    const float version = archive.ReadFloat();
    if (!archive.Good())
        return false;
    root.Load(archive, version);
    root.name = "Root";
    const bool read = archive.Good();
    // BuildAll stands first so that it runs even after a damaged read, making the programs that
    // did arrive usable; the result is still false then.
    return BuildAll(nullptr, nullptr, nullptr) && read;
}

bool ShaderLibrary::BuildAll(ShaderProcedure** failed, int* errorLine, std::string* errorText)
{
    // The outputs are reset before the engine check, so they hold defined values on every return,
    // also when the tree has no program to build.
    if (errorLine)
        *errorLine = -1;
    if (failed)
        *failed = nullptr;
    if (errorText)
        errorText->clear();
    if (!engine) {
        Report(errorText, "Can't build the shader programs with an uninitialized engine.");
        return false;
    }
    return BuildNode(&root, failed, errorLine, errorText);
}

// Visits a node before its children and ends the whole walk at the first failure. Programs not
// reached keep their needsBuild flag, and SelectProcedures builds them when a node first asks for
// them.
bool ShaderLibrary::BuildNode(ShaderProgramNode* node, ShaderProcedure** failed, int* errorLine,
                              std::string* errorText)
{
    if (!node) {
        Report(errorText, "Internal error. Trying to process a NULL node.");
        return false;
    }
    if (ShaderProgram* program = node->AsProgram(); program && !program->Build(failed, errorLine, errorText))
        return false;
    for (const auto& child : node->children) {
        if (!BuildNode(child.get(), failed, errorLine, errorText))
            return false;
    }
    return true;
}

ShaderProgram* ShaderLibrary::FindProgram(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    const auto at = ids.find(id);
    return at == ids.end() ? nullptr : at->second;
}

} // namespace tarvik
