#pragma once
// Large pages under one label, handed out one by one and taken back all at once, and a
// scratch writer that appends into the current page. Rendering keeps its per-frame
// command data in them.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"

class PageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;
    // What the page limit stands for in the out-of-memory message.
    static constexpr int64_t kMaxAllowedMemory = 268435456;

    PageAllocator() = default;
    ~PageAllocator() { ReleaseAll(); }
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    void Initialize(const char* name, MemLabelId label);
    // Any thread. Null, after a fatal error, once kMaxPages pages are out.
    void* AllocatePage(size_t size);
    void ReleaseAll();

    uint32_t GetPageCount() const;
    const char* GetName() const { return m_Name.c_str(); }

private:
    MemLabelId m_Label{kMemDefaultId};
    core::string m_Name{kMemString};
    // Left uninitialised: only the entries below the page count are ever read, each
    // written by the AllocatePage that counted it, so an allocator that hands out few
    // pages touches few entries of its table instead of zeroing all 64 KiB.
    void* m_Pages[kMaxPages];
    std::atomic<uint32_t> m_PageCount{0};
};

// Appends 8-byte-rounded pieces to the current page of a PageAllocator, starting a new
// page of max(32 KB, piece) bytes when the piece does not fit. Single-threaded.
class PagedScratchBuffer
{
public:
    static constexpr uint32_t kDefaultPageSize = 32768;

    PagedScratchBuffer() = default;
    explicit PagedScratchBuffer(PageAllocator& allocator) { Initialize(allocator); }

    void Initialize(PageAllocator& allocator);
    // As Initialize, but the first page is taken by the first Reserve, so a buffer that
    // may stay unused costs no page.
    void InitializeWithoutPage(PageAllocator& allocator);
    void NewPage(uint32_t size);
    // Room for `size` bytes (rounded up to 8); null when no page could be had or the
    // rounded size passes 32 bits. Inline while the piece fits the current page, which is
    // nearly always.
    void* Reserve(uint32_t size)
    {
        const uint64_t rounded = Rounded(size);
        if (FitsCurrentPage(rounded))
            return TakeFromCurrentPage(static_cast<uint32_t>(rounded));
        return rounded <= UINT32_MAX ? ReserveOnNewPage(static_cast<uint32_t>(rounded)) : nullptr;
    }
    // The same on the current page only: null, and nothing reserved, when the piece does
    // not fit there. It never calls out, for fills that keep a new page to a slower path.
    void* ReserveOnCurrentPage(uint32_t size)
    {
        const uint64_t rounded = Rounded(size);
        return FitsCurrentPage(rounded) ? TakeFromCurrentPage(static_cast<uint32_t>(rounded)) : nullptr;
    }
    void* Write(const void* data, uint32_t size);

    void* GetCurrentPage() const { return m_Page; }
    uint32_t GetUsed() const { return m_Used; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    // In 64 bits, so that a size within 7 of the 32-bit limit does not round to zero.
    static uint64_t Rounded(uint32_t size) { return (static_cast<uint64_t>(size) + 7u) & ~uint64_t(7); }
    bool FitsCurrentPage(uint64_t rounded) const { return m_Page != nullptr && m_Used + rounded <= m_Capacity; }
    void* TakeFromCurrentPage(uint32_t rounded)
    {
        void* destination = m_Page + m_Used;
        m_Used += rounded;
        return destination;
    }
    void* ReserveOnNewPage(uint32_t rounded);

    uint8_t* m_Page = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_Capacity = 0;
    PageAllocator* m_Allocator = nullptr;
};
