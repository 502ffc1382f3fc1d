/*
 * Gives every block its own mmap mapping and places it against the mapping's last page, whose
 * protection can make an overrun fault at once. A header just before the block records what is
 * needed to unmap it. The set of live blocks, guarded by a mutex, decides ownership, so a pointer
 * is looked up there before a free reads its header.
 */
#include "Runtime/Memory/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// size + slack gives the mapping's length, and the block address minus offsetFromMapping gives its
// start: the two arguments munmap needs.
struct DebugHeader
{
    uint64_t size;
    uint16_t offsetFromMapping;
    uint16_t slack; // Total - size
    uint32_t marker;
};
static_assert(sizeof(DebugHeader) == 16, "the debug header is 16 bytes");

// Copies the header out because a block with a small alignment can leave it at an unaligned
// address.
DebugHeader ReadHeader(const void* pointer)
{
    DebugHeader header;
    std::memcpy(&header, static_cast<const char*>(pointer) - sizeof(header), sizeof(header));
    return header;
}
}

DebugAllocator::DebugAllocator(const char* name, int protectionMode)
    : BaseAllocator(name)
    , m_PageSize(static_cast<size_t>(getpagesize()))
    , m_ProtectionMode(protectionMode)
{
    // The probe only finds an address range the kernel is willing to use; it is unmapped at once
    // and later hints count up from there.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe != MAP_FAILED)
    {
        m_NextAddress.store(reinterpret_cast<uintptr_t>(probe) + m_PageSize);
        munmap(probe, m_PageSize);
    }
}

DebugAllocator::~DebugAllocator() = default;

// Returns a mapping whose last page is the guard, or null after 33 failed attempts.
void* DebugAllocator::Map(size_t length)
{
    for (int attempt = 0; attempt <= 32; ++attempt)
    {
        // The gap grows with each attempt to get past occupied ranges. With 4096-byte pages and a
        // length of 12288, the steps are 12288, 16384, then 24576.
        size_t step = length - m_PageSize + ((m_PageSize << attempt) + m_PageSize - 1) / m_PageSize * m_PageSize;
        uintptr_t hint = m_NextAddress.fetch_add(step);
        void* mapping = mmap(reinterpret_cast<void*>(hint), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            continue;
        // Without MAP_FIXED the hint is only a request. A mapping placed more than a page below it
        // is given back and the next range tried.
        if (reinterpret_cast<uintptr_t>(mapping) >= hint - m_PageSize)
        {
            char* guard = static_cast<char*>(mapping) + length - m_PageSize;
            // Mode 2 makes any access to the guard fault, mode 1 only writes; other values leave
            // the page writable.
            if (m_ProtectionMode == 2)
            {
                mprotect(guard, m_PageSize, PROT_NONE);
                madvise(guard, m_PageSize, MADV_DONTNEED);
            }
            else if (m_ProtectionMode == 1)
            {
                mprotect(guard, m_PageSize, PROT_READ);
            }
            return mapping;
        }
        munmap(mapping, length);
    }
    return nullptr;
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    // alignment must be a power of two. With 4096-byte pages, size 100 and alignment 16 give 8323,
    // cut to 8192: one data page and the guard. The block goes to offset 3984 and ends 12 bytes
    // before the guard. The extra page and 15 bytes always leave room for the 16-byte header.
    size_t total = (size + alignment + 2 * m_PageSize + 15) & ~(m_PageSize - 1);
    char* mapping = static_cast<char*>(Map(total));
    if (mapping == nullptr)
        return nullptr;
    uintptr_t end = reinterpret_cast<uintptr_t>(mapping) + total - m_PageSize - size;
    char* block = reinterpret_cast<char*>(end & ~(static_cast<uintptr_t>(alignment) - 1));
    DebugHeader header;
    header.size = size;
    header.offsetFromMapping = static_cast<uint16_t>(block - mapping);
    header.slack = static_cast<uint16_t>(total - size);
    header.marker = kMarker;
    std::memcpy(block - sizeof(header), &header, sizeof(header));

    Mutex::AutoLock lock(m_Mutex);
    // Statistics change only after the insert succeeds, so this failure path has just the mapping
    // to undo.
    if (!m_Blocks.Insert(block, size))
    {
        munmap(mapping, total);
        return nullptr;
    }
    AddAllocationStatistics(size, total - size);
    AddReservedBytes(static_cast<int64_t>(total));
    return block;
}

// Always moves the block, even when it shrinks. If the new allocation fails, the old block stays
// valid and still belongs to the caller.
void* DebugAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer != nullptr && !Contains(pointer))
    {
        ErrorString("Freeing a pointer that no allocator owns.");
        return nullptr;
    }
    void* block = Allocate(size, alignment);
    if (pointer == nullptr || block == nullptr)
        return block;
    size_t oldSize = GetPtrSize(pointer);
    std::memcpy(block, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return block;
}

void DebugAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    bool owned;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Removal comes first: only a pointer found in the set has a header to read, and the
        // header must be read before munmap takes it away.
        owned = m_Blocks.Remove(pointer);
        if (owned)
        {
            DebugHeader header = ReadHeader(pointer);
            size_t total = header.size + header.slack;
            RemoveAllocationStatistics(header.size, total - header.size);
            AddReservedBytes(-static_cast<int64_t>(total));
            munmap(static_cast<char*>(pointer) - header.offsetFromMapping, total);
        }
    }
    if (!owned)
        ErrorString("Freeing a pointer that no allocator owns.");
}

bool DebugAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Find(pointer);
}

// Does no lookup, so any non-null pointer must be a live block of this allocator.
size_t DebugAllocator::GetPtrSize(const void* pointer) const
{
    if (pointer == nullptr)
        return 0;
    return ReadHeader(pointer).size;
}
