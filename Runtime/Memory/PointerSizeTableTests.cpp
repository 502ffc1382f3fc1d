#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "Runtime/Memory/PointerSizeTable.h"

namespace
{
// Random inserts, overwrites and removals of the keys base + 16 * slot, slot below the
// range, checked against a reference map after every step and wholly at the end.
void MatchReference(uintptr_t base, uintptr_t keyRange, int steps, uint32_t seed)
{
    auto address = [base](uintptr_t slot) { return reinterpret_cast<const void*>(base + slot * 16); };
    PointerSizeTable table;
    std::unordered_map<uintptr_t, size_t> reference;
    std::mt19937 random(seed);
    for (int step = 0; step < steps; ++step)
    {
        uintptr_t slot = random() % keyRange;
        size_t size = random() % 5000;
        switch (random() % 3)
        {
        case 0:
        case 1:
            ASSERT_TRUE(table.Insert(address(slot), size));
            reference[slot] = size;
            break;
        default:
        {
            size_t removed = 0;
            bool found = table.Remove(address(slot), &removed);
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
    for (uintptr_t slot = 0; slot < keyRange; ++slot)
    {
        size_t size = 0;
        auto entry = reference.find(slot);
        ASSERT_EQ(entry != reference.end(), table.Find(address(slot), &size)) << slot;
        if (entry != reference.end())
        {
            EXPECT_EQ(entry->second, size);
        }
    }
}

// Many keys: the table grows under the churn.
TEST(PointerSizeTableTest, MatchesAReferenceMapThroughGrowthAndRemovals)
{
    MatchReference(0x10000, 3000, 200000, 99);
}

// Up to 31 keys stay in the first 64 slots, nearly half full, so runs are long and
// removals shift entries back across the table's end; each base gives the keys other
// home slots.
TEST(PointerSizeTableTest, RemovalsShiftRunsBackAcrossTheTablesEnd)
{
    for (uintptr_t base = 0x10000; base < 0x10000 + 64 * 0x1230; base += 0x1230)
    {
        SCOPED_TRACE(base);
        MatchReference(base, 31, 4000, uint32_t(base));
        if (HasFatalFailure())
            return;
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
