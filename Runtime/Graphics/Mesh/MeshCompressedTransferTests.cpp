#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// The stream form written field by field, little-endian, as the layout gives it.
struct StoredBytes
{
    std::vector<uint8_t> bytes;

    StoredBytes& U8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    StoredBytes& F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StoredBytes& Raw(std::initializer_list<uint8_t> values)
    {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    StoredBytes& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    // A packed float vector without items; a packed int vector without items.
    StoredBytes& EmptyFloats() { return U32(0).F32(0).F32(0).U32(0).U8(0).Align(); }
    StoredBytes& EmptyInts() { return U32(0).U32(0).U8(0).Align(); }
};

// The triangle (0,0,0), (1,0,0), (0,1,0) named "Tri", at compression level 2 (16 bits a
// position: 0 and 1 are whole bytes), indices 0, 1, 2 in 2 bits each.
std::vector<uint8_t> CompressedTriangleBytes()
{
    StoredBytes b;
    b.U32(3).Raw({'T', 'r', 'i'}).Align();
    // One sub-mesh: first byte, index count, topology, base vertex, first vertex, vertex
    // count, then its bounds.
    b.U32(1).U32(0).U32(3).U32(0).U32(0).U32(0).U32(3);
    b.F32(0.5f).F32(0.5f).F32(0).F32(0.5f).F32(0.5f).F32(0);
    // No blend shapes, bind poses or bone hashes; root hash 0.
    b.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    // Compression 2, readable, keep neither vertices nor indices; 16-bit indices.
    b.U8(2).U8(1).U8(0).U8(0).U32(0);
    // Empty index buffer; empty vertex data: no vertices, 14 empty channels, no bytes.
    b.U32(0).U32(0).U32(kShaderChannelCount).Zeros(4 * kShaderChannelCount).U32(0);
    // m_Vertices: 9 items over [0, 1] in 16 bits.
    b.U32(9).F32(1).F32(0).U32(18);
    b.Raw({0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}).Align().U8(16).Align();
    b.EmptyFloats().EmptyFloats().EmptyFloats(); // texture coordinates, normals, tangents
    b.EmptyInts().EmptyInts().EmptyInts();       // weights, normal signs, tangent signs
    b.EmptyFloats();                             // colours
    b.EmptyInts();                               // bone indices
    // m_Triangles: 0, 1, 2 in 2 bits each, lowest bits first.
    b.U32(3).U32(1).U8(0x24).Align().U8(2).Align();
    b.U32(0); // no texture-coordinate sets
    // Bounds, usage flags, no baked collision bytes, metrics, no streamed data.
    b.F32(0.5f).F32(0.5f).F32(0).F32(0.5f).F32(0.5f).F32(0);
    b.U32(0).U32(0).U32(0).F32(1).F32(1);
    b.U32(0).U32(0).U32(0);
    return b.bytes;
}

class MeshCompressedTransferTest : public MeshTest
{
protected:
    Mesh* MakeTriangle()
    {
        Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh->SetName("Tri");
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        mesh->RecalculateSubMeshVertexRange(0);
        mesh->RecalculateBounds();
        mesh->SetMeshCompression(2);
        return mesh;
    }
    static void ExpectTriangle(Mesh& mesh)
    {
        ASSERT_EQ(3u, mesh.GetVertexCount());
        EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex), mesh.GetAvailableChannels());
        const Vector3f expected[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_EQ(expected[v], *mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(v)) << v;
        ASSERT_EQ(1u, mesh.GetSubMeshCount());
        EXPECT_EQ(3u, mesh.GetSubMesh(0).indexCount);
        const uint8_t* indices = mesh.GetSubMeshIndexPointer(0);
        ASSERT_NE(nullptr, indices);
        uint16_t values[3];
        std::memcpy(values, indices, sizeof(values));
        EXPECT_EQ(0, values[0]);
        EXPECT_EQ(1, values[1]);
        EXPECT_EQ(2, values[2]);
        EXPECT_EQ(2, mesh.GetMeshCompression());
    }
};
} // namespace

// The writer's output of a compressed mesh is the layout's bytes: empty index buffer and
// vertex data, the geometry packed; both readers give the triangle back from them.
TEST_F(MeshCompressedTransferTest, ACompressedMeshIsStoredPackedAndReadBack)
{
    Mesh* written = MakeTriangle();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, 0);
    const std::vector<uint8_t> expected = CompressedTriangleBytes();
    EXPECT_EQ(expected, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    dynamic_array<uint8_t> fixture(kMemTempAlloc);
    fixture.assign(expected.data(), expected.data() + expected.size());
    LogCapture log;
    Mesh* fast = MakeMesh();
    ReadObjectFromBytes(*fast, fixture, 0);
    ExpectTriangle(*fast);

    TypeTree tree;
    BuildTypeTreeForObject(*written, tree, 0);
    Mesh* checked = MakeMesh();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, fixture));
    ExpectTriangle(*checked);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << log.ConsoleText();
}

// A packed record whose counts do not fit loads no geometry, with the error, and the
// sub-mesh that would read past the (empty) indices goes too.
TEST_F(MeshCompressedTransferTest, ACorruptPackedRecordLoadsWithoutGeometry)
{
    std::vector<uint8_t> stored = CompressedTriangleBytes();
    // m_Vertices' item count: 10 is not a whole number of positions.
    const uint8_t nine[] = {9, 0, 0, 0, 0, 0, 0x80, 0x3F};
    const auto at = std::search(stored.begin(), stored.end(), std::begin(nine), std::end(nine));
    ASSERT_NE(stored.end(), at);
    *at = 10;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.data(), stored.data() + stored.size());
    Mesh* read = MakeMesh();
    LogCapture log;
    ReadObjectFromBytes(*read, bytes, 0);
    EXPECT_EQ(1, log.Count("Corrupt compressed mesh")) << log.ConsoleText();
    EXPECT_EQ(0u, read->GetVertexCount());
    EXPECT_TRUE(read->GetSharedMeshData().m_IndexBuffer.empty());
    EXPECT_EQ(0u, read->GetSubMeshCount());
}
