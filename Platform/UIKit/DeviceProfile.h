#pragma once
// The device this machine stands in for: what UIDevice, UIScreen, the user defaults'
// language list, the advertising identifier and "hw.machine" answer. The default is an
// iPhone10,3; a profile file (NUVRO_DEVICE_PROFILE names it, or LoadDeviceProfile) sets
// any of the fields, one "key = value" per line, "#" starting a comment:
//
//   model = iPad7,5            name = Test iPad          systemName = iOS
//   systemVersion = 13.2.3     vendorIdentifier = <UUID> languages = ko-KR, en-US
//   screenWidth = 1024         screenHeight = 768        scale = 2
//   safeAreaTop = 0 (also Left, Bottom, Right, in points)
//   forceTouch = 0|1           displayGamut = 0|1        maximumFramesPerSecond = 60
//   physicalMemoryMB = 2048    advertisingIdentifier = <UUID>
//   advertisingTracking = 0|1  adSupport = 0|1

#include <cstdint>
#include <string>
#include <vector>

struct DeviceProfile
{
    std::string model = "iPhone10,3";
    // Empty answers nil, as a system that does not know the fact.
    std::string name = "Nuvro iPhone";
    std::string systemName = "iOS";
    std::string systemVersion = "14.4";
    std::string vendorIdentifier = "6F1C3A52-7D0B-4E8F-9A21-3C5D7E9B1F04";
    std::vector<std::string> languages = {"en-US"};
    float screenWidth = 375.0f;   // points, portrait
    float screenHeight = 812.0f;
    float scale = 3.0f;
    float safeAreaTop = 44.0f;
    float safeAreaLeft = 0.0f;
    float safeAreaBottom = 34.0f;
    float safeAreaRight = 0.0f;
    bool forceTouch = false;
    int displayGamut = 1;   // 0 sRGB, 1 P3
    int maximumFramesPerSecond = 60;
    uint64_t physicalMemoryMB = 3072;
    bool adSupport = true;
    std::string advertisingIdentifier = "00000000-0000-0000-0000-000000000000";
    bool advertisingTracking = false;
};

// The profile in force: the file NUVRO_DEVICE_PROFILE names on first use (the default
// when it names none or cannot be read; the reason goes to the error stream), or the
// last one set.
const DeviceProfile& GetDeviceProfile();
// Replaces the profile (tests stage a device with it) and tells the kernel stand-in the
// model.
void SetDeviceProfile(const DeviceProfile& profile);
// Back to the default.
void ResetDeviceProfile();

// Reads a profile file over the default; false with a reason naming the line when the
// file cannot be read or holds a line that is not a known key with a valid value.
bool LoadDeviceProfile(const std::string& path, DeviceProfile& profile, std::string& error);
bool ParseDeviceProfile(const std::string& text, DeviceProfile& profile, std::string& error);
