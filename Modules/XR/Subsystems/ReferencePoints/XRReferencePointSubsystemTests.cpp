/*
 * Runs the reference point subsystem through whole frames against a fake plug-in whose points and
 * status the test sets between frames. The fixture registers the plug-in and starts the subsystem;
 * each frame then lets the plug-in report and merges the result, and the test reads the recorded
 * script events. Running with 0 and with 3 workers holds both set-ups to the same expectations.
 * The last test uses a bare subsystem and so starts and ends the job system itself.
 */
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/TestXRFrameJobFixture.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
struct PointPlugin
{
    std::vector<XRReferencePointRecord> points;
    int32_t status = 0;
};

int32_t ReportPoints(XRSubsystem*, void* userData, XRReferencePointRecords* records)
{
    const PointPlugin& plugin = *static_cast<const PointPlugin*>(userData);
    XRReferencePointRecord* out = XRReferencePointSubsystem::AllocateReferencePoints(records, plugin.points.size());
    // With no points the loop writes nothing, and the empty report is how a vanished point is
    // expressed.
    for (size_t i = 0; i < plugin.points.size(); ++i)
        out[i] = plugin.points[i];
    return plugin.status;
}
int32_t Answer(XRSubsystem*, void*, const void*, void*) { return 0; }

XRReferencePointRecord Point(uint64_t id, float x, int32_t state)
{
    return XRReferencePointRecord{TrackableId{id, 0}, XRPose{{x, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}, state};
}

class XRReferencePointSubsystemTest : public TestXRFrameJobFixture<XRReferencePointSubsystemDescriptor, XRReferencePointSubsystem>
{
protected:
    void SetUp() override
    {
        StartJobs("anchors");
        const XRReferencePointProvider provider = {&plugin, &ReportPoints, &Answer, &Answer};
        ASSERT_EQ(XRReferencePointSubsystem::RegisterReferencePointProvider(&subsystem, &provider), 0);
        ASSERT_EQ(subsystem.Start(), 0);
    }

    // The provider holds this address as its user data, so it must outlive the subsystem's use of
    // it; tests change it between frames, not during one.
    PointPlugin plugin;
};
} // namespace

TEST_P(XRReferencePointSubsystemTest, APointIsToldWhenNewOrChangedAndForgottenWhenGone)
{
    const std::string event = "event XRReferencePointSubsystem.InvokeReferencePointUpdatedEvent anchors";
    plugin.points = {Point(1, 0.0f, 0)};
    Frame();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{event + " point 1 state 0 previous state 0 pose (0, 0, 0)"}))
        << "new, even though it matches the blank point";
    Frame();
    EXPECT_TRUE(TakeEvents().empty()) << "reported alike";

    plugin.points = {Point(1, 1e-7f, 0)};
    Frame();
    EXPECT_TRUE(TakeEvents().empty()) << "a move within the tolerance";
    EXPECT_EQ(subsystem.FindPoint(TrackableId{1, 0})->pose.position[0], 0.0f);

    plugin.points = {Point(1, 0.5f, 1)};
    Frame();
    // The pose in the event is the one before the change: x went from 0 to 0.5 here but the text
    // says 0, and 0.5 first appears in the next event.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{event + " point 1 state 1 previous state 0 pose (0, 0, 0)"}));
    plugin.points = {Point(1, 0.5f, 2)};
    Frame();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{event + " point 1 state 2 previous state 1 pose (0.5, 0, 0)"})) << "a state change alone";

    plugin.status = 1;
    plugin.points.clear();
    Frame();
    EXPECT_EQ(subsystem.GetPointCount(), 1u) << "a failed report changes nothing";
    // The list is still empty; with status 0 the same report now counts as a removal.
    plugin.status = 0;
    Frame();
    EXPECT_EQ(subsystem.GetPointCount(), 0u);
    EXPECT_TRUE(TakeEvents().empty()) << "removal is silent";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWorkers, XRReferencePointSubsystemTest, ::testing::Values(0, 3));

TEST(XRReferencePointSubsystem, AProviderMissingAFunctionIsRefusedAndTheDefaultsNeverMerge)
{
    InitJobSystem();
    XRReferencePointSubsystem subsystem;
    // The user data is a non-null marker, so reading null back shows that nothing of the refused
    // record was kept.
    const XRReferencePointProvider missing = {&subsystem, &ReportPoints, &Answer, nullptr};
    EXPECT_EQ(XRReferencePointSubsystem::RegisterReferencePointProvider(&subsystem, &missing), 2);
    EXPECT_EQ(subsystem.GetProvider().userData, nullptr);
    EXPECT_EQ(XRReferencePointSubsystem::RegisterReferencePointProvider(nullptr, &missing), 2);
    EXPECT_EQ(XRReferencePointSubsystem::AllocateReferencePoints(nullptr, 2), nullptr);
    // This subsystem was not started and has no provider, so the merge has nothing to take and the
    // merge frame stays 0.
    subsystem.ScheduleUpdateJob();
    subsystem.MergeUpdate();
    EXPECT_EQ(subsystem.GetPointCount(), 0u);
    EXPECT_EQ(subsystem.GetLastMergeFrame(), 0u);
    ShutdownJobSystem();
    CleanupJobSystem();
}
