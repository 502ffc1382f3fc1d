#pragma once
// What a canvas keeps between frames: the render list (one entry per canvas renderer,
// per pop instruction and per nested canvas, in hierarchy order), the handles through
// which renderers find their entries, and the batch data the batch jobs fill.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/UI/CanvasMemory.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxBuffer;
class ShaderPropertySheet;

namespace UI
{
class Canvas;
struct CanvasRenderList;
struct CanvasBatchJobState;

// A canvas draws at most this many sub-meshes of one renderer's mesh.
inline constexpr int kMaxCanvasSubMeshes = 8;

// Where one renderer's entry lives; detached while list is null.
struct CanvasRendererHandle
{
    CanvasRenderList* list = nullptr;
    int32_t entryIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return list != nullptr; }
    void Detach()
    {
        list = nullptr;
        entryIndex = -1;
        handleIndex = -1;
        absoluteDepth = -1;
    }
};

// What the geometry writer's plain path reads of a mesh body. The mesh view of an entry
// holds it, and so does a draw record for its entry's first sub-mesh (CanvasRecordView).
struct CanvasPlainView
{
    // Vertex 0's position and first uv set, for a plain body only: vertex data with float
    // positions of at least 3 and float first uvs of at least 2 components and no colour
    // channel (set where CanvasMeshView::plain is).
    const uint8_t* position = nullptr;
    const uint8_t* uv = nullptr;
    // The index bytes of a body with 16-bit indices.
    const uint8_t* indices = nullptr;
    uint32_t positionStride = 0;
    uint32_t uvStride = 0;

    bool operator==(const CanvasPlainView&) const = default;
};

// What the geometry writer reads of a mesh body, in one line instead of the four or five
// its vertex data and index records span. An entry takes it from the body together with
// its reference (SetMeshData): a body is never changed while anyone else holds it (the
// mesh copies it first), so the view stays what the body holds for as long as the
// entry refers to it.
struct CanvasMeshView
{
    CanvasPlainView plainPart;
    // The count of plainPart's index bytes, where indices16 is set.
    uint64_t indexBytes = 0;
    uint32_t vertexCount = 0;
    uint8_t plain = 0;
    uint8_t indices16 = 0;

    bool operator==(const CanvasMeshView&) const = default;
};

// The view of a body as it is now.
CanvasMeshView MakeCanvasMeshView(const SharedMeshData& mesh);

// On lines of its own: the collection's run then takes exactly its first four lines, and
// the mesh view and the matrix one more each.
struct alignas(64) CanvasRenderEntry
{
    CanvasRenderEntry() : matrix(Matrix4x4f::IdentityTag{}) {}

    // What the batch jobs' collection reads of an entry comes first and in one run, what each
    // of its elements needs before what only some do, and the sub-mesh slots (mostly the first
    // one is used) right after it, within the entry's first three lines: a sub-mesh kept as a
    // geometry item only, beside a first element that clips, reads those and no more (beside
    // one that does not clip, it is made from the entry's draw record instead). Then the local
    // bounds and what only an element filled whole reads (one line more), and last the mesh
    // view and the matrix, which the geometry writer reads where they are, each on a line of
    // its own: the matrix for every item, the view only for an item not made from a record. So
    // a build touches as few cache lines of each entry as it can.
    int32_t drawnSubMeshCount = 0;
    int32_t materialIDs[kMaxCanvasSubMeshes] = {};
    int32_t textureID = 0;
    SharedMeshData* meshData = nullptr;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float inheritedAlpha = 1.0f;
    Rectf clipRect = Rectf(0, 0, 0, 0);
    uint8_t alpha8Texture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;
    uint8_t cullTransparentMesh = 0;
    MinMaxAABB canvasBounds;
    // (min x, min y, -max x, -max y) and (max x, max y, -min x, -min y) of the canvas
    // bounds: A and B overlap when every lane of B's second form exceeds A's first form.
    float rectMinForm[4] = {};
    float rectMaxForm[4] = {};
    SharedMeshSubMesh subMeshes[kMaxCanvasSubMeshes] = {};
    MinMaxAABB localBounds;
    // Read only by an element filled whole (on the local bounds' line).
    int32_t alphaTextureID = 0;
    int32_t entryIndex = 0;
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
    // The geometry writer reads these two lines of the entry for each of its items.
    alignas(64) CanvasMeshView meshView;
    alignas(64) Matrix4x4f matrix;

    // Canvas bounds and both rectangle forms from the local bounds and the matrix.
    void UpdateCanvasBounds();
    // Drops the entry's reference on its mesh data, and takes one on mesh (if any) with
    // its view. meshData and meshView are set only here and cleared only below.
    void SetMeshData(SharedMeshData* mesh);
    // Drops the entry's reference on its mesh data and clears its view.
    void ReleaseMeshData();
};
// What the comment above promises, kept so by the compiler: the collection's run ends
// within the first three lines (with the first sub-mesh's vertex count), what only an
// element filled whole reads shares one line, and the view fits the line before the matrix.
static_assert(offsetof(CanvasRenderEntry, subMeshes) + offsetof(SharedMeshSubMesh, vertexCount) + sizeof(uint32_t) <= 192,
              "the collected fields take the entry's first three lines");
static_assert(offsetof(CanvasRenderEntry, alphaTextureID) / 64 == (offsetof(CanvasRenderEntry, texelSize) + sizeof(Vector4f) - 1) / 64,
              "what only a whole element reads on one line");
static_assert(sizeof(CanvasMeshView) <= 64 && offsetof(CanvasRenderEntry, matrix) == offsetof(CanvasRenderEntry, meshView) + 64,
              "the mesh view alone on the line before the matrix");

// The plain part of the entry's mesh view, as a draw record keeps it for its entry's first
// sub-mesh, with plainAndFits 1, only where the view is plain and the sub-mesh's range lies
// within it (CanvasRangeLiesInView); all zero otherwise. Its addresses are those of the
// range itself (its first vertex's position and uv, its first index), so that the writer
// of an item made from the record has nothing to offset.
struct CanvasRecordView
{
    CanvasPlainView plainPart;
    uint8_t plainAndFits = 0;

    bool operator==(const CanvasRecordView&) const = default;
};

// What the batch build reads of an entry to keep its first sub-mesh as a geometry item
// (what most entries are): two lines, kept beside the entries in a dense array, so that a
// build of a one-key canvas reads these and not the three lines the entry spreads them
// over, and the geometry writer reads these and not the entry's view. It leaves out the
// clip rectangle: a build reads a record only beside a first element that does not clip.
// The render list keeps each in step with its entry (RefreshDrawRecord) wherever the entry
// changes; MakeCanvasDrawRecord is the one place that says what it holds.
struct alignas(64) CanvasDrawRecord
{
    SharedMeshData* meshData = nullptr;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float inheritedAlpha = 1.0f;
    int32_t drawnSubMeshCount = 0;
    // Sub-mesh slot 0's material and ranges.
    int32_t materialID = 0;
    int32_t textureID = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint8_t alpha8Texture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;
    uint8_t cullTransparentMesh = 0;
    // Some lane of the entry's first rectangle form reaches its second: a screen-space
    // canvas draws none of the entry.
    uint8_t emptyRect = 0;
    // Read only where the fields above keep the sub-mesh (the second line).
    alignas(64) MinMaxAABB canvasBounds;
    // What the geometry writer's plain path reads, so that an item made from the record
    // need not read the entry's view.
    CanvasRecordView view;

    bool operator==(const CanvasDrawRecord&) const = default;
};
static_assert(sizeof(CanvasDrawRecord) == 128 && offsetof(CanvasDrawRecord, canvasBounds) == 64, "a draw record takes two lines");

// The record of an entry as it is now.
CanvasDrawRecord MakeCanvasDrawRecord(const CanvasRenderEntry& entry);

enum CanvasRenderListFlags : uint16_t
{
    kCanvasBuildNewBatches = 2,
    kCanvasRebuildRenderList = 4,
};

struct CanvasRenderList
{
    CanvasRenderList() : rootWorldToLocal(Matrix4x4f::IdentityTag{}) {}

    Matrix4x4f rootWorldToLocal;
    // The canvas whose batch jobs read these entries (none for a list of its own).
    Canvas* owner = nullptr;
    dynamic_array<CanvasRendererHandle*> handles{kMemCanvas};
    dynamic_array<CanvasRenderEntry> entries{kMemCanvas};
    // One per entry, each as MakeCanvasDrawRecord makes it of its entry.
    dynamic_array<CanvasDrawRecord> drawRecords{kMemCanvas};
    uint32_t totalVertexCount = 0;
    uint32_t totalIndexCount = 0;
    uint16_t flags = 0;

    // Detaches every handle that still refers here, releases the entries' mesh data and
    // zeroes the counts and flags.
    void Clear();
    // True while a batch job of the owner may still read the entries or their mesh
    // data: nothing may change them then.
    bool IsReadByBatchJobs() const;
    // Waits for the owner's batch jobs, if any may still read the entries.
    void WaitForBatchJobReaders();
    // Makes the record of entry index anew, or adds it for the entry just added; called
    // wherever an entry is added or changes.
    void RefreshDrawRecord(size_t index);
};

struct CanvasBatch
{
    int32_t nestedCanvas = 0;
    int32_t materialID = 0;
    int32_t firstDrawItem = 0;
    int32_t drawItemCount = 0;
};

// One draw call: a range of the canvas's buffers and the per-draw shader properties,
// of which the draw item holds one reference.
struct CanvasDrawItem
{
    CanvasDrawItem() { range.topology = static_cast<GfxPrimitiveType>(-1); }
    DrawBuffersRange range;
    ShaderPropertySheet* properties = nullptr;
};

// The vertex and index buffers of one canvas, shared by the canvas and the batch
// renderers handed to cameras; whoever drops the last reference deletes both buffers
// through the graphics device.
struct CanvasBufferPair
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    std::atomic<int> refCount{1};

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

// Built by the batch jobs, drawn by the batch drawing; the draw items only grow so
// that their slots are reused from frame to frame. The jobs own everything but the
// fences until the batch job fence has passed; the buffers are written until the
// geometry job fence has passed.
struct CanvasBatchData
{
    dynamic_array<CanvasBatch> batches{kMemCanvas};
    dynamic_array<CanvasDrawItem> drawItems{kMemCanvas};
    int32_t drawItemsInUse = 0;
    MinMaxAABB bounds;
    uint32_t vertexChannelMask = 0;
    uint32_t vertexStride = 0;
    CanvasBufferPair* bufferPair = nullptr;
    JobFence batchJobFence;
    uint32_t geometryJobFence = 0xFFFFFFFFu;
    // What the batch builder keeps from one build of this canvas to the next (its arrays
    // keep their capacity); the builder frees it when the batch data is released.
    CanvasBatchJobState* jobState = nullptr;
};
} // namespace UI
