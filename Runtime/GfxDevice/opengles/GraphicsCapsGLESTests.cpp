/*
 * Runs capability detection against a fake driver and compares what it leaves in the two global
 * records, with one further test on a real context. The table tests loop over rows that give a
 * level, a version and often extensions, call Detect, and check fields of the records against the
 * row. Detect clears the records for each row, but the command line, the service hooks and the
 * fake driver's other values stay as the test last set them. Clamping, hooks and framebuffer bits
 * therefore have to be set before Detect is called. Because this state is shared by the whole
 * process, the fixture also resets it around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
class GLESCapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Detection reads and writes process-wide state, so a test has to start from known
        // records, services and extension bits whatever ran before it.
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        ClearExtensionBits();
        // Fills the function table that Detect passes on, so it has to come before any detection.
        FakeGLES::Install(api);
    }
    void TearDown() override
    {
        // SetUp does not touch the command line. Without this reset a "-force-clamped" left by one
        // test would clamp the next.
        ResetCommandLine();
        ResetGfxDeviceServices();
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
    }

    // The player's command line with or without "-force-clamped".
    static void SetClamped(bool clamped)
    {
        // Comes before the early return, so that a false argument really removes the switch set by
        // an earlier row.
        ResetCommandLine();
        if (!clamped)
            return;
        // Static storage keeps the argument strings and the array valid after this function
        // returns.
        static const char* const argv[] = {"player", "-force-clamped"};
        ParseCommandLine(2, argv);
    }

    // Detects a driver of the given version with the given extensions.
    void Detect(GLContextLevel requested, int major, int minor, std::initializer_list<std::string_view> extensions = {},
        const char* renderer = "TestRenderer", const char* vendor = "TestVendor")
    {
        // Each detection starts from fresh records, as on a device creation.
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        FakeGLES::State& gl = FakeGLES::Get();
        gl.strings[GL_VENDOR] = vendor;
        gl.strings[GL_RENDERER] = renderer;
        // The version string is the same for every row, desktop levels included. Rows differ by
        // the requested level and the two version integers instead.
        gl.strings[GL_VERSION] = "OpenGL ES 3.2";
        gl.integers[GL_MAJOR_VERSION] = major;
        gl.integers[GL_MINOR_VERSION] = minor;
        // The two limits have different values, so a mix-up of storage bindings and image units
        // would show in the compute checks.
        gl.integers[GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS] = 8;
        gl.integers[GL_MAX_IMAGE_UNITS] = 4;
        GLExtensionNameList list;
        for (std::string_view name : extensions)
            list.push_back(name);
        // Sets the extension bits that detection asks for, so it has to run first. Detect does not
        // clear old bits itself; the rows count on each parse replacing the set before it.
        ParseExtensionNames(list);
        // A local copy, so whatever detection does with the level does not reach the caller. The
        // tests look at the records only.
        GLContextLevel level = requested;
        LogCapture quiet;
        DetectGLESCapabilities(api, GetGraphicsCaps(), GetGraphicsCapsGLES(), level, list);
    }
    // Copies just the counted entries, so whatever lies behind them in the fixed array does not
    // enter a comparison.
    std::vector<int> ProgramTypes() const
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return std::vector<int>(caps.gpuProgramTypes, caps.gpuProgramTypes + caps.gpuProgramTypeCount);
    }

    ApiLayerGLES api;
};
}

// Compute and tessellation are checked in two places, as a field of the GLES record and as a bit
// in shaderCaps, since the two have to agree.
TEST_F(GLESCapsTest, ShaderFeaturesFollowLevelAndExtensions)
{
    // The first bool is an input, the clamping; the four after it are the expected results.
    struct Case { GLContextLevel level; int major, minor; std::initializer_list<std::string_view> extensions; bool clamped;
        bool compute, geometry, tessellation, cubeArrays; };
    // The two GL 3.3 rows differ by GL_ARB_shader_storage_buffer_object alone: without it the
    // compute and image extensions are not enough for compute. The AEP and GL 4.0 rows list no
    // extensions, so their features come from the level.
    const Case cases[] = {
        {kGLContextLevelES30, 3, 0, {}, false, false, false, false, false},
        {kGLContextLevelES31, 3, 1, {}, false, true, false, false, false},
        {kGLContextLevelES31, 3, 1, {"GL_EXT_geometry_shader", "GL_OES_tessellation_shader", "GL_EXT_texture_cube_map_array"}, false, true, true, true, true},
        // ES 3.1 looks at geometry and tessellation extensions even when clamped; cube arrays it does not.
        {kGLContextLevelES31, 3, 1, {"GL_EXT_geometry_shader", "GL_OES_tessellation_shader", "GL_EXT_texture_cube_map_array"}, true, true, true, true, false},
        {kGLContextLevelES30, 3, 0, {"GL_EXT_geometry_shader"}, true, false, false, false, false},
        {kGLContextLevelES31AEP, 3, 2, {}, false, true, true, true, true},
        {kGLContextLevelGL33, 3, 3, {"GL_ARB_compute_shader", "GL_ARB_shader_image_load_store"}, false, false, true, false, false},
        {kGLContextLevelGL33, 3, 3, {"GL_ARB_compute_shader", "GL_ARB_shader_image_load_store", "GL_ARB_shader_storage_buffer_object"}, false, true, true, false, false},
        {kGLContextLevelGL40, 4, 0, {}, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        // Has to precede Detect, which is where the switch takes effect, and is set for every row
        // because clamped and unclamped rows alternate.
        SetClamped(c.clamped);
        Detect(c.level, c.major, c.minor, c.extensions);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        const uint32_t features = GetGraphicsCaps().shaderCaps;
        // Names the row in each failure message; the checks below are the same lines for every
        // row.
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << (c.clamped ? " clamped" : ""));
        EXPECT_EQ(gles.hasComputeShaders, c.compute);
        EXPECT_EQ((features & kGLESFeatureCompute) != 0, c.compute);
        EXPECT_EQ(gles.hasGeometryShaders, c.geometry);
        EXPECT_EQ(gles.hasTessellationShaders, c.tessellation);
        EXPECT_EQ((features & kGLESFeatureTessellation) != 0, c.tessellation);
        EXPECT_EQ(gles.hasCubeArrayTextures, c.cubeArrays);
        // Compute limits are read only with compute: 8 storage bindings, 4 image units.
        EXPECT_EQ(gles.maxRandomWriteTargets, c.compute ? 4 : 0);
        EXPECT_EQ(GetGraphicsCaps().maxStorageBufferBindings, c.compute ? 8 : 0);
    }
}

TEST_F(GLESCapsTest, LevelRulesOfDrawsSamplersAndTextures)
{
    struct Case { GLContextLevel level; int major, minor; const char* renderer; bool indirect, samplers, swizzle, instancing, mapRange; int npot; };
    // The GL 3.2 and 3.3 rows mark the step at which sampler objects and swizzle appear. The last
    // row has a newer level but loses swizzle, so that result depends on the renderer string and
    // not on the level alone.
    const Case cases[] = {
        {kGLContextLevelES20, 2, 0, "Mali-T760", false, false, false, false, false, 1},
        {kGLContextLevelES30, 3, 0, "Mali-T760", false, true, true, true, true, 2},
        {kGLContextLevelES31, 3, 1, "Mali-T760", true, true, true, true, true, 2},
        {kGLContextLevelGL32, 3, 2, "Mali-T760", false, false, false, true, true, 2},
        {kGLContextLevelGL33, 3, 3, "Mali-T760", false, true, true, true, true, 2},
        {kGLContextLevelGL40, 4, 0, "AMD Radeon HD 3850", true, true, false, true, true, 2},
    };
    for (const Case& c : cases)
    {
        // The extension list is empty, so each result has to come from the level, the version or
        // the renderer.
        Detect(c.level, c.major, c.minor, {}, c.renderer);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        SCOPED_TRACE(testing::Message() << "level " << int(c.level));
        EXPECT_EQ(gles.hasIndirectDraw, c.indirect);
        EXPECT_EQ(gles.hasSamplerObjects, c.samplers);
        EXPECT_EQ(gles.hasTextureSwizzle, c.swizzle);
        EXPECT_EQ(gles.hasInstancing, c.instancing);
        EXPECT_EQ(gles.hasMapBufferRange, c.mapRange);
        EXPECT_EQ(gles.nonPowerOfTwoSupport, c.npot);
    }

    // Runtime-sized instancing arrays are capped on the one GPU family whose drivers need it.
    struct Limit { const char* renderer; int defaultSize; int maxInstances; };
    // The capped family gets 128 for both values. Elsewhere the default size is 2 and the maximum
    // is -1, which marks that no cap applies.
    for (const Limit& l : {Limit{"Adreno (TM) 540", 128, 128}, Limit{"Mali-T760", 2, -1}})
    {
        Detect(kGLContextLevelES30, 3, 0, {}, l.renderer);
        EXPECT_EQ(GetGraphicsCapsGLES().defaultInstancingArraySize, l.defaultSize) << l.renderer;
        EXPECT_EQ(GetGraphicsCaps().maxInstancesForRuntimeArrays, l.maxInstances) << l.renderer;
    }

    // ES 2.0 features that come from extensions, some of them even when clamped.
    SetClamped(true);
    // All six extensions are present and clamping is on. The three depth extensions still count,
    // while instancing, 32-bit indices and non-power-of-two textures stay at the bare ES 2.0
    // result.
    Detect(kGLContextLevelES20, 2, 0, {"GL_OES_depth24", "GL_OES_packed_depth_stencil", "GL_OES_depth_texture", "GL_EXT_draw_instanced",
        "GL_OES_element_index_uint", "GL_OES_texture_npot"});
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_TRUE(gles.hasDepth24);
    EXPECT_TRUE(gles.hasPackedDepthStencil);
    EXPECT_TRUE(gles.hasDepthStencilTextures);
    EXPECT_FALSE(gles.hasInstancing);
    EXPECT_FALSE(gles.has32BitIndices);
    // The value a bare ES 2.0 driver gets as well, although GL_OES_texture_npot is in the list.
    EXPECT_EQ(gles.nonPowerOfTwoSupport, 1);
}

// On ES 2.0 a depth texture extension brings shadow maps but neither comparison sampling nor soft
// shadows. ES 3.0 and GL 3.3 have all three without any extension.
TEST_F(GLESCapsTest, ShadowCapabilitiesFollowDepthTexturesAndTheContextLevel)
{
    // The last flag is negative: true means that soft shadows are not supported.
    struct Case { GLContextLevel level; int major, minor; std::initializer_list<std::string_view> extensions; bool maps, comparison, noSoft; };
    const Case cases[] = {
        {kGLContextLevelES20, 2, 0, {}, false, false, true},
        {kGLContextLevelES20, 2, 0, {"GL_OES_depth_texture"}, true, false, true},
        {kGLContextLevelES30, 3, 0, {}, true, true, false},
        {kGLContextLevelGL33, 3, 3, {}, true, true, false},
    };
    for (const Case& c : cases)
    {
        Detect(c.level, c.major, c.minor, c.extensions);
        const GraphicsCaps& caps = GetGraphicsCaps();
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << ", " << c.extensions.size() << " extensions");
        EXPECT_EQ(caps.hasShadowMaps, c.maps);
        EXPECT_EQ(caps.hasShadowComparisonSampling, c.comparison);
        EXPECT_EQ(caps.softShadowsUnsupported, c.noSoft);
    }
}

// Covers the two results that FillVertexFormatsAndProgramTypes writes, with a row on each side of
// the steps where the type list grows.
TEST_F(GLESCapsTest, VertexFormatMasksAndProgramTypesByLevel)
{
    struct Case { GLContextLevel level; int major, minor; std::initializer_list<std::string_view> extensions; std::vector<int> types; int halfMask; };
    // The first two rows differ by the half-float vertex extension alone. It changes the mask from
    // 0 to 10 and leaves the program types as they are.
    const Case cases[] = {
        {kGLContextLevelES20, 2, 0, {}, {5}, 0},
        {kGLContextLevelES20, 2, 0, {"GL_OES_vertex_half_float"}, {5}, 10},
        {kGLContextLevelES30, 3, 0, {}, {4}, 10},
        {kGLContextLevelES31, 3, 1, {}, {4, 3}, 10},
        {kGLContextLevelES31AEP, 3, 2, {}, {4, 3, 2}, 10},
        {kGLContextLevelGL40, 4, 0, {}, {6}, 10},
        {kGLContextLevelGL41, 4, 1, {}, {6, 7}, 10},
        {kGLContextLevelGL45, 4, 5, {}, {6, 7, 8}, 10},
    };
    for (const Case& c : cases)
    {
        Detect(c.level, c.major, c.minor, c.extensions);
        EXPECT_EQ(ProgramTypes(), c.types) << int(c.level);
        const int32_t* masks = GetGraphicsCaps().vertexFormatMasks;
        EXPECT_EQ(masks[1], c.halfMask) << int(c.level);
        // Entry 1 is copied from the result because the check above has already covered it, so
        // this comparison is about the other 13 masks, which are the same at every level.
        const int32_t others[14] = {15, masks[1], 15, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15, 5};
        EXPECT_EQ(std::vector<int>(masks, masks + 14), std::vector<int>(others, others + 14));
    }
}

// Compares whole words, so an extra bit fails a row just as a missing one does. Rows often come in
// pairs that differ by one extension, by clamping or by the level.
TEST_F(GLESCapsTest, UsageWordsPerFormat)
{
    // The word column is the final value, after the multisample bits have been added to renderable
    // formats.
    struct Case { GLContextLevel level; int major, minor; std::initializer_list<std::string_view> extensions; bool clamped; int format; uint32_t word; };
    // To add a row, sum the terms for the format and then add 0x1E00 if the sum contains 8. Format
    // 92 on GL 4.5 is 2 + 25 = 27, which contains 8, so its word is 27 | 0x1E00. Format 53 on ES
    // 3.0 is 2 and stays 2.
    const Case cases[] = {
        {kGLContextLevelES30, 3, 0, {}, false, 8, 27 | 0x1E00},            // RGBA8: renderable, so multisample bits
        {kGLContextLevelES31, 3, 1, {}, false, 8, 27 + 256 + 0x1E00},      // random writes with compute
        {kGLContextLevelES20, 2, 0, {}, false, 53, 3},
        {kGLContextLevelES30, 3, 0, {}, false, 53, 2},
        {kGLContextLevelES20, 2, 0, {}, false, 92, 8 | 0x1E00},            // depth-stencil without packing: render only
        {kGLContextLevelES20, 2, 0, {"GL_OES_packed_depth_stencil"}, false, 92, 25 | 0x1E00},
        {kGLContextLevelGL45, 4, 5, {}, false, 92, 27 | 0x1E00},
        {kGLContextLevelES30, 3, 0, {}, false, 118, 3},                    // ETC1 through ETC2
        {kGLContextLevelES30, 3, 0, {}, true, 118, 3},                     // the level counts when clamped
        {kGLContextLevelES20, 2, 0, {"GL_OES_compressed_ETC1_RGB8_texture"}, true, 118, 2},
        {kGLContextLevelES30, 3, 0, {"GL_EXT_texture_compression_s3tc"}, false, 97, 3},
        {kGLContextLevelES30, 3, 0, {"GL_EXT_texture_compression_s3tc"}, true, 97, 2},
        {kGLContextLevelES31AEP, 3, 2, {}, false, 129, 3},                 // ASTC in AEP
        {kGLContextLevelES30, 3, 0, {}, false, 129, 2},
        {kGLContextLevelES30, 3, 0, {}, false, 111, 2},                    // PVRTC only with its extension
        {kGLContextLevelES30, 3, 0, {"GL_IMG_texture_compression_pvrtc"}, false, 111, 3},
        {kGLContextLevelES30, 3, 0, {}, false, 145, 2},
        {kGLContextLevelES30, 3, 0, {"GL_EXT_shadow_samplers"}, true, 145, 10 | 0x1E00},
        {kGLContextLevelES30, 3, 0, {}, false, 48, 1 + 2},                 // half RGBA: no colour-buffer-float
        {kGLContextLevelES30, 3, 0, {"GL_EXT_color_buffer_half_float"}, false, 48, (1 + 24 + 2) | 0x1E00},
        {kGLContextLevelES30, 3, 0, {}, false, 70, 11 | 0x1E00},
        {kGLContextLevelGL45, 4, 5, {}, false, 70, 10 | 0x1E00},
        {kGLContextLevelES20, 2, 0, {}, false, 3, 2},
        {kGLContextLevelES20, 2, 0, {"GL_EXT_sRGB"}, false, 3, 27 | 0x1E00},
    };
    for (const Case& c : cases)
    {
        SetClamped(c.clamped);
        Detect(c.level, c.major, c.minor, c.extensions);
        // The message carries format, level and clamping, since several rows share a format.
        EXPECT_EQ(GetGraphicsCaps().formatUsage[c.format], c.word) << "format " << c.format << " level " << int(c.level) << (c.clamped ? " clamped" : "");
    }
    // On ES 3.0 every format gets a word.
    ResetCommandLine();
    // Words are zeroed before they are filled, so a zero here means that no assignment reaches
    // that format. The test thus catches a format added to the enum without a rule.
    Detect(kGLContextLevelES30, 3, 0);
    for (int format = 0; format < kGraphicsFormatCount; ++format)
        EXPECT_NE(GetGraphicsCaps().formatUsage[format], 0u) << format;
}

// The hook is asked about two formats, one renderable and one not, to show that its answer alone
// does not set the bit.
TEST_F(GLESCapsTest, DescriptorsCanAskForUsageBitSeven)
{
    // The lambda captures nothing, so it can be stored as a plain function pointer.
    GetGfxDeviceServices().formatWantsUsageBit7 = [](GraphicsFormat format) { return format == 8 || format == 53; };
    Detect(kGLContextLevelES30, 3, 0);
    // 27 contains the 8 for renderable formats, so the multisample bits and the 0x80 are both
    // merged in.
    EXPECT_EQ(GetGraphicsCaps().formatUsage[8], 27u | 0x1E00 | 0x80);
    // Format 53 has the word 2 on ES 3.0. The loop skips it before asking the hook, although the
    // hook would say yes.
    EXPECT_EQ(GetGraphicsCaps().formatUsage[53], 2u) << "only renderable formats";
}

// Follows the choices of FillDefaultFormats: framebuffer bits first, then the colour space, then
// the usage words for HDR and depth.
TEST_F(GLESCapsTest, DefaultFormatsFollowColourSpaceFramebufferAndUsage)
{
    struct Case { int colorSpace; GLint red, green, blue; std::initializer_list<std::string_view> extensions; int color, second, hdr, depth; };
    // The second and third rows share the linear colour space, and the 5-6-5 bits turn 4, 8, 4
    // into 71 throughout. The fourth row makes format 48 renderable, which changes HDR alone. The
    // fifth gives format 21 its lowest bit, which moves depth from 15 to 9.
    const Case cases[] = {
        {0, 8, 8, 8, {}, 8, 8, 8, 15},
        {1, 8, 8, 8, {}, 4, 8, 4, 15},
        {1, 5, 6, 5, {}, 71, 71, 71, 15},
        {0, 8, 8, 8, {"GL_EXT_color_buffer_half_float"}, 8, 8, 48, 15},
        {0, 8, 8, 8, {"GL_EXT_texture_norm16"}, 8, 8, 8, 9},
    };
    for (const Case& c : cases)
    {
        // Static, because a lambda without captures cannot read an ordinary local. It is assigned
        // on a line of its own, since a static initialiser would run for the first row only.
        static int s_ColorSpace;
        s_ColorSpace = c.colorSpace;
        GetGfxDeviceServices().getActiveColorSpace = [] { return s_ColorSpace; };
        // Detect leaves these integers alone, so the bits set here are what the framebuffer query
        // returns.
        FakeGLES::Get().integers[GL_RED_BITS] = c.red;
        FakeGLES::Get().integers[GL_GREEN_BITS] = c.green;
        FakeGLES::Get().integers[GL_BLUE_BITS] = c.blue;
        Detect(kGLContextLevelES30, 3, 0, c.extensions);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        EXPECT_EQ(gles.defaultColorFormat, c.color);
        EXPECT_EQ(gles.secondDefaultColorFormat, c.second);
        EXPECT_EQ(gles.defaultHDRFormat, c.hdr);
        EXPECT_EQ(gles.defaultDepthFormat, c.depth);
        // The shared record has to mirror the GLES record, in the order first colour, second
        // colour, HDR.
        EXPECT_EQ(GetGraphicsCaps().defaultFormats[1], GraphicsFormat(c.second));
        EXPECT_EQ(GetGraphicsCaps().defaultFormats[2], GraphicsFormat(c.hdr));
    }
    // Without 16-bit or half-float sampling the last depth choice remains.
    Detect(kGLContextLevelES20, 2, 0);
    // ES 2.0 with no extensions gives neither format 21 nor format 45 the lowest bit, so both
    // earlier choices drop out. The hook and the bits of the last row are still set, but the depth
    // choice does not read them.
    EXPECT_EQ(GetGraphicsCapsGLES().defaultDepthFormat, 63);
}

TEST_F(GLESCapsTest, TheDeviceGenerationFlagIsSetFromGeneration18On)
{
    struct Case { int generation; bool expected; };
    // 17 and 18 sit on either side of the threshold; 40 shows that it is a lower bound and not an
    // exact match.
    const Case cases[] = {{0, false}, {17, false}, {18, true}, {40, true}};
    for (const Case& c : cases)
    {
        static int s_Generation;
        s_Generation = c.generation;
        GetGfxDeviceServices().getDeviceGeneration = [] { return s_Generation; };
        Detect(kGLContextLevelES30, 3, 0);
        EXPECT_EQ(GetGraphicsCapsGLES().newerDeviceGeneration, c.expected) << c.generation;
    }
    // A missing hook has to read as an older device and must not be called.
    GetGfxDeviceServices().getDeviceGeneration = nullptr;
    Detect(kGLContextLevelES30, 3, 0);
    EXPECT_FALSE(GetGraphicsCapsGLES().newerDeviceGeneration);
    EXPECT_EQ(GetGraphicsCapsGLES().constant64, 64);
}

TEST_F(GLESCapsTest, GraphicsMemoryIsAQuarterOfThePlatformMemoryRoundedUp)
{
    struct Case { int memoryMB; float expected; };
    // 3000 / 4 is 750 and rounds up to 1024, while 4096 / 4 is already 1024 and stays. One
    // megabyte gives 0: its quarter is cut to a whole number before the rounding.
    const Case cases[] = {{3000, 1024.0f}, {4096, 1024.0f}, {1, 0.0f}};
    for (const Case& c : cases)
    {
        static int s_Memory;
        s_Memory = c.memoryMB;
        GetGfxDeviceServices().getPhysicalMemoryMB = [] { return s_Memory; };
        Detect(kGLContextLevelES30, 3, 0);
        EXPECT_EQ(GetGraphicsCaps().videoMemoryMB, c.expected) << c.memoryMB;
    }
    // Unknown memory keeps the record's default.
    GetGfxDeviceServices().getPhysicalMemoryMB = [] { return 0; };
    Detect(kGLContextLevelES30, 3, 0);
    // Compared with a freshly constructed record instead of a literal, so the test still holds if
    // the default changes.
    EXPECT_EQ(GetGraphicsCaps().videoMemoryMB, GraphicsCaps().videoMemoryMB);
}

// The exception applies to ES 2.0 alone: the last row has a renderer of an excluded family on ES
// 3.0 and is allowed.
TEST_F(GLESCapsTest, DynamicIndexingInES2FragmentsExceptOnVivanteAndTegra)
{
    struct Case { GLContextLevel level; int major; const char* renderer; const char* vendor; bool allowed; };
    // The third row carries the family name in the vendor string and not in the renderer, so both
    // strings have to be supplied.
    const Case cases[] = {
        {kGLContextLevelES20, 2, "Mali-400", "ARM", true},
        {kGLContextLevelES20, 2, "NVIDIA Tegra 3", "NVIDIA", false},
        {kGLContextLevelES20, 2, "GC2000", "Vivante Corporation", false},
        {kGLContextLevelES30, 3, "NVIDIA Tegra K1", "NVIDIA", true},
    };
    for (const Case& c : cases)
    {
        Detect(c.level, c.major, 0, {}, c.renderer, c.vendor);
        EXPECT_EQ(GetGraphicsCapsGLES().allowDynamicIndexingInFragment, c.allowed) << c.renderer;
    }
}

using GLESCapsContextTest = GLESRealContextTest;

// Calls no Detect of its own: the records and the level come from the context fixture. Values that
// depend on the driver build are checked loosely, as non-zero or above zero.
TEST_F(GLESCapsContextTest, MesaReportsItsFeaturesAndFormats)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_EQ(level, kGLContextLevelES31AEP);
    // The AEP list, which also confirms that the level reached the part that fills the program
    // types.
    EXPECT_EQ(std::vector<int>(caps.gpuProgramTypes, caps.gpuProgramTypes + caps.gpuProgramTypeCount), (std::vector<int>{4, 3, 2}));
    EXPECT_TRUE(gles.hasComputeShaders);
    EXPECT_TRUE(gles.hasIndirectDraw);
    EXPECT_TRUE(gles.hasInvalidateFramebuffer);
    EXPECT_TRUE(gles.hasMapBufferRange);
    EXPECT_NE(caps.formatUsage[8] & 8, 0u) << "RGBA8 renders";
    EXPECT_GT(caps.maxVertexAttributes, 0);
    EXPECT_GT(caps.maxUniformBufferBindings, 0);
    // Vendor formats the software rasteriser lacks are reported absent.
    EXPECT_EQ(caps.formatUsage[111], 2u) << "no PVRTC";
}

TEST_F(GLESCapsTest, ClipDepthRunsFromMinusOneToOneAtEveryLevel)
{
    // Projections then reach the driver unchanged: remapping depth to 0..1 would let
    // geometry between the camera and its near plane through the clipper.
    for (GLContextLevel level : {kGLContextLevelES20, kGLContextLevelES30})
    {
        // The major version has to match the requested level, so it is derived from it: 2 for ES
        // 2.0 and 3 for ES 3.0.
        Detect(level, level == kGLContextLevelES20 ? 2 : 3, 0);
        EXPECT_TRUE(GetGraphicsCaps().usesOpenGLTextureCoords) << int(level);
        EXPECT_FALSE(GetGraphicsCaps().usesReverseZ) << int(level);
    }
}
