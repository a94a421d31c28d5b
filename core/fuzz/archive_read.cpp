// Reads an archive from arbitrary bytes with every kind of typed read, in an
// order that the input itself chooses.
#include <cstddef>
#include <cstdint>

#include "core/archive/archive.h"
#include "core/archive/multivalue.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    // The first byte picks the order of the readers; the rest is the archive.
    uint8_t order = data[0];
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    char buffer[8];
    for (size_t step = 0; step < size + 8; ++step) {
        try {
            switch ((order + step * 7) % 14) {
            case 0: archive.ReadChar(); break;
            case 1: archive.ReadShort(); break;
            case 2: archive.ReadLong(); break;
            case 3: archive.ReadFloat(); break;
            case 4: archive.ReadDouble(); break;
            case 5: archive.ReadString(buffer, sizeof buffer); break;
            case 6: archive.ReadString(); break;
            case 7: archive.ReadStringObject(); break;
            case 8: archive.ReadLongBinaryString(buffer, 5); break;
            case 9: archive.ReadLongBinaryString(); break;
            case 10: SkipTaggedValue(archive); break;
            case 11: SkipLegacyValueTree(archive); break;
            case 12: { Multivalue value; value.Deserialize(archive); break; }
            case 13: archive.ReadBinaryString(buffer, 3); break;
            }
        } catch (const ExceptionCode&) {
            // A string where a long stands: the archive's own failure.
        }
    }
    return 0;
}
