// Reads material references (full records, nested references, named and
// id-only forms) and the older bitmap and image records from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/material_library.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes are taken before the archive starts: the first picks the version, the second the
    // record kind.
    if (size < 2)
        return 0;
    static const bool installed = [] {
        InstallMaterialLibrary();
        return true;
    }();
    (void)installed;
    QuietOutput quiet;
    ByteSpanStream stream(data + 2, size - 2);
    Archive archive(&stream, false);
    const float version = FuzzVersion(data[0]);
    try {
        switch (data[1] % 3) {
        case 0: {
            // The same byte also sets this flag: 6 and 3 both reach this case, but only 6 has bit
            // 4 set and passes true.
            TheMaterialContainer.BeginRead(data[1] & 4);
            std::vector<MaterialId> held;
            for (int i = 0; i < 16 && archive.Good(); ++i)
                held.push_back(TheMaterialContainer.ReadReference(archive, version));
            break;
        }
        case 1: {
            Material material(1);
            material.ReadBitmapRecord(archive);
            break;
        }
        default: {
            Material material(0);
            material.ReadLegacyRecord(archive, version);
            break;
        }
        }
    } catch (const ExceptionCode&) {
    }
    // Placed after the try block, so it also runs when a read throws and the shared container does
    // not carry materials into the next input.
    TheMaterialContainer.Clear();
    return 0;
}
