#pragma once
// What a vertex stream reads of the tri-mesh node that owns it: the node's
// vertex count, vertex size and format, and whether it is rewritten often.
#include <cstdint>

namespace tarvik {

class VertexStreamOwner {
public:
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetVertexSize() const = 0;   // bytes per vertex
    virtual int32_t GetVertexFormat() const = 0;  // the vertex format code
    virtual bool IsDynamic() const = 0;

protected:
    ~VertexStreamOwner() = default;
};

} // namespace tarvik
