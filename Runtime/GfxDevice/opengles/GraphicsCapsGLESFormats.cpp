// The format side of the GLES capability detection: vertex format masks, the GPU program
// types, the default render formats and one usage word per graphics format.

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace
{
// Both ends are inclusive, so a call with 80 and 89 writes ten words. The value is assigned, not
// merged into what was there, and the bounds are not checked: last has to stay below
// kGraphicsFormatCount.
void SetRange(uint32_t* words, int first, int last, uint32_t value)
{
    for (int format = first; format <= last; ++format)
        words[format] = value;
}

void SetList(uint32_t* words, std::initializer_list<int> formats, uint32_t value)
{
    for (int format : formats)
        words[format] = value;
}

// Of the 14 vertex masks just entry 1 depends on the driver: 10 with half-float vertices,
// otherwise 0.
void FillVertexFormatsAndProgramTypes(GraphicsCaps& caps, const GraphicsCapsGLES& gles, GLContextLevel level)
{
    const bool desktop = IsDesktopGLLevel(level);
    // A range test on the enum's order. It takes in ES 3.0, ES 3.1 and AEP, so a new level placed
    // between them would count as ES 3 here and in FillUsageWords.
    const bool es3 = level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP;
    const bool halfFloats = desktop || es3 || UsableExt(gles, kGL_OES_vertex_half_float);
    const int32_t masks[14] = {15, halfFloats ? 10 : 0, 15, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15, 5};
    // Copies 14 values of four bytes, so the record's array has to hold at least that many.
    std::memcpy(caps.vertexFormatMasks, masks, sizeof(masks));

    // The order of the add calls is the order of the list: GL 4.5 gives 6, 7, 8 and AEP gives 4,
    // 3, 2.
    int count = 0;
    auto add = [&caps, &count](int type) { caps.gpuProgramTypes[count++] = type; };
    if (desktop)
    {
        add(6);
        if (level >= kGLContextLevelGL41)
            add(7);
        if (level >= kGLContextLevelGL43)
            add(8);
    }
    else if (level == kGLContextLevelES20)
        add(5);
    else if (es3)
    {
        add(4);
        if (level >= kGLContextLevelES31)
            add(3);
        if (level == kGLContextLevelES31AEP)
            add(2);
    }
    // Entries past the count are left as they were, so readers have to stop at it. A level that
    // matches no branch reports zero types.
    caps.gpuProgramTypeCount = count;
}

// Turns the level and extensions into flags, then builds each word by adding bit values. The terms
// of one word must not share a bit, or the sum would carry into another bit. Fields such as
// hasRedTextures, hasTextureSwizzle and hasDepth24 are read here, so they have to be filled in
// before the call.
void FillUsageWords(GraphicsCaps& caps, const GraphicsCapsGLES& gles, GLContextLevel level)
{
    const bool desktop = IsDesktopGLLevel(level);
    const bool es2 = level == kGLContextLevelES20;
    const bool es3 = level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP;
    const bool aep = level == kGLContextLevelES31AEP;
    const bool compute = (gles.shaderFeatures & kGLESFeatureCompute) != 0;
    // Asks for the extension alone, while UsableExt also gives way to clamping. Under
    // "-force-clamped" format 145 keeps its 10 from GL_EXT_shadow_samplers, but format 97 falls
    // from 3 to 2, so the two are not interchangeable.
    auto has = [](int id) { return HasGLExtension(id); };

    const bool rg = !es2 ? gles.hasRedTextures : UsableExt(gles, kGL_EXT_texture_rg);
    const bool norm16 = desktop || (es3 && has(kGL_EXT_texture_norm16));
    const bool n16 = desktop || has(kGL_EXT_texture_norm16);
    const bool rsnorm = desktop || has(kGL_EXT_render_snorm);
    const bool halfTex = !es2 || UsableExt(gles, kGL_OES_texture_half_float);
    const bool floatTex = !es2 || UsableExt(gles, kGL_OES_texture_float);
    const bool packed = halfTex && (has(kGL_APPLE_texture_packed_float) || has(kGL_NV_packed_float));
    // Holds the bit value to add, 2 or 0, and not a truth value.
    const uint32_t halfLin = es2 && !has(kGL_OES_texture_half_float_linear) ? 0 : 2;
    const uint32_t floatLin = desktop || (!desktop && has(kGL_OES_texture_float_linear)) ? 2 : 0;
    const bool cbf = desktop || UsableExt(gles, kGL_EXT_color_buffer_float);
    const bool cbfw = cbf || UsableWebExt(gles, kWebGL_WEBGL_color_buffer_float);
    const bool fblend = desktop || has(kGL_EXT_float_blend);
    // GL_EXT_color_buffer_float is looked at first. When it is present, the half-float extension
    // is not consulted, even if the renderer check then turns the result to false on ES 2.0.
    bool hfr = desktop;
    if (!desktop && !gles.clamped)
    {
        if (has(kGL_EXT_color_buffer_float))
            hfr = !(es2 && gles.isAdreno && caps.rendererString.find("Adreno (TM) 3") != core::string::npos);
        else if (has(kGL_EXT_color_buffer_half_float))
            hfr = es3 || (has(kGL_EXT_texture_rg) && has(kGL_OES_texture_half_float));
    }
    const bool anyf = desktop || UsableExt(gles, kGL_EXT_color_buffer_float) || UsableExt(gles, kGL_EXT_color_buffer_half_float);
    bool pr = desktop || aep;
    if (!pr && !gles.clamped)
    {
        if (es2)
            pr = (has(kGL_APPLE_texture_packed_float) && has(kGL_APPLE_color_buffer_packed_float)) || has(kGL_NV_packed_float);
        else if (level == kGLContextLevelES30 || level == kGLContextLevelES31)
            pr = has(kGL_EXT_color_buffer_float) || has(kGL_APPLE_color_buffer_packed_float);
    }
    const bool apr = UsableExt(gles, kGL_APPLE_color_buffer_packed_float) && (es3 || has(kGL_APPLE_texture_packed_float));
    const bool t10 = !es2 || has(kGL_EXT_texture_type_2_10_10_10_REV);
    const uint32_t D = desktop ? 24 : 0;
    // W adds 256 on desktop levels with compute only, Wc on any level with compute. A format
    // summed with W therefore gets no 256 on ES 3.1, while format 8, summed with Wc, does.
    const uint32_t W = desktop && compute ? 256 : 0;
    const uint32_t Wc = compute ? 256 : 0;
    const uint32_t k = es2 ? 0 : 1;
    const bool sw = gles.hasTextureSwizzle;
    const bool bgra = desktop || sw || has(kGL_APPLE_texture_format_BGRA8888) || has(kGL_EXT_texture_format_BGRA8888) || has(kGL_IMG_texture_format_BGRA8888);
    const uint32_t dk = desktop ? 2 : 0;

    const bool s3tc = desktop || UsableExt(gles, kGL_EXT_texture_compression_s3tc) || UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_s3tc) ||
        UsableWebExt(gles, kWebGL_WEBKIT_WEBGL_compressed_texture_s3tc);
    const bool s3tcSRGB = desktop || UsableExt(gles, kGL_EXT_sRGB) || UsableExt(gles, kGL_NV_sRGB_formats) || gles.isIntel ||
        UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_s3tc_srgb);
    const bool rgtc = desktop || UsableExt(gles, kGL_ARB_texture_compression_rgtc) || UsableExt(gles, kGL_EXT_texture_compression_rgtc);
    // The comparison has no desktop check beside it, so it relies on the GLES levels ordering
    // below GL 4.2.
    const bool bptc = level >= kGLContextLevelGL42 || UsableExt(gles, kGL_ARB_texture_compression_bptc);
    const bool pvrtc = UsableExt(gles, kGL_IMG_texture_compression_pvrtc) || UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_pvrtc);
    const bool pvrtcSRGB = UsableExt(gles, kGL_EXT_pvrtc_sRGB);
    const bool astc = aep || UsableExt(gles, kGL_KHR_texture_compression_astc_ldr) || UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_astc_ldr);
    // ES 3 brings this without an extension and so also when clamped, except where isAMD is set.
    // ETC1 follows from it, which is why format 118 reads 3 on a bare ES 3.0 driver.
    const bool etc2 = !gles.isAMD && (es3 || level >= kGLContextLevelGL43 || UsableExt(gles, kGL_ARB_ES3_compatibility) || UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_es3));
    const bool etc1 = etc2 || UsableExt(gles, kGL_OES_compressed_ETC1_RGB8_texture) || UsableWebExt(gles, kWebGL_WEBGL_compressed_texture_etc1);

    uint32_t* u = caps.formatUsage;
    // Starts from zero so that no word of an earlier detection survives.
    std::fill(u, u + kGraphicsFormatCount, 0u);
    const uint32_t rendered = es2 ? 2 : 27;
    SetList(u, {0, 77, 141, 146}, 2);
    SetRange(u, 80, 89, 2);
    u[1] = 2 + (has(kGL_EXT_texture_sRGB_R8) ? 1 : 0);
    u[2] = 2 + (has(kGL_EXT_texture_sRGB_RG8) ? 1 : 0);
    u[3] = u[4] = !es2 || has(kGL_EXT_sRGB) ? 27 : 2;
    u[5] = W + (rg ? 27 : (!desktop ? 3 : 2));
    u[6] = W + (rg ? 27 : 2);
    u[7] = 27;
    u[8] = 27 + Wc;
    u[9] = u[10] = (rsnorm ? 26 : 2) + k + W;
    u[11] = es2 ? 2 : es3 ? 3 : 27;
    u[12] = (rsnorm ? 26 : 2) + k + Wc;
    SetList(u, {13, 14, 17, 18, 29, 30, 33, 34, 38, 42}, W + rendered);
    SetList(u, {15, 19, 31, 35, 39, 43, 95}, rendered);
    SetList(u, {16, 20, 32, 36, 37, 40, 41, 44}, Wc + rendered);
    SetList(u, {21, 22, 24}, norm16 + W + (n16 ? 24 : 0) + 2);
    SetList(u, {23, 27}, norm16 + 2 + D);
    SetList(u, {25, 26, 28}, norm16 + (rsnorm ? 24 : 0) + W + 2);
    u[45] = u[46] = (rg && halfTex ? 1 : 0) + (hfr ? 24 : 0) + W + halfLin;
    u[47] = D + halfTex + halfLin;
    // On ES 3.0 with GL_EXT_color_buffer_half_float this is 1 + 0 + 24 + 2 = 27, and the 8 within
    // it brings in the multisample bits below. Without that extension the word stays 3.
    u[48] = halfTex + Wc + (anyf ? 24 : 0) + halfLin;
    // The 16 needs both float rendering and float blending; blending support alone adds nothing.
    const uint32_t floatRender = (cbf ? 8 : 0) + (rg && floatTex ? 1 : 0) + (fblend && cbf ? 16 : 0) + floatLin;
    u[49] = Wc + floatRender;
    u[50] = W + floatRender;
    u[51] = D + floatTex + floatLin;
    u[52] = (cbfw ? 8 : 0) + floatTex + (fblend && cbfw ? 16 : 0) + Wc + floatLin;
    u[53] = es2 ? 3 : 2;
    u[54] = 2 + (rg ? (sw || es2 ? 1 : 0) : (es2 ? 1 : 0));
    u[55] = 2 + (sw && norm16 ? 1 : 0);
    u[56] = u[58] = 2 + sw;
    u[57] = u[59] = 2 + bgra;
    SetRange(u, 60, 65, 2 + k);
    u[78] = u[79] = 2 + k;
    SetList(u, {66, 69, 71}, 11);
    u[67] = 10;
    u[68] = desktop ? 11 : 10;
    u[70] = !desktop ? 11 : 10;
    u[72] = desktop ? 11 : 2;
    u[73] = packed + (apr ? 26 : 2);
    u[74] = packed + (pr ? 24 : 0) + W + 2;
    u[75] = u[76] = W + (t10 ? 27 : 2);
    u[90] = desktop ? 27 : 25;
    u[91] = dk + (gles.hasDepth24 ? 25 : 0);
    // With packed depth-stencil the word is 25, or 27 on desktop where dk adds 2. Without it on ES
    // 2.0 just the 8 remains.
    u[92] = dk + (gles.hasPackedDepthStencil ? 25 : 8);
    u[93] = u[94] = dk + (!es2 ? 25 : 0);
    SetList(u, {96, 98, 100}, 2 + s3tcSRGB);
    SetList(u, {97, 99, 101}, 2 + s3tc);
    SetRange(u, 102, 105, 2 + rgtc);
    SetRange(u, 106, 109, 2 + bptc);
    SetList(u, {110, 112, 114, 116}, 2 + pvrtcSRGB);
    SetList(u, {111, 113, 115, 117}, 2 + pvrtc);
    u[118] = 2 + etc1;
    SetRange(u, 119, 128, 2 + etc2);
    SetRange(u, 129, 140, 2 + astc);
    u[142] = u[143] = 26;
    u[144] = dk + (gles.hasDepthTextures ? 8 : 0);
    u[145] = HasGLExtension(kGL_EXT_shadow_samplers) ? 10 : 2;

    // Renderable formats may be multisampled; some descriptors ask for one more bit.
    const GfxDeviceServices& services = GetGfxDeviceServices();
    for (int format = 0; format < kGraphicsFormatCount; ++format)
    {
        // Has to run after all words are summed, since it tests the finished value. A word without
        // the 8 skips the service call too.
        if ((u[format] & 8) == 0)
            continue;
        u[format] |= 0x1E00;
        if (services.formatWantsUsageBit7 != nullptr && services.formatWantsUsageBit7(GraphicsFormat(format)))
            u[format] |= 0x80;
    }
}

// Reads the usage words of formats 21, 45 and 48, so it gives the right answer only after
// FillUsageWords.
void FillDefaultFormats(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel level)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without the service the colour space counts as not linear.
    const bool linear = services.getActiveColorSpace != nullptr && services.getActiveColorSpace() == 1;
    bool is565 = false;
    if (IsGLESLevel(level) && api.glGetIntegerv != nullptr)
    {
        GLint bits[10];
        api.QueryFramebufferBits(bits);
        is565 = bits[0] == 5 && bits[1] == 6 && bits[2] == 5;
    }
    // A 5-6-5 framebuffer wins over the colour space: both colour defaults become 71. Otherwise a
    // linear colour space changes the first default to 4 and leaves the second at 8.
    gles.defaultColorFormat = is565 ? 71 : (linear ? 4 : 8);
    gles.secondDefaultColorFormat = is565 ? 71 : 8;
    // Falls back to the colour format just chosen, so a linear ES 3.0 device without float
    // rendering gets 4 here as well.
    gles.defaultHDRFormat = (caps.formatUsage[48] & 8) != 0 ? 48 : gles.defaultColorFormat;
    // First match wins: format 21 gives 9, else format 45 gives 15, else 63. A bare ES 2.0 driver
    // ends at 63.
    if (caps.formatUsage[21] & 1)
        gles.defaultDepthFormat = 9;
    else if (caps.formatUsage[45] & 1)
        gles.defaultDepthFormat = 15;
    else
        gles.defaultDepthFormat = 63;
    caps.defaultFormats[0] = GraphicsFormat(gles.defaultColorFormat);
    caps.defaultFormats[1] = GraphicsFormat(gles.secondDefaultColorFormat);
    caps.defaultFormats[2] = GraphicsFormat(gles.defaultHDRFormat);
}
}

void DetectGLESFormats(ApiLayerGLES& api, GraphicsCaps& caps, GraphicsCapsGLES& gles, GLContextLevel level)
{
    FillVertexFormatsAndProgramTypes(caps, gles, level);
    FillUsageWords(caps, gles, level);
    FillDefaultFormats(api, caps, gles, level);
}
