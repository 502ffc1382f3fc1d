/*
 * Keeps the values that pass between the shell and the engine in file-level statics: a setter
 * overwrites one value and a reader gets the latest. Requests that belong to another layer go
 * through function pointers; until those are installed the gyroscope query answers false and the
 * indicator requests do nothing. Only the selected API is atomic, so the other statics bring no
 * synchronisation of their own.
 */
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"

#include <atomic>
#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/iOSInput.h"

namespace
{
// Starts with the identity rotation (w = 1), so a reader that comes before the first sample still
// gets a valid quaternion.
GyroscopeValues s_Gyroscope = {
    Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
};
GyroAvailabilityQuery s_GyroQuery = nullptr;
std::atomic<int32_t> s_SelectedAPI{kRenderingAPINone};
ActivityIndicatorCalls s_ActivityIndicatorCalls;

// Takes the pointer by reference so that the caller's field is null afterwards; as free(nullptr)
// does nothing, a second call has no effect.
void FreeText(char*& text)
{
    free(text);
    text = nullptr;
}
}

// Hands out the live static, not a snapshot: a reference that is kept shows what later setters
// write.
const GyroscopeValues& GetGyroscopeValues()
{
    return s_Gyroscope;
}

void NuvroSetGyroRotationRate(float x, float y, float z)
{
    s_Gyroscope.rotationRate = Vector3f(x, y, z);
}

void NuvroSetGyroRotationRateUnbiased(float x, float y, float z)
{
    s_Gyroscope.rotationRateUnbiased = Vector3f(x, y, z);
}

void NuvroSetGravity(float x, float y, float z)
{
    s_Gyroscope.gravity = Vector3f(x, y, z);
}

void NuvroSetUserAcceleration(float x, float y, float z)
{
    s_Gyroscope.userAcceleration = Vector3f(x, y, z);
}

void NuvroSetAttitude(float x, float y, float z, float w)
{
    s_Gyroscope.attitude = Quaternionf(x, y, z, w);
}

void NuvroAddAccelerationEvent(float x, float y, float z, double timestamp)
{
    AddAccelerationEvent(Vector3f(x, y, z), timestamp);
}

void SetGyroAvailabilityQuery(GyroAvailabilityQuery query)
{
    s_GyroQuery = query;
}

bool NuvroIsGyroAvailable()
{
    return s_GyroQuery != nullptr && s_GyroQuery();
}

void NuvroSetSelectedRenderingAPI(int32_t api)
{
    s_SelectedAPI = api;
}

int32_t NuvroSelectedRenderingAPI()
{
    return s_SelectedAPI;
}

int32_t NuvroGetRenderingAPI()
{
    return NuvroSelectedRenderingAPI();
}

bool NuvroIsDisplayActive(int32_t displayIndex)
{
    return displayIndex == 0;
}

int32_t NuvroGetRelativeMousePosition(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    return 0;
}

void DestroyLocalNotificationWrapper(LocalNotificationWrapper* wrapper)
{
    if (wrapper != nullptr)
        wrapper->notification.reset();
}

void DestroyRemoteNotificationWrapper(RemoteNotificationWrapper* wrapper)
{
    if (wrapper == nullptr)
        return;
    // The texts are released with free(), so they must come from malloc or a relative such as
    // strdup.
    wrapper->notification.reset();
    FreeText(wrapper->alertBody);
    FreeText(wrapper->soundName);
    FreeText(wrapper->userInfo);
}

void SetActivityIndicatorCalls(const ActivityIndicatorCalls& calls)
{
    // Copies both pointers, so a default-constructed struct takes out both calls again.
    s_ActivityIndicatorCalls = calls;
}

void RequestActivityIndicatorStart()
{
    if (s_ActivityIndicatorCalls.start != nullptr)
        s_ActivityIndicatorCalls.start();
}

void RequestActivityIndicatorStop()
{
    if (s_ActivityIndicatorCalls.stop != nullptr)
        s_ActivityIndicatorCalls.stop();
}
