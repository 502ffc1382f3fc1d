/*
 * Checks the caps record and the functions that read or fill it, from its defaults to the derived
 * shader level and deferred flags. Fixture tests write straight into the shared record and swap
 * functions in the device services to feed in chosen answers. Several call a function repeatedly
 * on the same record, so the order of their statements matters.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"

namespace
{
// ActiveColorSpace reads this when called, so a test can change the answer after installing the
// function.
int s_ColorSpace = 0;
int ActiveColorSpace() { return s_ColorSpace; }
// 10 -> 11 -> 12 -> 10 loops; 20 -> 21 -> 21 ends at itself.
GraphicsFormat LoopingFallback(GraphicsFormat format)
{
    switch (format)
    {
        case 10: return 11;
        case 11: return 12;
        case 12: return 10;
        case 20: return 21;
        case 21: return 21;
        default: return format;
    }
}
}

TEST_F(GfxDeviceTest, CapsStartWithSafeDefaults)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.shaderCaps, 1u);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.maxTextureUnits, 8);
    EXPECT_EQ(caps.maxMRTs, 1);
    EXPECT_STREQ(caps.apiName.c_str(), "n/a");
    EXPECT_TRUE(caps.has32BitIndexBuffer);
    for (int format = 0; format < kGraphicsFormatCount; ++format)
        ASSERT_EQ(caps.formatUsage[format], 274u) << format;
    const GraphicsFormat defaults[6] = {4, 8, 48, 92, 90, 141};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(caps.defaultFormats[i], defaults[i]);
    // 274 is 256 + 16 + 2, the bits of usages 8, 4 and 1; bit 3, the render usage, is not among
    // them.
    EXPECT_TRUE(caps.IsFormatSupported(3, 1, 0) && caps.IsFormatSupported(3, 4, 0) && caps.IsFormatSupported(3, 8, 0));
    EXPECT_FALSE(caps.IsFormatSupported(3, kUsageRender, 0));
}

TEST_F(GfxDeviceTest, SetActiveShaderTierStoresTheTierInTheCaps)
{
    RecordingGfxDevice device;
    device.SetActiveShaderTier(1);
    EXPECT_EQ(GetGraphicsCaps().activeTier, 1);
}

TEST_F(GfxDeviceTest, MinimumRequirements)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int level, major, minor;
        const char* expected;
    };
    // Version 2.9 is compared as 29 against 30, and level 2 with version 0.0 gets a message of its
    // own. Level 7 has no version rule on OpenGL ES, and Metal ignores the GL fields, so both pass
    // with 0.0.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 2, 2, 9, "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 2, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9, "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, 7, 0, 0, ""},
        {kGfxRendererOpenGLCore, 0, 3, 1, "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererMetal, 2, 0, 0, ""},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = "TestGPU";
    // The record is shared by the cases, so each one sets all three GL fields.
    for (const Case& c : cases)
    {
        caps.glesLevel = c.level;
        caps.glMajorVersion = c.major;
        caps.glMinorVersion = c.minor;
        EXPECT_STREQ(caps.CheckMinimumRequirements(c.renderer).c_str(), c.expected) << c.renderer << " level " << c.level;
    }
}

TEST_F(GfxDeviceTest, LinearRenderingRequirementDependsOnTheColorSpace)
{
    GetGfxDeviceServices().getActiveColorSpace = &ActiveColorSpace;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = "TestGPU";
    caps.hasLinearRendering = false;
    s_ColorSpace = 0;
    EXPECT_STREQ(caps.CheckMinimumRequirements(kGfxRendererMetal).c_str(), "") << "gamma passes";
    s_ColorSpace = 1;
    EXPECT_STREQ(caps.CheckMinimumRequirements(kGfxRendererMetal).c_str(), "Your GPU (TestGPU) or driver doesn't support linear rendering");
    // The colour space is still 1 here, so the pass is due to the null renderer alone.
    EXPECT_STREQ(caps.CheckMinimumRequirements(kGfxRendererNull).c_str(), "");
}

TEST(GetShaderLevel, DerivesTheLevelFromTheCapabilityBits)
{
    struct Case
    {
        uint32_t caps;
        int level;
    };
    // The last four rows start at 20 from bit 0 and are lifted by what is added: bits 14 and 17
    // together to 50, bit 3 to 30, bit 10 to 35, bit 17 to 46.
    const Case cases[] = {
        {0x0, 30}, {0x1, 20}, {0x21, 25}, {0xE3, 30}, {0xFEB, 35}, {0x1FEB, 40}, {0x10CFEB, 45},
        {0x131FEB, 46}, {0x13DFEB, 50}, {0x24001, 50}, {0x9, 30}, {0x401, 35}, {0x20001, 46},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetShaderLevel(c.caps), c.level) << std::hex << c.caps;
}

TEST_F(GfxDeviceTest, FallbackChainsEndWithoutLooping)
{
    GetGfxDeviceServices().getFallbackFormat = &LoopingFallback;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Formats 10, 11 and 12 all lack the render bit, and the step back to 10 ends the search with
    // 0, which stands for no match.
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(10, kUsageRender), 0);
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(20, kUsageRender), 0);
    caps.formatUsage[12] |= 1u << kUsageRender;
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(10, kUsageRender), 12);
    EXPECT_FALSE(caps.IsFormatSupported(10, kUsageRender, 0)) << "mode 0 ignores the chain";
    EXPECT_TRUE(caps.IsFormatSupported(10, kUsageRender, 1));
    EXPECT_FALSE(caps.IsFormatSupported(10, kUsageRender, 2));
    EXPECT_FALSE(caps.IsFormatSupported(500, kUsageRender, 0)) << "a format outside the table";
}

TEST_F(GfxDeviceTest, FormatUsageFromTables)
{
    // Static, because the lambdas below capture nothing and may still name static locals.
    static GraphicsFormatPair textureTable[66] = {};
    static GraphicsFormatPair renderTable[29] = {};
    textureTable[5] = {8, 9};
    renderTable[0] = {8, 9};
    renderTable[3] = {30, 31};
    GetGfxDeviceServices().getTextureFormatTable = [] { return static_cast<const GraphicsFormatPair*>(textureTable); };
    GetGfxDeviceServices().getRenderTextureFormatTable = [] { return static_cast<const GraphicsFormatPair*>(renderTable); };
    uint8_t textureUsage[66] = {};
    uint8_t renderSupport[29] = {};
    textureUsage[5] = 0x1;
    renderSupport[0] = 1;
    renderSupport[3] = 1;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.InitFormatUsageFromTables(0x10000, textureUsage, renderSupport);
    EXPECT_EQ(caps.formatUsage[0], 0x10000u | 274u);
    // Texture row 5 adds 0x1 to both its formats. Render row 0 adds 0x8, the bit of usage 3, and
    // is one of the rows that mark both of theirs.
    EXPECT_EQ(caps.formatUsage[8], 0x10000u | 274u | 0x1 | 0x8);
    EXPECT_EQ(caps.formatUsage[9], 0x10000u | 274u | 0x1 | 0x8);
    EXPECT_EQ(caps.formatUsage[30], 0x10000u | 274u | 0x8);
    EXPECT_EQ(caps.formatUsage[31], 0x10000u | 274u) << "only four render formats mark their second format";
}

TEST_F(GfxDeviceTest, FinishGraphicsCapsSetsTheDeferredFlags)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Both this bit and the backend flag are needed. Four targets just meet the limit for the
    // second flag, and 512 MB is above the 449 that memory has to exceed.
    caps.shaderCaps |= 1u << 7;
    caps.backendFlags = 1u << 3;
    caps.maxMRTs = 4;
    GetGfxDeviceServices().getPhysicalMemoryMB = [] { return 512; };
    FinishGraphicsCaps(caps, kGfxRendererOpenGLES3x);
    EXPECT_TRUE(caps.hasDeferredFinishFirst);
    EXPECT_TRUE(caps.hasDeferredFinishSecond);
    // The first flag does not depend on the renderer; metalSupportsDeferredSecond is still false,
    // so only the second is lost.
    FinishGraphicsCaps(caps, kGfxRendererMetal);
    EXPECT_FALSE(caps.hasDeferredFinishSecond) << "Metal needs its feature-set flag too";
    // Back on OpenGL ES, only the memory size differs from the first call, and 400 MB is too
    // little.
    GetGfxDeviceServices().getPhysicalMemoryMB = [] { return 400; };
    FinishGraphicsCaps(caps, kGfxRendererOpenGLES3x);
    EXPECT_FALSE(caps.hasDeferredFinishFirst);
}
