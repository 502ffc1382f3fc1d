/*
 * Checks a single skinned renderer from its settings to the drawn buffer: bones per vertex, blend
 * shape weights, stored fields, and skinning on the CPU. In the full skinning test the renderer is
 * made visible, the manager's pass prepares a record and starts the geometry job, and the test
 * waits for that job before reading positions back. Other tests ask for a SkinRecord directly, to
 * see it refused or to look at its matrices. The expected numbers rest on the fixture's rig of six
 * vertices, three bones and two blend shapes.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Positions of the skinned buffer (stride 24: position and normal).
std::vector<Vector3f> SkinnedPositions(GfxBuffer* buffer)
{
    // A null buffer gives an empty list, so a caller's size check fails cleanly instead of the
    // helper crashing.
    std::vector<Vector3f> out;
    if (buffer == nullptr)
        return out;
    const uint8_t* bytes = static_cast<NullGfxBuffer*>(buffer)->Bytes();
    const uint32_t stride = buffer->GetStride();
    // The stride is tested first so that a stride of 0 never reaches the division. A buffer of 144
    // bytes with stride 24 gives 6 positions.
    for (size_t v = 0; stride != 0 && v < buffer->GetBufferSize() / stride; ++v)
    {
        Vector3f p;
        std::memcpy(&p, bytes + v * stride, sizeof(p));
        out.push_back(p);
    }
    return out;
}

// Compares axis by axis with a small tolerance, because sums of weights such as 0.4 and 0.3 are
// not exact in floats.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}
} // namespace

TEST_F(SkinnedMeshRendererTest, TheRigComesBackFromTheMeshWriterWhole)
{
    Mesh* rig = MakeRig();
    EXPECT_EQ(6u, rig->GetVertexCount());
    EXPECT_EQ(3u, rig->GetBindPoses().size());
    EXPECT_EQ(4, GetChannelDimension(rig->GetVertexData().GetChannel(kShaderChannelBlendIndices)));
    ASSERT_EQ(2u, rig->GetBlendShapes().channels.size());
    // Full weights are stored per frame, not per channel: "Lift" has one frame and "Push" two,
    // which makes three for two channels.
    EXPECT_EQ(3u, rig->GetBlendShapes().fullWeights.size());
    EXPECT_EQ(2, rig->GetMaxBoneIndex());
    // Three floats of position and three of normal take 24 bytes. SkinnedPositions relies on the
    // position coming first in each vertex.
    EXPECT_EQ(24u, rig->GetVertexData().GetStream(0).stride) << "the skin stream holds positions and normals alone";
}

TEST_F(SkinnedMeshRendererTest, BonesPerVertexFollowQualityAndTheMesh)
{
    Mesh* rig = MakeRig();
    Mesh* oneBone = NewMesh();
    FillThreeBoneRig(*oneBone);
    // One index per vertex is left in the mesh, so it can supply one bone whatever the quality
    // asks for.
    oneBone->SetChannelFormat(kShaderChannelBlendIndices, kVertexFormatUInt8, 1);
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    const struct { Mesh* mesh; int32_t quality; int32_t levelWeights; int expected; } cases[] = {
        {rig, 2, 4, 2},  // the renderer's quality limits a 4-bone mesh
        {rig, 0, 2, 2},  // 0 follows the quality level
        {rig, 0, 4, 4},
        {oneBone, 4, 4, 1},  // never more than the mesh stores
    };
    for (const auto& c : cases)
    {
        renderer.SetMesh(c.mesh);
        renderer.SetQuality(c.quality);
        // Each quality level gets the same value, so the result does not depend on which level is
        // current.
        for (QualitySetting& level : m_Quality->GetLevels())
            level.blendWeights = c.levelWeights;
        EXPECT_EQ(c.expected, renderer.GetBonesPerVertex()) << "quality " << c.quality << ", level " << c.levelWeights;
    }
}

TEST_F(SkinnedMeshRendererTest, ActiveBlendShapesEndAtTheLastWeightThatCounts)
{
    Mesh* rig = MakeRig();
    // A third channel so that three weights can be told apart.
    BlendShapeData& shapes = rig->GetBlendShapes();
    // The copy reuses the frames of channel 0: the mesh gains a channel but no further full
    // weights, so fullWeights[1] below is still an existing entry.
    MeshBlendShapeChannel third = shapes.channels[0];
    third.name = "Third";
    shapes.channels.push_back(third);
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    EXPECT_EQ(0, renderer.GetActiveBlendShapeCount()) << "no weights";
    // The count is the index of the last weight that matters plus one, not the number of nonzero
    // weights: 0, 0, 0.01 gives 3. Size decides, not sign, so -0.5 counts, while 0.00005 is too
    // small.
    const struct { float weights[3]; int expected; } cases[] = {
        {{50, 0, 0.00005f}, 1},
        {{0, 0, 0.01f}, 3},
        {{0, 0, 0}, 0},
        {{0, -0.5f, 0}, 2},
    };
    for (const auto& c : cases)
    {
        for (uint32_t i = 0; i < 3; ++i)
            renderer.SetBlendShapeWeight(i, c.weights[i]);
        EXPECT_EQ(c.expected, renderer.GetActiveBlendShapeCount()) << c.weights[0] << " " << c.weights[1] << " " << c.weights[2];
    }
    // A negative full weight in the mesh makes every weighted channel active.
    for (uint32_t i = 0; i < 3; ++i)
        renderer.SetBlendShapeWeight(i, 0.0f);
    // The weights were just set back to 0, which gave a count of 0 in the table above, so the
    // negative full weight alone raises it to 3.
    shapes.fullWeights[1] = -50.0f;
    EXPECT_EQ(3, renderer.GetActiveBlendShapeCount());
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseIndicesPastThem)
{
    Mesh* rig = MakeRig();
    BlendShapeData& shapes = rig->GetBlendShapes();
    shapes.channels.push_back(shapes.channels[0]);
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    LogCapture log;
    // The mesh has three channels, so index 5 is logged and dropped, and the weight array must not
    // grow for it.
    renderer.SetBlendShapeWeight(5, 10.0f);
    EXPECT_TRUE(log.Contains("Array index (5) is out of bounds (size=3)"));
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    // Setting index 2 on an empty array grows it to all three channels and fills the ones before
    // it with 0. Reading past the end, as with index 7, gives 0 too.
    renderer.SetBlendShapeWeight(2, 10.0f);
    ASSERT_EQ(3u, renderer.GetBlendShapeWeights().size());
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeights()[0]);
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeights()[1]);
    EXPECT_EQ(10.0f, renderer.GetBlendShapeWeight(2));
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(7));
}

TEST_F(SkinnedMeshRendererTest, TheFieldsComeBackFromTheStreamAndTheDefaultsReset)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& written = *figure.renderer;
    // Quality, the two switches and the box differ from the defaults checked at the end, so a
    // field lost on the way shows up.
    written.SetQuality(2);
    written.SetUpdateWhenOffscreen(true);
    written.SetSkinnedMotionVectors(false);
    written.SetRootBone(figure.bones[0]);
    written.SetBlendShapeWeight(1, 75.0f);
    written.SetStoredAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(written, bytes, 0);

    GameObject* other = MakeGameObject("read");
    SkinnedMeshRenderer* read = Add<SkinnedMeshRenderer>(other);
    ReadObjectFromBytes(*read, bytes, 0);
    // Reading fills the fields; the load step is called by hand here, before the cached mesh is
    // looked at.
    read->OnLoaded(0);
    EXPECT_EQ(2, read->GetQuality());
    EXPECT_TRUE(read->GetUpdateWhenOffscreen());
    EXPECT_FALSE(read->GetSkinnedMotionVectors());
    EXPECT_EQ(rig, read->GetCachedMesh());
    ASSERT_EQ(3u, read->GetBones().size());
    EXPECT_EQ(figure.bones[2], read->GetBones()[2].Get());
    EXPECT_EQ(figure.bones[0], read->GetRootBone().Get());
    EXPECT_EQ(75.0f, read->GetBlendShapeWeight(1));
    EXPECT_EQ(Vector3f(4, 5, 6), read->GetStoredAABB().m_Extent);
    // A box that came from the stream counts as known, so the first update need not work it out
    // from the bones.
    EXPECT_FALSE(read->IsAABBDirty());

    // The values just read are replaced on the same object, which shows that the reset overwrites
    // them and does not merely rely on a new object's state.
    read->ResetToDefaults();
    EXPECT_EQ(0, read->GetQuality());
    EXPECT_FALSE(read->GetUpdateWhenOffscreen());
    EXPECT_TRUE(read->GetSkinnedMotionVectors());
    EXPECT_EQ(Vector3f(0, 0, 0), read->GetStoredAABB().m_Extent);
}

// The whole CPU road: the pass prepares a record from the bones, the device's geometry job
// writes the skinned buffer, and the render node draws that buffer as the skin stream.
TEST_F(SkinnedMeshRendererTest, ThePassSkinsOnTheCPUIntoTheBufferTheNodeDraws)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    renderer.SetQuality(4);
    renderer.SetSkinnedMotionVectors(false);
    renderer.BecameVisible();
    figure.bones[1]->SetLocalPosition(Vector3f(1, 1, 0));  // bone 1 and with it bone 2 move x by 1

    Manager().UpdateSkinnedMeshes(true);
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_EQ(1u, renderer.GetSkinnedVertexBuffer()->GetTarget());
    renderer.WaitForGeometryJob();
    const std::vector<Vector3f> skinned = SkinnedPositions(renderer.GetSkinnedVertexBuffer());
    ASSERT_EQ(6u, skinned.size());
    ExpectNear(Vector3f(-0.5f, 0, 0), skinned[0], "bone 0 alone stays");
    // Vertex 2 rests at x -0.5 and takes half of the move by 1, which gives 0. Vertex 4 takes 0.7
    // of it and lands at 0.2; vertex 5 starts from 0.5 and lands at 1.2.
    ExpectNear(Vector3f(0.0f, 1, 0), skinned[2], "half on bone 1 moves half");
    ExpectNear(Vector3f(0.2f, 2, 0), skinned[4], "0.4 and 0.3 on the moved bones move 0.7");
    ExpectNear(Vector3f(1.2f, 2, 0), skinned[5], "");

    // Blend shapes go first, in the bind pose: "Push" at 75 is half of each frame.
    renderer.SetBlendShapeWeight(1, 75.0f);
    // A second pass starts a new job, so the wait has to be repeated before the positions are
    // read. Vertex 5 is then expected at 0.5 + 2 + 0.7 = 3.2.
    Manager().UpdateSkinnedMeshes(true);
    renderer.WaitForGeometryJob();
    ExpectNear(Vector3f(0.5f + 2.0f + 0.7f, 2, 0), SkinnedPositions(renderer.GetSkinnedVertexBuffer())[5], "delta 2, then skinned");

    // A queue of one node is built by hand, with scratch memory from the queue's own page
    // allocator. AddAsRenderNode returns the index of the node it filled, or -1 when it adds none.
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    PagedScratchBuffer scratch(queue.pageAllocator);
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    ASSERT_EQ(0, renderer.AddAsRenderNode(queue.nodes.data(), context));
    EXPECT_TRUE(IsSkinnedMeshRenderNode(queue.nodes[0]));
    EXPECT_EQ(&rig->GetSharedMeshData(), queue.nodes[0].mesh);
    // Earlier calls on the device are forgotten, so the count covers this one draw.
    m_Device.ClearCalls();
    queue.nodes[0].draw(queue, 0, 1u << kShaderChannelVertex, 0);
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffers"));
    queue.Cleanup(false);
}

TEST_F(SkinnedMeshRendererTest, ARendererWithoutAMeshAddsNoNodeAndIsNotSkinned)
{
    GameObject* gameObject = MakeGameObject("empty");
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject);
    // The renderer is active and visible, so the missing mesh is what keeps it out of the pass and
    // the queue.
    gameObject->Activate();
    renderer->BecameVisible();
    Manager().UpdateSkinnedMeshes(true);
    EXPECT_EQ(nullptr, renderer->GetSkinnedVertexBuffer());
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    PagedScratchBuffer scratch(queue.pageAllocator);
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    EXPECT_EQ(-1, renderer->AddAsRenderNode(queue.nodes.data(), context));
}

// Bone indices come from the mesh; an index past the bind poses (or past the bones) is
// refused before any matrix is read.
TEST_F(SkinnedMeshRendererTest, BoneIndicesPastTheBonesAreRefusedBeforeSkinning)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    renderer.SetQuality(4);
    // The rig's highest bone index is 2, so it needs three bind poses and three bones. Each case
    // takes one away and leaves the other complete.
    const struct { size_t bindPoses; size_t bones; const char* what; } cases[] = {
        {2, 3, "index 2 with two bind poses"},
        {3, 2, "index 2 with two bone transforms"},
    };
    for (const auto& c : cases)
    {
        // Each case gets a mesh of its own, because cutting the bind poses changes the mesh
        // itself.
        Mesh* mesh = NewMesh();
        FillThreeBoneRig(*mesh);
        mesh->GetBindPoses().resize_initialized(c.bindPoses, Matrix4x4f::identity);
        renderer.SetMesh(mesh);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (size_t b = 0; b < c.bones; ++b)
            bones.push_back(PPtr<Transform>(figure.bones[b]));
        renderer.SetBones(bones);
        LogCapture log;
        EXPECT_EQ(nullptr, SkinnedMeshRenderer::PrepareSkinRecord(renderer, true, nullptr)) << c.what;
        EXPECT_TRUE(log.Contains("Bone weights do not match bones.")) << c.what;
    }
}

TEST_F(SkinnedMeshRendererTest, AStoredRendererUnderTheOldMeshFieldNameLoadsItsMesh)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    TypeTree tree;
    BuildTypeTreeForObject(*figure.renderer, tree, 0);
    int renamed = 0;
    for (TypeTreeIterator it = tree.Root().FirstChild(); it.IsValid(); it = it.NextSibling())
        if (std::strcmp(it.GetName(), "m_Mesh") == 0)
        {
            // The name changes in the type tree alone. The bytes written below keep their layout,
            // so they look like data stored under the old name.
            tree.SetName(it, "m_LodMesh");
            ++renamed;
        }
    // Without exactly one renamed field the test would pass without ever trying the old name.
    ASSERT_EQ(1, renamed);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*figure.renderer, bytes, 0);

    GameObject* other = MakeGameObject("read");
    SkinnedMeshRenderer* read = Add<SkinnedMeshRenderer>(other);
    ASSERT_TRUE(ReadObjectChecked(*read, tree, bytes));
    read->OnLoaded(0);
    EXPECT_EQ(rig, read->GetCachedMesh());
    EXPECT_EQ(3u, read->GetBones().size()) << "the fields after it read as well";
}

// The record for a caller that reads the vertices it needs itself: matrices under the given
// root, no source or destination.
TEST_F(SkinnedMeshRendererTest, ARecordWithARootMatrixCarriesTheMatricesUnderThatRoot)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    figure.renderer->SetQuality(4);
    figure.bones[1]->SetLocalPosition(Vector3f(1, 1, 0));
    Matrix4x4f root = Matrix4x4f::identity;
    // Element 14 is the z translation of this column-major matrix, so the root shifts everything
    // by -5 along z.
    root.m_Data[14] = -5.0f;
    SkinRecord* record = SkinnedMeshRenderer::PrepareSkinRecordWithRootMatrix(*figure.renderer, root);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(3, record->boneCount);
    EXPECT_EQ(4, record->bonesPerVertex);
    EXPECT_EQ(nullptr, record->source);
    EXPECT_EQ(nullptr, record->destination);
    // Bone 2 stands at (1, 2, 0) in the world: x from bone 1, and 1 of height from each link. The
    // bind pose takes off the height of 2 and the root adds -5 in z, which leaves (1, 0, -5).
    const Vector3f moved = record->cachedPose[2].GetPosition();
    EXPECT_FLOAT_EQ(1.0f, moved.x) << "bone 2 follows bone 1";
    EXPECT_FLOAT_EQ(0.0f, moved.y) << "its bind pose takes its height back";
    EXPECT_FLOAT_EQ(-5.0f, moved.z) << "under the given root";
    // The caller owns the record it was given and has to release it.
    SkinRecord::Release(record);
}
