// The rule intro panel beside a versus panel the test builds: without a banner wanted it
// goes at once; otherwise it blanks the versus slots (keeping what they showed), shows the
// intro once the team is in view, puts the slots back for an ordinary rule, and leaves the
// lone opponent alone with its first slot.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Battle/Rules/RuleIntroPanel.h"
#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleRuleState;
using Game::Battle::RuleIntroPanel;
using ScriptRuntime::Ref;

// Builds a versus panel with three filled slots, a host and a hidden intro root. Each test sets
// the rule state and makes the panel itself, then steps frames to move the panel's coroutines on.
class RuleIntroPanelTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fake reads m_PointerDown at each call, so a test can press and release between
        // frames.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t) { return m_PointerDown; });
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)",
                                                          [this](ScriptRuntime::Object*, float) { ++m_AnimatorUpdates; });
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Versus = Made("versus")->AddComponent<Game::Battle::VersusPanel>();
        m_Versus->TeamRoot = Made("teamRoot");
        // With the team root inactive, Start stops at its wait for the team until a test activates
        // the root.
        m_Versus->TeamRoot->SetActive(false);
        // Three different texts let a test tell whether saved entries return to their own slots.
        for (const char* text : {"Ace", "Bolt", "Comet"})
        {
            Ref<Game::Battle::VersusSlot> slot = ScriptRuntime::New<Game::Battle::VersusSlot>();
            slot->Icon = Made((std::string("icon") + text).c_str())->AddComponent<Sprite2DToolkit::SpriteComponent>();
            slot->Label = Made((std::string("label") + text).c_str())->AddComponent<RichText::RecordingRichText>();
            slot->Label->set_text(System::String::New(text));
            m_Versus->Slots->Add(slot);
        }
        m_Host = Made("preBattle")->AddComponent<Game::Battle::PreBattleScreen>();
        m_IntroRoot = Made("introRoot");
        m_IntroRoot->SetActive(false);
    }
    void TearDown() override
    {
        // The references are dropped before the base teardown, and the fakes go last, so they are
        // still in place while it runs.
        m_Panel = nullptr;
        m_Versus = nullptr;
        m_Host = nullptr;
        m_IntroRoot = nullptr;
        Game::FrontEnd::SceneLoader::ResetStatics();
        RulesTest::TearDown();
        m_Fakes.reset();
    }
    // The fields are filled in before any frame is stepped, so Start finds them set. Tests that
    // want the intro set ShowBanner before stepping, since Start reads it first.
    Ref<RuleIntroPanel> MakePanel()
    {
        m_Panel = Made("introPanel")->AddComponent<RuleIntroPanel>();
        m_Panel->Versus = m_Versus;
        m_Panel->Host = m_Host;
        m_Panel->IntroRoot = m_IntroRoot;
        m_Panel->Banner = Made("banner");
        return m_Panel;
    }
    std::string Label(int index) const { return System::String::Utf8Of((*m_Versus->Slots.Get())[index]->Label->text()); }

    Ref<Game::Battle::VersusPanel> m_Versus;
    Ref<Game::Battle::PreBattleScreen> m_Host;
    Ref<NuvroEngine::GameObject> m_IntroRoot;
    Ref<RuleIntroPanel> m_Panel;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_PointerDown = false;
    int m_AnimatorUpdates = 0;
};

// Relies on the base SetUp having reset the rule state, which leaves ShowBanner false. "Ace" still
// in the first label shows that Start ended before it blanked anything.
TEST_F(RuleIntroPanelTest, WithoutABannerWantedThePanelGoesAtOnce)
{
    MakePanel();
    Frames(2);
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
    EXPECT_EQ("Ace", Label(0));
}

TEST_F(RuleIntroPanelTest, TheSlotsAreBlankedUntilTheRuleIsChosenAndTheIntroWaitsForTheTeam)
{
    BattleRuleState::ShowBanner = true;
    MakePanel();
    // Enough frames to pass the transition check and the end-of-frame wait, so the slots are saved
    // and Start now waits for the team.
    Frames(3);
    EXPECT_EQ(m_Panel.Get(), m_Host->RuleBanner.Get());
    ASSERT_EQ(3, m_Panel->SavedTexts->Count());
    EXPECT_EQ("Bolt", System::String::Utf8Of((*m_Panel->SavedTexts.Get())[1]));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("", Label(i));
    EXPECT_FALSE(m_IntroRoot->activeSelf());
    // The flag still being set shows that Start has not reached the intro.
    EXPECT_TRUE(BattleRuleState::ShowBanner);

    m_Versus->TeamRoot->SetActive(true);
    Frames(2);
    EXPECT_TRUE(m_IntroRoot->activeSelf());
    EXPECT_FALSE(BattleRuleState::ShowBanner);

    // The refill reads the saved lists, so the first and last labels returning shows that the
    // order was kept.
    m_Panel->RefillSlots();
    EXPECT_EQ("Ace", Label(0));
    EXPECT_EQ("Comet", Label(2));
}

TEST_F(RuleIntroPanelTest, TheLoneOpponentKeepsTheFirstFigureAndTheFirstSlot)
{
    // UseRule also puts these settings into the rule state, where ShowLoneOpponent reads Count as
    // the health bonus.
    UseRule(7)->Count = 250;
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(2);
    setup->m_SecondTeam = MakeTeam(3, 501);
    // Kept to check below that the very same figure remains, not merely one figure.
    Ref<Game::Figures::FigureStats> first = (*setup->m_SecondTeam.Get())[0];
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    BattleRuleState::ShowBanner = true;
    MakePanel();
    // The frames let Start save the slots first; without them the first slot would be refilled
    // with an empty text.
    Frames(3);
    m_Panel->ShowLoneOpponent();
    ASSERT_EQ(1, setup->m_SecondTeam->Count());
    EXPECT_EQ(first.Get(), (*setup->m_SecondTeam.Get())[0].Get());
    EXPECT_EQ(250, first->StatBonus->operator[](Game::Figures::kStatHealth));
    EXPECT_EQ(Game::Battle::RuleIntroPanel::kLoneOpponentTier, first->AbilityTier);
    EXPECT_EQ("Ace", Label(0));
    EXPECT_TRUE((*m_Versus->Slots.Get())[0]->Icon->gameObject()->activeSelf());
    EXPECT_FALSE((*m_Versus->Slots.Get())[1]->Icon->gameObject()->activeSelf());
    EXPECT_FALSE((*m_Versus->Slots.Get())[2]->Icon->gameObject()->activeSelf());
    // The current setup is static, so it is cleared to keep it out of later tests.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}
TEST_F(RuleIntroPanelTest, ATapDismissesTheIntroUnlessAPopupIsOpenAndThenTheBannerSlidesHome)
{
    BattleRuleState::ShowBanner = true;
    m_Versus->TeamRoot->SetActive(true);
    MakePanel();
    // Set before the first frame, so Start takes x = 10 as home and moves the banner to 10 + 300 =
    // 310.
    m_Panel->Banner->transform()->set_position({10.0f, 5.0f, 0.0f});
    m_Panel->IntroAnimator = m_Panel->gameObject()->AddComponent<NuvroEngine::Animator>();
    // Any behaviour would do here, as only its enabled flag is watched. It starts disabled, so
    // finding it enabled proves that Show ran.
    m_Panel->IntroInput = Made("introInput")->AddComponent<Game::Battle::VersusTeamDisplay>();
    m_Panel->IntroInput->set_enabled(false);
    Frames(3);
    ASSERT_TRUE(m_IntroRoot->activeSelf());
    EXPECT_TRUE(m_Panel->IntroInput->enabled());
    EXPECT_EQ(310.0f, m_Panel->Banner->transform()->position().x);
    // The state is set by hand, as Update accepts a tap only in the intro or idle state.
    m_Animators->SetCurrent(m_Panel->IntroAnimator.Get(), RuleIntroPanel::kIntroState, 0.5f);

    // The button is down for exactly one frame, so each call counts as a single tap.
    auto tap = [&] {
        m_PointerDown = true;
        Frames(1);
        m_PointerDown = false;
    };
    // With a pop-up open the tap must be ignored, so the intro's input stays enabled.
    m_Host->OpenPopup = Made("openPopup");
    tap();
    EXPECT_TRUE(m_Panel->IntroInput->enabled());

    m_Host->OpenPopup = nullptr;
    tap();
    const auto& plays = m_Animators->Of(m_Panel->IntroAnimator.Get()).plays;
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(RuleIntroPanel::kOutroState, plays.back().stateName);
    // Updated by no time, so that the outro's state applies at once.
    EXPECT_EQ(1, m_AnimatorUpdates);
    // Halfway through the outro DismissRoutine is still waiting, so five more frames change
    // nothing.
    m_Animators->SetCurrent(m_Panel->IntroAnimator.Get(), RuleIntroPanel::kOutroState, 0.5f);
    Frames(5);
    EXPECT_TRUE(m_Panel->IntroInput->enabled());
    // At 1.0 the outro counts as finished; the next frame ends the wait, turns the input off and
    // starts the slide.
    m_Animators->SetCurrent(m_Panel->IntroAnimator.Get(), RuleIntroPanel::kOutroState, 1.0f);
    Frames(1);
    EXPECT_FALSE(m_Panel->IntroInput->enabled());
    // Twenty frames of 1/60 s are about 0.33 s, just over the 0.3 s slide.
    Frames(20);
    EXPECT_NEAR(10.0f, m_Panel->Banner->transform()->position().x, 1e-3f);
    EXPECT_TRUE(m_Panel->Banner->activeSelf());

    m_Panel->SlideBannerOut();
    // Thirty frames are 0.5 s, which covers the 0.4 s exit; the banner ends at home plus the exit
    // offset, 10 + 200 = 210.
    Frames(30);
    EXPECT_NEAR(210.0f, m_Panel->Banner->transform()->position().x, 1e-3f);
}
} // namespace
