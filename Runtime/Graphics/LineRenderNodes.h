#pragma once
// What line and trail renderers share between their geometry jobs and their render
// nodes. Once per camera (or shadow-casting light) and frame the renderer type's prepare
// callback lays out one strip per visible renderer in a single transient vertex buffer,
// each at a multiple of its own stride, and schedules one geometry job per strip; each
// renderer keeps the place of its strip in a LineGeometryHandle. The renderer's render
// node carries a copy of that handle, and its draw callback waits for the jobs and
// draws the strip.
//
// A strip node: rendererData points to the handle copy (from the node's scratch), draw
// is DrawLineNode, customCallback is DrawLineNodeBatch, reservedWords[1] holds the
// custom-draw marker 1 and meshKey the batch key (the lighting flag or 12 for lines, or
// 10 for trails), so that nodes with equal keys can be drawn in one batch.

#include <cstdint>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Math/Matrix4x4.h"

struct RendererCallbackCameraData;
struct RenderNodeQueue;
struct LineBounds;

struct LineGeometryHandle
{
    GeometryJobFence fence = kNoGeometryJobFence;
    TransientBufferDesc buffer;
    uint32_t offset = 0; // bytes from the buffer's start to the first vertex
    uint8_t lit = 0;     // 1: the 52-byte layout with normals and tangents
    uint64_t vertexCount = 0; // 0: nothing to draw this frame
};

inline constexpr uint32_t kLineNodeBatchKey = 12;
inline constexpr uint32_t kTrailNodeBatchKey = 10;
inline constexpr uint32_t kStripNodeCustomDraw = 1;

// The camera a prepare call builds strips for.
struct LinePrepareView
{
    Matrix4x4f worldToCamera = Matrix4x4f(Matrix4x4f::IdentityTag());
    bool orthographic = false;
    float nearClip = 0.0f;
    bool shadowPass = false;
};
LinePrepareView GetLinePrepareView(const RendererCallbackCameraData& camera);

// The renderer part that line and trail renderers share: this frame's strip and the
// node that draws it.
class LineStripRenderer : public Renderer
{
public:
    typedef Renderer Super;
    LineStripRenderer(uint32_t rendererType, MemLabelId label, int creationMode, uint32_t batchKey);

    // No node (-1) while the handle has nothing to draw.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) final;
    // Every renderer of a run is of this class: their nodes are written whole over the
    // slots, without a call through the interface each.
    uint32_t AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                 int32_t& lastReadyMaterial) final;

    LineGeometryHandle& GetGeometryHandle() { return m_Geometry; }
    const LineGeometryHandle& GetGeometryHandle() const { return m_Geometry; }

protected:
    // Stores the matrix and both boxes (the world box as given, not derived from the
    // local one), also into the scene's bounds at the renderer's handle.
    void StoreStripTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, const LineBounds& bounds, AABB* sceneBounds);

    LineGeometryHandle m_Geometry;
    uint32_t m_BatchKey;

private:
    // The run fill (FillRunWhole) calls FillNode.
    friend class BaseRenderer;
    // Into an empty slot, or with wholeNode into one that was not made empty.
    int32_t FillNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode);
};

// The strip draws: identity world matrix, the layout's declaration, the handle's fence
// waited for, then the strip from its byte offset / stride rounded up. A batch draws the
// strips of one buffer, layout and fence in one device call.
void DrawLineNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
typedef void (*LineNodeBatchDraw)(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask);
void DrawLineNodeBatch(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask);
bool IsLineStripRenderNode(const RenderNode& node);

// One prepare call's strip jobs. Add places a strip and answers where its job record
// goes; Schedule hands every job to the device with one transient buffer and one fence,
// and stores them in the renderers' handles. Jobs run RunJob(record, vertices) once and
// then Release(record) frees nothing but what the record holds; the block itself is freed
// after the last job.
class LineStripJobBatch
{
public:
    typedef void (*RunJob)(void* record, uint8_t* vertices);

    LineStripJobBatch(uint32_t capacity, uint32_t recordSize, RunJob run);
    ~LineStripJobBatch();
    LineStripJobBatch(const LineStripJobBatch&) = delete;
    LineStripJobBatch& operator=(const LineStripJobBatch&) = delete;

    // Clears nothing: the caller has cleared the handle. Null when the strip alone would
    // pass the byte limit (nothing placed).
    void* Add(LineGeometryHandle& handle, uint64_t vertexCount, uint32_t stride);
    uint32_t GetCount() const { return m_Count; }
    uint64_t GetTotalBytes() const { return m_Total; }
    // With no strip the block is freed; otherwise it belongs to the device's jobs.
    void Schedule(GfxDevice& device);

private:
    struct Block;
    Block* m_Block;
    LineGeometryHandle** m_Handles;
    uint32_t m_Count = 0;
    uint64_t m_Total = 0;
};
