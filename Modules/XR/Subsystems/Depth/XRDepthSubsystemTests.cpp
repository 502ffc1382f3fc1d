/*
 * Runs the depth subsystem against a fake plug-in whose sizes, status and first value each test
 * sets through the provider's user data. Frame() takes a job through scheduling and collection,
 * while XREarlyUpdate alone leaves it in flight. The fixture tests run once for each worker count
 * given at the end, 0 and 3, and the last test manages the job system itself.
 */
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Modules/XR/TestXRFrameJobFixture.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// The plug-in's point-cloud function: the sizes it sets, in order, then values written.
struct PointCloudPlugin
{
    std::vector<uint64_t> sizes;
    int32_t status = 0;
    float firstValue = 0.0f;
};

int32_t ProducePoints(XRSubsystem*, void* userData, XRPointCloudAllocator allocator)
{
    const PointCloudPlugin& plugin = *static_cast<const PointCloudPlugin*>(userData);
    for (uint64_t size : plugin.sizes)
    {
        XRDepthSubsystem::SetNumberOfPoints(allocator, size);
        // Marks the buffers of every size that differs from the last one, so values surviving a
        // later resize would show up as 99. Size 0 has no element to write to.
        if (size != 0 && size != plugin.sizes.back())
        {
            XRDepthSubsystem::GetPointsBuffer(allocator)[0] = 99.0f;
            XRDepthSubsystem::GetConfidenceBuffer(allocator)[0] = 99.0f;
        }
    }
    if (plugin.firstValue != 0.0f && !plugin.sizes.empty() && plugin.sizes.back() != 0)
        XRDepthSubsystem::GetPointsBuffer(allocator)[0] = plugin.firstValue;
    return plugin.status;
}

class XRDepthSubsystemTest : public TestXRFrameJobFixture<XRDepthSubsystemDescriptor, XRDepthSubsystem>
{
protected:
    void SetUp() override
    {
        StartJobs("depth");
        const XRDepthProvider provider = {&plugin, &ProducePoints};
        ASSERT_EQ(XRDepthSubsystem::RegisterDepthProvider(&subsystem, &provider), 0);
        ASSERT_EQ(subsystem.Start(), 0);
    }

    PointCloudPlugin plugin;
};
} // namespace

TEST_P(XRDepthSubsystemTest, TheLastSizeSetWinsWithZeroedValues)
{
    // The 5-point buffers are marked with 99 and then replaced by 2 points: 6 position floats and
    // 2 confidences, all zero again.
    plugin.sizes = {5, 2};
    Frame();
    EXPECT_EQ(subsystem.GetPositions(), std::vector<float>(6, 0.0f));
    EXPECT_EQ(subsystem.GetConfidences(), std::vector<float>(2, 0.0f));
    EXPECT_EQ(subsystem.GetPointCloudEventCount(), 1);

    plugin.sizes = {0};
    Frame();
    EXPECT_TRUE(subsystem.GetPositions().empty());
    EXPECT_TRUE(subsystem.GetConfidences().empty());
    EXPECT_EQ(subsystem.GetPointCloudEventCount(), 2) << "an empty cloud is still an event";
}

TEST_P(XRDepthSubsystemTest, FailedFramesKeepTheLastGoodPointCloud)
{
    plugin.sizes = {1};
    plugin.firstValue = 4.0f;
    Frame();
    plugin.status = 1;
    // The failing job still writes 8 into its own buffers. Reading 4 afterwards shows that they
    // were not copied.
    plugin.firstValue = 8.0f;
    Frame();
    Frame();
    ASSERT_EQ(subsystem.GetPositions().size(), 3u);
    EXPECT_EQ(subsystem.GetPositions()[0], 4.0f);
    EXPECT_EQ(subsystem.GetPointCloudEventCount(), 1);
    EXPECT_FALSE(subsystem.HasJobInFlight());
}

TEST_P(XRDepthSubsystemTest, StopWaitsForTheJobInFlightAndDropsItsPoints)
{
    plugin.sizes = {3};
    // Only the scheduling step runs here, so the job is still uncollected when Stop is called.
    XREarlyUpdate();
    ASSERT_TRUE(subsystem.HasJobInFlight());
    subsystem.Stop();
    EXPECT_FALSE(subsystem.HasJobInFlight());
    EXPECT_TRUE(subsystem.GetPositions().empty());
    EXPECT_EQ(subsystem.GetPointCloudEventCount(), 0);
    Frame();
    EXPECT_TRUE(subsystem.GetPositions().empty()) << "no longer registered";
}

// With 0 there are no worker threads to run the job, so waiting for it must also work in that
// case.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutWorkers, XRDepthSubsystemTest, ::testing::Values(0, 3));

TEST(XRDepthSubsystem, WithoutProviderOrAllocatorNothingIsDelivered)
{
    InitJobSystem();
    XRDepthSubsystem subsystem;
    EXPECT_EQ(XRDepthSubsystem::RegisterDepthProvider(&subsystem, nullptr), 2);
    const XRDepthProvider noFunction = {nullptr, nullptr};
    EXPECT_EQ(XRDepthSubsystem::RegisterDepthProvider(&subsystem, &noFunction), 2);
    EXPECT_EQ(XRDepthSubsystem::SetNumberOfPoints(nullptr, 3), 2);
    EXPECT_EQ(XRDepthSubsystem::GetPointsBuffer(nullptr), nullptr);
    EXPECT_EQ(XRDepthSubsystem::GetConfidenceBuffer(nullptr), nullptr);
    // The steps are called by hand because this subsystem was never started and so is not
    // registered for frames.
    subsystem.SchedulePointCloudJob();
    subsystem.CollectPointCloud();
    EXPECT_EQ(subsystem.GetPointCloudEventCount(), 0) << "the default provider fails every frame";
    // Collecting has already dropped the job, so the subsystem's destructor, which runs after the
    // job system is gone, has none to wait for.
    ShutdownJobSystem();
    CleanupJobSystem();
}
