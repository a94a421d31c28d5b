#pragma once
// Vertex layouts: one vertex array object per vertex format code and stream
// count, made on first use and kept. Attribute locations are fixed so that the
// generated fixed-function programs and the translated shaders agree:
// location = element + 7 x stream, with the elements numbered position 0,
// transformed position 1, normal 2, point size 3, diffuse 4 (four normalised
// bytes in B, G, R, A order, read as RGBA), first texture set 5, second 6.
#include "engine/render/gl/gl_api.h"

#include <cstdint>
#include <map>
#include <utility>

namespace tarvik::gl {

enum VertexElement : int {
    ElementPosition = 0,
    ElementTransformed = 1,
    ElementNormal = 2,
    ElementPointSize = 3,
    ElementDiffuse = 4,
    ElementTexture1 = 5,
    ElementTexture2 = 6,
    ElementCount = 7,
};

constexpr int AttributeLocation(int element, int stream) { return element + ElementCount * stream; }

class VertexLayouts {
public:
    VertexLayouts() = default;
    ~VertexLayouts();
    VertexLayouts(const VertexLayouts&) = delete;
    VertexLayouts& operator=(const VertexLayouts&) = delete;

    // Binds the layout of the pair with the streams' buffers; false (nothing
    // bound) for an unknown format, a stream count of 0 or above 2, or a
    // missing buffer.
    bool Bind(int32_t format, int streamCount, const GLuint* buffers, const int* strides);
    // A buffer about to be deleted: GL may give its name to a new buffer,
    // which the layouts must then point at afresh.
    void Forget(GLuint buffer);
    // Deletes every layout; they are made again on use.
    void Clear();
    std::size_t GetLayoutCount() const { return layouts.size(); }

private:
    struct Layout {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};
        int strides[2] = {0, 0};
        bool enabled[2] = {false, false};
    };
    std::map<std::pair<int32_t, int>, Layout> layouts;
};

} // namespace tarvik::gl
