/*
 * Checks the walk between probe cells, and the root it needs in outer cells, against answers that
 * can be worked out on paper. The root solver is tested alone with known polynomials. The other
 * tests build a fresh TwoCells and call its Find, which reports both the cell reached and the
 * weights; most expect a proper answer, the last one damages the data first and expects the walk
 * to end in a known cell.
 */
#include "Runtime/Graphics/Lighting/LightProbes/LightProbeTetrahedra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Probes at the unit axes and the origin. Cell 0 is the tetrahedron of all four, its 3x3
// part the identity (corner 3 at the origin); cell 1 the outer cell on the face x + y + z = 1
// (corner order 0, 2, 1 faces outwards), a quadratic cell whose triangle moves along
// (1, 1, 1): it passes through P at t = (Px + Py + Pz - 1) / 3.
struct TwoCells
{
    Vector3f positions[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    ProbeSetTetrahedralization data;

    TwoCells()
    {
        ProbeSetTetrahedron inner;
        inner.indices[0] = 0, inner.indices[1] = 1, inner.indices[2] = 2, inner.indices[3] = 3;
        // Whichever face of the tetrahedron the walk leaves by, it lands in the outer cell.
        for (int k = 0; k < 4; ++k)
            inner.neighbors[k] = 1;
        // With corner 3 at the origin and an identity matrix, the first three weights are the
        // coordinates themselves and the fourth is 1 - x - y - z.
        for (int i = 0; i < 3; ++i)
            inner.SetElement(i, i, 1.0f);
        ProbeSetTetrahedron outer;
        outer.indices[0] = 0, outer.indices[1] = 2, outer.indices[2] = 1, outer.indices[3] = -2;
        for (int k = 0; k < 4; ++k)
            outer.neighbors[k] = 0;
        // Row 1 is b and row 2 is c, while row 0 (a) stays 0, so the quadratic shrinks to 3t + (1
        // - x - y - z) = 0. At (1.5, 1.25, 1.25) that is 3t - 3 = 0, so t = 1.
        outer.SetElement(1, 3, 3.0f);
        for (int column = 0; column < 3; ++column)
            outer.SetElement(2, column, -1.0f);
        outer.SetElement(2, 3, 1.0f);
        data.tetrahedra.push_back(inner);
        data.tetrahedra.push_back(outer);
        for (int i = 0; i < 4; ++i)
            data.hullRays.push_back(Vector3f(1, 1, 1));
    }
    // The start is taken by value: the walk overwrites this copy with the cell it reached, and the
    // copy is returned.
    int32_t Find(const Vector3f& position, int32_t start, float weights[4]) const
    {
        FindProbeSetTetrahedron(data, positions, 4, position, start, weights);
        return start;
    }
};
} // namespace

// The expected roots follow from factoring: t^3 - 4t^2 + t + 6 is (t + 1)(t - 2)(t - 3), so -1 is
// passed over and 2 wins. The quadratic rows also cover a = 0, where the formula would divide by
// zero, and t^2 + 4, whose discriminant is -16; both b = 0 with a = 0 and the missing real root
// answer 0.
TEST(LightProbeTetrahedra, OuterCellRayParameters)
{
    struct Case
    {
        bool cubic;
        float a, b, c, t;
        const char* what;
    } cases[] = {
        {true, 6, 11, 6, -1, "roots -1, -2, -3: the largest"},
        {true, -6, 11, -6, 1, "roots 1, 2, 3: the smallest"},
        {true, -4, 1, 6, 2, "roots -1, 2, 3: the smallest not below 0"},
        {true, 0, 0, -8, 2, "one real root"},
        {false, 0, 2, -4, 2, "linear"},
        {false, 0, 0, 5, 0, "no term in t"},
        {false, 1, 0, -4, 2, "quadratic"},
        {false, 1, 0, 4, 0, "no real root"},
    };
    for (const Case& test : cases)
        EXPECT_NEAR(test.t, SolveOuterCellRayParameter(test.cubic, test.a, test.b, test.c), 1e-5f) << test.what;
}

// Two cells allow two steps, so a start in the wrong cell still leaves one step for the right one.
// For (1.5, 1.25, 1.25) the triangle moves by t = 1 to corners (2, 1, 1), (1, 1, 2) and (1, 2, 1),
// and weights 0.5, 0.25, 0.25 rebuild the point.
TEST(LightProbeTetrahedra, WalksFromAnyStartToTheCellAroundThePosition)
{
    const TwoCells cells;
    struct Case
    {
        Vector3f position;
        int32_t start, cell;
        float weights[4];
        const char* what;
    } cases[] = {
        {Vector3f(0.1f, 0.2f, 0.3f), -1, 0, {0.1f, 0.2f, 0.3f, 0.4f}, "start -1 begins at cell 0"},
        {Vector3f(0.1f, 0.2f, 0.3f), 2, 0, {0.1f, 0.2f, 0.3f, 0.4f}, "a start equal to the count begins at cell 0"},
        {Vector3f(0.1f, 0.2f, 0.3f), 1, 0, {0.1f, 0.2f, 0.3f, 0.4f}, "inside the hull the outer cell sends the walk back"},
        {Vector3f(0.5f, 0.5f, 0.0f), 0, 0, {0.5f, 0.5f, 0.0f, 0.0f}, "on a face: zero weights stop in the first cell"},
        {Vector3f(1, 1, 1), 0, 1, {1.0f / 3, 1.0f / 3, 1.0f / 3, 0.0f}, "beyond the hull: the centroid of the moved triangle"},
        {Vector3f(1.5f, 1.25f, 1.25f), -1, 1, {0.5f, 0.25f, 0.25f, 0.0f}, "beyond the hull, off centre"},
    };
    for (const Case& test : cases)
    {
        float weights[4];
        EXPECT_EQ(test.cell, cells.Find(test.position, test.start, weights)) << test.what;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(test.weights[k], weights[k], 1e-5f) << test.what << ", weight " << k;
    }
}

TEST(LightProbeTetrahedra, OuterCellWeightsSumToOneWithAFourthWeightOfZero)
{
    const TwoCells cells;
    // The coordinate sums are 4, 7 and 16, giving t = 1, 2 and 5, so the weights are checked near
    // the hull and further out.
    for (const Vector3f& position : {Vector3f(1.5f, 1.25f, 1.25f), Vector3f(2.2f, 2.3f, 2.5f), Vector3f(5.1f, 5.8f, 5.1f)})
    {
        float weights[4];
        ASSERT_EQ(1, cells.Find(position, 0, weights));
        EXPECT_EQ(0.0f, weights[3]);
        EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2], 1e-5f);
    }
}

// The point (5, 5, 5) gives cell 0 the weights 5, 5, 5 and -14, so each walk from there first
// tries neighbour 3. Each block damages its own TwoCells.
TEST(LightProbeTetrahedra, InconsistentDataEndsTheWalkInsteadOfLoopingOrReadingOutside)
{
    const Vector3f outside(5, 5, 5);
    float weights[4];
    {
        // The second cell answers with negative weights and points back: with steps to
        // spare (a third cell nobody reaches) the walk stops at the second visit of cell 0,
        // with its weights.
        TwoCells cells;
        // A fourth index of 3 turns the outer cell into a tetrahedron. With the negated identity
        // it answers -5, -5, -5 and 16, and its neighbours all name cell 0.
        ProbeSetTetrahedron& second = cells.data.tetrahedra[1];
        second.indices[3] = 3;
        std::fill(std::begin(second.matrix), std::end(second.matrix), 0.0f);
        for (int i = 0; i < 3; ++i)
            second.SetElement(i, i, -1.0f);
        cells.data.tetrahedra.push_back(cells.data.tetrahedra[0]);
        EXPECT_EQ(0, cells.Find(outside, 0, weights));
        EXPECT_NEAR(-14.0f, weights[3], 1e-5f);
        // With only two steps the walk ends on the neighbour chosen last, with the weights
        // of the cell it left.
        cells.data.tetrahedra.resize_uninitialized(2);
        // Cell 0 leads to cell 1 and cell 1 back to 0, which uses up both steps before cell 0 is
        // weighed again; hence 16 and not -14.
        EXPECT_EQ(0, cells.Find(outside, 0, weights));
        EXPECT_NEAR(16.0f, weights[3], 1e-5f);
    }
    {
        TwoCells cells;
        cells.data.tetrahedra[0].neighbors[3] = 9;
        EXPECT_EQ(0, cells.Find(outside, 0, weights)) << "a neighbour that names no cell";
        EXPECT_NEAR(-14.0f, weights[3], 1e-5f) << "the weights of the cell the walk ended in";
    }
    {
        TwoCells cells;
        // Four probes make 3 the highest index that can be used. The array still holds the last
        // block's weights, so the zeros must have been written by this walk.
        cells.data.tetrahedra[1].indices[1] = 4;
        EXPECT_EQ(1, cells.Find(outside, 0, weights)) << "a corner that names no probe";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(0.0f, weights[k]);
    }
    {
        TwoCells cells;
        // The outer cell's corners are probes 0, 2 and 1; with two rays left, probe 2 has none.
        cells.data.hullRays.resize_uninitialized(2);
        EXPECT_EQ(1, cells.Find(outside, 0, weights)) << "an outer corner without its hull ray";
        EXPECT_EQ(0.0f, weights[0]);
    }
    {
        // With no cells the start index 4 must come back unchanged, and the null positions go with
        // a count of 0.
        ProbeSetTetrahedralization empty;
        int32_t start = 4;
        FindProbeSetTetrahedron(empty, nullptr, 0, outside, start, weights);
        EXPECT_EQ(4, start);
        EXPECT_EQ(0.0f, weights[0]);
    }
}
