/*
 * Drives PackGlyph over small hand-built free lists and over long generated runs. The small tests
 * compare the chosen node, the glyph position or the lists with worked-out values, so they pin
 * which rectangle a mode picks. The last two tests take the node the packer appended, run
 * StepByStepSplitAndPrune with it on a copy of the earlier free list, and demand equal lists. They
 * therefore check what a placement leaves behind, not where it goes. Lists carry over between
 * calls, and their order counts because ties go to the earlier rectangle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/TextCore/GlyphPacker.h"
#include "Modules/TextCore/GlyphPackerReference.h"

using namespace TextCore;

namespace
{
GlyphMarshallingStruct GlyphOfSize(int32_t width, int32_t height)
{
    GlyphMarshallingStruct glyph;
    glyph.glyphRect = GlyphRect{0, 0, width, height};
    return glyph;
}
} // namespace

TEST(GlyphPacker, TheFirstGlyphTakesTheCornerAndSplitsTheAtlas)
{
    struct Case
    {
        int32_t renderMode;
        GlyphRect node, glyph;
        std::vector<GlyphRect> freeRects;
    };
    // With padding 2 the 10 x 12 glyph needs a node of 10 + 4 by 12 + 4, and starts at 2, 2. The
    // distance-field modes give 15 x 17 and start at 3, 3: the extra pixel shifts the glyph and
    // widens the node once, not on both sides. The free list holds the piece above the node before
    // the piece to its right, the order in which the split appends them.
    for (const Case& c : {Case{kGlyphRenderAntialiasedHinted, {0, 0, 14, 16}, {2, 2, 10, 12}, {{0, 16, 256, 240}, {14, 0, 242, 256}}},
                          Case{kGlyphRenderDistanceField, {0, 0, 15, 17}, {3, 3, 10, 12}, {{0, 17, 256, 239}, {15, 0, 241, 256}}},
                          Case{kGlyphRenderAntialiasedDistanceFieldHinted, {0, 0, 15, 17}, {3, 3, 10, 12}, {{0, 17, 256, 239}, {15, 0, 241, 256}}}})
    {
        // An empty atlas offers a single candidate, so the five modes must agree. The loop relies
        // on the mode values being consecutive.
        for (int32_t mode = kGlyphPackingBestShortSideFit; mode <= kGlyphPackingContactPoint; ++mode)
        {
            std::vector<GlyphRect> freeRects{{0, 0, 256, 256}};
            std::vector<GlyphRect> usedRects;
            GlyphMarshallingStruct glyph = GlyphOfSize(10, 12);
            ASSERT_TRUE(PackGlyph(glyph, 2, mode, c.renderMode, 256, 256, freeRects, usedRects)) << mode;
            EXPECT_EQ(c.glyph, glyph.glyphRect) << c.renderMode << " " << mode;
            EXPECT_EQ(std::vector<GlyphRect>{c.node}, usedRects);
            EXPECT_EQ(c.freeRects, freeRects);
        }
    }
}

TEST(GlyphPacker, TiesGoToTheEarlierFreeRectangle)
{
    for (int32_t mode = kGlyphPackingBestShortSideFit; mode <= kGlyphPackingBottomLeft; ++mode)
    {
        // Two free rectangles of the same size at the same height.
        std::vector<GlyphRect> freeRects{{100, 0, 20, 20}, {0, 0, 20, 20}};
        std::vector<GlyphRect> usedRects;
        GlyphMarshallingStruct glyph = GlyphOfSize(10, 10);
        ASSERT_TRUE(PackGlyph(glyph, 0, mode, kGlyphRenderAntialiasedHinted, 256, 256, freeRects, usedRects));
        if (mode == kGlyphPackingBottomLeft)
        {
            // Bottom-left breaks the tie by x.
            EXPECT_EQ(0, usedRects[0].x);
        }
        else
        {
            EXPECT_EQ(100, usedRects[0].x) << mode;
        }
    }
    // Contact point: the first of two equally touching rectangles.
    std::vector<GlyphRect> freeRects{{0, 100, 20, 20}, {100, 0, 20, 20}};
    // This pair differs from the one above because contact point would favour the corner at 0, 0,
    // which touches two atlas edges. Here both nodes touch one edge along 10 pixels, the left one
    // and the bottom one, so list order decides.
    std::vector<GlyphRect> usedRects;
    GlyphMarshallingStruct glyph = GlyphOfSize(10, 10);
    ASSERT_TRUE(PackGlyph(glyph, 0, kGlyphPackingContactPoint, kGlyphRenderAntialiasedHinted, 256, 256, freeRects, usedRects));
    EXPECT_EQ((GlyphRect{0, 100, 10, 10}), usedRects[0]);
}

TEST(GlyphPacker, TheModesScoreTheFreeRectanglesTheirOwnWay)
{
    // Free rectangles: a tall one, a wide one and one that fits the 10 x 10 node best by area.
    const std::vector<GlyphRect> start{{0, 50, 12, 100}, {50, 0, 100, 12}, {200, 200, 20, 20}};
    struct Case
    {
        int32_t mode;
        GlyphRect node;
    };
    // For the 10 x 10 node the first two rectangles leave 2 and 90 pixels over and an area of
    // 1100; the third leaves 10 and 10 and an area of 300. Short side ties at 2 and takes the
    // earlier, long side takes 10 over 90, area takes 300, and bottom-left takes the rectangle at
    // y 0.
    for (const Case& c : {Case{kGlyphPackingBestShortSideFit, {0, 50, 10, 10}}, Case{kGlyphPackingBestLongSideFit, {200, 200, 10, 10}},
                          Case{kGlyphPackingBestAreaFit, {200, 200, 10, 10}}, Case{kGlyphPackingBottomLeft, {50, 0, 10, 10}}})
    {
        std::vector<GlyphRect> freeRects = start;
        std::vector<GlyphRect> usedRects;
        GlyphMarshallingStruct glyph = GlyphOfSize(10, 10);
        ASSERT_TRUE(PackGlyph(glyph, 0, c.mode, kGlyphRenderAntialiasedHinted, 256, 256, freeRects, usedRects));
        EXPECT_EQ(c.node, usedRects[0]) << c.mode;
    }

    // Contact point prefers the node against an earlier glyph and the atlas edge.
    std::vector<GlyphRect> freeRects{{0, 0, 256, 256}};
    std::vector<GlyphRect> usedRects;
    GlyphMarshallingStruct first = GlyphOfSize(10, 10);
    ASSERT_TRUE(PackGlyph(first, 0, kGlyphPackingContactPoint, kGlyphRenderAntialiasedHinted, 256, 256, freeRects, usedRects));
    EXPECT_EQ((GlyphRect{0, 0, 10, 10}), usedRects[0]);
    GlyphMarshallingStruct second = GlyphOfSize(10, 10);
    ASSERT_TRUE(PackGlyph(second, 0, kGlyphPackingContactPoint, kGlyphRenderAntialiasedHinted, 256, 256, freeRects, usedRects));
    // Both spots touch the first node along 10 pixels and an atlas edge along another 10, so
    // either is accepted.
    EXPECT_TRUE((usedRects[1] == GlyphRect{0, 10, 10, 10}) || (usedRects[1] == GlyphRect{10, 0, 10, 10}));
}

TEST(GlyphPacker, AGlyphThatFitsNowhereOrAnUnknownModeChangesNothing)
{
    const std::vector<GlyphRect> start{{0, 0, 20, 20}, {30, 0, 8, 40}};
    const std::vector<GlyphRect> used{{20, 0, 10, 10}};
    struct Case
    {
        int32_t width, height, mode;
    };
    // Width 21 exceeds both free widths, 20 and 8, and height 41 exceeds both heights, 20 and 40.
    // Turned on its side the 21 x 5 glyph would fit the 8 x 40 rectangle, so the first case also
    // shows that glyphs are not rotated. The 2 x 2 glyphs would fit, which leaves the mode as the
    // reason to fail.
    for (const Case& c : {Case{21, 5, kGlyphPackingBestAreaFit}, Case{5, 41, kGlyphPackingContactPoint}, Case{2, 2, 5}, Case{2, 2, -1}})
    {
        std::vector<GlyphRect> freeRects = start;
        std::vector<GlyphRect> usedRects = used;
        GlyphMarshallingStruct glyph = GlyphOfSize(c.width, c.height);
        EXPECT_FALSE(PackGlyph(glyph, 0, c.mode, kGlyphRenderAntialiasedHinted, 64, 64, freeRects, usedRects));
        EXPECT_EQ(start, freeRects);
        EXPECT_EQ(used, usedRects);
        EXPECT_EQ(0, glyph.glyphRect.x);
    }
}

TEST(GlyphPacker, PlacedNodesNeverOverlapAndRectanglesInsideOthersArePruned)
{
    std::vector<GlyphRect> freeRects{{0, 0, 128, 128}};
    std::vector<GlyphRect> usedRects;
    for (int32_t i = 0; i < 60; ++i)
    {
        GlyphMarshallingStruct glyph = GlyphOfSize(3 + i % 7, 4 + i % 5);
        // Padding 1 and the distance-field pixel add 3 to both sides, giving nodes from 6 x 7 to
        // 12 x 11. Sixty of them cover less than a third of the atlas, so a failure to place means
        // that free space was lost.
        ASSERT_TRUE(PackGlyph(glyph, 1, i % 5, kGlyphRenderDistanceFieldX8, 128, 128, freeRects, usedRects)) << i;
    }
    for (size_t i = 0; i < usedRects.size(); ++i)
    {
        const GlyphRect& a = usedRects[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 128 && a.y + a.height <= 128);
        for (size_t j = i + 1; j < usedRects.size(); ++j)
        {
            const GlyphRect& b = usedRects[j];
            // The comparisons are strict, so nodes that share an edge pass.
            EXPECT_FALSE(a.x < b.x + b.width && a.x + a.width > b.x && a.y < b.y + b.height && a.y + a.height > b.y) << i << " " << j;
        }
        for (const GlyphRect& f : freeRects)
            EXPECT_FALSE(a.x < f.x + f.width && a.x + a.width > f.x && a.y < f.y + f.height && a.y + a.height > f.y);
    }
    for (size_t i = 0; i < freeRects.size(); ++i)
        for (size_t j = 0; j < freeRects.size(); ++j)
        {
            const GlyphRect& a = freeRects[i];
            const GlyphRect& b = freeRects[j];
            if (i != j)
            {
                // Equal rectangles contain each other, so a duplicate left in the list fails here
                // too.
                EXPECT_FALSE(a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height) << i << " in " << j;
            }
        }
}

namespace
{
// A small seeded generator of its own, so the lists are the same with every library.
struct Lcg
{
    uint32_t state;
    int32_t Next(int32_t below)
    {
        // The state wraps modulo 2^32. The low bits of such a generator repeat after short cycles,
        // so the lowest eight are dropped before the remainder is taken. The result lies in 0 to
        // below - 1, and below must be positive.
        state = state * 1664525u + 1013904223u;
        return int32_t((state >> 8) % uint32_t(below));
    }
};
} // namespace

// Long runs in every mode, each placement checked against the step-by-step method; the
// lists are handed back as copies, as the script calls do.
TEST(GlyphPacker, EveryPlacementOfALongRunLeavesTheListsAsTheStepByStepMethod)
{
    for (int32_t mode = kGlyphPackingBestShortSideFit; mode <= kGlyphPackingContactPoint; ++mode)
    {
        Lcg random{uint32_t(17 + mode)};
        std::vector<GlyphRect> freeRects{{0, 0, 300, 300}};
        std::vector<GlyphRect> usedRects;
        for (int32_t i = 0; i < 400; ++i)
        {
            GlyphMarshallingStruct glyph = GlyphOfSize(1 + random.Next(14), 1 + random.Next(14));
            std::vector<GlyphRect> expectedFree = freeRects;
            std::vector<GlyphRect> expectedUsed = usedRects;
            std::vector<GlyphRect> handedFree = freeRects, handedUsed = usedRects;
            const bool placed = PackGlyph(glyph, 1, mode, kGlyphRenderAntialiasedHinted, 300, 300, handedFree, handedUsed);
            if (placed)
            {
                const GlyphRect node = handedUsed.back();
                // The node comes from the packer's own result, so this relies on it being appended
                // last. When nothing was placed, the expected lists stay as they were before the
                // call.
                StepByStepSplitAndPrune(expectedFree, node);
                expectedUsed.push_back(node);
            }
            // Vector equality covers order as well as content; a reordered free list could send a
            // later tie to another rectangle.
            ASSERT_EQ(expectedFree, handedFree) << "mode " << mode << ", glyph " << i;
            ASSERT_EQ(expectedUsed, handedUsed) << "mode " << mode << ", glyph " << i;
            freeRects = handedFree;
            usedRects = handedUsed;
        }
        // Failed placements would satisfy the list comparisons without testing the split, so a
        // minimum number of successes is required.
        EXPECT_GT(usedRects.size(), 200u) << mode;
    }
}

// Lists a caller made up: rectangles inside others, equal ones, empty ones, a result
// handed back as it is or changed after a placement. Each comes out as the step-by-step
// method leaves it.
TEST(GlyphPacker, ListsWithNestedAndEqualRectanglesArePrunedAsTheStepByStepMethod)
{
    Lcg random{99};
    std::vector<GlyphRect> previous;
    // The list kind repeats every 4 rounds and the packing mode every 5, so 20 rounds pair each
    // kind with each mode.
    for (int32_t round = 0; round < 600; ++round)
    {
        std::vector<GlyphRect> freeRects;
        if (round % 4 == 1 && !previous.empty())
            freeRects = previous;
        else if (round % 4 == 2 && !previous.empty())
        {
            // The last result with one of its rectangles doubled or a smaller one added.
            freeRects = previous;
            // The index needs a list that is not empty, which the branch condition ensures;
            // otherwise Next would divide by zero.
            const GlyphRect some = freeRects[size_t(random.Next(int32_t(freeRects.size())))];
            freeRects.insert(freeRects.begin() + random.Next(int32_t(freeRects.size()) + 1),
                             round % 2 == 0 ? some : GlyphRect{some.x, some.y, std::max(1, some.width / 2), some.height});
        }
        else
        {
            // Corners and sizes on a coarse grid, so nesting and equality are common, and
            // now and then an empty rectangle.
            const int32_t count = 1 + random.Next(12);
            // Widths run from 0 to 20 and heights from 4 to 20, so an empty rectangle is one of
            // zero width. It can still be cut: a node from x 0 to 6 straddles one at x 4, and any
            // pieces above and below it keep zero width.
            for (int32_t i = 0; i < count; ++i)
                freeRects.push_back(GlyphRect{4 * random.Next(5), 4 * random.Next(5), 4 * random.Next(6), 4 + 4 * random.Next(5)});
        }
        std::vector<GlyphRect> expected = freeRects;
        std::vector<GlyphRect> usedRects;
        GlyphMarshallingStruct glyph = GlyphOfSize(1 + random.Next(6), 1 + random.Next(6));
        if (!PackGlyph(glyph, 0, round % 5, kGlyphRenderAntialiasedHinted, 64, 64, freeRects, usedRects))
        {
            EXPECT_EQ(expected, freeRects) << round;
            continue;
        }
        StepByStepSplitAndPrune(expected, usedRects.back());
        // Stops at the first difference, since this list may become the input of later rounds.
        ASSERT_EQ(expected, freeRects) << round;
        previous = freeRects;
    }
}
