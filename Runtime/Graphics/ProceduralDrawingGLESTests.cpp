// Procedural quads on a real OpenGL ES 3 device (Mesa's software rasteriser without a
// display), which has no quad topology: the quads are drawn as triangles through the
// device's shared quad index buffer, the vertex program placing each corner from its
// vertex index alone. The frame is read back pixel for pixel. Skips when the machine
// offers no EGL device.

#include "Runtime/Graphics/ProceduralDrawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/Graphics/Image.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PROCEDURAL_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(PROCEDURAL_GLES_UNDER_THREAD_CHECKER)
#define PROCEDURAL_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// Quad q covers the q-th vertical band of four; its corners (0,0), (0,1), (1,1), (1,0)
// come from the vertex index, its colour from the quad index.
const char* const kProceduralQuadProgram = R"(#version 300 es
#ifdef VERTEX
out vec4 tint;
void main()
{
    int quad = gl_VertexID / 4;
    int corner = gl_VertexID % 4;
    float x = (corner == 2 || corner == 3) ? 1.0 : 0.0;
    float y = (corner == 1 || corner == 2) ? 1.0 : 0.0;
    gl_Position = vec4((float(quad) + x) * 0.5 - 1.0, y * 2.0 - 1.0, 0.0, 1.0);
    tint = vec4(float(quad + 1) * 0.25, 0.0, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
in vec4 tint;
out vec4 color;
void main() { color = tint; }
#endif
)";

class ProceduralDrawingGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(PROCEDURAL_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        m_GLES = StartGLESTestDevice(kFrameSize, m_Target);
        ASSERT_NE(nullptr, m_GLES);
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
            StopGLESTestDevice(m_GLES, m_Target);
    }

    static constexpr int kFrameSize = 16;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
};

TEST_F(ProceduralDrawingGLESTest, QuadsWithoutQuadTopologyDrawAsTrianglesOfTheSharedIndices)
{
    ASSERT_FALSE(GetGraphicsCaps().hasQuadTopology);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GlslGpuProgramGLES* program = MakeGLESTestProgram("Test/ProceduralQuads", kProceduralQuadProgram);
    ASSERT_NE(nullptr, program);
    m_GLES->BindGlslProgram(program, GLESTestNoProgramValues());
    DrawGLESTestBothSides(*m_GLES);

    // Three whole quads and two vertices too few for a fourth: the last band stays clear.
    DrawProcedural(kPrimitiveQuads, 14, 1);

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*m_GLES, kFrameSize, kFrameSize);
    ASSERT_FALSE(pixels.empty());
    int wrong = 0;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
        {
            const uint8_t* p = pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4;
            const int band = x / (kFrameSize / 4);
            const uint8_t expected[4] = {uint8_t(band < 3 ? (band + 1) * 255 / 4 : 0), 0, uint8_t(band < 3 ? 255 : 0), 255};
            wrong += std::abs(int(p[0]) - int(expected[0])) > 1 || p[1] != expected[1] || p[2] != expected[2] || p[3] != expected[3] ? 1 : 0;
        }
    EXPECT_EQ(0, wrong) << "three bands in their quad's colour, the fourth clear";
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    EXPECT_EQ(1u, m_GLES->GetFrameStats().GetDrawCounter(kGfxStatDrawCalls));
    m_GLES->DestroyGpuProgram(program);
}
} // namespace
