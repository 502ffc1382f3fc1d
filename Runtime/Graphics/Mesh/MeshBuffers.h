#pragma once
// The reference-counted record of a mesh's GPU buffers: the index buffer and four vertex
// streams that mirror the vertex data's streams. Shared copy on write with render-thread
// users like the mesh body.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Memory/MemoryLabels.h"

class GfxDevice;
class MeshVertexFormat;

// Target flags beyond the device's vertex and index targets: a vertex buffer that GPU
// blend shapes write, and one that compute skinning reads as a structured buffer.
inline constexpr uint32_t kMeshBufferTargetBlendShapeOutput = 4;
inline constexpr uint32_t kMeshBufferTargetComputeRead = kGfxBufferTargetStructured;

// Deletes the buffer through the device; a buffer that carries a CPU fence then waits on
// it through the real device. Null is ignored.
void DeleteMeshGfxBuffer(GfxDevice& device, GfxBuffer* buffer);
// The device the render thread drives (CPU fences live there), else `device` itself.
GfxDevice& RealDeviceOf(GfxDevice& device);

struct MeshVertexStream
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

class MeshBuffers
{
public:
    explicit MeshBuffers(MemLabelId label) : m_Label(label) {}
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    static MeshBuffers* Create(MemLabelId label);
    // A new record with the same buffer handles.
    MeshBuffers* Clone() const;
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Creates or updates in place (equal description) the index buffer; a buffer created
    // here gets name (the mesh's name) as its debug name.
    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, const char* name);
    // Creates or updates in place the buffer of one vertex stream, named as above.
    void UpdateStream(GfxDevice& device, int stream, const GfxBufferDesc& desc, const void* data, const char* name);
    void ReleaseStream(GfxDevice& device, int stream);
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseAll(GfxDevice& device);

    MemLabelId m_Label;
    GfxBuffer* m_IndexBuffer = nullptr;
    MeshVertexStream m_Streams[kMaxVertexStreams];
    // The layout the vertex buffers were built for (a shared format of the format manager).
    const MeshVertexFormat* m_VertexFormat = nullptr;

private:
    ~MeshBuffers() = default;
    std::atomic<int32_t> m_RefCount{1};
};
