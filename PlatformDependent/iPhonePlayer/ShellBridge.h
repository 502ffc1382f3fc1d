#pragma once
// Small plain functions between the shell and the engine that each forward one call or
// answer one question: the motion values, the accelerometer, the rendering API, the
// displays, the relative mouse and the notification wrappers.

#include <cstdint>

#include "Platform/Foundation/FoundationObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The device motion as the shell last read it; nothing else in the engine reads these.
struct GyroscopeValues
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;
};
const GyroscopeValues& GetGyroscopeValues();

void NuvroSetGyroRotationRate(float x, float y, float z);
void NuvroSetGyroRotationRateUnbiased(float x, float y, float z);
void NuvroSetGravity(float x, float y, float z);
void NuvroSetUserAcceleration(float x, float y, float z);
void NuvroSetAttitude(float x, float y, float z, float w);
void NuvroAddAccelerationEvent(float x, float y, float z, double timestamp);

// Whether the motion manager exists and has a gyroscope; the motion-sensor layer
// installs the query (none: false).
typedef bool (*GyroAvailabilityQuery)();
void SetGyroAvailabilityQuery(GyroAvailabilityQuery query);
bool NuvroIsGyroAvailable();

// 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal: the API the shell selected at launch.
enum RenderingAPI : int32_t
{
    kRenderingAPINone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};
void NuvroSetSelectedRenderingAPI(int32_t api);
int32_t NuvroSelectedRenderingAPI();
int32_t NuvroGetRenderingAPI();

// Only the main display (0) renders.
bool NuvroIsDisplayActive(int32_t displayIndex);
// No relative mouse position on this platform: (0, 0) and 0.
int32_t NuvroGetRelativeMousePosition(int32_t* x, int32_t* y);

// Records the script side keeps for a notification; the caller frees the record after
// the destroy call has released what it holds.
struct LocalNotificationWrapper
{
    FoundationObjectRef notification;
};
struct RemoteNotificationWrapper
{
    FoundationObjectRef notification;
    char* alertBody = nullptr;
    char* soundName = nullptr;
    char* userInfo = nullptr;
};
void DestroyLocalNotificationWrapper(LocalNotificationWrapper* wrapper);
void DestroyRemoteNotificationWrapper(RemoteNotificationWrapper* wrapper);

// The activity indicator over the main view at the scripts' request: the application
// controller installs the two calls; without them nothing is shown.
struct ActivityIndicatorCalls
{
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
void SetActivityIndicatorCalls(const ActivityIndicatorCalls& calls);
void RequestActivityIndicatorStart();
void RequestActivityIndicatorStop();
