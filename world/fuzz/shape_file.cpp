// Reads one shape record from arbitrary bytes, as a configuration hands it
// over; the test shape, areas, stairways, process areas, grounds,
// pipes, empties (old and new) and poly objects have makers. The first byte
// picks the version (low seven bits) and whether shapes get nodes (top bit).
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "engine/scene/material_library.h"
#include "world/model/portal_area.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/tests/world_test_shape.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    static testing::TestShapeRegistration registration;
    static const bool installed = [] {
        InstallMaterialLibrary();
        RegisterAreaShape();
        RegisterStairwayShape();
        RegisterProcessAreaShape();
        RegisterGroundShape();
        RegisterPipeShape();
        RegisterEmptyShape();
        RegisterPolyObjectShape();
        return true;
    }();
    (void)installed;
    static const float versions[] = {1.75f, 1.79f, 1.8f, 2.05f, 2.071f, 2.08f, 2.1f, 2.2f, CurrentFileVersion};
    const float version = versions[(data[0] & 0x7f) % (sizeof versions / sizeof versions[0])];
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    ShapeNodeSwitch nodes((data[0] & 0x80) != 0);
    std::unique_ptr<PortalShape> shape;
    TheMaterialContainer.BeginRead(false);
    try {
        if (ReadShapeFile(archive, version, shape, ShapeContext{}) && shape)
            shape->Refresh();
    } catch (const ExceptionCode&) {
    }
    // Old records make materials; each input starts from an empty library.
    shape.reset();
    TheMaterialContainer.Clear();
    return 0;
}
