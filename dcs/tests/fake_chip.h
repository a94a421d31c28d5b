/*
 * Answers ChipLibrary calls from maps and result codes that a test fills in beforehand, and keeps
 * what the code under test sends so that the test can look at it afterwards. LoadPoint, SavePoint
 * and Word share one map of records, so a saved record is what the next load returns. Parameters
 * work differently: SetParameter only logs to sets, and a later AccessPoint still answers from the
 * maps the test filled.
 */
#pragma once
// A stand-in CHIP database for tests: point types and texts by DBI, one point
// record per DBI, and a record of the parameters set.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/float_to_int.h"
#include "dcs/fisher/chip_connection.h"

namespace tarvik::test {

class FakeChip : public ChipLibrary {
public:
    struct SetCall {
        uint16_t dbi;
        int16_t parameter, subIndex;
        uint32_t word;
    };

    std::map<uint16_t, int> types;
    std::map<std::pair<uint16_t, int16_t>, std::string> texts;
    std::map<uint16_t, ChipPointRecord> records;
    std::map<std::pair<uint16_t, int16_t>, uint32_t> values; // point accesses; 0 when absent
    std::vector<SetCall> sets;
    std::vector<float> highwayInputs;
    // These codes are handed back beside the data, not instead of it: with a non-zero loadCode or
    // saveCode the record is still copied.
    int16_t initCode = 0, loadCode = 0, saveCode = 0, accessCode = 0, setCode = 0, infoCode = 0, tuningCode = 0;
    int accessCalls = 0;

    void AccessPoint(uint16_t dbi, int16_t parameter, int16_t, ChipScratch& value, int16_t& code) override
    {
        ++accessCalls;
        code = accessCode;
        // Parameter 31 is answered from types before the other maps are looked at, so an entry for
        // 31 in texts or values has no effect. An unlisted DBI answers type 0.
        if (parameter == 31) {
            auto it = types.find(dbi);
            int32_t type = it == types.end() ? 0 : it->second;
            std::memcpy(value.bytes.data(), &type, sizeof type);
        } else if (auto it = texts.find({dbi, parameter}); it != texts.end()) {
            // Zeroing first leaves zero bytes behind a text shorter than kTextSize; a longer text
            // is cut to that size.
            value.bytes.fill(0);
            std::memcpy(value.bytes.data() + ChipScratch::kTextOffset, it->second.data(),
                        std::min<std::size_t>(it->second.size(), ChipScratch::kTextSize));
        } else {
            auto found = values.find({dbi, parameter});
            uint32_t word = found == values.end() ? 0 : found->second;
            std::memcpy(value.bytes.data(), &word, sizeof word);
        }
    }
    void SetParameter(uint16_t dbi, int16_t parameter, int16_t subIndex, const ChipScratch& value,
                      int16_t& code) override
    {
        uint32_t word;
        std::memcpy(&word, value.bytes.data(), sizeof word);
        sets.push_back({dbi, parameter, subIndex, word});
        code = setCode;
    }
    void LoadPoint(uint16_t dbi, ChipPointRecord& record, int16_t& code) override
    {
        // An unknown DBI gets a new record in the map here, so records.count(dbi) tells a test
        // whether the point was loaded or saved.
        record = records[dbi];
        code = loadCode;
    }
    void SavePoint(uint16_t dbi, const ChipPointRecord& record, int16_t& code) override
    {
        records[dbi] = record;
        code = saveCode;
    }
    int32_t FloatToNative(float value, int16_t& code) override
    {
        code = 0;
        int32_t native;
        // Copies the bit pattern without converting the number; NativeToFloat undoes it exactly.
        std::memcpy(&native, &value, sizeof native);
        return native;
    }
    void FloatToHighway(float value, uint16_t& word, int16_t& code) override
    {
        // Logged before the conversion, because the 16-bit word no longer shows the fraction.
        highwayInputs.push_back(value);
        word = static_cast<uint16_t>(TruncateToInt32(value));
        code = 0;
    }
    float NativeToFloat(int32_t native) override
    {
        float value;
        std::memcpy(&value, &native, sizeof value);
        return value;
    }
    // Only the low 16 bits count: 0x10041 gives 65.
    void ValueToFloat(uint32_t value, float& out) override { out = static_cast<float>(value & 0xFFFF); }
    int16_t Initialize(int32_t& h1, int32_t& h2) override
    {
        h1 = 7;
        h2 = 8;
        return initCode;
    }
    int16_t ReadTuning(uint16_t, int16_t parameter, int16_t, int32_t, int16_t&, float& out) override
    {
        // Echoes the parameter number, so the result shows which parameter was asked for.
        out = static_cast<float>(parameter);
        return tuningCode;
    }
    int16_t WriteTuning(uint16_t, int16_t, int16_t, int32_t, float) override { return tuningCode; }
    int16_t DatabaseInfo(int64_t& created, std::string& name) override
    {
        created = 0;
        name = "PLANT";
        return infoCode;
    }

    // The 16-bit word at a record offset of a DBI's stored record.
    uint16_t Word(uint16_t dbi, std::size_t offset)
    {
        const auto& b = records[dbi].bytes;
        // Low byte first: 0x34 at offset and 0x12 after it give 0x1234. The offset must leave room
        // for the second byte.
        return static_cast<uint16_t>(b[offset] | (b[offset + 1] << 8));
    }
};

} // namespace tarvik::test
