/*
 * Checks what the layer learns from the driver before drawing: extension names, context level,
 * limits, version text and the console report, and also how it drains GL errors. The fake answers
 * string and integer queries from maps that a test fills, mostly through SetDriver. Detect then
 * runs the detection, which writes the global capability records and may lower the requested
 * level. Extension bits are a separate global set by ParseExtensionNames, and tests that depend on
 * an extension feature set them before calling Detect.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
// Capabilities, extension bits and the command line are shared by the whole process. The fixture
// clears the first two before and after each test and the command line after it, so switches such
// as -force-clamped do not leak into later tests.
class ApiGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ClearExtensionBits();
        FakeGLES::Install(api);
    }
    void TearDown() override
    {
        ResetCommandLine();
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
    }

    // Sets the version text and the version integers independently, so a test can let them
    // disagree and see which one the detection uses.
    void SetDriver(const char* renderer, const char* version, int major, int minor)
    {
        FakeGLES::State& gl = FakeGLES::Get();
        gl.strings[GL_VENDOR] = "TestVendor";
        gl.strings[GL_RENDERER] = renderer;
        gl.strings[GL_VERSION] = version;
        gl.integers[GL_MAJOR_VERSION] = major;
        gl.integers[GL_MINOR_VERSION] = minor;
    }

    // The detection takes the level by reference and may lower it, so the local copy is returned
    // as the result. The names in the list are used for the console report, while the extension
    // features in these tests come from the bits parsed beforehand.
    GLContextLevel Detect(GLContextLevel requested, const GLExtensionNameList& extensions = GLExtensionNameList())
    {
        GLContextLevel level = requested;
        DetectGLESCapabilities(api, GetGraphicsCaps(), GetGraphicsCapsGLES(), level, extensions);
        return level;
    }

    ApiLayerGLES api;
};

// Searches the console text, which is where the driver report and the error limit notice are
// expected.
bool InConsole(const LogCapture& capture, const char* text)
{
    return capture.ConsoleText().find(text) != std::string::npos;
}

GLExtensionNameList Names(std::initializer_list<std::string_view> names)
{
    GLExtensionNameList list;
    for (std::string_view name : names)
        list.push_back(name);
    return list;
}
}

TEST(ContextLevelInfo, TableHoldsVersionsAndFeatureMasks)
{
    struct Case { int level, major, minor; uint32_t mask; };
    // Each row is level, major, minor and feature mask. Levels 1 and 12 are the ends of the table,
    // so 0 and 13 below must give null rather than a neighbouring entry.
    const Case cases[] = {{1, 2, 0, 0xE3}, {2, 3, 0, 0xFEB}, {4, 3, 1, 0x10CFEB}, {5, 3, 2, 0x1FFF}, {8, 4, 1, 0x133FFF}, {12, 4, 5, 0x13FFFF}};
    for (const Case& c : cases)
    {
        const GLContextLevelInfo* info = GetContextLevelInfo(c.level);
        ASSERT_NE(info, nullptr) << c.level;
        EXPECT_EQ(info->major, c.major) << c.level;
        EXPECT_EQ(info->minor, c.minor) << c.level;
        EXPECT_EQ(info->shaderFeatures, c.mask) << c.level;
    }
    EXPECT_EQ(GetContextLevelInfo(0), nullptr);
    EXPECT_EQ(GetContextLevelInfo(13), nullptr);
}

TEST(GLExtensions, NamesSetOnlyTheirOwnBit)
{
    // The first name contains a shorter known name, and the second lacks the GL_ prefix. Neither
    // may set the bit of GL_OES_texture_float, and the unknown name is ignored.
    ParseExtensionNames(Names({"GL_OES_texture_float_linear", "OES_texture_float", "WEBGL_draw_buffers", "GLX_MESA_query_renderer", "GL_UNKNOWN_thing"}));
    EXPECT_TRUE(HasGLExtension(kGL_OES_texture_float_linear));
    EXPECT_FALSE(HasGLExtension(kGL_OES_texture_float));
    EXPECT_TRUE(HasGLExtension(kGLX_MESA_query_renderer));
    EXPECT_TRUE(HasWebGLExtension(kWebGL_WEBGL_draw_buffers));
    // Counts every GL bit to catch stray ones: the float-linear and GLX names make 2. The WebGL
    // name is kept in a set of its own and does not count here.
    int set = 0;
    for (int i = 0; i < kGLExtensionCount; ++i)
        set += HasGLExtension(i) ? 1 : 0;
    EXPECT_EQ(set, 2);

    // A new parse forgets the previous list.
    ParseExtensionNames(Names({"GL_KHR_debug"}));
    EXPECT_FALSE(HasGLExtension(kGL_OES_texture_float_linear));
    EXPECT_FALSE(HasWebGLExtension(kWebGL_WEBGL_draw_buffers));
    EXPECT_TRUE(HasGLExtension(kGL_KHR_debug));
    // There is no fixture here to clean up, so the global bits are cleared by hand.
    ClearExtensionBits();
}

TEST(GLExtensions, JoinPutsOneBlankBeforeEveryName)
{
    EXPECT_EQ(JoinExtensionNames(Names({})), "");
    // The blank comes before each name, so a non-empty result starts with one while an empty list
    // gives an empty string.
    EXPECT_EQ(JoinExtensionNames(Names({"GL_A", "GL_B"})), " GL_A GL_B");
    GLExtensionNameList split;
    // Leading, trailing and doubled blanks must not produce empty names, so exactly three remain.
    SplitExtensionString("  GL_A GL_B  GL_C ", split);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[2], "GL_C");
}

TEST_F(ApiGLESTest, ExtensionListComesFromTheStringOnES2AndAdreno3xx)
{
    struct Case { GLContextLevel level; const char* renderer; bool fromString; };
    // The string is used on ES 2.0 and, on ES 3.0, for the Adreno 330 but not the 430. On a
    // desktop level the same 330 renderer uses the indexed list.
    const Case cases[] = {
        {kGLContextLevelES20, "Mali-T760", true},
        {kGLContextLevelES30, "Adreno (TM) 330", true},
        {kGLContextLevelES30, "Adreno (TM) 430", false},
        {kGLContextLevelGL45, "Adreno (TM) 330", false},
    };
    for (const Case& c : cases)
    {
        FakeGLES::Install(api);
        FakeGLES::State& gl = FakeGLES::Get();
        gl.strings[GL_RENDERER] = c.renderer;
        // The string holds two names and the indexed list a single different one, so the size of
        // the result already tells which source was read.
        gl.strings[GL_EXTENSIONS] = "GL_EXT_sRGB GL_KHR_debug";
        gl.integers[GL_NUM_EXTENSIONS] = 1;
        gl.extensionList = {"GL_OES_depth24"};
        GLContextLevel level = c.level;
        GLExtensionNameList list;
        ApiLayerGLESTestAccess::SetLevel(api, level);
        api.ReadExtensionNames(list);
        if (c.fromString)
        {
            ASSERT_EQ(list.size(), 2u) << c.renderer;
            EXPECT_EQ(list[1], "GL_KHR_debug");
        }
        else
        {
            ASSERT_EQ(list.size(), 1u) << c.renderer;
            EXPECT_EQ(list[0], "GL_OES_depth24");
        }
    }
}

TEST_F(ApiGLESTest, NoExtensionsArgumentLeavesTheListEmpty)
{
    static const char* const argv[] = {"player", "-no-extensions"};
    // The switch affects both ways of asking: the list stays empty, and QueryExtension denies a
    // name that the driver's string does contain.
    ParseCommandLine(2, argv);
    FakeGLES::Get().strings[GL_EXTENSIONS] = "GL_EXT_sRGB";
    ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES20);
    GLExtensionNameList list;
    api.ReadExtensionNames(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
}

TEST_F(ApiGLESTest, QueryExtensionMatchesWholeNames)
{
    ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES20);
    FakeGLES::State& gl = FakeGLES::Get();
    gl.strings[GL_EXTENSIONS] = "GL_EXT_sRGB_write_control";
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
    // The first hit is only the beginning of a longer name. The search has to go on past it to
    // find the whole name at the end.
    gl.strings[GL_EXTENSIONS] = "GL_EXT_sRGB_write_control GL_EXT_sRGB";
    EXPECT_TRUE(api.QueryExtension("GL_EXT_sRGB"));
    gl.strings[GL_EXTENSIONS] = "GL_EXT_sRGB GL_EXT_sRGB_write_control";
    EXPECT_TRUE(api.QueryExtension("GL_EXT_sRGB"));
    // Without an extension string the answer has to be false rather than a read through a null
    // pointer.
    gl.strings.erase(GL_EXTENSIONS);
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));

    // From ES 3.0 on, names come from the indexed list, where a name must match in full: the
    // shortened GL_EXT_sRG is not found.
    ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
    gl.integers[GL_NUM_EXTENSIONS] = 2;
    gl.extensionList = {"GL_EXT_sRGB_write_control", "GL_EXT_sRGB"};
    EXPECT_TRUE(api.QueryExtension("GL_EXT_sRGB"));
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRG"));
}

TEST_F(ApiGLESTest, CheckErrorsReportsAtMostElevenErrors)
{
    struct Case { int queued; int logged; bool limitLine; size_t left; };
    // Each row is errors queued, errors logged, limit notice and errors left. Ten errors are all
    // reported without the notice; the eleventh is still logged and ends the loop, so 20 queued
    // errors leave 9 in the queue. The bound keeps a driver that reports errors without end from
    // hanging the caller.
    const Case cases[] = {{0, 0, false, 0}, {3, 3, false, 0}, {10, 10, false, 0}, {11, 11, true, 0}, {20, 11, true, 9}};
    for (const Case& c : cases)
    {
        FakeGLES::State& gl = FakeGLES::Get();
        gl.errors.clear();
        // The first error differs from the rest so that two message texts can be checked. With a
        // single queued error there is no out-of-memory entry, which the last check below allows
        // for.
        for (int i = 0; i < c.queued; ++i)
            gl.errors.push_back(i == 0 ? GL_INVALID_ENUM : GL_OUT_OF_MEMORY);
        LogCapture capture;
        const bool clean = api.CheckErrors("Draw", "file.cpp", 12);
        EXPECT_EQ(clean, c.queued == 0) << c.queued;
        EXPECT_EQ(capture.CountOfType(kLogTypeAssert), c.logged) << c.queued;
        EXPECT_EQ(InConsole(capture, "GLES: error count exceeds 10, stop reporting errors\n"), c.limitLine) << c.queued;
        EXPECT_EQ(gl.errors.size(), c.left) << c.queued;
        if (c.queued > 0)
        {
            EXPECT_TRUE(capture.Contains("Draw: GL_INVALID_ENUM: enum argument out of range"));
            EXPECT_TRUE(capture.Contains("Draw: GL_OUT_OF_MEMORY: Not enough memory left to execute command") || c.queued == 1);
        }
    }
}

TEST_F(ApiGLESTest, CheckErrorsTextsWithoutContextAndUnknownCodes)
{
    FakeGLES::Get().errors = {GL_INVALID_FRAMEBUFFER_OPERATION, 0x1234};
    LogCapture capture;
    // A null context drops the "name: " prefix, so the text must not begin with a bare colon.
    EXPECT_FALSE(api.CheckErrors(nullptr, "file.cpp", 1));
    EXPECT_TRUE(capture.Contains("GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command"));
    EXPECT_TRUE(capture.Contains("Unknown error"));
    EXPECT_FALSE(capture.Contains(": Unknown error"));

    // Without glGetError nothing can be read, and the check reports success instead of calling a
    // null pointer.
    api.glGetError = nullptr;
    EXPECT_TRUE(api.CheckErrors(nullptr, "file.cpp", 1));
}

TEST_F(ApiGLESTest, ContextHandleRefusesTheSentinel)
{
    EXPECT_TRUE(api.SetContextHandle(0x1234));
    // A refused handle must leave the previous one in place, which the next line confirms.
    EXPECT_FALSE(api.SetContextHandle(kNoNativeContext));
    EXPECT_EQ(api.GetContextHandle(), NativeContextHandle(0x1234));
}

TEST_F(ApiGLESTest, LevelIsLoweredToWhatTheDriverOffers)
{
    struct Case { GLContextLevel requested; int major, minor; GLContextLevel expected; };
    // The result is the lower of the request and what the driver's version allows. A 3.2 driver
    // does not raise a request for ES 3.0, while a desktop request on 4.1 drops to GL41.
    const Case cases[] = {
        {kGLContextLevelES31AEP, 3, 0, kGLContextLevelES30},
        {kGLContextLevelES30, 3, 2, kGLContextLevelES30},
        {kGLContextLevelES31AEP, 3, 2, kGLContextLevelES31AEP},
        {kGLContextLevelES30, 2, 0, kGLContextLevelES20},
        {kGLContextLevelGL45, 4, 1, kGLContextLevelGL41},
        {kGLContextLevelGL45, 3, 2, kGLContextLevelGL32},
        {kGLContextLevelGL45, 3, 3, kGLContextLevelGL33},
    };
    for (const Case& c : cases)
    {
        SetDriver("Mali-G72", "OpenGL ES 3.2", c.major, c.minor);
        EXPECT_EQ(Detect(c.requested), c.expected) << c.requested << " on " << c.major << "." << c.minor;
        // The lowered level must also land in the global capabilities, not just in the caller's
        // variable.
        EXPECT_EQ(GetGraphicsCaps().glesLevel, c.expected);
    }
}

TEST_F(ApiGLESTest, LevelOneNeverQueriesTheVersion)
{
    // The integers claim 3.2 on purpose. If the detection read them at this level, the recorded
    // version would not be 2.0.
    SetDriver("Mali-400", "OpenGL ES 2.0", 3, 2);
    EXPECT_EQ(Detect(kGLContextLevelES20), kGLContextLevelES20);
    EXPECT_EQ(GetGraphicsCaps().glMajorVersion, 2);
    EXPECT_EQ(GetGraphicsCaps().glMinorVersion, 0);
    EXPECT_TRUE(GetGraphicsCapsGLES().isLegacyES2Gpu);
}

TEST_F(ApiGLESTest, LimitsAreClamped)
{
    struct Case { GLint attributes, attachments, samples; int expectedAttributes, expectedAttachments, expectedSamples; bool msaa; };
    // Attributes are capped at 15, colour attachments are kept within 1 to 8, and samples are at
    // least 1. A driver reporting 0 samples therefore ends with 1 and no multisampling.
    const Case cases[] = {
        {16, 16, 4, 15, 8, 4, true},
        {8, 0, 0, 8, 1, 1, false},
        {29, 4, 8, 15, 4, 8, true},
    };
    for (const Case& c : cases)
    {
        SetDriver("Mali-G72", "OpenGL ES 3.2", 3, 2);
        FakeGLES::State& gl = FakeGLES::Get();
        gl.integers[GL_MAX_VERTEX_ATTRIBS] = c.attributes;
        gl.integers[GL_MAX_COLOR_ATTACHMENTS] = c.attachments;
        gl.integers[GL_MAX_SAMPLES] = c.samples;
        gl.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
        Detect(kGLContextLevelES30);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        EXPECT_EQ(gles.maxVertexAttributes, c.expectedAttributes);
        EXPECT_EQ(gles.maxColorAttachments, c.expectedAttachments);
        EXPECT_EQ(GetGraphicsCaps().maxMRTs, c.expectedAttachments);
        EXPECT_EQ(gles.maxSamples, c.expectedSamples);
        EXPECT_EQ(gles.hasMultisample, c.msaa);
        // The driver reports 96 combined units, which are cut to 32.
        EXPECT_EQ(gles.maxTextureUnits, 32);
        // The feature bit follows the clamped value: 16 attachments become 8 and set it, while 4
        // or 1 leave it clear.
        EXPECT_EQ((gles.shaderFeatures & kShaderRequireMRT8) != 0, c.expectedAttachments == 8);
    }
}

TEST_F(ApiGLESTest, VersionStringAndVendors)
{
    struct Case { const char* version; int esVersion; const char* driver; const char* description; };
    // The ES version is read from the text and is 0 for a desktop string, whose description gets
    // "OpenGL " put in front. The driver name is the word after an ES version, or "n/a" if there
    // is none.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa", "OpenGL ES 3.2 Mesa 22.3.6"},
        {"OpenGL ES 3.0", 3, "n/a", "OpenGL ES 3.0"},
        {"4.5 (Core Profile) Mesa", 0, "n/a", "OpenGL 4.5 (Core Profile) Mesa"},
    };
    for (const Case& c : cases)
    {
        SetDriver("llvmpipe (LLVM 15.0.6, 256 bits)", c.version, 3, 2);
        Detect(kGLContextLevelES30);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        EXPECT_EQ(gles.esVersion, c.esVersion) << c.version;
        EXPECT_EQ(gles.driverVersion, c.driver) << c.version;
        EXPECT_EQ(gles.versionDescription, c.description) << c.version;
        // Every later PowerVR test passes, whatever the renderer.
        EXPECT_TRUE(gles.isPowerVR);
        EXPECT_FALSE(gles.isAdreno);
    }
}

TEST_F(ApiGLESTest, ClampedSwitchTurnsOffExtensionFeatures)
{
    // Parsed once and kept for both detections, so the command line switch is the only thing that
    // differs between them.
    ParseExtensionNames(Names({"GL_EXT_texture_filter_anisotropic", "GL_IMG_texture_compression_pvrtc", "GL_EXT_debug_label"}));
    SetDriver("PowerVR Rogue", "OpenGL ES 3.0", 3, 0);
    FakeGLES::Get().integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    Detect(kGLContextLevelES30);
    EXPECT_EQ(GetGraphicsCapsGLES().maxAnisotropy, 16);
    EXPECT_TRUE(GetGraphicsCapsGLES().hasPvrtc);

    static const char* const argv[] = {"player", "-force-clamped"};
    ParseCommandLine(2, argv);
    Detect(kGLContextLevelES30);
    // An anisotropy of 1 means no anisotropic filtering, so the limit and the flag in the general
    // capabilities must agree.
    EXPECT_EQ(GetGraphicsCapsGLES().maxAnisotropy, 1);
    EXPECT_FALSE(GetGraphicsCaps().hasAnisoFilter);
    EXPECT_FALSE(GetGraphicsCapsGLES().hasPvrtc);
    // Counted even when clamped.
    EXPECT_TRUE(GetGraphicsCapsGLES().hasDebugLabel);
}

TEST_F(ApiGLESTest, ConsoleReportNamesTheDriver)
{
    SetDriver("TestRenderer", "OpenGL ES 3.1", 3, 1);
    LogCapture capture;
    Detect(kGLContextLevelES31, Names({"GL_KHR_debug", "GL_OES_depth24"}));
    EXPECT_TRUE(InConsole(capture, "Renderer: TestRenderer"));
    EXPECT_TRUE(InConsole(capture, "Vendor:   TestVendor"));
    EXPECT_TRUE(InConsole(capture, "GLES:     3"));
    // The extension list only when a program asks for it.
    EXPECT_FALSE(InConsole(capture, "GL_OES_depth24"));
    // A global switch, turned off again straight after the detection so that later reports stay
    // short.
    SetGLESExtensionListPrinted(true);
    LogCapture listed;
    Detect(kGLContextLevelES31, Names({"GL_KHR_debug", "GL_OES_depth24"}));
    SetGLESExtensionListPrinted(false);
    EXPECT_TRUE(InConsole(listed, " GL_KHR_debug GL_OES_depth24"));

    // With an empty name list the report prints the failure line, even though the other driver
    // strings are present.
    LogCapture empty;
    Detect(kGLContextLevelES31);
    EXPECT_TRUE(InConsole(empty, "glGetString(GL_EXTENSIONS) - failure"));
}

TEST_F(ApiGLESTest, FramebufferInvalidationAndLoadHandling)
{
    struct Case { GLContextLevel level; int major, minor; std::initializer_list<std::string_view> extensions; bool invalidation; };
    // ES 3.0 has invalidation without any extension, and ES 2.0 needs one of the two listed. On
    // the desktop level it stays off even with the ARB extension.
    const Case cases[] = {
        {kGLContextLevelES30, 3, 0, {}, true},
        {kGLContextLevelES20, 2, 0, {}, false},
        {kGLContextLevelES20, 2, 0, {"GL_EXT_discard_framebuffer"}, true},
        {kGLContextLevelES20, 2, 0, {"GL_ARB_invalidate_subdata"}, true},
        {kGLContextLevelGL45, 4, 5, {"GL_ARB_invalidate_subdata"}, false},
    };
    for (const Case& c : cases)
    {
        // Each parse replaces the bits of the previous row, so an empty list also clears what an
        // earlier row had set.
        ParseExtensionNames(Names(c.extensions));
        SetDriver("Mali-G72", "OpenGL ES 3.2", c.major, c.minor);
        Detect(c.level);
        const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        EXPECT_EQ(gles.hasInvalidateFramebuffer, c.invalidation) << int(c.level);
        // Loads become clears on every device; invalidating on load and a separate
        // stencil invalidation stay off.
        EXPECT_FALSE(gles.invalidateOnLoad);
        EXPECT_TRUE(gles.clearOnLoad);
        EXPECT_FALSE(gles.invalidateStencilSeparately);
    }
}
