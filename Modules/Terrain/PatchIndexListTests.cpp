/*
 * Checks the index lists that GetPatchIndexList returns for a terrain patch, whose 4-bit mask says
 * which edges keep full detail. Vertex numbers are turned back into grid points, so coverage,
 * winding and edge use are judged by geometry rather than against stored lists. One test tries all
 * 16 masks for gaps and overlaps, the next looks at the vertices along reduced edges, and the last
 * pins the order of the first indices.
 */
#include "Modules/Terrain/Public/PatchIndexList.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace
{
struct Point
{
    double column, row;
};

// Vertices are numbered row by row, 17 to a row: vertex 18 is column 1, row 1.
Point GridPointOf(uint16_t vertex) { return Point{double(vertex % kPatchGridSide), double(vertex / kPatchGridSide)}; }

// Twice the signed area in (column, row) space; the interior triangles give −1 per half cell.
double TwiceSignedArea(Point a, Point b, Point c) { return (b.column - a.column) * (c.row - a.row) - (b.row - a.row) * (c.column - a.column); }

// Holds only for triangles of negative winding. Borders count as inside, so a point on a shared
// side would hit two triangles.
bool Contains(Point a, Point b, Point c, Point p)
{
    const double d0 = TwiceSignedArea(a, b, p), d1 = TwiceSignedArea(b, c, p), d2 = TwiceSignedArea(c, a, p);
    return d0 <= 0 && d1 <= 0 && d2 <= 0;
}
} // namespace

TEST(PatchIndexList, EveryMaskCoversTheGridOnceWithOneWinding)
{
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        uint32_t count = 0;
        const uint16_t* indices = GetPatchIndexList(mask, count);
        const int clearBits = 4 - std::popcount(mask);
        // Each clear bit costs 8 triangles: mask 15 gives 1536 indices, mask 0 gives 1440.
        ASSERT_EQ(count, 1536u - 24u * uint32_t(clearBits)) << mask;
        ASSERT_EQ(count % 3, 0u);
        double areaSum = 0;
        for (uint32_t t = 0; t < count; t += 3)
        {
            ASSERT_LT(indices[t], kPatchVertexCount);
            ASSERT_LT(indices[t + 1], kPatchVertexCount);
            ASSERT_LT(indices[t + 2], kPatchVertexCount);
            const double area = TwiceSignedArea(GridPointOf(indices[t]), GridPointOf(indices[t + 1]), GridPointOf(indices[t + 2]));
            ASSERT_LT(area, 0.0) << "mask " << mask << " triangle " << t / 3;
            areaSum += area;
        }
        // Twice the area of the 16 × 16 cells. An overlap could offset a gap in this sum, hence
        // the point test below.
        EXPECT_DOUBLE_EQ(areaSum, -2.0 * 256.0) << mask;
        // Points off every grid line and diagonal lie in exactly one triangle.
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                for (Point offset : {Point{0.13, 0.71}, Point{0.77, 0.21}, Point{0.52, 0.43}})
                {
                    const Point p{c + offset.column, r + offset.row};
                    int hits = 0;
                    for (uint32_t t = 0; t < count; t += 3)
                        hits += Contains(GridPointOf(indices[t]), GridPointOf(indices[t + 1]), GridPointOf(indices[t + 2]), p) ? 1 : 0;
                    ASSERT_EQ(hits, 1) << "mask " << mask << " at " << p.column << ", " << p.row;
                }
    }
}

TEST(PatchIndexList, StitchedEdgesUseOnlyTheirEvenVertices)
{
    struct Case
    {
        // Also the number of the edge's bit in the mask.
        int edge;
        bool (*onEdge)(int column, int row);
        int (*position)(int column, int row);
    };
    const Case cases[] = {
        {0, [](int c, int) { return c == 0; }, [](int, int r) { return r; }},
        {1, [](int c, int) { return c == 16; }, [](int, int r) { return r; }},
        {2, [](int, int r) { return r == 16; }, [](int c, int) { return c; }},
        {3, [](int, int r) { return r == 0; }, [](int c, int) { return c; }},
    };
    for (const Case& c : cases)
    {
        for (uint32_t mask = 0; mask < 16; ++mask)
        {
            // A set bit leaves the edge unstitched, with its odd vertices in use.
            if ((mask & (1u << c.edge)) != 0)
                continue;
            uint32_t count = 0;
            const uint16_t* indices = GetPatchIndexList(mask, count);
            std::set<int> used;
            for (uint32_t i = 0; i < count; ++i)
            {
                const int column = indices[i] % kPatchGridSide, row = indices[i] / kPatchGridSide;
                if (c.onEdge(column, row))
                    used.insert(c.position(column, row));
            }
            // Equality works both ways: an odd vertex fails, and so does a missing even one.
            EXPECT_EQ(used, (std::set<int>{0, 2, 4, 6, 8, 10, 12, 14, 16})) << "edge " << c.edge << " mask " << mask;
        }
    }
}

TEST(PatchIndexList, PlainGridStartsWithTheInteriorCells)
{
    uint32_t count = 0;
    const uint16_t* indices = GetPatchIndexList(15 | 0x30, count); // only the low four bits count
    ASSERT_EQ(count, 1536u);
    // Both triangles of cell (0, 0), split along the diagonal from vertex 0 to vertex 18.
    const uint16_t first[] = {0, 17, 18, 0, 18, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], first[i]);
}
