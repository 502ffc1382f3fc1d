// Sprite nodes drawn through a real OpenGL ES 3 device (Mesa's software rasteriser
// without a display) and the device's own dynamic vertex buffer, as the player makes it:
// a flipped quad lands mirrored, in the renderer's colour, alone and within a dynamic
// batch of two. Read back pixel for pixel; skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang answers through __has_feature. The check is nested because a preprocessor without it
// cannot parse the call, even behind a failed defined() in the same condition.
#define SPRITE_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(SPRITE_GLES_UNDER_THREAD_CHECKER)
// GCC predefines a macro instead; the second half of the condition avoids a second definition
// where both forms are present.
#define SPRITE_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{

// Even, so clip coordinate 0 falls on the border between pixels 7 and 8. Quads with corners at 0
// and 1 then cover whole pixels, and the read-back can be compared exactly.
constexpr int kSpriteFrameSize = 16;

// Runs each test on a device of its own and swaps the dynamic buffer factory meanwhile. A null
// m_GLES tells TearDown that set-up stopped before there was anything to undo.
class SpriteDrawingGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(SPRITE_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-back runs in the other builds";
#endif
        // Skipping returns from SetUp with m_GLES still null; GoogleTest runs TearDown all the
        // same.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the test that needs one";
        ResetTransientSlicingMode();
        m_GLES = StartGLESTestDevice(kSpriteFrameSize, m_Target);
        ASSERT_NE(nullptr, m_GLES);
        // Read before InstallFactory replaces it, so that TearDown can put it back.
        m_PreviousFactory = GetDynamicVBOFactory();
        TransientDynamicVBO::InstallFactory();
        // Mirroring in x reverses the winding of the triangles while their indices stay as they
        // are, so with one side culled either the flipped or the plain quad would vanish.
        DrawGLESTestBothSides(*m_GLES);
        GfxDepthState always;
        always.depthWrite = false;
        always.depthFunc = 8;
        m_GLES->SetDepthState(m_GLES->CreateDepthState(always));
        m_GLES->SetBlendState(m_GLES->CreateBlendState(GfxBlendState()));
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
            return;
        // The test body makes the program, so it is null when the body ended before that. It has
        // to go while the device still exists.
        if (m_Program != nullptr)
            m_GLES->DestroyGpuProgram(m_Program);
        SetDynamicVBOFactory(m_PreviousFactory);
        ReleaseThreadTransientChunks(*m_GLES);
        ResetTransientSlicingMode();
        // Comes last, since the calls above still use the device.
        StopGLESTestDevice(m_GLES, m_Target);
    }

    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
    DynamicVBOFactory m_PreviousFactory = nullptr;
    GpuProgram* m_Program = nullptr;
};

TEST_F(SpriteDrawingGLESTest, AFlippedSpriteDrawsMirroredInItsRenderersColour)
{
    // Kept in the member instead of a local, so TearDown destroys it even when a later ASSERT
    // leaves the body early.
    m_Program = MakeGLESTestProgram("Test/SpriteTint", kGLESTestVertexColourProgram);
    ASSERT_NE(nullptr, m_Program);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    m_GLES->BindGlslProgram(static_cast<GlslGpuProgramGLES*>(m_Program), GLESTestNoProgramValues());

    // The upper right quarter of clip space; flipped in x it covers the upper left one.
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    // The mesh has positions but no colour channel, so the green read back has to come from the
    // node's colour.
    mesh->m_VertexData.Resize(4, 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0;
    }
    // Two triangles sharing the diagonal from corner 1 (0, 1) to corner 3 (1, 0).
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    mesh->m_IndexBuffer.resize_initialized(12, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    mesh->RefreshView();
    SpriteRendererNodeData data;
    data.meshData = mesh;
    data.flipX = 1;
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(data.color, green, sizeof(green));
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    queue.nodes[0].rendererData = &data;
    DrawSpriteNode(queue, 0, 0, 0);

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*m_GLES, kSpriteFrameSize, kSpriteFrameSize);
    ASSERT_FALSE(pixels.empty());
    const uint8_t inside[4] = {0, 255, 0, 255};
    const uint8_t outside[4] = {0, 0, 0, 255};
    // One count over the 256 pixels gives a single failure instead of one per wrong pixel.
    int wrong = 0;
    for (int y = 0; y < kSpriteFrameSize; ++y)
        for (int x = 0; x < kSpriteFrameSize; ++x)
        {
            // Flipped x runs from -1 to 0, which is columns 0 to 7; y from 0 to 1 is rows 8 to 15.
            const bool in = x < kSpriteFrameSize / 2 && y >= kSpriteFrameSize / 2; // rows from the bottom
            // Four bytes per pixel in rows of 16: pixel (3, 10) starts at byte (10 * 16 + 3) * 4 =
            // 652.
            wrong += std::memcmp(pixels.data() + (size_t(y) * kSpriteFrameSize + size_t(x)) * 4, in ? inside : outside, 4) != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    mesh->Release();
}

TEST_F(SpriteDrawingGLESTest, ABatchOfTwoSpritesDrawsEachWhereItsMatrixFlipAndColourPutIt)
{
    m_Program = MakeGLESTestProgram("Test/SpriteTint", kGLESTestVertexColourProgram);
    ASSERT_NE(nullptr, m_Program);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    m_GLES->BindGlslProgram(static_cast<GlslGpuProgramGLES*>(m_Program), GLESTestNoProgramValues());

    // Two nodes of the upper right quarter: the first flipped in x and moved down by one
    // covers the lower left quarter in green, the second stays where it is in red.
    SpriteRendererNodeData data[2];
    RenderNodeQueue queue;
    queue.nodes.resize(2);
    const float colors[2][4] = {{0, 1, 0, 1}, {1, 0, 0, 1}};
    RenderNodeRunEntry draws[2];
    for (int n = 0; n < 2; ++n)
    {
        SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
        mesh->m_VertexData.Resize(4, 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
            p[0] = corners[i][0];
            p[1] = corners[i][1];
            p[2] = 0;
        }
        const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
        mesh->m_IndexBuffer.resize_initialized(12, 0);
        std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
        mesh->RefreshView();
        data[n].meshData = mesh;
        std::memcpy(data[n].color, colors[n], sizeof(colors[n]));
        queue.nodes[n].rendererData = &data[n];
        // The batch routine falls back on this pointer for nodes it does not merge, so it has to
        // be set even though these two can share a batch.
        queue.nodes[n].draw = &DrawSpriteNode;
        queue.nodes[n].localToWorld.SetIdentity();
        draws[n].node = uint32_t(n);
    }
    data[0].flipX = 1;
    // The flip applies in the mesh's own space, before the matrix: corner (1, 1) becomes (-1, 1)
    // and then (-1, 0). The quad ends up spanning -1 to 0 on both axes.
    queue.nodes[0].localToWorld.SetTranslate(Vector3f(0, -1, 0));
    DrawSpriteNodeBatch(*m_GLES, queue, draws, 2, true, nullptr, 1u << kShaderChannelVertex);

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*m_GLES, kSpriteFrameSize, kSpriteFrameSize);
    ASSERT_FALSE(pixels.empty());
    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    int wrong = 0;
    const int half = kSpriteFrameSize / 2;
    for (int y = 0; y < kSpriteFrameSize; ++y)
        for (int x = 0; x < kSpriteFrameSize; ++x)
        {
            // Rows from the bottom.
            const uint8_t* expected = x < half && y < half ? green : (x >= half && y >= half ? red : black);
            wrong += std::memcmp(pixels.data() + (size_t(y) * kSpriteFrameSize + size_t(x)) * 4, expected, 4) != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, wrong);
    // OpenGL keeps an error flag pending until it is queried, so this also catches errors raised
    // by the earlier calls of the test.
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    for (SpriteRendererNodeData& node : data)
        node.meshData->Release();
}
} // namespace
