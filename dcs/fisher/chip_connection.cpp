/*
 * Carries reads and writes of Fisher points to a replaceable table of CHIP entry points.
 * StartAccess initialises the library when the access count is 0 and afterwards just counts; most
 * operations check that count first and give 0 or false without a connection. Single parameters
 * pass through one scratch buffer, whole points through one record that is loaded, patched and
 * saved. Both buffers belong to the connection and are overwritten by the next operation, so a
 * result must be used before another call, and calls must not overlap.
 */
#include "dcs/fisher/chip_connection.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/base/float_to_int.h"

namespace tarvik {

// ---- ChipLibrary: the entry points this system ships, which do nothing ----

void ChipLibrary::AccessPoint(uint16_t, int16_t, int16_t, ChipScratch&, int16_t&) {}
// These empty bodies leave their reference arguments untouched, which is why callers set codes and
// results to 0 beforehand.
void ChipLibrary::SetParameter(uint16_t, int16_t, int16_t, const ChipScratch&, int16_t&) {}
void ChipLibrary::LoadPoint(uint16_t, ChipPointRecord&, int16_t&) {}
void ChipLibrary::SavePoint(uint16_t, const ChipPointRecord&, int16_t&) {}
int32_t ChipLibrary::FloatToNative(float, int16_t&) { return 0; }
void ChipLibrary::FloatToHighway(float, uint16_t&, int16_t&) {}
float ChipLibrary::NativeToFloat(int32_t) { return 0.0f; }
void ChipLibrary::ValueToFloat(uint32_t, float&) {}
int16_t ChipLibrary::Initialize(int32_t&, int32_t&) { return 0; }
void ChipLibrary::ResetPoint(uint16_t) {}
// Reports success without writing the result, so with this library ReadDDP leaves the caller's
// value as it was.
int16_t ChipLibrary::ReadTuning(uint16_t, int16_t, int16_t, int32_t, int16_t&, float&) { return 0; }
int16_t ChipLibrary::WriteTuning(uint16_t, int16_t, int16_t, int32_t, float) { return 0; }
int16_t ChipLibrary::DatabaseInfo(int64_t&, std::string&) { return 0; }

std::string CalendarText(int64_t time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    // The range checks protect the two name tables, which are indexed with these fields.
    if (!localtime_r(&t, &parts) || parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11)
        return "undefined";
    char text[64];
    // The day is padded to three places, which keeps the length fixed: time 0 in a UTC zone gives
    // "Thu Jan  1 00:00:00 1970", 24 characters.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[parts.tm_wday], kMonths[parts.tm_mon],
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 1900 + parts.tm_year);
    return text;
}

namespace {

// Writes one number in hexadecimal and puts the stream back to decimal.
struct Hex {
    // The 16-bit codes are widened to int with their sign, so a code of -1 is logged as ffffffff,
    // not ffff.
    int value;
};
std::ostream& operator<<(std::ostream& out, Hex h)
{
    return out << std::hex << h.value << std::dec;
}

} // namespace

// ---- DFCChipConnection --------------------------------------------------

DFCChipConnection::DFCChipConnection() : library_(std::make_unique<ChipLibrary>()) {}

DFCChipConnection::~DFCChipConnection()
{
    accessCount_ = 0;
    ReleaseAccess();
}

void DFCChipConnection::SetLibrary(std::unique_ptr<ChipLibrary> library)
{
    // Passing null brings back the do-nothing library, so library_ is never null and is used
    // without a check. The count and handles are kept, so replace the library before StartAccess;
    // otherwise the new one is not initialised while the connection is in use.
    library_ = library ? std::move(library) : std::make_unique<ChipLibrary>();
}

uint32_t DFCChipConnection::ScratchWord() const
{
    // Copied with memcpy because the byte array has no alignment guarantee for a 32-bit word. The
    // bytes keep the machine's own order.
    uint32_t value;
    std::memcpy(&value, scratch_.bytes.data(), sizeof value);
    return value;
}

void DFCChipConnection::SetScratchWord(uint32_t value)
{
    std::memcpy(scratch_.bytes.data(), &value, sizeof value);
}

// The offset is not checked: it must be at most 60 for four bytes to fit in the 64-byte record. It
// need not be a multiple of four; 6 and 18 are used.
uint32_t DFCChipConnection::RecordWord32(std::size_t offset) const
{
    uint32_t value;
    std::memcpy(&value, record_.bytes.data() + offset, sizeof value);
    return value;
}

void DFCChipConnection::SetRecordWord32(std::size_t offset, uint32_t value)
{
    std::memcpy(record_.bytes.data() + offset, &value, sizeof value);
}

bool DFCChipConnection::StartAccess()
{
    // Nested users share one initialised library, so every successful StartAccess needs its own
    // ReleaseAccess.
    if (IsConnected()) {
        // The count travels as 16 bits: one more would wrap it to "no users".
        if (accessCount_ >= 0xFFFF)
            return false;
        ++accessCount_;
        return true;
    }
    if (log_)
        *log_ << "Starting Chip Access ... ";
    // The first handle filled in here is the one later passed to the tuning calls.
    int16_t code = library_->Initialize(handles_[0], handles_[1]);
    if (code != 0) {
        if (log_)
            *log_ << "\n\tInitialize_CHIP::INIT_FOR_CHIP: Failed " << "with error " << Hex{code} << "\n";
        accessCount_ = 0;
    } else {
        if (log_)
            *log_ << "Success.\n";
        accessCount_ = 1;
        if (log_) {
            int64_t created = 0;
            std::string name;
            // The database details serve the log alone; failing to get them does not undo the
            // access just gained.
            if (library_->DatabaseInfo(created, name) != 0) {
                *log_ << "Unknown name/time of chip database.\n";
            } else {
                *log_ << "Chip Database : " << name << "\n";
                *log_ << "Chip Created  : " << CalendarText(created) << "\n" << "\n";
            }
        }
    }
    return IsConnected();
}

uint16_t DFCChipConnection::ReleaseAccess()
{
    // Surplus releases stop at 0. The library is not told when the last user leaves; the next
    // StartAccess initialises it again.
    if (accessCount_ > 0)
        --accessCount_;
    // The cast loses nothing, since StartAccess refuses to count beyond 65535.
    return static_cast<uint16_t>(accessCount_);
}

void DFCChipConnection::ResetPoints()
{
    // Runs through 0 to 10000 inclusive, 10001 calls, and does not ask for a connection first.
    for (uint32_t dbi = 0; dbi <= kLastDBI; ++dbi)
        library_->ResetPoint(static_cast<uint16_t>(dbi));
}

bool DFCChipConnection::LoadPoint(uint16_t dbi)
{
    if (!IsConnected())
        return false;
    int16_t code = 0;
    // Replaces the whole shared record, so bytes of an earlier point that are still needed must be
    // copied out before.
    library_->LoadPoint(dbi, record_, code);
    if (code != 0 && log_)
        *log_ << "loadpoint(" << dbi << ") == " << code << "\n";
    return code == 0;
}

bool DFCChipConnection::SavePoint(uint16_t dbi)
{
    if (!IsConnected())
        return false;
    int16_t code = 0;
    // Writes all 64 bytes of the shared record, so the same point must have been loaded before it
    // is patched; otherwise another point's fields would be stored under this number.
    library_->SavePoint(dbi, record_, code);
    if (code != 0 && log_)
        *log_ << "savepoint(" << dbi << ") == " << code << "\n";
    return code == 0;
}

void DFCChipConnection::AccessPointLogged(uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    int16_t code = 0;
    // The code goes no further than the log: callers decode whatever the scratch buffer then
    // holds.
    library_->AccessPoint(dbi, parameter, subIndex, scratch_, code);
    if (code != 0 && log_)
        *log_ << "Access_point (" << dbi << "," << parameter << "," << subIndex << ",,) == " << Hex{code} << "\n";
}

float DFCChipConnection::AccessPointFloat(uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    if (!IsConnected())
        return 0.0f;
    AccessPointLogged(dbi, parameter, subIndex);
    float value;
    // The four bytes are taken as a finished float; AccessPointNative is the variant that has the
    // library convert them.
    std::memcpy(&value, scratch_.bytes.data(), sizeof value);
    return value;
}

int32_t DFCChipConnection::AccessPointInt(uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    if (!IsConnected())
        return 0;
    // Cleared first so that bytes the library leaves unwritten read as 0 and not as part of the
    // previous access.
    SetScratchWord(0);
    AccessPointLogged(dbi, parameter, subIndex);
    return static_cast<int32_t>(ScratchWord());
}

float DFCChipConnection::AccessPointNative(uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    if (!IsConnected())
        return 0.0f;
    scratch_.bytes[0] = scratch_.bytes[1] = 0;
    AccessPointLogged(dbi, parameter, subIndex);
    float value = 0.0f;
    library_->ValueToFloat(ScratchWord(), value);
    return value;
}

// Gives 0 both without a connection and on a failing access, and unlike the other reads does not
// log the failure.
int DFCChipConnection::GetPointType(uint16_t dbi)
{
    if (!IsConnected())
        return 0;
    scratch_ = {};
    int16_t code = 0;
    library_->AccessPoint(dbi, 31, 0, scratch_, code);
    if (code != 0)
        return 0;
    return static_cast<int32_t>(ScratchWord());
}

bool DFCChipConnection::ReadPointText(uint16_t dbi, int16_t parameter, std::string& out)
{
    if (!IsConnected())
        return false;
    scratch_ = {};
    int16_t code = 0;
    library_->AccessPoint(dbi, parameter, 0, scratch_, code);
    if (code != 0)
        return false;
    const char* text = reinterpret_cast<const char*>(scratch_.bytes.data() + ChipScratch::kTextOffset);
    std::size_t length = 0;
    // A text that fills all 16 characters has no terminator, so the scan is bounded by the field
    // size as well.
    while (length < ChipScratch::kTextSize && text[length] != '\0')
        ++length;
    // Trailing blanks and tabs are padding: "FIC101  " becomes "FIC101", and an all-blank field
    // becomes an empty string. On failure the caller's string is left unchanged.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    out.assign(text, length);
    return true;
}

// Sends whatever the scratch buffer holds and checks no connection; the three public setters do
// the check and fill the buffer just before.
int16_t DFCChipConnection::SetParameter(uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    int16_t code = 0;
    library_->SetParameter(dbi, parameter, subIndex, scratch_, code);
    return code;
}

int16_t DFCChipConnection::SetInt(uint16_t dbi, int16_t parameter, int16_t value, int16_t subIndex)
{
    if (!IsConnected())
        return 0;
    // Widened with its sign so that all four bytes are defined: -2 is sent as 0xFFFFFFFE.
    SetScratchWord(static_cast<uint32_t>(static_cast<int32_t>(value)));
    int16_t code = SetParameter(dbi, parameter, subIndex);
    if (code != 0 && log_)
        *log_ << "CHIP_setint (" << dbi << "," << parameter << "," << value << "," << subIndex
              << ") == " << Hex{code} << "\n";
    return code;
}

int16_t DFCChipConnection::SetNative(uint16_t dbi, int16_t parameter, int16_t subIndex, float value)
{
    // The 0 returned here equals the success code, so the result alone does not show that nothing
    // was sent.
    if (!IsConnected())
        return 0;
    // The float's own bytes are sent; FloatToNative is not involved.
    std::memcpy(scratch_.bytes.data(), &value, sizeof value);
    int16_t code = SetParameter(dbi, parameter, subIndex);
    if (code != 0 && log_)
        *log_ << "CHIP_setnative (" << dbi << "," << parameter << "," << subIndex << "," << value
              << ") == " << Hex{code} << "\n";
    return code;
}

int16_t DFCChipConnection::SetHighway(uint16_t dbi, int16_t parameter, int16_t subIndex, float value)
{
    if (!IsConnected())
        return 0;
    // The highway value fills just two of the four bytes; clearing first keeps remains of an
    // earlier access out of the other two.
    SetScratchWord(0);
    uint16_t word = 0;
    int16_t convertCode = 0;
    library_->FloatToHighway(value, word, convertCode);
    std::memcpy(scratch_.bytes.data(), &word, sizeof word);
    int16_t code = SetParameter(dbi, parameter, subIndex);
    if (code != 0 && log_)
        *log_ << "CHIP_sethighway (" << dbi << "," << parameter << "," << subIndex << "," << value
              << ") == " << Hex{code} << "\n";
    return code;
}

bool DFCChipConnection::WritePercent(uint16_t dbi, std::size_t offset, float value)
{
    if (!IsConnected())
        return false;
    uint16_t word = 0;
    int16_t code = 0;
    library_->FloatToHighway(value, word, code);
    // Loading first preserves the rest of the point. Two bytes are patched, so a PV written at 6
    // and 7 leaves the SP at 8 and 9 alone.
    LoadPoint(dbi);
    std::memcpy(record_.bytes.data() + offset, &word, sizeof word);
    return SavePoint(dbi);
}

float DFCChipConnection::ReadPercent(uint16_t dbi, std::size_t offset)
{
    if (!IsConnected())
        return 0.0f;
    LoadPoint(dbi);
    float value = 0.0f;
    library_->ValueToFloat(RecordWord32(offset), value);
    return value;
}

bool DFCChipConnection::WriteType18SP(uint16_t dbi, float value)
{
    // Stops when the load fails, because saving would otherwise store a stale record under this
    // point.
    if (!IsConnected() || !LoadPoint(dbi))
        return false;
    int16_t code = 0;
    SetRecordWord32(6, static_cast<uint32_t>(library_->FloatToNative(value, code)));
    return SavePoint(dbi);
}

float DFCChipConnection::ReadType18SP(uint16_t dbi)
{
    if (!IsConnected())
        return 0.0f;
    LoadPoint(dbi);
    return library_->NativeToFloat(static_cast<int32_t>(RecordWord32(6)));
}

// Positions 1 to 12 use three encodings: 1-4 are 32-bit native values, 5-8 two-byte fixed point
// and 9-12 single-byte flags. Others are refused before the record is touched.
bool DFCChipConnection::WriteType31(uint16_t dbi, int position, float value)
{
    if (!IsConnected() || position < 1 || position > 12)
        return false;
    LoadPoint(dbi);
    if (position <= 4) {
        int16_t code = 0;
        int32_t native = library_->FloatToNative(value, code);
        // Position 3, for example, lands at 18 + 4 * 2 = 26.
        SetRecordWord32(18 + 4 * static_cast<std::size_t>(position - 1), static_cast<uint32_t>(native));
        if (code != 0 && log_)
            *log_ << "setchiptype31 (" << dbi << "," << position << "," << value << ") = " << Hex{code} << "\n";
    } else if (position <= 8) {
        // Fixed point: the second byte is the integer part, the first the fraction in 1/256,
        // rounded up when anything is left over.
        const std::size_t at = 34 + 2 * static_cast<std::size_t>(position - 5);
        // For 12.3 the whole part is 12 and the remainder scales to about 76.8, which is cut to 76
        // and raised to 77; the bytes stored are 77, then 12. With 2.5 the scaled value is exactly
        // 128 and is not raised.
        const int64_t whole = TruncateToInt64(value);
        const float scaled = (value - static_cast<float>(whole)) * 256.0f;
        int64_t fraction = TruncateToInt64(scaled);
        if (scaled != static_cast<float>(fraction))
            ++fraction;
        record_.bytes[at] = static_cast<uint8_t>(static_cast<uint64_t>(fraction));
        record_.bytes[at + 1] = static_cast<uint8_t>(static_cast<uint64_t>(whole));
    } else {
        // Position 11 goes to byte 44. Anything above 0 is stored as 1; zero, negative values and
        // NaN give 0.
        record_.bytes[42 + static_cast<std::size_t>(position - 9)] = value > 0.0f ? 1 : 0;
    }
    return SavePoint(dbi);
}

float DFCChipConnection::ReadType31(uint16_t dbi, int position)
{
    if (!IsConnected() || position < 1 || position > 12)
        return 0.0f;
    LoadPoint(dbi);
    if (position <= 4)
        return library_->NativeToFloat(
            static_cast<int32_t>(RecordWord32(18 + 4 * static_cast<std::size_t>(position - 1))));
    if (position <= 8) {
        const std::size_t at = 34 + 2 * static_cast<std::size_t>(position - 5);
        // Reverses the fixed-point form: bytes 128 and 2 give 2 + 128/256 = 2.5. Because writing
        // rounds up, 12.3 comes back as 12 + 77/256, about 12.301.
        return static_cast<float>(record_.bytes[at + 1]) + static_cast<float>(record_.bytes[at]) / 256.0f;
    }
    return record_.bytes[42 + static_cast<std::size_t>(position - 9)] != 0 ? 1.0f : 0.0f;
}

bool DFCChipConnection::ReadDDP(float& out, uint16_t dbi, int16_t parameter, int16_t subIndex)
{
    if (!IsConnected())
        return false;
    int16_t status = 0;
    // The library writes straight into the caller's variable, so after a false return its content
    // should not be relied on.
    int16_t code = library_->ReadTuning(dbi, parameter, subIndex, handles_[0], status, out);
    if (code != 0) {
        if (log_)
            *log_ << "Unable to read ddp value.  DBI=" << dbi << " DDP=" << parameter << "," << subIndex
                  << " ReturnCode=" << Hex{code} << "\n";
        return false;
    }
    return true;
}

int16_t DFCChipConnection::WriteDDP(uint16_t dbi, int16_t parameter, int16_t subIndex, float value)
{
    if (!IsConnected())
        return 0;
    int16_t code = library_->WriteTuning(dbi, parameter, subIndex, handles_[0], value);
    if (code != 0 && log_)
        *log_ << "Unable to write ddp value.  DBI=" << dbi << " DDP=" << parameter << "," << subIndex
              << " Value=" << value << " ReturnCode=" << Hex{code} << "\n";
    return code;
}

bool DFCChipConnection::GetDatabaseInfo(std::string& name, std::string& date)
{
    if (!IsConnected())
        return false;
    int64_t created = 0;
    std::string stored;
    if (library_->DatabaseInfo(created, stored) != 0)
        return false;
    name = "undefined";
    date = "undefined";
    return true;
}

} // namespace tarvik
