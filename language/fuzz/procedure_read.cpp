// Reads a stored procedure (text or syntax tree) or a function library from
// arbitrary bytes and compiles what it read, as a configuration or procedure
// library file is loaded and built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"

using namespace tarvik;

namespace {

// The owner of the procedure: two variables the stored tree may name.
class Owner final : public ProcedureOwner {
public:
    Owner()
    {
        dynamics.AddLocalFloat("x");
        dynamics.AddQueueFloat("q");
    }
    int32_t GetItemNumber() const override { return 1; }
    NumObjList* GetStaticVariables() override { return &statics; }
    NumObjList* GetDynamicVariables() override { return &dynamics; }
    PortListView* GetPortList() override { return nullptr; }

    NumObjList statics{ScopeStatic};
    NumObjList dynamics{ScopeDynamic};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    static bool ready = [] {
        setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-fuzz", 1);
        GetUnitConverter().SetMessagePoster([](const std::string&) {});
        GetUnitConverter().Initialize();
        GetFunctionLibrary().CreateBuiltIns();
        return true;
    }();
    (void)ready;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        if (data[0] % 2 == 0) {
            Owner owner;
            ProcedureForSimObj procedure;
            procedure.Bind(&owner, true, 1, 0, 0);
            procedure.Load(CurrentFileVersion, archive);
            procedure.Compile();
        } else {
            FunctionLibrary library;
            library.Load(archive);
            library.CompileCustomFunctions();
        }
    } catch (const ExceptionCode&) {
        // The archive refuses a string where it reads a count; that is the
        // reader's error report, not a fault.
    }
    return 0;
}
