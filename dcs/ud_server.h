#pragma once
// The user-defined server: tags that the author defines by name, each with one
// float value and one text, with no process-control system behind them.
//
// Structure section (Serialize):
//   float  version   1.06
//   int32  magic     301
//   int32  count
//   count x tag record:
//     uint32 flags
//     string name
//     double value   (files above version 1.01)
//     string text    (files above version 1.05)
// Values section (SerializeValues):
//   float  version   1.06
//   int32  count
//   count x { string name; double value (version 1.03 or later) }
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dcs/bases.h"

namespace tarvik {

class UDTag final : public DCSItem, public Bits16 {
public:
    // Counts the renames of named tags, so that the servers' name indexes
    // know when to rebuild themselves.
    static uint64_t Renames() { return renames_; }

    // Flag 9 records that SetValue stored a value.
    static constexpr unsigned kStoredBit = 9;
    static constexpr int kCreatedFlags = 0x808;

    bool Shutdown() override;
    SerializeStatus Serialize(IRepository* repository) override;

    bool SetName(const char* name) override;
    const char* GetName() override { return name_.c_str(); }
    bool GetNameInto(char* buffer, int size) override;
    Ptr<DCSIItem> GetParent() override { return parent_; }
    bool SetParent(Ptr<DCSIItem> parent) override;
    DCSIServer* GetOwnerServer() override;
    bool SerializeValues(IRepository* repository) override;

    CValue* GetValue() override { return &value_; }
    std::string GetTextValue() override { return text_; }
    bool SetTextValue(const std::string& text) override;
    bool SetValue(const CValue& value) override;

    bool ApplyBitsToChildren(int, int) override { return true; }
    // Nothing behind a user-defined tag to exchange values with.
    bool ReadValues() override { return true; }
    bool WriteValues() override { return true; }

private:
    static inline uint64_t renames_ = 0;
    std::string name_;
    Ptr<DCSIItem> parent_;
    CValueFloat value_;
    std::string text_ = "???";
};

class UDServer final : public MorvaneBase, public Bits16 {
public:
    static constexpr int32_t kMagic = 301;
    static constexpr float kVersion = 1.06f;

    UDServer();
    ~UDServer() override;

    // The first server built while none existed (the factory's one), and the
    // server that the tags name as their owner.
    static UDServer* First() { return first_; }
    static UDServer* Current() { return current_; }
    // Throws std::invalid_argument for a server of another kind.
    static void SetCurrentServer(DCSIServer* server);

    bool Shutdown() override;
    SerializeStatus Serialize(IRepository* repository) override;

    bool SetName(const char*) override { return false; }
    const char* GetName() override { return "User Defined"; }
    Ptr<DCSIItem> FindItem(const char* name) override;
    bool SerializeValues(IRepository* repository) override;

    int GetCount() override { return static_cast<int>(tags_.size()); }
    bool Add(DCSIItem* item) override;
    bool Remove(DCSIItem* item) override;
    DCSIItem* GetItem(int index) override;

    int GetServerType() override { return kUserDefined; }
    int GetLiveServerType() override { return kUserDefined; }
    bool RunCycle() override;
    bool ApplyBitsToChildren(int value, int mode) override;
    bool WriteValuesWithProgress(ProgressCallback callback) override;
    bool WriteValues() override { return WriteValuesWithProgress(nullptr); }
    bool ReadValues() override;

    bool Connect() override;
    bool Disconnect() override { return true; }

    bool Initialize(bool) override { return true; }
    bool CreateItem(const std::vector<std::string>& arguments) override;
    bool DeleteItem(const char* name) override;
    int GetDiagnosticLength() override { return static_cast<int>(diagnostics_.size()); }
    int GetDiagnosticText(char* buffer, unsigned size) override;
    bool ClearDiagnostics(int) override;

    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char* path) override;
    bool SaveValuesFile(const char* path) override;
    bool LoadStructureFile(const char* path, int32_t offset = 0) override;
    bool LoadValuesFile(const char* path) override;

private:
    static UDServer* first_;
    static UDServer* current_;

    // An item added through the container may be of any kind; the server's own
    // tags are also kept typed, so that a run interval over thousands of them
    // calls them directly.
    struct Entry {
        Ptr<DCSIItem> item;
        UDTag* tag;
    };
    std::vector<Entry> tags_;
    // Look-up by name without a scan: the first of the server's own tags of
    // each name. Items of other kinds may rename themselves unseen, so they
    // are kept apart and looked through. Rebuilt when a tag was renamed or
    // removed since it was made.
    void RebuildIndex();
    void IndexEntry(const Entry& entry);
    std::unordered_map<std::string, DCSIItem*> byName_;
    std::vector<DCSIItem*> foreign_;
    uint64_t indexedRenames_ = 0;
    bool indexStale_ = false;
    std::string diagnostics_; // nothing in this server writes to it
};

// Copies at most size - 1 characters of `text` and a terminator; false
// without a buffer or room for the terminator.
bool CopyNameInto(const char* text, char* buffer, int size);
// The same for diagnostic texts: answers the number of characters copied.
int CopyDiagnosticText(const std::string& text, char* buffer, unsigned size);

// A values section of named tags: the version, the count, then each tag's name
// and values. Reading fills the tags the server finds by name; `scratch`
// consumes the entry of a tag the server does not have.
bool SerializeNamedValues(DCSIServer& server, IRepository* repository, float version, DCSIItem& scratch);

} // namespace tarvik
