#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>

#include "Runtime/Memory/LargePages.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
// Whether the system's map of the process marks the mapping holding `address` for large
// pages ("hg" among its flags).
bool MarkedForLargePages(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line))
    {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-')
        {
            inside = start <= wanted && wanted < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return (line + " ").find(" hg ") != std::string::npos;
    }
    return false;
}

// Eight large pages of address space, the first starting on a large page.
class LargePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Mapping = mmap(nullptr, kMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(MAP_FAILED, m_Mapping);
        m_Base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_Mapping) + kLargePageSize - 1) & ~uintptr_t(kLargePageSize - 1));
        if (madvise(m_Base, kLargePageSize, MADV_NOHUGEPAGE) != 0)
            GTEST_SKIP() << "the system has no transparent large pages";
    }
    void TearDown() override
    {
        if (m_Mapping != MAP_FAILED && m_Mapping != nullptr)
            munmap(m_Mapping, kMappingSize);
    }

    static constexpr size_t kMappingSize = 9 * kLargePageSize;
    void* m_Mapping = nullptr;
    char* m_Base = nullptr;
};

TEST_F(LargePagesTest, OnlyTheWholeLargePagesInsideABlockAreAdvised)
{
    const size_t page = kLargePageSize;
    struct Case
    {
        size_t offset;
        size_t size;
        size_t advised;
        size_t firstAdvised; // offset of the first large page advised
    };
    const Case cases[] = {
        {0, page - 16, 0, 0},              // within one page
        {page / 2, page, 0, 0},            // across a boundary, no whole page
        {0, page, page, 0},                // exactly one page
        {16, 2 * page, page, page},        // starts just past a boundary
        {page - 16, 3 * page + 32, 3 * page, page},
        {page + 16, 5 * page - 32, 3 * page, 2 * page},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
        ASSERT_EQ(0, madvise(m_Base, 8 * page, MADV_NOHUGEPAGE));
        EXPECT_EQ(c.advised, AdviseLargePages(m_Base + c.offset, c.size));
        for (size_t p = 0; p < 8; ++p)
        {
            const bool inside = c.advised != 0 && p * page >= c.firstAdvised && p * page < c.firstAdvised + c.advised;
            EXPECT_EQ(inside, MarkedForLargePages(m_Base + p * page)) << "large page " << p;
        }
    }
    EXPECT_EQ(0u, AdviseLargePages(nullptr, 4 * page));

    // A refused request (here: no mapping behind the pages) reports nothing advised.
    ASSERT_EQ(0, munmap(m_Base + 6 * page, 2 * page));
    EXPECT_EQ(0u, AdviseLargePages(m_Base + 6 * page, 2 * page));
    EXPECT_EQ(0u, AdviseLargePages(m_Base + 5 * page, 3 * page)) << "partly unmapped";
}

TEST_F(LargePagesTest, TheLargePageOptionAdvisesLargeBlocksOfTheManager)
{
    InitializedMemoryManager();
    const size_t size = 8 * kLargePageSize;
    // A block of the default allocator holds at least seven whole large pages; the one
    // in its middle is advised only when asked for.
    char* plain = static_cast<char*>(AllocateLabeledWithOptions(size, 16, kMemDefault, kAllocateOptionNone, "", 0));
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(MarkedForLargePages(plain + size / 2));
    FreeLabeled(plain, kMemDefault);

    char* block = static_cast<char*>(AllocateLabeledWithOptions(size, 16, kMemDefault, kAllocateOptionLargePages, "", 0));
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(MarkedForLargePages(block + size / 2));
    // A growth that moves the block advises the new one too.
    char* grown = static_cast<char*>(ReallocateLabeled(block, 4 * size, 16, kMemDefault, kAllocateOptionLargePages, "", 0));
    ASSERT_NE(nullptr, grown);
    EXPECT_TRUE(MarkedForLargePages(grown + 3 * size));
    FreeLabeled(grown, kMemDefault);
}
} // namespace
