// The skinned renderer on the Metal device over the Metal stand-in: CPU skinning writes the
// Metal vertex buffer through the device's mapped geometry jobs, and compute skinning
// uploads the renderer's skin matrices into its Metal pose buffer (the stand-in runs no
// kernels, so the deformation itself is not checked there).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

// Runs the base fixture's figures on a Metal device of its own. SetUp swaps that device in after
// the base set-up, and TearDown puts the base device back before the Metal one is destroyed.
class SkinnedMeshMetalTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        ResetMetalFrameCounters();
        // A clock that stands at zero keeps elapsed time from influencing a test.
        GetGfxDeviceServices().getElapsedSeconds = [] { return 0.0; };
        m_MetalDevice = MTLCreateSystemDefaultDevice();
        m_MainQueue = m_MetalDevice->newCommandQueue();
        m_SecondQueue = m_MetalDevice->newCommandQueue();
        m_Shell.device = m_MetalDevice;
        // The callbacks capture the fixture and read the queue members when they are called, so
        // the queues must stay alive as long as m_Metal.
        m_Shell.queues.mainQueue = [this] { return m_MainQueue; };
        m_Shell.queues.secondQueue = [this] { return m_SecondQueue; };
        {
            LogCapture quiet;
            m_Metal.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(m_Shell)));
        }
        ASSERT_NE(nullptr, m_Metal);
        SetGfxDevice(m_Metal.get());
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
    }
    void TearDown() override
    {
        // Renderers and meshes give their buffers back to this device before it goes.
        DestroyMeshesAndGameObjects();
        // The global device must stop pointing at m_Metal before m_Metal is reset, and the Metal
        // device reference is let go only after the object built on it.
        SetGfxDevice(&m_Device);
        m_Metal.reset();
        MetalFrameworkBundle::Get().Reset();
        m_MetalDevice.reset();
        ResetMetalFrameCounters();
        ResetGfxDeviceServices();
        SkinnedMeshRendererTest::TearDown();
    }
    std::vector<uint8_t> ReadBack(GfxBuffer* buffer)
    {
        // The 0xEE fill marks bytes that the read does not reach. With a zero fill, a read that
        // did nothing could pass for a buffer of zeros.
        std::vector<uint8_t> bytes(buffer->GetBufferSize(), 0xEE);
        m_Metal->GetComputeBufferData(buffer, bytes.data(), bytes.size(), 0);
        return bytes;
    }
    static void ExpectSameFloats(const uint8_t* expected, const uint8_t* actual, size_t floats, const char* what)
    {
        // Compares float by float with an absolute tolerance. Both arrays must hold at least 4 *
        // floats bytes, which is why the callers assert equal sizes first.
        for (size_t f = 0; f < floats; ++f)
        {
            float a, b;
            // The bytes are copied out because a byte pointer may not be read directly as a float.
            std::memcpy(&a, expected + 4 * f, 4);
            std::memcpy(&b, actual + 4 * f, 4);
            EXPECT_NEAR(a, b, 1e-5f) << what << ", float " << f;
        }
    }

    MTLDeviceRef m_MetalDevice;
    MTLCommandQueueRef m_MainQueue, m_SecondQueue;
    MetalShell m_Shell;
    std::unique_ptr<GfxDeviceMetal> m_Metal;
};

TEST_F(SkinnedMeshMetalTest, CPUSkinningWritesTheMetalVertexBufferTheCPURecordGives)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    renderer.SetQuality(4);
    renderer.SetBlendShapeWeight(1, 75.0f);
    // Moving a bone and weighting a shape makes both stages count: a buffer left in the rest pose
    // would not match the record deformed below.
    figure.bones[1]->SetLocalPosition(Vector3f(0.5f, 1, 0));
    renderer.BecameVisible();
    Manager().UpdateSkinnedMeshes(true);
    // The geometry job writes the mapped vertex buffer in the background, so it has to finish
    // before the buffer is read back.
    renderer.WaitForGeometryJob();
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    const std::vector<uint8_t> written = ReadBack(renderer.GetSkinnedVertexBuffer());

    // Deforms the same pose a second time, now into the renderer's CPU vertices. Nothing moves
    // between the two runs, so the Metal buffer must hold the same values.
    SkinRecord* record = SkinnedMeshRenderer::PrepareSkinRecord(renderer, true, nullptr);
    ASSERT_NE(nullptr, record);
    DeformSkinRecord(*record);
    SkinRecord::Release(record);
    ASSERT_EQ(renderer.GetCPUSkinnedVertices().size(), written.size());
    ExpectSameFloats(renderer.GetCPUSkinnedVertices().data(), written.data(), written.size() / 4, "vertices");
}

TEST_F(SkinnedMeshMetalTest, ComputeSkinningUploadsTheSkinMatricesIntoTheMetalPoseBuffer)
{
    // The caps and the player setting must be in place before the update, because they decide
    // whether the compute route is taken.
    GetGraphicsCaps().hasComputeSkinning = true;
    GetGraphicsCaps().hasComputeShaders = true;
    m_PlayerSettings->m_GpuSkinning = true;
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    renderer.SetQuality(2);
    // Turning one bone changes its skin matrix, so uploading the matrices of the unturned pose
    // would be noticed.
    figure.bones[2]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
    renderer.BecameVisible();
    ASSERT_TRUE(renderer.CanSkinOnGPU());
    Manager().UpdateSkinnedMeshes(true);
    ASSERT_NE(nullptr, renderer.GetComputeSkinPoseBuffer());
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_EQ(17u, renderer.GetSkinnedVertexBuffer()->GetTarget()) << "a vertex buffer compute may write";

    // Calculated again from the unchanged pose as the reference for the upload. Three matrices of
    // 16 floats are 192 bytes, or the 48 floats compared at the end.
    Matrix4x4f expected[3];
    JobFence fence;
    ASSERT_TRUE(SkinnedMeshRenderer::CalculateSkinMatrices(renderer, fence, expected, 3, nullptr));
    const std::vector<uint8_t> uploaded = ReadBack(renderer.GetComputeSkinPoseBuffer());
    ASSERT_EQ(sizeof(expected), uploaded.size());
    ExpectSameFloats(reinterpret_cast<const uint8_t*>(expected), uploaded.data(), 48, "skin matrices");
}
