/*
 * Drives the base screen manager through a derived screen fixed at 1920 by 1080 that stores what
 * its virtual hooks receive. Each test makes its own screens, calls the base's public methods,
 * then compares the recorded hand-offs or the getters. The globally installed manager is never
 * touched, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Interfaces/ScreenManager.h"

namespace
{
// A screen that records what the base hands to the platform.
class RecordingScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 1920; }
    int32_t GetHeight() override { return 1080; }
    // Only records: the reported size stays 1920 by 1080 even after a smaller resolution was
    // applied.
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t mode, int32_t refresh) override
    {
        applied.push_back({width, height, mode, refresh});
        return true;
    }
    void ApplyCursorLock(int32_t mode) override { locks.push_back(mode); }
    void SetShowCursor(bool show) override { shownOffers.push_back(show); }
    bool DefersCursorLock() const override { return defers; }
    // Writes the base's protected mode field directly, so a test can start from a chosen mode
    // without a resolution request.
    void SetMode(int32_t mode) { m_FullScreenMode = mode; }

    struct Applied
    {
        int32_t width, height, mode, refresh;
    };
    std::vector<Applied> applied;
    std::vector<int32_t> locks;
    std::vector<bool> shownOffers;
    bool defers = false;
};

TEST(ScreenManagerTest, ResolutionRequestIsAppliedOnceWithMissingPartsFilled)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.UpdateResolution()) << "nothing requested";
    screen.SetMode(1);
    // Only the width is given. The height comes from GetHeight (1080), the mode from the current
    // mode (1), and the missing refresh rate becomes 0.
    screen.RequestResolution(1280, -1, -1, -1);
    EXPECT_TRUE(screen.UpdateResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0].width, 1280);
    EXPECT_EQ(screen.applied[0].height, 1080);
    EXPECT_EQ(screen.applied[0].mode, 1);
    EXPECT_EQ(screen.applied[0].refresh, 0);
    EXPECT_FALSE(screen.GetResolutionRequest().IsPending());
    EXPECT_FALSE(screen.UpdateResolution());
    EXPECT_EQ(screen.applied.size(), 1u);

    // The missing width is filled with 1920, not the 1280 applied above, because this screen never
    // changes its size. The given 720 and 60 survive, and the completed request stays pending.
    screen.RequestResolution(-1, 720, -1, 60);
    screen.ReapplyResolution();
    EXPECT_EQ(screen.GetResolutionRequest().width, 1920);
    EXPECT_EQ(screen.GetResolutionRequest().height, 720);
    EXPECT_EQ(screen.GetResolutionRequest().fullscreenMode, 1);
    EXPECT_EQ(screen.GetResolutionRequest().refreshRate, 60);
}

TEST(ScreenManagerTest, FullScreenModes)
{
    struct Case
    {
        int32_t mode;
        bool fullScreen;
    };
    RecordingScreen screen;
    // The cases -2 and 7 pin both ends: neither every negative mode nor every mode above 3 counts
    // as full screen.
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{7, false}, Case{-2, false}})
    {
        screen.SetMode(c.mode);
        EXPECT_EQ(screen.IsFullScreen(), c.fullScreen) << c.mode;
    }
}

TEST(ScreenManagerTest, PausedPlayerKeepsTheCursorFree)
{
    RecordingScreen screen;
    // The suppression is set before the mode, so the applied mode never leaves 0 and the platform
    // hook has nothing to hear.
    screen.SetCursorLockAllowed(false, kCursorLockSuppressedPaused);
    screen.SetCursorLockMode(1);
    EXPECT_EQ(screen.GetCursorLockMode(), 1);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 0);
    EXPECT_TRUE(screen.locks.empty());

    // The two reasons are separate bits: 1 and 4 are set, clearing 1 leaves 4 and the cursor stays
    // free, and clearing 4 finally lets the remembered mode 1 through, once.
    screen.SetCursorLockAllowed(false, kCursorLockSuppressedUnfocused);
    screen.SetCursorLockAllowed(true, kCursorLockSuppressedPaused);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 0) << "still unfocused";
    screen.SetCursorLockAllowed(true, kCursorLockSuppressedUnfocused);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 1);
    EXPECT_EQ(screen.locks, (std::vector<int32_t>{1}));

    screen.SetCursorLockAllowed(false, kCursorLockSuppressedPaused);
    EXPECT_EQ(screen.locks, (std::vector<int32_t>{1, 0}));

    RecordingScreen deferring;
    deferring.defers = true;
    deferring.SetCursorLockMode(1);
    EXPECT_TRUE(deferring.locks.empty()) << "the platform locks when the window asks";
}

TEST(ScreenManagerTest, PointerOnTheFarEdgeIsOutside)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    RecordingScreen screen;
    // The comparison works on fractions: 1919.5 is still inside, while -0.5 is outside although
    // truncation would turn it into 0.
    for (const Case c : {Case{0, 0, true}, Case{1919.5f, 1079.5f, true}, Case{1920, 10, false}, Case{10, 1080, false}, Case{-0.5f, 10, false}})
    {
        screen.ProcessMouseInWindow(c.x, c.y);
        EXPECT_EQ(screen.GetIsMouseInWindow(), c.inside) << c.x << ", " << c.y;
    }
    // The cases above made offers of their own, so the list is emptied to leave just the one made
    // with the lock on.
    screen.shownOffers.clear();
    screen.SetCursorLockMode(1);
    screen.ProcessMouseInWindow(5, 5);
    EXPECT_EQ(screen.shownOffers, (std::vector<bool>{false})) << "a locked cursor is offered hidden";
    EXPECT_TRUE(screen.IsCursorShown()) << "the remembered shown flag stays";
}

TEST(ScreenManagerTest, StartUpOrientationFromThePlayerSettings)
{
    struct Case
    {
        int32_t setting;
        int32_t requested;
    };
    // Settings 2 and 3 run opposite to the enum: 2 asks for landscape right (4) and 3 for
    // landscape left (3). Values outside 0 to 4 leave the request at 0, which a new screen per
    // case makes visible.
    for (const Case c : {Case{0, kPortrait}, Case{1, kPortraitUpsideDown}, Case{2, kLandscapeRight}, Case{3, kLandscapeLeft}, Case{4, kAutoRotation}, Case{5, 0}, Case{-1, 0}})
    {
        RecordingScreen screen;
        screen.RequestOrientationFromPlayerSettings(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), c.requested) << c.setting;
        EXPECT_EQ(screen.GetScreenOrientation(), kPortrait) << "the base's screen orientation is only set directly";
    }
    RecordingScreen screen;
    // The third argument is landscape right, so the mask is 1 | 8 = 9; clearing portrait leaves 8.
    screen.SetAllowedOrientationsFromPlayerSettings(true, false, true, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    screen.SetOrientationFlag(kAutorotateToPortrait, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), kAutorotateToLandscapeRight);
}

TEST(ScreenManagerTest, BaseAnswersForAScreenlessPlatform)
{
    RecordingScreen screen;
    EXPECT_EQ(screen.GetSafeArea(), Rectf(0, 0, 1920, 1080));
    EXPECT_EQ(screen.GetDisplayRect(0), Rectf(0, 0, 1920, 1080));
    EXPECT_EQ(screen.GetDisplayRect(1), Rectf());
    EXPECT_EQ(screen.GetDisplayResolution().width, 1920);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_FALSE(screen.IsStereoscopic());
    dynamic_array<Rectf> cutouts;
    // Filled beforehand so that an empty result proves the call clears the caller's list.
    cutouts.push_back(Rectf(1, 2, 3, 4));
    screen.GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty());
}
}
