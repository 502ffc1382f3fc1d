/*
 * Hands out pages by raising an atomic count and using the old value as the page's place in the
 * table, so threads can allocate at once without a lock. ReleaseAll walks that table with no such
 * protection, so it must run only when nobody is allocating or still using a page.
 * PagedScratchBuffer cuts pieces from one page and drops its pointer when it moves on; the
 * allocator keeps the page until ReleaseAll.
 */
#include "Runtime/Memory/PageAllocator.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

void PageAllocator::Initialize(const char* name, MemLabelId label)
{
    m_Name = name != nullptr ? name : "";
    m_Label = label;
    m_PageCount.store(0, std::memory_order_relaxed);
}

void* PageAllocator::AllocatePage(size_t size)
{
    uint32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kMaxPages)
    {
        // Keep the count at the limit so that it never wraps however often this happens.
        m_PageCount.store(kMaxPages, std::memory_order_relaxed);
        core::string limit = FormatBytes(kMaxAllowedMemory);
        DebugStringToFile(FormatString("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name.c_str(), limit.c_str()).c_str(),
                          __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        return nullptr;
    }
    // A failed allocation stores null and still uses up its index, which is why ReleaseAll tests
    // each entry before freeing it.
    void* page = GetMemoryManager().Allocate(size, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::ReleaseAll()
{
    uint32_t count = GetPageCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (m_Pages[i] != nullptr)
            FreeLabeled(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}

uint32_t PageAllocator::GetPageCount() const
{
    // AllocatePage can briefly push the count past the limit before storing it back, so the cap
    // keeps ReleaseAll inside the table.
    uint32_t count = m_PageCount.load(std::memory_order_relaxed);
    return count < kMaxPages ? count : kMaxPages;
}

void PagedScratchBuffer::Initialize(PageAllocator& allocator)
{
    m_Allocator = &allocator;
    m_Used = 0;
    m_Page = static_cast<uint8_t*>(allocator.AllocatePage(kDefaultPageSize));
    m_Capacity = m_Page != nullptr ? kDefaultPageSize : 0;
}

void PagedScratchBuffer::InitializeWithoutPage(PageAllocator& allocator)
{
    m_Allocator = &allocator;
    m_Used = 0;
    m_Page = nullptr;
    m_Capacity = 0;
}

void PagedScratchBuffer::NewPage(uint32_t size)
{
    m_Used = 0;
    m_Page = m_Allocator != nullptr ? static_cast<uint8_t*>(m_Allocator->AllocatePage(size)) : nullptr;
    m_Capacity = m_Page != nullptr ? size : 0;
}

void* PagedScratchBuffer::ReserveOnNewPage(uint32_t rounded)
{
    // A rounded piece of 8 gets a 32768-byte page, one of 40000 a page of exactly 40000.
    NewPage(rounded > kDefaultPageSize ? rounded : kDefaultPageSize);
    if (m_Page == nullptr)
        return nullptr;
    void* destination = m_Page + m_Used;
    m_Used += rounded;
    return destination;
}

void* PagedScratchBuffer::Write(const void* data, uint32_t size)
{
    void* destination = Reserve(size);
    if (destination != nullptr && size > 0)
        memcpy(destination, data, size);
    return destination;
}
