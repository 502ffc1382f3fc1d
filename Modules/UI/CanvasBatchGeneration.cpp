#include "Modules/UI/CanvasBatchGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBoundsLanes.h"
#include "Modules/UI/CanvasDepthSort.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
namespace
{
constexpr float kClipRectTolerance = 1e-6f;
// The largest float below 2^31 that converts to int32 unchanged.
constexpr float kMaxBucketSize = 2147483520.0f;

bool ClipRectsDiffer(const Rectf& a, const Rectf& b)
{
    return std::fabs(a.x - b.x) > kClipRectTolerance || std::fabs(a.y - b.y) > kClipRectTolerance || std::fabs(a.width - b.width) > kClipRectTolerance ||
           std::fabs(a.height - b.height) > kClipRectTolerance;
}

// A sub-mesh larger than any draw item can hold is not drawn.
void LeaveOut(CanvasGeometryItem& geometry)
{
    geometry.meshData = nullptr;
    geometry.meshView = nullptr;
    geometry.fromRecord = 0;
    geometry.valid = false;
}

bool JoinsDrawItem(const CanvasBatchElement& first, const CanvasBatchElement& next)
{
    if (next.nestedCanvas != 0 || next.materialID != first.materialID || next.rectClipping != first.rectClipping || next.textureID != first.textureID ||
        next.alpha8Texture != first.alpha8Texture)
        return false;
    return first.rectClipping == 0 || !ClipRectsDiffer(first.clipRect, next.clipRect);
}

ShaderPropertySheet* TakeDrawItemSheet(CanvasDrawItem& item)
{
    ShaderPropertySheet* sheet = item.properties;
    if (sheet != nullptr && sheet->GetRefCount() == 1)
    {
        sheet->Clear(true);
        return sheet;
    }
    if (sheet != nullptr)
        sheet->Release();
    item.properties = NuvroNew<ShaderPropertySheet>(kMemCanvas, kMemCanvas);
    return item.properties;
}

void SetDrawProperties(ShaderPropertySheet& sheet, const CanvasDrawPropertyNames& names, const CanvasBatchElement& element)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    sheet.Reserve(6);
    sheet.SetTextureWithID(names.mainTex, static_cast<ShaderTextureID>(element.textureID), kShaderTexDim2D, 0);
    sheet.SetVector(names.mainTexTexelSize, element.texelSize);
    sheet.SetTextureWithID(names.alphaTex, static_cast<ShaderTextureID>(element.alphaTextureID), kShaderTexDim2D, 0);
    sheet.SetVector(names.textureSampleAdd, element.alpha8Texture != 0 ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0));
    sheet.SetFloat(names.useClipRect, element.rectClipping != 0 ? 1.0f : 0.0f);
    const Rectf& clip = element.clipRect;
    sheet.SetVector(names.clipRect, element.rectClipping != 0 ? Vector4f(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height)
                                                              : Vector4f(-kInfinity, -kInfinity, kInfinity, kInfinity));
}

using ColumnLanes = FourLanes::Lanes4;

typedef uint16_t IndexLanes4 __attribute__((vector_size(8)));
typedef uint16_t IndexLanes2 __attribute__((vector_size(4)));
typedef uint32_t ColourBits __attribute__((vector_size(16)));

// A matrix's four columns in registers, so that a point is transformed every row of a
// column at once: lane r adds the same products in the same order as MultiplyPoint3's row
// r, so the positions come out bit for bit the same.
struct MatrixColumns
{
    ColumnLanes column[4];
    explicit MatrixColumns(const Matrix4x4f& m)
        : column{FourLanes::Load4(m.m_Data), FourLanes::Load4(m.m_Data + 4), FourLanes::Load4(m.m_Data + 8), FourLanes::Load4(m.m_Data + 12)}
    {
    }
    // The point of 3 floats at `from`, transformed; the fourth lane is of no use.
    ColumnLanes TransformPoint(const uint8_t* from) const
    {
        // Three loads of their own rather than one copy of 12 bytes, which the compiler
        // would put through the stack.
        float px, py, pz;
        std::memcpy(&px, from, 4);
        std::memcpy(&py, from + 4, 4);
        std::memcpy(&pz, from + 8, 4);
        const ColumnLanes x = {px, px, px, px}, y = {py, py, py, py}, z = {pz, pz, pz, pz};
        return column[0] * x + column[1] * y + column[2] * z + column[3];
    }
};

// Position, colour and first uv set: the vertex of the plain layout.
constexpr uint32_t kPlainStride = 24;

[[gnu::always_inline]] inline void WritePlainVertex(uint8_t* out, const ColumnLanes& transformed, uint32_t colour, const uint8_t* uv)
{
    // The fourth lane lands where the colour goes and is written over.
    std::memcpy(out, &transformed, 16);
    std::memcpy(out + 12, &colour, 4);
    std::memcpy(out + 16, uv, 8);
}

uint8_t ToByte(float value)
{
    // NaN fails both tests and becomes 0, so nothing unconvertible reaches the cast.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

} // namespace

uint32_t CanvasVertexChannelMask(int32_t flags)
{
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if (flags & kCanvasShaderChannelNormal)
        mask |= 1u << kShaderChannelNormal;
    if (flags & kCanvasShaderChannelTangent)
        mask |= 1u << kShaderChannelTangent;
    if (flags & kCanvasShaderChannelTexCoord1)
        mask |= 1u << kShaderChannelTexCoord1;
    if (flags & kCanvasShaderChannelTexCoord2)
        mask |= 1u << kShaderChannelTexCoord2;
    if (flags & kCanvasShaderChannelTexCoord3)
        mask |= 1u << kShaderChannelTexCoord3;
    return mask;
}

uint32_t CanvasVertexStride(int32_t flags)
{
    uint32_t stride = kPlainStride;
    if (flags & kCanvasShaderChannelNormal)
        stride += 12;
    if (flags & kCanvasShaderChannelTangent)
        stride += 16;
    for (int32_t bit : {kCanvasShaderChannelTexCoord1, kCanvasShaderChannelTexCoord2, kCanvasShaderChannelTexCoord3})
        if (flags & bit)
            stride += 8;
    return stride;
}

bool IsMeshFullyTransparent(const SharedMeshData& mesh)
{
    const VertexData& data = mesh.m_VertexData;
    const uint32_t count = data.GetVertexCount();
    if (count == 0)
        return true;
    if (StrideIterator floats = data.GetChannelIterator(kShaderChannelColor, kVertexFormatFloat, 4))
    {
        for (uint32_t v = 0; v < count; ++v)
            if (!(floats.As<float>(v)[3] <= 0.001f))
                return false;
        return true;
    }
    StrideIterator bytes = data.GetChannelIterator(kShaderChannelColor, kVertexFormatColor, 4);
    if (!bytes)
        bytes = data.GetChannelIterator(kShaderChannelColor, kVertexFormatUNorm8, 4);
    if (!bytes)
        return false;
    for (uint32_t v = 0; v < count; ++v)
        if (bytes.As<uint8_t>(v)[3] != 0)
            return false;
    return true;
}

void FillCanvasElement(CanvasBatchElement& element, const CanvasRenderEntry& entry, uint32_t k, bool screenSpace, uint8_t materialLoaded)
{
    if (entry.nestedCanvas != 0)
    {
        element = CanvasBatchElement();
        element.nestedCanvas = entry.nestedCanvas;
        element.valid = 1;
        element.matrix = &entry.matrix;
        element.canvasBounds = entry.canvasBounds;
        std::memcpy(element.rectMinForm, entry.rectMinForm, sizeof(element.rectMinForm));
        std::memcpy(element.rectMaxForm, entry.rectMaxForm, sizeof(element.rectMaxForm));
        element.color = entry.color;
        element.inheritedAlpha = entry.inheritedAlpha;
        element.entryIndex = entry.entryIndex;
        element.flat = entry.flat;
        return;
    }
    if (!IsDrawableCanvasSubMesh(entry, k, screenSpace, materialLoaded))
    {
        element = CanvasBatchElement();
        return;
    }
    // Every field is written here, so the element is not cleared first.
    element.materialID = entry.materialIDs[k];
    element.textureID = entry.textureID;
    element.alphaTextureID = entry.alphaTextureID;
    element.texelSize = entry.texelSize;
    element.meshData = entry.meshData;
    const SharedMeshSubMesh& subMesh = entry.subMeshes[k];
    element.subMesh = CanvasElementRange{subMesh.firstByte, subMesh.indexCount, subMesh.firstVertex, subMesh.vertexCount};
    element.elementIndex = 0;
    element.entryIndex = entry.entryIndex;
    element.matrix = &entry.matrix;
    element.meshView = &entry.meshView;
    std::memcpy(element.rectMinForm, entry.rectMinForm, sizeof(element.rectMinForm));
    std::memcpy(element.rectMaxForm, entry.rectMaxForm, sizeof(element.rectMaxForm));
    element.canvasBounds = entry.canvasBounds;
    element.color = entry.color;
    element.inheritedAlpha = entry.inheritedAlpha;
    element.clipRect = entry.clipRect;
    element.alpha8Texture = entry.alpha8Texture;
    element.rectClipping = entry.rectClipping;
    element.nestedCanvas = 0;
    element.flat = entry.flat;
    element.valid = 1;
}

uint32_t GetBatchBreakReasons(const CanvasBatchElement& a, const CanvasBatchElement& b)
{
    if (b.flat == 0)
        return 1;
    if (b.nestedCanvas != 0)
        return 2;
    if (a.materialID != b.materialID)
        return 4;
    if (a.rectClipping != b.rectClipping)
        return 8;
    if (a.textureID != b.textureID)
        return 16;
    if (a.alpha8Texture != b.alpha8Texture)
        return 32;
    if (a.rectClipping != 0 && b.rectClipping != 0 && ClipRectsDiffer(a.clipRect, b.clipRect))
        return 64;
    return 0;
}

int32_t CanvasBoundsBucketSize(const MinMaxAABB& bounds, int32_t elementCount, float normalizedBucketSize)
{
    constexpr int32_t kDefault = 120;
    if (elementCount <= 0 || !(bounds.m_Min.x <= bounds.m_Max.x) || !(bounds.m_Min.y <= bounds.m_Max.y))
        return kDefault;
    const float extent = std::max(bounds.m_Max.x - bounds.m_Min.x, bounds.m_Max.y - bounds.m_Min.y);
    const float size = std::fabs(extent * normalizedBucketSize);
    if (std::isnan(size))
        return kDefault;
    return static_cast<int32_t>(std::fmin(size, kMaxBucketSize));
}

void SortCanvasElements(const CanvasBatchElement* elements, int32_t count, int32_t bucketSize, dynamic_array<CanvasBatchElement>& sorted,
                        dynamic_array<int32_t>* depthsOut)
{
    CanvasDepthSorter sorter;
    dynamic_array<int32_t> order(kMemCanvas);
    sorter.Sort(elements, count, bucketSize, order, depthsOut);
    sorted.clear();
    sorted.reserve(order.size());
    for (int32_t position : order)
        sorted.push_back(elements[position]);
}

CanvasDrawPropertyNames CanvasDrawPropertyNames::Intern()
{
    CanvasDrawPropertyNames names;
    names.mainTex = GetPropertyNameID("_MainTex");
    names.mainTexTexelSize = GetPropertyNameID("_MainTex_TexelSize");
    names.alphaTex = GetPropertyNameID("_AlphaTex");
    names.textureSampleAdd = GetPropertyNameID("_TextureSampleAdd");
    names.useClipRect = GetPropertyNameID("_UseClipRect");
    names.clipRect = GetPropertyNameID("_ClipRect");
    return names;
}

float CanvasGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

namespace
{
// Takes the next draw item slot (reusing its sheet where nothing else holds it) and
// starts it where the vertices and indices so far end.
CanvasDrawItem& OpenDrawItem(CanvasBatchData& batchData, const CanvasDrawPropertyNames& names, const CanvasBatchElement& first, uint32_t verticesWritten,
                             uint32_t indicesWritten)
{
    if (batchData.drawItemsInUse == static_cast<int32_t>(batchData.drawItems.size()))
        batchData.drawItems.emplace_back();
    CanvasDrawItem& item = batchData.drawItems[static_cast<size_t>(batchData.drawItemsInUse++)];
    SetDrawProperties(*TakeDrawItemSheet(item), names, first);
    item.range = DrawBuffersRange();
    item.range.topology = kPrimitiveTriangles;
    item.range.firstIndexByte = 2 * indicesWritten;
    item.range.baseVertex = verticesWritten;
    item.range.firstVertex = 0;
    return item;
}

// The merging itself, made once for elements taken through an order and once for
// elements taken as they lie, so that neither tests for the order at every element.
template<bool kThroughOrder>
void MergeCanvasBatches(CanvasBatchElement* elements, const int32_t* order, int32_t count, const CanvasDrawPropertyNames& names, bool linearColorSpace,
                        CanvasBatchData& batchData, CanvasGeometryItem* geometry, CanvasGeometryCursor* cursors, int32_t cursorCount, bool shareOneKey)
{
    auto sorted = [&](int32_t n) -> CanvasBatchElement& { return elements[kThroughOrder ? order[n] : n]; };
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    // The vertices and indices of the valid items so far: where the next item goes.
    uint32_t cursorVertices = 0;
    uint32_t cursorIndices = 0;
    int32_t nextCursor = 0;
    // The item of the next cursor, kept here: the geometry stores could alias the cursors.
    int32_t markedItem = cursorCount > 0 ? cursors[0].item : -1;
    // Kept here and stored at the end: the batch data is reached through a reference
    // that the geometry stores could alias.
    CanvasBoundsLanes bounds(batchData.bounds);
    int32_t i = -1;
    // Moves on to the next item, noting its place where a cursor asks for it.
    auto next = [&]() {
        ++i;
        if (i == markedItem)
        {
            cursors[nextCursor].vertexCursor = cursorVertices;
            cursors[nextCursor].indexCursor = cursorIndices;
            ++nextCursor;
            markedItem = nextCursor < cursorCount ? cursors[nextCursor].item : -1;
        }
    };
    next();
    while (i < count)
    {
        if (sorted(i).nestedCanvas != 0)
        {
            CanvasBatch batch;
            batch.nestedCanvas = 1;
            batch.firstDrawItem = batchData.drawItemsInUse;
            batchData.batches.push_back(batch);
            LeaveOut(geometry[i]);
            next();
            continue;
        }
        CanvasBatch batch;
        batch.materialID = sorted(i).materialID;
        batch.firstDrawItem = batchData.drawItemsInUse;
        while (i < count && sorted(i).nestedCanvas == 0 && sorted(i).materialID == batch.materialID)
        {
            if (sorted(i).subMesh.vertexCount > kMaxCanvasDrawItemVertices)
            {
                LeaveOut(geometry[i]);
                next();
                continue;
            }
            const CanvasBatchElement& first = sorted(i);
            CanvasDrawItem& item = OpenDrawItem(batchData, names, first, verticesWritten, indicesWritten);
            uint32_t itemVertices = 0;
            uint32_t itemIndices = 0;
            // Elements that all share one batch key join every draw item they fit in.
            while (i < count && (shareOneKey || JoinsDrawItem(first, sorted(i))))
            {
                const CanvasBatchElement& element = sorted(i);
                DebugAssert(!shareOneKey || JoinsDrawItem(first, element));
                if (element.subMesh.vertexCount > kMaxCanvasDrawItemVertices)
                {
                    LeaveOut(geometry[i]);
                    next();
                    continue;
                }
                if (itemVertices + element.subMesh.vertexCount > kMaxCanvasDrawItemVertices)
                    break;
                CanvasGeometryItem& out = geometry[i];
                FillCanvasGeometryItem(out, element, linearColorSpace, verticesWritten);
                if (element.canvasBounds.m_Min.x <= element.canvasBounds.m_Max.x)
                    bounds.AddCorners(element.canvasBounds);
                itemVertices += element.subMesh.vertexCount;
                itemIndices += element.subMesh.indexCount;
                if (out.valid)
                {
                    cursorVertices += element.subMesh.vertexCount;
                    cursorIndices += element.subMesh.indexCount;
                }
                next();
            }
            item.range.indexCount = itemIndices;
            item.range.vertexCount = itemVertices;
            verticesWritten += itemVertices;
            indicesWritten += itemIndices;
            ++batch.drawItemCount;
        }
        batchData.batches.push_back(batch);
    }
    batchData.bounds = bounds.Get();
}
} // namespace

void GenerateOneDrawItemBatch(const CanvasBatchElement& first, uint32_t vertexCount, uint32_t indexCount, const MinMaxAABB& bounds,
                              const CanvasDrawPropertyNames& names, CanvasBatchData& batchData)
{
    DebugAssert(vertexCount <= kMaxCanvasDrawItemVertices && SharesBatchKey(first, first));
    CanvasBatch batch;
    batch.materialID = first.materialID;
    batch.firstDrawItem = batchData.drawItemsInUse;
    CanvasDrawItem& item = OpenDrawItem(batchData, names, first, 0, 0);
    item.range.indexCount = indexCount;
    item.range.vertexCount = vertexCount;
    batch.drawItemCount = 1;
    batchData.batches.push_back(batch);
    batchData.bounds = bounds;
}

void GenerateCanvasBatches(CanvasBatchElement* elements, const int32_t* order, int32_t count, const CanvasDrawPropertyNames& names,
                           bool linearColorSpace, CanvasBatchData& batchData, CanvasGeometryItem* geometry, CanvasGeometryCursor* cursors,
                           int32_t cursorCount, bool shareOneKey)
{
    if (order != nullptr)
        MergeCanvasBatches<true>(elements, order, count, names, linearColorSpace, batchData, geometry, cursors, cursorCount, shareOneKey);
    else
        MergeCanvasBatches<false>(elements, nullptr, count, names, linearColorSpace, batchData, geometry, cursors, cursorCount, shareOneKey);
}

void GenerateCanvasBatches(CanvasBatchElement* sorted, int32_t count, const CanvasDrawPropertyNames& names, bool linearColorSpace,
                           CanvasBatchData& batchData, CanvasGeometryItem* geometry)
{
    GenerateCanvasBatches(sorted, nullptr, count, names, linearColorSpace, batchData, geometry, nullptr, 0);
}

namespace
{
// Where vertex firstVertex of a channel lies in the vertex bytes at base. Written here
// rather than taken from VertexData's out-of-line look-up, which would cost a call and
// repeat the checks made before it on every item.
[[gnu::always_inline]] inline const uint8_t* ChannelStart(const uint8_t* base, const StreamInfo& stream, const ChannelInfo& info, uint32_t firstVertex)
{
    return base + stream.offset + info.offset + static_cast<size_t>(firstVertex) * stream.stride;
}

// A vertex channel of the given format with at least minimumDimension components,
// from firstVertex on; null when the mesh has none such (as VertexData's look-up).
StrideIterator FindChannel(const VertexData& data, int channel, uint8_t format, int minimumDimension, uint32_t firstVertex)
{
    const ChannelInfo& info = data.GetChannel(channel);
    StrideIterator it;
    if (info.format != format || GetChannelDimension(info) < minimumDimension || data.GetData() == nullptr || !data.HasChannel(channel))
        return it;
    const StreamInfo& stream = data.GetStream(info.stream);
    it.pointer = const_cast<uint8_t*>(ChannelStart(data.GetData(), stream, info, firstVertex));
    it.stride = stream.stride;
    return it;
}

// Items are written in order, each from a mesh of its own: the mesh records a few items
// ahead, and the vertices and indices of the next ones, are fetched while this one is
// written.
constexpr int32_t kPrefetchMeshesAhead = 12;
constexpr int32_t kPrefetchVerticesAhead = 6;

// Both are forced inline: a call that only reads and prefetches counts as free of
// effects, and the optimiser drops it whole when it is not inlined first.
[[gnu::always_inline]] inline void PrefetchItemMesh(const CanvasGeometryItem& item)
{
    if (item.fromRecord != 0)
    {
        // The record's view, on the record's second line.
        __builtin_prefetch(item.recordView, 0, 3);
    }
    else if (item.meshView != nullptr)
    {
        // The entry's view lies on one line of its own.
        __builtin_prefetch(item.meshView, 0, 3);
    }
    else if (const SharedMeshData* mesh = item.meshData)
    {
        // Every line of the vertex data's record and the index array's, which follow each
        // other (however the record falls on lines), and the index format's.
        const char* const records = reinterpret_cast<const char*>(&mesh->m_VertexData);
        const char* const recordsEnd = reinterpret_cast<const char*>(&mesh->m_IndexBuffer + 1);
        for (const char* line = records; line < recordsEnd; line += 64)
            __builtin_prefetch(line, 0, 3);
        __builtin_prefetch(recordsEnd - 1, 0, 3);
        __builtin_prefetch(&mesh->m_IndexFormat, 0, 3);
    }
    // The matrix, alone on a line of its entry.
    __builtin_prefetch(item.matrix, 0, 3);
}

// What the plain path reads of the item's range, through the plain part of an entry's or a
// record's view: the first index and, for a plain view, the first vertex's position and
// the last one's uv. Where both lie in one stream, as they mostly do, those are the two
// ends of the range's bytes (a quad's 80 bytes always span two lines).
[[gnu::always_inline]] inline void PrefetchPlainRange(const CanvasPlainView& view, uint32_t firstVertex, uint32_t vertexCount, uint32_t indexStartByte,
                                                      bool plain)
{
    if (plain && vertexCount != 0)
    {
        __builtin_prefetch(view.position + size_t(firstVertex) * view.positionStride, 0, 3);
        __builtin_prefetch(view.uv + size_t(firstVertex + vertexCount - 1) * view.uvStride + 7, 0, 3);
    }
    if (view.indices != nullptr)
        __builtin_prefetch(view.indices + indexStartByte, 0, 3);
}

[[gnu::always_inline]] inline void PrefetchItemData(const CanvasGeometryItem& item)
{
    // A record's view is kept only where it is plain, and starts at the item's range.
    if (item.fromRecord != 0)
    {
        PrefetchPlainRange(item.recordView->plainPart, 0, item.vertexCount, 0, true);
        return;
    }
    if (const CanvasMeshView* view = item.meshView)
    {
        PrefetchPlainRange(view->plainPart, item.firstVertex, item.vertexCount, item.indexStartByte, view->plain != 0);
        return;
    }
    const SharedMeshData* mesh = item.meshData;
    if (mesh == nullptr || mesh->m_VertexData.GetData() == nullptr)
        return;
    const uint8_t* vertices = mesh->m_VertexData.GetData() + size_t(item.firstVertex) * mesh->m_VertexData.GetVertexSize();
    __builtin_prefetch(vertices, 0, 3);
    __builtin_prefetch(vertices + 64, 0, 3);
    if (mesh->m_IndexBuffer.data() != nullptr)
        __builtin_prefetch(mesh->m_IndexBuffer.data() + item.indexStartByte, 0, 3);
}

// PrefetchItemMesh for an item kept as its record's index: both of the record's lines
// and the entry's matrix.
[[gnu::always_inline]] inline void PrefetchRecordItem(const CanvasRecordItems& recordItems, uint32_t r)
{
    __builtin_prefetch(&recordItems.records[r].meshData, 0, 3);
    __builtin_prefetch(&recordItems.records[r].canvasBounds, 0, 3);
    __builtin_prefetch(&recordItems.entries[r].matrix, 0, 3);
}

// PrefetchItemData for the same, where the record keeps its view. Nothing is prefetched
// for a record whose view does not fit (rare), though its items then read their entry's
// view, as items made from entries do.
[[gnu::always_inline]] inline void PrefetchRecordData(const CanvasDrawRecord& record)
{
    if (record.view.plainAndFits != 0)
        PrefetchPlainRange(record.view.plainPart, 0, record.vertexCount, 0, true);
}

// Every byte a colour channel can hold as the channel value it stands for, in the gamma
// and the linear colour space: made once from the same conversions, so that a vertex
// colour is looked up instead of converted.
struct ByteChannelTable
{
    float plain[256];
    float linear[256];
};

const ByteChannelTable& ByteChannels()
{
    static const ByteChannelTable table = [] {
        ByteChannelTable made;
        for (int b = 0; b < 256; ++b)
        {
            made.plain[b] = static_cast<uint8_t>(b) / 255.0f;
            made.linear[b] = CanvasGammaToLinear(made.plain[b]);
        }
        return made;
    }();
    return table;
}

// Position, the given colour bytes and the first uv set for each vertex, 24 bytes each.
[[gnu::always_inline]] inline void WritePlainVertices(uint8_t* out, const MatrixColumns& columns, const uint8_t* white, const uint8_t* from,
                                                      uint32_t positionStride, const uint8_t* uv, uint32_t uvStride, uint32_t vertexCount)
{
    uint32_t colour;
    std::memcpy(&colour, white, 4);
    if (vertexCount == 4)
    {
        // A quad, as images and most of a canvas are: four vertices without a loop.
        WritePlainVertex(out, columns.TransformPoint(from), colour, uv);
        WritePlainVertex(out + kPlainStride, columns.TransformPoint(from + positionStride), colour, uv + uvStride);
        WritePlainVertex(out + 2 * kPlainStride, columns.TransformPoint(from + 2 * positionStride), colour, uv + 2 * uvStride);
        WritePlainVertex(out + 3 * kPlainStride, columns.TransformPoint(from + 3 * positionStride), colour, uv + 3 * uvStride);
    }
    else
        for (uint32_t v = 0; v < vertexCount; ++v, out += kPlainStride, from += positionStride, uv += uvStride)
            WritePlainVertex(out, columns.TransformPoint(from), colour, uv);
}

// The same for the vertexCount vertices from firstVertex on, read through a plain view.
[[gnu::always_inline]] inline void WritePlainVertices(uint8_t* out, const MatrixColumns& columns, const uint8_t* white, const CanvasPlainView& view,
                                                      uint32_t firstVertex, uint32_t vertexCount)
{
    WritePlainVertices(out, columns, white, view.position + size_t(firstVertex) * view.positionStride, view.positionStride,
                       view.uv + size_t(firstVertex) * view.uvStride, view.uvStride, vertexCount);
}

// Copies indexCount 16-bit indices from source, each moved by offset. Rebasing is done in
// 16 bits, as the low 16 bits of a sum depend only on the low 16 bits of its terms: four
// indices at a time, then two (a quad's six indices end so), each lane wrapping on its
// own.
[[gnu::always_inline]] inline void WriteRebasedIndices(uint16_t* outIndices, const uint8_t* source, uint16_t offset, uint32_t indexCount)
{
    const IndexLanes4 offsetLanes = {offset, offset, offset, offset};
    uint32_t k = 0;
    if (indexCount == 6)
    {
        // A quad's two triangles.
        IndexLanes4 first;
        IndexLanes2 last;
        std::memcpy(&first, source, 8);
        std::memcpy(&last, source + 8, 4);
        first += offsetLanes;
        last += IndexLanes2{offset, offset};
        std::memcpy(outIndices, &first, 8);
        std::memcpy(outIndices + 4, &last, 4);
        return;
    }
    for (; k + 4 <= indexCount; k += 4)
    {
        IndexLanes4 lanes;
        std::memcpy(&lanes, source + size_t(k) * 2, 8);
        lanes += offsetLanes;
        std::memcpy(outIndices + k, &lanes, 8);
    }
    if (k + 2 <= indexCount)
    {
        IndexLanes2 lanes;
        std::memcpy(&lanes, source + size_t(k) * 2, 4);
        lanes += IndexLanes2{offset, offset};
        std::memcpy(outIndices + k, &lanes, 4);
        k += 2;
    }
    if (k < indexCount)
    {
        uint16_t index;
        std::memcpy(&index, source + size_t(k) * 2, 2);
        outIndices[k] = static_cast<uint16_t>(index + offset);
    }
}

// The bytes of a vertex without a colour channel, whose colour is its item's.
// Neighbouring items mostly share their colour, so the bytes are kept with what they were
// made of.
struct ItemWhite
{
    // The colour the bytes were made of; NaN so that the first item sets them.
    ColorRGBAf of = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    uint8_t bytes[4] = {};
    // The bits of the colour and inherited alpha of the draw record the bytes were last
    // made from, while they still are (fromRecord). An item colour is made of those alone,
    // so a record with the same bits has the same bytes: its colour is then neither
    // converted nor compared through memory.
    ColourBits recordColour = {};
    uint32_t recordAlpha = 0;
    bool fromRecord = false;

    void Take(const ColorRGBAf& colour)
    {
        if (std::memcmp(&colour, &of, sizeof(of)) != 0)
        {
            of = colour;
            bytes[0] = ToByte(colour.r), bytes[1] = ToByte(colour.g), bytes[2] = ToByte(colour.b), bytes[3] = ToByte(colour.a);
            fromRecord = false;
        }
    }
    // Take(CanvasGeometryItemColor(...)) for the item made from the record.
    void TakeRecord(const CanvasDrawRecord& record, bool linearColorSpace)
    {
        ColourBits colour;
        uint32_t alpha;
        std::memcpy(&colour, &record.color, sizeof(colour));
        std::memcpy(&alpha, &record.inheritedAlpha, sizeof(alpha));
        const ColourBits differ = colour ^ recordColour;
        uint64_t halves[2];
        std::memcpy(halves, &differ, sizeof(halves));
        if (fromRecord && (halves[0] | halves[1] | (alpha ^ recordAlpha)) == 0)
            return;
        Take(CanvasGeometryItemColor(record.color, record.inheritedAlpha, linearColorSpace));
        recordColour = colour;
        recordAlpha = alpha;
        fromRecord = true;
    }
};

// Whether an item's vertices and indices fit the mapped buffers from the cursors on. One
// past them is not written; the cursors still advance, so later items keep their places.
[[gnu::always_inline]] inline bool ItemFitsBuffers(uint32_t vertexCursor, uint32_t vertexCount, uint32_t vertexCapacity, uint32_t indexCursor,
                                                   uint32_t indexCount, uint32_t indexCapacity)
{
    return uint64_t(vertexCursor) + vertexCount <= vertexCapacity && uint64_t(indexCursor) + indexCount <= indexCapacity;
}

// The mesh lines of the item kPrefetchMeshesAhead on and the vertex and index bytes of the
// one kPrefetchVerticesAhead on, each through its record where it is kept as one.
[[gnu::always_inline]] inline void PrefetchAhead(const CanvasGeometryItem* items, const CanvasRecordItems& recordItems, int32_t n, int32_t count)
{
    const uint32_t* const recordOf = recordItems.recordOf;
    if (n + kPrefetchMeshesAhead < count)
    {
        const uint32_t r = recordOf != nullptr ? recordOf[n + kPrefetchMeshesAhead] : kStoredGeometryItem;
        if (r == kStoredGeometryItem)
            PrefetchItemMesh(items[n + kPrefetchMeshesAhead]);
        else
            PrefetchRecordItem(recordItems, r);
    }
    if (n + kPrefetchVerticesAhead < count)
    {
        const uint32_t r = recordOf != nullptr ? recordOf[n + kPrefetchVerticesAhead] : kStoredGeometryItem;
        if (r == kStoredGeometryItem)
            PrefetchItemData(items[n + kPrefetchVerticesAhead]);
        else
            PrefetchRecordData(recordItems.records[r]);
    }
}

// Writes in the plain layout the items from n on that are kept as records whose views fit
// them, up to the first that is not, and returns that item's position (n where item n is
// none such). The items of a one-key canvas after its first are mostly all such. The
// general loop holds too much to keep what these need in registers, so they are written
// here, in a loop of their own (not inlined into it), with the cursors and the white
// bytes taken in and handed back.
[[gnu::noinline]] int32_t WritePlainRecordRun(const CanvasGeometryItem* items, const CanvasRecordItems& recordItems, int32_t n, int32_t count,
                                              uint32_t& vertexCursorOut, uint32_t& indexCursorOut, uint8_t* vertices, uint32_t vertexCapacity,
                                              uint16_t* indices, uint32_t indexCapacity, bool linearColorSpace, ItemWhite& whiteOut)
{
    const CanvasRecordItems local = recordItems;
    uint32_t vertexCursor = vertexCursorOut;
    uint32_t indexCursor = indexCursorOut;
    ItemWhite white = whiteOut;
    for (; n < count; ++n)
    {
        const uint32_t r = local.recordOf[n];
        if (r == kStoredGeometryItem)
            break;
        const CanvasDrawRecord& record = local.records[r];
        if (record.view.plainAndFits == 0 || record.meshData == nullptr)
            break;
        PrefetchAhead(items, local, n, count);
        // The canvas makes one draw item: the item would be at base vertex 0.
        const uint32_t vertexCount = record.vertexCount;
        const uint32_t indexCount = record.indexCount;
        DebugAssert(record.view ==
                    CanvasRecordViewOf(MakeCanvasMeshView(*record.meshData), CanvasElementRange{record.firstByte, indexCount, record.firstVertex, vertexCount}));
        if (ItemFitsBuffers(vertexCursor, vertexCount, vertexCapacity, indexCursor, indexCount, indexCapacity))
        {
            const CanvasPlainView& view = record.view.plainPart;
            white.TakeRecord(record, linearColorSpace);
            WritePlainVertices(vertices + size_t(vertexCursor) * kPlainStride, MatrixColumns(local.entries[r].matrix), white.bytes, view, 0, vertexCount);
            WriteRebasedIndices(indices + indexCursor, view.indices, static_cast<uint16_t>(vertexCursor - record.firstVertex), indexCount);
        }
        vertexCursor += vertexCount;
        indexCursor += indexCount;
    }
    vertexCursorOut = vertexCursor;
    indexCursorOut = indexCursor;
    whiteOut = white;
    return n;
}

void WriteGeometryItems(const CanvasGeometryItem* items, const CanvasRecordItems& recordItems, int32_t count, uint32_t vertexCursor,
                        uint32_t indexCursor, uint8_t* vertices, uint32_t vertexCapacity, uint16_t* indices, uint32_t indexCapacity, int32_t channelFlags,
                        bool linearColorSpace)
{
    const uint32_t stride = CanvasVertexStride(channelFlags);
    const bool withNormal = (channelFlags & kCanvasShaderChannelNormal) != 0;
    const bool withTangent = (channelFlags & kCanvasShaderChannelTangent) != 0;
    const int extraUVs[3] = {channelFlags & kCanvasShaderChannelTexCoord1, channelFlags & kCanvasShaderChannelTexCoord2, channelFlags & kCanvasShaderChannelTexCoord3};
    const bool plainLayout = !withNormal && !withTangent && extraUVs[0] == 0 && extraUVs[1] == 0 && extraUVs[2] == 0;
    const bool canWrite = vertices != nullptr && indices != nullptr;
    // A vertex colour's red, green and blue in the project's colour space; its alpha as
    // it is.
    const ByteChannelTable& byteChannels = ByteChannels();
    const float* const colourOfByte = linearColorSpace ? byteChannels.linear : byteChannels.plain;
    const float* const alphaOfByte = byteChannels.plain;
    // Without a colour channel every vertex is white: its colour is the item's.
    ItemWhite itemWhite;
    const uint8_t* const white = itemWhite.bytes;
    // Built only for an item without its entry's view; declared once, outside the loop.
    CanvasMeshView madeView;
    // The record item n is kept as, if any.
    const uint32_t* const recordOf = recordItems.recordOf;
    const auto recordIndexOf = [recordOf](int32_t n) { return recordOf != nullptr ? recordOf[n] : kStoredGeometryItem; };
    // Made here for an item kept as its record's index.
    CanvasGeometryItem madeItem;
    for (int32_t n = 0; n < count; ++n)
    {
        // A run of items kept as records whose views fit them is written on its own; the
        // loop goes on at the first item after it.
        if (plainLayout && canWrite && recordIndexOf(n) != kStoredGeometryItem)
        {
            const int32_t end = WritePlainRecordRun(items, recordItems, n, count, vertexCursor, indexCursor, vertices, vertexCapacity, indices,
                                                    indexCapacity, linearColorSpace, itemWhite);
            if (end > n)
            {
                n = end - 1;
                continue;
            }
        }
        PrefetchAhead(items, recordItems, n, count);
        const uint32_t itemRecord = recordIndexOf(n);
        if (itemRecord != kStoredGeometryItem)
        {
            const CanvasDrawRecord& record = recordItems.records[itemRecord];
            FillCanvasGeometryItem(madeItem, record, recordItems.entries[itemRecord], linearColorSpace, 0);
        }
        const CanvasGeometryItem& item = itemRecord == kStoredGeometryItem ? items[n] : madeItem;
        if (!item.valid || item.meshData == nullptr)
            continue;
        const SharedMeshData& mesh = *item.meshData;
        // Read once: the vertex and index stores could alias the item as far as the
        // compiler knows, so the loops would reload them.
        const uint32_t vertexCount = item.vertexCount;
        const uint32_t indexCount = item.indexCount;
        const VertexData& data = mesh.m_VertexData;
        const CanvasElementRange range{item.indexStartByte, indexCount, item.firstVertex, vertexCount};
        // What the plain path reads: from the record's view, kept only where it is plain
        // and fits the item's range, or from the entry's (made here for an item without
        // one, made by hand). The record's starts at the range, the entry's at vertex and
        // index byte 0.
        CanvasPlainView plain;
        bool plainView;
        bool rangeFits;
        uint32_t plainFirstVertex = item.firstVertex;
        uint32_t plainFirstByte = item.indexStartByte;
        if (item.fromRecord != 0)
        {
            DebugAssert(*item.recordView == CanvasRecordViewOf(MakeCanvasMeshView(mesh), range));
            plain = item.recordView->plainPart;
            plainView = true;
            rangeFits = true;
            plainFirstVertex = 0;
            plainFirstByte = 0;
        }
        else
        {
            const CanvasMeshView* view = item.meshView;
            if (view == nullptr)
            {
                madeView = MakeCanvasMeshView(mesh);
                view = &madeView;
            }
            // The entry's view is taken with its reference, and the body does not change
            // while it is held.
            DebugAssert(*view == MakeCanvasMeshView(mesh));
            // A range outside the mesh is not written.
            rangeFits = CanvasRangeLiesInView(*view, range);
            plain = view->plainPart;
            plainView = view->plain != 0;
        }
        // Nor is one past the mapped buffers.
        const bool fits = rangeFits && ItemFitsBuffers(vertexCursor, vertexCount, vertexCapacity, indexCursor, indexCount, indexCapacity);
        if (fits && canWrite)
        {
            DebugAssert(item.matrix != nullptr);
            itemWhite.Take(item.color);
            if (plainLayout && plainView)
            {
                // Position, the item's colour and the first uv set: the layout of most
                // canvas content.
                WritePlainVertices(vertices + size_t(vertexCursor) * kPlainStride, MatrixColumns(*item.matrix), white, plain, plainFirstVertex, vertexCount);
            }
            else
            {
                const StrideIterator position = FindChannel(data, kShaderChannelVertex, kVertexFormatFloat, 3, item.firstVertex);
                // A colour channel has one format: only the look-up of that format can find it.
                StrideIterator floatColor, byteColor;
                if (data.HasChannel(kShaderChannelColor))
                {
                    const uint8_t colorFormat = data.GetChannel(kShaderChannelColor).format;
                    if (colorFormat == kVertexFormatFloat)
                        floatColor = FindChannel(data, kShaderChannelColor, kVertexFormatFloat, 4, item.firstVertex);
                    else if (colorFormat == kVertexFormatColor || colorFormat == kVertexFormatUNorm8)
                        byteColor = FindChannel(data, kShaderChannelColor, colorFormat, 4, item.firstVertex);
                }
                // The other uv sets, the normal and the tangent only the general layout below
                // reads, and only where the layout has them.
                StrideIterator uvs[4];
                uvs[0] = FindChannel(data, kShaderChannelTexCoord0, kVertexFormatFloat, 2, item.firstVertex);
                const Matrix4x4f& m = *item.matrix;
                if (plainLayout && !floatColor && !byteColor && position && uvs[0])
                {
                    // A plain mesh that its view does not take as plain (a colour channel
                    // in another format, say).
                    WritePlainVertices(vertices + size_t(vertexCursor) * kPlainStride, MatrixColumns(m), white, position.pointer, position.stride,
                                       uvs[0].pointer, uvs[0].stride, vertexCount);
                }
                else if (plainLayout && byteColor && position && uvs[0])
                {
                    // The same with a byte colour per vertex (text, most often), tinted by the
                    // item's colour.
                    uint8_t* out = vertices + size_t(vertexCursor) * kPlainStride;
                    const uint8_t* from = position.pointer;
                    const uint8_t* colour = byteColor.pointer;
                    const uint8_t* uv = uvs[0].pointer;
                    const MatrixColumns columns(m);
                    for (uint32_t v = 0; v < vertexCount;
                         ++v, out += kPlainStride, from += position.stride, colour += byteColor.stride, uv += uvs[0].stride)
                    {
                        const ColumnLanes transformed = columns.TransformPoint(from);
                        std::memcpy(out, &transformed, 16);
                        out[12] = ToByte(colourOfByte[colour[0]] * item.color.r);
                        out[13] = ToByte(colourOfByte[colour[1]] * item.color.g);
                        out[14] = ToByte(colourOfByte[colour[2]] * item.color.b);
                        out[15] = ToByte(alphaOfByte[colour[3]] * item.color.a);
                        std::memcpy(out + 16, uv, 8);
                    }
                }
                else if (plainLayout && !floatColor && !byteColor)
                {
                    uint8_t* out = vertices + size_t(vertexCursor) * stride;
                    for (uint32_t v = 0; v < vertexCount; ++v, out += stride)
                    {
                        const Vector3f p = position ? *position.As<Vector3f>(v) : Vector3f(0, 0, 0);
                        const Vector3f transformed = m.MultiplyPoint3(p);
                        std::memcpy(out, &transformed, 12);
                        std::memcpy(out + 12, white, 4);
                        float uv[2] = {0, 0};
                        if (uvs[0])
                            std::memcpy(uv, uvs[0].As<float>(v), 8);
                        std::memcpy(out + 16, uv, 8);
                    }
                }
                else
                {
                    const StrideIterator normal =
                        withNormal ? FindChannel(data, kShaderChannelNormal, kVertexFormatFloat, 3, item.firstVertex) : StrideIterator();
                    const StrideIterator tangent =
                        withTangent ? FindChannel(data, kShaderChannelTangent, kVertexFormatFloat, 4, item.firstVertex) : StrideIterator();
                    for (int set = 1; set < 4; ++set)
                        if (extraUVs[set - 1] != 0)
                            uvs[set] = FindChannel(data, kShaderChannelTexCoord0 + set, kVertexFormatFloat, 2, item.firstVertex);
                    for (uint32_t v = 0; v < vertexCount; ++v)
                    {
                        uint8_t* out = vertices + size_t(vertexCursor + v) * stride;
                        const Vector3f p = position ? *position.As<Vector3f>(v) : Vector3f(0, 0, 0);
                        const Vector3f transformed = m.MultiplyPoint3(p);
                        std::memcpy(out, &transformed, 12);
                        out += 12;
                        if (withNormal)
                        {
                            const Vector3f value = normal ? m.MultiplyVector3(*normal.As<Vector3f>(v)) : Vector3f(0, 0, -1);
                            std::memcpy(out, &value, 12);
                            out += 12;
                        }
                        if (withTangent)
                        {
                            float value[4] = {1, 0, 0, -1};
                            if (tangent)
                            {
                                const float* t = tangent.As<float>(v);
                                const Vector3f xyz = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                                value[0] = xyz.x, value[1] = xyz.y, value[2] = xyz.z, value[3] = t[3];
                            }
                            std::memcpy(out, value, 16);
                            out += 16;
                        }
                        if (!floatColor && !byteColor)
                            std::memcpy(out, white, 4);
                        else
                        {
                            uint8_t rgba[4];
                            if (floatColor)
                            {
                                const float* c = floatColor.As<float>(v);
                                for (int ch = 0; ch < 4; ++ch)
                                    rgba[ch] = ToByte(c[ch]);
                            }
                            else
                                std::memcpy(rgba, byteColor.As<uint8_t>(v), 4);
                            out[0] = ToByte(colourOfByte[rgba[0]] * item.color.r);
                            out[1] = ToByte(colourOfByte[rgba[1]] * item.color.g);
                            out[2] = ToByte(colourOfByte[rgba[2]] * item.color.b);
                            out[3] = ToByte(alphaOfByte[rgba[3]] * item.color.a);
                        }
                        out += 4;
                        for (int set = 0; set < 4; ++set)
                        {
                            if (set > 0 && extraUVs[set - 1] == 0)
                                continue;
                            float uv[2] = {0, 0};
                            if (uvs[set])
                                std::memcpy(uv, uvs[set].As<float>(v), 8);
                            std::memcpy(out, uv, 8);
                            out += 8;
                        }
                    }
                }
            }
            WriteRebasedIndices(indices + indexCursor, plain.indices + plainFirstByte,
                                static_cast<uint16_t>(vertexCursor - item.drawItemBaseVertex - item.firstVertex), indexCount);
        }
        vertexCursor += item.vertexCount;
        indexCursor += item.indexCount;
    }
}
} // namespace

void WriteCanvasGeometry(const CanvasGeometryItem* items, int32_t count, uint8_t* vertices, uint32_t vertexCapacity, uint16_t* indices,
                         uint32_t indexCapacity, int32_t channelFlags, bool linearColorSpace, const CanvasRecordItems* recordItems)
{
    WriteCanvasGeometryRange(items, 0, count, 0, 0, vertices, vertexCapacity, indices, indexCapacity, channelFlags, linearColorSpace, recordItems);
}

void WriteCanvasGeometryRange(const CanvasGeometryItem* items, int32_t first, int32_t count, uint32_t vertexCursor, uint32_t indexCursor, uint8_t* vertices,
                              uint32_t vertexCapacity, uint16_t* indices, uint32_t indexCapacity, int32_t channelFlags, bool linearColorSpace,
                              const CanvasRecordItems* recordItems)
{
    CanvasRecordItems fromFirst;
    if (recordItems != nullptr)
    {
        fromFirst = *recordItems;
        if (fromFirst.recordOf != nullptr)
            fromFirst.recordOf += first;
    }
    WriteGeometryItems(items + first, fromFirst, count, vertexCursor, indexCursor, vertices, vertexCapacity, indices, indexCapacity, channelFlags,
                       linearColorSpace);
}
} // namespace UI
