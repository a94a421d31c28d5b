#pragma once
// The name-resolution and message context of one procedure: it binds the
// procedure's names to values while it compiles, and every compile-time
// problem of the procedure is reported through it with its location.
//
// Names resolve, in this order, to values of the scope chain, to locals, to
// variables of the owner object's ports ("port." and "port_remote."), to an
// object or Location3D variable whose member the caller applies, and to the
// values of the 3D scene reached by six prefixes. Ports and the scene belong
// to layers above this one; they answer through the interfaces below.
#include "language/parser/compile_procedure.h"
#include "language/procedures/procedure_services.h"
#include "language/values/scene_links.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class NumObj;
class NumObjList;
class ScopeChain;
class CustomFunction;
class ProcedureContext;

// One port of a simulation object, as name resolution sees it.
class PortView {
public:
    virtual ~PortView() = default;
    virtual const std::string& GetPortName() const = 0;
    // A variable of the port's own variable list, or null.
    virtual NumObj* FindPortVariable(const std::string& name) = 0;
    // The port at the other end of the connection, or null when unconnected.
    virtual PortView* GetConnectedPort() = 0;
    // Sets the port's in-use mark.
    virtual void MarkInUse() = 0;
    // The item number of the object that owns this port; -1 when it has no
    // owning object or the owner is a reserved plug.
    virtual int32_t GetOwnerItemNumber() = 0;
};

// The ports of the owner object, in order.
class PortListView {
public:
    virtual ~PortListView() = default;
    virtual int32_t GetPortCount() const = 0;
    virtual PortView* GetPort(int32_t index) = 0;
};

// The simulation object that owns a procedure.
class ProcedureOwner {
public:
    virtual ~ProcedureOwner() = default;
    virtual int32_t GetItemNumber() const = 0;
    virtual NumObjList* GetStaticVariables() = 0;
    virtual NumObjList* GetDynamicVariables() = 0;
    // The object's ports, or null when it has none.
    virtual PortListView* GetPortList() = 0;
};

class Procedure;

// A procedure library template, as includes and messages see it. The
// procedure libraries implement it for their entries.
class ProcedureLibraryEntry {
public:
    virtual ~ProcedureLibraryEntry() = default;
    // The source of the template's procedure of a pass kind (0, 1, 2, 4); "" for others.
    virtual std::string GetProcedureText(int32_t kind) = 0;
    // The template's procedure of a pass kind, or null.
    virtual Procedure* GetPassProcedure(int32_t kind) = 0;
    // The template's variable list of a scope: 1 dynamic, 2 static, 3 global
    // dynamic, 4 global static; null when it has none.
    virtual NumObjList* GetVariableList(int32_t scope) = 0;
    virtual void SetUsed() = 0;
    // With checkOnly, the name of the first port of the template that exists on
    // the context's owner with a different type (null when none); otherwise
    // adds the template's ports to the owner and returns null.
    virtual const std::string* MergePorts(ProcedureContext& context, bool checkOnly) = 0;
};

// The loaded procedure library templates.
class TemplateLibraryView {
public:
    virtual ~TemplateLibraryView() = default;
    virtual ProcedureLibraryEntry* FindTemplate(const std::string& name) = 0;
};
TemplateLibraryView* GetTemplateLibrary();
TemplateLibraryView* SetTemplateLibrary(TemplateLibraryView* library);

// The scene prefixes, in the order they are tried.
enum class ScenePrefix : int32_t {
    ObjectVariable = 0,     // "ex3d."
    GlobalVariable = 1,     // "g_ex3d."
    AreaVariable = 2,       // "p_ex3d."
    ObjectExclusionZone = 3, // "ez_ex3d."
    AreaExclusionZone = 4,  // "ez_p_ex3d."
    ProcedureCall = 5,      // "pc_ex3d."
};

// The 3D scene as procedures see it: the resolvers of the six prefixes and
// the stores into scene variables.
class SceneNameResolver {
public:
    virtual ~SceneNameResolver() = default;
    // The scene variable that the rest of a prefixed name designates; an
    // empty reference when nothing fits, which the name's compile reports as
    // an unknown name. Exclusion-zone and procedure-call names make a new
    // variable each time.
    virtual VariableReference Resolve(ScenePrefix prefix, const std::string& rest,
                                      const ProcedureContext& context) = 0;
    // Stores into a scene variable; false when the variable refuses.
    virtual bool AssignVariable(SceneVariable& destination, SceneVariable& source) = 0;
    virtual bool AssignText(SceneVariable& destination, const std::string& text) = 0;
    virtual bool AssignNumber(SceneVariable& destination, float number) = 0;
};
SceneNameResolver* GetSceneNameResolver();
SceneNameResolver* SetSceneNameResolver(SceneNameResolver* resolver);

// What a build for sharing gathers: the storage its slot nodes bind, in
// slot order, a record of everything the build looked at besides the text,
// and whether the tree holds anything of its object's own beside the slots.
// Two builds of one text with equal records make the same tree.
// With `inPlace`, the build records the same but binds the storage itself,
// for a procedure that is expected to be the only one of its text.
struct SharedBuild {
    std::vector<void*> slots;
    std::string record;
    bool shareable = true;
    bool inPlace = false;
};

class ProcedureContext : public CompileContext {
public:
    ProcedureContext() = default;
    ProcedureContext(const ProcedureContext&) = delete;
    ProcedureContext& operator=(const ProcedureContext&) = delete;
    ~ProcedureContext() override;

    // The semantic checks on a freshly parsed tree; the messages show errors.
    bool CheckTree(AlphaNode& root, int32_t procedureKind, IncludeStack& includes) override;
    bool HasErrors() const override { return messageSink && !messageSink->empty(); }

    // Appends a message record with the context's location to the sink.
    void ReportError(const std::string& text, int32_t line = -1) const;
    // A local of that name: int for the type word "int", float otherwise.
    NumObj* DeclareLocal(const std::string& name, const std::string& typeWord);
    // A declared local with an index ("int v[3];"): a vector of `count`
    // integers; none when there is no local list, the name is empty or held
    // by another kind.
    NumObj* DeclareLocalVector(const std::string& name, int32_t count);
    // Binds a name; `member` receives the part the caller still applies.
    NumObj* ResolveVariable(const std::string& name, std::string& member, int32_t line);
    PortView* FindPort(const std::string& name) const;
    // A 3D value over the reference: a cached one that refers to the same
    // variable (unless alwaysNew), else a new one kept in the cache.
    NumObj* Get3DValue(const VariableReference& reference, bool alwaysNew);
    // Deletes the cached 3D values; the full reset also forgets the lists.
    void Clear(bool full = false);

    // The item number messages quote, -1 without an owner item.
    int32_t OwnerItemNumber() const { return hasOwnerItem ? ownerItemNumber : -1; }
    // "Prgm: Simulate, id=12": the procedure as execution errors name it.
    std::string DescribeLocation() const;
    // The number of the display element whose handler this is, -1 for
    // other procedures. Read through the element, which renumbering changes.
    int32_t DisplayElementNumber() const { return displayElementNumber ? *displayElementNumber : -1; }

    ScopeChain* scopeChain = nullptr;
    NumObjList* localList = nullptr;
    PortListView* portList = nullptr;
    std::vector<MessageRecord>* messageSink = nullptr;
    int32_t kind = -1;
    std::vector<std::unique_ptr<NumObj>> cache3D;
    int32_t scenario = -1;
    CustomFunction* ownerFunction = nullptr;
    ProcedureLibraryEntry* ownerTemplate = nullptr;
    ProcedureOwner* ownerObject = nullptr;
    bool hasOwnerItem = false;
    int32_t ownerItemNumber = -1;
    ObjectSystemView* objectSystem = nullptr;
    const int32_t* displayElementNumber = nullptr;
    // How deep the semantic checks stand in the tree; the checks of an
    // included text go on from the depth of its include.
    int32_t checkNesting = 0;
    // Set when the last compile refused the tree for nesting too deeply
    // (reported once per compile).
    bool nestingRefused = false;
    // Set while the procedure builds a tree that other objects may share.
    SharedBuild* sharedBuild = nullptr;

private:
    NumObj* ResolvePortVariable(const std::string& name, bool local, std::string& member, int32_t line);
};

} // namespace tarvik
