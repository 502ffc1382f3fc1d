/*
 * Ties a count, stride and type to one device buffer and threads the live objects onto one list.
 * The constructor links the object and then creates its storage; the destructor deletes the
 * storage, gives back the id and unlinks. Creation can stop early and leave m_Buffer null while
 * the object stays alive and listed, so the data and counter calls test m_Buffer before they reach
 * the device.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Head of a doubly linked list, newest first. No lock guards it, so creating, destroying and
// walking buffers must not overlap across threads.
ComputeBuffer* s_FirstLive = nullptr;

bool HasCounter(uint32_t type)
{
    return (type & (kComputeBufferAppend | kComputeBufferCounter)) != 0;
}

// The byte size of count elements of stride bytes, or false with an error when it wraps,
// when the stride does not fit the device buffer's 32-bit stride or when the device
// cannot hold that many bytes.
bool ComputeBufferByteSize(uint64_t count, uint64_t stride, size_t& size)
{
    uint64_t bytes = 0;
    // Capping at SIZE_MAX keeps the size_t cast below from truncating where size_t is narrower
    // than 64 bits.
    const uint64_t limit = std::min<uint64_t>(GetGraphicsCaps().maxComputeBufferSize, SIZE_MAX);
    // The overflow flag is needed besides the limit test: 2^63 elements of 2 bytes wrap to 0,
    // which the limit alone would accept. On refusal size is left untouched.
    if (__builtin_mul_overflow(count, stride, &bytes) || stride > UINT32_MAX || bytes > limit)
    {
        ErrorString(FormatString("Compute buffer of %llu elements with a stride of %llu bytes is too large: at most %llu bytes are supported",
                                 static_cast<unsigned long long>(count), static_cast<unsigned long long>(stride),
                                 static_cast<unsigned long long>(limit))
                        .c_str());
        return false;
    }
    size = size_t(bytes);
    return true;
}
} // namespace

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type) : m_Count(count), m_Stride(stride), m_Type(type)
{
    m_Next = s_FirstLive;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_FirstLive = this;
    CreateGPUBuffer();
}

ComputeBuffer::~ComputeBuffer()
{
    ReleaseGPUBuffer();
    if (m_ID != 0)
    {
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeBufferID(m_ID);
    }
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstLive = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

uint32_t ComputeBuffer::GetTargetForType(uint32_t type)
{
    // The shift moves the raw, append and counter bits from 0-2 to 5-7, and 0xE0 drops everything
    // else. For example, 0x104 (counter and indirect arguments) gives 0x100 | 0x80 = 0x180, and
    // the test below adds no structured bit to it.
    uint32_t target = (type & kComputeBufferIndirectArguments) | ((type << 5) & 0xE0);
    if ((type & (kComputeBufferRaw | kComputeBufferIndirectArguments)) == 0)
        target |= kGfxBufferTargetStructured;
    return target;
}

ComputeBuffer* ComputeBuffer::GetFirstLive()
{
    return s_FirstLive;
}

void ComputeBuffer::CreateGPUBuffer()
{
    size_t size = 0;
    // The size test stands first so that an oversized request logs its error even where compute is
    // unsupported.
    if (!ComputeBufferByteSize(m_Count, m_Stride, size) || !GetGraphicsCaps().hasComputeShaders)
        return;
    GfxDevice* realDevice = GetUncheckedRealGfxDevice();
    GfxDevice* device = GetUncheckedGfxDevice();
    // The id comes from the real device and the buffer from the current one, so both must exist
    // before either is asked.
    if (realDevice == nullptr || device == nullptr)
        return;
    // Buffer ids come from the device's id counter, so they are never 0.
    if (m_ID == 0)
        m_ID = realDevice->CreateBufferID();
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = GetTargetForType(m_Type);
    desc.usage = 0;
    desc.reserved = 0;
    // The cast loses nothing, because ComputeBufferByteSize has refused strides above UINT32_MAX.
    desc.stride = uint32_t(m_Stride);
    desc.id = m_ID;
    m_Buffer = device->CreateBuffer(desc);
    if (m_Buffer != nullptr)
        device->InitializeBuffer(m_Buffer, nullptr, 0);
}

void ComputeBuffer::ReleaseGPUBuffer()
{
    if (m_Buffer == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteBuffer(m_Buffer);
    // m_ID is kept, so a later CreateGPUBuffer reuses it; the destructor is what gives it back.
    m_Buffer = nullptr;
}

void ComputeBuffer::SetData(const void* data, size_t byteCount, size_t byteOffset)
{
    if (data == nullptr || byteCount == 0 || m_Buffer == nullptr)
        return;
    GetGfxDevice().SetComputeBufferData(m_Buffer, data, byteCount, byteOffset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (m_Buffer == nullptr || !HasCounter(m_Type))
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_Buffer, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_Buffer == nullptr || destination->m_Buffer == nullptr)
        return;
    if (destinationOffset % 4 != 0)
        WarningString("dstOffsetBytes must be a multiple of 4");
    if (HasCounter(source->m_Type))
        GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, destinationOffset);
}
