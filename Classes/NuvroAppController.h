#pragma once
// The application delegate of the shell: it starts the engine (without graphics at
// launch, with graphics at the first activation), turns the system's lifecycle events
// into engine pause, focus, memory and quit handling, owns the display link that drives
// the frames, and applies the scripts' orientation requests once per frame. Its plain
// functions reach the controller created last. Main thread only.
//
// Lifecycle methods print "-> <method>()" to standard output.

#include <functional>
#include <memory>
#include <string>

#include "Classes/UI/Keyboard/HardwareKeyboard.h"
#include "Classes/UI/NuvroViewController.h"
#include "Platform/UIKit/UIApplicationDelegate.h"

class CADisplayLink;
class Clock;
class DisplayConnection;
class NuvroView;
class RenderPluginDelegate;
class UIView;
class UIViewController;
class UIWindow;
struct CameraFrameCounts;
struct GfxFrameStatsRecord;

// The name UIApplicationMain instantiates; the game's subclass replaces it from its
// static initialiser.
extern const char* AppControllerClassName;

class NuvroAppController : public UIApplicationDelegate, public NuvroViewControllerHost
{
public:
    NuvroAppController();
    ~NuvroAppController() override;
    NuvroAppController(const NuvroAppController&) = delete;
    NuvroAppController& operator=(const NuvroAppController&) = delete;

    static NuvroAppController* Current();

    bool applicationWillFinishLaunchingWithOptions(const UIApplicationLaunchOptions& options) override;
    bool applicationDidFinishLaunchingWithOptions(const UIApplicationLaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidReceiveMemoryWarning() override;
    void applicationWillTerminate() override;
    // Only posts kNuvroOnOpenURL; nothing is opened and no script is called.
    bool applicationOpenURL(const std::string& url, const std::string& sourceApplication) override;

    // An empty hook before the engine's graphics start, for subclasses.
    virtual void preStartNuvro() {}
    void startNuvro();
    void selectRenderingAPI();
    int renderingAPI() const;

    // The window over the main screen, the main view in it and the main display's
    // connection, made at launch; the controller owns the window and the view.
    UIWindow* window() const { return m_Window.get(); }
    NuvroView* nuvroView() const { return m_NuvroView.get(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    // The window over the main screen and the main view for it, at launch.
    void createWindow();
    // The main view for the main screen; subclasses may make another.
    virtual std::unique_ptr<NuvroView> createNuvroView();
    // Native plug-ins hear of the main display's surface through the render delegate
    // (none by default); an empty hook, called once graphics are up, lets subclasses set one.
    virtual void shouldAttachRenderDelegate() {}
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate);

    // Views. Slot 0 of the controllers is the auto-rotating one, slots 1 to 4 the ones
    // locked to orientations 1 to 4; each is made on first use and kept.
    virtual std::unique_ptr<UIViewController> createNuvroViewControllerDefault();
    // Null, with the assertion "bad UIInterfaceOrientation provided", outside 1 to 4.
    virtual std::unique_ptr<UIViewController> createNuvroViewControllerForOrientation(int orientation);
    UIViewController* createRootViewController();
    UIViewController* createRootViewControllerForOrientation(int orientation);
    // The window's root view controller, then whatever each presents.
    UIViewController* topMostController() const;
    virtual void willStartWithViewController(UIViewController* controller);
    virtual void willTransitionToViewController(UIViewController*, UIViewController*) {}
    virtual void didTransitionToViewController(UIViewController* to, UIViewController* from);
    std::unique_ptr<UIView> createSnapshotView() const;
    // The root controller and the launch screen at launch; the game's view in place of
    // the launch screen once the first scene has started.
    void createUI();
    void showGameUI();
    void transitionToViewController(UIViewController* controller);
    void updateAppOrientation(int orientation) override;
    void interfaceWillChangeOrientationTo(int orientation) override;
    void interfaceDidChangeOrientationFrom(int orientation) override;
    UIViewController* rootViewController() const override { return m_RootController; }
    void startKeyboardReorientation() override;
    void finishKeyboardReorientation() override;
    void executeForEveryViewController(const std::function<void(UIViewController&)>& block);
    void notifyHideHomeButtonChange();
    void notifyDeferSystemGesturesChange();
    void checkOrientationRequest();
    void orientInterface(int orientation);
    void orientNuvro(int orientation) { orientInterface(orientation); }
    UIView* rootView() const { return m_RootView; }
    int interfaceOrientation() const { return m_CurrentOrientation; }
    // The slot of the controller holding the view, -1 before there is one.
    int rootControllerSlot() const;
    int transitionCount() const { return m_Transitions; }
    // The device turned: an auto-rotating interface follows it when the orientation is
    // allowed.
    void deviceDidRotate();
    HardwareKeyboard& hardwareKeyboard() { return m_Keyboard; }

    // Frame driver.
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    // -1 or 0 ask for the default rate (the script target, else 30).
    void callbackFramerateChange(int framesPerSecond);
    // The device is up: the display surfaces are set up for the API and the main
    // display's surface is built.
    void callbackGfxInited();
    // A frame is ready: the displays present it, unless a frame the shell draws for
    // itself or a frame while inactive.
    void callbackPresent(const GfxFrameStatsRecord* stats);
    // The device's counts of the last frame it presented, and what the cameras culled for
    // it (zero before the first).
    static const GfxFrameStatsRecord& LastPresentedFrameStats();
    static const CameraFrameCounts& LastPresentedCameraCounts();
    bool isGfxReady() const { return m_GfxReady; }
    bool isTouchPumping() const { return m_TouchPumping; }
    int displayLinkFramesPerSecond() const;
    bool isEngineReady() const { return m_EngineReady; }
    bool didResignActive() const { return m_DidResignActive; }

    // Called instead of ending the process when the scripts quit.
    std::function<void()> quitHandler;
    // The scripts asked to quit (or only to shut down): the display link and the engine
    // stop, so that no tick reaches a stopped engine; a quit then ends the process with
    // status 0 unless a quit handler is set.
    void ShutdownAfterScriptRequest(bool quit);

    // The clock the display link runs on: the steady clock by default, or a virtual one
    // (the wait function moves it on). Before createDisplayLink.
    static void SetDisplayClock(Clock* clock, void (*wait)(double seconds, void* userData), void* userData);
    // After each engine frame the shell ran (the launcher counts and logs frames).
    static void SetFrameObserver(std::function<void()> observer);

protected:
    // Carries the URL to the scripts' URL handler ("!URLSchemeHandler", "OnOpenWithUrl").
    static void SendURLToScripts(const std::string& url);

private:
    // One engine frame on the main display: its context is current for the frame.
    void RunEngineFrame();
    void RunMainDisplayFrame();
    void InstallRenderingCallbacks();
    void QuitStep();
    // The view fills the window as the interface shows it; a new size rebuilds the
    // surface once the rotation is over.
    void LayOutRootView();

    CADisplayLink* m_DisplayLink = nullptr;
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<NuvroView> m_NuvroView;
    UIView* m_RootView = nullptr;
    UIViewController* m_RootController = nullptr;
    std::unique_ptr<UIViewController> m_ViewControllerForOrientation[5];
    DisplayConnection* m_MainDisplay = nullptr;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    HardwareKeyboard m_Keyboard;
    bool m_EngineReady = false;
    bool m_GfxReady = false;
    bool m_StartScheduled = false;
    bool m_DidResignActive = false;
    bool m_WasPausedAtResign = false;
    bool m_TouchPumping = false;
    bool m_SkipPresent = false;
    bool m_RenderingAPISelected = false;
    bool m_BatchMode = false;
    int m_CurrentOrientation = 1;
    int m_Transitions = 0;
};

// The shell's notifications ("kNuvroOnOpenURL", ...): observers hear the name and the
// user-info entries as "key=value" texts.
typedef void (*AppNotificationObserver)(const char* name, const std::string& userInfo);
void SetAppNotificationObserver(AppNotificationObserver observer);
void NuvroPostAppNotification(const char* name, const std::string& userInfo);

// The engine's callbacks (NuvroGfxInitedCallback, NuvroPresentContextCallback,
// NuvroFramerateChangeCallback of the display manager) reach the controller created last.
// The engine's frame: the player loop once the first scene is ready; a script quit
// request shuts the engine down and ends the process (or calls the quit handler).
void NuvroRunFrame();
void NuvroRunFrameEx(bool batchMode);
