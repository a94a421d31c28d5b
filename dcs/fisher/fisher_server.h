#pragma once
// The (dummy) Fisher CHIP server: the tags of one CHIP database, created by
// point type, kept in line with the database by a scan, saved and loaded in
// the server's own sections, with the CHIP access log as diagnostic text.
//
// Structure section (Serialize):
//   float  version  1.52
//   int32  marker   101 (files above version 1.51)
//   int32  count
//   count x { int16 type; tag structure record }
// Values section (SerializeValues):
//   float  version  1.52
//   int32  count
//   count x { uint16 DBI; tag values record }
#include <sstream>
#include <string>
#include <vector>

#include "dcs/bases.h"
#include "dcs/fisher/chip_connection.h"
#include "dcs/fisher/tags.h"

namespace tarvik {

class DFCServerBase : public MorvaneBase, public Bits16 {
public:
    static constexpr int32_t kMarker = 101;
    static constexpr float kVersion = 1.52f;

    DFCServerBase();
    ~DFCServerBase() override;

    // The first server built (the factory's one), and the current server whose
    // connection tags and variables use.
    static DFCServerBase* First() { return first_; }
    // Throws std::invalid_argument for a server of another kind.
    static void SetCurrentServer(DCSIServer* server);

    bool Shutdown() override;
    SerializeStatus Serialize(IRepository* repository) override;

    bool SetName(const char*) override { return false; }
    const char* GetName() override { return "Fisher CHIP Server"; }
    // TAG or TAG.VARIABLE
    Ptr<DCSIItem> FindItem(const char* path) override;
    bool SerializeValues(IRepository* repository) override;

    bool IsEmpty() override { return tags_.empty(); }
    int GetCount() override { return static_cast<int>(tags_.size()); }
    bool Add(DCSIItem* item) override;
    bool Remove(DCSIItem* item) override;
    bool Insert(int index, DCSIItem* item) override;
    DCSIItem* GetItem(int index) override;

    const char* GetValueTypeName() override { return nullptr; }

    int GetServerType() override { return kFisherDummy; }
    int GetLiveServerType() override { return kFisherLive; }
    bool RunCycle() override;
    bool ApplyBitsToChildren(int value, int mode) override;
    bool AfterRead() override;
    bool EndCycle() override;
    bool BeforeWrite() override;
    bool PrepareCycle(int period, int* countdown) override;
    bool WriteValuesWithProgress(ProgressCallback callback) override;
    bool WriteValues() override { return WriteValuesWithProgress(nullptr); }
    bool ReadValues() override;

    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override { return connection_.IsConnected(); }

    // Scans the CHIP database into the tag list.
    bool Initialize(bool removeUnrecognised) override;
    bool CreateItem(const std::vector<std::string>&) override { return false; }
    bool DeleteItem(const char*) override { return false; }
    int GetDiagnosticLength() override;
    int GetDiagnosticText(char* buffer, unsigned size) override;
    bool ClearDiagnostics(int) override;

    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char* path) override;
    bool SaveValuesFile(const char* path) override;
    bool LoadStructureFile(const char* path, int32_t offset = 0) override;
    bool LoadValuesFile(const char* path) override;
    virtual DFCChipConnection& GetConnection() { return connection_; }

    // A tag of a CHIP point type, not yet listed; null (and a line on the
    // standard error stream) for a type without a class.
    Ptr<DFCTag> CreateTag(int type);
    // Throws std::invalid_argument when a tag with this DBI exists.
    Ptr<DFCTag> AddTag(uint16_t dbi, int type, const std::string& name, const std::string& description);
    Ptr<DFCTag> FindTagByDBI(uint16_t dbi);

private:
    void ReleaseTags(std::vector<Ptr<DFCTag>>& tags);
    bool ScanDatabase(bool removeUnrecognised);

    static DFCServerBase* first_;

    DFCChipConnection connection_;
    std::vector<Ptr<DFCTag>> tags_;
    std::ostringstream diagnostics_;
};

} // namespace tarvik
