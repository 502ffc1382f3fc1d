/*
 * Gives C++ code Metal's enumerations, option bits and small geometry structs without including
 * Apple's headers. The enumerators carry explicit numbers because they stand for the platform's
 * own values, so renumbering one changes what it means to Metal. The enums are unscoped and 32
 * bits wide: they turn into integers by themselves, but an integer needs a cast to come back.
 * MTLOrigin and MTLSize use 32-bit fields where Metal's own use word-sized ones, so values cross
 * over field by field, not by a memory copy.
 */
#pragma once
// Metal's enumerations and small value types, with the numeric values the platform
// gives them, as far as the engine uses them.

#include <cstdint>

// In the pairs up to ETC2 and again from BGRA10_XR, the sRGB format is the linear one plus 1, as
// in 70 and 71. ASTC differs: the sRGB formats come first and the LDR ones lie 18 higher, so 4x4
// goes from 186 to 204. Code that converts between them must treat ASTC apart.
enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatRG8Unorm_sRGB = 31,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Unorm = 60,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRGB9E5Float = 93,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Unorm = 110,
    MTLPixelFormatRGBA16Uint = 113,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatASTC_4x4_sRGB = 186,
    MTLPixelFormatASTC_5x5_sRGB = 188,
    MTLPixelFormatASTC_6x6_sRGB = 190,
    MTLPixelFormatASTC_8x8_sRGB = 194,
    MTLPixelFormatASTC_10x10_sRGB = 198,
    MTLPixelFormatASTC_12x12_sRGB = 200,
    MTLPixelFormatASTC_4x4_LDR = 204,
    MTLPixelFormatASTC_5x5_LDR = 206,
    MTLPixelFormatASTC_6x6_LDR = 208,
    MTLPixelFormatASTC_8x8_LDR = 212,
    MTLPixelFormatASTC_10x10_LDR = 216,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatGBGR422 = 240,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
    MTLPixelFormatBGRA10_XR = 552,
    MTLPixelFormatBGRA10_XR_sRGB = 553,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
};

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureTypeCubeArray = 6,
    MTLTextureType3D = 7,
};

enum MTLStorageMode : uint32_t
{
    MTLStorageModeShared = 0,
    MTLStorageModeManaged = 1,
    MTLStorageModePrivate = 2,
    MTLStorageModeMemoryless = 3,
};

enum MTLCPUCacheMode : uint32_t
{
    MTLCPUCacheModeDefaultCache = 0,
    MTLCPUCacheModeWriteCombined = 1,
};

// Resource options: the CPU cache mode in bits 0-3, the storage mode in bits 4-7.
typedef uint32_t MTLResourceOptions;
// Options of 0 mean shared storage with the default CPU cache, since both enumerations start
// there.
inline constexpr uint32_t MTLResourceStorageModeShift = 4;
inline constexpr MTLResourceOptions MTLResourceCPUCacheModeWriteCombined = 1;
inline constexpr MTLResourceOptions MTLResourceStorageModePrivate = MTLStorageModePrivate << MTLResourceStorageModeShift;
// Shifts the cache bits out and masks off everything above bit 7. Private storage with write
// combining is 2 << 4 | 1 = 33, and 33 >> 4 gives 2 again. The cast does not check that the four
// bits name an enumerator.
inline MTLStorageMode MTLStorageModeFromOptions(MTLResourceOptions options) { return MTLStorageMode((options >> MTLResourceStorageModeShift) & 0xF); }

// Bits: 1 shader read, 2 shader write, 4 render target, 16 pixel format view.
typedef uint32_t MTLTextureUsage;
// The usages are single bits and combine with |: a render target that shaders read later has 1 | 4
// = 5.
inline constexpr MTLTextureUsage MTLTextureUsageShaderRead = 1;
inline constexpr MTLTextureUsage MTLTextureUsageShaderWrite = 2;
inline constexpr MTLTextureUsage MTLTextureUsageRenderTarget = 4;
inline constexpr MTLTextureUsage MTLTextureUsagePixelFormatView = 16;

enum MTLPurgeableState : uint32_t
{
    MTLPurgeableStateKeepCurrent = 1,
    MTLPurgeableStateNonVolatile = 2,
    MTLPurgeableStateVolatile = 3,
    MTLPurgeableStateEmpty = 4,
};

enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3,
    MTLStoreActionUnknown = 4,
};

// The values work as bit sets, with 1 for less, 2 for equal and 4 for greater. LessEqual is 1 | 2
// = 3 and Always is 7, so 7 - value is the inverse test: 7 - 1 = 6 turns Less into GreaterEqual.
enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};

// From 1 to 27 each group of three holds 2, 3 and 4 components, so the count is (value - 1) % 3 +
// 2: UShort3Normalized is 20, and 19 % 3 + 2 = 3. From 28 to 39 the 32-bit types run in fours,
// counted by (value - 28) % 4 + 1. The single components from 45 to 53 fit neither rule.
enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1, MTLVertexFormatUChar3 = 2, MTLVertexFormatUChar4 = 3,
    MTLVertexFormatChar2 = 4, MTLVertexFormatChar3 = 5, MTLVertexFormatChar4 = 6,
    MTLVertexFormatUChar2Normalized = 7, MTLVertexFormatUChar3Normalized = 8, MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatChar2Normalized = 10, MTLVertexFormatChar3Normalized = 11, MTLVertexFormatChar4Normalized = 12,
    MTLVertexFormatUShort2 = 13, MTLVertexFormatUShort3 = 14, MTLVertexFormatUShort4 = 15,
    MTLVertexFormatShort2 = 16, MTLVertexFormatShort3 = 17, MTLVertexFormatShort4 = 18,
    MTLVertexFormatUShort2Normalized = 19, MTLVertexFormatUShort3Normalized = 20, MTLVertexFormatUShort4Normalized = 21,
    MTLVertexFormatShort2Normalized = 22, MTLVertexFormatShort3Normalized = 23, MTLVertexFormatShort4Normalized = 24,
    MTLVertexFormatHalf2 = 25, MTLVertexFormatHalf3 = 26, MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28, MTLVertexFormatFloat2 = 29, MTLVertexFormatFloat3 = 30, MTLVertexFormatFloat4 = 31,
    MTLVertexFormatInt = 32, MTLVertexFormatInt2 = 33, MTLVertexFormatInt3 = 34, MTLVertexFormatInt4 = 35,
    MTLVertexFormatUInt = 36, MTLVertexFormatUInt2 = 37, MTLVertexFormatUInt3 = 38, MTLVertexFormatUInt4 = 39,
    MTLVertexFormatUChar = 45, MTLVertexFormatChar = 46, MTLVertexFormatUCharNormalized = 47, MTLVertexFormatCharNormalized = 48,
    MTLVertexFormatUShort = 49, MTLVertexFormatShort = 50, MTLVertexFormatUShortNormalized = 51, MTLVertexFormatShortNormalized = 52,
    MTLVertexFormatHalf = 53,
};

enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

enum MTLDepthClipMode : uint32_t
{
    MTLDepthClipModeClip = 0,
    MTLDepthClipModeClamp = 1,
};

enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

enum MTLSamplerMinMagFilter : uint32_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

// NotMipmapped takes 0, so Nearest and Linear lie one higher here than in MTLSamplerMinMagFilter,
// and a value cannot be cast from one to the other.
enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
    MTLSamplerAddressModeClampToZero = 4,
};

enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

// An index takes 2 << value bytes: 2 for UInt16 and 4 for UInt32.
enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

// The values rise as the buffer moves on, and both end states come last, so status >= Completed
// means the buffer has finished, with or without an error.
enum MTLCommandBufferStatus : uint32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
    MTLCommandBufferStatusError = 5,
};

// The iOS feature sets the engine asks about.
enum MTLFeatureSet : uint32_t
{
    // The numbers do not follow family or version: GPUFamily3_v1 is 4 and GPUFamily1_v3 is 5. Ask
    // about a set by name, not with < or >.
    MTLFeatureSet_iOS_GPUFamily1_v1 = 0,
    MTLFeatureSet_iOS_GPUFamily2_v1 = 1,
    MTLFeatureSet_iOS_GPUFamily1_v2 = 2,
    MTLFeatureSet_iOS_GPUFamily2_v2 = 3,
    MTLFeatureSet_iOS_GPUFamily3_v1 = 4,
    MTLFeatureSet_iOS_GPUFamily1_v3 = 5,
    MTLFeatureSet_iOS_GPUFamily2_v3 = 6,
    MTLFeatureSet_iOS_GPUFamily3_v2 = 7,
};

struct MTLOrigin
{
    uint32_t x = 0, y = 0, z = 0;
};

struct MTLSize
{
    uint32_t width = 0, height = 0, depth = 0;
};

struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};

// A flat region still needs a depth of 1, because a depth of 0 covers nothing: (8, 4, 32, 16)
// gives origin {8, 4, 0} and size {32, 16, 1}.
inline MTLRegion MTLRegionMake2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height) { return MTLRegion{{x, y, 0}, {width, height, 1}}; }
inline MTLRegion MTLRegionMake3D(uint32_t x, uint32_t y, uint32_t z, uint32_t width, uint32_t height, uint32_t depth) { return MTLRegion{{x, y, z}, {width, height, depth}}; }

struct MTLRange
{
    uint32_t location = 0, length = 0;
};

struct MTLClearColor
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};

struct MTLViewport
{
    double originX = 0.0, originY = 0.0, width = 0.0, height = 0.0, znear = 0.0, zfar = 1.0;
};

// The unsigned fields hold no negative origin, so a rectangle that starts left of or above the
// target must be clipped first; -4 would become 4294967292.
struct MTLScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct MTLSizeAndAlign
{
    uint64_t size = 0, align = 0;
};

// Layout of one pixel format in memory: a block of blockWidth x blockHeight texels takes
// blockBytes (1 x 1 for plain formats). Zero bytes for the invalid format.
struct MTLPixelFormatLayout
{
    // A size that is no multiple of the block rounds up to whole blocks: 10 texels at a blockWidth
    // of 8 need 2 blocks.
    uint32_t blockBytes = 0, blockWidth = 1, blockHeight = 1;
    // PVRTC images are at least two blocks wide and high.
    uint32_t minimumBlocks = 1;
};
MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format);
bool MTLIsDepthOrStencilFormat(MTLPixelFormat format);
bool MTLIsSRGBFormat(MTLPixelFormat format);
