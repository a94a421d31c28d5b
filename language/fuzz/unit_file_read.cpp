// Reads a measurement-system file from arbitrary bytes into a converter that
// holds the built-in system, then converts with every unit it ends with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "language/units/unit_converter.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietOutput quiet;
    setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-fuzz", 1);
    UnitConverter converter;
    converter.SetMessagePoster([](const std::string&) {});
    converter.Initialize();
    ByteSpanStream stream(data, size);
    Archive archive(&stream, false);
    try {
        float version = archive.ReadFloat();
        converter.Deserialize(archive, version);
    } catch (const ExceptionCode&) {
    }
    for (auto& metric : converter.Metrics()) {
        for (auto& unit : metric->Units())
            (void)unit->ToBase(unit->FromBase(1.0));
        metric->GetDefaultUnit(converter.GetSystem());
    }
    return 0;
}
