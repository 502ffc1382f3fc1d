#include "Modules/NuvroAnalytics/Bindings/AnalyticsPlatformProbes.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"

using namespace NuvroEngine::Analytics;

// Before the global managers, without a screen or a VR device: the build's values are
// empty, the conditional members absent, and the fixed bits of every bit set are there.
TEST(AnalyticsPlatformProbes, WithoutBuildSettingsOrDevicesTheBuildValuesAreEmpty)
{
    const DeviceIdentity identity = CollectDeviceIdentity();
    EXPECT_NE(identity.osVersion.find(' '), core::string::npos);
    EXPECT_FALSE(identity.debugBuild);
    EXPECT_TRUE(identity.vrDeviceName.empty());
    EXPECT_TRUE(identity.vrDeviceModel.empty());
    EXPECT_FALSE(identity.engineVersion.empty());
    EXPECT_EQ(identity.engineVersion.find(' '), core::string::npos);

    const DeviceDetails details = CollectDeviceDetails();
    EXPECT_TRUE(details.buildTags.empty());
    EXPECT_TRUE(details.vrDevices.empty());
    EXPECT_TRUE(details.appBuildVersion.empty());
    EXPECT_EQ(details.screen, "0 x 0");
    EXPECT_EQ(details.cpu, "UNKNOWN");
    EXPECT_EQ(details.sensors & 0x8eu, 0x86u);
    EXPECT_EQ(details.flags & 0xc0000840u, 0xc0000840u);
    EXPECT_EQ(details.gfxTex & 0x11u, 0x11u);
    EXPECT_EQ(details.gfxRt & 0x1u, 0x1u);

    CrashDeviceInfo device;
    FillCrashDeviceInfo(device);
    EXPECT_TRUE(device.build_guid.empty());
    EXPECT_EQ(device.device_type, 1);
    EXPECT_EQ(device.platform, "iPhonePlayer");
    EXPECT_EQ(device.platformid, 8u);
    EXPECT_EQ(device.os, identity.osVersion);
    EXPECT_EQ(device.sdk_ver, identity.engineVersion);
}
