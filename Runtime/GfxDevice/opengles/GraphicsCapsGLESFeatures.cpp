// The feature flags of the GLES capability detection: each is a level test, an extension
// test or a driver query. Extension tests count only without "-force-clamped" unless a
// rule says the extension counts even then.

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Misc/CommandLine.h"

#ifndef GL_STEREO
// The ES headers have no name for this desktop query, so it is defined here when the included
// headers leave it out.
#define GL_STEREO 0x0C33
#endif

namespace
{
// Both ends are included. The range tests rely on the numeric order of the context levels: ES
// levels come first, then desktop levels by rising version. Inserting or renumbering a level
// changes what every range covers.
bool InRange(int level, int low, int high)
{
    return level >= low && level <= high;
}
}

// Bits are only added to features here, never cleared, so whatever the caller passes in survives.
// The clamped and isVivante fields must already be settled. DetectGLESFeatureFlags later reads
// has2DArrayTextures, so this has to run before it.
void DetectGLESShaderFeatures(GraphicsCapsGLES& gles, GLContextLevel level, uint32_t& features)
{
    const bool es31 = level == kGLContextLevelES31 || level == kGLContextLevelES31AEP;
    // At the two ES 3.1 levels the geometry and tessellation extensions count even when the caps
    // are clamped. A clamped ES 3.1 context with GL_OES_geometry_shader still gets geometry
    // shaders, while a clamped ES 3.0 context does not.
    const bool extensionsCount = es31 || !gles.clamped;

    // Below GL 4.3 a desktop context needs all three extensions together, because a compute shader
    // without image writes or storage buffers has nowhere to put its results.
    gles.hasComputeShaders = es31 || InRange(level, kGLContextLevelGL43, kGLContextLevelGL45) ||
        (UsableExt(gles, kGL_ARB_compute_shader) && UsableExt(gles, kGL_ARB_shader_image_load_store) && UsableExt(gles, kGL_ARB_shader_storage_buffer_object));
    if (gles.hasComputeShaders)
        features |= kGLESFeatureCompute;

    // The range from ES 3.1 AEP to GL 4.5 takes in every desktop level, so extensions only matter
    // for plain ES 3.1 and lower.
    gles.hasGeometryShaders = InRange(level, kGLContextLevelES31AEP, kGLContextLevelGL45) ||
        (extensionsCount && (HasGLExtension(kGL_ARB_geometry_shader4) || HasGLExtension(kGL_OES_geometry_shader) || HasGLExtension(kGL_EXT_geometry_shader)));
    if (gles.hasGeometryShaders)
        features |= 1u << 12;

    // Tessellation became core in GL 4.0, so GL 3.2 and 3.3 still need the extension, unlike
    // geometry shaders.
    gles.hasTessellationShaders = level == kGLContextLevelES31AEP || InRange(level, kGLContextLevelGL40, kGLContextLevelGL45) ||
        (extensionsCount && (HasGLExtension(kGL_ARB_tessellation_shader) || HasGLExtension(kGL_OES_tessellation_shader) || HasGLExtension(kGL_EXT_tessellation_shader)));
    if (gles.hasTessellationShaders)
        features |= (1u << 16) | kGLESFeatureTessellation;

    gles.has2DArrayTextures = level > kGLContextLevelES20 && !gles.isVivante;
    if (gles.has2DArrayTextures)
        features |= kShaderRequire2DArray;

    // The extensions are ignored at ES 2.0. They also go through UsableExt, so clamping hides them
    // even at ES 3.1, where it would not hide a geometry shader extension.
    gles.hasCubeArrayTextures = level == kGLContextLevelES31AEP || InRange(level, kGLContextLevelGL40, kGLContextLevelGL45) ||
        (level > kGLContextLevelES20 && (UsableExt(gles, kGL_ARB_texture_cube_map_array) || UsableExt(gles, kGL_OES_texture_cube_map_array) || UsableExt(gles, kGL_EXT_texture_cube_map_array)));
    if (gles.hasCubeArrayTextures)
        features |= 1u << 13;

    // This comparison has no upper end, so it also holds for all desktop levels, GL 3.2 included.
    if (level >= kGLContextLevelES31)
        features |= kShaderRequireMSAATexture;
    gles.hasES31Features = es31 || InRange(level, kGLContextLevelGL43, kGLContextLevelGL45);
}

// Builds on fields that must be filled beforehand: clamped, esVersion, the vendor flags,
// hasUniformBuffers, the multiview flags, has2DArrayTextures and the renderer string. Several
// results are copied into caps right after they are computed, so a changed rule has to stay above
// its copy.
void DetectGLESFeatureFlags(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel level, uint32_t& features)
{
    const bool desktop = IsDesktopGLLevel(level);
    const bool es2 = level == kGLContextLevelES20;
    const bool es3 = InRange(level, kGLContextLevelES30, kGLContextLevelES31AEP);
    const bool aep = level == kGLContextLevelES31AEP;
    const char* renderer = caps.rendererString.c_str();

    // Cleared first so that an instancing bit already present in features cannot outlive a
    // negative result below.
    features &= ~kGLESFeatureInstancing;
    // Uniform buffers are a precondition at every level. Without them even a desktop context
    // reports no instancing.
    gles.hasInstancing = gles.hasUniformBuffers &&
        (desktop || es3 || UsableExt(gles, kGL_NV_draw_instanced) || UsableExt(gles, kGL_EXT_draw_instanced) || UsableExt(gles, kGL_ARB_draw_instanced) ||
            UsableWebExt(gles, kWebGL_ANGLE_instanced_arrays));
    if (gles.hasInstancing)
        features |= kGLESFeatureInstancing;
    caps.hasInstancing = gles.hasInstancing;

    gles.hasIndirectDraw = level == kGLContextLevelES31 || aep || InRange(level, kGLContextLevelGL40, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_draw_indirect);
    // Keeps a value that was set earlier; the extension can only turn the flag on.
    gles.hasBaseVertex = gles.hasBaseVertex || UsableExt(gles, kGL_ARB_draw_elements_base_vertex);
    gles.has32BitIndices = desktop || es3 || UsableExt(gles, kGL_OES_element_index_uint);
    caps.has32BitIndexBuffer = gles.has32BitIndices;
    // ES 3 is absent on purpose: its core has glMapBufferRange but not glMapBuffer, which still
    // needs GL_OES_mapbuffer there.
    gles.hasMapBuffer = desktop || UsableExt(gles, kGL_OES_mapbuffer) || UsableExt(gles, kGL_ARB_vertex_buffer_object);
    gles.hasMapBufferRange = desktop || es3 || UsableExt(gles, kGL_EXT_map_buffer_range) || UsableExt(gles, kGL_ARB_map_buffer_range);

    // Framebuffer blits and multisample resolves.
    const bool blitEntry = api.glBlitFramebuffer != nullptr;
    // From here down to the last else, the first matching case decides. The later branches
    // therefore only concern ES 2.0, and the last two only when it is not clamped.
    if (desktop || es3)
    {
        gles.hasBlitFramebuffer = blitEntry;
        gles.hasMultisampleResolve = true;
    }
    else if (gles.clamped)
    {
        gles.hasBlitFramebuffer = false;
        // The Apple extension resolves through a call of its own rather than a blit, so resolving
        // can be available while blitting is not. It counts here despite the clamp.
        gles.hasMultisampleResolve = HasGLExtension(kGL_APPLE_framebuffer_multisample);
    }
    else if (HasGLExtension(kGL_NV_framebuffer_blit) && HasGLExtension(kGL_NV_read_buffer))
    {
        gles.hasBlitFramebuffer = blitEntry;
        gles.hasMultisampleResolve = true;
    }
    else
    {
        gles.hasBlitFramebuffer = blitEntry && HasGLExtension(kGL_ARB_framebuffer_blit);
        gles.hasMultisampleResolve = gles.hasBlitFramebuffer || HasGLExtension(kGL_APPLE_framebuffer_multisample);
    }
    gles.readFramebufferTarget = gles.hasMultisampleResolve && gles.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.canResolveWhileScaling = UsableExt(gles, kGL_EXT_framebuffer_multisample_blit_scaled);

    // Blending.
    gles.hasPerTargetBlending = InRange(level, kGLContextLevelGL40, kGLContextLevelGL45) ||
        (InRange(level, kGLContextLevelGL32, kGLContextLevelGL33) && UsableExt(gles, kGL_ARB_draw_buffers_blend));
    gles.hasBlendMinMax = !es2 || UsableExt(gles, kGL_EXT_blend_minmax);
    caps.hasBlendMinMax = gles.hasBlendMinMax;
    gles.hasAdvancedBlend = aep || UsableExt(gles, kGL_KHR_blend_equation_advanced) || UsableExt(gles, kGL_NV_blend_equation_advanced);
    // Not implied by the AEP level: without the coherent extension, overlapping advanced blends
    // need a barrier between them.
    gles.hasAdvancedBlendCoherent = UsableExt(gles, kGL_KHR_blend_equation_advanced_coherent) || UsableExt(gles, kGL_NV_blend_equation_advanced_coherent);

    // Textures.
    gles.hasSRGBTextures = !es2 || (HasGLExtension(kGL_EXT_sRGB) && HasGLExtension(kGL_EXT_pvrtc_sRGB));
    caps.hasSRGBReadWrite = gles.hasSRGBTextures;
    gles.hasSRGBDecode = aep || UsableExt(gles, kGL_EXT_texture_sRGB_decode);
    gles.hasTextureViews = InRange(level, kGLContextLevelGL43, kGLContextLevelGL45) ||
        UsableExt(gles, kGL_ARB_texture_view) || UsableExt(gles, kGL_OES_texture_view) || UsableExt(gles, kGL_EXT_texture_view);
    const bool appleMaxLevel = UsableExt(gles, kGL_APPLE_texture_max_level);
    gles.hasTextureMaxLevel = !es2 || appleMaxLevel;
    gles.hasTextureBaseLevel = gles.hasTextureMaxLevel;
    // For example, ES 2.0 with GL_OES_texture_npot gives 2, but the same extension on a VideoCore
    // GPU gives 1, as does a clamped context.
    gles.nonPowerOfTwoSupport = !es2 ? 2 : (UsableExt(gles, kGL_OES_texture_npot) && !gles.isVideoCore ? 2 : 1);
    gles.hasMirrorClampToEdge = InRange(level, kGLContextLevelGL44, kGLContextLevelGL45) || UsableExt(gles, kGL_EXT_texture_mirror_clamp_to_edge) ||
        UsableExt(gles, kGL_ARB_texture_mirror_clamp_to_edge) || UsableExt(gles, kGL_EXT_texture_mirror_clamp) || UsableExt(gles, kGL_ATI_texture_mirror_once);
    // At the ES 2.0 level the storage extension alone is not enough: the driver must also offer
    // the Apple max-level extension or report an ES version above 2. An ES 3.0 driver run at the
    // ES 2.0 level passes by its version.
    const bool level1Storage = HasGLExtension(kGL_EXT_texture_storage) && !gles.clamped && (appleMaxLevel || gles.esVersion > 2);
    gles.hasLevel1TextureStorage = es2 && level1Storage;
    gles.hasTextureStorage = es3 || InRange(level, kGLContextLevelGL42, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_texture_storage) ||
        (UsableExt(gles, kGL_EXT_texture_storage) && (!es2 || level1Storage));
    gles.hasSparseTextures = UsableExt(gles, kGL_ARB_sparse_texture) || UsableExt(gles, kGL_EXT_sparse_texture);
    gles.hasTextureBuffers = aep || InRange(level, kGLContextLevelGL43, kGLContextLevelGL45) ||
        (level == kGLContextLevelES31 && UsableExt(gles, kGL_EXT_texture_buffer));
    // These are substring tests, so "Radeon HD 4" also matches "Radeon HD 4850". A match switches
    // swizzling off whatever the level or extensions say.
    if (std::strstr(renderer, "Radeon HD 2") != nullptr || std::strstr(renderer, "Radeon HD 3") != nullptr || std::strstr(renderer, "Radeon HD 4") != nullptr)
        gles.hasTextureSwizzle = false;
    else
        gles.hasTextureSwizzle = es3 || InRange(level, kGLContextLevelGL33, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_texture_swizzle) || UsableExt(gles, kGL_EXT_texture_swizzle);
    gles.hasRedTextures = desktop || es3 || UsableExt(gles, kGL_EXT_texture_rg);
    gles.has3DTextures = !es2 || HasGLExtension(kGL_OES_texture_3D);
    // The array half was settled by DetectGLESShaderFeatures, so a Vivante GPU ends up false here
    // even with 3D textures.
    gles.has3DAndArrayTextures = gles.has3DTextures && gles.has2DArrayTextures;
    gles.hasDirectStateAccess = level == kGLContextLevelGL45 || UsableExt(gles, kGL_EXT_direct_state_access) || UsableExt(gles, kGL_ARB_direct_state_access);
    const bool copyImage = aep || InRange(level, kGLContextLevelGL43, kGLContextLevelGL45) ||
        UsableExt(gles, kGL_ARB_copy_image) || UsableExt(gles, kGL_OES_copy_image) || UsableExt(gles, kGL_EXT_copy_image);
    gles.copyImageMask = copyImage ? 31 : 0;
    // The mask follows level and extensions alone, while this flag also needs the loaded entry
    // point. With a null pointer the mask stays 31, but caps.copyTextureSupport becomes 0.
    gles.hasCopyImage = copyImage && api.glCopyImageSubData != nullptr;
    caps.copyTextureSupport = gles.hasCopyImage ? uint32_t(gles.copyImageMask) : 0u;
    // The argument changes this flag only; the level tests in this function keep using the real
    // level.
    gles.isDesktopContext = desktop || HasArgument("force-desktop-glcontext");
    gles.hasSamplerObjects = es3 || InRange(level, kGLContextLevelGL33, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_sampler_objects);
    gles.hasInternalFormatQuery = InRange(level, kGLContextLevelGL43, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_internalformat_query2);
    gles.hasDepthTextures = !es2 || HasGLExtension(kGL_OES_depth_texture) || HasGLExtension(kGL_GOOGLE_depth_texture) ||
        HasGLExtension(kGL_WEBGL_depth_texture) || HasWebGLExtension(kWebGL_WEBGL_depth_texture) || HasGLExtension(kGL_ARB_depth_texture);
    // Shadow maps are depth textures; ES 3 and desktop contexts sample them with a depth
    // comparison, ES 2 has neither the comparison nor the shader budget for a soft filter.
    caps.hasShadowMaps = gles.hasDepthTextures;
    caps.hasShadowComparisonSampling = !es2;
    caps.softShadowsUnsupported = es2;
    gles.hasPackedDepthStencil = !es2 || HasGLExtension(kGL_OES_packed_depth_stencil) || HasGLExtension(kGL_EXT_packed_depth_stencil);
    gles.isLegacyAdrenoES2 = es2 && gles.isAdreno && gles.isLegacyES2Gpu;
    // Legacy Adreno GPUs at ES 2.0 are refused combined depth-stencil textures even when they list
    // both extensions. Their separate flags stay as computed.
    gles.hasDepthStencilTextures = gles.hasDepthTextures && gles.hasPackedDepthStencil && !gles.isLegacyAdrenoES2;
    gles.hasDepth24 = !es2 || HasGLExtension(kGL_OES_depth24);
    gles.hasVertexStageLayer = HasGLExtension(kGL_NV_viewport_array2) || HasGLExtension(kGL_AMD_vertex_shader_layer) || HasGLExtension(kGL_ARB_shader_viewport_layer_array);
    caps.hasRenderTargetArrayIndexFromAnyShader = gles.hasVertexStageLayer;
    gles.hasMultiviewRenderToTexture = InRange(level, kGLContextLevelES31AEP, kGLContextLevelGL45) || gles.hasMultisampledMultiview;
    // The order sets the priority. An ES context with both multiview and vertex-stage layers gets
    // 3, and a desktop context gets 1 whatever else it has.
    gles.stereoMode = desktop ? 1 : gles.hasMultiview ? 3 : gles.hasVertexStageLayer ? 2 : 0;
    // The desktop test comes first so the driver is never asked on ES, where this query is an
    // invalid enum and would leave a GL error behind.
    gles.hasDesktopStereo = desktop && api.GetInteger(GL_STEREO) == 1;
    gles.hasClipDistance = desktop || UsableExt(gles, kGL_EXT_clip_cull_distance);
    gles.hasDepthClamp = desktop || UsableExt(gles, kGL_ARB_depth_clamp);
    // The extension is disregarded on Nvidia, Tegra and Adreno GPUs, for both flags below.
    const bool disjoint = !gles.isNvidia && !gles.isTegra && !gles.isAdreno && HasGLExtension(kGL_EXT_disjoint_timer_query);
    gles.hasDisjointTimerQuery = !gles.clamped && disjoint;
    gles.hasTimerQuery = InRange(level, kGLContextLevelGL33, kGLContextLevelGL45) || UsableExt(gles, kGL_ARB_timer_query) || UsableExt(gles, kGL_NV_timer_query) || disjoint;
    gles.hasDebugLabel = HasGLExtension(kGL_EXT_debug_label);
    gles.hasShaderTextureLod = !es2 || HasGLExtension(kGL_EXT_shader_texture_lod);
    gles.hasMipLevelRendering = !es2 || HasGLExtension(kGL_OES_fbo_render_mipmap);

    // Compatibility with the ES shading languages.
    const bool es2Compatibility = HasGLExtension(kGL_ARB_ES2_compatibility) && !gles.clamped;
    gles.hasES2Compatibility = IsGLESLevel(level) || InRange(level, kGLContextLevelGL41, kGLContextLevelGL45) || es2Compatibility;
    // The level does not count here: a GL 4.5 context that lacks the extension string, or is
    // clamped, still gets the ES 2 behaviour. Intel and AMD get it on desktop in any case.
    gles.useES2BehaviourOnDesktop = desktop && (!es2Compatibility || gles.isIntel || gles.isAMD);
    // Intel is excluded on desktop only; an Intel GPU running an ES context still gets true.
    gles.hasES2CompatibilityNotIntel = IsGLESLevel(level) || ((InRange(level, kGLContextLevelGL41, kGLContextLevelGL45) || es2Compatibility) && !gles.isIntel);
    gles.hasES3Compatibility = desktop && UsableExt(gles, kGL_ARB_ES3_compatibility);
    gles.hasES31Compatibility = desktop && UsableExt(gles, kGL_ARB_ES3_1_compatibility);
    gles.hasCoverageSample = UsableExt(gles, kGL_NV_coverage_sample);
    gles.hasDepthNonLinear = UsableExt(gles, kGL_NV_depth_nonlinear);

    gles.defaultInstancingArraySize = gles.isAdreno ? 128 : 2;
    // On GPUs other than Adreno the value is -1, which is not a count, and it reaches caps
    // unchanged. Code that reads it must handle the negative value before comparing or sizing with
    // it.
    gles.instancingArraySizeLimit = gles.isAdreno ? 128 : -1;
    // The instanced draws of runtime-sized layouts carry at most this many instances.
    caps.maxInstancesForRuntimeArrays = gles.instancingArraySizeLimit;
}
