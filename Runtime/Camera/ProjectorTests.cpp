/*
 * Tests the projector's render queue choice, value clamping, receiver redraw and the three ways
 * its data is loaded or stored. The fixture builds on the camera render fixture and installs a
 * material table, so a projector finds its material by the instance ID a test has registered.
 * Receiver nodes get a recording draw callback, and the redraw test compares the recorded calls
 * with what the projector's node should have drawn. The serialization tests work on bytes they
 * write themselves, once through a hand-built type tree and once through the plain stream form.
 */
#include "Runtime/Camera/Projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/RenderNodeCallbacks.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
struct ReceiverDraw
{
    uint32_t node;
    int subMesh;
};
// Kept at namespace scope because a node's draw callback is a plain function pointer and cannot
// carry the fixture with it. SetUp empties it, so draws from one test are not counted in the next.
std::vector<ReceiverDraw> s_ReceiverDraws;

void RecordReceiverDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int subMesh) { s_ReceiverDraws.push_back({nodeIndex, subMesh}); }

// Storage that only lends its addresses: a test shader is told apart by its pointer, used as a key
// into loopShaders, and holds no Shader object. Valid indices are 0 and 1; nothing here may read
// through the returned pointer.
alignas(8) char s_ProjectorShaders[2][8];
Shader* ProjectorShader(int i) { return reinterpret_cast<Shader*>(s_ProjectorShaders[i]); }

class ProjectorTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterProjectorClass();
    }
    // The base fixture is set up first, then the material table is installed, so AddMaterial works
    // from the first line of a test on.
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        SetMaterialAccess(&access);
        s_ReceiverDraws.clear();
    }
    // Undoes SetUp in reverse order. The installed pointer refers to a member of this fixture, so
    // it has to be cleared before the fixture is destroyed.
    void TearDown() override
    {
        SetMaterialAccess(nullptr);
        CameraRenderTest::TearDown();
    }
    // Each call makes a new game object with its own projector, so cases in a loop do not inherit
    // values from earlier ones.
    Projector* MakeProjector()
    {
        GameObject* gameObject = MakeGameObject("projector");
        Projector* projector = NewObject<Projector>();
        projector->ResetToDefaults();
        gameObject->AppendComponent(projector);
        return projector;
    }
    // Material `id` of shader `shader` with the given custom queue.
    SharedMaterialData* AddMaterial(int32_t id, int shader, int32_t customQueue = -1, int shaderQueue = kDefaultShaderRenderQueue)
    {
        SharedMaterialData* data = access.Add(id, 0, 0, customQueue);
        materials.loopMaterials[data].shader = ProjectorShader(shader);
        materials.loopMaterials[data].shaderQueue = shaderQueue;
        // Replaces the entry of the whole shader, not just of this material. A test that changes
        // shader settings such as ignoresProjector must do so after its last AddMaterial call for
        // that shader.
        materials.loopShaders[ProjectorShader(shader)] = TestLoopShader::Forward({0});
        return data;
    }

    TestMaterialAccess access;
};

// Covers the choices in order: no material gives 2501, a custom queue of 2000 is also turned into
// 2501, any other custom queue is taken as it is, and -1 falls through to the shader's queue, here
// 2450.
TEST_F(ProjectorTest, TheRenderQueueComesFromTheMaterialExceptTheDefault2000)
{
    Projector* projector = MakeProjector();
    EXPECT_EQ(projector->ComputeRenderQueue(), 2501) << "no material";
    AddMaterial(5, 0, 2000);
    projector->SetMaterialID(5);
    EXPECT_EQ(projector->ComputeRenderQueue(), 2501);
    AddMaterial(6, 0, 3000);
    projector->SetMaterialID(6);
    EXPECT_EQ(projector->ComputeRenderQueue(), 3000);
    AddMaterial(7, 1, -1, 2450);
    projector->SetMaterialID(7);
    EXPECT_EQ(projector->ComputeRenderQueue(), 2450) << "the shader's queue when the material has none";

    // The manager's entries are keyed by the render queue, so the entry is expected under 2450,
    // the queue of material 7 that was set last.
    projector->RegisterWithManager();
    projector->RegisterWithManager();
    const auto& projectors = GetRenderManager()->GetProjectors();
    ASSERT_EQ(projectors.size(), 1u) << "registering again replaces the entry";
    EXPECT_EQ(projectors.begin()->first, 2450);
    projector->UnregisterFromManager();
    EXPECT_TRUE(GetRenderManager()->GetProjectors().empty());
}

// Perspective projectors need a near plane of at least 0.01, while orthographic ones may keep a
// negative one. The far plane stays 0.01 away from the near plane on the side it was on: 5 and
// 4.995 give 4.99, while equal planes give 5.01. Angles near zero become 1e-8 with their sign
// kept, except that -0.0 counts as positive.
TEST_F(ProjectorTest, ConsistencyKeepsRangesAndAnglesAwayFromZero)
{
    const struct
    {
        bool orthographic;
        float nearPlane, farPlane, fov;
        float expectedNear, expectedFar, expectedFov;
    } cases[] = {
        {false, 0.0f, 0.0f, 60.0f, 0.01f, 0.02f, 60.0f},
        {false, 1.0f, 50.0f, 0.0f, 1.0f, 50.0f, 1e-8f},
        {false, 1.0f, 50.0f, -0.0f, 1.0f, 50.0f, 1e-8f},
        {false, 1.0f, 50.0f, -1e-9f, 1.0f, 50.0f, -1e-8f},
        {true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},
        {true, 5.0f, 4.995f, 60.0f, 5.0f, 4.99f, 60.0f},
        {true, -3.0f, 8.0f, 60.0f, -3.0f, 8.0f, 60.0f},
    };
    for (const auto& c : cases)
    {
        Projector* projector = MakeProjector();
        projector->SetOrthographic(c.orthographic);
        projector->SetNear(c.nearPlane);
        projector->SetFar(c.farPlane);
        projector->SetFieldOfView(c.fov);
        projector->SetAspectRatio(0.0f);
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(projector->GetNear(), c.expectedNear) << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(projector->GetFar(), c.expectedFar) << c.nearPlane << " " << c.farPlane;
        // Compared exactly, since a tolerant comparison could hide a wrong tiny value or sign less
        // visibly than a plain equality.
        EXPECT_EQ(projector->GetFieldOfView(), c.expectedFov) << c.fov;
        EXPECT_EQ(projector->GetAspectRatio(), 1e-8f);
    }
}

// The result is the first sub-mesh plus the slot, with the slot limited to the last sub-mesh: slot
// 2 of 2 gives 1, and slot 1 with first 4 gives 5. A count of zero sets no limit, so slot 3 stays
// 3.
TEST_F(ProjectorTest, ReceiverSlotsBeyondTheMeshDrawItsLastSubMesh)
{
    const struct
    {
        uint32_t slot, subMeshes, first, expected;
    } cases[] = {{0, 2, 0, 0}, {1, 2, 0, 1}, {2, 2, 0, 1}, {3, 0, 0, 3}, {1, 2, 4, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectorReceiverSubMesh(c.slot, c.subMeshes, c.first), c.expected) << c.slot;
}

TEST_F(ProjectorTest, TheNodeRedrawsEachReceiverSlotExceptThoseOfShadersIgnoringProjectors)
{
    SharedMaterialData* projected = AddMaterial(5, 0, 3000);
    SharedMaterialData* ignoring = AddMaterial(8, 1);
    materials.loopShaders[ProjectorShader(1)].ignoresProjector = true;
    Projector* projector = MakeProjector();
    projector->SetMaterialID(5);
    // An orthographic box reaching from -10 to 10 in depth surrounds the receiver at the origin,
    // while the node at x = 100 lies far outside it.
    projector->SetOrthographic(true);
    projector->SetNear(-10.0f);
    projector->SetFar(10.0f);
    projector->CheckConsistency();

    RenderNodeQueue queue;
    queue.nodes.resize(3);
    // Nodes 0 and 1 are the candidates for receivers; node 2 is the free place the projector's
    // callback node is written to.
    queue.filledCount = 2;
    SharedMeshData mesh;
    mesh.subMeshes.resize(2);
    // Slot 0 uses the ignoring shader, slots 1 and 2 the projected material. With two sub-meshes,
    // slot 1 draws sub-mesh 1 and slot 2 is limited to sub-mesh 1 as well, hence two equal draws
    // below.
    std::vector<RenderNodeMaterialEntry> inside{{ignoring, -1}, {projected, -1}, {projected, -1}};
    RenderNode& receiver = queue.nodes[0];
    receiver.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    receiver.localToWorld.SetIdentity();
    receiver.mesh = &mesh;
    receiver.materialCount = 3;
    receiver.materialEntries = inside.data();
    receiver.draw = &RecordReceiverDraw;
    RenderNode& outside = queue.nodes[1];
    outside.worldAABB = AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    outside.draw = &RecordReceiverDraw;

    PagedScratchBuffer scratch(queue.pageAllocator);
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    // The count is taken as a baseline because the material may already be referenced elsewhere;
    // only the difference belongs to the node.
    const int32_t referencesBefore = projected->GetRefCount();
    ASSERT_EQ(projector->AddRenderNode(3000, 2, queue, scratch), 1u);
    EXPECT_EQ(GetRenderNodeCallbackQueue(queue.nodes[2]), 3000);
    EXPECT_EQ(projected->GetRefCount(), referencesBefore + 1) << "the node holds the material";

    InvokeRenderNodeCallback(queue, 2, passContext);
    ASSERT_EQ(s_ReceiverDraws.size(), 2u) << "the first slot's shader ignores projectors";
    EXPECT_EQ(s_ReceiverDraws[0].node, 0u);
    EXPECT_EQ(s_ReceiverDraws[0].subMesh, 1);
    EXPECT_EQ(s_ReceiverDraws[1].subMesh, 1) << "slot 2 of a two-sub-mesh mesh";
    // Both receiver draws share a single application of the pass, and it comes from the
    // projector's material, not the receiver's.
    ASSERT_EQ(materials.appliedPasses.size(), 1u);
    EXPECT_EQ(materials.appliedPasses[0].material, projected);

    // The entries belong to the test; the clean-up drops the node's material.
    for (RenderNode& node : queue.nodes)
        node.materialEntries = nullptr;
    queue.Cleanup(false);
    EXPECT_EQ(projected->GetRefCount(), referencesBefore);

    RenderNodeQueue empty;
    empty.nodes.resize(1);
    PagedScratchBuffer emptyScratch(empty.pageAllocator);
    emptyScratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    EXPECT_EQ(projector->AddRenderNode(3000, 0, empty, emptyScratch), 0u) << "no receiver, no node";
    projector->SetMaterialID(0);
    EXPECT_EQ(projector->AddRenderNode(3000, 2, queue, scratch), 0u) << "no material, no node";
}

// Only version one with bit 5 (0x20) set gains the upper half: 0x21 becomes 0xFFFF0021. Bit 15
// alone does not trigger it, and neither does bit 5 without version one.
TEST_F(ProjectorTest, StoredBitFieldsOfVersionOneWidenBitFive)
{
    const struct
    {
        uint32_t bits;
        bool versionOne;
        uint32_t expected;
    } cases[] = {{0x20, true, 0xFFFF0020u}, {0x8000, true, 0x8000}, {0x20, false, 0x20}, {0x21, true, 0xFFFF0021u}};
    for (const auto& c : cases)
        EXPECT_EQ(ConvertStoredBitField(c.bits, c.versionOne), c.expected) << c.bits;
}

// The stored names differ from the current ones in the capital G of "OrthoGraphic", and the tree
// holds just three fields, so the load has to match by name and leave the rest alone.
TEST_F(ProjectorTest, LegacyFieldNamesLoadAndAVersionOneBitFieldIsWidened)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Projector", nullptr, 0);
        build.TransferBasic("m_IsOrthoGraphic", "bool", nullptr, 1, 0);
        build.Align();
        build.TransferBasic("m_OrthoGraphicSize", "float", nullptr, 4, 0);
        build.BeginField("m_IgnoreLayers", "BitField", nullptr, 0);
        build.SetVersion(1);
        build.TransferBasic("m_Bits", "unsigned int", nullptr, 4, 0x400001);
        build.EndField();
        build.EndField();
    }
    // The bytes must follow the tree above exactly: one byte for the bool, padding up to the
    // float, then the float and the 32 bits of the mask.
    StreamWriteTransfer writer;
    writer.Write<uint8_t>(1);
    writer.Align();
    writer.Write<float>(7.5f);
    writer.Write<uint32_t>(0x20);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    Projector* projector = MakeProjector();
    ASSERT_TRUE(ReadObjectChecked(*projector, tree, bytes));
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_EQ(projector->GetOrthographicSize(), 7.5f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 0xFFFF0020u);
    EXPECT_EQ(projector->GetFar(), 100.0f) << "absent fields keep their values";
}

// Values differ from the defaults so that a field skipped on either side shows up. The mask sets
// its highest and lowest bit, which would reveal a lost upper half.
TEST_F(ProjectorTest, TheStreamFormRoundTrips)
{
    Projector* source = MakeProjector();
    source->SetNear(0.5f);
    source->SetFar(40.0f);
    source->SetOrthographic(true);
    source->SetOrthographicSize(3.0f);
    source->SetIgnoreLayers(0x80000001u);
    StreamWriteTransfer writer;
    source->WriteToStream(writer);
    Projector* copy = MakeProjector();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetNear(), 0.5f);
    EXPECT_EQ(copy->GetFar(), 40.0f);
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_EQ(copy->GetOrthographicSize(), 3.0f);
    EXPECT_EQ(copy->GetIgnoreLayers(), 0x80000001u);
}
} // namespace
