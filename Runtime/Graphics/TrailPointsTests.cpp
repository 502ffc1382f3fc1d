// The trail's point ring: recording by distance, expiry by segment, growth of a full
// ring in order, the strip point arrays with the shortened tail, autodestruction only
// from a prepare call, and the job that draws the array it was given.

#include "Runtime/Graphics/TrailPoints.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/LineBuilder.h"

TEST(TrailPoints, APointIsRecordedOnlyBeyondTheMinimumDistance)
{
    TrailPointRing ring(kMemRenderer);
    EXPECT_TRUE(ring.AddPointIfFarEnough(Vector3f(0, 0, 0), 0.0f, true, 0.1f)) << "the first point always";
    // Both sides of the comparison are 0.1 squared, and the test is strictly greater, so the point
    // is turned down.
    EXPECT_FALSE(ring.AddPointIfFarEnough(Vector3f(0.1f, 0, 0), 0.1f, true, 0.1f)) << "exactly the distance";
    EXPECT_EQ(1, ring.GetCount());
    EXPECT_TRUE(ring.AddPointIfFarEnough(Vector3f(0.1001f, 0, 0), 0.2f, true, 0.1f));
    EXPECT_EQ(2, ring.GetCount());
}

TEST(TrailPoints, APointStaysUntilTheSegmentItStartsHasExpired)
{
    TrailPointRing ring(kMemRenderer);
    ring.AddPoint(Vector3f(0, 0, 0), 0.0f, true);
    ring.AddPoint(Vector3f(2, 0, 0), 1.0f, true);
    // The first point's own time has expired, since 0 + 5 < 5.5, but its segment ends at time 1
    // and 1 + 5 is not below 5.5, so both points stay.
    EXPECT_EQ(TrailPointRing::Expiry::kKept, ring.RemoveExpiredPoints(5.5f, 5.0f, false, false, true));
    EXPECT_EQ(2, ring.GetCount());

    // Head, newest, oldest; the tail is halfway along its expired segment.
    Vector3f positions[3];
    float factors[3];
    // The expired share is (5.5 - 5 - 0) / (1 - 0) = 0.5, which moves the tail from x = 0 halfway
    // to x = 2.
    BuildTrailPointArray(ring.GetShared()->points.data(), ring.GetCapacity(), ring.GetOldest(), ring.GetCount(), Vector3f(3, 0, 0), true, 5.5f, 5.0f,
                         positions, factors);
    EXPECT_EQ(3.0f, positions[0].x);
    EXPECT_EQ(2.0f, positions[1].x);
    EXPECT_FLOAT_EQ(1.0f, positions[2].x) << "f = 0.5 between the oldest and the next";

    ring.AddPoint(Vector3f(4, 0, 0), 2.0f, true);
    // The point at time 1 ends the first segment and 1 + 5 < 6.5, so the oldest goes; 2 + 5 is not
    // below 6.5, so the loop stops there.
    EXPECT_EQ(TrailPointRing::Expiry::kKept, ring.RemoveExpiredPoints(6.5f, 5.0f, false, false, true));
    ASSERT_EQ(2, ring.GetCount()) << "the segment from 0 to 1 has expired, the one from 1 to 2 not yet";
    EXPECT_EQ(1.0f, ring.GetPoint(0).time);
    EXPECT_TRUE(ring.AreBoundsDirty());

    // The last point goes once its own time has expired.
    TrailPointRing single(kMemRenderer);
    single.AddPoint(Vector3f(0, 0, 0), 2.0f, true);
    // Expiry is strict: 2 + 5 equals 7.0 and the point stays, while 7.01 drops it.
    EXPECT_EQ(TrailPointRing::Expiry::kKept, single.RemoveExpiredPoints(7.0f, 5.0f, false, false, true));
    EXPECT_EQ(TrailPointRing::Expiry::kEmptied, single.RemoveExpiredPoints(7.01f, 5.0f, false, false, true));
    EXPECT_EQ(0, single.GetCount());
    EXPECT_EQ(0u, CalculateTrailVertexCount(uint64_t(single.GetCount()), LineParameters()).vertices) << "no strip";
    // With no point left, the fallback becomes both corners of the box.
    single.RefreshBounds(Vector3f(7, 7, 7));
    EXPECT_EQ(Vector3f(7, 7, 7), single.GetBoundsMin());
    EXPECT_EQ(Vector3f(7, 7, 7), single.GetBoundsMax());
}

TEST(TrailPoints, AFullRingGrowsByOneSlotKeepingItsOrder)
{
    TrailPointRing ring(kMemRenderer);
    // The ring starts without slots and grows by one at each add, so it ends full with times 0 to
    // 3 in slots 0 to 3.
    for (int i = 0; i < 4; ++i)
        ring.AddPoint(Vector3f(float(i), 0, 0), float(i), true);
    // With lifetime 0, the point at time 1 is below 1.5 and the one at time 2 is not, so exactly
    // one point goes and the oldest index becomes 1.
    ring.RemoveExpiredPoints(1.5f, 0.0f, false, false, false); // drops the point at 0
    // Three points in four slots leave room, so the newest index goes from 3 to (3 + 1) % 4 = 0
    // and nothing is reallocated.
    ring.AddPoint(Vector3f(4, 0, 0), 4.0f, true);              // wraps into slot 0
    ASSERT_EQ(4u, ring.GetCapacity());
    ASSERT_EQ(4, ring.GetCount());
    EXPECT_EQ(1, ring.GetOldest());

    // Full again, now with the oldest in slot 1. Growing lays times 1 to 4 out in slots 0 to 3 and
    // puts the new point in slot 4, which a plain append to the wrapped array would get out of
    // order.
    ring.AddPoint(Vector3f(5, 0, 0), 5.0f, true);
    EXPECT_EQ(5u, ring.GetCapacity());
    EXPECT_EQ(0, ring.GetOldest());
    EXPECT_EQ(4, ring.GetNewest());
    for (int32_t i = 0; i < ring.GetCount(); ++i)
        EXPECT_EQ(float(i + 1), ring.GetPoint(i).time) << i;
}

TEST(TrailPoints, PointsRecordedWithoutEmittingHaveNoWidth)
{
    TrailPointRing ring(kMemRenderer);
    ring.AddPoint(Vector3f(0, 0, 0), 0.0f, true);
    ring.AddPoint(Vector3f(1, 0, 0), 0.1f, false);
    Vector3f positions[3];
    float factors[3];
    // The share is (0.1 - 5 - 0) / 0.1 = -49, which clamps to 0, so the tail is not moved. Factors
    // follow the strip's order: head, newest, oldest.
    BuildTrailPointArray(ring.GetShared()->points.data(), ring.GetCapacity(), ring.GetOldest(), ring.GetCount(), Vector3f(2, 0, 0), false, 0.1f, 5.0f,
                         positions, factors);
    EXPECT_EQ(0.0f, factors[0]) << "the head while not emitting";
    EXPECT_EQ(0.0f, factors[1]);
    EXPECT_EQ(1.0f, factors[2]);
    EXPECT_EQ(0.0f, positions[2].x) << "nothing expired: the tail stays";
}

TEST(TrailPoints, AutodestructionComesOnlyFromAPrepareCallInPlayModeAfterAPoint)
{
    struct Case
    {
        const char* what;
        bool heldPoint, fromPrepare, autodestruct, playing;
        TrailPointRing::Expiry expected;
    };
    // The first case meets all the conditions; each later one takes away a single condition, which
    // shows that none can be left out.
    const Case cases[] = {
        {"emptied during preparation", true, true, true, true, TrailPointRing::Expiry::kAutodestruct},
        {"emptied on a transform change", true, false, true, true, TrailPointRing::Expiry::kEmptied},
        {"outside play mode", true, true, true, false, TrailPointRing::Expiry::kEmptied},
        {"autodestruct off", true, true, false, true, TrailPointRing::Expiry::kEmptied},
        {"never held a point", false, true, true, true, TrailPointRing::Expiry::kEmptied},
    };
    for (const Case& c : cases)
    {
        TrailPointRing ring(kMemRenderer);
        if (c.heldPoint)
        {
            ring.AddPoint(Vector3f(0, 0, 0), 2.0f, true);
            // At time 3 the point is still alive, since 2 + 5 is not below 3, and a call that ends
            // with a point left is what arms the ring.
            ring.RemoveExpiredPoints(3.0f, 5.0f, false, c.autodestruct, c.playing); // arms
        }
        // By 7.5 the point has expired, so the ring is empty in all cases and only the conditions
        // decide the result.
        EXPECT_EQ(c.expected, ring.RemoveExpiredPoints(7.5f, 5.0f, c.fromPrepare, c.autodestruct, c.playing)) << c.what;
    }
    TrailPointRing disarmed(kMemRenderer);
    disarmed.AddPoint(Vector3f(0, 0, 0), 2.0f, true);
    disarmed.RemoveExpiredPoints(3.0f, 5.0f, false, true, true);
    // The calls match those of the first case above except for this one, so the different result
    // comes from it alone.
    disarmed.Disarm();
    EXPECT_EQ(TrailPointRing::Expiry::kEmptied, disarmed.RemoveExpiredPoints(7.5f, 5.0f, true, true, true)) << "disarmed by loading";
}

TEST(TrailPoints, AJobDrawsTheArrayItWasGivenWhileTheTrailRecordsIntoACopy)
{
    SharedLineParameters* parameters = SharedLineParameters::Create(kMemRenderer);
    parameters->parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    TrailPointRing ring(kMemRenderer);
    ring.AddPoint(Vector3f(0, 0, 0), 0.0f, true);
    const LineVertexCount count = CalculateTrailVertexCount(uint64_t(ring.GetCount()), parameters->parameters);
    ASSERT_EQ(2, count.points) << "one point and the head";
    ASSERT_EQ(4u, count.vertices);

    TrailGeometryJobData job;
    const LineViewMatrices view = ComputeLineViewMatrices(Matrix4x4f::identity, false, 0.3f);
    FillTrailGeometryJob(job, parameters, ring, view, Vector3f(0, 0, 4), 0.5f, 5.0f, true, false);
    // Borrowed without a reference: the job's own reference keeps the array alive until the job
    // has run, so the pointer must not be followed after that.
    SharedTrailPoints* given = ring.GetShared();
    // The count is 2 here, one for the ring and one for the job, so the ring copies the array,
    // drops its reference and writes into the copy.
    ring.AddPoint(Vector3f(0, 0, 2), 0.5f, true);
    EXPECT_NE(given, ring.GetShared()) << "the pending job's array is not written";
    EXPECT_EQ(1u, given->points.size());

    // One byte more than the strip needs; it must still hold 0xcd after the job, which shows that
    // nothing was written past the end.
    std::vector<uint8_t> vertices(size_t(count.vertices) * kLineVertexSize + 1, 0xcd);
    RunTrailGeometryJob(job, vertices.data());
    float zHead, zTail;
    memcpy(&zHead, vertices.data() + 8, sizeof(float));
    // Vertex 3 is the last of the four, and byte 8 skips x and y to reach z. The tail at 0 rather
    // than 2 shows that the point added later was not drawn.
    memcpy(&zTail, vertices.data() + 3 * kLineVertexSize + 8, sizeof(float));
    EXPECT_FLOAT_EQ(4.0f, zHead) << "the strip starts at the head";
    EXPECT_FLOAT_EQ(0.0f, zTail) << "and ends at the recorded point";
    EXPECT_EQ(0xcd, vertices.back());
    EXPECT_EQ(nullptr, job.points);
    // The job has given its reference back, so only the one from Create is left for the test to
    // release.
    EXPECT_EQ(1, parameters->refCount.load());
    SharedLineParameters::Release(parameters);
}

TEST(TrailPoints, AMoveOfAnEmptyTrailRecordsWhereItCameFromAndWhereItIs)
{
    const Vector3f a(0, 0, 0);
    const Vector3f b(1, 0, 0);
    TrailPointRing seenBefore(kMemRenderer);
    // The new ring's bounds start out dirty, so this first move recomputes them from both points.
    seenBefore.RecordMove(&a, b, 3.0f, true, 0.1f, 5.0f);
    ASSERT_EQ(2, seenBefore.GetCount());
    EXPECT_EQ(a, seenBefore.GetPoint(0).position);
    EXPECT_EQ(b, seenBefore.GetPoint(1).position);
    EXPECT_EQ(a, seenBefore.GetBoundsMin());
    EXPECT_EQ(b, seenBefore.GetBoundsMax());

    TrailPointRing neverSeen(kMemRenderer);
    neverSeen.RecordMove(nullptr, b, 3.0f, true, 0.1f, 5.0f);
    ASSERT_EQ(1, neverSeen.GetCount());
    EXPECT_EQ(b, neverSeen.GetBoundsMin());

    // Moving on long after: the point at A has expired, B starts the segment to C; the
    // bounds shrink to what is left.
    const Vector3f c(5, 0, 0);
    // The ring holds points, so `previous` is ignored. C is stored at time 20 before expiry runs:
    // B's 3 + 5 < 20 drops A, and C's 20 + 5 keeps B.
    seenBefore.RecordMove(&a, c, 20.0f, true, 0.1f, 5.0f);
    ASSERT_EQ(2, seenBefore.GetCount());
    EXPECT_EQ(b, seenBefore.GetBoundsMin());
    EXPECT_EQ(c, seenBefore.GetBoundsMax());
}

TEST(TrailPoints, TrailBoundsTakeTheHeadAndHalfTheWidth)
{
    const float inf = std::numeric_limits<float>::infinity();
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0, 1, 0));
    // The box from the origin to the head is 4 long in x: half of that plus half the width gives
    // 2.5, and the flat axes get 0.5 from the width alone.
    const LineBounds empty = ComputeTrailBounds(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf), Vector3f(4, 0, 0), 1.0f, moved);
    EXPECT_EQ(Vector3f(2, 0, 0), empty.world.m_Center) << "no points: a zero box at the origin and the head";
    EXPECT_EQ(Vector3f(2.5f, 0.5f, 0.5f), empty.world.m_Extent);
    // The inverse of a translation by 1 in y takes the centre from y = 0 to y = -1.
    EXPECT_EQ(Vector3f(2, -1, 0), empty.local.m_Center);

    // The head lies within the point bounds and leaves them as they are; extents of (1, 1, 0) each
    // gain 0.5.
    const LineBounds points = ComputeTrailBounds(Vector3f(-1, 0, 0), Vector3f(1, 2, 0), Vector3f(0, 0, 0), 1.0f, Matrix4x4f::identity);
    EXPECT_EQ(Vector3f(0, 1, 0), points.world.m_Center);
    EXPECT_EQ(Vector3f(1.5f, 1.5f, 0.5f), points.world.m_Extent);
}
