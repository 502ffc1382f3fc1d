#pragma once
// ApiLayerGLES: every OpenGL ES call of the backend goes through this record. It holds
// the table of entry points resolved by name, a shadow copy of the GL state it last set
// (so that redundant binds and enables never reach the driver) and the native context
// it serves.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLESTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

// Desktop-only enums used by the desktop context levels.
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif
#ifndef GL_POLYGON_OFFSET_LINE
#define GL_POLYGON_OFFSET_LINE 0x2A02
#endif
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_LINE
#define GL_LINE 0x1B01
#endif
#ifndef GL_FILL
#define GL_FILL 0x1B02
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif
#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_LINE_SMOOTH
#define GL_LINE_SMOOTH 0x0B20
#endif
#ifndef GL_MAX_TRANSFORM_FEEDBACK_BUFFERS
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70
#endif
#ifndef GL_CLIP_DISTANCE0
#define GL_CLIP_DISTANCE0 0x3000
#endif

// The native context a layer serves; the sentinel stands for "no context".
typedef uintptr_t NativeContextHandle;
inline constexpr NativeContextHandle kNoNativeContext = 0xDEADDEADDEADDEADull;

// Resolves one entry point by name from the GLES library (opened once); null when absent.
void* GetGLProcAddress(const char* name);

// Test seam: the native context the platform reports as current on this thread.
typedef NativeContextHandle (*CurrentNativeContextFunc)();
void SetCurrentNativeContextFunc(CurrentNativeContextFunc func);
NativeContextHandle GetCurrentNativeContext();

// Cached capability switches: bit index of GLESCap in the switch word.
enum GLESCap : int
{
    kGLESCapBlend = 0,
    kGLESCapCullFace,
    kGLESCapDebugOutput,
    kGLESCapDebugOutputSynchronous,
    kGLESCapDepthTest,
    kGLESCapDither,
    kGLESCapFramebufferSRGB,
    kGLESCapLineSmooth,
    kGLESCapMultisample,
    kGLESCapPolygonOffsetFill,
    kGLESCapPolygonOffsetLine,
    kGLESCapRasterizerDiscard,
    kGLESCapSampleAlphaToCoverage,
    kGLESCapScissorTest,
    kGLESCapStencilTest,
    kGLESCapTextureCubeMapSeamless,
    kGLESCapProgramPointSize,
    kGLESCapDepthClamp,
    kGLESCapCount
};
GLenum GetGLEnumOfCap(GLESCap cap);

// Buffer kinds; the index selects the GL target.
enum GLESBufferKind : int
{
    kGLESBufferIndex = 0,
    kGLESBufferVertex = 1,
    kGLESBufferCopyWrite = 2,
    kGLESBufferCopyRead = 3,
    kGLESBufferDispatchIndirect = 4,
    kGLESBufferDrawIndirect = 5,
    kGLESBufferUniform = 6,
    kGLESBufferTransformFeedback = 7,
    kGLESBufferShaderStorage = 8,
    kGLESBufferAtomicCounter = 9,
    kGLESBufferKindCount = 10
};
GLenum GetGLTargetOfBufferKind(int kind);

inline constexpr int kGLESMaxTextureUnits = 32;
inline constexpr int kGLESMaxVertexAttributes = 15;
inline constexpr int kGLESMaxUniformBufferBindings = 64;
inline constexpr int kGLESMaxTransformFeedbackBindings = 4;
inline constexpr int kGLESMaxStorageBufferBindings = 24;
inline constexpr int kGLESMaxAtomicCounterBindings = 8;
inline constexpr GLuint kGLESUnknownName = 0xFFFFFFFFu;

// GL objects whose deletion the layer reports, so that framebuffers naming them go too.
enum GLESDeletedObjectKind
{
    kGLESDeletedTexture,
    kGLESDeletedRenderbuffer,
    kGLESDeletedFramebuffer,
};
typedef void (*GLESObjectDeletedCallback)(void* user, GLESDeletedObjectKind kind, GLuint name);

// A framebuffer or vertex-array name with the native context that created it.
struct GLESContextObject
{
    GLuint name = kGLESUnknownName;
    NativeContextHandle context = kNoNativeContext;
    bool operator==(const GLESContextObject&) const = default;
};

// What ApiLayerGLES::ResetState needs of the context it re-synchronises.
struct GLESContextRecord
{
    GLESContextObject defaultFramebuffer{0, kNoNativeContext};
    GLESContextObject defaultVertexArray{0, kNoNativeContext};
};

// The engine's stencil descriptor: 0 enabled, 1 read mask, 2 write mask, 4 front compare,
// 5 front pass, 6 front fail, 7 front depth-fail, 8-11 the same for back faces.
struct GfxStencilStateDesc
{
    uint8_t bytes[12] = {};
};

struct GLESStencilState
{
    uint8_t source[12] = {};
    uint16_t frontCompare = 0, frontPass = 0, frontFail = 0, frontDepthFail = 0;
    uint16_t backCompare = 0, backPass = 0, backFail = 0, backDepthFail = 0;
};
GLESStencilState ConvertStencilState(const GfxStencilStateDesc& desc);

// The engine's blend descriptor with the GL values of each render target. kind bit 0: a
// min or max operation; bit 1: an advanced blend equation.
struct GLESBlendState
{
    GfxBlendState source;
    struct Target
    {
        uint16_t sourceColor = GL_ONE, destinationColor = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
        uint16_t colorOperation = GL_FUNC_ADD, alphaOperation = GL_FUNC_ADD, kind = 0;
    } targets[kMaxSupportedRenderTargets];
    bool blendingNeeded = false;
};
GLESBlendState ConvertBlendState(const GfxBlendState& desc);
GLenum TranslateBlendFactor(int code);
GLenum TranslateBlendOperation(int code);
GLenum TranslateCompareFunction(int code);
GLenum TranslateStencilOperation(int code);
GLenum TranslateTopology(int code);

struct GLESDebugMarker;
struct GLESDeviceState;

class ApiLayerGLES
{
public:
    ApiLayerGLES();
    ~ApiLayerGLES();
    ApiLayerGLES(const ApiLayerGLES&) = delete;
    ApiLayerGLES& operator=(const ApiLayerGLES&) = delete;

#define GLES_ENTRY(name, type) type name = nullptr;
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.inc"
#undef GLES_ENTRY

    // Brings the layer up for the current native context; may lower the level.
    void Init(GLContextLevel& level);
    void LoadQueryEntryPoints();
    void LoadEntryPoints(GLContextLevel level);
    void ReadExtensionNames(GLExtensionNameList& list);
    bool QueryExtension(const char* name) const;
    GLint GetInteger(GLenum name) const;
    const char* GetDriverString(int n) const;

    // True when GL reported no error; reports at most 11 errors per call.
    bool CheckErrors(const char* context, const char* file, int line);
    void SetObjectLabel(int kind, GLuint object, const char* label);
    void GetObjectLabel(int kind, GLuint object, GLsizei bufferSize, GLsizei* length, char* text);
    void InsertDebugMarker(const char* text);
    void Submit(int kind);

    // Told of every texture and renderbuffer the layer deletes, before the deletion, and of
    // objects others delete through ObjectDeletedElsewhere. None: nobody is told.
    void SetObjectDeletedCallback(GLESObjectDeletedCallback callback, void* user)
    {
        m_ObjectDeleted = callback;
        m_ObjectDeletedUser = user;
    }
    // An object of the current context deleted outside the layer (by the one that made it):
    // the layer forgets it wherever it is bound and tells the callback.
    void ObjectDeletedElsewhere(GLESDeletedObjectKind kind, GLuint name);

    bool SetContextHandle(NativeContextHandle handle);
    NativeContextHandle GetContextHandle() const { return m_Context; }
    GLContextLevel GetLevel() const { return m_Level; }

    // Cached state (skipped while the cache is valid and already holds the value).
    void Enable(GLESCap cap);
    void Disable(GLESCap cap);
    bool IsCapEnabled(GLESCap cap) const { return (m_CapSwitches >> cap) & 1; }
    void UseProgram(GLuint program, bool hasTessellation = false);
    void ActiveTexture(int unit);
    void BindTexture(GLuint texture, GLenum target);
    void BindTextureOnUnit(int unit, GLuint texture, GLenum target);
    void UnbindTextureEverywhere(GLuint texture);
    GLenum BindBuffer(GLuint buffer, int kind);
    void UnbindBuffer(int kind);
    void BindIndexedBuffer(int kind, int index, GLuint buffer);
    // Kind 0; a bind that reaches GL marks the device's built-in matrices dirty.
    void BindIndexBuffer(GLuint buffer);
    void BindUniformBuffer(int index, GLuint buffer) { BindIndexedBuffer(kGLESBufferUniform, index, buffer); }
    void BindTransformFeedbackBuffer(int index, GLuint buffer) { BindIndexedBuffer(kGLESBufferTransformFeedback, index, buffer); }
    void BindStorageBuffer(int index, GLuint buffer) { BindIndexedBuffer(kGLESBufferShaderStorage, index, buffer); }
    void BindAtomicCounterBuffer(int index, GLuint buffer) { BindIndexedBuffer(kGLESBufferAtomicCounter, index, buffer); }
    void BindSampler(int unit, GLuint sampler);
    void SetPatchVertices(int count);
    // The device state whose matricesDirty index-buffer binds raise (null: none).
    void SetDeviceState(GLESDeviceState* state) { m_DeviceState = state; }
    // Binding point 0 is the draw framebuffer, 1 the read framebuffer.
    void BindFramebuffer(int bindingPoint, GLESContextObject framebuffer);
    void BindVertexArray(GLESContextObject vertexArray);
    // A new vertex array owned by the context this layer serves ({0, context} when the
    // driver has no vertex arrays).
    GLESContextObject GenVertexArray();
    // False for a name of another context: GL is asked about the invalid name instead.
    bool IsVertexArray(GLESContextObject vertexArray);
    // Deletes the array (only in its own context) and forgets it when bound; the pair
    // becomes {0, no context}.
    void DeleteVertexArray(GLESContextObject& vertexArray);
    void SetStencilState(const GLESStencilState* state, int reference);
    void SetCullMode(int mode);
    void SetWireframe(bool on);
    void SetClipDistances(uint32_t mask);
    void Clear(GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth);
    void SetVertexAttribute(int location, GLuint buffer, int format, int components, int stride, uint64_t offset);
    void DisableVertexAttribute(int location);

    // Draws; the topology codes are the engine's (0 triangles .. 5 points). ES has no
    // quads: they are drawn as two triangles each through converted indices (the indexed
    // form reads the bound index buffer back), and refused by the indirect draws.
    void DrawArrays(int topology, int first, int count, int instances);
    // Index format 4 means 32-bit indices, anything else 16-bit.
    void DrawElements(int topology, uint64_t indexOffset, int indexCount, int baseVertex, int instances, int indexFormat);
    void DrawTransformFeedback(int topology, int count);
    void DrawArraysIndirect(int topology, GLuint buffer, uint64_t offset);
    void DrawElementsIndirect(int topology, GLuint buffer, uint64_t offset, int indexFormat);
    void Dispatch(int x, int y, int z);
    void DispatchIndirect(GLuint buffer, uint64_t offset);
    // Full re-synchronisation with the driver for the given context.
    void ResetState(const GLESContextRecord& context);
    bool IsCacheValid() const { return m_CacheValid; }
    void InvalidateCache() { m_CacheValid = false; }

    // Buffer helpers: bind by kind first, upload through the returned target.
    GLuint CreateBuffer(int kind, GLsizeiptr size, const void* data, GLenum usage);
    void BufferData(GLuint name, int kind, GLsizeiptr size, const void* data, GLenum usage);
    void BufferSubData(GLuint name, int kind, GLintptr offset, GLsizeiptr size, const void* data);
    void ClearBuffer(GLuint name, int kind, GLintptr offset, GLsizeiptr length);
    // Null when mapping is unavailable or the driver refuses.
    void* MapBufferRange(GLuint name, int kind, GLintptr offset, GLsizeiptr length, GLbitfield access);
    void UnmapBuffer(GLuint name, int kind);
    void FlushMappedBufferRange(GLuint name, int kind, GLintptr offset, GLsizeiptr length);
    // The destination is bound as the copy-write kind, the source to GL_COPY_READ_BUFFER.
    void CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset, GLsizeiptr size);
    void DeleteBuffer(GLuint& name);

    // Textures and samplers; every call that binds a texture restores the unit's binding.
    const TranslationTablesGLES& GetTables() const { return m_Tables; }
    TranslationTablesGLES& GetTablesForTests() { return m_Tables; }
    GLuint GenTexture();
    GLuint CreateTexture(GLenum target, int format, int mipCount, int samples, int width, int height, int depth);
    int CreateTextureStorage(GLuint texture, GLenum target, int format, int mipCount, int samples, int width, int height, int depth);
    bool CreateSparseTexture(GLenum target, int levels, int format, int width, int height, int& tileWidth, int& tileHeight, int& sparseLevels);
    void CommitTexturePages(GLenum target, int level, int x, int y, int z, int width, int height, int depth, bool commit);
    void AttachTextureBuffer(GLuint texture, int format, GLuint buffer);
    void UploadTextureLevel(GLuint texture, GLenum target, int faceOrSlice, int format, int level, int width, int height, int depth, int imageSize, const void* data);
    void UploadTextureRegion(GLuint texture, GLenum target, int format, int level, int x, int y, int z, int width, int height, int depth, int imageSize, const void* data);
    void CopyTextureRegion(GLuint source, GLenum sourceTarget, int sourceLevel, int sourceX, int sourceY, int sourceSlice,
        GLuint destination, GLenum destinationTarget, int destinationLevel, int destinationX, int destinationY, int destinationSlice,
        int width, int height, int sliceCount, int levelCount);
    void GenerateMipmaps(GLuint texture, GLenum target);
    void ApplySamplerState(GLenum target, const GLESSamplerDesc& desc, int srgbDecode);
    void SetTextureSwizzle(GLenum target, int r, int g, int b, int a);
    GLuint CreateSampler(GLenum target, int filter, int wrapU, int wrapV, int wrapW, int anisotropy, bool keepSRGBDecode);
    void DeleteSampler(GLuint& name);
    void DeleteTexture(GLuint& name);
    GLenum ResolveTextureTarget(int dimension, GLuint texture);

    // Framebuffers and renderbuffers; blits restore every binding they touch.
    GLESContextObject GenFramebuffer();
    GLESContextObject GetFramebufferBinding(int bindingPoint) const { return m_Framebuffers[bindingPoint == 0 ? 0 : 1]; }
    void DeleteFramebuffer(GLESContextObject& framebuffer, GLESContextObject fallback);
    void BlitFramebuffer(GLESContextObject source, int bufferSelector, GLESContextObject destination, GLESContextObject intermediate,
        int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destinationX, int destinationY, int destinationWidth, int destinationHeight, int maskSelector);
    void CopyFramebuffer(GLESContextObject source, int bufferSelector, GLESContextObject destination, int width, int height, int maskSelector);
    GLuint CreateRenderbuffer(int samples, int format, int width, int height);
    void DeleteRenderbuffer(GLuint& name);
    void DrawBuffers(int count, const GLenum* buffers);
    // glInvalidateFramebuffer, or glDiscardFramebufferEXT where only that exists (both fill
    // the same entry point); does nothing for an empty list or without either.
    void InvalidateFramebuffer(GLenum target, int count, const GLenum* attachments);
    struct AttachmentInfo
    {
        GLint objectType = 0;
        GLenum framebufferTarget = 0;
        GLint objectName = 0;
    };
    AttachmentInfo GetAttachmentInfo(GLESContextObject framebuffer, GLenum attachment);
    // The texture attached as colour attachment 0 of a framebuffer that code outside this
    // layer made and may have bound itself (0 when it is no texture, and for the default
    // framebuffer). The GL binding is put back as GL had it, whatever this layer last bound.
    GLuint GetForeignFramebufferColorTexture(GLuint framebuffer);
    // Red, green, blue, alpha, depth and stencil bits, samples, sample buffers, coverage
    // samples and coverage buffers; unknown ones stay 0.
    void QueryFramebufferBits(GLint bits[10]);
    void AttachTexture(const struct RenderTargetDescGLES& desc, const struct RenderSurfaceGLES& surface, GLenum attachment,
        const struct GLESTextureRecord& texture, GLenum target, bool multiviewAllowed);

    GLuint GetCurrentProgram() const { return m_Program; }
    GLuint GetBoundBuffer(int kind) const { return m_BufferSlots[kind]; }
    GLuint GetBoundTexture(int unit) const { return m_Units[unit].texture; }
    GLuint GetBoundSampler(int unit) const { return m_Units[unit].sampler; }
    int GetPatchVertices() const { return m_PatchVertices; }

private:
    friend struct ApiLayerGLESTestAccess;
    friend class ApiLayerGLESTextureBindingScope;
    void ApplyCap(GLESCap cap, bool on);
    // Binds to the kind's own target, never through the upload kind (indirect arguments).
    void BindBufferToOwnTarget(GLuint buffer, int kind);
    GLenum GetDrawMode(int topology) const;
    bool DrawsQuadsAsTriangles(int topology) const { return topology == kPrimitiveQuads && !m_ProgramHasTessellation; }
    // Draws converted quad indices from the layer's own index buffer and binds
    // `restoreIndexBuffer` again afterwards.
    void DrawQuadTriangles(const void* indices, size_t indexCount, bool wide, int baseVertex, int instances, GLuint restoreIndexBuffer);

    NativeContextHandle m_Context = kNoNativeContext;
    GLESObjectDeletedCallback m_ObjectDeleted = nullptr;
    void* m_ObjectDeletedUser = nullptr;
    uintptr_t m_ResetThread = 0;
    GLContextLevel m_Level = kGLContextLevelNone;
    GLESDebugMarker* m_DebugMarker = nullptr;

    bool m_CacheValid = false;
    uint32_t m_CapSwitches = 0;
    GLuint m_Program = 0;
    bool m_ProgramHasTessellation = false;
    int m_ActiveUnit = -1;
    struct Unit
    {
        GLuint texture = 0;
        GLenum target = GL_TEXTURE_2D;
        GLuint sampler = kGLESUnknownName;
    } m_Units[kGLESMaxTextureUnits];
    GLuint m_BufferSlots[kGLESBufferKindCount] = {};
    GLuint m_UniformSlots[kGLESMaxUniformBufferBindings] = {};
    GLuint m_TransformFeedbackSlots[kGLESMaxTransformFeedbackBindings] = {};
    GLuint m_StorageSlots[kGLESMaxStorageBufferBindings] = {};
    GLuint m_AtomicCounterSlots[kGLESMaxAtomicCounterBindings] = {};
    GLESContextObject m_Framebuffers[2];
    GLESContextObject m_VertexArray;
    uint32_t m_EnabledAttributes = 0;
    struct VertexAttribute
    {
        GLuint buffer = 0;
        uint16_t format = 0;
        uint8_t components = 0;
        int32_t stride = -1;
        uint64_t offset = 0;
        bool operator==(const VertexAttribute&) const = default;
    } m_Attributes[kGLESMaxVertexAttributes];
    const GLESStencilState* m_StencilState = nullptr;
    int m_StencilReference = -1;
    int m_CullMode = -1;
    int m_Wireframe = -1;
    uint32_t m_ClipDistances = 0;
    int m_PatchVertices = -1;
    GLESDeviceState* m_DeviceState = nullptr;
    TranslationTablesGLES m_Tables;
    bool m_TargetResolved[8] = {};
    GLuint m_QuadIndexBuffer = 0;
    std::vector<uint16_t> m_QuadIndices16;
    std::vector<uint32_t> m_QuadIndices32;
};

// Remembers what the active unit holds and binds it again on leaving.
class ApiLayerGLESTextureBindingScope
{
public:
    ApiLayerGLESTextureBindingScope(ApiLayerGLES& api, GLuint texture, GLenum target)
        : m_Api(api), m_Unit(std::max(api.m_ActiveUnit, 0))
    {
        if (api.m_ActiveUnit < 0)
            api.ActiveTexture(0);
        m_Texture = api.m_Units[m_Unit].texture;
        m_Target = api.m_Units[m_Unit].target;
        api.BindTexture(texture, target);
    }
    ~ApiLayerGLESTextureBindingScope()
    {
        m_Api.ActiveTexture(m_Unit);
        m_Api.BindTexture(m_Texture, m_Target);
    }

private:
    ApiLayerGLES& m_Api;
    int m_Unit;
    GLuint m_Texture;
    GLenum m_Target;
};

// Lets tests set what Init would have settled.
struct ApiLayerGLESTestAccess
{
    static void SetLevel(ApiLayerGLES& api, GLContextLevel level) { api.m_Level = level; }
};

// The layer last initialised; helpers that are not handed a layer use it.
ApiLayerGLES* GetCurrentApiLayerGLES();
void SetCurrentApiLayerGLES(ApiLayerGLES* layer);

// The index-buffer workaround re-binds this array buffer after every index buffer bind.
void ForgetRememberedArrayBuffer();

// Logs one GL error in the assertion class.
void ReportGLError(const char* context, const char* text, const char* file, int line);

#define GLES_CHECK(api, context) (api).CheckErrors(context, __FILE__, __LINE__)
