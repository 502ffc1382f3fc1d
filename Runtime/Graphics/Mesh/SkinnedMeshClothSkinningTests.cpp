/*
 * Runs the cloth frame of skinned renderers step by step on one thread and checks what reaches the
 * cloth, the graphics device and the stored bounds. A recording cloth logs the calls it gets and
 * writes a known position into the vertices, while a capturing device keeps a copy of each upload,
 * so a test can tell the cloth's results from plain skinning. The steps work on one collected list
 * and have to run in the order collect, prepare, skin, finish. The cloths live on the test's
 * stack, so they are detached before they go out of scope.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The recording device keeping the bytes of every buffer update.
class UploadCaptureDevice : public RecordingGfxDevice
{
public:
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        RecordingGfxDevice::UpdateBuffer(buffer, data, flags);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's vertex array may change after the call. The
        // length is the buffer's, so data must hold at least that much; FinishClothSkinning
        // uploads only when the two sizes are equal.
        uploads.push_back({buffer, std::vector<uint8_t>(bytes, bytes + buffer->GetBufferSize())});
    }
    struct Upload
    {
        GfxBuffer* buffer;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;
};

// A cloth whose mesh check leaves the renderer without a cloth, as a failed rebuild does.
class DetachingCloth : public RecordingSkinnedMeshCloth
{
public:
    // The base call comes first so that "prepare" is still logged. Clearing the cloth in the
    // middle of PrepareClothSkinning makes its second null check skip this renderer.
    bool OnPrepareSkinning(SkinnedMeshRenderer& renderer) override
    {
        RecordingSkinnedMeshCloth::OnPrepareSkinning(renderer);
        renderer.SetCloth(nullptr);
        return true;
    }
};

class SkinnedMeshClothSkinningTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        // Replaces the current device after the base setup, so that the uploads of the test's
        // renderers go to the capture.
        SetGfxDevice(&m_Capture);
    }
    void TearDown() override
    {
        // Done before the base teardown, while m_Capture is still the current device for the
        // buffers being given up.
        DestroyMeshesAndGameObjects();
        SkinnedMeshRendererTest::TearDown();
    }
    // The three steps of the frame over the collected renderers.
    static dynamic_array<SkinnedMeshRenderer*> RunClothFrame()
    {
        dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
        SkinnedMeshRenderer::CollectClothRenderers(renderers);
        SkinnedMeshRenderer::PrepareClothSkinning(renderers.data(), uint32_t(renderers.size()));
        SkinnedMeshRenderer::SkinClothRenderers(renderers.data(), uint32_t(renderers.size()));
        SkinnedMeshRenderer::FinishClothSkinning(renderers.data(), uint32_t(renderers.size()));
        return renderers;
    }

    UploadCaptureDevice m_Capture;
};
} // namespace

TEST_F(SkinnedMeshClothSkinningTest, TheFrameChecksTheMeshThenRecordsTheRootPoseAndUploadsWhatTheClothWrote)
{
    Mesh* rig = MakeRig();
    Figure clothed = MakeFigure(rig, "clothed");
    Figure plain = MakeFigure(rig, "plain");
    Figure hidden = MakeFigure(rig, "hidden");
    RecordingSkinnedMeshCloth cloth;
    // A position far from any the rig's skinning gives, so the upload check below cannot pass by
    // chance.
    cloth.written = Vector3f(7, 8, 9);
    cloth.centre = Vector3f(3, 4, 5);
    cloth.extents = Vector3f(1, 2, 0.5f);
    RecordingSkinnedMeshCloth hiddenCloth;
    clothed.renderer->SetCloth(&cloth);
    // This renderer has a cloth but never becomes visible, and the plain one is visible but has no
    // cloth. Both must stay out of the list.
    hidden.renderer->SetCloth(&hiddenCloth);
    clothed.renderer->BecameVisible();
    plain.renderer->BecameVisible();
    // The root is moved and turned a quarter about y; its scale stays out of the pose's
    // world-to-local matrix.
    Transform& root = *TransformOf(clothed.root);
    root.SetLocalPosition(Vector3f(3, 0, 0));
    root.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    root.SetLocalScale(Vector3f(2, 2, 2));

    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    SkinnedMeshRenderer::CollectClothRenderers(renderers);
    ASSERT_EQ(1u, renderers.size()) << "only visible renderers with a cloth";
    EXPECT_EQ(clothed.renderer, renderers[0]);

    SkinnedMeshRenderer::PrepareClothSkinning(renderers.data(), 1);
    EXPECT_EQ((std::vector<std::string>{"prepare", "root pose"}), cloth.calls);
    EXPECT_FALSE(cloth.rootPoseAtPrepare) << "the mesh check comes before the pose";
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(axis == 0 ? 3.0f : 0.0f, cloth.rootPose.position[axis], 1e-5f);
        EXPECT_NEAR(2.0f, cloth.rootPose.lossyScale[axis], 1e-5f);
    }
    // The point is (0, 0, 1) from the root. Undoing the quarter turn takes world z to local -x,
    // which gives (-1, 0, 0); with the scale of 2 included, x would be -0.5.
    const Vector3f local = cloth.rootPose.worldToLocalNoScale.MultiplyPoint3(Vector3f(3, 0, 1));
    EXPECT_NEAR(-1.0f, local.x, 1e-5f) << "unscaled: one unit along world z is one unit along local -x";
    EXPECT_NEAR(0.0f, local.z, 1e-5f);
    EXPECT_EQ(nullptr, clothed.renderer->GetSkinnedVertexBuffer()) << "nothing uploaded before the job";

    SkinnedMeshRenderer::SkinClothRenderers(renderers.data(), 1);
    EXPECT_EQ((std::vector<std::string>{"prepare", "root pose", "vertices"}), cloth.calls);
    EXPECT_TRUE(cloth.handedNormals);
    // Position and normal, 12 bytes each; the normals are handed over as a pointer 12 bytes into
    // the same vertices.
    EXPECT_EQ(24, cloth.handedStride);

    SkinnedMeshRenderer::FinishClothSkinning(renderers.data(), 1);
    GfxBuffer* skinned = clothed.renderer->GetSkinnedVertexBuffer();
    ASSERT_NE(nullptr, skinned);
    ASSERT_EQ(1u, m_Capture.uploads.size());
    EXPECT_EQ(skinned, m_Capture.uploads[0].buffer);
    // Six vertices of 24 bytes.
    ASSERT_EQ(size_t(6 * 24), m_Capture.uploads[0].bytes.size());
    Vector3f first;
    std::memcpy(&first, m_Capture.uploads[0].bytes.data(), sizeof(first));
    EXPECT_EQ(Vector3f(7, 8, 9), first) << "the cloth's results go up, not the skinned positions";
    // World box centre (3, 4, 5), extents (1, 2, 0.5) in the unscaled root frame: the quarter
    // turn swaps the x and z extents.
    const AABB& bounds = clothed.renderer->GetStoredAABB();
    // Minus the root's position the centre is (0, 4, 5), and the inverse quarter turn takes z 5 to
    // x -5, giving (-5, 4, 0).
    EXPECT_NEAR(-5.0f, bounds.m_Center.x, 1e-5f);
    EXPECT_NEAR(4.0f, bounds.m_Center.y, 1e-5f);
    EXPECT_NEAR(0.0f, bounds.m_Center.z, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(2.0f, bounds.m_Extent.y, 1e-5f);
    EXPECT_NEAR(1.0f, bounds.m_Extent.z, 1e-5f);
    EXPECT_EQ(nullptr, clothed.renderer->GetClothRootPose()) << "the pose lasts one frame";
    EXPECT_TRUE(hiddenCloth.calls.empty());
    // The renderers live until the teardown but the cloths end with this function, so the pointers
    // are cleared here.
    clothed.renderer->SetCloth(nullptr);
    hidden.renderer->SetCloth(nullptr);
}

TEST_F(SkinnedMeshClothSkinningTest, ARendererLeftWithoutClothOrMeshIsNeitherSkinnedNorUploaded)
{
    Mesh* rig = MakeRig();
    // The mesh check drops the cloth.
    {
        Figure figure = MakeFigure(rig);
        DetachingCloth cloth;
        figure.renderer->SetCloth(&cloth);
        figure.renderer->BecameVisible();
        // With the cloth gone, no root pose is taken and no skin record is made, so the later
        // steps find nothing to skin or upload.
        RunClothFrame();
        EXPECT_EQ((std::vector<std::string>{"prepare"}), cloth.calls);
        EXPECT_EQ(nullptr, figure.renderer->GetSkinnedVertexBuffer());
        DestroyGameObject(figure.root);
    }
    // No mesh: the pose is recorded for the cloth's spheres, but nothing is skinned.
    {
        Figure figure = MakeFigure(nullptr);
        RecordingSkinnedMeshCloth cloth;
        figure.renderer->SetCloth(&cloth);
        figure.renderer->BecameVisible();
        const AABB before = figure.renderer->GetStoredAABB();
        // Without a mesh there is no skin record, so SkinClothRenderers passes over the renderer
        // and the written flag stays false. FinishClothSkinning needs that flag for both the
        // upload and the bounds.
        RunClothFrame();
        EXPECT_EQ((std::vector<std::string>{"prepare", "root pose"}), cloth.calls);
        EXPECT_EQ(nullptr, figure.renderer->GetSkinnedVertexBuffer());
        EXPECT_EQ(before, figure.renderer->GetStoredAABB()) << "bounds only from written vertices";
        figure.renderer->SetCloth(nullptr);
        DestroyGameObject(figure.root);
    }
    // Covers both blocks, since the capture lives as long as the fixture.
    EXPECT_TRUE(m_Capture.uploads.empty());
}
