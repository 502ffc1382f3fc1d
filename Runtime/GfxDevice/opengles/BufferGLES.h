#pragma once
// BufferGLES: the GLES backend's GfxBuffer (vertex, index and compute buffers). Its bytes
// live in a DataBufferGLES from the pool, swapped for a fresh one whenever the old one is
// too small or still read by the GPU. A write that lies wholly past every byte written into
// the current storage keeps it even while the GPU reads it: no draw can read bytes that were
// never written, so the unsynchronized write cannot race one (the transient geometry chunks
// append one slice after another so, frame after frame).

#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class BufferGLES;
class DataBufferGLES;

// What a buffer needs of the device that owns it: the map of compute buffers by id, the
// random-write bindings and texture deletion (for a buffer's texture view).
class BufferOwnerGLES
{
public:
    virtual void RegisterComputeBuffer(ComputeBufferID id, BufferGLES* buffer) = 0;
    virtual void UnregisterComputeBuffer(ComputeBufferID id) = 0;
    // Clears the binding slot when it still holds the buffer.
    virtual void ReleaseComputeBinding(int slot, BufferGLES* buffer) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

protected:
    ~BufferOwnerGLES() = default;
};

// The usage code of a buffer: 9 for compute kinds (when the device computes), else from
// the usage mode for index and vertex buffers.
int GetBufferUsageCodeGLES(uint32_t target, uint32_t usageMode);

class BufferGLES : public GfxBuffer
{
public:
    struct ComputeRecord
    {
        int bindingSlot = -1;           // slot of the shared counter buffer owned, -1 none
        TextureID textureView;  // a buffer texture view, 0 when none
        uint64_t lastWrite = 0;         // barrier serial of the last GPU write
        int counterBinding = -1;        // atomic counter binding, -1 none
        int counterOffset = 0;          // byte offset in the shared counter buffer
        uint64_t lastCounterWrite = 0;
    };
    // A write begun with BeginBufferWrite: mapped or through the shadow copy.
    struct WriteState
    {
        bool active = false;
        bool mapped = false;
        size_t offset = 0;
        size_t size = 0;
    };

    BufferGLES(const GfxBufferDesc& desc, BufferOwnerGLES* owner);
    ~BufferGLES() override;

    // Makes the storage (and the counter of append and counter buffers) and uploads the
    // whole buffer when data is given.
    void Initialize(const void* data);
    // Keeps the data buffer when it holds size bytes and the GPU is done with it;
    // otherwise hands it back and takes a new one (zeroed for compute kinds).
    // Every byte of the storage then counts as written.
    void AcquireOrKeepStorage(uint64_t size);
    // The same for a write of [offset, offset + size) alone, which keeps the storage in
    // flight when the range lies past every byte written into it (vertex and index buffers).
    void AcquireOrKeepStorageToWrite(uint64_t offset, uint64_t size);
    // The storage was written outside these calls (a copy into it): every byte counts.
    void MarkStorageWritten() { m_WrittenEnd = kWholeStorage; }

    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    DataBufferGLES* GetCounterBuffer() const { return m_Counter; }
    int GetUsageCode() const { return m_UsageCode; }
    ComputeRecord* GetComputeRecord() const { return m_Compute; }
    dynamic_array<uint8_t>& GetShadow() { return m_Shadow; }
    WriteState& GetWriteState() { return m_Write; }

private:
    static void AcquireOrKeep(DataBufferGLES*& buffer, uint64_t size, int usage, bool clear);
    static constexpr uint64_t kWholeStorage = ~uint64_t(0);

    BufferOwnerGLES* m_Owner;
    DataBufferGLES* m_Data = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    int m_UsageCode = 0;
    ComputeRecord* m_Compute = nullptr;
    dynamic_array<uint8_t> m_Shadow;
    WriteState m_Write;
    // The end of the bytes written into m_Data since it was taken from the pool.
    uint64_t m_WrittenEnd = 0;
};
