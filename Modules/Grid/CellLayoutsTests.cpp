#include "Modules/Grid/CellLayouts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct CellCase
{
    const char* name;
    int32_t layout;
    Vector3f size;
    Vector3f cell;
    Vector3f local;
};

GridLayoutParams ParamsOf(int32_t layout, const Vector3f& size, const Vector3f& gap = Vector3f(0, 0, 0))
{
    return GridLayoutParams{size, gap, layout, kXYZ};
}

Vector3f FloatsOf(const Vector3Int& cell)
{
    return Vector3f(float(cell.x), float(cell.y), float(cell.z));
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << name;
}
} // namespace

// Cells and the local positions of their origins, both ways through the layout.
TEST(CellLayoutsTest, CellsMapToLocalPositionsAndBack)
{
    const CellCase cases[] = {
        {"rectangle flat in z", kRectangle, {1, 1, 0}, {2, -3, 0}, {2, -3, 0}},
        {"rectangle wide cells", kRectangle, {2, 0.5f, 1}, {-1, 4, 2}, {-2, 2, 2}},
        {"hexagon even row", kHexagon, {1, 1, 1}, {2, 0, 0}, {2, 0, 0}},
        {"hexagon odd row shifts", kHexagon, {1, 1, 1}, {0, 1, 0}, {0.5f, 0.75f, 0}},
        {"hexagon row -1 is odd", kHexagon, {1, 1, 1}, {0, -1, 0}, {0.5f, -0.75f, 0}},
        {"hexagon row -2 is even", kHexagon, {1, 1, 1}, {1, -2, 0}, {1, -1.5f, 0}},
        {"isometric along x", kIsometric, {1, 0.5f, 1}, {1, 0, 0}, {0.5f, 0.25f, 0}},
        {"isometric diagonal", kIsometric, {1, 0.5f, 1}, {1, 1, 0}, {0, 0.5f, 0}},
        {"isometric z", kIsometric, {1, 0.5f, 2}, {0, 1, 3}, {-0.5f, 0.25f, 6}},
        {"z as y lifts by z", kIsometricZAsY, {1, 0.5f, 1}, {1, 1, 2}, {0, 1.0f, 2}},
    };
    for (const CellCase& c : cases)
    {
        const GridLayoutParams params = ParamsOf(c.layout, c.size);
        const ICellLayout& layout = GetCellLayout(c.layout);
        ExpectNear(layout.CellToLocal(params, c.cell), c.local, c.name);
        const Vector3Int back = layout.RoundToCell(params, layout.LocalToCellInterpolated(params, c.local));
        ExpectNear(FloatsOf(back), c.cell, c.name);
    }
}

TEST(CellLayoutsTest, RoundingAndFlatAxes)
{
    const GridLayoutParams flat = ParamsOf(kRectangle, Vector3f(1, 1, 0));
    const ICellLayout& rectangle = GetCellLayout(kRectangle);
    // The bias of 0.00001 lifts a position just short of a cell border into the next cell.
    EXPECT_EQ(rectangle.RoundToCell(flat, rectangle.LocalToCellInterpolated(flat, Vector3f(0.999995f, 0, 0))), Vector3Int(1, 0, 0));
    EXPECT_EQ(rectangle.RoundToCell(flat, rectangle.LocalToCellInterpolated(flat, Vector3f(0.99f, -0.01f, 0))), Vector3Int(0, -1, 0));
    // A flat axis maps every position to cell 0.
    EXPECT_EQ(rectangle.LocalToCellInterpolated(flat, Vector3f(0, 0, 123.0f)).z, 0.0f);

    // Hexagon: a point near a cell's centre rounds to it from either side.
    const GridLayoutParams hex = ParamsOf(kHexagon, Vector3f(1, 1, 1));
    const ICellLayout& hexagon = GetCellLayout(kHexagon);
    EXPECT_EQ(hexagon.RoundToCell(hex, hexagon.LocalToCellInterpolated(hex, Vector3f(0.6f, 0.7f, 0.4f))), Vector3Int(0, 1, 0));
    EXPECT_EQ(hexagon.RoundToCell(hex, hexagon.LocalToCellInterpolated(hex, Vector3f(1.1f, 0.1f, 0.6f))), Vector3Int(1, 0, 1));
    EXPECT_EQ(hexagon.RoundToCell(hex, hexagon.LocalToCellInterpolated(hex, Vector3f(-0.45f, -0.8f, 0))), Vector3Int(-1, -1, 0));

    // Non-finite positions give saturated or zero cells, never undefined conversions.
    const float nan = std::nanf("");
    const Vector3Int fromNan = rectangle.RoundToCell(flat, Vector3f(nan, INFINITY, -INFINITY));
    EXPECT_EQ(fromNan, Vector3Int(0, INT32_MAX, INT32_MIN));
    EXPECT_EQ(hexagon.RoundToCell(hex, Vector3f(nan, nan, nan)).z, 0);
}

TEST(CellLayoutsTest, GapWidensTheSpacing)
{
    const GridLayoutParams rect = ParamsOf(kRectangle, Vector3f(1, 1, 1), Vector3f(0.5f, -0.5f, 0));
    ExpectNear(GetCellLayout(kRectangle).CellToLocal(rect, Vector3f(2, 2, 1)), Vector3f(3, 1, 1), "rectangle gap");
    // Hexagon rows: three quarters of the cell height plus the gap.
    const GridLayoutParams hex = ParamsOf(kHexagon, Vector3f(2, 2, 1), Vector3f(0, 0.5f, 0));
    ExpectNear(GetCellLayout(kHexagon).CellToLocal(hex, Vector3f(0, 1, 0)), Vector3f(1, 2, 0), "hexagon gap");
}

TEST(CellLayoutsTest, BlockSizesAndMinimumCorners)
{
    struct BlockCase
    {
        const char* name;
        int32_t layout;
        Vector3f origin;
        Vector3f size;
        Vector3f localSize;
        Vector3f localMin;
    };
    const BlockCase cases[] = {
        {"rectangle", kRectangle, {1, 2, 0}, {3, 2, 1}, {3, 2, 1}, {1, 2, 0}},
        {"hexagon one row", kHexagon, {0, 0, 0}, {2, 1, 1}, {2, 1, 1}, {-0.5f, -0.5f, 0}},
        // Several rows: S.y + G.y per row step in the size, as the layout defines it.
        {"hexagon even origin", kHexagon, {0, 0, 0}, {2, 3, 1}, {2.5f, 2.5f, 1}, {-0.5f, -0.5f, 0}},
        {"hexagon odd origin", kHexagon, {0, 1, 0}, {2, 3, 1}, {2.5f, 2.5f, 1}, {-0.5f, 0.25f, 0}},
        {"isometric", kIsometric, {0, 0, 0}, {2, 2, 1}, {2, 2, 1}, {-1, 0, 0}},
        {"z as y", kIsometricZAsY, {0, 0, 0}, {2, 2, 3}, {2, 4, 3}, {-1, 0, 0}},
    };
    for (const BlockCase& c : cases)
    {
        const GridLayoutParams params = ParamsOf(c.layout, Vector3f(1, 1, 1));
        const ICellLayout& layout = GetCellLayout(c.layout);
        ExpectNear(layout.CellBlockToLocalSize(params, c.origin, c.size), c.localSize, c.name);
        ExpectNear(layout.CellBlockToLocalMin(params, c.origin, c.size), c.localMin, c.name);
    }
}

TEST(CellLayoutsTest, SwizzlesAreInvertedByTheirInverse)
{
    const Vector3f v(1, 2, 3);
    const Vector3f applied[] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (int32_t swizzle = 0; swizzle < kCellSwizzleCount; ++swizzle)
    {
        EXPECT_EQ(ApplyCellSwizzle(swizzle, v), applied[swizzle]) << swizzle;
        EXPECT_EQ(InverseCellSwizzle(swizzle, ApplyCellSwizzle(swizzle, v)), v) << swizzle;
    }
    EXPECT_EQ(ApplyCellSwizzle(6, v), v);
    EXPECT_EQ(InverseCellSwizzle(-1, v), v);
}

TEST(CellLayoutsTest, OutlinesAndCentres)
{
    EXPECT_EQ(GetCellLayout(kRectangle).GetVertexCount(), 4);
    EXPECT_EQ(GetCellLayout(kHexagon).GetVertexCount(), 6);
    EXPECT_EQ(GetCellLayout(kIsometricZAsY).GetVertexCount(), 4);
    const float* hexagon = GetCellLayout(kHexagon).GetVertices();
    EXPECT_EQ(hexagon[4 * 1 + 0], 0.5f);
    EXPECT_EQ(hexagon[4 * 1 + 1], 0.25f);
    EXPECT_EQ(hexagon[4 * 5 + 0], -0.5f);
    EXPECT_EQ(*GetCellLayout(kRectangle).GetCellCenter(), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(*GetCellLayout(kIsometric).GetCellCenter(), Vector3f(0, 0.5f, 0.5f));
    // A value outside the table is answered by the rectangle, never read past it.
    EXPECT_EQ(&GetCellLayout(4), kCellLayouts[kRectangle]);
    EXPECT_EQ(&GetCellLayout(-7), kCellLayouts[kRectangle]);
}
