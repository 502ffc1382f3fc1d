/*
 * Drives the bridge end to end: a test subsystem declares devices and sets their state, a registry
 * update carries the values across, and the joystick side is read back through the input manager.
 * The fixture uses its own registry instead of the process's, and tests create the bridge
 * themselves so they can choose whether devices come before or after it. Expected axis and button
 * numbers come from the bridge's hand table or from the numbers in the generic usages.
 */
#include "Modules/XR/Subsystems/Input/XRInputManager.h"

#include <gtest/gtest.h>

#include "Modules/XR/Subsystems/Input/TestXRInputSubsystem.h"
#include "Runtime/Input/InputTestFixture.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
constexpr int32_t kLeftHand = 2;
constexpr int32_t kRightHand = 3;

// The registry is declared first so that it is destroyed last, since both the subsystem and the
// bridge are built on a reference to it.
class XRInputManagerTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        // Joystick names live outside the fixture, so they are reset on both sides of a test to
        // keep one test's devices from shifting the next one's numbers.
        ResetJoystickNames();
    }
    void TearDown() override
    {
        // The bridge goes before the subsystem because its records point at the subsystem's
        // devices.
        bridge.reset();
        subsystem.reset();
        ResetJoystickNames();
        InputManagerTest::TearDown();
    }
    // Kept out of SetUp so that a test can connect devices first and exercise the constructor's
    // pass over existing ones.
    void Bridge() { bridge = std::make_unique<XRInputManager>(registry); }
    // The joystick number of a device: one past its joystick index.
    static int Joystick(const char* name) { return GetJoystickIndex(name) + 1; }
    bool Button(int joystick, int button) const { return m_Input->GetKey(GetJoystickButtonKeyCode(joystick, button)); }
    bool ButtonDown(int joystick, int button) const { return m_Input->GetKeyDown(GetJoystickButtonKeyCode(joystick, button)); }
    float Axis(int joystick, int axis) const { return m_Input->GetJoystickAxis(joystick, axis); }

    XRInputSubsystemRegistry registry;
    std::unique_ptr<TestXRInputSubsystem> subsystem = std::make_unique<TestXRInputSubsystem>(registry);
    std::unique_ptr<XRInputManager> bridge;
};
} // namespace

// The y value of 0.25 is expected as -0.25 because the hand table inverts the second axis of
// Primary2DAxis.
TEST_F(XRInputManagerTest, EachHandsPrimaryStickGoesToItsOwnAxesWithYUp)
{
    Bridge();
    struct Case
    {
        const char* name;
        int32_t role;
        int xAxis, yAxis;
    };
    for (const Case& c : {Case{"Left Controller", kLeftHand, 0, 1}, Case{"Right Controller", kRightHand, 3, 4}})
    {
        NuvroXRInputDeviceDefinition definition = subsystem->Definition(c.name, c.role);
        // The mapping follows the usage "Primary2DAxis"; the feature's own name, "Stick", plays no
        // part in it.
        const uint32_t stick = definition.AddFeatureAndUsage("Stick", kNuvroXRInputFeatureTypeAxis2D, "Primary2DAxis");
        XRInputDevice& device = subsystem->Add(definition);
        XRInputEntries::SetAxis2D(&device.state, stick, 0.5f, 0.25f);
        registry.Update(kXRInputUpdateDynamic);
        const int joystick = Joystick(c.name);
        EXPECT_EQ(Axis(joystick, c.xAxis), 0.5f) << c.name;
        EXPECT_EQ(Axis(joystick, c.yAxis), -0.25f) << c.name;
        EXPECT_TRUE(IsJoystickConnected(c.name));
    }
    // The left controller was still connected during the right one's update, so this would catch
    // values written to the wrong joystick.
    EXPECT_EQ(Axis(Joystick("Left Controller"), 3), 0.0f) << "the right hand's axes stay the right hand's";
}

// PrimaryButton lands on button 2 for the left hand and button 0 for the right, so joystick 0
// should show both numbers while each hand shows its own alone.
TEST_F(XRInputManagerTest, AButtonOfTwoControllersGoesDownOnEachAndOnceOnAnyJoystick)
{
    Bridge();
    XRInputDevice* hands[2];
    uint32_t buttons[2];
    const char* names[2] = {"Left", "Right"};
    for (int hand = 0; hand < 2; ++hand)
    {
        NuvroXRInputDeviceDefinition definition = subsystem->Definition(names[hand], hand == 0 ? kLeftHand : kRightHand);
        buttons[hand] = definition.AddFeatureAndUsage("A", kNuvroXRInputFeatureTypeBinary, "PrimaryButton");
        hands[hand] = &subsystem->Add(definition);
        // Both buttons are pressed before the single update below, so the two devices are merged
        // in the same pass.
        XRInputEntries::SetBinary(&hands[hand]->state, buttons[hand], true);
    }
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_TRUE(Button(Joystick("Left"), 2));
    EXPECT_TRUE(Button(Joystick("Right"), 0));
    EXPECT_FALSE(Button(Joystick("Left"), 0));
    EXPECT_TRUE(ButtonDown(0, 2));
    EXPECT_TRUE(ButtonDown(0, 0));

    // Held on: joystick 0 hears nothing new. The before-render update leaves joysticks alone.
    m_Input->InputEndFrame();
    registry.Update(kXRInputUpdateBeforeRender);
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_FALSE(ButtonDown(0, 2));
    EXPECT_TRUE(Button(0, 2));

    // One hand lets go: the other still holds button 0 of any joystick down.
    XRInputEntries::SetBinary(&hands[0]->state, buttons[0], false);
    m_Input->InputEndFrame();
    // For button 2 the merged byte goes from 1 to 0, which sends an up to joystick 0. For button 0
    // it stays 1, so nothing is sent and the key remains down.
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_FALSE(Button(0, 2));
    EXPECT_TRUE(m_Input->GetKeyUp(GetJoystickButtonKeyCode(0, 2)));
    EXPECT_TRUE(Button(0, 0));
}

// AxisId28 is axis 27, the last, so its y is dropped. AxisId5 fills axes 4 and 5. The role of -1
// is neither hand, which leaves the generic usages as the one source of mappings.
TEST_F(XRInputManagerTest, GenericUsagesMapByNumberAndTheLastAxisHasNoSecond)
{
    Bridge();
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Pad", -1);
    const uint32_t last = definition.AddFeatureAndUsage("Last", kNuvroXRInputFeatureTypeAxis2D, "AxisId28");
    const uint32_t fifth = definition.AddFeatureAndUsage("Fifth", kNuvroXRInputFeatureTypeAxis2D, "AxisId5");
    const uint32_t button = definition.AddFeatureAndUsage("Seven", kNuvroXRInputFeatureTypeBinary, "ButtonId7");
    XRInputDevice& device = subsystem->Add(definition);
    XRInputEntries::SetAxis2D(&device.state, last, 0.75f, 0.5f);
    XRInputEntries::SetAxis2D(&device.state, fifth, 0.125f, 0.25f);
    XRInputEntries::SetBinary(&device.state, button, true);
    registry.Update(kXRInputUpdateDynamic);
    const int joystick = Joystick("Pad");
    EXPECT_EQ(Axis(joystick, 27), 0.75f);
    EXPECT_EQ(Axis(joystick, 28), 0.0f) << "no axis after the last for y";
    EXPECT_EQ(Axis(joystick, 4), 0.125f);
    EXPECT_EQ(Axis(joystick, 5), 0.25f) << "generic axes never invert";
    EXPECT_TRUE(Button(joystick, 7));
}

TEST_F(XRInputManagerTest, OnlyFeaturesOfTheRightTypeAreMappedAndUnreadableValuesLeaveTheJoystick)
{
    Bridge();
    NuvroXRInputDeviceDefinition wrong = subsystem->Definition("Odd", kLeftHand);
    wrong.AddFeatureAndUsage("Trigger", kNuvroXRInputFeatureTypeBinary, "Trigger");
    wrong.AddFeatureAndUsage("Button", kNuvroXRInputFeatureTypeAxis1D, "ButtonId3");
    wrong.AddFeatureAndUsage("Hand stick", kNuvroXRInputFeatureTypeAxis2D, "Primary2DAxis");
    subsystem->Add(wrong);
    // No registry update has run yet: the record is made on connection, not on the first update.
    ASSERT_EQ(bridge->GetDeviceRecords().size(), 1u);
    EXPECT_EQ(bridge->GetDeviceRecords()[0].mappings.size(), 1u) << "only the 2D axis has its table's type";

    NuvroXRInputDeviceDefinition unmapped = subsystem->Definition("Headset", 1);
    // The usage and type both fit the table's Trigger row, so it is the role of 1 that keeps this
    // device from being mapped.
    unmapped.AddFeatureAndUsage("Trigger", kNuvroXRInputFeatureTypeAxis1D, "Trigger");
    subsystem->Add(unmapped);
    EXPECT_EQ(bridge->GetDeviceRecords().size(), 1u) << "hand usages count only on hands; nothing mapped, no record";
}

// Covers both ends of a record's life: one made by the bridge's constructor, and one removed on
// disconnect.
TEST_F(XRInputManagerTest, DevicesConnectedBeforeTheBridgeAreTakenAndDisconnectedOnesLetGo)
{
    NuvroXRInputDeviceDefinition definition = subsystem->Definition("Early", kRightHand);
    const uint32_t trigger = definition.AddFeatureAndUsage("Trigger", kNuvroXRInputFeatureTypeAxis1D, "Trigger");
    XRInputDevice& device = subsystem->Add(definition);
    XRInputEntries::SetAxis(&device.state, trigger, 0.625f);
    Bridge();
    registry.Update(kXRInputUpdateDynamic);
    // Trigger on the right hand is axis 9; the left hand's would be 8.
    EXPECT_EQ(Axis(Joystick("Early"), 9), 0.625f);

    subsystem->Disconnect(device);
    EXPECT_TRUE(bridge->GetDeviceRecords().empty());
    EXPECT_FALSE(IsJoystickConnected("Early"));
    // The device is still written to here, so the test relies on the object outliving Disconnect.
    // The new 0.25 must not reach the axis, which keeps its last 0.625.
    XRInputEntries::SetAxis(&device.state, trigger, 0.25f);
    registry.Update(kXRInputUpdateDynamic);
    EXPECT_EQ(Axis(Joystick("Early"), 9), 0.625f) << "a gone device writes nothing";
}
