/*
 * Drives the controller poll with controllers built by hand and reads back the keys and joystick
 * axes the input manager then holds. The fixture fixes a system version, installs the framework
 * and puts in a clock of its own; a test connects controllers, changes their fields and calls
 * Frame to make the changes visible. Test and feed share the controller objects, so a field can
 * change between two polls without a new Connect. Joystick numbers follow the order of the Connect
 * calls, starting at 1.
 */
#include "PlatformDependent/iPhonePlayer/GameControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Platform/GameController/GCController.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/InputTestFixture.h"

namespace
{
// Fills only the extended profile, so the poll finds no basic gamepad that it could read instead.
GCControllerRef ExtendedController(const char* vendor, bool wired)
{
    auto controller = std::make_shared<GCController>();
    controller->vendorName = vendor;
    controller->isAttachedToDevice = wired;
    controller->extendedGamepad = std::make_unique<GCExtendedGamepad>();
    return controller;
}

// Leaves isAttachedToDevice at its default, which the name test expects to read as wireless.
GCControllerRef BasicController(const char* vendor)
{
    auto controller = std::make_shared<GCController>();
    controller->vendorName = vendor;
    controller->gamepad = std::make_unique<GCGamepad>();
    return controller;
}

// A device on a system new enough for every button.
class GameControllersTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        DeviceProfile profile;
        profile.systemVersion = "13.1";
        SetDeviceProfile(profile);
        // The version may already be cached from an earlier test, so the caches are emptied after
        // the new profile is in place and before anything polls.
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        GameControllerFeed::Reset();
        GameControllerFeed::SetFrameworkInstalled(true);
        ResetGameControllersForTests();
        // The code under test gets a pointer to a member of this fixture and does not own it.
        SetGameControllerClock(&m_Clock);
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed, or the poll would keep a pointer to a
        // dead clock.
        SetGameControllerClock(nullptr);
        ResetGameControllersForTests();
        GameControllerFeed::Reset();
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        InputManagerTest::TearDown();
    }
    // One frame of the controllers: poll, read, end the frame.
    void Frame()
    {
        // Ending the previous frame first leaves the key-down and key-up marks of this poll
        // readable after Frame returns. In the other order they would be gone before the test
        // could look at them.
        m_Input->InputEndFrame();
        PollGameControllers();
    }

    // Stands still at 100 until a test advances it, so two successive frames are zero seconds
    // apart by default.
    FakeClock m_Clock{100.0};
};

TEST_F(GameControllersTest, AHeldButtonIsPressedEveryFrameWithItsPressureOnItsAxis)
{
    GCControllerRef pad = ExtendedController("Pad", true);
    GameControllerFeed::Connect(pad);
    pad->extendedGamepad->buttonA.Set(0.75f);
    const int joystick1Button14 = KeyNameToCode("joystick 1 button 14");
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        // An ordinary held key is down in its first frame only; here all three frames must report
        // it.
        EXPECT_TRUE(m_Input->GetKeyDown(joystick1Button14)) << frame;
        EXPECT_EQ(m_Input->GetJoystickAxis(1, 14), 0.75f);
    }
    // Pressure 0 is a release: the next frame must report the key going up, and the axis must not
    // keep the 0.75 of the frame before.
    pad->extendedGamepad->buttonA.Set(0.0f);
    Frame();
    EXPECT_TRUE(m_Input->GetKeyUp(joystick1Button14));
    EXPECT_FALSE(m_Input->GetKey(joystick1Button14));
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 14), 0.0f);
}

TEST_F(GameControllersTest, ButtonAndStickNumbersOfBothProfiles)
{
    GCControllerRef extended = ExtendedController("One", false);
    GCControllerRef basic = BasicController("Two");
    GameControllerFeed::Connect(extended);
    GameControllerFeed::Connect(basic);
    GCExtendedGamepad& e = *extended->extendedGamepad;
    e.leftThumbstick.xAxis.value = 0.5f;
    e.leftThumbstick.yAxis.value = 0.25f;
    e.rightThumbstick.yAxis.value = -1.0f;
    e.dpad.left.Set(1.0f);
    e.buttonY.Set(1.0f);
    e.rightTrigger.Set(0.5f);
    e.buttonMenu.Set(1.0f);
    e.leftThumbstickButton.Set(1.0f);
    GCGamepad& b = *basic->gamepad;
    // Sets only the axis value of the direction pad, which on the basic profile takes the place of
    // the left stick: 1.0 is expected on axis 1 as -1.0.
    b.dpad.yAxis.value = 1.0f;
    b.buttonX.Set(1.0f);
    b.rightShoulder.Set(1.0f);
    Frame();
    struct Case { int joystick, button; };
    // In the order of the table: left on the pad, Y, right trigger, menu and left thumbstick
    // button on the first controller, then X and right shoulder on the second.
    const Case pressed[] = {{1, 7}, {1, 12}, {1, 11}, {1, 18}, {1, 16}, {2, 15}, {2, 9}};
    for (const Case& c : pressed)
        EXPECT_TRUE(m_Input->GetKeyDown(GetJoystickButtonKeyCode(c.joystick, c.button))) << c.joystick << " " << c.button;
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 0), 0.5f);
    // The y axes change sign: 0.25 on the left stick reads as -0.25 here, and -1.0 on the right
    // stick as 1.0 on axis 3.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 1), -0.25f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 3), 1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 11), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickAxis(2, 1), -1.0f);
    // Y is held on the first controller only, so its key must not appear under joystick 2.
    EXPECT_FALSE(m_Input->GetKeyDown(GetJoystickButtonKeyCode(2, 12)));
}

TEST_F(GameControllersTest, NewerButtonsNeedNewerSystems)
{
    struct Case { const char* version; bool thumbsticks; bool menu; };
    // 12.0 reports neither button, 12.1 adds the thumbstick buttons, and 13.0 adds menu and
    // options as well.
    const Case cases[] = {{"12.0", false, false}, {"12.1", true, false}, {"13.0", true, true}};
    GCControllerRef pad = ExtendedController("Pad", true);
    GameControllerFeed::Connect(pad);
    // Both buttons stay held through all the cases, so the system version alone decides which keys
    // appear.
    pad->extendedGamepad->rightThumbstickButton.Set(1.0f);
    pad->extendedGamepad->buttonOptions.Set(1.0f);
    for (const Case& c : cases)
    {
        DeviceProfile profile;
        profile.systemVersion = c.version;
        SetDeviceProfile(profile);
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        Frame();
        EXPECT_EQ(m_Input->GetKey(GetJoystickButtonKeyCode(1, 17)), c.thumbsticks) << c.version;
        EXPECT_EQ(m_Input->GetKey(GetJoystickButtonKeyCode(1, 19)), c.menu) << c.version;
        Frame();
    }
}

TEST_F(GameControllersTest, PausePressesToggleWithinAFrame)
{
    GCControllerRef pad = BasicController("Pad");
    GameControllerFeed::Connect(pad);
    Frame();  // gives the controller its paused handler
    const int pause = GetJoystickButtonKeyCode(1, 19);
    struct Case { int presses; bool pressed; };
    // Each press flips a flag, so an odd number leaves the button pressed and an even number
    // cancels itself out. The last case has no press and shows that nothing is left over from the
    // three before it.
    const Case cases[] = {{1, true}, {2, false}, {3, true}, {0, false}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < c.presses; ++i)
            pad->PressPause();
        Frame();
        EXPECT_EQ(m_Input->GetKeyDown(pause), c.pressed) << c.presses;
        // The poll before this one must have used up the flag. If it stayed set, the key would be
        // held here and the next case would start from the wrong state, with two presses ending as
        // pressed.
        Frame();
        EXPECT_FALSE(m_Input->GetKey(pause)) << "one frame only";
    }
}

TEST_F(GameControllersTest, MotionHasItsOwnAxesAndNeverTouchesTheButtons)
{
    GCControllerRef pad = ExtendedController("Pad", true);
    pad->motion = std::make_unique<GCMotion>();
    pad->motion->gravity = {0.0, 0.0, -1.0};
    pad->motion->userAcceleration = {0.1, 0.2, 0.3};
    pad->motion->rotationRate = {1.0, 2.0, 3.0};
    pad->motion->attitude = {0.0, 0.0, 0.0, 1.0};
    GameControllerFeed::Connect(pad);
    pad->extendedGamepad->buttonX.Set(0.5f);
    pad->extendedGamepad->buttonOptions.Set(0.25f);
    Frame();
    // Axes 15 and 19 belong to buttons, and 19 is the last one before the motion columns begin at
    // 20. A motion value written from a lower column would overwrite these pressures.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 15), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 19), 0.25f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerGravityAxis + 2), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerUserAccelerationAxis + 1), 0.2f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerRotationRateAxis + 2), 3.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerAttitudeAxis + 3), 1.0f);
}

TEST_F(GameControllersTest, WithoutAttitudeTheRateIsTheChangeOverTheElapsedTime)
{
    GCControllerRef first = BasicController("First");
    GCControllerRef second = BasicController("Second");
    for (const GCControllerRef& pad : {first, second})
    {
        pad->motion = std::make_unique<GCMotion>();
        // Makes the poll derive attitude and rotation rate from gravity instead of reading them
        // from the controller.
        pad->motion->hasAttitudeAndRotationRate = false;
        pad->motion->gravity = {0.0, 0.0, -1.0};
        GameControllerFeed::Connect(pad);
    }
    Frame();
    // The first reading has nothing to compare with.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerRotationRateAxis), 0.0f);
    // Gravity along negative z is the rest position, so the derived attitude is the identity, with
    // w = 1 on axis 32.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerAttitudeAxis + 3), 1.0f);

    // The first controller turns a quarter turn about y in half a second; the second
    // stays still, and its own previous attitude says so.
    first->motion->gravity = {1.0, 0.0, 0.0};
    m_Clock.Advance(0.5);
    Frame();
    const float quarter = float(M_PI / 2.0);
    // A quarter turn is about 1.571 radians, and over 0.5 seconds that gives about 3.142 radians
    // per second. The value is expected on the first of the three rate axes, and with the absolute
    // value either direction of turn passes.
    EXPECT_NEAR(std::fabs(m_Input->GetJoystickAxis(1, kControllerRotationRateAxis)), quarter / 0.5f, 1e-4f);
    EXPECT_EQ(m_Input->GetJoystickAxis(2, kControllerRotationRateAxis), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(2, kControllerRotationRateAxis + 1), 0.0f);

    // No time passed: a rate of 0, never a division by zero.
    first->motion->gravity = {0.0, 0.0, -1.0};
    Frame();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(m_Input->GetJoystickAxis(1, kControllerRotationRateAxis + axis), 0.0f);
        EXPECT_TRUE(std::isfinite(m_Input->GetJoystickAxis(1, kControllerRotationRateAxis + axis)));
    }
}

TEST_F(GameControllersTest, FromToRotation)
{
    struct Case { Vector3f from, to; Quaternionf expected; };
    // The quarter turn from x to y has a half angle of 45 degrees, so z and w are both the root of
    // 0.5. The last case has a vector of length 3 and still gives the identity: length must not
    // matter.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, -1}, {0, 0, 0, 1}},
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 1, 0}},
        {{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}},
        {{0, 0, -3}, {0, 0, -1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // Compares component by component, so the negated quaternion would fail although it stands
        // for the same rotation.
        const Quaternionf q = ControllerFromToRotation(c.from, c.to);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], c.expected[i], 1e-6f) << i;
    }
}

TEST_F(GameControllersTest, NamesAndAMissingFramework)
{
    GameControllerFeed::Connect(ExtendedController("Wired Co", true));
    GameControllerFeed::Connect(BasicController("Air"));
    // Attached just like the first controller, yet expected as unknown: apart from the place in
    // the list, only the vendor name differs.
    GameControllerFeed::Connect(ExtendedController("Forwarded Pad", true));
    dynamic_array<core::string> names;
    GetGameControllerNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::string(names[0].c_str()), "[extended,wired] joystick 1 by Wired Co");
    EXPECT_EQ(std::string(names[1].c_str()), "[basic,wireless] joystick 2 by Air");
    EXPECT_EQ(std::string(names[2].c_str()), "[extended,unknown] joystick 3 by Forwarded Pad");
    EXPECT_EQ(std::string(GameControllerName(nullptr, 1).c_str()), "unknown");

    // Drops the framework remembered from the calls above, so that the next call notices it is
    // gone.
    ResetGameControllersForTests();
    GameControllerFeed::SetFrameworkInstalled(false);
    // The array still holds three names here, so the call has to empty it and not merely add
    // nothing.
    GetGameControllerNames(names);
    EXPECT_TRUE(names.empty());
    Frame();
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 0), 0.0f);
}
} // namespace
