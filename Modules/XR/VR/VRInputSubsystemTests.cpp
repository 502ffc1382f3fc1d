/*
 * Runs the VR input subsystem against a registry of its own, with plain functions standing in for
 * the plug-in. The tests feed hand-built node and controller records through the two update passes
 * and read the results back from device states, the registry and a listener that notes
 * connections. The callbacks reach the running test through one global pointer, set and cleared by
 * the fixture. The last test works on the process-wide instance and registry instead.
 */
#include "Modules/XR/VR/VRInputSubsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRHaptics.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
constexpr int32_t kHeadsetId = 1;

// What the plug-in side saw and answers.
struct VRInputPlugin
{
    // Event number and payload, in the order the events arrived.
    std::vector<std::pair<int32_t, intptr_t>> events;
    std::vector<std::vector<uint8_t>> sends;
    VRHapticCapabilities capabilities{2, 1, 1, {0, 0}, 320, 1024, 20};
    // DescribeInputDevice calls this unchecked, so a test that installs that callback must set it
    // first.
    void (*describe)(int32_t, INuvroXRInputDeviceDefinition*) = nullptr;
};
// The callbacks are plain function pointers without a context argument, so they find their test
// here. Null outside a fixture's lifetime.
VRInputPlugin* s_InputPlugin = nullptr;

void NoteInputEvent(int32_t event, intptr_t payload) { s_InputPlugin->events.emplace_back(event, payload); }
bool ReportInputCapabilities(int32_t, VRHapticCapabilities* capabilities)
{
    *capabilities = s_InputPlugin->capabilities;
    return true;
}
void DescribeInputDevice(int32_t deviceId, void* definition) { s_InputPlugin->describe(deviceId, static_cast<INuvroXRInputDeviceDefinition*>(definition)); }
// The header's packer takes an array of five characters, which the const char* codes in the case
// table cannot bind to, hence this version for pointers.
uint32_t InputCommandCode(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Counts what the registry tells its listeners.
class InputDeviceListener final : public IXRInputSubsystemListener
{
public:
    explicit InputDeviceListener(XRInputSubsystemRegistry& registry) : IXRInputSubsystemListener(registry) {}
    void OnReset() override {}
    // The name is copied, since the device may be deleted before the test looks at the list.
    void OnDeviceConnected(XRInputDevice& device) override { connected.push_back(device.definition.name.c_str()); }
    void OnDeviceDisconnected(XRInputDevice& device) override { disconnected.push_back(device.definition.name.c_str()); }
    void OnUpdate(int32_t) override {}
    std::vector<std::string> connected;
    std::vector<std::string> disconnected;
};

// Zeroes the whole record first, so fields a test does not set have a known value.
VRNodeState MakeNode(int32_t id, int32_t kind, uint32_t available, const char* name = "node")
{
    VRNodeState node;
    std::memset(&node, 0, sizeof(node));
    // A name as long as the field would be left without a terminator; the subsystem copes by
    // copying into a longer buffer.
    std::strncpy(node.name, name, sizeof(node.name));
    node.uniqueId = id;
    node.nodeKind = kind;
    node.availableFields = available;
    // Together with the zeroed components this makes the identity rotation.
    node.rotation[3] = 1.0f;
    return node;
}

// Starts with every axis and button marked absent; a test then sets just those its controller
// should have.
VRControllerState MakeController(int32_t id, const char* name)
{
    VRControllerState controller;
    std::memset(&controller, 0, sizeof(controller));
    std::strncpy(controller.name, name, sizeof(controller.name));
    controller.uniqueId = id;
    for (float& axis : controller.axes)
        axis = 255.0f;
    // Fills every byte with 255, the absent mark for a button.
    std::memset(controller.buttons, 255, sizeof(controller.buttons));
    return controller;
}

std::vector<std::string> FeatureNames(const XRInputDevice& device)
{
    std::vector<std::string> names;
    for (const XRInputFeature& feature : device.definition.features)
        names.push_back(feature.name.c_str());
    return names;
}

// Gives the feature index for a usage, or the invalid index if the device has none.
uint32_t FeatureOf(const XRInputDevice& device, const char* usage)
{
    return device.state.FindFeatureByUsage(XRInputUsageId(usage, std::strlen(usage)));
}

class VRInputSubsystemTest : public ::testing::Test
{
protected:
    // Leaves the describe callback null, so the default descriptions apply unless a test sets it.
    VRInputSubsystemTest()
    {
        std::memset(&configuration, 0, sizeof(configuration));
        configuration.headsetInputDeviceId = kHeadsetId;
        configuration.deviceEvent = &NoteInputEvent;
        configuration.hapticCapabilities = &ReportInputCapabilities;
        s_InputPlugin = &plugin;
    }
    ~VRInputSubsystemTest() override { s_InputPlugin = nullptr; }

    // Searches by name because controllers with one id are told apart only that way.
    const VRInputDevice* Find(const char* name) const
    {
        for (size_t i = 0; i < subsystem.GetDeviceCount(); ++i)
            if (subsystem.GetDeviceAt(i).device.definition.name == name)
                return &subsystem.GetDeviceAt(i);
        return nullptr;
    }

    VRInputPlugin plugin;
    VRDeviceConfiguration configuration;
    XRInputSubsystemRegistry registry;
    InputDeviceListener listener{registry};
    VRHaptics haptics{configuration};
    // Declared last and so destroyed first: its destructor withdraws the devices from the
    // registry, which must still exist then.
    VRInputSubsystem subsystem{registry};
};
} // namespace

TEST_F(VRInputSubsystemTest, WithoutCallbacksTheHeadsetIsTheOneDeviceWithItsTwentySixFeatures)
{
    subsystem.SetConfiguration(configuration, &haptics);
    ASSERT_EQ(1u, subsystem.GetDeviceCount());
    const XRInputDevice& headset = subsystem.GetDeviceAt(0).device;
    EXPECT_EQ("HMD", std::string(headset.definition.name.c_str()));
    EXPECT_EQ(1, headset.definition.role);
    // Slot 0, as this is the first subsystem in a new registry.
    EXPECT_EQ(MakeXRInputDeviceHandle(0, kHeadsetId), headset.definition.deviceHandle);
    EXPECT_EQ((std::vector<std::string>{"HMD"}), listener.connected);

    const std::vector<std::string> names = FeatureNames(headset);
    // Two tracking features plus four pose sets of six: 2 + 4 * 6 = 26.
    ASSERT_EQ(26u, names.size());
    // The index of a pose feature is 2 + set * 6 + field. The right eye's position is 2 + 2 * 6 +
    // 0 = 14, the centre eye's last field 2 + 3 * 6 + 5 = 25.
    struct Case
    {
        size_t index;
        const char* name;
        int32_t type;
        const char* usage;
    } cases[] = {
        {0, "TrackingState", kNuvroXRInputFeatureTypeDiscreteStates, "TrackingState"},
        {1, "IsTracked", kNuvroXRInputFeatureTypeBinary, "IsTracked"},
        {2, "Device - Position", kNuvroXRInputFeatureTypeAxis3D, "DevicePosition"},
        {3, "Device - Rotation", kNuvroXRInputFeatureTypeRotation, "DeviceRotation"},
        {7, "Device - AngularAcceleration", kNuvroXRInputFeatureTypeAxis3D, "DeviceAngularAcceleration"},
        {9, "LeftEye - Rotation", kNuvroXRInputFeatureTypeRotation, "LeftEyeRotation"},
        {14, "RightEye - Position", kNuvroXRInputFeatureTypeAxis3D, "RightEyePosition"},
        {20, "CenterEye - Position", kNuvroXRInputFeatureTypeAxis3D, "CenterEyePosition"},
        {25, "CenterEye - AngularAcceleration", kNuvroXRInputFeatureTypeAxis3D, "CenterEyeAngularAcceleration"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.name, names[c.index]);
        EXPECT_EQ(c.type, headset.definition.features[c.index].type) << c.name;
        // The usage has to lead back to the same index, since the writers find their features that
        // way.
        EXPECT_EQ(c.index, FeatureOf(headset, c.usage)) << c.usage;
    }
    EXPECT_EQ(&headset, subsystem.GetDevice(MakeXRInputDeviceHandle(7, kHeadsetId))) << "the slot is not checked";
    EXPECT_EQ(nullptr, subsystem.GetDeviceById(2));
}

TEST_F(VRInputSubsystemTest, NodesWriteTheirAvailablePosesAndUnusedRecordsCreateNothing)
{
    subsystem.SetConfiguration(configuration, &haptics);
    // A left eye and a device pose for the headset, a hand with a position, and a record of kind 9
    // that must be ignored although its mask 63 offers all six fields.
    VRNodeState nodes[] = {MakeNode(kHeadsetId, 0, 1), MakeNode(kHeadsetId, 3, 1 | 2), MakeNode(5, 4, 1, "hand"), MakeNode(6, 9, 63)};
    nodes[0].position[0] = -0.032f;
    nodes[1].position[1] = 1.7f;
    nodes[1].rotation[0] = 0.5f;
    nodes[1].tracked = 1;
    nodes[2].position[2] = 0.25f;
    nodes[2].velocity[0] = 9.0f;  // not available: never written
    subsystem.UpdateNodeDevices(nodes, 4);

    // The headset from SetConfiguration and the hand; the two headset records found the existing
    // device by its id.
    ASSERT_EQ(2u, subsystem.GetDeviceCount());
    const XRInputDevice& headset = subsystem.GetDeviceAt(0).device;
    Vector3f value(0, 0, 0);
    EXPECT_TRUE(headset.state.TryGetVector3(FeatureOf(headset, "LeftEyePosition"), value));
    EXPECT_EQ(-0.032f, value.x);
    EXPECT_TRUE(headset.state.TryGetVector3(FeatureOf(headset, "DevicePosition"), value));
    EXPECT_EQ(1.7f, value.y);
    Quaternionf rotation;
    EXPECT_TRUE(headset.state.TryGetQuaternion(FeatureOf(headset, "DeviceRotation"), rotation));
    EXPECT_EQ(0.5f, rotation.x);
    bool tracked = false;
    EXPECT_TRUE(headset.state.TryGetBool(FeatureOf(headset, "IsTracked"), tracked));
    EXPECT_TRUE(tracked);
    uint32_t trackingState = 0;
    EXPECT_TRUE(headset.state.TryGetUInt(FeatureOf(headset, "TrackingState"), trackingState));
    // Position and rotation available: 1 | 2 = 3.
    EXPECT_EQ(3u, trackingState);

    const XRInputDevice& hand = subsystem.GetDeviceAt(1).device;
    EXPECT_EQ("hand", std::string(hand.definition.name.c_str()));
    // Two tracking features and the six of the device pose; a node gets no eye poses.
    EXPECT_EQ(8u, hand.definition.features.size());
    EXPECT_EQ(MakeXRInputDeviceHandle(0, 5), hand.definition.deviceHandle);
    EXPECT_TRUE(hand.state.TryGetVector3(FeatureOf(hand, "DevicePosition"), value));
    EXPECT_EQ(0.25f, value.z);
    EXPECT_TRUE(hand.state.TryGetVector3(FeatureOf(hand, "DeviceVelocity"), value));
    // The velocity bit is missing from the hand's mask, so the feature keeps its initial 0 instead
    // of 9.
    EXPECT_EQ(0.0f, value.x);
    EXPECT_EQ((std::vector<std::string>{"HMD", "hand"}), listener.connected);
}

TEST_F(VRInputSubsystemTest, AControllerWithoutAxesOrButtonsGetsOnlyItsPoseAndTrackingFeatures)
{
    subsystem.SetConfiguration(configuration, &haptics);
    const VRControllerState controller = MakeController(9, "pad");
    subsystem.UpdateControllerDevices(&controller, 1);
    const VRInputDevice* pad = Find("pad");
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ((std::vector<std::string>{"Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration", "TrackingState", "IsTracked"}),
              FeatureNames(pad->device));
    // With no axes or buttons in front, the pose features start at 0 and the tracking features
    // follow at 6 and 7.
    EXPECT_EQ(0u, FeatureOf(pad->device, "DevicePosition"));
    EXPECT_EQ(7u, FeatureOf(pad->device, "IsTracked"));
}

TEST_F(VRInputSubsystemTest, TheDefaultControllerDescriptionListsAxisTwoFirstSoEveryAxisFeatureGetsItsOwnAxis)
{
    subsystem.SetConfiguration(configuration, &haptics);
    VRControllerState controller = MakeController(9, "pad");
    controller.axes[0] = 0.5f;
    controller.axes[2] = 0.25f;
    controller.axes[5] = -1.0f;
    // Neither 0 nor 255: present and pressed.
    controller.buttons[1] = 7;
    // Zero means present but released, so the button still gets a feature.
    controller.buttons[3] = 0;
    subsystem.UpdateControllerDevices(&controller, 1);
    const VRInputDevice* pad = Find("pad");
    ASSERT_NE(nullptr, pad);
    const std::vector<std::string> names = FeatureNames(pad->device);
    // Three axes, two buttons, six pose features and two tracking features.
    ASSERT_EQ(13u, names.size());
    EXPECT_EQ((std::vector<std::string>{"Axis2", "Axis0", "Axis5", "Button1", "Button3"}), std::vector<std::string>(names.begin(), names.begin() + 5));

    // Axis 2 goes to feature 0 first, then axis 0 to feature 1 and axis 5 to feature 2; the absent
    // axes between them use up no feature.
    const float expected[] = {0.25f, 0.5f, -1.0f};
    for (uint32_t feature = 0; feature < 3; ++feature)
    {
        float value = 0;
        EXPECT_TRUE(pad->device.state.TryGetFloat(feature, value));
        EXPECT_EQ(expected[feature], value) << names[feature];
    }
    bool pressed = false;
    // Buttons 1 and 3 continue at features 3 and 4, right after the last axis.
    EXPECT_TRUE(pad->device.state.TryGetBool(3, pressed));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(pad->device.state.TryGetBool(4, pressed));
    EXPECT_FALSE(pressed);
}

TEST_F(VRInputSubsystemTest, ADescribedControllerTakesAxesByItsFeatureTypes)
{
    // Axis, custom (skipped), 2D (axes 0 and 1), 3D (axes 3 to 5, present or not), binary.
    plugin.describe = [](int32_t, INuvroXRInputDeviceDefinition* definition) {
        XRInputEntries::AddFeature(definition, "first", kNuvroXRInputFeatureTypeAxis1D);
        XRInputEntries::AddCustomFeature(definition, "blob", 4);
        XRInputEntries::AddFeature(definition, "stick", kNuvroXRInputFeatureTypeAxis2D);
        XRInputEntries::AddFeature(definition, "space", kNuvroXRInputFeatureTypeAxis3D);
        XRInputEntries::AddFeature(definition, "press", kNuvroXRInputFeatureTypeBinary);
        XRInputEntries::AddFeature(definition, "touch", kNuvroXRInputFeatureTypeBinary);
    };
    configuration.describeInputDevice = &DescribeInputDevice;
    // The headset is described by the same callback, so it gets these six features too.
    subsystem.SetConfiguration(configuration, &haptics);
    VRControllerState controller = MakeController(9, "wand");
    // Axis 2 (2.5) is for "first", axes 0 and 1 for "stick", axes 3 to 5 for "space". The 255 at
    // axis 4 sits inside the 3D feature, the one at axis 6 stands alone and is skipped.
    const float axes[] = {10, 11, 2.5f, 13, 255, 15, 255};
    // Overwrites the first seven axes; the others stay absent.
    std::memcpy(controller.axes, axes, sizeof(axes));
    controller.buttons[0] = 1;
    controller.buttons[4] = 0;
    subsystem.UpdateControllerDevices(&controller, 1);

    const VRInputDevice* wand = Find("wand");
    ASSERT_NE(nullptr, wand) << "the name is set before the plug-in describes";
    const XRInputDeviceState& state = wand->device.state;
    float first = 0;
    EXPECT_TRUE(state.TryGetFloat(0, first));
    EXPECT_EQ(2.5f, first);
    Vector2f stick;
    // Feature 2, because the custom feature keeps index 1 although no axis is written to it.
    EXPECT_TRUE(state.TryGetVector2(2, stick));
    EXPECT_EQ(Vector2f(10, 11), stick);
    Vector3f space;
    EXPECT_TRUE(state.TryGetVector3(3, space));
    // Axis 3 decides that the feature is filled; axis 4 is then copied along unchecked, 255
    // included.
    EXPECT_EQ(Vector3f(13, 255, 15), space);
    bool press = false;
    // Starts as true, so the false expected below must come from the state.
    bool touch = true;
    EXPECT_TRUE(state.TryGetBool(4, press));
    EXPECT_TRUE(state.TryGetBool(5, touch));
    EXPECT_TRUE(press);
    EXPECT_FALSE(touch);
}

TEST_F(VRInputSubsystemTest, DevicesThatStopReportingAreSweptAndThoseThatGoOnKeepTheirDevice)
{
    subsystem.SetConfiguration(configuration, &haptics);
    // The last record has an empty name and must not become a device.
    const VRControllerState controllers[] = {MakeController(20, "left"), MakeController(20, "right"), MakeController(0, "")};
    VRNodeState nodes[] = {MakeNode(kHeadsetId, 3, 1), MakeNode(7, 4, 1, "hand"), MakeNode(8, 5, 1, "other")};
    subsystem.UpdateNodeDevices(nodes, 3);
    subsystem.UpdateControllerDevices(controllers, 3);
    // The headset, two nodes and two controllers. All were marked in this round, so the sweep
    // removed none of them.
    ASSERT_EQ(5u, subsystem.GetDeviceCount()) << "two controllers of one id and two names are two devices";
    const XRInputDevice* hand = subsystem.GetDeviceById(7);

    // Leaves out the third node. Its device goes unmarked and is deleted at the end of the
    // controller pass.
    subsystem.UpdateNodeDevices(nodes, 2);
    subsystem.UpdateControllerDevices(controllers, 3);
    EXPECT_EQ(4u, subsystem.GetDeviceCount());
    EXPECT_EQ(nullptr, Find("other"));
    // The same address as before: a device that goes on reporting is kept, not made anew.
    EXPECT_EQ(hand, subsystem.GetDeviceById(7));
    EXPECT_EQ((std::vector<std::string>{"other"}), listener.disconnected);

    // A controller pass without node states sweeps nothing.
    subsystem.UpdateControllerDevices(controllers, 1);
    EXPECT_EQ(4u, subsystem.GetDeviceCount());
}

TEST_F(VRInputSubsystemTest, TheLegacyInputSwitchWithdrawsAndRestoresTheDevices)
{
    subsystem.SetConfiguration(configuration, &haptics);
    registry.SetLegacyVRInputEnabled(false);
    // Changing the switch does nothing to the devices by itself; Update notices it, whatever
    // update type it is given.
    subsystem.Update(kXRInputUpdateBeforeRender);
    EXPECT_EQ((std::vector<std::string>{"HMD"}), listener.disconnected);
    EXPECT_TRUE(registry.GetDeviceHandles().empty());
    VRNodeState node = MakeNode(3, 4, 1, "hand");
    // The hand is created while registration is off, so it exists in the subsystem only.
    subsystem.UpdateNodeDevices(&node, 1);
    EXPECT_TRUE(registry.GetDeviceHandles().empty()) << "new devices wait for the switch too";
    registry.SetLegacyVRInputEnabled(true);
    subsystem.Update(kXRInputUpdateDynamic);
    // The headset comes back and the hand is added for the first time.
    EXPECT_EQ(2u, registry.GetDeviceHandles().size());
}

TEST_F(VRInputSubsystemTest, ClearingTheConfigurationRemovesEveryDeviceAndFreesTheSlot)
{
    subsystem.SetConfiguration(configuration, &haptics);
    VRNodeState node = MakeNode(3, 4, 1, "hand");
    subsystem.UpdateNodeDevices(&node, 1);
    // Equal in content but at another address, which is what the subsystem compares.
    VRDeviceConfiguration other = configuration;
    subsystem.ClearConfiguration(other);
    EXPECT_EQ(2u, subsystem.GetDeviceCount()) << "another configuration clears nothing";
    subsystem.ClearConfiguration(configuration);
    EXPECT_EQ(0u, subsystem.GetDeviceCount());
    EXPECT_EQ(-1, subsystem.GetRegistrySlot());
    EXPECT_EQ(nullptr, registry.GetSubsystem(0));
    // Devices are withdrawn in the order they were created.
    EXPECT_EQ((std::vector<std::string>{"HMD", "hand"}), listener.disconnected);
    subsystem.UpdateNodeDevices(&node, 1);
    EXPECT_EQ(0u, subsystem.GetDeviceCount()) << "nothing is published without a configuration";
}

TEST_F(VRInputSubsystemTest, HapticCommandsCheckTheirSizesAndTheSampleLength)
{
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XRC0"), 5, nullptr, 0)) << "recentre answers true without a configuration";
    subsystem.SetConfiguration(configuration, &haptics);
    VRNodeState node = MakeNode(3, 4, 1, "hand");
    subsystem.UpdateNodeDevices(&node, 1);  // asks the plug-in for the hand's capabilities
    const uint64_t hand = MakeXRInputDeviceHandle(0, 3);

    // Larger than the biggest size in the table, 1033, so every case has real bytes behind it.
    uint8_t payload[1040] = {};
    // Fills the first two words, which the buffer command reads as channel and length.
    const auto setWords = [&payload](uint32_t channel, uint32_t length) {
        std::memcpy(payload, &channel, 4);
        std::memcpy(payload + 4, &length, 4);
    };
    // The sizes 1031 and 1033 lie on either side of the exact 1032, and the lengths 0 and 1025
    // just outside the accepted 1 to 1024.
    struct Case
    {
        const char* code;
        uint32_t size;
        uint32_t channel;
        uint32_t length;
        bool expected;
    } cases[] = {
        {"XHU0", 1031, 0, 16, false},
        {"XHU0", 1033, 0, 16, false},
        {"XHU0", 1032, 0, 0, false},
        {"XHU0", 1032, 0, 1025, false},
        {"XHU0", 1032, 0xFFFFFFFFu, 16, true},  // refused by the haptics, yet sent
        {"XHC0", 19, 0, 0, false},
        {"XHI0", 11, 0, 0, false},
        {"XHS0", 12, 9, 0, false},
        {"XXXX", 12, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        setWords(c.channel, c.length);
        EXPECT_EQ(c.expected, subsystem.SendDeviceCommand(InputCommandCode(c.code), hand, payload, c.size))
            << c.code << " " << c.size << " " << c.length;
    }
    // Channel 0 is the one the refused buffer commands named.
    std::vector<uint8_t> samples;
    ASSERT_TRUE(haptics.GetHapticChannelBuffer(3, 0, samples));
    EXPECT_TRUE(samples.empty()) << "no refused command queued samples";

    // Samples 1 to 16 follow the two words from byte 8 on, so the last one queued is 16.
    setWords(1, 16);
    for (int i = 0; i < 16; ++i)
        payload[8 + i] = uint8_t(i + 1);
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XHU0"), hand, payload, 1032));
    ASSERT_TRUE(haptics.GetHapticChannelBuffer(3, 1, samples));
    ASSERT_EQ(16u, samples.size());
    EXPECT_EQ(16, samples[15]);

    setWords(1, 0);
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XHS0"), hand, payload, 12));
    uint32_t words[3];
    std::memcpy(words, payload, sizeof(words));
    EXPECT_EQ(0u, words[1]) << "nothing streamed yet";
    // These bytes held the samples 1 to 4 before the call, so 16 can only be the command's answer.
    EXPECT_EQ(16u, words[2]) << "the samples the channel holds";

    VRHapticCapabilities capabilities{};
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XHC0"), hand, &capabilities, sizeof(capabilities)));
    EXPECT_EQ(2u, capabilities.channelCount);
    // No device with id 4 was ever created, so its capabilities were never asked for.
    EXPECT_FALSE(subsystem.SendDeviceCommand(InputCommandCode("XHC0"), MakeXRInputDeviceHandle(0, 4), &capabilities, sizeof(capabilities)));
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XHST"), hand, nullptr, 0));

    plugin.events.clear();
    EXPECT_TRUE(subsystem.SendDeviceCommand(InputCommandCode("XRC0"), hand, nullptr, 0));
    // The payload is the whole handle, slot included, not just the device id.
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{15, intptr_t(hand)}}), plugin.events);
}

TEST_F(VRInputSubsystemTest, TheDevicesInputStatePublishesAndWithdrawsTheHeadset)
{
    bool positionalTracking = true;
    VRDeviceDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    // VRInputState publishes through the process's instance, so the fixture's own registry and
    // subsystem play no part here.
    XRInputSubsystemRegistry& processRegistry = GetXRInputSubsystemRegistry();
    // Other devices may already be registered in the process, so the test compares against this
    // count.
    const size_t before = processRegistry.GetDeviceHandles().size();
    {
        // Its lifetime is the inner block: the headset appears with construction and is gone after
        // destruction.
        VRInputState state(definition, configuration, positionalTracking);
        EXPECT_EQ(before + 1, processRegistry.GetDeviceHandles().size());
        EXPECT_NE(nullptr, GetVRInputSubsystem().GetDeviceById(kHeadsetId));
    }
    EXPECT_EQ(before, processRegistry.GetDeviceHandles().size());
    EXPECT_EQ(0u, GetVRInputSubsystem().GetDeviceCount());
    // Leaves no process-wide instance behind; a later use makes a new one.
    DestroyVRInputSubsystem();
}
