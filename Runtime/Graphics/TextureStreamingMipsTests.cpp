/*
 * Checks the mip choice on hand-built records, with no scene, device or job system. Two helpers
 * fill the entries, renderers and references of a StreamingMipChoice, a third gives a view, and
 * Compute(0) then runs the whole chain from distances to requests. The renderer lists are shorter
 * than the default 512 per frame, so batch 0 covers them all. Where a test needs distances of its
 * own, it writes the results and calls FitBudget directly, because Compute would overwrite them
 * from the views.
 */
#include "Runtime/Graphics/TextureStreamingMips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A 256 x 256 texture whose mip m alone takes 4^(8 - m) bytes.
StreamingTextureEntry SquareTexture(int8_t priority = 0, int8_t loadedMip = 0)
{
    StreamingTextureEntry entry;
    entry.texelCount = 256.0f * 256.0f;
    entry.priority = priority;
    // Equal mips mean that no change is under way; ScheduleMipRequests lists a load only for such
    // an entry.
    entry.requestedMip = entry.loadedMip = loadedMip;
    uint32_t total = 0;
    // Summed from the smallest mip up, because sizes[m] covers mips m to 8: sizes[8] is 1,
    // sizes[7] is 5, sizes[4] is 341 and sizes[0] is 87381.
    for (int m = 8; m >= 0; --m)
    {
        total += 1u << (2 * (8 - m));
        entry.sizes[m] = total;
    }
    return entry;
}

// One renderer at `centre` (unit box) that uses each of the entries.
void AddRenderer(StreamingMipChoice& choice, const Vector3f& centre, std::initializer_list<int32_t> entries)
{
    StreamingRendererRecord record;
    record.centre = centre;
    record.extents = Vector3f(0.5f, 0.5f, 0.5f);
    // Taken before the references are appended: a renderer's references are one contiguous run
    // starting here.
    record.firstRef = int32_t(choice.refs.size());
    record.refCount = uint32_t(entries.size());
    for (int32_t entry : entries)
        choice.refs.push_back(StreamingTextureRef{entry, 1.0f});
    choice.renderers.push_back(record);
}

StreamingView ViewAt(const Vector3f& position)
{
    StreamingView view;
    view.positionX = position.x;
    view.positionY = position.y;
    view.positionZ = position.z;
    view.fieldOfView = 60.0f;
    view.height = 1080;
    return view;
}
} // namespace

TEST(TextureStreamingMips, TheMipLevelFollowsDistanceTexelsAndScreenWithinItsRange)
{
    // The same screen term that ComputeBatch derives from 60 degrees and 1080 rows: 540 / tan(30
    // degrees) is about 935.3, squared 874800.
    const float rows = 540.0f / std::tan(3.1415927f / 6.0f);
    const float screen = rows * rows;
    // First case: 100 x 1048576 / 874800 is about 119.9, half its log2 about 3.45, floored to 3. A
    // zero distance skips the logarithm and the bias. The last case comes to about -15 before it
    // is held to 0.
    const struct
    {
        float d2, texels, bias;
        int32_t minMip, maxMip, expected;
    } cases[] = {
        {100.0f, 1048576.0f, 0.0f, 0, 10, 3},
        {100.0f, 1048576.0f, 1.0f, 0, 10, 4},
        {100.0f, 1048576.0f, 0.0f, 0, 2, 2},
        {0.0f, 1048576.0f, 0.0f, 0, 10, 0}, // inside the bounds
        {0.0f, 1048576.0f, 0.0f, 1, 10, 1}, // held to the master limit
        {1e-3f, 1.0f, 0.0f, 0, 10, 0},      // below full resolution
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CalculateStreamingMipLevel(c.d2, c.texels, screen, 1.0f, c.bias, c.minMip, c.maxMip)) << c.d2 << " " << c.bias;
}

TEST(TextureStreamingMips, UnreferencedTexturesTakeTheMaximumMipAndViewsInsideTheBoundsFullResolution)
{
    // 200 lies past the 127 at which the mip of an unreferenced texture is capped.
    for (int32_t maxMip : {5, 200})
    {
        StreamingMipChoice choice;
        choice.entries = {SquareTexture(), SquareTexture()};
        AddRenderer(choice, Vector3f(0, 0, 0), {0});
        choice.views = {ViewAt(Vector3f(0.1f, 0, 0))};
        choice.maxMip = maxMip;
        choice.budget = 1u << 30;
        choice.Compute(0);
        EXPECT_EQ(0, choice.results[0].desiredMip) << maxMip;
        // desiredMip, not budgetMip: with this much room FitBudget lets the entry keep its finer
        // requested mip, so its budgetMip goes back to 0.
        EXPECT_EQ(std::min(maxMip, 127), choice.results[1].desiredMip) << "no renderer uses it";
        EXPECT_EQ(kStreamingFarDistance, choice.results[1].squaredDistance);
    }
}

TEST(TextureStreamingMips, TheOrderPutsHigherPriorityFirstThenNearerAndFarDistancesTie)
{
    StreamingMipChoice choice;
    choice.entries = {SquareTexture(0), SquareTexture(-128), SquareTexture(127), SquareTexture(0), SquareTexture(0)};
    AddRenderer(choice, Vector3f(10.5f, 0, 0), {0});
    AddRenderer(choice, Vector3f(3.5f, 0, 0), {1, 2, 3});
    AddRenderer(choice, Vector3f(4000.5f, 0, 0), {4});
    choice.views = {ViewAt(Vector3f(0, 0, 0))};
    choice.maxMip = 8;
    choice.budget = 1u << 30;
    choice.Compute(0);
    // The squared distances are 100 for entry 0, 9 for entries 1 to 3 and 16000000 for entry 4,
    // still below the key's limit. The top byte is 127 minus the priority: 0 for priority 127,
    // 0x7F for 0 and 0xFF for -128.
    EXPECT_EQ((std::vector<int32_t>{2, 3, 0, 4, 1}), choice.order);
    EXPECT_EQ(0x7F000000u | 9u, choice.results[3].key);
    // Squared distances of 16777215 and more share one key.
    choice.results[4].squaredDistance = 16777215.0f;
    choice.results[0].squaredDistance = 3.0e10f;
    choice.FitBudget();
    EXPECT_EQ(choice.results[4].key, choice.results[0].key);
}

// The budget order of many entries with many ties, keys differing in each of their bytes
// and counts that do not split into four equal parts: the stable order of the keys.
TEST(TextureStreamingMips, TheOrderOfManyEntriesIsTheStableOrderOfTheirKeys)
{
    // Counts 1 and 3 leave the sort's quarters empty, so the remainder loops place everything; 7
    // gives quarters of one with three left over, 1001 quarters of 250 with one left over.
    for (size_t count : {size_t(1), size_t(3), size_t(7), size_t(1001)})
    {
        StreamingMipChoice choice;
        choice.maxMip = 8;
        choice.budget = uint64_t(1) << 40;
        for (size_t e = 0; e < count; ++e)
        {
            choice.entries.push_back(SquareTexture(int8_t(int(e * 7 % 5) - 2)));
            StreamingMipResult result;
            // Ties every few entries; distances reaching past two bytes and past the limit.
            const float distances[] = {3.0f, 300.0f, 70000.0f, 3.0f, 2.0e7f, 0.0f, 300.0f};
            result.squaredDistance = distances[(e * 3 + e / 11) % 7];
            result.desiredMip = result.budgetMip = 0;
            // FitBudget reads one result per entry and does not size the list itself.
            choice.results.push_back(result);
        }
        choice.FitBudget();
        std::vector<int32_t> expected(count);
        for (size_t e = 0; e < count; ++e)
            expected[e] = int32_t(e);
        std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) { return choice.results[size_t(a)].key < choice.results[size_t(b)].key; });
        EXPECT_EQ(expected, choice.order) << count << " entries";
    }
}

TEST(TextureStreamingMips, ABudgetBelowTheFixedMemoryDropsEveryTextureToTheMaximumOrEight)
{
    // With 3 the drops end at maxMip, with 12 at level 8, past which nothing is left to save. The
    // fixed memory alone exceeds the budget, so the loop ends only once a pass changes nothing and
    // skips no higher priority.
    for (int32_t maxMip : {3, 12})
    {
        StreamingMipChoice choice;
        choice.entries = {SquareTexture(5), SquareTexture(-3), SquareTexture(0)};
        AddRenderer(choice, Vector3f(0, 0, 0), {0, 1, 2});
        choice.views = {ViewAt(Vector3f(0, 0, 0))};
        choice.maxMip = maxMip;
        choice.nonStreamedMemory = 1000000;
        choice.budget = 1000;
        choice.Compute(0);
        // desiredTotal is taken before any drop: 1000000 + 3 x 87381 = 1262143.
        EXPECT_EQ(choice.nonStreamedMemory + 3 * choice.entries[0].sizes[0], choice.desiredTotal) << "the fixed memory counts";
        for (const StreamingMipResult& result : choice.results)
            EXPECT_EQ(std::min(maxMip, 8), result.budgetMip) << maxMip;
    }
}

TEST(TextureStreamingMips, AnOverBudgetDropsLowPrioritiesFirstAndAsksForLoadsBestFirst)
{
    StreamingMipChoice choice;
    choice.entries = {SquareTexture(0, 4), SquareTexture(1, 4)};
    AddRenderer(choice, Vector3f(0, 0, 0), {0, 1});
    choice.views = {ViewAt(Vector3f(0, 0, 0))};
    choice.maxMip = 8;
    choice.maxRequests = 4;
    // Room for one of the two at full resolution.
    choice.budget = choice.entries[0].sizes[0] + choice.entries[1].sizes[4];
    choice.Compute(0);
    ASSERT_FALSE(choice.requests.empty());
    EXPECT_EQ(1, choice.requests[0]) << "the higher priority first";
    // Each pass lowers the eligible textures by one level, admitting one more priority
    // level a pass: the lower priority loses two levels, the higher one.
    EXPECT_EQ(1, choice.results[1].budgetMip);
    // The budget is 87381 + 341 = 87722 and the start 174762. Pass one takes entry 0 to mip 1
    // (109226); pass two takes it to mip 2 (92842), still too much, then entry 1 to mip 1 (27306),
    // which fits.
    EXPECT_EQ(2, choice.results[0].budgetMip);
    // Both go from mip 4 to a finer one and fit the free memory; the list ends below maxRequests
    // when no load or drop is left.
    EXPECT_EQ(2u, choice.requests.size());
}

TEST(TextureStreamingMips, RenderersAreVisitedInBatchesOfTheCountPerFrame)
{
    // Rounded up: 1300 / 512 gives 3, while 1024 divides evenly into 2. No renderers still make
    // one batch, so Compute has an array to fill.
    const struct
    {
        int32_t renderers, perFrame, batches;
    } cases[] = {{1300, 512, 3}, {1024, 512, 2}, {0, 512, 1}, {1300, 0, 1}, {1300, -4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.batches, GetStreamingBatchCount(c.renderers, c.perFrame)) << c.renderers << " " << c.perFrame;
}
