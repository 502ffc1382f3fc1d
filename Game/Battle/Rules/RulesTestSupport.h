#pragma once
// Test support: the code-built battle with teams of three on both sides, each side's first
// figure on its action manager and the fight running, recording rule effects, and a rule
// of the kind and settings a test names put into the rule state before the driver begins.

#include <memory>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "Game/Battle/Rules/TestRuleEffects.h"
#include "Runtime/Logging/LogCapture.h"

class RulesTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Battle::BattleRuleState::ResetStatics();
        Game::Battle::BattleRuleCatalog::ResetStatics();
        m_Effects = std::make_unique<Game::Battle::TestRuleEffects>();
        BuildVisualBattle(3, 3);
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const auto& record : *team.Get())
            {
                record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
                record->Definition->Element = 6;
            }
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        m_Battle->m_IsStarted = true;
    }
    void TearDown() override
    {
        if (Game::Abilities::StatusEffectManager* manager = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(manager->gameObject());
        if (NuvroEngine::Object::op_Implicit(Game::Battle::BattleRuleState::Instance.Get()))
            m_Made.push_back(Game::Battle::BattleRuleState::Instance->gameObject());
        m_Driver = nullptr;
        m_Rule = nullptr;
        BattleVisualsTest::TearDown();
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Battle::BattleRuleState::ResetStatics();
        Game::Battle::BattleRuleCatalog::ResetStatics();
        m_Effects.reset();
    }

    // A rule of the kind with default settings (Id = Kind), put into the state.
    Ref<Game::Battle::BattleRuleSettings> UseRule(int32_t kind)
    {
        m_Rule = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::BattleRule>();
        m_Rule->Kind = kind;
        m_Rule->Id = kind;
        Game::Battle::BattleRuleState::Rule = m_Rule;
        Game::Battle::BattleRuleState::Settings = m_Rule->Settings;
        Game::Battle::BattleRuleState::RuleNumber = kind;
        return m_Rule->Settings;
    }
    // The driver of the scene, begun.
    void BeginRule()
    {
        m_Driver = Game::Battle::BattleRuleDriver::Instance();
        m_Driver->Begin();
    }
    void Frames(int count, double frame = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i)
            Step(frame);
    }
    // The action manager's ability event as a use raises it; the battle's pause for the
    // ability is over at once.
    void UseAbility(const Ref<Game::Battle::ActionManager>& side)
    {
        side->m_AbilityExecuting.Invoke(side, side->Figure() != nullptr ? side->Figure()->Stats() : nullptr, nullptr);
        m_Battle->Resume();
    }
    static Ref<Game::Battle::RuleTestStatus> AddStatus(const Ref<Game::Battle::ActionManager>& side, const std::string& role, int32_t polarity = 1)
    {
        Ref<Game::Battle::RuleTestStatus> status = Game::Battle::TestRuleEffects::Make(role, polarity);
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(side, status);
        return status;
    }
    static int LiveCount(const std::vector<Ref<Game::Battle::RuleTestStatus>>& statuses)
    {
        int live = 0;
        for (const auto& status : statuses)
            live += status->IsEnded ? 0 : 1;
        return live;
    }
    Ref<Game::Figures::FigureStats> Member(bool firstSide, int index) const
    {
        return (*(firstSide ? m_Battle->m_FirstTeam : m_Battle->m_SecondTeam).Get())[index];
    }

    std::unique_ptr<Game::Battle::TestRuleEffects> m_Effects;
    Ref<Game::Battle::BattleRule> m_Rule;
    Ref<Game::Battle::BattleRuleDriver> m_Driver;
};
