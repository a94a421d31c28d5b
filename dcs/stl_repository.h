#pragma once
// The repository over a file. Reading streams the file through a buffer and
// knows how many bytes remain, so a stored length larger than the rest of the
// file is refused before anything is allocated for it. Writing is atomic: the
// bytes go to a staged file (core/base/staged_file.h), which replaces the
// target at Close only when every write succeeded.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/staged_file.h"
#include "dcs/repository.h"

namespace tarvik {

class STLRepository final : public IRepository {
public:
    STLRepository() = default;
    STLRepository(const STLRepository&) = delete;
    STLRepository& operator=(const STLRepository&) = delete;
    ~STLRepository() override;

    bool Open(const std::string& path, int mode, int32_t offset) override;
    void Close() override;
    // Closes a save without putting it in place: the target keeps its old bytes.
    void Abandon();

    void Read(std::string& value) override;
    void Read(double& value) override { ReadRaw(value); }
    void Read(float& value) override { ReadRaw(value); }
    void Read(uint32_t& value) override { ReadRaw(value); }
    void Read(int32_t& value) override { ReadRaw(value); }
    void Read(uint16_t& value) override { ReadRaw(value); }
    void Read(int16_t& value) override { ReadRaw(value); }
    void Read(uint8_t& value) override { ReadRaw(value); }
    void Read(int8_t& value) override { ReadRaw(value); }
    void Read(bool& value) override;

    void Write(const std::string& value) override;
    void Write(double value) override { WriteBytes(&value, sizeof value); }
    void Write(float value) override { WriteBytes(&value, sizeof value); }
    void Write(uint32_t value) override { WriteBytes(&value, sizeof value); }
    void Write(int32_t value) override { WriteBytes(&value, sizeof value); }
    void Write(uint16_t value) override { WriteBytes(&value, sizeof value); }
    void Write(int16_t value) override { WriteBytes(&value, sizeof value); }
    void Write(uint8_t value) override { WriteBytes(&value, sizeof value); }
    void Write(int8_t value) override { WriteBytes(&value, sizeof value); }
    void Write(bool value) override;
    using IRepository::Write;

    // Bytes left between the read position and the end of the file.
    uint64_t Remaining() const { return remaining_ + (end_ - pos_); }

private:
    template <class T>
    void ReadRaw(T& value)
    {
        if (Buffered(sizeof value)) {
            std::memcpy(&value, buffer_.data() + pos_, sizeof value);
            pos_ += sizeof value;
            return;
        }
        ReadBytes(&value, sizeof value);
    }
    // Whether the next size bytes can be taken straight from the buffer.
    bool Buffered(std::size_t size) const { return state_ == kReading && !failed_ && end_ - pos_ >= size; }
    bool ReadBytes(void* out, std::size_t size);
    bool Refill();
    void WriteBytes(const void* data, std::size_t size);
    bool FlushOutput();
    bool WriteAll(const char* data, std::size_t size);

    int fd_ = -1;
    int exceptionsAtOpen_ = 0; // exceptions in flight when the save began
    // Reading
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    uint64_t remaining_ = 0; // bytes of the file not yet in the buffer
    // Writing
    std::unique_ptr<StagedFile> staged_;
    std::vector<char> output_;
    std::size_t outputUsed_ = 0;
};

// Opens `path`, runs `section` on the repository and closes it: true only when
// the file opened, the section succeeded and every read or write went through.
template <class Section>
bool RunFileSection(const char* path, int mode, int32_t offset, Section section)
{
    if (!path)
        return false;
    try {
        STLRepository repository;
        if (!repository.Open(path, mode, offset))
            return false;
        bool good = section(static_cast<IRepository*>(&repository));
        if (good)
            repository.Close();
        else
            repository.Abandon();
        return good && !repository.Failed();
    } catch (...) {
        return false; // nothing is thrown across the library boundary
    }
}

} // namespace tarvik
