/*
 * Holds TolerantSort against std::sort for a proper ordering, then feeds it comparisons that
 * contradict themselves. In the second case no order can be expected, so the test checks that the
 * elements survive and that the surroundings stay untouched. The random inputs use fixed seeds,
 * which makes a failure repeatable.
 */
#include "Runtime/Utilities/TolerantSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace
{
// Values 0..range-1, seeded, with duplicates.
std::vector<int> RandomValues(size_t count, int range, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int> values(count);
    for (int& value : values)
        value = int(random() % unsigned(range));
    return values;
}
} // namespace

TEST(TolerantSort, SortsLikeStdSortUnderAStrictWeakOrdering)
{
    // 31 is the longest range handled by insertion sort alone, and 32 the shortest that is
    // partitioned first.
    for (size_t count : {0, 1, 2, 3, 31, 32, 33, 64, 1000, 10000})
    {
        // The wide range gives few duplicates; the range of 3 gives almost nothing else, about 333
        // of each value at count 1000.
        std::vector<std::vector<int>> inputs = {RandomValues(count, 1 << 20, 7), RandomValues(count, 3, 11)};
        std::vector<int> ascending(count), descending(count);
        for (size_t i = 0; i < count; ++i)
            ascending[i] = int(i), descending[i] = int(count - i);
        inputs.push_back(ascending);
        inputs.push_back(descending);
        for (std::vector<int> values : inputs)
        {
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            // The sort is not stable, but equal ints cannot be told apart, so the results can be
            // compared exactly.
            TolerantSort(values.begin(), values.end(), [](int a, int b) { return a < b; });
            EXPECT_EQ(values, expected) << count;
        }
    }
}

// Comparisons that order nothing consistently: the sort must neither look at the guard
// values around the range nor lose or duplicate an element of it.
TEST(TolerantSort, AnInconsistentComparisonNeverReachesOutsideTheRange)
{
    // RandomValues yields 0 to 49 here, so -1 can come only from a guard slot.
    constexpr int kGuard = -1;
    constexpr size_t kGuardCount = 8;
    std::mt19937 coin(5);
    bool sawGuard = false;
    const struct
    {
        const char* name;
        // A common type for lambdas of different types. In the NaN-like rule 0 equals both 1 and 2
        // while 1 is less than 2, so equivalence is not transitive.
        std::function<bool(int, int)> less;
    } comparisons[] = {
        {"always true", [](int, int) { return true; }},
        {"always false", [](int, int) { return false; }},
        {"random", [&coin](int, int) { return (coin() & 1) != 0; }},
        {"NaN-like: 0 equals everything", [](int a, int b) { return a != 0 && b != 0 && a < b; }},
    };
    for (const auto& comparison : comparisons)
        for (size_t count : {2, 31, 32, 100, 5000})
        {
            // Eight guards, the elements, eight guards: for 100 elements, 116 slots with the range
            // at 8 to 107.
            std::vector<int> values(count + 2 * kGuardCount, kGuard);
            const std::vector<int> input = RandomValues(count, 50, 3);
            std::copy(input.begin(), input.end(), values.begin() + kGuardCount);
            sawGuard = false;
            TolerantSort(values.begin() + kGuardCount, values.end() - kGuardCount, [&](int a, int b) {
                // A stray read leaves no trace in the memory, so it has to be caught in the
                // comparison itself.
                sawGuard = sawGuard || a == kGuard || b == kGuard;
                return comparison.less(a, b);
            });
            EXPECT_FALSE(sawGuard) << comparison.name << " " << count;
            for (size_t i = 0; i < kGuardCount; ++i)
            {
                EXPECT_EQ(values[i], kGuard) << comparison.name << " " << count;
                EXPECT_EQ(values[values.size() - 1 - i], kGuard) << comparison.name << " " << count;
            }
            // Sorting both sides with the ordinary order makes them equal exactly when each value
            // occurs equally often, whatever order TolerantSort left.
            std::vector<int> sorted(values.begin() + kGuardCount, values.end() - kGuardCount), expected = input;
            std::sort(sorted.begin(), sorted.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << comparison.name << " " << count;
        }
}
