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

    // Every attached screen: the main one first, then external ones in connection order.
    static std::vector<UIScreen*> screens();
    // The scale of the screen's pixels to points (the main screen's: the profile's).
    float nativeScale();
    // The current and preferred display modes' sizes in pixels; an external screen starts
    // on a mode other than its preferred one until the current mode is set.
    float currentModeWidth();
    float currentModeHeight();
    void setCurrentModeToPreferred() { m_OnPreferredMode = true; }
    // UIScreenOverscanCompensation: 0 scale, 1 inset bounds, 2 none.
    int overscanCompensation() const { return m_OverscanCompensation; }
    void setOverscanCompensation(int compensation) { m_OverscanCompensation = compensation; }

    // External screens come and go with these (tests and the player's input timeline);
    // each posts its notification with the screen as object, and a disconnected screen
    // is freed after its notification.
    static UIScreen* ConnectScreenForTests(float width, float height, float scale);
    static void DisconnectScreenForTests(UIScreen* screen);
    static void DisconnectAllScreensForTests();

private:
    bool m_External = false;
    float m_Width = 0.0f, m_Height = 0.0f, m_Scale = 1.0f;
    bool m_OnPreferredMode = false;
    int m_OverscanCompensation = 0;
};

// The application's lifecycle notifications, posted with the application as object.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationWillTerminateNotification;

extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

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
    // The interface orientation the status bar is laid out for (1 to 4).
    int statusBarOrientation() const { return m_StatusBarOrientation; }
    void setStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }

    void ResetForTests();

private:
    bool m_IdleTimerDisabled = false;
    int m_StatusBarOrientation = 1;
    std::vector<std::string> m_OpenedURLs;
};
