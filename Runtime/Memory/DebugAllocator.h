#pragma once
// Guard-page allocator that replaces every other allocator when the engine runs with
// the debug allocator: each block gets its own mapping and ends right before a guard
// page, so overruns and uses after free fault at once. The address hint only moves
// forward, so freed ranges are not handed out again soon.
//
// The 16 bytes before a block p of size s in a mapping [B, B + Total):
//   p - 16  64-bit s
//   p - 8   16-bit p - B
//   p - 6   16-bit Total - s
//   p - 4   32-bit marker 0x0D09F00D

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/PointerSizeTable.h"

class DebugAllocator : public BaseAllocator
{
public:
    // Guard page protection: 0 none, 1 read-only, 2 inaccessible.
    DebugAllocator(const char* name, int protectionMode);
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

    int GetProtectionMode() const { return m_ProtectionMode; }
    size_t GetPageSize() const { return m_PageSize; }

    static constexpr uint32_t kMarker = 0x0D09F00D;

private:
    void* Map(size_t length);

    size_t m_PageSize;
    int m_ProtectionMode;
    mutable Mutex m_Mutex;
    std::atomic<uintptr_t> m_NextAddress{0};
    // Live blocks, so that Contains never reads memory around a foreign pointer.
    PointerSizeTable m_Blocks;
};
