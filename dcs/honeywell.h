#pragma once
// The dummy Honeywell server: named tags with one float value and a mode
// text, created from Honeywell point names. It exchanges nothing with a DCS.
//
// Structure section (Serialize):
//   float  version  1.52
//   int32  magic    401
//   int32  count
//   count x tag record { uint32 flags; string name; double value; string mode text; bool status }
// Values section (SerializeValues):
//   float  version  1.52
//   int32  count
//   count x { string name; double value; string mode text }
#include <string>
#include <vector>

#include "dcs/bases.h"

namespace tarvik {

class HoneywellTag final : public DCSItem, public Bits16 {
public:
    static constexpr unsigned kStoredBit = 9;

    bool Shutdown() override;
    SerializeStatus Serialize(IRepository* repository) override;

    // A name holding ".MODE" or ".mode" marks a mode tag, whose value and mode
    // text follow each other (0 MAN, 1 AUTO, 2 CAS).
    bool SetName(const char* name) override;
    const char* GetName() override { return name_.c_str(); }
    bool GetNameInto(char* buffer, int size) override;
    Ptr<DCSIItem> GetParent() override { return parent_; }
    bool SetParent(Ptr<DCSIItem> parent) override;
    bool SerializeValues(IRepository* repository) override;

    CValue* GetValue() override { return &value_; }
    std::string GetTextValue() override { return modeText_; }
    bool SetTextValue(const std::string& text) override;
    bool SetValue(const CValue& value) override;

    bool ApplyBitsToChildren(int, int) override { return true; }

    bool IsStatusTag() const { return status_; }
    void SetStatusTag(bool status) { status_ = status; }
    bool IsModeTag() const { return mode_; }

private:
    bool status_ = false;
    bool mode_ = false;
    std::string name_;
    Ptr<DCSIItem> parent_;
    CValueFloat value_;
    std::string modeText_ = "???";
};

class HoneywellServerDefault final : public MorvaneBase, public Bits16 {
public:
    static constexpr int32_t kMagic = 401;
    static constexpr float kVersion = 1.52f;

    HoneywellServerDefault();
    ~HoneywellServerDefault() override;
    static HoneywellServerDefault* First() { return first_; }

    SerializeStatus Serialize(IRepository* repository) override;

    bool SetName(const char*) override { return false; }
    const char* GetName() override { return "Honeywell Server"; }
    bool SerializeValues(IRepository* repository) override;

    bool IsEmpty() override { return tags_.empty(); }
    int GetCount() override { return static_cast<int>(tags_.size()); }
    bool Add(DCSIItem* item) override;
    bool Remove(DCSIItem* item) override;
    DCSIItem* GetItem(int index) override;

    int GetServerType() override { return kHoneywellDummy; }
    int GetLiveServerType() override { return kHoneywellLive; }
    bool ApplyBitsToChildren(int, int) override { return true; }

    bool Initialize(bool) override { return false; }
    bool CreateItem(const std::vector<std::string>& names) override;
    bool DeleteItem(const char*) override { return false; }

    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char*) override { return false; }
    bool SaveValuesFile(const char*) override { return false; }
    bool LoadStructureFile(const char*, int32_t = 0) override { return false; }
    bool LoadValuesFile(const char*) override { return false; }

private:
    void AddStatusTag(const std::string& name);

    static HoneywellServerDefault* first_;
    std::vector<Ptr<HoneywellTag>> tags_;
};

} // namespace tarvik
