#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Dynamics/TestPhysicsBake.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/StoredMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// The builder and the comparison below form a pair: many expected values are literals, so a value
// changed in one has to be changed in the other.
class MeshTransferTest : public MeshTest
{
protected:
    // Two triangles with positions and one UV set, a bind pose, a blend-shape vertex and
    // non-default flags, bounds and metrics.
    Mesh* MakeStoredMesh()
    {
        Mesh* mesh = MakeMesh();
        mesh->SetName("Quad");
        // The iterators below write Vector3f and Vector2f values straight into this block, so the
        // resize has to come first, with a layout that stores these channels as floats.
        mesh->ResizeVertices(4, 1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const VertexData& data = mesh->GetSharedMeshData().m_VertexData;
        const StrideIterator position = data.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uv = data.GetChannelIterator(kShaderChannelTexCoord0);
        const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // Each vertex gets its own position and UV, for example (0, 1, 0) and (0.75, 0.25) for
        // vertex 3, so vertices stored in the wrong order show up in the byte comparison.
        for (uint32_t v = 0; v < 4; ++v)
        {
            *position.As<Vector3f>(v) = corners[v];
            *uv.As<Vector2f>(v) = Vector2f(float(v) * 0.25f, 1.0f - float(v) * 0.25f);
        }
        // Both triangles use corners 0 and 2. Six 16-bit indices make the 12 bytes that the
        // comparison expects.
        SetIndices(*mesh, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
        // The vertex range comes from the indices and the bounds from the positions, so both steps
        // follow the data they depend on.
        mesh->RecalculateSubMeshVertexRange(0);
        mesh->RecalculateBounds();
        // Every element different, so a row read as a column or an element dropped shows.
        Matrix4x4f bindPose;
        for (int e = 0; e < 16; ++e)
            bindPose.m_Data[e] = float(e) + 0.5f;
        mesh->GetBindPoses().push_back(bindPose);
        // Two hashes stand beside a single bind pose, so a reader that took one array's length for
        // the other would be caught.
        mesh->GetBoneNameHashes().push_back(0xBEEF0001u);
        mesh->GetBoneNameHashes().push_back(7u);
        mesh->SetRootBoneNameHash(0x0D0E0F10u);
        // The blend-shape arrays have to agree with each other: the frame counts one vertex, the
        // channel counts one frame, and that frame has one full weight.
        BlendShapeVertex shape;
        shape.index = 2;
        shape.vertex = Vector3f(0, 0, 1);
        BlendShapeData& shapes = mesh->GetBlendShapes();
        shapes.vertices.push_back(shape);
        MeshBlendShape frame;
        frame.vertexCount = 1;
        frame.hasNormals = true;
        shapes.shapes.push_back(frame);
        MeshBlendShapeChannel channel;
        channel.name = "Smile";
        channel.nameHash = 0x1234u;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        // An unreadable mesh loses its CPU vertices and indices after an upload unless the keep
        // flags are set, so the three are stored together with values that differ in meaning.
        mesh->SetIsReadable(false);
        mesh->SetKeepIndices(true);
        mesh->SetKeepVertices(true);
        // Bits that ask for no collision mesh, so that loading bakes none.
        mesh->SetMeshUsageFlags(0x21);
        mesh->SetMeshMetric(0, 0.75f);
        mesh->SetMeshMetric(1, 3.5f);
        return mesh;
    }

    // A failed ASSERT leaves only this function, not the test that called it, so a caller carries
    // on after a mismatch. The asserts on counts come before the element accesses and byte
    // comparisons that rely on them.
    static void ExpectSameMesh(Mesh& read, Mesh& written)
    {
        EXPECT_STREQ(read.GetName(), "Quad");
        ASSERT_EQ(read.GetVertexCount(), 4u);
        EXPECT_EQ(read.GetAvailableChannels(), written.GetAvailableChannels());
        const VertexData& a = read.GetVertexData();
        const VertexData& b = written.GetVertexData();
        ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
        // The raw block is compared, so the vertex layout has to match as well as the values.
        EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), size_t(a.GetDataSize())));
        ASSERT_EQ(read.GetSubMeshCount(), 1u);
        EXPECT_EQ(read.GetSubMesh(0).indexCount, 6u);
        EXPECT_EQ(read.GetIndexFormat(), kMeshIndexFormat16);
        EXPECT_EQ(read.GetSharedMeshData().m_IndexBuffer.size(), 12u);
        EXPECT_EQ(0, std::memcmp(read.GetSubMeshIndexPointer(0), written.GetSubMeshIndexPointer(0), 12));
        EXPECT_EQ(read.GetLocalAABB().m_Center, written.GetLocalAABB().m_Center);
        EXPECT_EQ(read.GetLocalAABB().m_Extent, written.GetLocalAABB().m_Extent);
        ASSERT_EQ(read.GetBindPoses().size(), 1u);
        EXPECT_EQ(0, std::memcmp(read.GetBindPoses()[0].m_Data, written.GetBindPoses()[0].m_Data, sizeof(float) * 16));
        // The extra parentheses around the braced list are needed: the preprocessor does not treat
        // braces as grouping and would split the macro argument at the comma.
        EXPECT_EQ(std::vector<uint32_t>(read.GetBoneNameHashes().begin(), read.GetBoneNameHashes().end()), (std::vector<uint32_t>{0xBEEF0001u, 7u}));
        EXPECT_EQ(read.GetRootBoneNameHash(), 0x0D0E0F10u);
        const SharedMeshSubMesh& readSubMesh = read.GetSubMesh(0);
        const SharedMeshSubMesh& writtenSubMesh = written.GetSubMesh(0);
        EXPECT_EQ(readSubMesh.firstByte, writtenSubMesh.firstByte);
        EXPECT_EQ(readSubMesh.topology, writtenSubMesh.topology);
        EXPECT_EQ(readSubMesh.baseVertex, writtenSubMesh.baseVertex);
        EXPECT_EQ(readSubMesh.firstVertex, writtenSubMesh.firstVertex);
        // The indices run from 0 to 3, so the recalculated range covers 4 vertices.
        EXPECT_EQ(readSubMesh.vertexCount, 4u);
        EXPECT_EQ(readSubMesh.localAABB.m_Center, writtenSubMesh.localAABB.m_Center);
        EXPECT_EQ(readSubMesh.localAABB.m_Extent, writtenSubMesh.localAABB.m_Extent);
        ASSERT_EQ(read.GetBlendShapes().vertices.size(), 1u);
        EXPECT_EQ(read.GetBlendShapes().vertices[0].index, 2u);
        const BlendShapeData& shapes = read.GetBlendShapes();
        ASSERT_EQ(shapes.shapes.size(), 1u);
        EXPECT_EQ(shapes.shapes[0].vertexCount, 1u);
        EXPECT_TRUE(shapes.shapes[0].hasNormals);
        // The builder leaves tangents unset, so this catches a reader that mixes up the two
        // neighbouring flags.
        EXPECT_FALSE(shapes.shapes[0].hasTangents);
        ASSERT_EQ(shapes.channels.size(), 1u);
        EXPECT_STREQ(shapes.channels[0].name.c_str(), "Smile");
        EXPECT_EQ(shapes.channels[0].nameHash, 0x1234u);
        EXPECT_EQ(shapes.channels[0].frameCount, 1);
        ASSERT_EQ(shapes.fullWeights.size(), 1u);
        EXPECT_EQ(shapes.fullWeights[0], 100.0f);
        EXPECT_FALSE(read.IsReadable());
        EXPECT_FLOAT_EQ(read.GetMeshMetric(0), 0.75f);
        EXPECT_FLOAT_EQ(read.GetMeshMetric(1), 3.5f);
        EXPECT_TRUE(read.GetKeepVertices());
        EXPECT_EQ(read.GetMeshUsageFlags(), 0x21);
        EXPECT_EQ(read.GetMeshCompression(), 0);
        // A mesh just read must have both halves marked dirty, because CreateMeshBuffers builds
        // only the halves that are marked.
        EXPECT_TRUE(read.HasFlag(Mesh::kVerticesDirty));
        EXPECT_TRUE(read.HasFlag(Mesh::kIndicesDirty));
    }
};

// Both readers get the same bytes, so a failure in just one of them points at that reader and not
// at the writer.
TEST_F(MeshTransferTest, TheStreamAndTheTypeTreeFormsGiveTheMeshBack)
{
    Mesh* written = MakeStoredMesh();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, 0);

    Mesh* fast = MakeMesh();
    ReadObjectFromBytes(*fast, bytes, 0);
    ExpectSameMesh(*fast, *written);

    TypeTree tree;
    BuildTypeTreeForObject(*written, tree, 0);
    Mesh* checked = MakeMesh();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    ExpectSameMesh(*checked, *written);
}

// A big-endian file stores each index and vertex component high byte first inside its
// byte arrays: the mesh made with its bytes in that order and written with swapped values
// is such a file, and the checked reader must give back the mesh in this machine's order.
TEST_F(MeshTransferTest, ABigEndianFileGivesTheIndicesAndVerticesInThisMachinesOrder)
{
    Mesh* written = MakeStoredMesh();
    TypeTree tree;
    // The tree is built before the swaps below and describes the stored layout, so it serves for
    // the swapped bytes too.
    BuildTypeTreeForObject(*written, tree, 0);
    // These two calls reverse the bytes inside the index and vertex arrays, while the write option
    // takes care of the ordinary values. A 16-bit index held as 02 00 becomes 00 02.
    written->SwapIndexEndianness();
    written->GetSharedMeshData().m_VertexData.SwapEndianness();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, kSwapEndianess);
    // Swapping a second time restores the source mesh, which the comparison at the end needs in
    // this machine's order.
    written->SwapIndexEndianness();
    written->GetSharedMeshData().m_VertexData.SwapEndianness();

    Mesh* checked = MakeMesh();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes, kSwapEndianess));
    ExpectSameMesh(*checked, *written);
    // This checks against a literal, corner 2 of the quad, so it does not depend on the source
    // mesh having been restored correctly.
    EXPECT_EQ(*checked->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(2), Vector3f(1, 1, 0));
}

// Damage to the index half must not cost the mesh its vertices: the submeshes and index data go,
// and the four vertices stay.
TEST_F(MeshTransferTest, SubMeshesOutsideTheIndexDataLeaveTheMeshWithoutIndices)
{
    Mesh* written = MakeStoredMesh();
    SubMesh beyond;
    beyond.firstByte = 4;
    beyond.indexCount = 6; // bytes 4 to 16 of 12
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    written->SetIndexData(kMeshIndexFormat16, indices, 6, &beyond, 1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, 0);

    Mesh* read = MakeMesh();
    // Capture starts after the write, so the single expected error can only come from the read.
    LogCapture log;
    ReadObjectFromBytes(*read, bytes, 0);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1) << log.ConsoleText();
    EXPECT_EQ(read->GetSubMeshCount(), 0u);
    EXPECT_TRUE(read->GetSharedMeshData().m_IndexBuffer.empty());
    EXPECT_EQ(read->GetVertexCount(), 4u);
}

// A stored vertex block of 2^26 vertices whose only channel has a format but dimension 0
// stores no bytes; widened for a device it would take a gigabyte. The mesh reader refuses
// it with its error and the mesh loads and writes without vertices.
TEST_F(MeshTransferTest, AChannelOfDimensionZeroIsRefused)
{
    Mesh* written = MakeStoredMesh();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, 0);
    // The pattern is the vertex count, 4, followed by the channel count, each as four bytes with
    // the low byte first. It locates the vertex block without a fixed offset, and the assert stops
    // the test if the block is not found.
    const uint8_t vertexBlock[] = {4, 0, 0, 0, kShaderChannelCount, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(vertexBlock), std::end(vertexBlock));
    ASSERT_NE(at, bytes.end());
    const uint32_t vertices = 1u << 26;
    // Only the count is overwritten, in place, so everything after it keeps its position. The copy
    // goes through memcpy because the spot found in the byte array need not be aligned.
    std::memcpy(&*at, &vertices, sizeof(vertices));
    // Eight bytes on, past the two counts, the channel entries begin at four bytes each. All are
    // cleared first, so the colour entry written below is the only one with content.
    uint8_t* channels = &*at + 8;
    std::memset(channels, 0, kShaderChannelCount * 4);
    const uint8_t flat[4] = {0, 0, kVertexFormatUNorm8, 0x40};
    std::memcpy(channels + kShaderChannelColor * 4, flat, 4);

    Mesh* read = MakeMesh();
    LogCapture log;
    ReadObjectFromBytes(*read, bytes, 0);
    EXPECT_TRUE(log.Contains("Vertex data has an invalid channel layout.")) << log.ConsoleText();
    EXPECT_EQ(read->GetVertexCount(), 0u);
    // Loading after the refusal must not bring back any vertex storage.
    read->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetVertexData().GetDataSize(), 0u);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBytes(*read, again, 0);
    EXPECT_FALSE(again.empty());
}

// Collision meshes baked ahead of time come with a stored mesh as cooked bytes: each
// non-empty array goes to the physics module, and the meshes it makes replace those baked
// before; an empty array leaves its kind to be baked on request. Written again, the mesh
// stores no bytes of its own.
TEST_F(MeshTransferTest, StoredCookedBytesBecomeTheMeshsCollisionMeshes)
{
    TestPhysicsBake physics;
    // The module is set before any mesh exists, so each bake, creation and release in this test is
    // recorded by it.
    SetIPhysics(&physics);
    Mesh* written = MakeStoredMesh();
    const dynamic_array<uint8_t> convex({1, 2, 3}, kMemTempAlloc);
    const dynamic_array<uint8_t> triangles({4, 5, 6, 7, 8}, kMemTempAlloc);
    const dynamic_array<uint8_t> none(kMemTempAlloc);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteMeshWithBakedCollisionBytes(*written, convex, triangles, stored);

    Mesh* read = MakeMesh();
    // Asking for the convex mesh before the read gives this mesh a baked one, which the read then
    // has to release.
    const uintptr_t earlier = read->GetBakedConvexMesh();
    ReadObjectFromBytes(*read, stored, 0);
    ExpectSameMesh(*read, *written);
    // The convex bytes are handed over first and the triangle bytes second, each with its own kind
    // number.
    ASSERT_EQ(physics.creations.size(), 2u);
    EXPECT_EQ(physics.creations[0].kind, 1);
    EXPECT_EQ(physics.creations[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(physics.creations[1].kind, 0);
    EXPECT_EQ(physics.creations[1].bytes, (std::vector<uint8_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(physics.releasedConvexMeshes, std::vector<uintptr_t>{earlier}) << "the mesh baked before goes";
    // The count is taken before the getters run. They have to return the handles already created
    // and leave the count as it is.
    const size_t bakes = physics.bakes.size();
    EXPECT_EQ(read->GetBakedConvexMesh(), physics.creations[0].handle);
    EXPECT_EQ(read->GetBakedTriangleMesh(), physics.creations[1].handle);
    EXPECT_EQ(physics.bakes.size(), bakes) << "nothing baked from the geometry";
    WriteMeshWithBakedCollisionBytes(*read, none, none, stored);

    TypeTree tree;
    BuildTypeTreeForObject(*written, tree, 0);
    // Only the convex array has bytes this time, so the checked read adds one creation, the third.
    // The triangle mesh is baked when its getter is called, which raises the bake count by one.
    WriteMeshWithBakedCollisionBytes(*written, convex, none, stored);
    Mesh* checked = MakeMesh();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, stored));
    ExpectSameMesh(*checked, *written);
    ASSERT_EQ(physics.creations.size(), 3u);
    EXPECT_EQ(checked->GetBakedConvexMesh(), physics.creations[2].handle);
    EXPECT_NE(checked->GetBakedTriangleMesh(), 0u);
    EXPECT_EQ(physics.bakes.size(), bakes + 1) << "the triangle mesh had no bytes";

    // The meshes go while the module is still set, since it is what releases their collision
    // meshes. The list is then cleared so that it holds no destroyed objects, and the global
    // pointer is reset before the local module goes out of scope.
    for (Object* object : m_Created)
        Object::DestroyPersistentAware(object);
    m_Created.clear();
    SetIPhysics(nullptr);
    // Without a physics module the bytes are read and dropped.
    Mesh* plain = MakeMesh();
    // The bytes still hold the convex array from the last write, and the geometry has to arrive
    // intact all the same.
    ReadObjectFromBytes(*plain, stored, 0);
    EXPECT_EQ(plain->GetBakedConvexMesh(), 0u);
    EXPECT_EQ(plain->GetVertexCount(), 4u);
}
} // namespace
