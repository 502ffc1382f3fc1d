#pragma once
// The steps of building a canvas's batches, free of any job or device so that each can
// be run and checked on its own: expanding render entries into elements (one per drawn
// sub-mesh), giving elements draw depths over a grid of the canvas plane, sorting them,
// merging runs into batches and draw items, and writing the vertices and 16-bit indices.
// The batch jobs (CanvasJobBatchBuilder) run them in this order on worker threads.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Modules/UI/CanvasRenderList.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FourLanes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SharedMeshData;

namespace UI
{
// A draw item never holds more vertices than 16-bit indices relative to its base reach.
inline constexpr uint32_t kMaxCanvasDrawItemVertices = 65535;
// Elements a render entry may expand into: one slot per sub-mesh it can draw.
inline constexpr uint32_t kCanvasElementsPerEntry = kMaxCanvasSubMeshes;

// Vertex layout of the canvas buffers, in this order: position (3 floats), normal
// (3 floats) with Normal, tangent (4 floats) with Tangent, colour (4 bytes, red first),
// texture coordinate 0 (2 floats), texture coordinates 1-3 (2 floats each) with their
// flags.
uint32_t CanvasVertexChannelMask(int32_t channelFlags);
uint32_t CanvasVertexStride(int32_t channelFlags);

// The part of a sub-mesh descriptor that batching and the geometry read.
struct CanvasElementRange
{
    uint32_t firstByte = 0;  // of its first index in the index data
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Whether range lies within the mesh view: its vertices among the view's, and its indices
// 16-bit, starting on an even byte and ending within the view's index bytes. The geometry
// writer writes no other range.
inline bool CanvasRangeLiesInView(const CanvasMeshView& view, const CanvasElementRange& range)
{
    const uint64_t indexEnd = uint64_t(range.firstByte) + uint64_t(range.indexCount) * 2;
    return uint64_t(range.firstVertex) + range.vertexCount <= view.vertexCount && view.indices16 != 0 && indexEnd <= view.indexBytes &&
           (range.firstByte & 1u) == 0;
}

// What a draw record keeps of the view for its first sub-mesh's range: the view's plain
// part moved to the range (the position and uv of its first vertex, its first index) with
// plainAndFits 1 where the view is plain and the range lies within it, all zero otherwise.
inline CanvasRecordView CanvasRecordViewOf(const CanvasMeshView& view, const CanvasElementRange& range)
{
    if (view.plain == 0 || !CanvasRangeLiesInView(view, range))
        return CanvasRecordView();
    CanvasPlainView moved = view.plainPart;
    moved.position += size_t(range.firstVertex) * moved.positionStride;
    moved.uv += size_t(range.firstVertex) * moved.uvStride;
    moved.indices += range.firstByte;
    return CanvasRecordView{moved, 1};
}

struct CanvasBatchElement
{
    // What decides whether two elements may share a batch comes first, in the element's
    // first bytes, as the sort compares it across all elements before anything else; what
    // merging into batches reads of every element follows, so that it takes the first
    // 120 bytes. The rest only the depth grid and the first element of a draw item read.
    int32_t materialID = 0;
    int32_t textureID = 0;
    Rectf clipRect = Rectf(0, 0, 0, 0);
    uint8_t alpha8Texture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t valid = 0;
    SharedMeshData* meshData = nullptr;  // the entry's, which keeps it alive
    CanvasElementRange subMesh;
    float inheritedAlpha = 1.0f;
    int32_t elementIndex = 0;
    // The entry's matrix, read where it is: the entries are left unchanged until their
    // geometry is written.
    const Matrix4x4f* matrix = nullptr;
    // The entry's view of meshData, read where it is as the matrix is.
    const CanvasMeshView* meshView = nullptr;
    MinMaxAABB canvasBounds;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    int32_t alphaTextureID = 0;
    int32_t entryIndex = 0;
    float rectMinForm[4] = {};
    float rectMaxForm[4] = {};
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
};
static_assert(sizeof(void*) != 8 || sizeof(CanvasBatchElement) == 176, "a batch element is 176 bytes");
static_assert(sizeof(void*) != 8 || offsetof(CanvasBatchElement, color) + sizeof(ColorRGBAf) == 120, "what merging reads takes the first 120 bytes");

// Whether keyed (an element, the entry an element is made of, or its draw record, with the
// given material) is flat and not a nested canvas, and has first's material, texture,
// alpha-8 flag and rect clipping: all of the key but the clip rectangle.
template <class Keyed>
inline bool SharesBatchKeyBesidesClipRect(const CanvasBatchElement& first, const Keyed& keyed, int32_t materialID)
{
    return keyed.flat != 0 && keyed.nestedCanvas == 0 && materialID == first.materialID && keyed.textureID == first.textureID &&
           keyed.alpha8Texture == first.alpha8Texture && keyed.rectClipping == first.rectClipping;
}

// The same and, when first clips, exactly its clip rectangle: the one test behind the
// forms below, reading each field only where the ones before it agree.
template <class Keyed>
inline bool SharesBatchKeyFields(const CanvasBatchElement& first, const Keyed& keyed, int32_t materialID)
{
    bool same = SharesBatchKeyBesidesClipRect(first, keyed, materialID);
    if (same && first.rectClipping != 0)
        same = keyed.clipRect == first.clipRect;
    return same;
}

// Whether the element shares first's batch key. Elements that all share the first one's
// key never break each other's batches.
inline bool SharesBatchKey(const CanvasBatchElement& first, const CanvasBatchElement& element)
{
    return SharesBatchKeyFields(first, element, element.materialID);
}

// SharesBatchKey(first, element) for the element that FillCanvasElement makes of the
// entry's sub-mesh k, answered from the entry: the element need not be made, and where it
// has just been, its flag bytes stored one by one are not read back several at once (as
// the compiler may merge the tests), which would wait for those stores to complete.
inline bool SharesBatchKeyOfEntry(const CanvasBatchElement& first, const CanvasRenderEntry& entry, uint32_t k)
{
    return SharesBatchKeyFields(first, entry, entry.materialIDs[k]);
}

// What the geometry writer needs of one element (64 bytes).
struct CanvasGeometryItem
{
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    SharedMeshData* meshData = nullptr;
    union
    {
        // Where fromRecord is 0: the entry's view of meshData, or null, where the writer
        // looks at meshData itself.
        const CanvasMeshView* meshView = nullptr;
        // Where fromRecord is 1: the view in the draw record the item was made from, which
        // fits the item's range and starts where it does.
        const CanvasRecordView* recordView;
    };
    // The entry's matrix (as the element points at it). Set on every valid item.
    const Matrix4x4f* matrix = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t indexStartByte = 0;
    uint32_t indexCount = 0;
    uint32_t drawItemBaseVertex = 0;
    bool valid = false;
    uint8_t fromRecord = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(CanvasGeometryItem) == 64, "a geometry item is 64 bytes");

// sRGB to linear for 0..1, c^2.2 above 1.
float CanvasGammaToLinear(float c);

// A geometry item's colour: c in the project's colour space with the inherited alpha
// (the alpha never converted). Forced inline, as it is made for every item.
[[gnu::always_inline]] inline ColorRGBAf CanvasGeometryItemColor(const ColorRGBAf& c, float inheritedAlpha, bool linearColorSpace)
{
    ColorRGBAf color = linearColorSpace ? ColorRGBAf(CanvasGammaToLinear(c.r), CanvasGammaToLinear(c.g), CanvasGammaToLinear(c.b), 0.0f)
                                        : ColorRGBAf(c.r, c.g, c.b, 0.0f);
    color.a = c.a * inheritedAlpha;
    return color;
}

// The geometry item of a range of meshData (seen through meshView, its entry's view of
// it, or null) drawn by the matrix in a draw item whose vertices start at
// drawItemBaseVertex, with its colour made of c and the inherited alpha.
inline void FillCanvasGeometryItem(CanvasGeometryItem& out, SharedMeshData* meshData, const CanvasMeshView* meshView, const CanvasElementRange& range,
                                   const Matrix4x4f* matrix, const ColorRGBAf& c, float inheritedAlpha, bool linearColorSpace, uint32_t drawItemBaseVertex)
{
    out.meshData = meshData;
    out.meshView = meshView;
    out.fromRecord = 0;
    out.firstVertex = range.firstVertex;
    out.vertexCount = range.vertexCount;
    out.indexStartByte = range.firstByte;
    out.indexCount = range.indexCount;
    out.matrix = matrix;
    out.drawItemBaseVertex = drawItemBaseVertex;
    out.color = CanvasGeometryItemColor(c, inheritedAlpha, linearColorSpace);
    out.valid = out.meshData != nullptr;
}

// The geometry item of a valid element.
inline void FillCanvasGeometryItem(CanvasGeometryItem& out, const CanvasBatchElement& element, bool linearColorSpace, uint32_t drawItemBaseVertex)
{
    FillCanvasGeometryItem(out, element.meshData, element.meshView, element.subMesh, element.matrix, element.color, element.inheritedAlpha, linearColorSpace,
                           drawItemBaseVertex);
}

// The geometry item of the element that FillCanvasElement makes of a drawn sub-mesh k of
// an entry that is no nested canvas, read from the entry without making the element.
inline void FillCanvasGeometryItem(CanvasGeometryItem& out, const CanvasRenderEntry& entry, uint32_t k, bool linearColorSpace, uint32_t drawItemBaseVertex)
{
    DebugAssert(entry.nestedCanvas == 0 && k < kCanvasElementsPerEntry);
    const SharedMeshSubMesh& subMesh = entry.subMeshes[k];
    FillCanvasGeometryItem(out, entry.meshData, &entry.meshView,
                           CanvasElementRange{subMesh.firstByte, subMesh.indexCount, subMesh.firstVertex, subMesh.vertexCount}, &entry.matrix,
                           entry.color, entry.inheritedAlpha, linearColorSpace, drawItemBaseVertex);
}

// FillCanvasGeometryItem(out, entry, 0, ...) from the entry's draw record: the item
// points at the record's view where it fits (else at the entry's) and at the entry's
// matrix, and reads nothing else of the entry.
inline void FillCanvasGeometryItem(CanvasGeometryItem& out, const CanvasDrawRecord& record, const CanvasRenderEntry& entry, bool linearColorSpace,
                                   uint32_t drawItemBaseVertex)
{
    DebugAssert(record.nestedCanvas == 0);
    const CanvasElementRange range{record.firstByte, record.indexCount, record.firstVertex, record.vertexCount};
    FillCanvasGeometryItem(out, record.meshData, &entry.meshView, range, &entry.matrix, record.color, record.inheritedAlpha, linearColorSpace,
                           drawItemBaseVertex);
    if (record.view.plainAndFits != 0)
    {
        out.recordView = &record.view;
        out.fromRecord = 1;
    }
}

// Where a canvas makes one draw item, the geometry item of an entry's first sub-mesh made
// from its draw record (FillCanvasGeometryItem(item, records[r], entries[r], linear, 0))
// is kept as the record's index r alone, and made as it is written: the build then does
// not write and read back 64 bytes per quad. recordOf holds one index per item, or
// kStoredGeometryItem where the item array holds the item.
inline constexpr uint32_t kStoredGeometryItem = 0xFFFFFFFFu;
struct CanvasRecordItems
{
    const uint32_t* recordOf = nullptr;
    const CanvasDrawRecord* records = nullptr;
    const CanvasRenderEntry* entries = nullptr;
};

// SharesBatchKeyFields(first, record, record.materialID) where first does not clip, as a
// record has no clip rectangle.
inline bool SharesBatchKeyOfRecord(const CanvasBatchElement& first, const CanvasDrawRecord& record)
{
    DebugAssert(first.rectClipping == 0);
    return SharesBatchKeyBesidesClipRect(first, record, record.materialID);
}

// With a float colour channel: every vertex alpha at most 0.001; with a 32-bit colour
// channel: every alpha byte 0. A mesh without a colour channel is never fully
// transparent, a mesh without vertices always.
bool IsMeshFullyTransparent(const SharedMeshData& mesh);

// Whether an entry's rectangle forms (see CanvasRenderEntry) hold an empty rectangle.
inline bool CanvasRectFormsEmpty(const float* minForm, const float* maxForm)
{
    // All four lanes compared at once: a lane is empty where its first form reaches or
    // passes its second; a NaN lane does neither, as one lane at a time.
    const auto atLeast = FourLanes::Load4(minForm) >= FourLanes::Load4(maxForm);
    uint64_t halves[2];
    std::memcpy(halves, &atLeast, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

// Whether sub-mesh k of an entry that is no nested canvas is drawn: FillCanvasElement
// makes a valid element of it exactly then.
// The test behind both forms below, for drawn (an entry or its draw record) and the range
// of one of its drawn sub-mesh slots; emptyRect tells, only where asked, whether its
// rectangle is empty.
template <class Drawn, class EmptyRect>
inline bool IsDrawableCanvasRange(const Drawn& drawn, uint32_t indexCount, uint32_t vertexCount, bool screenSpace, EmptyRect emptyRect,
                                  uint8_t materialLoaded)
{
    if (drawn.cull != 0 || drawn.meshData == nullptr || drawn.drawnSubMeshCount <= 0)
        return false;
    if (screenSpace && emptyRect())
        return false;
    if (!(drawn.inheritedAlpha > 0.0f) || !(drawn.color.a > 0.0f))
        return false;
    if (indexCount == 0 || vertexCount == 0 || materialLoaded == 0)
        return false;
    return drawn.cullTransparentMesh == 0 || !IsMeshFullyTransparent(*drawn.meshData);
}

inline bool IsDrawableCanvasSubMesh(const CanvasRenderEntry& entry, uint32_t k, bool screenSpace, uint8_t materialLoaded)
{
    // A count of 0 or less is turned down by IsDrawableCanvasRange.
    if ((entry.drawnSubMeshCount > 0 && k >= static_cast<uint32_t>(entry.drawnSubMeshCount)) || k >= kCanvasElementsPerEntry)
        return false;
    const SharedMeshSubMesh& subMesh = entry.subMeshes[k];
    return IsDrawableCanvasRange(entry, subMesh.indexCount, subMesh.vertexCount, screenSpace,
                                 [&entry] { return CanvasRectFormsEmpty(entry.rectMinForm, entry.rectMaxForm); }, materialLoaded);
}

// IsDrawableCanvasSubMesh(entry, 0, ...) answered from the entry's draw record.
inline bool IsDrawableCanvasRecord(const CanvasDrawRecord& record, bool screenSpace, uint8_t materialLoaded)
{
    return IsDrawableCanvasRange(record, record.indexCount, record.vertexCount, screenSpace, [&record] { return record.emptyRect != 0; },
                                 materialLoaded);
}

// Fills one element from sub-mesh k of the entry. materialLoaded tells, per sub-mesh
// slot, whether the slot's material was found among the loaded objects; the caller
// looks that up on the main thread. The element points at the entry's mesh data and
// takes no reference of its own: the entry's reference keeps the mesh data alive and
// unchanged until the batch jobs that read it are waited for.
void FillCanvasElement(CanvasBatchElement& element, const CanvasRenderEntry& entry, uint32_t k, bool screenSpace, uint8_t materialLoaded);

// 0 when b may share a depth with the placed element a, else the first reason found:
// 1 b not flat, 2 b a nested canvas, 4 materials, 8 rect clipping, 16 textures,
// 32 alpha-8 flags, 64 clip rectangles (when both clip) differ.
uint32_t GetBatchBreakReasons(const CanvasBatchElement& a, const CanvasBatchElement& b);

// The grid cell size from the combined bounds of the valid elements: 120 for none or
// for bounds that are empty or not numbers.
int32_t CanvasBoundsBucketSize(const MinMaxAABB& bounds, int32_t elementCount, float normalizedBucketSize);

// Gives every element a depth and returns the elements in draw order: by depth, then
// material (signed), texture (unsigned), then element index.
void SortCanvasElements(const CanvasBatchElement* elements, int32_t count, int32_t bucketSize, dynamic_array<CanvasBatchElement>& sorted,
                        dynamic_array<int32_t>* depths = nullptr);

// The per-draw property names, interned on the main thread before the jobs run.
struct CanvasDrawPropertyNames
{
    int32_t mainTex = -1;
    int32_t mainTexTexelSize = -1;
    int32_t alphaTex = -1;
    int32_t textureSampleAdd = -1;
    int32_t useClipRect = -1;
    int32_t clipRect = -1;
    static CanvasDrawPropertyNames Intern();
};

// Merges the sorted elements into the batch data's batches and draw items (reusing the
// draw item slots and their property sheets where nothing else holds them) and fills one
// geometry item per element, each written whole; an element that can never fit a draw
// item is left out. The items point at the entries' matrices, mesh views and mesh data,
// so the entries and their meshes must stay in place and unchanged until the items are
// written.
void GenerateCanvasBatches(CanvasBatchElement* sorted, int32_t count, const CanvasDrawPropertyNames& names, bool linearColorSpace,
                           CanvasBatchData& batchData, CanvasGeometryItem* geometry);
// Where the items from one on are written: the vertices and indices the valid items
// before it take.
struct CanvasGeometryCursor
{
    int32_t item = 0;
    uint32_t vertexCursor = 0;
    uint32_t indexCursor = 0;
};

// The same over elements taken in the given order (positions into elements); geometry
// item n belongs to the n-th element of the order. Each of the cursors (by ascending
// item, below count) gets the place of its item. shareOneKey promises that every element
// shares the first one's batch key (SharesBatchKey), so that merging need not compare them.
void GenerateCanvasBatches(CanvasBatchElement* elements, const int32_t* order, int32_t count, const CanvasDrawPropertyNames& names,
                           bool linearColorSpace, CanvasBatchData& batchData, CanvasGeometryItem* geometry, CanvasGeometryCursor* cursors = nullptr,
                           int32_t cursorCount = 0, bool shareOneKey = false);

// What merging makes of elements that all share the first one's batch key and whose
// vertices (vertexCount in all) fit one draw item: one batch of one draw item with the
// given counts and bounds (those of every element, grown in order as merging grows them).
// The geometry items are the caller's, each filled with FillCanvasGeometryItem at base 0.
void GenerateOneDrawItemBatch(const CanvasBatchElement& first, uint32_t vertexCount, uint32_t indexCount, const MinMaxAABB& bounds,
                              const CanvasDrawPropertyNames& names, CanvasBatchData& batchData);

// Writes the valid geometry items into the mapped buffers with the canvas layout and
// indices rebased to each draw item's base vertex. Writes that would pass either
// buffer's capacity (in vertices and indices) are left out. With recordItems, item n is
// made from its record where recordItems->recordOf[n] names one.
void WriteCanvasGeometry(const CanvasGeometryItem* items, int32_t count, uint8_t* vertices, uint32_t vertexCapacity, uint16_t* indices,
                         uint32_t indexCapacity, int32_t channelFlags, bool linearColorSpace, const CanvasRecordItems* recordItems = nullptr);

// The same for the count items from first on, written where they would be after the
// items before them: vertexCursor and indexCursor are the vertices and indices those
// take (the counts of the valid ones). Disjoint ranges may be written at the same time.
void WriteCanvasGeometryRange(const CanvasGeometryItem* items, int32_t first, int32_t count, uint32_t vertexCursor, uint32_t indexCursor, uint8_t* vertices,
                              uint32_t vertexCapacity, uint16_t* indices, uint32_t indexCapacity, int32_t channelFlags, bool linearColorSpace,
                              const CanvasRecordItems* recordItems = nullptr);
} // namespace UI
