/*
 * Keeps one connection per attached screen and routes the engine's rendering calls to the right
 * surface, through free functions over a single manager instance. Creating the manager registers
 * the screens, listens for connects and disconnects, and installs the engine bridge; destroying it
 * undoes these in turn. A connection gets its view first, then an empty surface record from
 * initRendering, then buffers from recreateSurface, and a later size request waits for the end of
 * a present. Metal and OpenGL ES share this path and split on the surface's api field. Most free
 * functions tolerate a missing manager, main display or surface by doing nothing or returning null
 * or zero.
 */
#include "Classes/Nuvro/Display/DisplayManager.h"

#include <algorithm>
#include <cmath>

#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/Display/MetalHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/GLESContextHooks.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
std::unique_ptr<DisplayManager> s_Manager;
std::unique_ptr<EAGLContext> s_SharedContext;
ShellRenderingCallbacks s_Callbacks;
// Not owned: whoever sets the delegate keeps it alive until it is replaced or
// NuvroReleaseRenderingBridge clears it.
RenderPluginDelegate* s_RenderDelegate = nullptr;
bool s_GfxInited = false;
std::shared_ptr<MTLDevice> s_MetalDevice;

bool IsGLES(int32_t api)
{
    return api == apiOpenGLES2 || api == apiOpenGLES3;
}

// Drops the fraction, so 1333.5 gives 1333. Zero, negative and not-a-number inputs give 0, because
// converting a negative double to an unsigned integer is undefined.
uint32_t Truncated(double value)
{
    return value > 0.0 ? uint32_t(value) : 0u;
}

// A requested size in pixels as an integer: not a number or not positive is none (-1),
// the screen's own size; a larger one than an integer holds is clamped with the rest.
int32_t RequestedPixels(double size)
{
    // Written as a negated test because each comparison with not-a-number is false, so that case
    // lands here too.
    if (!(size > 0.0))
        return -1;
    // The comparison comes before the cast because converting a double beyond the integer range is
    // undefined. A size such as 0.5 becomes 0, which recreateSurface treats like -1.
    return size < double(INT32_MAX) ? int32_t(size) : INT32_MAX;
}

// The handle is only compared with the registered screens and not dereferenced, so a handle kept
// after its screen was disconnected finds no connection and gives null.
DisplayConnection* ConnectionOfHandle(void* handle)
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    return manager != nullptr && handle != nullptr ? manager->display(static_cast<UIScreen*>(handle)) : nullptr;
}

void InstallEngineBridge()
{
    RenderingShellBridge bridge;
    bridge.initMainScreenRendering = NuvroInitMainScreenRenderingCallback;
    bridge.sharedContext = NuvroGetSharedContextEAGL;
    bridge.mainScreenContext = NuvroGetMainScreenContextEAGL;
    bridge.presentContext = NuvroPresentContextCallback;
    bridge.renderingResolution = NuvroDisplayManagerRenderingResolution;
    bridge.systemResolution = NuvroDisplayManagerSystemResolution;
    // The bridge passes the surface as an untyped pointer; it has to be a Metal surface, since the
    // cast checks nothing.
    bridge.nextDrawableTexture = [](void* displaySurface) { return NextDrawableTextureMTL(static_cast<NuvroDisplaySurfaceMTL*>(displaySurface)); };
    SetRenderingShellBridge(bridge);
}
}

int32_t ClampRenderingSize(const NuvroDisplaySurfaceBase& surface, int32_t size)
{
    // A maximum of 0 means the limit is not known yet. The sign is tested before the cast, since
    // -1 as unsigned would be 4294967295 and would be clamped instead of kept. With a maximum of
    // 4096, 5000 becomes 4096 and -1 stays -1.
    if (surface.maxSize == 0 || size <= 0 || uint32_t(size) <= surface.maxSize)
        return size;
    return int32_t(std::min<uint32_t>(surface.maxSize, INT32_MAX));
}

float ScreenScaleFactor(UIScreen& screen)
{
    const float scale = screen.nativeScale();
    if (std::isnan(scale) || scale == 0.0f)
        return 1.0f;
    // A fixed target density renders a denser screen at fewer pixels.
    const PlayerSettings* settings = GetPlayerSettings();
    // Without player settings, in another scaling mode or with a target density of 0, the native
    // scale is returned unchanged.
    if (settings != nullptr && settings->m_ResolutionScalingMode == 1 && settings->m_TargetPixelDensity > 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        const float factor = quality != nullptr ? quality->GetCurrent().resolutionScalingFixedDPIFactor : 1.0f;
        // With a target of 300, a factor of 1, a 450 DPI screen and a native scale of 3, the
        // result is 300 / 450 * 3 = 2. A screen at or below 300 keeps 3, so the density is only
        // ever lowered.
        const float wanted = float(settings->m_TargetPixelDensity) * factor;
        ScreenManager* screens = GetScreenManagerPtr();
        // An unknown density counts as 0, which normally fails the comparison below and leaves the
        // native scale.
        const float screenDPI = screens != nullptr ? screens->GetDPI() : 0.0f;
        if (screenDPI > wanted)
            return wanted / screenDPI * scale;
    }
    return scale;
}

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    // The mode has to be chosen before its width and height are read below. That mode size stands
    // as the screen size until a rendering view supplies its own.
    screen->setCurrentModeToPreferred();
    screen->setOverscanCompensation(2);
    m_ScreenSize = CGSizeD{screen->currentModeWidth(), screen->currentModeHeight()};
}

DisplayConnection::~DisplayConnection()
{
    DestroySurface();
}

// Stores the pointers without taking ownership, so window and view must outlive their use here.
// The view may be null, as it is for a plain view from createView; the screen size then stays that
// of the screen mode.
void DisplayConnection::createWithWindow(UIView* window, NuvroRenderingView* view)
{
    m_Window = window;
    m_View = view;
    m_RenderingView = view;
    m_WindowScreen = m_Screen;
    if (view != nullptr)
    {
        const float scale = view->contentScaleFactor();
        // Points are rounded before scaling: a width of 375.4 at scale 2 gives 750, not 750.8.
        // recreateSurface later replaces this with the unrounded product and truncates that for
        // the surface.
        m_ScreenSize = CGSizeD{std::nearbyint(view->boundsWidth()) * scale, std::nearbyint(view->boundsHeight()) * scale};
    }
}

void DisplayConnection::createView(bool withRendering, bool showRightAway)
{
    // The main screen's window and view belong to the controller, so building a second pair here
    // is refused and the connection stays as it was.
    if (m_Screen == &UIScreen::mainScreen())
    {
        AssertMsg(false, "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    // A connection keeps its first view, so a repeated call changes nothing, even with other
    // arguments.
    if (m_View != nullptr)
        return;
    const CGRect bounds{0.0f, 0.0f, m_Screen->width(), m_Screen->height()};
    m_OwnedWindow = std::make_unique<UIView>(bounds);
    m_WindowScreen = m_Screen;
    NuvroRenderingView* rendering = nullptr;
    UIView* view = nullptr;
    if (withRendering)
    {
        m_OwnedRenderingView = std::make_unique<NuvroRenderingView>(bounds);
        rendering = m_OwnedRenderingView.get();
        // The scale must be set before createWithWindow, which multiplies the view's bounds by it
        // to get the screen size.
        rendering->setContentScaleFactor(ScreenScaleFactor(*m_Screen));
        view = rendering;
    }
    else
    {
        m_OwnedPlainView = std::make_unique<UIView>(bounds);
        view = m_OwnedPlainView.get();
    }
    createWithWindow(m_OwnedWindow.get(), rendering);
    // createWithWindow has just set the view to the rendering view, which is null for a plain one,
    // so the actual view is stored again here.
    m_View = view;
    if (showRightAway)
    {
        view->setHidden(false);
        m_OwnedWindow->addSubview(*view);
        m_OwnedWindow->setHidden(false);
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->setHidden(!show);
    // The window's screen is null while the window is hidden; the connection's own screen does not
    // change.
    m_WindowScreen = show ? m_Screen : nullptr;
}

// Asking for the wrong API's surface is reported and gives null, so callers in this code that may
// meet either kind test the api field first. Having no surface at all gives null without a report.
NuvroDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (m_Surface == nullptr)
        return nullptr;
    AssertMsg(m_Surface->api != apiMetal, "_surface->api != apiMetal");
    return m_Surface->api != apiMetal ? static_cast<NuvroDisplaySurfaceGLES*>(m_Surface.get()) : nullptr;
}

NuvroDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface == nullptr)
        return nullptr;
    AssertMsg(m_Surface->api == apiMetal, "_surface->api == apiMetal");
    return m_Surface->api == apiMetal ? static_cast<NuvroDisplaySurfaceMTL*>(m_Surface.get()) : nullptr;
}

// Creates the record with its layer, context or queues and size limit, but no buffers; those come
// from recreateSurface. Repeated calls keep the existing record, and a connection without a
// rendering view gets none.
void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr || m_RenderingView == nullptr)
        return;
    const int32_t api = NuvroSelectedRenderingAPI();
    if (api == apiMetal)
    {
        CAMetalLayer* layer = m_RenderingView->metalLayer();
        if (layer == nullptr)
            return;
        std::shared_ptr<MTLDevice> device = NuvroGetMetalDevice();
        auto surface = std::make_unique<NuvroDisplaySurfaceMTL>();
        surface->layer = layer;
        surface->device = device;
        surface->commandQueue = device->newCommandQueue();
        surface->drawableCommandQueue = device->newCommandQueue();
        surface->api = api;
        surface->maxSize = kMTLMaxTextureDimension2D;
        // The record is handed over only once it is filled in, so other methods see either no
        // surface or one with its layer and queues set.
        m_Surface = std::move(surface);
        return;
    }
    if (!IsGLES(api))
        return;
    // A display whose layer or context cannot be had gets no surface at all, never a
    // half one.
    CAEAGLLayer* layer = m_RenderingView->eaglLayer();
    if (layer == nullptr)
        return;
    const EAGLContext* shared = NuvroGetSharedContextEAGL();
    // The new context shares with the engine's shared context, so NuvroCreateContextEAGL has to
    // run first for there to be one to share with.
    std::unique_ptr<EAGLContext> context = CreateSharedContextGLES(shared, api == apiOpenGLES2 ? 2 : 3);
    if (context == nullptr)
        return;
    auto surface = std::make_unique<NuvroDisplaySurfaceGLES>();
    surface->layer = layer;
    surface->context = std::move(context);
    surface->api = api;
    // The limit is queried through the surface, so its context has to be in place by now.
    surface->maxSize = MaxSurfaceSizeGLES(*surface);
    m_Surface = std::move(surface);
}

// Brings the surface in line with the parameters and rebuilds only the parts that the differences
// call for. The order is fixed: compare with the old record, store the new values, then build
// system, target and depth buffers and lastly the engine's buffers.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    NuvroDisplaySurfaceBase* surface = m_Surface.get();
    if (surface == nullptr)
        return;
    const bool metal = surface->api == apiMetal;
    NuvroDisplaySurfaceGLES* gles = metal ? nullptr : static_cast<NuvroDisplaySurfaceGLES*>(surface);
    NuvroDisplaySurfaceMTL* mtl = metal ? static_cast<NuvroDisplaySurfaceMTL*>(surface) : nullptr;
    // The layer's bounds are the view's.
    const float scale = m_RenderingView->contentScaleFactor();
    // Read from the view each time, so a view that was resized or rescaled shows up below as a
    // changed system size.
    m_ScreenSize = CGSizeD{double(m_RenderingView->boundsWidth()) * scale, double(m_RenderingView->boundsHeight()) * scale};
    const uint32_t systemW = Truncated(m_ScreenSize.width), systemH = Truncated(m_ScreenSize.height);

    // Without multisampling support the stored count is forced to 0, so a requested count must not
    // register as a change, or each call would rebuild the buffers.
    const bool samplesChanged = IsMultisamplingSupported() && surface->msaaSamples != params.msaaSampleCount;
    const bool depthDisableChanged = surface->disableDepthAndStencil != params.disableDepthAndStencil;
    // A limit lowered for the buffers of other settings is the device's own again.
    if (gles != nullptr && (samplesChanged || depthDisableChanged))
        gles->maxSize = MaxSurfaceSizeGLES(*gles);
    // The device builds no buffer larger than its maximum, whatever was asked for.
    const int32_t renderW = ClampRenderingSize(*surface, params.renderW), renderH = ClampRenderingSize(*surface, params.renderH);

    const bool sizeChanged = systemW != surface->systemW || systemH != surface->systemH;
    // A size of 0 or below asks for the native size, which is a change only if the target differed
    // from the system size. That test uses the old system size; a new one is caught by
    // sizeChanged. With system and target both 1000 wide, -1 changes nothing, but with a target of
    // 500 it does.
    const bool targetChanged = (renderW > 0 && uint32_t(renderW) != surface->targetW) || (renderH > 0 && uint32_t(renderH) != surface->targetH) ||
                               (renderW <= 0 && surface->targetW != surface->systemW) || (renderH <= 0 && surface->targetH != surface->systemH);
    const bool cacheChanged = surface->useCVTextureCache != params.useCVTextureCache;
    const bool memorylessChanged = surface->memorylessDepth != params.metalMemorylessDepth;

    // From here on the record holds the new values, so each comparison with the old ones has to be
    // made above this line.
    surface->disableDepthAndStencil = params.disableDepthAndStencil;
    surface->systemW = systemW;
    surface->systemH = systemH;
    surface->targetW = renderW > 0 ? uint32_t(renderW) : systemW;
    surface->targetH = renderH > 0 ? uint32_t(renderH) : systemH;
    surface->msaaSamples = IsMultisamplingSupported() ? params.msaaSampleCount : 0;
    surface->srgb = params.srgb;
    surface->wideColor = params.wideColor;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->memorylessDepth = params.metalMemorylessDepth;

    bool rebuilt = false;
    if (metal)
        mtl->framebufferOnly = params.metalFramebufferOnly;
    // The second condition covers the first build, when no system buffer exists yet even if the
    // sizes happen to match.
    if (sizeChanged || (metal ? mtl->systemColorTexture == nullptr : gles->systemFramebuffer == 0))
    {
        metal ? BuildSystemSurfaceMTL(mtl) : BuildSystemSurfaceGLES(gles);
        rebuilt = true;
    }
    if (targetChanged || sizeChanged || samplesChanged || cacheChanged)
    {
        metal ? BuildTargetSurfaceMTL(mtl) : BuildTargetSurfaceGLES(gles);
        rebuilt = true;
    }
    // A new target framebuffer needs its depth attached again, whatever changed.
    if (memorylessChanged || depthDisableChanged || targetChanged || sizeChanged || samplesChanged || rebuilt)
    {
        metal ? BuildDepthSurfaceMTL(mtl) : BuildDepthSurfaceGLES(gles);
        rebuilt = true;
    }
    // A size within the device's side limits can still need more memory than it gives one
    // buffer (a multisampled one above all): the limit is halved until the surface is built
    // whole, and kept while the buffers' settings are, so that the next request is clamped to
    // the size that was built.
    while (!metal && rebuilt && !IsSurfaceCompleteGLES(*gles) && std::max(gles->targetW, gles->targetH) > 1)
    {
        // If 4096 by 2048 cannot be built, the limit becomes 2048 and the target 2048 by 2048; a
        // further failure gives 1024 by 1024. The longer side at least halves in each round, so
        // the loop ends at 1 at the latest.
        gles->maxSize = std::max(gles->targetW, gles->targetH) / 2;
        gles->targetW = std::min(gles->targetW, gles->maxSize);
        gles->targetH = std::min(gles->targetH, gles->maxSize);
        BuildTargetSurfaceGLES(gles);
        BuildDepthSurfaceGLES(gles);
    }
    // Runs after the loop has settled the target size, so the engine's buffers are built once and
    // for the final size.
    if (rebuilt)
        metal ? BuildEngineBuffersMTL(mtl) : BuildEngineBuffersGLES(gles);
    // Sent even when nothing was rebuilt; only a connection without a surface skips it.
    NuvroDisplaySurfaceChanged(m_Screen);
}

// Shows the finished frame first and only then applies a pending resolution request, so the frame
// goes out in the buffers it was drawn into.
void DisplayConnection::present()
{
    if (m_Surface != nullptr && m_Surface->api == apiMetal)
    {
        NuvroDisplaySurfaceMTL* surface = static_cast<NuvroDisplaySurfaceMTL*>(m_Surface.get());
        ResolveFrameMTL(surface);
        PresentDrawableMTL(surface);
    }
    else if (m_Surface != nullptr && IsGLES(m_Surface->api))
    {
        NuvroDisplaySurfaceGLES* surface = static_cast<NuvroDisplaySurfaceGLES*>(m_Surface.get());
        PreparePresentGLES(surface);
        PresentGLES(surface);
    }
    if (!m_NeedRecreateSurface || m_Surface == nullptr)
        return;
    // Apart from the size, the settings that matter to OpenGL ES are taken from the current
    // surface, so a resolution change does not alter its samples or color format.
    RenderingSurfaceParams params;
    params.msaaSampleCount = m_Surface->msaaSamples;
    params.renderW = RequestedPixels(m_RequestedRenderingSize.width);
    params.renderH = RequestedPixels(m_RequestedRenderingSize.height);
    params.srgb = m_Surface->srgb;
    params.wideColor = m_Surface->wideColor;
    params.metalFramebufferOnly = 0;
    params.metalMemorylessDepth = 0;
    params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
    params.useCVTextureCache = m_Surface->cvTextureCache != nullptr ? 1 : 0;
    recreateSurface(params);
    m_NeedRecreateSurface = false;
    // The request is replaced by the size actually built: asking for 5000 with a limit of 4096
    // leaves 4096 here.
    m_RequestedRenderingSize = CGSizeD{double(m_Surface->targetW), double(m_Surface->targetH)};
}

void DisplayConnection::requestRenderingResolution(CGSizeD size)
{
    // Only the latest request before a present counts. Without a surface the request stays
    // pending, since present leaves before clearing the flag.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// Does nothing more once a usable surface exists, so the resolution queries can call it each time.
// For a main screen that has no view yet, createView only reports the misuse and no surface
// results.
void DisplayConnection::EnsureReady()
{
    if (m_View == nullptr)
        createView(true);
    if (m_Surface != nullptr)
    {
        if (m_Surface->api == apiMetal && static_cast<NuvroDisplaySurfaceMTL*>(m_Surface.get())->layer != nullptr)
            return;
        if (IsGLES(m_Surface->api) && static_cast<NuvroDisplaySurfaceGLES*>(m_Surface.get())->systemFramebuffer != 0)
            return;
    }
    RenderingSurfaceParams params;
    params.msaaSampleCount = NuvroRequestedSampleCount(1);
    // -1 for both sides selects the screen's native size, so rendering and system size start out
    // equal unless the device's limit is smaller.
    params.renderW = -1;
    params.renderH = -1;
    params.srgb = NuvroSRGBOutputRequested() ? 1 : 0;
    params.wideColor = 0;
    params.metalFramebufferOnly = NuvroMetalFramebufferOnlyRequested() ? 1 : 0;
    params.metalMemorylessDepth = NuvroMemorylessDepthRequested() ? 1 : 0;
    params.disableDepthAndStencil = NuvroDepthAndStencilDisabled() ? 1 : 0;
    params.useCVTextureCache = 0;
    recreateSurface(params);
    // Building another display's surface disturbs the main one's state: its context
    // current again (OpenGL ES), its frame started again (Metal).
    if (NuvroSelectedRenderingAPI() == apiMetal)
    {
        DisplayManager* manager = DisplayManager::InstanceIfCreated();
        DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
        if (main != nullptr && main->surface() != nullptr && main->surface()->api == apiMetal)
            StartFrameRenderingMTL(main->surfaceMTL());
    }
    if (IsGLES(NuvroSelectedRenderingAPI()))
        if (EAGLContext* main = NuvroGetMainScreenContextEAGL())
        {
            // The engine is told after the context is current again, so that whatever it does in
            // response applies to the main display's context.
            NuvroSetCurrentContextGLES(main);
            NuvroContextChangedGLES();
        }
}

// The buffers are released while the record, and with OpenGL ES its context, still exists;
// resetting the pointer at the end destroys both. Calling it without a surface does nothing.
void DisplayConnection::DestroySurface()
{
    if (m_Surface == nullptr)
        return;
    if (IsGLES(m_Surface->api))
    {
        NuvroDisplaySurfaceGLES* surface = static_cast<NuvroDisplaySurfaceGLES*>(m_Surface.get());
        ReleaseSystemSurfaceGLES(surface);
        ReleaseTargetSurfaceGLES(surface);
        ReleaseDepthSurfaceGLES(surface);
        ReleaseEngineBuffersGLES(surface);
        surface->layer = nullptr;
    }
    else if (m_Surface->api == apiMetal)
    {
        NuvroDisplaySurfaceMTL* surface = static_cast<NuvroDisplaySurfaceMTL*>(m_Surface.get());
        ReleaseSystemSurfaceMTL(surface);
        ReleaseTargetSurfaceMTL(surface);
        ReleaseDepthSurfaceMTL(surface);
        ReleaseEngineBuffersMTL(surface);
        surface->layer = nullptr;
    }
    m_Surface.reset();
}

DisplayManager& DisplayManager::Initialize()
{
    if (s_Manager != nullptr)
    {
        AssertMsg(false, "[DisplayManager Initialize] called after creating handler");
        return *s_Manager;
    }
    s_Manager.reset(new DisplayManager());
    return *s_Manager;
}

// Creates the manager on first use, unlike InstanceIfCreated. Code that may run after Destroy has
// to use the other one, or it would bring a new manager to life.
DisplayManager& DisplayManager::Instance()
{
    if (s_Manager == nullptr)
        s_Manager.reset(new DisplayManager());
    return *s_Manager;
}

DisplayManager* DisplayManager::InstanceIfCreated()
{
    return s_Manager.get();
}

void DisplayManager::Destroy()
{
    // The stored pointer is already null while the destructor runs, so bridge functions called
    // during the teardown find no manager and return early.
    s_Manager.reset();
}

// The instance pointer is assigned only after this constructor returns, so InstanceIfCreated still
// gives null to anything called from here.
DisplayManager::DisplayManager()
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // The handlers capture this object, so the destructor has to remove the observer before the
    // members go.
    center.addObserver(this, UIScreenDidConnectNotification, [this](const NSNotification& notification) { screenDidConnect(notification); });
    center.addObserver(this, UIScreenDidDisconnectNotification, [this](const NSNotification& notification) { screenDidDisconnect(notification); });
    for (UIScreen* screen : UIScreen::screens())
        registerScreen(screen);
    // Looked up after registration, because the connection must already exist to be found.
    m_MainDisplay = display(&UIScreen::mainScreen());
    InstallEngineBridge();
    if (IsGLES(NuvroSelectedRenderingAPI()))
        InstallGLESContextHooks();
}

DisplayManager::~DisplayManager()
{
    // Notifications, context hooks and the engine bridge are cut off before the first connection
    // is destroyed, so none of them can reach a half-destroyed list.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    UninstallGLESContextHooks();
    ResetGLESContextHooks();
    SetRenderingShellBridge(RenderingShellBridge());
    // Connections go in reverse order, so the main display's context outlives the others.
    while (!m_Connections.empty())
        m_Connections.pop_back();
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    // A screen already listed keeps its connection, so a connect notification for a known screen
    // does not drop its window and surface.
    if (display(screen) == nullptr)
        m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::objectForKeyedSubscript(const void* key) const
{
    // The key is compared by address with the attached screens and with those that still have a
    // connection, and is not dereferenced. An attached screen without a connection gives null
    // without a report.
    const std::vector<UIScreen*> screens = UIScreen::screens();
    auto found = std::find(screens.begin(), screens.end(), static_cast<const UIScreen*>(key));
    bool isScreen = key != nullptr && found != screens.end();
    for (const auto& entry : m_Connections)
        isScreen = isScreen || entry.first == key;
    if (!isScreen)
    {
        AssertMsg(false, "DisplayManager allows only UIScreen as subscript");
        return nullptr;
    }
    return display(static_cast<UIScreen*>(const_cast<void*>(key)));
}

DisplayConnection* DisplayManager::display(UIScreen* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

bool DisplayManager::displayAvailable(UIScreen* screen) const
{
    return display(screen) != nullptr;
}

// Hands the engine the screens with the main one first, then the rest in connection order, up to
// kMaxDisplayCount. Connections A, main, B become main, A, B.
void DisplayManager::updateDisplayListCacheInNuvro()
{
    void* handles[kMaxDisplayCount];
    int32_t count = 0;
    if (m_MainDisplay != nullptr)
        handles[count++] = m_MainDisplay->screen();
    for (const auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay && count < kMaxDisplayCount)
            handles[count++] = entry.first;
    NuvroUpdateDisplayList(handles, count);
}

// Walks the connection list directly, so the block must not add or remove connections, which would
// invalidate the iteration.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (const auto& entry : m_Connections)
        if (entry.second->surface() != nullptr)
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        if (connection.surface()->api == apiMetal)
            StartFrameRenderingMTL(connection.surfaceMTL());
        else
            StartFrameRenderingGLES(connection.surfaceGLES());
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        if (connection.surface()->api == apiMetal)
            EndFrameRenderingMTL(connection.surfaceMTL());
        else
            EndFrameRenderingGLES(connection.surfaceGLES());
    });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(const NSNotification& notification)
{
    registerScreen(static_cast<UIScreen*>(const_cast<void*>(notification.object)));
    updateDisplayListCacheInNuvro();
}

void DisplayManager::screenDidDisconnect(const NSNotification& notification)
{
    auto found = std::find_if(m_Connections.begin(), m_Connections.end(), [&](const auto& entry) { return entry.first == notification.object; });
    if (found == m_Connections.end())
        return;
    // The cameras are detached while the color and depth buffers still exist; erasing the
    // connection below destroys its surface.
    if (const NuvroDisplaySurfaceBase* surface = found->second->surface())
        NuvroDetachCamerasFromDisplay(surface->renderColorBuffer, surface->renderDepthBuffer);
    m_Connections.erase(found);
    // Sent after the erase, so the new list no longer holds the removed screen.
    updateDisplayListCacheInNuvro();
}

void SetShellRenderingCallbacks(const ShellRenderingCallbacks& callbacks)
{
    s_Callbacks = callbacks;
}

void NuvroSetRenderDelegate(RenderPluginDelegate* delegate)
{
    s_RenderDelegate = delegate;
}

RenderPluginDelegate* NuvroGetRenderDelegate()
{
    return s_RenderDelegate;
}

void NuvroGfxInitedCallback()
{
    // The surfaces built from here on ask what the running device can show.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Device support and the flag are set before the callback runs, so surfaces built from inside
    // the callback already use them.
    SetDisplayDeviceSupport(caps.hasWideColorOutput, caps.hasMemorylessSurfaces);
    s_GfxInited = true;
    if (s_Callbacks.gfxInited != nullptr)
        s_Callbacks.gfxInited();
}

bool NuvroIsGfxInited()
{
    return s_GfxInited;
}

void NuvroPresentContextCallback(const GfxFrameStatsRecord* stats)
{
    if (s_Callbacks.present != nullptr)
        s_Callbacks.present(stats);
}

void NuvroFramerateChangeCallback(int32_t framesPerSecond)
{
    if (s_Callbacks.framerateChange != nullptr)
        s_Callbacks.framerateChange(framesPerSecond);
}

// Prepares only the surface record; the buffers are built by a later recreateSurface.
void NuvroInitMainScreenRenderingCallback()
{
    if (DisplayManager* manager = DisplayManager::InstanceIfCreated(); manager != nullptr && manager->mainDisplay() != nullptr)
        manager->mainDisplay()->initRendering();
}

EAGLContext* NuvroGetSharedContextEAGL()
{
    return s_SharedContext.get();
}

int32_t NuvroCreateContextEAGL(int32_t api)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::initWithAPI(api);
    if (context == nullptr)
        return 0;
    // Replacing the shared context drops the previous one, so pointers obtained earlier from
    // NuvroGetSharedContextEAGL become invalid. A failed creation returns above and keeps the old
    // context.
    s_SharedContext = std::move(context);
    return 1;
}

EAGLContext* NuvroGetMainScreenContextEAGL()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    // The API is tested before surfaceGLES is called, because that accessor reports an error for a
    // Metal surface.
    NuvroDisplaySurfaceGLES* surface = main != nullptr && main->surface() != nullptr && IsGLES(main->surface()->api) ? main->surfaceGLES() : nullptr;
    return surface != nullptr ? surface->context.get() : nullptr;
}

EAGLContext* NuvroGetContextEAGL()
{
    return NuvroGetMainScreenContextEAGL();
}

RenderSurfaceBase* NuvroGetMainScreenRenderColorBuffer()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    return main != nullptr && main->surface() != nullptr ? main->surface()->renderColorBuffer : nullptr;
}

RenderSurfaceBase* NuvroGetMainScreenRenderDepthBuffer()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    return main != nullptr && main->surface() != nullptr ? main->surface()->renderDepthBuffer : nullptr;
}

void NuvroStartFrameRendering()
{
    if (DisplayManager* manager = DisplayManager::InstanceIfCreated())
        manager->startFrameRendering();
}

void NuvroEndFrameRendering()
{
    if (DisplayManager* manager = DisplayManager::InstanceIfCreated())
        manager->endFrameRendering();
}

void NuvroBindMainScreenRenderBuffers()
{
    // Passes two null buffers when the main display has no surface.
    NuvroBindRenderBuffers(NuvroGetMainScreenRenderColorBuffer(), NuvroGetMainScreenRenderDepthBuffer());
}

// Releases only the engine's buffers; the system, target and depth surfaces and the records
// themselves stay.
void NuvroReleaseDisplayRenderBuffers()
{
    if (DisplayManager* manager = DisplayManager::InstanceIfCreated())
        manager->enumerateDisplaysWithBlock([](DisplayConnection& connection) {
            if (connection.surface()->api == apiMetal)
                ReleaseEngineBuffersMTL(connection.surfaceMTL());
            else
                ReleaseEngineBuffersGLES(connection.surfaceGLES());
        });
}

int32_t NuvroDisplayManagerDisplayCount()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    // Counts each connection, including those whose surface has not been built.
    return manager != nullptr ? int32_t(manager->displayCount()) : 0;
}

void NuvroDisplayManagerSystemResolution(void* handle, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = ConnectionOfHandle(handle);
    if (connection == nullptr)
        return;
    // This query can have visible effects: a secondary screen without a view gets a window that is
    // shown at once, along with its surface. The outputs are left alone if there is still no
    // surface afterwards.
    connection->EnsureReady();
    if (const NuvroDisplaySurfaceBase* surface = connection->surface())
    {
        if (width != nullptr)
            *width = int32_t(surface->systemW);
        if (height != nullptr)
            *height = int32_t(surface->systemH);
    }
}

// Gives the target size, which can be smaller than the requested one after clamping or after the
// halving in recreateSurface.
void NuvroDisplayManagerRenderingResolution(void* handle, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = ConnectionOfHandle(handle);
    if (connection == nullptr)
        return;
    connection->EnsureReady();
    if (const NuvroDisplaySurfaceBase* surface = connection->surface())
    {
        if (width != nullptr)
            *width = int32_t(surface->targetW);
        if (height != nullptr)
            *height = int32_t(surface->targetH);
    }
}

std::shared_ptr<MTLDevice> NuvroGetMetalDevice()
{
    // The device is created on first use and then shared. If creation gives null, the next call
    // tries again.
    if (s_MetalDevice == nullptr)
        s_MetalDevice = MTLCreateSystemDefaultDevice();
    return s_MetalDevice;
}

static NuvroDisplaySurfaceMTL* MainSurfaceMTL()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    return main != nullptr && main->surface() != nullptr && main->surface()->api == apiMetal ? main->surfaceMTL() : nullptr;
}

// Null until the main display has a Metal surface, as the queues are made with the record in
// initRendering.
std::shared_ptr<MTLCommandQueue> NuvroGetMetalCommandQueue()
{
    NuvroDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

std::shared_ptr<MTLCommandQueue> NuvroGetMetalDrawableCommandQueue()
{
    NuvroDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->drawableCommandQueue : nullptr;
}

void NuvroReleaseRenderingBridge()
{
    // Drops only the reference held here; the device lives on while others hold one, and a later
    // NuvroGetMetalDevice creates it anew.
    s_MetalDevice.reset();
    s_SharedContext.reset();
    s_Callbacks = ShellRenderingCallbacks();
    s_RenderDelegate = nullptr;
    s_GfxInited = false;
}
