#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchTestSupport.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/UITestFixture.h"
#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using namespace UI;

namespace
{
// The real batch jobs on a canvas, with the job system at the parameter's worker count
// and the recording device keeping the buffers in memory.
class CanvasJobBatchBuilderTest : public UITest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        UITest::SetUp();
        SetGfxDevice(&m_Device);
        SetCanvasBatchBuilder(&GetCanvasJobBatchBuilder());
        m_Canvas = MakeCanvas("canvas");
        m_MaterialA = MakeGameObject("material A")->GetInstanceID();
        m_MaterialB = MakeGameObject("material B")->GetInstanceID();
        // Batches sort by material ID: A is the smaller.
        if (m_MaterialB < m_MaterialA)
            std::swap(m_MaterialA, m_MaterialB);
    }
    void TearDown() override
    {
        GetCanvasJobBatchBuilder().ReleaseBatchData(*m_Canvas);
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        for (SharedMeshData* mesh : m_Meshes)
            mesh->Release();
        UITest::TearDown();
        SetGfxDevice(nullptr);
        GfxGeometryJobs::Get().Reset();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    CanvasRenderEntry& Add(int32_t material, float x, float y, float width = 10)
    {
        m_Meshes.push_back(MakeTestQuadMesh(1));
        m_Entries.push_back(MakeTestEntry(m_Meshes.back(), material, 3, x, y, width));
        return m_Entries.back();
    }
    // The n-th entry of a grid of 100 columns, 20 units apart.
    CanvasRenderEntry& AddInGrid(int32_t material, int n) { return Add(material, 20.0f * float(n % 100), 20.0f * float(n / 100)); }
    // `count` entries of material A on that grid.
    void AddGrid(int count)
    {
        m_Entries.reserve(size_t(count));
        for (int n = 0; n < count; ++n)
            AddInGrid(m_MaterialA, n);
    }
    void Schedule(uint32_t entryCount, uint32_t vertices, uint32_t indices)
    {
        CanvasBatchSettings settings;
        settings.screenSpace = true;
        GetCanvasJobBatchBuilder().ScheduleBatchJobs(*m_Canvas, m_Entries.data(), nullptr, entryCount, vertices, indices, settings, 1.0f);
    }
    void ScheduleAll() { Schedule(uint32_t(m_Entries.size()), 4 * uint32_t(m_Entries.size()), 6 * uint32_t(m_Entries.size())); }
    CanvasBatchData& Data() { return m_Canvas->GetBatchData(); }
    const std::vector<uint8_t>& VertexBytes() { return static_cast<NullGfxBuffer*>(Data().bufferPair->vertexBuffer)->Contents(); }
    std::vector<uint16_t> Indices(size_t count)
    {
        const std::vector<uint8_t>& bytes = static_cast<NullGfxBuffer*>(Data().bufferPair->indexBuffer)->Contents();
        std::vector<uint16_t> indices(count);
        std::memcpy(indices.data(), bytes.data(), count * 2);
        return indices;
    }
    float VertexX(size_t vertex)
    {
        float x;
        std::memcpy(&x, VertexBytes().data() + vertex * 24, 4);
        return x;
    }
    // What one pass of the building steps, each on its own, makes of all entries: the
    // reference a build by the jobs must match.
    struct OnePassGeometry
    {
        size_t elementCount = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    // The batches go to `onePass`; the geometry is written into buffers of room for
    // `capacity` quads, by default one for each element. Without `depthSorted` the
    // elements are merged in the order they are collected; `linear` is the project's
    // colour space.
    OnePassGeometry BuildInOnePass(CanvasBatchData& onePass, std::optional<uint32_t> capacity = std::nullopt, bool depthSorted = true, bool linear = false)
    {
        std::vector<CanvasBatchElement> elements;
        MinMaxAABB bounds;
        for (const CanvasRenderEntry& entry : m_Entries)
            for (uint32_t k = 0; k < uint32_t(entry.drawnSubMeshCount); ++k)
            {
                CanvasBatchElement element;
                FillCanvasElement(element, entry, k, true, 1);
                if (element.valid == 0)
                    continue;
                element.elementIndex = int32_t(elements.size());
                bounds.Encapsulate(element.canvasBounds.m_Min);
                bounds.Encapsulate(element.canvasBounds.m_Max);
                elements.push_back(element);
            }
        dynamic_array<CanvasBatchElement> sorted(kMemCanvas);
        if (depthSorted)
            SortCanvasElements(elements.data(), int32_t(elements.size()), std::max(120, CanvasBoundsBucketSize(bounds, int32_t(elements.size()), 0.1f)), sorted);
        else
            sorted.assign(elements.begin(), elements.end());
        std::vector<CanvasGeometryItem> geometry(sorted.size());
        GenerateCanvasBatches(sorted.data(), int32_t(sorted.size()), CanvasDrawPropertyNames::Intern(), linear, onePass, geometry.data());
        const uint32_t quads = capacity.value_or(uint32_t(sorted.size()));
        OnePassGeometry out;
        out.elementCount = elements.size();
        out.vertices.assign(size_t(24) * 4 * quads, 0);
        out.indices.assign(size_t(6) * quads, 0);
        WriteCanvasGeometry(geometry.data(), int32_t(geometry.size()), out.vertices.data(), 4 * quads, out.indices.data(), 6 * quads, 0, linear);
        for (CanvasDrawItem& item : onePass.drawItems)
            item.properties->Release();
        return out;
    }

    // The collection is cut for the workers that can run beside this thread; a device with a
    // processor for each of them keeps the blocks the same on a machine with fewer.
    ProcessorCountScope m_Processors{8};
    RecordingGfxDevice m_Device;
    Canvas* m_Canvas = nullptr;
    int32_t m_MaterialA = 0;
    int32_t m_MaterialB = 0;
    std::vector<SharedMeshData*> m_Meshes;
    std::vector<CanvasRenderEntry> m_Entries;
};

TEST_P(CanvasJobBatchBuilderTest, EntriesBecomeBatchesAndOneBufferPairInDrawOrder)
{
    m_Entries.reserve(3);
    Add(m_MaterialA, 0, 0);
    Add(m_MaterialB, 20, 0);
    Add(m_MaterialA, 40, 0);
    ScheduleAll();
    WaitForCanvasBatchJobs(Data());

    ASSERT_EQ(2u, Data().batches.size());
    EXPECT_EQ(m_MaterialA, Data().batches[0].materialID);
    EXPECT_EQ(m_MaterialB, Data().batches[1].materialID);
    EXPECT_EQ(2, Data().drawItemsInUse);
    EXPECT_EQ(0x19u, Data().vertexChannelMask);
    EXPECT_EQ(24u * 12u, Data().bufferPair->vertexBuffer->GetBufferSize());
    EXPECT_EQ(2u * 18u, Data().bufferPair->indexBuffer->GetBufferSize());
    // Both A images, then the text; each quad's first vertex sits at its entry's x.
    EXPECT_EQ(0.0f, VertexX(0));
    EXPECT_EQ(40.0f, VertexX(4));
    EXPECT_EQ(20.0f, VertexX(8));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 1, 2, 2, 1, 3}), Indices(18));
    EXPECT_EQ(8u, Data().drawItems[1].range.baseVertex);
    EXPECT_EQ(Vector3f(0, 0, 0), Data().bounds.m_Min);
    EXPECT_EQ(Vector3f(50, 10, 0), Data().bounds.m_Max);
}

TEST_P(CanvasJobBatchBuilderTest, ElementsFromManyBlocksKeepTheHierarchyOrder)
{
    // 3000 entries make three collection blocks with workers; every seventh is
    // transparent and leaves a hole in its block.
    const int count = 3000;
    m_Entries.reserve(count);
    int drawn = 0;
    for (int n = 0; n < count; ++n)
    {
        CanvasRenderEntry& entry = AddInGrid(m_MaterialA, n);
        if (n % 7 == 0)
            entry.color.a = 0.0f;
        else
            ++drawn;
    }
    ScheduleAll();
    WaitForCanvasBatchJobs(Data());

    ASSERT_EQ(1u, Data().batches.size());
    EXPECT_EQ(1, Data().drawItemsInUse);
    EXPECT_EQ(uint32_t(drawn) * 4, Data().drawItems[0].range.vertexCount);
    size_t quad = 0;
    for (int n = 0; n < count; ++n)
    {
        if (n % 7 == 0)
            continue;
        ASSERT_EQ(20.0f * float(n % 100), VertexX(quad * 4)) << n;
        ++quad;
    }
}

TEST_P(CanvasJobBatchBuilderTest, EntriesWithSeveralSubMeshesAcrossBlocksKeepEveryElement)
{
    // Every third entry draws its quad twice, as two sub-meshes: a block's elements must
    // not run into the next block's.
    const int count = 3000;
    m_Entries.reserve(count);
    std::vector<float> quadX;
    for (int n = 0; n < count; ++n)
    {
        CanvasRenderEntry& entry = AddInGrid(m_MaterialA, n);
        quadX.push_back(20.0f * float(n % 100));
        if (n % 3 == 0)
        {
            entry.drawnSubMeshCount = 2;
            entry.subMeshes[1] = entry.subMeshes[0];
            entry.materialIDs[1] = m_MaterialA;
            quadX.push_back(20.0f * float(n % 100));
        }
    }
    const uint32_t quads = uint32_t(quadX.size());
    Schedule(uint32_t(count), 4 * quads, 6 * quads);
    WaitForCanvasBatchJobs(Data());

    ASSERT_EQ(1u, Data().batches.size());
    EXPECT_EQ(quads * 4, Data().drawItems[0].range.vertexCount);
    for (size_t quad = 0; quad < quadX.size(); ++quad)
        ASSERT_EQ(quadX[quad], VertexX(quad * 4)) << quad;
}

TEST_P(CanvasJobBatchBuilderTest, ACanvasBuiltAgainAfterItsContentChangedMatchesAFreshBuild)
{
    // The jobs keep their arrays and depth grid with the canvas from build to build; each
    // later build, larger or smaller, must come out as it would on a canvas never built.
    struct Scene
    {
        int quads;
        int materialEvery;     // every n-th quad takes material B (0: none)
        float step;            // below 10 the quads overlap
        int transparentEvery;  // every n-th quad is transparent (0: none)
    } scenes[] = {
        {3000, 0, 20, 0}, {40, 3, 6, 0}, {3000, 5, 7, 11}, {1, 0, 20, 0}, {1500, 2, 20, 4},
    };
    Canvas* fresh = MakeCanvas("fresh");
    for (const Scene& scene : scenes)
    {
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        m_Entries.clear();
        m_Entries.reserve(size_t(scene.quads));
        for (int n = 0; n < scene.quads; ++n)
        {
            const bool b = scene.materialEvery != 0 && n % scene.materialEvery == 0;
            CanvasRenderEntry& entry = Add(b ? m_MaterialB : m_MaterialA, scene.step * float(n % 100), scene.step * float(n / 100));
            if (scene.transparentEvery != 0 && n % scene.transparentEvery == 0)
                entry.color.a = 0.0f;
        }
        ScheduleAll();
        CanvasBatchSettings settings;
        settings.screenSpace = true;
        const uint32_t count = uint32_t(m_Entries.size());
        GetCanvasJobBatchBuilder().ScheduleBatchJobs(*fresh, m_Entries.data(), nullptr, count, 4 * count, 6 * count, settings, 1.0f);
        WaitForCanvasBatchJobs(Data());
        CanvasBatchData& expected = fresh->GetBatchData();
        WaitForCanvasBatchJobs(expected);

        ASSERT_EQ(expected.batches.size(), Data().batches.size()) << scene.quads;
        for (size_t b = 0; b < expected.batches.size(); ++b)
        {
            EXPECT_EQ(expected.batches[b].materialID, Data().batches[b].materialID) << scene.quads << " batch " << b;
            EXPECT_EQ(expected.batches[b].firstDrawItem, Data().batches[b].firstDrawItem) << scene.quads << " batch " << b;
            EXPECT_EQ(expected.batches[b].drawItemCount, Data().batches[b].drawItemCount) << scene.quads << " batch " << b;
        }
        ASSERT_EQ(expected.drawItemsInUse, Data().drawItemsInUse) << scene.quads;
        // Only what the draw items cover is written; a reused buffer keeps older bytes
        // past it.
        size_t drawnVertices = 0;
        size_t drawnIndices = 0;
        for (int d = 0; d < expected.drawItemsInUse; ++d)
        {
            drawnVertices += expected.drawItems[size_t(d)].range.vertexCount;
            drawnIndices += expected.drawItems[size_t(d)].range.indexCount;
            EXPECT_EQ(expected.drawItems[size_t(d)].range.baseVertex, Data().drawItems[size_t(d)].range.baseVertex) << scene.quads << " item " << d;
            EXPECT_EQ(expected.drawItems[size_t(d)].range.vertexCount, Data().drawItems[size_t(d)].range.vertexCount) << scene.quads << " item " << d;
            EXPECT_EQ(expected.drawItems[size_t(d)].range.indexCount, Data().drawItems[size_t(d)].range.indexCount) << scene.quads << " item " << d;
        }
        EXPECT_EQ(expected.bounds.m_Min, Data().bounds.m_Min) << scene.quads;
        EXPECT_EQ(expected.bounds.m_Max, Data().bounds.m_Max) << scene.quads;
        const std::vector<uint8_t>& expectedVertices = static_cast<NullGfxBuffer*>(expected.bufferPair->vertexBuffer)->Contents();
        const std::vector<uint8_t>& expectedIndices = static_cast<NullGfxBuffer*>(expected.bufferPair->indexBuffer)->Contents();
        const std::vector<uint8_t>& indices = static_cast<NullGfxBuffer*>(Data().bufferPair->indexBuffer)->Contents();
        const size_t vertexBytes = size_t(24) * drawnVertices;
        const size_t indexBytes = size_t(2) * drawnIndices;
        EXPECT_EQ(0, std::memcmp(expectedVertices.data(), VertexBytes().data(), vertexBytes)) << scene.quads;
        EXPECT_EQ(0, std::memcmp(expectedIndices.data(), indices.data(), indexBytes)) << scene.quads;
        GetCanvasJobBatchBuilder().ReleaseBatchData(*fresh);
        fresh->GetBatchData() = CanvasBatchData();
    }
    // The jobs take no references: the test's and its entry's are all there are.
    for (size_t m = m_Meshes.size() - m_Entries.size(); m < m_Meshes.size(); ++m)
        ASSERT_EQ(2, m_Meshes[m]->RefCount()) << m;
}

TEST_P(CanvasJobBatchBuilderTest, OneKeyDifferingInAnyBlockStillSortsAsOnePassDoes)
{
    // 3000 entries on a grid, collected in three blocks of 1000; each case changes one
    // batch key of some of them. Where the keys differ, the draw order is the sort's, not
    // the entries' own, however the blocks fall.
    struct Case
    {
        const char* name;
        int first;
        int count;
        void (*change)(CanvasRenderEntry&, int32_t materialB);
    } cases[] = {
        {"no key differs", 0, 0, nullptr},
        {"the first block's material", 0, 1000, [](CanvasRenderEntry& e, int32_t b) { e.materialIDs[0] = b; }},
        {"the second block's first texture", 1000, 1, [](CanvasRenderEntry& e, int32_t) { e.textureID = 1; }},
        {"a texture inside the last block", 2500, 1, [](CanvasRenderEntry& e, int32_t) { e.textureID = 1; }},
        {"the first entry's alpha-8 flag", 0, 1, [](CanvasRenderEntry& e, int32_t) { e.alpha8Texture = 1; }},
        {"the clipping of the last block", 2000, 1000,
         [](CanvasRenderEntry& e, int32_t) {
             e.rectClipping = 1;
             e.clipRect = Rectf(0, 0, 5000, 5000);
         }},
        {"one clip rectangle among clipped entries", 0, 3000,
         [](CanvasRenderEntry& e, int32_t) {
             e.rectClipping = 1;
             e.clipRect = Rectf(0, 0, e.entryIndex == 1700 ? 4000.0f : 5000.0f, 5000);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        m_Entries.clear();
        AddGrid(3000);
        for (int n = c.first; n < c.first + c.count; ++n)
        {
            m_Entries[size_t(n)].entryIndex = n;
            c.change(m_Entries[size_t(n)], m_MaterialB);
        }
        ScheduleAll();
        WaitForCanvasBatchJobs(Data());
        CanvasBatchData onePass;
        const std::vector<uint8_t> vertices = BuildInOnePass(onePass).vertices;
        ASSERT_EQ(onePass.batches.size(), Data().batches.size());
        for (size_t b = 0; b < onePass.batches.size(); ++b)
        {
            EXPECT_EQ(onePass.batches[b].materialID, Data().batches[b].materialID) << b;
            EXPECT_EQ(onePass.batches[b].drawItemCount, Data().batches[b].drawItemCount) << b;
        }
        ASSERT_EQ(onePass.drawItemsInUse, Data().drawItemsInUse);
        const std::vector<uint8_t>& written = VertexBytes();
        ASSERT_LE(vertices.size(), written.size());
        EXPECT_EQ(0, std::memcmp(vertices.data(), written.data(), vertices.size()));
    }
}

TEST_P(CanvasJobBatchBuilderTest, GeometryWrittenInRunsMatchesOnePassOverTheSameItems)
{
    // Enough entries for the geometry to be written in several runs; holes, entries with
    // two sub-meshes, two materials (so draw items with their own base vertices), tints
    // and, in the second case, buffers too short for every item. The bytes must be those
    // one pass of the building steps writes.
    const int count = 3000;
    m_Entries.reserve(count);
    uint32_t quads = 0;
    for (int n = 0; n < count; ++n)
    {
        CanvasRenderEntry& entry = AddInGrid(n % 5 == 0 ? m_MaterialB : m_MaterialA, n);
        entry.color = ColorRGBAf(float(n % 7) / 6.0f, 0.5f, 1.0f, n % 11 == 0 ? 0.0f : 1.0f);
        if (n % 11 != 0)
            ++quads;
        if (n % 3 == 0)
        {
            entry.drawnSubMeshCount = 2;
            entry.subMeshes[1] = entry.subMeshes[0];
            entry.materialIDs[1] = m_MaterialA;
            if (n % 11 != 0)
                ++quads;
        }
    }
    for (const uint32_t capacity : {quads, quads * 2 / 3})
    {
        SCOPED_TRACE(capacity);
        Schedule(uint32_t(count), 4 * capacity, 6 * capacity);
        WaitForCanvasBatchJobs(Data());

        CanvasBatchData onePass;
        const OnePassGeometry expected = BuildInOnePass(onePass, capacity);
        ASSERT_EQ(quads, expected.elementCount);
        const std::vector<uint8_t>& vertices = expected.vertices;
        const std::vector<uint16_t>& indices = expected.indices;

        ASSERT_EQ(onePass.drawItemsInUse, Data().drawItemsInUse);
        // The buffers were cleared once made; what no item reaches stays as it was.
        const std::vector<uint8_t>& written = VertexBytes();
        ASSERT_LE(vertices.size(), written.size());
        EXPECT_EQ(0, std::memcmp(vertices.data(), written.data(), vertices.size()));
        EXPECT_EQ(indices, Indices(indices.size()));
    }
}

TEST_P(CanvasJobBatchBuilderTest, TheJobsWriteTheBytesOfABuildWithoutAJobSystem)
{
    // Two canvases of several collection blocks each: one of one material (one draw item,
    // its geometry written in runs by the workers) and one of two materials in stripes
    // with holes and tints (batches merged across the blocks). First built with no job
    // system, every step on this thread, then by the jobs at the case's worker count:
    // batches, draw items, bounds and every vertex and index byte must be the same.
    const int count = 5000;
    m_Entries.reserve(2 * count);
    for (int n = 0; n < count; ++n)
        AddInGrid(m_MaterialA, n);
    for (int n = 0; n < count; ++n)
    {
        CanvasRenderEntry& entry = AddInGrid((n / 700) % 2 == 0 ? m_MaterialA : m_MaterialB, n);
        entry.color = ColorRGBAf(float(n % 7) / 6.0f, 0.5f, 1.0f, n % 13 == 0 ? 0.0f : 1.0f);
    }
    Canvas* canvases[2] = {m_Canvas, MakeCanvas("striped canvas")};
    struct Built
    {
        size_t batches = 0;
        int drawItems = 0;
        MinMaxAABB bounds;
        std::vector<uint8_t> vertices, indices;
    };
    auto build = [&](int c) {
        CanvasBatchSettings settings;
        settings.screenSpace = true;
        GetCanvasJobBatchBuilder().ScheduleBatchJobs(*canvases[c], m_Entries.data() + size_t(c) * count, nullptr, uint32_t(count), 4 * count, 6 * count,
                                                     settings, 1.0f);
        CanvasBatchData& data = canvases[c]->GetBatchData();
        WaitForCanvasBatchJobs(data);
        Built built;
        built.batches = data.batches.size();
        built.drawItems = data.drawItemsInUse;
        built.bounds = data.bounds;
        built.vertices = static_cast<NullGfxBuffer*>(data.bufferPair->vertexBuffer)->Contents();
        built.indices = static_cast<NullGfxBuffer*>(data.bufferPair->indexBuffer)->Contents();
        GetCanvasJobBatchBuilder().ReleaseBatchData(*canvases[c]);
        return built;
    };
    ShutdownJobSystem();
    CleanupJobSystem();
    const Built alone[2] = {build(0), build(1)};
    InitJobSystem();
    ASSERT_GT(GetJobQueueConcurrentWorkerCount(), 0u);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        const Built jobs = build(c);
        EXPECT_EQ(alone[c].batches, jobs.batches);
        EXPECT_EQ(alone[c].drawItems, jobs.drawItems);
        EXPECT_EQ(alone[c].bounds.m_Min, jobs.bounds.m_Min);
        EXPECT_EQ(alone[c].bounds.m_Max, jobs.bounds.m_Max);
        EXPECT_TRUE(alone[c].vertices == jobs.vertices);
        EXPECT_TRUE(alone[c].indices == jobs.indices);
    }
    EXPECT_EQ(1u, alone[0].batches);
    EXPECT_GT(alone[1].batches, 1u);
}

TEST_P(CanvasJobBatchBuilderTest, AOneKeyCanvasMakesWhatMergingItsElementsInTheirOrderMakes)
{
    // Canvases whose entries all share one batch key, collected in several blocks where
    // there are workers. Every batch field, draw range, bound bit and byte must be what
    // merging the same elements in their own order makes, in both colour spaces.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int count;
        bool linear;
        void (*change)(CanvasRenderEntry&, int n);
        // The quads the caller's totals (and so the buffers) have room for; 0 for all.
        int told = 0;
        // Whether the buffers, kept from the rows before, must have room past the totals
        // for every quad drawn.
        bool roomForAllDrawn = false;
    } cases[] = {
        // A range that does not lie within its mesh is left unwritten (the zeros every row's
        // buffers start from): vertices past the mesh's, indices past its index bytes, an
        // odd first index byte.
        {"sub-meshes outside their meshes", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             SharedMeshSubMesh& subMesh = e.subMeshes[0];
             if (n % 4 == 1)
                 subMesh.firstVertex = 1;
             else if (n % 4 == 2)
                 subMesh.firstByte = 2;
             else if (n % 4 == 3)
                 subMesh.firstByte = 1, subMesh.indexCount = 3;
         }},
        {"plain quads", 3000, false, [](CanvasRenderEntry&, int) {}},
        // Indices are rebased by where the range's first vertex lands, not the mesh's.
        {"sub-meshes from a later first vertex", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             if (n % 2 == 1)
                 e.subMeshes[0].firstVertex = 1, e.subMeshes[0].vertexCount = 3;
         }},
        // A range that starts at a later index byte and fits: the quad's second triangle.
        {"first sub-meshes from a later index byte", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             if (n % 2 == 1)
                 e.subMeshes[0].firstByte = 6, e.subMeshes[0].indexCount = 3;
         }},
        // Totals that leave out a third of the quads drawn: the buffers, kept from the
        // rows before with room for all of them, take the first 2000 quads and no more.
        {"fewer quads told than drawn", 3000, false, [](CanvasRenderEntry&, int) {}, 2000, true},
        {"holes, tints and second sub-meshes", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             e.color = ColorRGBAf(float(n % 7) / 6.0f, 0.25f, 1.0f, n % 11 == 0 ? 0.0f : 0.5f);
             e.inheritedAlpha = n % 5 == 0 ? 0.5f : 1.0f;
             if (n % 3 == 0)
             {
                 e.drawnSubMeshCount = 2;
                 e.subMeshes[1] = e.subMeshes[0];
                 e.materialIDs[1] = e.materialIDs[0];
             }
         }},
        // A screen-space canvas draws nothing of an entry whose rectangle is empty, nor of
        // a culled one, wherever it stands among the ones kept as items only; its totals
        // hold the 2000 quads drawn.
        {"empty rectangles and culled entries", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             if (n % 6 == 4)
                 e.rectMaxForm[0] = e.rectMinForm[0];
             else if (n % 6 == 5)
                 e.cull = 1;
         },
         2000},
        // Neighbours whose records share their colour bits keep the vertex colour bytes made
        // before, but not across an item of another colour written between them (one whose
        // mesh has vertex colours), nor across a change of the inherited alpha alone.
        {"neighbours sharing tints", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             e.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f);
             if (n % 6 == 1)
             {
                 e.color = ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f);
                 SharedMeshData* tinted = MakeTestQuadMesh(1, TestMeshColors::kBytes, {ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f)});
                 e.SetMeshData(tinted);
                 tinted->Release();
             }
             e.inheritedAlpha = n % 6 == 4 ? 0.5f : 1.0f;
         }},
        {"tints in a linear project", 3000, true,
         [](CanvasRenderEntry& e, int n) { e.color = ColorRGBAf(float(n % 7) / 6.0f, 0.04f, 1.5f, 0.75f); }},
        // Bounds folded block by block must keep the bits of one fold in order: a block
        // whose y bounds are all NaN adds nothing, and of equal zeros the first stays.
        {"a block of NaN y bounds and signed zeros", 3000, false,
         [](CanvasRenderEntry& e, int n) {
             if (n >= 1000 && n < 2000)
                 e.canvasBounds.m_Min.y = e.canvasBounds.m_Max.y = kNaN;
             e.canvasBounds.m_Min.z = n < 1000 ? 0.0f : -0.0f;
             e.canvasBounds.m_Max.z = n < 1000 ? -0.0f : 0.0f;
         }},
        // Totals that one draw item would hold, over blocks whose vertices together do
        // not fit one: the blocks learn only once combined that they are merged. It comes
        // before the next row, so that the element slots still hold another canvas's
        // elements and a fill the combination leaves out shows.
        {"more vertices than the totals tell", 20000, false, [](CanvasRenderEntry&, int) {}, 16000},
        {"more vertices than one draw item takes", 20000, false, [](CanvasRenderEntry&, int) {}},
        // Nothing to draw shares every key there is, yet makes no batch at all.
        {"every entry invisible", 3000, false, [](CanvasRenderEntry& e, int) { e.color.a = 0.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        m_Entries.clear();
        AddGrid(c.count);
        for (int n = 0; n < c.count; ++n)
            c.change(m_Entries[size_t(n)], n);
        SetShaderActiveColorSpaceQuery(c.linear ? +[] { return 1; } : +[] { return 0; });
        uint32_t quads = 0;
        for (const CanvasRenderEntry& entry : m_Entries)
            quads += uint32_t(entry.drawnSubMeshCount);
        const uint32_t drawnQuads = quads;
        if (c.told != 0)
            quads = uint32_t(c.told);
        // Buffers the canvas keeps from an earlier row are zeroed, as new ones are made:
        // bytes a row leaves unwritten are zeros wherever the row stands.
        if (CanvasBufferPair* pair = Data().bufferPair)
            for (GfxBuffer* buffer : {pair->vertexBuffer, pair->indexBuffer})
            {
                NullGfxBuffer& bytes = *static_cast<NullGfxBuffer*>(buffer);
                std::memset(bytes.Bytes(), 0, bytes.Contents().size());
            }
        Schedule(uint32_t(c.count), 4 * quads, 6 * quads);
        WaitForCanvasBatchJobs(Data());
        SetShaderActiveColorSpaceQuery(nullptr);
        if (c.roomForAllDrawn)
        {
            ASSERT_LE(size_t(Data().vertexStride) * 4 * drawnQuads, VertexBytes().size());
        }

        CanvasBatchData onePass;
        const OnePassGeometry reference = BuildInOnePass(onePass, quads, false, c.linear);
        const std::vector<uint8_t>& vertices = reference.vertices;
        const std::vector<uint16_t>& indices = reference.indices;

        ASSERT_EQ(onePass.batches.size(), Data().batches.size());
        for (size_t b = 0; b < onePass.batches.size(); ++b)
        {
            EXPECT_EQ(onePass.batches[b].nestedCanvas, Data().batches[b].nestedCanvas) << b;
            EXPECT_EQ(onePass.batches[b].materialID, Data().batches[b].materialID) << b;
            EXPECT_EQ(onePass.batches[b].firstDrawItem, Data().batches[b].firstDrawItem) << b;
            EXPECT_EQ(onePass.batches[b].drawItemCount, Data().batches[b].drawItemCount) << b;
        }
        ASSERT_EQ(onePass.drawItemsInUse, Data().drawItemsInUse);
        for (int d = 0; d < onePass.drawItemsInUse; ++d)
        {
            const DrawBuffersRange& expected = onePass.drawItems[size_t(d)].range;
            const DrawBuffersRange& range = Data().drawItems[size_t(d)].range;
            EXPECT_EQ(0, std::memcmp(&expected, &range, sizeof(range))) << d;
        }
        EXPECT_EQ(0, std::memcmp(&onePass.bounds, &Data().bounds, sizeof(MinMaxAABB)));
        // With nothing drawn no byte is read, and the buffers keep what was there before.
        if (onePass.drawItemsInUse == 0)
            continue;
        const std::vector<uint8_t>& written = VertexBytes();
        ASSERT_LE(vertices.size(), written.size());
        EXPECT_EQ(0, std::memcmp(vertices.data(), written.data(), vertices.size()));
        EXPECT_EQ(indices, Indices(indices.size()));
        // Past what the totals have room for, nothing is written.
        const std::vector<uint8_t>& writtenIndices = static_cast<NullGfxBuffer*>(Data().bufferPair->indexBuffer)->Contents();
        const auto zero = [](uint8_t byte) { return byte == 0; };
        EXPECT_TRUE(std::all_of(written.begin() + std::ptrdiff_t(vertices.size()), written.end(), zero));
        EXPECT_TRUE(std::all_of(writtenIndices.begin() + std::ptrdiff_t(2 * indices.size()), writtenIndices.end(), zero));
    }
}

// A whole build's bytes in one digest, to compare with one recorded earlier.
struct Digest : ByteDigest
{
    template<class T>
    void AddValue(const T& v)
    {
        Add(&v, sizeof(v));
    }
};

TEST_P(CanvasJobBatchBuilderTest, EachDrawItemTakesTheTexelSizeAndAlphaTextureOfItsFirstEntry)
{
    // Every entry has a texel size and an alpha texture of its own. None overlaps, so the
    // elements are drawn by material and then in entry order: a draw item's properties are
    // those of the first entry of its batch's material, whether the canvas makes one draw
    // item (the collection keeps the later entries as geometry items only) or is merged,
    // and whether it is collected in one block or, with workers, in several.
    struct Case
    {
        const char* name;
        int count;
        int materialBEvery;  // entry n has material B where n is a multiple; 0 for none
        bool lastIsB;
        size_t batches;
    };
    const Case cases[] = {
        {"one key, one block", 40, 0, false, 1},
        {"one key, several blocks with workers", 3000, 0, false, 1},
        {"two materials, one block", 40, 5, false, 2},
        {"two materials, several blocks with workers", 3000, 5, false, 2},
        {"one key until the last entry, one block", 40, 0, true, 2},
        {"one key until the last entry, several blocks with workers", 3000, 0, true, 2},
    };
    const int mainTexTexelSize = GetPropertyNameID("_MainTex_TexelSize");
    const int alphaTex = GetPropertyNameID("_AlphaTex");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        m_Entries.clear();
        m_Entries.reserve(size_t(c.count));
        for (int n = 0; n < c.count; ++n)
        {
            const bool materialB = (c.materialBEvery != 0 && n % c.materialBEvery == 0) || (c.lastIsB && n == c.count - 1);
            CanvasRenderEntry& entry = AddInGrid(materialB ? m_MaterialB : m_MaterialA, n);
            entry.texelSize = Vector4f(float(n), 0.5f, 2.0f * float(n), 4.0f);
            entry.alphaTextureID = 1000 + n;
            entry.entryIndex = n;
        }
        ScheduleAll();
        WaitForCanvasBatchJobs(Data());
        ASSERT_EQ(c.batches, Data().batches.size());
        for (const CanvasBatch& batch : Data().batches)
        {
            int first = 0;
            while (m_Entries[size_t(first)].materialIDs[0] != batch.materialID)
                ++first;
            ASSERT_EQ(1, batch.drawItemCount);
            const ShaderPropertySheet& sheet = *Data().drawItems[size_t(batch.firstDrawItem)].properties;
            const int texelSize = sheet.FindVectorIndex(mainTexTexelSize);
            ASSERT_GE(texelSize, 0);
            EXPECT_EQ(m_Entries[size_t(first)].texelSize, sheet.GetVector(texelSize)) << "batch of material " << batch.materialID;
            const int alpha = sheet.FindTextureValueOffset(alphaTex);
            ASSERT_GE(alpha, 0);
            EXPECT_EQ(ShaderTextureID(1000 + first), reinterpret_cast<const TexturePropertyValue*>(sheet.GetValueBuffer() + alpha)->textureID)
                << "batch of material " << batch.materialID;
        }
    }
}

TEST_P(CanvasJobBatchBuilderTest, AVariedCanvasBuildsTheBatchesAndBytesRecordedForIt)
{
    // A canvas of everything the jobs tell apart, over several collection blocks:
    // overlapping and separate quads, two materials and three textures, clipping with
    // equal and different rectangles, several sub-meshes, nested canvases, vertex
    // colours in bytes and floats, tints, transparent entries, and rotated and scaled
    // matrices; built with the plain layout and with every extra channel. The batches,
    // draw items, bounds and every written vertex and index byte are digested and
    // compared with the digests this canvas gave when they were recorded.
    struct Case
    {
        int32_t channelFlags;
        uint64_t expected;
    } cases[] = {
        {kCanvasShaderChannelsNone, 0xb06b43e2b8cdf64cull},
        {kCanvasShaderChannelNormal | kCanvasShaderChannelTangent | kCanvasShaderChannelTexCoord1 | kCanvasShaderChannelTexCoord3, 0xc5962b1511b64c10ull},
    };
    const int count = 2500;
    m_Entries.reserve(count);
    uint32_t random = 12345;
    auto next = [&random](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    uint32_t vertices = 0;
    uint32_t indices = 0;
    for (int n = 0; n < count; ++n)
    {
        const uint32_t kind = next(100);
        const uint32_t quads = 1 + next(3);
        const TestMeshColors colors = kind < 20 ? TestMeshColors::kBytes : kind < 30 ? TestMeshColors::kFloats : TestMeshColors::kNone;
        const std::vector<ColorRGBAf> values = {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.1f, 0.0f)};
        m_Meshes.push_back(MakeTestQuadMesh(quads, colors, values));
        const float x = float(next(1500));
        const float y = float(next(900));
        // One draw per statement: the order of a call's arguments is the compiler's
        // choice, and the digests were recorded with these draws in this order.
        const int32_t texture = int32_t(3 + next(3));
        const int32_t material = next(4) == 0 ? m_MaterialB : m_MaterialA;
        m_Entries.push_back(MakeTestEntry(m_Meshes.back(), material, texture, x, y, 10.0f * float(quads), 10.0f));
        CanvasRenderEntry& entry = m_Entries.back();
        if (kind % 9 == 0)
        {
            // Rotated a quarter turn about its corner and scaled.
            Matrix4x4f& m = entry.matrix;
            m.Get(0, 0) = 0.0f, m.Get(0, 1) = -1.5f, m.Get(1, 0) = 1.5f, m.Get(1, 1) = 0.0f;
            entry.UpdateCanvasBounds();
        }
        const float alpha = kind % 13 == 0 ? 0.0f : 1.0f - float(next(4)) / 8.0f;
        const float blue = float(next(5)) / 4.0f;
        const float red = float(next(8)) / 7.0f;
        entry.color = ColorRGBAf(red, 0.75f, blue, alpha);
        if (kind >= 40 && kind < 50)
        {
            entry.rectClipping = 1;
            entry.clipRect = next(2) == 0 ? Rectf(0, 0, 800, 600) : Rectf(100, 50, 400, 300);
        }
        if (kind >= 50 && kind < 55)
            entry.alpha8Texture = 1;
        if (kind >= 55 && kind < 60)
            entry.flat = 0;
        if (kind == 60)
            entry.nestedCanvas = 1;
        if (kind >= 61 && kind < 70)
        {
            entry.drawnSubMeshCount = 2;
            entry.subMeshes[1] = entry.subMeshes[0];
            entry.materialIDs[1] = m_MaterialB;
        }
        vertices += 4 * quads * uint32_t(entry.drawnSubMeshCount);
        indices += 6 * quads * uint32_t(entry.drawnSubMeshCount);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channelFlags);
        CanvasBatchSettings settings;
        settings.screenSpace = true;
        settings.channelFlags = c.channelFlags;
        GetCanvasJobBatchBuilder().ScheduleBatchJobs(*m_Canvas, m_Entries.data(), nullptr, uint32_t(count), vertices, indices, settings, 1.0f);
        WaitForCanvasBatchJobs(Data());

        Digest digest;
        uint32_t drawnVertices = 0;
        uint32_t drawnIndices = 0;
        for (const CanvasBatch& batch : Data().batches)
        {
            // Material IDs vary with the objects made before: only which one is kept.
            digest.AddValue(batch.nestedCanvas);
            digest.AddValue(batch.materialID == m_MaterialA ? 1 : batch.materialID == m_MaterialB ? 2 : 0);
            digest.AddValue(batch.firstDrawItem);
            digest.AddValue(batch.drawItemCount);
        }
        for (int d = 0; d < Data().drawItemsInUse; ++d)
        {
            const DrawBuffersRange& range = Data().drawItems[size_t(d)].range;
            digest.AddValue(range.firstIndexByte);
            digest.AddValue(range.indexCount);
            digest.AddValue(range.baseVertex);
            digest.AddValue(range.firstVertex);
            digest.AddValue(range.vertexCount);
            drawnVertices += range.vertexCount;
            drawnIndices += range.indexCount;
        }
        digest.AddValue(Data().bounds);
        const std::vector<uint8_t>& indexBytes = static_cast<NullGfxBuffer*>(Data().bufferPair->indexBuffer)->Contents();
        ASSERT_LE(size_t(Data().vertexStride) * drawnVertices, VertexBytes().size());
        ASSERT_LE(size_t(2) * drawnIndices, indexBytes.size());
        digest.Add(VertexBytes().data(), size_t(Data().vertexStride) * drawnVertices);
        digest.Add(indexBytes.data(), size_t(2) * drawnIndices);
        EXPECT_EQ(c.expected, digest.value) << std::hex << "0x" << digest.value << std::dec << " over " << Data().batches.size() << " batches, "
                                            << Data().drawItemsInUse << " draw items";
    }
}

TEST_P(CanvasJobBatchBuilderTest, ZeroCountsGiveNoBatches)
{
    Add(m_MaterialA, 0, 0);
    Schedule(1, 0, 0);
    WaitForCanvasBatchJobs(Data());
    EXPECT_TRUE(Data().batches.empty());
    EXPECT_EQ(nullptr, Data().bufferPair);

    // A canvas whose group is transparent hands over no entries: buffers, no batches.
    Schedule(0, 4, 6);
    WaitForCanvasBatchJobs(Data());
    EXPECT_TRUE(Data().batches.empty());
    EXPECT_NE(nullptr, Data().bufferPair);
}

TEST_P(CanvasJobBatchBuilderTest, BuffersAreReusedOnlyWhileTheCanvasAloneHoldsThem)
{
    Add(m_MaterialA, 0, 0);
    Add(m_MaterialA, 20, 0);
    ScheduleAll();
    WaitForCanvasBatchJobs(Data());
    CanvasBufferPair* first = Data().bufferPair;
    Schedule(1, 4, 6);  // smaller: the pair still fits
    WaitForCanvasBatchJobs(Data());
    EXPECT_EQ(first, Data().bufferPair);

    first->AddRef();  // as a batch renderer handed to a camera holds it
    const int liveBefore = m_Device.GetLiveBufferCount();
    ScheduleAll();
    WaitForCanvasBatchJobs(Data());
    EXPECT_NE(first, Data().bufferPair);
    EXPECT_EQ(liveBefore + 2, m_Device.GetLiveBufferCount());
    first->Release();
    EXPECT_EQ(liveBefore, m_Device.GetLiveBufferCount());
}

TEST_P(CanvasJobBatchBuilderTest, ABuildScheduledBeforeTheLastIsWaitedForLeavesItsGeometryWhole)
{
    // The geometry job reads its elements where the collection put them; the next build
    // of the canvas, over other and more entries, refills and grows those elements, so it
    // may only start once the job before it is done. The first build's buffers are kept
    // (as a camera would) and must hold what a build of its entries alone writes.
    AddGrid(9000);
    CanvasBatchSettings settings;
    settings.screenSpace = true;
    GetCanvasJobBatchBuilder().ScheduleBatchJobs(*m_Canvas, m_Entries.data(), nullptr, 3000, 4 * 3000, 6 * 3000, settings, 1.0f);
    CanvasBufferPair* first = Data().bufferPair;
    ASSERT_NE(nullptr, first);
    first->AddRef();
    GetCanvasJobBatchBuilder().ScheduleBatchJobs(*m_Canvas, m_Entries.data() + 3000, nullptr, 6000, 4 * 6000, 6 * 6000, settings, 1.0f);
    WaitForCanvasBatchJobs(Data());
    ASSERT_NE(first, Data().bufferPair);

    Canvas* alone = MakeCanvas("alone");
    GetCanvasJobBatchBuilder().ScheduleBatchJobs(*alone, m_Entries.data(), nullptr, 3000, 4 * 3000, 6 * 3000, settings, 1.0f);
    CanvasBatchData& expected = alone->GetBatchData();
    WaitForCanvasBatchJobs(expected);
    const std::vector<uint8_t>& kept = static_cast<NullGfxBuffer*>(first->vertexBuffer)->Contents();
    const std::vector<uint8_t>& keptIndices = static_cast<NullGfxBuffer*>(first->indexBuffer)->Contents();
    const std::vector<uint8_t>& vertices = static_cast<NullGfxBuffer*>(expected.bufferPair->vertexBuffer)->Contents();
    const std::vector<uint8_t>& indices = static_cast<NullGfxBuffer*>(expected.bufferPair->indexBuffer)->Contents();
    ASSERT_EQ(vertices.size(), kept.size());
    EXPECT_EQ(0, std::memcmp(vertices.data(), kept.data(), kept.size()));
    EXPECT_EQ(indices, keptIndices);
    first->Release();
    GetCanvasJobBatchBuilder().ReleaseBatchData(*alone);
    alone->GetBatchData() = CanvasBatchData();
}

TEST_P(CanvasJobBatchBuilderTest, ReleasingTheBatchDataLetsGoOfSheetsAndBuffers)
{
    Add(m_MaterialA, 0, 0);
    ScheduleAll();
    WaitForCanvasBatchJobs(Data());
    ShaderPropertySheet* sheet = Data().drawItems[0].properties;
    sheet->AddRef();
    const int live = m_Device.GetLiveBufferCount();
    GetCanvasJobBatchBuilder().ReleaseBatchData(*m_Canvas);
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(nullptr, Data().drawItems[0].properties);
    EXPECT_EQ(nullptr, Data().bufferPair);
    EXPECT_EQ(live - 2, m_Device.GetLiveBufferCount());
    sheet->Release();
    // The jobs took no mesh references of their own.
    EXPECT_EQ(2, m_Meshes[0]->RefCount());
}

TEST_P(CanvasJobBatchBuilderTest, ReleasingAfterTheDeviceIsGoneStillWaitsForTheGeometryJob)
{
    // The geometry job reads the job state the canvas keeps; releasing the batch data
    // frees that state, so it must wait for the job even when no device is left to end
    // the job's fence.
    AddGrid(3000);
    ScheduleAll();
    SetGfxDevice(nullptr);
    GetCanvasJobBatchBuilder().ReleaseBatchData(*m_Canvas);
    SetGfxDevice(&m_Device);
    EXPECT_EQ(kNoGeometryJobFence, Data().geometryJobFence);
    EXPECT_EQ(nullptr, Data().jobState);
    // The jobs took no mesh references of their own.
    for (SharedMeshData* mesh : m_Meshes)
        ASSERT_EQ(2, mesh->RefCount());
}

// A job chained after the canvas's geometry job that grows the fence table, which takes
// the table's lock exclusively.
void GrowFenceTable(void*)
{
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    table.Reserve(table.GetCapacity() + GfxGeometryJobs::kEntriesPerBlock);
}

TEST_P(CanvasJobBatchBuilderTest, WaitingWithoutADeviceDoesNotHoldTheFenceTableAgainstTheJobs)
{
    // The wait may only start once the table's lock is let go: a job that needs the lock
    // exclusively would otherwise wait for the waiting thread, and it for the job.
    AddGrid(3000);
    ScheduleAll();
    ASSERT_NE(kNoGeometryJobFence, Data().geometryJobFence);
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    const uint32_t capacity = table.GetCapacity();
    ASSERT_TRUE(table.WithEntry(Data().geometryJobFence, [](GfxGeometryJobs::Entry& entry) { ScheduleChainedJob(entry.jobs, &GrowFenceTable, nullptr); }));
    SetGfxDevice(nullptr);
    GetCanvasJobBatchBuilder().ReleaseBatchData(*m_Canvas);
    SetGfxDevice(&m_Device);
    EXPECT_EQ(capacity + GfxGeometryJobs::kEntriesPerBlock, table.GetCapacity());
    for (SharedMeshData* mesh : m_Meshes)
        ASSERT_EQ(2, mesh->RefCount());
}

INSTANTIATE_TEST_SUITE_P(Workers, CanvasJobBatchBuilderTest, ::testing::Values(0, 2));

TEST(CanvasJobBatchBlocks, BlockCountFollowsWorkersAndEntries)
{
    struct Case
    {
        uint32_t entries;
        uint32_t workers;
        int blocks;
    } cases[] = {
        {0, 2, 0}, {5000, 0, 1}, {100, 2, 1}, {5000, 2, 5}, {100000, 2, 6}, {100000, 10, 16}, {1025, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.blocks, CanvasCollectBlockCount(c.entries, c.workers)) << c.entries << " entries, " << c.workers << " workers";
}
} // namespace
