// The skinned renderer on a real OpenGL ES 3 device (Mesa's software rasteriser without a
// display): the transform-feedback skinning the pass asks for must give the vertices, and
// the frame drawn from them, that CPU skinning of the same pose gives. Skips when the
// machine offers no EGL device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang announces the thread sanitizer through __has_feature.
#define SKINNED_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(SKINNED_GLES_TESTS_UNDER_THREAD_CHECKER)
// GCC defines __SANITIZE_THREAD__ instead. The second condition avoids defining the macro twice
// where both are present.
#define SKINNED_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// Positions of the rig (y 0 to about 2) drawn into the middle of the target, in red.
const char* const kSkinnedFrameProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0.x * 0.4, in_POSITION0.y * 0.8 - 0.9, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 color;
void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
)";

} // namespace

// Starts an OpenGL ES device for each test and owns the buffers the helpers create on it. A null
// m_GLES means that the device was not started, and the teardown relies on that.
class SkinnedMeshGLESTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before any skip, because TearDown also runs for a skipped test and
        // calls the base teardown.
        SkinnedMeshRendererTest::SetUp();
#if defined(SKINNED_GLES_TESTS_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        m_GLES = StartGLESTestDevice(kFrameSize, m_Target);
        ASSERT_NE(nullptr, m_GLES);
        // Transform feedback, not the compute kernels (which this test does not load).
        GetGraphicsCaps().hasComputeSkinning = false;
        // The renderer takes the GPU path only with this setting on; the test checks
        // IsGPUSkinningEnabled before it relies on it.
        m_PlayerSettings->m_GpuSkinning = true;
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
        {
            // Renderers and meshes give their buffers back to this device before it goes.
            DestroyMeshesAndGameObjects();
            // These buffers belong to no mesh or renderer, so they are deleted here, before the
            // device stops.
            for (GfxBuffer* buffer : m_Buffers)
                m_GLES->DeleteBuffer(buffer);
            StopGLESTestDevice(m_GLES, m_Target, &m_Device);
        }
        SkinnedMeshRendererTest::TearDown();
    }
    std::vector<uint8_t> ReadBack(GfxBuffer* buffer)
    {
        DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
        // The filler makes a failed map show up as a mismatch with the CPU result, where zeros
        // could pass for real values in some floats.
        std::vector<uint8_t> bytes(buffer->GetBufferSize(), 0xEE);
        if (const void* mapped = data->Map(0, bytes.size(), GL_MAP_READ_BIT))
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            data->Unmap();
        }
        return bytes;
    }
    // The mesh's triangles drawn with their positions taken from `vertices`.
    std::vector<uint8_t> DrawFrame(Mesh& mesh, GfxBuffer* vertices)
    {
        m_GLES->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // The program scales x by 0.4 and maps y to 0.8 y - 0.9, so x 0.5 lands at 0.2 and heights
        // 0 and 2 land at -0.9 and 0.7, all inside the target.
        GlslGpuProgramGLES* program = MakeGLESTestProgram("Test/Skinned", kSkinnedFrameProgram);
        EXPECT_NE(nullptr, program);
        // A plain check with an early return, since the ASSERT macros can only be used in
        // functions that return void.
        if (program == nullptr)
            return {};
        m_GLES->BindGlslProgram(program, GLESTestNoProgramValues());
        DrawGLESTestBothSides(*m_GLES);
        // Only the position is declared. Normals and tangents in the same stream are stepped over
        // by the stride.
        VertexChannelsInfo positions{};
        positions.channels[0] = ChannelInfo{0, 0, 0, 3};
        // The stride is that of the mesh's stream 0, so `vertices` must have the same layout. The
        // skinned buffer and the uploaded CPU vertices both do.
        VertexStreamSource stream{vertices, mesh.GetVertexData().GetStream(0).stride};
        // The index buffer is raw bytes read as 16-bit values: twelve indices, which make four
        // triangles over the six vertices.
        const std::vector<uint16_t> indices(reinterpret_cast<const uint16_t*>(mesh.GetSharedMeshData().m_IndexBuffer.data()),
                                            reinterpret_cast<const uint16_t*>(mesh.GetSharedMeshData().m_IndexBuffer.data()) + 12);
        GfxBufferDesc desc;
        desc.size = indices.size() * 2;
        desc.target = kGfxBufferTargetIndex;
        desc.stride = 2;
        GfxBuffer* indexBuffer = m_GLES->CreateBuffer(desc);
        m_GLES->InitializeBuffer(indexBuffer, indices.data(), 0);
        // Kept until the teardown; each call adds one more index buffer.
        m_Buffers.push_back(indexBuffer);
        DrawBuffersRange range;
        range.indexCount = 12;
        range.vertexCount = 6;
        m_GLES->DrawBuffers(indexBuffer, 2, &stream, 1, &range, 1, m_GLES->GetVertexDeclaration(positions));
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4, 0xCD);
        ImageReference image(kFrameSize, kFrameSize, kFrameSize * 4, 4, pixels.data());
        EXPECT_TRUE(m_GLES->ReadPixelsIntoImage(image, 0, 0, kFrameSize, kFrameSize));
        m_GLES->DestroyGpuProgram(program);
        return pixels;
    }
    // The buffer returned stays owned by m_Buffers, so callers do not delete it.
    GfxBuffer* Upload(const void* bytes, size_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        desc.stride = stride;
        GfxBuffer* buffer = m_GLES->CreateBuffer(desc);
        m_GLES->InitializeBuffer(buffer, bytes, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    static constexpr int kFrameSize = 32;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(SkinnedMeshGLESTest, TransformFeedbackSkinningMatchesTheCPUInVerticesAndInTheFrame)
{
    Mesh* rigs[2] = {MakeRig(false), MakeRig(true)};
    for (int layout = 0; layout < 6; ++layout)
    {
        // Layouts 0 to 2 use the rig without tangents and 3 to 5 the one with them, each with 1, 2
        // and 4 bones. Layout 4, for instance, is 4 / 3 = 1 and 4 % 3 = 1: tangents and two bones.
        Mesh* rig = rigs[layout / 3];
        const int bones = (int[]){1, 2, 4}[layout % 3];
        SCOPED_TRACE(testing::Message() << bones << " bones, " << (layout / 3 != 0 ? "with" : "without") << " tangents");
        Figure figure = MakeFigure(rig);
        SkinnedMeshRenderer& renderer = *figure.renderer;
        renderer.SetQuality(bones);
        // One bone is shifted and another turned, so both the translation and the rotation part of
        // the matrices take part in the comparison.
        figure.bones[1]->SetLocalPosition(Vector3f(0.5f, 1, 0));
        figure.bones[2]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
        renderer.BecameVisible();
        ASSERT_TRUE(renderer.CanSkinOnGPU());
        ASSERT_TRUE(SkinnedMeshRenderer::IsGPUSkinningEnabled());

        Manager().UpdateSkinnedMeshes(true);
        // Without this check a fall back to the CPU would go unnoticed, and the test would compare
        // CPU skinning with itself.
        ASSERT_NE(nullptr, renderer.GetGPUSkinPoseBuffer()) << "skinned by transform feedback";
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        const std::vector<uint8_t> gpu = ReadBack(renderer.GetSkinnedVertexBuffer());

        // Skins the same pose again into the renderer's CPU vertices. The record is run directly
        // on this thread and released here, and the GPU result has already been copied out.
        SkinRecord* record = SkinnedMeshRenderer::PrepareSkinRecord(renderer, true, nullptr);
        ASSERT_NE(nullptr, record);
        DeformSkinRecord(*record);
        SkinRecord::Release(record);
        const dynamic_array<uint8_t>& cpu = renderer.GetCPUSkinnedVertices();
        ASSERT_EQ(cpu.size(), gpu.size());
        // Goes through the whole buffer as floats, so normals and tangents are compared as well as
        // positions.
        for (size_t f = 0; f < cpu.size() / 4; ++f)
        {
            float a, b;
            std::memcpy(&a, cpu.data() + 4 * f, 4);
            std::memcpy(&b, gpu.data() + 4 * f, 4);
            EXPECT_NEAR(a, b, 1e-5f) << "float " << f;
        }
        bool moved = false;
        const size_t stride = rig->GetVertexData().GetStream(0).stride;
        for (size_t v = 0; v < 6; ++v)
        {
            float x;
            std::memcpy(&x, cpu.data() + v * stride, 4);
            // The rig rests at x -0.5 or 0.5, so a vertex counts as moved once |x| is more than
            // 0.01 away from 0.5; at x 0.2 the distance is 0.3. This rules out two paths that
            // agree because neither applied the pose.
            moved = moved || std::fabs(std::fabs(x) - 0.5f) > 0.01f;
        }
        EXPECT_TRUE(moved) << "the pose differs from the rest pose";

        const std::vector<uint8_t> gpuFrame = DrawFrame(*rig, renderer.GetSkinnedVertexBuffer());
        // The CPU vertices go through the same draw from a buffer of their own, so the vertex
        // source is the one thing that differs between the frames.
        const std::vector<uint8_t> cpuFrame = DrawFrame(*rig, Upload(cpu.data(), cpu.size(), uint32_t(stride)));
        ASSERT_EQ(cpuFrame.size(), gpuFrame.size());
        int lit = 0;
        int different = 0;
        for (size_t p = 0; p < cpuFrame.size(); p += 4)
        {
            // Four bytes per pixel, red first. The background clears to red 0 and the figure is
            // drawn at full red, so 128 separates them and the other channels need no comparison.
            lit += cpuFrame[p] > 128 ? 1 : 0;
            different += cpuFrame[p] != gpuFrame[p] ? 1 : 0;
        }
        // Out of 32 * 32 = 1024 pixels. Two empty frames would also agree, so some coverage is
        // required.
        EXPECT_GT(lit, 20) << "the figure covers part of the frame";
        EXPECT_EQ(0, different) << "the two frames agree pixel for pixel";
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
        // The rigs are shared between rounds but the figure is not: with it gone, the next round's
        // update has only its own renderer to skin.
        DestroyGameObject(figure.root);
    }
}
