/*
 * Answers the shell's questions from the player settings, works out a fallback frame rate, and
 * passes URL, joystick and alert requests on to UIKit or an installed provider. The settings
 * readers share one helper that looks the settings up at each call, so a changed setting shows at
 * the next query.
 */
#include "PlatformDependent/iPhonePlayer/ShellQueries.h"

#include <cmath>
#include <memory>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
ConnectedControllerNamesProvider s_ControllerNames = nullptr;

// The reader runs only when settings exist, so the lambdas passed in need no null check of their
// own.
template <typename T, typename Read>
T Setting(T fallback, Read read)
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? read(*settings) : fallback;
}

// The mode is a set of bits, one per screen edge. Mode 6 is 2 + 4, so it defers left and bottom;
// without settings the mode counts as 0 and no edge defers.
bool DeferGestureBit(int32_t bit)
{
    return (Setting<int32_t>(0, [](const PlayerSettings& s) { return s.m_DeferSystemGesturesMode; }) & bit) != 0;
}
}

bool NuvroGetUseOSAutorotation()
{
    return Setting(true, [](const PlayerSettings& s) { return s.m_UseOSAutorotation; });
}

int32_t NuvroGetActivityIndicatorStyle()
{
    return Setting<int32_t>(-1, [](const PlayerSettings& s) { return s.m_IosShowActivityIndicatorOnLoading; });
}

int32_t NuvroGetAccelerometerFrequency()
{
    return Setting<int32_t>(60, [](const PlayerSettings& s) { return s.m_AccelerometerFrequency; });
}

bool NuvroIsAccelerometerEnabled()
{
    // Without settings the frequency is 60, so the accelerometer counts as enabled.
    return NuvroGetAccelerometerFrequency() > 0;
}

bool NuvroUsesCustomAppBackgroundBehavior()
{
    return Setting(false, [](const PlayerSettings& s) { return s.m_IosUseCustomAppBackgroundBehavior; });
}

bool NuvroDeferSystemGesturesTop()
{
    return DeferGestureBit(1);
}

bool NuvroDeferSystemGesturesLeft()
{
    return DeferGestureBit(2);
}

bool NuvroDeferSystemGesturesBottom()
{
    return DeferGestureBit(4);
}

bool NuvroDeferSystemGesturesRight()
{
    return DeferGestureBit(8);
}

bool NuvroHideHomeButton()
{
    return Setting(false, [](const PlayerSettings& s) { return s.m_HideHomeButton; });
}

int32_t NuvroFallbackFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    if (target > 0)
        return target;
    const IVRDevice* device = GetIVRDevice();
    if (device != nullptr && !device->HasOwnFrameRate())
    {
        // Converting a float outside int32 is undefined, so the range is tested before the cast.
        // The upper bound is 2^31 with a strict comparison because 2147483647 has no exact float.
        const float rate = device->GetRefreshRate();
        // A rate that is no number or beyond int32 gives the default instead.
        if (std::isfinite(rate) && rate > -2147483648.0f && rate < 2147483648.0f)
            return static_cast<int32_t>(rate);
    }
    return 30;
}

// One space or control byte drops the whole request. The cast matters where char is signed: UTF-8
// bytes from 0x80 up would be negative and count as below the space.
void NuvroOpenURL(const core::string& url)
{
    // URLWithString: answers nil for an empty text or one with spaces or control bytes.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ')
            return;
    UIApplication::sharedApplication().openURL(std::string(url.c_str(), url.size()));
}

void NuvroGetJoystickNames(dynamic_array<core::string>& names)
{
    // Cleared before the provider is looked at, so old entries go even when none is installed.
    names.clear();
    if (s_ControllerNames != nullptr)
        s_ControllerNames(names);
}

void SetConnectedControllerNamesProvider(ConnectedControllerNamesProvider provider)
{
    s_ControllerNames = provider;
}

void NuvroShowDebugAlert(const char* message, void (*callback)())
{
    // Shared with the action's closure, so the flag stays valid for as long as either side holds
    // it.
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    std::shared_ptr<UIAlertController> alert = UIAlertController::alertControllerWithTitle("Debug", message != nullptr ? message : "", 1);
    alert->addAction({"Ok", 0, [answered] { *answered = true; }});
    UIApplication::sharedApplication().presentFromRootViewController(*alert);
    // The tap is delivered by the run loop, so this loop could not end without turning it. The
    // callback comes before each slice, including the one that brings the answer.
    while (!*answered)
    {
        if (callback != nullptr)
            callback();
        NSRunLoop::currentRunLoop().runUntilDate(0.1);
    }
}
