#pragma once
// Test support: the code-built battle's first side ready to act, its meter bar full, with
// one ability of the figure on a ready marker and a recorder of the uses the side
// executes. The action tests build on it.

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
    void SetUpFirstSideMarker(int32_t abilityId)
    {
        using Game::Battle::ActionManager;
        BuildVisualBattle();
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
    void TearDown() override
    {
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
};
