// The device's dynamic batches: meshes transformed into one DynamicVBO chunk and drawn
// with one call.

#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/QuadIndices.h"

// Opens the batch that AddDynamicBatchMesh fills and EndDynamicBatch draws. After a false return
// the batch stays closed, and those two calls then do nothing.
bool GfxDevice::BeginDynamicBatch(const GfxDynamicBatchSetup& setup)
{
    GfxDynamicBatchState& batch = *m_DynamicBatch;
    // A fresh state clears the counts and pointers left by the batch before.
    batch = GfxDynamicBatchState();
    batch.startTime = GetGfxDeviceServices().getElapsedSeconds();
    batch.setup = setup;
    // Quads are drawn as triangles: six indices for every four.
    const bool quads = setup.topology == kPrimitiveQuads;
    // The stored topology stays quads, because adding and ending the batch still have to know that
    // the source indices come in fours; the chunk itself is requested as triangles. A capacity of
    // 8 quad indices becomes 12.
    if (quads)
        batch.setup.indexCapacity = uint32_t(QuadTriangleIndexCount(setup.indexCapacity));
    const int32_t topology = quads ? int32_t(kPrimitiveTriangles) : setup.topology;
    if (GetDynamicVBOFactory() == nullptr && !HasDynamicVBO())
        return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!GetDynamicVBO().GetChunk(setup.vertexStride, setup.vertexCapacity, batch.setup.indexCapacity, topology, &vertices, &indices) || vertices == nullptr)
        return false;
    batch.vertices = static_cast<uint8_t*>(vertices);
    batch.indices = static_cast<uint16_t*>(indices);
    batch.open = true;
    return true;
}

void GfxDevice::AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh)
{
    GfxDynamicBatchState& batch = *m_DynamicBatch;
    if (!batch.open)
        return;
    const GfxDynamicBatchSetup& setup = batch.setup;
    uint32_t indexCount = mesh.indexCount;
    const uint16_t* indices = mesh.indices;
    std::vector<uint16_t> converted;
    if (setup.topology == kPrimitiveQuads && indices != nullptr)
    {
        // Conversion comes before the room check, which needs the final count: 8 quad indices are
        // two quads and count as 12.
        converted.resize(QuadTriangleIndexCount(indexCount));
        indexCount = uint32_t(ConvertQuadIndicesToTriangles(indices, indexCount, converted.data()));
        indices = converted.data();
    }
    // A mesh past the chunk's room is left out rather than written beyond it. The sums
    // are taken in 64 bits: a huge count must not wrap around into the room.
    const uint64_t stripExtra = setup.topology == kPrimitiveTriangleStrip ? 3 : 0;
    // Neither count has changed yet, so a smaller mesh added later can still fit. A strip must
    // leave three spare indices, because its copy may write more than indexCount.
    if (uint64_t(batch.vertexCount) + mesh.vertexCount > setup.vertexCapacity ||
        uint64_t(batch.indexCount) + indexCount + stripExtra > setup.indexCapacity)
        return;
    uint32_t written = 0;
    // The indices have to follow the vertices, which move from mesh.firstVertex in the source to
    // batch.vertexCount in the chunk: with firstVertex 10 and 100 vertices already batched, source
    // index 12 has to become 102.
    if (indices != nullptr && batch.indices != nullptr)
        written = CopyIndicesWithOffset(batch.indices + batch.indexCount, reinterpret_cast<const uint8_t*>(indices), 0, indexCount, mesh.firstVertex,
            batch.vertexCount, setup.topology == kPrimitiveTriangleStrip);
    uint8_t* destination = batch.vertices + size_t(batch.vertexCount) * setup.vertexStride;
    if ((mesh.transformFlags & kBatchTransformSprite) != 0)
        TransformSpriteVerticesIntoStream(destination, mesh.localToWorld, mesh.vertices, mesh.firstVertex, mesh.vertexCount, mesh.sourceLayout,
            mesh.transformFlags, mesh.color);
    else
        TransformVerticesIntoStream(destination, mesh.localToWorld, mesh.vertices, mesh.firstVertex, mesh.vertexCount, mesh.sourceLayout,
            mesh.transformFlags);
    // The index position moves by what was really written, which is 0 for a mesh without indices.
    batch.indexCount += written;
    batch.vertexCount += mesh.vertexCount;
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatch(int transformType)
{
    GfxDynamicBatchState& batch = *m_DynamicBatch;
    if (!batch.open)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // The chunk was requested at full capacity; the counts given back here are the parts in use.
    // This has to come before the draw.
    vbo.ReleaseChunk(batch.vertexCount, batch.indexCount);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices were already transformed by their own localToWorld, so a world matrix other
    // than identity would move them twice.
    SetWorldMatrixAndType(identity, transformType);
    vbo.DrawChunkWithDeclaration(batch.setup.declaration);
    // Quads were written as triangles: two for every six indices.
    const GfxPrimitiveType counted = batch.setup.topology == kPrimitiveQuads ? kPrimitiveTriangles : GfxPrimitiveType(batch.setup.topology);
    GfxFrameStats& stats = GetFrameStats();
    stats.SetDrawCounter(kGfxStatBatches, stats.GetDrawCounter(kGfxStatBatches) + 1);
    // The primitive count comes from the indices, not the vertices: two quads hold 12 indices and
    // add 4 triangles.
    stats.SetDrawCounter(kGfxStatTriangles, stats.GetDrawCounter(kGfxStatTriangles) + GetImmediatePrimitiveCount(counted, batch.indexCount));
    stats.SetDrawCounter(kGfxStatVertices, stats.GetDrawCounter(kGfxStatVertices) + batch.vertexCount);
    batch.open = false;
    batch.vertices = nullptr;
    batch.indices = nullptr;
}
