/*
 * Checks the bridge functions, the touch-pressure capabilities and the orientation query through
 * their public calls. Much of the state behind them is process-wide, so a test that installs a
 * query, selects an API, feeds acceleration or swaps the device profile undoes that at its end.
 * The checks are EXPECTs, which carry on after a failure, so the undoing still runs.
 */
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"

namespace
{
TEST(ShellBridgeTest, OnlyTheMainDisplayRendersAndThereIsNoRelativeMouse)
{
    EXPECT_TRUE(NuvroIsDisplayActive(0));
    for (int32_t index : {1, 2, 7, -1})
        EXPECT_FALSE(NuvroIsDisplayActive(index)) << index;
    // Values other than zero, so the checks below prove that both outputs are written.
    int32_t x = 5, y = 9;
    EXPECT_EQ(NuvroGetRelativeMousePosition(&x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(ShellBridgeTest, MotionValuesAndTheRenderingAPI)
{
    NuvroSetGyroRotationRate(1.0f, 2.0f, 3.0f);
    NuvroSetGravity(0.0f, -1.0f, 0.0f);
    // A quarter turn about z: the sine and cosine of the half angle, 45 degrees, are both about
    // 0.7071.
    NuvroSetAttitude(0.0f, 0.0f, 0.7071f, 0.7071f);
    EXPECT_EQ(GetGyroscopeValues().rotationRate, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(GetGyroscopeValues().gravity.y, -1.0f);
    EXPECT_EQ(GetGyroscopeValues().attitude.w, 0.7071f);
    // Relies on no earlier test having left a query installed.
    EXPECT_FALSE(NuvroIsGyroAvailable());
    SetGyroAvailabilityQuery([] { return true; });
    EXPECT_TRUE(NuvroIsGyroAvailable());
    SetGyroAvailabilityQuery(nullptr);

    EXPECT_EQ(NuvroGetRenderingAPI(), kRenderingAPINone);
    NuvroSetSelectedRenderingAPI(apiOpenGLES3);
    EXPECT_EQ(NuvroGetRenderingAPI(), apiOpenGLES3);
    NuvroSetSelectedRenderingAPI(kRenderingAPINone);
}

TEST(ShellBridgeTest, ClearedAccelerationReadsZeroUntilTheNextUpdate)
{
    NuvroAddAccelerationEvent(0.1f, -0.98f, 0.2f, 12.5);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.1f, -0.98f, 0.2f));
    ClearAccelerationEvents();
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.0f, 0.0f, 0.0f));
    // The second read shows that reading does not consume or change the cleared value.
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.0f, 0.0f, 0.0f));
    NuvroAddAccelerationEvent(0.0f, 0.0f, -1.0f, 12.6);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.0f, 0.0f, -1.0f));
    ClearAccelerationEvents();
}

TEST(ShellBridgeTest, NotificationWrappersReleaseWhatTheyHold)
{
    LocalNotificationWrapper local{FoundationObject::StringWithUTF8String("local")};
    DestroyLocalNotificationWrapper(&local);
    EXPECT_EQ(local.notification, nullptr);
    // The texts come from strdup because the destroy call uses free(); the null userInfo stands
    // for a field that was never filled.
    RemoteNotificationWrapper remote{FoundationObject::StringWithUTF8String("remote"), strdup("body"), strdup("sound"), nullptr};
    DestroyRemoteNotificationWrapper(&remote);
    EXPECT_EQ(remote.notification, nullptr);
    EXPECT_EQ(remote.alertBody, nullptr);
    EXPECT_EQ(remote.soundName, nullptr);
    DestroyRemoteNotificationWrapper(nullptr);
}

TEST(DeviceInputTest, TouchPressureNeedsForceTouchOrAStylusOnNewEnoughSystems)
{
    struct Case
    {
        const char* model;
        const char* version;
        bool forceTouch;
        bool devicePressure;
        bool touchPressure;
    };
    // The iPad7,3 rows differ only in version: no pressure at 9.0, pressure at 9.1, so the limit
    // includes 9.1. The iPad7,5 row answers no even at 13.0, so the model counts as well. The last
    // row gets touch pressure from force touch alone, while device pressure stays false.
    const Case cases[] = {
        {"iPhone10,3", "9.0", false, false, false},
        {"iPad7,3", "9.0", false, false, false},   // a stylus, but before 9.1
        {"iPad7,3", "9.1", false, true, true},
        {"iPad7,5", "13.0", false, false, false},
        {"iPhone10,3", "8.4", true, false, true},
    };
    for (const Case& c : cases)
    {
        DeviceProfile profile;
        profile.model = c.model;
        profile.systemVersion = c.version;
        profile.forceTouch = c.forceTouch;
        SetDeviceProfile(profile);
        // The capabilities are computed once and kept, so the resets come after the new profile
        // and before the first query; otherwise a row could read the answers of the row before it.
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        ResetTouchPressureCapabilitiesForTests();
        EXPECT_EQ(IsForceTouchAvailable(), c.forceTouch) << c.model << " " << c.version;
        EXPECT_EQ(DeviceSupportsPressure(), c.devicePressure) << c.model << " " << c.version;
        EXPECT_EQ(SupportsTouchPressure(), c.touchPressure) << c.model << " " << c.version;
        // Computed once: a later change of the device does not show.
        profile.forceTouch = !c.forceTouch;
        SetDeviceProfile(profile);
        EXPECT_EQ(IsForceTouchAvailable(), c.forceTouch);
    }
    // The profile goes back first and the caches are cleared after it, so the next query computes
    // from the restored device.
    ResetDeviceProfile();
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
    ResetTouchPressureCapabilitiesForTests();
}

TEST(DeviceInputTest, TheOrientationQueryStartsNotifications)
{
    UIDevice& device = UIDevice::currentDevice();
    device.ResetForTests();
    device.SetOrientationForTests(3);
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    // The query itself switches the notifications on, which is why the flag is false before this
    // line and true after it. The repeated query below shows that an already running state gives
    // the same answer.
    EXPECT_EQ(GetDeviceOrientation(), 3);
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(GetDeviceOrientation(), 3);
    StopDeviceOrientationNotifications();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    // A second stop, with nothing running, has to be accepted too.
    StopDeviceOrientationNotifications();
    device.ResetForTests();
}
}
