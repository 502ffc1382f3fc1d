#pragma once
// The screens attached to the device, one display connection per screen with its window,
// view and rendering surface, and the plain functions (the rendering bridge) through
// which the engine's device and screen manager reach the main display, the contexts and
// the application controller's rendering callbacks. Connections, views and surface
// building run on the main thread; frame start, end and present on the thread that
// executes the device's commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Classes/Nuvro/Display/DisplaySurface.h"

class EAGLContext;
class NuvroRenderingView;
class RenderPluginDelegate;
class UIScreen;
class UIView;
struct GfxFrameStatsRecord;
struct NSNotification;

struct CGSizeD
{
    double width = 0.0;
    double height = 0.0;
};

// The scale of a screen's rendering views: its native scale, 1 when that is not a number
// or 0; with a fixed target density (resolution-scaling mode 1) on a denser screen, the
// native scale times the wanted density (target times the quality level's factor) over
// the screen's.
float ScreenScaleFactor(UIScreen& screen);

// A requested rendering width or height for the surface: at most the surface's maximum
// size once that is known; 0 and below (the screen's own size) stay as they are.
int32_t ClampRenderingSize(const NuvroDisplaySurfaceBase& surface, int32_t size);

class DisplayConnection
{
public:
    // Puts the screen on its preferred mode without overscan compensation.
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's window and view come from the controller, which owns them.
    void createWithWindow(UIView* window, NuvroRenderingView* view);
    // A window and a view of its own for a non-main screen: a rendering view, or a plain
    // one without rendering.
    void createView(bool withRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // The surface record of the selected API, when there is none.
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    // Applied after the next present.
    void requestRenderingResolution(CGSizeD size);

    UIScreen* screen() const { return m_Screen; }
    UIView* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    NuvroRenderingView* renderingView() const { return m_RenderingView; }
    UIScreen* windowScreen() const { return m_WindowScreen; }
    CGSizeD screenSize() const { return m_ScreenSize; }
    CGSizeD requestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool needsSurfaceRecreation() const { return m_NeedRecreateSurface; }
    NuvroDisplaySurfaceBase* surface() const { return m_Surface.get(); }
    NuvroDisplaySurfaceGLES* surfaceGLES() const;
    NuvroDisplaySurfaceMTL* surfaceMTL() const;
    // Builds the view and the surface when missing (the resolution queries).
    void EnsureReady();

private:
    void DestroySurface();

    bool m_NeedRecreateSurface = false;
    CGSizeD m_RequestedRenderingSize{-1.0, -1.0};
    UIScreen* m_Screen = nullptr;
    UIView* m_Window = nullptr;
    UIView* m_View = nullptr;
    NuvroRenderingView* m_RenderingView = nullptr;
    UIScreen* m_WindowScreen = nullptr;
    std::unique_ptr<UIView> m_OwnedWindow;
    std::unique_ptr<NuvroRenderingView> m_OwnedRenderingView;
    std::unique_ptr<UIView> m_OwnedPlainView;
    CGSizeD m_ScreenSize;
    std::unique_ptr<NuvroDisplaySurfaceBase> m_Surface;
};

class DisplayManager
{
public:
    // Creates the instance; a second call reports the misuse and keeps the first.
    static DisplayManager& Initialize();
    static DisplayManager& Instance();
    static DisplayManager* InstanceIfCreated();
    // At engine shut-down, after the device: every display's surface and context goes.
    static void Destroy();
    static void DestroyForTests() { Destroy(); }
    ~DisplayManager();

    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    size_t displayCount() const { return m_Connections.size(); }
    // The connection of a screen, or null; an object that is no screen is reported.
    DisplayConnection* objectForKeyedSubscript(const void* key) const;
    DisplayConnection* display(UIScreen* screen) const;
    bool displayAvailable(UIScreen* screen) const;
    void updateDisplayListCacheInNuvro();
    // Every connection with a surface, in connection order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void startFrameRendering();
    void endFrameRendering();
    void present();

private:
    DisplayManager();
    void registerScreen(UIScreen* screen);
    void screenDidConnect(const NSNotification& notification);
    void screenDidDisconnect(const NSNotification& notification);

    std::vector<std::pair<UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// The application controller's side of rendering; the controller installs it.
struct ShellRenderingCallbacks
{
    void (*gfxInited)() = nullptr;
    void (*present)(const GfxFrameStatsRecord* stats) = nullptr;
    void (*framerateChange)(int32_t framesPerSecond) = nullptr;
};
void SetShellRenderingCallbacks(const ShellRenderingCallbacks& callbacks);
// The controller's render delegate (none by default).
void NuvroSetRenderDelegate(RenderPluginDelegate* delegate);
RenderPluginDelegate* NuvroGetRenderDelegate();

// The rendering bridge.
void NuvroGfxInitedCallback();
bool NuvroIsGfxInited();
void NuvroPresentContextCallback(const GfxFrameStatsRecord* stats);
void NuvroFramerateChangeCallback(int32_t framesPerSecond);
void NuvroInitMainScreenRenderingCallback();
EAGLContext* NuvroGetSharedContextEAGL();
// Makes a context of the API (2 or 3) the shared one; 1 when it could be made.
int32_t NuvroCreateContextEAGL(int32_t api);
EAGLContext* NuvroGetMainScreenContextEAGL();
EAGLContext* NuvroGetContextEAGL();
RenderSurfaceBase* NuvroGetMainScreenRenderColorBuffer();
RenderSurfaceBase* NuvroGetMainScreenRenderDepthBuffer();
void NuvroStartFrameRendering();
void NuvroEndFrameRendering();
void NuvroBindMainScreenRenderBuffers();
void NuvroReleaseDisplayRenderBuffers();
int32_t NuvroDisplayManagerDisplayCount();
// The system and rendering size of a screen, building it first; null leaves the outputs.
void NuvroDisplayManagerSystemResolution(void* handle, int32_t* width, int32_t* height);
void NuvroDisplayManagerRenderingResolution(void* handle, int32_t* width, int32_t* height);
// Forgets the shared context, the Metal device, the callbacks and the graphics flag: at
// engine shut-down, after the display manager, and between tests.
void NuvroReleaseRenderingBridge();
inline void ResetRenderingBridgeForTests()
{
    NuvroReleaseRenderingBridge();
}

// Metal: the device made for the selected API, and the main display's queues.
std::shared_ptr<MTLDevice> NuvroGetMetalDevice();
std::shared_ptr<MTLCommandQueue> NuvroGetMetalCommandQueue();
std::shared_ptr<MTLCommandQueue> NuvroGetMetalDrawableCommandQueue();
