#pragma once
// The Fisher server's access to the CHIP library, through which a Fisher DCS
// database is read and written point by point. The library itself lies outside
// this system: ChipLibrary is its table of entry points, and the one that ships
// does nothing and answers 0 everywhere, so every connection succeeds and every
// read gives zeros. The connection counts access references, keeps the point
// record and scratch value, and logs every failing call.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace tarvik {

// Byte offsets of the point record used by the tag types:
//   6   16-bit PV word (types 2, 4); 32-bit native SP (type 18); type 9 input mask
//   7   type 9 digital state
//   8   16-bit SP word (type 4); first state byte (types 11, 12, 14)
//   9   second state byte (types 11, 14)
//   11, 12  type 14 digital states, channels 1-8 and 9-16
//   18, 22, 26, 30  type 31 positions 1-4, 32-bit native values
//   34, 36, 38, 40  type 31 positions 5-8: fraction in 1/256, then integer part
//   42-45   type 31 positions 9-12, 0 or 1
struct ChipPointRecord {
    std::array<uint8_t, 64> bytes{};
};

// The value of one point access: a 32-bit value, or a point text of up to 16
// characters in the 16 bytes after the first two.
struct ChipScratch {
    static constexpr std::size_t kTextOffset = 2, kTextSize = 16;
    std::array<uint8_t, kTextOffset + kTextSize> bytes{};
};

// The CHIP library's entry points that the connection uses, by their place in
// the library's table. Return codes are 16-bit, 0 meaning success.
class ChipLibrary {
public:
    virtual ~ChipLibrary() = default;
    // 1: point access, the value read goes to `value`
    virtual void AccessPoint(uint16_t dbi, int16_t parameter, int16_t subIndex, ChipScratch& value, int16_t& code);
    // 2: set parameter
    virtual void SetParameter(uint16_t dbi, int16_t parameter, int16_t subIndex, const ChipScratch& value,
                              int16_t& code);
    // 5 and 6: load and save the point record
    virtual void LoadPoint(uint16_t dbi, ChipPointRecord& record, int16_t& code);
    virtual void SavePoint(uint16_t dbi, const ChipPointRecord& record, int16_t& code);
    // 9: float to native value
    virtual int32_t FloatToNative(float value, int16_t& code);
    // 13: float to 16-bit highway value
    virtual void FloatToHighway(float value, uint16_t& word, int16_t& code);
    // 15: native value to float
    virtual float NativeToFloat(int32_t native);
    // 17: highway or native value (its four bytes) to float
    virtual void ValueToFloat(uint32_t value, float& out);
    // 41: initialise, filling the two connection handles
    virtual int16_t Initialize(int32_t& handle1, int32_t& handle2);
    // 57: per-point reset
    virtual void ResetPoint(uint16_t dbi);
    // 63 and 64: tuning parameters
    virtual int16_t ReadTuning(uint16_t dbi, int16_t parameter, int16_t subIndex, int32_t handle, int16_t& status,
                               float& out);
    virtual int16_t WriteTuning(uint16_t dbi, int16_t parameter, int16_t subIndex, int32_t handle, float value);
    // 68: database name and creation time; non-zero on failure
    virtual int16_t DatabaseInfo(int64_t& created, std::string& name);
};

class DFCChipConnection {
public:
    static constexpr uint16_t kLastDBI = 10000;

    DFCChipConnection();
    ~DFCChipConnection();
    DFCChipConnection(const DFCChipConnection&) = delete;
    DFCChipConnection& operator=(const DFCChipConnection&) = delete;

    void SetLogStream(std::ostream* log) { log_ = log; }
    // Replaces the entry points (a test's stand-in for a CHIP database).
    void SetLibrary(std::unique_ptr<ChipLibrary> library);

    bool StartAccess();
    uint16_t ReleaseAccess();
    bool IsConnected() const { return accessCount_ > 0; }
    void ResetPoints();

    bool LoadPoint(uint16_t dbi);
    bool SavePoint(uint16_t dbi);
    float AccessPointFloat(uint16_t dbi, int16_t parameter, int16_t subIndex);
    int32_t AccessPointInt(uint16_t dbi, int16_t parameter, int16_t subIndex);
    float AccessPointNative(uint16_t dbi, int16_t parameter, int16_t subIndex);
    int GetPointType(uint16_t dbi);
    bool ReadPointText(uint16_t dbi, int16_t parameter, std::string& out);
    int16_t SetInt(uint16_t dbi, int16_t parameter, int16_t value, int16_t subIndex);
    int16_t SetNative(uint16_t dbi, int16_t parameter, int16_t subIndex, float value);
    int16_t SetHighway(uint16_t dbi, int16_t parameter, int16_t subIndex, float value);
    bool WritePercentPV(uint16_t dbi, float value) { return WritePercent(dbi, 6, value); }
    bool WritePercentSP(uint16_t dbi, float value) { return WritePercent(dbi, 8, value); }
    float ReadPercentPV(uint16_t dbi) { return ReadPercent(dbi, 6); }
    float ReadPercentSP(uint16_t dbi) { return ReadPercent(dbi, 8); }
    bool WriteType18SP(uint16_t dbi, float value);
    float ReadType18SP(uint16_t dbi);
    bool WriteType31(uint16_t dbi, int position, float value);
    float ReadType31(uint16_t dbi, int position);
    bool ReadDDP(float& out, uint16_t dbi, int16_t parameter, int16_t subIndex);
    int16_t WriteDDP(uint16_t dbi, int16_t parameter, int16_t subIndex, float value);
    bool GetDatabaseInfo(std::string& name, std::string& date);

    ChipPointRecord& PointRecord() { return record_; }

private:
    bool WritePercent(uint16_t dbi, std::size_t offset, float value);
    float ReadPercent(uint16_t dbi, std::size_t offset);
    // Reads one parameter into the scratch area; a failure goes to the log.
    void AccessPointLogged(uint16_t dbi, int16_t parameter, int16_t subIndex);
    int16_t SetParameter(uint16_t dbi, int16_t parameter, int16_t subIndex);
    uint32_t RecordWord32(std::size_t offset) const;
    void SetRecordWord32(std::size_t offset, uint32_t value);
    uint32_t ScratchWord() const;
    void SetScratchWord(uint32_t value);

    int32_t handles_[2] = {0, 0};
    ChipScratch scratch_;
    ChipPointRecord record_;
    int32_t accessCount_ = 0;
    std::ostream* log_ = nullptr;
    std::unique_ptr<ChipLibrary> library_;
};

// The 24-character calendar text of a time, as the C library writes it.
std::string CalendarText(int64_t time);

} // namespace tarvik
