// One billboard frame on a real OpenGL ES 3 device (Mesa's software rasteriser without a
// display): a particle system's submission writes its quad through the geometry jobs into
// the device's buffers, the node's draw callback draws it, and the frame is read back.
// Skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang reports the thread checker through __has_feature. The test is nested because a
// preprocessor lacking that operator could not parse it on the same line as the defined check.
#define PARTICLE_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(PARTICLE_GLES_UNDER_THREAD_CHECKER)
// GCC announces the checker with a macro of its own; the second condition keeps the name from
// being defined twice.
#define PARTICLE_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{
} // namespace

// Holds the device, its render target and the buffer manager for one test. GoogleTest calls
// TearDown even when SetUp skipped or failed, so TearDown works out how far SetUp got: a null
// m_GLES means there is no device to stop, and IsSkipped means the job system and the base fixture
// were not set up.
class ParticleBillboardGLESTest : public ParticleSystemComponentTest
{
protected:
    void SetUp() override
    {
#if defined(PARTICLE_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-back runs in the other builds";
#endif
        // Checked before anything is started, so a skip leaves nothing to undo.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        InitJobSystem();
        ParticleSystemComponentTest::SetUp();
        m_GLES = StartGLESTestDevice(kFrameSize, m_Target);
        ASSERT_NE(nullptr, m_GLES);
        SetRenderBufferManager(&m_Buffers);
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
        {
            // Geometry jobs may still be writing into the device's buffers, so they are waited for
            // before the buffers, and then the device, go away.
            m_GLES->WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
            GfxGeometryJobs::Get().Reset();
            ReleaseAllTransientBuffers();
            m_Buffers.Cleanup();
            SetRenderBufferManager(nullptr);
            StopGLESTestDevice(m_GLES, m_Target);
        }
        if (!IsSkipped())
        {
            ParticleSystemComponentTest::TearDown();
            ShutdownJobSystem();
            CleanupJobSystem();
        }
    }

    // With 16 pixels per axis the quad's edges fall exactly on pixel borders: (-0.5 + 1) / 2 * 16
    // = 4 and (0.5 + 1) / 2 * 16 = 12.
    static constexpr int kFrameSize = 16;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
    RenderBufferManager m_Buffers;
};

TEST_F(ParticleBillboardGLESTest, OneRedParticleCoversTheMiddleOfTheFrame)
{
    ParticleSystem* system = MakeSystem("fx");
    ScriptParticle record = MakeRecord(0.0f);
    // On a little-endian machine this value is stored as the bytes FF 00 00 FF, the same four that
    // the comparison expects inside the quad.
    record.color = 0xFF0000FFu; // opaque red, RGBA bytes in memory order
    system->SetParticles(&record, 1, 0);
    ParticleSystemRenderer* renderer = system->GetGameObject()->QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr)
        renderer = Add<ParticleSystemRenderer>(system->GetGameObject());
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    renderer->SetMaterialID(4242, 0);

    RendererCallbackCameraData camera;
    camera.worldToCamera = Matrix4x4f::identity;
    camera.worldToCamera.Get(2, 3) = -10.0f;
    camera.projection = Matrix4x4f::identity;
    void* list[1] = {static_cast<BaseRenderer*>(renderer)};
    ParticleSystemRenderer::PrepareGeometryJobs(list, 1, &camera);

    RenderNodeQueue queue;
    PagedScratchBuffer scratch(queue.pageAllocator);
    queue.nodes.emplace_back();
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    ASSERT_EQ(0, renderer->AddAsRenderNode(queue.nodes.data(), context));

    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GlslGpuProgramGLES* program = MakeGLESTestProgram("Test/ParticleQuad", kGLESTestVertexColourProgram);
    ASSERT_NE(nullptr, program);
    m_GLES->BindGlslProgram(program, GLESTestNoProgramValues());
    DrawGLESTestBothSides(*m_GLES);
    queue.nodes[0].draw(queue, 0, 0, 0);

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*m_GLES, kFrameSize, kFrameSize);
    // An empty read-back stops the test here, since the loop below indexes 16 * 16 * 4 = 1024
    // bytes.
    ASSERT_FALSE(pixels.empty());
    // The quad spans -0.5 .. 0.5 of clip space: pixels 4 to 11 on both axes.
    int wrong = 0;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
        {
            // Four bytes per pixel, row by row: pixel (4, 4) starts at (4 * 16 + 4) * 4 = 272.
            const uint8_t* p = pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4;
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            const uint8_t expected[4] = {uint8_t(inside ? 255 : 0), 0, 0, 255};
            // Mismatches are summed, so a bad frame gives one failure with a count instead of up
            // to 256 messages.
            wrong += std::memcmp(p, expected, 4) != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, wrong) << "the particle's pixels are red, the rest is the clear colour";
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    m_GLES->DestroyGpuProgram(program);
}
