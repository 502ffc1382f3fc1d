/*
 * Drives the particle renderer type's callback against a recording graphics device and checks the
 * geometry batches it schedules, the render data it leaves in the renderers and the draws that
 * follow. The usual path is that of a frame: MakeParticles builds a system and its renderer,
 * Submit runs the callback once for a list of renderers, Nodes turns their render data into render
 * nodes, and a batch function or a node's own callback draws them. The order matters, because
 * nodes copy what Submit stored, and drawing waits for the jobs whose output some tests then read
 * byte by byte. The fixtures are parameterised by worker count, so the same expectations hold with
 * and without parallel jobs. A derived fixture adds a shader and material that let mesh particles
 * be drawn as instances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleBufferPool.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// No object made here is given this ID. Being nonzero is enough for a renderer to be submitted,
// whereas ID 0 counts as no material and schedules nothing, as the unmaterialed renderer below
// shows.
constexpr int32_t kSubmissionMaterialID = 4242;

// Parameterised by the job worker count.
class ParticleSubmissionTest : public ParticleSystemComponentTest, public testing::WithParamInterface<int>
{
protected:
    // Adds the mesh class to those of the base fixture, since MakeSubmissionMesh creates Mesh
    // objects.
    void RegisterMoreTestClasses() override
    {
        ParticleSystemComponentTest::RegisterMoreTestClasses();
        RegisterMeshClass();
    }
    // The worker count is set before the job system starts, so that it starts with that many
    // workers. The device is installed before the stencil states are created, and the capabilities
    // are reset so that a test begins from the defaults whatever an earlier one changed.
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        ParticleSystemComponentTest::SetUp();
        ResetGraphicsCaps();
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        SetRenderBufferManager(&m_Buffers);
        ParticleSystemRenderer::CreateMaskStencilStates();
    }
    void TearDown() override
    {
        // Every geometry job ends before the buffers go.
        m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        // Fence bookkeeping is cleared only after the wait above has used its count. The buffers
        // and stencil states are then released while the device is still installed, and the job
        // system goes last because the steps before it may still involve jobs.
        GfxGeometryJobs::Get().Reset();
        ReleaseAllTransientBuffers();
        m_Buffers.Cleanup();
        ParticleSystemRenderer::ReleaseMaskStencilStates();
        ParticleSystemComponentTest::TearDown();
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        SetRenderBufferManager(nullptr);
        SetGfxDevice(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    // A system with `count` particles of size 1 along x, and its renderer.
    ParticleSystemRenderer* MakeParticles(int count, int renderMode = ParticleSystemRenderer::kRenderBillboard)
    {
        // The renderer is looked up first and added only when the system's object has none, so the
        // helper works with either kind of object and never adds a second renderer.
        ParticleSystem* system = MakeSystem("fx");
        std::vector<ScriptParticle> records;
        // The loop index becomes the position along x, so the first particle sits at the origin.
        // The corner checks in the tests rely on that.
        for (int i = 0; i < count; ++i)
            records.push_back(MakeRecord(float(i)));
        // With a count of 0 the system is left without particles, which gives the tests a renderer
        // that is submitted but has nothing to draw.
        if (count > 0)
            system->SetParticles(records.data(), count, 0);
        ParticleSystemRenderer* renderer = system->GetGameObject()->QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            renderer = Add<ParticleSystemRenderer>(system->GetGameObject());
        renderer->renderMode = renderMode;
        // A material reference to draw with (the node falls back to the default material's
        // data for one that does not load).
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterialID(kSubmissionMaterialID, 0);
        renderer->SetStreamLayoutHash(0);
        return renderer;
    }

    // A readable mesh of `vertices` positions with one triangle.
    Mesh* MakeSubmissionMesh(uint32_t vertices, int32_t indexFormat)
    {
        // The vertex count and the index count are independent: a mesh of 1000 vertices still has
        // only the indices 0, 1 and 2. That lets a test reach a vertex limit with few indices. At
        // least three vertices are needed for the triangle to be valid.
        Mesh* mesh = NewObject<Mesh>();
        mesh->ResizeVertices(vertices, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        SubMesh part;
        part.indexCount = 3;
        part.topology = kMeshTopologyTriangles;
        const uint32_t wide[3] = {0, 1, 2};
        const uint16_t narrow[3] = {0, 1, 2};
        // SetIndexData takes the index format and the array separately, so the array's element
        // width has to match the format. Both arrays describe the same triangle.
        if (indexFormat == kMeshIndexFormat32)
            mesh->SetIndexData(kMeshIndexFormat32, wide, 3, &part, 1);
        else
            mesh->SetIndexData(kMeshIndexFormat16, narrow, 3, &part, 1);
        mesh->RecalculateBounds();
        return mesh;
    }

    // The type's callback, as the camera loop runs it, with a camera 10 units up the z
    // axis looking down it (no size limit applies at that distance).
    void Submit(std::initializer_list<ParticleSystemRenderer*> renderers)
    {
        // The cast to BaseRenderer happens before the pointer becomes void*. A void* carries no
        // type, so an offset between the renderer and its base could not be corrected afterwards.
        std::vector<void*> list;
        for (ParticleSystemRenderer* renderer : renderers)
            list.push_back(static_cast<BaseRenderer*>(renderer));
        RendererCallbackCameraData camera;
        camera.worldToCamera = Matrix4x4f::identity;
        camera.worldToCamera.Get(2, 3) = -10.0f;
        camera.projection = Matrix4x4f::identity;
        GetGlobalCallbacks().rendererTypeCallbacks[7].Invoke(list.data(), list.size(), &camera);
    }

    // One node per renderer that has something to draw.
    struct Nodes
    {
        RenderNodeQueue queue;
        // Declared after the queue because it is initialised from the queue's page allocator.
        // Members are destroyed in reverse order, so the scratch goes before the allocator it
        // draws on.
        PagedScratchBuffer scratch;

        Nodes() { scratch.Initialize(queue.pageAllocator); }
        // Appends an empty node and lets the renderer fill it at that index. When the renderer
        // declines with a negative index the node is removed again, so indices stay dense: after
        // two accepted renderers and one refused, the queue holds nodes 0 and 1. The array's
        // address is taken after the append, which may have moved the nodes.
        int32_t Add(ParticleSystemRenderer& renderer)
        {
            queue.nodes.emplace_back();
            RenderNodePrepareContext context;
            context.nodeIndex = uint32_t(queue.nodes.size() - 1);
            context.scratch = &scratch;
            const int32_t index = renderer.AddAsRenderNode(queue.nodes.data(), context);
            if (index < 0)
                queue.nodes.pop_back();
            return index;
        }
    };

    // The device and the buffer manager are installed as globals by address in SetUp and withdrawn
    // in TearDown, so no global points into a fixture that has been destroyed.
    RecordingGfxDevice m_Device;
    RenderBufferManager m_Buffers;
};

uint32_t VerticesOf(const DynamicGeometryJobRecord& job) { return job.vertexCount; }
} // namespace

// Vertex space is reserved in blocks of four quads, so 5 particles take 8 quads, or 32 vertices,
// just as 8 particles do. The last entry is the index list, sized for the largest system: 8 quads
// of 6 indices give 48. The renderer without particles adds no entry.
TEST_P(ParticleSubmissionTest, BillboardSystemsShareOneBatchAndOneQuadIndexList)
{
    ParticleSystemRenderer* five = MakeParticles(5);
    ParticleSystemRenderer* eight = MakeParticles(8);
    ParticleSystemRenderer* none = MakeParticles(0);
    Submit({five, eight, none});
    const auto& batches = m_Device.GetScheduledGeometryBatches();
    ASSERT_EQ(1u, batches.size());
    ASSERT_EQ(3u, batches[0].size());
    EXPECT_EQ(32u, VerticesOf(batches[0][0]));
    EXPECT_EQ(32u, VerticesOf(batches[0][1]));
    EXPECT_EQ(36u, batches[0][0].vertexStride);
    EXPECT_EQ(0u, VerticesOf(batches[0][2]));
    EXPECT_EQ(48u, batches[0][2].indexCount);

    EXPECT_EQ(5u, five->GetRenderData().particleCount);
    EXPECT_EQ(0u, none->GetRenderData().particleCount);
    EXPECT_EQ(0u, five->GetRenderData().vertexOffset);
    // The second range starts right behind the first, at 32 vertices of 36 bytes, or byte 1152.
    // Divided by the stride this gives the base vertex 32 expected of its draw further down.
    EXPECT_EQ(32u * 36u, eight->GetRenderData().vertexOffset);
    EXPECT_EQ(five->GetRenderData().geometryFence, eight->GetRenderData().geometryFence);
    EXPECT_NE(kNoGeometryJobFence, five->GetRenderData().geometryFence);

    Nodes nodes;
    EXPECT_EQ(0, nodes.Add(*five));
    EXPECT_EQ(1, nodes.Add(*eight));
    EXPECT_EQ(-1, nodes.Add(*none)) << "nothing to draw: no node";
    const RenderNode& node = nodes.queue.nodes[0];
    EXPECT_TRUE(IsParticleRenderNode(node));
    EXPECT_EQ(kParticleNodeCustomDraw, node.reservedWords[1]);
    EXPECT_EQ(five->GetBatchingKey(), node.meshKey);
    EXPECT_EQ(eight->GetBatchingKey(), node.meshKey) << "equal layouts batch";

    m_Device.ClearCalls();
    const ParticleDrawEntry entries[2] = {{0, 0}, {1, 0}};
    // Besides drawing, this waits for the batch's fence. The vertex and index bytes are read only
    // after it, since with workers the jobs might otherwise still be writing them.
    DrawQuadParticlesBatch(nodes.queue, entries, 2, 0);
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    EXPECT_EQ(0, m_Device.CountCalls("SetStencilState"));
    const auto& ranges = m_Device.GetDrawnRanges();
    ASSERT_EQ(2u, ranges.size());
    // The drawn range covers the live particles, not the reserved block: 5 quads give 30 indices
    // although 8 quads of vertices were set aside.
    EXPECT_EQ(30u, ranges[0].range.indexCount);
    EXPECT_EQ(0u, ranges[0].range.baseVertex);
    EXPECT_EQ(48u, ranges[1].range.indexCount);
    EXPECT_EQ(32u, ranges[1].range.baseVertex);

    // The jobs wrote the quads and the shared indices: the second system's first particle
    // sits at the origin with size 1.
    const uint8_t* vertices = static_cast<NullGfxBuffer*>(eight->GetRenderData().vertexBuffer)->Bytes() + eight->GetRenderData().vertexOffset;
    float corner0[3];
    std::memcpy(corner0, vertices, sizeof(corner0));
    EXPECT_NEAR(-0.5f, corner0[0], 1e-5f);
    EXPECT_NEAR(0.5f, corner0[1], 1e-5f);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(static_cast<NullGfxBuffer*>(eight->GetRenderData().indexBuffer)->Bytes());
    // The second quad of the shared list, which starts at index 6. Its corners are vertices 4 to
    // 7, and a system's base vertex moves them into that system's own range.
    const uint16_t expected[6] = {4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], indices[6 + i]) << i;
}

// A draw covers at most 16384 quads, whose 65536 vertices are just what 16-bit indices from 0 to
// 65535 can address. The 20000 particles therefore split into 16384 and 3616, the second chunk
// having base vertex 16384 x 4 = 65536. The small system follows at 80000, behind all the vertices
// of the large one. The index list stops at one full chunk, because later chunks reuse it with
// another base vertex.
TEST_P(ParticleSubmissionTest, LargeSystemsDrawInChunksOfTheSharedIndexList)
{
    ParticleSystemRenderer* stretched = MakeParticles(20000, ParticleSystemRenderer::kRenderStretch);
    ParticleSystemRenderer* small = MakeParticles(10);
    Submit({stretched, small});
    const auto& batches = m_Device.GetScheduledGeometryBatches();
    ASSERT_EQ(1u, batches.size());
    ASSERT_EQ(3u, batches[0].size());
    EXPECT_EQ(80000u, VerticesOf(batches[0][0]));
    EXPECT_EQ(16384u * 6u, batches[0][2].indexCount);

    Nodes nodes;
    nodes.Add(*stretched);
    nodes.Add(*small);
    m_Device.ClearCalls();
    const ParticleDrawEntry entries[2] = {{0, 0}, {1, 0}};
    DrawQuadParticlesBatch(nodes.queue, entries, 2, 0);
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    const auto& ranges = m_Device.GetDrawnRanges();
    ASSERT_EQ(3u, ranges.size());
    const uint32_t quads[3] = {16384, 3616, 10};
    const uint32_t bases[3] = {0, 65536, 80000};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(6 * quads[i], ranges[i].range.indexCount) << i;
        EXPECT_EQ(4 * quads[i], ranges[i].range.vertexCount) << i;
        EXPECT_EQ(bases[i], ranges[i].range.baseVertex) << i;
        EXPECT_EQ(0u, ranges[i].range.firstIndexByte) << "one index range for all";
    }
}

// A base vertex counts whole vertices, so a range has to start at a multiple of its own stride.
// The first system fills 16 vertices of 40 bytes, ending at byte 640, which is not a multiple of
// 36. The next one is 648, or vertex 18 for the second system.
TEST_P(ParticleSubmissionTest, EachSystemStartsAtAMultipleOfItsOwnStride)
{
    // 40 bytes a vertex (the built-in list and a size), then the built-in 36.
    ParticleSystemRenderer* wide = MakeParticles(1);
    const uint8_t streams[5] = {0, 1, 3, 4, 12};
    wide->SetVertexStreams(streams, 5);
    wide->useCustomVertexStreams = true;
    ParticleSystemRenderer* plain = MakeParticles(1);
    Submit({wide, plain});
    EXPECT_EQ(40u, wide->GetRenderData().vertexStride);
    EXPECT_EQ(0u, wide->GetRenderData().vertexOffset);
    // One particle reserves a block of four quads: 640 bytes, rounded up to 648.
    EXPECT_EQ(648u, plain->GetRenderData().vertexOffset);
}

// Three separate reasons for having nothing to draw: material ID 0, a custom stream list with no
// streams, and render mode None without trails. Submitted together they must not leave even an
// index list behind, and none of them gets a node.
TEST_P(ParticleSubmissionTest, EmptyLayoutsRenderModeNoneAndNoMaterialScheduleNothing)
{
    ParticleSystemRenderer* unmaterialed = MakeParticles(3);
    unmaterialed->SetMaterialID(0, 0);
    ParticleSystemRenderer* empty = MakeParticles(3);
    empty->useCustomVertexStreams = true;
    empty->SetVertexStreams(nullptr, 0);
    ParticleSystemRenderer* hidden = MakeParticles(3, ParticleSystemRenderer::kRenderNone);
    Submit({empty, hidden, unmaterialed});
    EXPECT_TRUE(m_Device.GetScheduledGeometryBatches().empty());
    Nodes nodes;
    EXPECT_EQ(-1, nodes.Add(*unmaterialed));
    EXPECT_EQ(-1, nodes.Add(*empty));
    EXPECT_EQ(-1, nodes.Add(*hidden));
}

TEST_P(ParticleSubmissionTest, MaskedRenderersBindTheirStencilStateBeforeDrawing)
{
    ParticleSystemRenderer* masked = MakeParticles(2);
    masked->maskInteraction = 2;
    Submit({masked});
    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*masked));
    m_Device.ClearCalls();
    const RenderNode& node = nodes.queue.nodes[0];
    // The call goes through the node's own callback, so the test also covers the choice of the
    // variant for mask interaction 2. The earlier batch with interaction 0 sets no stencil state
    // at all.
    node.draw(nodes.queue, 0, 0, 0);
    const std::vector<const char*>& calls = m_Device.Calls();
    int stencil = -1, draw = -1;
    for (int i = 0; i < int(calls.size()); ++i)
    {
        // Only the first occurrence of either call is kept. The -1 start values make a missing
        // call fail the checks below before the order is compared.
        if (std::strcmp(calls[i], "SetStencilState") == 0 && stencil < 0)
            stencil = i;
        if (std::strcmp(calls[i], "DrawBuffersAfterGeometryJobs") == 0 && draw < 0)
            draw = i;
    }
    ASSERT_GE(stencil, 0);
    ASSERT_GE(draw, 0);
    EXPECT_LT(stencil, draw);
    // The trail slot of a renderer without trails draws nothing.
    m_Device.ClearCalls();
    node.draw(nodes.queue, 0, 0, int(kTrailMaterialIndex));
    EXPECT_EQ(0, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
}

// Both jobs take a reference to the system's data, which keeps it alive after the system itself is
// destroyed. Releasing a job also clears its pointers.
TEST_P(ParticleSubmissionTest, TheLastJobReferenceFreesTheParticles)
{
    ParticleSystemRenderer* renderer = MakeParticles(4);
    ParticleSystem* system = renderer->GetGameObject()->QueryComponent<ParticleSystem>();
    ParticleSystemGeometryJob first, second;
    InitParticleGeometryJob(first, system);
    InitParticleGeometryJob(second, system);
    AddParticleGeometryJobReference(first);
    AddParticleGeometryJobReference(second);
    // Copied out of the job because releasing it sets its own pointer to null. The copy may be
    // read only while the second job still holds its reference.
    const ParticleSystemParticles* particles = first.particles;
    DestroyObjectImmediate(system);
    ReleaseParticleGeometryJob(first);
    EXPECT_GE(particles->GetCapacity(), 4u) << "still held by the second job";
    EXPECT_EQ(nullptr, first.particles);
    ReleaseParticleGeometryJob(second);
    EXPECT_EQ(nullptr, second.modules);
}

// Without 32-bit indices, the expanded vertices of a system must fit 16-bit ones. At 1000 vertices
// a particle 65 fit, giving 65000 vertices and 195 indices, while a 66th would pass 65536. The
// other renderer's mesh has 32-bit indices itself, so it is refused with one logged message and
// leaves no entry in the batch.
TEST_P(ParticleSubmissionTest, MeshParticlesReserveWhatFitsAndDrawOnce)
{
    GetGraphicsCaps().has32BitIndexBuffer = false;
    ParticleSystemRenderer* renderer = MakeParticles(100, ParticleSystemRenderer::kRenderMesh);
    renderer->SetMeshID(0, MakeSubmissionMesh(1000, kMeshIndexFormat16)->GetInstanceID());
    renderer->UpdateCachedMeshes();
    renderer->SetStreamLayoutHash(0);
    ParticleSystemRenderer* wide = MakeParticles(3, ParticleSystemRenderer::kRenderMesh);
    wide->SetMeshID(0, MakeSubmissionMesh(4, kMeshIndexFormat32)->GetInstanceID());
    wide->UpdateCachedMeshes();
    wide->SetStreamLayoutHash(0);
    LogCapture log;
    Submit({renderer, wide});
    EXPECT_EQ(1, log.Count(kMesh32BitIndicesMessage));
    EXPECT_EQ(0u, wide->GetRenderData().particleCount) << "a renderer that needs 32-bit indices draws no particles";
    const auto& batches = m_Device.GetScheduledGeometryBatches();
    ASSERT_EQ(1u, batches.size());
    ASSERT_EQ(1u, batches[0].size()) << "one mesh entry, no quad index list";
    EXPECT_EQ(65000u, batches[0][0].vertexCount);
    EXPECT_EQ(65u * 3u, batches[0][0].indexCount);
    EXPECT_EQ(2u, batches[0][0].indexStride);

    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*renderer));
    EXPECT_EQ(-1, nodes.Add(*wide));
    m_Device.ClearCalls();
    nodes.queue.nodes[0].draw(nodes.queue, 0, 0, 0);
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    const auto& ranges = m_Device.GetDrawnRanges();
    ASSERT_EQ(1u, ranges.size());
    EXPECT_EQ(65u * 3u, ranges[0].range.indexCount);
    EXPECT_EQ(65000u, ranges[0].range.vertexCount);
}

// The low nine bits of both 1024 and 512 are zero, so a tile count cut to that many bits or fewer
// would turn into 0 and the division by it would give infinite or undefined coordinates.
TEST_P(ParticleSubmissionTest, TileCountsBeyondTheFlagsWordNeverDivideByZero)
{
    ParticleSystemRenderer* renderer = MakeParticles(4);
    ParticleSystem* system = renderer->GetGameObject()->QueryComponent<ParticleSystem>();
    UVModule& uv = system->GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 1024;
    uv.tilesY = 512;
    Submit({renderer});
    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*renderer));
    // Drawn for its wait on the jobs, so that the vertices read below are complete.
    nodes.queue.nodes[0].draw(nodes.queue, 0, 0, 0);
    const uint8_t* vertices = static_cast<NullGfxBuffer*>(renderer->GetRenderData().vertexBuffer)->Bytes() + renderer->GetRenderData().vertexOffset;
    for (int v = 0; v < 16; ++v)
    {
        float uv2[2];
        // The two texture coordinates are the last 8 bytes of the 36-byte vertex, at offset 28.
        // The 16 vertices visited are the four corners of the four particles.
        std::memcpy(uv2, vertices + v * 36 + 28, 8);
        EXPECT_TRUE(std::isfinite(uv2[0]) && std::isfinite(uv2[1])) << v;
        EXPECT_GE(uv2[0], 0.0f) << v;
        EXPECT_LE(uv2[0], 1.0f) << v;
    }
}


namespace
{
// Switches the system's trail module to ribbons and returns the same renderer, so the call can
// wrap MakeParticles. It has to come before Submit, which sizes the trail ranges. Lit ribbons have
// wider vertices: 52 bytes instead of 24.
ParticleSystemRenderer* WithRibbons(ParticleSystemRenderer* renderer, int32_t ribbonCount, bool lit = false)
{
    TrailModule& trail = renderer->GetGameObject()->QueryComponent<ParticleSystem>()->GetModules().trail;
    trail.enabled = true;
    trail.mode = TrailModule::kModeRibbon;
    trail.ribbonCount = ribbonCount;
    trail.generateLightingData = lit;
    return renderer;
}
} // namespace

// The counts fit two vertices per particle plus two per ribbon: 10 particles in 2 ribbons give 20
// + 4 = 24, and 2 particles in 1 ribbon give 4 + 2 = 6. Trails are independent of the render mode,
// so the renderer set to None still gets a node, though its material slot 0 draws nothing.
TEST_P(ParticleSubmissionTest, TrailsHaveABatchOfTheirOwnAndDrawAsOneStripRange)
{
    ParticleSystemRenderer* hidden = WithRibbons(MakeParticles(10, ParticleSystemRenderer::kRenderNone), 2);
    ParticleSystemRenderer* lit = WithRibbons(MakeParticles(2), 1, true);
    ParticleSystemRenderer* empty = WithRibbons(MakeParticles(0), 1);
    Submit({hidden, lit, empty});
    const auto& batches = m_Device.GetScheduledGeometryBatches();
    // The billboards' batch (one system and the index list), then the trails'.
    ASSERT_EQ(2u, batches.size());
    ASSERT_EQ(2u, batches[0].size()) << "render mode None writes no particle geometry";
    ASSERT_EQ(2u, batches[1].size()) << "a system without particles has no trail entry";
    EXPECT_EQ(24u, batches[1][0].vertexCount);
    EXPECT_EQ(24u, batches[1][0].vertexStride);
    EXPECT_EQ(6u, batches[1][1].vertexCount);
    EXPECT_EQ(52u, batches[1][1].vertexStride);
    EXPECT_EQ(0u, hidden->GetRenderData().trailVertexOffset);
    EXPECT_EQ(624u, lit->GetRenderData().trailVertexOffset) << "24 x 24 = 576 rounded up to a multiple of 52";
    EXPECT_EQ(0u, empty->GetRenderData().trailVertexCount);
    EXPECT_EQ(0u, hidden->GetTrailFormat());
    EXPECT_EQ(0xFFFFFFFFu, lit->GetTrailFormat());

    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*hidden)) << "its trails are drawn";
    ASSERT_EQ(1, nodes.Add(*lit));
    EXPECT_EQ(-1, nodes.Add(*empty));
    m_Device.ClearCalls();
    const ParticleDrawEntry particles[1] = {{0, 0}};
    DrawQuadParticlesBatch(nodes.queue, particles, 1, 0);
    EXPECT_EQ(0, m_Device.CountCalls("DrawBuffersAfterGeometryJobs")) << "no particles of render mode None";

    const ParticleDrawEntry trails[1] = {{0, kTrailMaterialIndex}};
    DrawQuadParticlesBatch(nodes.queue, trails, 1, 0);
    ASSERT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    const auto& ranges = m_Device.GetDrawnRanges();
    ASSERT_EQ(1u, ranges.size());
    EXPECT_EQ(uint32_t(kPrimitiveTriangleStrip), uint32_t(ranges[0].range.topology));
    EXPECT_EQ(0u, ranges[0].range.firstVertex);
    EXPECT_EQ(24u, ranges[0].range.vertexCount);
    // Trails are drawn without indices as a single strip, so the range is given by its first
    // vertex and vertex count alone.
    EXPECT_EQ(0u, ranges[0].range.indexCount);

    m_Device.ClearCalls();
    const ParticleDrawEntry litTrail[1] = {{1, kTrailMaterialIndex}};
    DrawQuadParticlesBatch(nodes.queue, litTrail, 1, 0);
    // ClearCalls empties the call list but not the drawn ranges, so the range of the previous
    // trail draw is still at index 0 and the new one is at index 1. Its first vertex is the byte
    // offset divided by the stride, 624 / 52 = 12.
    ASSERT_EQ(2u, m_Device.GetDrawnRanges().size());
    EXPECT_EQ(12u, m_Device.GetDrawnRanges()[1].range.firstVertex);
    EXPECT_EQ(6u, m_Device.GetDrawnRanges()[1].range.vertexCount);

    // The jobs filled the ranges: the hidden system's ribbons start at a particle.
    const uint8_t* vertices = static_cast<NullGfxBuffer*>(hidden->GetRenderData().trailVertexBuffer)->Bytes();
    float first[3];
    std::memcpy(first, vertices, sizeof(first));
    EXPECT_TRUE(std::isfinite(first[0]) && std::isfinite(first[1]) && std::isfinite(first[2]));
}

// Refusing the mesh particles must not drop the whole renderer. The node still exists because of
// the trail vertices, 3 x 2 + 2 = 8, and the slot passed to its callback decides what is drawn:
// nothing for slot 0, the strip for slot 1.
TEST_P(ParticleSubmissionTest, MeshParticlesThatCannotBeDrawnKeepTheirTrails)
{
    GetGraphicsCaps().has32BitIndexBuffer = false;
    ParticleSystemRenderer* wide = WithRibbons(MakeParticles(3, ParticleSystemRenderer::kRenderMesh), 1);
    wide->SetMeshID(0, MakeSubmissionMesh(4, kMeshIndexFormat32)->GetInstanceID());
    wide->UpdateCachedMeshes();
    wide->SetStreamLayoutHash(0);
    LogCapture log;
    Submit({wide});
    EXPECT_EQ(1, log.Count(kMesh32BitIndicesMessage));
    EXPECT_EQ(8u, wide->GetRenderData().trailVertexCount);
    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*wide));
    m_Device.ClearCalls();
    nodes.queue.nodes[0].draw(nodes.queue, 0, 0, 0);
    EXPECT_EQ(0, m_Device.CountCalls("DrawBuffersAfterGeometryJobs")) << "no particles";
    nodes.queue.nodes[0].draw(nodes.queue, 0, 0, int(kTrailMaterialIndex));
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs")) << "the trails";
}

// Runs the suite without workers, with one and with eight. Tests defined further down with the
// same fixture are included too, because googletest expands the parameters only when the tests are
// registered at start-up.
INSTANTIATE_TEST_SUITE_P(Workers, ParticleSubmissionTest, testing::Values(0, 1, 8));

// In threaded mode the vertex and index buffers come from a pool that stays mapped across frames.
// The first submission only brings the pool into being; the loop then checks that later frames
// neither create buffers nor map and unmap them.
TEST_P(ParticleSubmissionTest, WithARenderThreadBatchesWriteIntoPooledBuffersThatStayMapped)
{
    const GfxThreadingMode savedMode = GetGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    ParticleSystemRenderer* five = MakeParticles(5);
    // The first frame makes the pool; it is mapped by the frame's end and serves from then.
    Submit({five});
    // A frame ends in this order: the jobs finish first, and only then do the frame-completed
    // hooks let the pool move on. The loop below closes its frames the same way.
    m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
    GetFrameCompletedHooks().Invoke();
    ASSERT_EQ(ParticleBufferPool::GetEntryCount(kParticlePoolVertex), 1u);

    for (int frame = 0; frame < 3; ++frame)
    {
        // Cleared before Submit, so the counts below cover the submission as well as the draw of
        // this frame.
        m_Device.ClearCalls();
        Submit({five});
        const ParticleRenderData& data = five->GetRenderData();
        ASSERT_NE(data.vertexBuffer, nullptr);
        EXPECT_EQ(data.vertexBuffer->GetDesc().size, ParticleBufferPool::GetEntrySize(kParticlePoolVertex, 0)) << frame;
        EXPECT_EQ(data.indexBuffer->GetDesc().size, ParticleBufferPool::GetEntrySize(kParticlePoolIndex, 0)) << frame;
        EXPECT_EQ(m_Device.CountCalls("BeginBufferWrite"), 0) << "the scheduler writes into the pool's mapping";
        EXPECT_EQ(m_Device.CountCalls("CreateBuffer"), 0) << frame;

        // Nodes hold a copy of the render data, so a new queue is built after every Submit. A node
        // from the frame before would still describe that frame's ranges.
        Nodes nodes;
        nodes.Add(*five);
        const ParticleDrawEntry entry{0, 0};
        DrawQuadParticlesBatch(nodes.queue, &entry, 1, 0);
        EXPECT_EQ(m_Device.CountCalls("EndBufferWrite"), 0) << "the jobs' end leaves the pool's buffers mapped";
        const uint8_t* vertices = static_cast<NullGfxBuffer*>(data.vertexBuffer)->Bytes() + data.vertexOffset;
        float corner0[3];
        std::memcpy(corner0, vertices, sizeof(corner0));
        EXPECT_NEAR(-0.5f, corner0[0], 1e-5f) << frame;
        EXPECT_NEAR(0.5f, corner0[1], 1e-5f) << frame;
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(static_cast<NullGfxBuffer*>(data.indexBuffer)->Bytes() + data.indexOffset);
        // The sixth index closes the first quad, 0 1 2 0 2 3. The list is read from the renderer's
        // index offset, as its place in the pooled buffer is not assumed to be the start.
        EXPECT_EQ(indices[5], 3u) << frame;
        m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        GetFrameCompletedHooks().Invoke();
    }
    // The pool is shut down while the device is still installed and before the threading mode is
    // restored, so nothing of it is carried into the next test.
    ParticleBufferPool::Shutdown();
    SetGfxThreadingMode(savedMode);
}

namespace
{
// The submission with a shader whose one pass has a procedural-instancing variant, so that
// mesh renderers with instancing on draw their particles as instances of their meshes.
class ParticleInstancedSubmissionTest : public ParticleSubmissionTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSubmissionTest::RegisterMoreTestClasses();
        RegisterShaderClasses();
        RegisterMaterialClass();
    }
    // The base fixture goes first because it installs the device and resets the capabilities,
    // which would undo the ones set at the end here. The keyword and tag registries must exist
    // before a shader is created.
    void SetUp() override
    {
        ParticleSubmissionTest::SetUp();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        InstallShaderGfxDeviceServices();
        // A pass is usable with a vertex and a fragment variant for the device's renderer.
        m_Device.SetRenderer(kGfxRendererMetal);
        SetRealGfxDevice(&m_Device);
        m_Shader = NewObject<Shader>();
        m_Shader->SetName("Test/InstancedParticles");
        m_Shader->GetParsedForm()->m_Name = "Test/InstancedParticles";
        SerializedPass& pass = m_Shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back();
        pass.m_State.m_Name = "PROCEDURAL";
        pass.m_HasProceduralInstancingVariant = true;
        // Stage 1 is the vertex program and stage 2 the fragment program. Their two bits make the
        // program mask 6, and both stages need a variant of the type that matches the renderer
        // chosen above.
        for (int stage : {1, 2})
        {
            pass.m_ProgramMask |= 1u << stage;
            SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
            variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
            variant.m_ShaderHardwareTier = 3;
        }
        // The parsed form is filled by hand, so the shader is marked for parsing and its runtime
        // form built only once the pass is complete. The material is created after that.
        m_Shader->SetNeedsParse();
        m_Shader->EnsureRuntimeShader();
        m_Material = Material::CreateMaterial(m_Shader, 0);
        // The records go to a compute buffer.
        GetGraphicsCaps().hasInstancing = true;
        GetGraphicsCaps().hasComputeShaders = true;
    }
    // Objects go in order of use: the game objects first, then the material, then the shader it
    // was made from. The base tear-down then removes the device, and the registries are destroyed
    // after it.
    void TearDown() override
    {
        // Every geometry job ends before the particles it reads go.
        m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Material);
        Object::DestroyPersistentAware(m_Shader);
        Shader::HandleErrors();
        Shader::UnloadDefaultShaders();
        ParticleSubmissionTest::TearDown();
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        ResetGfxDeviceServices();
        SetRealGfxDevice(nullptr);
    }

    // Five particles drawn as a three-index mesh with the instancing shader's material.
    ParticleSystemRenderer* MakeMeshParticles()
    {
        ParticleSystemRenderer* renderer = MakeParticles(5, ParticleSystemRenderer::kRenderMesh);
        Mesh* mesh = MakeSubmissionMesh(3, kMeshIndexFormat16);
        mesh->UploadMeshData(false); // an instanced draw reads the mesh's own buffers
        renderer->SetMeshID(0, mesh->GetInstanceID());
        renderer->UpdateCachedMeshes();
        renderer->SetMaterialID(m_Material->GetInstanceID(), 0);
        renderer->SetStreamLayoutHash(0);
        return renderer;
    }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
};
} // namespace

// The derived fixture needs its own instantiation. Tests written for the base fixture belong to
// the base suite and are not run again here.
INSTANTIATE_TEST_SUITE_P(Workers, ParticleInstancedSubmissionTest, testing::Values(0, 1, 8));

// With instancing, the particles are written as one record each into an instance buffer instead of
// being expanded into vertices, so no geometry batch appears and a separate fence guards the job.
// The draw waits for that job, uploads the records once and issues the mesh's three indices with
// five instances.
TEST_P(ParticleInstancedSubmissionTest, InstancedMeshParticlesFillTheInstanceBufferAndDrawAsInstancesOfTheirMesh)
{
    ParticleSystemRenderer* renderer = MakeMeshParticles();
    ASSERT_TRUE(renderer->UsesGPUInstancing());

    Submit({renderer});
    EXPECT_TRUE(m_Device.GetScheduledGeometryBatches().empty()) << "no vertices are expanded";
    const ParticleRenderData& data = renderer->GetRenderData();
    EXPECT_EQ(1, data.instanced);
    EXPECT_EQ(5u, data.particleCount);
    ASSERT_NE(nullptr, data.instanceBuffer);
    EXPECT_EQ(56u, data.instanceBuffer->GetStride()) << "the record of the default streams";
    EXPECT_NE(kNoGeometryJobFence, data.instancedFence);
    EXPECT_EQ(5u, data.instanceCounts[0]);

    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*renderer));
    m_Device.ClearCalls();
    nodes.queue.nodes[0].draw(nodes.queue, 0, 0, 0);
    EXPECT_EQ(1, m_Device.CountCalls("SetComputeBufferData")) << "the records reach the instance buffer when their job ends";
    EXPECT_EQ(0, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    const auto& ranges = m_Device.GetDrawnRanges();
    ASSERT_EQ(1u, ranges.size());
    EXPECT_EQ(5u, ranges[0].range.instanceCount);
    EXPECT_EQ(0u, ranges[0].range.instanceOffset);
    EXPECT_EQ(3u, ranges[0].range.indexCount);
}

// Instancing needs a compute buffer for its records, so turning off that one capability is enough
// to send the same renderer down the expanding path. All five particles are still drawn, without
// an instance buffer.
TEST_P(ParticleInstancedSubmissionTest, WithoutComputeBuffersMeshParticlesBuildTheirVerticesInstead)
{
    // Changed before the renderer is made and submitted, so that both the query and the submission
    // see the reduced capabilities.
    GetGraphicsCaps().hasComputeShaders = false;
    ParticleSystemRenderer* renderer = MakeMeshParticles();
    EXPECT_FALSE(renderer->UsesGPUInstancing());

    Submit({renderer});
    const ParticleRenderData& data = renderer->GetRenderData();
    EXPECT_EQ(0, data.instanced);
    EXPECT_EQ(nullptr, data.instanceBuffer);
    EXPECT_EQ(5u, data.particleCount);
    EXPECT_FALSE(m_Device.GetScheduledGeometryBatches().empty()) << "the particles' vertices are built";
}

