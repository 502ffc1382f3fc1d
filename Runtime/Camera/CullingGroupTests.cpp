/*
 * Runs culling groups against a two-plane volume and checks both the state bytes they keep and the
 * event calls they send. The fixture installs a callback that copies every call into one global
 * list, and the tests compare that list with the index lists they expect. The list grows with each
 * update, so a test clears it before an update whose calls it wants to count alone. Each test runs
 * twice, without and with the job system started.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
struct CullingGroupBatch
{
    CullingGroup* group;
    std::vector<int32_t> indices;
    std::vector<uint8_t> states;
};
std::vector<CullingGroupBatch> g_CullingGroupBatches;

void RecordCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    // Index and state are copied by value, so a batch stays readable after the callback has
    // returned.
    CullingGroupBatch batch{&group, {}, {}};
    for (int32_t i = 0; i < count; ++i)
    {
        batch.indices.push_back(events[i].index);
        batch.states.push_back(events[i].currentState);
    }
    g_CullingGroupBatches.push_back(batch);
}

class CullingGroupTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The same parameter decides the shutdown in TearDown, which keeps start and stop paired.
        if (GetParam())
            InitJobSystem();
        SetCullingGroupSendEvents(RecordCullingGroupEvents);
        g_CullingGroupBatches.clear();
        // Planes x >= 0 and x <= 100.
        parameters.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 0);
        // A point is inside while -x + 100 >= 0. A sphere passes until it lies wholly outside, so
        // radius 1 at x = 101 still counts as visible.
        parameters.cullingPlanes[1] = Plane(Vector3f(-1, 0, 0), 100);
        parameters.cullingPlaneCount = 2;
    }
    void TearDown() override
    {
        SetCullingGroupSendEvents(nullptr);
        if (GetParam())
        {
            ShutdownJobSystem();
            CleanupJobSystem();
        }
    }
    void Update(int32_t cameraID) { UpdateCullingGroupsForCamera(parameters, cameraID, CullingGroupOcclusion(), JobFence()); }

    CullingParameters parameters;
};
} // namespace

TEST_P(CullingGroupTest, NoGroupsMeansNoScriptCall)
{
    Update(1);
    EXPECT_TRUE(g_CullingGroupBatches.empty());
    // The target camera matches the update, so not being enabled is all that keeps this group
    // silent.
    CullingGroup disabled;
    Vector4f sphere(5, 0, 0, 1);
    disabled.SetSpheres(&sphere, 1);
    disabled.SetTargetCamera(1);
    Update(1);
    EXPECT_TRUE(g_CullingGroupBatches.empty());
}

TEST_P(CullingGroupTest, VisibleChangesComeFirstAndOtherCamerasOnlyClearVisibility)
{
    // Spheres 0 and 2 lie inside the planes; sphere 1 reaches only x = -4 and stays outside.
    const Vector4f spheres[3] = {Vector4f(5, 0, 0, 1), Vector4f(-5, 0, 0, 1), Vector4f(50, 0, 0, 1)};
    CullingGroup group;
    group.SetSpheres(spheres, 3);
    group.SetTargetCamera(1);
    group.SetEnabled(true);
    Update(1);
    // Both calls are made even when one has nothing to report: newly visible spheres first, then
    // the remaining changes.
    ASSERT_EQ(g_CullingGroupBatches.size(), 2u);
    EXPECT_EQ(g_CullingGroupBatches[0].indices, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(g_CullingGroupBatches[1].indices.empty());

    // Another camera clears the visible bits without any event.
    g_CullingGroupBatches.clear();
    Update(2);
    EXPECT_TRUE(g_CullingGroupBatches.empty());
    EXPECT_EQ(std::vector<uint8_t>(group.GetStates().begin(), group.GetStates().end()), (std::vector<uint8_t>{0, 0, 0}));

    // Against what the target camera last reported, only sphere 0 (moved out of view)
    // changed: it is reported in the second batch.
    Vector4f moved[3] = {Vector4f(-5, 0, 0, 1), Vector4f(-5, 0, 0, 1), Vector4f(50, 0, 0, 1)};
    // Sphere 2 lost its visible bit to camera 2, yet gives no event because camera 1 had already
    // reported it visible.
    group.SetSpheres(moved, 3);
    g_CullingGroupBatches.clear();
    Update(1);
    ASSERT_EQ(g_CullingGroupBatches.size(), 2u);
    EXPECT_TRUE(g_CullingGroupBatches[0].indices.empty());
    EXPECT_EQ(g_CullingGroupBatches[1].indices, (std::vector<int32_t>{0}));
}

TEST_P(CullingGroupTest, DistanceBandsAreMeasuredInDistanceUnits)
{
    // Bands at 10, 20 and 30 from the origin; spheres of radius 0 along +x.
    const float thresholds[3] = {10, 20, 30};
    // With radius 0 the distance is |x|: 5, 15, 25 and 35 fall in bands 0, 1, 2 and 3. The last
    // sphere is in band 1 at distance 15 but behind the x >= 0 plane.
    const Vector4f spheres[5] = {Vector4f(5, 0, 0, 0), Vector4f(15, 0, 0, 0), Vector4f(25, 0, 0, 0), Vector4f(35, 0, 0, 0), Vector4f(-15, 0, 0, 0)};
    for (bool reportBeyond : {false, true})
    {
        g_CullingGroupBatches.clear();
        // A new group per pass starts without states left from the other setting.
        CullingGroup group;
        group.SetSpheres(spheres, 5);
        group.SetTargetCamera(1);
        group.SetDistanceBands(thresholds, 3);
        group.SetReportBeyondLastBand(reportBeyond);
        group.SetEnabled(true);
        Update(1);
        // Bit 0x80 marks visibility and the low bits hold the band. The sphere at 35 is inside the
        // planes, but past the last band it keeps the visible bit only when reporting beyond is
        // on.
        const uint8_t beyond = reportBeyond ? 0x83 : 0x03;
        EXPECT_EQ(std::vector<uint8_t>(group.GetStates().begin(), group.GetStates().end()),
                  (std::vector<uint8_t>{0x80, 0x81, 0x82, beyond, 0x01}))
            << reportBeyond;
        ASSERT_EQ(g_CullingGroupBatches.size(), 2u);
        EXPECT_EQ(g_CullingGroupBatches[0].indices, reportBeyond ? (std::vector<int32_t>{0, 1, 2, 3}) : (std::vector<int32_t>{0, 1, 2}));
        // Spheres that are not visible are still reported here when their band is not 0, such as
        // sphere 4 with state 0x01.
        EXPECT_EQ(g_CullingGroupBatches[1].indices, reportBeyond ? (std::vector<int32_t>{4}) : (std::vector<int32_t>{3, 4}));
    }
}

TEST_P(CullingGroupTest, RegistryKeepsSlotsDenseAndManySpheresSplitAcrossJobs)
{
    std::vector<Vector4f> spheres;
    // x runs from -50 to 149 and repeats every 200 spheres, so visible and hidden runs alternate
    // through the whole array.
    for (int i = 0; i < 3000; ++i)
        spheres.push_back(Vector4f(static_cast<float>(i % 200) - 50.0f, 0, 0, 1));
    CullingGroup a, b, c;
    for (CullingGroup* group : {&a, &b, &c})
    {
        group->SetSpheres(spheres.data(), group == &b ? 1000 : 3000);
        group->SetTargetCamera(1);
        group->SetEnabled(true);
    }
    // Removing the group in slot 0 moves the last one, c, into the gap; b keeps slot 1 and a is
    // left with -1.
    a.SetEnabled(false);
    EXPECT_EQ(c.GetRegistryIndex(), 0);
    EXPECT_EQ(b.GetRegistryIndex(), 1);
    EXPECT_EQ(a.GetRegistryIndex(), -1);
    Update(1);
    for (CullingGroup* group : {&b, &c})
        for (int32_t i = 0; i < group->GetSphereCount(); ++i)
        {
            const float x = spheres[static_cast<size_t>(i)].x;
            // Radius 1 widens the range 0 to 100 by one on both sides: sphere 49 at x = -1 is
            // visible, sphere 48 at x = -2 is not.
            const bool visible = x >= -1.0f && x <= 101.0f;
            ASSERT_EQ(group->GetStates()[i], visible ? 0x80 : 0) << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Workers, CullingGroupTest, ::testing::Values(false, true));
