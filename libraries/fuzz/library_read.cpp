// Reads arbitrary bytes as a library file's contents and as the embedded
// library section of a configuration, then rebuilds the merged libraries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "libraries/library_set.h"
#include "language/units/unit_converter.h"

using namespace tarvik;

namespace {

class SilentNotice final : public UserNotice {
public:
    void Show(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietOutput quiet;
    static SilentNotice notice;
    static bool ready = [] {
        setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-fuzz", 1);
        SetUserNotice(&notice);
        GetUnitConverter().Initialize();
        GetLibrarySet().Reset(); // the built-ins once: rebuilding them per input would dominate the run
        return true;
    }();
    (void)ready;
    LibrarySet& set = GetLibrarySet();
    {
        ByteSpanStream stream(data, size);
        Archive archive(&stream, false);
        ProcedureLibrary library;
        try {
            library.ReadContents(archive);
        } catch (const ExceptionCode&) {
        }
    }
    {
        ByteSpanStream stream(data, size);
        Archive archive(&stream, false);
        set.LoadEmbedded(archive, 2.296f);
    }
    set.DeleteAll();
    return 0;
}
