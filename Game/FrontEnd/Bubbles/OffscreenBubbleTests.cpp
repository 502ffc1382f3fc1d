// The bubble frame by frame over fixed cameras: its defaults, the scale by the distance
// from the screen centre and the hide at the smallest scale, the tail's angle, the pinning
// of an off-screen target to the screen's edge (along the centre line or by clamping), the
// fades and the scene load that holds them, the kept screen size and position, and the
// taps that expand one bubble and collapse the others.

#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/FrontEnd/Bubbles/BubbleAnchor.h"
#include "Game/FrontEnd/Bubbles/BubblesTestSupport.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"

namespace
{
using Game::FrontEnd::BubbleStyle;
using Game::FrontEnd::OffscreenBubble;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Adds the readers these tests share. The base fixture provides the cameras, the context and the
// stepping of frames.
class OffscreenBubbleTest : public BubbleTest
{
protected:
    void TearDown() override
    {
        // The loader's flags are static and outlive a test, so a load left switched on would keep
        // the next test's bubbles from fading.
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        BubbleTest::TearDown();
    }
    static float Alpha(const Ref<OffscreenBubble>& bubble) { return bubble->sprite->Sprite().Alpha(); }
    // x is enough, because LateUpdate gives x and y the same scale.
    static float Scale(const Ref<OffscreenBubble>& bubble) { return bubble->sprite->Sprite().Scale().x; }
    std::string LastPlay(const Ref<OffscreenBubble>& bubble)
    {
        const auto& plays = m_Animators->Of(bubble->Animator().Get()).plays;
        // An empty string means no state has been played yet.
        return plays.empty() ? std::string() : plays.back().stateName;
    }
};

// The bubble's defaults come from its ctor, and the style carries different ones: its factor is
// 0.17 against 0.003 and its scale runs from 0.4 to 1.0 against 0.2 to 0.5.
TEST_F(OffscreenBubbleTest, DefaultsOfTheBubbleAndTheStyle)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    EXPECT_FLOAT_EQ(0.003f, bubble->distanceScaleFactor);
    EXPECT_FLOAT_EQ(0.2f, bubble->minScale);
    EXPECT_FLOAT_EQ(0.5f, bubble->maxScale);
    EXPECT_FLOAT_EQ(60.0f, bubble->expandedColliderSize);
    EXPECT_FLOAT_EQ(35.0f, bubble->collapsedColliderSize);
    EXPECT_TRUE(bubble->clampToScreen && bubble->visible && bubble->hidden && bubble->followCentreLine);
    EXPECT_FALSE(bubble->hideWhenOnScreen || bubble->hideAtMinScale || bubble->rotateTail || bubble->expanded);
    EXPECT_EQ(0.0f, Alpha(bubble)) << "a bubble starts transparent";
    // Awake has already switched the sprite's object off before the first frame.
    EXPECT_FALSE(bubble->sprite->gameObject()->activeSelf());

    Ref<BubbleStyle> style = ScriptRuntime::New<BubbleStyle>();
    EXPECT_TRUE(style->visible && style->clampToScreen && style->hideAtMinScale);
    EXPECT_FALSE(style->rotateTail || style->hideWhenOnScreen);
    EXPECT_FLOAT_EQ(0.17f, style->distanceScaleFactor);
    EXPECT_FLOAT_EQ(0.4f, style->minScale);
    EXPECT_FLOAT_EQ(1.0f, style->maxScale);
}

TEST_F(OffscreenBubbleTest, ATargetOnTheCentreGetsTheLargestScaleAndTheSmallestScaleHides)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    Frame();
    EXPECT_FLOAT_EQ(0.5f, Scale(bubble));
    EXPECT_FALSE(bubble->hidden);
    const Vector3 placed = RootPosition(bubble);
    // The test screen is 1000 by 600 with its centre at (500, 300), and one world unit covers ten
    // pixels.
    EXPECT_FLOAT_EQ(500.0f, placed.x);
    EXPECT_FLOAT_EQ(300.0f, placed.y);
    EXPECT_FLOAT_EQ(0.0f, placed.z);

    bubble->hideAtMinScale = true;
    bubble->distanceScaleFactor = 0.01f;
    // A frame lasts 1/60 s, so 20 frames are about 0.33 s and outlast the 0.25 s fade.
    Frames(20);
    // 60 units from the centre (off screen): 0.5 - 0.6 is below the smallest scale,
    // which it takes.
    bubble->target->set_position(Vector3{60, 0, 0});
    Frame();
    // Exact equality is intended: the clamp hands back minScale itself, and the hiding depends on
    // that.
    EXPECT_EQ(bubble->minScale, Scale(bubble));
    EXPECT_TRUE(bubble->hidden);
    Frames(20);
    EXPECT_EQ(0.0f, Alpha(bubble));
    EXPECT_FALSE(bubble->sprite->gameObject()->activeSelf()) << "the fade out switches the sprites off";

    // 0.5 - 29 * 0.01 = 0.21. The target is also back on the screen, at x = 790.
    bubble->target->set_position(Vector3{29, 0, 0});
    Frame();
    EXPECT_NEAR(0.21f, Scale(bubble), 1e-5f);
    EXPECT_FALSE(bubble->hidden) << "just above the smallest scale shows again";
    Frames(20);
    EXPECT_EQ(1.0f, Alpha(bubble));
}

TEST_F(OffscreenBubbleTest, TheTailPointsFromTheCentreTowardsTheTarget)
{
    struct Case
    {
        Vector3 target;
        float angle;
    };
    // Each angle is the direction from the centre plus 90 degrees: (-10, 0) points to 180 and
    // gives 270, (0, -10) points to -90 and gives 0.
    const Case cases[] = {{{10, 10, 0}, 135.0f}, {{0, -10, 0}, 0.0f}, {{-10, 0, 0}, 270.0f}, {{10, 0, 0}, 90.0f}};
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    bubble->rotateTail = true;
    for (const Case& c : cases)
    {
        bubble->target->set_position(c.target);
        Frame();
        const float z = bubble->tailSprite->transform()->localEulerAngles().z;
        // The remainder compares the angles modulo a full turn, so -90 and 270 count as equal.
        EXPECT_NEAR(0.0f, std::remainder(z - c.angle, 360.0f), 1e-3f) << c.target.x << "," << c.target.y << " gave " << z;
    }
}

TEST_F(OffscreenBubbleTest, AnOffScreenTargetPinsTheBubbleToTheInsetEdge)
{
    // Off screen the scale is the smallest, 0.2: the 100-pixel body reaches 10 pixels
    // each way, so the inset edges are x 10 and 990, y 10 and 590.
    struct Case
    {
        Vector3 target;
        bool followCentreLine;
        float x, y;
    };
    // For (10, -200) the screen point is (600, -1700). The line from (500, 300) reaches y = 10
    // after 290 / 2000 = 0.145 of its length, so x is 500 + 100 * 0.145 = 514.5.
    const Case cases[] = {
        {{200, 0, 0}, true, 990.0f, 300.0f},     // right edge
        {{200, 200, 0}, true, 790.0f, 590.0f},   // beyond the corner: the right edge misses, the top one is hit
        {{200, 200, 0}, false, 990.0f, 590.0f},  // plain clamping
        {{-200, -10, 0}, true, 10.0f, 275.5f},   // left edge
        {{10, -200, 0}, true, 514.5f, 10.0f},    // bottom edge
        {{-30, -200, 0}, false, 200.0f, 10.0f},  // plain clamping keeps x
    };
    for (const Case& c : cases)
    {
        Ref<OffscreenBubble> bubble = MakeBubble(c.target);
        Frame();
        // Set after the first frame because Start loads the preference and would overwrite an
        // earlier value.
        bubble->followCentreLine = c.followCentreLine;
        Frames(2);
        const Vector3 placed = RootPosition(bubble);
        EXPECT_NEAR(c.x, placed.x, 1e-3f) << c.target.x << "," << c.target.y << " follow " << c.followCentreLine;
        EXPECT_NEAR(c.y, placed.y, 1e-3f) << c.target.x << "," << c.target.y << " follow " << c.followCentreLine;
        EXPECT_FLOAT_EQ(-0.2f, placed.z) << "off screen the depth is minus the scale";
        // Destroying the root takes the bubble with it, so the next case starts without it.
        NuvroEngine::Object::DestroyImmediate(bubble->transform()->parent()->gameObject().Get());
    }
}

TEST_F(OffscreenBubbleTest, TheCentreLinePreferenceIsReadAtStartWithOneAsDefault)
{
    followPreference = 0;
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{200, 200, 0});
    Frames(2);
    EXPECT_FALSE(bubble->followCentreLine);
    // This x tells the two ways apart: clamping gives 990, while the centre line would meet the
    // top edge at 790.
    EXPECT_NEAR(990.0f, RootPosition(bubble).x, 1e-3f);
    followPreference = 1;
    // The stored value is already 1 here, so an unchanged flag shows that pausing does not read
    // it.
    bubble->OnApplicationPause(true);
    EXPECT_FALSE(bubble->followCentreLine) << "only a resume reads it again";
    bubble->OnApplicationPause(false);
    EXPECT_TRUE(bubble->followCentreLine);
}

TEST_F(OffscreenBubbleTest, HiddenOrTitleShowingFadesOutAndASceneLoadHoldsTheAlpha)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    Frame();
    // One frame into the fade the alpha lies strictly between its ends, which shows that the
    // bubble does not appear at once.
    EXPECT_GT(Alpha(bubble), 0.0f);
    EXPECT_LT(Alpha(bubble), 1.0f) << "the fade in takes a quarter second";
    Frames(20);
    EXPECT_EQ(1.0f, Alpha(bubble));

    // Created in the middle of the test: LateUpdate asks for the manager each frame, so the next
    // one already sees it.
    m_Title = std::make_unique<Game::FrontEnd::TestTitleTransitionManager>();
    m_Title->SetTransitioning(true);
    Frame();
    EXPECT_TRUE(bubble->hidden);
    Frames(20);
    EXPECT_EQ(0.0f, Alpha(bubble));
    EXPECT_FALSE(bubble->Animator()->enabled()) << "the fade out's end stops the animator";
    m_Title->SetTransitioning(false);
    // The fade out disabled the animator and the sprites, so this also covers Show bringing both
    // back.
    Frames(20);
    EXPECT_EQ(1.0f, Alpha(bubble));
    EXPECT_TRUE(bubble->Animator()->enabled());

    // The first flag reports a running load, which makes Hide return before it creates a fade.
    Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
    bubble->visible = false;
    Frames(20);
    EXPECT_TRUE(bubble->hidden) << "the step records the change";
    EXPECT_EQ(1.0f, Alpha(bubble)) << "but no fade starts while a scene loads";
}

TEST_F(OffscreenBubbleTest, TheScreenSizeIsReadOnceAndADisabledAnimatorKeepsThePosition)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    Frames(20);
    // The first frames have stored a width of 1000, so the new one must not reach the bubble.
    screenWidth = 2000;
    Frame();
    EXPECT_EQ(1000.0f, bubble->ScreenWidth()) << "a rotation later keeps the first size";

    bubble->target->set_position(Vector3{10, 10, 0});
    Frame();
    const Vector3 before = RootPosition(bubble);
    EXPECT_FLOAT_EQ(600.0f, before.x);
    // `hidden` is already false, so no Show follows that would enable the animator again. Were the
    // bubble still moving, it would go to (400, 200).
    bubble->Animator()->set_enabled(false);
    bubble->target->set_position(Vector3{-10, -10, 0});
    Frame();
    EXPECT_EQ(before.x, RootPosition(bubble).x);
    EXPECT_EQ(before.y, RootPosition(bubble).y);
}

TEST_F(OffscreenBubbleTest, ABubbleDestroyedWhileFadingEndsItsFade)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    Frame();
    ASSERT_TRUE(bubble->showFade != nullptr);
    NuvroEngine::Object::DestroyImmediate(bubble->transform()->parent()->gameObject().Get());
    // The script reference still reaches the object's fields after the destruction, so the cleared
    // fade can be checked.
    EXPECT_EQ(nullptr, bubble->showFade);
    // Steps the tweens past the fade's length, where a fade left alive would touch the destroyed
    // bubble's sprites.
    Frames(20);
}

TEST_F(OffscreenBubbleTest, ABubbleInAContainerMovesItselfAndOtherwiseItsParent)
{
    Ref<OffscreenBubble> bubble;
    GameObject* root = MakeBubblePrefab(&bubble);
    // The container is added before the root is activated, because the first Place settles which
    // transform moves and keeps that choice.
    AddScriptOn<Game::FrontEnd::BubbleContainer>(root);
    bubble->target = MakeTarget(Vector3{10, 0, 0});
    root->Activate();
    Frame();
    EXPECT_FALSE(bubble->moveParent);
    EXPECT_FLOAT_EQ(600.0f, bubble->transform()->position().x);
    // The root stays where it was, which shows that the bubble's own transform took the position.
    EXPECT_FLOAT_EQ(0.0f, RootPosition(bubble).x);
}

TEST_F(OffscreenBubbleTest, TappingExpandsTogglesAndCollapsesTheOthersSilently)
{
    Ref<OffscreenBubble> first = MakeBubble(Vector3{0, 0, 0});
    Ref<OffscreenBubble> second = MakeBubble(Vector3{10, 0, 0});
    Frame();
    first->uiItem->Item().SimulateClick();
    EXPECT_TRUE(first->expanded);
    // Both bubbles get the selection event from a single click: the chosen one expands and the
    // other takes the silent collapse.
    EXPECT_EQ(OffscreenBubble::kExpandState, LastPlay(first));
    EXPECT_EQ(OffscreenBubble::kCollapsedState, LastPlay(second));
    EXPECT_FLOAT_EQ(60.0f, first->tapCollider->size().x);
    EXPECT_FLOAT_EQ(35.0f, second->tapCollider->size().x);
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());
    EXPECT_EQ(OffscreenBubble::kTapSound, m_Sounds->m_Requests[0].name);
    EXPECT_TRUE(m_Sounds->m_Requests[0].cache);
    EXPECT_EQ(1.0f, m_Sounds->m_Requests[0].volume);
    // A simulated click runs press, release, then click, so the consumed mark is cleared before
    // the bubble is selected. The unblocking is absent because it waits for two frame ends.
    const std::vector<std::string> touch{"MarkTouchConsumed", "SetMapInputBlocked true", "ClearTouchConsumed", "SelectBubble"};
    EXPECT_EQ(touch, m_Context->calls);

    // No frame passes between the clicks, so the collider is still paused; the simulated click
    // goes straight to the item's handlers.
    first->uiItem->Item().SimulateClick();
    EXPECT_FALSE(first->expanded) << "a tap on an expanded bubble collapses it";
    EXPECT_EQ(OffscreenBubble::kTapCollapseState, LastPlay(first));
    EXPECT_FLOAT_EQ(35.0f, first->tapCollider->size().x);
    EXPECT_EQ(2u, m_Sounds->m_Requests.size());
    first->uiItem->Item().SimulateClick();
    EXPECT_TRUE(first->expanded) << "and again expands it";

    second->uiItem->Item().SimulateClick();
    EXPECT_TRUE(second->expanded);
    EXPECT_FALSE(first->expanded);
    EXPECT_EQ(OffscreenBubble::kCollapsedState, LastPlay(first));
    // Four taps by now: three on the first bubble and one on the second.
    EXPECT_EQ(4u, m_Sounds->m_Requests.size()) << "one sound per tap, none for the others";
}

TEST_F(OffscreenBubbleTest, AClickPausesTheColliderAndAReleaseUnblocksTheMapTwoFrameEndsLater)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    Frame();
    m_Context->calls.clear();
    bubble->uiItem->Item().SimulateClick();
    EXPECT_FALSE(bubble->tapCollider->enabled());
    EXPECT_EQ(0, std::count(m_Context->calls.begin(), m_Context->calls.end(), "SetMapInputBlocked false"));
    // One frame supplies only the first of the two frame ends that the release waits for.
    Frame();
    EXPECT_EQ(0, std::count(m_Context->calls.begin(), m_Context->calls.end(), "SetMapInputBlocked false"));
    // 0.02 s is longer than one frame of 1/60 s, so the collider needs more than a single frame to
    // return.
    Frames(2);
    EXPECT_TRUE(bubble->tapCollider->enabled()) << "0.02 s later";
    EXPECT_EQ(1, std::count(m_Context->calls.begin(), m_Context->calls.end(), "SetMapInputBlocked false"));

    // In mode 1 the collider stays off and nothing is selected or consumed.
    m_Context->mode = 1;
    m_Context->calls.clear();
    bubble->uiItem->Item().SimulateClick();
    Frames(5);
    EXPECT_FALSE(bubble->tapCollider->enabled());
    // The map is blocked and released in this mode too, but without the calls that mark, clear or
    // select.
    const std::vector<std::string> modeOne{"SetMapInputBlocked true", "SetMapInputBlocked false"};
    EXPECT_EQ(modeOne, m_Context->calls);

    // Outside the alternate view a click selects nothing.
    m_Context->mode = 0;
    m_Context->alternateView = false;
    const bool expanded = bubble->expanded;
    // Called directly, so the press and release handlers play no part in the result.
    bubble->OnClick();
    EXPECT_EQ(expanded, bubble->expanded);
}

TEST_F(OffscreenBubbleTest, ABubbleThatLivesOnlyExpandedGoesAFifthOfASecondAfterItsCollapse)
{
    Ref<OffscreenBubble> bubble = MakeBubble(Vector3{0, 0, 0});
    bubble->hideWhenCollapsed = true;
    Frame();
    bubble->SetSelected(bubble, true, false);
    ASSERT_TRUE(bubble->expanded);
    // The same call now collapses, because the bubble is expanded, active and not kept active.
    bubble->SetSelected(bubble, true, false);
    EXPECT_FALSE(bubble->expanded);
    // The wait is 0.3 s: 15 frames of 1/60 s fall short of it, and the 21 reached below go past
    // it.
    Frames(15);
    EXPECT_TRUE(bubble->gameObject()->activeSelf()) << "0.25 s";
    Frames(6);
    EXPECT_FALSE(bubble->gameObject()->activeSelf()) << "0.35 s";
    EXPECT_FALSE(bubble->tapCollider->enabled());

    // Another bubble's selection deactivates it at once, unless it is kept active.
    bubble->SetSelected(bubble, true, false);
    ASSERT_TRUE(bubble->gameObject()->activeSelf());
    // Null stands for a selection that is not this bubble. The calls are made directly, since an
    // inactive bubble is no longer subscribed to the event.
    bubble->SetSelected(nullptr, false, true);
    EXPECT_TRUE(bubble->gameObject()->activeSelf());
    bubble->SetSelected(nullptr, false, false);
    EXPECT_FALSE(bubble->gameObject()->activeSelf());
}
} // namespace
