#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StageModel("iPhone10,6");
        ResetIosScreenState();
        SetScreenManager(&m_Manager);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        ResetIosScreenState();
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        UIApplication::sharedApplication().ResetForTests();
    }
    void StageModel(const char* model)
    {
        DeviceProfile profile;
        profile.model = model;
        SetDeviceProfile(profile);
        NuvroResetDeviceInfoCaches();
    }

    ScreenManagerIPhone m_Manager;
};

TEST_F(ScreenManagerIPhoneTest, TheSurfaceShapeCorrectsTheReportedOrientation)
{
    struct Case
    {
        uint32_t width, height;
        int32_t reported, stored;
    };
    const Case cases[] = {
        {2436, 1125, 1, 3}, {2436, 1125, 2, 4}, {1125, 2436, 3, 2}, {1125, 2436, 4, 1},
        {1125, 2436, 1, 1}, {2436, 1125, 3, 3}, {1000, 1000, 2, 2}, {2436, 1125, 5, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NuvroUpdateScreenSize(c.width, c.height, c.reported), c.stored) << c.width << "x" << c.height << " " << c.reported;
        EXPECT_EQ(m_Manager.GetScreenOrientation(), c.stored);
        EXPECT_EQ(m_Manager.GetWidth(), int32_t(c.width));
        EXPECT_EQ(m_Manager.GetHeight(), int32_t(c.height));
    }
}

TEST_F(ScreenManagerIPhoneTest, OrientationZeroKeepsTheScreenSize)
{
    NuvroUpdateScreenSize(1125, 2436, 1);
    EXPECT_EQ(NuvroUpdateScreenSize(2436, 1125, 0), 0);
    uint32_t width = 0, height = 0;
    NuvroGetSurfaceSize(&width, &height);
    EXPECT_EQ(width, 2436u);
    EXPECT_EQ(height, 1125u);
    EXPECT_EQ(m_Manager.GetWidth(), 1125);
    EXPECT_EQ(m_Manager.GetHeight(), 2436);
}

TEST_F(ScreenManagerIPhoneTest, AResolutionRequestFollowsTheOrientation)
{
    NuvroUpdateScreenSize(1125, 2436, 1);
    EXPECT_EQ(m_Manager.GetWidth(), 1125);   // no request: the surface
    m_Manager.RequestResolution(1280, 720, 1, 60);
    EXPECT_EQ(GetIosScreenState().requestedWidth, 720);
    EXPECT_EQ(GetIosScreenState().requestedHeight, 1280);
    int32_t width = 0, height = 0;
    NuvroGetRenderingSize(&width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 1280);
    EXPECT_EQ(m_Manager.GetWidth(), 1125);   // until the next surface report
    NuvroUpdateScreenSize(1125, 2436, 1);
    EXPECT_EQ(m_Manager.GetWidth(), 720);
    EXPECT_EQ(m_Manager.GetHeight(), 1280);
    NuvroUpdateScreenSize(2436, 1125, 3);
    EXPECT_EQ(m_Manager.GetWidth(), 1280);
    EXPECT_EQ(m_Manager.GetHeight(), 720);
    // Applying the request in the player loop only clears the base's copy.
    EXPECT_TRUE(m_Manager.UpdateResolution());
    EXPECT_FALSE(m_Manager.GetResolutionRequest().IsPending());
    EXPECT_EQ(m_Manager.GetWidth(), 1280);
    EXPECT_EQ(m_Manager.GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsAreCheckedAgainstTheDevice)
{
    NuvroUpdateScreenSize(1125, 2436, 1);
    LogCapture log;
    EXPECT_EQ(m_Manager.RequestOrientation(kPortraitUpsideDown), kPortrait);
    EXPECT_NE(log.ConsoleText().find("This device does not support UpsideDown orientation, so we use Portrait instead.\n"), std::string::npos);
    EXPECT_TRUE(NuvroHasOrientationRequest());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kPortrait);
    EXPECT_FALSE(NuvroShouldAutorotate());

    EXPECT_EQ(m_Manager.RequestOrientation(kAutoRotation), kAutoRotation);
    EXPECT_TRUE(NuvroShouldAutorotate());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kAutoRotation);
    NuvroOrientationRequestProcessed();
    EXPECT_FALSE(NuvroHasOrientationRequest());
    EXPECT_TRUE(NuvroShouldAutorotate());   // survives until another request is accepted
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kPortrait);

    // Outside the mask: ignored, the result is what is in force.
    for (int32_t ignored : {0, 6, -1, 40})
    {
        EXPECT_EQ(m_Manager.RequestOrientation(ignored), kPortrait) << ignored;
        EXPECT_FALSE(NuvroHasOrientationRequest()) << ignored;
    }
    EXPECT_EQ(m_Manager.RequestOrientation(kLandscapeRight), kLandscapeRight);
    EXPECT_FALSE(NuvroShouldAutorotate());
    EXPECT_EQ(m_Manager.RequestOrientation(0), kLandscapeRight);   // the pending one

    StageModel("iPad7,5");
    EXPECT_EQ(m_Manager.RequestOrientation(kPortraitUpsideDown), kPortraitUpsideDown);
}

TEST_F(ScreenManagerIPhoneTest, OrientationFlagsAndStartUpSettings)
{
    ApplyOrientationSettings(m_Manager, true, false, true, false, 2);
    EXPECT_TRUE(NuvroOrientationFlagsChanged());
    EXPECT_TRUE(NuvroIsOrientationEnabled(1));
    EXPECT_FALSE(NuvroIsOrientationEnabled(2));
    EXPECT_TRUE(NuvroIsOrientationEnabled(3));
    EXPECT_FALSE(NuvroIsOrientationEnabled(4));
    EXPECT_FALSE(NuvroIsOrientationEnabled(0));
    EXPECT_FALSE(NuvroIsOrientationEnabled(5));
    EXPECT_TRUE(NuvroHasOrientationRequest());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kLandscapeRight);   // setting 2 asks for 4
    NuvroOrientationRequestProcessed();
    EXPECT_FALSE(NuvroOrientationFlagsChanged());

    ApplyOrientationSettings(m_Manager, true, true, true, true, 4);
    EXPECT_TRUE(NuvroShouldAutorotate());

    LogCapture log;
    m_Manager.SetScreenOrientation(kLandscapeLeft);
    EXPECT_NE(log.ConsoleText().find("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"), std::string::npos);
    EXPECT_EQ(m_Manager.GetScreenOrientation(), 0);
}

TEST_F(ScreenManagerIPhoneTest, SafeAreaIsScaledToTheScriptResolution)
{
    // Before the first surface report: empty, not a division by zero.
    NuvroUpdateSafeArea(0.0f, 102.0f, 1125.0f, 2202.0f);
    const Rectf before = m_Manager.GetSafeArea();
    EXPECT_EQ(before.width, 0.0f);
    EXPECT_EQ(before.height, 0.0f);

    NuvroUpdateScreenSize(1125, 2436, 1);
    Rectf area = m_Manager.GetSafeArea();
    EXPECT_EQ(area.y, 102.0f);
    EXPECT_EQ(area.height, 2202.0f);

    m_Manager.RequestResolution(750, 1624, 1, 60);
    NuvroUpdateScreenSize(1125, 2436, 1);
    NuvroUpdateSafeArea(1.5f, 102.0f, 1125.0f, 2202.0f);
    area = m_Manager.GetSafeArea();
    EXPECT_EQ(area.x, 1.0f);   // 1.5 * 2/3 = 1.0
    EXPECT_EQ(area.y, 68.0f);
    EXPECT_EQ(area.width, 750.0f);
    EXPECT_EQ(area.height, 1468.0f);
    NuvroUpdateSafeArea(2.25f, 0.75f, 0.0f, 0.0f);   // 1.5 and 0.5: halves away from zero
    area = m_Manager.GetSafeArea();
    EXPECT_EQ(area.x, 2.0f);
    EXPECT_EQ(area.y, 1.0f);
}

TEST_F(ScreenManagerIPhoneTest, DeviceFactsSleepTimeoutAndResolutions)
{
    EXPECT_EQ(m_Manager.GetDPI(), 458.0f);
    struct Case
    {
        int32_t set, read;
    };
    const Case cases[] = {{-1, -1}, {0, 15}, {30, 15}, {-1, -1}, {-2, 15}};
    for (const Case& c : cases)
    {
        m_Manager.SetSleepTimeout(c.set);
        EXPECT_EQ(m_Manager.GetSleepTimeout(), c.read) << c.set;
    }
    dynamic_array<ScreenResolution> resolutions(kMemString);
    resolutions.push_back(ScreenResolution{1, 2, 3});
    m_Manager.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
    EXPECT_TRUE(m_Manager.SetResolutionImmediate(10, 10, 1, 60));
    EXPECT_TRUE(m_Manager.IsFullScreen());
    NuvroUpdateScreenSize(1125, 2436, 1);
    SetScreenSizeFromBackBuffer(562, 1218);
    EXPECT_EQ(m_Manager.GetWidth(), 562);
    EXPECT_EQ(m_Manager.GetDisplayResolution().width, 1125);
    EXPECT_EQ(m_Manager.GetDisplayResolution().refreshRate, 60);
}
}
