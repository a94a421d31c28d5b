// Reads a tri-mesh node's vertex stream record (vertex bytes, material groups
// and, in old files, the node's header) from arbitrary bytes. The second byte
// gives the node's vertex count in newer files.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    ByteSpanStream stream(data + 2, size - 2);
    Archive archive(&stream, false);
    try {
        SceneNodeTriMesh node(nullptr);
        node.SetFormat(274, data[1], false);
        if (VertexStream* vertices = node.FindStream(0, true))
            vertices->Load(archive, FuzzVersion(data[0]), node);
    } catch (const ExceptionCode&) {
    }
    return 0;
}
