// The GL state cache of ApiLayerGLES: each setter skips its GL call while the cache is
// valid and already holds the value.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <algorithm>
#include <pthread.h>

#include <cstring>

#include "Runtime/GfxDevice/QuadIndices.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Entries must follow the order of the GLESCap enum. ApplyCap uses the same value as a table index
// and as a bit number in m_CapSwitches: GL_DEPTH_TEST is entry 4, so its bit is 0x10, and the 18
// listed switches fit in one 32-bit word.
const GLenum kCapEnums[kGLESCapCount] = {
    GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER,
    GL_FRAMEBUFFER_SRGB, GL_LINE_SMOOTH, GL_MULTISAMPLE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_PROGRAM_POINT_SIZE, GL_DEPTH_CLAMP,
};
// Indexed by buffer kind, in step with m_BufferSlots. The order matters beyond the lookup:
// DeleteBuffer treats the kinds below kGLESBufferUniform as plain bind points and goes through the
// per-index slots for the four kinds from there on.
const GLenum kBufferTargets[kGLESBufferKindCount] = {
    GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER, GL_DISPATCH_INDIRECT_BUFFER,
    GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER,
};
// Codes 0 and 8 both mean GL_ALWAYS; code 4, for example, gives GL_LEQUAL.
const GLenum kCompareFunctions[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOperations[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
}

// Returns 0 for a value outside the enum. ApplyCap indexes the table without this check, so
// callers of Enable and Disable must pass a real capability.
GLenum GetGLEnumOfCap(GLESCap cap)
{
    return cap >= 0 && cap < kGLESCapCount ? kCapEnums[cap] : 0;
}

GLenum GetGLTargetOfBufferKind(int kind)
{
    return kind >= 0 && kind < kGLESBufferKindCount ? kBufferTargets[kind] : 0;
}

// An unknown code falls back to GL_ALWAYS, so the test passes instead of rejecting everything.
GLenum TranslateCompareFunction(int code)
{
    return code >= 0 && code < 9 ? kCompareFunctions[code] : GL_ALWAYS;
}

GLenum TranslateStencilOperation(int code)
{
    return code >= 0 && code < 8 ? kStencilOperations[code] : GL_KEEP;
}

// Translates the packed bytes once, so that SetStencilState can hand them to GL without any
// lookup. Bytes 4 to 7 hold the front face as compare, pass, fail, depth fail, and bytes 8 to 11
// the back face in the same order. With bytes[4] == 4 and bytes[5] == 2, the front face compares
// with GL_LEQUAL and replaces on pass. The GL enums used here all fit in 16 bits.
GLESStencilState ConvertStencilState(const GfxStencilStateDesc& desc)
{
    GLESStencilState state;
    // The leading bytes are kept untranslated: SetStencilState reads source[0] as the enable flag,
    // source[1] as the compare mask and source[2] as the write mask.
    std::memcpy(state.source, desc.bytes, sizeof(state.source));
    state.frontCompare = uint16_t(TranslateCompareFunction(desc.bytes[4]));
    state.frontPass = uint16_t(TranslateStencilOperation(desc.bytes[5]));
    state.frontFail = uint16_t(TranslateStencilOperation(desc.bytes[6]));
    state.frontDepthFail = uint16_t(TranslateStencilOperation(desc.bytes[7]));
    state.backCompare = uint16_t(TranslateCompareFunction(desc.bytes[8]));
    state.backPass = uint16_t(TranslateStencilOperation(desc.bytes[9]));
    state.backFail = uint16_t(TranslateStencilOperation(desc.bytes[10]));
    state.backDepthFail = uint16_t(TranslateStencilOperation(desc.bytes[11]));
    return state;
}

// Skips the GL call only when the cache is valid and the bit already agrees. While the cache is
// invalid, each call reaches GL and still records its bit, which is how ResetState brings
// m_CapSwitches and the context into step.
void ApiLayerGLES::ApplyCap(GLESCap cap, bool on)
{
    const uint32_t bit = 1u << cap;
    if (m_CacheValid && ((m_CapSwitches & bit) != 0) == on)
        return;
    m_CapSwitches = on ? (m_CapSwitches | bit) : (m_CapSwitches & ~bit);
    if (on)
        glEnable(kCapEnums[cap]);
    else
        glDisable(kCapEnums[cap]);
}

void ApiLayerGLES::Enable(GLESCap cap)
{
    ApplyCap(cap, true);
}

void ApiLayerGLES::Disable(GLESCap cap)
{
    ApplyCap(cap, false);
}

void ApiLayerGLES::UseProgram(GLuint program, bool hasTessellation)
{
    // Stored before the early return because the draw methods read it to choose GL_PATCHES,
    // whether or not the program itself changes.
    m_ProgramHasTessellation = hasTessellation;
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    glUseProgram(program);
}

void ApiLayerGLES::ActiveTexture(int unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
}

// Works on the unit chosen by the last ActiveTexture. Each tracked unit remembers one texture
// together with its target; UnbindTextureEverywhere needs that target to unbind at the right
// point.
void ApiLayerGLES::BindTexture(GLuint texture, GLenum target)
{
    // A unit beyond the tracked array, or no known unit (-1), has no slot to compare with, so the
    // bind goes straight to GL.
    if (m_ActiveUnit < 0 || m_ActiveUnit >= kGLESMaxTextureUnits)
    {
        glBindTexture(target, texture);
        return;
    }
    Unit& unit = m_Units[m_ActiveUnit];
    if (m_CacheValid && unit.texture == texture)
        return;
    unit.texture = texture;
    unit.target = target;
    glBindTexture(target, texture);
}

void ApiLayerGLES::BindTextureOnUnit(int unit, GLuint texture, GLenum target)
{
    // The unit must be selected first, since glBindTexture and the cache lookup both act on the
    // active unit.
    ActiveTexture(unit);
    BindTexture(texture, target);
}

// Clears the texture from each tracked unit that holds it. GL may give a deleted name to a new
// texture, and a slot still holding the old number would make BindTexture skip the bind the new
// one needs.
void ApiLayerGLES::UnbindTextureEverywhere(GLuint texture)
{
    const int previous = m_ActiveUnit;
    const int count = std::min(GetGraphicsCapsGLES().maxTextureUnits, kGLESMaxTextureUnits);
    for (int i = 0; i < count; ++i)
    {
        if (m_Units[i].texture != texture)
            continue;
        ActiveTexture(i);
        m_Units[i].texture = 0;
        glBindTexture(m_Units[i].target, 0);
    }
    // Puts the caller's active unit back, because the loop moves it to each unit it clears.
    if (previous >= 0)
        ActiveTexture(previous);
}

// Returns the target actually used, which may not be the one belonging to the kind passed in. When
// bindBuffersToOwnTarget is off, each kind is redirected to bufferUploadKind: if that is the
// vertex kind, a uniform buffer is bound to GL_ARRAY_BUFFER. Callers must issue their buffer calls
// on the returned target.
GLenum ApiLayerGLES::BindBuffer(GLuint buffer, int kind)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    if (!gles.bindBuffersToOwnTarget)
        kind = gles.bufferUploadKind;
    const GLenum target = kBufferTargets[kind];
    if (m_CacheValid && m_BufferSlots[kind] == buffer)
        return target;
    m_BufferSlots[kind] = buffer;
    glBindBuffer(target, buffer);
    return target;
}

// Applies the same redirection as BindBuffer, so callers pass the original kind to both. The
// unbind is issued without looking at the cache.
void ApiLayerGLES::UnbindBuffer(int kind)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    if (!gles.bindBuffersToOwnTarget)
        kind = gles.bufferUploadKind;
    m_BufferSlots[kind] = 0;
    glBindBuffer(kBufferTargets[kind], 0);
}

// Sets a numbered binding point, the kind that shader blocks and transform feedback read from.
// Only four kinds have such points; other kinds, and indices past the cached array, are ignored.
// The redirection of BindBuffer does not apply here, because the target decides what the binding
// means.
void ApiLayerGLES::BindIndexedBuffer(int kind, int index, GLuint buffer)
{
    GLuint* slots = nullptr;
    int count = 0;
    switch (kind)
    {
        case kGLESBufferUniform: slots = m_UniformSlots; count = kGLESMaxUniformBufferBindings; break;
        case kGLESBufferTransformFeedback: slots = m_TransformFeedbackSlots; count = kGLESMaxTransformFeedbackBindings; break;
        case kGLESBufferShaderStorage: slots = m_StorageSlots; count = kGLESMaxStorageBufferBindings; break;
        case kGLESBufferAtomicCounter: slots = m_AtomicCounterSlots; count = kGLESMaxAtomicCounterBindings; break;
        default: return;
    }
    if (index < 0 || index >= count)
        return;
    if (m_CacheValid && slots[index] == buffer)
        return;
    slots[index] = buffer;
    glBindBufferBase(kBufferTargets[kind], GLuint(index), buffer);
}

void ApiLayerGLES::BindFramebuffer(int bindingPoint, GLESContextObject framebuffer)
{
    const bool separate = GetGraphicsCapsGLES().hasSeparateFramebuffers;
    // Point 0 is drawing and point 1 reading. Without separate bindings both share slot 0, so a
    // bind for reading also replaces the one for drawing.
    GLESContextObject& slot = m_Framebuffers[separate ? bindingPoint : 0];
    // The framebuffer bindings are tracked even while the rest of the cache is invalid:
    // ResetState marks them unknown instead, so a known binding is never issued twice.
    if ((framebuffer.name == 0 && slot.name == 0) || slot == framebuffer)
        return;
    slot = framebuffer;
    if (!separate)
        m_Framebuffers[1] = framebuffer; // the single binding serves drawing and reading
    // A name made in another context would bind an unrelated object there; GL rejects
    // the invalid name instead.
    GLuint name = framebuffer.name;
    if (name != 0 && framebuffer.context != m_Context)
        name = kGLESUnknownName;
    GLenum target = !separate ? GL_FRAMEBUFFER : (bindingPoint == 0 ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER);
    glBindFramebuffer(target, name);
}

// Vertex arrays are not shared between contexts, so a name from another context is swapped for
// kGLESUnknownName, as in BindFramebuffer. Here, however, the skip depends on the cache being
// valid, and two zero names count as equal whatever their contexts.
void ApiLayerGLES::BindVertexArray(GLESContextObject vertexArray)
{
    if (m_CacheValid && ((vertexArray.name == 0 && m_VertexArray.name == 0) || vertexArray == m_VertexArray))
        return;
    m_VertexArray = vertexArray;
    GLuint name = vertexArray.name;
    if (name != 0 && vertexArray.context != m_Context)
        name = kGLESUnknownName;
    if (glBindVertexArray != nullptr)
        glBindVertexArray(name);
}

// Without vertex array functions the name stays 0, the default array. The current context is
// stored beside the name so that later binds and deletes can tell where it belongs.
GLESContextObject ApiLayerGLES::GenVertexArray()
{
    GLESContextObject vertexArray{0, m_Context};
    if (glGenVertexArrays != nullptr)
        glGenVertexArrays(1, &vertexArray.name);
    return vertexArray;
}

bool ApiLayerGLES::IsVertexArray(GLESContextObject vertexArray)
{
    if (glIsVertexArray == nullptr)
        return false;
    GLuint name = vertexArray.name;
    if (name != 0 && vertexArray.context != m_Context)
        name = kGLESUnknownName;
    return glIsVertexArray(name) != GL_FALSE;
}

// Deletes the GL object only when it was made in the current context, since the same number may
// name a different array here. The caller's handle is reset in every case, so repeating the call
// does nothing in GL.
void ApiLayerGLES::DeleteVertexArray(GLESContextObject& vertexArray)
{
    if (vertexArray.name != 0 && vertexArray.name != kGLESUnknownName && vertexArray.context == m_Context && glDeleteVertexArrays != nullptr)
    {
        // GL falls back to array 0 when the bound one is deleted; the cache follows.
        if (m_VertexArray == vertexArray)
            m_VertexArray = GLESContextObject{0, m_Context};
        glDeleteVertexArrays(1, &vertexArray.name);
    }
    vertexArray = GLESContextObject{0, kNoNativeContext};
}

// States are compared by address, not by content, so a state object must stay alive and unchanged
// while it is set: edits made in place would not be sent again with the same reference. A null
// state leaves everything as it is.
void ApiLayerGLES::SetStencilState(const GLESStencilState* state, int reference)
{
    if (state == nullptr || (m_CacheValid && state == m_StencilState && reference == m_StencilReference))
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->source[0] != 0)
        Enable(kGLESCapStencilTest);
    else
        Disable(kGLESCapStencilTest);
    // The functions, operations and masks are sent even when the test is disabled. Both faces
    // share the reference and the compare mask, and glStencilMask sets the write mask for both.
    glStencilFuncSeparate(GL_FRONT, state->frontCompare, reference, state->source[1]);
    glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
    glStencilFuncSeparate(GL_BACK, state->backCompare, reference, state->source[1]);
    glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    glStencilMask(state->source[2]);
}

// Mode 0 turns culling off, 1 culls front faces and 2 culls back faces. Another value is
// remembered but changes nothing in GL.
void ApiLayerGLES::SetCullMode(int mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0)
        Disable(kGLESCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLESCapCullFace);
    }
}

// m_Wireframe holds 0 or 1, with -1 for unknown. The line polygon offset is switched along with
// the mode because GL applies a separate offset switch to polygons drawn as lines.
void ApiLayerGLES::SetWireframe(bool on)
{
    if (!GetGraphicsCapsGLES().hasPolygonMode || glPolygonMode == nullptr)
        return;
    if (m_CacheValid && m_Wireframe == int(on))
        return;
    m_Wireframe = int(on);
    if (on)
        Enable(kGLESCapPolygonOffsetLine);
    else
        Disable(kGLESCapPolygonOffsetLine);
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void ApiLayerGLES::SetClipDistances(uint32_t mask)
{
    if (!GetGraphicsCapsGLES().hasClipDistance)
        return;
    // With a valid cache only differing bits are visited: going from 0b0011 to 0b0110 gives
    // 0b0101, so distance 0 is disabled and distance 2 enabled. With an invalid cache the low
    // eight are forced in as well, because their real state is unknown.
    uint32_t changed = m_CacheValid ? (mask ^ m_ClipDistances) : (mask | m_ClipDistances | 0xFFu);
    for (int bit = 0; bit < 32 && (changed >> bit) != 0; ++bit)
    {
        if (((changed >> bit) & 1) == 0)
            continue;
        if ((mask >> bit) & 1)
            glEnable(GL_CLIP_DISTANCE0 + GLenum(bit));
        else
            glDisable(GL_CLIP_DISTANCE0 + GLenum(bit));
    }
    m_ClipDistances = mask;
}

// glClear obeys the scissor test and the depth and stencil write masks, so the caller must have
// set those to suit the clear. With alphaOnly, the color mask ends with all four channels
// writable, whatever it was before.
void ApiLayerGLES::Clear(GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth)
{
    if (mask == 0)
        return;
    if (alphaOnly)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (mask & GL_COLOR_BUFFER_BIT)
        glClearColor(color[0], color[1], color[2], color[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        // OpenGL ES takes the clear depth as a float and older desktop GL as a double, so
        // whichever entry point exists is used.
        if (GetGraphicsCapsGLES().hasClearDepthFloat && glClearDepthf != nullptr)
            glClearDepthf(depth);
        else if (glClearDepth != nullptr)
            glClearDepth(double(depth));
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        glClearStencil(stencil);
    glClear(mask);
    if (alphaOnly)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Puts the context into a known state and makes the cache agree with it. The cache stays invalid
// until the last line, so the setters called on the way cannot skip a GL call on the strength of
// stale values.
void ApiLayerGLES::ResetState(const GLESContextRecord& context)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Must come before the framebuffer and vertex array binds below, which compare each object's
    // context with m_Context. If no context is current, the previous one is kept.
    m_Context = GetCurrentNativeContext() != kNoNativeContext ? GetCurrentNativeContext() : m_Context;
    m_ResetThread = uintptr_t(pthread_self());
    m_CacheValid = false;
    m_CapSwitches = 0;

    Disable(kGLESCapDepthTest);
    Disable(kGLESCapBlend);
    Disable(kGLESCapSampleAlphaToCoverage);
    Disable(kGLESCapStencilTest);
    Disable(kGLESCapPolygonOffsetFill);
    Disable(kGLESCapScissorTest);
    if (gles.hasFramebufferSRGB)
        Disable(kGLESCapFramebufferSRGB);
    Enable(kGLESCapDither);
    if (IsDesktopGLLevel(m_Level) && gles.hasMultisample)
        Enable(kGLESCapMultisample);
    if (gles.hasSeamlessCubemap)
        Enable(kGLESCapTextureCubeMapSeamless);
    if (gles.hasProgramPointSize)
        Enable(kGLESCapProgramPointSize);

    // The depth test ends up on, but with GL_ALWAYS and writes off it neither rejects fragments
    // nor changes the depth buffer.
    glDepthMask(GL_FALSE);
    Enable(kGLESCapDepthTest);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(255);
    // No state passes the null check in SetStencilState with this address, so the next real one is
    // always sent.
    m_StencilState = nullptr;
    m_StencilReference = -1;
    m_CullMode = -1;
    SetCullMode(2);
    // Clockwise triangles count as front faces, so the cull mode 2 set above removes
    // counterclockwise ones.
    glFrontFace(GL_CW);
    m_Wireframe = -1;
    SetWireframe(false);
    m_ClipDistances = 0;
    // Not a no-op: with the cache invalid this sends a disable for each of the first eight clip
    // distances.
    SetClipDistances(0);

    const int unitCount = std::min(gles.maxTextureUnits, kGLESMaxTextureUnits);
    // Samplers count as unknown until the loop below has really unbound them; units it does not
    // reach keep that mark.
    for (Unit& unit : m_Units)
        unit.sampler = kGLESUnknownName;
    if (gles.hasSamplerObjects && glBindSampler != nullptr)
        for (int i = 0; i < unitCount; ++i)
        {
            glBindSampler(GLuint(i), 0);
            m_Units[i].sampler = 0;
        }

    ForgetRememberedArrayBuffer();
    // The marker differs from the name of any buffer being bound, so a target that is not reset
    // below gets a real bind on first use. Only targets actually bound to 0 have their slot set to
    // 0.
    for (GLuint& slot : m_BufferSlots)
        slot = kGLESUnknownName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_BufferSlots[kGLESBufferVertex] = 0;
    m_BufferSlots[kGLESBufferIndex] = 0;
    if (gles.hasIndirectDraw)
    {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        m_BufferSlots[kGLESBufferDrawIndirect] = 0;
    }
    if (gles.hasBufferCopy)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        m_BufferSlots[kGLESBufferCopyRead] = m_BufferSlots[kGLESBufferCopyWrite] = 0;
    }
    // Covers the whole cached array but calls GL only for the indices it supports. With 4
    // available and 8 cached, slots 0 to 3 are unbound and hold 0, while 4 to 7 stay unknown.
    auto resetIndexed = [this](GLenum target, GLuint* slots, int available, int count) {
        for (int i = 0; i < count; ++i)
        {
            slots[i] = kGLESUnknownName;
            if (i < available)
            {
                glBindBufferBase(target, GLuint(i), 0);
                slots[i] = 0;
            }
        }
    };
    resetIndexed(GL_UNIFORM_BUFFER, m_UniformSlots, gles.maxUniformBufferBindings, kGLESMaxUniformBufferBindings);
    resetIndexed(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackSlots, gles.maxTransformFeedbackBuffers, kGLESMaxTransformFeedbackBindings);
    const bool compute = (gles.shaderFeatures & kGLESFeatureCompute) != 0;
    // Without compute support the available count is 0, so these targets, which such a context may
    // not know, get no GL calls.
    resetIndexed(GL_SHADER_STORAGE_BUFFER, m_StorageSlots, compute ? gles.maxStorageBufferBindings : 0, kGLESMaxStorageBufferBindings);
    resetIndexed(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterSlots, compute ? gles.maxAtomicCounterBufferBindings : 0, kGLESMaxAtomicCounterBindings);
    if (compute)
    {
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
        m_BufferSlots[kGLESBufferDispatchIndirect] = 0;
    }
    m_PatchVertices = -1;

    m_Program = 0;
    glUseProgram(0);
    m_ActiveUnit = -1;
    // Counts down so that GL finishes on unit 0, which is what m_ActiveUnit records afterwards
    // without another call.
    for (int i = unitCount - 1; i >= 0; --i)
    {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glBindTexture(GL_TEXTURE_2D, 0);
        m_Units[i].texture = 0;
        m_Units[i].target = GL_TEXTURE_2D;
    }
    m_ActiveUnit = 0;

    // OpenGL ES 2 has no row length setting without an extension.
    if (m_Level >= kGLContextLevelES30)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed. With GL's default alignment of 4, a row of three RGB8 pixels would
    // take 12 bytes instead of 9.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_Framebuffers[0] = m_Framebuffers[1] = GLESContextObject{};
    BindFramebuffer(0, context.defaultFramebuffer);
    BindFramebuffer(1, GLESContextObject{0, m_Context});

    if (gles.hasVertexArrayObject)
    {
        m_VertexArray = GLESContextObject{};
        BindVertexArray(context.defaultVertexArray);
    }
    const int attributes = std::min(gles.maxVertexAttributes, kGLESMaxVertexAttributes);
    // Runs after the default vertex array is bound, because attribute enables belong to the bound
    // array. The cache is still invalid, so each disable reaches GL.
    for (int i = 0; i < attributes; ++i)
        DisableVertexAttribute(i);

    m_CacheValid = true;
}

// Allocates storage and leaves the new buffer bound. Null data gives storage with undefined
// contents.
GLuint ApiLayerGLES::CreateBuffer(int kind, GLsizeiptr size, const void* data, GLenum usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    BindBuffer(name, kind);
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Repeats the redirection in BindBuffer, so the upload goes to the target the buffer was just
    // bound to.
    int used = gles.bindBuffersToOwnTarget ? kind : gles.bufferUploadKind;
    glBufferData(kBufferTargets[used], size, data, usage);
    return name;
}

// Replaces the buffer's whole storage, so its size may change. BufferSubData instead writes into
// existing storage, and its range must lie within it.
void ApiLayerGLES::BufferData(GLuint name, int kind, GLsizeiptr size, const void* data, GLenum usage)
{
    GLenum target = BindBuffer(name, kind);
    glBufferData(target, size, data, usage);
    if (GetGraphicsCapsGLES().unbindAfterBufferUpdate)
        UnbindBuffer(kind);
}

void ApiLayerGLES::BufferSubData(GLuint name, int kind, GLintptr offset, GLsizeiptr size, const void* data)
{
    GLenum target = BindBuffer(name, kind);
    glBufferSubData(target, offset, size, data);
    if (GetGraphicsCapsGLES().unbindAfterBufferUpdate)
        UnbindBuffer(kind);
}

void ApiLayerGLES::ClearBuffer(GLuint name, int kind, GLintptr offset, GLsizeiptr length)
{
    GLenum target = BindBuffer(name, kind);
    if (glMapBufferRange == nullptr || glUnmapBuffer == nullptr)
        return;
    // The old bytes may be discarded because the memset overwrites the entire mapped range. That
    // spares the driver from preserving them.
    void* memory = glMapBufferRange(target, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (memory != nullptr)
        std::memset(memory, 0, size_t(length));
    glUnmapBuffer(target);
}

// Unbinds before deleting and zeroes the matching slots: GL may reuse the number, and a slot still
// holding it would make the next bind look redundant. The caller's name becomes kGLESUnknownName,
// so a second call returns at once.
void ApiLayerGLES::DeleteBuffer(GLuint& name)
{
    if (name == 0 || name == kGLESUnknownName)
        return;
    for (int kind = 0; kind < kGLESBufferUniform; ++kind)
    {
        if (m_BufferSlots[kind] == name)
        {
            glBindBuffer(kBufferTargets[kind], 0);
            m_BufferSlots[kind] = 0;
            if (kind == kGLESBufferIndex && m_DeviceState != nullptr)
                m_DeviceState->matricesDirty = true;
        }
    }
    // One buffer may sit at several indices, so the scan does not stop at the first match.
    auto clearIndexed = [this, name](GLenum target, GLuint* slots, int count) {
        for (int i = 0; i < count; ++i)
            if (slots[i] == name)
            {
                glBindBufferBase(target, GLuint(i), 0);
                slots[i] = 0;
            }
    };
    clearIndexed(GL_UNIFORM_BUFFER, m_UniformSlots, kGLESMaxUniformBufferBindings);
    clearIndexed(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackSlots, kGLESMaxTransformFeedbackBindings);
    clearIndexed(GL_SHADER_STORAGE_BUFFER, m_StorageSlots, kGLESMaxStorageBufferBindings);
    clearIndexed(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterSlots, kGLESMaxAtomicCounterBindings);
    glDeleteBuffers(1, &name);
    name = kGLESUnknownName;
}

GLenum TranslateTopology(int code)
{
    // Quads become triangles: the draws convert their indices before using this mode.
    static const GLenum kTopologies[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    return code >= 0 && code < 6 ? kTopologies[code] : GL_TRIANGLES;
}

// A nonzero stride makes the attribute read from the buffer; stride 0 disables the array and
// supplies a constant instead. The enable state is settled before the comparison, so it is right
// even when the rest matches and the method returns early.
void ApiLayerGLES::SetVertexAttribute(int location, GLuint buffer, int format, int components, int stride, uint64_t offset)
{
    if (location < 0 || location >= kGLESMaxVertexAttributes)
        return;
    if (stride != 0)
    {
        const uint32_t bit = 1u << location;
        if (!m_CacheValid || (m_EnabledAttributes & bit) == 0)
        {
            m_EnabledAttributes |= bit;
            glEnableVertexAttribArray(GLuint(location));
        }
    }
    else
        DisableVertexAttribute(location);

    const VertexAttribute wanted{buffer, uint16_t(format), uint8_t(components), stride, offset};
    if (m_CacheValid && m_Attributes[location] == wanted)
        return;
    m_Attributes[location] = wanted;
    // The level's own table: ES 2 knows half floats only as GL_HALF_FLOAT_OES.
    const GLESVertexFormatRow& glFormat = m_Tables.vertexFormats[format >= 0 && format < kGLESVertexFormatCount ? format : 0];
    // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so this bind has to come first.
    BindBuffer(buffer, kGLESBufferVertex);
    if (stride != 0)
    {
        // With a buffer bound, GL takes this pointer argument as a byte offset into it.
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
        if ((glFormat.flags & kGLESVertexFormatInteger) != 0)
            glVertexAttribIPointer(GLuint(location), components, glFormat.type, stride, pointer);
        else
        {
            const GLboolean normalized = (glFormat.flags & kGLESVertexFormatNormalized) != 0 ? GL_TRUE : GL_FALSE;
            glVertexAttribPointer(GLuint(location), components, glFormat.type, normalized, stride, pointer);
        }
        return;
    }
    // Without a stream the attribute reads a constant chosen by format and offset.
    static const GLfloat kConstants[6][4] = {{0, 0, -1, 0}, {1, 0, 0, -1}, {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    // Format 0 with offset 0 gives (0, 0, -1, 0) and with any other offset (1, 0, 0, -1). For
    // other formats, offsets 0, 4 and 8 select rows 2, 3 and 4, and the rest fall to the zero row.
    int which = 5;
    if (format == 0)
        which = offset == 0 ? 0 : 1;
    else if (offset == 0)
        which = 2;
    else if (offset == 4)
        which = 3;
    else if (offset == 8)
        which = 4;
    glVertexAttrib4fv(GLuint(location), kConstants[which]);
}

void ApiLayerGLES::DisableVertexAttribute(int location)
{
    if (location < 0 || location >= kGLESMaxVertexAttributes)
        return;
    const uint32_t bit = 1u << location;
    if (m_CacheValid && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    // Stride -1 matches neither a stream nor a constant request. After a stream is disabled,
    // SetVertexAttribute therefore sends the constant, and a stream enabled again gets its pointer
    // set again.
    m_Attributes[location] = VertexAttribute{0, 0, 0, -1, 0};
    glDisableVertexAttribArray(GLuint(location));
}

// Quads are drawn through generated triangle indices. Other topologies go straight to GL, as
// patches when the program has tessellation, since GL accepts no other mode for such a program.
void ApiLayerGLES::DrawArrays(int topology, int first, int count, int instances)
{
    if (DrawsQuadsAsTriangles(topology))
    {
        if (first < 0 || count < 4)
            return;
        // Tests the last vertex number in 64 bits so that the sum cannot overflow. First 65532
        // with count 4 ends at 65535 and fits 16-bit indices; first 65533 ends at 65536 and does
        // not.
        const bool wide = uint64_t(first) + uint64_t(count) - 1 > 0xFFFFu;
        if (wide && !GetGraphicsCapsGLES().has32BitIndices)
        {
            WarningString("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
            return;
        }
        const size_t triangleIndexCount = QuadTriangleIndexCount(size_t(count));
        const void* indices;
        if (wide)
        {
            m_QuadIndices32.resize(triangleIndexCount);
            MakeQuadListTriangleIndices(uint32_t(first), size_t(count), m_QuadIndices32.data());
            indices = m_QuadIndices32.data();
        }
        else
        {
            m_QuadIndices16.resize(triangleIndexCount);
            MakeQuadListTriangleIndices(uint32_t(first), size_t(count), m_QuadIndices16.data());
            indices = m_QuadIndices16.data();
        }
        // The index binding is asked from GL rather than the cache, since a bound vertex array
        // carries its own index buffer.
        DrawQuadTriangles(indices, triangleIndexCount, wide, 0, instances, GLuint(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING)));
        return;
    }
    const GLenum mode = m_ProgramHasTessellation ? GL_PATCHES : TranslateTopology(topology);
    // One instance, or no instancing support, takes the plain call, which draws a single copy.
    if (instances > 1 && (GetGraphicsCapsGLES().shaderFeatures & kGLESFeatureInstancing) != 0)
        glDrawArraysInstanced(mode, first, count, instances);
    else
        glDrawArrays(mode, first, count);
}

// indexOffset is a byte offset into the bound index buffer. An indexFormat of 4 means 32-bit
// indices, and any other value 16-bit.
void ApiLayerGLES::DrawElements(int topology, uint64_t indexOffset, int indexCount, int baseVertex, int instances, int indexFormat)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const bool wide = indexFormat == 4;
    if (wide && !gles.has32BitIndices)
    {
        WarningString("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    if (DrawsQuadsAsTriangles(topology))
    {
        if (indexCount < 4)
            return;
        // The quads' indices live in the bound index buffer: read them back and convert.
        const GLuint source = GLuint(GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING));
        const size_t indexSize = wide ? 4 : 2;
        // Drops an incomplete last quad: 10 indices become 8, so 16 bytes are mapped for 16-bit
        // indices.
        const size_t quadIndexCount = size_t(indexCount) / 4 * 4;
        const void* quads = source != 0 && glMapBufferRange != nullptr
            ? glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, GLintptr(indexOffset), GLsizeiptr(quadIndexCount * indexSize), GL_MAP_READ_BIT)
            : nullptr;
        if (quads == nullptr)
        {
            WarningString("OpenGL: quad indices cannot be read back to draw them as triangles; skipped draw call");
            return;
        }
        const size_t triangleIndexCount = QuadTriangleIndexCount(quadIndexCount);
        const void* indices;
        if (wide)
        {
            m_QuadIndices32.resize(triangleIndexCount);
            ConvertQuadIndicesToTriangles(static_cast<const uint32_t*>(quads), quadIndexCount, m_QuadIndices32.data());
            indices = m_QuadIndices32.data();
        }
        else
        {
            m_QuadIndices16.resize(triangleIndexCount);
            ConvertQuadIndicesToTriangles(static_cast<const uint16_t*>(quads), quadIndexCount, m_QuadIndices16.data());
            indices = m_QuadIndices16.data();
        }
        // Must happen before DrawQuadTriangles binds its own buffer, because glUnmapBuffer acts on
        // whatever is bound to the target. The converted indices are already in the member vector.
        glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        DrawQuadTriangles(indices, triangleIndexCount, wide, baseVertex, instances, source);
        return;
    }
    const GLenum mode = m_ProgramHasTessellation ? GL_PATCHES : TranslateTopology(topology);
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* indices = reinterpret_cast<const void*>(uintptr_t(indexOffset));
    const bool instanced = instances > 1 && (gles.shaderFeatures & kGLESFeatureInstancing) != 0;
    if (baseVertex != 0 && gles.hasBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, indexCount, type, indices, instances, baseVertex);
        else
            glDrawElementsBaseVertex(mode, indexCount, type, indices, baseVertex);
        return;
    }
    if (instanced)
        glDrawElementsInstanced(mode, indexCount, type, indices, instances);
    else
        glDrawElements(mode, indexCount, type, indices);
}

void ApiLayerGLES::DrawQuadTriangles(const void* indices, size_t indexCount, bool wide, int baseVertex, int instances, GLuint restoreIndexBuffer)
{
    // Bound straight to the index target and put back afterwards, so the cached bindings
    // (and a bound vertex array's index buffer) end as they were.
    if (m_QuadIndexBuffer == 0)
        glGenBuffers(1, &m_QuadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    // Allocates fresh storage for each draw, so data still in use by an earlier draw is not
    // overwritten. Twelve 16-bit indices take 24 bytes. GL copies them here, so the vector may be
    // reused afterwards.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * (wide ? 4 : 2)), indices, GL_STREAM_DRAW);
    // Goes back through DrawElements as plain triangles from offset 0, so patches, instancing and
    // base vertex are handled in one place.
    DrawElements(kPrimitiveTriangles, 0, int(indexCount), baseVertex, instances, wide ? 4 : 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, restoreIndexBuffer);
    if (m_DeviceState != nullptr)
        m_DeviceState->matricesDirty = true;
}
