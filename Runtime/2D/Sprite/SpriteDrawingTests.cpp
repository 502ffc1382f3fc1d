// Drawing sprite nodes through the device's dynamic geometry: flips and colour written
// into the copied vertices, indices copied, meshes without geometry not drawn; runs of
// small sprites merged into dynamic batches within their limits and mask interactions;
// the deformed draw and the instance set-up from the mesh's GPU buffers.

#include "Runtime/2D/Sprite/SpriteDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/2D/Sprite/TestSpriteDevice.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderColorSpace.h"

namespace
{
// A quad from (0, 0) to (2, 1) with texture coordinates (x / 2, y).
SharedMeshData* NewDrawnQuad(bool withIndices)
{
    // The caller owns the returned reference and has to Release it. No sub-mesh entry is added:
    // the copying draw takes the six indices without one, while a test that draws from GPU buffers
    // pushes its own.
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const float corners[4][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0;
        float* uv = mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(i);
        uv[0] = corners[i][0] / 2;
        uv[1] = corners[i][1];
    }
    // Without this step the index buffer stays empty, which is the case of a mesh that has
    // vertices but nothing to draw.
    if (withIndices)
    {
        const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
        mesh->m_IndexBuffer.resize_initialized(12, 0);
        std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    }
    // Refreshed once the vertex and index storage have their final size; a test that resizes the
    // vertex data afterwards has to refresh again.
    mesh->RefreshView();
    return mesh;
}

// Puts a recording device and a recording dynamic buffer in place of the real ones, so tests can
// inspect the copied bytes on the CPU. Both are installed globally, because DrawSpriteNode takes
// no device argument.
class SpriteDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetDynamicVBOFactory();
        // In place before the first draw, which is when the device makes its dynamic buffer.
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and dies with it, so the global pointer must not
        // outlast the test.
        SetGfxDevice(nullptr);
        SetDynamicVBOFactory(m_Previous);
    }
    // Last() is static and may still name a buffer from an earlier test's device. Asking this
    // device first makes the count 0 until it has a buffer of its own.
    int Draws() { return TestDynamicVBO::Last() != nullptr && m_Device.HasDynamicVBO() ? TestDynamicVBO::Last()->draws : 0; }
    // Draws one node of `mesh` with the node data's flips and colour.
    void Draw(SharedMeshData* mesh, SpriteRendererNodeData& data)
    {
        // Overwrites the mesh pointer without touching reference counts, so the caller still has
        // to release the mesh itself.
        data.meshData = mesh;
        RenderNodeQueue queue;
        queue.nodes.resize(1);
        queue.nodes[0].rendererData = &data;
        DrawSpriteNode(queue, 0, 0, 0);
    }
    TestSpriteDevice m_Device;
    DynamicVBOFactory m_Previous = nullptr;
};

TEST_F(SpriteDrawingTest, FlipsMirrorAboutThePivotAndTheColourGoesIntoEveryVertex)
{
    SharedMeshData* mesh = NewDrawnQuad(true);
    SpriteRendererNodeData data;
    data.flipX = 1;
    const float color[4] = {1, 0.5f, 0, 1};
    std::memcpy(data.color, color, sizeof(color));
    // Tests compare against a count taken beforehand, as the buffer's counter adds up over draws.
    const int before = Draws();
    Draw(mesh, data);
    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(before + 1, vbo->draws);
    EXPECT_EQ(kSpriteDrawVertexSize, vbo->lastStride);
    EXPECT_EQ(4, vbo->releasedVertices);
    EXPECT_EQ(6, vbo->releasedIndices);
    // The indices come out unchanged although the mirrored triangles now wind the other way.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 1, 2, 3}), vbo->indices);
    float position[3];
    // Vertex 2 starts at byte 2 * 24 = 48 and is the corner (2, 1). The flip negates x to -2 and
    // leaves y alone.
    std::memcpy(position, vbo->vertices.data() + 2 * kSpriteDrawVertexSize, 12);
    EXPECT_EQ(-2.0f, position[0]);
    EXPECT_EQ(1.0f, position[1]);
    // The colour follows the 12 bytes of position, at byte 60. Green 0.5 is 127.5 of 255 and
    // rounds up to 128.
    const uint8_t* bytes = vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 12;
    EXPECT_EQ(255, bytes[0]);
    EXPECT_EQ(128, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
    float uv[2];
    // The texture coordinate is at byte 48 + 16 = 64; u was stored as 2 / 2 = 1 and must survive
    // the flip.
    std::memcpy(uv, vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 16, 8);
    EXPECT_EQ(1.0f, uv[0]) << "texture coordinates are not mirrored";
    mesh->Release();
}

TEST_F(SpriteDrawingTest, APositionThatIsNotThreeFloatsDrawsNothing)
{
    SharedMeshData* mesh = NewDrawnQuad(true);
    VertexChannelsLayout formats = DefaultChannelsLayout;
    // Four half floats take 8 bytes where the copy expects three floats in 12, so reading them as
    // floats would give garbage positions.
    formats.Set(kShaderChannelVertex, kVertexFormatFloat16, 4);
    mesh->m_VertexData.Resize(4, 1u << kShaderChannelVertex, 1u << kShaderChannelVertex, DefaultStreamsLayout, formats);
    // Checks that the resize really took the format over. Otherwise a failure below could come
    // from the set-up and not from the draw.
    ASSERT_EQ(kVertexFormatFloat16, mesh->m_VertexData.GetChannel(kShaderChannelVertex).format);
    mesh->RefreshView();
    SpriteRendererNodeData data;
    const int before = Draws();
    Draw(mesh, data);
    EXPECT_EQ(before, Draws());
    mesh->Release();
}

TEST_F(SpriteDrawingTest, AMeshWithoutIndicesOrWithoutANodeMeshDrawsNothing)
{
    SharedMeshData* mesh = NewDrawnQuad(false);
    SpriteRendererNodeData data;
    Draw(mesh, data);
    const int before = Draws();
    Draw(mesh, data);
    // This leaves data.meshData null, so the mesh is released through the local pointer.
    Draw(nullptr, data);
    EXPECT_EQ(before, Draws());
    mesh->Release();
}

// A mesh of `vertices` vertices along x and `indices` 16-bit (or 32-bit) indices of its
// first triangle repeated.
SharedMeshData* NewSpriteMesh(uint32_t vertices, uint32_t indices, bool wideIndices = false)
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->m_VertexData.Resize(vertices, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        // Alternating y between 0 and 1 keeps the triangle of vertices 0, 1 and 2 from collapsing:
        // they lie at (0, 0), (1, 1) and (2, 0).
        p[0] = float(i);
        p[1] = float(i % 2);
        p[2] = 0;
    }
    if (wideIndices)
        mesh->m_IndexFormat = kMeshIndexFormat32;
    // Read after the index format is settled, since the size follows from it and sets both the
    // buffer length and the copy below.
    const uint32_t size = mesh->GetIndexSize();
    mesh->m_IndexBuffer.resize_initialized(size_t(indices) * size, 0);
    for (uint32_t i = 0; i < indices; ++i)
    {
        const uint32_t index = i % 3;
        // Copies the first 2 or 4 bytes of the value; with 2 this relies on little-endian order,
        // where they hold the low half.
        std::memcpy(mesh->m_IndexBuffer.data() + size_t(i) * size, &index, size);
    }
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = indices;
    subMesh.vertexCount = vertices;
    mesh->subMeshes.push_back(subMesh);
    mesh->RefreshView();
    return mesh;
}

// The draw routine is a plain function pointer and cannot carry state, so the record of drawn
// nodes is a static. It outlives a test and has to be cleared before use.
std::vector<uint32_t>& AloneDraws()
{
    static std::vector<uint32_t> s_Alone;
    return s_Alone;
}

void RecordAloneDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int) { AloneDraws().push_back(nodeIndex); }

// Nodes over meshes of their own, each drawn alone through RecordAloneDraw.
struct SpriteNodeRun
{
    // The nodes keep pointers into `data`, so it is sized here once. Growing it later or copying
    // the run would leave nodes pointing at the wrong entries.
    explicit SpriteNodeRun(size_t count) : data(count)
    {
        queue.nodes.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            queue.nodes[i].rendererData = &data[i];
            queue.nodes[i].draw = &RecordAloneDraw;
            queue.nodes[i].localToWorld.SetIdentity();
            RenderNodeRunEntry entry;
            entry.node = uint32_t(i);
            draws.push_back(entry);
        }
    }
    // The run owns the meshes it was given; entries that got none are skipped.
    ~SpriteNodeRun()
    {
        for (SpriteRendererNodeData& node : data)
            if (node.meshData != nullptr)
                node.meshData->Release();
    }
    // Takes over the caller's reference. An earlier mesh in the same slot is not released, so set
    // each slot once.
    void SetMesh(size_t node, SharedMeshData* mesh) { data[node].meshData = mesh; }

    RenderNodeQueue queue;
    std::vector<SpriteRendererNodeData> data;
    std::vector<RenderNodeRunEntry> draws;
};

constexpr uint32_t kSpriteChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Adds the stencil states that batches bind for their mask interaction. They are created after the
// base class has installed the device and released before it is taken away.
class SpriteBatchTest : public SpriteDrawingTest
{
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        CreateSpriteMaskStencilStates();
        AloneDraws().clear();
    }
    void TearDown() override
    {
        ReleaseSpriteRendererResources();
        SpriteDrawingTest::TearDown();
    }
};

TEST_F(SpriteBatchTest, RunsOfSmallSpritesShareABatchWithinTheLimitsAndTheirMaskInteraction)
{
    struct NodeSpec
    {
        uint32_t vertices, indices;
        int32_t mask;
        bool wideIndices;
    };
    struct Case
    {
        const char* name;
        std::vector<NodeSpec> nodes; // the last spec repeats up to `count`
        size_t count;
        uint32_t channelMask;
        bool dynamicBatching;
        std::vector<uint32_t> batchSizes;
        // Holds node indices in draw order. A node with no neighbour to merge with lands here too,
        // as there are no batches of one.
        std::vector<uint32_t> alone;
    };
    const NodeSpec quad{4, 6, 0, false};
    // The limits traced: 150 vertices x 6 channels = 900 still batch, 160 x 6 = 960 do not; the
    // four bits of that mask count as six once widened. 218 meshes of 300 vertices make 65400, and
    // one more would make 65700, over 65535. 5333 quads use 31998 indices, and one more would need
    // 32004, over 32000. In both of those rows the last node is left without a partner and drawn
    // alone.
    const Case cases[] = {
        {"three quads", {quad}, 3, kSpriteChannels, true, {3}, {}},
        {"mask interactions split", {quad, {4, 6, 1, false}, {4, 6, 1, false}, {4, 6, 2, false}, {4, 6, 2, false}}, 5, kSpriteChannels, true, {2, 2}, {0}},
        {"more than 300 vertices alone", {quad, {301, 6, 0, false}, quad, quad}, 4, kSpriteChannels, true, {2}, {0, 1}},
        {"300 vertices batch", {{300, 6, 0, false}}, 2, kSpriteChannels, true, {2}, {}},
        {"vertices x channels over 900", {{160, 6, 0, false}}, 2, kSpriteChannels | (1u << kShaderChannelTexCoord3), true, {}, {0, 1}},
        {"vertices x channels at 900", {{150, 6, 0, false}}, 2, kSpriteChannels | (1u << kShaderChannelTexCoord3), true, {2}, {}},
        {"32-bit indices alone", {quad, {4, 6, 0, true}, quad, quad}, 4, kSpriteChannels, true, {2}, {0, 1}},
        {"batching not allowed", {quad}, 3, kSpriteChannels, false, {}, {0, 1, 2}},
        {"65535 vertices", {{300, 3, 0, false}}, 219, kSpriteChannels, true, {218}, {218}},
        {"32000 indices", {quad}, 5334, kSpriteChannels, true, {5333}, {5333}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteNodeRun run(c.count);
        for (size_t i = 0; i < c.count; ++i)
        {
            // Clamps to the last spec: with one spec and a count of 219, all the nodes get that
            // spec.
            const NodeSpec& spec = c.nodes[std::min(i, c.nodes.size() - 1)];
            // Each node gets its own mesh, because the run's destructor releases one reference per
            // node.
            run.SetMesh(i, NewSpriteMesh(spec.vertices, spec.indices, spec.wideIndices));
            run.data[i].maskInteraction = spec.mask;
        }
        // The device and the static record are shared by the cases, so what the previous one left
        // is dropped first.
        m_Device.batches.clear();
        AloneDraws().clear();
        DrawSpriteNodeBatch(m_Device, run.queue, run.draws.data(), uint32_t(run.draws.size()), c.dynamicBatching, nullptr, c.channelMask);
        std::vector<uint32_t> sizes;
        for (const TestSpriteDevice::Batch& batch : m_Device.batches)
            sizes.push_back(batch.meshes);
        EXPECT_EQ(c.batchSizes, sizes);
        EXPECT_EQ(c.alone, AloneDraws());
        for (const TestSpriteDevice::Batch& batch : m_Device.batches)
        {
            EXPECT_LE(batch.vertices, 65535u);
            EXPECT_LE(batch.indices, 32000u);
        }
    }
}

TEST_F(SpriteBatchTest, WithoutRoomForTheBatchEachSpriteIsDrawnAlone)
{
    SpriteNodeRun run(3);
    for (size_t i = 0; i < 3; ++i)
        run.SetMesh(i, NewSpriteMesh(4, 6));
    // Goes straight to DrawSpriteNode and not through RecordAloneDraw, so it does not show up in
    // AloneDraws().
    Draw(run.data[0].meshData, run.data[0]); // makes the device's dynamic buffer
    ASSERT_NE(nullptr, TestDynamicVBO::Last());
    // Makes the buffer refuse space for the merged vertices. The batch routine must then hand its
    // nodes to their own draw routines instead of losing them.
    TestDynamicVBO::Last()->failChunks = true;
    DrawSpriteNodeBatch(m_Device, run.queue, run.draws.data(), 3, true, nullptr, kSpriteChannels);
    TestDynamicVBO::Last()->failChunks = false;
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), AloneDraws());
}

TEST_F(SpriteBatchTest, EachBatchBindsTheStencilStateOfItsMaskInteraction)
{
    SpriteNodeRun run(4);
    const int32_t masks[4] = {1, 1, 2, 2};
    for (size_t i = 0; i < 4; ++i)
    {
        run.SetMesh(i, NewSpriteMesh(4, 6));
        run.data[i].maskInteraction = masks[i];
    }
    DrawSpriteNodeBatch(m_Device, run.queue, run.draws.data(), 4, true, nullptr, kSpriteChannels);
    ASSERT_EQ(2u, m_Device.batches.size());
    EXPECT_EQ(GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleInsideMask), m_Device.batches[0].stencil);
    EXPECT_EQ(GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleOutsideMask), m_Device.batches[1].stencil);
    // Without this the two checks above would also pass if both interactions shared one state.
    EXPECT_NE(m_Device.batches[0].stencil, m_Device.batches[1].stencil);
}

TEST_F(SpriteBatchTest, ABatchedFlippedSpriteIsMirroredInWorldSpaceWhileTheShaderFlipStaysNeutral)
{
    SpriteNodeRun run(2);
    for (size_t i = 0; i < 2; ++i)
        run.SetMesh(i, NewDrawnQuad(true));
    run.data[0].flipX = 1;
    const float color[4] = {0, 1, 0, 1};
    std::memcpy(run.data[0].color, color, sizeof(color));
    run.queue.nodes[0].localToWorld.SetTranslate(Vector3f(10, 0, 0));
    // Drops flips recorded earlier, so that the single entry expected below belongs to the batch.
    m_Device.flips.clear();
    DrawSpriteNodeBatch(m_Device, run.queue, run.draws.data(), 2, true, nullptr, kSpriteChannels);
    ASSERT_EQ(1u, m_Device.batches.size());
    ASSERT_EQ(1u, m_Device.flips.size());
    // The flip is already in the copied positions; handing it to the shader as well would mirror
    // the sprite twice.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), m_Device.flips[0]);
    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(8, vbo->releasedVertices);
    EXPECT_EQ(12, vbo->releasedIndices);
    // The first node's corner (2, 1) flipped about its pivot and moved by 10; the second
    // node's indices follow its first vertex in the batch.
    float position[3];
    // Corner x is 2, flipped to -2, then moved to -2 + 10 = 8.
    std::memcpy(position, vbo->vertices.data() + 2 * kSpriteDrawVertexSize, 12);
    EXPECT_EQ(8.0f, position[0]);
    EXPECT_EQ(1.0f, position[1]);
    const uint8_t* bytes = vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 12;
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(255, bytes[1]);
    float uv[2];
    std::memcpy(uv, vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 16, 8);
    EXPECT_EQ(1.0f, uv[0]);
    // Vertex 6 is the second node's corner 2, after the four vertices of the first. It has neither
    // flip nor translation, so x stays 2, which shows that the first node's settings do not leak
    // into its neighbour.
    std::memcpy(position, vbo->vertices.data() + 6 * kSpriteDrawVertexSize, 12);
    EXPECT_EQ(2.0f, position[0]);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}), vbo->indices);
}

int LinearColorSpace() { return 1; }

TEST_F(SpriteDrawingTest, TheColourIsConvertedToLinearSpaceWhenTheProjectRendersInIt)
{
    const float color[4] = {0.5f, 1.0f, 0.0f, 0.5f};
    struct Case
    {
        ActiveColorSpaceQuery query;
        uint8_t red;
    };
    // Rounded to the nearest byte in the same way as the gamma case, where 0.5 * 255 + 0.5 = 128.
    const uint8_t linearHalf = uint8_t(GammaToLinearSpace(0.5f) * 255.0f + 0.5f);
    const Case cases[] = {{nullptr, 128}, {&LinearColorSpace, linearHalf}};
    for (const Case& c : cases)
    {
        SetShaderActiveColorSpaceQuery(c.query);
        const uint32_t packed = PackSpriteNodeColor(color);
        uint8_t bytes[4];
        // Copying the bytes out checks the order in memory, whatever the byte order of the
        // machine.
        std::memcpy(bytes, &packed, 4);
        EXPECT_EQ(c.red, bytes[0]);
        EXPECT_EQ(255, bytes[1]);
        EXPECT_EQ(0, bytes[2]);
        EXPECT_EQ(128, bytes[3]) << "alpha stays as it is";
    }
    // The query is global, so it is cleared before other tests pack colours.
    SetShaderActiveColorSpaceQuery(nullptr);
    // Guards the table: if conversion left 0.5 unchanged, both cases would expect 128 and prove
    // nothing.
    EXPECT_LT(linearHalf, 128);
}

// GPU buffers of `mesh` as an upload leaves them: one vertex stream, the index buffer and
// the interned vertex format.
MeshBuffers* NewUploadedBuffers(GfxDevice& device, const SharedMeshData& mesh)
{
    // The caller has to call ReleaseAll with the device, which frees the GPU buffers, and then
    // Release for the object itself.
    MeshBuffers* buffers = MeshBuffers::Create(kMemSprites);
    const VertexData& vertices = mesh.m_VertexData;
    GfxBufferDesc desc;
    desc.size = size_t(vertices.GetVertexCount()) * vertices.GetStream(0).stride;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = vertices.GetStream(0).stride;
    buffers->UpdateStream(device, 0, desc, vertices.GetData(), "Sprite-Mesh-VB");
    GfxBufferDesc indexDesc;
    indexDesc.size = mesh.m_IndexBuffer.size();
    indexDesc.target = kGfxBufferTargetIndex;
    // Fixed at 16-bit indices, so this helper does not suit meshes made with wide ones.
    indexDesc.stride = 2;
    buffers->UpdateIndexBuffer(device, indexDesc, mesh.m_IndexBuffer.data(), "Sprite-Mesh-IB");
    VertexChannelsInfo layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = vertices.GetChannel(c);
    // The format belongs to the manager and not to these buffers, which is why tests can simply
    // set the pointer to null.
    buffers->m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
    return buffers;
}

TEST_F(SpriteDrawingTest, ADeformedNodeDrawsItsOwnVertexBufferWithItsFlipsAndColourInTheShader)
{
    SharedMeshData* mesh = NewDrawnQuad(true);
    // The deformed draw takes its range from the sub-mesh, and NewDrawnQuad adds none.
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    MeshBuffers* buffers = NewUploadedBuffers(m_Device, *mesh);
    GfxBufferDesc desc;
    // Four vertices of 20 bytes: 12 for the position and 8 for the texture coordinate. The buffer
    // is left unfilled, as the test checks which buffers are drawn and not their contents.
    desc.size = 4 * 20;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* deformed = m_Device.CreateBuffer(desc);
    SpriteRendererNodeData data;
    data.gpuMesh = buffers;
    data.deformedVertexBuffer = deformed;
    data.flipX = 1;
    const float color[4] = {1, 0.5f, 0, 1};
    std::memcpy(data.color, color, sizeof(color));
    m_Device.ClearDrawnRanges();
    const int before = Draws();
    Draw(mesh, data);
    EXPECT_EQ(before, Draws()) << "nothing is copied into dynamic geometry";
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    EXPECT_EQ(deformed, m_Device.GetDrawnRanges()[0].vertexBuffer);
    // The vertices are replaced, but the indices still come from the mesh's own GPU buffers.
    EXPECT_EQ(buffers->m_IndexBuffer, m_Device.GetDrawnRanges()[0].indexBuffer);
    EXPECT_EQ(6u, m_Device.GetDrawnRanges()[0].range.indexCount);
    ASSERT_FALSE(m_Device.flips.empty());
    EXPECT_EQ(Vector4f(-1, 1, 0, 0), m_Device.flips.back());
    // The colour passes through the 8-bit packing first, so 0.5 reaches the shader as 128 / 255,
    // about 0.502.
    EXPECT_EQ(Vector4f(1, 128 / 255.0f, 0, 1), m_Device.rendererColors.back());

    // Without a vertex format nothing is drawn.
    buffers->m_VertexFormat = nullptr;
    // Forgets the range of the first draw, which would otherwise hide whether the second one drew.
    m_Device.ClearDrawnRanges();
    Draw(mesh, data);
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    m_Device.DeleteBuffer(deformed);
    buffers->ReleaseAll(m_Device);
    buffers->Release();
    mesh->Release();
}

TEST_F(SpriteDrawingTest, AnInstanceIsSetUpFromTheMeshBuffersAndItsFirstSubMesh)
{
    SharedMeshData* mesh = NewSpriteMesh(4, 6);
    mesh->subMeshes[0].firstVertex = 0;
    MeshBuffers* buffers = NewUploadedBuffers(m_Device, *mesh);
    SpriteRendererNodeData data;
    data.meshData = mesh;
    RenderNode node;
    node.rendererData = &data;
    PreparedMeshBuffers prepared;
    DrawBuffersRange range;
    // The node has a mesh but no GPU buffers yet; unlike the copying draw, an instance cannot be
    // set up from the mesh data alone.
    EXPECT_FALSE(FillSpriteInstance(node, kSpriteChannels, prepared, range)) << "no buffers";
    data.gpuMesh = buffers;
    ASSERT_TRUE(FillSpriteInstance(node, kSpriteChannels, prepared, range));
    EXPECT_EQ(buffers->m_IndexBuffer, prepared.indexBuffer);
    EXPECT_EQ(buffers->m_Streams[0].buffer, prepared.streams[0].buffer);
    // Both counts come from the sub-mesh that NewSpriteMesh filled in.
    EXPECT_EQ(6u, range.indexCount);
    EXPECT_EQ(4u, range.vertexCount);
    buffers->m_VertexFormat = nullptr;
    EXPECT_FALSE(FillSpriteInstance(node, kSpriteChannels, prepared, range)) << "no vertex format";
    buffers->ReleaseAll(m_Device);
    buffers->Release();
    mesh->Release();
}
} // namespace
