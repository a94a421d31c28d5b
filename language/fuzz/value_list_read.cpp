// Reads object definitions, an object table and a value list from arbitrary
// bytes, as a configuration file's value sections are read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "language/units/unit_converter.h"
#include "language/values/numobj_list.h"
#include "language/values/object_values.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    static bool unitsReady = [] {
        setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-fuzz", 1);
        GetUnitConverter().SetMessagePoster([](const std::string&) {});
        GetUnitConverter().Initialize();
        return true;
    }();
    (void)unitsReady;
    // The first byte chooses what is read and how.
    uint8_t mode = data[0];
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        ObjectTable table;
        NumObjList list;
        list.AddLocalFloat("f");
        list.AddVector("v", nullptr, KindLong, 2);
        if (mode & 1)
            GetObjectDefinitions().Load(archive);
        if (mode & 2)
            table.Load(archive, (mode & 4) ? 1.7f : 2.296f);
        list.Load(archive, (mode & 8) != 0, &table, (mode & 16) != 0);
        NumObjList copy;
        copy.CopyFrom(&list);
        copy.MergeDeclarations(&list);
        table.ClearIds();
    } catch (const ExceptionCode&) {
    }
    GetObjectDefinitions().Clear();
    return 0;
}
