/*
 * Drives the main view through layout, rotation and surface rebuilds, and checks the results in
 * the shared screen state and in the main display's surface. Tests that need a surface bring
 * graphics up first, because a rebuild before that makes none. The frame hooks are plain function
 * pointers without a context argument, so the tests count through file-scope variables, zero the
 * frame counts before use and uninstall the hooks at the end.
 */
#include "Classes/Nuvro/Display/DisplayTestFixture.h"

#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

namespace
{
// Asks for a smaller target before every rebuild and notes the rebuilds.
class ResizingDelegate : public RenderPluginDelegate
{
public:
    // The base class answers only for mainDisplayInited, so the two optional rebuild messages have
    // to be claimed here.
    bool respondsToRenderSelector(RenderPluginSelector) const override { return true; }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        ++before;
        // Neither number matches the 750 by 1334 screen, so a target of 300 by 400 can only come
        // from this change to the caller's struct.
        params->renderW = 300;
        params->renderH = 400;
    }
    void onAfterMainDisplaySurfaceRecreate() override { ++after; }
    int before = 0, after = 0;
};

int s_FramesRun = 0;
bool s_PresentSuppressed = false;
int s_FramesRunSuppressed = 0;
}

TEST_F(DisplayTest, TheMainViewReportsItsPixelsAndSafeArea)
{
    const IosScreenState& screen = GetIosScreenState();
    EXPECT_EQ(screen.surfaceWidth, 750u);
    EXPECT_EQ(screen.surfaceHeight, 1334u);
    // The interface orientation comes from the rotation handling, unknown until then.
    EXPECT_EQ(view->contentOrientation(), 0);
    // The origin is at the bottom left, so an inset at the top shortens the height and leaves y at
    // 0: 20 points at scale 2 take 40 pixels, and 1334 - 40 = 1294.
    const float expected[4] = {0.0f, 0.0f, 750.0f, 1294.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen.safeArea[i], expected[i]) << i;
    EXPECT_TRUE(view->isMultipleTouchEnabled());
    EXPECT_TRUE(view->isExclusiveTouch());
    EXPECT_EQ(view->accessibilityTraits(), UIAccessibilityTraitAllowsDirectInteraction);
    EXPECT_EQ(NuvroRenderingView::layerClass(), kRenderingLayerEAGL);
}

TEST_F(DisplayTest, BeforeIOS11TheWholeViewIsSafe)
{
    DeviceProfile profile = GetDeviceProfile();
    profile.systemVersion = "10.3.3";
    SetDeviceProfile(profile);
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
    view->safeAreaInsetsDidChange();
    // The view's insets are unchanged, yet the 40 pixels at the top are not taken off for this
    // system version.
    const float expected[4] = {0.0f, 0.0f, 750.0f, 1334.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetIosScreenState().safeArea[i], expected[i]) << i;
    ResetDeviceProfile();
    NuvroResetDeviceInfoCaches();
    ResetPlatformServiceCaches();
}

TEST_F(DisplayTest, OnlyAChangedLayoutAsksForANewSurface)
{
    int layouts = 0;
    view->addLayoutObserver([&layouts] { ++layouts; });
    view->layoutSubviews();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(layouts, 1);
    // The safe area is refreshed all the same.
    view->setSafeAreaInsets(UIEdgeInsets{0.0f, 44.0f, 21.0f, 44.0f});
    view->layoutSubviews();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(GetIosScreenState().safeArea[0], 88.0f);

    view->setFrame(CGRect{0.0f, 0.0f, 667.0f, 375.0f});
    view->layoutSubviews();
    // At scale 2 the new frame is 1334 by 750 pixels. Layout records the size and raises the flag;
    // the rebuild is a separate call.
    EXPECT_TRUE(view->shouldRecreateView());
    EXPECT_EQ(GetIosScreenState().surfaceWidth, 1334u);
    // Before graphics is up a rebuild only lowers the flag.
    view->recreateRenderingSurface();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(manager->mainDisplay()->surface(), nullptr);
}

TEST_F(DisplayTest, TheContentTurnsWithTheInterfaceAndTheSurfaceFollowsOnceTheRotationIsOver)
{
    StartGraphics();
    // A first orientation is taken as it is; a turn turns the content by the same step.
    view->willRotateToOrientation(1, 0);
    EXPECT_EQ(view->contentOrientation(), 1);
    view->didRotate();
    view->willRotateToOrientation(3, 1);
    EXPECT_EQ(view->contentOrientation(), 3);
    view->setFrame(CGRect{0.0f, 0.0f, 667.0f, 375.0f});
    view->layoutSubviews();
    EXPECT_EQ(GetIosScreenState().currentOrientation, 3);
    EXPECT_EQ(MainSurface().targetW, 750u) << "nothing is rebuilt while the view rotates";
    view->didRotate();
    EXPECT_EQ(MainSurface().targetW, 1334u);
    EXPECT_EQ(MainSurface().targetH, 750u);
    EXPECT_FALSE(view->shouldRecreateView());
    // The interface turns from 4 to 2, a quarter turn back: so does the content, 3 to 1.
    view->willRotateToOrientation(2, 4);
    // The interface came from 4 while the content stood at 3, so the two need not agree: it is the
    // step that is applied, and copying the target would give 2.
    EXPECT_EQ(view->contentOrientation(), 1);
}

TEST_F(DisplayTest, TheSurfaceIsRebuiltOnlyWhenWhatIsWantedChanged)
{
    StartGraphics();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.systemW, 750u);
    EXPECT_EQ(surface.targetW, 750u);
    EXPECT_EQ(surface.targetH, 1334u);
    const uint32_t framebuffer = surface.systemFramebuffer;
    RenderSurfaceBase* color = surface.renderColorBuffer;
    // Forgetting the calls made during start-up leaves the count to the next request alone, which
    // must set no render target and keep the framebuffer.
    device.ClearCalls();
    view->recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(device.CountCalls("SetRenderTargets"), 0);
    EXPECT_EQ(surface.systemFramebuffer, framebuffer);

    // A resolution of 0 or less on an axis is the screen's own.
    IosScreenState& screen = GetIosScreenState();
    screen.requestedWidth = 375;
    screen.requestedHeight = 0;
    view->recreateRenderingSurfaceIfNeeded();
    // The 375 is taken as pixels, and the 0 leaves the height at 1334. The target now differs from
    // the 750 pixel wide system surface and has a framebuffer, while the colour buffer object
    // stays the same one.
    EXPECT_EQ(surface.targetW, 375u);
    EXPECT_EQ(surface.targetH, 1334u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.renderColorBuffer, color);
}

TEST_F(DisplayTest, TheRenderDelegateMayChangeTheParametersAndTheFramesOfARebuildAreNotPresented)
{
    ResizingDelegate delegate;
    NuvroSetRenderDelegate(&delegate);
    NuvroViewFrameHooks hooks;
    hooks.gameInterfaceShown = [] { return true; };
    hooks.runOneFrame = [] {
        ++s_FramesRun;
        s_FramesRunSuppressed += s_PresentSuppressed ? 1 : 0;
    };
    hooks.setPresentSuppressed = [](bool suppressed) { s_PresentSuppressed = suppressed; };
    SetNuvroViewFrameHooks(hooks);
    s_FramesRun = s_FramesRunSuppressed = 0;

    StartGraphics();
    EXPECT_EQ(delegate.before, 1);
    EXPECT_EQ(delegate.after, 1);
    EXPECT_EQ(MainSurface().targetW, 300u);
    EXPECT_EQ(MainSurface().targetH, 400u);
    EXPECT_EQ(s_FramesRun, 1);
    view->setViewIsRotating(true);
    view->recreateRenderingSurface();
    // One frame ran for the first rebuild, and with the rotating flag set the next one runs two,
    // which makes three. All ran while presenting was held back, and the hold is lifted
    // afterwards.
    EXPECT_EQ(s_FramesRun, 3);
    EXPECT_EQ(s_FramesRunSuppressed, 3);
    EXPECT_FALSE(s_PresentSuppressed);
    SetNuvroViewFrameHooks(NuvroViewFrameHooks());
}

TEST_F(DisplayTest, AViewWithoutASurfaceLayerRunsNoFramesToSettleASurface)
{
    NuvroViewFrameHooks hooks;
    // The interface counts as shown, as in the test above where frames did run, so a count of 0
    // must come from the missing layer.
    hooks.gameInterfaceShown = [] { return true; };
    hooks.runOneFrame = [] { ++s_FramesRun; };
    SetNuvroViewFrameHooks(hooks);
    s_FramesRun = 0;
    // The null device: graphics is up, but the selected API draws into no layer.
    NuvroSetSelectedRenderingAPI(0);
    NuvroRenderingView::InitializeForAPI(0);
    NuvroGfxInitedCallback();
    for (int tick = 0; tick < 3; ++tick)
        view->recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(s_FramesRun, 0);
    EXPECT_FALSE(view->shouldRecreateView());
    SetNuvroViewFrameHooks(NuvroViewFrameHooks());
}
