/*
 * Merges tilemap chunk sub-meshes that share a texture and vertex layout into larger batches and
 * draws them from shared dynamic buffers. DrawTilemapChunks feeds its lists in order to a
 * BatchDrawer: DrawList gathers sub-meshes into open batches, Submit turns a batch into job
 * records, and Finish reserves the buffers, schedules the jobs and issues the draws. The jobs
 * write world-space vertices, so the stride, channel and writer functions must agree on one
 * layout. The mask stencil states sit in a static table that stays null until it is created.
 */
#include "Modules/Tilemap/TilemapChunkDrawing.h"

#include <cstring>
#include <vector>

#include "Modules/Tilemap/TilemapChunks.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The draw-batch limits: a batch is drawn before it would reach either.
constexpr uint32_t kBatchVertexLimit = 65535;
// Reaching the limit counts as too much: a batch of 3600 indices is submitted before a sub-mesh of
// 400 joins it. A sub-mesh that is over a limit by itself still goes through, alone in its batch.
constexpr uint32_t kBatchIndexLimit = 4000;

// Indexed by the mask interaction value, so the values must stay within 0 to 2.
DeviceStencilState* s_MaskStencilStates[3] = {nullptr, nullptr, nullptr};

struct QueuedSubMesh
{
    // Kept per sub-mesh, because one batch can hold sub-meshes of several tilemaps with different
    // transforms.
    Matrix4x4f localToWorld;
    const TilemapChunkSubMesh* subMesh;
    // Holds one reference until the batch's geometry jobs are done.
    TilemapChunkMesh* mesh;
};

struct DrawBatch
{
    uint32_t textureID = 0;
    uint32_t channels = kTilemapChunkBaseChannels;
    // Taken from the sub-mesh that opened the batch; later ones match it by texture ID.
    Vector4f texelSize{0, 0, 0, 0};
    int32_t maskInteraction = 0;
    // Both totals include sub-meshes that Submit later skips as empty, so they are upper bounds of
    // what is drawn.
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    std::vector<QueuedSubMesh> queued;
};

// The geometry jobs of one draw step's batches: one job per queued sub-mesh, each writing
// its vertices in world space and its indices moved by the vertices of its batch before it.
struct BatchGeometryWork
{
    // The four arrays run in parallel: entry i of each belongs to the same sub-mesh. They must not
    // grow once the jobs are scheduled, as the jobs read them by index.
    std::vector<QueuedSubMesh> queued;
    std::vector<uint32_t> firstVertex;
    std::vector<uint32_t> channels;
    std::vector<DynamicGeometryJobRecord> records;

    static void RunOne(void* userData, uint32_t index)
    {
        const BatchGeometryWork& work = *static_cast<const BatchGeometryWork*>(userData);
        const DynamicGeometryJobRecord& record = work.records[index];
        if (record.vertices == nullptr || record.indices == nullptr)
            return;
        const QueuedSubMesh& item = work.queued[index];
        WriteTilemapBatchVertices(*item.subMesh, item.localToWorld, work.channels[index], record.vertices);
        uint16_t* outIndices = static_cast<uint16_t*>(record.indices);
        // If the sub-meshes before this one in the batch hold 40 vertices, its index 3 is written
        // as 43. The first sub-mesh has base 0, and DrawList keeps joined batches below 65535
        // vertices, so the sum fits 16 bits.
        const uint32_t base = work.firstVertex[index];
        for (uint16_t source : item.subMesh->indices)
            *outIndices++ = static_cast<uint16_t>(source + base);
    }
    // Gives back one mesh reference per queued entry. Call it only when no job can still read the
    // work: before scheduling, or after the fence has been waited for.
    static void Free(void* userData)
    {
        BatchGeometryWork* work = static_cast<BatchGeometryWork*>(userData);
        for (const QueuedSubMesh& item : work->queued)
            item.mesh->Release();
        delete work;
    }
};

// A submitted batch waiting for its draw: its records in the work and its state.
struct PendingDraw
{
    uint32_t textureID;
    Vector4f texelSize;
    int32_t maskInteraction;
    uint32_t channels;
    // Index of the batch's first entry in the work's arrays; its other records follow directly.
    uint32_t firstRecord;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// The vertex bytes one draw step's jobs may write before its draws are issued.
constexpr uint64_t kPendingVertexBytes = 16ull * 1024 * 1024;

class BatchDrawer
{
public:
    explicit BatchDrawer(GfxDevice& device)
        : m_Device(device), m_MainTex(GetPropertyNameID("_MainTex")), m_MainTexTexelSize(GetPropertyNameID("_MainTex_TexelSize"))
    {
    }
    // Covers work that was submitted but never finished; no jobs have been scheduled for it, so it
    // can be freed without a wait.
    ~BatchDrawer()
    {
        if (m_Work != nullptr)
            BatchGeometryWork::Free(m_Work);
    }

    // The batch joins the step's geometry jobs; its draw follows in order when the step
    // ends, so that all batches share one fence and one wait.
    void Submit(DrawBatch& batch)
    {
        if (batch.queued.empty())
            return;
        const uint32_t stride = TilemapBatchVertexStride(batch.channels);
        // The extra stride leaves room for aligning the batch's start. After 240 bytes of 24-byte
        // vertices, a batch with stride 36 starts at byte 252, which costs 12 bytes of padding.
        const uint64_t bytes = uint64_t(batch.vertexCount) * stride + stride;
        // Ends the current step first if this batch would overrun the budget. A batch larger than
        // the whole budget is still accepted, as the first of a new step.
        if (m_Work != nullptr && m_PendingBytes + bytes > kPendingVertexBytes)
            Finish();
        if (m_Work == nullptr)
            m_Work = new BatchGeometryWork();
        PendingDraw draw{batch.textureID, batch.texelSize, batch.maskInteraction, batch.channels, uint32_t(m_Work->records.size()), 0, 0};
        for (QueuedSubMesh& item : batch.queued)
        {
            const TilemapChunkSubMesh& subMesh = *item.subMesh;
            if (subMesh.vertices.empty() || subMesh.indices.empty())
            {
                // An empty sub-mesh never enters the work, so Free would not see it and its
                // reference has to be given back here.
                item.mesh->Release();
                continue;
            }
            DynamicGeometryJobRecord record;
            record.vertexCount = static_cast<uint32_t>(subMesh.vertices.size());
            record.indexCount = static_cast<uint32_t>(subMesh.indices.size());
            record.vertexStride = stride;
            record.indexStride = 2;
            m_Work->records.push_back(record);
            // Stored before the count grows: sub-meshes of 40, 60 and 20 vertices get the bases 0,
            // 40 and 100.
            m_Work->firstVertex.push_back(draw.vertexCount);
            m_Work->channels.push_back(batch.channels);
            m_Work->queued.push_back(item);
            draw.vertexCount += record.vertexCount;
            draw.indexCount += record.indexCount;
        }
        // A batch whose sub-meshes were all empty added no record, so its firstRecord would name
        // another batch's record or none at all.
        if (draw.vertexCount != 0)
        {
            m_Pending.push_back(draw);
            m_PendingBytes += bytes;
            m_IndexTotal += draw.indexCount;
        }
        // The references now belong to the work or were released above, so clearing the raw
        // pointers drops none. The batch keeps its texture and channels and can be filled again.
        batch.queued.clear();
        batch.vertexCount = 0;
        batch.indexCount = 0;
    }

    // Schedules the pending batches' jobs under one fence and draws them in order.
    void Finish()
    {
        // The pending state is moved to locals and reset first, so that every return below leaves
        // the drawer ready for a new step.
        BatchGeometryWork* work = m_Work;
        m_Work = nullptr;
        std::vector<PendingDraw> pending;
        pending.swap(m_Pending);
        const uint64_t vertexBytes = m_PendingBytes;
        const uint32_t indexTotal = m_IndexTotal;
        m_PendingBytes = 0;
        m_IndexTotal = 0;
        if (work == nullptr)
            return;
        const uint32_t baseStride = TilemapBatchVertexStride(kTilemapChunkBaseChannels);
        // The space is reserved in whole base vertices, rounded up: at 24 bytes each, 1000 bytes
        // become 42 vertices, or 1008 bytes.
        GfxBuffer* vertexChunk = pending.empty() ? nullptr : m_Device.ReserveDynamicBufferSpace(0, uint32_t((vertexBytes + baseStride - 1) / baseStride), baseStride);
        GfxBuffer* indexChunk = pending.empty() ? nullptr : m_Device.ReserveDynamicBufferSpace(1, indexTotal, 2);
        // Also taken when nothing is pending, so at least one record exists below. If a
        // reservation fails, this step's batches are dropped undrawn.
        if (vertexChunk == nullptr || indexChunk == nullptr)
        {
            BatchGeometryWork::Free(work);
            return;
        }
        const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
        const std::vector<DynamicGeometryJobRecord>& records = work->records;
        // The work is freed here once the jobs have ended, as the draws still read where
        // its records were written.
        m_Device.ScheduleDynamicGeometryJobs(fence, &BatchGeometryWork::RunOne, nullptr, nullptr, work, work->records.data(),
                                             static_cast<uint32_t>(work->records.size()), vertexChunk, indexChunk);
        // The records were laid out one after another from the start of each chunk, every
        // write aligned to its stride: a batch starts where its first record's writes do.
        const uint8_t* vertexBase = static_cast<const uint8_t*>(records[0].vertices);
        const uint8_t* indexBase = static_cast<const uint8_t*>(records[0].indices);
        GeometryJobFence waitFor = fence;
        for (const PendingDraw& draw : pending)
        {
            const DynamicGeometryJobRecord& first = records[draw.firstRecord];
            // A batch without written space is skipped and leaves waitFor as it is, so the fence
            // is still waited for later.
            if (vertexBase == nullptr || indexBase == nullptr || first.vertices == nullptr || first.indices == nullptr)
                continue;
            const uint32_t stride = TilemapBatchVertexStride(draw.channels);
            ShaderPropertySheet properties(kMemTempAlloc);
            properties.SetTextureIDWithSize(TexturePropertyName(m_MainTex), draw.textureID, int(draw.texelSize.z), int(draw.texelSize.w), draw.texelSize.x,
                                            draw.texelSize.y);
            properties.SetVector(m_MainTexTexelSize, draw.texelSize);
            m_Device.SetShaderPropertiesCopied(properties);
            if (draw.maskInteraction != kSpriteMaskInteractionNone)
                m_Device.SetStencilState(GetTilemapMaskStencilState(draw.maskInteraction), 1);
            GeometryJobDrawArgs args;
            args.indexBuffer = indexChunk;
            args.indexSize = 2;
            args.vertexBuffer = vertexChunk;
            args.vertexStride = stride;
            // Offsets count vertices of this batch's own stride, not bytes: a batch at byte 252
            // with stride 36 starts at vertex 7. The division is exact only because the writes are
            // aligned to the stride.
            args.vertexOffset = uint32_t((static_cast<const uint8_t*>(first.vertices) - vertexBase) / stride);
            args.indexOffset = uint32_t((static_cast<const uint8_t*>(first.indices) - indexBase) / 2);
            args.declaration = m_Device.GetVertexDeclaration(TilemapBatchVertexChannels(draw.channels));
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.indexCount = draw.indexCount;
            range.vertexCount = draw.vertexCount;
            // The first draw ends the jobs; the others find them ended.
            m_Device.DrawBuffersAfterGeometryJobs(waitFor, args, &range, 1);
            waitFor = kNoGeometryJobFence;
            ++m_Draws;
        }
        // If every draw was skipped, waitFor still holds the real fence, and this wait keeps the
        // work from being freed under running jobs.
        m_Device.WaitOnGeometryJobFence(waitFor);
        BatchGeometryWork::Free(work);
    }

    void SubmitAll()
    {
        for (DrawBatch& batch : m_Open)
            Submit(batch);
        m_Open.clear();
    }

    // Between lists at most one batch stays open, so looking at the front one is enough to detect
    // a change of mask interaction. Within a list, sub-meshes are grouped by texture rather than
    // drawn strictly in chunk order.
    void DrawList(const TilemapChunkDrawList& list)
    {
        if (!m_Open.empty() && m_Open.front().maskInteraction != list.maskInteraction)
            SubmitAll();
        uint32_t lastTexture = 0;
        for (TilemapChunkMesh* mesh : list.chunks)
        {
            // Must come before subMeshes is read, as chunk builds run in worker jobs.
            mesh->SyncBuild();
            for (const TilemapChunkSubMesh& subMesh : mesh->subMeshes)
            {
                DrawBatch& batch = BatchFor(subMesh, list.maskInteraction);
                const uint32_t vertices = static_cast<uint32_t>(subMesh.vertices.size());
                const uint32_t indices = static_cast<uint32_t>(subMesh.indices.size());
                // Either limit alone is enough to draw what the batch holds first: both
                // must stay inside the 16-bit indices and the index budget.
                if (!batch.queued.empty() && (batch.vertexCount + vertices >= kBatchVertexLimit || batch.indexCount + indices >= kBatchIndexLimit))
                    Submit(batch);
                // One reference per queued sub-mesh, not per mesh: a mesh with three sub-meshes is
                // held three times.
                mesh->AddRef();
                batch.queued.push_back(QueuedSubMesh{list.localToWorld, &subMesh, mesh});
                batch.vertexCount += vertices;
                batch.indexCount += indices;
                lastTexture = subMesh.textureID;
            }
        }
        // Closes all but the newest batch, so that the next list cannot join one that is drawn
        // before another texture of this list. The newest stays open only if the list also ended
        // on its texture: with textures A, B, B batch B can take sub-meshes of the next list, with
        // A, B, A both are submitted.
        if (m_Open.size() > 1)
        {
            for (size_t i = 0; i + 1 < m_Open.size(); ++i)
                Submit(m_Open[i]);
            m_Open.erase(m_Open.begin(), m_Open.end() - 1);
            if (m_Open.back().textureID != lastTexture)
                SubmitAll();
        }
    }

    uint32_t GetDrawCount() const { return m_Draws; }

private:
    // Sub-meshes join the open batch of their texture; one whose channels differ (another
    // tilemap's material asks for others) opens a batch of its own.
    DrawBatch& BatchFor(const TilemapChunkSubMesh& subMesh, int32_t maskInteraction)
    {
        // The mask interaction is not compared, because DrawList submits the open batches before
        // it changes.
        for (DrawBatch& batch : m_Open)
            if (batch.textureID == subMesh.textureID && batch.channels == subMesh.channels)
                return batch;
        DrawBatch batch;
        batch.textureID = subMesh.textureID;
        batch.channels = subMesh.channels;
        batch.texelSize = subMesh.texelSize;
        batch.maskInteraction = maskInteraction;
        m_Open.push_back(std::move(batch));
        // The reference holds only until the next batch is opened, since growing m_Open may move
        // its elements.
        return m_Open.back();
    }

    GfxDevice& m_Device;
    int32_t m_MainTex;
    int32_t m_MainTexTexelSize;
    std::vector<DrawBatch> m_Open;
    // Null between steps; created by the first Submit of a step and taken over by Finish.
    BatchGeometryWork* m_Work = nullptr;
    std::vector<PendingDraw> m_Pending;
    // An upper bound that includes alignment room, whereas m_IndexTotal is the exact number of
    // indices to reserve.
    uint64_t m_PendingBytes = 0;
    uint32_t m_IndexTotal = 0;
    uint32_t m_Draws = 0;
};
} // namespace

// With a 24-byte base vertex, a normal and two extra coordinate sets give 24 + 12 + 16 = 52 bytes.
// An added channel must also go into TilemapBatchVertexChannels and WriteTilemapBatchVertices.
uint32_t TilemapBatchVertexStride(uint32_t channels)
{
    uint32_t stride = sizeof(TilemapChunkVertex);
    if ((channels & (1u << kShaderChannelNormal)) != 0)
        stride += 12;
    if ((channels & (1u << kShaderChannelTangent)) != 0)
        stride += 16;
    return stride + 8 * TilemapChunkTexCoordSets(channels);
}

VertexChannelsInfo TilemapBatchVertexChannels(uint32_t channels)
{
    VertexChannelsInfo info;
    info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    info.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatColor, 4};
    info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
    uint32_t offset = sizeof(TilemapChunkVertex);
    if ((channels & (1u << kShaderChannelNormal)) != 0)
    {
        info.channels[kShaderChannelNormal] = ChannelInfo{0, uint8_t(offset), kVertexFormatFloat, 3};
        offset += 12;
    }
    if ((channels & (1u << kShaderChannelTangent)) != 0)
    {
        info.channels[kShaderChannelTangent] = ChannelInfo{0, uint8_t(offset), kVertexFormatFloat, 4};
        offset += 16;
    }
    // Sets are packed without gaps for absent channels: with only TexCoord1 and TexCoord3
    // requested, the latter lies 8 bytes after the former. With everything present the last offset
    // is 24 + 12 + 16 + 48 = 100, which fits the 8-bit field.
    for (int channel = kShaderChannelTexCoord1; channel <= kShaderChannelTexCoord7; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        info.channels[channel] = ChannelInfo{0, uint8_t(offset), kVertexFormatFloat, 2};
        offset += 8;
    }
    return info;
}

// The destination needs room for one stride per vertex of the sub-mesh. It runs inside geometry
// jobs and only reads the sub-mesh.
void WriteTilemapBatchVertices(const TilemapChunkSubMesh& subMesh, const Matrix4x4f& localToWorld, uint32_t channels, void* destination)
{
    const bool normals = (channels & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (channels & (1u << kShaderChannelTangent)) != 0;
    const uint32_t sets = TilemapChunkTexCoordSets(channels);
    const size_t count = subMesh.vertices.size();
    if (!normals && !tangents && sets == 0)
    {
        // The base layout is the chunk vertex itself.
        TilemapChunkVertex* out = static_cast<TilemapChunkVertex*>(destination);
        for (const TilemapChunkVertex& source : subMesh.vertices)
        {
            TilemapChunkVertex placed = source;
            const Vector3f world = localToWorld.MultiplyPoint3(Vector3f(source.position[0], source.position[1], source.position[2]));
            placed.position[0] = world.x;
            placed.position[1] = world.y;
            placed.position[2] = world.z;
            *out++ = placed;
        }
        return;
    }
    // The channels follow one another in the order of TilemapBatchVertexChannels.
    const bool haveTexCoords = subMesh.texCoords.size() >= count * sets;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i)
    {
        const TilemapChunkVertex& source = subMesh.vertices[i];
        const Vector3f world = localToWorld.MultiplyPoint3(Vector3f(source.position[0], source.position[1], source.position[2]));
        const float position[3] = {world.x, world.y, world.z};
        std::memcpy(out, position, sizeof(position));
        std::memcpy(out + 12, &source.color, 4);
        std::memcpy(out + 16, source.uv, 8);
        out += sizeof(TilemapChunkVertex);
        if (normals)
        {
            // A vertex without a stored normal gets (0, 0, -1) as it stands, not turned by the
            // matrix.
            const Vector3f normal = i < subMesh.normals.size() ? TilemapUnitDirection(localToWorld.MultiplyVector3(subMesh.normals[i]), Vector3f(0, 0, -1)) : Vector3f(0, 0, -1);
            std::memcpy(out, &normal, 12);
            out += 12;
        }
        if (tangents)
        {
            Vector4f tangent(1, 0, 0, -1);
            if (i < subMesh.tangents.size())
            {
                const Vector4f& given = subMesh.tangents[i];
                const Vector3f turned = TilemapUnitDirection(localToWorld.MultiplyVector3(Vector3f(given.x, given.y, given.z)), Vector3f(1, 0, 0));
                // Only the direction is transformed; w carries the handedness sign and is passed
                // on unchanged.
                tangent = Vector4f(turned.x, turned.y, turned.z, given.w);
            }
            std::memcpy(out, &tangent, 16);
            out += 16;
        }
        if (sets != 0)
        {
            // Coordinates are stored vertex by vertex: with two sets, vertex 5 starts at element
            // 10. If the array is too short for all vertices, every vertex gets zeros.
            if (haveTexCoords)
                std::memcpy(out, subMesh.texCoords.data() + i * sets, size_t(sets) * 8);
            else
                std::memset(out, 0, size_t(sets) * 8);
            out += size_t(sets) * 8;
        }
    }
}

uint32_t DrawTilemapChunks(GfxDevice& device, const TilemapChunkDrawList* lists, size_t count)
{
    // The jobs already apply each tilemap's localToWorld, so any other world matrix would
    // transform the vertices twice.
    device.SetWorldMatrix(Matrix4x4f::identity);
    BatchDrawer drawer(device);
    for (size_t i = 0; i < count; ++i)
        drawer.DrawList(lists[i]);
    // Must precede Finish, which draws submitted batches only; the count is complete only after
    // both.
    drawer.SubmitAll();
    drawer.Finish();
    return drawer.GetDrawCount();
}

// Without graphics the table stays null, and lookups then return null.
void CreateTilemapMaskStencilStates()
{
    if (IsNoGraphics() || !HasGfxDevice())
        return;
    for (int32_t interaction = kSpriteMaskInteractionNone; interaction <= kSpriteMaskInteractionVisibleOutsideMask; ++interaction)
        s_MaskStencilStates[interaction] = CreateMaskInteractionStencilState(interaction);
}

// Only forgets the pointers; the states themselves are not destroyed here.
void ClearTilemapMaskStencilStates()
{
    for (DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
}

// Null for a value outside 0 to 2, and for any value while the table is not filled.
const DeviceStencilState* GetTilemapMaskStencilState(int32_t interaction)
{
    return interaction >= 0 && interaction < 3 ? s_MaskStencilStates[interaction] : nullptr;
}
