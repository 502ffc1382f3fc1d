/*
 * Checks the collected identity, details and crash-report values against fixed numbers and against
 * each other, so that the analytics events and the crash report cannot drift apart. The first and
 * last tests rely on a process in which no build settings, screen manager or session have been set
 * up. The middle test changes two pieces of shared state, the touch main view and the graphics
 * capabilities, and collects again after each change. It puts both back at its end, because the
 * other tests read through the same sources.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsPlatformProbes.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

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
    EXPECT_EQ(details.cpu, GetProcessorTypeString()) << "the processor architecture";
    // Without this check the comparison above would also pass if both strings were empty.
    EXPECT_FALSE(details.cpu.empty());
    // The mask covers bits 1, 2, 3 and 7, and the expected 0x86 has bits 1, 2 and 7. So bit 3 must
    // be clear, while the bits outside the mask may differ from device to device.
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
    // The report and the identity are filled by separate calls, so equal strings here show that
    // both give the same system and engine version.
    EXPECT_EQ(device.os, identity.osVersion);
    EXPECT_EQ(device.sdk_ver, identity.engineVersion);
}

// The sensor bits follow the main view's multiple touch, "flags" and "gfx_flags" the
// device's capabilities; the crash report carries the same sets.
TEST(AnalyticsPlatformProbes, BitSetsFollowTheMainViewAndTheGraphicsCapabilities)
{
    EXPECT_EQ(CollectDeviceDetails().sensors & 0x10u, 0u) << "no main view";
    UIView view;
    SetTouchMainView(&view);
    // A main view alone is not enough: bit 4 stays clear until the view accepts multiple touches.
    EXPECT_EQ(CollectDeviceDetails().sensors & 0x10u, 0u);
    view.setMultipleTouchEnabled(true);
    EXPECT_EQ(CollectDeviceDetails().sensors & 0x10u, 0x10u);
    // The view is a local object, so it is taken out of the touch input before it goes out of
    // scope.
    SetTouchMainView(nullptr);

    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are one shared object, changed in place through the reference. The copy is
    // written back in the last line, which a failed EXPECT still reaches because it does not leave
    // the test.
    const GraphicsCaps saved = caps;
    caps.usesReverseZ = false;
    caps.hasHiddenSurfaceRemovalGPU = false;
    caps.npotSupport = 0;
    caps.shaderCaps = 0;
    caps.has3DTextures = caps.hasComputeShaders = caps.hasInstancing = caps.hasSRGBReadWrite = false;
    caps.hasRenderToCubemap = caps.hasDepthTextures = caps.hasMultiSample = false;
    caps.has2DArrayTextures = caps.hasCubemapArrayTextures = caps.hasComputeSkinning = caps.hasGPUBlendShapes = false;
    caps.maxRandomWriteTargets = 0;
    const DeviceDetails bare = CollectDeviceDetails();
    EXPECT_EQ(bare.flags, 0xc0000840u);
    // Bit 15 is masked out here and below, so neither comparison depends on it. The remaining
    // 0x4801 is bits 0, 11 and 14, which stay set with the listed capabilities off.
    EXPECT_EQ(bare.gfxFlags & ~(1u << 15), 0x4801u);

    caps.usesReverseZ = true;
    caps.hasHiddenSurfaceRemovalGPU = true;
    caps.npotSupport = 2;
    caps.shaderCaps = (1u << 14) | (1u << 10);
    caps.hasComputeShaders = true;
    caps.hasMultiSample = true;
    caps.hasCubemapArrayTextures = true;
    caps.maxRandomWriteTargets = 8;
    caps.hasGPUBlendShapes = true;
    const DeviceDetails rich = CollectDeviceDetails();
    // Compared with the bare value, 0xc3000840 adds 0x03000000, bits 24 and 25, after reverse Z
    // and hidden surface removal are switched on.
    EXPECT_EQ(rich.flags, 0xc3000840u);
    // The eight added bits make 0x256c27 in all, so a capability that set a further bit would fail
    // as surely as a missing one.
    EXPECT_EQ(rich.gfxFlags & ~(1u << 15), 0x4801u | (1u << 1) | (1u << 2) | (1u << 16) | (1u << 5) | (1u << 10) | (1u << 13) | (1u << 18) | (1u << 21));
    CrashDeviceInfo device;
    FillCrashDeviceInfo(device);
    EXPECT_EQ(device.gpu_caps, rich.gfxFlags);
    EXPECT_EQ(device.device_info_flags, rich.flags);
    EXPECT_EQ(device.cpu, rich.cpu);
    caps = saved;
}

// The probes that have fixed values on this platform, and those that read settings or a
// session that is not there yet.
TEST(AnalyticsPlatformProbes, FixedAndAbsentSourcesGiveTheirPlainValues)
{
    EXPECT_EQ(GetPlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetPlatformId(), 8);
    EXPECT_EQ(GetCpuFrequency(), 0u);
    EXPECT_EQ(GetUIScaleFactor(), 0.0f);
    EXPECT_FALSE(GetWin8UIScaling());

    EXPECT_TRUE(GetBuildGuidText().empty()) << "no build settings";
    EXPECT_TRUE(GetAppBuildVersion().empty());
    EXPECT_TRUE(GetCloudProjectId().empty()) << "no player settings";
    EXPECT_TRUE(GetProductIdText().empty());
    EXPECT_FALSE(IsHolographicRemotingEnabled());
    EXPECT_EQ(GetScreenDpi(), 0u) << "no screen manager";
    EXPECT_EQ(GetAppResolutionText(), "0 x 0");
    EXPECT_EQ(GetCurrentSessionId(), 0u) << "no session service";
    EXPECT_EQ(GetCpuName(), GetProcessorTypeString().empty() ? core::string("UNKNOWN") : GetProcessorTypeString());
}
