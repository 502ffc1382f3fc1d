#include "Classes/PlayerDevice.h"

#include <cmath>
#include <csignal>
#include <string>

#include "Classes/NuvroShell.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
ScreenManagerIPhone* s_ScreenManager = nullptr;

const char* OrientationName(int32_t orientation)
{
    switch (orientation)
    {
        case kPortrait: return "portrait";
        case kPortraitUpsideDown: return "portrait upside down";
        case kLandscapeLeft: return "landscape left";
        case kLandscapeRight: return "landscape right";
        default: return "unknown orientation";
    }
}

// The off-screen view turns to a requested orientation at once, as the view layer does at
// its next frame; auto-rotation keeps the way the device is held.
int32_t TakeOrientationRequest(int32_t current)
{
    if (!NuvroHasOrientationRequest())
        return current;
    const int32_t requested = NuvroRequestedScreenOrientation();
    NuvroOrientationRequestProcessed();
    return requested >= kPortrait && requested <= kLandscapeRight ? requested : current;
}

// The orientation the view starts in: the one a pending request names; under
// auto-rotation the way the device is held (device landscape left, 3, is the interface's
// landscape right, 4, and the other way round), else portrait. The request itself stays
// pending for the view controller, which builds the root controller from it and takes it
// at the first frame.
int32_t StartOrientation()
{
    const int32_t requested = NuvroRequestedScreenOrientation();
    if (NuvroHasOrientationRequest() && requested >= kPortrait && requested <= kLandscapeRight)
        return requested;
    const int held = UIDevice::currentDevice().orientation();
    return held == 3 ? kLandscapeRight : held == 4 ? kLandscapeLeft : kPortrait;
}

// The view's surface report: the main screen in pixels, turned to the orientation.
void ReportViewSurface(int32_t orientation)
{
    UIScreen& screen = UIScreen::mainScreen();
    uint32_t width = uint32_t(std::lround(screen.width() * screen.scale()));
    uint32_t height = uint32_t(std::lround(screen.height() * screen.scale()));
    if (orientation == kLandscapeLeft || orientation == kLandscapeRight)
        std::swap(width, height);
    const int32_t current = NuvroUpdateScreenSize(width, height, orientation);
    PrintConsole("Screen %dx%d, %s, %.0f dpi\n", s_ScreenManager->GetWidth(), s_ScreenManager->GetHeight(), OrientationName(current),
                 double(s_ScreenManager->GetDPI()));
}

const char* TextOrNone(const char* text)
{
    return text != nullptr && text[0] != '\0' ? text : "(none)";
}
} // namespace

bool PlayerLoadDeviceProfile(const core::string& path, core::string& error)
{
    DeviceProfile profile;
    std::string reason;
    if (!LoadDeviceProfile(std::string(path.c_str(), path.size()), profile, reason))
    {
        error = core::string(reason.c_str(), kMemString);
        return false;
    }
    SetDeviceProfile(profile);
    // Device facts read before this belonged to the default device.
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
    return true;
}

void PlayerSetScreenSize(int width, int height)
{
    // A wide size is the device's portrait screen held in landscape: the main screen is
    // described portrait, as it always is, and the interface's landscape shows it
    // width x height.
    const bool wide = width > height;
    DeviceProfile profile = GetDeviceProfile();
    profile.screenWidth = float(wide ? height : width);
    profile.screenHeight = float(wide ? width : height);
    profile.scale = 1.0f;
    profile.safeAreaTop = profile.safeAreaLeft = profile.safeAreaBottom = profile.safeAreaRight = 0.0f;
    SetDeviceProfile(profile);
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
    // Device landscape right (4) is the interface's landscape (3): the application starts
    // in it where the interface allows it, and auto-rotation then stays with it.
    if (wide)
    {
        UIDevice::currentDevice().SetOrientationForTests(4);
        UIWindow::SetInitialInterfaceOrientation(3);
    }
}

void PlayerStartDeviceServices()
{
    NuvroResetInputOptions();
    // A peer that closes its end of a socket must not end the game.
    signal(SIGPIPE, SIG_IGN);
    InstallDeviceSystemInformationCalls();
    // The start continues without crash reports: the kit prints why it could not start.
    if (CrashReporter::StartCrashReporting())
        PrintConsole("CrashReporter: initialized\n");
    if (s_ScreenManager == nullptr)
    {
        s_ScreenManager = new ScreenManagerIPhone();
        SetScreenManager(s_ScreenManager);
    }
    PrintConsole("Device %s (%s %s), language %s, %d processors, %llu MB\n", TextOrNone(NuvroGetDeviceModel()), TextOrNone(NuvroGetSystemName()),
                 TextOrNone(NuvroGetSystemVersion()), TextOrNone(NuvroGetPreferredLanguage()), systeminfo::GetProcessorCount(),
                 static_cast<unsigned long long>(NuvroGetPhysicalMemoryMB()));
}

void PlayerApplyScreenSettings()
{
    if (s_ScreenManager == nullptr)
        return;
    if (const PlayerSettings* settings = GetPlayerSettings())
        ApplyOrientationSettings(*s_ScreenManager, settings->m_AllowedAutorotateToPortrait, settings->m_AllowedAutorotateToPortraitUpsideDown,
                                 settings->m_AllowedAutorotateToLandscapeLeft, settings->m_AllowedAutorotateToLandscapeRight,
                                 settings->m_DefaultScreenOrientation);
    ReportViewSurface(StartOrientation());
}

void PlayerReportViewSurface(int32_t orientation)
{
    if (s_ScreenManager != nullptr)
        ReportViewSurface(orientation);
}

void PlayerRepaint()
{
    if (s_ScreenManager != nullptr && NuvroHasOrientationRequest())
    {
        const int32_t current = GetIosScreenState().currentOrientation;
        const int32_t turned = TakeOrientationRequest(current);
        if (turned != current)
            ReportViewSurface(turned);
    }
    ProcessShellRequests();
}

void PlayerInstallPlatformEvents()
{
    PlatformEventHandlers handlers = GetPlatformEventHandlers();
    handlers.displaysChanged = &NuvroDisplaysChanged;
    SetPlatformEventHandlers(&handlers);
    InstallPlatformEventsPlayerLoopCallback();
}

void PlayerStopDeviceServices()
{
    RemovePlatformEventsPlayerLoopCallback();
    SetPlatformEventHandlers(nullptr);
    ResetPlatformEvents();
    if (s_ScreenManager != nullptr)
    {
        SetScreenManager(nullptr);
        delete s_ScreenManager;
        s_ScreenManager = nullptr;
        ResetIosScreenState();
    }
    // Crash reporting stays on to the end: a crash while the engine shuts down is reported
    // as any other.
    ResetSystemInformationCalls();
}
