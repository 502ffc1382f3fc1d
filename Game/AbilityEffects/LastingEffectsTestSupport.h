#pragma once
// Test support for the lasting effects on a side's figure (damage over time, shield,
// regeneration, refusals, stance): the ability battle of two figures a side, each at 1000 of
// 1000 health with no critical or evasion rating, frames of 0.25 s, the times at which the
// second side's records were logged, and an online battle with the test connection (the
// server clock 250 ms a frame, each request answered after one frame of the peer).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Online/TestOnlineSession.h"

class LastingEffectsTest : public AbilityBehaviourTest
{
protected:
    static constexpr int32_t kHealth = 1000;
    static constexpr float kFrame = 0.25f;

    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle(2, 2);
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const Ref<Stats>& record : *team.Get())
            {
                (*record->Stats.Get())[0] = kHealth;
                record->CurrentHealth = kHealth;
            }
        m_Statuses = Game::Abilities::StatusEffectManager::Instance();
        // The first frame's step is the loop's own; the tests' frames come after it.
        Step(kFrame);
    }
    void TearDown() override
    {
        m_Connection.reset();
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        m_Statuses = nullptr;
        AbilityBehaviourTest::TearDown();
    }

    template<typename Effect>
    Ref<Effect> OnSide(const Ref<Game::Battle::ActionManager>& side, Ref<Effect> effect)
    {
        m_Statuses->ApplyToBattler(side, effect);
        return effect;
    }
    template<typename Effect>
    Ref<Effect> OnFigure(const Ref<Stats>& stats, Ref<Effect> effect)
    {
        m_Statuses->ApplyToStats(stats, effect);
        return effect;
    }

    // A frame of the battle, then one of the peer when online.
    void Run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            Step(kFrame);
            if (m_Connection != nullptr)
                m_Connection->Tick();
        }
    }
    // Runs the frames and gives, for each record logged, the second it was logged at.
    std::vector<std::pair<float, std::string>> LoggedTimes(int frames)
    {
        std::vector<std::pair<float, std::string>> logged;
        for (int i = 1; i <= frames; ++i)
        {
            const size_t before = m_Records->m_Log.size();
            Run();
            for (size_t entry = before; entry < m_Records->m_Log.size(); ++entry)
                logged.emplace_back(static_cast<float>(i) * kFrame, m_Records->m_Log[entry]);
        }
        return logged;
    }

    void GoOnline(bool master, bool confirm = true)
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
        m_Connection->isMaster = master;
        m_Connection->StepReference = 1000;
        m_Connection->serverTime = 1250;
        m_Connection->answerAfterFrames = 1;
        m_Connection->confirmAnswers = confirm;
    }

    Ref<Game::Abilities::StatusEffectManager> m_Statuses;
    std::unique_ptr<Game::Online::TestOnlineConnectionManager> m_Connection;
};
