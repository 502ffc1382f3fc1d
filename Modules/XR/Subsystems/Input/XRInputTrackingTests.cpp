/*
 * Drives XRInputTracking through a fake input subsystem and checks which nodes it builds, which
 * tracking events reach the receiver and what the node queries answer. A test defines a device
 * with feature usages, adds it to the subsystem and steps the registry's Update, after which the
 * events sit in the fixture's recording receiver. Delivery depends on an enabled flag held outside
 * the fixture, so a test that expects events first turns it on, directly or through the
 * scene-integration callback. The order of adding the device and creating the bridge varies, to
 * cover both ways a device can be picked up.
 */
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/RecordingXRTrackingEventReceiver.h"
#include "Modules/XR/Subsystems/Input/TestXRInputSubsystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
constexpr int32_t kHeadsetRole = 1;
constexpr int32_t kRightHandRole = 3;

// One expected event. In the sequences below, type 0 comes when a node appears, 2 when it gains
// tracking, 3 when it loses tracking and 1 when it goes away.
struct Expected
{
    int32_t eventType, nodeType;
    bool tracked;
};

class XRInputTrackingTest : public ::testing::Test
{
protected:
    // The flag outlives a fixture, so it is reset before and after a test; otherwise one that
    // enabled events would change what the next one sees.
    XRInputTrackingTest() { ResetXRInputTrackingEventsEnabled(); }
    ~XRInputTrackingTest() override
    {
        // The bridge goes first, then the subsystem, both while the registry they were built on is
        // still alive and before the flag is reset.
        tracking.reset();
        subsystem.reset();
        ResetXRInputTrackingEventsEnabled();
    }
    // Kept out of the constructor so that a test can add devices before or after the bridge
    // exists.
    void Bridge() { tracking = std::make_unique<XRInputTracking>(registry); }
    // Compares everything received since the last clear, in order, and then clears it, so
    // successive calls check successive updates.
    void ExpectEvents(const std::vector<Expected>& expected, uint64_t handle)
    {
        // A wrong count leaves this helper at once, which keeps the loop from indexing past the
        // received events; the calling test still goes on.
        ASSERT_EQ(receiver.received.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(receiver.received[i].eventType, expected[i].eventType) << i;
            EXPECT_EQ(receiver.received[i].nodeType, expected[i].nodeType) << i;
            EXPECT_EQ(receiver.received[i].tracked, expected[i].tracked) << i;
            EXPECT_EQ(receiver.received[i].deviceHandle, handle) << i;
        }
        receiver.received.clear();
    }

    RecordingXRTrackingEventReceiver receiver;
    XRInputSubsystemRegistry registry;
    std::unique_ptr<TestXRInputSubsystem> subsystem = std::make_unique<TestXRInputSubsystem>(registry);
    std::unique_ptr<XRInputTracking> tracking;
};
} // namespace

TEST_F(XRInputTrackingTest, AHeadsetGetsANodePerRotationItCarriesInTheTablesOrder)
{
    Bridge();
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Visor", kHeadsetRole);
    definition.AddFeatureAndUsage("Head", kNuvroXRInputFeatureTypeRotation, "DeviceRotation");
    definition.AddFeatureAndUsage("Left", kNuvroXRInputFeatureTypeRotation, "LeftEyeRotation");
    definition.AddFeatureAndUsage("Right", kNuvroXRInputFeatureTypeRotation, "RightEyeRotation");
    // A rotation feature that carries a position usage: it makes no fourth node, yet the head node
    // takes it as its position feature, so the usage decides and not the feature type.
    definition.AddFeatureAndUsage("Hand", kNuvroXRInputFeatureTypeRotation, "DevicePosition");
    const XRInputDevice& device = subsystem->Add(definition);
    const dynamic_array<XRTrackedNode>& nodes = tracking->GetNodes();
    ASSERT_EQ(nodes.size(), 3u);
    const char* names[] = {"Visor - Left Eye", "Visor - Right Eye", "Visor - Head"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(nodes[i].displayName.c_str(), names[i]);
        EXPECT_FALSE(nodes[i].tracked);
    }
    // Feature slots hold the index of the feature in the definition: Head was added first, so 0,
    // and Hand fourth, so 3. A slot without a matching usage holds -1.
    EXPECT_EQ(nodes[2].features[XRTrackedNode::kRotation], 0);
    EXPECT_EQ(nodes[2].features[XRTrackedNode::kPosition], 3);
    EXPECT_EQ(nodes[0].features[XRTrackedNode::kIsTracked], -1);

    // Queued until events are enabled, then delivered with the first tracking change.
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_EQ(tracking->GetUpdateCount(), 0u);
    // Stands in for the engine finishing a scene load, which is what switches the events on here.
    GetGlobalCallbacks().didIntegrateSceneObjects.Invoke(0, nullptr, 0, 0);
    EXPECT_TRUE(AreXRInputTrackingEventsEnabled());
    registry.Update(kXRInputUpdateBeforeRender);
    // The three added events come first, still untracked, then the three gains. The device has no
    // IsTracked usage, and its nodes count as tracked from the first update that runs with events
    // enabled.
    ExpectEvents({{0, 0, false}, {0, 1, false}, {0, 3, false}, {2, 0, true}, {2, 1, true}, {2, 3, true}}, device.definition.deviceHandle);
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_TRUE(receiver.received.empty()) << "nothing changed";
}

TEST_F(XRInputTrackingTest, LosingAndRegainingTrackingAndDisconnectingATrackedNode)
{
    EnableXRInputTrackingEvents();
    Bridge();
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Wand", kRightHandRole);
    definition.AddFeatureAndUsage("Rotation", kNuvroXRInputFeatureTypeRotation, "DeviceRotation");
    const uint32_t isTracked = definition.AddFeatureAndUsage("Tracked", kNuvroXRInputFeatureTypeBinary, "IsTracked");
    // Held by non-const reference because the test plays the device and writes its state directly.
    XRInputDevice& device = subsystem->Add(definition);
    // Copied now, since the handle is still needed after the device is disconnected.
    const uint64_t handle = device.definition.deviceHandle;
    ASSERT_EQ(tracking->GetNodes().size(), 1u);
    EXPECT_STREQ(tracking->GetNodes()[0].displayName.c_str(), "Wand") << "hands and the rest take the device name alone";

    registry.Update(kXRInputUpdateDynamic);
    // The IsTracked feature exists and has not been set, so the node is announced without a gain
    // of tracking.
    ExpectEvents({{0, 5, false}}, handle);
    XRInputEntries::SetBinary(&device.state, isTracked, true);
    registry.Update(kXRInputUpdateDynamic);
    ExpectEvents({{2, 5, true}}, handle);
    XRInputEntries::SetBinary(&device.state, isTracked, false);
    registry.Update(kXRInputUpdateDynamic);
    ExpectEvents({{3, 5, false}}, handle);
    // Tracking is regained so that the disconnect starts from a tracked node; the gain itself was
    // checked above and is cleared away.
    XRInputEntries::SetBinary(&device.state, isTracked, true);
    registry.Update(kXRInputUpdateDynamic);
    receiver.received.clear();

    subsystem->Disconnect(device);
    EXPECT_TRUE(tracking->GetNodes().empty());
    registry.Update(kXRInputUpdateDynamic);
    // The node left the list at once, but its events wait for the next update. A tracked node
    // sends its loss before its removal, and both still say tracked.
    ExpectEvents({{3, 5, true}, {1, 5, true}}, handle);
}

TEST_F(XRInputTrackingTest, WithoutAScriptReceiverTheUpdatesEventsAreDropped)
{
    EnableXRInputTrackingEvents();
    Bridge();
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Puck", 6);
    definition.AddFeatureAndUsage("Rotation", kNuvroXRInputFeatureTypeRotation, "DeviceRotation");
    subsystem->Add(definition);
    // With no receiver set, the update must empty the queue rather than let it build up.
    SetXRTrackingEventReceiver(nullptr);
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_EQ(tracking->GetPendingEventCount(), 0u);
    SetXRTrackingEventReceiver(&receiver);
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_TRUE(receiver.received.empty()) << "the dropped events are not sent again";
}

TEST_F(XRInputTrackingTest, NodeQueriesAnswerForTheFirstAvailableNodeOfTheType)
{
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Visor", kHeadsetRole);
    const uint32_t rotation = definition.AddFeatureAndUsage("Rotation", kNuvroXRInputFeatureTypeRotation, "CenterEyeRotation");
    const uint32_t position = definition.AddFeatureAndUsage("Position", kNuvroXRInputFeatureTypeAxis3D, "CenterEyePosition");
    const uint32_t state = definition.AddFeatureAndUsage("State", kNuvroXRInputFeatureTypeDiscreteStates, "TrackingState");
    XRInputDevice& device = subsystem->Add(definition);
    // Created after the device was added, so the node has to come from the devices already present
    // and not from a connect notice.
    Bridge();
    EXPECT_EQ(GetXRInputTrackingQueries(), tracking.get());
    ASSERT_EQ(tracking->GetNodes().size(), 1u) << "taken at construction";
    XRInputEntries::SetAxis3D(&device.state, position, 1.0f, 2.0f, 3.0f);
    // Deliberately not of unit length, so the rotation query has to normalise (0, 0, 0, 2) to (0,
    // 0, 0, 1).
    XRInputEntries::SetRotation(&device.state, rotation, 0.0f, 0.0f, 0.0f, 2.0f);

    struct Case
    {
        uint32_t trackingState;
        bool position, rotation;
    };
    // The tracking state is a bit mask: bit 1 makes the position available and bit 2 the rotation.
    // State 1 therefore answers the position query and refuses the rotation query, and state 3
    // answers both.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}})
    {
        XRInputEntries::SetDiscreteState(&device.state, state, c.trackingState);
        Vector3f p(0.0f, 0.0f, 0.0f);
        Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
        // Node type 2 is the centre eye, the one node this device has.
        EXPECT_EQ(tracking->GetNodePosition(2, p), c.position) << c.trackingState;
        EXPECT_EQ(tracking->GetNodeRotation(2, q), c.rotation) << c.trackingState;
        if (c.position)
        {
            EXPECT_EQ(p, Vector3f(1.0f, 2.0f, 3.0f));
        }
        if (c.rotation)
        {
            EXPECT_EQ(q, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)) << "normalised";
        }
    }
    // The state is still 3 from the last case, so the rotation counts as available; a zero
    // quaternion cannot be normalised and must come back as identity.
    XRInputEntries::SetRotation(&device.state, rotation, 0.0f, 0.0f, 0.0f, 0.0f);
    Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(tracking->GetNodeRotation(2, q));
    EXPECT_EQ(q, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)) << "no length: identity";
    Vector3f p;
    EXPECT_FALSE(tracking->GetNodePosition(3, p)) << "no head node";

    // Destroying the bridge has to withdraw the global query pointer, or callers would reach a
    // dead object.
    tracking.reset();
    EXPECT_EQ(GetXRInputTrackingQueries(), nullptr);
}
