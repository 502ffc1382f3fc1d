#pragma once
// The OpenGL ES block of the capability record: what the GLES backend learned about the
// driver at start-up, beside the engine-wide GraphicsCaps it also fills.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/ApiGLESTypes.h"
#include "Runtime/Utilities/CoreString.h"

struct GraphicsCaps;
class ApiLayerGLES;

struct GraphicsCapsGLES
{
    GLContextLevel level = kGLContextLevelNone;
    bool clamped = false;
    int esVersion = 0;
    core::string versionDescription;
    core::string driverVersion = "n/a";

    // Vendors.
    bool isVideoCore = false, isPowerVR = false, isMali = false, isAdreno = false, isTegra = false;
    bool isIntel = false, isNvidia = false, isAMD = false, isVega = false, isVivante = false;
    bool isLegacyES2Gpu = false;

    // Limits.
    int maxTextureUnits = 8;
    int maxRenderbufferSize = 0;
    int maxColorAttachments = 1;
    int maxSamples = 1;
    int maxVertexAttributes = 0;
    int maxVertexUniformComponents = 0;
    int maxUniformBlockSize = 0;
    int maxUniformBufferBindings = 0;
    int maxTransformFeedbackBuffers = 0;
    int maxStorageBufferBindings = 0;
    int maxAtomicCounterBufferBindings = 0;
    int maxRandomWriteTargets = 0;
    int maxAnisotropy = 1;
    uint32_t minBufferSize = 0;
    uint32_t shaderFeatures = 0;

    // Feature flags.
    bool hasVertexTextureFetch = false;
    bool hasHighPrecisionFragment = true;
    bool hasMultisample = false;
    bool hasMultipleRenderTargets = false;
    bool hasUniformBuffers = false;
    bool hasInstancing = false;
    bool has32BitIndices = false;
    bool hasBaseVertex = false;
    bool hasIndirectDraw = false;
    bool hasBufferCopy = false;
    bool hasSamplerObjects = false;
    bool hasVertexArrayObject = false;
    bool hasSeparateFramebuffers = false;
    bool hasFence = false;
    bool hasKhrDebug = false;
    bool hasDebugLabel = false;
    bool hasObjectLabels = false;
    bool hasPolygonMode = false;
    bool hasClipDistance = false;
    bool hasClearDepthFloat = true;
    bool hasFramebufferSRGB = false;
    bool hasSeamlessCubemap = false;
    bool hasProgramPointSize = false;
    bool hasPvrtc = false;
    bool hasAppleMultisample = false;
    bool hasImgMultisampledRenderToTexture = false;
    bool bindBuffersToOwnTarget = true;
    bool unbindAfterBufferUpdate = false;
    bool rebindSameProgram = false;
    bool requireIndexBufferWorkaround = false;
    int bufferUploadKind = 1;
    bool flushMappedRangesExplicitly = false; // mapped writes are flushed by range before unmapping

    // Textures and samplers.
    bool hasTextureStorage = false;
    bool hasRedTextures = false;        // GL_RED formats exist (else alpha and luminance)
    bool useRedForLuminance = false;    // single-channel colour formats are made as GL_R8
    bool hasSRGBTextures = false;
    bool hasDepthNonLinear = false;
    bool hasDepth24 = false;
    bool hasPackedDepthStencil = false;
    bool keepS3TCOffStorage = false;
    bool fullMipChainInStorage = false;
    bool canQueryTextureImmutability = false;
    bool hasTextureBaseLevel = false;
    bool hasTextureMaxLevel = false;
    bool hasMultisampleTextures = false;
    bool hasMirrorClampToEdge = false;
    bool hasTexture3DWrap = false;
    bool hasLodBias = false;
    bool hasShadowSamplers = false;
    bool hasSRGBDecode = false;
    bool hasCopyImage = false;
    bool canQueryTextureTarget = false;

    // Framebuffers.
    bool hasBlitFramebuffer = false;
    bool canResolveWhileScaling = false;
    bool hasMipLevelRendering = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasMultiview = false;
    bool hasMultisampledMultiview = false;
    bool hasDrawBuffers = false;
    bool hasDrawBufferNone = false;
    bool forbidStencilTextureAttachment = false;
    bool hasCoverageSample = false;
    bool hasInvalidateFramebuffer = false;    // glInvalidateFramebuffer or glDiscardFramebufferEXT
    // Don't-care loads at the start of a pass: invalidate the attachments, or else clear
    // them (tile-based GPUs then skip reading the old contents).
    bool invalidateOnLoad = false;
    bool clearOnLoad = false;
    bool invalidateStencilSeparately = false; // stencil gets an invalidation call of its own
    bool hasMultisampleResolve = false;
    GLenum readFramebufferTarget = GL_FRAMEBUFFER; // where resolve sources are bound

    // Shaders and programs.
    bool hasComputeShaders = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasES31Features = false;          // levels 3-4 and 10-12
    bool hasShaderTextureLod = false;
    bool allowDynamicIndexingInFragment = true;
    int defaultInstancingArraySize = 2;
    int instancingArraySizeLimit = -1;

    // Platform.
    bool newerDeviceGeneration = false; // the device's model generation is above 17
    int constant64 = 64;                // a word of the record that is always 64

    // Buffers and draws.
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;

    // Blending.
    bool hasPerTargetBlending = false;
    bool hasBlendMinMax = false;
    bool hasAdvancedBlend = false;
    bool hasAdvancedBlendCoherent = false;

    // More textures.
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    bool has3DTextures = false;
    bool has3DAndArrayTextures = false;
    bool hasTextureViews = false;
    bool hasTextureBuffers = false;
    bool hasTextureSwizzle = false;
    bool hasSparseTextures = false;
    bool hasDirectStateAccess = false;
    bool hasInternalFormatQuery = false;
    bool hasDepthTextures = false;
    bool hasDepthStencilTextures = false;
    bool isLegacyAdrenoES2 = false;
    bool hasLevel1TextureStorage = false;  // immutable storage as the ES 2.0 rule gives it
    int nonPowerOfTwoSupport = 1;          // 1 restricted, 2 full
    int copyImageMask = 0;                 // 31 when textures can be copied, else 0

    // Views, stereo and queries.
    bool hasVertexStageLayer = false;
    bool hasMultiviewRenderToTexture = false;
    int stereoMode = 0;                    // 0 none, 1 desktop, 2 layer from the vertex stage, 3 multiview
    bool hasDesktopStereo = false;
    bool hasDepthClamp = false;
    bool hasTimerQuery = false;
    bool hasDisjointTimerQuery = false;

    // Compatibility.
    bool isDesktopContext = false;
    bool hasES2Compatibility = false;
    bool useES2BehaviourOnDesktop = false;
    bool hasES2CompatibilityNotIntel = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;

    // Default formats (graphics format numbers).
    int defaultColorFormat = 8;
    int secondDefaultColorFormat = 8;
    int defaultHDRFormat = 48;
    int defaultDepthFormat = 63;
};

// An extension counts only while the caps are not clamped to the core feature set.
inline bool UsableExt(const GraphicsCapsGLES& gles, int id)
{
    return !gles.clamped && HasGLExtension(id);
}

inline bool UsableWebExt(const GraphicsCapsGLES& gles, int id)
{
    return !gles.clamped && HasWebGLExtension(id);
}

// Whether the capabilities' console report lists the driver's extensions (a long list,
// printed only when a program asks for it); off by default.
void SetGLESExtensionListPrinted(bool printed);

GraphicsCapsGLES& GetGraphicsCapsGLES();
void ResetGraphicsCapsGLES();

// Settles the level (lowered to what the driver reports), reads the driver strings and
// limits, and fills both records. Prints the console report.
void DetectGLESCapabilities(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel& level, const GLExtensionNameList& extensions);

// The shader feature bits and the feature flags that follow from level and extensions.
void DetectGLESShaderFeatures(GraphicsCapsGLES& gles, GLContextLevel level, uint32_t& features);
void DetectGLESFeatureFlags(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel level, uint32_t& features);
// Vertex format masks, program types, default formats and the per-format usage words.
void DetectGLESFormats(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel level);

// The level available on a driver reporting major.minor, for a request of that family.
GLContextLevel GetAvailableContextLevel(GLContextLevel requested, int major, int minor);
