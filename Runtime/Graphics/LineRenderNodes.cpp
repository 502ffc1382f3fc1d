/*
 * Places line and trail strips in one transient vertex buffer, schedules the jobs that fill it,
 * and draws the strips from render nodes. LineStripJobBatch::Add fixes a strip's offset and size
 * in its handle, but the buffer and fence arrive only with Schedule. FillNode copies the handle
 * into the node, so Schedule has to come first or the copy lacks both. The draw functions read
 * that copy and never the renderer, and pass its fence along so that the draw follows the jobs.
 */
#include "Runtime/Graphics/LineRenderNodes.h"

#include <cstring>
#include <new>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineGeometry.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"

namespace
{
// Job blocks are allocated and freed under this one label; the two must agree.
constexpr MemLabelId kStripJobLabel = kMemTempJobAlloc;
} // namespace

LinePrepareView GetLinePrepareView(const RendererCallbackCameraData& camera)
{
    LinePrepareView view;
    view.worldToCamera = camera.worldToCamera;
    view.orthographic = camera.orthographic;
    view.nearClip = camera.nearClip;
    view.shadowPass = camera.shadowPass;
    return view;
}

LineStripRenderer::LineStripRenderer(uint32_t rendererType, MemLabelId label, int creationMode, uint32_t batchKey)
    : Renderer(rendererType, label, creationMode), m_BatchKey(batchKey)
{
}

int32_t LineStripRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    return FillNode(nodes, context, false);
}

uint32_t LineStripRenderer::AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                                int32_t& lastReadyMaterial)
{
    return FillRunWhole<LineStripRenderer>(nodes, entries, count, context, lastReadyMaterial);
}

int32_t LineStripRenderer::FillNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode)
{
    if (m_Geometry.vertexCount == 0 || context.scratch == nullptr)
        return -1;
    // Reserved before anything is filled: a node that is not counted must hold nothing.
    LineGeometryHandle* copy = static_cast<LineGeometryHandle*>(context.scratch->Reserve(sizeof(LineGeometryHandle)));
    if (copy == nullptr)
        return -1;
    // Scratch memory is raw, so the copy is constructed in place. The node keeps this frame's
    // strip even if the renderer's own handle changes later.
    new (copy) LineGeometryHandle(m_Geometry);
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNodeAndMaterialEntries(*this, node, context, wholeNode);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    node.rendererData = copy;
    // This pointer also marks the node's kind: IsLineStripRenderNode compares against it.
    node.draw = &DrawLineNode;
    node.customCallback = reinterpret_cast<void*>(&DrawLineNodeBatch);
    node.reservedWords[1] = kStripNodeCustomDraw;
    // The keys 12 and 10 both leave the lowest bit free for the lighting flag. Lines get 12 or 13
    // and trails 10 or 11, so strips of different vertex layouts never get equal keys.
    node.meshKey = uint32_t(m_Geometry.lit) | m_BatchKey;
    return static_cast<int32_t>(context.nodeIndex);
}

void LineStripRenderer::StoreStripTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, const LineBounds& bounds,
                                                AABB* sceneBounds)
{
    m_LocalAABB = bounds.local;
    StoreTransformInfo(worldMatrix, transformType, frameIndex, nullptr);
    // Set after StoreTransformInfo, so the box that was passed in is the one that stays and goes
    // to the scene.
    m_WorldAABB = bounds.world;
    // A handle of -1 has no slot in the scene's bounds.
    if (sceneBounds != nullptr && m_SceneHandle != -1)
        sceneBounds[m_SceneHandle] = m_WorldAABB;
}

bool IsLineStripRenderNode(const RenderNode& node)
{
    return node.draw == &DrawLineNode;
}

namespace
{
// Null means skip this node: its index is out of range, or it has no handle, no vertices or no
// buffer. The cast is unchecked, so callers must pass only nodes that FillNode has filled.
const LineGeometryHandle* DrawableLineGeometry(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    if (nodeIndex >= queue.nodes.size())
        return nullptr;
    const LineGeometryHandle* handle = static_cast<const LineGeometryHandle*>(queue.nodes[nodeIndex].rendererData);
    if (handle == nullptr || handle->vertexCount == 0 || handle->buffer.buffer == nullptr)
        return nullptr;
    return handle;
}

uint32_t LineVertexStride(const LineGeometryHandle& handle)
{
    return handle.lit != 0 ? kLineVertexLitSize : kLineVertexSize;
}

// A strip's range in its buffer: the first whole vertex at or after its byte offset.
DrawBuffersRange LineStripRange(const LineGeometryHandle& handle)
{
    const uint32_t stride = LineVertexStride(handle);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    // Add places strips at multiples of their stride, so this divides evenly: offset 104 at stride
    // 52 gives (104 + 51) / 52 = vertex 2.
    range.baseVertex = (handle.offset + stride - 1) / stride;
    range.vertexCount = static_cast<uint32_t>(handle.vertexCount);
    return range;
}

// One draw of the given strips, all in the first one's buffer and layout, after their
// geometry jobs.
void DrawLineStrips(GfxDevice& device, const LineGeometryHandle& first, const DrawBuffersRange* ranges, int count)
{
    GeometryJobDrawArgs args;
    args.vertexBuffer = first.buffer.buffer;
    args.vertexStride = LineVertexStride(first);
    // Stride and declaration both follow the lit flag of the first strip, so strips with another
    // flag cannot join the same draw.
    args.declaration = device.GetVertexDeclaration(LineBuilder::GetVertexChannels(first.lit != 0));
    device.DrawBuffersAfterGeometryJobs(first.fence, args, ranges, count);
}
} // namespace

void DrawLineNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    const LineGeometryHandle* handle = DrawableLineGeometry(queue, nodeIndex);
    if (handle == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Strip vertices are drawn as the job wrote them, without the renderer's matrix on top.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const DrawBuffersRange range = LineStripRange(*handle);
    DrawLineStrips(device, *handle, &range, 1);
}

void DrawLineNodeBatch(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t)
{
    if (count == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The strips of one prepare call share a buffer, a layout and a fence and go to the
    // device as one draw; a strip from another buffer starts a draw of its own.
    constexpr uint32_t kStackRanges = 63;
    DrawBuffersRange stackRanges[kStackRanges];
    std::vector<DrawBuffersRange> heapRanges;
    DrawBuffersRange* ranges = stackRanges;
    // At most count ranges can be pending at once, so one allocation covers the longest batch and
    // up to 63 strips need none.
    if (count > kStackRanges)
    {
        heapRanges.resize(count);
        ranges = heapRanges.data();
    }
    const LineGeometryHandle* first = nullptr;
    int pending = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const LineGeometryHandle* handle = DrawableLineGeometry(queue, nodeIndices[i]);
        if (handle == nullptr)
            continue;
        // A draw waits for one fence and binds one buffer and stride, those of first, so a change
        // in any of them ends the group. Only neighbours are joined: buffers A, A, B, A give three
        // draws of 2, 1 and 1 strips, in the given order.
        if (first != nullptr &&
            (handle->buffer.buffer != first->buffer.buffer || handle->lit != first->lit || handle->fence != first->fence))
        {
            DrawLineStrips(device, *first, ranges, pending);
            pending = 0;
        }
        if (pending == 0)
            first = handle;
        ranges[pending++] = LineStripRange(*handle);
    }
    // Draws the last group, which no following strip has closed. If every node was skipped, first
    // is still null and pending is 0.
    if (pending != 0)
        DrawLineStrips(device, *first, ranges, pending);
}

// The block handed to the device: the job list, then the job records. Freed by the
// completion of the last job.
struct LineStripJobBatch::Block
{
    RunJob run;
    uint32_t recordSize;
    uint32_t count;
    DynamicGeometryJobRecord* list;
    uint8_t* records;

    void* Record(uint32_t index) { return records + size_t(index) * recordSize; }

    // Add stores a strip's list entry and its record under the same index, so one index finds
    // both.
    static void RunOne(void* userData, uint32_t index)
    {
        Block& block = *static_cast<Block*>(userData);
        block.run(block.Record(index), static_cast<uint8_t*>(block.list[index].vertices));
    }
    // Gives back the memory without running destructors. Whatever a record holds on to must be
    // released by the run function.
    static void Free(void* userData) { FreeLabeled(userData, kStripJobLabel); }
};

LineStripJobBatch::LineStripJobBatch(uint32_t capacity, uint32_t recordSize, RunJob run)
{
    // Records keep the alignment of their matrices.
    const uint32_t alignedRecord = (recordSize + 15u) & ~15u;
    const size_t listBytes = (sizeof(DynamicGeometryJobRecord) * size_t(capacity) + 15u) & ~size_t(15u);
    // Block, list and records share one allocation, each part starting at a multiple of 16. That
    // is why a single Free is enough once the device owns the block.
    const size_t bytes = ((sizeof(Block) + 15u) & ~size_t(15u)) + listBytes + size_t(alignedRecord) * capacity;
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(bytes, kStripJobLabel, 16, __FILE__, __LINE__));
    m_Block = new (memory) Block();
    m_Block->run = run;
    m_Block->recordSize = alignedRecord;
    m_Block->count = 0;
    m_Block->list = reinterpret_cast<DynamicGeometryJobRecord*>(memory + ((sizeof(Block) + 15u) & ~size_t(15u)));
    m_Block->records = reinterpret_cast<uint8_t*>(m_Block->list) + listBytes;
    // The handle pointers are needed only until Schedule returns, so they live outside the block
    // and stay with the batch. At least one is allocated, even for a capacity of 0. Add does not
    // compare its index with the capacity, so callers must not add more strips than they
    // announced.
    m_Handles = static_cast<LineGeometryHandle**>(AllocateLabeled(sizeof(LineGeometryHandle*) * std::max<size_t>(capacity, 1), kMemTempAlloc,
                                                                  alignof(LineGeometryHandle*), __FILE__, __LINE__));
}

LineStripJobBatch::~LineStripJobBatch()
{
    // Still set only if Schedule did not hand the block to the device.
    if (m_Block != nullptr)
        Block::Free(m_Block);
    FreeLabeled(m_Handles, kMemTempAlloc);
}

void* LineStripJobBatch::Add(LineGeometryHandle& handle, uint64_t vertexCount, uint32_t stride)
{
    LineStripLayout layout;
    uint64_t unused = 0;
    // The layout is new on each call, so the limit applies to this strip alone and not to the
    // running total. Refusal comes before any write and leaves handle, count and total as they
    // were.
    if (!layout.Place(vertexCount, stride, unused))
        return nullptr;
    // The device lays the strips out the same way: each at the running offset rounded up
    // to its own stride.
    const uint64_t offset = (m_Total + stride - 1) / stride * stride;
    handle.offset = static_cast<uint32_t>(offset);
    handle.lit = stride == kLineVertexLitSize ? 1 : 0;
    handle.vertexCount = vertexCount;
    // The end of this strip, without padding. After 4 vertices of 24 bytes it is 96; a strip of 4
    // at 52 bytes then starts at 104 and moves it to 312.
    m_Total = offset + vertexCount * stride;
    DynamicGeometryJobRecord& entry = m_Block->list[m_Count];
    entry = DynamicGeometryJobRecord();
    entry.vertexCount = static_cast<uint32_t>(vertexCount);
    entry.indexCount = 0;
    entry.vertexStride = stride;
    entry.indexStride = 2;
    // The address is kept until Schedule writes through it, so the handle must not move or be
    // destroyed before then.
    m_Handles[m_Count] = &handle;
    // The record is uninitialised memory that the caller has to fill before Schedule.
    void* record = m_Block->Record(m_Count);
    ++m_Count;
    m_Block->count = m_Count;
    return record;
}

void LineStripJobBatch::Schedule(GfxDevice& device)
{
    // The block stays with the batch here and the destructor frees it.
    if (m_Count == 0)
        return;
    // The device hands the frame's transient buffers back through its dynamic vertex
    // buffer at the end of the frame, so that buffer must exist.
    if (!device.HasDynamicVBO() && GetDynamicVBOFactory() != nullptr)
        device.GetDynamicVBO();
    // Sized by the final total, so every strip must have been added by now.
    const TransientBufferDesc buffer = AcquireTransientBuffer(device, kTransientVertexKind, m_Total);
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    Block* block = m_Block;
    // Ownership passes to the device with the call below. The jobs may finish and free the block
    // at any moment after that, so the loop at the end uses only the batch's own members.
    m_Block = nullptr;
    device.ScheduleDynamicGeometryJobs(fence, &Block::RunOne, &Block::Free, nullptr, block, block->list, block->count, buffer.buffer, nullptr);
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        // From here on the handles are complete, and nodes filled from them can be drawn.
        m_Handles[i]->fence = fence;
        m_Handles[i]->buffer = buffer;
    }
}
