// The map's head-up display: the fader's cover at wake and its fades, the bar that slides
// out and in keeping its x, the button operations with the hub's panel switch they end
// with, and the widget walks over the scene context's widget list.

#include "Game/Map/GameHud.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Map/MapCollectible.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::GameHud;
using Game::Map::HudWidget;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds a HUD with its buttons, bar, fader and two recording panels, next to a scene context with
// an empty widget list and a hub whose animator plays can be inspected.
class GameHudTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Each switch of a renderer is recorded instead of reaching an engine, so tests can check
        // the order of on and off.
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                         [this](ScriptRuntime::Object*, bool enabled) { m_RendererStates.push_back(enabled); });
        m_Context = MakeContext();
        m_Context->HudWidgets = ScriptRuntime::New<Game::Map::GameContext::WidgetList>();

        // The hub is made inactive so its animator is in place before it activates. It starts in
        // the open state, so the first close is a real change.
        m_Hub = MakeInactiveHub();
        m_Hub->PanelAnimator = AnimatorIn(GameEvents::kPanelOpenState);
        m_Hub->gameObject()->SetActive(true);

        Ref<NuvroEngine::GameObject> display = Make("Display");
        // Inactive while it is being filled: the HUD must not wake before its fields are set,
        // since Awake reads the button and the fader. SetActive(true) at the end triggers the
        // wake.
        display->SetActive(false);
        m_Hud = display->AddComponent<GameHud>();
        m_Hud->primaryButton = Make("Primary", display);
        m_Hud->secondaryButton = Make("Secondary", display);
        m_Hud->tertiaryButton = Make("Tertiary", display);
        m_Hud->fader = Make("Fader", display)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Set by hand, so Awake skips its own lookup and the tests drive a fake renderer.
        m_Hud->faderRenderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_Hud->bottomBar = Make("Bar", display)->transform();
        m_PanelA = Make("Panel A", display)->AddComponent<Game::Map::TestHudPanel>();
        m_PanelB = Make("Panel B", display)->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->panelA = m_PanelA;
        m_Hud->panelB = m_PanelB;
        // Three distinct non-zero values make it visible that moving the bar keeps x, replaces y
        // and clears z.
        m_Hud->bottomBar->transform()->set_localPosition(Vector3{12.0f, 40.0f, 3.0f});
        display->SetActive(true);
    }
    void TearDown() override
    {
        m_Hud = nullptr;
        m_PanelA = m_PanelB = nullptr;
        m_Hub = nullptr;
        m_Context = nullptr;
        MapSceneTest::TearDown();
        // Released after the base teardown, and while m_RendererStates, which the fake's callback
        // writes to, still exists.
        m_Fakes.reset();
    }
    // A widget under a holder object of its own, pointing at a target object.
    Ref<HudWidget> AddWidget(const std::string& name, bool withTarget = true)
    {
        Ref<NuvroEngine::GameObject> holder = Make(name + " Holder");
        Ref<HudWidget> widget = Make(name, holder)->AddComponent<HudWidget>();
        if (withTarget)
            widget->Target = Make(name + " Target")->transform();
        // The input gets an object of its own, so switching it cannot be confused with showing or
        // hiding the widget.
        widget->Input = Make(name + " Input")->AddComponent<Game::Map::TestHudPanel>();
        m_Context->HudWidgets->Add(widget);
        return widget;
    }
    static bool Shown(const Ref<HudWidget>& widget) { return widget->ShownObject()->activeSelf(); }
    // Advances the tweens by hand, which makes fade timing exact and independent of real time.
    static void Step(float seconds) { Tweening::TweenHost::Manager().Update(seconds, seconds); }
    const auto& PanelPlays() { return PlaysOf(m_Hub->PanelAnimator); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<bool> m_RendererStates;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<GameHud> m_Hud;
    Ref<Game::Map::TestHudPanel> m_PanelA, m_PanelB;
};

TEST_F(GameHudTest, WakeCoversTheScreenWithTheFaderAndTheFadesEaseIn)
{
    EXPECT_EQ(m_Hud.Get(), GameHud::Instance().Get());
    const Sprite2D::Vector3 scale = m_Hud->fader->Sprite().Scale();
    // The literals are written out instead of using the HUD's constants, so a changed constant
    // fails here.
    EXPECT_EQ(500.0f, scale.x);
    EXPECT_EQ(500.0f, scale.y);
    EXPECT_EQ(1.0f, scale.z);

    // Starts from a clear fader, so the alpha measured below is exactly the eased progress.
    m_Hud->fader->Sprite().SetAlpha(0.0f);
    m_Hud->FadeIn();
    EXPECT_EQ(std::vector<bool>{true}, m_RendererStates);
    Step(0.15f);
    // Cubic ease-in at half time: an eighth of the way.
    EXPECT_NEAR(0.125f, m_Hud->fader->Sprite().Alpha(), 1e-4f);
    Step(0.15f);
    EXPECT_NEAR(1.0f, m_Hud->fader->Sprite().Alpha(), 1e-6f);

    m_Hud->FadeOut();
    // 0.29 of 0.3 seconds: just short of the end, so the completion callback must not have run.
    Step(0.29f);
    EXPECT_EQ((std::vector<bool>{true, true}), m_RendererStates) << "the renderer stays on until the fade ends";
    // The total is now 0.31 seconds, past the end, so the callback has switched the renderer off.
    Step(0.02f);
    EXPECT_EQ(0.0f, m_Hud->fader->Sprite().Alpha());
    EXPECT_EQ((std::vector<bool>{true, true, false}), m_RendererStates);

    // Destruction runs OnDestroy, which empties the static slot because this HUD is the one
    // registered.
    NuvroEngine::Object::DestroyImmediate(m_Hud->gameObject().Get());
    EXPECT_EQ(nullptr, GameHud::Instance().Get());
}

TEST_F(GameHudTest, TheBarSlidesOutAndInKeepingItsXAndItsTweensAreKilled)
{
    Ref<NuvroEngine::Transform> bar = m_Hud->bottomBar->transform();
    // Gives the bar a running tween that MoveBarOut has to kill; left alive, it would pull the bar
    // towards (99, 99, 0).
    Tweening::LocalMove(bar, Vector3{99.0f, 99.0f, 0.0f}, 1.0f);
    m_Hud->MoveBarOut();
    // Kill returns how many tweens it ended, so 0 proves none were left on the bar.
    EXPECT_EQ(0, Tweening::TweenHost::Manager().Kill(bar.Get())) << "the bar's tweens are gone";
    Vector3 at = bar->localPosition();
    EXPECT_EQ(12.0f, at.x);
    EXPECT_EQ(-500.0f, at.y);
    EXPECT_EQ(0.0f, at.z);
    m_Hud->MoveBarIn();
    at = bar->localPosition();
    EXPECT_EQ(12.0f, at.x);
    EXPECT_EQ(-1.0f, at.y);

    m_Hud->bottomBar = nullptr;
    // Without a bar the call must simply return; the test passes by not crashing.
    m_Hud->MoveBarOut();
}

TEST_F(GameHudTest, TheButtonOperationsEndWithTheHubsPanelSwitch)
{
    m_Hud->HideButtons(false);
    EXPECT_FALSE(m_Hud->primaryButton->activeSelf());
    EXPECT_FALSE(m_Hud->secondaryButton->activeSelf());
    EXPECT_FALSE(m_Hud->tertiaryButton->activeSelf());
    EXPECT_EQ(-500.0f, m_Hud->bottomBar->transform()->localPosition().y);
    // One operation gives exactly one animator play, so the hub is told once and not per button.
    ASSERT_EQ(1u, PanelPlays().size());
    EXPECT_EQ(GameEvents::kPanelClosedState, PanelPlays()[0].stateName);
    EXPECT_EQ(1.0f, PanelPlays()[0].normalizedTime) << "not animated";

    // The fake animator's state is set by hand to closed before each opening, so the hub has a
    // closed panel to open and a new play is recorded.
    m_Animators->SetCurrent(m_Hub->PanelAnimator.Get(), GameEvents::kPanelClosedState, 1.0f);
    m_Hud->ShowButtons();
    EXPECT_TRUE(m_Hud->primaryButton->activeSelf() && m_Hud->secondaryButton->activeSelf() && m_Hud->tertiaryButton->activeSelf());
    EXPECT_EQ(-1.0f, m_Hud->bottomBar->transform()->localPosition().y);
    ASSERT_EQ(2u, PanelPlays().size());
    EXPECT_EQ(GameEvents::kPanelOpenState, PanelPlays()[1].stateName);
    EXPECT_EQ(-1, PanelPlays()[1].layer) << "animated";

    m_Animators->SetCurrent(m_Hub->PanelAnimator.Get(), GameEvents::kPanelClosedState, 1.0f);
    m_Hud->HideButtonsOpenPanel();
    EXPECT_FALSE(m_Hud->primaryButton->activeSelf());
    ASSERT_EQ(3u, PanelPlays().size());
    EXPECT_EQ(GameEvents::kPanelOpenState, PanelPlays()[2].stateName);

    // Three different coordinates show that the whole position is copied to the primary button,
    // not just x.
    m_Hud->secondaryButton->transform()->set_position(Vector3{5.0f, 6.0f, 7.0f});
    m_Animators->SetCurrent(m_Hub->PanelAnimator.Get(), GameEvents::kPanelClosedState, 1.0f);
    m_Hud->ShowButtonsMerged();
    EXPECT_TRUE(m_Hud->primaryButton->activeSelf());
    EXPECT_FALSE(m_Hud->secondaryButton->activeSelf());
    EXPECT_TRUE(m_Hud->tertiaryButton->activeSelf());
    const Vector3 merged = m_Hud->primaryButton->transform()->position();
    EXPECT_EQ(5.0f, merged.x);
    EXPECT_EQ(6.0f, merged.y);
    EXPECT_EQ(7.0f, merged.z);
    EXPECT_EQ(4u, PanelPlays().size());

    m_Hud->Show(0.4f);
    EXPECT_TRUE(m_Hud->GetIsShown());
    m_Hud->Hide(0.2f);
    EXPECT_FALSE(m_Hud->GetIsShown());
    // Both panels must get the same two calls in order, each with its own fade time: shown over
    // 0.4, then hidden over 0.2.
    for (const Ref<Game::Map::TestHudPanel>& panel : {m_PanelA, m_PanelB})
        EXPECT_EQ((std::vector<std::pair<bool, float>>{{true, 0.4f}, {false, 0.2f}}), panel->calls);
}

TEST_F(GameHudTest, TheWidgetWalksShowHideAndSwitchInput)
{
    Ref<HudWidget> first = AddWidget("First");
    // A null entry in the middle shows that the walk skips it and still reaches the widgets after
    // it.
    m_Context->HudWidgets->Add(nullptr);
    Ref<HudWidget> second = AddWidget("Second");
    Ref<HudWidget> untargeted = AddWidget("Untargeted", false);
    Ref<HudWidget> locked = AddWidget("Locked");
    // Locked alone means unavailable; the next widget sets both flags and so counts as available.
    locked->Locked = true;
    Ref<HudWidget> unlocked = AddWidget("Unlocked");
    unlocked->Locked = true;
    unlocked->Unlocked = true;

    m_Hud->ShowOnlyWidget(second->Target->gameObject());
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second));
    EXPECT_TRUE(Shown(untargeted)) << "a widget without a target is left alone";
    EXPECT_FALSE(Shown(locked));
    EXPECT_FALSE(Shown(unlocked));

    // All targeted widgets but the second are hidden at this point, so whatever shows up now was
    // shown by this walk.
    m_Hud->ShowAvailableWidgets();
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(locked)) << "locked and not unlocked stays hidden";
    EXPECT_TRUE(Shown(unlocked));

    // The marker and the collectible sit on different targets, so each of the two walks below has
    // to look for its own component.
    second->Target->gameObject()->AddComponent<Game::Map::MapMarker>();
    first->Target->gameObject()->AddComponent<Game::Map::MapCollectible>();
    GameHud::HideWidgetsWithout();
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second));
    // This target has no marker, so the widget is hidden, and with no collectible either, the next
    // walk leaves it hidden.
    EXPECT_FALSE(Shown(unlocked));
    m_Hud->ShowWidgetsWith();
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(unlocked));

    m_Hud->DisableWidgetInput();
    // The untargeted widget is included: the input walks do not look at the target, unlike the
    // show and hide walks.
    for (const Ref<HudWidget>& widget : {first, second, untargeted, locked, unlocked})
        EXPECT_FALSE(widget->Input->enabled());
    // Starts with all inputs off, so the chosen widget must be switched on, not merely left alone.
    m_Hud->EnableOnlyWidgetInput(second);
    for (const Ref<HudWidget>& widget : {first, second, untargeted, locked, unlocked})
        EXPECT_EQ(widget.Get() == second.Get(), widget->Input->enabled());
    m_Hud->EnableWidgetInput();
    for (const Ref<HudWidget>& widget : {first, second, untargeted, locked, unlocked})
        EXPECT_TRUE(widget->Input->enabled());
}
} // namespace
