#pragma once
// Test support: the code-built battle's first side ready to act, its meter bar full, with
// one ability of the figure on a ready marker and a recorder of the uses the side
// executes, and the second side made ready the same way. The action tests build on it.

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleEvents.h"

class ActionMarkerTest : public BattleVisualsTest
{
protected:
    // The battle, the first side's meter bar and figure, and a ready marker at 50 for a new
    // ability of that id without a use limit. The meter is left full.
    void SetUpFirstSideMarker(int32_t abilityId, int32_t firstTeamSize = 1)
    {
        using Game::Battle::ActionManager;
        BuildVisualBattle(firstTeamSize);
        m_Manager = m_FirstActions;
        m_Manager->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Manager->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_Manager->SetFigure(m_Battle->m_FirstFigure);
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        m_Ability->SetId(abilityId);
        m_Ability->m_BattleUseLimit = -1;
        m_Battle->m_FirstFigure->Stats()->Abilities()->Add(m_Ability);
        m_Marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Marker->Setup(m_Battle->m_FirstFigure->Stats(), m_Ability);
        m_Marker->set_Position(50.0f);
        m_Marker->set_IsReady(true);
        m_Manager->m_Markers->Add(m_Marker);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Manager->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnAbility));
        m_Manager->SetMeterFraction(1.0f);
    }
    // The second side with its meter bar and figure, and a ready marker at 50 for a new
    // ability of that id on that figure, recorded by its own recorder; the meter is left
    // full.
    void SetUpSecondSideMarker(int32_t abilityId)
    {
        using Game::Battle::ActionManager;
        m_Second = m_SecondActions;
        m_Second->m_MeterBar = Made("secondMeterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Second->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_Second->SetFigure(m_Battle->m_SecondFigure);
        m_SecondAbility = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        m_SecondAbility->SetId(abilityId);
        m_SecondAbility->m_BattleUseLimit = -1;
        m_Battle->m_SecondFigure->Stats()->Abilities()->Add(m_SecondAbility);
        m_SecondMarker = Made("secondMarker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_SecondMarker->Setup(m_Battle->m_SecondFigure->Stats(), m_SecondAbility);
        m_SecondMarker->set_Position(50.0f);
        m_SecondMarker->set_IsReady(true);
        m_Second->m_Markers->Add(m_SecondMarker);
        m_SecondEvents = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Second->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(m_SecondEvents, &Game::Battle::RecordingBattleEvents::OnAbility));
        m_Second->add_ActionStarted(ActionManager::ManagerEvent::Handler(m_SecondEvents, &Game::Battle::RecordingBattleEvents::OnStarted));
        m_Second->SetMeterFraction(1.0f);
    }
    void TearDown() override
    {
        if (m_SecondAbility != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_SecondAbility.Get(), true);
        m_SecondAbility = nullptr;
        m_SecondMarker = nullptr;
        m_SecondEvents = nullptr;
        m_Second = nullptr;
        m_Events = nullptr;
        m_Marker = nullptr;
        m_Ability = nullptr;
        m_Manager = nullptr;
        BattleVisualsTest::TearDown();
    }

    Ref<Game::Battle::ActionManager> m_Manager;
    Ref<Game::Abilities::AbilityDefinition> m_Ability;
    Ref<Game::Abilities::RecordingAbilityBar> m_Marker;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
    Ref<Game::Battle::ActionManager> m_Second;
    Ref<Game::Abilities::AbilityDefinition> m_SecondAbility;
    Ref<Game::Abilities::RecordingAbilityBar> m_SecondMarker;
    Ref<Game::Battle::RecordingBattleEvents> m_SecondEvents;
};
