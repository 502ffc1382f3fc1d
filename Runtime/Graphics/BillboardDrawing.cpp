/*
 * Draws billboard nodes either one at a time through the dynamic vertex buffer or as runs whose
 * geometry is written by jobs into transient buffers. A batch is turned into entries, grouped into
 * runs that share one data record, and each run is split into jobs. Both paths write vertices with
 * WriteBillboardGeometry and send the shape's values through a property sheet. Vertices carry
 * world positions, so the world matrix is the identity. A run's jobs hold a reference on the
 * record until they are freed.
 */
#include "Runtime/Graphics/BillboardDrawing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kBillboardTwoPi = 6.2831855f;
// Indices are 16 bits wide, so a run's vertices must stay countable in them; with 65535 vertices
// the highest index is 65534.
constexpr uint32_t kMaxRunVertices = 65535;

const BillboardNodeData* NodeData(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // An index past the queue gives null. The cast is unchecked, so the index must name a
    // billboard node.
    return nodeIndex < queue.nodes.size() ? static_cast<const BillboardNodeData*>(queue.nodes[nodeIndex].rendererData) : nullptr;
}

bool IsDrawable(const BillboardNodeData* node)
{
    // The comparisons refuse zero, negative and NaN scales. The shape check comes last because it
    // walks the whole index list.
    return node != nullptr && node->data != nullptr && node->instance[0] > 0.0f && node->instance[1] > 0.0f && BillboardShapeCanDraw(*node->data);
}

BillboardInstance InstanceOf(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    // Not checked for null here, so callers must have filtered the node first.
    const BillboardNodeData& data = *NodeData(queue, nodeIndex);
    BillboardInstance instance;
    // Borrowed without a reference; whoever keeps the instance beyond the call must hold the
    // record.
    instance.data = data.data;
    instance.position = Vector3f(node.localToWorld.Get(0, 3), node.localToWorld.Get(1, 3), node.localToWorld.Get(2, 3));
    std::memcpy(instance.instance, data.instance, sizeof(instance.instance));
    return instance;
}

void ApplyDrawProperties(GfxDevice& device, const SharedBillboardData& data)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    // One entry per view, plus the info and size vectors.
    sheet.Reserve(data.imageTexCoords.size() + 2);
    FillBillboardDrawProperties(sheet, data);
    // The sheet is a local that ends with this function, hence the copying call.
    device.SetShaderPropertiesCopied(sheet);
}

// The jobs of one run: the instances, a reference on the run's asset data held until the
// last job is done, and per job its range and base vertex.
struct BillboardRunJobs
{
    SharedBillboardData* data;
    BillboardInstance* instances;
    uint32_t* firstInstance; // count + 1 entries
    DynamicGeometryJobRecord* records;
    uint32_t jobCount;

    static void RunOne(void* userData, uint32_t job)
    {
        BillboardRunJobs& run = *static_cast<BillboardRunJobs*>(userData);
        const uint32_t first = run.firstInstance[job];
        // Index values count from the start of the run, although the job writes at the start of
        // its own range. A job whose first instance is 10, with 4 vertices per shape, begins at
        // vertex 40.
        const uint32_t base = first * static_cast<uint32_t>(run.data->vertices.size());
        // The device hands each job the start of its own ranges.
        WriteBillboardGeometry(run.instances, first, run.firstInstance[job + 1], base, static_cast<uint16_t*>(run.records[job].indices),
                               static_cast<BillboardVertex*>(run.records[job].vertices));
    }
    static void Free(void* userData)
    {
        BillboardRunJobs* run = static_cast<BillboardRunJobs*>(userData);
        // Gives back the reference DrawRun took. The record must be released before the block that
        // stores its pointer is freed.
        run->data->Release();
        FreeLabeled(run, kMemRenderer);
    }
};

// Places the header, instances, first-instance table and job records in one block, so a single
// free ends them all. It takes over the caller's reference on the data and leaves the instances
// for the caller to fill.
BillboardRunJobs* NewRunJobs(SharedBillboardData* data, uint32_t instanceCount, const std::vector<uint32_t>& split)
{
    const uint32_t jobs = static_cast<uint32_t>(split.size());
    // Each part is rounded up to 16 bytes so that the next one starts aligned; 20 bytes would take
    // 32.
    const size_t head = (sizeof(BillboardRunJobs) + 15u) & ~size_t(15u);
    const size_t instanceBytes = (sizeof(BillboardInstance) * instanceCount + 15u) & ~size_t(15u);
    const size_t firstBytes = (sizeof(uint32_t) * (jobs + 1) + 15u) & ~size_t(15u);
    const size_t bytes = head + instanceBytes + firstBytes + sizeof(DynamicGeometryJobRecord) * jobs;
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(bytes, kMemRenderer, 16, __FILE__, __LINE__));
    BillboardRunJobs* run = new (memory) BillboardRunJobs();
    run->data = data;
    run->instances = reinterpret_cast<BillboardInstance*>(memory + head);
    run->firstInstance = reinterpret_cast<uint32_t*>(memory + head + instanceBytes);
    run->records = reinterpret_cast<DynamicGeometryJobRecord*>(memory + head + instanceBytes + firstBytes);
    run->jobCount = jobs;
    uint32_t first = 0;
    // A split of {8, 9} with 4 vertices per shape gives first instances 0 and 8 and vertex counts
    // 32 and 36.
    for (uint32_t j = 0; j < jobs; ++j)
    {
        run->firstInstance[j] = first;
        DynamicGeometryJobRecord& record = run->records[j];
        record = DynamicGeometryJobRecord();
        record.vertexCount = split[j] * static_cast<uint32_t>(data->vertices.size());
        record.indexCount = split[j] * static_cast<uint32_t>(data->indices.size());
        record.vertexStride = kBillboardVertexSize;
        record.indexStride = 2;
        first += split[j];
    }
    // The closing entry lets the last job read its end from the next slot, as the others do.
    run->firstInstance[jobs] = first;
    return run;
}

void DrawRun(GfxDevice& device, const RenderNodeQueue& queue, const uint32_t* nodeIndices, const std::vector<uint32_t>& run)
{
    // All nodes of a run share one record, so the lead's data stands for the whole run.
    const BillboardNodeData& lead = *NodeData(queue, nodeIndices[run[0]]);
    SharedBillboardData& data = *lead.data;
    const uint32_t count = static_cast<uint32_t>(run.size());
    // Multiplied in 64 bits so that the products cannot wrap.
    const uint64_t vertexCount = uint64_t(count) * data.vertices.size();
    const uint64_t indexCount = uint64_t(count) * data.indices.size();
    if (vertexCount == 0 || indexCount == 0)
        return;
    if (!device.HasDynamicVBO() && GetDynamicVBOFactory() != nullptr)
        device.GetDynamicVBO(); // it hands the frame's transient buffers back
    const TransientBufferDesc vertices = AcquireTransientBuffer(device, kTransientVertexKind, vertexCount * kBillboardVertexSize);
    const TransientBufferDesc indices = AcquireTransientBuffer(device, kTransientIndexKind, indexCount * 2);
    // Returning here is still free of cleanup, as no reference has been taken and no block
    // allocated.
    if (vertices.buffer == nullptr || indices.buffer == nullptr)
        return;
    // Jobs may still read the record after the asset has switched to another one; this reference
    // keeps it alive until Free.
    data.AddRef();
    BillboardRunJobs* jobs = NewRunJobs(&data, count, SplitBillboardRun(count));
    // The instances are copied before scheduling, because a job may start at once and the queue is
    // not at hand there.
    for (uint32_t i = 0; i < count; ++i)
        jobs->instances[i] = InstanceOf(queue, nodeIndices[run[i]]);
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    device.ScheduleDynamicGeometryJobs(fence, &BillboardRunJobs::RunOne, &BillboardRunJobs::Free, nullptr, jobs, jobs->records, jobs->jobCount,
                                       vertices.buffer, indices.buffer);
    ApplyDrawProperties(device, data);
    GeometryJobDrawArgs args;
    args.indexBuffer = indices.buffer;
    args.indexSize = 2;
    args.vertexBuffer = vertices.buffer;
    args.vertexStride = kBillboardVertexSize;
    args.declaration = device.GetVertexDeclaration(BillboardVertexChannels());
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = static_cast<uint32_t>(indexCount);
    range.vertexCount = static_cast<uint32_t>(vertexCount);
    // The draw is tied to the fence, so it uses the buffers only after the jobs have written them.
    device.DrawBuffersAfterGeometryJobs(fence, args, &range, 1);
}
} // namespace

const VertexChannelsInfo& BillboardVertexChannels()
{
    static const VertexChannelsInfo channels = [] {
        VertexChannelsInfo info;
        // The offsets follow BillboardVertex: 12 bytes of position, 8 of corner, then 16 of
        // instance values, 36 in all. A change to that struct must be repeated here.
        info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kVertexFormatFloat, 2};
        info.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 20, kVertexFormatFloat, 4};
        return info;
    }();
    return channels;
}

bool BillboardShapeCanDraw(const SharedBillboardData& data)
{
    if (data.vertices.empty() || data.indices.empty())
        return false;
    const size_t corners = data.vertices.size();
    // One index out of range refuses the whole shape: with 4 vertices, index 4 would land in the
    // next instance's vertices once the base is added.
    for (uint16_t index : data.indices)
        if (index >= corners)
            return false;
    return true;
}

// Writes all indices first and then all vertices, for instances from first up to but not including
// end. With base 8 and 4 vertices per shape, indices 0, 1, 2 become 8, 9, 10 for the first
// instance and 12, 13, 14 for the second.
void WriteBillboardGeometry(const BillboardInstance* instances, size_t first, size_t end, uint32_t baseVertex, uint16_t* indices,
                            BillboardVertex* vertices)
{
    uint32_t base = baseVertex;
    for (size_t i = first; i < end; ++i)
    {
        const SharedBillboardData& data = *instances[i].data;
        const size_t count = data.indices.size();
        const uint16_t* source = data.indices.data();
        // Two indices per step; an odd count ends with a single one, so nothing past the
        // instance's own indices is written.
        size_t k = 0;
        for (; k + 2 <= count; k += 2)
        {
            // The sum is cut to 16 bits, so callers must keep the run within kMaxRunVertices.
            indices[k] = static_cast<uint16_t>(source[k] + base);
            indices[k + 1] = static_cast<uint16_t>(source[k + 1] + base);
        }
        if (k < count)
            indices[k] = static_cast<uint16_t>(source[k] + base);
        indices += count;
        base += static_cast<uint32_t>(data.vertices.size());
    }
    for (size_t i = first; i < end; ++i)
    {
        const BillboardInstance& instance = instances[i];
        const SharedBillboardData& data = *instance.data;
        for (const Vector2f& corner : data.vertices)
        {
            // All corners of an instance get the same position and instance values; only the
            // corner coordinates differ.
            BillboardVertex& vertex = *vertices++;
            vertex.position[0] = instance.position.x;
            vertex.position[1] = instance.position.y;
            vertex.position[2] = instance.position.z;
            vertex.corner[0] = corner.x;
            vertex.corner[1] = corner.y;
            std::memcpy(vertex.instance, instance.instance, sizeof(vertex.instance));
        }
    }
}

void FillBillboardDrawProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data)
{
    static const int32_t s_Info = GetPropertyNameID("nuvro_BillboardInfo");
    static const int32_t s_Size = GetPropertyNameID("nuvro_BillboardSize");
    static const int32_t s_ImageTexCoords = GetPropertyNameID("nuvro_BillboardImageTexCoords");
    const float views = static_cast<float>(data.imageTexCoords.size());
    // n / 2pi turns a heading into a view index; without views there is no view to pick.
    const float perRadian = views > 0.0f ? 1.0f / (kBillboardTwoPi / views) : 0.0f;
    sheet.SetVector(s_Info, Vector4f(views, perRadian, 0.0f, 0.0f));
    sheet.SetVector(s_Size, Vector4f(data.width, data.height, data.bottom, 0.0f));
    if (!data.imageTexCoords.empty())
        sheet.SetArray(s_ImageTexCoords, kShaderPropVector, data.imageTexCoords.data(), static_cast<int>(data.imageTexCoords.size()));
}

// Groups nodes by shared data record, in order of each group's first node: records A, B, A, B give
// runs {0, 2} and {1, 3}. Nodes can thus be drawn out of their incoming order.
std::vector<std::vector<uint32_t>> PlanBillboardRuns(const BillboardBatchEntry* nodes, uint32_t count)
{
    std::vector<std::vector<uint32_t>> runs;
    std::vector<uint8_t> taken(count, 0);
    for (uint32_t start = 0; start < count; ++start)
    {
        const BillboardBatchEntry& lead = nodes[start];
        // Written as negated comparisons so that a NaN scale is skipped too.
        if (taken[start] != 0 || lead.data == nullptr || !(lead.widthScale > 0.0f) || !(lead.heightScale > 0.0f))
            continue;
        const size_t vertexCount = std::max<size_t>(lead.data->vertices.size(), 1);
        // 4 vertices allow 16383 nodes per run. Nodes beyond that stay untaken and start a further
        // run later; the lower limit of 1 keeps a very large shape from giving an empty run.
        const size_t capacity = std::max<size_t>(kMaxRunVertices / vertexCount, 1);
        std::vector<uint32_t> run;
        // Starts at the lead itself, so a run has at least one entry, which DrawRun relies on when
        // it reads run[0].
        for (uint32_t i = start; i < count && run.size() < capacity; ++i)
        {
            const BillboardBatchEntry& node = nodes[i];
            if (taken[i] == 0 && node.data == lead.data && node.widthScale > 0.0f && node.heightScale > 0.0f)
            {
                taken[i] = 1;
                run.push_back(i);
            }
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<uint32_t> SplitBillboardRun(uint32_t count)
{
    const uint32_t jobs = std::max<uint32_t>(1, count / kBillboardInstancesPerJob);
    std::vector<uint32_t> split(jobs, count / jobs);
    // The last job takes the remainder: 11 instances in 3 jobs become 3, 3 and 5. A count below
    // the per-job number gives a single job.
    split.back() = count - (count / jobs) * (jobs - 1);
    return split;
}

void DrawBillboardNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    const BillboardNodeData* node = NodeData(queue, nodeIndex);
    // Must come before InstanceOf, which reads the node without checks.
    if (!IsDrawable(node) || !HasGfxDevice())
        return;
    const SharedBillboardData& data = *node->data;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = static_cast<uint32_t>(data.vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(data.indices.size());
    if (!vbo.GetChunk(kBillboardVertexSize, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;
    const BillboardInstance instance = InstanceOf(queue, nodeIndex);
    // The chunk holds this node alone, so its indices start at vertex 0.
    WriteBillboardGeometry(&instance, 0, 1, 0, static_cast<uint16_t*>(indices), static_cast<BillboardVertex*>(vertices));
    // The chunk is handed back with the counts written before it is drawn.
    vbo.ReleaseChunk(vertexCount, indexCount);
    ApplyDrawProperties(device, data);
    vbo.DrawChunkWithDeclaration(device.GetVertexDeclaration(BillboardVertexChannels()));
}

void DrawBillboardNodeBatch(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask)
{
    if (count == 1)
    {
        DrawBillboardNode(queue, nodeIndices[0], channelMask, 0);
        return;
    }
    if (!HasGfxDevice())
        return;
    // Entry i belongs to nodeIndices[i]. Skipped nodes keep their slot, because the planned runs
    // are positions into that array.
    std::vector<BillboardBatchEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const BillboardNodeData* node = NodeData(queue, nodeIndices[i]);
        if (node == nullptr || node->data == nullptr || !BillboardShapeCanDraw(*node->data))
            continue;
        entries[i].data = node->data;
        entries[i].widthScale = node->instance[0];
        entries[i].heightScale = node->instance[1];
    }
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    for (const std::vector<uint32_t>& run : PlanBillboardRuns(entries.data(), count))
        DrawRun(device, queue, nodeIndices, run);
}
