#include "Platform/UIKit/UIDevice.h"

#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIAlertController.h"

#include <algorithm>
#include <memory>

#include "Platform/Foundation/NSNotificationCenter.h"

namespace
{
NSStringRef TextOrNil(const std::string& text)
{
    return text.empty() ? nullptr : FoundationObject::StringWithUTF8String(text.c_str());
}
}

UIDevice& UIDevice::currentDevice()
{
    static UIDevice s_Device;
    return s_Device;
}

NSStringRef UIDevice::name()
{
    return TextOrNil(GetDeviceProfile().name);
}

NSStringRef UIDevice::systemName()
{
    return TextOrNil(GetDeviceProfile().systemName);
}

NSStringRef UIDevice::systemVersion()
{
    return TextOrNil(GetDeviceProfile().systemVersion);
}

NSStringRef UIDevice::identifierForVendor()
{
    return TextOrNil(GetDeviceProfile().vendorIdentifier);
}

int UIDevice::orientation()
{
    return m_NotificationStarts > 0 ? m_Orientation : 0;
}

bool UIDevice::isGeneratingDeviceOrientationNotifications()
{
    return m_NotificationStarts > 0;
}

void UIDevice::beginGeneratingDeviceOrientationNotifications()
{
    ++m_NotificationStarts;
}

void UIDevice::endGeneratingDeviceOrientationNotifications()
{
    if (m_NotificationStarts > 0)
        --m_NotificationStarts;
}

void UIDevice::SetOrientationForTests(int orientation)
{
    m_Orientation = orientation;
}

void UIDevice::ResetForTests()
{
    m_NotificationStarts = 0;
    m_Orientation = 1;
}

UIScreen& UIScreen::mainScreen()
{
    static UIScreen s_Screen;
    return s_Screen;
}

int UIScreen::forceTouchCapability()
{
    return GetDeviceProfile().forceTouch ? 2 : 1;
}

int UIScreen::displayGamut()
{
    return GetDeviceProfile().displayGamut;
}

int UIScreen::maximumFramesPerSecond()
{
    return GetDeviceProfile().maximumFramesPerSecond;
}

float UIScreen::scale()
{
    return m_External ? m_Scale : GetDeviceProfile().scale;
}

float UIScreen::width()
{
    return m_External ? m_Width : GetDeviceProfile().screenWidth;
}

float UIScreen::height()
{
    return m_External ? m_Height : GetDeviceProfile().screenHeight;
}

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

static std::vector<std::unique_ptr<UIScreen>>& ExternalScreens()
{
    static std::vector<std::unique_ptr<UIScreen>> s_Screens;
    return s_Screens;
}

std::vector<UIScreen*> UIScreen::screens()
{
    std::vector<UIScreen*> result{&mainScreen()};
    for (const std::unique_ptr<UIScreen>& screen : ExternalScreens())
        result.push_back(screen.get());
    return result;
}

float UIScreen::nativeScale()
{
    return scale();
}

// An external screen's current mode is half its preferred size until it is switched, as a
// television that starts on a lower mode.
float UIScreen::currentModeWidth()
{
    float preferred = width() * scale();
    return !m_External || m_OnPreferredMode ? preferred : preferred / 2.0f;
}

float UIScreen::currentModeHeight()
{
    float preferred = height() * scale();
    return !m_External || m_OnPreferredMode ? preferred : preferred / 2.0f;
}

UIScreen* UIScreen::ConnectScreenForTests(float width, float height, float scale)
{
    std::unique_ptr<UIScreen> screen(new UIScreen());
    screen->m_External = true;
    screen->m_Width = width;
    screen->m_Height = height;
    screen->m_Scale = scale;
    UIScreen* result = screen.get();
    ExternalScreens().push_back(std::move(screen));
    NSNotificationCenter::defaultCenter().postNotification(UIScreenDidConnectNotification, result);
    return result;
}

void UIScreen::DisconnectScreenForTests(UIScreen* screen)
{
    std::vector<std::unique_ptr<UIScreen>>& list = ExternalScreens();
    auto found = std::find_if(list.begin(), list.end(), [screen](const std::unique_ptr<UIScreen>& entry) { return entry.get() == screen; });
    if (found == list.end())
        return;
    std::unique_ptr<UIScreen> owned = std::move(*found);
    list.erase(found);
    NSNotificationCenter::defaultCenter().postNotification(UIScreenDidDisconnectNotification, owned.get());
}

void UIScreen::DisconnectAllScreensForTests()
{
    while (!ExternalScreens().empty())
        DisconnectScreenForTests(ExternalScreens().back().get());
}

UIApplication& UIApplication::sharedApplication()
{
    static UIApplication s_Application;
    return s_Application;
}

bool UIApplication::openURL(const std::string& url)
{
    if (url.empty())
        return false;
    m_OpenedURLs.push_back(url);
    return true;
}

void UIApplication::presentFromRootViewController(UIAlertController& alert)
{
    alert.DidPresent();
}

void UIApplication::ResetForTests()
{
    m_IdleTimerDisabled = false;
    m_StatusBarOrientation = 1;
    m_OpenedURLs.clear();
}
