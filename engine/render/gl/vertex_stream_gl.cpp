/*
 * Pairs a block in memory with a GL buffer of the same size, and sends the whole block to GL at
 * each Unlock that follows a successful Lock.
 */
#include "engine/render/gl/vertex_stream_gl.h"

#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/gl_vertex_layout.h"

namespace tarvik::gl {

VertexStreamGL::~VertexStreamGL()
{
    FreeBuffer();
    Release();
}

void VertexStreamGL::Allocate(uint32_t size)
{
    Release();
    ++generation;
    bytes.assign(size, 0);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const bool dynamic = GetOwner() && GetOwner()->IsDynamic();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

void VertexStreamGL::Release()
{
    ++generation;
    if (buffer) {
        // The layouts must forget the buffer before it is deleted, because GL may give its name to
        // a later buffer.
        if (GFX_GL* gfx = GFX_GL::Current())
            gfx->GetDevice().Layouts().Forget(buffer);
        glDeleteBuffers(1, &buffer);
    }
    buffer = 0;
    bytes = {};
    locked = false;
}

void* VertexStreamGL::Lock()
{
    if (!buffer || bytes.empty())
        return nullptr;
    locked = true;
    return bytes.data();
}

void VertexStreamGL::Unlock()
{
    // An Unlock without a Lock before it uploads nothing.
    if (!buffer || !locked)
        return;
    locked = false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
}

} // namespace tarvik::gl
