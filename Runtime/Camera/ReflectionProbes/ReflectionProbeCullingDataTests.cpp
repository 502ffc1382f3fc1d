/*
 * Checks the culling data and the culling itself through a test manager whose probes are listed by
 * hand. The tests cover the rebuild and the copy first, then plane culling, block merging, probe
 * rotation and the visible list. Cull wraps scheduling and waiting, so the culling tests can
 * compare plain index vectors whether the work ran inline or on the job system.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The instance ID is derived from the importance, so importance 3 gives ID 103 and a record can be
// recognised after it has been copied.
ReflectionProbeRecord RecordWithImportance(int32_t importance)
{
    ReflectionProbeRecord record;
    record.importance = importance;
    record.probeInstanceID = 100 + importance;
    return record;
}

// Keeps what survives culling the candidates against the planes.
std::vector<int32_t> Cull(const ReflectionProbeCullingData& data, const std::vector<Plane>& planes, const std::vector<int32_t>& candidates)
{
    // Sized to the candidate count because culling may keep every one of them.
    std::vector<int32_t> out(candidates.size(), -7);
    int32_t count = -1;
    JobFence fence;
    ScheduleReflectionProbeCulling(fence, planes.data(), int(planes.size()), data, candidates.data(), int32_t(candidates.size()), out.data(), &count);
    // The jobs write to the locals out and count, so they must finish before either is read or
    // goes out of scope. The fence stays empty when there are no candidates.
    if (!fence.IsEmpty())
        SyncFences(&fence, 1);
    // Cuts off the unused tail; a count still at -1 would give an empty list.
    out.resize(size_t(std::max(count, 0)));
    return out;
}
} // namespace

TEST(ReflectionProbeCullingData, NoProbesLeavesTwoInfiniteDefaultRecords)
{
    TestReflectionProbes probes;
    // Rebuilds the data with an empty probe list; the intensity 2 arrives in the x component of
    // the decode values.
    probes.SetDefaultReflection(42, 2.0f);
    const ReflectionProbeCullingData& data = probes.GetCullingData();
    EXPECT_EQ(0u, data.boxes.size());
    EXPECT_EQ(0u, data.records.size());
    for (const ReflectionProbeDefaultRecord& record : data.defaultBlock.records)
    {
        EXPECT_TRUE(std::isinf(record.extents.x) && std::isinf(record.extents.y) && std::isinf(record.extents.z));
        EXPECT_EQ(Vector3f(0, 0, 0), record.position);
        EXPECT_EQ(42u, record.texture);
        EXPECT_EQ(2.0f, record.hdrDecodeValues.x);
        EXPECT_EQ(0u, record.reserved[0]);
    }
}

TEST(ReflectionProbeCullingData, OnlyEnabledCubeProbesAreEnteredInListOrder)
{
    TestReflectionProbes probes;
    probes.AddProbe(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), RecordWithImportance(1));
    probes.AddProbe(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), RecordWithImportance(2), 0, false);
    probes.AddProbe(AABB(Vector3f(9, 0, 0), Vector3f(1, 1, 1)), RecordWithImportance(3));
    probes.probes[0].enabled = false;
    // Editing the list directly does not rebuild the data, unlike AddProbe. Before this call the
    // first and third probes hold indices 0 and 1; afterwards the third moves down to 0.
    probes.UpdateCullingData();
    const ReflectionProbeCullingData& data = probes.GetCullingData();
    ASSERT_EQ(1u, data.GetProbeCount());
    EXPECT_EQ(3, data.records[0].importance);
    EXPECT_EQ(-1, probes.probes[0].cullingIndex);
    EXPECT_EQ(-1, probes.probes[1].cullingIndex); // a flat probe is never culled
    EXPECT_EQ(0, probes.probes[2].cullingIndex);
}

TEST(ReflectionProbeCullingData, CopyMatchesTheSourceExactly)
{
    TestReflectionProbes probes;
    for (int i = 0; i < 3; ++i)
        probes.AddProbe(AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)), RecordWithImportance(i));
    ReflectionProbeCullingData copy;
    // The copy starts with five boxes and no records, so copying three probes has to shrink one
    // array and grow the other.
    for (int i = 0; i < 5; ++i)
        copy.boxes.push_back(AABB());
    copy.CopyFrom(probes.GetCullingData());
    ASSERT_EQ(3u, copy.boxes.size());
    ASSERT_EQ(3u, copy.records.size());
    EXPECT_EQ(Vector3f(2, 0, 0), copy.boxes[2].m_Center);
    EXPECT_EQ(2, copy.records[2].importance);
    EXPECT_TRUE(std::isinf(copy.defaultBlock.records[1].extents.y));
    // A self-copy must return early and leave the contents as they were.
    copy.CopyFrom(copy);
    EXPECT_EQ(3u, copy.boxes.size());
}

TEST(ReflectionProbeCulling, KeepsProbesInsideThePlanesInCandidateOrder)
{
    TestReflectionProbes probes;
    // Boxes along x; the plane keeps x >= 0 (with the box's reach).
    for (float x : {-10.0f, -1.5f, 3.0f, -0.5f})
        probes.AddProbe(AABB(Vector3f(x, 0, 0), Vector3f(1, 1, 1)), ReflectionProbeRecord());
    const std::vector<Plane> planes = {Plane(Vector3f(1, 0, 0), 0.0f)};
    // With extent 1 the farthest points lie at x = -9, -0.5, 4 and 0.5, so only probes 2 and 3
    // reach the kept side.
    EXPECT_EQ((std::vector<int32_t>{2, 3}), Cull(probes.GetCullingData(), planes, {0, 1, 2, 3}));
    // The result follows the candidates, not the probe indices, so 3 comes before 2.
    EXPECT_EQ((std::vector<int32_t>{3, 2}), Cull(probes.GetCullingData(), planes, {3, 1, 2}));
    // Candidates outside the arrays are never kept; no candidates gives a count of 0.
    EXPECT_EQ((std::vector<int32_t>{2}), Cull(probes.GetCullingData(), planes, {9, -1, 2}));
    EXPECT_TRUE(Cull(probes.GetCullingData(), planes, {}).empty());
}

TEST(ReflectionProbeCulling, ManyCandidatesAcrossBlocksStayInOrder)
{
    TestReflectionProbes probes;
    std::vector<int32_t> candidates, expected;
    for (int i = 0; i < 100; ++i)
    {
        // Every third probe lies far behind the plane, so 34 of 100 are dropped. When the work is
        // split, blocks leave gaps in their slices that the combine step has to close without
        // changing the order.
        probes.probes.push_back({AABB(Vector3f(i % 3 == 0 ? -50.0f : 50.0f, 0, 0), Vector3f(1, 1, 1)), ReflectionProbeRecord()});
        candidates.push_back(i);
        if (i % 3 != 0)
            expected.push_back(i);
    }
    // The probes were pushed straight into the list, so a single rebuild here enters all of them.
    probes.UpdateCullingData();
    EXPECT_EQ(expected, Cull(probes.GetCullingData(), {Plane(Vector3f(1, 0, 0), 0.0f)}, candidates));
}

TEST(ReflectionProbeCulling, PlanesAreTurnedByTheProbeRotation)
{
    // A box 2 to the right of the plane, probe at the origin: unturned it is inside; with
    // the probe turned half a circle about y the plane's normal flips in its frame.
    const AABB box(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    const Plane plane(Vector3f(1, 0, 0), 0.0f);
    EXPECT_TRUE(IsReflectionProbeVisible(&plane, 1, box, Matrix4x4f::identity));
    Matrix4x4f turned;
    turned.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f));
    // The normal becomes about -1 along x, so the centre gives -2, and the reach of 1 only lifts
    // that to -1, still behind the plane.
    EXPECT_FALSE(IsReflectionProbeVisible(&plane, 1, box, turned));
}

TEST(ReflectionProbeCulling, VisibleListCopiesRecordsAndFlags)
{
    TestReflectionProbes probes;
    for (int i = 0; i < 4; ++i)
        probes.AddProbe(AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)), RecordWithImportance(i));
    dynamic_array<VisibleReflectionProbe> list;
    // Index 7 lies beyond the four probes and is passed over, which leaves two entries in the
    // order 3, 1.
    const int32_t visible[] = {3, 7, 1};
    // The flagged index 12 is also out of range and must be ignored; only probe 1 is both visible
    // and flagged.
    const int32_t flagged[] = {1, 12};
    BuildVisibleReflectionProbeList(list, probes.GetCullingData(), visible, 3, flagged, 2);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(3, list[0].index);
    EXPECT_EQ(3, list[0].record.importance);
    EXPECT_EQ(Vector3f(3, 0, 0), list[0].box.m_Center);
    EXPECT_FALSE(list[0].flag);
    EXPECT_EQ(1, list[1].index);
    EXPECT_TRUE(list[1].flag);
}
