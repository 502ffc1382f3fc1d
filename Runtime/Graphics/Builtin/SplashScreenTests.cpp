/*
 * Runs the splash state machine and its layout on a clock set by hand, and checks states,
 * durations, colours and rectangles without a graphics device. The fixture owns the settings and a
 * fake host, which serves sprites from a map and stores what is cleared and drawn. A test fills
 * the settings, builds a SplashScreen on both, then moves the clock before it calls the splash
 * again. The splash keeps references to the settings and the host, so both must outlive it. State
 * changes arrive through a plain function that appends to one global list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "Runtime/Graphics/Builtin/SplashScreen.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
constexpr int32_t kEngineLogoID = 10404;
constexpr int32_t kGameLogoID = 77;
constexpr int32_t kLandscapeID = 88;

// One recorded DrawQuad call. Quads are kept in call order, so the index in the list tells the
// background (first) from the logo drawn over it.
struct DrawnQuad
{
    Rectf rect;
    Texture* texture;
    ColorRGBAf colour;
    Rectf uv;
};

// Leaves IsLinearColorSpace and IsDeviceValid at their base answers, false and true, so the
// expected colours are plain settings values with no linear conversion and BeginFrame-style
// refusals play no part.
class FakeSplashHost : public SplashScreenHost
{
public:
    double GetTime() override { return now; }
    bool IsXRDisplayActive() override { return xr; }
    bool ResolveSprite(int32_t instanceID, SplashSprite& out) override
    {
        // An unknown id answers false and leaves out untouched, which is how an unresolved
        // reference looks to the splash.
        const auto found = sprites.find(instanceID);
        if (found == sprites.end())
            return false;
        out = found->second;
        return true;
    }
    bool LoadEngineLogo(SplashSprite& out) override
    {
        if (!hasEngineLogo)
            return false;
        out = sprites.at(kEngineLogoID);
        return true;
    }
    // Counted rather than flagged, so that a second unload of the same logo would show.
    void UnloadEngineLogo() override { ++unloads; }
    void GetScreenSize(float& width, float& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }
    void Clear(const ColorRGBAf& colour) override { clears.push_back(colour); }
    void DrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, const Rectf& uvRect) override
    {
        quads.push_back({rect, texture, colour, uvRect});
    }

    // Seconds, moved only by the tests; nothing advances it between two calls.
    double now = 0.0;
    bool xr = false;
    bool hasEngineLogo = true;
    int unloads = 0;
    float screenWidth = 200.0f, screenHeight = 100.0f;
    std::map<int32_t, SplashSprite> sprites;
    std::vector<ColorRGBAf> clears;
    std::vector<DrawnQuad> quads;
};

// The callback type is a bare function pointer with no user data, so the recorder cannot reach the
// fixture and has to write to a global. The constructor empties it, otherwise one test would see
// the states of the one before.
std::vector<int> s_ReportedStates;
void RecordSplashState(int state) { s_ReportedStates.push_back(state); }

class SplashScreenTest : public ::testing::Test
{
protected:
    SplashScreenTest() : m_Settings(*std::launder(reinterpret_cast<PlayerSettings*>(&m_OwnerStorage)))
    {
        // The texture pointers are made-up addresses used as tags: the fake host copies them and
        // never dereferences them. The engine logo is 64 x 32 pixels, the 2:1 shape that the
        // layout test relies on.
        m_Host.sprites[kEngineLogoID] = SplashSprite{kEngineLogoID, reinterpret_cast<Texture*>(0x10), Rectf(0, 0, 64, 32), 64, 64};
        // This sprite is the right half of the lower part of a 32 pixel texture, so its left edge
        // is at u = 16 / 32 = 0.5.
        m_Host.sprites[kGameLogoID] = SplashSprite{kGameLogoID, reinterpret_cast<Texture*>(0x20), Rectf(16, 0, 16, 16), 32, 32};
        m_Settings.animation = 0;
        s_ReportedStates.clear();
        AddSplashStateCallback(&RecordSplashState);
    }
    // The registration is global and outlives the fixture, so it is undone here to keep later
    // splashes from reporting into this list.
    ~SplashScreenTest() override { RemoveSplashStateCallback(&RecordSplashState); }
    void AddLogo(int32_t id, float duration)
    {
        SplashScreenLogo logo;
        logo.logo = PPtr<Object>(id);
        logo.duration = duration;
        m_Settings.logos.push_back(logo);
    }
    // The state after an update at each time (the first update starts the splash).
    std::vector<int> StatesAt(SplashScreen& splash, const std::vector<double>& times)
    {
        std::vector<int> states;
        for (double time : times)
        {
            // The clock stays at the last time in the list after the loop; the pause test depends
            // on that for the moment its pause begins.
            m_Host.now = time;
            splash.Update();
            states.push_back(splash.GetState());
        }
        return states;
    }

    alignas(PlayerSettings) unsigned char m_OwnerStorage[sizeof(void*)] = {};
    PlayerSettingsSplashScreen m_Settings;
    FakeSplashHost m_Host;
};

TEST_F(SplashScreenTest, TimelinesOfLogosAndTheFade)
{
    struct Case
    {
        const char* name;
        bool showEngineLogo;
        std::vector<std::pair<int32_t, float>> logos;
        std::vector<double> times;
        std::vector<int> states;
    };
    // Each logo phase lasts at least 2 s and the fade 0.5 s. In the third case 3 s plus the raised
    // 2 s puts the fade at 5.0 and the end at 5.5. In the second case the engine logo is switched
    // on but not listed, and it adds no phase: the fade still starts at 2.0. Times just before and
    // exactly at a boundary show that a phase ends when its full duration is reached.
    const Case cases[] = {
        {"engine logo alone: 2 s, then 0.5 s of fade", true, {}, {0.0, 1.99, 2.0, 2.49, 2.5}, {1, 1, 2, 2, 3}},
        {"a 0.5 s logo is shown for 2 s", true, {{kGameLogoID, 0.5f}}, {0.0, 0.5, 1.99, 2.0, 2.5}, {1, 1, 1, 2, 3}},
        {"a 3 s logo and the engine logo in the list", true, {{kGameLogoID, 3.0f}, {kEngineLogoID, 0.0f}}, {0.0, 2.99, 3.0, 4.99, 5.0, 5.5},
         {1, 1, 1, 1, 2, 3}},
        {"no logos and no engine logo go straight to the fade", false, {}, {0.0, 0.49, 0.5}, {2, 2, 3}},
        {"a NaN logo is shown for 2 s", true, {{kGameLogoID, std::nanf("")}}, {0.0, 1.99, 2.0, 2.5}, {1, 1, 2, 3}},
        {"an infinite engine logo in the list is shown for 2 s", true, {{kEngineLogoID, INFINITY}}, {0.0, 1.99, 2.0, 2.5}, {1, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings.logos.clear();
        m_Settings.showSplashLogo = c.showEngineLogo;
        for (const auto& logo : c.logos)
            AddLogo(logo.first, logo.second);
        // A new splash per case, because the times start again from 0 and a used one would carry
        // its state and phase start into the next case.
        SplashScreen splash(m_Host, m_Settings);
        EXPECT_EQ(StatesAt(splash, c.times), c.states);
    }
}

// Durations that are not finite count as the minimum in the total too, so it stays a
// number the player can wait for.
TEST_F(SplashScreenTest, TotalDurationCountsNonFiniteLogosAsTheMinimum)
{
    // The total is the raised game logo plus the 3 s engine logo: 1 s counts as 2, giving 5, and 4
    // s gives 7. Taking the larger of the duration and 2 would deal with minus infinity but let
    // plus infinity through, hence both signs.
    const struct
    {
        float duration;
        double total;
    } cases[] = {{std::nanf(""), 5.0}, {INFINITY, 5.0}, {-INFINITY, 5.0}, {1.0f, 5.0}, {4.0f, 7.0}};
    for (const auto& c : cases)
    {
        m_Settings.logos.clear();
        AddLogo(kGameLogoID, c.duration);
        AddLogo(kEngineLogoID, 3.0f);
        SplashScreen splash(m_Host, m_Settings);
        // One update at time 0 is enough, as starting the splash sets both the total and the first
        // phase's duration.
        StatesAt(splash, {0.0});
        EXPECT_EQ(splash.GetTotalDuration(), c.total) << c.duration;
        // The first phase is the game logo alone, so taking the engine logo's 3 s off the total
        // leaves it: 2, or 4 for the last case.
        EXPECT_EQ(splash.GetPhaseDuration(), c.total - 3.0) << c.duration;
    }
}

TEST_F(SplashScreenTest, StateChangesAreReportedAndPausesHoldTheClock)
{
    SplashScreen splash(m_Host, m_Settings);
    EXPECT_FALSE(splash.IsFading());
    EXPECT_EQ(StatesAt(splash, {0.0, 1.0}), (std::vector<int>{1, 1}));
    // Alone, the engine logo is the current logo itself and not an addition beneath another one.
    EXPECT_FALSE(splash.IsEngineLogoBelow());
    EXPECT_DOUBLE_EQ(splash.GetPhaseDuration(), 2.0);
    // The clock still reads 1.0 here, so the pause lasts from 1 to 5.
    splash.Pause(true);
    m_Host.now = 5.0;
    splash.Pause(false);
    // Four seconds paused: the logo phase now ends at 6.
    EXPECT_EQ(StatesAt(splash, {5.9, 6.0, 6.5}), (std::vector<int>{1, 2, 3}));
    // Five updates but three entries: a callback comes with a change of state, not with every
    // update.
    EXPECT_EQ(s_ReportedStates, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(splash.IsFading());

    // Once done, the next frame lets go of the engine logo.
    splash.RenderFrame();
    EXPECT_EQ(m_Host.unloads, 1);
    splash.RenderFrame();
    EXPECT_EQ(m_Host.unloads, 1);

    // A disabled splash counts as done while its state is still 0, so code that waits for the end
    // must ask IsDone and not compare the state with 3.
    m_Settings.showSplashScreen = false;
    SplashScreen off(m_Host, m_Settings);
    EXPECT_FALSE(off.ShouldShow());
    EXPECT_TRUE(off.IsDone());
    EXPECT_EQ(off.GetState(), 0);
}

TEST_F(SplashScreenTest, BackgroundColourKeepsContrastWithTheLogo)
{
    struct Case
    {
        int style;
        float grey, opacity, expected;
    };
    // The colour moves towards 0.5 by the opacity, and only when it lies on the logo's side of it.
    // For the black logo at opacity 0.5, 0.2 + (0.5 - 0.2) x 0.5 = 0.35.
    const Case cases[] = {
        {1, 0.8f, 1.0f, 0.5f},   // white logo: a bright background is darkened
        {1, 0.8f, 0.0f, 0.8f},   // opacity 0 leaves it
        {1, 0.8f, -2.0f, 0.8f},  // negative opacity counts as 0
        {1, 0.4f, 1.0f, 0.4f},   // dark enough already
        {0, 0.2f, 1.0f, 0.5f},   // black logo: a dark background is brightened
        {0, 0.2f, 0.5f, 0.35f},
        {0, 0.7f, 1.0f, 0.7f},
    };
    const Rectf screen(0, 0, 200, 100);
    for (const Case& c : cases)
    {
        m_Settings.logoStyle = c.style;
        m_Settings.overlayOpacity = c.opacity;
        // The alpha of 0.25 is there to be ignored: the result has to be opaque whatever the
        // setting says.
        m_Settings.backgroundColor = ColorRGBAf(c.grey, c.grey, c.grey, 0.25f);
        SplashScreen splash(m_Host, m_Settings);
        const ColorRGBAf colour = splash.GetBackgroundColor(screen);
        EXPECT_NEAR(colour.r, c.expected, 1e-6f) << c.style << " " << c.grey << " " << c.opacity;
        EXPECT_EQ(colour.a, 1.0f);
    }
    // With a background sprite the sprite is drawn untinted.
    m_Host.sprites[kLandscapeID] = SplashSprite{kLandscapeID, reinterpret_cast<Texture*>(0x30), Rectf(0, 0, 8, 4), 8, 4};
    m_Settings.backgroundLandscape = PPtr<Object>(kLandscapeID);
    SplashScreen splash(m_Host, m_Settings);
    // The last case left a grey of 0.7, so 1.0 can only come from the sprite branch.
    EXPECT_EQ(splash.GetBackgroundColor(screen).g, 1.0f);
}

TEST_F(SplashScreenTest, BackgroundCoversTheScreenCroppedAtTheCentre)
{
    m_Host.sprites[kLandscapeID] = SplashSprite{kLandscapeID, reinterpret_cast<Texture*>(0x30), Rectf(0, 0, 8, 4), 8, 4};
    m_Settings.backgroundLandscape = PPtr<Object>(kLandscapeID);
    m_Settings.backgroundLandscapeAspect = 2.0f;
    // Differs from the landscape aspect so that a wrong choice shows: with 0.25 the 100 x 200
    // screen would be cropped in height instead of width.
    m_Settings.backgroundPortraitAspect = 0.25f;
    m_Settings.backgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    SplashScreen splash(m_Host, m_Settings);
    struct Case
    {
        Rectf screen, expected;
    };
    // The sprite is cropped along one axis and centred. A 100 x 200 screen has aspect 0.5, so 0.5
    // / 2 = 0.25 of the width is visible, starting at (1 - 0.25) / 2 = 0.375. A 400 x 100 screen
    // has aspect 4, so 2 / 4 = 0.5 of the height is visible, from 0.25.
    const Case cases[] = {
        // A portrait screen with only a landscape sprite keeps the landscape aspect.
        {Rectf(0, 0, 100, 200), Rectf(0.375f, 0.0f, 0.25f, 1.0f)},
        {Rectf(0, 0, 400, 100), Rectf(0.0f, 0.25f, 1.0f, 0.5f)},
        {Rectf(0, 0, 200, 100), Rectf(0.0f, 0.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        const Rectf uv = splash.GetBackgroundUVRect(c.screen);
        EXPECT_FLOAT_EQ(uv.x, c.expected.x);
        EXPECT_FLOAT_EQ(uv.y, c.expected.y);
        EXPECT_FLOAT_EQ(uv.width, c.expected.width);
        EXPECT_FLOAT_EQ(uv.height, c.expected.height);
    }
    EXPECT_FLOAT_EQ(SplashScreen::GetSpriteUVRect(m_Host.sprites[kGameLogoID]).x, 0.5f);
}

TEST_F(SplashScreenTest, DrawsTheEngineLogoCentredAndFadesTheBackground)
{
    m_Settings.backgroundColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_Settings.logoStyle = 1;
    SplashScreen splash(m_Host, m_Settings);
    // Asking before the first update neither finishes nor starts the splash.
    EXPECT_FALSE(splash.IsDone());
    EXPECT_EQ(splash.GetState(), 0);
    splash.Update();
    m_Host.now = 1.0;
    splash.RenderFrame();
    ASSERT_EQ(m_Host.clears.size(), 1u);
    ASSERT_EQ(m_Host.quads.size(), 2u);
    // Background over the whole screen, halved colour.
    EXPECT_EQ(m_Host.quads[0].rect.width, 200.0f);
    EXPECT_FLOAT_EQ(m_Host.quads[0].colour.r, 0.1f);
    // The 2:1 engine logo in a strip of height 0.21 x 100 centred in the logo area
    // (25, 0, 150, 100): drawn 42 x 21 at (79, 39.5), alpha = min(1, 1 / 0.8) halved.
    const DrawnQuad& logo = m_Host.quads[1];
    EXPECT_FLOAT_EQ(logo.rect.width, 42.0f);
    EXPECT_FLOAT_EQ(logo.rect.height, 21.0f);
    EXPECT_FLOAT_EQ(logo.rect.x, 79.0f);
    EXPECT_FLOAT_EQ(logo.rect.y, 39.5f);
    EXPECT_FLOAT_EQ(logo.colour.a, 0.5f);
    EXPECT_FLOAT_EQ(logo.colour.r, 0.5f);

    // A quarter into the fade: no clear, the background at half alpha, no logo.
    m_Host.now = 2.0;
    // The result is not needed. The call comes with the clock at the end of the 2 s logo, so the
    // fade counts from 2.0 and the next frame lies 0.25 s into it.
    splash.IsDone();
    m_Host.now = 2.25;
    m_Host.quads.clear();
    splash.RenderFrame();
    EXPECT_EQ(m_Host.clears.size(), 1u);
    ASSERT_EQ(m_Host.quads.size(), 1u);
    // Half of the 0.5 s fade is left, which gives 0.5, and the halving seen in the first frame
    // makes it 0.25.
    EXPECT_FLOAT_EQ(m_Host.quads[0].colour.a, 0.25f);

    // An XR display ends the splash at once.
    SplashScreen xr(m_Host, m_Settings);
    m_Host.xr = true;
    // No update came first: a single frame takes the splash from state 0 straight to 3.
    xr.RenderFrame();
    EXPECT_EQ(xr.GetState(), 3);
}
}  // namespace
