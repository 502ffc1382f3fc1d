/*
 * Runs the application's life cycle: launch builds the window, view and main display, the first
 * activation starts the engine on the next run loop turn, and display link ticks then drive the
 * frames. A tick goes through repaint, RunEngineFrame and RunMainDisplayFrame to NuvroRunFrameEx,
 * which also carries out quit and shutdown requests. Engine callbacks come back through free
 * functions that look up s_Current, so they must be installed before graphics launch.
 * m_EngineReady gates frames, while m_SkipPresent and m_DidResignActive hold back presenting. View
 * controllers are cached by orientation, and one root view is handed between them.
 */
#include "Classes/NuvroAppController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Classes/FrameDriver.h"
#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Classes/Nuvro/Video/MediaVideoPlayer.h"
#include "Classes/NuvroShell.h"
#include "Classes/PlayerDevice.h"
#include "Classes/RenderingAPI.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/Keyboard/KeyboardDelegate.h"
#include "Classes/UI/LaunchScreen.h"
#include "Classes/UI/NuvroViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Base/Clock.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/NativeMessages.h"
#include "Runtime/Camera/CameraFrameCounts.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CommandLine.h"
#include "Application/Player/PlayerRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/SystemInformation.h"

const char* AppControllerClassName = "NuvroAppController";

namespace
{
// Reads the leading integer alone: "10.3.1" gives 10 and false, "11.0" gives 11 and true. A null
// version counts as older than 11.
bool SystemVersionAtLeast11()
{
    const char* version = NuvroGetSystemVersion();
    return version != nullptr && std::atoi(version) >= 11;
}

// What the launch screen learns of the device: the stand-in device is a phone.
LaunchScreenDevice LaunchScreenDeviceNow(UIScreen& screen, int interfaceOrientation)
{
    LaunchScreenDevice device;
    device.idiom = 0;
    device.supportsUpsideDown = NuvroDeviceSupportsUpsideDown();
    device.osVersionAtLeast11 = SystemVersionAtLeast11();
    device.screenWidth = screen.width();
    device.screenHeight = screen.height();
    device.screenScale = screen.scale();
    device.screenScaleFactor = ScreenScaleFactor(screen);
    device.interfaceOrientation = interfaceOrientation;
    return device;
}

// A plain pointer that owns nothing. The constructor sets it and the destructor clears it only if
// it still names the controller being destroyed, so every user checks it for null.
NuvroAppController* s_Current = nullptr;
// These two records are static rather than members, so the last presented values can be read
// without a controller and outlive the one that wrote them.
GfxFrameStatsRecord s_LastPresentedFrameStats;
CameraFrameCounts s_LastPresentedCameraCounts;
// The file the view-handling assertions name.
const char* const kViewHandlingFile = "Classes/UI/NuvroAppController+ViewHandling";
Clock* s_DisplayClock = nullptr;
void (*s_DisplayWait)(double, void*) = nullptr;
void* s_DisplayWaitUserData = nullptr;
std::function<void()> s_FrameObserver;
AppNotificationObserver s_NotificationObserver = nullptr;
// A screen that does not answer its maximum refreshes 60 times a second.
constexpr int kDisplayMaximum = 60;

// The constructor of the static instance below does the registration during static initialization,
// so the class can be created by name without other code here calling anything. The factory
// returns a new object that the caller receives as a raw pointer.
struct BaseClassRegistration
{
    BaseClassRegistration()
    {
        RegisterApplicationDelegateClass("NuvroAppController", []() -> UIApplicationDelegate* { return new NuvroAppController(); });
    }
} s_BaseClassRegistration;

// The pointer must be the same NuvroAppController* that createDisplayLink handed to setTarget.
// Passing a pointer to one of its base classes would make this cast from void* wrong.
void FireDisplayLink(void* controller)
{
    static_cast<NuvroAppController*>(controller)->repaintDisplayLink();
}

bool IsGLESRenderingAPI(int api)
{
    return api == apiOpenGLES2 || api == apiOpenGLES3;
}

// The engine's rendering callbacks go to the controller created last.
void ControllerGfxInited()
{
    if (s_Current != nullptr)
        s_Current->callbackGfxInited();
}

void ControllerPresent(const GfxFrameStatsRecord* stats)
{
    if (s_Current != nullptr)
        s_Current->callbackPresent(stats);
}

void ControllerFramerateChange(int32_t framesPerSecond)
{
    if (s_Current != nullptr)
        s_Current->callbackFramerateChange(framesPerSecond);
}

// The scripts' indicator shows over the main view of the controller created last.
void ControllerStartActivityIndicator()
{
    if (s_Current != nullptr)
        NuvroStartActivityIndicator(s_Current->nuvroView());
}
} // namespace

// A second controller takes over both global roles from the first, which is why the destructor
// compares before it clears either of them.
NuvroAppController::NuvroAppController()
{
    s_Current = this;
    SetNuvroViewControllerHost(this);
}

// The display link goes first because its target is this object. The global callbacks are reset
// only when no later controller has taken over, since otherwise they serve that one.
NuvroAppController::~NuvroAppController()
{
    destroyDisplayLink();
    if (GetNuvroViewControllerHost() == this)
        SetNuvroViewControllerHost(nullptr);
    if (s_Current == this)
    {
        s_Current = nullptr;
        SetActivityIndicatorCalls(ActivityIndicatorCalls());
        SetShellRenderingCallbacks(ShellRenderingCallbacks());
        SetNuvroViewFrameHooks(NuvroViewFrameHooks());
    }
    // The touch code holds a bare pointer to the view, and the view is destroyed with the members
    // after this body. A main view set by another controller is left alone.
    if (m_NuvroView != nullptr && GetTouchMainView() == m_NuvroView.get())
        SetTouchMainView(nullptr);
    // The main display keeps no pointer to a window or view that goes with the controller.
    if (m_MainDisplay != nullptr && DisplayManager::InstanceIfCreated() != nullptr && DisplayManager::Instance().mainDisplay() == m_MainDisplay)
        m_MainDisplay->createWithWindow(nullptr, nullptr);
}

NuvroAppController* NuvroAppController::Current()
{
    return s_Current;
}

bool NuvroAppController::applicationWillFinishLaunchingWithOptions(const UIApplicationLaunchOptions& options)
{
    // The user info is empty when the launch carried no URL, so an observer can tell that case
    // from a line beginning "url=".
    NuvroPostAppNotification("kNuvroWillFinishLaunchingWithOptions", options.url.empty() ? std::string() : "url=" + options.url);
    return true;
}

// The order matters. The rendering API is selected before renderingAPI() is asked for it, the
// window and view exist before the display and createUI use them, and the callbacks are installed
// before startNuvro creates the graphics device. The device itself is not made here but after the
// first activation.
bool NuvroAppController::applicationDidFinishLaunchingWithOptions(const UIApplicationLaunchOptions&)
{
    std::printf("-> applicationDidFinishLaunching()\n");
    UIDevice& device = UIDevice::currentDevice();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();
    NuvroLaunchNoGraphics(NSBundle::mainBundle().bundlePath().c_str());
    selectRenderingAPI();
    NuvroRenderingView::InitializeForAPI(renderingAPI());
    // The window over the main screen, the main view for it and the display manager,
    // whose main display renders into that view once graphics are up.
    createWindow();
    m_MainDisplay = DisplayManager::Initialize().mainDisplay();
    if (m_MainDisplay != nullptr)
        m_MainDisplay->createWithWindow(m_Window.get(), m_NuvroView.get());
    InstallRenderingCallbacks();
    createUI();
    preStartNuvro();
    KeyboardDelegate::Initialize();
    InstallShellKeyboardController();
    // Full-screen movies play through the platform media player.
    InstallMediaVideoPlayer();
    return true;
}

// Before the engine is ready the first activation schedules the start, and m_StartScheduled keeps
// a second activation from queuing another. Afterwards an activation undoes only a pause made on
// resigning: if the player was already paused at that time, m_WasPausedAtResign is true and it
// stays paused.
void NuvroAppController::applicationDidBecomeActive()
{
    std::printf("-> applicationDidBecomeActive()\n");
    if (m_EngineReady)
    {
        if (NuvroIsPaused() && !m_WasPausedAtResign)
        {
            NuvroDidBecomeActive();
            NuvroPause(0);
        }
        NuvroSetFocus(true);
    }
    else if (!m_StartScheduled)
    {
        // After this activation has been handled, on the next turn of the run loop.
        m_StartScheduled = true;
        // The block captures the bare controller pointer, so the controller has to exist until the
        // run loop gets to it.
        UIMainRunLoop::shared().dispatchAsync([this] { startNuvro(); });
    }
    // While this flag is set, ticks run no frame and callbackPresent shows nothing, so clearing it
    // lets both resume.
    m_DidResignActive = false;
}

void NuvroAppController::applicationWillResignActive()
{
    std::printf("-> applicationWillResignActive()\n");
    if (m_EngineReady)
    {
        NuvroSetFocus(false);
        // Recorded before this method pauses anything. Read after NuvroPause(1) it would always
        // look like a pause of the game's own, and the next activation would not resume.
        m_WasPausedAtResign = NuvroIsPaused();
        const PlayerSettings* settings = GetPlayerSettings();
        // Missing settings count as the default behaviour, which pauses. With the custom behaviour
        // on, the player is not paused here, yet display link ticks still run no frames because
        // m_DidResignActive is set below.
        if (!m_WasPausedAtResign && (settings == nullptr || !settings->m_IosUseCustomAppBackgroundBehavior))
        {
            // One more frame delivers the queued pause event to the scripts.
            NuvroWillResignActive();
            // This has to come before NuvroPause(1), as repaint runs no engine frame while paused,
            // and before m_DidResignActive is set, as the frame would then not be presented.
            repaint();
            NuvroPause(1);
        }
    }
    m_DidResignActive = true;
}

void NuvroAppController::applicationDidEnterBackground()
{
    std::printf("-> applicationDidEnterBackground()\n");
}

void NuvroAppController::applicationWillEnterForeground()
{
    std::printf("-> applicationWillEnterForeground()\n");
    if (m_EngineReady && m_NuvroView != nullptr)
        m_NuvroView->recreateRenderingSurfaceIfNeeded();
}

void NuvroAppController::applicationDidReceiveMemoryWarning()
{
    std::printf("WARNING -> applicationDidReceiveMemoryWarning()\n");
    NuvroMemoryWarning();
}

// The link is destroyed and m_EngineReady cleared before the shutdown, so no tick or late frame
// request can enter an engine being taken down. Sensors and keyboard are released even if the
// engine never started.
void NuvroAppController::applicationWillTerminate()
{
    std::printf("-> applicationWillTerminate()\n");
    if (m_EngineReady)
    {
        destroyDisplayLink();
        m_EngineReady = false;
        NuvroShutdown();
    }
    StopClassicSensors();
    KeyboardDelegate::Destroy();
}

bool NuvroAppController::applicationOpenURL(const std::string& url, const std::string& sourceApplication)
{
    // The URL is text for whoever observes the notification; nothing opens it.
    PrintConsole("openURL %s: posted kNuvroOnOpenURL\n", url.c_str());
    // The user info holds one key=value pair per line. The sourceApplication line is left out when
    // no application was named.
    std::string userInfo = "url=" + url;
    if (!sourceApplication.empty())
        userInfo += "\nsourceApplication=" + sourceApplication;
    NuvroPostAppNotification("kNuvroOnOpenURL", userInfo);
    return true;
}

// Graphics come first because the display list and the first scene build on them. showGameUI then
// draws the first frames itself, and the display link is created after that, so regular ticks
// begin only once the game's interface is in place.
void NuvroAppController::startNuvro()
{
    if (m_EngineReady)
    {
        DebugStringToFile("[NuvroAppController startNuvro:] called after Nuvro has been initialized", __FILE__, __LINE__, kLogModeAssert);
        return;
    }
    // The device's creation calls back into callbackGfxInited.
    NuvroLaunchGraphics();
    DisplayManager::Instance().updateDisplayListCacheInNuvro();
    NuvroLoadFirstScene();
    showGameUI();
    createDisplayLink();
    NuvroSetFocus(true);
}

void NuvroAppController::selectRenderingAPI()
{
    if (m_RenderingAPISelected)
    {
        DebugStringToFile("[NuvroAppController selectRenderingApi] called twice", __FILE__, __LINE__, kLogModeAssert);
        return;
    }
    m_RenderingAPISelected = true;
    SelectRenderingAPI();
}

std::unique_ptr<NuvroView> NuvroAppController::createNuvroView()
{
    return NuvroView::initFromMainScreen();
}

// callbackGfxInited calls shouldAttachRenderDelegate just before it uses m_RenderDelegate, so a
// delegate set from there is still told of the main display. One set later misses that
// mainDisplayInited call.
void NuvroAppController::setRenderDelegate(RenderPluginDelegate* delegate)
{
    m_RenderDelegate = delegate;
    NuvroSetRenderDelegate(delegate);
}

// None of these callbacks captures a controller. Each looks up s_Current when it is called, so it
// does nothing, or answers false, once the controller is gone.
void NuvroAppController::InstallRenderingCallbacks()
{
    ShellRenderingCallbacks callbacks;
    callbacks.gfxInited = &ControllerGfxInited;
    callbacks.present = &ControllerPresent;
    callbacks.framerateChange = &ControllerFramerateChange;
    SetShellRenderingCallbacks(callbacks);
    ActivityIndicatorCalls indicator;
    indicator.start = &ControllerStartActivityIndicator;
    indicator.stop = &NuvroStopActivityIndicator;
    SetActivityIndicatorCalls(indicator);
    NuvroViewFrameHooks hooks;
    hooks.gameInterfaceShown = [] { return s_Current != nullptr && s_Current->isEngineReady(); };
    hooks.playerPaused = [] { return NuvroIsPaused(); };
    hooks.runOneFrame = [] {
        if (s_Current != nullptr)
            s_Current->RunEngineFrame();
    };
    // While suppressed, frames still run in full, but callbackPresent stops before the display
    // manager and the frame observer is not called.
    hooks.setPresentSuppressed = [](bool suppressed) {
        if (s_Current != nullptr)
            s_Current->m_SkipPresent = suppressed;
    };
    SetNuvroViewFrameHooks(hooks);
}

int NuvroAppController::renderingAPI() const
{
    if (!m_RenderingAPISelected)
        DebugStringToFile("[NuvroAppController renderingAPI] called before [NuvroAppController selectRenderingApi]", __FILE__, __LINE__, kLogModeAssert);
    return NuvroSelectedRenderingAPI();
}

// The view is owned by m_NuvroView, and the touch code is only lent the pointer. The destructor
// takes it back.
void NuvroAppController::createWindow()
{
    UIScreen& screen = UIScreen::mainScreen();
    m_Window = std::make_unique<UIWindow>(CGRect{0.0f, 0.0f, screen.width(), screen.height()});
    m_NuvroView = createNuvroView();
    SetTouchMainView(m_NuvroView.get());
}

std::unique_ptr<UIViewController> NuvroAppController::createNuvroViewControllerDefault()
{
    return std::make_unique<NuvroDefaultViewController>();
}

// The numbers are UIInterfaceOrientation values, where 3 is landscape right and 4 landscape left.
// UIDeviceOrientation numbers those two the other way round, so a device orientation must not be
// passed in unconverted.
std::unique_ptr<UIViewController> NuvroAppController::createNuvroViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return std::make_unique<NuvroPortraitOnlyViewController>();
        case 2: return std::make_unique<NuvroPortraitUpsideDownOnlyViewController>();
        case 3: return std::make_unique<NuvroLandscapeRightOnlyViewController>();
        case 4: return std::make_unique<NuvroLandscapeLeftOnlyViewController>();
        default:
            DebugStringToFile("bad UIInterfaceOrientation provided", kViewHandlingFile, 62, kLogModeAssert);
            return nullptr;
    }
}

// Slot 0 holds the auto-rotating controller and is filled on first use. With auto-rotation off, or
// if no default controller could be made, the requested fixed orientation decides. The returned
// pointer stays owned by its slot.
UIViewController* NuvroAppController::createRootViewController()
{
    if (NuvroShouldAutorotate())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0] = createNuvroViewControllerDefault();
        if (m_ViewControllerForOrientation[0] != nullptr)
            return m_ViewControllerForOrientation[0].get();
    }
    return createRootViewControllerForOrientation(NormalizeInterfaceOrientation(NuvroRequestedScreenOrientation()));
}

// Slots 1 to 4 match the orientation numbers, so the argument doubles as the index and is range
// checked first. Asking for 3 twice returns the same controller, and 0 is refused because that
// slot is the auto-rotating one.
UIViewController* NuvroAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        DebugStringToFile("Bad UIInterfaceOrientation provided", kViewHandlingFile, 318, kLogModeAssert);
        return nullptr;
    }
    std::unique_ptr<UIViewController>& slot = m_ViewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot = createNuvroViewControllerForOrientation(orientation);
    return slot.get();
}

// Follows the chain of presented controllers from the window's root to the last one. The result is
// null without a window or a root controller.
UIViewController* NuvroAppController::topMostController() const
{
    UIViewController* top = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
    while (top != nullptr && top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    return top;
}

// m_NuvroView must exist here, which createUI checks beforehand. The root view is set even when
// the controller is null, so createUI can test the two separately.
void NuvroAppController::willStartWithViewController(UIViewController* controller)
{
    m_NuvroView->setContentScaleFactor(ScreenScaleFactor(UIScreen::mainScreen()));
    m_RootView = m_NuvroView.get();
    if (controller != nullptr)
        controller->setView(m_RootView);
}

// The view's own content orientation serves as the old one, not m_CurrentOrientation, which
// orientInterface has already overwritten by the time it starts the transition.
void NuvroAppController::didTransitionToViewController(UIViewController* to, UIViewController*)
{
    if (to == nullptr || m_NuvroView == nullptr)
        return;
    const int orientation = ComputeViewControllerOrientation(*to);
    m_NuvroView->willRotateToOrientation(orientation, NormalizeInterfaceOrientation(m_NuvroView->contentOrientation()));
    m_NuvroView->didRotate();
    m_CurrentOrientation = orientation;
}

std::unique_ptr<UIView> NuvroAppController::createSnapshotView() const
{
    if (m_RootView == nullptr)
        return nullptr;
    return UIViewSnapshotViewAfterScreenUpdates(*m_RootView, true);
}

// The root controller is created and given the view here, but it is not yet made the window's
// root: the launch screen is up until showGameUI swaps them. Without a window or view nothing
// further is built.
void NuvroAppController::createUI()
{
    if (m_NuvroView == nullptr)
        DebugStringToFile("_nuvroView should be inited at this point", kViewHandlingFile, 140, kLogModeAssert);
    if (m_Window == nullptr)
        DebugStringToFile("_window should be inited at this point", kViewHandlingFile, 141, kLogModeAssert);
    if (m_NuvroView == nullptr || m_Window == nullptr)
        return;
    m_RootController = createRootViewController();
    willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        DebugStringToFile("_rootView  should be inited at this point", kViewHandlingFile, 147, kLogModeAssert);
    if (m_RootController == nullptr)
        DebugStringToFile("_rootController should be inited at this point", kViewHandlingFile, 148, kLogModeAssert);
    m_Window->makeKeyAndVisible();
    // Animations stay off during launch, and showGameUI turns them on again as its last step.
    UIViewSetAnimationsEnabled(false);
    UIScreen& screen = UIScreen::mainScreen();
    ShowSplashScreen(*m_Window, LaunchScreenDeviceNow(screen, m_Window->interfaceOrientation()));
    if (UIViewController* launch = m_Window->rootViewController())
        updateAppOrientation(ViewControllerInterfaceOrientation(*launch));
    // The main view covers the screen as the launch turned the interface: the rendering
    // surface the graphics make before the game's interface shows has its size.
    LayOutRootView();
    ShowLaunchActivityIndicator();
    const FoundationObjectRef statusBar = NSBundle::mainBundle().objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance");
    // Only a numeric entry equal to 0 prints the notice. A missing key or a value of another type
    // passes silently.
    if (statusBar != nullptr && statusBar->IsNumber() && statusBar->intValue() == 0)
        std::printf("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\nApple actively discourages that, and all "
                    "application-wide methods of changing status bar appearance are deprecated\n\n");
}

// Orientation requests are settled while the launch screen is being replaced, because they may
// change m_RootController, which is installed as the window's root further down. The rendering
// surface is made afresh before the first frame draws.
void NuvroAppController::showGameUI()
{
    NuvroStopActivityIndicator();
    HideSplashScreen();
    checkOrientationRequest();
    if (m_NuvroView != nullptr)
        m_NuvroView->recreateRenderingSurface();
    if (m_Window != nullptr && m_RootController != nullptr)
    {
        m_Window->setRootViewController(m_RootController);
        if (m_RootView != nullptr)
            m_Window->addSubview(*m_RootView);
        LayOutRootView();
        updateAppOrientation(ViewControllerInterfaceOrientation(*m_RootController));
    }
    // This must precede the frames below, since RunEngineFrame returns at once while it is false.
    m_EngineReady = true;
    if (!NuvroIsPaused())
    {
        // The first frame draws at once; its present is skipped.
        m_SkipPresent = true;
        RunEngineFrame();
        m_SkipPresent = false;
    }
    // An unpaused player therefore runs two frames here: the suppressed one above and this one,
    // which is allowed to present.
    repaint();
    UIViewSetAnimationsEnabled(true);
}

// One root view is shared by all the controllers, so it is taken from the old one before the new
// one gets it. The layout comes after the new root is in place, and didTransitionToViewController
// last, so that it works out the orientation from the final state. A null controller or missing
// window leaves everything unchanged.
void NuvroAppController::transitionToViewController(UIViewController* controller)
{
    if (controller == nullptr || m_Window == nullptr)
        return;
    UIViewController* previous = m_RootController;
    willTransitionToViewController(controller, previous);
    m_Window->setHidden(true);
    m_Window->setHidden(false);
    if (previous != nullptr)
        previous->setView(nullptr);
    m_Window->setRootViewController(nullptr);
    m_Window->setRootViewController(controller);
    m_RootController = controller;
    controller->setView(m_RootView);
    ++m_Transitions;
    if (m_RootView != nullptr)
        m_Window->addSubview(*m_RootView);
    LayOutRootView();
    m_Window->makeKeyAndVisible();
    m_Window->layoutSubviews();
    didTransitionToViewController(controller, previous);
}

// m_Window is used unchecked, so callers test it first. The window takes the screen's bounds
// before the root view does, and the main view is laid out last, against the new size.
void NuvroAppController::LayOutRootView()
{
    const CGRect bounds = m_Window->screenBounds();
    m_Window->setFrame(bounds);
    if (m_RootView == nullptr || m_NuvroView == nullptr)
        return;
    m_RootView->setFrame(bounds);
    m_NuvroView->layoutSubviews();
}

// Sets the orientation outright instead of turning from an earlier one, which is why the view is
// given 0, UIKit's unknown orientation, as the previous value.
void NuvroAppController::updateAppOrientation(int orientation)
{
    m_CurrentOrientation = orientation;
    if (m_NuvroView == nullptr)
        return;
    m_NuvroView->willRotateToOrientation(orientation, 0);
    m_NuvroView->didRotate();
}

// The old value is saved before it is overwritten, as the view needs both. Each call is to be
// followed by interfaceDidChangeOrientationFrom, which lets the view finish the turn.
void NuvroAppController::interfaceWillChangeOrientationTo(int orientation)
{
    const int previous = m_CurrentOrientation;
    m_CurrentOrientation = orientation;
    if (m_NuvroView != nullptr)
        m_NuvroView->willRotateToOrientation(orientation, previous);
}

void NuvroAppController::interfaceDidChangeOrientationFrom(int)
{
    if (m_NuvroView != nullptr)
        m_NuvroView->didRotate();
}

void NuvroAppController::startKeyboardReorientation()
{
    KeyboardDelegate::StartReorientation();
}

void NuvroAppController::finishKeyboardReorientation()
{
    KeyboardDelegate::FinishReorientation();
}

// Slots are filled on demand, so empty ones are skipped. Controllers that are cached but not shown
// are visited as well, which keeps them current for when they are shown.
void NuvroAppController::executeForEveryViewController(const std::function<void(UIViewController&)>& block)
{
    for (const std::unique_ptr<UIViewController>& controller : m_ViewControllerForOrientation)
        if (controller != nullptr)
            block(*controller);
}

// UIKit has the home indicator and edge gesture updates from iOS 11 on, so on older systems this
// method and the next do nothing.
void NuvroAppController::notifyHideHomeButtonChange()
{
    if (!SystemVersionAtLeast11())
        return;
    executeForEveryViewController([](UIViewController& controller) { controller.setNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void NuvroAppController::notifyDeferSystemGesturesChange()
{
    if (!SystemVersionAtLeast11())
        return;
    executeForEveryViewController([](UIViewController& controller) { controller.setNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

int NuvroAppController::rootControllerSlot() const
{
    // The null test matters: without it a missing root controller would match the first empty slot
    // and 0 could be returned instead of -1.
    for (int slot = 0; slot < 5; ++slot)
        if (m_RootController != nullptr && m_ViewControllerForOrientation[slot].get() == m_RootController)
            return slot;
    return -1;
}

// Works from two signals: a pending request, and changed flags for the allowed orientations.
// Either one is enough to go on, but a flag change with auto-rotation off applies nothing by
// itself. The request is marked processed only at the end, after the interface has moved.
void NuvroAppController::checkOrientationRequest()
{
    const bool pending = NuvroHasOrientationRequest();
    const bool automatic = NuvroShouldAutorotate();
    const bool changed = NuvroOrientationFlagsChanged();
    if (!pending && !changed)
        return;
    bool apply = pending;
    // A replaced auto-rotating controller lives until the interface has left it.
    std::unique_ptr<UIViewController> replaced;
    if (changed && automatic)
    {
        UIViewController* shown = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
        const int shownOrientation = shown != nullptr ? ComputeViewControllerOrientation(*shown) : m_CurrentOrientation;
        // For example, if the interface shows orientation 3 and the new mask lacks that bit, the
        // controller in slot 0 is replaced. If the bit is there, the controller stays and the
        // window only tries to rotate to the device.
        const bool allowed = (DefaultSupportedOrientationMask() & OrientationMaskBit(shownOrientation)) != 0;
        if (m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0].get() && allowed)
        {
            if (m_Window != nullptr)
                m_Window->attemptRotationToDeviceOrientation();
        }
        else
        {
            // A new auto-rotating controller for the new set of orientations.
            replaced = std::move(m_ViewControllerForOrientation[0]);
            m_ViewControllerForOrientation[0] = createNuvroViewControllerDefault();
            apply = true;
        }
    }
    if (apply)
    {
        if (m_NuvroView != nullptr)
            m_NuvroView->setNeedsLayout();
        if (automatic)
        {
            if (m_ViewControllerForOrientation[0] == nullptr)
                m_ViewControllerForOrientation[0] = createNuvroViewControllerDefault();
            // After a replacement m_RootController still points at the old controller, so it
            // differs from slot 0 and the transition runs.
            if (m_RootController != m_ViewControllerForOrientation[0].get())
                transitionToViewController(m_ViewControllerForOrientation[0].get());
            // Rotating to the way the device is held, when allowed.
            deviceDidRotate();
        }
        else
        {
            const int orientation = NormalizeInterfaceOrientation(NuvroRequestedScreenOrientation());
            // An empty slot counts as different too. With the root in slot 1 and a first request
            // for 3, slot 3 is null, the comparison holds, and orientInterface creates the
            // controller. Values below 1 are ignored.
            if (orientation >= 1 && m_RootController != m_ViewControllerForOrientation[orientation].get())
                orientInterface(orientation);
        }
    }
    // transitionToViewController returns early without a window and would leave m_RootController
    // pointing at an object destroyed when this method ends.
    if (replaced != nullptr && m_RootController == replaced.get())
    {
        // No window to move in: the new controller holds the view from now on.
        m_RootController = m_ViewControllerForOrientation[0].get();
        if (m_RootController != nullptr)
            m_RootController->setView(m_RootView);
    }
    NuvroOrientationRequestProcessed();
}

void NuvroAppController::deviceDidRotate()
{
    if (!NuvroShouldAutorotate() || m_Window == nullptr)
        return;
    const int before = m_Window->interfaceOrientation();
    m_Window->attemptRotationToDeviceOrientation();
    const int after = m_Window->interfaceOrientation();
    // When the window did not turn, the layout and the report to the player are skipped.
    if (after == before)
        return;
    LayOutRootView();
    PlayerReportViewSurface(m_CurrentOrientation);
}

// The keyboard's start and finish calls enclose the whole change, so no early return may be added
// between them. If no controller can be had for the orientation, the transition does nothing but
// the steps around it still run.
void NuvroAppController::orientInterface(int orientation)
{
    // The device finishes what it was drawing for the old orientation.
    if (m_EngineReady && HasGfxDevice())
        GetGfxDevice().Finish();
    KeyboardDelegate::StartReorientation();
    // Kept now because interfaceWillChangeOrientationTo overwrites m_CurrentOrientation on the
    // next line.
    const int previous = m_CurrentOrientation;
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(previous);
    UIApplication::sharedApplication().setStatusBarOrientation(orientation);
    PlayerReportViewSurface(orientation);
    KeyboardDelegate::FinishReorientation();
}

// A second call keeps the existing link. The clock set through SetDisplayClock is looked at only
// here, with the system clock used when none was set.
void NuvroAppController::createDisplayLink()
{
    if (m_DisplayLink != nullptr)
        return;
    m_DisplayLink = s_DisplayClock != nullptr ? new CADisplayLink(*s_DisplayClock, s_DisplayWait, s_DisplayWaitUserData) : new CADisplayLink(GetSystemClock());
    m_DisplayLink->setTarget(&FireDisplayLink, this);
    m_BatchMode = IsBatchmode();
    // A value of 0 or less means the current target frame rate. The call has to follow the link's
    // creation, as the rate is only handed to an existing link.
    callbackFramerateChange(-1);
    CADisplayLink* link = m_DisplayLink;
    // The run loop keeps a copy of the raw link pointer, so destroyDisplayLink must remove this
    // source before deleting the link.
    UIMainRunLoop::shared().setDisplaySource([link] { link->Fire(); });
}

// Does nothing without a link, so the terminate, script shutdown and destructor paths can each
// call it. Setting the pointer to null is also what tells repaintDisplayLink that the link has
// gone.
void NuvroAppController::destroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    m_DisplayLink->invalidate();
    UIMainRunLoop::shared().setDisplaySource(nullptr);
    delete m_DisplayLink;
    m_DisplayLink = nullptr;
}

void NuvroAppController::repaintDisplayLink()
{
    // The link is paused for the length of the frame, so a slow frame or a run loop turned inside
    // it does not bring another tick.
    m_DisplayLink->setPaused(true);
    if (!m_DidResignActive)
    {
        repaint();
        processTouchEvents();
    }
    // The frame may have ended the engine and the link with it.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPaused(false);
}

// Orientation, surface, keyboard and player repaint are handled even while paused; only the engine
// frame is left out. The surface is brought up to date after the orientation, which may have
// resized the view, and before anything draws.
void NuvroAppController::repaint()
{
    checkOrientationRequest();
    if (m_NuvroView != nullptr)
        m_NuvroView->recreateRenderingSurfaceIfNeeded();
    m_Keyboard.processKeyboard();
    PlayerRepaint();
    if (!NuvroIsPaused())
        RunEngineFrame();
}

// Shutdown is tested twice because the frame itself can carry out a script's request to quit. The
// observer is then not called, nor is it for a frame whose present is suppressed.
void NuvroAppController::RunEngineFrame()
{
    if (!m_EngineReady || NuvroIsShutDown())
        return;
    RunMainDisplayFrame();
    if (NuvroIsShutDown())
        return;
    if (s_FrameObserver && !m_SkipPresent)
        s_FrameObserver();
}

void NuvroAppController::RunMainDisplayFrame()
{
    // OpenGL ES draws with the main display's context current; the one current before
    // comes back afterwards.
    const NuvroDisplaySurfaceBase* surface = m_MainDisplay != nullptr ? m_MainDisplay->surface() : nullptr;
    if (surface != nullptr && IsGLESRenderingAPI(surface->api))
    {
        ScopedCurrentContextGLES current(*surface);
        // Sensors and touches are refreshed before the frame, so its scripts read this tick's
        // input, given for the current orientation.
        NuvroUpdateSensorsAndTouches(m_CurrentOrientation);
        NuvroRunFrameEx(m_BatchMode);
        return;
    }
    NuvroUpdateSensorsAndTouches(m_CurrentOrientation);
    NuvroRunFrameEx(m_BatchMode);
}

void NuvroAppController::processTouchEvents()
{
    // Touch events are delivered between ticks by the run loop; with pumping on they
    // would be taken here as well, which the run loop's input source already did.
}

// For example, on a screen reporting 60, an argument of -1 with a target of 30 asks for a rate
// worked out from 30 and 60. A screen reporting 0 is taken to refresh at kDisplayMaximum.
void NuvroAppController::callbackFramerateChange(int framesPerSecond)
{
    const int maximum = UIScreen::mainScreen().maximumFramesPerSecond() > 0 ? UIScreen::mainScreen().maximumFramesPerSecond() : kDisplayMaximum;
    if (framesPerSecond <= 0)
        framesPerSecond = GetTargetFrameRate();
    const int rate = DisplayLinkFramesPerSecond(framesPerSecond, maximum);
    // Running at the display's maximum leaves no time between ticks for the run loop's
    // input: the tick takes the waiting touch events itself.
    m_TouchPumping = framesPerSecond >= maximum && systeminfo::GetProcessorCount() > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPreferredFramesPerSecond(rate);
}

int NuvroAppController::displayLinkFramesPerSecond() const
{
    return m_DisplayLink != nullptr ? m_DisplayLink->preferredFramesPerSecond() : 0;
}

// Runs from inside NuvroLaunchGraphics. The OpenGL ES setup comes before anything that may use the
// API, and the delegate hears of the main display before the view recreates its rendering surface.
void NuvroAppController::callbackGfxInited()
{
    if (IsGLESRenderingAPI(NuvroSelectedRenderingAPI()))
        InitRenderingGLES();
    m_GfxReady = true;
    shouldAttachRenderDelegate();
    NuvroDisplaySurfaceBase* surface = m_MainDisplay != nullptr ? m_MainDisplay->surface() : nullptr;
    if (m_RenderDelegate != nullptr)
        m_RenderDelegate->mainDisplayInited(surface);
    if (m_NuvroView != nullptr)
        m_NuvroView->recreateRenderingSurface();
    // The surface is asked for again rather than taken from the pointer above, since the view has
    // recreated its rendering surface in between.
    if (m_MainDisplay != nullptr && m_MainDisplay->surface() != nullptr)
        m_MainDisplay->surface()->allowScreenshot = 1;
    // The scripts' target frame rate reaches the display link from here on.
    SetFramerateChangeCallback(&NuvroFramerateChangeCallback);
}

// Returns a reference to the shared record, which the next present with statistics overwrites.
// Copy it to keep a frame's numbers.
const GfxFrameStatsRecord& NuvroAppController::LastPresentedFrameStats()
{
    return s_LastPresentedFrameStats;
}

const CameraFrameCounts& NuvroAppController::LastPresentedCameraCounts()
{
    return s_LastPresentedCameraCounts;
}

// Statistics are recorded before the early return, so a suppressed present still updates them. A
// null argument keeps the previous frame statistics, while the camera counts are taken regardless.
void NuvroAppController::callbackPresent(const GfxFrameStatsRecord* stats)
{
    if (stats != nullptr)
        s_LastPresentedFrameStats = *stats;
    // Taken at each present, so that they are the presented frame's alone.
    s_LastPresentedCameraCounts = TakeCameraFrameCounts();
    if (m_SkipPresent || m_DidResignActive)
        return;
    if (DisplayManager* manager = DisplayManager::InstanceIfCreated())
        manager->present();
}

// Called at the end of NuvroRunFrameEx, so the callers of the running frame are still on the
// stack; they check the shutdown state or the link before going on. With quit false the engine
// ends but the process stays.
void NuvroAppController::ShutdownAfterScriptRequest(bool quit)
{
    destroyDisplayLink();
    m_EngineReady = false;
    NuvroShutdown();
    if (quit)
        QuitStep();
}

// A quitHandler replaces the exit entirely: control then returns to the caller and the keyboard is
// not destroyed here. Otherwise std::exit ends the process without unwinding the frame under way.
void NuvroAppController::QuitStep()
{
    m_DidResignActive = true;
    if (quitHandler)
    {
        quitHandler();
        return;
    }
    KeyboardDelegate::Destroy();
    std::fflush(nullptr);
    std::exit(0);
}

// Takes effect at the next createDisplayLink; a link already running keeps its clock. The clock
// and user data are held as plain pointers, so they must outlive the link that uses them.
void NuvroAppController::SetDisplayClock(Clock* clock, void (*wait)(double seconds, void* userData), void* userData)
{
    s_DisplayClock = clock;
    s_DisplayWait = wait;
    s_DisplayWaitUserData = userData;
}

// There is one observer at a time, and an empty function removes it.
void NuvroAppController::SetFrameObserver(std::function<void()> observer)
{
    s_FrameObserver = std::move(observer);
}

void NuvroAppController::SendURLToScripts(const std::string& url)
{
    NuvroSendMessage("!URLSchemeHandler", "OnOpenWithUrl", url.c_str());
}

void SetAppNotificationObserver(AppNotificationObserver observer)
{
    s_NotificationObserver = observer;
}

// Without an observer the notification is dropped, not kept for one that is set later.
void NuvroPostAppNotification(const char* name, const std::string& userInfo)
{
    if (s_NotificationObserver != nullptr)
        s_NotificationObserver(name, userInfo);
}

void NuvroRunFrame()
{
    NuvroRunFrameEx(false);
}

// Batch mode and rendering are set anew on every frame and always opposite to each other. Until
// the first scene is ready a separate step runs in place of the player loop.
void NuvroRunFrameEx(bool batchMode)
{
    SetBatchmode(batchMode);
    SetPlayerRenderingEnabled(!batchMode);
    ShellLaunchState& launch = GetShellLaunchState();
    if (launch.firstSceneReady)
        PlayerLoop();
    else
        NuvroRunFirstSceneFrame();
    // Requests are read after the loop, so a quit made by a script takes effect at the end of that
    // same frame. If both quit and shutdown were asked for, quit wins.
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || s_Current == nullptr)
        return;
    if (input->IsQuitRequested() || input->IsShutdownRequested())
        s_Current->ShutdownAfterScriptRequest(input->IsQuitRequested());
}
