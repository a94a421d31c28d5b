/*
 * Gives each test a folder of its own, reads and writes whole files, and builds expected bytes by
 * hand. The folder exists as long as its TempFolder object and is deleted with everything in it.
 */
#pragma once
// A scratch folder per test and whole-file helpers.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace tarvik::test {

class TempFolder {
public:
    TempFolder()
    {
        // Null outside a running test, so a TempFolder must be created within one, as a fixture
        // member or a local.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("tarvik_dcs_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                 std::to_string(::getpid()));
        // Clears what a broken-off run with the same process id may have left behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::size_t EntryCount() const
    {
        // Counts direct entries only; a default-made iterator marks the end.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian encoders for hand-made files.
inline std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// These copy the value's bytes as they lie in memory, so the order is that of the machine.
inline std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string I16(int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
inline std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
inline std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string F64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
inline std::string Str(const std::string& s) { return I32(static_cast<int32_t>(s.size())) + s; }

} // namespace tarvik::test
