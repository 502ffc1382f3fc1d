/*
 * Gives the camera and ads entry points bodies that do nothing, so callers link and run without
 * either feature. No state is kept: setters forget their argument and the integer getters always
 * return 0.
 */
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"

void CameraCaptureEnumerateDevices(void*, CameraCaptureDeviceCallback) {}
// A null session is what callers may then pass to the other functions, all of which ignore it.
void* CameraCaptureInit(void*, const void*) { return nullptr; }
void CameraCaptureStart(void*) {}
void CameraCapturePause(void*) {}
void CameraCaptureStop(void*) {}
// The caller's width and height keep the values they had before the call.
void CameraCaptureExtents(void*, int32_t*, int32_t*) {}
void CameraCaptureReadToMemory(void*, void*, int32_t, int32_t) {}
int32_t CameraCaptureVideoRotation(void*) { return 0; }
int32_t CameraCaptureVerticallyMirrored(void*) { return 0; }
int32_t CameraCaptureSetAutoFocusPoint(float, float) { return 0; }

extern "C"
{
void NuvroAdsEngineInitialize(const char*, int32_t) {}
void NuvroAdsEngineShow(const char*) {}
int32_t NuvroAdsEngineGetDebugMode() { return 0; }
void NuvroAdsEngineSetDebugMode(int32_t) {}
int32_t NuvroAdsEngineIsSupported() { return 0; }
int32_t NuvroAdsEngineIsReady(const char*) { return 0; }
int32_t NuvroAdsEngineGetPlacementState(const char*) { return 0; }
// Null, not an empty string, so a caller must check before reading the text.
const char* NuvroAdsEngineGetVersion() { return nullptr; }
int32_t NuvroAdsEngineIsInitialized() { return 0; }
void NuvroAdsEngineSetMetaData(const char*, const char*) {}
// The callbacks are not kept: nothing would ever call them.
void NuvroAdsEngineSetReadyCallback(NuvroAdsEngineCallback) {}
void NuvroAdsEngineSetDidErrorCallback(NuvroAdsEngineCallback) {}
void NuvroAdsEngineSetDidStartCallback(NuvroAdsEngineCallback) {}
void NuvroAdsEngineSetDidFinishCallback(NuvroAdsEngineCallback) {}
}
