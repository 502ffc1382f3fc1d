// Mapping and copying of GL buffers; each helper binds through the buffer cache first.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

// Returns null when the driver lacks glMapBufferRange or refuses the mapping. A mapping belongs to
// the buffer object and not to the binding, so it outlives the UnbindBuffer below; UnmapBuffer and
// FlushMappedBufferRange bind the name again to reach it.
void* ApiLayerGLES::MapBufferRange(GLuint name, int kind, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    const GLenum target = BindBuffer(name, kind);
    void* memory = glMapBufferRange != nullptr ? glMapBufferRange(target, offset, length, access) : nullptr;
    if (GetGraphicsCapsGLES().unbindAfterBufferUpdate)
        UnbindBuffer(kind);
    return memory;
}

void ApiLayerGLES::UnmapBuffer(GLuint name, int kind)
{
    const GLenum target = BindBuffer(name, kind);
    if (glUnmapBuffer != nullptr)
        glUnmapBuffer(target);
    if (GetGraphicsCapsGLES().unbindAfterBufferUpdate)
        UnbindBuffer(kind);
}

// The offset counts from the start of the mapped range, not of the buffer: after mapping at byte
// 256, offset 16 flushes from byte 272. GL accepts this only for mappings made with
// GL_MAP_FLUSH_EXPLICIT_BIT.
void ApiLayerGLES::FlushMappedBufferRange(GLuint name, int kind, GLintptr offset, GLsizeiptr length)
{
    const GLenum target = BindBuffer(name, kind);
    if (glFlushMappedBufferRange != nullptr)
        glFlushMappedBufferRange(target, offset, length);
    if (GetGraphicsCapsGLES().unbindAfterBufferUpdate)
        UnbindBuffer(kind);
}

void ApiLayerGLES::CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset, GLsizeiptr size)
{
    BindBuffer(destination, kGLESBufferCopyWrite);
    // The source has to sit on GL_COPY_READ_BUFFER itself, because the copy below names that
    // target.
    BindBufferToOwnTarget(source, kGLESBufferCopyRead);
    if (glCopyBufferSubData != nullptr)
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, sourceOffset, destinationOffset, size);
}
