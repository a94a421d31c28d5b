// The user options block as a configuration or "useroptions.dat" holds it:
// any bytes must read without a crash, and a failed read must leave the
// options as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/user_options.h"
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/units/unit_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // No user file: the built-in measurement system only.
        setenv("XDG_CONFIG_HOME", "/nonexistent-tarvik-fuzz", 1);
        tarvik::GetUnitConverter().Initialize();
        return true;
    }();
    (void)ready;
    tarvik::UserOptions options;
    options.RegisterOptions();
    options.gridWidth = 12345;
    tarvik::ByteSpanStream stream(data, size);
    tarvik::Archive archive(&stream, false);
    bool read = false;
    try {
        read = options.ReadFromArchive(archive);
    } catch (const tarvik::ExceptionCode&) {
        read = false;
    }
    if (!read && options.gridWidth != 12345)
        std::abort();
    return 0;
}
