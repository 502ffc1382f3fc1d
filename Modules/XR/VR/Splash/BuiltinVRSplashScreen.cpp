/*
 * Shows a textured quad in front of a camera while the first scene loads, driven by repeated
 * Update calls that return true until the splash ends. The first call builds the quad, starts the
 * load and fixes the fade times; later calls hold the picture, fade it, destroy the root once the
 * load is ready, and finally bring in the scene. The loading and environment hooks are shared by
 * the whole process, and unset clock, escape and quit hooks fall back on the engine's managers.
 */
#include "Modules/XR/VR/Splash/BuiltinVRSplashScreen.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Modules/XR/VR/Splash/EngineVRSplashSceneObjects.h"
#include "Modules/XR/VR/VRDeviceShim.h"

namespace
{
constexpr int kEscapeKey = 27;
constexpr float kRadiansToDegrees = 57.295776f;
// The head may turn this far before the splash starts to catch up.
constexpr float kFollowDeadZoneDegrees = 7.5f;
constexpr float kFollowLimit = 0.05f;

// Read afresh at each use, so replacing the hooks while a splash runs changes its remaining steps.
VRSplashFirstSceneLoading s_Loading;
VRSplashEnvironment s_Environment;

double EngineNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the clock stands at 0 and no time ever appears to pass.
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

bool EngineEscapeHeld()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(kEscapeKey);
}

void EngineRequestQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication(0);
}

double Now()
{
    return s_Environment.now != nullptr ? s_Environment.now() : EngineNow();
}

Vector3f Forward(const Quaternionf& rotation)
{
    return RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}

VRSplashScreen* MakeEngineSplash(const VRSplashScreenParameters& parameters)
{
    return new BuiltinVRSplashScreen(parameters, std::make_unique<EngineVRSplashSceneObjects>());
}
} // namespace

void SetVRSplashFirstSceneLoading(const VRSplashFirstSceneLoading& loading)
{
    s_Loading = loading;
}

void SetVRSplashEnvironment(const VRSplashEnvironment& environment)
{
    s_Environment = environment;
}

void InstallBuiltinVRSplashScreen()
{
    SetBuiltinVRSplashScreenMaker(&MakeEngineSplash);
}

BuiltinVRSplashScreen::BuiltinVRSplashScreen(const VRSplashScreenParameters& parameters, std::unique_ptr<VRSplashSceneObjects> objects)
    : m_Objects(std::move(objects)), m_LoadAsynchronously(parameters.loadAsynchronously), m_Duration(parameters.duration),
      m_FadeDuration(parameters.fadeDuration), m_Distance(parameters.distance), m_LazyFollow(parameters.followMode == 1),
      m_CameraPosition(parameters.cameraPosition), m_BackgroundColor(parameters.backgroundColor), m_QuitOnEscape(parameters.quitOnEscape)
{
    // The camera and root exist from construction on; the quad and the load wait for the first
    // Update.
    m_Objects->CreateCameraAndRoot(m_CameraPosition, m_BackgroundColor);
}

BuiltinVRSplashScreen::~BuiltinVRSplashScreen()
{
    ReleaseLoad();
}

void BuiltinVRSplashScreen::ReleaseLoad()
{
    if (m_Load != nullptr)
        m_Load->Release();
    // Clearing the pointer lets the destructor call this again after Update has already released
    // the load, without a second Release.
    m_Load = nullptr;
}

Vector3f BuiltinVRSplashScreen::QuadSize(int width, int height, float scale, float& aspect)
{
    // Whole-number aspect: a 1536 x 1024 texture shows as a square.
    const int wholeAspect = height != 0 ? width / height : 0;
    aspect = static_cast<float>(wholeAspect);
    // From aspect 2 up the width stays 1 and the height shrinks: 2048 x 1024 gives 1 x 0.5 before
    // scaling.
    const Vector3f size = wholeAspect < 2 ? Vector3f(aspect, 1.0f, 1.0f) : Vector3f(1.0f, 1.0f / aspect, 1.0f);
    return Vector3f(size.x * scale, size.y * scale, 1.0f);
}

void BuiltinVRSplashScreen::BuildQuad(float scale)
{
    VRSplashTexture texture;
    // With no texture there is no quad, yet Update still runs through its timing and loading.
    if (!m_Objects->FindTexture(texture))
        return;
    float aspect = 0.0f;
    const Vector3f size = QuadSize(texture.width, texture.height, scale, aspect);
    // A texture narrower than it is tall has a whole-number aspect of 0: the plug-in gets 0 for
    // its inverse too rather than an infinity.
    const float inverseAspect = aspect != 0.0f ? 1.0f / aspect : 0.0f;
    IVRDevice* device = GetCurrentVRDevice();
    const bool presentedByPlugin =
        device != nullptr && device->CallConfigurationHook392(texture.object, Vector3f(0.0f, 0.0f, -3.0f), size, aspect, 1.0f, inverseAspect);
    const Vector3f position(0.0f, 0.0f, m_Distance);
    if (presentedByPlugin)
    {
        // When the hook returns true the quad gets half its width, so 1 x 0.5 becomes 0.5 x 0.5,
        // and the splash's own camera is turned off.
        m_Objects->BuildQuad(texture, position, Vector3f(size.x * 0.5f, size.y, 1.0f));
        m_Objects->DisableCamera();
    }
    else
    {
        m_Objects->BuildQuad(texture, position, size);
    }
}

void BuiltinVRSplashScreen::ApplyFade(float progress)
{
    // Quad brightness falls from 0.5 and the background from its full colour, alpha included; at
    // progress 0.5 they stand at 0.25 and half the colour.
    const float remaining = 1.0f - progress;
    m_Objects->SetQuadBrightness(0.5f * remaining);
    const ColorRGBAf& c = m_BackgroundColor;
    m_Objects->SetCameraBackground(ColorRGBAf(c.r * remaining, c.g * remaining, c.b * remaining, c.a * remaining));
}

// The first step snaps the root to the head's rotation. Each later one turns it by the fraction
// m_FollowProgress of the angle still left, at most 0.05 per call.
void BuiltinVRSplashScreen::FollowStep(double now, VRSplashTransformCallback transformCallback)
{
    const Quaternionf head = m_Objects->GetCameraRotation();
    const float dt = static_cast<float>(now - m_LastUpdateTime);
    m_LastUpdateTime = now;

    const bool wasInitialised = m_FollowInitialised;
    Quaternionf target = head;
    if (m_FollowInitialised)
    {
        const Quaternionf rootRotation = m_Objects->GetRootRotation();
        // Rounding can put the product of two unit vectors just past one.
        const float cosine = std::clamp(Dot(Forward(head), Forward(rootRotation)), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * kRadiansToDegrees;
        // Outside the dead zone the velocity gains 0.05 per second; inside it loses 0.05 times the
        // angle. With a dt of 0.02, that is +0.001 outside and -0.004 at 4 degrees.
        m_FollowVelocity += dt * (angle < kFollowDeadZoneDegrees ? -kFollowLimit * angle : kFollowLimit);
        m_FollowVelocity = std::clamp(m_FollowVelocity, -kFollowLimit, kFollowLimit);
        m_FollowProgress += dt * m_FollowVelocity;
        if (m_FollowProgress < 0.0f)
        {
            m_FollowProgress = 0.0f;
            // A negative velocity left here would have to be worked off before the next catch-up
            // could begin.
            m_FollowVelocity = 0.0f;
        }
        if (m_FollowProgress > kFollowLimit)
            m_FollowProgress = kFollowLimit;
        target = Slerp(rootRotation, head, m_FollowProgress);
    }
    else
    {
        m_FollowInitialised = true;
    }

    // The splash never rolls with the head.
    Vector3f euler = QuaternionToEuler(Normalize(target), kOrderDefault);
    euler.z = 0.0f;
    target = EulerToQuaternion(euler, kOrderDefault);

    // Must be read before SetRootPose overwrites the root position, since the velocity below needs
    // the old offset.
    const Vector3f previousOffset = m_Objects->GetRootPosition() - m_CameraPosition;
    const Vector3f offset = RotateVectorByQuat(target, Vector3f(0.0f, 0.0f, m_Distance));
    m_Objects->SetRootPose(m_CameraPosition + offset, target);

    if (transformCallback != nullptr)
    {
        // The first step's snap is not reported as motion, and a dt of zero must not become a
        // divisor.
        const Vector3f velocity = wasInitialised && dt > 0.0f ? (offset - previousOffset) / dt : Vector3f(0.0f, 0.0f, 0.0f);
        transformCallback(head, offset, velocity);
    }
}

bool BuiltinVRSplashScreen::Update(VRSplashTransformCallback transformCallback)
{
    // Tested before everything else, so escape ends the splash at any stage, without activating or
    // loading the scene in this call.
    if (m_QuitOnEscape && (s_Environment.isEscapeHeld != nullptr ? s_Environment.isEscapeHeld() : EngineEscapeHeld()))
    {
        if (s_Environment.requestQuit != nullptr)
            s_Environment.requestQuit();
        else
            EngineRequestQuit();
        return false;
    }
    if (!m_Objects->HasCamera())
        return false;

    const double now = Now();
    if (!m_Started)
    {
        BuildQuad(1.0f);
        if (m_LoadAsynchronously && s_Loading.startAsynchronous != nullptr)
            m_Load = s_Loading.startAsynchronous();
        m_StartTime = now;
        m_LastUpdateTime = now;
        // The fade takes up the last part of the duration: a start at 10 with duration 5 and fade
        // 1 fades from 14 to 15.
        m_FadeStart = now + (m_Duration - m_FadeDuration);
        m_FadeEnd = m_FadeStart + m_FadeDuration;
        m_Started = true;
        return true;
    }

    if (m_Showing)
    {
        if (now < m_FadeStart)
        {
            if (m_LazyFollow)
                FollowStep(now, transformCallback);
            return true;
        }
        // A fade of zero length skips the division below and goes straight to the load check.
        if (m_FadeDuration > 0.0)
        {
            // With the fade ending at 15 and lasting 1, a time of 14.25 gives 0.25. Past the end
            // the value exceeds 1 and control falls through.
            const float progress = static_cast<float>(1.0 - (m_FadeEnd - now) / m_FadeDuration);
            if (progress <= 1.0f)
            {
                ApplyFade(progress);
                return true;
            }
        }
        // No load, or no hook to ask, counts as ready. Otherwise the faded splash stays up until
        // the load reports that it is.
        const bool loadReady = m_Load == nullptr || s_Loading.isReady == nullptr || s_Loading.isReady(*m_Load);
        if (!m_LoadAsynchronously || loadReady)
        {
            m_Objects->DestroyRoot();
            m_Showing = false;
        }
        // Returning true even after the root is destroyed leaves the scene's activation to the
        // next call.
        return true;
    }

    IVRDevice* device = GetCurrentVRDevice();
    if (m_LoadAsynchronously)
    {
        if (m_Load != nullptr)
        {
            // Activation is allowed only after the root is gone; further calls come back here
            // until the load is done.
            m_Load->SetAllowSceneActivation(true);
            if (!m_Load->IsDone())
                return true;
        }
        m_Objects->Forget();
        if (device != nullptr)
            device->CallConfigurationHook400();
        ReleaseLoad();
    }
    else
    {
        m_Objects->Forget();
        if (device != nullptr)
            device->CallConfigurationHook400();
        // On this path the scene loads within the final call, after the splash objects and the
        // device hook have been dealt with.
        if (s_Loading.loadSynchronously != nullptr)
            s_Loading.loadSynchronously();
    }
    return false;
}
