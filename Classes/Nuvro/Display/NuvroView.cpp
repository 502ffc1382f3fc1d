/*
 * Turns the view's bounds, scale and insets into the pixel size, orientation and safe area that
 * the engine is told about, and rebuilds the main display's surface when size or settings change.
 * A layout pass reports the new size at once but only marks the surface as stale;
 * recreateRenderingSurfaceIfNeeded or didRotate does the rebuild later. The rebuild collects the
 * requested settings, lets the render delegate see them, recreates the surface and may run a frame
 * or two with presenting held back. The layer class and the frame hooks are shared by all views,
 * and the layer class must be set before a view is asked for its layer.
 */
#include "Classes/Nuvro/Display/NuvroView.h"

#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"

namespace
{
RenderingLayerClass s_LayerClass = kRenderingLayerNone;
// Any hook may be null, so each is tested before it is called.
NuvroViewFrameHooks s_FrameHooks;

// Cuts off the fraction, so 100.9 gives 100. Zero, negative and NaN values give 0, because
// converting a negative double to an unsigned integer is undefined.
uint32_t TruncatedPixels(double value)
{
    return value > 0.0 ? uint32_t(value) : 0u;
}
}

NuvroRenderingView::NuvroRenderingView(CGRect frame) : UIView(frame) {}

NuvroRenderingView::~NuvroRenderingView() = default;

void NuvroRenderingView::InitializeForAPI(int32_t api)
{
    // Any other API gets no layer class; both layer getters then return null and
    // recreateRenderingSurfaceIfNeeded has nothing to do.
    s_LayerClass = api == apiOpenGLES2 || api == apiOpenGLES3 ? kRenderingLayerEAGL : api == apiMetal ? kRenderingLayerMetal : kRenderingLayerNone;
}

RenderingLayerClass NuvroRenderingView::layerClass()
{
    return s_LayerClass;
}

CAEAGLLayer* NuvroRenderingView::eaglLayer()
{
    if (s_LayerClass != kRenderingLayerEAGL)
        return nullptr;
    // Created on first use and kept, so callers get the same layer each time; the view owns it.
    if (m_EAGLLayer == nullptr)
        m_EAGLLayer = std::make_unique<CAEAGLLayer>();
    // The layer follows the view's bounds and scale.
    m_EAGLLayer->setBounds(boundsWidth(), boundsHeight());
    m_EAGLLayer->setContentsScale(m_ContentScale);
    return m_EAGLLayer.get();
}

CAMetalLayer* NuvroRenderingView::metalLayer()
{
    if (s_LayerClass != kRenderingLayerMetal)
        return nullptr;
    if (m_MetalLayer == nullptr)
        m_MetalLayer = std::make_unique<CAMetalLayer>();
    // Until a size is set the drawables are of the view's pixel size, as a layer's are.
    if (m_MetalLayer->drawableWidth() == 0.0 || m_MetalLayer->drawableHeight() == 0.0)
        m_MetalLayer->setDrawableSize(double(boundsWidth()) * m_ContentScale, double(boundsHeight()) * m_ContentScale);
    return m_MetalLayer.get();
}

void SetNuvroViewFrameHooks(const NuvroViewFrameHooks& hooks)
{
    s_FrameHooks = hooks;
}

// Writes left, bottom, width and height in pixels, measured from the bottom-left corner, so the
// second value comes from the bottom inset and not the top. A 375x812 view at scale 3 with insets
// of 44 at the top and 34 at the bottom gives 0, 102, 1125 and 2202.
void ComputeSafeArea(const NuvroRenderingView& view, float out[4])
{
    // Systems before iOS 11 have no safe-area insets: the whole view is safe.
    const UIEdgeInsets insets = GetOSVersionNumber() >= 110000 ? view.safeAreaInsets() : UIEdgeInsets();
    const float scale = view.contentScaleFactor();
    out[0] = float(TruncatedPixels(insets.left * scale));
    out[1] = float(TruncatedPixels(insets.bottom * scale));
    out[2] = float(TruncatedPixels((view.boundsWidth() - insets.left - insets.right) * scale));
    out[3] = float(TruncatedPixels((view.boundsHeight() - insets.top - insets.bottom) * scale));
}

NuvroView::NuvroView(CGRect frame, double scale) : NuvroRenderingView(frame)
{
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
    // Must come before onUpdateSurfaceSize, which multiplies the size in points by this scale.
    setContentScaleFactor(float(scale));
    setIsAccessibilityElement(true);
    // Lets touches reach the view directly while VoiceOver is on, instead of being taken as its
    // gestures.
    setAccessibilityTraits(UIAccessibilityTraitAllowsDirectInteraction);
    onUpdateSurfaceSize(CGSizeD{frame.width, frame.height});
}

std::unique_ptr<NuvroView> NuvroView::initFromMainScreen()
{
    UIScreen& screen = UIScreen::mainScreen();
    auto view = std::make_unique<NuvroView>(CGRect{0.0f, 0.0f, screen.width(), screen.height()}, ScreenScaleFactor(screen));
    const DeviceProfile& profile = GetDeviceProfile();
    // The constructor has already reported a safe area without these insets, so the change is
    // announced once they are set.
    view->setSafeAreaInsets(UIEdgeInsets{profile.safeAreaTop, profile.safeAreaLeft, profile.safeAreaBottom, profile.safeAreaRight});
    view->safeAreaInsetsDidChange();
    return view;
}

void NuvroView::onUpdateSurfaceSize(CGSizeD size)
{
    m_SurfaceSize = size;
    const double scale = contentScaleFactor();
    // The current orientation goes in and the one the engine settles on comes back, ready for the
    // next call.
    m_CurOrientation = NuvroUpdateScreenSize(TruncatedPixels(size.width * scale), TruncatedPixels(size.height * scale), m_CurOrientation);
    UpdateSafeArea();
    // A Metal layer's drawable size is set here; an OpenGL ES layer follows the bounds.
    if (NuvroSelectedRenderingAPI() == apiMetal)
        if (CAMetalLayer* layer = metalLayer())
            layer->setDrawableSize(size.width * scale, size.height * scale);
}

void NuvroView::UpdateSafeArea()
{
    float area[4];
    ComputeSafeArea(*this, area);
    NuvroUpdateSafeArea(area[0], area[1], area[2], area[3]);
}

void NuvroView::layoutSubviews()
{
    const CGSizeD bounds{boundsWidth(), boundsHeight()};
    // Compared before onUpdateSurfaceSize overwrites the stored size; afterwards the two would
    // always be equal.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_ShouldRecreateView = true;
    onUpdateSurfaceSize(bounds);
    for (const std::function<void()>& observer : m_LayoutObservers)
        observer();
}

// Compares what is requested now with what the surface was built with and rebuilds on any
// difference. Sizes are compared after clamping, since a request beyond the limit would otherwise
// never match the surface and would rebuild it again and again.
void NuvroView::recreateRenderingSurfaceIfNeeded()
{
    // The null device draws into no display surface, so there is never one to rebuild;
    // a rebuild would only run the settling frames again on every tick.
    if (layerClass() == kRenderingLayerNone)
    {
        m_ShouldRecreateView = false;
        return;
    }
    int32_t width = 0, height = 0;
    NuvroGetRenderingSize(&width, &height);
    const int32_t samples = NuvroRequestedSampleCount(1);
    const int32_t srgb = NuvroSRGBOutputRequested() ? 1 : 0;
    const int32_t wideColor = NuvroWideColorRequested() ? 1 : 0;
    const int32_t memoryless = NuvroMemorylessDepthRequested() ? 1 : 0;
    const int32_t depthDisabled = NuvroDepthAndStencilDisabled() ? 1 : 0;

    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    // Stays null without a manager, main display or surface. That counts as a difference, and
    // recreateRenderingSurface decides whether anything can be built.
    const NuvroDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // The Metal framebuffer-only setting alone never asks for a rebuild.
    if (!m_ShouldRecreateView && surface != nullptr && int32_t(surface->targetW) == ClampRenderingSize(*surface, width) &&
        int32_t(surface->targetH) == ClampRenderingSize(*surface, height) &&
        surface->disableDepthAndStencil == depthDisabled && (!IsMultisamplingSupported() || surface->msaaSamples == samples) && surface->srgb == srgb &&
        surface->wideColor == wideColor && surface->memorylessDepth == memoryless)
        return;
    recreateRenderingSurface();
}

void NuvroView::recreateRenderingSurface()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    // Before the graphics are up, or without a main display, the request is dropped and not kept
    // pending.
    if (!NuvroIsGfxInited() || main == nullptr)
    {
        m_ShouldRecreateView = false;
        return;
    }
    int32_t width = 0, height = 0;
    NuvroGetRenderingSize(&width, &height);
    RenderingSurfaceParams params;
    params.msaaSampleCount = NuvroRequestedSampleCount(1);
    params.renderW = width;
    params.renderH = height;
    params.srgb = NuvroSRGBOutputRequested() ? 1 : 0;
    params.wideColor = NuvroWideColorRequested() ? 1 : 0;
    params.metalFramebufferOnly = NuvroMetalFramebufferOnlyRequested() ? 1 : 0;
    params.metalMemorylessDepth = NuvroMemorylessDepthRequested() ? 1 : 0;
    params.disableDepthAndStencil = NuvroDepthAndStencilDisabled() ? 1 : 0;
    params.useCVTextureCache = 0;

    // The delegate gets the parameters by pointer before they are used, so what it changes goes
    // into the rebuild.
    RenderPluginDelegate* delegate = NuvroGetRenderDelegate();
    if (delegate != nullptr && delegate->respondsToRenderSelector(kSelectorOnBeforeMainDisplaySurfaceRecreate))
        delegate->onBeforeMainDisplaySurfaceRecreate(&params);
    main->recreateSurface(params);
    // A rebuild can replace the buffers, so the engine is given the current ones before the
    // delegate hears of the end and before a frame runs.
    if (const NuvroDisplaySurfaceBase* surface = main->surface())
        NuvroSetBackBufferSurfaces(surface->renderColorBuffer, surface->renderDepthBuffer);
    if (delegate != nullptr && delegate->respondsToRenderSelector(kSelectorOnAfterMainDisplaySurfaceRecreate))
        delegate->onAfterMainDisplaySurfaceRecreate();

    // Frames rendered while the surface settles are not presented.
    if (s_FrameHooks.gameInterfaceShown != nullptr && s_FrameHooks.gameInterfaceShown())
    {
        if (s_FrameHooks.setPresentSuppressed != nullptr)
            s_FrameHooks.setPresentSuppressed(true);
        // Without the hook the player counts as running.
        const bool paused = s_FrameHooks.playerPaused != nullptr && s_FrameHooks.playerPaused();
        if (!paused && s_FrameHooks.runOneFrame != nullptr)
        {
            // One frame fills the new surface; during a rotation a second follows. Presenting is
            // allowed again only after both.
            s_FrameHooks.runOneFrame();
            if (m_ViewIsRotating)
                s_FrameHooks.runOneFrame();
        }
        if (s_FrameHooks.setPresentSuppressed != nullptr)
            s_FrameHooks.setPresentSuppressed(false);
    }
    m_ShouldRecreateView = false;
}

// With no previous orientation the new one is taken as it is. Otherwise the turn between the two
// is applied to the current orientation, so the result depends on where the view stood.
void NuvroView::willRotateToOrientation(int32_t to, int32_t from)
{
    const int32_t normalizedTo = NormalizeInterfaceOrientation(to);
    const int32_t normalizedFrom = NormalizeInterfaceOrientation(from);
    m_CurOrientation = from == 0 ? normalizedTo : OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(normalizedFrom, normalizedTo));
    m_ViewIsRotating = true;
}

void NuvroView::didRotate()
{
    if (m_ShouldRecreateView)
        recreateRenderingSurface();
    // Cleared after the rebuild, which reads it to decide on the second settling frame.
    m_ViewIsRotating = false;
}
