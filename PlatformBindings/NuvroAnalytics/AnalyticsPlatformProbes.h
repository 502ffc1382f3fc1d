#pragma once
// What the analytics device events and crash reports say about the device, the build, the
// graphics hardware and the VR device, read from the engine and the platform layer each
// time they are asked for. Main thread.

#include "Modules/NuvroAnalytics/AnalyticsEvents.h"

#include <cstdint>
#include <vector>

struct CrashDeviceInfo;

namespace NuvroEngine::Analytics
{
DeviceIdentity CollectDeviceIdentity();
DeviceDetails CollectDeviceDetails();
// The device part of a crash report: application, build, device, graphics and VR values.
void FillCrashDeviceInfo(CrashDeviceInfo& device);

// Identity, build and application.
// The engine version without its revision.
core::string GetEngineVersion();
core::string GetPlatformName();
int32_t GetPlatformId();
bool IsDebugBuild();
// Empty without build settings.
core::string GetBuildGuidText();
core::string GetAppBuildVersion();
std::vector<core::string> GetBuildTags();
std::vector<core::string> GetEnabledVRDevices();
core::string GetCloudProjectId();
core::string GetProductIdText();
bool IsHolographicRemotingEnabled();
core::string GetAppVersion();
core::string GetAppBuildNumber();
core::string GetAppName();
// Read from the preferences each time.
core::string GetCloudUserIdUncached();
uint64_t GetCurrentSessionId();

// Device and operating system.
core::string GetOperatingSystemText();
core::string GetSystemDeviceModel();
core::string GetSystemDeviceName();
// "UNKNOWN" when the system names no processor.
core::string GetCpuName();
uint32_t GetCpuCount();
uint32_t GetCpuFrequency();
uint32_t GetPhysicalMemoryMB();
// 0 without a screen manager.
uint32_t GetScreenDpi();
core::string GetScreenResolutionText();
core::string GetAppResolutionText();
core::string GetSystemLanguageName();
float GetUIScaleFactor();
bool GetWin8UIScaling();
bool IsArPluginLoaded();
uint32_t GetSensorBits();
uint32_t GetPlatformFlagBits();

// Graphics, from the graphics capabilities.
core::string GetGfxRendererName();
core::string GetGfxVendorName();
// The version text without the driver text.
core::string GetGfxVersionText();
core::string GetGfxDriverText();
int32_t GetGfxDeviceId();
int32_t GetGfxVendorId();
uint32_t GetGraphicsMemoryMB();
uint32_t GetGfxShaderLevel();
// The live graphics device's renderer; 0 without a device.
uint32_t GetGfxApi();
int32_t GetMaxTextureSize();
int32_t GetMaxCubemapSize();
int32_t GetRenderTargetCount();
uint32_t GetCopyTextureSupport();
uint32_t GetGfxTextureFormatBits();
uint32_t GetGfxRenderTargetFormatBits();
uint32_t GetGfxFeatureBits();
} // namespace NuvroEngine::Analytics
