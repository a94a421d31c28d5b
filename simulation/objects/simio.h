#pragma once
// The IO tag object: ties one variable of a programmable object (named by its
// tag name) to tags of DCS servers, through a list of connections and one IO
// flag word, and exchanges the value in every pass.
//
// Body in front of the base body: string tag name (the bound variable's own
// name when bound); short direction; short count; short flags; per entry
// string item name, long server id.
#include "dcs/interfaces.h"
#include "simulation/objects/simobj_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The IO flag word: input bits 1-6, output bits the same eight higher.
enum IoFlag : uint16_t {
    kIoInputDirty = 0x0002,
    kIoInputOnce = 0x0004,
    kIoInputNormal = 0x0008,
    kIoInputAlways = 0x0010,
    kIoInputNever = 0x0020,   // no reading
    kIoInputError = 0x0040,
    kIoOutputDirty = 0x0200,
    kIoOutputOnce = 0x0400,
    kIoOutputNormal = 0x0800, // write when changed
    kIoOutputAlways = 0x1000, // write every pass
    kIoOutputNever = 0x2000,  // blocks the write on change
    kIoOutputError = 0x4000,
    kIoPresetMask = 0x3838,
};

// The identifier of a DCS server (IO system), -1 when the server has none.
int32_t DcsServerId(DCSIServer* server);

class IOTagList {
public:
    IOTagList() = default;
    ~IOTagList() { Resize(0); }
    IOTagList(const IOTagList&) = delete;
    IOTagList& operator=(const IOTagList&) = delete;

    void Resize(int16_t n);
    bool AddConnection(const std::string& itemName, int32_t serverId);
    bool RemoveConnection(int16_t index);
    int16_t Find(const std::string& itemName, int32_t serverId) const;
    Ptr<DCSIItem> GetItem(int16_t index) const;
    uint16_t GetFlags() const { return flags; }
    bool SetFlags(uint16_t value) { flags = value; return true; }
    bool BindItems(const std::vector<Ptr<DCSIServer>>* servers);
    void AssignServerToAll(const std::vector<int32_t>& serverIds);
    // The name of the server of entry `index`'s item; empty when unbound.
    std::string ServerNameOf(int16_t index) const;
    void Save(Archive& ar) const;
    void Load(Archive& ar, float version);

    int16_t count = 0;
    std::vector<std::string> itemNames;
    std::vector<Ptr<DCSIItem>> items;
    uint16_t flags = 0;
    std::vector<int32_t> serverIds;
};

class SimIO : public SimObjBase {
public:
    SimIO();
    ~SimIO() override;

    bool IsDuplicate() override { return variable ? SimObjBase::IsDuplicate() : true; }
    void OnAttached(SimObjBase* other) override;
    void OnDetached(SimObjBase* other) override;
    void Save(Archive& ar, const void* exportContext) override;
    void Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) override;
    bool IsKindOf(int32_t kind) const override { return kind == kTypeSimIO || kind == kTypeSimObjBase; }
    std::unique_ptr<SimObjBase> Clone() const override { return std::make_unique<SimIO>(); }

    virtual bool Commit(bool output);                    // 29
    virtual bool WriteOutputs() { changed = false; return false; } // 30
    virtual bool ReadInputs() { return false; }          // 31
    virtual bool InitialPull();                          // 32
    virtual int CanAttachTo(SimObjBase* target);         // 33

    bool SetChanged(bool value) { changed = value; return value; }
    bool BindTags(const std::vector<Ptr<DCSIServer>>* servers) { return tagList.BindItems(servers); }

    bool changed = true;
    NumObj* variable = nullptr;
    int32_t direction = 0; // 1: the object drives the variable
    std::string tagName;
    IOTagList tagList;
    bool initialPullDone = false;
};

} // namespace tarvik
