#pragma once
// A table from block address to requested size, for allocators that must answer
// whether an arbitrary address is one of their blocks without reading memory around
// it. Open addressing with linear probing, at most half full, and removal by backward
// shift, so no removed markers lengthen the probes; its storage comes straight from the
// system allocator so that it never recurses into the memory manager.
// Not thread-safe: the owner locks.

#include <cstddef>
#include <cstdint>

class PointerSizeTable
{
public:
    PointerSizeTable() = default;
    ~PointerSizeTable();
    PointerSizeTable(const PointerSizeTable&) = delete;
    PointerSizeTable& operator=(const PointerSizeTable&) = delete;

    // False when the table could not grow; the block is then not recorded.
    bool Insert(const void* pointer, size_t size);
    // Removes the entry and gives its size; false when the pointer is not recorded.
    bool Remove(const void* pointer, size_t* size = nullptr);
    bool Find(const void* pointer, size_t* size = nullptr) const;
    size_t Count() const { return m_Count; }

private:
    struct Entry
    {
        uintptr_t key;
        size_t size;
    };
    // Blocks are at least 2-aligned, so no key up to this one names one; 0 marks an empty
    // slot.
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kLowestKey = 1;

    size_t Probe(uintptr_t key) const;
    bool Grow();

    Entry* m_Entries = nullptr;
    size_t m_Capacity = 0; // a power of two, or 0
    size_t m_Count = 0;
};
