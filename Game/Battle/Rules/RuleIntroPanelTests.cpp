// The rule intro panel beside a versus panel the test builds: without a banner wanted it
// goes at once; otherwise it blanks the versus slots (keeping what they showed), shows the
// intro once the team is in view, puts the slots back for an ordinary rule, and leaves the
// lone opponent alone with its first slot.

#include <gtest/gtest.h>

#include <string>

#include "Game/Battle/Rules/RuleIntroPanel.h"
#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleRuleState;
using Game::Battle::RuleIntroPanel;
using ScriptRuntime::Ref;

class RuleIntroPanelTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Versus = Made("versus")->AddComponent<Game::Battle::VersusPanel>();
        m_Versus->TeamRoot = Made("teamRoot");
        m_Versus->TeamRoot->SetActive(false);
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
        m_Panel = nullptr;
        m_Versus = nullptr;
        m_Host = nullptr;
        m_IntroRoot = nullptr;
        Game::FrontEnd::SceneLoader::ResetStatics();
        RulesTest::TearDown();
    }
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
};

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
    Frames(3);
    EXPECT_EQ(m_Panel.Get(), m_Host->RuleBanner.Get());
    ASSERT_EQ(3, m_Panel->SavedTexts->Count());
    EXPECT_EQ("Bolt", System::String::Utf8Of((*m_Panel->SavedTexts.Get())[1]));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("", Label(i));
    EXPECT_FALSE(m_IntroRoot->activeSelf());
    EXPECT_TRUE(BattleRuleState::ShowBanner);

    m_Versus->TeamRoot->SetActive(true);
    Frames(2);
    EXPECT_TRUE(m_IntroRoot->activeSelf());
    EXPECT_FALSE(BattleRuleState::ShowBanner);

    m_Panel->RefillSlots();
    EXPECT_EQ("Ace", Label(0));
    EXPECT_EQ("Comet", Label(2));
}

TEST_F(RuleIntroPanelTest, TheLoneOpponentKeepsTheFirstFigureAndTheFirstSlot)
{
    UseRule(7)->Count = 250;
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(2);
    setup->m_SecondTeam = MakeTeam(3, 501);
    Ref<Game::Figures::FigureStats> first = (*setup->m_SecondTeam.Get())[0];
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    BattleRuleState::ShowBanner = true;
    MakePanel();
    Frames(3);
    m_Panel->ShowLoneOpponent();
    ASSERT_EQ(1, setup->m_SecondTeam->Count());
    EXPECT_EQ(first.Get(), (*setup->m_SecondTeam.Get())[0].Get());
    EXPECT_EQ(250, first->StatBonus->operator[](Game::Figures::kStatHealth));
    EXPECT_EQ("Ace", Label(0));
    EXPECT_TRUE((*m_Versus->Slots.Get())[0]->Icon->gameObject()->activeSelf());
    EXPECT_FALSE((*m_Versus->Slots.Get())[1]->Icon->gameObject()->activeSelf());
    EXPECT_FALSE((*m_Versus->Slots.Get())[2]->Icon->gameObject()->activeSelf());
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}
} // namespace
