// Batched drawing of mesh render nodes: static-batch groups, dynamic batches through
// geometry jobs, the instanced path and single nodes.

#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/QuadIndices.h"
#include "Runtime/Graphics/Mesh/SharedMeshBatching.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/InstancedRenderNodes.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
// Installed through SetMeshRenderNodeHooks and read by PrepareBuffers and DrawMeshRenderNodes.
// While prepareBuffers is null no node's buffers can be prepared, so the batching loop passes over
// the run without drawing.
MeshRenderNodeHooks s_Hooks;

constexpr int kHullStage = 4;
constexpr int kDomainStage = 5;
constexpr uint32_t kNormalBit = 1u << 1;
constexpr uint32_t kTangentBit = 1u << 2;

// Only renderer type 1 and types from 12 up yield their mesh; for the types between them the mesh
// field is ignored. A null result means the node cannot take part in mesh drawing, so callers test
// it before they touch the mesh.
const SharedMeshData* MeshOf(const RenderNode& node)
{
    return node.rendererType == 1 || node.rendererType >= 12 ? node.mesh : nullptr;
}

// The node's sub-mesh, clamped to the last one; the mesh has at least one.
const SharedMeshSubMesh& SubMeshOf(const SharedMeshData& mesh, uint32_t subMesh)
{
    // With three sub-meshes a request for 7 gives min(7, 2) = 2. On an empty list size() - 1 would
    // wrap to the largest size_t and index out of range, which is why callers test
    // subMeshes.empty() first.
    return mesh.subMeshes[std::min<size_t>(subMesh, mesh.subMeshes.size() - 1)];
}

bool PrepareBuffers(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& out)
{
    return s_Hooks.prepareBuffers != nullptr && s_Hooks.prepareBuffers(node, channelMask, out);
}

// Sets the node's own matrix before its callback runs, so it also replaces whatever matrix an
// earlier batch left on the device. A node without a callback draws nothing but still changes the
// matrix.
void DrawAlone(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry& entry, uint32_t channelMask)
{
    const RenderNode& node = queue.nodes[entry.node];
    device.SetWorldMatrixAndType(node.localToWorld, int(node.transformFlags));
    if (node.draw != nullptr)
        node.draw(queue, entry.node, channelMask, int(entry.subMesh));
}

// Compares only the channels in the mask, and of those only format and dimension, because these
// decide how the batch's shared declaration reads the output. Stride and offset are packed per
// entry by SourceLayoutOf instead.
bool SameChannelFormats(const SharedMeshData& a, const SharedMeshData& b, uint32_t mask)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& x = a.layout.channels[c];
        const ChannelInfo& y = b.layout.channels[c];
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

// --- The instanced path ------------------------------------------------------------------

struct InstancedMeshDraw
{
    // The caller fills this in before the instanced path starts; SetUpInstancedMesh uses it to
    // prepare the buffers, and DrawInstancedMesh then reads the buffers and the range.
    uint32_t channelMask = 0;
    PreparedMeshBuffers buffers;
    DrawBuffersRange range;
};

// Resolves one mesh and sub-mesh into buffers and a draw range that DrawInstancedMesh can reuse
// for several instance runs. Returns false before the range is touched when the node has no
// drawable mesh.
bool SetUpInstancedMesh(const RenderNode& node, uint32_t subMesh, void* userData)
{
    InstancedMeshDraw& draw = *static_cast<InstancedMeshDraw*>(userData);
    const SharedMeshData* mesh = MeshOf(node);
    if (mesh == nullptr || mesh->subMeshes.empty() || !PrepareBuffers(node, draw.channelMask, draw.buffers))
        return false;
    const SharedMeshSubMesh& sub = SubMeshOf(*mesh, subMesh);
    // Quads are drawn here from the sub-mesh's triangle list, so topology, first byte and index
    // count must switch together; mixing them would read quad indices as triangles.
    const bool quads = sub.topology == kMeshTopologyQuads;
    draw.range = DrawBuffersRange();
    draw.range.topology = quads ? kPrimitiveTriangles : GfxPrimitiveType(sub.topology);
    draw.range.firstIndexByte = quads ? sub.triangleFirstByte : sub.firstByte;
    draw.range.indexCount = quads ? sub.triangleIndexCount : sub.indexCount;
    draw.range.baseVertex = sub.baseVertex;
    draw.range.firstVertex = sub.firstVertex;
    draw.range.vertexCount = sub.vertexCount;
    return true;
}

void DrawInstancedMesh(const InstancedNodeRun& run, GfxDevice& device, void* userData)
{
    const InstancedMeshDraw& draw = *static_cast<const InstancedMeshDraw*>(userData);
    // A copy, because the instance count and offset belong to this run alone while the prepared
    // range stays as it was for the next one.
    DrawBuffersRange range = draw.range;
    range.instanceCount = run.count;
    range.instanceOffset = run.base;
    device.DrawBuffersWithIndexFormat(draw.buffers.indexBuffer, draw.buffers.streams, draw.buffers.streamCount, &range, 1, draw.buffers.declaration);
}

// --- Dynamic batches ------------------------------------------------------------------------

struct BatchEntry
{
    Matrix4x4f localToWorld;
    const uint8_t* indices = nullptr;  // the sub-mesh's first index
    const uint8_t* vertices = nullptr; // the mesh's vertex data
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t sourceIndexCount = 0;
    // Taken off each source index so that the sub-mesh counts from zero before destinationBase is
    // added. With a value of 0 and a destination base of 3, the indices 0, 1, 2 become 3, 4, 5.
    uint32_t sourceFirstVertex = 0;    // first vertex less the base vertex the indices add
    // Counted from the start of the slice and not of the job, since a single range with one base
    // draws the output of several jobs.
    uint32_t destinationBase = 0;      // the entry's first vertex within the slice
    uint64_t sourceLayout = 0;
    uint32_t flags = 0;
};

// A contiguous stretch of the slice's entries with the sizes of its output. The counts must equal
// what RunBatchJob writes, because they become the record that describes the job's memory.
struct BatchJob
{
    uint32_t firstEntry = 0;
    uint32_t entryCount = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

// Everything the jobs of one slice read; freed by the completion after the last job.
struct BatchSlice
{
    int32_t topology = kMeshTopologyTriangles;
    uint32_t stride = 0;
    std::vector<BatchEntry> entries;
    std::vector<BatchJob> jobs;
    // Runs parallel to jobs: record n describes the output memory of job n. The device is given a
    // pointer into this vector, so it is sized before scheduling and not changed afterwards.
    std::vector<DynamicGeometryJobRecord> records;
};

// Writes one job's entries back to back into the memory of the record with the same index. The
// slice is only read, so jobs of one slice can run side by side without sharing any output.
void RunBatchJob(void* userData, uint32_t index)
{
    const BatchSlice& slice = *static_cast<const BatchSlice*>(userData);
    const DynamicGeometryJobRecord& record = slice.records[index];
    const BatchJob& job = slice.jobs[index];
    uint16_t* indices = static_cast<uint16_t*>(record.indices);
    uint8_t* vertices = static_cast<uint8_t*>(record.vertices);
    // Without both output pointers the job writes nothing.
    if (indices == nullptr || vertices == nullptr)
        return;
    const bool strip = slice.topology == kMeshTopologyTriangleStrip;
    std::vector<uint16_t> triangles;
    for (uint32_t e = job.firstEntry; e < job.firstEntry + job.entryCount; ++e)
    {
        const BatchEntry& entry = slice.entries[e];
        const uint8_t* source = entry.indices;
        uint32_t count = entry.sourceIndexCount;
        // Quad indices are expanded before they are rebased: 0, 1, 2, 3 becomes 0, 1, 2, 0, 2, 3,
        // so four indices turn into six. The scratch vector is kept across entries, and source is
        // pointed at it again after the resize because that may move its storage.
        if (slice.topology == kMeshTopologyQuads)
        {
            std::vector<uint16_t> quads(count);
            std::memcpy(quads.data(), source, size_t(count) * 2);
            triangles.resize(QuadTriangleIndexCount(count));
            count = uint32_t(ConvertQuadIndicesToTriangles(quads.data(), count, triangles.data()));
            source = reinterpret_cast<const uint8_t*>(triangles.data());
        }
        // Advances by the number of indices written, which for strips includes the joining and
        // padding ones. That sum has to match what BatchIndexCount reserved for the job.
        indices += CopyIndicesWithOffset(indices, source, 0, count, entry.sourceFirstVertex, entry.destinationBase, strip);
        TransformVerticesIntoStream(vertices, entry.localToWorld, entry.vertices, entry.firstVertex, entry.vertexCount, entry.sourceLayout, entry.flags);
        // Steps by the batch's output stride, not the mesh's own, as the vertices have been
        // rewritten in the batch layout.
        vertices += size_t(entry.vertexCount) * slice.stride;
    }
}

// Takes back the ownership that DrawBatchSlice gave up with release(); nothing else deletes a
// scheduled slice.
void FreeBatchSlice(void* userData) { delete static_cast<BatchSlice*>(userData); }

// Indices an entry writes into the batch.
uint32_t BatchIndexCount(int32_t topology, uint32_t count, bool joined)
{
    if (topology == kMeshTopologyQuads)
        return uint32_t(QuadTriangleIndexCount(count));
    // An odd strip is padded by one index and a joined strip gets two more in front, so each strip
    // starts at an even position and keeps its winding. A strip of 3 followed by one of 4 takes 3
    // + 1 = 4 and then 4 + 2 = 6 indices, 10 in all.
    if (topology == kMeshTopologyTriangleStrip)
        return count + (count & 1u) + (joined && count != 0 ? 2 : 0);
    return count;
}

// The output layout of a batch: position, normal and tangent as floats, then the other
// channels of the set as the meshes hold them, in one stream.
struct BatchLayout
{
    VertexChannelsInfo output{};
    uint32_t stride = 0;
    uint32_t flags = 0;
    // Size of the block of channels from 3 up, which keeps the inner spacing of the source mesh so
    // that one offset and one length describe it.
    uint32_t otherBytes = 0;
};

// Builds the layout from the batch's first mesh; the caller has already checked that the others
// share its channel set and formats. Position is added whatever the set says. With normal and
// tangent the offsets are 0, 12 and 24, and the other channels begin at 40.
BatchLayout MakeBatchLayout(const SharedMeshData& mesh, uint32_t channelSet)
{
    BatchLayout layout;
    auto addFloat = [&](int channel, int dimension) {
        ChannelInfo& info = layout.output.channels[channel];
        info.stream = 0;
        info.offset = uint8_t(layout.stride);
        info.format = 0;
        info.dimension = uint8_t(dimension);
        layout.stride += uint32_t(dimension) * 4;
    };
    addFloat(0, 3);
    if ((channelSet & kNormalBit) != 0)
    {
        addFloat(1, 3);
        // The flags travel with each entry to the vertex transform, so they must name exactly the
        // vectors given room in the output.
        layout.flags |= kBatchTransformNormal;
    }
    if ((channelSet & kTangentBit) != 0)
    {
        addFloat(2, 4);
        layout.flags |= kBatchTransformTangent;
    }
    int firstOther = -1;
    for (int c = 3; c < kShaderChannelCount; ++c)
    {
        if ((channelSet & (1u << c)) == 0 || !mesh.layout.channels[c].IsValid())
            continue;
        const ChannelInfo& source = mesh.layout.channels[c];
        // The first channel found marks the start of the block and later ones are placed relative
        // to it, which relies on the channels lying at rising offsets in the source.
        if (firstOther < 0)
            firstOther = source.offset;
        ChannelInfo& info = layout.output.channels[c];
        info = source;
        info.stream = 0;
        // With only position before it, a 4-byte channel at source offset 24 and an 8-byte one at
        // 28 go to offsets 12 and 16. otherBytes ends as 4 + 8 = 12 and the stride as 24.
        info.offset = uint8_t(layout.stride + (source.offset - firstOther));
        layout.otherBytes = uint32_t(source.offset - firstOther) + GetBatchChannelBytes(source);
    }
    layout.stride += layout.otherBytes;
    return layout;
}

// The stride of stream 0 of a mesh: the end of its last channel there.
uint32_t StreamZeroStride(const SharedMeshData& mesh)
{
    // Channels may be listed in any offset order, so the furthest end wins: one that starts at 12
    // and takes 8 bytes gives 20. Without a valid channel in stream 0 the result is 0.
    uint32_t stride = 0;
    for (const ChannelInfo& channel : mesh.layout.channels)
        if (channel.IsValid() && channel.stream == 0)
            stride = std::max(stride, uint32_t(channel.offset) + GetBatchChannelBytes(channel));
    return stride;
}

// Computed per mesh, since meshes in one batch may differ in stride and in where their other
// channels start. The number of bytes comes from the batch layout and is the same for each entry.
uint64_t SourceLayoutOf(const SharedMeshData& mesh, uint32_t channelSet, uint32_t otherBytes)
{
    const uint32_t stride = StreamZeroStride(mesh);
    uint32_t otherOffset = 0;
    // Must pick the same first channel as MakeBatchLayout, or the copied block would not line up
    // with the output offsets. With no such channel the offset stays 0 and so does the byte count.
    for (int c = 3; c < kShaderChannelCount; ++c)
        if ((channelSet & (1u << c)) != 0 && mesh.layout.channels[c].IsValid())
        {
            otherOffset = mesh.layout.channels[c].offset;
            break;
        }
    return PackBatchSourceLayout(stride, stride, otherBytes, otherOffset);
}

// False when the device has no room for the slice's geometry, so that its nodes are drawn
// one by one instead of not at all.
bool DrawBatchSlice(GfxDevice& device, std::unique_ptr<BatchSlice> slice, VertexDeclaration* declaration, uint32_t vertexTotal, uint32_t indexTotal)
{
    // An empty slice counts as drawn, so the caller does not fall back to single draws for it.
    if (slice->jobs.empty() || vertexTotal == 0 || indexTotal == 0)
        return true;
    // Both chunks are reserved while the unique_ptr still owns the slice. If either reservation
    // fails, nothing has been scheduled and the slice is freed on return.
    GfxBuffer* vertexChunk = device.ReserveDynamicBufferSpace(0, vertexTotal, slice->stride);
    GfxBuffer* indexChunk = device.ReserveDynamicBufferSpace(1, indexTotal, 2);
    if (vertexChunk == nullptr || indexChunk == nullptr)
        return false;
    slice->records.resize(slice->jobs.size());
    for (size_t j = 0; j < slice->jobs.size(); ++j)
    {
        DynamicGeometryJobRecord& record = slice->records[j];
        record.vertexCount = slice->jobs[j].vertexCount;
        record.indexCount = slice->jobs[j].indexCount;
        record.vertexStride = slice->stride;
        record.indexStride = 2;
    }
    const GfxPrimitiveType topology = slice->topology == kMeshTopologyQuads ? kPrimitiveTriangles : GfxPrimitiveType(slice->topology);
    // Stride and topology are copied out before ownership passes on. Once the jobs are scheduled
    // their completion may delete the slice at any time, so it must not be read after that call.
    const uint32_t stride = slice->stride;
    BatchSlice* work = slice.release();
    // Ties the draw to the jobs: the same fence is given to the schedule call and to the draw,
    // which must not read the chunks before they are filled.
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    device.ScheduleDynamicGeometryJobs(fence, &RunBatchJob, &FreeBatchSlice, nullptr, work, work->records.data(), uint32_t(work->records.size()), vertexChunk, indexChunk);
    // The jobs already apply each node's matrix, so the batch is drawn with identity; a node
    // matrix here would transform the vertices twice.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    GeometryJobDrawArgs args;
    args.indexBuffer = indexChunk;
    args.indexSize = 2;
    args.vertexBuffer = vertexChunk;
    args.vertexStride = stride;
    args.declaration = declaration;
    DrawBuffersRange range;
    range.topology = topology;
    range.indexCount = indexTotal;
    range.vertexCount = vertexTotal;
    device.DrawBuffersAfterGeometryJobs(fence, args, &range, 1);
    return true;
}
}

void SetMeshRenderNodeHooks(const MeshRenderNodeHooks& hooks) { s_Hooks = hooks; }
const MeshRenderNodeHooks& GetMeshRenderNodeHooks() { return s_Hooks; }

// One matrix serves the whole group, so the sub-meshes must already share a space. The ranges come
// from BuildStaticBatchRanges, which may merge neighbours and return fewer ranges than there are
// sub-meshes.
void DrawStaticBatchRanges(GfxDevice& device, const Matrix4x4f& localToWorld, const SharedMeshSubMesh* const* subMeshes, uint32_t count, const PreparedMeshBuffers& buffers)
{
    device.SetWorldMatrixAndType(localToWorld, 0);
    // Either stage being active counts as tessellation, which is passed on because it affects how
    // the ranges are built.
    const bool tessellation = device.IsShaderStageActive(kHullStage) || device.IsShaderStageActive(kDomainStage);
    const std::vector<StaticBatchRange> ranges = BuildStaticBatchRanges(subMeshes, count, tessellation);
    if (ranges.empty())
        return;
    std::vector<DrawBuffersRange> draws(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        draws[i].topology = GfxPrimitiveType(ranges[i].topology);
        draws[i].firstIndexByte = ranges[i].firstByte;
        draws[i].indexCount = ranges[i].indexCount;
        draws[i].baseVertex = ranges[i].baseVertex;
        draws[i].firstVertex = ranges[i].firstVertex;
        draws[i].vertexCount = ranges[i].vertexCount;
    }
    device.DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, draws.data(), int(draws.size()), buffers.declaration);
}

void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* run, uint32_t count, uint32_t channelMask, uint32_t channelSet,
    int32_t topology)
{
    // The first usable mesh decides layout and declaration for the run. The nodes are expected to
    // have passed the compatibility checks in DrawMeshRenderNodes; they are not compared again
    // here.
    const SharedMeshData* firstMesh = nullptr;
    for (uint32_t i = 0; i < count && firstMesh == nullptr; ++i)
        if (run[i].node < queue.nodes.size())
            firstMesh = MeshOf(queue.nodes[run[i].node]);
    if (firstMesh == nullptr)
        return;
    const BatchLayout layout = MakeBatchLayout(*firstMesh, channelSet);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout.output);
    // Index count at which a job is closed, derived from the number of worker threads so that a
    // slice is split to suit them.
    const uint32_t budget = DynamicBatchIndexBudget(int(GetJobQueueThreadCount()));
    const bool strip = topology == kMeshTopologyTriangleStrip;
    // The meshes stay referenced until every slice has been drawn.
    std::vector<SharedMeshData*> referenced;
    // References are taken only when a releaser is installed, as they are given back through the
    // device at the end.
    const bool canRelease = HasSharedMeshDataReleaser();

    uint32_t i = 0;
    while (i < count)
    {
        // Remembers where the slice began so that its nodes can be drawn singly if the device has
        // no room.
        const uint32_t sliceStart = i;
        auto slice = std::make_unique<BatchSlice>();
        slice->topology = topology;
        slice->stride = layout.stride;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        uint32_t sliceNodes = 0;
        BatchJob job;
        // Stores the job if it has entries and starts the next one at the current end of the entry
        // list. Calling it twice in a row adds nothing, so the call after the loop is harmless
        // when a job has just been closed.
        auto closeJob = [&]() {
            if (job.entryCount != 0)
                slice->jobs.push_back(job);
            job = BatchJob();
            job.firstEntry = uint32_t(slice->entries.size());
        };
        // Skipped nodes count towards the slice limit too, so a slice covers a bounded stretch of
        // the run rather than a fixed number of entries.
        for (; i < count && sliceNodes < kDynamicBatchNodesPerSlice; ++i, ++sliceNodes)
        {
            if (run[i].node >= queue.nodes.size())
                continue;
            const RenderNode& node = queue.nodes[run[i].node];
            const SharedMeshData* mesh = MeshOf(node);
            // The jobs read vertices and indices from the mesh's memory and not from its GPU
            // buffers, so both pointers are needed.
            if (mesh == nullptr || mesh->subMeshes.empty() || mesh->indexData == nullptr || mesh->vertexData == nullptr)
                continue;
            const SharedMeshSubMesh& sub = SubMeshOf(*mesh, run[i].subMesh);
            if (sub.vertexCount == 0 || sub.indexCount == 0)
                continue;
            const uint32_t written = BatchIndexCount(topology, sub.indexCount, vertexTotal != 0);
            // The node that does not fit is left for the next slice, where its size is worked out
            // again without a join. The test for a non-empty slice lets an oversized first mesh
            // through; without it the outer loop would never advance.
            if (indexTotal + written >= kDynamicBatchMaxIndices && indexTotal != 0)
                break;
            BatchEntry entry;
            entry.localToWorld = node.localToWorld;
            entry.indices = reinterpret_cast<const uint8_t*>(mesh->indexData) + sub.firstByte;
            entry.vertices = mesh->vertexData;
            entry.firstVertex = sub.firstVertex;
            entry.vertexCount = sub.vertexCount;
            entry.sourceIndexCount = sub.indexCount;
            entry.sourceFirstVertex = sub.firstVertex - sub.baseVertex;
            // Must be read before vertexTotal grows. Three meshes of 3 vertices get the bases 0, 3
            // and 6.
            entry.destinationBase = vertexTotal;
            entry.sourceLayout = SourceLayoutOf(*mesh, channelSet, layout.otherBytes);
            entry.flags = layout.flags;
            slice->entries.push_back(entry);
            if (canRelease)
            {
                // One reference per entry, even when a mesh repeats, matched by one release per
                // element of the list.
                SharedMeshData* shared = const_cast<SharedMeshData*>(mesh);
                shared->AddRef();
                referenced.push_back(shared);
            }
            ++job.entryCount;
            job.vertexCount += sub.vertexCount;
            job.indexCount += written;
            vertexTotal += sub.vertexCount;
            indexTotal += written;
            // A strip joins onto the indices before it, so its slice stays one job.
            if (!strip && (job.entryCount == kDynamicBatchEntriesPerJob || job.indexCount >= budget))
                closeJob();
        }
        closeJob();
        // The fallback covers the run from sliceStart up to i, which leaves out the node that
        // ended the slice. It uses the pass's own mask, since these draws go through the nodes'
        // callbacks.
        if (!DrawBatchSlice(device, std::move(slice), declaration, vertexTotal, indexTotal))
            for (uint32_t k = sliceStart; k < i; ++k)
                if (run[k].node < queue.nodes.size())
                    DrawAlone(device, queue, run[k], channelMask);
    }
    // The entries hold plain pointers into the meshes' data, so the references are handed to the
    // device only after the last slice has been scheduled.
    for (SharedMeshData* mesh : referenced)
        device.ReleaseSharedMeshData(mesh);
}

// Walks the run in order and lets each node open the longest group its followers can join; the
// first that does not match opens the next one. Nodes are never reordered, so how well a run
// batches depends on its sorting.
void DrawMeshRenderNodes(GfxDevice& device, RenderNodeSet& nodes, const RenderNodeRunEntry* run, uint32_t count, const MeshBatchSettings& settings, uint32_t channelMask)
{
    if (nodes.queue == nullptr || run == nullptr || count == 0)
        return;
    const RenderNodeQueue& queue = *nodes.queue;
    // Nothing falls back from here: nodes the instanced path does not draw are not tried as
    // batches or singly.
    if (settings.instancing != nullptr)
    {
        InstancedMeshDraw draw;
        draw.channelMask = channelMask;
        DrawRenderNodesInstanced(*settings.instancing, device, nodes, reinterpret_cast<const uint8_t*>(run), count, &SetUpInstancedMesh, &DrawInstancedMesh, &draw);
        return;
    }
    auto nodeAt = [&](uint32_t i) -> const RenderNode* { return run[i].node < queue.nodes.size() ? &queue.nodes[run[i].node] : nullptr; };
    // Applied once, from the first entry, before anything is drawn; later nodes of the run do not
    // apply theirs.
    if (const RenderNode* first = nodeAt(0); first != nullptr && s_Hooks.applyCustomProperties != nullptr)
        s_Hooks.applyCustomProperties(*first, device);
    // The widened mask decides whether meshes can share a batch, while buffers are still prepared
    // with the pass's own mask.
    const uint32_t batchMask = WidenBatchChannelMask(channelMask);

    uint32_t i = 0;
    while (i < count)
    {
        const RenderNode* node = nodeAt(i);
        const SharedMeshData* mesh = node != nullptr ? MeshOf(*node) : nullptr;
        PreparedMeshBuffers buffers;
        // The mesh test comes first because a missing node also gives a null mesh, and the node is
        // dereferenced right after it.
        if (mesh == nullptr || !PrepareBuffers(*node, channelMask, buffers) || mesh->subMeshes.empty())
        {
            ++i;
            continue;
        }
        const SharedMeshSubMesh& sub = SubMeshOf(*mesh, run[i].subMesh);
        const bool strip = sub.topology == kMeshTopologyTriangleStrip;

        if (node->staticBatched)
        {
            std::vector<const SharedMeshSubMesh*> group{&sub};
            // Strips are budgeted with room for extra indices, 1 for the first and 3 for each
            // later one: strips of 5 and 4 count as 6 + 7 = 13. The 64-bit sum cannot wrap on
            // 32-bit counts.
            uint64_t indexTotal = uint64_t(sub.indexCount) + (strip ? 1 : 0);
            uint32_t j = i + 1;
            for (; j < count; ++j)
            {
                const RenderNode* next = nodeAt(j);
                if (next == nullptr || !next->staticBatched || next->staticBatchId != node->staticBatchId)
                    break;
                const SharedMeshData* nextMesh = MeshOf(*next);
                if (nextMesh == nullptr)
                    break;
                // A mesh without sub-meshes has nothing to draw, so it is passed over without
                // ending the group.
                if (nextMesh->subMeshes.empty())
                    continue;
                const SharedMeshSubMesh& nextSub = SubMeshOf(*nextMesh, run[j].subMesh);
                PreparedMeshBuffers nextBuffers;
                // One draw binds one set of buffers and one declaration, so the group ends when
                // the topology, the first vertex buffer or the channels found in it differ.
                if (nextSub.topology != sub.topology || !PrepareBuffers(*next, channelMask, nextBuffers) || nextBuffers.streams[0].buffer != buffers.streams[0].buffer ||
                    (nextBuffers.channels & channelMask) != (buffers.channels & channelMask))
                    break;
                const uint64_t added = uint64_t(nextSub.indexCount) + (strip ? 3 : 0);
                if (indexTotal + added > kStaticBatchMaxIndices)
                    break;
                indexTotal += added;
                group.push_back(&nextSub);
            }
            // The first node's matrix is used for the whole group.
            DrawStaticBatchRanges(device, node->localToWorld, group.data(), uint32_t(group.size()), buffers);
            i = j;
            continue;
        }

        // Cases in which a node neither opens nor joins a dynamic batch. Extra streams are among
        // them because the jobs read only the mesh's own vertex data.
        const bool alone = buffers.streams[0].buffer == nullptr || node->additionalStreams != nullptr || sub.topology == kMeshTopologyLineStrip ||
            uint64_t(sub.indexCount) + (strip ? 1 : 0) >= kDynamicBatchMaxIndices || !settings.dynamicBatching || (node->transformFlags & kRenderNodeNoBatching) != 0;
        if (alone || !CanDynamicBatchMesh(*mesh, batchMask, sub.vertexCount, sub.flags))
        {
            DrawAlone(device, queue, run[i], channelMask);
            ++i;
            continue;
        }

        // Later meshes must hold exactly this set, since the output layout has room for these
        // channels and no others.
        const uint32_t channelSet = mesh->channelMask & batchMask;
        uint64_t vertexTotal = sub.vertexCount;
        // A deliberate upper bound for strips, counting 3 extra for the first as well;
        // DrawDynamicBatch works out the exact numbers.
        uint64_t indexTotal = uint64_t(sub.indexCount) + (strip ? 3 : 0);
        uint32_t j = i + 1;
        for (; j < count; ++j)
        {
            const RenderNode* next = nodeAt(j);
            if (next == nullptr || next->staticBatched || (next->transformFlags & kRenderNodeNoBatching) != 0)
                break;
            if (!((next->rendererType == 1 && next->additionalStreams == nullptr) || next->rendererType >= 12))
                break;
            const SharedMeshData* nextMesh = MeshOf(*next);
            if (nextMesh == nullptr)
                break;
            if (nextMesh->subMeshes.empty())
                continue;
            const SharedMeshSubMesh& nextSub = SubMeshOf(*nextMesh, run[j].subMesh);
            if (nextSub.topology != sub.topology || !CanDynamicBatchMesh(*nextMesh, batchMask, nextSub.vertexCount, nextSub.flags))
                break;
            const uint64_t addedIndices = uint64_t(nextSub.indexCount) + (strip ? 3 : 0);
            // Tested before the sums grow, so the node that would cross a limit opens the next
            // group instead.
            if (vertexTotal + nextSub.vertexCount > kDynamicBatchMaxVertices || indexTotal + addedIndices > kDynamicBatchMaxIndices)
                break;
            // The batch does not use these buffers; the call only checks that the node can be
            // drawn with the pass's mask.
            PreparedMeshBuffers nextBuffers;
            if (!PrepareBuffers(*next, channelMask, nextBuffers) || !SameChannelFormats(*mesh, *nextMesh, batchMask) || (nextMesh->channelMask & batchMask) != channelSet)
                break;
            vertexTotal += nextSub.vertexCount;
            indexTotal += addedIndices;
        }
        // A sub-mesh without vertices or indices is dropped here when nothing followed to fill the
        // sums.
        if (vertexTotal != 0 && indexTotal != 0)
        {
            // A batch of one would cost a transform job and chunk space for no saved draw, so a
            // node without partners draws from its own buffers.
            if (j - i > 1)
                DrawDynamicBatch(device, queue, run + i, j - i, channelMask, channelSet, sub.topology);
            else
                DrawAlone(device, queue, run[i], channelMask);
        }
        i = j;
    }
}
