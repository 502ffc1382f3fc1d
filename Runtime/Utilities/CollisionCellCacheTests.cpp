/*
 * Checks which positions and directions share a cache key, and that a second insert into a cell
 * replaces the first.
 */
#include "Runtime/Utilities/CollisionCellCache.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CollisionCellCache, KeysFollowCellsAndTheDominantDirection)
{
    const float s = 2.0f;
    const Vector3f up(0, 1, 0), down(0, -1, 0), east(1, 0, 0);
    // All three coordinates fall in cell 0, and up has direction code 2.
    const uint64_t key = CollisionCellCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), up, s);
    // Same cell: x and z within 2, y within 8.
    EXPECT_EQ(key, CollisionCellCache::ComputeKey(Vector3f(1.9f, 7.9f, 0.1f), up, s));
    // 2.1 / 2 floors to 1.
    EXPECT_NE(key, CollisionCellCache::ComputeKey(Vector3f(2.1f, 0.5f, 0.5f), up, s));
    // Cells are 8 tall here, so 8.1 falls in y cell 1.
    EXPECT_NE(key, CollisionCellCache::ComputeKey(Vector3f(0.5f, 8.1f, 0.5f), up, s));
    // -0.5 / 2 floors to -1, where truncation would give 0 and merge the cells on both sides of
    // the origin.
    EXPECT_NE(key, CollisionCellCache::ComputeKey(Vector3f(-0.5f, 0.5f, 0.5f), up, s)) << "floor, not truncation";
    EXPECT_NE(key, CollisionCellCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), down, s));
    EXPECT_NE(key, CollisionCellCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), east, s));
    // XOR with 2 removes the code for up, and XOR with 3 puts in the one for down.
    EXPECT_EQ(key ^ 2 ^ 3, CollisionCellCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), down, s));
    EXPECT_EQ(key ^ 2 ^ 1, CollisionCellCache::ComputeKey(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0), s))
        << "a zero direction counts as negative x";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The cell numbers become 0, INT32_MAX and INT32_MIN; the call only has to finish, as no key
    // is compared.
    CollisionCellCache::ComputeKey(Vector3f(nan, inf, -inf), up, s); // no undefined conversion
}

TEST(CollisionCellCache, InsertOverwritesAndLookupReturnsTheStoredPlane)
{
    CollisionCellCache cache(kMemTempAlloc);
    const Vector3f up(0, 1, 0);
    Vector3f point, normal;
    int32_t a = 0, b = 0;
    EXPECT_FALSE(cache.Lookup(Vector3f(0, 0, 0), up, point, normal, a, b, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(0.2f, 0, 0), up, Vector3f(1, 2, 3), Vector3f(0, 1, 0), 7, 8, 1.0f));
    // 0.7 floors to cell 0 like 0.2, so this replaces the first entry and the size stays 1.
    EXPECT_TRUE(cache.Insert(Vector3f(0.7f, 0, 0), up, Vector3f(4, 5, 6), Vector3f(0, 0, 1), 9, 10, 1.0f));
    EXPECT_EQ(1u, cache.size());
    ASSERT_TRUE(cache.Lookup(Vector3f(0.5f, 0.5f, 0.5f), up, point, normal, a, b, 1.0f));
    EXPECT_EQ(4.0f, point.x);
    EXPECT_EQ(6.0f, point.z);
    EXPECT_EQ(1.0f, normal.z);
    EXPECT_EQ(9, a);
    EXPECT_EQ(10, b);
    // Same cell, but the opposite direction has its own key.
    EXPECT_FALSE(cache.Lookup(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, -1, 0), point, normal, a, b, 1.0f));
}
