/*
 * Keeps a mesh's GPU buffers in a reference-counted record and routes each upload through one
 * choice: refill the existing buffer or replace it. The count covers the record alone. Dropping
 * the last reference frees its memory but deletes no GPU buffer, which takes the release calls
 * that are given a device.
 */
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
bool SameDesc(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    // One differing field is enough to force a replacement: 1200 bytes held against 1600 wanted
    // gives a new buffer, even at an equal stride.
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.reserved == b.reserved && a.stride == b.stride &&
           a.cpuFence == b.cpuFence;
}

// Updates an existing buffer with an equal description, else replaces it with a new one
// that carries the debug name.
GfxBuffer* CreateOrUpdate(GfxDevice& device, GfxBuffer* existing, const GfxBufferDesc& desc, const void* data, const char* name)
{
    if (existing != nullptr && SameDesc(existing->GetDesc(), desc))
    {
        device.UpdateBuffer(existing, data, 0);
        return existing;
    }
    // The old buffer goes first, so when creation fails the caller stores null and the earlier
    // contents are gone.
    DeleteMeshGfxBuffer(device, existing);
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
    {
        device.InitializeBuffer(buffer, data, 0);
        if (name != nullptr)
            device.SetBufferName(buffer, name);
    }
    return buffer;
}
} // namespace

GfxDevice& RealDeviceOf(GfxDevice& device)
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    return real != nullptr ? *real : device;
}

void DeleteMeshGfxBuffer(GfxDevice& device, GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Read before the delete, after which the buffer's description can no longer be reached.
    const uint32_t fence = buffer->GetDesc().cpuFence;
    device.DeleteBuffer(buffer);
    if (fence != 0)
        RealDeviceOf(device).WaitOnCPUFence(fence);
}

MeshBuffers* MeshBuffers::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(MeshBuffers), label, alignof(MeshBuffers), __FILE__, __LINE__);
    return new (memory) MeshBuffers(label);
}

MeshBuffers* MeshBuffers::Clone() const
{
    MeshBuffers* copy = Create(m_Label);
    // Only pointers are copied, so a buffer deleted or replaced through one record must not be
    // used through the other.
    copy->m_IndexBuffer = m_IndexBuffer;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        copy->m_Streams[s] = m_Streams[s];
    copy->m_VertexFormat = m_VertexFormat;
    return copy;
}

void MeshBuffers::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied out because the member ends with the destructor, while freeing still needs it.
        const MemLabelId label = m_Label;
        this->~MeshBuffers();
        FreeLabeled(this, label);
    }
}

void MeshBuffers::UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, const char* name)
{
    m_IndexBuffer = CreateOrUpdate(device, m_IndexBuffer, desc, data, name);
}

void MeshBuffers::UpdateStream(GfxDevice& device, int stream, const GfxBufferDesc& desc, const void* data, const char* name)
{
    m_Streams[stream].buffer = CreateOrUpdate(device, m_Streams[stream].buffer, desc, data, name);
    m_Streams[stream].stride = desc.stride;
}

void MeshBuffers::ReleaseStream(GfxDevice& device, int stream)
{
    DeleteMeshGfxBuffer(device, m_Streams[stream].buffer);
    // Clears pointer and stride together, so releasing the stream again does nothing.
    m_Streams[stream] = MeshVertexStream();
}

void MeshBuffers::ReleaseIndexBuffer(GfxDevice& device)
{
    DeleteMeshGfxBuffer(device, m_IndexBuffer);
    m_IndexBuffer = nullptr;
}

void MeshBuffers::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        ReleaseStream(device, s);
    m_VertexFormat = nullptr;
}
