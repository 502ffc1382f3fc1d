#pragma once
// Small records and enumerations that travel through the graphics device interface.
// Kept free of heavy includes: GfxDevice.h includes this file everywhere.

#include <cstddef>
#include <cstdint>

// Renderer ids of the device layer.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// The renderers that run GLSL programs through the OpenGL ES device.
inline bool IsGLESRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

// Threading modes of the device layer.
enum GfxThreadingMode : uint32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeNonThreadedClient = 1,
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeLegacyJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    kGfxThreadingModeSplitJobs = 5,
};

// Where the frame's graphics jobs end.
enum GfxJobsSyncPoint : int32_t
{
    kGfxJobsSyncEndOfFrame = 0,
    kGfxJobsSyncAfterScriptUpdate = 1,
    kGfxJobsSyncAfterScriptLateUpdate = 2,
    kGfxJobsSyncWaitForPresent = 3,
};

// Texture ids: 0 means none.
struct TextureID
{
    uint32_t m_ID = 0;
    constexpr TextureID() = default;
    constexpr explicit TextureID(uint32_t id) : m_ID(id) {}
    constexpr bool IsValid() const { return m_ID != 0; }
    constexpr bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
    constexpr bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
};

typedef uint32_t ComputeBufferID;
typedef uint32_t GeometryJobFence;
typedef int32_t GraphicsFormat;       // 0..146, see the texture subsystem's tables
typedef int32_t RenderTextureFormat;
typedef int32_t TextureFormat;
typedef int32_t DepthBufferFormat;
// Constant buffer key: byte size in the high 32 bits, property name id in the low 32 bits.
typedef uint64_t ConstantBufferKey;

inline constexpr int kGraphicsFormatCount = 147;
inline constexpr int kMaxSupportedRenderTargets = 8;
inline constexpr int kShaderStageCount = 6;

enum TextureDimension : int32_t
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = 6,
    kGfxClearAll = 7,
};

enum RenderBufferLoadAction : int32_t
{
    kGfxRTLoadActionLoad = 0,
    kGfxRTLoadActionClear = 1,
    kGfxRTLoadActionDontCare = 2,
};

enum RenderBufferStoreAction : int32_t
{
    kGfxRTStoreActionStore = 0,
    kGfxRTStoreActionResolve = 1,
    kGfxRTStoreActionStoreAndResolve = 2,
    kGfxRTStoreActionDontCare = 3,
};

// Stereo mode of the device.
enum SinglePassStereo : int32_t
{
    kSinglePassStereoNone = 0,
    kSinglePassStereoSideBySide = 1,
    kSinglePassStereoInstancing = 2,
    kSinglePassStereoMultiview = 3,
};

// An integer rectangle: x, y, width, height.
struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectInt& o) const { return !(*this == o); }
};

// A texture bound to a shader stage (16 bytes).
struct GfxTextureBinding
{
    TextureID texture;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    int32_t dimension = 0;
};

struct GfxSamplerBinding
{
    int32_t bindPoint = -1;
    uint32_t samplerState = 0;
};

struct GfxTextureSamplerSettings
{
    int32_t filterMode = 0;
    int32_t anisoLevel = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    float mipBias = 0.0f;
    bool hasMipMaps = false;
    int32_t colorSpace = 0;          // the texture's colour space when rendering in linear, else 0
    int32_t shadowSamplingMode = 2;  // 2 for every texture but shadow-map render textures
};

struct GfxConstantBufferBinding
{
    ConstantBufferKey key = 0;
    int32_t bindPoint = -1;
};

// Fixed-function state descriptors; the devices turn them into device state objects.
struct GfxBlendTargetState
{
    uint8_t writeMask = 15;  // bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0;
};
struct GfxBlendState
{
    GfxBlendTargetState renderTarget[kMaxSupportedRenderTargets];
    bool separateMRTBlend = false;
    bool alphaToMask = false;
};
struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t depthFunc = 4;  // less-or-equal
};
struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 255, writeMask = 255;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};
struct GfxRasterState
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
};

// Device state objects; each device derives its own.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// One sub-mesh of a draw (32 bytes).
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t instanceOffset = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32, "a draw range is 32 bytes");

class GfxBuffer;
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// Names what a buffer draw reads besides its ranges (index buffer and size, streams,
// declaration), so that a device keeping its last draw's input can tell it is drawn again
// without comparing it: draws naming the same owner and version read the same input. The
// owner takes a new version from NextGfxDrawInputVersion whenever any of it changes; the
// versions never repeat, so an owner made where a freed one stood is not taken for it. A
// null owner names nothing.
struct GfxDrawInputIdentity
{
    const void* owner = nullptr;
    uint64_t version = 0;
};
// A version no caller has had before (from any thread).
uint64_t NextGfxDrawInputVersion();
// A name for an input that a caller draws again and again within one loop: made fresh for
// the loop, it cannot stand for the buffers or declaration of another loop, pass or frame,
// even one drawn from the same owner.
inline GfxDrawInputIdentity NewGfxDrawInputIdentity(const void* owner)
{
    return GfxDrawInputIdentity{owner, NextGfxDrawInputVersion()};
}

// A byte range written by UpdateBufferRanges, relative to the mapped span.
struct GfxBufferRange
{
    size_t offset = 0;
    size_t size = 0;
    const void* data = nullptr;
};

struct SparseTextureInfo
{
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
};

// Per-frame parameters handed to the device by the render-surface scale registry.
struct GfxFrameParameters
{
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    int32_t vSyncCount = 0;
};

// Native plug-in callbacks.
typedef void (*NativePluginRenderEventFunc)(int eventId);
typedef void (*NativePluginRenderEventAndDataFunc)(int eventId, void* data);
typedef void (*NativePluginRenderingCallback)(void* userData);
struct RenderSurfaceBase;
// What a plug-in's custom blit is handed with its callback: the source texture (0 when
// none), the destination colour surface (null when none), the command and two arguments.
struct GfxPluginCustomBlitParams
{
    uint32_t sourceTexture = 0;
    uint32_t spare = 0;
    RenderSurfaceBase* destination = nullptr;
    uint32_t command = 0;
    uint32_t argument1 = 0;
    uint32_t argument2 = 0;
};
// Device callbacks: called with 0, then 1 by InvokeRegisteredCallbacks.
class GfxDevice;
typedef void (*GfxDeviceCallback)(GfxDevice& device, int phase);

// A render job run by RunRenderJobs.
struct GfxRenderJob
{
    GfxDevice* device = nullptr;
    void* data = nullptr;
};
typedef void (*GfxRenderJobFunction)(GfxRenderJob& job, void* userData);
