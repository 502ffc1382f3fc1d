/*
 * Drives a mesh through edits, bounds, skinning caches, collision baking, clearing and upload, and
 * checks the outcome on the mesh itself, in the captured log and in the calls and buffers a
 * recording device keeps. Meshes come from the fixture's MakeMesh, which lists them in m_Created
 * for destruction at tear-down; a test that destroys its mesh itself empties that list first.
 * SetIndices replaces the whole index data with one sub-mesh, so tests that need two call
 * SetIndexData or SwapIndexData. Upload tests rely on the dirty flags: an upload clears them, an
 * edit sets them again, and only then does CreateMeshBuffers have work to show. The tests on
 * MeshGpuResourcesTest run on a second device whose fences are numbered, so that waits can be
 * counted.
 */
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Dynamics/TestPhysicsBake.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The downcast is unchecked: the buffer must come from the installed recording device and must not
// be null.
const NullGfxBuffer& Recorded(const GfxBuffer* buffer) { return *static_cast<const NullGfxBuffer*>(buffer); }

// Reads the recorded bytes as 16-bit indices, so it fits only buffers of kMeshIndexFormat16: 22
// bytes give 11 indices, while a 32-bit buffer would give two entries for each index.
std::vector<uint16_t> IndicesOf(const GfxBuffer* buffer)
{
    const std::vector<uint8_t>& bytes = Recorded(buffer).Contents();
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), bytes.size());
    return indices;
}
} // namespace

TEST_F(MeshTest, NewMeshHasOneZeroSubMeshAndBothDirtyFlags)
{
    Mesh* mesh = MakeMesh();
    // A mesh without geometry still has one sub-mesh, so GetSubMesh(0) is valid from the start.
    // Clearing a mesh and changing its index format return to this same state.
    ASSERT_EQ(1u, mesh->GetSubMeshCount());
    const SharedMeshSubMesh& subMesh = mesh->GetSubMesh(0);
    EXPECT_EQ(0u, subMesh.firstByte);
    EXPECT_EQ(0u, subMesh.indexCount);
    EXPECT_EQ(0, subMesh.topology);
    EXPECT_EQ(0.0f, subMesh.localAABB.m_Extent.x);
    EXPECT_TRUE(mesh->HasFlag(Mesh::kVerticesDirty));
    EXPECT_TRUE(mesh->HasFlag(Mesh::kIndicesDirty));
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(1.0f, mesh->GetMeshMetric(0));
    EXPECT_EQ(1.0f, mesh->GetMeshMetric(1));

    // Sets 0 and 1 are the valid ones. An index past them is reported in the log but still answers
    // the neutral 1.0, so a caller gets a usable metric either way.
    LogCapture log;
    EXPECT_EQ(1.0f, mesh->GetMeshMetric(2));
    EXPECT_TRUE(log.Contains("Invalid uvSetIndex 2 for GetMeshMetric on "));
}

TEST_F(MeshTest, AMeshMadeAndDestroyedWithoutADeviceNeverAsksForOne)
{
    // The bundle tool makes and destroys meshes with no device installed.
    SetGfxDevice(nullptr);
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    // The test destroys the mesh itself, so the fixture must forget it; otherwise TearDown would
    // destroy the same object a second time.
    m_Created.clear();
    Object::DestroyPersistentAware(mesh);
    EXPECT_FALSE(HasGfxDevice());
}

TEST_F(MeshTest, AMeshLoadedWithoutADeviceKeepsItsDataForTheFirstUploadWithOne)
{
    // SetUp has already installed the recording device, so it is taken away before the mesh
    // exists.
    SetGfxDevice(nullptr);
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    mesh->SetIsReadable(false);
    // A non-readable mesh normally gives up its CPU copy once the data is on the device. With no
    // device nothing was uploaded, and dropping the copy here would lose the geometry: all 3
    // vertices and 3 indices of 2 bytes, 6 bytes in all, must remain.
    mesh->OnLoaded(0);
    EXPECT_EQ(3u, mesh->GetVertexData().GetVertexCount());
    EXPECT_EQ(6u, mesh->GetSharedMeshData().m_IndexBuffer.size());
    SetGfxDevice(&m_Device);
    // The first upload with a device builds the buffers from the kept copy, and only after that
    // may the copy go.
    mesh->UploadMeshData(true);
    EXPECT_NE(nullptr, mesh->GetMeshBuffers().m_IndexBuffer);
    EXPECT_EQ(nullptr, mesh->GetVertexData().GetData()) << "a non-readable mesh drops its copy once uploaded";
}

TEST_F(MeshTest, ListenersHearOfBoundsChangesAndTheMeshsDestruction)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    RecordingMeshListener staying, leaving;
    // This listener takes its node out of the list from inside the callback, while the mesh is
    // still notifying. The notification has to survive that, and the other listener must still
    // hear everything.
    leaving.unlinkWhenTold = true;
    mesh->AddListener(leaving.node);
    mesh->AddListener(staying.node);
    // Both ways of changing the bounds notify: this call gives the first "bounds" and SetLocalAABB
    // the second.
    mesh->RecalculateBounds();
    mesh->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)));
    m_Created.clear();
    Object::DestroyPersistentAware(mesh);
    EXPECT_EQ((std::vector<std::string>{"bounds", "bounds", "destroyed"}), staying.events);
    EXPECT_EQ((std::vector<std::string>{"bounds"}), leaving.events) << "a listener unlinked while told hears no more";
    // Destroying the mesh also unlinks the nodes still in its list, so a listener that outlives
    // the mesh holds no link into it.
    EXPECT_FALSE(staying.node.IsInList());
}

// The usage flags ask for collision meshes after a read; a bake happens once per kind,
// edits of positions or indices mark them for rebuilding and clean-up releases them.
TEST_F(MeshTest, CollisionMeshesAreBakedByTheUsageFlagsAndReleasedWithTheMesh)
{
    TestPhysicsBake physics;
    SetIPhysics(&physics);
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetMeshUsageFlags(Mesh::kUsageBakeTriangleMesh);
    // The bake asked for by the usage flags happens here, before anyone requests a handle. The
    // getter below then returns that handle instead of baking again, which the count of 2 after
    // the convex request confirms: one bake of each kind.
    mesh->ApplyQualitySettings();
    ASSERT_EQ(1u, physics.bakes.size());
    EXPECT_EQ(0, physics.bakes[0].kind);
    EXPECT_EQ(14, physics.bakes[0].cookingOptions);
    EXPECT_EQ(physics.bakes[0].handle, mesh->GetBakedTriangleMesh()) << "baked once";
    EXPECT_FALSE(mesh->CollisionMeshesNeedRebuild());
    const uintptr_t convex = mesh->GetBakedConvexMesh();
    ASSERT_EQ(2u, physics.bakes.size());
    EXPECT_EQ(1, physics.bakes[1].kind);
    mesh->SetChannelsDirty(1u << kShaderChannelNormal, false);
    EXPECT_FALSE(mesh->CollisionMeshesNeedRebuild()) << "normals do not shape collisions";
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, false);
    EXPECT_TRUE(mesh->CollisionMeshesNeedRebuild());
    m_Created.clear();
    // Destruction comes while the physics object is still installed, because the mesh returns its
    // baked handles through it.
    Object::DestroyPersistentAware(mesh);
    EXPECT_EQ(std::vector<uintptr_t>{physics.bakes[0].handle}, physics.releasedTriangleMeshes);
    EXPECT_EQ(std::vector<uintptr_t>{convex}, physics.releasedConvexMeshes);
    // The physics object lives on this test's stack, so the global pointer to it must be reset
    // before the test returns.
    SetIPhysics(nullptr);
    // Without a physics module nothing is baked.
    Mesh* plain = MakeMesh({{0, 0, 0}});
    // Handle 0 means that there is no baked mesh.
    EXPECT_EQ(0u, plain->GetBakedTriangleMesh());
}

TEST_F(MeshTest, StaleCollisionMeshesAreBakedAgainOnTheNextRequest)
{
    TestPhysicsBake physics;
    SetIPhysics(&physics);
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uintptr_t first = mesh->GetBakedConvexMesh();
    const uintptr_t triangles = mesh->GetBakedTriangleMesh();
    // One stale mark covers both kinds. The next request, though it asks for the convex mesh only,
    // releases the triangle mesh as well and clears the mark.
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, false);
    const uintptr_t second = mesh->GetBakedConvexMesh();
    EXPECT_NE(first, second);
    EXPECT_EQ(std::vector<uintptr_t>{first}, physics.releasedConvexMeshes);
    EXPECT_EQ(std::vector<uintptr_t>{triangles}, physics.releasedTriangleMeshes) << "both kinds went stale";
    EXPECT_FALSE(mesh->CollisionMeshesNeedRebuild());
    // With the mark cleared, a further request returns the same handle.
    EXPECT_EQ(second, mesh->GetBakedConvexMesh());
    m_Created.clear();
    Object::DestroyPersistentAware(mesh);
    SetIPhysics(nullptr);
}

// What collision meshes are cooked from: triangles of the triangle, strip and quad
// sub-meshes, shifted by their base vertex; lines and points give none.
TEST_F(MeshTest, TrianglesAreExtractedFromEveryTriangleTopology)
{
    // Indices that do not fill a primitive are dropped: five triangle indices give one triangle,
    // six quad indices one quad, split into 0 1 2 and 0 2 3. The strip 0 1 2 3 3 0 has four
    // windows: 0 1 2 is kept, the odd 1 2 3 is turned into 2 1 3 to keep its winding, and 2 3 3
    // and 3 3 0 repeat an index and are left out.
    const struct
    {
        int32_t topology;
        std::initializer_list<uint16_t> indices;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {kMeshTopologyTriangles, {0, 1, 2, 2, 1}, {0, 1, 2}},
        {kMeshTopologyTriangleStrip, {0, 1, 2, 3, 3, 0}, {0, 1, 2, 2, 1, 3}},
        {kMeshTopologyQuads, {0, 1, 2, 3, 0, 2}, {0, 1, 2, 0, 2, 3}},
        {kMeshTopologyLines, {0, 1, 2, 3}, {}},
        {kMeshTopologyPoints, {0, 1, 2}, {}},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        SetIndices(*mesh, c.indices, c.topology);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        mesh->ExtractTriangles(triangles);
        EXPECT_EQ(c.triangles, std::vector<uint32_t>(triangles.begin(), triangles.end())) << c.topology;
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        mesh->ExtractPositions(positions);
        ASSERT_EQ(4u, positions.size());
        // The third corner of the quad is (1, 1, 0), so a y of 1 shows that positions come out in
        // vertex order.
        EXPECT_EQ(1.0f, positions[2].y);
    }
    Mesh* shifted = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SetIndices(*shifted, {0, 1, 2}, kMeshTopologyTriangles);
    // The base vertex is added during extraction and the stored indices stay as they are: 0 1 2
    // with base 1 comes out as 1 2 3.
    shifted->GetSharedMeshData().subMeshes[0].baseVertex = 1;
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    shifted->ExtractTriangles(triangles);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
}

TEST_F(MeshTest, AcquiredBodySurvivesEdits)
{
    Mesh* mesh = MakeMesh({Vector3f(1, 2, 3), Vector3f(4, 5, 6)});
    // Acquiring takes a reference on the current body. From then on the mesh may not change that
    // body in place, and the next edit must move the mesh to a body of its own.
    SharedMeshData* snapshot = mesh->AcquireSharedMeshData();
    mesh->ResizeVertices(3, mesh->GetAvailableChannels(), 0, DefaultChannelsLayout, DefaultStreamsLayout);
    EXPECT_NE(snapshot, &mesh->GetSharedMeshData());
    EXPECT_EQ(2u, snapshot->m_VertexData.GetVertexCount());
    EXPECT_EQ(4.0f, snapshot->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(1)->x);
    // Growing from two to three vertices carries the old ones over: the second vertex still has x
    // = 4 in the mesh as well as in the snapshot.
    EXPECT_EQ(4.0f, mesh->GetVertexData().GetChannelIterator(kShaderChannelVertex).As<Vector3f>(1)->x);
    // The mesh let go of its reference when it moved to the new body, so the snapshot's is the
    // only one left, and the release below gives it back.
    EXPECT_EQ(1, snapshot->RefCount());
    Mesh::ReleaseSharedMeshData(snapshot);
}

// A filled index buffer is taken over as it is: the mesh keeps the very bytes, in the
// new format and with the new sub-meshes, and the caller gets the old buffer back. A
// body acquired before keeps its own indices.
TEST_F(MeshTest, IndexDataTakenOverWithoutACopyLeavesAnAcquiredBodyAlone)
{
    Mesh* mesh = MakeMesh({Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    SharedMeshData* snapshot = mesh->AcquireSharedMeshData();
    const uint32_t indices[] = {2, 1, 0, 0, 0, 1};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(sizeof(indices));
    std::memcpy(bytes.data(), indices, sizeof(indices));
    // The address is remembered because equal contents alone would not tell a takeover from a
    // copy.
    const uint8_t* filled = bytes.data();
    SubMesh two[2];
    two[0].indexCount = 3;
    // Offsets are in bytes of the new format: the second sub-mesh starts after three indices of 4
    // bytes, at byte 12.
    two[1].firstByte = 12;
    two[1].indexCount = 3;
    two[1].topology = kMeshTopologyTriangles;
    mesh->SwapIndexData(kMeshIndexFormat32, bytes, two, 2);

    const SharedMeshData& body = mesh->GetSharedMeshData();
    EXPECT_EQ(filled, body.m_IndexBuffer.data());
    EXPECT_EQ(0, std::memcmp(indices, body.m_IndexBuffer.data(), sizeof(indices)));
    EXPECT_EQ(kMeshIndexFormat32, mesh->GetIndexFormat());
    ASSERT_EQ(2u, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(6u, bytes.size()) << "the old three 16-bit indices come back";
    // The snapshot shares the body until the swap, so the mesh must detach first. The old 6 bytes
    // therefore exist twice afterwards: in the snapshot, and in the buffer handed back to the
    // caller.
    ASSERT_EQ(6u, snapshot->m_IndexBuffer.size());
    EXPECT_EQ(kMeshIndexFormat16, snapshot->m_IndexFormat);
    Mesh::ReleaseSharedMeshData(snapshot);
}

TEST_F(MeshTest, PrimitiveCountsByTopology)
{
    // Quads count as two triangles each, so six indices, one whole quad and two left over, give 2.
    // The strip of one index and the empty line strip must give 0: subtracting 2 or 1 from an
    // unsigned count without a guard would wrap to a huge number.
    const struct { int32_t topology; std::initializer_list<uint16_t> indices; uint32_t primitives; } cases[] = {
        {kMeshTopologyQuads, {0, 1, 2, 3, 0, 2}, 2},
        {kMeshTopologyTriangleStrip, {0}, 0},
        {kMeshTopologyTriangleStrip, {0, 1, 2, 3}, 2},
        {kMeshTopologyTriangles, {0, 1, 2, 0, 2}, 1},
        {kMeshTopologyLineStrip, {}, 0},
        {kMeshTopologyPoints, {0, 1, 2}, 3},
    };
    for (const auto& c : cases)
    {
        // The mesh has no vertices at all; the count depends only on the topology and the number
        // of indices.
        Mesh* mesh = MakeMesh();
        SetIndices(*mesh, c.indices, c.topology);
        EXPECT_EQ(c.primitives, mesh->GetPrimitiveCount()) << c.topology;
    }
}

// Blend shapes deform positions, normals and tangents like skinning, so a mesh with
// blend-shape channels keeps them in a stream of their own.
TEST_F(MeshTest, BlendShapeChannelsGiveTheSkinningStreamsLayout)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    // Delta vertices alone do not select the skinning layout; a blend-shape channel has to be
    // there too. The first check compares with the default layout MakeMesh gave the mesh.
    mesh->GetBlendShapes().vertices.push_back(BlendShapeVertex());
    EXPECT_EQ(mesh->GetMeshStreamsLayout(channels).channels[kShaderChannelTexCoord0], mesh->GetVertexData().GetStreamsLayout().channels[kShaderChannelTexCoord0])
        << "deltas without channels are not blend shapes";
    mesh->GetBlendShapes().channels.emplace_back();
    // Each entry: the stream in the high half, the channel in the low one.
    const VertexStreamsLayout layout = mesh->GetMeshStreamsLayout(channels);
    // Positions are deformed and stay in stream 0, while texture coordinates are not and go to
    // stream 1.
    EXPECT_EQ(0, layout.channels[kShaderChannelVertex] >> 4);
    EXPECT_EQ(1, layout.channels[kShaderChannelTexCoord0] >> 4);
}

TEST_F(MeshTest, BoundsCoverPositionsAndBlendShapes)
{
    Mesh* mesh = MakeMesh({Vector3f(-1, 0, 0), Vector3f(1, 2, 0)});
    SetIndices(*mesh, {1}, kMeshTopologyPoints);
    // The shape moves vertex 0 from (-1, 0, 0) to (-1, 0, 5). With the plain positions the box
    // runs from (-1, 0, 0) to (1, 2, 5), which gives the centre (0, 1, 2.5) and the extent (1, 1,
    // 2.5).
    BlendShapeVertex shape;
    shape.index = 0;
    shape.vertex = Vector3f(0, 0, 5);
    mesh->GetBlendShapes().vertices.push_back(shape);
    mesh->RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 1, 2.5f), mesh->GetLocalAABB().m_Center);
    EXPECT_EQ(Vector3f(1, 1, 2.5f), mesh->GetLocalAABB().m_Extent);
    // The sub-mesh names vertex 1 only, so its box is that single point and the moved vertex 0 has
    // no part in it.
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetSubMesh(0).localAABB.m_Center);

    // With no positions to cover, the bounds are zero and not an inverted or infinite box.
    Mesh* empty = MakeMesh();
    empty->RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 0, 0), empty->GetLocalAABB().m_Center);

    // Half positions are not read as floats: the bounds stay empty, never a NaN centre.
    Mesh* halves = MakeMesh({Vector3f(1, 1, 1)});
    halves->SetChannelFormat(kShaderChannelVertex, kVertexFormatFloat16, 4);
    halves->RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 0, 0), halves->GetLocalAABB().m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), halves->GetLocalAABB().m_Extent);
}

// Few indices beside the vertices read a position per index; many mark the vertices first.
// Either way the bounds cover the named vertices only, and an index past the vertices names none.
TEST_F(MeshTest, SubMeshBoundsCoverTheNamedVerticesHoweverManyIndicesNameThem)
{
    // Vertex v lies at (v, -v, v % 7). The z value does not grow with v, so bounds taken from just
    // the lowest and highest index would be wrong: past base 10, vertex 13 has z = 6 and vertex 15
    // has z = 1.
    std::vector<Vector3f> positions;
    for (int v = 0; v < 64; ++v)
        positions.push_back(Vector3f(float(v), float(-v), float(v % 7)));
    Mesh* mesh = MakeMesh(positions);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        uint32_t baseVertex;
        Vector3f low, high;
    };
    // Twenty rounds of three give 60 indices beside 64 vertices, but they name the same vertices
    // as the short list, so both cases expect the same box. Index 200 lies past the vertices and
    // must be skipped, not read.
    std::vector<uint32_t> many;
    for (int repeat = 0; repeat < 20; ++repeat)
        many.insert(many.end(), {3, 5, 200});
    std::vector<uint32_t> shifted(many.begin(), many.end());
    // With base 10, indices 3 and 5 name vertices 13 at (13, -13, 6) and 15 at (15, -15, 1), hence
    // the corners (13, -15, 1) and (15, -13, 6). The last case uses 64, the first index past the
    // last vertex 63; with no vertex named the box is zero.
    const Case cases[] = {
        {"few", {3, 5, 200}, 0, Vector3f(3, -5, 3), Vector3f(5, -3, 5)},
        {"many", many, 0, Vector3f(3, -5, 3), Vector3f(5, -3, 5)},
        {"many past a base vertex", shifted, 10, Vector3f(13, -15, 1), Vector3f(15, -13, 6)},
        {"only past the vertices", std::vector<uint32_t>(40, 64), 0, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SubMesh subMesh;
        subMesh.indexCount = uint32_t(c.indices.size());
        subMesh.topology = kMeshTopologyPoints;
        subMesh.baseVertex = c.baseVertex;
        mesh->SetIndexData(kMeshIndexFormat32, c.indices.data(), subMesh.indexCount, &subMesh, 1);
        mesh->RecalculateSubMeshBounds(0);
        const AABB& bounds = mesh->GetSubMesh(0).localAABB;
        // Bounds are stored as centre and half size. The corners are small whole numbers, so their
        // halves are exact in floating point and can be compared for equality.
        EXPECT_EQ((c.low + c.high) * 0.5f, bounds.m_Center) << c.name;
        EXPECT_EQ((c.high - c.low) * 0.5f, bounds.m_Extent) << c.name;
    }
}

TEST_F(MeshTest, BoneInfluenceCaches)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0)});
    // The second vertex gets no weights on purpose; it covers the case where there is no sum to
    // divide by.
    BoneWeights4 weights[2];
    weights[0].weight[0] = 0.6f;
    weights[0].weight[1] = 0.2f;
    weights[0].weight[2] = 0.2f;
    weights[0].boneIndex[1] = 3;
    mesh->SetBoneWeightsCore(weights, 2);
    ASSERT_TRUE(mesh->IsSkinned());
    // The influences come back as an untyped pointer whose element type follows from the bone
    // count asked for, so a request for 2 must be read as BoneWeights2.
    const BoneWeights2* two = static_cast<const BoneWeights2*>(mesh->GetSharedMeshData().GetBoneInfluences(2));
    ASSERT_NE(nullptr, two);
    // Two influences keep the weights 0.6 and 0.2 and drop the third. The rest is scaled to sum to
    // 1 again: 0.6 / 0.8 = 0.75 and 0.2 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(3, two[0].boneIndex[1]);
    // All-zero weights: the first bone takes the vertex.
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);
    EXPECT_EQ(2u, mesh->GetBoneWeights().size());
    // The reduced form is a separate cache; the four-bone weights it was made from keep their
    // values.
    EXPECT_EQ(0.6f, mesh->GetBoneWeights()[0].weight[0]);
}

TEST_F(MeshTest, BoneBoundsNeedIndicesWithinTheBindPoses)
{
    Mesh* mesh = MakeMesh({Vector3f(1, 0, 0), Vector3f(0, 2, 0)});
    BoneWeights4 weights[2];
    weights[0].weight[0] = 1.0f;
    weights[1].weight[0] = 1.0f;
    weights[1].boneIndex[0] = 1;
    mesh->SetBoneWeightsCore(weights, 2);
    // One bind pose makes 0 the only valid bone, yet the second vertex names bone 1. The result is
    // then no bounds at all, not bounds for the valid part.
    mesh->GetBindPoses().push_back(Matrix4x4f::identity);
    {
        LogCapture log;
        EXPECT_TRUE(mesh->GetBoneBounds().empty());
        EXPECT_TRUE(log.Contains("Bone index is not within the number of bones."));
    }
    mesh->GetBindPoses().push_back(Matrix4x4f::identity);
    mesh->SetBoneWeightsCore(weights, 2);  // clears the bone index cache
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(2u, bounds.size());
    // Each bone here moves a single vertex, so its box is that point and its minimum equals its
    // maximum; checking one of them is enough.
    EXPECT_EQ(Vector3f(1, 0, 0), bounds[0].m_Max);
    EXPECT_EQ(Vector3f(0, 2, 0), bounds[1].m_Min);

    // The slot with the bad index has a weight of zero. It is refused all the same: every index
    // must be in range, whether its weight counts or not.
    weights[0].boneIndex[2] = -1;
    mesh->SetBoneWeightsCore(weights, 2);
    LogCapture log;
    EXPECT_TRUE(mesh->GetBoneBounds().empty());
    EXPECT_TRUE(log.Contains("Bone index is not within the number of bones."));
}

TEST_F(MeshTest, UploadBuildsBuffersAndAppendsQuadTriangles)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)});
    SetIndices(*mesh, {0, 1, 2, 3, 9}, kMeshTopologyQuads);  // the fifth index is ignored
    mesh->RecalculateBounds();
    mesh->UploadMeshData(false);
    EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty));
    EXPECT_FALSE(mesh->HasFlag(Mesh::kIndicesDirty));
    const MeshBuffers& buffers = mesh->GetMeshBuffers();
    ASSERT_NE(nullptr, buffers.m_IndexBuffer);
    // The device's buffer holds the five original indices and, behind them, the quad as the
    // triangles 0 1 2 and 0 2 3. The appended part starts at byte 10, after five indices of 2
    // bytes.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 9, 0, 1, 2, 0, 2, 3}), IndicesOf(buffers.m_IndexBuffer));
    EXPECT_EQ(10u, mesh->GetSubMesh(0).triangleFirstByte);
    EXPECT_EQ(6u, mesh->GetSubMesh(0).triangleIndexCount);
    EXPECT_EQ(10u, mesh->GetSharedMeshData().m_IndexBuffer.size());  // the CPU copy is unchanged
    ASSERT_NE(nullptr, buffers.m_Streams[0].buffer);
    // Three floats make a stride of 12 bytes, and four vertices of them 48.
    EXPECT_EQ(12u, buffers.m_Streams[0].stride);
    EXPECT_EQ(48u, buffers.m_Streams[0].buffer->GetBufferSize());
    EXPECT_EQ(1, mesh->GetSharedMeshData().RefCount());  // the device released its reference

    // Same layout again: updated in place.
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, false);
    // The recorded calls are cleared so that the counts below belong to the second build alone.
    m_Device.ClearCalls();
    mesh->CreateMeshBuffers();
    EXPECT_EQ(1, m_Device.CountCalls("UpdateBuffer"));
    EXPECT_EQ(0, m_Device.CountCalls("CreateBuffer"));
}

TEST_F(MeshTest, StripsDropDegenerateTrianglesAndFlipOddOnes)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)});
    SetIndices(*mesh, {0, 1, 2, 3, 3, 0}, kMeshTopologyTriangleStrip);
    mesh->UploadMeshData(false);
    // The strip itself stays at the front, degenerate parts included. Behind it come the two
    // triangles that are left of its four windows, 0 1 2 and the flipped 2 1 3, so the triangle
    // list has 6 indices.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 0, 0, 1, 2, 2, 1, 3}), IndicesOf(mesh->GetMeshBuffers().m_IndexBuffer));
    EXPECT_EQ(6u, mesh->GetSubMesh(0).triangleIndexCount);
}

// Clearing empties the geometry, the indices and the blend shapes and leaves the one
// empty sub-mesh of a new mesh. With the layout kept the channels stay, in their formats,
// without vertices; without it a mesh that has vertices loses its channels, and one that
// has none keeps its layout. Bind poses and bounds stay either way.
TEST_F(MeshTest, ClearingKeepsBindPosesBoundsAndOptionallyTheLayout)
{
    constexpr uint32_t kPositionsAndNormals = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    const struct
    {
        // A vertex count of 0 gives a mesh that has channels but no vertices, the state in which
        // dropping the layout has no effect.
        uint32_t vertexCount;
        bool keepLayout;
        uint32_t channels;  // after the clear
    } cases[] = {
        {3, true, kPositionsAndNormals},
        {3, false, 0},
        {0, true, kPositionsAndNormals},
        {0, false, kPositionsAndNormals},
    };
    for (const auto& c : cases)
    {
        const std::string row = std::to_string(c.vertexCount) + (c.keepLayout ? " vertices, layout kept" : " vertices, layout dropped");
        std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)};
        positions.resize(c.vertexCount);
        Mesh* mesh = MakeMesh(positions);
        mesh->SetChannelFormat(kShaderChannelNormal, kVertexFormatFloat16, 4);
        MeshTest::SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        // Replaces the single sub-mesh with two, so that the count of 1 after the clear shows a
        // reset. The second one starts at byte 6, the end of the three 16-bit indices, and is
        // empty.
        SubMesh two[2];
        two[0].indexCount = 3;
        two[1].firstByte = 6;
        const uint16_t indices[] = {0, 1, 2};
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, two, 2);
        // These bounds do not fit the positions, so finding them unchanged later proves that the
        // clear neither reset nor recalculated them.
        mesh->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        mesh->GetBindPoses().push_back(Matrix4x4f::identity);
        mesh->GetBlendShapes().vertices.push_back(BlendShapeVertex());
        mesh->Clear(c.keepLayout);
        EXPECT_EQ(0u, mesh->GetVertexCount()) << row;
        EXPECT_FALSE(mesh->HasVertexData()) << row;
        EXPECT_EQ(c.channels, mesh->GetAvailableChannels()) << row;
        // A dropped channel has no format left to check.
        if ((c.channels & (1u << kShaderChannelNormal)) != 0)
        {
            const ChannelInfo& normals = mesh->GetVertexData().GetChannel(kShaderChannelNormal);
            EXPECT_EQ(int(kVertexFormatFloat16), int(normals.format)) << row;
            EXPECT_EQ(4, GetChannelDimension(normals)) << row;
        }
        EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty()) << row;
        ASSERT_EQ(1u, mesh->GetSubMeshCount()) << row;
        EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount) << row;
        EXPECT_TRUE(mesh->GetBlendShapes().vertices.empty()) << row;
        EXPECT_EQ(1u, mesh->GetBindPoses().size()) << row;
        EXPECT_EQ(Vector3f(1, 2, 3), mesh->GetLocalAABB().m_Center) << row;
        EXPECT_EQ(Vector3f(4, 5, 6), mesh->GetLocalAABB().m_Extent) << row;
        EXPECT_TRUE(mesh->HasFlag(Mesh::kVerticesDirty) && mesh->HasFlag(Mesh::kIndicesDirty)) << row;
    }
}

TEST_F(MeshTest, AbnormalBoundsEmptyTheMeshAndKeepItsChannels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(nan, 0, 0)});
    mesh->SetName("Broken");
    SetIndices(*mesh, {0, 1, 0}, kMeshTopologyTriangles);
    // The upload judges the mesh by its stored bounds, so the NaN vertex has to reach them first.
    mesh->RecalculateBounds();
    LogCapture log;
    mesh->UploadMeshData(false);
    // The text is matched as it is logged, up to the point where the numbers begin.
    EXPECT_TRUE(log.Contains("Mesh 'Broken': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) due to errors "
                             "exporting.\nMesh bounds min="));
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty());
    // The mesh is emptied as by a clear that keeps the layout. Unlike such a clear, which leaves
    // the bounds alone, this also sets them to zero.
    EXPECT_EQ(1u << kShaderChannelVertex, mesh->GetAvailableChannels());
    EXPECT_EQ(Vector3f(0, 0, 0), mesh->GetLocalAABB().m_Center);
    EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_IndexBuffer);
    EXPECT_TRUE(mesh->HasFlag(Mesh::kVerticesDirty));

    // A finite centre with an infinite extent uploads normally.
    Mesh* wide = MakeMesh({Vector3f(0, 0, 0)});
    const float infinity = std::numeric_limits<float>::infinity();
    // The infinite extent is set by hand; only the centre decides whether the bounds are abnormal.
    wide->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(infinity, 0, 0)));
    wide->UploadMeshData(false);
    EXPECT_NE(nullptr, wide->GetMeshBuffers().m_Streams[0].buffer);
}

TEST_F(MeshTest, NonReadableMeshesDropTheirCpuCopy)
{
    // The two keep flags act separately, each holding back its own half of the CPU copy when the
    // mesh becomes non-readable. The device's buffers are built in every case.
    const struct { bool keepVertices, keepIndices; } cases[] = {{false, false}, {false, true}, {true, false}};
    for (const auto& c : cases)
    {
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)});
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        mesh->SetKeepVertices(c.keepVertices);
        mesh->SetKeepIndices(c.keepIndices);
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->IsReadable());
        EXPECT_EQ(c.keepVertices, mesh->GetVertexData().GetData() != nullptr);
        EXPECT_EQ(3u, mesh->GetVertexCount());  // the layout and count stay
        EXPECT_EQ(c.keepIndices, !mesh->GetSharedMeshData().m_IndexBuffer.empty());
        EXPECT_NE(nullptr, mesh->GetMeshBuffers().m_IndexBuffer);
    }
}

TEST_F(MeshTest, UploadAdaptsFormatsTheDeviceLacks)
{
    Mesh* mesh = MakeMesh({Vector3f(0.5f, 1, 2)});
    mesh->SetChannelFormat(kShaderChannelVertex, kVertexFormatFloat16, 3);
    // Bit n - 1 of a format's mask stands for n components, so this value takes away the x3 the
    // channel uses and the upload has to widen it.
    GetGraphicsCaps().vertexFormatMasks[kVertexFormatFloat16] = 1 << 3;  // x4 only
    mesh->UploadMeshData(false);
    const ChannelInfo& channel = mesh->GetVertexData().GetChannel(kShaderChannelVertex);
    // The mesh's own copy is converted too, so the layout it describes matches the buffer.
    EXPECT_EQ(kVertexFormatFloat16, channel.format);
    EXPECT_EQ(4, GetChannelDimension(channel));
    const uint16_t* v = mesh->GetVertexData().GetChannelIterator(kShaderChannelVertex).As<uint16_t>(0);
    // 0x3800 is 0.5 as a half float: the exponent field is 14, which less the bias of 15 gives 2
    // to the power of -1.
    EXPECT_EQ(0x3800, v[0]);
    EXPECT_EQ(0, v[3]);  // a widening copy within one format zero-fills
}

namespace
{
// The recording device with CPU fences that count up, so that waits can be told apart,
// and the debug names given to buffers.
class FencingGfxDevice : public RecordingGfxDevice
{
public:
    uint32_t InsertCPUFence() override
    {
        RecordingGfxDevice::InsertCPUFence();
        // Counting up first makes 1 the first fence, so 0 is free to mean that a buffer has none.
        return ++m_LastFence;
    }
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        RecordingGfxDevice::SetBufferName(buffer, name);
        // The name is copied into a string, since the caller's pointer need not outlive the call.
        m_BufferNames.push_back({buffer, name});
    }
    uint32_t m_LastFence = 0;
    std::vector<std::pair<GfxBuffer*, std::string>> m_BufferNames;
};

class MeshGpuResourcesTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // Must follow the base SetUp, which installs the plain recording device; the other way
        // round the fences would never be used.
        SetGfxDevice(&m_Fencing);
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        // The base TearDown walks the same list, so it must find it empty or it would destroy
        // these objects again.
        m_Created.clear();
        MeshTest::TearDown();
    }
    Mesh* MakeSkinnedMesh()
    {
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
        BoneWeights4 weights[3];
        // One record per vertex, each bound fully to its first bone.
        for (BoneWeights4& w : weights)
            w.weight[0] = 1.0f;
        mesh->SetBoneWeightsCore(weights, 3);
        return mesh;
    }

    FencingGfxDevice m_Fencing;
};
} // namespace

TEST_F(MeshGpuResourcesTest, BoneInfluenceBuffersBySkinningPath)
{
    EXPECT_EQ(nullptr, MakeMesh({Vector3f(0, 0, 0)})->GetOrCreateBoneInfluenceBuffer(4)); // no bone weights

    struct Case
    {
        int bones;
        uint32_t stride;
    };
    for (bool compute : {false, true})
    {
        GetGraphicsCaps().hasComputeSkinning = compute;
        // A new mesh for each skinning path: the buffers are cached on the mesh, so a reused one
        // would return those made under the other setting.
        Mesh* mesh = MakeSkinnedMesh();
        for (const Case& c : {Case{4, 32}, Case{2, 16}, Case{1, 4}})
        {
            GfxBuffer* buffer = mesh->GetOrCreateBoneInfluenceBuffer(c.bones);
            ASSERT_NE(nullptr, buffer);
            EXPECT_EQ(c.stride, buffer->GetStride());
            EXPECT_EQ(3u * c.stride, buffer->GetBufferSize());
            // 17 is 16 + 1: the bit of a plain vertex buffer together with the one the blend-shape
            // buffer carries. Only the compute path adds it, and only that path gives the buffer a
            // fence.
            EXPECT_EQ(compute ? 17u : 1u, buffer->GetTarget());
            EXPECT_EQ(compute, buffer->GetDesc().cpuFence != 0);
            // Each bone count has its own cached buffer, and asking again returns the same one.
            EXPECT_EQ(buffer, mesh->GetOrCreateBoneInfluenceBuffer(c.bones));
        }
        // Counts without an influence cache have no buffer.
        EXPECT_EQ(nullptr, mesh->GetOrCreateBoneInfluenceBuffer(3));
        m_Fencing.ClearCalls();
        mesh->ReleaseBoneInfluenceBuffers();
        EXPECT_EQ(3, m_Fencing.CountCalls("DeleteBuffer"));
        // A wait happens only for a buffer that has a fence, so the path without compute deletes
        // its three buffers without waiting.
        EXPECT_EQ(compute ? 3 : 0, m_Fencing.CountCalls("WaitOnCPUFence"));
    }
}

TEST_F(MeshGpuResourcesTest, BlendShapeBufferHoldsTheRecordsAndWaitsOnItsFenceWhenReleased)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0)});
    // Without any records there is nothing to hold and no buffer is made.
    EXPECT_EQ(nullptr, mesh->GetOrCreateBlendShapeBuffer());
    for (uint32_t i = 0; i < 3; ++i)
    {
        BlendShapeVertex shape;
        shape.index = i;
        mesh->GetBlendShapes().vertices.push_back(shape);
    }
    GfxBuffer* buffer = mesh->GetOrCreateBlendShapeBuffer();
    ASSERT_NE(nullptr, buffer);
    // Three records of 40 bytes.
    EXPECT_EQ(120u, buffer->GetBufferSize());
    EXPECT_EQ(16u, buffer->GetTarget());
    EXPECT_EQ(40u, buffer->GetStride());
    EXPECT_NE(0u, buffer->GetDesc().cpuFence);
    EXPECT_EQ(buffer, mesh->GetOrCreateBlendShapeBuffer());
    m_Fencing.ClearCalls();
    mesh->ReleaseBlendShapeBuffer();
    EXPECT_EQ(1, m_Fencing.CountCalls("DeleteBuffer"));
    EXPECT_EQ(1, m_Fencing.CountCalls("WaitOnCPUFence"));
    // A second release finds no buffer and does nothing, so the count of deletions stays at 1.
    mesh->ReleaseBlendShapeBuffer();
    EXPECT_EQ(1, m_Fencing.CountCalls("DeleteBuffer"));
}

TEST_F(MeshGpuResourcesTest, VertexBuffersCarryTheDeformationTargets)
{
    GetGraphicsCaps().hasComputeSkinning = true;
    GetGraphicsCaps().hasGPUBlendShapes = true;
    Mesh* skinned = MakeSkinnedMesh();
    skinned->GetBlendShapes().vertices.push_back(BlendShapeVertex());
    // Both the records and a channel are needed for the mesh to count as one with blend shapes.
    skinned->GetBlendShapes().channels.emplace_back();
    // Made ahead of the upload, and before the calls are cleared, so that the upload has a
    // bone-influence buffer to drop.
    skinned->GetOrCreateBoneInfluenceBuffer(4);
    m_Fencing.ClearCalls();
    skinned->CreateMeshBuffers();
    const GfxBuffer* positions = skinned->GetMeshBuffers().m_Streams[0].buffer;
    ASSERT_NE(nullptr, positions);
    // Bit 1 is what a plain vertex buffer has, as shown further down; 4 and 16 are there because
    // the mesh is deformed on the device.
    EXPECT_EQ(1u | 4u | 16u, positions->GetTarget());
    const uint32_t fence = positions->GetDesc().cpuFence;
    EXPECT_NE(0u, fence);
    // The upload drops the bone-influence buffer (and waits on its fence).
    EXPECT_EQ(1, m_Fencing.CountCalls("DeleteBuffer"));
    EXPECT_EQ(1, m_Fencing.CountCalls("WaitOnCPUFence"));

    // The same layout again: updated in place, the fence kept.
    skinned->SetChannelsDirty(1u << kShaderChannelVertex, false);
    m_Fencing.ClearCalls();
    skinned->CreateMeshBuffers();
    EXPECT_EQ(0, m_Fencing.CountCalls("CreateBuffer"));
    // An equal fence number means that no new fence was inserted, as each insertion counts up.
    EXPECT_EQ(fence, skinned->GetMeshBuffers().m_Streams[0].buffer->GetDesc().cpuFence);

    // Without the capabilities a plain vertex buffer; releasing a fenced one waits.
    GetGraphicsCaps().hasComputeSkinning = false;
    GetGraphicsCaps().hasGPUBlendShapes = false;
    Mesh* plain = MakeMesh({Vector3f(0, 0, 0)});
    plain->CreateMeshBuffers();
    EXPECT_EQ(1u, plain->GetMeshBuffers().m_Streams[0].buffer->GetTarget());
    // Counted before the release, while the streams still point at their buffers. Turning the
    // capabilities off does not change buffers already made, so the skinned mesh still has at
    // least one with a fence, and each of them must cost one wait.
    int fenced = 0;
    for (const MeshVertexStream& stream : skinned->GetMeshBuffers().m_Streams)
        fenced += stream.buffer != nullptr && stream.buffer->GetDesc().cpuFence != 0 ? 1 : 0;
    EXPECT_GE(fenced, 1);
    m_Fencing.ClearCalls();
    skinned->GetMeshBuffers().ReleaseAll(m_Fencing);
    EXPECT_EQ(fenced, m_Fencing.CountCalls("WaitOnCPUFence"));
}

TEST_F(MeshGpuResourcesTest, BuffersCarryTheMeshNameFromTheirCreationOnly)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    mesh->SetName("Crate");
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    mesh->UploadMeshData(false);
    const MeshBuffers& buffers = mesh->GetMeshBuffers();
    ASSERT_NE(nullptr, buffers.m_Streams[0].buffer);
    ASSERT_NE(nullptr, buffers.m_IndexBuffer);
    using Named = std::pair<GfxBuffer*, std::string>;
    // The comparison depends on order: the vertex stream's buffer is named before the index
    // buffer, and each of them exactly once.
    EXPECT_EQ((std::vector<Named>{{buffers.m_Streams[0].buffer, "Crate"}, {buffers.m_IndexBuffer, "Crate"}}), m_Fencing.m_BufferNames);

    // An update in place keeps the buffers and names nothing again.
    m_Fencing.m_BufferNames.clear();
    m_Fencing.ClearCalls();
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, true);
    mesh->CreateMeshBuffers();
    EXPECT_EQ(0, m_Fencing.CountCalls("CreateBuffer"));
    EXPECT_TRUE(m_Fencing.m_BufferNames.empty());
}

// Clearing lets the bone-influence buffers go: skin weights given to the new vertices get
// buffers of the new vertex count, not those of the vertices cleared.
TEST_F(MeshGpuResourcesTest, ClearingReleasesTheBoneInfluenceBuffers)
{
    Mesh* mesh = MakeSkinnedMesh();
    // Three vertices of 32 bytes make 96; a buffer kept by mistake would still show this size at
    // the end.
    ASSERT_EQ(3u * 32u, mesh->GetOrCreateBoneInfluenceBuffer(4)->GetBufferSize());
    m_Fencing.ClearCalls();
    mesh->Clear(true);
    // The mesh was never uploaded, so the one buffer deleted can only be the bone-influence
    // buffer.
    EXPECT_EQ(1, m_Fencing.CountCalls("DeleteBuffer"));
    mesh->ResizeVertices(5, mesh->GetAvailableChannels(), 0, DefaultChannelsLayout, mesh->GetMeshStreamsLayout(mesh->GetAvailableChannels()));
    BoneWeights4 weights[5];
    for (BoneWeights4& w : weights)
        w.weight[0] = 1.0f;
    mesh->SetBoneWeightsCore(weights, 5);
    GfxBuffer* buffer = mesh->GetOrCreateBoneInfluenceBuffer(4);
    ASSERT_NE(nullptr, buffer);
    // 160 bytes for the five new vertices, in place of the earlier 96.
    EXPECT_EQ(5u * 32u, buffer->GetBufferSize());
}

// Marking a mesh dynamic dirties every buffer once, so the next upload makes them all
// again as dynamic; marking it again leaves an uploaded mesh clean.
TEST_F(MeshTest, MarkingDynamicDirtiesTheBuffersOnce)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    MeshTest::SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    for (int call = 0; call < 2; ++call)
    {
        // The upload clears both flags, so any flag set afterwards comes from MarkDynamic. In the
        // first round the mesh becomes dynamic and is dirtied; in the second it already is and
        // stays clean.
        mesh->UploadMeshData(false);
        ASSERT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty)) << call;
        mesh->MarkDynamic();
        EXPECT_TRUE(mesh->HasFlag(Mesh::kDynamic)) << call;
        EXPECT_EQ(call == 0, mesh->HasFlag(Mesh::kVerticesDirty)) << call;
        EXPECT_EQ(call == 0, mesh->HasFlag(Mesh::kIndicesDirty)) << call;
    }
}

// Another index format drops the indices and leaves one empty sub-mesh, without marking
// anything dirty; the same format keeps them. A grown index buffer reads 0 past the old
// indices, a shrunk one keeps the first.
TEST_F(MeshTest, IndexFormatChangesEmptyTheIndicesAndGrownIndexBuffersAreZero)
{
    for (int32_t format : {kMeshIndexFormat16, kMeshIndexFormat32})
    {
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
        MeshTest::SetIndices(*mesh, {2, 1, 0}, kMeshTopologyTriangles);
        // Uploading first clears the dirty flags; otherwise the check at the end could not tell
        // whether the format change had set them.
        mesh->UploadMeshData(false);
        mesh->SetIndexFormat(format);
        const bool changed = format != kMeshIndexFormat16;
        EXPECT_EQ(format, mesh->GetIndexFormat()) << format;
        // Three 16-bit indices take 6 bytes. They are not converted to the wider format but
        // dropped, so a caller who changes the format must supply the indices again.
        EXPECT_EQ(changed ? 0u : 6u, mesh->GetSharedMeshData().m_IndexBuffer.size()) << format;
        ASSERT_EQ(1u, mesh->GetSubMeshCount()) << format;
        EXPECT_EQ(changed ? 0u : 3u, mesh->GetSubMesh(0).indexCount) << format;
        EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty)) << format;
    }
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0)});
    MeshTest::SetIndices(*mesh, {7, 8}, kMeshTopologyLines);
    // Shrunk first, so that the second index's old bytes lie where the buffer grows.
    mesh->ResizeIndexBuffer(1);
    // Sizes are in indices, so 5 means 10 bytes. The data began as 7 0 8 0 and was cut to 7 0; if
    // the growth did not write zeros, the old 8 could show up again as the third byte.
    mesh->ResizeIndexBuffer(5);
    const dynamic_array<uint8_t>& bytes = mesh->GetSharedMeshData().m_IndexBuffer;
    EXPECT_EQ((std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
