#pragma once
// The shell's answers about the device and a few system services. Texts are UTF-8,
// copied once and kept for the life of the process; a fact the system lacks gives null,
// 0 or false. Most answers are computed once and cached; the caches take no lock (a
// cache filled twice at once keeps one of two equal copies).

#include <cstdint>

const char* NuvroGetDeviceName();
const char* NuvroGetSystemName();
const char* NuvroGetSystemVersion();
// "hw.machine", e.g. "iPhone10,3".
const char* NuvroGetDeviceModel();
int32_t NuvroGetProcessorCount();
uint64_t NuvroGetPhysicalMemoryMB();
const char* NuvroGetVendorIdentifier();
// Null without the advertising framework; asks it again at every call.
const char* NuvroGetAdvertisingIdentifier();
bool NuvroIsAdvertisingTrackingEnabled();
// The first of the user's preferred languages; null when there is none.
const char* NuvroGetPreferredLanguage();

// The device family of the model identifier; 10001, 10002 and 10003 for an unknown
// iPhone, iPad and iPod touch, 0 for anything else.
int32_t NuvroGetDeviceGeneration();
int32_t NuvroDeviceGenerationOfModel(const char* model);
// Dots per inch of the generation's screen, 0 when unknown.
float NuvroGetScreenDPI();
float NuvroScreenDPIOfGeneration(int32_t generation);
bool NuvroDeviceSupportsUpsideDown();
bool NuvroGenerationSupportsUpsideDown(int32_t generation);
// UIKit orientation mask bits (1 << orientation): 26 or 30.
int32_t NuvroSupportedOrientationMask();
bool NuvroDeviceSupportsStylus();
bool NuvroGenerationSupportsStylus(int32_t generation);
bool NuvroDisplayIsWideGamut();
bool NuvroDeviceIsIPhone();

// 0 not reachable, 1 through the carrier's data network, 2 through a local network.
int32_t NuvroGetInternetReachability();
// The answer for reachability flags (false: the flags could not be read).
int32_t NuvroInternetReachabilityOfFlags(bool flagsRead, uint32_t flags);

bool NuvroIsIdleTimerEnabled();
void NuvroSetIdleTimerEnabled(bool enabled);
bool NuvroUnhandledExceptionsAreFatal();
void NuvroResetInputOptions();
bool NuvroGyroscopeUpdatesEnabled();
void NuvroSetGyroscopeUpdatesEnabled(bool enabled);
bool NuvroStylusPrecisionTouchesEnabled();

// Empties every cache (tests stage several devices in one process).
void NuvroResetDeviceInfoCaches();
