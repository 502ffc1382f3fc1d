/*
 * Checks the GLSL text helpers, vertex attribute binding, mip level counting, blit shader text and
 * the compile-and-link path without a real driver. The text helpers are called directly on small
 * strings, while the binding and linking tests install FakeGLES into an ApiLayerGLES and then read
 * back the calls and shader sources it recorded. Capabilities live in one shared object behind
 * GetGraphicsCapsGLES, so the tests that change them reset them before and after. Error paths are
 * checked through the log text as well as the return value.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Logging/LogCapture.h"

TEST(GlslUniformNames, VectorisedMatricesArraysAndComparisonSamplers)
{
    struct Case { const char* name; GLenum type; int size; const char* expectedName; GLenum expectedType; int expectedSize; int flags; };
    // Four vec4s under a 4x4 prefix are one matrix and report array size 0, while eight make 8 / 4
    // = 2 matrices. The prefix gives rows by columns and the GL type columns by rows, so mtx3x2
    // with 2 vectors becomes GL_FLOAT_MAT2x3. A [0] suffix keeps an array of one element (size 1)
    // apart from a plain value (size 0), as _Single[0] and _Color show.
    const Case cases[] = {
        {"hlslcc_mtx4x4nuvro_ObjectToWorld", GL_FLOAT_VEC4, 4, "nuvro_ObjectToWorld", GL_FLOAT_MAT4, 0, 3},
        {"hlslcc_mtx4x4nuvro_ObjectToWorld[0]", GL_FLOAT_VEC4, 4, "nuvro_ObjectToWorld", GL_FLOAT_MAT4, 0, 3},
        {"hlslcc_mtx4x4foo[0]", GL_FLOAT_VEC4, 8, "foo", GL_FLOAT_MAT4, 2, 3},
        {"hlslcc_mtx3x2bar", GL_FLOAT_VEC4, 2, "bar", GL_FLOAT_MAT2x3, 0, 3},
        {"hlslcc_mtx2x4baz", GL_FLOAT_VEC4, 4, "baz", GL_FLOAT_MAT4x2, 0, 3},
        {"_Colors[0]", GL_FLOAT_VEC4, 16, "_Colors", GL_FLOAT_VEC4, 16, 1},
        {"_Single[0]", GL_FLOAT, 1, "_Single", GL_FLOAT, 1, 1},
        {"hlslcc_zcmp_ShadowMap", GL_SAMPLER_2D_SHADOW, 1, "_ShadowMap", GL_SAMPLER_2D_SHADOW, 0, 1},
        {"_Color", GL_FLOAT_VEC4, 1, "_Color", GL_FLOAT_VEC4, 0, 1},
    };
    for (const Case& c : cases)
    {
        GlslUniformName out;
        // An assertion rather than an expectation, as comparing the fields of out is pointless
        // after a failed decode.
        ASSERT_TRUE(DecodeGlslUniformName(c.name, c.type, c.size, out)) << c.name;
        EXPECT_EQ(out.name, c.expectedName) << c.name;
        EXPECT_EQ(out.type, c.expectedType) << c.name;
        EXPECT_EQ(out.arraySize, c.expectedSize) << c.name;
        EXPECT_EQ(out.matrixFlags, c.flags) << c.name;
    }
}

TEST(GlslUniformNames, MalformedNamesAreSkippedWithAnError)
{
    struct Case { const char* name; GLenum type; int size; const char* error; };
    // The rows cover a dimension out of range, a prefix that ends before its dimensions, a matrix
    // prefix on a uniform that is not a vec4, and four elements reported without the [0] suffix of
    // an array.
    const Case cases[] = {
        {"hlslcc_mtx4x5foo", GL_FLOAT_VEC4, 4, "GLSL: Invalid matrix dimensions in shader!"},
        {"hlslcc_mtx", GL_FLOAT_VEC4, 4, "GLSL: Invalid matrix dimensions in shader!"},
        {"hlslcc_mtx4x4foo", GL_FLOAT_MAT4, 1, "GLSL: Invalid type in hlslcc vectorized matrix"},
        {"_Weights", GL_FLOAT, 4, "GLSL: unsupported array parameter '_Weights'"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that a message logged for one name cannot satisfy the
        // check for the next.
        LogCapture capture;
        GlslUniformName out;
        EXPECT_FALSE(DecodeGlslUniformName(c.name, c.type, c.size, out)) << c.name;
        EXPECT_TRUE(capture.Contains(c.error)) << c.name;
    }
}

TEST(GlslFixUps, PrecisionDynamicIndexAndExternalImage)
{
    const core::string precision = "a\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nb";
    const core::string forced = ForceHighFragmentPrecision(precision);
    // The #ifdef line has 33 characters, so the 5 of "#if 1" are followed by 28 blanks and the
    // text behind it keeps its offsets.
    EXPECT_EQ(forced, "a\n#if 1                            \nb");
    EXPECT_EQ(forced.size(), precision.size());
    EXPECT_EQ(EnableDynamicIndexing("x #define NUVRO_DYNAMIC_INDEX_ES2 0\n"), "x #define NUVRO_DYNAMIC_INDEX_ES2 1\n");
    EXPECT_EQ(EnableDynamicIndexing("none"), "none");
    // The directive goes but its line break stays, so later lines keep their numbers in compiler
    // messages.
    EXPECT_EQ(RemoveExternalImageExtension("#version 100\n#extension GL_OES_EGL_image_external : require\nvoid main(){}"), "#version 100\n\nvoid main(){}");
    EXPECT_EQ(RemoveExternalImageExtension("#extension GL_OES_EGL_image_external : require"), "");
}

TEST(GlslVertexAttributes, BindsFoundNamesToConsecutiveLocationsUpToTheLimit)
{
    ResetGraphicsCapsGLES();
    ApiLayerGLES api;
    FakeGLES::Install(api);
    GetGraphicsCapsGLES().maxVertexAttributes = 15;
    // A start value with unrelated bits shows that the mask is overwritten, not merged into.
    uint32_t mask = 0xABCD;
    ASSERT_TRUE(BindGlslVertexAttributes(api, "in vec4 in_POSITION0; in vec2 in_TEXCOORD1; in vec2 _glesMultiTexCoord1;", 9, mask));
    // Both spellings of texture coordinate 1 share bit 5, so three bound names give two bits.
    EXPECT_EQ(mask, (1u << 0) | (1u << 5));
    // Locations count up from 0 over the names found, in the binder's own order:
    // _glesMultiTexCoord1 gets 1 and in_TEXCOORD1 gets 2, although the text names them the other
    // way round.
    const std::vector<std::string> expected = {"glBindAttribLocation 9 0 in_POSITION0", "glBindAttribLocation 9 1 _glesMultiTexCoord1", "glBindAttribLocation 9 2 in_TEXCOORD1"};
    EXPECT_EQ(FakeGLES::Get().calls, expected);

    // Sixteen names against a limit of 15: the call has to fail and leave the caller's mask of
    // 0x77 as it was.
    core::string many;
    for (const char* name : {"_glesVertex", "in_POSITION0", "_glesNormal", "in_NORMAL0", "_glesTANGENT", "in_TANGENT0", "_glesColor", "in_COLOR0",
                             "_glesMultiTexCoord0", "in_TEXCOORD0", "_glesMultiTexCoord1", "in_TEXCOORD1", "_glesMultiTexCoord2", "in_TEXCOORD2",
                             "_glesMultiTexCoord3", "in_TEXCOORD3"})
        many += core::string(name) + " ";
    LogCapture capture;
    mask = 0x77;
    EXPECT_FALSE(BindGlslVertexAttributes(api, many.c_str(), 9, mask));
    EXPECT_EQ(mask, 0x77u);
    EXPECT_TRUE(capture.Contains("Shader uses too many vertex attributes for this platform (max is 15)"));
    ResetGraphicsCapsGLES();
}

TEST(TextureStorageLevels, MipsSmallerThanABlockAreNotCreated)
{
    struct Case { int mips, block; bool full; int expected; };
    // A chain of 11 mips ends in 4, 2 and 1 texels; with blocks of 4 the last two are smaller than
    // a block, which leaves 9. The full flag keeps the whole chain. The result never drops below
    // 1, although 2 mips less 2 would give 0.
    const Case cases[] = {{11, 4, false, 9}, {11, 4, true, 11}, {11, 1, false, 11}, {1, 4, false, 1}, {2, 4, false, 1}, {3, 8, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTextureStorageLevelCount(c.mips, c.block, c.full), c.expected) << c.mips << " mips, block " << c.block;
}

TEST(BlitShaders, VersionAndOutputFollowTheLevel)
{
    const core::string es2 = BuildBlitFragmentShader(kGLContextLevelES20, false, false);
    EXPECT_EQ(es2.find("#version"), core::string::npos);
    EXPECT_NE(es2.find("#define FRAG_COLOR gl_FragColor"), core::string::npos);
    EXPECT_NE(es2.find("FRAG_COLOR = vec4(c.rgb, 1.0);"), core::string::npos);
    const core::string es3 = BuildBlitFragmentShader(kGLContextLevelES30, true, true);
    // Searching backwards from position 0 can match at the start of the text alone, which is where
    // GLSL wants #version.
    EXPECT_EQ(es3.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es3.find("DECLARE_FRAG_COLOR out vec4 fragColor"), core::string::npos);
    EXPECT_NE(es3.find("vec3 LinearToSRGB(vec3 c)"), core::string::npos);
    EXPECT_NE(es3.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), core::string::npos);
    EXPECT_EQ(BuildBlitVertexShader(kGLContextLevelGL45).rfind("#version 150\n", 0), 0u);
}

namespace
{
class GlslProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GetGraphicsCapsGLES().maxVertexAttributes = 15;
        FakeGLES::Install(api);
    }
    // The capabilities outlive the fixture, so a flag changed by one test would reach the next
    // without this reset.
    void TearDown() override { ResetGraphicsCapsGLES(); }

    // The fragment texts handed to the driver, in compile order.
    std::vector<std::string> FragmentSources() const
    {
        std::vector<std::string> sources;
        // Fragment texts are recognised by the FRAGMENT comment that kRetryFragment starts with; a
        // fragment shader without that word would not be counted.
        for (const auto& [name, text] : FakeGLES::Get().shaderSources)
            if (text.find("FRAGMENT") != std::string::npos)
                sources.push_back(text);
        return sources;
    }

    ApiLayerGLES api;
};

const char* const kRetryVertex = "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n";
const char* const kRetryFragment = "// FRAGMENT\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n";
}

TEST_F(GlslProgramTest, FailedLinksRetryWithHighPrecisionOnlyWhereTheDeviceLacksIt)
{
    // The links queue holds the fake's results for successive link attempts, and attempts is the
    // number of links the call is expected to make.
    struct Case { bool highPrecision; std::deque<bool> links; bool linked; int attempts; };
    const Case cases[] = {
        {false, {false, true}, true, 2},   // the second attempt forces high precision and links
        {false, {false, false}, false, 2},
        {true, {false}, false, 1},         // the device has high precision: nothing to retry
        {false, {true}, true, 1},
    };
    for (const Case& c : cases)
    {
        // Installed again for each row, so that call counts and recorded sources start from
        // nothing.
        FakeGLES::Install(api);
        GetGraphicsCapsGLES().hasHighPrecisionFragment = c.highPrecision;
        FakeGLES::Get().linkResults = c.links;
        GlslStageTexts texts;
        texts.vertex = kRetryVertex;
        texts.fragment = kRetryFragment;
        GLuint program = 0;
        uint32_t mask = 0;
        LogCapture capture;
        EXPECT_EQ(CompileAndLinkGlslProgram(api, texts, program, mask), c.linked);
        EXPECT_EQ(FakeGLES::CountCalls("glLinkProgram"), c.attempts);
        const std::vector<std::string> fragments = FragmentSources();
        // A mismatch has to stop the test here, since the fragments are indexed below.
        ASSERT_EQ(int(fragments.size()), c.attempts);
        EXPECT_NE(fragments[0].find("#ifdef GL_FRAGMENT_PRECISION_HIGH"), std::string::npos);
        if (c.attempts == 2)
        {
            EXPECT_NE(fragments[1].find("#if 1 "), std::string::npos) << "the retry forces the high-precision branch";
        }
        if (c.linked)
        {
            EXPECT_NE(program, 0u);
        }
        else
        {
            EXPECT_EQ(program, kGLESUnknownName) << "a failed link leaves the program invalid";
        }
    }
}

TEST_F(GlslProgramTest, VertexTexturesWithoutVertexTextureFetchAreReported)
{
    GlslStageTexts texts;
    texts.vertex = "uniform sampler2D _Height;\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0 + texture2D(_Height, in_POSITION0.xy); }\n";
    texts.fragment = kRetryFragment;
    GLuint program = 0;
    uint32_t mask = 0;

    GetGraphicsCapsGLES().hasVertexTextureFetch = false;
    LogCapture capture;
    CompileAndLinkGlslProgram(api, texts, program, mask);
    EXPECT_TRUE(capture.Contains("GLES20: vprog textures are used, but not supported."));
    EXPECT_EQ(FakeGLES::CountCalls("glCreateShader 0x8b31"), 0) << "the vertex stage is not compiled";

    GetGraphicsCapsGLES().hasVertexTextureFetch = true;
    // The first capture already holds the message, so the second run needs its own.
    LogCapture second;
    CompileAndLinkGlslProgram(api, texts, program, mask);
    EXPECT_FALSE(second.Contains("vprog textures"));
    // The fake is not reinstalled between the two runs, so this count covers both: none from the
    // first and one from the second.
    EXPECT_EQ(FakeGLES::CountCalls("glCreateShader 0x8b31"), 1);
}
