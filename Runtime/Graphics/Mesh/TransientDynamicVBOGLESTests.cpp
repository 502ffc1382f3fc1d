// The dynamic vertex buffer on a real OpenGL ES 3 device (Mesa's software rasteriser
// without a display): quads written into chunks, one after another in the thread's
// slices, are turned into triangles and drawn where they were written; immediate-mode
// quads, the clear quad and a texture blit into a render texture draw through the
// device's own buffer. Everything is read back pixel for pixel. Skips when the machine
// offers no EGL device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DYNAMIC_VBO_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(DYNAMIC_VBO_GLES_UNDER_THREAD_CHECKER)
#define DYNAMIC_VBO_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// Positions as given, in the colour of the texture coordinate (u, v, 0).
const char* const kChunkProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 uv;
void main() { gl_Position = vec4(in_POSITION0.xyz, 1.0); uv = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
precision highp float;
in vec2 uv;
out vec4 color;
void main() { color = vec4(uv, 0.0, 1.0); }
#endif
)";

struct ChunkVertex
{
    float x, y, z, u, v;
};
} // namespace

class TransientDynamicVBOGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(DYNAMIC_VBO_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        ResetTransientSlicingMode();
        m_GLES = StartGLESTestDevice(kFrameSize, m_Target);
        ASSERT_NE(nullptr, m_GLES);
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
            return;
        ReleaseThreadTransientChunks(*m_GLES);
        ResetTransientSlicingMode();
        StopGLESTestDevice(m_GLES, m_Target);
    }
    // One quad from (x0, y0) to (x1, y1) in clip space, coloured (u, v).
    void DrawQuad(TransientDynamicVBO& vbo, float x0, float y0, float x1, float y1, float u, float v)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(sizeof(ChunkVertex), 4, 0, kPrimitiveQuads, &vertices, &indices));
        ChunkVertex* quad = static_cast<ChunkVertex*>(vertices);
        quad[0] = {x0, y0, 0, u, v};
        quad[1] = {x0, y1, 0, u, v};
        quad[2] = {x1, y1, 0, u, v};
        quad[3] = {x1, y0, 0, u, v};
        vbo.ReleaseChunk(4, 0);
        VertexChannelsInfo layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kVertexFormatFloat, 2};
        vbo.DrawChunkWithDeclaration(m_GLES->GetVertexDeclaration(layout));
    }
    std::vector<uint8_t> ReadFrame()
    {
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4, 0xCD);
        ImageReference image(kFrameSize, kFrameSize, kFrameSize * 4, 4, pixels.data());
        EXPECT_TRUE(m_GLES->ReadPixelsIntoImage(image, 0, 0, kFrameSize, kFrameSize));
        return pixels;
    }

    static constexpr int kFrameSize = 16;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
};

TEST_F(TransientDynamicVBOGLESTest, QuadChunksDrawAsTrianglesWhereTheirSlicesWereWritten)
{
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GlslGpuProgramGLES* program = MakeGLESTestProgram("Test/Chunk", kChunkProgram);
    ASSERT_NE(nullptr, program);
    m_GLES->BindGlslProgram(program, GLESTestNoProgramValues());
    DrawGLESTestBothSides(*m_GLES);

    TransientDynamicVBO vbo(*m_GLES, false);
    // The left half red, then (a later slice of the same chunk buffers) the right half green.
    DrawQuad(vbo, -1, -1, 0, 1, 1, 0);
    DrawQuad(vbo, 0, -1, 1, 1, 0, 1);
    const std::vector<uint8_t> pixels = ReadFrame();
    int wrong = 0;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
        {
            const uint8_t* p = pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4;
            const bool left = x < kFrameSize / 2;
            const uint8_t expected[4] = {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, 255};
            wrong += std::memcmp(p, expected, 4) != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, wrong) << "every pixel is its quad's colour";
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    m_GLES->DestroyGpuProgram(program);
}

namespace
{
// The clear shader's and the blit shader's stand-ins: the unit quad the two draw is spread
// over the whole target (the engine's orthographic matrices do that for the real shaders),
// in the vertex colour, or sampling _MainTex at the quad's texture coordinate.
const char* const kUnitQuadColourProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
out vec4 tint;
void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); tint = in_COLOR0; }
#endif
#ifdef FRAGMENT
precision highp float;
in vec4 tint;
out vec4 color;
void main() { color = tint; }
#endif
)";

const char* const kUnitQuadTexturedProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 uv;
void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); uv = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv); }
#endif
)";

// The clear shader of ClearWithQuad: every pass binds the colour program.
class UnitQuadClearShader : public ClearShaderAccess
{
public:
    UnitQuadClearShader(GfxDeviceGLES& device, GlslGpuProgramGLES* program) : m_Device(device), m_Program(program) {}
    int GetPassCount() override { return kClearShaderPassCount; }
    uint32_t ApplyPass(int pass, const ShaderPassContext&) override
    {
        lastPass = pass;
        m_Device.BindGlslProgram(m_Program, GLESTestNoProgramValues());
        return (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    }
    int lastPass = -1;

private:
    GfxDeviceGLES& m_Device;
    GlslGpuProgramGLES* m_Program;
};
} // namespace

// The device's own dynamic vertex buffer, made by the installed factory as the engine makes
// it: immediate-mode quads, the clear quad and the blit quad draw through it.
class DynamicVBODrawsGLESTest : public TransientDynamicVBOGLESTest
{
protected:
    void SetUp() override
    {
        TransientDynamicVBOGLESTest::SetUp();
        if (m_GLES == nullptr)
            return;
        m_PreviousFactory = GetDynamicVBOFactory();
        TransientDynamicVBO::InstallFactory();
        DrawGLESTestBothSides(*m_GLES);
        GfxDepthState always;
        always.depthWrite = false;
        always.depthFunc = 8;
        m_GLES->SetDepthState(m_GLES->CreateDepthState(always));
        m_GLES->SetBlendState(m_GLES->CreateBlendState(GfxBlendState()));
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
        {
            for (GpuProgram* program : m_Programs)
                m_GLES->DestroyGpuProgram(program);
            SetDynamicVBOFactory(m_PreviousFactory);
        }
        TransientDynamicVBOGLESTest::TearDown();
    }
    GlslGpuProgramGLES* MakeProgram(const char* source)
    {
        GlslGpuProgramGLES* program = MakeGLESTestProgram("Test/UnitQuad", source);
        if (program != nullptr)
            m_Programs.push_back(program);
        return program;
    }
    // The pixels that differ from `inside` within the box [x0, x1) x [y0, y1) (rows from
    // the bottom) and from `outside` elsewhere.
    static int CountWrong(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1, const uint8_t inside[4], const uint8_t outside[4])
    {
        int wrong = 0;
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kFrameSize; ++x)
            {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                wrong += std::memcmp(pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4, in ? inside : outside, 4) != 0 ? 1 : 0;
            }
        return wrong;
    }

    DynamicVBOFactory m_PreviousFactory = nullptr;
    std::vector<GpuProgram*> m_Programs;
};

TEST_F(DynamicVBODrawsGLESTest, ImmediateModeQuadsAndTheClearQuadDrawThroughTheDevicesBuffer)
{
    GlslGpuProgramGLES* program = MakeProgram(kUnitQuadColourProgram);
    ASSERT_NE(nullptr, program);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    m_GLES->BindGlslProgram(program, GLESTestNoProgramValues());
    // The lower left quarter in red, as a script's immediate-mode quad.
    m_GLES->ImmediateBegin(kPrimitiveQuads, 0);
    m_GLES->ImmediateColor(1, 0, 0, 1);
    m_GLES->ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_GLES->ImmediateVertex(0.0f, 0.5f, 0.0f);
    m_GLES->ImmediateVertex(0.5f, 0.5f, 0.0f);
    m_GLES->ImmediateVertex(0.5f, 0.0f, 0.0f);
    m_GLES->ImmediateEnd();
    ASSERT_TRUE(m_GLES->HasDynamicVBO()) << "immediate mode made the device's buffer";
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    EXPECT_EQ(0, CountWrong(ReadFrame(), 0, 0, kFrameSize / 2, kFrameSize / 2, red, black));

    // The clear quad covers the whole target in the clear colour.
    UnitQuadClearShader shader(*m_GLES, program);
    ClearShaderAccess* previous = GetClearShaderAccess();
    SetClearShaderAccess(&shader);
    ShaderPassContext context;
    ClearWithQuad(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), context);
    SetClearShaderAccess(previous);
    EXPECT_EQ(int(kGfxClearColor), shader.lastPass);
    const uint8_t green[4] = {0, 255, 0, 255};
    EXPECT_EQ(0, CountWrong(ReadFrame(), 0, 0, kFrameSize, kFrameSize, green, green));
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
}

TEST_F(DynamicVBODrawsGLESTest, ATextureBlitsIntoARenderTextureTexelForTexel)
{
    GlslGpuProgramGLES* program = MakeProgram(kUnitQuadTexturedProgram);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(1u, program->GetParameters().GetTextureParams().size());
    const TextureID texture = m_GLES->CreateTextureID();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    m_GLES->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 8, 1, 0);
    GfxTextureSamplerSettings point;
    point.filterMode = 0;
    point.wrapU = point.wrapV = 1;
    m_GLES->SetTextureParams(texture, kTexDim2D, point);

    RenderSurfaceHandle target = m_GLES->CreateRenderColorSurface(m_GLES->CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 8, 0);
    RenderTargetSetup setup;
    setup.color[0] = target.object;
    setup.colorCount = 1;
    m_GLES->SetRenderTargets(setup);
    m_GLES->SetViewport(RectInt{0, 0, kFrameSize, kFrameSize});
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    std::vector<uint32_t> words = {0xFFFF, 1};
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.bindPoint = program->GetParameters().GetTextureParams()[0].index;
    uint32_t record[4];
    std::memcpy(record, &binding, 16);
    words.insert(words.end(), record, record + 4);
    words.push_back(0xFFFFFFFFu);
    words.push_back(0);
    m_GLES->BindGlslProgram(program, reinterpret_cast<const uint8_t*>(words.data()));
    ASSERT_TRUE(FillBlitQuad(*m_GLES, false, 0.0f, 0.0f, 1.0f, 1.0f));
    DrawBlitQuad(*m_GLES);

    // Each quarter of the render texture is one texel of the source.
    const std::vector<uint8_t> pixels = ReadFrame();
    const struct
    {
        int x0, y0;
        const uint8_t* texel;
    } quarters[] = {{0, 0, texels}, {kFrameSize / 2, 0, texels + 4}, {0, kFrameSize / 2, texels + 8}, {kFrameSize / 2, kFrameSize / 2, texels + 12}};
    for (const auto& q : quarters)
    {
        int wrong = 0;
        for (int y = q.y0; y < q.y0 + kFrameSize / 2; ++y)
            for (int x = q.x0; x < q.x0 + kFrameSize / 2; ++x)
                wrong += std::memcmp(pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4, q.texel, 4) != 0 ? 1 : 0;
        EXPECT_EQ(0, wrong) << "quarter at " << q.x0 << ", " << q.y0;
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    RenderTargetSetup back;
    back.color[0] = m_Target.object;
    back.colorCount = 1;
    m_GLES->SetRenderTargets(back);
    m_GLES->DestroyRenderSurface(target);
    m_GLES->DeleteTexture(texture);
}
