#pragma once
// GraphicsCaps: what the graphics hardware and driver can do. One process-wide record,
// built with safe defaults, filled by the backend while the real device is created,
// finished by InitializeGfxDevice and read by every graphics subsystem.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

enum FormatUsage : int
{
    kUsageSample = 0,
    kUsageLinear = 1,
    kUsageRender = 3,
    kUsageBlend = 4,
    kUsageMSAA2x = 9,
    kUsageMSAA4x = 10,
    kUsageMSAA8x = 11,
};

enum ShaderRequirementBits : uint32_t
{
    kShaderRequireMRT4 = 1u << 3,
    kShaderRequireMRT8 = 1u << 4,
    kShaderRequire2DArray = 1u << 10,
    kShaderRequireInstancing = 1u << 11,
    kShaderRequireCompute = 1u << 14,
    kShaderRequireRandomWrite = 1u << 15,
    kShaderRequireTessellation = 1u << 17,
    kShaderRequireMSAATexture = 1u << 20, // programs sample multisampled textures
};

inline constexpr uint32_t kDefaultFormatUsage = 274;  // usages 1, 4 and 8

// Texture copy support bits.
enum CopyTextureSupport : uint32_t
{
    kCopyTextureRenderTextureToTexture = 0x10,
};

struct GraphicsCaps
{
    GraphicsCaps();

    core::string rendererString;
    core::string vendorString;
    core::string versionString;
    core::string driverVersionString;
    core::string apiName;
    uint32_t vendorID = 0;
    uint32_t rendererID = 0;
    uint32_t shaderCaps = 1;
    int32_t activeTier = 2;
    float videoMemoryMB = 16.0f;
    bool usesOpenGLTextureCoords = false;  // clip-space depth runs from -1 to 1
    bool usesReverseZ = false;
    int32_t maxAnisoLevel = 1;
    int32_t maxTextureUnits = 8;
    int32_t maxConstantBufferSize = 0;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxTextureArraySlices = 1;
    int32_t maxMRTs = 1;
    int32_t maxRandomWriteTargets = 0;
    int32_t maxVertexAttributes = 16;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    uint32_t minBufferSize = 0;  // smallest buffer the GLES buffer pool hands out
    // Largest compute buffer in bytes; larger ones are refused before they reach the device.
    uint64_t maxComputeBufferSize = uint64_t(INT32_MAX);

    // Per vertex channel format: the component counts it may be used with (bit n-1 for n).
    int32_t vertexFormatMasks[14] = {};
    // Skinned meshes may keep positions, normals and tangents in formats other than float.
    bool hasNonFloatSkinnedPositions = false;
    // The GPU program types this device runs, in order of preference.
    int32_t gpuProgramTypes[8] = {};
    int32_t gpuProgramTypeCount = 0;

    // Feature flags.
    bool hasAnisoFilter = false;
    bool has32BitIndexBuffer = true;
    // The device draws quads itself; without it procedural quads go through the shared
    // quad index buffer as triangles.
    bool hasQuadTopology = false;
    bool hasMipLevelBias = true;
    bool hasMultiSample = true;
    bool hasSRGBReadWrite = true;
    bool hasBlendMinMax = true;
    // Blend operations beyond min and max, and independent blending per render target.
    bool hasBlendLogicOps = false;
    bool hasAdvancedBlend = false;
    bool hasSeparateMRTBlend = true;
    bool hasComputeShaders = false;
    // Compute programs may write skinned vertices into vertex buffers, and blend shapes may
    // be applied on the GPU.
    bool hasComputeSkinning = false;
    bool hasGPUBlendShapes = false;
    bool hasBufferCopy = false;
    // Texture copies the device can do (kCopyTexture* bits).
    uint32_t copyTextureSupport = 0;
    bool hasInstancing = false;
    // Single-pass stereo the device renders: 0 none, 1 single-pass, 3 multiview.
    int32_t singlePassStereoMode = 0;
    // Instances a runtime-sized instancing array may carry per draw; -1 for no limit.
    int32_t maxInstancesForRuntimeArrays = -1;
    bool hasRenderTargetArrayIndexFromAnyShader = false;
    // Non-power-of-two textures: 0 none, 1 only without mipmaps, 2 full; and whether
    // compressed formats still need power-of-two sizes below full support.
    int32_t npotSupport = 2;
    bool npotCompressedNeedsPowerOfTwo = false;
    bool hasMirrorOnceWrap = true;
    // Render textures (and with them image effects and grab passes) work when above 0.
    int32_t renderTextureSupport = 1;
    // Render targets: which kinds of render texture the device can create and bind.
    bool hasMipmappedRenderTextures = true;
    int32_t npotRenderTextureSupport = 2;  // 0 none, 2 full
    bool hasRenderToCubemap = true;
    // Drivers that want each cube face cleared before a full-face draw (two conditions
    // the backend reports apart).
    bool clearsBeforeCubeFaceDraw[2] = {false, false};
    bool hasDepthCubemaps = false;
    bool has3DTextures = true;
    // Shaders can light objects per pixel from light probe proxy volumes' 3D SH textures.
    bool hasLightProbeProxyVolumes = true;
    bool has3DRenderTextures = true;
    bool has2DArrayTextures = true;
    bool hasCubemapArrayTextures = false;
    bool hasDepthRenderTextures = true;
    bool hasDepthTextures = true;  // depth surfaces can be sampled
    // Shadows: shadow maps can be rendered (depth surfaces that are sampled later), and
    // shaders can sample them with a depth comparison; without both no real-time shadows
    // are drawn. Soft shadows are ruled out where their filtering is beyond the device.
    bool hasShadowMaps = true;
    bool hasShadowComparisonSampling = true;
    bool softShadowsUnsupported = false;
    // Shadow map kinds: cube maps for point lights, cube maps with comparison sampling,
    // 8-bit colour cube maps preferred over float ones, bilinear comparison sampling, and
    // a depth bias the device applies at half strength (so the engine doubles it).
    bool hasPointLightShadows = true;
    bool hasNativeCubeShadowMaps = false;
    bool prefersColorCubeShadowMaps = false;
    bool hasBilinearShadowSampling = false;
    bool doublesShadowBias = false;
    // Depth drawn a second time over a depth buffer a deferred pass already filled (the
    // objects handed back to forward rendering) can fight the first draw; such a device
    // asks for a global depth bias of one during that pass.
    bool needsLeftoversDepthBias = false;
    bool hasMultiSample2DArray = false;
    bool hasBindMultisampledTexture = false;
    bool hasBindMultisampledTexture2DArray = false;
    bool hasDynamicResolution = false;
    bool hasMemorylessSurfaces = false;
    bool hasMemorylessMultisampledSurfaces = false;
    // Texture rows start at the top (rendering into textures needs no projection flip).
    bool textureOriginIsTop = false;
    // Clears: whether a device clear stays inside the scissor rectangle, and whether
    // clears must be drawn as geometry instead.
    bool clearHonoursScissor = true;
    bool clearNeedsQuad = false;
    // The display can show wide colour (Display P3).
    bool hasWideColorOutput = false;

    uint32_t formatUsage[kGraphicsFormatCount];
    // Default graphics formats: [1] render texture, [2] HDR render texture.
    GraphicsFormat defaultFormats[6] = {4, 8, 48, 92, 90, 141};
    int32_t sentinels[2] = {-1, -1};

    bool hasLinearRendering = true;
    bool hasZeroStrideVertexStreams = false;
    bool hasGpuSamples = false;
    bool hasNativeRenderPass = false;
    // The GPU removes hidden surfaces itself, so opaque objects need no front-to-back sort.
    bool hasHiddenSurfaceRemovalGPU = false;
    bool hasDeferredFinishFirst = false;   // set by FinishGraphicsCaps
    bool hasDeferredFinishSecond = false;  // set by FinishGraphicsCaps
    uint8_t backendFlags = 0;               // bit 3 lets FinishGraphicsCaps set the two flags
    bool metalSupportsDeferredSecond = false;
    float cameraFactor = 1.0f;

    // OpenGL ES block.
    int32_t glesLevel = 0;  // 1 ES 2.0, 2 ES 3.0, 3 or 4 ES 3.1 and later
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;

    bool IsFormatSupported(GraphicsFormat format, int usage, int mode) const;
    GraphicsFormat FindFallbackFormatWithUsage(GraphicsFormat format, int usage) const;
    void InitFormatUsageFromTables(uint32_t deviceBits, const uint8_t textureFormatUsage[66], const uint8_t renderTextureFormatSupported[29]);
    // Empty when the device is good enough, else the reason.
    core::string CheckMinimumRequirements(GfxDeviceRenderer renderer) const;
};

GraphicsCaps& GetGraphicsCaps();
// Back to the constructor's defaults (start-up and tests).
void ResetGraphicsCaps();
void ReleaseGraphicsCapsStrings(GraphicsCaps& caps);
void FinishGraphicsCaps(GraphicsCaps& caps, GfxDeviceRenderer renderer);
GraphicsFormat GetDepthFormatForRenderSurface(DepthBufferFormat format);
// One of 20, 25, 30, 35, 40, 45, 46, 50.
int GetShaderLevel(uint32_t shaderCaps);
