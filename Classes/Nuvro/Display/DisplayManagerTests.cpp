/*
 * Drives the display manager with test screens that connect and disconnect, then reads the results
 * back through the C-style query functions, the connection objects and the GL surface. In the
 * tests that need a surface, StartGraphics has to run first, since it builds the main surface
 * whose context the others share objects with. A requested size is stored on the connection and
 * takes effect at a present, so those tests go request, present, check. The last group needs no
 * GL: it sets player and quality settings and checks the scale factor computed from them.
 */
#include "Classes/Nuvro/Display/DisplayTestFixture.h"

#include <algorithm>
#include <limits>

#include "Platform/TestSupport/TestEnvironment.h"

#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// File-wide because the detacher is a free function with no object to keep state in. It holds the
// colour buffer of the latest call.
RenderSurfaceBase* s_DetachedColor = nullptr;
void NoteDetachedColor(RenderSurfaceBase* color, RenderSurfaceBase*)
{
    s_DetachedColor = color;
}

// Null stands both for a slot without an entry and for an entry without a handle, so a null result
// means only that no screen is found there.
void* HandleAt(int32_t index)
{
    const DisplayListEntry* entry = NuvroGetDisplay(index);
    return entry != nullptr ? entry->handle : nullptr;
}
}

TEST_F(DisplayTest, ScreensTakeTheFirstFreeSlotOfTheDisplayList)
{
    manager->updateDisplayListCacheInNuvro();
    EXPECT_EQ(GetDisplayListSlotCount(), 1);
    EXPECT_EQ(HandleAt(0), &UIScreen::mainScreen());

    UIScreen* first = UIScreen::ConnectScreenForTests(960.0f, 540.0f, 2.0f);
    UIScreen* second = UIScreen::ConnectScreenForTests(640.0f, 360.0f, 1.0f);
    EXPECT_EQ(manager->displayCount(), 3u);
    EXPECT_EQ(HandleAt(1), first);
    EXPECT_EQ(HandleAt(2), second);
    // Disconnecting empties slot 1 but leaves the second screen in slot 2, so indices already
    // handed out stay valid. The next screen fills the gap, and the slot count stays 3 rather than
    // growing to 4.
    UIScreen::DisconnectScreenForTests(first);
    EXPECT_EQ(manager->displayCount(), 2u);
    EXPECT_EQ(HandleAt(1), nullptr);
    EXPECT_EQ(HandleAt(2), second);
    UIScreen* third = UIScreen::ConnectScreenForTests(800.0f, 600.0f, 1.0f);
    EXPECT_EQ(HandleAt(1), third);
    EXPECT_EQ(GetDisplayListSlotCount(), 3);
    // A screen connection puts the screen on its preferred mode without overscan.
    EXPECT_EQ(third->currentModeWidth(), 800.0f);
    EXPECT_EQ(third->overscanCompensation(), 2);
}

TEST_F(DisplayTest, ANinthScreenIsNotListed)
{
    std::vector<UIScreen*> screens;
    // With the main screen this makes nine displays. The manager counts all nine, while the list
    // stops at 8 slots, so the last screen connected is in none of them.
    for (int i = 0; i < 8; ++i)
        screens.push_back(UIScreen::ConnectScreenForTests(320.0f, 240.0f, 1.0f));
    EXPECT_EQ(manager->displayCount(), 9u);
    EXPECT_EQ(GetDisplayListSlotCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(HandleAt(i), screens.back());
}

TEST_F(DisplayTest, QueryingANeverShownScreenBuildsItsSurface)
{
    StartGraphics();
    UIScreen* screen = UIScreen::ConnectScreenForTests(640.0f, 360.0f, 2.0f);
    DisplayConnection* connection = manager->display(screen);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr);
    // The -7 is a marker no real size could equal: a null screen must leave both outputs as they
    // were.
    int32_t width = -7, height = -7;
    NuvroDisplayManagerRenderingResolution(nullptr, &width, &height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    // The query itself creates the window, view and surface. The size is in pixels: 640 x 360
    // points at scale 2 give 1280 x 720.
    NuvroDisplayManagerRenderingResolution(screen, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    ASSERT_NE(connection->window(), nullptr);
    ASSERT_NE(connection->renderingView(), nullptr);
    EXPECT_FALSE(connection->window()->isHidden());
    EXPECT_EQ(connection->renderingView()->contentScaleFactor(), 2.0f);
    ASSERT_NE(connection->surfaceGLES(), nullptr);
    EXPECT_NE(connection->surfaceGLES()->systemFramebuffer, 0u);
    // The main display's context is current again, and shares objects with the new one.
    EXPECT_EQ(EAGLContext::currentContext(), NuvroGetMainScreenContextEAGL());
    EXPECT_EQ(connection->surfaceGLES()->context->sharegroup(), NuvroGetMainScreenContextEAGL()->sharegroup());
    NuvroDisplayManagerSystemResolution(screen, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(NuvroDisplayManagerDisplayCount(), 2);
}

TEST_F(DisplayTest, ARequestedResolutionAppliesAfterTheNextPresent)
{
    StartGraphics();
    DisplayConnection& main = *manager->mainDisplay();
    // The request alone changes nothing, so the target is still 375 points x 2 = 750 wide until
    // present rebuilds it. The fraction is dropped: 200.5 becomes 200.
    main.requestRenderingResolution(CGSizeD{300.0, 200.5});
    EXPECT_EQ(MainSurface().targetW, 750u);
    main.present();
    EXPECT_EQ(MainSurface().targetW, 300u);
    EXPECT_EQ(MainSurface().targetH, 200u);
    EXPECT_EQ(main.requestedRenderingSize().width, 300.0);
    EXPECT_FALSE(main.needsSurfaceRecreation());
    // (0, 0) and (-1, -1) render at the screen's own size.
    for (CGSizeD size : {CGSizeD{0.0, 0.0}, CGSizeD{-1.0, -1.0}})
    {
        // Leaves the screen's size first, so that 750 x 1334 afterwards proves a rebuild and not a
        // request that was ignored.
        main.requestRenderingResolution(CGSizeD{300.0, 200.0});
        main.present();
        main.requestRenderingResolution(size);
        main.present();
        EXPECT_EQ(MainSurface().targetW, 750u);
        EXPECT_EQ(MainSurface().targetH, 1334u);
        // At the screen's own size there is no separate target framebuffer to blit from.
        EXPECT_EQ(MainSurface().targetFramebuffer, 0u);
    }
}

TEST_F(DisplayTest, ARequestedResolutionIsClampedToTheLargestSurfaceTheDeviceBuilds)
{
    StartGraphics();
    DisplayConnection& main = *manager->mainDisplay();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    // The limit is the context's own.
    GLint texture = 0, renderbuffer = 0, viewport[2] = {};
    {
        // glGetIntegerv answers for the current context, so the surface's own context must be
        // current while the limits are read.
        ScopedCurrentContextGLES scope(surface);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    }
    // A surface side has to fit a texture, a renderbuffer and both viewport dimensions, so the
    // smallest of the four is the limit.
    const GLint limit = std::min({texture, renderbuffer, viewport[0], viewport[1]});
    ASSERT_GT(limit, 0);
    EXPECT_EQ(surface.maxSize, uint32_t(limit));

    // A lower limit keeps the buffers of the extremes small; the screen is 750 x 1334.
    surface.maxSize = 1024;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        CGSizeD request;
        uint32_t width, height;
    };
    // Each axis is settled on its own. Too large a value, infinity included, becomes 1024;
    // 2147483648 is one above INT32_MAX, so it has to be clamped before any conversion to int32_t.
    // NaN and negative values select the screen's size on that axis, which the limit does not cut:
    // 1334 stays 1334 although maxSize is 1024.
    const Case cases[] = {
        {{1e9, 1e9}, 1024, 1024},
        {{1025.0, 1024.9}, 1024, 1024},
        {{2147483648.0, 300.0}, 1024, 300},
        {{1e300, inf}, 1024, 1024},
        {{nan, 200.0}, 750, 200},
        {{-inf, -1e9}, 750, 1334},
        {{nan, nan}, 750, 1334},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.request.width << " x " << test.request.height);
        main.requestRenderingResolution(test.request);
        main.present();
        EXPECT_EQ(surface.targetW, test.width);
        EXPECT_EQ(surface.targetH, test.height);
        // The connection reports the size that was applied, not the raw request.
        EXPECT_EQ(main.requestedRenderingSize().width, double(test.width));
        EXPECT_EQ(main.requestedRenderingSize().height, double(test.height));
    }

    // A size the scripts request goes the same way, and once built it is kept.
    IosScreenState& screen = GetIosScreenState();
    screen.requestedWidth = INT32_MAX;
    screen.requestedHeight = 2000;
    view->recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(surface.targetW, 1024u);
    EXPECT_EQ(surface.targetH, 1024u);
    // The script's request is still INT32_MAX x 2000 while the surface is 1024 x 1024. The
    // comparison has to use the clamped request; with the raw one the sizes would differ at each
    // call and the surface would be rebuilt each time.
    RebuildCountingDelegate delegate;
    NuvroSetRenderDelegate(&delegate);
    view->recreateRenderingSurfaceIfNeeded();
    // The delegate lives on the stack, so it is unregistered before it goes out of scope.
    NuvroSetRenderDelegate(nullptr);
    EXPECT_EQ(delegate.rebuilds, 0);
}

TEST_F(DisplayTest, MisuseIsReported)
{
    LogCapture capture;
    int notAScreen = 0;
    EXPECT_EQ(manager->objectForKeyedSubscript(&notAScreen), nullptr);
    EXPECT_TRUE(capture.Contains("DisplayManager allows only UIScreen as subscript"));
    EXPECT_EQ(manager->objectForKeyedSubscript(&UIScreen::mainScreen()), manager->mainDisplay());
    // A second Initialize logs the misuse but returns the existing manager, so pointers to it stay
    // valid.
    EXPECT_EQ(&DisplayManager::Initialize(), manager);
    EXPECT_TRUE(capture.Contains("[DisplayManager Initialize] called after creating handler"));
    manager->mainDisplay()->createView(true);
    EXPECT_TRUE(capture.Contains("DisplayConnection for mainScreen should be created with createWithWindow:andView:"));
    TestEnvironment::ResetDebugBreakCount();
}

TEST_F(DisplayTest, ADisconnectedScreensCamerasGoBackToTheBackBuffer)
{
    StartGraphics();
    SetDisplayCameraDetacher(NoteDetachedColor);
    UIScreen* screen = UIScreen::ConnectScreenForTests(640.0f, 360.0f, 1.0f);
    int32_t width = 0, height = 0;
    // Only the query's side effect matters here: it builds the surface whose colour buffer is read
    // next.
    NuvroDisplayManagerRenderingResolution(screen, &width, &height);
    // Taken before the disconnect, because the connection is gone afterwards. Later it is only
    // compared as an address.
    RenderSurfaceBase* color = manager->display(screen)->surface()->renderColorBuffer;
    ASSERT_NE(color, nullptr);
    UIScreen::DisconnectScreenForTests(screen);
    EXPECT_EQ(s_DetachedColor, color);
    EXPECT_EQ(manager->display(screen), nullptr);
    SetDisplayCameraDetacher(nullptr);
}

TEST_F(DisplayTest, AScreenWhoseSurfaceCannotBeBuiltHasNone)
{
    StartGraphics();
    UIScreen* screen = UIScreen::ConnectScreenForTests(640.0f, 360.0f, 1.0f);
    // No layer class: the view has no layer to render into.
    NuvroRenderingView::InitializeForAPI(0);
    int32_t width = -3, height = -3;
    NuvroDisplayManagerRenderingResolution(screen, &width, &height);
    EXPECT_EQ(width, -3);
    EXPECT_EQ(height, -3);
    EXPECT_EQ(manager->display(screen)->surface(), nullptr);
    // Presenting has to cope with a connection that has no surface.
    manager->present();
    // With a layer class again, the same query succeeds on the same connection: a failed build is
    // not remembered.
    NuvroRenderingView::InitializeForAPI(apiOpenGLES3);
    NuvroDisplayManagerRenderingResolution(screen, &width, &height);
    EXPECT_EQ(width, 640);
}

namespace
{
// The default device's main screen: native scale 3 at 458 dpi.
class ScreenScaleFactorTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterPlayerSettingsClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        SetScreenManager(&m_Screens);
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        // The quality settings exist only once a test has set them, hence the null check. Each
        // slot is cleared before its object is destroyed, so the context does not keep a dangling
        // pointer.
        for (int slot : {kPlayerSettings, kQualitySettings})
            if (Object* manager = GetManagerFromContext(slot))
            {
                SetManagerInContext(slot, nullptr);
                Object::DestroyPersistentAware(manager);
            }
        SetScreenManager(nullptr);
        ResetIosScreenState();
        ObjectModelTest::TearDown();
    }

    ScreenManagerIPhone m_Screens;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(ScreenScaleFactorTest, AFixedTargetDensityScalesADenserScreenDown)
{
    UIScreen& screen = UIScreen::mainScreen();
    // The expected factors below are worked out from scale 3 and 458 dpi, so other values would
    // make them meaningless.
    ASSERT_EQ(screen.nativeScale(), 3.0f);
    ASSERT_EQ(m_Screens.GetDPI(), 458.0f);
    // Mode 0 or a target of 0 keeps the native scale. Otherwise the scale is multiplied by target
    // / screen density: 229 / 458 x 3 = 1.5. A target of 600 would give about 3.93, but the factor
    // does not rise above the native 3.
    const struct
    {
        int32_t mode;
        int32_t targetDPI;
        float expected;
    } cases[] = {{0, 229, 3.0f}, {1, 0, 3.0f}, {1, 229, 1.5f}, {1, 458, 3.0f}, {1, 600, 3.0f}};
    for (const auto& c : cases)
    {
        m_Settings->m_ResolutionScalingMode = c.mode;
        m_Settings->m_TargetPixelDensity = c.targetDPI;
        EXPECT_FLOAT_EQ(ScreenScaleFactor(screen), c.expected) << c.mode << " " << c.targetDPI;
    }
    // The current quality level's factor scales the wanted density.
    QualitySettings* quality = NewObject<QualitySettings>();
    quality->ResetToDefaults();
    // Halves the wanted density: 229 x 0.5 = 114.5, and 114.5 / 458 x 3 = 0.75.
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].resolutionScalingFixedDPIFactor = 0.5f;
    SetManagerInContext(kQualitySettings, quality);
    m_Settings->m_TargetPixelDensity = 229;
    EXPECT_FLOAT_EQ(ScreenScaleFactor(screen), 0.75f);
}
} // namespace
