/*
 * Fills an ApiLayerGLES with the GL functions of the current context and wraps a few of them for
 * errors, labels, markers and submission. Init drives the loading: a few query functions first,
 * then the extension names, then all entry points, then capability detection and the tables built
 * from it. Each step relies on the one before, so the order is fixed. Functions that a driver
 * offers only under a suffixed name are stored in the field of the plain name, so callers need not
 * know which one was found. The current layer, the context callback and the state of the
 * index-buffer workaround are shared by the whole process.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
// Not owned; a layer that is destroyed while current clears it.
ApiLayerGLES* s_CurrentLayer = nullptr;
CurrentNativeContextFunc s_CurrentContextFunc = nullptr;

// Real glBindBuffer behind the index-buffer workaround and the array buffer it restores.
PFNGLBINDBUFFERPROC s_RealBindBuffer = nullptr;
GLuint s_RememberedArrayBuffer = 0;

// Binds the array buffer again after each index buffer bind. Binding array buffer 5 and then index
// buffer 7 makes three real calls: array 5, index 7, array 5. Other targets pass straight through.
void GL_APIENTRY BindBufferRestoringArrayBuffer(GLenum target, GLuint buffer)
{
    s_RealBindBuffer(target, buffer);
    if (target == GL_ARRAY_BUFFER)
        s_RememberedArrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_RealBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
}

const GLContextLevelInfo kLevelInfo[kGLContextLevelCount] = {
    {0, 0, 0},
    {2, 0, 0xE3},
    {3, 0, 0xFEB},
    {3, 1, 0x10CFEB},
    {3, 1, 0x10CFEB},
    {3, 2, 0x1FFF},
    {3, 3, 0x1FFF},
    {4, 0, 0x1FFF},
    {4, 1, 0x133FFF},
    {4, 2, 0x133FFF},
    {4, 3, 0x13FFFF},
    {4, 4, 0x13FFFF},
    {4, 5, 0x13FFFF},
};

const char* GetGLErrorText(GLenum error)
{
    switch (error)
    {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM: enum argument out of range";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE: Numeric argument out of range";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION: Operation illegal in current state";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
        default: return "Unknown error";
    }
}

// Object label identifiers by kind: KHR debug, then the EXT debug-label form.
const GLenum kLabelKhr[10] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
// The same kind number indexes both tables, so their order must match. The first five kinds have
// names of their own in the EXT form; the last five share the KHR ones.
const GLenum kLabelExt[10] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};

// Overwrites the field even when the name is not found, so a missing function ends up null rather
// than keeping an old pointer.
template <typename T>
void Resolve(T& field, const char* name)
{
    field = reinterpret_cast<T>(GetGLProcAddress(name));
}

// The first name that is found wins, which makes the order of successive calls for one field its
// order of preference.
template <typename T>
void ResolveIfNull(T& field, const char* name)
{
    if (field == nullptr)
        field = reinterpret_cast<T>(GetGLProcAddress(name));
}

// Prefers this name over what the field already holds, but keeps the old pointer when the name is
// not found.
template <typename T>
void ResolveOver(T& field, const char* name)
{
    if (T resolved = reinterpret_cast<T>(GetGLProcAddress(name)))
        field = resolved;
}
}

struct GLESDebugMarker
{
    ApiLayerGLES* api = nullptr;
    uint32_t words[3] = {};
};

void* GetGLProcAddress(const char* name)
{
    // Core entry points come straight from the GLES library: the EGL resolver of a
    // vendor-neutral dispatcher answers any name with a stub, so a missing entry point
    // could not be told apart.
    static void* s_Library = nullptr;
    static std::once_flag s_Once;
    // Runs once even if several threads ask for their first function together. Without the
    // library, dlopen(nullptr) searches the program itself and what is loaded with it. The handle
    // is never closed, because the pointers taken from it stay in use.
    std::call_once(s_Once, [] {
        s_Library = dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (s_Library == nullptr)
            s_Library = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    });
    return s_Library != nullptr ? dlsym(s_Library, name) : nullptr;
}

// After this, binding an index buffer through the workaround leaves no array buffer bound, until
// one is bound again.
void ForgetRememberedArrayBuffer()
{
    s_RememberedArrayBuffer = 0;
}

void SetCurrentNativeContextFunc(CurrentNativeContextFunc func)
{
    s_CurrentContextFunc = func;
}

// A missing callback and a callback that returns 0 both give kNoNativeContext, so callers have a
// single value to test for.
NativeContextHandle GetCurrentNativeContext()
{
    NativeContextHandle handle = s_CurrentContextFunc != nullptr ? s_CurrentContextFunc() : 0;
    return handle != 0 ? handle : kNoNativeContext;
}

// Levels below ES 2.0 and those past the end of the table give null.
const GLContextLevelInfo* GetContextLevelInfo(int level)
{
    return level >= kGLContextLevelES20 && level < kGLContextLevelCount ? &kLevelInfo[level] : nullptr;
}

ApiLayerGLES* GetCurrentApiLayerGLES()
{
    return s_CurrentLayer;
}

void SetCurrentApiLayerGLES(ApiLayerGLES* layer)
{
    s_CurrentLayer = layer;
}

ApiLayerGLES::ApiLayerGLES()
{
    m_DebugMarker = NuvroNew<GLESDebugMarker>(kMemGfxDevice);
    m_DebugMarker->api = this;
}

ApiLayerGLES::~ApiLayerGLES()
{
    // The pointer is null if Init never loaded the functions. The buffer belongs to GL, so its
    // context has to be current here.
    if (m_QuadIndexBuffer != 0 && glDeleteBuffers != nullptr)
        glDeleteBuffers(1, &m_QuadIndexBuffer);
    NuvroDelete(m_DebugMarker, kMemGfxDevice);
    // Another layer may have become current since, and must then stay so.
    if (s_CurrentLayer == this)
        s_CurrentLayer = nullptr;
}

void ApiLayerGLES::Init(GLContextLevel& level)
{
    m_Context = GetCurrentNativeContext();
    s_CurrentLayer = this;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.glesLevel = level;
    // Stored before the extension names are read, because the way of reading them depends on
    // m_Level.
    m_Level = level;

    // LoadEntryPoints picks suffixed names by extension, so the names must be read and parsed
    // before it, and reading them already needs these few functions.
    LoadQueryEntryPoints();
    GLExtensionNameList extensions(kMemTempAlloc);
    ReadExtensionNames(extensions);
    ParseExtensionNames(extensions);
    LoadEntryPoints(level);

    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    DetectGLESCapabilities(*this, caps, gles, level, extensions);
    // Detection takes the level by reference and may change it, so the member is set again before
    // the tables are filled from it.
    m_Level = level;
    m_Tables.Fill(gles, level);
    for (bool& resolved : m_TargetResolved)
        resolved = false;

    for (Unit& unit : m_Units)
        unit.target = GL_TEXTURE_2D;

    // The comparison keeps the wrapper from being saved as the real function, which would make it
    // call itself without end. The remembered buffer starts at 0, as a new context has no array
    // buffer bound.
    if (gles.requireIndexBufferWorkaround && glBindBuffer != BindBufferRestoringArrayBuffer)
    {
        s_RealBindBuffer = glBindBuffer;
        glBindBuffer = BindBufferRestoringArrayBuffer;
        if (s_RealBindBuffer != nullptr)
            s_RememberedArrayBuffer = 0;
    }
}

void ApiLayerGLES::LoadQueryEntryPoints()
{
    Resolve(glGetString, "glGetString");
    Resolve(glGetIntegerv, "glGetIntegerv");
    Resolve(glGetStringi, "glGetStringi");
}

// Works in three steps: resolve the plain names, clear the optional fields, then fill what is
// still null from extensions. Clearing matters because a library may export a name that the
// context does not support. A field that no rule fills stays null, so callers have to test it or
// the capability that goes with it.
void ApiLayerGLES::LoadEntryPoints(GLContextLevel level)
{
    // Unconditional names: the first block of the entry point list, every field by its own name.
#define GLES_ENTRY(name, type) Resolve(name, #name);
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.inc"
#undef GLES_ENTRY
    // The optional fields have no un-suffixed library export on every driver; they are
    // filled only by the rules below.
    glResolveMultisampleFramebufferAPPLE = nullptr;
    glFramebufferTexture2DMultisample = nullptr;
    glDebugMessageControl = nullptr;
    glDebugMessageCallback = nullptr;
    glDebugMessageInsert = nullptr;
    glObjectLabel = nullptr;
    glGetObjectLabel = nullptr;
    glPushDebugGroup = nullptr;
    glPopDebugGroup = nullptr;
    glPushGroupMarkerEXT = nullptr;
    glPopGroupMarkerEXT = nullptr;
    glLabelObjectEXT = nullptr;
    glGetObjectLabelEXT = nullptr;
    glTexBuffer = nullptr;
    glTextureView = nullptr;
    glMapBuffer = nullptr;
    glTexPageCommitment = nullptr;
    glBlendBarrier = nullptr;
    glFramebufferTextureMultiviewOVR = nullptr;
    glFramebufferTextureMultisampleMultiviewOVR = nullptr;
    glTexStorage2DMultisample = nullptr;

    if (HasGLExtension(kGL_ARB_draw_buffers_blend))
    {
        ResolveIfNull(glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        ResolveIfNull(glBlendEquationi, "glBlendEquationiARB");
        ResolveIfNull(glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    // For renderbuffers the EXT function replaces even the core one; IMG, APPLE and NV are tried
    // only while the field is null. The texture function was cleared above, so it takes EXT first
    // and then IMG.
    ResolveOver(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    ResolveIfNull(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    ResolveIfNull(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    ResolveIfNull(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    ResolveIfNull(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    ResolveIfNull(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    ResolveIfNull(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // The debug extension adds KHR to its function names on GLES, while desktop GL uses the bare
    // names.
    const char* const suffix = IsGLESLevel(level) ? "KHR" : "";
    // The returned text lives in one static buffer and lasts until the next call, so each name has
    // to be resolved before another is built.
    auto debugName = [suffix](const char* base) {
        static char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%s%s", base, suffix);
        return buffer;
    };
    if (IsGLESLevel(level) || IsDesktopGLLevel(level))
    {
        ResolveIfNull(glDebugMessageControl, debugName("glDebugMessageControl"));
        ResolveIfNull(glDebugMessageCallback, debugName("glDebugMessageCallback"));
        ResolveIfNull(glDebugMessageInsert, debugName("glDebugMessageInsert"));
        ResolveIfNull(glObjectLabel, debugName("glObjectLabel"));
        ResolveIfNull(glGetObjectLabel, debugName("glGetObjectLabel"));
        ResolveIfNull(glPushDebugGroup, debugName("glPushDebugGroup"));
        ResolveIfNull(glPopDebugGroup, debugName("glPopDebugGroup"));
    }
    ResolveIfNull(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    ResolveIfNull(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    ResolveIfNull(glLabelObjectEXT, "glLabelObjectEXT");
    ResolveIfNull(glGetObjectLabelEXT, "glGetObjectLabelEXT");

    const char* queryBases[4] = {"glGenQueries", "glDeleteQueries", "glBeginQuery", "glEndQuery"};
    for (int pass = 0; pass < 2; ++pass)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%sEXT", queryBases[0]);
        ResolveIfNull(glGenQueries, name);
        std::snprintf(name, sizeof(name), "%sEXT", queryBases[1]);
        ResolveIfNull(glDeleteQueries, name);
        std::snprintf(name, sizeof(name), "%sEXT", queryBases[2]);
        ResolveIfNull(glBeginQuery, name);
        std::snprintf(name, sizeof(name), "%sEXT", queryBases[3]);
        ResolveIfNull(glEndQuery, name);
        // The 64-bit query result is tried as EXT on the first pass and as NV on the second, if
        // still missing.
        ResolveIfNull(glGetQueryObjectui64v, pass == 0 ? "glGetQueryObjectui64vEXT" : "glGetQueryObjectui64vNV");
    }

    // Buffer textures come from the EXT function on both ES 3.1 levels and from the core one from
    // GL 4.3 on. On other levels the field stays null.
    if (level == kGLContextLevelES31 || level == kGLContextLevelES31AEP)
        ResolveIfNull(glTexBuffer, "glTexBufferEXT");
    else if (level >= kGLContextLevelGL43)
        ResolveIfNull(glTexBuffer, "glTexBuffer");
    // GL 4.3 or the ARB extension uses the plain name; otherwise OES is preferred to EXT, and only
    // one of them is tried.
    if (level >= kGLContextLevelGL43 || HasGLExtension(kGL_ARB_texture_view))
        ResolveIfNull(glTextureView, "glTextureView");
    else if (HasGLExtension(kGL_OES_texture_view))
        ResolveIfNull(glTextureView, "glTextureViewOES");
    else if (HasGLExtension(kGL_EXT_texture_view))
        ResolveIfNull(glTextureView, "glTextureViewEXT");
    if (HasGLExtension(kGL_OES_texture_3D))
    {
        ResolveIfNull(glTexImage3D, "glTexImage3DOES");
        ResolveIfNull(glTexSubImage3D, "glTexSubImage3DOES");
    }
    // Where the core functions were already resolved, these calls change nothing; the same holds
    // for the other suffixed fallbacks of uncleared fields.
    if (HasGLExtension(kGL_OES_vertex_array_object))
    {
        ResolveIfNull(glBindVertexArray, "glBindVertexArrayOES");
        ResolveIfNull(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        ResolveIfNull(glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (HasGLExtension(kGL_EXT_draw_buffers))
        ResolveIfNull(glDrawBuffers, "glDrawBuffersEXT");
    else if (HasGLExtension(kGL_NV_draw_buffers))
        ResolveIfNull(glDrawBuffers, "glDrawBuffersNV");
    if (HasGLExtension(kGL_NV_read_buffer))
        ResolveIfNull(glReadBuffer, "glReadBufferNV");
    if (HasGLExtension(kGL_NV_framebuffer_blit))
        ResolveIfNull(glBlitFramebuffer, "glBlitFramebufferNV");
    // glDiscardFramebufferEXT takes the same parameters as glInvalidateFramebuffer, so it can
    // stand in its field.
    if (HasGLExtension(kGL_EXT_discard_framebuffer))
        ResolveIfNull(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (HasGLExtension(kGL_EXT_map_buffer_range))
    {
        ResolveIfNull(glMapBufferRange, "glMapBufferRangeEXT");
        ResolveIfNull(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        ResolveIfNull(glUnmapBuffer, "glUnmapBufferOES");
        ResolveIfNull(glUnmapBuffer, "glUnmapBufferEXT");
    }
    // glMapBuffer was cleared above and is filled only here, so without this extension it is null
    // on every level. glUnmapBuffer may already be set.
    if (HasGLExtension(kGL_OES_mapbuffer))
    {
        ResolveIfNull(glMapBuffer, "glMapBufferOES");
        ResolveIfNull(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (HasGLExtension(kGL_OES_get_program_binary))
    {
        ResolveIfNull(glGetProgramBinary, "glGetProgramBinaryOES");
        ResolveIfNull(glProgramBinary, "glProgramBinaryOES");
    }
    if (HasGLExtension(kGL_OES_copy_image))
        ResolveIfNull(glCopyImageSubData, "glCopyImageSubDataOES");
    else if (HasGLExtension(kGL_EXT_copy_image))
        ResolveIfNull(glCopyImageSubData, "glCopyImageSubDataEXT");
    if (HasGLExtension(kGL_OES_tessellation_shader))
        ResolveIfNull(glPatchParameteri, "glPatchParameteriOES");
    else if (HasGLExtension(kGL_EXT_tessellation_shader))
        ResolveIfNull(glPatchParameteri, "glPatchParameteriEXT");
    if (HasGLExtension(kGL_OES_draw_elements_base_vertex))
    {
        ResolveIfNull(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        ResolveIfNull(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasGLExtension(kGL_EXT_draw_elements_base_vertex))
    {
        ResolveIfNull(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        ResolveIfNull(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasGLExtension(kGL_ARB_sparse_texture))
        ResolveIfNull(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (HasGLExtension(kGL_EXT_sparse_texture))
        ResolveIfNull(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (HasGLExtension(kGL_EXT_texture_storage))
    {
        ResolveIfNull(glTexStorage2D, "glTexStorage2DEXT");
        ResolveIfNull(glTexStorage3D, "glTexStorage3DEXT");
    }
    if (HasGLExtension(kGL_KHR_blend_equation_advanced))
        ResolveIfNull(glBlendBarrier, "glBlendBarrierKHR");
    else if (HasGLExtension(kGL_NV_blend_equation_advanced))
        ResolveIfNull(glBlendBarrier, "glBlendBarrierNV");
    // The range covers ES 3.0, ES 3.1 and ES 3.1 with the extension pack. The multisampled variant
    // needs both extensions, which is why its test is nested.
    if (level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP && HasGLExtension(kGL_OVR_multiview))
    {
        ResolveIfNull(glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (HasGLExtension(kGL_OVR_multiview_multisampled_render_to_texture))
            ResolveIfNull(glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    ResolveIfNull(glTexImage2DMultisample, "glTexImage2DMultisample");
    ResolveIfNull(glTexStorage2DMultisample, "glTexStorage2DMultisample");
    if (HasGLExtension(kGL_ARB_direct_state_access))
        ResolveIfNull(glGetTextureParameteriv, "glGetTextureParameteriv");
}

void ApiLayerGLES::ReadExtensionNames(GLExtensionNameList& list)
{
    list.clear();
    // An empty list turns off the fallbacks in LoadEntryPoints that depend on an extension, as
    // well as what detection derives from the names.
    if (HasArgument("no-extensions"))
        return;
    const char* renderer = glGetString != nullptr ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
    // Thirteen characters cover the text up to and including the 3, so "Adreno (TM) 330" matches
    // and "Adreno (TM) 530" does not.
    bool adreno3 = renderer != nullptr && std::strncmp(renderer, "Adreno (TM) 3", 13) == 0;
    // ES 2.0 has no indexed query, so the names come as one string that is split. The matching
    // renderers take this path on every GLES level.
    if (m_Level == kGLContextLevelES20 || (IsGLESLevel(m_Level) && adreno3))
    {
        const char* text = glGetString != nullptr ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
        SplitExtensionString(text, list);
        return;
    }
    if (glGetStringi == nullptr)
        return;
    // The count is 0 when the integer query is missing, so the loop is then skipped.
    GLint count = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint i = 0; i < count; ++i)
        if (const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))))
            list.push_back(std::string_view(name));
}

// Asks the driver on each call instead of using the parsed names, which costs time but also finds
// names the parser does not know. Whole names are compared, so "GL_EXT_texture" does not match
// "GL_EXT_texture_storage".
bool ApiLayerGLES::QueryExtension(const char* name) const
{
    if (HasArgument("no-extensions") || name == nullptr)
        return false;
    std::string_view wanted(name);
    if (m_Level == kGLContextLevelES20)
    {
        const char* text = glGetString != nullptr ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
        GLExtensionNameList list(kMemTempAlloc);
        SplitExtensionString(text, list);
        for (std::string_view entry : list)
            if (entry == wanted)
                return true;
        return false;
    }
    if (glGetStringi == nullptr)
        return false;
    GLint count = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (entry != nullptr && wanted == entry)
            return true;
    }
    return false;
}

// GL leaves the variable alone when it rejects the name, so the result is then 0. Use it only for
// names with a single value, since GL writes as many integers as the name has.
GLint ApiLayerGLES::GetInteger(GLenum name) const
{
    GLint value = 0;
    if (glGetIntegerv != nullptr)
        glGetIntegerv(name, &value);
    return value;
}

const char* ApiLayerGLES::GetDriverString(int n) const
{
    if (glGetString == nullptr || n < 0 || n > 3)
        return nullptr;
    // The four names have consecutive values, so 0 to 3 give vendor, renderer, version and
    // extensions.
    return reinterpret_cast<const char*>(glGetString(GL_VENDOR + GLenum(n)));
}

void ReportGLError(const char* context, const char* text, const char* file, int line)
{
    // The record holds only a pointer to this text, so the string must live until LogMessage has
    // returned.
    core::string message = context != nullptr ? core::string(context) + ": " + text : core::string(text);
    LogRecord record;
    record.message = message.c_str();
    record.file = file != nullptr ? file : "";
    record.line = line;
    record.mode = kLogModeAssert;
    LogMessage(record);
}

// Each glGetError call returns one recorded error and clears it, so the loop runs until none is
// left. The result is true when there was none, and also when the function is not loaded.
bool ApiLayerGLES::CheckErrors(const char* context, const char* file, int line)
{
    if (glGetError == nullptr)
        return true;
    const int kMaxReported = 10;
    int reported = 0;
    bool first = true;
    bool clean = true;
    for (;;)
    {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first)
            clean = false;
        first = false;
        ReportGLError(context, GetGLErrorText(error), file, line);
        // The count is raised before the test, so an eleventh error is still reported and then the
        // loop ends. Without a limit, a driver that returns an error on every call would keep it
        // running forever.
        if (++reported > kMaxReported)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", kMaxReported);
            return false;
        }
    }
    return clean;
}

void ApiLayerGLES::SetObjectLabel(int kind, GLuint object, const char* label)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // The function pointers are not tested below, so hasObjectLabels may be true only when the
    // matching function was loaded. The upper bound is the size of the label tables.
    if (!gles.hasObjectLabels || kind < 0 || kind >= 10)
        return;
    // Both calls expect text that ends in a null character, but say so differently: the KHR form
    // by a negative length, the EXT form by 0.
    if (gles.hasKhrDebug)
        glObjectLabel(kLabelKhr[kind], object, -1, label);
    else
        glLabelObjectEXT(kLabelExt[kind], object, 0, label);
}

void ApiLayerGLES::GetObjectLabel(int kind, GLuint object, GLsizei bufferSize, GLsizei* length, char* text)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // On this early return neither `length` nor `text` is written, so the caller should give them
    // a value first.
    if (!gles.hasObjectLabels || kind < 0 || kind >= 10)
        return;
    if (gles.hasKhrDebug)
        glGetObjectLabel(kLabelKhr[kind], object, bufferSize, length, text);
    else
        glGetObjectLabelEXT(kLabelExt[kind], object, bufferSize, length, text);
}

void ApiLayerGLES::InsertDebugMarker(const char* text)
{
    // The length -1 means that the text ends in a null character. Without KHR debug the marker is
    // silently dropped.
    if (GetGraphicsCapsGLES().hasKhrDebug && glDebugMessageInsert != nullptr)
        glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

// Kind 0 hands the commands to the driver and returns, kind 1 waits until the GPU has finished
// them, and other values do nothing.
void ApiLayerGLES::Submit(int kind)
{
    if (kind == 0 && glFlush != nullptr)
        glFlush();
    else if (kind == 1 && glFinish != nullptr)
        glFinish();
}

// Only records the handle; it does not make the context current. An empty handle is refused and
// the previous one is kept.
bool ApiLayerGLES::SetContextHandle(NativeContextHandle handle)
{
    if (handle == kNoNativeContext)
        return false;
    m_Context = handle;
    return true;
}
