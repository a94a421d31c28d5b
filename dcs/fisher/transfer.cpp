/*
 * Moves one value at a time between a variable and the CHIP connection, choosing the access by tag
 * type first and by variable number second. Both directions have the same shape: test the waiting
 * flag, let the type's case handle its special numbers, fall through to the part shared by the
 * types when done is still false, and clear the flag last. A transfer given up on the way leaves
 * the flag set, so a later call tries again. Limits for scaling come from sibling variables of the
 * same tag, as those hold them at that moment. Type 9 hands its SP over to the tag itself.
 */
#include "dcs/fisher/transfer.h"

#include <iostream>

#include "core/base/float_to_int.h"
#include "dcs/fisher/chip_connection.h"
#include "dcs/fisher/tags.h"

namespace tarvik {

namespace {

// The result starts at 0, so it is defined even when the conversion stores nothing.
float FloatOf(const CValue& value)
{
    float v = 0.0f;
    value.Get(v);
    return v;
}

// The value of another variable of the tag, 0 when the tag has none.
float VariableFloat(const DFCTag& tag, int number)
{
    // A missing variable and one that holds 0 look the same here, so callers for whom the
    // difference matters ask tag.Variable() first.
    DFCVarBase* variable = tag.Variable(number);
    return variable ? FloatOf(*variable->GetValue()) : 0.0f;
}

// These are the numbers that travel through WriteDDP and ReadDDP under their number less 100; 103
// becomes 3 and 119 becomes 19.
bool IsTuning(int n)
{
    return n == 103 || n == 105 || n == 106 || n == 109 || (n >= 111 && n <= 114) || (n >= 116 && n <= 119);
}

// Channels and memories that the point record carries elsewhere, or not at all.
bool NeedsNoTransfer(int n)
{
    return (n >= 171 && n <= 186) || (n >= 191 && n <= 206) || (n >= 211 && n <= 226) || n == 231 || n == 232;
}

} // namespace

float LimitToRange(float value, float limitA, float limitB)
{
    // The limits may come in either order: 12 limited by (10, 0) or by (0, 10) gives 10. Two equal
    // limits take the second half and turn any number into that limit.
    if (limitA < limitB) {
        if (value <= limitA)
            return limitA;
        if (value > limitB)
            return limitB;
        return value;
    }
    if (value <= limitB)
        return limitB;
    if (value > limitA)
        return limitA;
    return value;
}

// Unlike LimitToRange this needs low <= high; with (5, 10, 0) the first test already answers 10.
// The type 2 write checks the order of its limits before calling.
float Clamp(float value, float low, float high)
{
    if (value <= low)
        return low;
    if (value > high)
        return high;
    return value;
}

float Normalise(float value, float low, float high)
{
    // Keeps equal limits from dividing by zero. Otherwise the fraction is not clamped: 75 in
    // 50..150 gives 0.25, and 175 gives 1.25.
    if (low == high)
        return 0.0f;
    return (value - low) / (high - low);
}

float Interpolate(float fraction, float low, float high)
{
    return low + (high - low) * fraction;
}

// The byte is signed on every platform, whatever the sign of plain char. Callers that store it in
// the point record cast it back to unsigned, so the bit pattern 0xFF goes to the record as 255 but
// to SetInt as -1.
int8_t ValueAsByte(const CValue& value)
{
    char byte = 0;
    value.Get(byte);
    return static_cast<int8_t>(byte);
}

bool WriteVariableToChip(DFCChipConnection& connection, DFCTag& tag, DFCVarBase& variable)
{
    // A never-write variable keeps its write flag, since the flag is cleared only at the end of a
    // transfer.
    if (!variable.HasBit(DFCVarBase::kWriteWanted) || variable.HasBit(DFCVarBase::kNeverWrite))
        return false;
    const CValue& value = *variable.GetValue();
    float v = FloatOf(value);
    const int n = variable.GetVarNumber();
    const int t = tag.GetTagType();
    const uint16_t dbi = tag.GetDBI();
    // A reference to the connection's own buffer, not a copy: it shows the point only after
    // LoadPoint, and changes made to it go out with SavePoint.
    auto& record = connection.PointRecord().bytes;

    bool done = false; // set where the point type transfers the variable itself
    switch (t) {
    case 1:
        if (n == kVarPV) {
            // Without this test a tag that has no limits would be limited to 0..0, and each PV
            // would go out as 0.
            if (tag.Variable(kVarPVLoLimit))
                v = LimitToRange(v, VariableFloat(tag, kVarPVLoLimit), VariableFloat(tag, kVarPVHiLimit));
            connection.SetNative(dbi, 29, 0, v);
            done = true;
        }
        break;
    case 2:
        if (n == kVarPV) {
            if (tag.Variable(kVarPVLoLimit)) {
                const float high = VariableFloat(tag, kVarPVHiLimit), low = VariableFloat(tag, kVarPVLoLimit);
                if (high > 0 && high > low) {
                    // Full scale of the 16-bit word over the PV range.
                    double scaled = 65535.0 / (high - low) * Clamp(v, low, high);
                    v = static_cast<float>(scaled < 0 ? -scaled : scaled);
                }
            }
            // The record is loaded first because only two of its bytes change; saving without the
            // load would send whatever the buffer held before.
            connection.LoadPoint(dbi);
            const uint16_t word = static_cast<uint16_t>(TruncateToInt16(v));
            // Low byte first: the word 0x1234 puts 0x34 in byte 6 and 0x12 in byte 7.
            record[6] = static_cast<uint8_t>(word & 0xFF);
            record[7] = static_cast<uint8_t>(word >> 8);
            connection.SavePoint(dbi);
            done = true;
        }
        break;
    case 4:
        if (n == kVarPV || n == kVarSP) {
            // The CHIP side holds percent of the PV range, for SP as well as PV. With limits 50
            // and 150, 75 goes out as 25. A high limit of 0, or none at all, means the value is
            // taken as percent already.
            if (VariableFloat(tag, kVarPVHiLimit) != 0)
                v = Normalise(v, VariableFloat(tag, kVarPVLoLimit), VariableFloat(tag, kVarPVHiLimit)) * 100.0f;
            if (n == kVarPV)
                connection.WritePercentPV(dbi, v);
            else
                connection.WritePercentSP(dbi, v);
            done = true;
        }
        break;
    case 5:
    case 7:
    case 8:
        if (n == kVarOP || n == kVarBias) {
            // For OP and Bias the variable number doubles as the parameter number of the call.
            connection.SetHighway(dbi, static_cast<int16_t>(n), 0, v);
            done = true;
        } else if (n == kVarPV) {
            if (tag.Variable(kVarPVHiLimit))
                v = LimitToRange(v, VariableFloat(tag, kVarPVLoLimit), VariableFloat(tag, kVarPVHiLimit));
            connection.SetNative(dbi, 29, 0, v);
            done = true;
        } else if (n == kVarSP) {
            if (tag.Variable(kVarSPHiLimit))
                v = LimitToRange(v, VariableFloat(tag, kVarPVLoLimit), VariableFloat(tag, kVarPVHiLimit));
            connection.SetNative(dbi, 30, 0, v);
            done = true;
        }
        break;
    case 9:
        if (n == kVarSP)
            return tag.WriteValues();
        break;
    case 11:
    case 14:
        if (n == kVarPV || n == kVarSP) {
            connection.LoadPoint(dbi);
            // PV sits in byte 9 and SP in byte 8 for both types; the type 12 PV below uses byte 8
            // instead.
            record[n == kVarPV ? 9 : 8] = static_cast<uint8_t>(ValueAsByte(value));
            connection.SavePoint(dbi);
            done = true;
        }
        break;
    case 12:
        if (n == kVarPV) {
            connection.LoadPoint(dbi);
            record[8] = static_cast<uint8_t>(ValueAsByte(value));
            connection.SavePoint(dbi);
            done = true;
        }
        break;
    case 18:
        if (n == kVarSP) {
            connection.WriteType18SP(dbi, v);
            done = true;
        }
        break;
    case 31:
        // The point numbers its analogs 1 to 8 and its digitals 9 to 12: 191 becomes 1, 198
        // becomes 8, 171 becomes 9 and 174 becomes 12.
        if (n >= 171 && n <= 174) {
            connection.WriteType31(dbi, n - 162, v);
            done = true;
        } else if (n >= 191 && n <= 198) {
            connection.WriteType31(dbi, n - 190, v);
            done = true;
        }
        break;
    default:
        std::cerr << "Unsupported Tag Type #" << t << "\n";
        return false;
    }

    // Reached by the numbers that the type's case left alone, so a case that sets done overrides
    // the general rule for that number.
    if (!done) {
        if (n == kVarMode) {
            // The mode goes out as a whole number although its variable holds a float.
            connection.SetInt(dbi, 11, ValueAsByte(value), 0);
        } else if (n >= kVarAlarmD && n <= kVarAlarmC) {
            // The alarm numbers run from 12 (AlarmD) to 15 (AlarmC), which the range test relies
            // on. Any value is reduced to 1 or 0 before it is sent.
            bool on = false;
            value.Get(on);
            connection.SetInt(dbi, static_cast<int16_t>(n), on ? 1 : 0, 0);
        } else if (n == kVarPVHiLimit || n == kVarPVLoLimit) {
            connection.SetNative(dbi, static_cast<int16_t>(n), 0, v);
        } else if (IsTuning(n)) {
            connection.WriteDDP(dbi, static_cast<int16_t>(n - 100), 0, v);
        } else if (!NeedsNoTransfer(n)) {
            std::cerr << "Implement Tag Type #" << t << " Var Type #" << n << "\n";
            return false;
        }
    }
    // Numbers that need no transfer also get here, so their flag does not stay set forever.
    variable.ClearFlag(DFCVarBase::kWriteWanted);
    return true;
}

bool ReadVariableFromChip(DFCChipConnection& connection, DFCTag& tag, DFCVarBase& variable)
{
    if (!variable.HasBit(DFCVarBase::kReadWanted))
        return false;
    // Values are stored straight into the CValue, not through the variable's SetValue, which would
    // raise the write flag and send each value just read back to the CHIP.
    CValue& value = *variable.GetValue();
    const int n = variable.GetVarNumber();
    const int t = tag.GetTagType();
    const uint16_t dbi = tag.GetDBI();
    auto& record = connection.PointRecord().bytes;

    bool done = false; // set where the point type transfers the variable itself
    switch (t) {
    case 1:
        if (n == kVarPV) {
            value.Set(connection.AccessPointFloat(dbi, 29, 0));
            done = true;
        }
        break;
    case 2:
        if (n == kVarPV) {
            connection.LoadPoint(dbi);
            // Puts the word together in the order the write uses: bytes 0x34 and 0x12 give 0x1234.
            const uint16_t word = static_cast<uint16_t>(record[6] | (record[7] << 8));
            value.Set(static_cast<short>(static_cast<int16_t>(word)));
            done = true;
        }
        break;
    case 4:
        if (n == kVarPV || n == kVarSP) {
            float raw = n == kVarPV ? connection.ReadPercentPV(dbi) : connection.ReadPercentSP(dbi);
            // Turns percent back into the PV range under the same condition as the write; the two
            // must change together. With limits 50 and 150, 25 becomes 75.
            if (VariableFloat(tag, kVarPVHiLimit) != 0)
                raw = Interpolate(raw / 100.0f, VariableFloat(tag, kVarPVLoLimit), VariableFloat(tag, kVarPVHiLimit));
            value.Set(raw);
            done = true;
        }
        break;
    case 5:
    case 7:
    case 8:
        if (n == kVarOP || n == kVarBias) {
            value.Set(connection.AccessPointNative(dbi, static_cast<int16_t>(n), 0));
            done = true;
        } else if (n == kVarPV || n == kVarSP) {
            value.Set(connection.AccessPointFloat(dbi, static_cast<int16_t>(n), 0));
            done = true;
        }
        break;
    case 9:
        if (n == kVarSP)
            return tag.ReadValues();
        break;
    case 11:
    case 14:
        if (n == kVarPV || n == kVarSP) {
            connection.LoadPoint(dbi);
            // The byte is unsigned here, so 0xFF reads as 255.
            value.Set(static_cast<int>(record[n == kVarPV ? 9 : 8]));
            done = true;
        }
        break;
    case 12:
        if (n == kVarPV) {
            connection.LoadPoint(dbi);
            value.Set(static_cast<int>(record[8]));
            done = true;
        }
        break;
    case 18:
        if (n == kVarSP) {
            value.Set(connection.ReadType18SP(dbi));
            done = true;
        }
        break;
    case 31:
        if (n >= 171 && n <= 174) {
            // The digital channels stay wanted: they are read again every time.
            value.Set(connection.ReadType31(dbi, n - 162));
            return true;
        }
        // The analogs, unlike the digitals above, count as done and lose their read flag.
        if (n >= 191 && n <= 198) {
            value.Set(connection.ReadType31(dbi, n - 190));
            done = true;
        }
        break;
    default:
        std::cerr << "Unsupported Tag Type #" << t << "\n";
        return false;
    }

    if (!done) {
        // Mode and the four alarms have consecutive numbers, 11 to 15, and are read alike as
        // integers.
        if (n >= kVarMode && n <= kVarAlarmC) {
            value.Set(static_cast<int>(connection.AccessPointInt(dbi, static_cast<int16_t>(n), 0)));
        } else if (NeedsNoTransfer(n)) {
        } else if (n == kVarPVHiLimit || n == kVarPVLoLimit) {
            value.Set(connection.AccessPointFloat(dbi, static_cast<int16_t>(n), 0));
        } else if (IsTuning(n)) {
            // For type 1 the tuning values are not fetched, and the read flag stays set.
            if (t == 1)
                return false;
            float read = 0.0f;
            // A failed read keeps both the old value and the flag, so the next call asks again.
            if (!connection.ReadDDP(read, dbi, static_cast<int16_t>(n - 100), 0))
                return false;
            value.Set(read);
        } else {
            std::cerr << "Implement Tag Type #" << t << " Var Type #" << n << "\n";
            return false;
        }
    }
    variable.ClearFlag(DFCVarBase::kReadWanted);
    return true;
}

} // namespace tarvik
