#include "Platform/UIKit/UIDevice.h"

#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIAlertController.h"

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
    return GetDeviceProfile().scale;
}

float UIScreen::width()
{
    return GetDeviceProfile().screenWidth;
}

float UIScreen::height()
{
    return GetDeviceProfile().screenHeight;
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
    m_OpenedURLs.clear();
}
