/*
 * Drives skinned mesh renderers against a recording device and compares the captured blend, skin
 * and copy arguments with the renderers' own buffers. The fixture installs that device and a
 * buffer pool with GPU skinning on, and tests move between the compute route and the other one
 * through the hasComputeSkinning cap. Most tests build a figure, skin it with SkinNow or through a
 * manager update, then look at the captures. Where calls are counted, the record is cleared after
 * the figure is made, so that set-up work is not counted.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The recording device with the arguments of the skinning calls kept, and pose buffers
// made unless told to fail.
class SkinningCaptureDevice : public RecordingGfxDevice
{
public:
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        RecordingGfxDevice::CreateGPUSkinPoseBuffer();
        return failPoseBuffers ? nullptr : new GPUSkinPoseBuffer();
    }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override { delete buffer; }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        // Only structured buffers with a 64-byte stride fail, the size of one 4x4 float matrix.
        // That hits the compute pose buffer and lets vertex buffers through, so skinning gets as
        // far as reporting the pose failure.
        if (failStructuredBuffers && (desc.target & kGfxBufferTargetStructured) != 0 && desc.stride == 64)
            return nullptr;
        return RecordingGfxDevice::CreateBuffer(desc);
    }
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override
    {
        copies.push_back({source, destination});
    }
    void ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info) override
    {
        RecordingGfxDevice::ApplyBlendShapesOnGPU(info);
        blends.push_back(info);
    }
    void SkinOnGPU(const GPUSkinningInfo& info, bool last) override
    {
        RecordingGfxDevice::SkinOnGPU(info, last);
        // A call without an output is still recorded by the base device but not kept here, so
        // skins.size() counts only the calls that write a vertex buffer.
        if (info.output != nullptr)
            skins.push_back(info);
    }
    void SkinOnGPUCompute(const GPUSkinningInfo& info) override
    {
        RecordingGfxDevice::SkinOnGPUCompute(info);
        skins.push_back(info);
    }
    // Empties the call record and the kept arguments together. The two fail switches keep their
    // values, so a test can clear between steps without losing its set-up.
    void Forget()
    {
        ClearCalls();
        copies.clear();
        blends.clear();
        skins.clear();
    }

    struct Copy
    {
        GfxBuffer* source;
        GfxBuffer* destination;
    };
    std::vector<Copy> copies;
    std::vector<GPUBlendShapeInfo> blends;
    std::vector<GPUSkinningInfo> skins;
    bool failPoseBuffers = false;
    bool failStructuredBuffers = false;
};

} // namespace

class SkinnedMeshGPUSkinningTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        SetGfxDevice(&m_Capture);
        SetRenderBufferManager(&m_Pool);
        m_PlayerSettings->m_GpuSkinning = true;
        // One transform feedback buffer is enough for IsGPUSkinningEnabled, so GPU skinning stays
        // on in the rounds where a test sets hasComputeSkinning to false.
        GetGraphicsCaps().maxTransformFeedbackBuffers = 1;
        // CanSkinOnGPU returns this cap as soon as one blend shape is active, with or without
        // bones.
        GetGraphicsCaps().hasGPUBlendShapes = true;
        GetGraphicsCaps().hasBufferCopy = true;
    }
    void TearDown() override
    {
        // Renderers and meshes give their buffers back to this device before it goes.
        DestroyMeshesAndGameObjects();
        // The pool is detached and emptied only after the objects are gone, since they may still
        // hand buffers back to it while they are destroyed.
        SetRenderBufferManager(nullptr);
        m_Pool.Cleanup();
        SkinnedMeshRendererTest::TearDown();
    }
    // The rig without bone weights or bind poses: blend shapes alone.
    Mesh* MakeShapesOnly()
    {
        Mesh* mesh = NewMesh();
        FillThreeBoneRig(*mesh);
        // With the bind poses gone as well, CanSkinOnGPU can return true for this mesh only
        // through its blend shape branch.
        mesh->RemoveChannels((1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices));
        mesh->GetBindPoses().clear();
        return mesh;
    }

    // Declared before the pool so that it outlives it: members are destroyed in reverse order.
    SkinningCaptureDevice m_Capture;
    RenderBufferManager m_Pool;
};

TEST_F(SkinnedMeshGPUSkinningTest, BlendShapesAloneGoStraightIntoTheSkinnedBufferWhenComputeMayWriteIt)
{
    Mesh* shapes = MakeShapesOnly();
    for (bool compute : {true, false})
    {
        SCOPED_TRACE(compute);
        GetGraphicsCaps().hasComputeSkinning = compute;
        Figure figure = MakeFigure(shapes);
        SkinnedMeshRenderer& renderer = *figure.renderer;
        // The weight of 100 set here is expected to reach the device as 1.0.
        renderer.SetBlendShapeWeight(0, 100.0f);
        ASSERT_TRUE(renderer.CanSkinOnGPU());
        m_Capture.Forget();
        ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(renderer));
        GfxBuffer* skinned = renderer.GetSkinnedVertexBuffer();
        ASSERT_NE(nullptr, skinned);
        ASSERT_EQ(1u, m_Capture.blends.size());
        EXPECT_EQ(1.0f, m_Capture.blends[0].weight);
        if (compute)
        {
            EXPECT_EQ(skinned, m_Capture.blends[0].vertices) << "blended in place";
            ASSERT_EQ(1u, m_Capture.copies.size()) << "the rest pose copied in once, no copy after";
            EXPECT_EQ(skinned, m_Capture.copies[0].destination);
            // 17 | 8 makes 25. The 8 is the bit that a skinned buffer made without an active blend
            // shape lacks, as AMeshThatGainsBlendShapesGetsANewSkinnedBuffer checks.
            EXPECT_EQ(17u | 8u, skinned->GetTarget());
        }
        else
        {
            EXPECT_NE(skinned, m_Capture.blends[0].vertices) << "blended in a pooled buffer";
            ASSERT_EQ(2u, m_Capture.copies.size());
            // The last copy must start from the buffer that was blended into. If it started from
            // the rest pose, the skinned buffer would lose the shapes.
            EXPECT_EQ(m_Capture.blends[0].vertices, m_Capture.copies[1].source);
            EXPECT_EQ(skinned, m_Capture.copies[1].destination) << "then copied into the skinned buffer";
        }
        EXPECT_TRUE(m_Capture.skins.empty()) << "nothing to skin without bones";
        // Each round gets a new figure, so its skinned buffer is created under that round's cap
        // and not carried over from the round before.
        DestroyGameObject(figure.root);
    }
}

TEST_F(SkinnedMeshGPUSkinningTest, BonesSkinWithThePoseUploadedFirst)
{
    Mesh* rig = MakeRig();
    for (bool compute : {false, true})
    {
        SCOPED_TRACE(compute);
        GetGraphicsCaps().hasComputeSkinning = compute;
        Figure figure = MakeFigure(rig);
        SkinnedMeshRenderer& renderer = *figure.renderer;
        // GetBonesPerVertex takes the smaller of this quality and the mesh's own influences, so 2
        // here gives the 2 expected in the call and selects the influence buffer made for 2.
        renderer.SetQuality(2);
        // Makes the manager treat the renderer as visible, so that the update below picks it up.
        renderer.BecameVisible();
        m_Capture.Forget();
        Manager().UpdateSkinnedMeshes(true);
        ASSERT_EQ(1u, m_Capture.skins.size());
        const GPUSkinningInfo& info = m_Capture.skins[0];
        EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), info.output);
        EXPECT_EQ(2, info.bonesPerVertex);
        EXPECT_EQ(6u, info.vertexCount);
        EXPECT_EQ(3u, info.channelMask) << "positions and normals";
        EXPECT_EQ(2, info.streamCount) << "the rest pose and the bone influences";
        EXPECT_EQ(rig->GetOrCreateBoneInfluenceBuffer(2), info.sourceSkin);
        if (compute)
        {
            EXPECT_EQ(1, m_Capture.CountCalls("UpdateComputeSkinPoseBuffer"));
            ASSERT_NE(nullptr, renderer.GetComputeSkinPoseBuffer());
            // Three bones at 64 bytes for each matrix give 192 bytes.
            EXPECT_EQ(3u * 64u, renderer.GetComputeSkinPoseBuffer()->GetBufferSize());
            EXPECT_EQ(renderer.GetComputeSkinPoseBuffer(), info.bones);
        }
        else
        {
            EXPECT_EQ(1, m_Capture.CountCalls("UpdateGPUSkinPoseBuffer"));
            EXPECT_EQ(renderer.GetGPUSkinPoseBuffer(), info.pose);
            // No geometry job may be scheduled here: one would mean that the renderer had been
            // skinned on the CPU.
            EXPECT_EQ(0, m_Capture.CountCalls("ScheduleGeometryJobs"));
        }
        DestroyGameObject(figure.root);
    }
}

TEST_F(SkinnedMeshGPUSkinningTest, AMeshThatGainsBlendShapesGetsANewSkinnedBuffer)
{
    GetGraphicsCaps().hasComputeSkinning = true;
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    // A weight of 0 fills the weight array but leaves the active count at 0, so the first buffer
    // is made without the blend shape bit.
    renderer.SetBlendShapeWeight(0, 0.0f);
    ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(renderer));
    GfxBuffer* before = renderer.GetSkinnedVertexBuffer();
    ASSERT_NE(nullptr, before);
    EXPECT_EQ(0u, before->GetTarget() & 8u);
    // With 40 the active count becomes 1. The existing buffer lacks the bit, so SkinNow has to
    // replace it, and the renderer is asked for its buffer again below.
    renderer.SetBlendShapeWeight(0, 40.0f);
    ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(renderer));
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_EQ(8u, renderer.GetSkinnedVertexBuffer()->GetTarget() & 8u);
}

TEST_F(SkinnedMeshGPUSkinningTest, WithGPUSkinningOffEverythingGoesToGeometryJobs)
{
    m_PlayerSettings->m_GpuSkinning = false;
    Mesh* rig = MakeRig();
    Figure skinned = MakeFigure(rig);
    Figure blended = MakeFigure(rig);
    // A weight on shape 1 makes the active count 2, so this figure needs blending as well as bones
    // while the other needs bones only.
    blended.renderer->SetBlendShapeWeight(1, 60.0f);
    skinned.renderer->BecameVisible();
    blended.renderer->BecameVisible();
    m_Capture.Forget();
    Manager().UpdateSkinnedMeshes(true);
    EXPECT_EQ(1, m_Capture.CountCalls("ScheduleGeometryJobs")) << "one hand-over for both";
    EXPECT_TRUE(m_Capture.skins.empty());
    EXPECT_TRUE(m_Capture.blends.empty());
    EXPECT_NE(nullptr, skinned.renderer->GetSkinnedVertexBuffer());
    EXPECT_NE(nullptr, blended.renderer->GetSkinnedVertexBuffer());
}

TEST_F(SkinnedMeshGPUSkinningTest, PoseBuffersThatCannotBeMadeAreReported)
{
    Mesh* rig = MakeRig();
    const struct { bool compute; const char* message; } cases[] = {
        {false, "Failed to create GPU skin pose buffer!"},
        {true, "Failed to create compute skin pose buffer!"},
    };
    // Both switches stay on for the whole test. Each round reaches only the one that belongs to
    // its route: the pose buffer call without compute, the 64-byte structured buffer with it.
    m_Capture.failPoseBuffers = true;
    m_Capture.failStructuredBuffers = true;
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasComputeSkinning = c.compute;
        Figure figure = MakeFigure(rig);
        LogCapture log;
        // SkinNow still returns true when the pose buffer cannot be made, so the log is the only
        // place where this test can see the failure.
        EXPECT_TRUE(SkinnedMeshRenderer::SkinNow(*figure.renderer));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        DestroyGameObject(figure.root);
    }
}

TEST_F(SkinnedMeshGPUSkinningTest, AClothRendererStaysOutOfTheNormalPass)
{
    m_PlayerSettings->m_GpuSkinning = false;
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    RecordingSkinnedMeshCloth cloth;
    figure.renderer->SetCloth(&cloth);
    figure.renderer->BecameVisible();
    dynamic_array<SkinnedMeshRenderer*> taken(kMemTempAlloc);
    // Passing true runs the normal pass, which leaves a renderer with cloth alone even though it
    // is visible. Passing false below takes the same renderer and hands it to its cloth once.
    Manager().UpdateSkinnedMeshes(true, &taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(nullptr, figure.renderer->GetSkinnedVertexBuffer()) << "keeps what it had: nothing";
    Manager().UpdateSkinnedMeshes(false, &taken);
    ASSERT_EQ(1u, taken.size());
    EXPECT_EQ(1, cloth.handOvers);
    // Six vertices of 24 bytes, a position and a normal of three floats each, make 144 bytes.
    EXPECT_EQ(size_t(6 * 24), figure.renderer->GetCPUSkinnedVertices().size());
    // The cloth is a local, while the renderer lives on until TearDown. Detaching it keeps the
    // renderer from holding a pointer to a dead object during its own clean-up.
    figure.renderer->SetCloth(nullptr);
}
