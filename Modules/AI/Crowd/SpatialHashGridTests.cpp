/*
 * Checks the grid's bucket sizing, the content and order of its queries, and what remains when the
 * pool runs out.
 */
#include "Modules/AI/Crowd/SpatialHashGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(SpatialHashGrid, BucketCountIsHalfThePowerOfTwoAboveTheItemsAndAtLeastFour)
{
    const struct
    {
        // 64 is already a power of two and is halved to 32, while 65 rounds up to 128 and gives
        // 64. Only the single item needs the minimum of four.
        int items, buckets;
    } cases[] = {{64, 32}, {5, 4}, {1, 4}, {65, 64}, {8, 4}, {16, 8}};
    for (const auto& c : cases)
    {
        SpatialHashGrid grid;
        grid.Init(c.items);
        EXPECT_EQ(grid.GetBucketCount(), c.buckets) << c.items;
        EXPECT_EQ(grid.GetInverseCellSizeX(), 1.0f);
    }
}

TEST(SpatialHashGrid, OneCellQueriesReturnThatCellAndWiderOnesEachIdOnceNearestFirst)
{
    SpatialHashGrid grid;
    grid.Init(64);
    grid.InsertBox(1, 0.2f, 0.2f, 0.8f, 0.8f);   // cell (0, 0)
    grid.InsertBox(2, 0.1f, 0.1f, 2.9f, 0.9f);   // cells (0..2, 0)
    grid.InsertBox(3, 3.5f, 3.5f, 3.6f, 3.6f);   // cell (3, 3)
    grid.InsertBox(4, -1.5f, 0.5f, -1.2f, 0.6f); // cell (-2, 0)
    CrowdHandle ids[16];
    int n = grid.QueryBox(0.3f, 0.3f, 0.4f, 0.4f, ids, 16);
    std::vector<CrowdHandle> one(ids, ids + n);
    // Sorted because a bucket's chain yields the latest insert first, here 2 before 1.
    std::sort(one.begin(), one.end());
    EXPECT_EQ(one, (std::vector<CrowdHandle>{1, 2}));

    // The search is cut to cells -2..3 by 0..3 with its centre at (0, 1). Id 4 lies two rings out
    // and id 3 three, so 3 is found last.
    n = grid.QueryBox(-2.0f, -1.0f, 4.0f, 4.0f, ids, 16);
    std::vector<CrowdHandle> all(ids, ids + n);
    std::vector<CrowdHandle> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<CrowdHandle>{1, 2, 3, 4}));
    // The far corner comes last.
    EXPECT_EQ(all.back(), 3u);
    // The cap holds.
    EXPECT_EQ(grid.QueryBox(-2.0f, -1.0f, 4.0f, 4.0f, ids, 2), 2);
    // Outside everything inserted.
    EXPECT_EQ(grid.QueryBox(20, 20, 21, 21, ids, 16), 0);
    grid.Clear();
    EXPECT_EQ(grid.QueryBox(0.3f, 0.3f, 0.4f, 0.4f, ids, 16), 0);
}

TEST(SpatialHashGrid, AFullPoolDropsFurtherCells)
{
    SpatialHashGrid grid;
    grid.Init(4);
    grid.InsertBox(1, 0, 0, 9.5f, 0.5f);  // ten cells, four kept
    grid.InsertBox(2, 0, 0, 0.5f, 0.5f);  // none left
    EXPECT_EQ(grid.GetItemCount(), 4);
    CrowdHandle ids[8];
    EXPECT_EQ(grid.QueryBox(3.2f, 0.2f, 3.3f, 0.3f, ids, 8), 1);
    // Cell 5 lies within the covered range, which grew to cell 9, but its item was dropped.
    EXPECT_EQ(grid.QueryBox(5.2f, 0.2f, 5.3f, 0.3f, ids, 8), 0);
    EXPECT_EQ(grid.QueryBox(0.2f, 0.2f, 0.3f, 0.3f, ids, 8), 1);
    EXPECT_EQ(ids[0], 1u);
}
