// The dynamic vertex buffer on a real OpenGL ES 3 device (Mesa's software rasteriser
// without a display): quads written into chunks, one after another in the thread's
// slices, are turned into triangles and drawn where they were written, read back pixel
// for pixel. Skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"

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

const uint8_t* NoChunkProgramValues()
{
    static const uint32_t words[] = {0xFFFF, 0, 0xFFFFFFFFu, 0};
    return reinterpret_cast<const uint8_t*>(words);
}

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
    GpuProgramCreateInfo info;
    info.shaderName = "Test/Chunk";
    GpuProgram* program = CreateGpuProgramOfType(4, reinterpret_cast<const uint8_t*>(kChunkProgram), std::strlen(kChunkProgram), info);
    ASSERT_NE(nullptr, program);
    m_GLES->BindGlslProgram(static_cast<GlslGpuProgramGLES*>(program), NoChunkProgramValues());
    GfxRasterState noCull;
    noCull.cullMode = 0;
    m_GLES->SetRasterState(m_GLES->CreateRasterState(noCull));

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
