#pragma once
// A vertex stream's bytes in a GL buffer object. The engine writes a whole
// stream through Lock and Unlock: Lock hands out a block in memory, Unlock
// uploads it (dynamic nodes, which are rewritten often, ask GL for a
// dynamic buffer).
#include "engine/render/gl/gl_api.h"
#include "engine/scene/vertex_stream.h"

#include <cstdint>
#include <vector>

namespace tarvik::gl {

class VertexStreamGL : public VertexStream {
public:
    using VertexStream::VertexStream;
    ~VertexStreamGL() override;

    void Allocate(uint32_t size) override;
    void Release() override;
    void* Lock() override;
    void Unlock() override;

    GLuint GetBuffer() const { return buffer; }

    // Counts every buffer made or released by any stream, so that a renderer
    // that keeps a node's buffer name knows it still holds while the count
    // stands (the stream itself lies in a block of its own, away from the node).
    static uint64_t Generation() { return generation; }

private:
    static inline uint64_t generation = 0;
    GLuint buffer = 0;
    std::vector<unsigned char> bytes;
    bool locked = false;
};

} // namespace tarvik::gl
