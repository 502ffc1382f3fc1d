#pragma once
// Test support: a sustained behaviour that records the tick interval of each step's
// phase, draws as many random values per step as the test asks (keeping the first), and
// answers the step's success and the target the test sets.

#include <vector>

#include "Game/Battle/ActionSustain.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
class TestSustainedBehaviour : public SustainedBehaviour
{
public:
    void Initialise(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, ScriptRuntime::Ref<BattleFigure>, ScriptRuntime::Ref<BattleFigure> target,
                    ScriptRuntime::Ref<TeamList>, ScriptRuntime::Ref<TeamList>, float) override
    {
        if (m_Target == nullptr && target != nullptr)
            m_Target = target->Stats();
    }
    ScriptRuntime::IEnumerator Run() override
    {
        ++m_Runs;
        co_return;
    }
    void Finish() override { ++m_Finishes; }

    bool SustainStep(const ScriptRuntime::Ref<SustainPhase>& phase) override
    {
        m_Steps.push_back(phase->tickInterval);
        for (int32_t draw = 0; draw < m_DrawsPerStep; ++draw)
        {
            const float value = NuvroEngine::Random::value();
            if (draw == 0)
                m_FirstDraws.push_back(value);
        }
        return m_Succeeds;
    }
    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetRecord() override { return m_Target; }

    std::vector<float> m_Steps;
    std::vector<float> m_FirstDraws;
    int32_t m_DrawsPerStep = 0;
    bool m_Succeeds = true;
    int32_t m_Runs = 0;
    int32_t m_Finishes = 0;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Target;
};
} // namespace Game::Battle
