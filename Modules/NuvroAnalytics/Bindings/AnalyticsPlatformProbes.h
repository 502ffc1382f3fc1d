#pragma once
// What the analytics device events and crash reports say about the device, the build, the
// graphics hardware and the VR device, read from the engine and the platform layer each
// time they are asked for. Main thread.

#include "Modules/NuvroAnalytics/AnalyticsEvents.h"

struct CrashDeviceInfo;

namespace NuvroEngine::Analytics
{
DeviceIdentity CollectDeviceIdentity();
DeviceDetails CollectDeviceDetails();
// The device part of a crash report: application, build, device, graphics and VR values.
void FillCrashDeviceInfo(CrashDeviceInfo& device);
// The engine version without its revision.
core::string GetEngineVersionText();
} // namespace NuvroEngine::Analytics
