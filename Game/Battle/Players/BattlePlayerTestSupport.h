#pragma once
// Test support: the code-built battle scene with the second side ready for a player of
// its own. Its figure is on the side's action manager with a meter bar, its roster shows
// the team on cards, and markers of abilities with the categories a test asks for are
// ready on the manager. The taps of the markers and the roster's swap requests are
// logged; the player goes on the manager's object and binds in the frame that follows.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Random.h"

class BattlePlayerTest : public BattleVisualsTest
{
protected:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        Taps().clear();
        SwapRequests().clear();
    }
    void TearDown() override
    {
        m_Player = nullptr;
        m_Markers.clear();
        for (const Ref<Game::Abilities::AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        Taps().clear();
        SwapRequests().clear();
        BattleVisualsTest::TearDown();
    }

    // The scene with the second team of the size, its first record on the field, a set-up
    // of the mode, and the second roster showing the team.
    void BuildSecondSide(int32_t secondTeamSize, int32_t setupMode = 0)
    {
        using namespace Game::Battle;
        BuildVisualBattle(1, secondTeamSize);
        for (const Ref<Game::Figures::FigureStats>& record : *m_Battle->m_SecondTeam.Get())
            record->HealthExtra = kFullHealth;
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
        setup->m_Mode = setupMode;
        BattleManager::SetCurrentSetup(setup);
        m_SecondActions->m_MeterBar = Made("secondMeterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_SecondActions->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        for (int32_t i = 0; i < 2 * secondTeamSize; ++i)
        {
            GameObjectRef cardObject = Made(("card " + std::to_string(i)).c_str());
            Ref<RosterCard> card = cardObject->AddComponent<RosterCard>();
            card->m_ScaleRoot = Made("scale root", cardObject)->transform();
            card->m_TouchItem = cardObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
            card->m_TouchBehaviour = card->m_TouchItem;
            m_SecondRoster->m_CardPool->Add(card);
        }
        m_SecondRoster->m_ItemOffset = {0, 36, 0};
        m_SecondRoster->SetTeam(m_Battle->m_SecondTeam);
        m_SecondRoster->add_SwapRequested(TeamRoster::RecordEvent::Handler(&LogSwapRequest));
    }

    // A ready marker of a new ability of the category on the second side's figure.
    Ref<Game::Abilities::RecordingAbilityBar> AddMarker(int32_t category, int32_t variant = 0, const char* behaviour = nullptr)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        ability->SetId(500 + static_cast<int32_t>(m_Abilities.size()));
        ability->m_Kind = category;
        ability->m_StatusMode = variant;
        ability->m_BattleUseLimit = -1;
        if (behaviour != nullptr)
            ability->m_BehaviourTypeName = System::String::New(behaviour);
        m_Abilities.push_back(ability);
        SecondRecord()->Abilities()->Add(ability);
        Ref<Game::Abilities::RecordingAbilityBar> marker = Made(("marker " + std::to_string(ability->Id())).c_str())->AddComponent<Game::Abilities::RecordingAbilityBar>();
        marker->Setup(SecondRecord(), ability);
        marker->set_IsReady(true);
        marker->add_Tapped(Game::Abilities::AbilityBar::TappedHandler(&LogTap));
        m_SecondActions->m_Markers->Add(marker);
        m_Markers.push_back(marker);
        return marker;
    }

    // The player of the type on the second side, bound after one frame.
    template<typename T = Game::Battle::BattlePlayer>
    Ref<T> AddPlayer()
    {
        Ref<T> player = m_SecondActions->gameObject()->AddComponent<T>();
        m_Player = player;
        Step(1.0 / 60.0);
        Taps().clear();
        return player;
    }

    // One decision from the seed.
    void DecideFrom(int32_t seed)
    {
        Taps().clear();
        NuvroEngine::Random::InitState(seed);
        m_Player->Decide();
    }

    Ref<Game::Figures::FigureStats> SecondRecord() const { return m_Battle->m_SecondFigure->Stats(); }
    Ref<Game::Figures::FigureStats> SecondMember(int32_t index) const { return (*m_Battle->m_SecondTeam.Get())[index]; }

    // The ids of the abilities whose markers were tapped, and the records the roster was
    // asked to bring in.
    static std::vector<int32_t>& Taps()
    {
        static std::vector<int32_t> taps;
        return taps;
    }
    static std::vector<Ref<Game::Figures::FigureStats>>& SwapRequests()
    {
        static std::vector<Ref<Game::Figures::FigureStats>> requests;
        return requests;
    }
    static void LogTap(Ref<Game::Abilities::AbilityBar> marker) { Taps().push_back(marker->Definition()->Id()); }
    static void LogSwapRequest(Ref<Game::Figures::FigureStats> record) { SwapRequests().push_back(record); }

    Ref<Game::Battle::BattlePlayer> m_Player;
    std::vector<Ref<Game::Abilities::RecordingAbilityBar>> m_Markers;
    std::vector<Ref<Game::Abilities::AbilityDefinition>> m_Abilities;
};
