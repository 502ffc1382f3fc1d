/*
 * Checks the weights at a vertex and at the centroid for triangles that exercise each choice of
 * projection plane, then the fixed answer for triangles without area.
 */
#include "Runtime/Geometry/TriangleBarycentrics.h"

#include <gtest/gtest.h>

namespace
{
TEST(TriangleBarycentricsTest, VerticesAndCentroidInEveryOrientation)
{
    // The last triangle's normal is (6, 6, 0), a tie between x and y that the code settles by
    // dropping x.
    const struct
    {
        Vector3f a, b, c;
    } triangles[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},  // normal along z
        {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 3, 0)},  // along x
        {Vector3f(1, 0, 1), Vector3f(4, 0, 2), Vector3f(2, 0, -3)}, // along y
        {Vector3f(1, 2, 3), Vector3f(-2, 5, 1), Vector3f(4, -1, 7)},
    };
    for (const auto& t : triangles)
    {
        const Vector3f atB = ComputeTriangleBarycentrics(t.a, t.b, t.c, t.b);
        EXPECT_NEAR(0.0f, atB.x, 1e-6f);
        EXPECT_NEAR(1.0f, atB.y, 1e-6f);
        EXPECT_NEAR(0.0f, atB.z, 1e-6f);
        // The centroid weighs its vertices equally, so swapped or wrongly signed weights would
        // show up here.
        const Vector3f centroid = (t.a + t.b + t.c) / 3.0f;
        const Vector3f weights = ComputeTriangleBarycentrics(t.a, t.b, t.c, centroid);
        EXPECT_NEAR(1.0f / 3.0f, weights.x, 1e-5f);
        EXPECT_NEAR(1.0f / 3.0f, weights.y, 1e-5f);
        EXPECT_NEAR(1.0f / 3.0f, weights.z, 1e-5f);
    }
}

TEST(TriangleBarycentricsTest, ADegenerateTriangleGivesTheFirstVertexAllTheWeight)
{
    const Vector3f point(0.5f, 0.5f, 0.5f);
    const Vector3f same = ComputeTriangleBarycentrics(Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), point);
    EXPECT_EQ(Vector3f(1, 0, 0), same);
    // The edges (1,1,1) and (2,2,2) are parallel, so the projected area is exactly 0, even though
    // the point lies on the line.
    const Vector3f line = ComputeTriangleBarycentrics(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2), point);
    EXPECT_EQ(Vector3f(1, 0, 0), line);
}
} // namespace
