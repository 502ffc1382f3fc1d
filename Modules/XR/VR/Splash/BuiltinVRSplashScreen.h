#pragma once
// The built-in headset splash: on its first update it builds the quad and starts the
// first scene's load; it shows for its duration (lazily following the head when asked),
// fades the quad and the camera's clear colour to black over the fade, removes its
// objects once the load is ready, and lets the scene activate. Times are seconds of the
// engine's elapsed-time clock, which tests replace. Main thread.

#include <memory>

#include "Modules/XR/VR/Splash/VRSplashSceneObjects.h"
#include "Modules/XR/VR/VRSplashScreen.h"

class AsyncOperation;
class IVRDevice;

// What the splash asks of the player's start-up: the first scene's load. Without
// functions, nothing loads and the asynchronous load counts as ready and done.
struct VRSplashFirstSceneLoading
{
    // Starts the first scene's load with scene activation forbidden; the operation holds
    // one reference for the splash (null when nothing was started).
    AsyncOperation* (*startAsynchronous)() = nullptr;
    // The load only waits for its activation.
    bool (*isReady)(const AsyncOperation& operation) = nullptr;
    // Unloads the current scene's objects and loads the first scene at once.
    void (*loadSynchronously)() = nullptr;
};
void SetVRSplashFirstSceneLoading(const VRSplashFirstSceneLoading& loading);

// The splash's clock and keyboard; null restores the engine's (the time manager's
// real time, the input manager's Escape key and quit request).
struct VRSplashEnvironment
{
    double (*now)() = nullptr;
    bool (*isEscapeHeld)() = nullptr;
    void (*requestQuit)() = nullptr;
};
void SetVRSplashEnvironment(const VRSplashEnvironment& environment);

class BuiltinVRSplashScreen : public VRSplashScreen
{
public:
    // Makes the camera and the root at once; the quad waits for the first update.
    BuiltinVRSplashScreen(const VRSplashScreenParameters& parameters, std::unique_ptr<VRSplashSceneObjects> objects);
    ~BuiltinVRSplashScreen() override;

    bool Update(VRSplashTransformCallback transformCallback) override;

    bool IsShowing() const { return m_Showing; }
    bool HasStarted() const { return m_Started; }
    float GetFollowProgress() const { return m_FollowProgress; }
    float GetFollowVelocity() const { return m_FollowVelocity; }
    VRSplashSceneObjects& GetSceneObjects() { return *m_Objects; }

    // The quad's size for a texture: width over height in whole numbers, kept within a
    // unit square, times the scale.
    static Vector3f QuadSize(int width, int height, float scale, float& aspect);

private:
    void BuildQuad(float scale);
    void ApplyFade(float progress);
    void FollowStep(double now, VRSplashTransformCallback transformCallback);
    void ReleaseLoad();

    std::unique_ptr<VRSplashSceneObjects> m_Objects;
    AsyncOperation* m_Load = nullptr;
    bool m_Started = false;
    bool m_Showing = true;
    bool m_LoadAsynchronously;
    double m_Duration;
    double m_FadeDuration;
    float m_Distance;
    bool m_LazyFollow;
    bool m_FollowInitialised = false;
    float m_FollowProgress = 0.0f;
    float m_FollowVelocity = 0.0f;
    double m_LastUpdateTime = 0.0;
    double m_StartTime = 0.0;
    double m_FadeStart = 0.0;
    double m_FadeEnd = 0.0;
    Vector3f m_CameraPosition;
    ColorRGBAf m_BackgroundColor;
    bool m_QuitOnEscape;
};

// Installs the built-in splash as the VR device's default (done by this library's
// registration; tests call it themselves).
void InstallBuiltinVRSplashScreen();
