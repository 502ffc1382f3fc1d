// The picker's binding: the cards show the owner's team and follow its battle-team
// changes until unbound, white while a figure may still join and grey once it is in the
// battle team or refused; the team value's rounded average; the cards and the tint target
// switched and tinted together; the tower style.

#include "Game/Online/Screen/PvpTeamPicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/FigureTestSupport.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Battle::BattleSetup;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Online::PvpFigureCard;
using Game::Online::PvpTeamPicker;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Sprite2DToolkit::SpriteComponent;

constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Sprite2D::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

bool SameColour(const Sprite2D::Color& a, const Sprite2D::Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class PvpTeamPickerBindingTest : public Game::Figures::FigureLoopTest
{
protected:
    void SetUp() override
    {
        FigureLoopTest::SetUp();
        m_Player = ScriptRuntime::New<PlayerData>();
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<FigureDefinition> definition = m_Figures.Definition(10 + i);
            definition->TeamEligible = i != 2;
            definition->TeamValue = 10 + i;
            Ref<FigureInstance> figure = m_Figures.Owned(definition, i + 1);
            figure->CurrentHealth = 10;
            m_Player->Figures->Add(figure);
            m_Player->AddToTeam(figure);
            m_Team.push_back(figure);
        }
        m_Picker = Made("picker")->AddComponent<PvpTeamPicker>();
        // Four cards for a team of three; each card has six parts.
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<GameObject> holder = Made("card");
            Ref<PvpFigureCard> card = holder->AddComponent<PvpFigureCard>();
            card->Input = Made("input")->AddComponent<PvpFigureCard>();
            for (int32_t part = 0; part < 6; ++part)
                card->Parts->Add(Made("part")->AddComponent<SpriteComponent>());
            m_Picker->Cards->Add(card);
        }
        m_Picker->TintTarget = Made("tint")->AddComponent<SpriteComponent>();
        m_Picker->TeamValueLabel = Made("value")->AddComponent<Game::Collection::CounterWidget>();
    }
    void TearDown() override
    {
        m_Picker = nullptr;
        m_Player = nullptr;
        m_Team.clear();
        m_Objects.clear();
        FigureLoopTest::TearDown();
    }
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    Ref<PvpFigureCard> Card(int32_t index) { return (*m_Picker->Cards)[index]; }
    Sprite2D::Color PartColour(int32_t card, int32_t part) { return (*Card(card)->Parts)[part]->Sprite().GetColor(); }
    // The colours of the first two parts of each card, as "w" or "g".
    std::string CardTints()
    {
        std::string tints;
        for (int32_t i = 0; i < m_Picker->Cards->Count(); ++i)
            for (int32_t part = 0; part < 2; ++part)
                tints += SameColour(PartColour(i, part), kGrey) ? 'g' : (SameColour(PartColour(i, part), kWhite) ? 'w' : '?');
        return tints;
    }

    Ref<PlayerData> m_Player;
    std::vector<Ref<FigureInstance>> m_Team;
    Ref<PvpTeamPicker> m_Picker;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(PvpTeamPickerBindingTest, TheCardsFollowTheBattleTeamUntilUnbound)
{
    m_Picker->Bind(m_Player, ScriptRuntime::New<BattleSetup>(1));
    EXPECT_EQ(m_Player.Get(), m_Picker->get_Owner().Get());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_Team[i].Get(), Card(i)->Figure.Get());
    EXPECT_EQ(nullptr, Card(3)->Figure.Get()) << "a card past the team shows nothing";
    // The third figure is not team-eligible: refused, grey.
    EXPECT_EQ("wwwwggww", CardTints());
    EXPECT_TRUE(Card(0)->TowerStyle) << "a tower battle's cards";

    m_Player->AddToBattleTeam(m_Team[0]);
    EXPECT_EQ("ggwwggww", CardTints()) << "in the battle team: grey";
    // Binding the same owner again does not subscribe twice: one removal stops it.
    m_Picker->Bind(m_Player);
    m_Picker->Unbind();
    EXPECT_EQ(nullptr, m_Picker->get_Owner().Get());
    m_Player->RemoveFromBattleTeam(m_Team[0]);
    EXPECT_EQ("ggwwggww", CardTints()) << "no longer followed";
}

TEST_F(PvpTeamPickerBindingTest, TheTeamValueIsTheRoundedAverageOfTheBattleTeam)
{
    m_Picker->Bind(m_Player, nullptr);
    m_Picker->RefreshTeamValue();
    EXPECT_EQ(-1, m_Picker->TeamValueLabel->get_Value()) << "an empty battle team";
    // Values 10 and 11: 10.5 rounds up; with 12 (placed by hand past the rules) 11.
    m_Player->AddToBattleTeam(m_Team[0]);
    m_Player->AddToBattleTeam(m_Team[1]);
    m_Picker->RefreshTeamValue();
    EXPECT_EQ(11, m_Picker->TeamValueLabel->get_Value());
    m_Player->get_BattleTeam()->Add(m_Team[2]);
    m_Picker->RefreshTeamValue();
    EXPECT_EQ(11, m_Picker->TeamValueLabel->get_Value());
    m_Player->get_BattleTeam()->RemoveAt(0);
    m_Picker->RefreshTeamValue();
    EXPECT_EQ(12, m_Picker->TeamValueLabel->get_Value()) << "11.5 rounds up";
}

TEST_F(PvpTeamPickerBindingTest, SwitchingTheCardsTintsAllTheirPartsAndTheTarget)
{
    m_Picker->SetInteractable(false);
    for (int32_t part = 0; part < 6; ++part)
        EXPECT_TRUE(SameColour(kGrey, PartColour(3, part))) << part;
    EXPECT_TRUE(SameColour(kGrey, m_Picker->TintTarget->Sprite().GetColor()));
    EXPECT_FALSE(Card(0)->Input->enabled());
    m_Picker->SetInteractable(true);
    EXPECT_TRUE(SameColour(kWhite, PartColour(0, 5)));
    EXPECT_TRUE(SameColour(kWhite, m_Picker->TintTarget->Sprite().GetColor()));
    EXPECT_TRUE(Card(0)->Input->enabled());
}
} // namespace
