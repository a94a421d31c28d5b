#pragma once
// The typed binary stream through which every object of the DCS library saves
// and loads itself. One Serialize operation per class both writes and reads,
// asking the repository for its direction.
//
// Encoding (little-endian, raw, no alignment, nothing added by the repository):
//   string   4 + n   n as int32, then the n bytes, no terminator
//   double   8       IEEE 754
//   float    4       IEEE 754
//   uint32/int32 4, uint16/int16 2, uint8/int8 1
//   bool     1       written 0 or 1; read: any non-zero byte is true
#include <cstdint>
#include <string>

namespace tarvik {

class IRepository;

// Status of a Serialize: non-zero is success, 0 failure.
using SerializeStatus = int16_t;

class ISerialize {
public:
    virtual SerializeStatus Serialize(IRepository* repository);

protected:
    ~ISerialize() = default;
};

class IRepository {
public:
    enum State : int32_t { kClosed = 0, kWriting = 1, kReading = 2 };
    // Open-mode bits.
    static constexpr int kBinary = 0x04, kIn = 0x08, kOut = 0x10, kTruncate = 0x20;
    static constexpr int kWriteNew = 0x34, kRead = 0x0C;

    virtual bool Open(const std::string& path, int mode, int32_t offset);
    virtual float GetVersion() { return version_; }
    virtual void SetVersion(float version) { version_ = version; }
    virtual void SerializeVersion();
    virtual void Close();

    // Reads give no status: a value that cannot be read leaves its destination
    // as it was and marks the repository failed (see Failed).
    virtual void Read(std::string& value) = 0;
    virtual void Read(double& value) = 0;
    virtual void Read(float& value) = 0;
    virtual void Read(uint32_t& value) = 0; // the flag word of Bits16
    virtual void Read(int32_t& value) = 0;  // counts, lengths and magic numbers
    virtual void Read(uint16_t& value) = 0;
    virtual void Read(int16_t& value) = 0;
    virtual void Read(uint8_t& value) = 0;
    virtual void Read(int8_t& value) = 0;
    virtual void Read(bool& value) = 0;

    virtual void Write(const std::string& value) = 0;
    virtual void Write(double value) = 0;
    virtual void Write(float value) = 0;
    virtual void Write(uint32_t value) = 0;
    virtual void Write(int32_t value) = 0;
    virtual void Write(uint16_t value) = 0;
    virtual void Write(int16_t value) = 0;
    virtual void Write(uint8_t value) = 0;
    virtual void Write(int8_t value) = 0;
    virtual void Write(bool value) = 0;
    // A string literal would otherwise become a bool.
    void Write(const char*) = delete;

    virtual ~IRepository();

    bool IsWriting() const { return state_ == kWriting; }
    bool IsReading() const { return state_ == kReading; }
    // True once a read ran past the data, a stored length did not fit in
    // what remains, or a write or the final commit failed. Readers of outside
    // files stop on it instead of trusting counts.
    bool Failed() const { return failed_; }

protected:
    int32_t state_ = kClosed;
    float version_ = 0.0f;
    bool failed_ = false;
};

} // namespace tarvik
