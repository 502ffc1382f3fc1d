#pragma once
// A growable block of bytes, 64-byte aligned, that grows by at least a minimum step
// and, in doubling mode, doubles the grown capacity.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class GrowableByteBuffer
{
public:
    enum GrowthMode : int32_t
    {
        kGrowLinear = 0,
        kGrowDouble = 1,
    };
    static constexpr size_t kAlignment = 64;

    GrowableByteBuffer(MemLabelId label, size_t capacity, size_t minGrowth, int32_t growthMode);
    GrowableByteBuffer(const GrowableByteBuffer& other);
    GrowableByteBuffer& operator=(const GrowableByteBuffer&) = delete;
    ~GrowableByteBuffer();

    // Grows the capacity by max(to - from, minGrowth), doubled in doubling mode.
    void Grow(size_t from, size_t to);
    // Appends bytes, growing as needed.
    void Append(const void* bytes, size_t count);

    unsigned char* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetSize() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size <= m_Capacity ? size : m_Capacity; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    unsigned char* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_MinGrowth;
    int32_t m_GrowthMode;
};
