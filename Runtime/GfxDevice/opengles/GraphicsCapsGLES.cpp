/*
 * Finds out what the current GL context can do and stores the answers in two records:
 * GraphicsCapsGLES for the GL backend and GraphicsCaps for the rest of the engine.
 * DetectGLESCapabilities first settles the context level, since most later answers depend on it,
 * and then goes through driver strings, limits, extensions and function pointers. Shader feature
 * bits gather in one local value that is published near the end, after the limits have added or
 * removed bits. The GL record is a single lazily created object shared by its callers until
 * ResetGraphicsCapsGLES frees it.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
GraphicsCapsGLES* s_CapsGLES = nullptr;
// While true, each run of DetectGLESCapabilities prints the joined extension names. Detection only
// reads it; SetGLESExtensionListPrinted is what changes it.
bool s_ExtensionListPrinted = false;

// The search is case-sensitive and finds the part anywhere in the text. A null driver string
// counts as not containing it.
bool DriverStringContains(const char* text, const char* part)
{
    return text != nullptr && std::strstr(text, part) != nullptr;
}

// Matched as substrings of the renderer string, so an entry that stops short of a full model
// number covers a whole series.
const char* const kLegacyES2Gpus[] = {
    "Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470", "PowerVR SGX", "Adreno (TM) 2",
    "Tegra 3", "Tegra 4", "Vivante GC1000", "GC1000 core", "VideoCore IV", "Bluestacks",
};

// Splits the version on spaces; runs of spaces produce no empty words. "OpenGL ES 3.2 build7"
// gives esVersion 3, because atoi stops at the dot, and driverVersion "build7". With any other
// beginning, or a null string, esVersion stays 0 and driverVersion stays "n/a".
void ParseVersionString(const char* version, GraphicsCapsGLES& gles)
{
    gles.driverVersion = "n/a";
    gles.esVersion = 0;
    core::string text = version != nullptr ? version : "";
    dynamic_array<core::string> words;
    size_t position = 0;
    while (position < text.size())
    {
        size_t start = text.find_first_not_of(" ", position);
        if (start == core::string::npos)
            break;
        size_t end = text.find(" ", start);
        if (end == core::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        position = end;
    }
    if (words.size() >= 3 && words[0] == "OpenGL" && words[1] == "ES")
    {
        gles.esVersion = std::atoi(words[2].c_str());
        if (words.size() >= 4)
            gles.driverVersion = words[3];
    }
    // The description begins with "OpenGL" either way; the prefix is added only when the driver's
    // text lacks it as its first word.
    if (words.empty() || words[0] != "OpenGL")
        gles.versionDescription = core::string("OpenGL ") + text;
    else
        gles.versionDescription = text;
}

}

void SetGLESExtensionListPrinted(bool printed)
{
    s_ExtensionListPrinted = printed;
}

// Created on first use. A reference obtained here must not be kept across ResetGraphicsCapsGLES,
// which deletes the object; the next call makes a new one.
GraphicsCapsGLES& GetGraphicsCapsGLES()
{
    if (s_CapsGLES == nullptr)
        s_CapsGLES = NuvroNew<GraphicsCapsGLES>(kMemGfxDevice);
    return *s_CapsGLES;
}

void ResetGraphicsCapsGLES()
{
    if (s_CapsGLES != nullptr)
        NuvroDelete(s_CapsGLES, kMemGfxDevice);
    s_CapsGLES = nullptr;
}

// Gives the highest level the reported version allows within the requested family, as an upper
// bound for the caller to take a minimum with. It does not itself lower the request.
GLContextLevel GetAvailableContextLevel(GLContextLevel requested, int major, int minor)
{
    if (IsDesktopGLLevel(requested))
    {
        // Counts on the GL40 to GL45 enumerators being consecutive: 4.3 gives GL40 + 3, while 4.6
        // would pass the end and is held at GL45.
        if (major == 4)
            return GLContextLevel(std::min(kGLContextLevelGL40 + minor, int(kGLContextLevelGL45)));
        if (major == 3)
            return minor < 3 ? kGLContextLevelGL32 : kGLContextLevelGL33;
        return kGLContextLevelGL45;
    }
    if (major == 2)
        return kGLContextLevelES20;
    if (major == 3 && minor == 0)
        return kGLContextLevelES30;
    // For ES 3.1 and later the bound is the GL45 level, so the caller's minimum leaves the
    // requested ES level as it is.
    return kGLContextLevelGL45;
}

// Needs a current context, because nearly every step queries the driver. The level is both input
// and output: the caller passes the level it asked for and gets back the one that is used from
// here on.
void DetectGLESCapabilities(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel& level, const GLExtensionNameList& extensions)
{
    // 1. Level.
    int major = 2, minor = 0;
    // ES 2.0 has no GL_MAJOR_VERSION or GL_MINOR_VERSION query and would raise a GL error, so 2.0
    // is assumed there.
    if (level != kGLContextLevelES20)
    {
        major = api.GetInteger(GL_MAJOR_VERSION);
        minor = api.GetInteger(GL_MINOR_VERSION);
    }
    caps.glMajorVersion = major;
    caps.glMinorVersion = minor;
    GLContextLevel available = GetAvailableContextLevel(level, major, minor);
    level = std::min(level, available);
    gles.level = level;
    caps.glesLevel = level;
    // OpenGL ES clips depth from -w to w: projections keep that range unchanged.
    caps.usesOpenGLTextureCoords = true;
    const GLContextLevelInfo* info = GetContextLevelInfo(level);
    // A level without an info entry starts with no shader feature bits; the steps below can still
    // add some.
    uint32_t features = info != nullptr ? info->shaderFeatures : 0;

    // 2. Strings.
    const char* vendor = api.GetDriverString(0);
    const char* renderer = api.GetDriverString(1);
    const char* version = api.GetDriverString(2);
    caps.vendorString = vendor != nullptr ? vendor : "";
    caps.rendererString = renderer != nullptr ? renderer : "";
    caps.versionString = version != nullptr ? version : "";
    gles.clamped = HasArgument("force-clamped");
    ParseVersionString(version, gles);
    caps.driverVersionString = gles.driverVersion;

    // 3. Vendors.
    gles.isVideoCore = DriverStringContains(renderer, "VideoCore");
    gles.isPowerVR = DriverStringContains(renderer, "PowerVR");
    gles.isMali = DriverStringContains(renderer, "Mali");
    gles.isAdreno = DriverStringContains(renderer, "Adreno");
    gles.isTegra = DriverStringContains(renderer, "Tegra");
    gles.isIntel = DriverStringContains(renderer, "Intel");
    gles.isNvidia = DriverStringContains(renderer, "NVIDIA");
    gles.isAMD = DriverStringContains(renderer, "AMD") || DriverStringContains(renderer, "ATI");
    core::string lower = caps.rendererString;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    gles.isVega = lower.find("vega") != core::string::npos;
    gles.isVivante = DriverStringContains(vendor, "Vivante");
    gles.isLegacyES2Gpu = false;
    // The old-GPU list is consulted only at the ES 2.0 level, so a listed name at a higher level
    // leaves the flag false.
    if (level == kGLContextLevelES20)
        for (const char* name : kLegacyES2Gpus)
            gles.isLegacyES2Gpu = gles.isLegacyES2Gpu || DriverStringContains(renderer, name);
    // Every device of this platform carries a PowerVR-family GPU; later tests rely on it.
    gles.isPowerVR = true;
    gles.allowDynamicIndexingInFragment = !(level == kGLContextLevelES20 && (gles.isVivante || gles.isTegra));
    // PowerVR loads are cheapest as a clear; invalidating on load is left off.
    gles.invalidateOnLoad = false;
    gles.clearOnLoad = true;
    gles.invalidateStencilSeparately = false;

    const bool desktop = IsDesktopGLLevel(level);
    const bool es3 = level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP;
    DetectGLESShaderFeatures(gles, level, features);

    // Limits.
    gles.maxTextureUnits = std::min(api.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), kGLESMaxTextureUnits);
    caps.maxTextureUnits = gles.maxTextureUnits;
    gles.hasVertexTextureFetch = api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    gles.hasHighPrecisionFragment = true;
    // Fragment highp is optional in ES 2.0 and required from ES 3.0 on. A driver without it
    // reports zero for both range ends and for the precision, so any non-zero value means it is
    // supported.
    if (level == kGLContextLevelES20 && api.glGetShaderPrecisionFormat != nullptr)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    caps.maxTextureSize = api.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    gles.maxRenderbufferSize = api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.maxRenderTextureSize = gles.maxRenderbufferSize;
    caps.maxTextureArraySlices = gles.has2DArrayTextures ? api.GetInteger(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;

    gles.maxAnisotropy = 1;
    // The limit may be queried only when an anisotropy extension is usable. It is kept at 1 or
    // more, and 1 means no anisotropic filtering.
    if (UsableExt(gles, kGL_EXT_texture_filter_anisotropic) || UsableWebExt(gles, kWebGL_EXT_texture_filter_anisotropic) ||
        UsableWebExt(gles, kWebGL_WEBKIT_EXT_texture_filter_anisotropic))
        gles.maxAnisotropy = std::max(api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT), 1);
    caps.maxAnisoLevel = gles.maxAnisotropy;
    caps.hasAnisoFilter = gles.maxAnisotropy > 1;

    // ES 2.0 needs extensions here. The NV route takes both: one provides the extra attachment
    // points, the other directs the shader outputs to them.
    gles.hasMultipleRenderTargets = level >= kGLContextLevelES30 || HasWebGLExtension(kWebGL_WEBGL_draw_buffers) ||
        (HasGLExtension(kGL_NV_draw_buffers) && HasGLExtension(kGL_NV_fbo_color_attachments));
    if (gles.hasMultipleRenderTargets)
    {
        // The count is kept within 1 to 8. Four attachments set only the MRT4 bit, eight set both
        // bits, and six still count as MRT4.
        gles.maxColorAttachments = std::clamp(api.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8);
        if (gles.maxColorAttachments >= 4)
            features |= kShaderRequireMRT4;
        if (gles.maxColorAttachments >= 8)
            features |= kShaderRequireMRT8;
    }
    else
        gles.maxColorAttachments = 1;
    caps.maxMRTs = gles.maxColorAttachments;

    gles.hasAppleMultisample = UsableExt(gles, kGL_APPLE_framebuffer_multisample);
    gles.hasImgMultisampledRenderToTexture = UsableExt(gles, kGL_IMG_multisampled_render_to_texture);
    bool renderToTexture = gles.hasImgMultisampledRenderToTexture || UsableExt(gles, kGL_EXT_multisampled_render_to_texture);
    // ES 3.0 and later have multisampling in core. Below that, render-to-texture support decides
    // by itself when it is present or when the caps are clamped; the older framebuffer extensions
    // count only otherwise.
    if (level >= kGLContextLevelES30)
        gles.hasMultisample = true;
    else if (renderToTexture || gles.clamped)
        gles.hasMultisample = renderToTexture;
    else
        gles.hasMultisample = UsableExt(gles, kGL_ARB_framebuffer_object) || gles.hasAppleMultisample ||
            (UsableExt(gles, kGL_NV_framebuffer_multisample) && UsableExt(gles, kGL_NV_framebuffer_blit));
    gles.maxSamples = 1;
    if (gles.hasMultisample || renderToTexture)
    {
        // The IMG extension has its own enumerant for the limit. An answer of 0 switches
        // multisampling off and puts the count back to 1, so maxSamples is never 0 here.
        gles.maxSamples = api.GetInteger(gles.hasImgMultisampledRenderToTexture ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        if (gles.maxSamples == 0)
        {
            gles.hasMultisample = false;
            gles.maxSamples = 1;
        }
    }
    caps.hasMultiSample = gles.hasMultisample;

    gles.maxVertexAttributes = api.GetInteger(GL_MAX_VERTEX_ATTRIBS);
    if (gles.maxVertexAttributes >= 16)
        gles.maxVertexAttributes = kGLESMaxVertexAttributes;
    // ES 2.0 reports four-component vectors, later versions single components. The ES 2.0 minimum
    // of 128 vectors becomes 512, which makes the two comparable.
    gles.maxVertexUniformComponents = level == kGLContextLevelES20 ? api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    gles.hasUniformBuffers = desktop || es3 || UsableExt(gles, kGL_ARB_uniform_buffer_object);
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        caps.maxConstantBufferSize = gles.maxUniformBlockSize;
        gles.maxUniformBufferBindings = std::min(api.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), kGLESMaxUniformBufferBindings);
    }
    if (features & kGLESFeatureCompute)
    {
        gles.maxStorageBufferBindings = std::min(api.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), kGLESMaxStorageBufferBindings);
        gles.maxAtomicCounterBufferBindings = std::min(api.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), kGLESMaxAtomicCounterBindings);
        // Uses the storage buffer count already capped two lines above, so the result respects
        // that cap as well as the image units. With none left, the random-write bit is cleared
        // even if the level's table had set it.
        gles.maxRandomWriteTargets = std::min(gles.maxStorageBufferBindings, api.GetInteger(GL_MAX_IMAGE_UNITS));
        if (gles.maxRandomWriteTargets >= 1)
            features |= kShaderRequireRandomWrite;
        else
            features &= ~uint32_t(kShaderRequireRandomWrite);
    }
    caps.maxRandomWriteTargets = gles.maxRandomWriteTargets;
    if (level == kGLContextLevelES20)
        gles.maxTransformFeedbackBuffers = 0;
    else if (level <= kGLContextLevelGL33)
        gles.maxTransformFeedbackBuffers = 1;
    else
        gles.maxTransformFeedbackBuffers = std::min(api.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), kGLESMaxTransformFeedbackBindings);

    gles.hasMultiview = es3 && api.glFramebufferTextureMultiviewOVR != nullptr;
    gles.hasMultisampledMultiview = es3 && api.glFramebufferTextureMultisampleMultiviewOVR != nullptr;
    // Comes before the lines below that read hasDebugLabel and hasRedTextures, which this function
    // does not assign itself.
    DetectGLESFeatureFlags(api, caps, gles, level, features);
    // An ES 3.2 context still runs at an ES31 level, so the version numbers are checked too:
    // base-vertex draws are core from 3.2 on.
    gles.hasBaseVertex = desktop || level == kGLContextLevelES31AEP || (level == kGLContextLevelES31 && major == 3 && minor >= 2) ||
        UsableExt(gles, kGL_OES_draw_elements_base_vertex) || UsableExt(gles, kGL_EXT_draw_elements_base_vertex) || UsableExt(gles, kGL_ARB_draw_elements_base_vertex);
    gles.hasBufferCopy = level >= kGLContextLevelES30 || UsableExt(gles, kGL_ARB_copy_buffer);
    caps.hasBufferCopy = gles.hasBufferCopy;
    gles.hasVertexArrayObject = level >= kGLContextLevelES30 || UsableExt(gles, kGL_OES_vertex_array_object);
    gles.hasSeparateFramebuffers = level >= kGLContextLevelES30;
    gles.hasFence = level >= kGLContextLevelES30;
    // A function pointer alone is not enough, since a driver may return one for an entry point the
    // context does not support. The level or the extension has to confirm it.
    gles.hasKhrDebug = api.glDebugMessageInsert != nullptr && (level == kGLContextLevelES31AEP || desktop || HasGLExtension(kGL_KHR_debug));
    gles.hasObjectLabels = (gles.hasKhrDebug && api.glObjectLabel != nullptr) || (gles.hasDebugLabel && api.glLabelObjectEXT != nullptr);
    gles.hasPolygonMode = desktop && api.glPolygonMode != nullptr;
    // glClearDepthf belongs to every ES version, while desktop GL gained it later, so only there
    // is the pointer tested.
    gles.hasClearDepthFloat = !desktop || api.glClearDepthf != nullptr;
    gles.hasFramebufferSRGB = desktop || UsableExt(gles, kGL_EXT_sRGB_write_control);
    gles.hasSeamlessCubemap = desktop;
    gles.hasProgramPointSize = desktop;
    gles.hasPvrtc = UsableExt(gles, kGL_IMG_texture_compression_pvrtc) || (!gles.clamped && HasWebGLExtension(kWebGL_WEBGL_compressed_texture_pvrtc));
    gles.useRedForLuminance = gles.hasRedTextures;
    gles.canQueryTextureImmutability = desktop || es3;
    gles.hasMultisampleTextures = desktop || level >= kGLContextLevelES31;
    gles.hasTexture3DWrap = desktop || es3;
    gles.hasLodBias = desktop;
    gles.hasShadowSamplers = desktop || es3 || UsableExt(gles, kGL_EXT_shadow_samplers);
    gles.canQueryTextureTarget = api.glGetTextureParameteriv != nullptr && level >= kGLContextLevelGL45;
    gles.hasMultisampledRenderToTexture = api.glFramebufferTexture2DMultisample != nullptr;
    gles.hasDrawBuffers = (desktop || es3) && api.glDrawBuffers != nullptr;
    gles.hasDrawBufferNone = gles.hasDrawBuffers;
    if (es3)
        gles.hasInvalidateFramebuffer = true;
    else if (level == kGLContextLevelES20)
        gles.hasInvalidateFramebuffer = UsableExt(gles, kGL_ARB_invalidate_subdata) || UsableExt(gles, kGL_EXT_discard_framebuffer);
    else
        gles.hasInvalidateFramebuffer = false;
    // The copy-write target is not used by drawing, so uploads through it leave the vertex buffer
    // binding alone. Contexts without it upload through the vertex target.
    gles.bufferUploadKind = (desktop || es3 || HasGLExtension(kGL_ARB_copy_buffer)) ? kGLESBufferCopyWrite : kGLESBufferVertex;
    caps.hasComputeShaders = (features & kGLESFeatureCompute) != 0;
    // The feature bits are final here. A step that changes them must stand above this line, or
    // neither record will see the change.
    gles.shaderFeatures = features;
    caps.shaderCaps = features;
    caps.maxVertexAttributes = gles.maxVertexAttributes;
    caps.maxUniformBufferBindings = gles.maxUniformBufferBindings;
    caps.maxTransformFeedbackBuffers = gles.maxTransformFeedbackBuffers;
    caps.maxStorageBufferBindings = gles.maxStorageBufferBindings;
    caps.maxAtomicCounterBufferBindings = gles.maxAtomicCounterBufferBindings;
    gles.newerDeviceGeneration = GetGfxDeviceServices().getDeviceGeneration != nullptr && GetGfxDeviceServices().getDeviceGeneration() > 17;
    gles.constant64 = 64;
    if (GetGfxDeviceServices().getPhysicalMemoryMB != nullptr)
    {
        // The platform's memory rounded up to a power of two; a quarter of it is for graphics.
        uint32_t memory = uint32_t(std::max(GetGfxDeviceServices().getPhysicalMemoryMB(), 0));
        uint32_t rounded = 1;
        // 6000 MB doubles up to 8192 and gives 2048 MB of video memory. An exact power of two
        // stays as it is. A zero or negative report counts as unknown and leaves videoMemoryMB
        // untouched.
        while (rounded < memory && rounded < 0x80000000u)
            rounded <<= 1;
        if (memory > 0)
            caps.videoMemoryMB = float(rounded / 4);
    }

    // 5. Console report.
    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    // This number comes from parsing the version string, not from the queried major version, so it
    // prints 0 when the string does not start with "OpenGL ES".
    PrintConsole("GLES:     %d\n", gles.esVersion);
    if (extensions.empty())
        PrintConsole("glGetString(GL_EXTENSIONS) - failure");
    else if (s_ExtensionListPrinted)
        PrintLongText(JoinExtensionNames(extensions).c_str(), -1);

    // Runs last, so format detection receives both records with the level, limits and flags
    // already filled in.
    DetectGLESFormats(api, caps, gles, level);
}
