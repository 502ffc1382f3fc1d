/*
 * Checks the plane, ray, segment and triangle queries against hand-computed answers, and the block
 * and batch forms of the plane tests against the plain plane loop. The comparison tests build
 * planes once, pack them with PrepareOptimizedPlanes, then put the same boxes or points through
 * both forms; the packed queries take the rounded-up count it returns, the plain ones the original
 * count. Random inputs come from fixed seeds, and counters of rejected or outside inputs show that
 * a comparison did not pass merely because nothing was ever rejected. Box index lists are
 * compacted in place, so expected results come from the untouched list or from separate data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Centre and extent, where the extent is half the size: this box spans -1 to 1 on each axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// The six inward planes of the box [-2, 2]^3.
std::vector<Plane> CubePlanes()
{
    // A point is inside a plane when Dot(normal, point) + distance is not negative. Plane 0 gives
    // x + 2 >= 0, so x >= -2, and plane 1 gives -x + 2 >= 0, so x <= 2. Tests below rely on this
    // order when they pick planes by index or mask bit.
    return {Plane(Vector3f(1, 0, 0), 2), Plane(Vector3f(-1, 0, 0), 2), Plane(Vector3f(0, 1, 0), 2),
            Plane(Vector3f(0, -1, 0), 2), Plane(Vector3f(0, 0, 1), 2), Plane(Vector3f(0, 0, -1), 2)};
}
}

// Runs the same boxes through the count, frustum, script-facing and mask forms, which must agree,
// then checks what an empty plane set and single mask bits do.
TEST(PlaneTests, BoxAgainstPlanesByCountAndMask)
{
    std::vector<Plane> planes = CubePlanes();
    struct Case
    {
        Vector3f center;
        bool inside;
    };
    // With extent 1, the box at x = 3 gives plane 1 the sum -3 + 2 + 1 = 0, which is not below
    // zero, so it is accepted. At 3.01 the sum is about -0.01 and the box is out. At z = -3.5
    // plane 4 gives -3.5 + 2 + 1 = -0.5, also out.
    const Case cases[] = {
        {Vector3f(0, 0, 0), true},
        {Vector3f(3, 0, 0), true},     // touches the plane x = -2 from inside: sum exactly 0
        {Vector3f(3.01f, 0, 0), false},
        {Vector3f(0, 0, -3.5f), false},
    };
    for (const Case& c : cases)
    {
        AABB box(c.center, Vector3f(1, 1, 1));
        EXPECT_EQ(TestPlanesAABBCount(box, planes.data(), 6), c.inside);
        EXPECT_EQ(TestFrustumAABB(box, planes.data()), c.inside);
        EXPECT_EQ(TestPlanesAABB(planes.data(), 6, box), c.inside);
        // 63 sets bits 0 to 5, one for each of the six planes.
        EXPECT_EQ(TestPlanesAABBMask(box, planes.data(), 63u), c.inside);
    }
    AABB farAway(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    // With no plane to test, nothing can reject the box, however far away it is.
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 0, farAway));
    EXPECT_TRUE(TestPlanesAABBCount(farAway, planes.data(), 0));
    EXPECT_TRUE(TestPlanesAABBMask(farAway, planes.data(), 0));
    // Only plane 0 (x >= -2) is tested: the box beyond +x passes it.
    EXPECT_TRUE(TestPlanesAABBMask(farAway, planes.data(), 1u));
    // Mask 2 selects plane 1 (x <= 2) alone: -100 + 2 + 1 = -97, so the box is outside.
    EXPECT_FALSE(TestPlanesAABBMask(farAway, planes.data(), 2u));
}

TEST(PlaneTests, MaskedTestsRefuseMoreThanThirtyOnePlanes)
{
    // The unit box is well inside y >= -10 (sum 0 + 10 + 1 = 11), so a false result here can come
    // only from the refusal. Forty planes keep the array longer than the counts passed in.
    std::vector<Plane> planes(40, Plane(Vector3f(0, 1, 0), 10));
    LogCapture log;
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 31, kUnitBox));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0);
    EXPECT_FALSE(TestPlanesAABB(planes.data(), 32, kUnitBox));
    // Bit 31 alone is enough for a refusal, whatever the other bits are.
    EXPECT_FALSE(TestPlanesAABBMask(kUnitBox, planes.data(), 0x80000000u));
    // One message from each of the two refused calls, the count form and the mask form.
    EXPECT_EQ(log.Count("at most 31 planes"), 2);
}

TEST(PlaneTests, PreparedBlocksRepeatTheLastPlane)
{
    std::vector<Plane> planes = CubePlanes();
    PlaneBlock blocks[2];
    EXPECT_EQ(PrepareOptimizedPlanes(planes.data(), 6, blocks), 8);
    // The second block holds planes 4, 5, 5, 5. Both planes have a zero x normal, so it is the z
    // lanes, 1 then -1 three times, that tell plane 4 from the repeated plane 5.
    const float expectedX[4] = {planes[4].normal.x, planes[5].normal.x, planes[5].normal.x, planes[5].normal.x};
    const float expectedZ[4] = {1, -1, -1, -1};
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(blocks[0].normalX[lane], planes[lane].normal.x);
        EXPECT_EQ(blocks[1].normalX[lane], expectedX[lane]);
        EXPECT_EQ(blocks[1].normalZ[lane], expectedZ[lane]);
        EXPECT_EQ(blocks[1].distance[lane], 2.0f);
    }
    EXPECT_EQ(PrepareOptimizedPlanes(planes.data(), 0, blocks), 0);
    // Four planes fill one block exactly, so nothing is repeated and the count comes back
    // unchanged.
    EXPECT_EQ(PrepareOptimizedPlanes(planes.data(), 4, blocks), 4);
    // The blocks now hold planes 0 to 3, and plane 1 would reject this box; a plane count of 0
    // must accept it without consulting them.
    EXPECT_TRUE(IntersectAABBPlaneBlocks(AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), blocks, 0));
}

// Compares the scalar loop with the block test box by box, then with the list filter on long
// lists, short lists and lists that cross from kept to dropped boxes.
TEST(PlaneTests, BlockFormAgreesWithTheScalarFormOnRandomBoxes)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> coordinate(-4, 4), size(0, 1.5f);
    std::vector<Plane> planes;
    for (int i = 0; i < 10; ++i)
    {
        Vector3f n(coordinate(random), coordinate(random), coordinate(random));
        // The distance passed is between 2 and 10, so the origin is inside every plane and boxes
        // near it tend to be kept.
        planes.push_back(Plane(n, coordinate(random) + 6));
    }
    PlaneBlock blocks[3];
    // Neither count is a multiple of 4: 6 is prepared as 8 and 10 as 12, so the last block carries
    // two repeats each time. Ten planes need all three blocks.
    for (int count : {6, 10})
    {
        int prepared = PrepareOptimizedPlanes(planes.data(), count, blocks);
        int disagreements = 0, outside = 0;
        std::vector<AABB> boxes;
        std::vector<int32_t> inside;
        for (int i = 0; i < 5000; ++i)
        {
            AABB box(Vector3f(coordinate(random), coordinate(random), coordinate(random)), Vector3f(size(random), size(random), size(random)));
            bool scalar = TestPlanesAABBCount(box, planes.data(), count);
            disagreements += scalar != IntersectAABBPlaneBlocks(box, blocks, prepared);
            outside += !scalar;
            boxes.push_back(box);
            if (scalar)
                inside.push_back(i);
        }
        EXPECT_EQ(disagreements, 0);
        // Without a rejected box, a block test that accepted everything would also show no
        // disagreements.
        EXPECT_GT(outside, 0);

        // Kept in order, from a list that names the boxes backwards and then forwards.
        std::vector<int32_t> indices;
        for (int32_t i = 4999; i >= 0; --i)
            indices.push_back(i);
        for (int32_t i = 0; i < 5000; ++i)
            indices.push_back(i);
        // The accepted indices were collected in ascending order, so the backwards half of the
        // list keeps them reversed and the forwards half keeps them as they are. Each index occurs
        // twice and must be kept twice.
        std::vector<int32_t> expected(inside.rbegin(), inside.rend());
        expected.insert(expected.end(), inside.begin(), inside.end());
        const int32_t kept = KeepIndicesInsidePlaneBlocks(indices.data(), int32_t(indices.size()), boxes.data(), blocks, prepared);
        EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + kept), expected);
        EXPECT_EQ(KeepIndicesInsidePlaneBlocks(indices.data(), 0, boxes.data(), blocks, prepared), 0);

        // Boxes are tested four at a time, the rest one at a time: every short list, and lists
        // whose fours are all kept, all dropped or mixed, keep what the scalar test keeps.
        std::vector<int32_t> insideFirst = inside;
        // Appending the rejected boxes makes a list of all 5000 with every accepted one in front,
        // so a window's position decides whether its fours are kept, dropped or mixed.
        for (int32_t i = 0; i < 5000; ++i)
            if (!TestPlanesAABBCount(boxes[size_t(i)], planes.data(), count))
                insideFirst.push_back(i);
        // The last offset starts two before the end of the accepted boxes: a window of length 4
        // there holds two kept and two dropped. The subtraction is unsigned and needs at least two
        // accepted boxes.
        for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(7), size_t(8), size_t(9), size_t(4999), insideFirst.size()})
            for (size_t offset : {size_t(0), size_t(1), inside.size() - 2})
            {
                // Windows that would run past the end are skipped: offset 1 with length 4999 just
                // fits the 5000 entries, offset 1 with length 5000 does not.
                if (offset + length > insideFirst.size())
                    continue;
                // Each window is a copy because the filter rewrites the list it is given; the
                // expected indices are read from it before that call.
                std::vector<int32_t> list(insideFirst.begin() + std::ptrdiff_t(offset), insideFirst.begin() + std::ptrdiff_t(offset + length));
                std::vector<int32_t> wanted;
                for (int32_t index : list)
                    if (TestPlanesAABBCount(boxes[size_t(index)], planes.data(), count))
                        wanted.push_back(index);
                const int32_t listKept = KeepIndicesInsidePlaneBlocks(list.data(), int32_t(list.size()), boxes.data(), blocks, prepared);
                EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + listKept), wanted) << count << " planes, " << length << " from " << offset;
            }
    }
}

// Covers three plane sets, 0 to 20 planes and list lengths 0 to 19, so that full fours, tails and
// padded blocks meet in every combination with boxes that sit on a plane or hold NaN, infinity or
// negative zero.
TEST(PlaneTests, KeptListsAreTheBoxByBoxAnswersForEveryLengthPlaneCountAndEdgeBox)
{
    // The cube's six planes first, so that edge boxes meet them exactly, then planes far
    // enough out to drop some of the random boxes.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-4, 4), size(0, 1.5f);
    std::vector<Plane> distinct = CubePlanes();
    while (distinct.size() < 20)
        distinct.push_back(Plane(Vector3f(coordinate(random), coordinate(random), coordinate(random)), coordinate(random) + 6));
    // Repeats of a plane in a row, a plane met again later, planes that share a normal (a
    // slab: x >= -2 then x >= 1) and planes that differ only in a zero's sign.
    std::vector<Plane> doubled;
    // The first ten planes, each twice in a row, make 20.
    for (int i = 0; i < 10; ++i)
        doubled.insert(doubled.end(), 2, distinct[size_t(i)]);
    // Distance -1 with normal +x means x >= 1, so this plane shares plane 0's normal but is
    // stricter. These five and the 15 added next make 20, the size of the other sets.
    std::vector<Plane> mixed = {distinct[0], Plane(Vector3f(1, 0, 0), -1), distinct[0], Plane(Vector3f(0, 1, 0), 2), Plane(Vector3f(-0.0f, 1, 0), 2)};
    mixed.insert(mixed.end(), distinct.begin() + 1, distinct.begin() + 16);
    // A box is outside only when its sum is below zero, and comparing NaN with zero is false, so a
    // NaN sum does not reject. An infinite extent gives +infinity, or NaN where the normal's
    // component is 0, and is not rejected either. A centre at x = -infinity gives plane 0 the sum
    // -infinity and is.
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();

    // Edge boxes first, each then met in every lane of a four and in the tail.
    std::vector<AABB> boxes = {
        AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1)),       // on the plane x <= 2 exactly: kept
        AABB(Vector3f(0, -3, 0), Vector3f(1, 1, 1)),      // on the plane y >= -2 exactly: kept
        AABB(Vector3f(0, 0, 2), Vector3f(0, 0, 0)),       // a point on the plane z <= 2
        AABB(Vector3f(3.01f, 0, 0), Vector3f(1, 1, 1)),   // just past x <= 2
        AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), // inside the cube, outside the slab
        AABB(Vector3f(9, 0, 0), Vector3f(nan, 1, 1)),
        AABB(Vector3f(9, 9, 9), Vector3f(1, 1, nan)),
        AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)),
        AABB(Vector3f(9, 0, 0), Vector3f(infinity, 1, 1)),
        AABB(Vector3f(9, 9, 0), Vector3f(1, infinity, 1)),
        AABB(Vector3f(-infinity, 0, 0), Vector3f(1, 1, 1)),
        AABB(Vector3f(-0.0f, -0.0f, -0.0f), Vector3f(-0.0f, 0, 0)),
    };
    // Taken before the random boxes are added, since the starting positions below are counted from
    // the edge boxes alone.
    const size_t edgeCount = boxes.size();
    while (boxes.size() < 48)
        boxes.push_back(AABB(Vector3f(coordinate(random), coordinate(random), coordinate(random)), Vector3f(size(random), size(random), size(random))));

    // Twenty planes, the most used here, fill exactly five blocks.
    PlaneBlock blocks[5];
    int checked = 0, keptOverall = 0, droppedOverall = 0;
    for (const std::vector<Plane>* planes : {&distinct, &doubled, &mixed})
        for (int planeCount = 0; planeCount <= 20; ++planeCount)
        {
            const int prepared = PrepareOptimizedPlanes(planes->data(), planeCount, blocks);
            // Every length from empty to four fours and three, starting three boxes before
            // the first edge box and at each edge box after it.
            for (size_t shift = 0; shift < edgeCount + 4; ++shift)
                for (int32_t length = 0; length <= 19; ++length)
                {
                    // The start wraps around the 48 boxes: shift 0 begins at box 45, which puts
                    // edge box 0 in lane 3 of the first four, and shift 3 begins at box 0, which
                    // puts it in lane 0. Lists of at most 19 never repeat a box.
                    const size_t first = shift + boxes.size() - 3;
                    std::vector<int32_t> list, wanted;
                    for (int32_t k = 0; k < length; ++k)
                        list.push_back(int32_t((first + size_t(k)) % boxes.size()));
                    for (int32_t index : list)
                    {
                        const bool scalar = TestPlanesAABBCount(boxes[size_t(index)], planes->data(), planeCount);
                        EXPECT_EQ(IntersectAABBPlaneBlocks(boxes[size_t(index)], blocks, prepared), scalar) << planeCount << " planes, box " << index;
                        if (scalar)
                            wanted.push_back(index);
                    }
                    const int32_t kept = KeepIndicesInsidePlaneBlocks(list.data(), length, boxes.data(), blocks, prepared);
                    // A mismatch ends the test at once, so one fault does not repeat through the
                    // thousands of remaining combinations.
                    ASSERT_EQ(std::vector<int32_t>(list.begin(), list.begin() + kept), wanted)
                        << planeCount << " planes of set " << (planes == &distinct ? 0 : planes == &doubled ? 1 : 2) << ", " << length << " boxes from " << first;
                    ++checked;
                    keptOverall += kept;
                    droppedOverall += length - kept;
                }
        }
    // 3 plane sets, 21 plane counts, 16 starts and 20 lengths: 20160 lists. This catches a loop
    // that silently ran short.
    EXPECT_EQ(checked, 3 * 21 * int(edgeCount + 4) * 20);
    EXPECT_GT(keptOverall, 0);
    EXPECT_GT(droppedOverall, 0);
}

TEST(PlaneTests, SphereAgainstBlocksAndDistanceOutside)
{
    std::vector<Plane> planes = CubePlanes();
    PlaneBlock blocks[2];
    int count = PrepareOptimizedPlanes(planes.data(), 6, blocks);
    // Against plane 1 the centre is at -3 + 2 = -1, exactly one radius behind, and still counts.
    // At 3.1 it is 1.1 behind, more than the radius.
    EXPECT_TRUE(IntersectSpherePlaneBlocks(Vector4f(3, 0, 0, 1), blocks, count)); // touching
    EXPECT_FALSE(IntersectSpherePlaneBlocks(Vector4f(3.1f, 0, 0, 1), blocks, count));

    // Outside x <= 2 by 5 and outside y <= 2 by 1.
    EXPECT_FLOAT_EQ(DistanceOutsidePlanes(Vector3f(7, 3, 0), planes.data(), 6), 1.0f);
    EXPECT_FLOAT_EQ(DistanceOutsidePlanes(Vector3f(1, 1, 1), planes.data(), 6), 0.0f);
    EXPECT_FLOAT_EQ(DistanceOutsidePlanes(Vector3f(70, 3, 0), planes.data(), 0), 0.0f);
}

// Requires the block and batch forms to return the same bits as the plane loop, not just close
// values, including for signed zero, NaN and infinite points.
TEST(PlaneTests, DistanceOutsideBlocksIsThePlaneLoopsBitForBit)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-8, 8), direction(-1, 1);
    std::vector<Plane> planes;
    for (int i = 0; i < 10; ++i)
        planes.push_back(Plane(Normalize(Vector3f(direction(random), direction(random), direction(random))), coordinate(random)));
    std::vector<Vector3f> points = {Vector3f(0, 0, 0), Vector3f(-0.0f, -0.0f, -0.0f), Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0),
                                    Vector3f(std::numeric_limits<float>::infinity(), 0, 0)};
    for (int i = 0; i < 2000; ++i)
        points.push_back(Vector3f(coordinate(random), coordinate(random), coordinate(random)));
    // Counts below, at and above a block's width, and the most a culling pass holds.
    for (int count : {0, 1, 4, 5, 6, 10})
    {
        PlaneBlock blocks[3];
        const int prepared = PrepareOptimizedPlanes(planes.data(), count, blocks);
        // The batched form over all points, a count that leaves three past the last four.
        std::vector<Vector4f> batch;
        for (const Vector3f& point : points)
            batch.push_back(Vector4f(point.x, point.y, point.z, 1.0f));
        // Dropping one of the 2004 points leaves 2003, which is 500 fours and three over, so the
        // batch form has to handle a remainder.
        batch.resize(batch.size() - 1);
        std::vector<float> batched(batch.size());
        DistancesOutsidePlanes(batch.data(), int(batch.size()), planes.data(), count, batched.data());
        int differences = 0, batchDifferences = 0, outside = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const float expected = DistanceOutsidePlanes(points[i], planes.data(), count);
            const float actual = DistanceOutsidePlaneBlocks(points[i], blocks, prepared);
            // Bytes are compared because == would take 0 and -0 as equal and would report two
            // identical NaNs as different.
            differences += std::memcmp(&expected, &actual, sizeof(float)) != 0;
            if (i < batched.size())
                batchDifferences += std::memcmp(&expected, &batched[i], sizeof(float)) != 0;
            outside += expected > 0.0f;
        }
        EXPECT_EQ(differences, 0) << count << " planes";
        EXPECT_EQ(batchDifferences, 0) << count << " planes";
        // With no planes every distance is 0, so the check that some points are outside applies
        // only to the other counts.
        if (count > 0)
        {
            EXPECT_GT(outside, 0) << count << " planes";
        }
    }
    // A point on a plane is not outside it.
    const Plane onlyPlane(Vector3f(1, 0, 0), -2.0f);
    // One plane becomes four equal lanes, so a single block is enough. In the call below,
    // preparing the planes is itself an argument, so the block is filled before the distance
    // function starts. The point gives 2 - 2 = 0, which is not below zero.
    PlaneBlock block;
    EXPECT_EQ(DistanceOutsidePlaneBlocks(Vector3f(2, 5, 5), &block, PrepareOptimizedPlanes(&onlyPlane, 1, &block)), 0.0f);
}

TEST(RayTests, RayAgainstBox)
{
    struct Case
    {
        Ray ray;
        bool hit;
        float entry, exit;
    };
    // Entry and exit are multiples of the direction vector. From x = -5 the box faces at -1 and 1
    // are 4 and 6 units away; with a direction of length 2 that becomes 2 and 3.
    const Case cases[] = {
        {Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4, 6},
        {Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2, 3}, // distances in direction lengths
        {Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), true, -1, 1}, // starts inside
        {Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0}, // points away
        {Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), false, 0, 0},  // parallel, outside the slab
    };
    for (const Case& c : cases)
    {
        float entry = 99, exit = 99;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, entry, exit), c.hit);
        // Entry and exit are compared only for hits; the zeros in the miss rows are placeholders.
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(entry, c.entry);
            EXPECT_FLOAT_EQ(exit, c.exit);
        }
    }
}

TEST(RayTests, RayAgainstTriangleCountsBothFaces)
{
    // A right triangle in the plane z = 0 whose long edge is x + y = 1. The point (0.25, 0.25)
    // sums to 0.5 and is inside; (0.75, 0.75) sums to 1.5 and is outside.
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = 0;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.75f, 0.75f, 2), Vector3f(0, 0, -1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, 1)), a, b, c)); // behind
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 2), Vector3f(1, 0, 0)), a, b, c));         // parallel
}

TEST(RayTests, RayAgainstPlanes)
{
    const Plane floor(Vector3f(0, 1, 0), 0);
    float t = 0;
    // The height is 4 - 2t, which reaches 0 at t = 2.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), floor, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    // Cleared so that the -4 checked below must have been written by the call that returns false.
    t = 0;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), floor, t)); // behind, t still written
    EXPECT_FLOAT_EQ(t, -4.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(1, 0, 0)), floor, t));
    // The line does meet the floor at t = 4, but the direction and the normal point the same way,
    // so the facing form rejects it.
    EXPECT_FALSE(IntersectRayPlaneFacing(Ray(Vector3f(0, -4, 0), Vector3f(0, 1, 0)), floor, t)); // runs with the normal

    std::vector<Plane> planes = CubePlanes();
    // Starts at a value the queries cannot return for six planes, so an index left unwritten would
    // show.
    int index = 7;
    // From the centre every plane is met from inside (the ray runs with its normal) except
    // the ones it runs against: along +x that is plane 1 (x <= 2).
    EXPECT_FLOAT_EQ(IntersectRayPlanesNearest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0)), planes.data(), 6, index), 2.0f);
    EXPECT_EQ(index, 1);
    // Only plane 0 (x >= -2) is offered, and the ray runs along its normal, so there is no facing
    // hit.
    EXPECT_FLOAT_EQ(IntersectRayPlanesNearest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), planes.data(), 1, index), -1.0f);
    EXPECT_EQ(index, -1);
}

TEST(RayTests, SegmentsAgainstPlanesAndLines)
{
    const Plane floor(Vector3f(0, 1, 0), 0);
    Vector3f hit;
    // The height falls from 1 to -1 and crosses 0 halfway, at x = 1. The next segment stays
    // between 1 and 0.5 and never reaches the floor.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(2, -1, 0), floor, hit));
    EXPECT_EQ(hit, Vector3f(1, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), floor, hit));

    struct Case
    {
        Vector2f p, a;
        bool hit;
    };
    // The line x = 1.
    const Case cases[] = {
        {Vector2f(0, 0), Vector2f(2, 0), true},
        {Vector2f(0, 0), Vector2f(0.999995f, 0), true}, // just short of the line, within tolerance
        {Vector2f(0, 0), Vector2f(0.9f, 0), false},
        {Vector2f(0, 0), Vector2f(0, 5), false}, // parallel
    };
    // The second row ends 0.000005 short of the line and is accepted; the third ends 0.1 short and
    // is not. Only the hit flag is checked, not the point written.
    for (const Case& c : cases)
    {
        Vector2f out;
        EXPECT_EQ(IntersectSegmentLine2D(c.p, c.a, Vector2f(1, -10), Vector2f(1, 10), out), c.hit);
    }
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
}
