/*
 * Keeps a small cache of vertex array objects so that a draw needs little more than a bind. Bind
 * checks its arguments, finds or makes the array for the format and stream count, and hands the
 * streams whose buffer or stride changed to PointAttributes. Forget and Clear drop what the cache
 * remembers, and the next Bind sets it up again.
 */
#include "engine/render/gl/gl_vertex_layout.h"

#include "engine/scene/vertex_formats.h"

namespace tarvik::gl {

namespace {

// With a buffer bound, glVertexAttribPointer reads its pointer argument as a byte offset into that
// buffer.
const void* Offset(int32_t bytes)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// Points the stream's attributes of the bound array at the buffer; they are
// enabled the first time only (the array keeps them enabled).
void PointAttributes(const VertexInfo& info, int stream, GLuint buffer, int stride, bool enable)
{
    // Must come before the pointer calls: each attribute records the buffer bound to
    // GL_ARRAY_BUFFER at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    struct Element {
        int element;
        int32_t offset;
        GLint size;
    };
    const Element elements[] = {
        {ElementPosition, info.position, 3},   {ElementTransformed, info.transformedPosition, 4},
        {ElementNormal, info.normal, 3},       {ElementPointSize, info.pointSize, 1},
        {ElementTexture1, info.texture1, 2},   {ElementTexture2, info.texture2, 2},
    };
    for (const Element& e : elements) {
        // A negative offset marks an element that the format lacks.
        if (e.offset < 0)
            continue;
        const GLuint location = static_cast<GLuint>(AttributeLocation(e.element, stream));
        if (enable)
            glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, e.size, GL_FLOAT, GL_FALSE, stride, Offset(e.offset));
    }
    if (info.diffuse >= 0) {
        const GLuint location = static_cast<GLuint>(AttributeLocation(ElementDiffuse, stream));
        if (enable)
            glEnableVertexAttribArray(location);
        // A colour word A8R8G8B8 lies in memory as B, G, R, A.
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(info.diffuse));
    }
}

} // namespace

VertexLayouts::~VertexLayouts()
{
    Clear();
}

void VertexLayouts::Clear()
{
    for (auto& [key, layout] : layouts)
        glDeleteVertexArrays(1, &layout.vao);
    layouts.clear();
}

void VertexLayouts::Forget(GLuint buffer)
{
    for (auto& [key, layout] : layouts)
        for (GLuint& b : layout.buffers)
            if (b == buffer)
                b = 0;
}

bool VertexLayouts::Bind(int32_t format, int streamCount, const GLuint* buffers, const int* strides)
{
    const VertexInfo* info = VertexInfoForFVF(format);
    if (!info || streamCount < 1 || streamCount > 2)
        return false;
    for (int j = 0; j < streamCount; ++j)
        if (buffers[j] == 0)
            return false;
    // Looked up after the checks, so a refused call leaves no empty entry behind.
    Layout& layout = layouts[{format, streamCount}];
    if (layout.vao == 0)
        glGenVertexArrays(1, &layout.vao);
    glBindVertexArray(layout.vao);
    for (int j = 0; j < streamCount; ++j) {
        // A forgotten buffer is stored as 0, which was refused above, so it cannot match here and
        // the stream is pointed afresh.
        if (layout.buffers[j] == buffers[j] && layout.strides[j] == strides[j])
            continue;
        PointAttributes(*info, j, buffers[j], strides[j], !layout.enabled[j]);
        layout.enabled[j] = true;
        layout.buffers[j] = buffers[j];
        layout.strides[j] = strides[j];
    }
    return true;
}

} // namespace tarvik::gl
