/*
 * Tests a VRInputState built from a zeroed device definition and configuration, where each test
 * sets just the callback it needs. FillEyes stands in for the plug-in: RefreshNodeStates lets it
 * fill the records, and the pose, separation and listing queries then read them back. The reset
 * counter is shared by the tests, so the fixture zeroes it before each one.
 */
#include "Runtime/VR/VRInputState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/VR/VRDeviceRecords.h"

namespace
{
int s_Resets = 0;
void CountReset() { ++s_Resets; }

// Left eye at -0.032 and right eye at +0.032, unrotated; record 2 the head.
void FillEyes(VRNodeState* records, int32_t count)
{
    // ASSERT_GE returns from this function on failure, so a shorter array is never written past
    // its end.
    ASSERT_GE(count, 3);
    const float xs[2] = {-0.032f, 0.032f};
    for (int i = 0; i < 2; ++i)
    {
        records[i].nodeKind = i;
        records[i].position[0] = xs[i];
        records[i].position[1] = 1.5f;
        records[i].rotation[3] = 1.0f;
    }
    records[2].nodeKind = 3;
    // Fills the whole field and leaves no terminator, so the refresh test can see that the state
    // ends the name itself.
    std::memset(records[2].name, 'h', sizeof(records[2].name));
}

struct InputStateFixture : ::testing::Test
{
    InputStateFixture()
    {
        // Zeroing leaves the callbacks null, so a test that sets none also covers a device without
        // them.
        std::memset(&definition, 0, sizeof(definition));
        std::memset(&configuration, 0, sizeof(configuration));
        s_Resets = 0;
    }
    VRDeviceDefinition definition;
    VRDeviceConfiguration configuration;
    // The state writes through to this flag, so it has to live as long as the state does.
    bool positionalTracking = true;
};
} // namespace

TEST_F(InputStateFixture, ANewStateHoldsTwentyUnusedRecordsAndCallsTheResetCallback)
{
    configuration.nodeStatesReset = &CountReset;
    VRInputState state(definition, configuration, positionalTracking);
    ASSERT_EQ(state.GetNodeStates().size(), 20u);
    for (const VRNodeState& node : state.GetNodeStates())
    {
        EXPECT_EQ(node.nodeKind, 9);
        EXPECT_EQ(node.availableFields, 0u);
        EXPECT_EQ(node.rotation[3], 1.0f);
    }
    std::vector<VRNodeState> listed;
    // The listing leaves out records of kind 9, so twenty unused records give an empty list.
    state.GetTracking().GetNodeStates(listed);
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(s_Resets, 1);
    EXPECT_EQ(state.GetTracking().GetRefreshCount(), 0u);
}

TEST_F(InputStateFixture, NonSingletonNodesWarnAndMissingNodesAnswerQuietly)
{
    VRInputState state(definition, configuration, positionalTracking);
    LogCapture log;
    const Vector3f position = state.GetNodeLocalPosition(7, 0);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve "
                        "variable quantity XRNode types."),
              1);
    const Quaternionf rotation = state.GetNodeLocalRotation(9, 0);
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node."), 1);

    // Drops the two expected warnings, so the count below covers just the quiet queries.
    log.Clear();
    EXPECT_EQ(state.GetNodeLocalPosition(3, 0).y, 0.0f);
    EXPECT_EQ(state.GetNodeLocalRotation(4, 0).w, 1.0f);
    EXPECT_EQ(log.Records().size(), 0u) << "a kind the plug-in did not fill is no warning";
}

TEST_F(InputStateFixture, RefreshedEyesGiveTheirPosesAndSeparation)
{
    configuration.updateNodeStates = &FillEyes;
    VRInputState state(definition, configuration, positionalTracking);
    state.RefreshNodeStates();
    EXPECT_EQ(state.GetTracking().GetRefreshCount(), 1u);
    // The separation is computed, 0.032 - (-0.032) = 0.064, hence the tolerance; the positions
    // below come back unchanged and compare exactly.
    EXPECT_NEAR(state.GetEyeSeparation(), 0.064f, 1e-6f);
    EXPECT_EQ(state.GetNodeLocalPosition(1, 0).x, 0.032f);
    EXPECT_EQ(state.GetNodeLocalPosition(0, 0).y, 1.5f);
    EXPECT_EQ(state.GetNodeStates()[2].name[63], 0) << "a full name is cut to its field";
    std::vector<VRNodeState> listed;
    state.GetTracking().GetNodeStates(listed);
    EXPECT_EQ(listed.size(), 3u);
}

TEST_F(InputStateFixture, ThePositionalTrackingSwitchIsTheDevicesFlagInverted)
{
    VRInputState state(definition, configuration, positionalTracking);
    EXPECT_FALSE(state.GetTracking().GetPositionalTrackingDisabled());
    state.GetTracking().SetPositionalTrackingDisabled(true);
    EXPECT_FALSE(positionalTracking);
    EXPECT_TRUE(state.GetTracking().GetPositionalTrackingDisabled());
}
