#pragma once
// Blob memory of the animation runtime.
//
// Compiled animation data and per-animator runtime memory are blobs: trees of plain
// records linked only by self-relative offsets, so a blob copied as one byte range
// stays valid wherever it lands.
//
//   OffsetPtr<T>     int64 offset from the field's own address; 0 is null.
//   CountedArray<T>  uint32 count, then (at the next 8-byte boundary) an OffsetPtr to
//                    `count` contiguous elements; an empty array has a null pointer.
//
// Allocators share one interface with two virtual operations, Allocate and
// Deallocate. The chained allocator serves an asset's constants from a chain of
// blocks, each starting with a 24-byte header {next, data start, capacity}; only
// Reset returns memory. The in-place allocator carves a caller-supplied block.

#include <cstddef>
#include <cstdint>
#include <new>
#include <cstring>
#include <type_traits>

#include "Runtime/Memory/MemoryLabels.h"

namespace kolvex
{
template<typename T>
class OffsetPtr
{
public:
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(&m_Offset) + static_cast<intptr_t>(m_Offset));
    }

    void Set(const T* target)
    {
        m_Offset = target == nullptr ? 0 : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&m_Offset));
    }

    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    void SetOffset(int64_t offset) { m_Offset = offset; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};

template<typename T>
struct CountedArray
{
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Data;

    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Count; }
    T& operator[](size_t index) const { return m_Data.Get()[index]; }
    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
};

static_assert(sizeof(OffsetPtr<int>) == 8 && std::is_trivially_copyable_v<OffsetPtr<int>>);
static_assert(sizeof(CountedArray<float>) == 16 && offsetof(CountedArray<float>, m_Data) == 8);

namespace memory
{
// Not copyable; no virtual destructor: owners destroy a concrete allocator by its own type.
class RuntimeBaseAllocator
{
public:
    RuntimeBaseAllocator() = default;
    RuntimeBaseAllocator(const RuntimeBaseAllocator&) = delete;
    RuntimeBaseAllocator& operator=(const RuntimeBaseAllocator&) = delete;

    // A pointer aligned to `alignment` (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~RuntimeBaseAllocator() = default;
};

// Each allocation goes to the engine under one memory label and comes back one by one.
class HeapAllocator final : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

// Serves a block the caller owns; never frees.
class InPlaceAllocator final : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* block, size_t size)
        : m_Cursor(static_cast<uint8_t*>(block)), m_Base(static_cast<uint8_t*>(block)), m_Size(size) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Base;
    size_t m_Size;
};

// The header at the start of every block of a chained allocator.
struct ChainedBlockHeader
{
    ChainedBlockHeader* next;
    uint8_t* dataStart;
    size_t capacity;
};
static_assert(sizeof(ChainedBlockHeader) == 24);

// An arena of linked blocks; there is no per-allocation bookkeeping and only Reset
// (or destruction) frees.
class ChainedAllocator final : public RuntimeBaseAllocator
{
public:
    static constexpr size_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize, MemLabelId label = kMemAnimation)
        : m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator() { Reset(); }

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    void Reset();
    // Makes the next block at least size (rounded up to 16) + 32 bytes, so that a record
    // of known size and its arrays land in one block. False, with an error and the next
    // block unchanged, for a size whose block cannot be counted in size_t.
    bool Reserve(size_t size);

    const ChainedBlockHeader* GetFirstBlock() const { return m_FirstBlock; }
    const ChainedBlockHeader* GetCurrentBlock() const { return m_CurrentBlock; }
    size_t GetBlockSize() const { return m_BlockSize; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    ChainedBlockHeader* AllocateBlock(size_t capacity, size_t alignment);

    ChainedBlockHeader* m_FirstBlock = nullptr;
    ChainedBlockHeader* m_CurrentBlock = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
    size_t m_NextBlockSize = 0;
    MemLabelId m_Label;
};

inline uint8_t* AlignUp(uint8_t* address, size_t alignment)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    return address + (((value + alignment - 1) & ~uintptr_t(alignment - 1)) - value);
}

inline size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

inline void DeallocateIfNotNull(RuntimeBaseAllocator& allocator, void* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
} // namespace memory

// Allocates `count` elements of T (zero-filled) for `array`; count 0 leaves it empty.
// False when the allocator is exhausted.
template<typename T>
bool AllocateCountedArray(CountedArray<T>& array, uint32_t count, memory::RuntimeBaseAllocator& allocator, size_t alignment = alignof(T));

void CreateZeroedIndexArray(CountedArray<uint32_t>& array, uint32_t count, memory::RuntimeBaseAllocator& allocator);
void CopyBlobFloats(const CountedArray<float>& array, uint32_t count, float* destination);

// One value-initialised T from `allocator`, aligned to at least 8 bytes; null when the
// allocator is exhausted.
template<typename T>
T* NewRecord(memory::RuntimeBaseAllocator& allocator)
{
    void* block = allocator.Allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T));
    return block == nullptr ? nullptr : new (block) T{};
}

template<typename T>
void DeallocateCountedArray(CountedArray<T>& array, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, array.m_Data.Get());
    array.m_Data.Set(nullptr);
    array.m_Count = 0;
}
} // namespace kolvex

namespace kolvex
{
template<typename T>
bool AllocateCountedArray(CountedArray<T>& array, uint32_t count, memory::RuntimeBaseAllocator& allocator, size_t alignment)
{
    array.m_Count = count;
    array.m_Data.Set(nullptr);
    if (count == 0)
        return true;
    void* elements = allocator.Allocate(size_t(count) * sizeof(T), alignment);
    if (elements == nullptr)
    {
        array.m_Count = 0;
        return false;
    }
    std::memset(elements, 0, size_t(count) * sizeof(T));
    array.m_Data.Set(static_cast<T*>(elements));
    return true;
}
} // namespace kolvex
