#pragma once
// The current device, the main screen and the shared application, answering from the
// device profile (DeviceProfile.h). Texts the profile leaves empty answer nil.

#include <string>
#include <vector>

#include "Platform/Foundation/FoundationObject.h"

class UIDevice
{
public:
    static UIDevice& currentDevice();

    NSStringRef name();
    NSStringRef systemName();
    NSStringRef systemVersion();
    // The identifierForVendor's UUIDString.
    NSStringRef identifierForVendor();

    // UIDeviceOrientation: 0 unknown until notifications run, then the staged one
    // (1 portrait by default).
    int orientation();
    bool isGeneratingDeviceOrientationNotifications();
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    // Tests turn the device.
    void SetOrientationForTests(int orientation);
    void ResetForTests();

private:
    int m_NotificationStarts = 0;
    int m_Orientation = 1;
};

class UIScreen
{
public:
    static UIScreen& mainScreen();
    // UIForceTouchCapability: 1 unavailable, 2 available.
    int forceTouchCapability();
    // UIDisplayGamut: 0 sRGB, 1 P3.
    int displayGamut();
    int maximumFramesPerSecond();
    float scale();
    // Bounds in points, portrait.
    float width();
    float height();
};

class UIAlertController;

class UIApplication
{
public:
    static UIApplication& sharedApplication();

    bool isIdleTimerDisabled() { return m_IdleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    // Records the URL; the empty text (a nil URL) opens nothing and answers false.
    bool openURL(const std::string& url);
    const std::vector<std::string>& OpenedURLsForTests() const { return m_OpenedURLs; }

    // The root view controller of the delegate's window presents the alert; what the
    // alert does next is scripted (UIAlertController.h).
    void presentFromRootViewController(UIAlertController& alert);

    void ResetForTests();

private:
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};
