#pragma once
// Named connection points of programmable objects, the program-wide table of
// port types that fixes the variables each port carries, and their archive forms.
//
// Port body: string name; string description; short 0; short direction
// (WritePort puts string type name in front).
// Connection reference: long peer owner id, string peer port name; or long 0
// when unconnected or connected to the reserved plug.
#include "core/archive/archive.h"
#include "core/base/rare_text.h"
#include "language/procedures/procedure_context.h"
#include "language/values/numobj_list.h"
#include "simulation/objects/part_block.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace tarvik {

class SimObj;

// Port type ids below the table's own.
enum PortTypeId : int32_t {
    kPortUndefined = 0,
    kPortWildcard = 1,
    kPortReservedPlug = 2,
    kFirstTableTypeId = 1001,
};

class Port : public PortView {
public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // The ports a file lists for an item share the item's port block.
    static void* operator new(size_t size) { return PartBlock::Allocate(size); }
    static void operator delete(void* part, size_t size) noexcept { PartBlock::Free(part, size); }

    // Whether this port may connect to a partner of type `type` and direction `dir`.
    bool IsCompatible(int32_t type, int32_t dir) const;
    void WriteBody(Archive& ar) const;

    // What procedures see of the port.
    const std::string& GetPortName() const override { return name; }
    NumObj* FindPortVariable(const std::string& variableName) override { return variables.Find(variableName); }
    PortView* GetConnectedPort() override { return peer; }
    void MarkInUse() override { used = true; }
    int32_t GetOwnerItemNumber() override;

    // The template the port belongs to: empty, the port's own name (a port
    // read from a file or added by name) or its template's base ("in" for
    // "in2"). Nearly every port has one of the two, so the port points at its
    // own name or at the one copy of the base that all its ports share.
    const std::string& TemplateName() const { return templateName_ ? *templateName_ : RareText::None(); }
    void SetTemplateName(const std::string& text);
    // Called before the port's name changes, so that a template name taken
    // from the old name stays what it was.
    void KeepTemplateName();

    bool used = false;
    int32_t direction = 0; // 0 either, 1 and 2 the two directions
    Port* peer = nullptr;
    NumObjList variables;
    std::string name;
    RareText description;

private:
    const std::string* templateName_ = nullptr;

public:
    SimObj* owner = nullptr;
    int32_t typeId = kPortUndefined;

private:
    friend class SimObj;
    // The owner's bookkeeping, kept in the port so that a change of partner
    // costs no look-up: the order rises with the place in the owner's port
    // list (0 while in none), and toCheck_ tells whether the port is among
    // the owner's ports to check.
    bool toCheck_ = false;
    uint64_t listOrder_ = 0;
};

class PortTypeTable {
public:
    void Clear();
    int32_t AddType(const std::string& typeName);
    Port* FindType(const std::string& typeName);
    Port* FindTypeById(int32_t id);
    std::string TypeName(int32_t id);
    static bool IsValidTypeName(const std::string& typeName);
    std::unique_ptr<Port> CreatePort(SimObj* owner, const std::string& typeName, int32_t direction);
    std::unique_ptr<Port> CreatePortOfTypeId(SimObj* owner, int32_t id, int32_t direction);
    void RefreshPortVariables(Port* port);
    void WritePort(const Port* port, Archive& ar);
    std::unique_ptr<Port> ReadPort(float version, SimObj* owner, Archive& ar);
    void Save(Archive& ar);
    void Load(Archive& ar);

    int32_t typesAdded = 0;
    int32_t nextTypeId = kFirstTableTypeId;
    float lastVersion = 0.0f;
    int32_t clearStamp = 0;
    std::list<std::unique_ptr<Port>> types;
    NumObjList reservedPlugVariables;
    int32_t loads = 0;
};

// The one program-wide table.
PortTypeTable& GetPortTypeTable();

} // namespace tarvik
