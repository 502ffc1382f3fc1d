/*
 * Derives what the batch code reads from a canvas's render entries: bounds in canvas space, views
 * into mesh data and compact draw records. An entry holds a counted reference to its mesh, and its
 * view points into that mesh, so the two are set and dropped together. Each draw record mirrors
 * the entry at the same index and is remade through RefreshDrawRecord after the entry changes.
 * Batch jobs may read the list while they are pending, so their end has to be awaited before the
 * list is cleared.
 */
#include "Modules/UI/CanvasRenderList.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchJobs.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/AABB.h"

namespace UI
{
void CanvasRenderEntry::UpdateCanvasBounds()
{
    // A minimum beyond the maximum marks a box that holds nothing. It is replaced by a default
    // box, since transforming it could yield numbers that pass for a real one.
    if (localBounds.m_Min.x > localBounds.m_Max.x)
        canvasBounds = MinMaxAABB();
    else
        TransformMinMaxAABBSlow(localBounds, matrix, canvasBounds);
    const Vector3f& mn = canvasBounds.m_Min;
    const Vector3f& mx = canvasBounds.m_Max;
    // Negating and swapping the second pair lets one four-lane comparison test overlap: A meets B
    // when every lane of A's min form is below B's max form. A box from (1, 2) to (5, 6) gives 1,
    // 2, -5, -6 and 5, 6, -1, -2.
    rectMinForm[0] = mn.x, rectMinForm[1] = mn.y, rectMinForm[2] = -mx.x, rectMinForm[3] = -mx.y;
    rectMaxForm[0] = mx.x, rectMaxForm[1] = mx.y, rectMaxForm[2] = -mn.x, rectMaxForm[3] = -mn.y;
    // Both ends must lie within 0.001 of the plane z = 0; a thin box at z = 0.01 is not flat.
    flat = std::fabs(mn.z) <= 0.001f && std::fabs(mx.z) <= 0.001f ? 1 : 0;
}

CanvasMeshView MakeCanvasMeshView(const SharedMeshData& mesh)
{
    CanvasMeshView view;
    const VertexData& data = mesh.m_VertexData;
    view.vertexCount = data.GetVertexCount();
    if (mesh.m_IndexFormat == kMeshIndexFormat16)
    {
        view.indices16 = 1;
        view.plainPart.indices = mesh.m_IndexBuffer.data();
        view.indexBytes = mesh.m_IndexBuffer.size();
    }
    constexpr uint32_t kNeeded = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    // Colour is looked at but not needed, so a mesh with a colour channel fails the equality
    // below, while other extra channels are ignored.
    constexpr uint32_t kLooked = kNeeded | (1u << kShaderChannelColor);
    const uint8_t* const base = data.GetData();
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    const ChannelInfo& uv = data.GetChannel(kShaderChannelTexCoord0);
    // A mesh that is not plain still returns its vertex count and any 16-bit indices set above.
    if (base == nullptr || (data.GetChannelMask() & kLooked) != kNeeded || position.format != kVertexFormatFloat || GetChannelDimension(position) < 3 ||
        uv.format != kVertexFormatFloat || GetChannelDimension(uv) < 2)
        return view;
    const StreamInfo& positionStream = data.GetStream(position.stream);
    const StreamInfo& uvStream = data.GetStream(uv.stream);
    view.plain = 1;
    // These pointers lead into the mesh's own buffer and hold only while that mesh is alive and
    // its data stays in place.
    view.plainPart.position = base + positionStream.offset + position.offset;
    view.plainPart.uv = base + uvStream.offset + uv.offset;
    view.plainPart.positionStride = positionStream.stride;
    view.plainPart.uvStride = uvStream.stride;
    return view;
}

void CanvasRenderEntry::SetMeshData(SharedMeshData* mesh)
{
    // The new reference first: the old one may be the last on the same body.
    if (mesh != nullptr)
        mesh->AddRef();
    ReleaseMeshData();
    if (mesh == nullptr)
        return;
    meshData = mesh;
    meshView = MakeCanvasMeshView(*mesh);
}

void CanvasRenderEntry::ReleaseMeshData()
{
    if (meshData != nullptr)
        meshData->Release();
    // The view points into the mesh just released, so it is reset too. With the pointer null, a
    // second call releases nothing.
    meshData = nullptr;
    meshView = CanvasMeshView();
}

// Takes a snapshot of the entry, with its first material and first submesh only. The empty-rect
// flag comes from the rect forms, so UpdateCanvasBounds has to run before this.
CanvasDrawRecord MakeCanvasDrawRecord(const CanvasRenderEntry& entry)
{
    CanvasDrawRecord record;
    record.meshData = entry.meshData;
    record.color = entry.color;
    record.inheritedAlpha = entry.inheritedAlpha;
    record.drawnSubMeshCount = entry.drawnSubMeshCount;
    record.materialID = entry.materialIDs[0];
    record.textureID = entry.textureID;
    const SharedMeshSubMesh& subMesh = entry.subMeshes[0];
    record.firstByte = subMesh.firstByte;
    record.indexCount = subMesh.indexCount;
    record.firstVertex = subMesh.firstVertex;
    record.vertexCount = subMesh.vertexCount;
    record.alpha8Texture = entry.alpha8Texture;
    record.rectClipping = entry.rectClipping;
    record.nestedCanvas = entry.nestedCanvas;
    record.flat = entry.flat;
    record.cull = entry.cull;
    record.cullTransparentMesh = entry.cullTransparentMesh;
    record.emptyRect = CanvasRectFormsEmpty(entry.rectMinForm, entry.rectMaxForm) ? 1 : 0;
    record.canvasBounds = entry.canvasBounds;
    record.view = CanvasRecordViewOf(entry.meshView, CanvasElementRange{subMesh.firstByte, subMesh.indexCount, subMesh.firstVertex, subMesh.vertexCount});
    return record;
}

void CanvasRenderList::RefreshDrawRecord(size_t index)
{
    // Records are made as entries are added, so an index past them is the entry just
    // added; a gap would leave records that no entry made.
    DebugAssert(index < entries.size() && index <= drawRecords.size());
    // With three entries and two records, index 2 appends and index 1 overwrites.
    if (index == drawRecords.size())
        drawRecords.push_back(MakeCanvasDrawRecord(entries[index]));
    else
        drawRecords[index] = MakeCanvasDrawRecord(entries[index]);
}

bool CanvasRenderList::IsReadByBatchJobs() const
{
    const CanvasBatchBuilder* builder = GetCanvasBatchBuilder();
    return owner != nullptr && builder != nullptr && builder->HasPendingBatchJob(*owner);
}

void CanvasRenderList::WaitForBatchJobReaders()
{
    if (IsReadByBatchJobs())
        owner->WaitForBatchJobs();
}

void CanvasRenderList::Clear()
{
    // Clear does not wait by itself; pending jobs must be finished before the call, because the
    // arrays they read are emptied below.
    DebugAssert(!IsReadByBatchJobs());
    for (CanvasRendererHandle* handle : handles)
        if (handle != nullptr && handle->list == this)
            handle->Detach();
    for (CanvasRenderEntry& entry : entries)
        entry.ReleaseMeshData();
    entries.clear();
    // Emptied along with the entries: with old records left behind, the next entry added at index
    // 0 would overwrite one instead of appending, and the rest would match no entry.
    drawRecords.clear();
    handles.clear();
    totalVertexCount = 0;
    totalIndexCount = 0;
    flags = 0;
}
} // namespace UI
