/*
 * Holds the allocation, copying and growth of a byte block. Append asks Grow for the missing room
 * before it copies, and Grow may move the block, so pointers from GetData do not outlast a growth.
 * The label given at construction is used for allocating, reallocating and freeing alike.
 */
#include "Runtime/Utilities/GrowableByteBuffer.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

GrowableByteBuffer::GrowableByteBuffer(MemLabelId label, size_t capacity, size_t minGrowth, int32_t growthMode)
    : m_Label(label)
    , m_Data(static_cast<unsigned char*>(AllocateLabeled(capacity, label, kAlignment, __FILE__, __LINE__)))
    , m_Capacity(capacity)
    , m_Size(0)
    , m_MinGrowth(minGrowth)
    , m_GrowthMode(growthMode)
{
}

// Allocates the full capacity of the source, but copies only the bytes in use.
GrowableByteBuffer::GrowableByteBuffer(const GrowableByteBuffer& other)
    : m_Label(other.m_Label)
    , m_Data(static_cast<unsigned char*>(AllocateLabeled(other.m_Capacity, other.m_Label, kAlignment, __FILE__, __LINE__)))
    , m_Capacity(other.m_Capacity)
    , m_Size(other.m_Size)
    , m_MinGrowth(other.m_MinGrowth)
    , m_GrowthMode(other.m_GrowthMode)
{
    if (m_Size != 0)
        std::memcpy(m_Data, other.m_Data, m_Size);
}

GrowableByteBuffer::~GrowableByteBuffer()
{
    FreeLabeled(m_Data, m_Label);
}

void GrowableByteBuffer::Grow(size_t from, size_t to)
{
    const size_t step = to > from ? to - from : 0;
    m_Capacity += step > m_MinGrowth ? step : m_MinGrowth;
    // Doubles the whole new capacity, not just the step: 16 + 32 = 48 becomes 96.
    if (m_GrowthMode == kGrowDouble)
        m_Capacity *= 2;
    m_Data = static_cast<unsigned char*>(ReallocateLabeled(m_Data, m_Capacity, kAlignment, m_Label, 0, __FILE__, __LINE__));
}

void GrowableByteBuffer::Append(const void* bytes, size_t count)
{
    // With capacity 4, size 0 and 6 bytes to add, the step asked for is 2.
    if (m_Size + count > m_Capacity)
        Grow(m_Capacity, m_Size + count);
    std::memcpy(m_Data + m_Size, bytes, count);
    m_Size += count;
}
