/*
 * Checks that std containers using stl_allocator take their memory under the label given as
 * template argument, also after rebinding, and with the alignment asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/STLAllocator.h"

namespace
{
TEST(STLAllocatorTest, ContainersTakeTheirStorageUnderTheLabel)
{
    InitializedMemoryManager();
    std::vector<int, stl_allocator<int, kMemBaseObjectId>> numbers;
    for (int i = 0; i < 1000; ++i)
        numbers.push_back(i);
    EXPECT_STREQ("ALLOC_GAMEOBJECT", OwnerName(numbers.data()));
    // 0 to 999 add up to 999 * 1000 / 2, so no element was lost while the vector grew.
    EXPECT_EQ(499500, [&] { int sum = 0; for (int n : numbers) sum += n; return sum; }());

    // Rebound to the map's node type, same label.
    BaseAllocator* graphics = GetMemoryManager().GetAllocatorForLabel(kMemTexture);
    // Each map element is a node with its own allocation, so two inserts add 2.
    int32_t before = graphics->GetNumberOfAllocations();
    {
        std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemTextureId>> table;
        table[3] = 4;
        table[5] = 6;
        EXPECT_EQ(before + 2, graphics->GetNumberOfAllocations());
    }
    EXPECT_EQ(before, graphics->GetNumberOfAllocations());

    std::vector<double, stl_allocator<double, kMemDefaultId, 64>> aligned(10);
    EXPECT_TRUE(IsAligned(aligned.data(), 64));
}
}
