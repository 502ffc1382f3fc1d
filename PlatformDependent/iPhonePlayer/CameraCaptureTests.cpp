/*
 * Calls the camera and ads entry points directly and checks that they report nothing, write
 * nothing and remember nothing.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/CameraCapture.h"

namespace
{
// The callback is a bare function pointer, so the count is kept in a global.
int s_DevicesReported = 0;
void CountDevice(void*, const char*, int32_t, int32_t)
{
    ++s_DevicesReported;
}
}

TEST(CameraCaptureTest, NoDeviceAndNoSessionEverExist)
{
    CameraCaptureEnumerateDevices(nullptr, CountDevice);
    EXPECT_EQ(s_DevicesReported, 0);
    // The web-camera texture stops at once when it gets no session.
    EXPECT_EQ(CameraCaptureInit(nullptr, nullptr), nullptr);
    // Arbitrary values other than 0, so that even a write of 0 would be noticed.
    int32_t width = 17, height = 9;
    CameraCaptureExtents(nullptr, &width, &height);
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(CameraCaptureVideoRotation(nullptr), 0);
    EXPECT_EQ(CameraCaptureVerticallyMirrored(nullptr), 0);
    EXPECT_EQ(CameraCaptureSetAutoFocusPoint(0.5f, 0.5f), 0);
}

TEST(CameraCaptureTest, TheAdsEngineIsNeverReady)
{
    NuvroAdsEngineInitialize("game", 1);
    // Debug mode is set to 1 and must still read 0, which shows that the setter stores nothing.
    NuvroAdsEngineSetDebugMode(1);
    EXPECT_EQ(NuvroAdsEngineGetDebugMode(), 0);
    EXPECT_EQ(NuvroAdsEngineIsSupported(), 0);
    EXPECT_EQ(NuvroAdsEngineIsInitialized(), 0);
    EXPECT_EQ(NuvroAdsEngineIsReady("video"), 0);
    EXPECT_EQ(NuvroAdsEngineGetPlacementState("video"), 0);
    EXPECT_EQ(NuvroAdsEngineGetVersion(), nullptr);
}
