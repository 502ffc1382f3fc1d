// Blend-state conversion, the remaining cached binds of ApiLayerGLES and the draw and
// dispatch wrappers through which the device issues its work.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Logic operations of desktop GL; the ES headers leave them out.
enum : GLenum
{
    kGLClear = 0x1500, kGLAnd = 0x1501, kGLAndReverse = 0x1502, kGLCopy = 0x1503, kGLAndInverted = 0x1504,
    kGLNoop = 0x1505, kGLXor = 0x1506, kGLOr = 0x1507, kGLNor = 0x1508, kGLEquiv = 0x1509, kGLInvert = 0x150A,
    kGLOrReverse = 0x150B, kGLCopyInverted = 0x150C, kGLOrInverted = 0x150D, kGLNand = 0x150E, kGLSet = 0x150F,
};

// The position is the blend factor code, so the order must not change: code 5 gives GL_SRC_ALPHA
// and code 10 gives GL_ONE_MINUS_SRC_ALPHA.
const GLenum kBlendFactors[11] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA,
};
// Codes 0 to 4 are the basic equations, 5 to 20 the logic operations and 21 to 35 the KHR advanced
// equations. IsMinMax and IsAdvanced test these positions as bare numbers, so an entry inserted
// here must shift their ranges too.
const GLenum kBlendOperations[36] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    kGLClear, kGLSet, kGLCopy, kGLCopyInverted, kGLNoop, kGLInvert, kGLAnd, kGLNand, kGLOr, kGLNor, kGLXor,
    kGLEquiv, kGLAndReverse, kGLAndInverted, kGLOrReverse, kGLOrInverted,
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
    GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR,
};

bool IsMinMax(int operation)
{
    return operation == 3 || operation == 4;
}

bool IsAdvanced(int operation)
{
    return operation >= 21 && operation <= 35;
}
}

// A code outside the table gives GL_ZERO instead of reading past its end.
GLenum TranslateBlendFactor(int code)
{
    return code >= 0 && code < 11 ? kBlendFactors[code] : GL_ZERO;
}

// A code outside the table falls back to GL_FUNC_ADD, the GL default.
GLenum TranslateBlendOperation(int code)
{
    return code >= 0 && code < 36 ? kBlendOperations[code] : GL_FUNC_ADD;
}

// Converts every render target, even when separateMRTBlend is off, and keeps the untranslated
// description in source beside the GL values.
GLESBlendState ConvertBlendState(const GfxBlendState& desc)
{
    GLESBlendState state;
    state.source = desc;
    // Separate blending per target counts as needed by itself, even if each target merely
    // overwrites.
    state.blendingNeeded = desc.separateMRTBlend;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        const GfxBlendTargetState& source = desc.renderTarget[i];
        GLESBlendState::Target& target = state.targets[i];
        // The narrowing loses nothing: the GL enums in both tables fit into 16 bits.
        target.sourceColor = uint16_t(TranslateBlendFactor(source.srcBlend));
        target.destinationColor = uint16_t(TranslateBlendFactor(source.dstBlend));
        target.sourceAlpha = uint16_t(TranslateBlendFactor(source.srcBlendAlpha));
        target.destinationAlpha = uint16_t(TranslateBlendFactor(source.dstBlendAlpha));
        target.colorOperation = uint16_t(TranslateBlendOperation(source.blendOp));
        target.alphaOperation = uint16_t(TranslateBlendOperation(source.blendOpAlpha));
        const bool minMax = IsMinMax(source.blendOp) || IsMinMax(source.blendOpAlpha);
        const bool advanced = IsAdvanced(source.blendOp) || IsAdvanced(source.blendOpAlpha);
        // Bit 0 marks min or max, bit 1 an advanced equation, in either the colour or the alpha
        // operation. Colour code 3 with alpha code 21 gives 1 | 2 = 3.
        target.kind = uint16_t((minMax ? 1 : 0) | (advanced ? 2 : 0));
        // ONE, ZERO and ADD compute source * 1 + destination * 0, which equals writing without
        // blending. One target that differs is enough, and later targets never clear the flag
        // again.
        if (target.sourceColor != GL_ONE || target.destinationColor != GL_ZERO || target.sourceAlpha != GL_ONE ||
            target.destinationAlpha != GL_ZERO || target.colorOperation != GL_FUNC_ADD || target.alphaOperation != GL_FUNC_ADD)
            state.blendingNeeded = true;
    }
    return state;
}

void ApiLayerGLES::BindIndexBuffer(GLuint buffer)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const int kind = gles.bindBuffersToOwnTarget ? kGLESBufferIndex : gles.bufferUploadKind;
    if (m_CacheValid && m_BufferSlots[kind] == buffer)
        return;
    BindBuffer(buffer, kGLESBufferIndex);
    if (m_DeviceState != nullptr)
        m_DeviceState->matricesDirty = true;
}

void ApiLayerGLES::BindSampler(int unit, GLuint sampler)
{
    // The range check also protects the index into m_Units; without sampler objects in the driver
    // the call does nothing.
    if (unit < 0 || unit >= kGLESMaxTextureUnits || glBindSampler == nullptr)
        return;
    // While m_CacheValid is false the recorded name may not match GL, so the bind is issued even
    // if the names agree.
    if (m_CacheValid && m_Units[unit].sampler == sampler)
        return;
    m_Units[unit].sampler = sampler;
    glBindSampler(GLuint(unit), sampler);
}

void ApiLayerGLES::SetPatchVertices(int count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    if (glPatchParameteri != nullptr)
        glPatchParameteri(GL_PATCH_VERTICES, count);
}

// Binds to the target that the kind itself stands for, without regard to bufferUploadKind.
// Indirect draws and dispatches need this, since GL fetches their arguments from one fixed target.
// The kind must be a valid index of m_BufferSlots.
void ApiLayerGLES::BindBufferToOwnTarget(GLuint buffer, int kind)
{
    if (m_CacheValid && m_BufferSlots[kind] == buffer)
        return;
    m_BufferSlots[kind] = buffer;
    glBindBuffer(GetGLTargetOfBufferKind(kind), buffer);
}

// With a tessellation stage GL accepts only patches, so the topology is then ignored.
GLenum ApiLayerGLES::GetDrawMode(int topology) const
{
    return m_ProgramHasTessellation ? GL_PATCHES : TranslateTopology(topology);
}

void ApiLayerGLES::DrawTransformFeedback(int topology, int count)
{
    // A capture of quads captures each vertex once: as points, which any count allows.
    const GLenum mode = DrawsQuadsAsTriangles(topology) ? GLenum(GL_POINTS) : GetDrawMode(topology);
    // The capture and the draw get the same mode, because GL rejects a draw whose primitives do
    // not fit the running capture.
    glBeginTransformFeedback(mode);
    glDrawArrays(mode, 0, count);
    glEndTransformFeedback();
}

void ApiLayerGLES::DrawArraysIndirect(int topology, GLuint buffer, uint64_t offset)
{
    // Drawing quads as triangles turns 4 corners into 6 vertices, but here the count lies in a GL
    // buffer that this code does not read.
    if (DrawsQuadsAsTriangles(topology))
    {
        WarningString("OpenGL: quads cannot be drawn indirectly; skipped draw call");
        return;
    }
    BindBufferToOwnTarget(buffer, kGLESBufferDrawIndirect);
    // While a buffer is bound to the indirect target, GL takes the pointer as a byte offset into
    // it, hence the cast.
    glDrawArraysIndirect(GetDrawMode(topology), reinterpret_cast<const void*>(uintptr_t(offset)));
}

void ApiLayerGLES::DrawElementsIndirect(int topology, GLuint buffer, uint64_t offset, int indexFormat)
{
    if (DrawsQuadsAsTriangles(topology))
    {
        WarningString("OpenGL: quads cannot be drawn indirectly; skipped draw call");
        return;
    }
    BindBufferToOwnTarget(buffer, kGLESBufferDrawIndirect);
    // An index size of 4 bytes selects 32-bit indices; every other value is treated as 16-bit.
    const GLenum type = indexFormat == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glDrawElementsIndirect(GetDrawMode(topology), type, reinterpret_cast<const void*>(uintptr_t(offset)));
}

void ApiLayerGLES::Dispatch(int x, int y, int z)
{
    glDispatchCompute(GLuint(x), GLuint(y), GLuint(z));
}

// The buffer holds three 32-bit group counts at the byte offset, which GL requires to be a
// multiple of 4.
void ApiLayerGLES::DispatchIndirect(GLuint buffer, uint64_t offset)
{
    BindBufferToOwnTarget(buffer, kGLESBufferDispatchIndirect);
    glDispatchComputeIndirect(GLintptr(offset));
}
