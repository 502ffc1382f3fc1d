#pragma once
// The camera-capture entry points the web-camera texture calls, and the ads-engine
// exports of the scripts' ads package. This platform has neither: no device is ever
// reported, no session starts, and every export does nothing.

#include <cstdint>

// Devices: the callback is never called.
typedef void (*CameraCaptureDeviceCallback)(void* deviceList, const char* name, int32_t frontFacing, int32_t autoFocus);
void CameraCaptureEnumerateDevices(void* deviceList, CameraCaptureDeviceCallback callback);
// 0: no capture session, so the texture stops at once and reports it is not playing.
void* CameraCaptureInit(void* device, const void* settings);
void CameraCaptureStart(void* session);
void CameraCapturePause(void* session);
void CameraCaptureStop(void* session);
// Writes nothing.
void CameraCaptureExtents(void* session, int32_t* width, int32_t* height);
void CameraCaptureReadToMemory(void* session, void* buffer, int32_t width, int32_t height);
int32_t CameraCaptureVideoRotation(void* session);
int32_t CameraCaptureVerticallyMirrored(void* session);
int32_t CameraCaptureSetAutoFocusPoint(float x, float y);

extern "C"
{
typedef void (*NuvroAdsEngineCallback)(const char* placement);
void NuvroAdsEngineInitialize(const char* gameId, int32_t testMode);
void NuvroAdsEngineShow(const char* placement);
int32_t NuvroAdsEngineGetDebugMode();
void NuvroAdsEngineSetDebugMode(int32_t debugMode);
int32_t NuvroAdsEngineIsSupported();
int32_t NuvroAdsEngineIsReady(const char* placement);
int32_t NuvroAdsEngineGetPlacementState(const char* placement);
const char* NuvroAdsEngineGetVersion();
int32_t NuvroAdsEngineIsInitialized();
void NuvroAdsEngineSetMetaData(const char* category, const char* data);
void NuvroAdsEngineSetReadyCallback(NuvroAdsEngineCallback callback);
void NuvroAdsEngineSetDidErrorCallback(NuvroAdsEngineCallback callback);
void NuvroAdsEngineSetDidStartCallback(NuvroAdsEngineCallback callback);
void NuvroAdsEngineSetDidFinishCallback(NuvroAdsEngineCallback callback);
}
