#pragma once
// The engine's shader library: a tree of named folders holding shader
// programs. A program is one source text with its procedures, each an entry
// function compiled by the back end as a vertex or a pixel procedure for a
// stream count (1 plain, 2 morphing) and a light count (its location).
// Building a program compiles its procedures and binds them into one table
// per stream count, from which the tri-mesh renderer picks the pair that fits
// a node.
//
// Records, in the order the values appear:
//   node:      string name, long child count C, then per child:
//              long kind (1 program, 0 folder) and the child's record
//   program:   the node head with C = 0, long id, long element mask,
//              string source, string notes, long procedure count P,
//              P procedure records
//   procedure: string name, long kind, long stream count, long location,
//              long interface code, flags (each a long 1 or 0) weight,
//              light_pos, light_diffuse, world_view_proj_matrix,
//              world_matrix, view_matrix, proj_matrix, view_proj_matrix,
//              material_diffuse (files above 2.265), env_strength (2.269),
//              arbitrary (2.273), bounding_matrix and inv_bounding_matrix
//              (2.293), inv_world_matrix and inv_view_matrix (2.295)
//   library:   float version, then the root's record
#include "engine/gfx/shader_lookup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class Archive;
class GFX;
class SceneNodeTriMesh;
class ShaderProgram;

// The parameter semantics a procedure may use, in the order of its flags.
enum ShaderSemantic : std::size_t {
    kSemanticWeight,
    kSemanticLightPos,
    kSemanticLightDiffuse,
    kSemanticWorldViewProjMatrix,
    kSemanticWorldMatrix,
    kSemanticInvWorldMatrix,
    kSemanticViewMatrix,
    kSemanticInvViewMatrix,
    kSemanticProjMatrix,
    kSemanticViewProjMatrix,
    kSemanticMaterialDiffuse,
    kSemanticEnvStrength,
    kSemanticArbitrary,
    kSemanticBoundingMatrix,
    kSemanticInvBoundingMatrix,
    kSemanticCount
};

class ShaderProcedure {
public:
    explicit ShaderProcedure(ShaderProgram* owner) : owner(owner) {}
    ShaderProcedure(const ShaderProcedure&) = delete;
    ShaderProcedure& operator=(const ShaderProcedure&) = delete;

    virtual ~ShaderProcedure() = default;                                // 0
    // Compiles this entry of the owner's source; the back end's.
    virtual bool Compile(int* errorLine, std::string* errorText) = 0;    // 1

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);

    enum Kind : int32_t { kVertex = 0, kPixel = 1 };

    ShaderProgram* owner;
    std::string name;
    int32_t kind = kVertex;
    std::string compileOutput; // the back end's, never stored
    int32_t backEndState[2] = {-1, -1};
    uint8_t backEndFlag = 0;
    int32_t streamCount = 1;
    int32_t location = -1; // -1: the default entry; k: made for k lights
    std::array<bool, kSemanticCount> semantics{};
    int32_t interfaceCode = 0; // a vertex and a pixel procedure pair only when equal
};

class ShaderProgramNode {
public:
    explicit ShaderProgramNode(std::string name = {}) : name(std::move(name)) {}
    ShaderProgramNode(const ShaderProgramNode&) = delete;
    ShaderProgramNode& operator=(const ShaderProgramNode&) = delete;

    virtual ~ShaderProgramNode() = default;                              // 0
    virtual void Save(Archive& archive) const;                           // 1
    // Nothing without an object factory. Damaged or too deeply nested data
    // marks the archive failed and keeps what was read before it.
    virtual void Load(Archive& archive, float version);                  // 2

    virtual ShaderProgram* AsProgram() { return nullptr; }
    virtual const ShaderProgram* AsProgram() const { return nullptr; }

    // True for null, this node, or a node below it.
    bool IsInSubtree(const ShaderProgramNode* other) const;
    // A program with an id, or with a non-zero value, in this subtree.
    bool HasStableProgram() const;
    bool HasProgramWithValue() const;

    ShaderProgramNode& Append(std::unique_ptr<ShaderProgramNode> child);
    void DeleteChildren() { children.clear(); }

    std::vector<std::unique_ptr<ShaderProgramNode>> children;
    std::string name;

protected:
    void SaveHead(Archive& archive, int32_t childCount) const;
    // Reads the name and child count; false when the record ends there.
    bool LoadHead(Archive& archive, int32_t& childCount);
    void LoadChildren(Archive& archive, float version, int32_t childCount);

    // Nesting depth of the record being read, so that a hostile file cannot
    // exhaust the stack.
    static int loadDepth;
};

class ShaderProgram : public ShaderProgramNode {
public:
    ShaderProgram() = default;
    // Leaves the library's id map.
    ~ShaderProgram() override;                                           // 0
    void Save(Archive& archive) const override;                          // 1
    void Load(Archive& archive, float version) override;                 // 2
    virtual const std::string& GetSource() const { return source; }      // 3
    virtual void ReleaseBackEndCache() {}                                // 4

    ShaderProgram* AsProgram() override { return this; }
    const ShaderProgram* AsProgram() const override { return this; }

    // Gives a built program the next free id; false while it needs a build.
    bool MarkStable();
    void Invalidate();
    bool Build(ShaderProcedure** failed, int* errorLine, std::string* errorText);
    bool Bind(std::string* errorText);
    bool MatchesFormat(int32_t formatCode) const;
    // The vertex and pixel procedure for the node, either null; builds on
    // demand and remembers a failed build until the next Invalidate.
    std::pair<ShaderProcedure*, ShaderProcedure*> SelectProcedures(const SceneNodeTriMesh* node);
    bool HasProcedureNamed(const std::string& procedureName) const;

    ShaderProcedure& AddProcedure(std::unique_ptr<ShaderProcedure> procedure);

    struct Entry {
        ShaderProcedure* vertex = nullptr;
        ShaderProcedure* pixel = nullptr;
    };
    // Entry 0 is the default pair, entry k + 1 that of k lights (k up to the size).
    struct Table {
        int32_t size = 0;
        std::vector<Entry> entries;
    };

    uint32_t GetId() const { return id; }
    bool NeedsBuild() const { return needsBuild; }
    bool BuildFailed() const { return buildFailed; }
    const Table& GetTable(int streamCount) const { return tables[streamCount == 2 ? 1 : 0]; }
    const std::vector<std::unique_ptr<ShaderProcedure>>& GetProcedures() const { return procedures; }

    std::string source;
    std::string notes;
    int32_t value = 0; // the editor's
    void* backEndData = nullptr;
    uint32_t requiredMask = 0; // the element mask a mesh's format must have

private:
    friend class ShaderLibrary;

    uint32_t id = 0;
    Table tables[2];
    bool needsBuild = true;
    bool buildFailed = false;
    std::vector<std::unique_ptr<ShaderProcedure>> procedures;
};

class ShaderLibrary final : public ShaderProgramLookup {
public:
    ShaderLibrary();
    ~ShaderLibrary() override;

    // Deletes everything below the root and lets the back end drop its cache.
    void Clear();
    // Clear, then the library in bytes (a float version, then the root's
    // record) and BuildAll. Empty or damaged bytes leave an empty or partial
    // library; false then.
    bool LoadFrom(const unsigned char* bytes, std::size_t size);
    // The library compiled into the program.
    bool LoadDefault();
    bool BuildAll(ShaderProcedure** failed, int* errorLine, std::string* errorText);

    ShaderProgram* FindProgram(uint32_t id) const override;
    uint32_t GetProgramId(const ShaderProgram& program) const override { return program.GetId(); }

    ShaderProgramNode& GetRoot() { return root; }
    const std::map<uint32_t, ShaderProgram*>& GetIds() const { return ids; }
    // The running engine; building refuses without one.
    void SetEngine(GFX* gfx) { engine = gfx; }
    GFX* GetEngine() const { return engine; }

private:
    friend class ShaderProgram;

    bool BuildNode(ShaderProgramNode* node, ShaderProcedure** failed, int* errorLine, std::string* errorText);
    // Enters the program under id, unless another program holds it: false then.
    bool Enter(uint32_t id, ShaderProgram* program);
    void Leave(ShaderProgram* program);

    std::map<uint32_t, ShaderProgram*> ids;
    ShaderProgramNode root{"Root"};
    GFX* engine = nullptr;
    ShaderProgramLookup* previousLookup = nullptr;
};

// The one library of the engine.
ShaderLibrary& TheShaderLibrary();

} // namespace tarvik
