#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "Runtime/Memory/PointerSizeTable.h"

namespace
{
const void* Address(uintptr_t slot)
{
    return reinterpret_cast<const void*>(0x10000 + slot * 16);
}

TEST(PointerSizeTableTest, MatchesAReferenceMapThroughGrowthAndRemovals)
{
    PointerSizeTable table;
    std::unordered_map<uintptr_t, size_t> reference;
    std::mt19937 random(99);
    for (int step = 0; step < 200000; ++step)
    {
        // A small key range keeps removed markers and reinsertions on the same probe paths.
        uintptr_t slot = random() % 3000;
        size_t size = random() % 5000;
        switch (random() % 3)
        {
        case 0:
        case 1:
            ASSERT_TRUE(table.Insert(Address(slot), size));
            reference[slot] = size;
            break;
        default:
        {
            size_t removed = 0;
            bool found = table.Remove(Address(slot), &removed);
            auto entry = reference.find(slot);
            ASSERT_EQ(entry != reference.end(), found) << step;
            if (found)
            {
                ASSERT_EQ(entry->second, removed);
                reference.erase(entry);
            }
        }
        }
        ASSERT_EQ(reference.size(), table.Count());
    }
    for (uintptr_t slot = 0; slot < 3000; ++slot)
    {
        size_t size = 0;
        auto entry = reference.find(slot);
        ASSERT_EQ(entry != reference.end(), table.Find(Address(slot), &size)) << slot;
        if (entry != reference.end())
        {
            EXPECT_EQ(entry->second, size);
        }
    }
}

TEST(PointerSizeTableTest, KeysThatCannotBeBlocksAreRejected)
{
    PointerSizeTable table;
    EXPECT_FALSE(table.Insert(nullptr, 1));
    EXPECT_FALSE(table.Insert(reinterpret_cast<const void*>(1), 1));
    EXPECT_FALSE(table.Find(nullptr));
    EXPECT_FALSE(table.Remove(reinterpret_cast<const void*>(1)));
    EXPECT_EQ(0u, table.Count());
}
}
