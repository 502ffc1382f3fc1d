/*
 * Checks the bridge from both ends: a test subsystem connects devices and changes their state
 * through a registry owned by the fixture, and a recording input keeps what the bridge registers,
 * queues and removes. Whether Bridge or AddPad runs first decides which path is tested, the
 * connect notification or the constructor's walk over devices already present. The cases cover the
 * description and event header, sending and commands, and the setting switched off.
 */
#include "Modules/XR/Subsystems/Input/XRInputToISX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Modules/XR/Subsystems/Input/TestXRInputSubsystem.h"
#include "Runtime/Input/InputTestFixture.h"
#include "Runtime/Interfaces/RecordingInput.h"

namespace
{
// Copies the bytes out because the offsets need not suit the type's alignment, as with the double
// at 12. The caller has to make sure that offset plus size lies within the vector.
template<typename T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

class XRInputToISXTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        // Has to be on before a device meets the bridge, since it is read at connect time.
        m_Settings->m_EnableNativePlatformBackendsForNewInputSystem = true;
    }
    void TearDown() override
    {
        // The bridge refers to the registry and to connected devices, so it goes first, then the
        // subsystem, while the registry member still exists.
        bridge.reset();
        subsystem.reset();
        InputManagerTest::TearDown();
    }
    void Bridge() { bridge = std::make_unique<XRInputToISX>(registry); }
    // Builds one feature with two usages and one with none, so the capabilities text shows both a
    // filled and an empty usageHints array. The index of the first is kept in trigger for writing
    // its state later.
    XRInputDevice& AddPad()
    {
        NuvroXRInputDeviceDefinition definition = subsystem->Definition("Pad", 4);
        definition.SetManufacturer("Maker");
        definition.SetSerialNumber("S-1");
        trigger = definition.AddFeatureAndUsage("Trigger", kNuvroXRInputFeatureTypeAxis1D, "Trigger");
        definition.AddFeatureUsage(trigger, "Grip");
        definition.AddFeature("Click", kNuvroXRInputFeatureTypeBinary);
        return subsystem->Add(definition);
    }

    RecordingInput input;
    XRInputSubsystemRegistry registry;
    std::unique_ptr<TestXRInputSubsystem> subsystem = std::make_unique<TestXRInputSubsystem>(registry);
    std::unique_ptr<XRInputToISX> bridge;
    uint32_t trigger = 0;
};
} // namespace

// The bridge exists before the pad here, so registration comes from the connect notification.
TEST_F(XRInputToISXTest, EachDeviceIsDescribedToTheNewInputSystemOnce)
{
    Bridge();
    XRInputDevice& pad = AddPad();
    ASSERT_EQ(input.registered.size(), 1u);
    const InputDeviceDescriptor& descriptor = input.registered[0].descriptor;
    EXPECT_EQ(descriptor.interfaceName, "XRInputV1");
    EXPECT_EQ(descriptor.type, "");
    EXPECT_EQ(descriptor.product, "Pad");
    EXPECT_EQ(descriptor.manufacturer, "Maker");
    EXPECT_EQ(descriptor.serial, "S-1");
    EXPECT_EQ(descriptor.version, "");
    // Handle and usage ids are taken from the definition because they are assigned at run time.
    // Everything else is literal, which pins the order of the keys and the lack of white space.
    const std::string capabilities = std::string("{\"deviceName\":\"Pad\",\"manufacturer\":\"Maker\",\"serialNumber\":\"S-1\",\"deviceRole\":4,\"deviceId\":") +
                                     std::to_string(pad.definition.deviceHandle) +
                                     ",\"inputFeatures\":[{\"name\":\"Trigger\",\"usageHints\":[{\"content\":\"Trigger\",\"id\":" +
                                     std::to_string(pad.definition.features[0].usages[0].id) + "},{\"content\":\"Grip\",\"id\":" +
                                     std::to_string(pad.definition.features[0].usages[1].id) +
                                     "}],\"featureType\":3,\"customSize\":4294967295},{\"name\":\"Click\",\"usageHints\":[],\"featureType\":1,\"customSize\":4294967295}]}";
    EXPECT_EQ(std::string(descriptor.capabilities.c_str()), capabilities);
    EXPECT_EQ(input.registered[0].callbacks, bridge->GetDevices()[0]);

    // Repeats by hand the notification that the registry has already given for this pad.
    bridge->OnDeviceConnected(pad);
    EXPECT_EQ(bridge->GetDevices().size(), 1u) << "the same handle and serial number";

    const std::vector<uint8_t> event(bridge->GetDevices()[0]->GetStateEvent().begin(), bridge->GetDevices()[0]->GetStateEvent().end());
    ASSERT_EQ(event.size(), pad.state.GetBufferSize() + 24u);
    // The letters stand in reverse: the code holds its first letter in the highest byte, and a
    // little-endian machine stores the lowest byte first.
    const uint8_t header[] = {0x54, 0x41, 0x54, 0x53};
    EXPECT_EQ(std::memcmp(event.data(), header, 4), 0) << "STAT";
    EXPECT_EQ(ReadAt<uint16_t>(event, 4), event.size());
    EXPECT_EQ(ReadAt<uint16_t>(event, 6), 1u) << "the id the new input system gave";
    EXPECT_EQ(ReadAt<uint32_t>(event, 8), 0u);
    const uint8_t format[] = {0x30, 0x53, 0x52, 0x58};
    EXPECT_EQ(std::memcmp(event.data() + 20, format, 4), 0) << "XRS0";

    subsystem->Disconnect(pad);
    EXPECT_TRUE(bridge->GetDevices().empty());
    EXPECT_EQ(input.removed, (std::vector<int32_t>{1}));
}

// The pad is connected before the bridge is made, so the constructor has to find it.
TEST_F(XRInputToISXTest, AChangedStateIsSentOnceAndSyncSendsItAgainWithANewTime)
{
    XRInputDevice& pad = AddPad();
    Bridge();
    ASSERT_EQ(bridge->GetDevices().size(), 1u) << "devices already connected are taken";
    XRToISXDevice& device = *bridge->GetDevices()[0];

    input.now = 1.5;
    XRInputEntries::SetAxis(&pad.state, trigger, 0.5f);
    // Two updates of different types follow one change. The first copies the state into the event
    // and sends it; the second compares equal.
    registry.Update(kXRInputUpdateDynamic);
    registry.Update(kXRInputUpdateBeforeRender);
    ASSERT_EQ(input.events.size(), 1u) << "an unchanged state sends nothing";
    EXPECT_EQ(ReadAt<double>(input.events[0], 12), 1.5);
    // The trigger is the pad's first feature, so its value sits right behind the 24 header bytes.
    EXPECT_EQ(ReadAt<float>(input.events[0], 24), 0.5f);

    // The state stays the same in both rounds, so each new event is due to the command alone.
    for (double now : {2.5, 3.5})
    {
        input.now = now;
        EXPECT_EQ(device.DeviceCommand(kXRInputCommandSync, nullptr, 0), 1);
        EXPECT_EQ(ReadAt<double>(input.events.back(), 12), now);
        EXPECT_EQ(ReadAt<float>(input.events.back(), 24), 0.5f);
    }
    // One event from the update and two from the sync commands.
    EXPECT_EQ(input.events.size(), 3u);

    uint8_t answer = 0;
    EXPECT_EQ(device.DeviceCommand(kXRInputCommandQueryRunInBackground, &answer, 1), 1);
    EXPECT_EQ(answer, 1u);
    // The buffer size has to be exactly 1.
    EXPECT_EQ(device.DeviceCommand(kXRInputCommandQueryRunInBackground, &answer, 2), -1);
    EXPECT_EQ(device.DeviceCommand(0x48415054u, &answer, 1), 1) << "others go to the subsystem";
    subsystem->acceptCommands = false;
    EXPECT_EQ(device.DeviceCommand(0x48415054u, &answer, 1), -1);
    // Only the two forwarded commands arrive, the refused one included; the run-in-background and
    // sync commands are answered before they get this far.
    ASSERT_EQ(subsystem->commands.size(), 2u);
    EXPECT_EQ(subsystem->commands[0].deviceHandle, pad.definition.deviceHandle);
}

// The bridge still listens to the registry, but its connect handler returns before it makes or
// registers anything.
TEST_F(XRInputToISXTest, WithoutTheNativeBackendsSettingNoDeviceIsMade)
{
    m_Settings->m_EnableNativePlatformBackendsForNewInputSystem = false;
    Bridge();
    AddPad();
    EXPECT_TRUE(bridge->GetDevices().empty());
    EXPECT_TRUE(input.registered.empty());
}
