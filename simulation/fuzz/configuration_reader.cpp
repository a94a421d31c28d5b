// A configuration body read from any bytes, then saved again and built.
#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "core/fuzz/quiet_output.h"
#include "language/units/unit_converter.h"
#include "simulation/runtime/config_file.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Feeds arbitrary bytes to the configuration reader and, when the read succeeds, puts the result
// through saving and building. The notice and unit converter are set up once per process, while
// each input gets its own executive and buffers.
class SilentNotice : public tarvik::UserNotice {
public:
    void Show(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik;
    QuietOutput quiet;
    // Static because its address is registered only on the first call and must stay valid for
    // later inputs.
    static SilentNotice notice;
    static bool ready = [] {
        SetUserNotice(&notice);
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        return true;
    }();
    (void)ready;
    SimulationExecutive executive;
    executive.Install();
    // The explicit size keeps zero bytes inside the input.
    std::stringbuf in(std::string(reinterpret_cast<const char*>(data), size));
    float version = -1.0f;
    {
        Archive ar(&in, false); // the reader itself turns every failure into -1
        version = DeserializeConfiguration(executive, ar, 0);
    }
    // A failed read leaves -1, so a partly filled executive is neither saved nor built; version 0
    // passes.
    if (version >= 0.0f) {
        std::stringbuf out;
        Archive ar(&out, true);
        SerializeConfiguration(executive, ar, 0);
        executive.Build(true);
    }
    // Cleared per input so messages don't pile up over a long run.
    GetMessageLog().ClearLog();
    return 0;
}
