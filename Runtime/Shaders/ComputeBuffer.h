#pragma once
// The engine object behind script-created structured, raw, append, counter and argument
// buffers: one device buffer and a buffer id. Every live compute buffer is linked into one
// global list (walked by code outside this file).

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxBuffer;

enum ComputeBufferType : uint32_t
{
    kComputeBufferDefault = 0,
    kComputeBufferRaw = 0x1,
    kComputeBufferAppend = 0x2,
    kComputeBufferCounter = 0x4,
    kComputeBufferIndirectArguments = 0x100,
};

class ComputeBuffer
{
public:
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Nothing happens without a device buffer or data.
    void SetData(const void* data, size_t byteCount, size_t byteOffset);
    // Only append and counter buffers have a counter.
    void SetCounterValue(uint32_t value);
    // Copies the source's counter; an offset not a multiple of 4 is warned about.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    // Makes the device buffer when the device runs compute programs. A count x stride that
    // wraps, a stride above 32 bits or more bytes than GraphicsCaps::maxComputeBufferSize is
    // refused with an error (on every device), and the buffer stays without storage.
    void CreateGPUBuffer();
    void ReleaseGPUBuffer();

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    ComputeBufferID GetBufferID() const { return m_ID; }
    GfxBuffer* GetGfxBuffer() const { return m_Buffer; }
    ComputeBuffer* GetNext() const { return m_Next; }

    // The device buffer's target bits for the type bits.
    static uint32_t GetTargetForType(uint32_t type);
    // The most recently created live buffer; follow GetNext for the rest.
    static ComputeBuffer* GetFirstLive();

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    ComputeBufferID m_ID = 0;
    uint32_t m_Type;
    GfxBuffer* m_Buffer = nullptr;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
};
