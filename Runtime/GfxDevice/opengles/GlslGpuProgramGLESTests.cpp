// GLSL programs built through the device layer's factory on the real driver, drawn and
// read back.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GLESTestPropertyIds.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

namespace
{
// Needs no GL context: SplitStages is a static function that works on text alone. The table
// compares the vertex, fragment and geometry texts; hull and domain texts are split too but not
// compared.
TEST(GlslGpuProgramStages, SharedTextGoesInFrontOfEveryStage)
{
    struct Case { const char* text; const char* vertex; const char* fragment; const char* geometry; };
    // The length that decides about shared text is the untrimmed one. In the second case the
    // vertex block holds a newline, v and a newline, three characters, so the shared text goes in
    // front. The geometry block holds a space and x, two characters, so it comes out as a bare x.
    // The VERTEXCOLOR block counts as shared text and travels with its own #endif.
    const Case cases[] = {
        {"#version 300 es\n#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid f() {}\n#endif\n", "#version 300 es\n\nvoid main() {}",
            "#version 300 es\n\nvoid f() {}", ""},
        // VERTEXCOLOR is not VERTEX; a stage of two characters or less gets no shared text.
        {"  shared\n#ifdef VERTEXCOLOR\nc\n#endif\n#ifdef VERTEX\nv\n#endif\n#ifdef GEOMETRY x#endif\n", "shared\n#ifdef VERTEXCOLOR\nc\n#endif\n\nv", "",
            "x"},
        {"no stages at all", "", "", ""},
    };
    for (const Case& c : cases)
    {
        core::string stages[GlslGpuProgramGLES::kStageCount];
        GlslGpuProgramGLES::SplitStages(core::string(c.text), stages);
        EXPECT_STREQ(stages[GlslGpuProgramGLES::kStageVertex].c_str(), c.vertex) << c.text;
        EXPECT_STREQ(stages[GlslGpuProgramGLES::kStageFragment].c_str(), c.fragment) << c.text;
        EXPECT_STREQ(stages[GlslGpuProgramGLES::kStageGeometry].c_str(), c.geometry) << c.text;
    }
}

// Runs GLSL programs on the real GL context while a RecordingGfxDevice acts as the engine's
// device. GL results can therefore be read back as pixels, and calls made to the device can be
// counted. SetUp installs global state (property hook, current layer, device, factory) that
// TearDown has to take away again.
class GlslGpuProgramTest : public GLESRealContextTest
{
protected:
    // The same value is entered in the caps' program type list and passed to
    // CreateGpuProgramOfType, so the two must stay equal.
    static constexpr int kGlslType = 4;

    void SetUp() override
    {
        GLESRealContextTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the layer.
        if (IsSkipped() || api == nullptr)
            return;
        // Starting from an empty id table keeps the ids of one test from depending on which tests
        // ran before it.
        s_PropertyIds.clear();
        GetGfxDeviceServices().getPropertyNameID = PropertyId;
        InitBuiltinShaderParamNames();
        SetCurrentApiLayerGLES(api);
        device.SetRenderer(kGfxRendererOpenGLES3x);
        SetRealGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gpuProgramTypes[0] = kGlslType;
        caps.gpuProgramTypeCount = 1;
        InstallGlslGpuProgramFactory();
    }
    void TearDown() override
    {
        // The factory goes first, so nothing can build a program on a layer that is about to be
        // withdrawn.
        SetGlslGpuProgramFactory(nullptr);
        SetRealGfxDevice(nullptr);
        if (api != nullptr)
        {
            // GL keeps a deleted program alive while it is current, so unbinding lets it really
            // go. The layer is null when no context could be made, and TearDown still runs then.
            api->UseProgram(0);
            SetCurrentApiLayerGLES(nullptr);
        }
        CleanupBuiltinShaderParamNames();
        ResetGfxDeviceServices();
        GLESRealContextTest::TearDown();
    }

    // The length excludes the terminating zero. The caller owns the returned program and has to
    // destroy it, through the device or with delete.
    GpuProgram* Create(const char* text, GpuProgramCreateInfo& info, int type = kGlslType)
    {
        return CreateGpuProgramOfType(type, reinterpret_cast<const uint8_t*>(text), std::strlen(text), info);
    }

    // googletest constructs a new fixture object for each test, so the recorded call counts start
    // from zero every time.
    RecordingGfxDevice device;
};

// Covers both kinds of value: _Tint is a loose uniform and _Scale sits in a uniform block. The
// #version line stands outside the stage blocks because each stage is compiled on its own and
// needs it as its first line.
const char* const kTintProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Tint;
layout(std140) uniform Extra { vec4 _Scale; };
out vec4 color;
void main() { color = _Tint * _Scale; }
#endif
)";

// Checks the creation results first and then draws with plain GL calls instead of ApplyParameters,
// so the pixels depend on the linked program and not on the uniform cache.
TEST_F(GlslGpuProgramTest, AProgramFromTheFactoryDrawsWhatItsParametersSay)
{
    GpuProgramCreateInfo info;
    info.shaderName = "Test/Tint";
    GpuProgram* created = Create(kTintProgram, info);
    ASSERT_NE(created, nullptr);
    // The kind is asserted before the static_cast below, which would be undefined on a program of
    // another class.
    ASSERT_EQ(created->m_ProgramKind, kGlslProgramKind);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(created);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_TRUE(program.HasStage(GlslGpuProgramGLES::kStageVertex));
    EXPECT_TRUE(program.HasStage(GlslGpuProgramGLES::kStageFragment));
    EXPECT_FALSE(program.HasStage(GlslGpuProgramGLES::kStageGeometry));
    EXPECT_EQ(program.GetChannelMask() & 1u, 1u) << "the position is read";
    // Creation also hands the channel mask back to the caller through the record's backendValue.
    EXPECT_EQ(uint32_t(info.backendValue), program.GetChannelMask());
    // The text has no array-size placeholder, so there is nothing to patch later and the stage
    // texts are dropped.
    EXPECT_FALSE(program.KeepsStageSources());

    // The linked program's parameters: one loose value and one constant buffer, which the
    // device heard of once.
    ASSERT_NE(info.backendParams, nullptr);
    ASSERT_EQ(info.backendParams->GetValueParams().size(), 1u);
    EXPECT_EQ(info.backendParams->GetValueParams()[0].name, "_Tint");
    ASSERT_EQ(info.backendParams->GetConstantBuffers().size(), 1u);
    EXPECT_EQ(device.CountCalls("UpdateConstantBuffer"), 1);

    constexpr int kSize = 4;
    GLuint color = api->CreateRenderbuffer(1, 8, kSize, kSize);
    GLuint framebuffer = 0;
    api->glGenFramebuffers(1, &framebuffer);
    // Framebuffer objects are not shared between GL contexts, so the name is paired with the
    // handle of the context it was made in.
    const GLESContextObject fbo{framebuffer, api->GetContextHandle()};
    api->BindFramebuffer(0, fbo);
    api->BindFramebuffer(1, fbo);
    api->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    api->glViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 0};
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    // glUniform4fv writes to the program in use, so the program has to be made current before the
    // tint is set.
    api->UseProgram(program.GetGLProgram());
    const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    api->glUniform4fv(api->glGetUniformLocation(program.GetGLProgram(), "_Tint"), 1, tint);
    const float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLuint extra = api->CreateBuffer(kGLESBufferUniform, sizeof(scale), scale, GL_DYNAMIC_DRAW);
    // Block binding point 0 is chosen here and must match the index given to BindUniformBuffer on
    // the next line.
    api->glUniformBlockBinding(program.GetGLProgram(), api->glGetUniformBlockIndex(program.GetGLProgram(), "Extra"), 0);
    api->BindUniformBuffer(0, extra);
    api->SetCullMode(0);
    // A triangle covering the whole target.
    const float corners[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    // The corners are (-1,-1), (3,-1) and (-1,3). The long edge is the line x + y = 2, which
    // touches the clip square only at (1,1), so no pixel centre is missed.
    GLuint vertices = api->CreateBuffer(kGLESBufferVertex, sizeof(corners), corners, GL_DYNAMIC_DRAW);
    const GLint position = api->glGetAttribLocation(program.GetGLProgram(), "in_POSITION0");
    ASSERT_GE(position, 0);
    // The stride of 16 bytes is one vertex of four floats, tightly packed.
    api->SetVertexAttribute(GLuint(position), vertices, 0, 4, 16, 0);
    api->glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(GLES_CHECK(*api, "draw"));

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    api->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < kSize * kSize; ++i)
    {
        const uint8_t* pixel = &pixels[size_t(i) * 4];
        EXPECT_EQ(pixel[0], 255) << i;
        // The scale is 1, so the green output is 0.5, or 127.5 out of 255. A driver may round that
        // to 127 or 128, hence the tolerance of one.
        EXPECT_NEAR(pixel[1], 128, 1) << i;
        EXPECT_EQ(pixel[2], 0) << i;
    }

    api->DisableVertexAttribute(GLuint(position));
    api->DeleteBuffer(vertices);
    api->DeleteBuffer(extra);
    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    api->glDeleteRenderbuffers(1, &color);
    device.DestroyGpuProgram(created);
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}

TEST_F(GlslGpuProgramTest, FailuresLeaveTheProgramUnsupportedWithANote)
{
    struct Case { const char* name; const char* text; const char* console; };
    const Case cases[] = {
        {"empty", "", ""},
        {"no such function", "#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = nothing(); }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n",
            "Note: Creation of internal variant of shader 'Broken' failed."},
    };
    // The error names the shader and the line of the program's own text (line 9 here,
    // which the split fragment stage numbers otherwise).
    for (const Case& c : cases)
    {
        // The record and the log capture are new for each case, so a note from an earlier failure
        // cannot satisfy a later check.
        GpuProgramCreateInfo info;
        info.shaderName = "Broken";
        LogCapture capture;
        // An empty blob reaches the factory too: the program exists and is unsupported.
        GpuProgram* program = CreateGpuProgramOfType(kGlslType, reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text), info);
        ASSERT_NE(program, nullptr) << c.name;
        EXPECT_FALSE(program->IsSupported()) << c.name;
        // A failed build leaves the variant list empty, and GetGLProgram answers 0 for an empty
        // list.
        EXPECT_EQ(static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(), 0u) << c.name;
        EXPECT_NE(capture.ConsoleText().find(c.console), std::string::npos) << c.name << ": " << capture.ConsoleText();
        delete program;
    }

    const char* broken = "#version 300 es\n#ifdef VERTEX\nin vec4 p;\nvoid main() { gl_Position = p; }\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n"
                         "out vec4 colour;\nvoid main() { colour = _Colour; }\n#endif\n";
    GpuProgramCreateInfo info;
    info.shaderName = "Samples/Broken";
    LogCapture capture;
    GpuProgram* program = CreateGpuProgramOfType(kGlslType, reinterpret_cast<const uint8_t*>(broken), std::strlen(broken), info);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    const std::string expected = "Shader 'Samples/Broken': the FRAGMENT stage of its program does not compile (lines of the program's text): 0:9(";
    ASSERT_EQ(capture.CountOfType(kLogTypeError), 1) << capture.ConsoleText();
    EXPECT_EQ(capture.Count(expected), 1) << capture.ConsoleText();
    delete program;
}

// The guard defines the placeholder as 2 when nothing else does. The uniform array must
// nevertheless take the device's default instancing size, which shows that the use after the guard
// was replaced by a number before compiling.
TEST_F(GlslGpuProgramTest, InstancingPlaceholdersPastTheGuardArePatchedWithTheDefaultSize)
{
    const char* const text = R"(#version 300 es
#ifndef NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE
#define NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE 2
#endif
#ifdef VERTEX
in vec4 in_POSITION0;
uniform vec4 _Offsets[NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE];
void main() { gl_Position = in_POSITION0 + _Offsets[gl_InstanceID]; }
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";
    GpuProgramCreateInfo info;
    info.flags = kGpuProgramFlagInstancing;
    GpuProgram* program = Create(text, info);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // The placeholder makes the program keep its unpatched stage texts, from which SelectVariant
    // can link other array sizes.
    EXPECT_TRUE(static_cast<GlslGpuProgramGLES*>(program)->KeepsStageSources());
    ASSERT_NE(info.backendParams, nullptr);
    ASSERT_EQ(info.backendParams->GetValueParams().size(), 1u);
    EXPECT_EQ(info.backendParams->GetValueParams()[0].arraySize, GetGraphicsCapsGLES().defaultInstancingArraySize);
    device.DestroyGpuProgram(program);
}
} // namespace
